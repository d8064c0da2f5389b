#pragma once
// Where a tumbling piece (a spent case, blast debris) settles when it lands without bouncing up again: on its side
// (pitch +-90 degrees) when it came down within 36 degrees of that, else flat.

#include "Independent/Core/Tevra_Types.h"

inline f32 GLYNT_RestingPitch(f32 fPitch)
{
    constexpr f32 LOW = 0.9424779f, HIGH = 2.1991148f, HALF_PI = 1.5707964f;
    if (fPitch > LOW && fPitch < HIGH)
        return HALF_PI;
    if (fPitch > -HIGH && fPitch < -LOW)
        return -HALF_PI;
    return 0.0f;
}
