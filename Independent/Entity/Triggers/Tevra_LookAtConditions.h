#pragma once
// The conditions a looker meets to count for a look-at trigger, shared by its server half (non-player actors) and
// its client half (the local players' cameras): the distance range, the angle between the look direction and the
// point, the side of the point's facing it stands on, and, when asked, a clear line of sight.
//
// The line-of-sight question goes to the line test of the level and its entities, which the start-up installs
// with the module system (Tevra_EngineLinks); until one is installed here, nothing blocks a line.

#include "Independent/Core/Tevra_Vector_3.h"

namespace Tevra_LookAtConditions
{
// True when the line from the start along the unit direction over the distance meets something.
using LineTest = bool (*)(const Tevra_Vector_3& xStart, const Tevra_Vector_3& xDirection, f32 fDistance);
void SetLineTest(LineTest pfnTest);
bool IsLineBlocked(const Tevra_Vector_3& xStart, const Tevra_Vector_3& xDirection, f32 fDistance);

// The unit direction from the eye to the point and the distance between them.
void ToPoint(const Tevra_Vector_3& xEye, const Tevra_Vector_3& xPoint, Tevra_Vector_3& rxDirection, f32& rfDistance);
// The facing test: with a facing cosine below 1 the looker must stand in front of the point's facing, so that
// facing cosine <= -(direction . facing direction). A cosine of 1 takes any side.
bool IsOnFacingSide(f32 fFacingCosine, const Tevra_Vector_3& xDirection, const Tevra_Vector_3& xFacingDirection);
} // namespace Tevra_LookAtConditions
