#pragma once
// One vertex of a decal: position and one set of texture coordinates, five floats (20 bytes), the fixed-function
// layout of a position and one texture coordinate set.

#include "Independent/Core/Tevra_Types.h"

struct Tevra_DecalVertex
{
    f32 x, y, z;
    f32 u, v;

    bool operator==(const Tevra_DecalVertex& xOther) const
    {
        return x == xOther.x && y == xOther.y && z == xOther.z && u == xOther.u && v == xOther.v;
    }
};
static_assert(sizeof(Tevra_DecalVertex) == 20, "a decal vertex is 20 bytes");
