/*
 * Keeps a fixed table that maps a sort index to one GUID, where the first entity added to a slot
 * holds it until it is removed or the table is reset, and a clash is reported without changing the
 * slot.
 */
#include "Game/Independent/Entity/Objective/GLYNT_SortedGuidList.h"

#include "Independent/Debugging/Tevra_InputRefusal.h"

bool GLYNT_SortedGuidList::Add(Tevra_Guid uGuid, u32 uSortIndex)
{
    if (!Tevra_InputRefusal::Verify(uSortIndex < uSIZE, "Increase uSIZE for GLYNT_SortedGuidList! (sort index %u)",
                                    static_cast<unsigned>(uSortIndex)))
        return false;
    // Only an empty slot is claimed, so the check below settles the result: with slot 4 empty,
    // adding 120 keeps it, adding 120 again also succeeds, and adding 121 is refused.
    if (m_auGuid[uSortIndex] == TEVRA_GUID_UNREGISTERED)
        m_auGuid[uSortIndex] = uGuid;
    return Tevra_InputRefusal::Verify(m_auGuid[uSortIndex] == uGuid,
                                      "Multiple entities have same SortIndex! (%u: %u kept, %u left out)",
                                      static_cast<unsigned>(uSortIndex), static_cast<unsigned>(m_auGuid[uSortIndex]),
                                      static_cast<unsigned>(uGuid));
}

bool GLYNT_SortedGuidList::Remove(Tevra_Guid uGuid, u32 uSortIndex)
{
    // Silent, since Add has already reported such an index.
    if (uSortIndex >= uSIZE)
        return false;
    if (m_auGuid[uSortIndex] == uGuid)
        m_auGuid[uSortIndex] = TEVRA_GUID_UNREGISTERED;
    // An already empty slot counts as removed.
    return Tevra_InputRefusal::Verify(m_auGuid[uSortIndex] == TEVRA_GUID_UNREGISTERED,
                                      "Remove from GLYNT_SortedGuidList failed! (%u holds %u, not %u)",
                                      static_cast<unsigned>(uSortIndex), static_cast<unsigned>(m_auGuid[uSortIndex]),
                                      static_cast<unsigned>(uGuid));
}

Tevra_Guid GLYNT_SortedGuidList::Get(u32 uIndex) const
{
    return uIndex < uSIZE ? m_auGuid[uIndex] : TEVRA_GUID_UNREGISTERED;
}

void GLYNT_SortedGuidList::Reset()
{
    for (Tevra_Guid& ruGuid : m_auGuid)
        ruGuid = TEVRA_GUID_UNREGISTERED;
}
