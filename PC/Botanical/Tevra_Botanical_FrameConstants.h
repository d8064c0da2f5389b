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
// Stage 0's sampler as the frame's default states leave it (the user's filtering, wrapped): what a vegetation pass
// puts back when it is done.
void RestoreStageSampler();
// The cached states a vegetation pass changes (alpha test and its reference, texture stages, blend, depth writes,
// cull), taken before the pass and put back after it, so that what is drawn after the vegetation is drawn as it
// would be without it.
struct SavedStates
{
    bool bAlphaTest;
    s32 iAlphaReference;
    s32 iTextureStageMode;
    s32 iBlendMode;
    bool bZWrite;
    s32 iCullMode;

    static SavedStates Take();
    void PutBack() const;
};
// The camera's axes (orientation columns): 0 right, 1 up, 2 forward; normalised.
void GetCameraAxis(u32 uAxis, f32 (&rafOut)[3]);
} // namespace Tevra_Botanical_FrameConstants
