#pragma once
// Four-float value (x, y, z, w): shader constants, colours and plane equations.

#include "Independent/Core/Tevra_Types.h"

class Tevra_Vector_4
{
public:
    f32 x;
    f32 y;
    f32 z;
    f32 w;

    constexpr Tevra_Vector_4() : x(0.0f), y(0.0f), z(0.0f), w(0.0f) {}
    constexpr Tevra_Vector_4(f32 fX, f32 fY, f32 fZ, f32 fW) : x(fX), y(fY), z(fZ), w(fW) {}

    // Clamps every component: raised to at least the value, or lowered to at most the value.
    void ClampToMinimum(f32 fMinimum)
    {
        x = x < fMinimum ? fMinimum : x;
        y = y < fMinimum ? fMinimum : y;
        z = z < fMinimum ? fMinimum : z;
        w = w < fMinimum ? fMinimum : w;
    }
    void ClampToMaximum(f32 fMaximum)
    {
        x = x > fMaximum ? fMaximum : x;
        y = y > fMaximum ? fMaximum : y;
        z = z > fMaximum ? fMaximum : z;
        w = w > fMaximum ? fMaximum : w;
    }
};
