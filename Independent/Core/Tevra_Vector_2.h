#pragma once
// Two-float vector: a direction or offset on the ground plane.

#include "Independent/Core/Tevra_Types.h"

class Tevra_Vector_2
{
public:
    f32 x;
    f32 y;

    constexpr Tevra_Vector_2() : x(0.0f), y(0.0f) {}
    constexpr Tevra_Vector_2(f32 fX, f32 fY) : x(fX), y(fY) {}

    f32 MagnitudeSquared() const { return x * x + y * y; }
    f32 Magnitude() const { return __builtin_sqrtf(MagnitudeSquared()); }

    // Scales to unit length; a zero vector stays zero. Returns the length before scaling.
    f32 Normalise()
    {
        const f32 fMagnitude = Magnitude();
        if (fMagnitude != 0.0f)
        {
            const f32 fInverse = 1.0f / fMagnitude;
            x *= fInverse;
            y *= fInverse;
        }
        return fMagnitude;
    }

    // Clamps every component: raised to at least the value, or lowered to at most the value.
    void ClampToMinimum(f32 fMinimum)
    {
        x = x < fMinimum ? fMinimum : x;
        y = y < fMinimum ? fMinimum : y;
    }
    void ClampToMaximum(f32 fMaximum)
    {
        x = x > fMaximum ? fMaximum : x;
        y = y > fMaximum ? fMaximum : y;
    }
};
