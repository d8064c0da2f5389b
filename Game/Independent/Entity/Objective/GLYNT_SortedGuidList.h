#pragma once
// GLYNT_SortedGuidList: the mission's objectives or waymarkers in the order the level designer gave them. Slot n
// holds the GUID of the entity whose sort index is n, 999 (TEVRA_GUID_UNREGISTERED) when none; the HUD and the
// route logic walk it from slot 0 to the first empty slot.
//
// A sort index of 30 or more leaves the entity out of the list (it works, but is never listed). Two entities with
// one sort index: the first keeps the slot and the second is reported and left out; removing the second later is
// reported again and leaves the first in place. Sort indices come from level records, so the reports are those of
// refused file input, not assertions.

#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Types.h"

class GLYNT_SortedGuidList
{
public:
    static constexpr u32 uSIZE = 30;

    GLYNT_SortedGuidList() { Reset(); }

    // False (reported) when the index is out of range or the slot holds another GUID.
    bool Add(Tevra_Guid uGuid, u32 uSortIndex);
    bool Remove(Tevra_Guid uGuid, u32 uSortIndex);
    // 999 for an empty slot or an index of 30 or more.
    Tevra_Guid Get(u32 uIndex) const;
    void Reset();

private:
    Tevra_Guid m_auGuid[uSIZE];
};
