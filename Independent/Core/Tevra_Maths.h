#pragma once
// Scalar maths helpers and constants. Single precision throughout; the compiler's built-ins keep this header
// free of the C library's.

#include "Independent/Core/Tevra_Types.h"

namespace Tevra_Maths
{
// The "nothing here yet" magnitude: the ends of an empty box, the position of an unplaced object.
inline constexpr f32 LargeFloat = 1e30f;

// Pi and its multiples, each the single-precision value nearest the exact one.
inline constexpr f32 PI = 3.14159265f;
inline constexpr f32 TWO_PI = 6.28318531f;
inline constexpr f32 HALF_PI = 1.57079633f;

inline f32 Sqrt(f32 f) { return __builtin_sqrtf(f); }
inline f32 Abs(f32 f) { return __builtin_fabsf(f); }
inline f32 ACos(f32 f) { return __builtin_acosf(f); }
inline f32 ASin(f32 f) { return __builtin_asinf(f); }
inline s32 Min(s32 iA, s32 iB) { return iA < iB ? iA : iB; }
inline s32 Max(s32 iA, s32 iB) { return iA > iB ? iA : iB; }
// The size rounded up to a multiple of 4 bytes.
inline u32 RoundUp4(u32 uSize) { return (uSize + 3u) & ~3u; }
// 1, -1 or 0 by the sign of a value (0 for zero and for NaN).
inline s32 SignOf(f32 f) { return f > 0.0f ? 1 : (f < 0.0f ? -1 : 0); }
} // namespace Tevra_Maths
