#pragma once
// Shared by the PC's full-screen passes: the screen quad (clip-space corners with the picture's texture
// coordinates, drawn from memory), the samplers they read with, and their drawing into a render target.

#include "PC/Rendering/Tevra_RenderDevice.h"

namespace Tevra_Platform_ScreenPass
{
// x, y, z, u, v.
struct QuadVertex
{
    f32 x, y, z, u, v;
};
static_assert(sizeof(QuadVertex) == 20, "a screen quad vertex is 20 bytes");

// The quad over the whole target at the depth, a fan of two triangles from the top left.
void BuildQuad(f32 fDepth, QuadVertex (&axOut)[4]);
void DrawQuad(f32 fDepth = 0.0f);
// Linear filtering, no mip levels, the addressing on both axes.
void SetSampler(u32 uStage, eTevra_D3DAddress eAddress);
// The stage-0 sampler the device starts with (wrapping, linear).
void RestoreDefaultSampler(u32 uStage);
// Binds a device texture on a stage past the render-state cache, which forgets what it held there.
void BindTexture(u32 uStage, Tevra_D3DHandle uTexture);
} // namespace Tevra_Platform_ScreenPass
