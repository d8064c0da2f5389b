#pragma once
// Where the renderers' conventions meet OpenGL's. Every framebuffer (the back buffer and each render target) is
// stored with the top row of the picture first, at GL's row 0. Then a viewport counted from the top-left corner
// is a GL viewport as it stands, a texture drawn into a render target is read back with its top-left texel first,
// like a texture loaded from a file, and the back buffer is read out top row first; only presenting turns the
// picture over. Where the back buffer is the window's framebuffer, whose rows GL counts from the bottom, the clip
// origin is put on its top row: the same clip space then lands the picture the right way up in the window, with the
// same windings and the same pixels on shared edges, and only viewports, scissors, read-back and copies out of it
// count rows the other way (Tevra_GL_Device). What changes:
//   - clip space: y is negated (y up on screen is towards row 0) and depth 0..w becomes -w..w;
//   - everything moves by half a pixel right and down: the renderers' pixel centres lie on whole coordinates,
//     GL's halfway between them, so a vertex on a pixel's centre must land on GL's centre of the same pixel (this
//     keeps text, tiles and screen passes texel for texel as they were made);
//   - windings: a face that turns clockwise on screen turns counter-clockwise in GL's window coordinates, whose y
//     runs down the picture here, so GL's front faces (counter-clockwise) are the clockwise ones on screen.
// The shaders do both conversions; the functions below are the same arithmetic for the rest of the program.

#include "Independent/Core/Tevra_Types.h"

namespace Tevra_GL_Conventions
{
// A clip-space position of the renderers' convention into GL's, for a viewport of the size in pixels.
inline void ClipFromD3D(const f32 afD3D[4], f32 afGL[4], f32 fViewportWidth, f32 fViewportHeight)
{
    afGL[0] = afD3D[0] + afD3D[3] / fViewportWidth;
    afGL[1] = -afD3D[1] + afD3D[3] / fViewportHeight;
    afGL[2] = 2.0f * afD3D[2] - afD3D[3];
    afGL[3] = afD3D[3];
}

// A pre-transformed vertex's pixel position into GL's normalised device coordinates of the viewport.
inline f32 NDCFromPixel(f32 fPixel, f32 fViewportStart, f32 fViewportSize)
{
    return (fPixel + 0.5f - fViewportStart) / fViewportSize * 2.0f - 1.0f;
}

// The vertex programs do the same in GLSL (Tevra_GL_Programs: TevraClipFromD3D, TevraNDCFromPixel).
} // namespace Tevra_GL_Conventions
