#pragma once
// The accuracy scale: one global setting of the rules outside campaign games, that the server sends to its clients
// with the core data and the weapons read through their availability rules. It is kept here, with the core data
// that carries it, so that the data floor does not reach up into the weapons.

#include "Independent/Core/Tevra_Types.h"

namespace GLYNT_AccuracyScale
{
constexpr f32 MIN = 0.1f;
constexpr f32 MAX = 10.0f;
constexpr f32 DEFAULT = 0.75f;

f32 Get();
// Stores the scale clamped to MIN..MAX.
void Set(f32 fScale);
} // namespace GLYNT_AccuracyScale
