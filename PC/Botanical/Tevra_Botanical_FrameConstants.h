#pragma once
// Constants the vegetation passes (trees and ground cover) share, for the current camera.

#include "Independent/Core/Tevra_Types.h"

namespace Tevra_Botanical_FrameConstants
{
void SetVector(f32* pfConstants, u32 uRegister, f32 fX, f32 fY, f32 fZ, f32 fW);
// View x projection, transposed, into four registers from uRegister.
void SetViewProjection(f32* pfConstants, u32 uRegister);
// The fog plane: (forward / (end - start), -((eye + start x forward) . forward) / (end - start)), so that a point
// dotted with it gives its share of the fog range; all zero (no fog) when fog is off or its start equals its end.
void SetFogPlane(f32* pfConstants, u32 uRegister);
// The camera's axes (orientation columns): 0 right, 1 up, 2 forward; normalised.
void GetCameraAxis(u32 uAxis, f32 (&rafOut)[3]);
} // namespace Tevra_Botanical_FrameConstants
