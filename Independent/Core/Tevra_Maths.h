#pragma once
// Scalar maths helpers and constants. Single precision throughout; the compiler's built-ins keep this header
// free of the C library's.

#include "Independent/Core/Tevra_Types.h"

namespace Tevra_Maths
{
// The "nothing here yet" magnitude: the ends of an empty box, the position of an unplaced object.
inline constexpr f32 LargeFloat = 1e30f;

inline f32 Sqrt(f32 f) { return __builtin_sqrtf(f); }
inline f32 Abs(f32 f) { return __builtin_fabsf(f); }
inline f32 ACos(f32 f) { return __builtin_acosf(f); }
inline f32 ASin(f32 f) { return __builtin_asinf(f); }
inline s32 Min(s32 iA, s32 iB) { return iA < iB ? iA : iB; }
inline s32 Max(s32 iA, s32 iB) { return iA > iB ? iA : iB; }
} // namespace Tevra_Maths
