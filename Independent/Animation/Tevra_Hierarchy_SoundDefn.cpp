#include "Independent/Animation/Tevra_Hierarchy_SoundDefn.h"

#include "Independent/Core/Tevra_Random.h"

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Hierarchy_FindSoundDefn
//   Bisects with keys compared as signed numbers until the middle holds the key or the range cannot narrow, then
//   widens to every definition of that key.
// ---------------------------------------------------------------------------------------------------------------
const Tevra_Hierarchy_SoundDefn* Tevra_Hierarchy_FindSoundDefn(const Tevra_Hierarchy_SoundDefn* pxDefns, s32 iCount,
                                                              s32 iKey)
{
    if (!pxDefns || iCount <= 0)
        return nullptr;
    s32 iLow = 0;
    s32 iHigh = iCount;
    s32 iMid = iCount / 2;
    while (pxDefns[iMid].Key != iKey && iMid != iLow)
    {
        if (pxDefns[iMid].Key > iKey)
            iHigh = iMid;
        else
            iLow = iMid;
        iMid = (iLow + iHigh) / 2;
    }
    if (pxDefns[iMid].Key != iKey)
        return nullptr;

    s32 iFirst = iMid;
    while (iFirst > 0 && pxDefns[iFirst - 1].Key == iKey)
        --iFirst;
    s32 iLast = iMid;
    while (iLast + 1 < iCount && pxDefns[iLast + 1].Key == iKey)
        ++iLast;
    const s32 iMatches = iLast - iFirst + 1;
    if (iMatches == 1)
        return &pxDefns[iMid];
    return &pxDefns[iFirst + static_cast<s32>((Tevra_Random::Next() >> 1) % static_cast<u32>(iMatches))];
}
