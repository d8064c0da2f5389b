/*
 * Finds the mine a point is closer to than the common radius. Build copies the mines, each with
 * its record index, and sorts the copies by x. Find jumps to the low end of the x window by binary
 * search, walks to the high end and keeps the smallest record index that passes the distance test.
 */
#include "Game/Independent/Entity/Intangible/GLYNT_MineIndex.h"

#include <algorithm>

void GLYNT_MineIndex::Build(const std::vector<Tevra_Vector_3>& xMines, f32 fRadius)
{
    m_fRadius = fRadius;
    m_xByX.clear();
    m_xByX.reserve(xMines.size());
    for (u32 u = 0; u < xMines.size(); ++u)
        m_xByX.push_back({xMines[u].x, xMines[u].y, xMines[u].z, u});
    // Mines whose x is not a number can never be near anyone: they go last, out of every search.
    std::stable_sort(m_xByX.begin(), m_xByX.end(), [](const Mine& rxA, const Mine& rxB) {
        // A plain less-than would make a NaN equivalent to every number and break the strict
        // ordering that the sort and the later binary search need.
        return rxA.fX < rxB.fX || (rxA.fX == rxA.fX && rxB.fX != rxB.fX);
    });
}

void GLYNT_MineIndex::Clear()
{
    m_xByX.clear();
}

s32 GLYNT_MineIndex::Find(const Tevra_Vector_3& xPoint) const
{
    const f32 fRadiusSquared = m_fRadius * m_fRadius;
    const f32 fLow = xPoint.x - m_fRadius;
    const f32 fHigh = xPoint.x + m_fRadius;
    auto xFirst = std::lower_bound(m_xByX.begin(), m_xByX.end(), fLow,
                                   [](const Mine& rxMine, f32 fX) { return rxMine.fX < fX; });
    s32 iFound = -1;
    for (auto xMine = xFirst; xMine != m_xByX.end() && xMine->fX <= fHigh; ++xMine)
    {
        // The walk goes by x, so indices come in no order: once mine 7 has passed, mine 9 is
        // skipped untested but mine 3 is still tried.
        if (iFound >= 0 && xMine->uIndex > static_cast<u32>(iFound))
            continue;
        const f32 fDx = xMine->fX - xPoint.x;
        const f32 fDy = xMine->fY - xPoint.y;
        const f32 fDz = xMine->fZ - xPoint.z;
        if (fDx * fDx + fDy * fDy + fDz * fDz < fRadiusSquared)
            iFound = static_cast<s32>(xMine->uIndex);
    }
    return iFound;
}
