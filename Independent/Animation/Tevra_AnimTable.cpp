/*
 * Stores animation IDs in pages that are allocated on first write, and keeps the tables in one
 * file-wide tree keyed by table ID. SetAnimation checks the states, makes the page if needed and
 * fills one entry; GetAnimation reads it back and answers bad input with a report and the "NA"
 * hash. The system part owns the tables, so pointers from FindAnimTable and AddAnimTable hold only
 * until the next Reset.
 */
#include "Independent/Animation/Tevra_AnimTable.h"

#include "Independent/Animation/Tevra_AnimationChunkFormat.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_HashName.h"
#include "Independent/Core/Tevra_HashTree.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"

namespace
{
Tevra_HashTree<Tevra_AnimTable> s_xTables;

// A page's entries as a count of 32-bit words the allocator can be asked for.
constexpr u64 MAX_PAGE_ENTRIES = 0x3FFFFFFFu;

u32 NoAnimation()
{
    return Tevra_HashName(TEVRA_ANIMTABLE_NONE_NAME);
}
} // namespace

Tevra_AnimTable::Tevra_AnimTable(u32 uTableID, u32 uNumberOfPrimaryStates, u32 uNumberOfSecondaryStates)
    : m_uTableID(uTableID), m_uNumberOfPrimaryStates(uNumberOfPrimaryStates),
      m_uNumberOfSecondaryStates(uNumberOfSecondaryStates)
{
}

Tevra_AnimTable::~Tevra_AnimTable()
{
    for (u32*& rpuPage : m_apuPages)
        TEVRA_DELETE_ARRAY(rpuPage);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_AnimTable::GetAnimation
//   A page below the page count may never have been written: it answers as a state out of range does.
// ---------------------------------------------------------------------------------------------------------------
u32 Tevra_AnimTable::GetAnimation(u32 uWeaponState, u32 uPrimaryState, u32 uSecondaryState) const
{
    // The null test matters because pages below the count can be missing: writing page 5 first
    // gives a count of 6 with pages 0 to 4 still null.
    if (uWeaponState >= m_uNumberOfPages || !m_apuPages[uWeaponState])
    {
        Tevra_InputRefusal::Report("ERROR - Invalid WeaponState Requested, returning NA");
        return NoAnimation();
    }
    if (uPrimaryState >= m_uNumberOfPrimaryStates)
    {
        Tevra_InputRefusal::Report("ERROR - Invalid PrimaryState Requested, returning NA");
        return NoAnimation();
    }
    if (uSecondaryState >= m_uNumberOfSecondaryStates)
    {
        Tevra_InputRefusal::Report("ERROR - Invalid SecondaryState Requested, returning NA");
        return NoAnimation();
    }
    // With 10 secondary states, primary 2 and secondary 3 give entry 2 * 10 + 3 = 23. An entry not
    // yet written answers 0, not the "NA" hash.
    return m_apuPages[uWeaponState][uPrimaryState * m_uNumberOfSecondaryStates + uSecondaryState];
}

bool Tevra_AnimTable::HasPage(u32 uWeaponState) const
{
    // Tested against the array size, not the page count; pages past the count are null and give
    // false.
    return uWeaponState < TEVRA_MAX_ANIMTABLE_PAGES && m_apuPages[uWeaponState];
}

bool Tevra_AnimTable::SetAnimation(u32 uAnimationID, u32 uWeaponState, u32 uPrimaryState, u32 uSecondaryState)
{
    const u32 uState = uWeaponState;
    if (!Tevra_InputRefusal::Verify(uState < TEVRA_MAX_ANIMTABLE_PAGES,
                                    "Too many pages in this anim table. Increase TEVRA_MAX_ANIMTABLE_PAGES"))
        return false;
    // The states are checked before the page is made, so a refused write leaves no empty page
    // behind.
    if (uPrimaryState >= m_uNumberOfPrimaryStates)
    {
        Tevra_InputRefusal::Report("ERROR - Invalid PrimaryState Requested");
        return false;
    }
    if (uSecondaryState >= m_uNumberOfSecondaryStates)
    {
        Tevra_InputRefusal::Report("ERROR - Invalid SecondaryState Requested");
        return false;
    }
    if (!m_apuPages[uState])
    {
        // Multiplied in 64 bits so that the limit test sees the real size: 65536 x 65536 would
        // wrap to 0 in 32 bits.
        const u64 uEntries = static_cast<u64>(m_uNumberOfPrimaryStates) * m_uNumberOfSecondaryStates;
        if (!Tevra_InputRefusal::Verify(uEntries <= MAX_PAGE_ENTRIES, "Anim table page too large"))
            return false;
        // Entries start at 0 (Tevra_NewArray value-initialises).
        m_apuPages[uState] = TEVRA_NEW_ARRAY(u32, static_cast<u32>(uEntries));
        // The page count is raised only after the allocation has succeeded.
        if (!m_apuPages[uState])
            return false;
        if (uState + 1 > m_uNumberOfPages)
            m_uNumberOfPages = uState + 1;
    }
    m_apuPages[uState][uPrimaryState * m_uNumberOfSecondaryStates + uSecondaryState] = uAnimationID;
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_AnimTable_System
// ---------------------------------------------------------------------------------------------------------------
void Tevra_AnimTable_System::Reset()
{
    s_xTables.DeleteAll();
}

void Tevra_AnimTable_System::Shutdown()
{
    Reset();
}

Tevra_AnimTable* Tevra_AnimTable_System::FindAnimTable(u32 uTableID)
{
    return s_xTables.Find(uTableID);
}

Tevra_AnimTable* Tevra_AnimTable_System::AddAnimTable(u32 uTableID, u32 uNumberOfPrimaryStates,
                                                      u32 uNumberOfSecondaryStates)
{
    // An existing table is neither replaced nor returned; a caller that wants it uses
    // FindAnimTable.
    if (s_xTables.Find(uTableID))
        return nullptr;
    Tevra_AnimTable* pxTable = TEVRA_NEW Tevra_AnimTable(uTableID, uNumberOfPrimaryStates, uNumberOfSecondaryStates);
    // The return after a failed Add counts on TEVRA_DELETE setting pxTable to null.
    if (pxTable && !s_xTables.Add(uTableID, pxTable))
        TEVRA_DELETE(pxTable);
    return pxTable;
}

u32 Tevra_AnimTable_System::GetNumberOfAnimTables()
{
    return s_xTables.GetNodeCount();
}
