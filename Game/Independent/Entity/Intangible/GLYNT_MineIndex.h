#pragma once
// GLYNT_MineIndex: the minefield's mines ordered along x, so that the test of a player looks only at the mines
// whose x lies within a radius of his: a field of a thousand mines laid along a path costs a player a binary search
// and a few distance tests, not a walk over all of them. The answer is the one the record-order walk gives: of the
// mines closer than the radius, the first in record order.

#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

#include <vector>

class GLYNT_MineIndex
{
public:
    // The mines in record order and their common radius.
    void Build(const std::vector<Tevra_Vector_3>& xMines, f32 fRadius);
    void Clear();

    // The record index of the first mine closer than the radius to the point, -1 for none.
    s32 Find(const Tevra_Vector_3& xPoint) const;

private:
    struct Mine
    {
        f32 fX;
        f32 fY;
        f32 fZ;
        u32 uIndex;
    };
    std::vector<Mine> m_xByX;
    f32 m_fRadius = 0.0f;
};
