/*
 * Turns the bodies of two chunk types into entries of animation tables, which are addressed by
 * page, primary state and secondary state. The ATBL reader fills a single page, chosen by the
 * chunk's weapon state, and may add it to a table made by an earlier chunk. The ATEX reader makes
 * a whole table and accepts only an ID that is not yet present. Both compare the counts with the
 * bytes left before they make a table, so a bad count is refused early. Masters must be loaded
 * before the slaves that copy from them.
 */
#include "Independent/Animation/Tevra_Chunk_AnimationTable.h"

#include "Independent/Animation/Tevra_AnimTable.h"
#include "Independent/Animation/Tevra_AnimationChunkFormat.h"
#include "Independent/Animation/Tevra_Chunk_HierarchyBody.h"
#include "Independent/Animation/Tevra_Project_AnimTable.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Tevra_HashName.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"

namespace
{
// True when n records of four bytes fit in what is left of the body.
bool WordsFit(Tevra_Chunk_HierarchyReader& rxReader, u64 uWords)
{
    // Dividing the bytes left avoids multiplying a large count by four. The division rounds down:
    // 11 bytes left hold 2 words.
    return uWords <= rxReader.Left() / 4u;
}

// Reports a failed read itself, so callers only have to return false.
bool ReadWord(Tevra_Chunk_HierarchyReader& rxReader, u32& ruValue)
{
    rxReader >> ruValue;
    if (rxReader.HasFailed())
    {
        Tevra_InputRefusal::Report("Error reading data");
        return false;
    }
    return true;
}

// The entry (0, 0) of a page; 0 when the page holds none.
u32 FirstEntry(const Tevra_AnimTable& rxTable, u32 uPage)
{
    if (!rxTable.HasPage(uPage) || rxTable.GetNumberOfPrimaryStates() == 0 || rxTable.GetNumberOfSecondaryStates() == 0)
        return 0;
    return rxTable.GetAnimation(uPage, 0, 0);
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Chunk_AnimationTable::Process (ATBL)
//   The page's entries must fit the chunk before its table is made. A slave page starts as a copy of its master's
//   page; an entry "0" then keeps the master's animation. A page already filled (its entry (0, 0) set) is refused.
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_Chunk_AnimationTable::Process(Tevra_Chunk_Header& rxHeader, s32 iFileHandle)
{
    // Hands over to the form that works on memory, so both routes share one parser.
    return Tevra_Chunk_ProcessBodyFromFile<&Tevra_Chunk_AnimationTable::Process>(rxHeader, iFileHandle);
}

bool Tevra_Chunk_AnimationTable::Process(const Tevra_Chunk_Header& rxHeader, const u8* pucBody, u32 uBodyBytes)
{
    const s32 Version = rxHeader.m_iVersion;
    Tevra_InputRefusal::Verify(Version == TEVRA_CHUNK_ANIMATIONTABLE_VERSION, "Unsupported Chunk version!");
    // An empty body counts as success and makes no table.
    if (uBodyBytes == 0)
        return true;

    const u32 uPrimaryStates = rxHeader.GetWord(TEVRA_CHUNK_ATBL_PRIMARY_OFFSET);
    const u32 uSecondaryStates = rxHeader.GetWord(TEVRA_CHUNK_ATBL_SECONDARY_OFFSET);
    // Widened before multiplying, since two 32-bit counts can exceed 32 bits. For 3 x 4 states
    // there are 12 entries, so 14 words (56 bytes) must follow the table ID.
    const u64 uEntries = static_cast<u64>(uPrimaryStates) * uSecondaryStates;
    Tevra_Chunk_HierarchyReader xReader(TEVRA_CHUNK_ATBL, pucBody, uBodyBytes);
    u32 uTableID = 0;
    if (!ReadWord(xReader, uTableID))
        return false;
    // The kind, the weapon state and the entries must follow.
    if (!WordsFit(xReader, uEntries + 2))
    {
        Tevra_InputRefusal::Report("Anim table (name hash: 0x%08X): %u x %u states do not fit in the chunk - refusing it.",
                                   uTableID, uPrimaryStates, uSecondaryStates);
        return false;
    }
    // The header's counts size the table only when it is made here; a table found keeps its own. A
    // refusal further down leaves a newly made table in place.
    Tevra_AnimTable* pxTable = Tevra_AnimTable_System::FindAnimTable(uTableID);
    if (!pxTable)
        pxTable = Tevra_AnimTable_System::AddAnimTable(uTableID, uPrimaryStates, uSecondaryStates);
    if (!pxTable)
    {
        Tevra_InputRefusal::Report("Failed To Create AnimTable!");
        return false;
    }

    u32 uKind = 0;
    if (!ReadWord(xReader, uKind))
        return false;
    // Any other kind is read as a plain page, whose body has no master ID word.
    const bool bSlave = uKind == Tevra_HashName(TEVRA_ANIMTABLE_SLAVE_NAME);
    const Tevra_AnimTable* pxMaster = nullptr;
    if (bSlave)
    {
        u32 uMasterID = 0;
        if (!ReadWord(xReader, uMasterID))
            return false;
        // The master ID is a word that the first size test did not count, so the rest is measured
        // again: for 3 x 4 states, 13 words, the weapon state and 12 entries.
        if (!WordsFit(xReader, uEntries + 1))
        {
            Tevra_InputRefusal::Report("Error reading data");
            return false;
        }
        pxMaster = Tevra_AnimTable_System::FindAnimTable(uMasterID);
    }

    u32 uWeaponState = 0;
    if (!ReadWord(xReader, uWeaponState))
        return false;
    s32 iState = Tevra_Project_AnimTable::ConvertState(uWeaponState);
    if (iState < 0)
    {
        // Every negative state falls back to page 0, but only -1 is reported.
        Tevra_InputRefusal::Verify(iState != -1, "Failed to convert anim state. Returning zero");
        iState = 0;
    }
    const u32 uPage = static_cast<u32>(iState);

    if (uPage < pxTable->GetNumberOfPages() && FirstEntry(*pxTable, uPage) != 0)
    {
        Tevra_InputRefusal::Report("ERROR: Anim table (name hash: 0x%08X) already contains data for this weapon state.",
                                   uTableID);
        return false;
    }

    if (bSlave && pxMaster)
    {
        // The copy below runs over the master's counts, so this table must be at least as large in
        // both directions. A larger one is allowed, and the copy does not touch its extra entries.
        if (pxTable->GetNumberOfPrimaryStates() < pxMaster->GetNumberOfPrimaryStates() ||
            pxTable->GetNumberOfSecondaryStates() < pxMaster->GetNumberOfSecondaryStates())
        {
            Tevra_InputRefusal::Report("ERROR: Anim table (name hash: 0x%08X) is smaller than master table.", uTableID);
            return false;
        }
        if (pxMaster->HasPage(uPage))
            for (u32 uPrimary = 0; uPrimary < pxMaster->GetNumberOfPrimaryStates(); ++uPrimary)
                for (u32 uSecondary = 0; uSecondary < pxMaster->GetNumberOfSecondaryStates(); ++uSecondary)
                    pxTable->SetAnimation(pxMaster->GetAnimation(uPage, uPrimary, uSecondary), uPage, uPrimary,
                                          uSecondary);
    }
    else if (bSlave)
    {
        // Only reported: the page's own entries are still stored below, with nothing copied
        // beneath them.
        Tevra_InputRefusal::Report("ERROR: Anim table (name hash: 0x%08X) has missing master table. They must be loaded before slaves.",
                                   uTableID);
    }

    // A table made by an earlier page keeps its own counts: entries beyond them are not stored.
    const bool bFitsTable = uPrimaryStates <= pxTable->GetNumberOfPrimaryStates() &&
                            uSecondaryStates <= pxTable->GetNumberOfSecondaryStates();
    Tevra_InputRefusal::Verify(bFitsTable,
                               "Anim table (name hash: 0x%08X): this page has more states than the table - the entries beyond it are dropped.",
                               uTableID);
    // The test applies to plain pages too, where such an entry leaves the table's present value
    // alone.
    const u32 uKeep = Tevra_HashName(TEVRA_ANIMTABLE_KEEP_NAME);
    for (u32 uPrimary = 0; uPrimary < uPrimaryStates; ++uPrimary)
    {
        for (u32 uSecondary = 0; uSecondary < uSecondaryStates; ++uSecondary)
        {
            u32 uAnimationID = 0;
            // Read before any test, so that a dropped entry still moves the reader on. If a page
            // of 2 x 4 states meets a table of 2 x 3, the fourth word of each row is consumed and
            // discarded, and the next row starts in the right place.
            xReader >> uAnimationID;
            if (xReader.HasFailed() || uAnimationID == uKeep || uPrimary >= pxTable->GetNumberOfPrimaryStates() ||
                uSecondary >= pxTable->GetNumberOfSecondaryStates())
                continue;
            pxTable->SetAnimation(uAnimationID, uPage, uPrimary, uSecondary);
        }
    }
    xReader.Finish();
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Chunk_ExportedAnimationTable::Process (ATEX)
//   A table whose ID is present already is refused, whether or not its counts match. The counts must fit the chunk
//   (and the pages a table can have) before the table is made.
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_Chunk_ExportedAnimationTable::Process(Tevra_Chunk_Header& rxHeader, s32 iFileHandle)
{
    return Tevra_Chunk_ProcessBodyFromFile<&Tevra_Chunk_ExportedAnimationTable::Process>(rxHeader, iFileHandle);
}

bool Tevra_Chunk_ExportedAnimationTable::Process(const Tevra_Chunk_Header& rxHeader, const u8* pucBody,
                                                 u32 uBodyBytes)
{
    Tevra_InputRefusal::Verify(rxHeader.m_iVersion <= TEVRA_CHUNK_EXPORTEDANIMATIONTABLE_VERSION,
                               "Unknown chunk version %d for exported animation table",
                               static_cast<int>(rxHeader.m_iVersion));
    Tevra_Chunk_HierarchyReader xReader(TEVRA_CHUNK_ATEX, pucBody, uBodyBytes);
    u32 uTableID = 0;
    u32 uPages = 0;
    u32 uPrimaryStates = 0;
    u32 uSecondaryStates = 0;
    xReader >> uTableID >> uPages >> uPrimaryStates >> uSecondaryStates;
    if (xReader.HasFailed())
    {
        xReader.ReportCutShort();
        return false;
    }
    // Pages are never merged here, unlike in ATBL: an existing table is left untouched.
    if (const Tevra_AnimTable* pxExisting = Tevra_AnimTable_System::FindAnimTable(uTableID))
    {
        if (pxExisting->GetNumberOfPrimaryStates() != uPrimaryStates ||
            pxExisting->GetNumberOfSecondaryStates() != uSecondaryStates)
            Tevra_InputRefusal::Report("Animation table 0x%x already exists , but with a different number of primary/secondary states.",
                                       uTableID);
        else
            Tevra_InputRefusal::Report("Animation table 0x%x already exists", uTableID);
        return false;
    }
    // Two pages of 3 x 4 states give 24 entries, so 96 bytes must follow the four leading words.
    const u64 uEntries = static_cast<u64>(uPages) * uPrimaryStates * uSecondaryStates;
    if (uPages > TEVRA_MAX_ANIMTABLE_PAGES || !WordsFit(xReader, uEntries))
    {
        Tevra_InputRefusal::Report("Animation table 0x%x: %u pages of %u x %u states do not fit in the chunk - refusing it.",
                                   uTableID, uPages, uPrimaryStates, uSecondaryStates);
        return false;
    }
    Tevra_AnimTable* pxTable = Tevra_AnimTable_System::AddAnimTable(uTableID, uPrimaryStates, uSecondaryStates);
    if (!pxTable)
    {
        Tevra_InputRefusal::Report("Error creating anim table");
        return false;
    }
    if (uEntries == 0)
    {
        Tevra_InputRefusal::Report("Animation table 0x%x has no entries", uTableID);
        return false;
    }
    // Sets the very last entry before the others. The zero test has to come first, because a count
    // of 0 minus 1 would wrap round to a huge index.
    pxTable->SetAnimation(0, uPages - 1, uPrimaryStates - 1, uSecondaryStates - 1);
    for (u32 uPage = 0; uPage < uPages; ++uPage)
    {
        for (u32 uPrimary = 0; uPrimary < uPrimaryStates; ++uPrimary)
        {
            for (u32 uSecondary = 0; uSecondary < uSecondaryStates; ++uSecondary)
            {
                u32 uAnimationID = 0;
                // Secondary states vary fastest, then primary states, then pages: with 2 pages of
                // 3 x 4, entry (1, 2, 3) is word 1 * 12 + 2 * 4 + 3 = 23, the last. Each value is
                // stored as read, with no keep marker.
                xReader >> uAnimationID;
                pxTable->SetAnimation(uAnimationID, uPage, uPrimary, uSecondary);
            }
        }
    }
    xReader.Finish();
    return true;
}
