#pragma once
// The GLSL texts the GL device builds its programs from: the common opening of every vertex and fragment
// program (inputs, outputs, constant registers, the clip-space conversion and the alpha test), the
// fixed-function vertex program of a vertex format, and the texture-stage combiners.
//
// Every vertex program writes the same outputs: vD0 and vD1 (diffuse and specular colour) and vT0..vT7 (texture
// coordinates); every fragment program reads them and ends with TevraOutput (saturate, then the alpha test and
// fog where its variant has them).

#include "Independent/Core/Tevra_Types.h"

namespace Tevra_GL_Programs
{
inline constexpr u32 NUM_COMBINERS = 18;

// The common opening of vertex and fragment programs; a program is one of these followed by its own text. A
// fragment program starts with the opening of its variant (WriteFragmentOpening), then FRAGMENT_PROLOGUE.
extern const char* const VERTEX_PROLOGUE;
extern const char* const FRAGMENT_PROLOGUE;

// Fragment variants: what TevraOutput and the combiners do beyond the program's own text. The low bits are the
// alpha test's compare code plus one (0: none).
inline constexpr u32 VARIANT_ALPHA_MASK = 0xF;
inline constexpr u32 VARIANT_FOG = 0x10;
inline constexpr u32 VARIANT_SPECULAR = 0x20;
// The texture of stage 0 (1) is white, every texel: the combiners take its reads as white without sampling it.
inline constexpr u32 VARIANT_WHITE_TEXTURE0 = 0x40;
inline constexpr u32 VARIANT_WHITE_TEXTURE1 = 0x80;
// The variant of a draw: the alpha test (on, and its compare code as eTevra_D3DCompare counts), fog and the
// specular sum.
u32 FragmentVariant(bool bAlphaTest, u32 uCompareCode, bool bFog, bool bSpecular);
// Writes the version line and the variant's switches; false when pcOut is too small.
bool WriteFragmentOpening(u32 uVariant, char* pcOut, u32 uOutBytes);

// Writes the fixed-function vertex program of the vertex format into pcOut; false when the format is not one
// this path draws (a position of three floats or a pre-transformed four, diffuse, specular, up to 8 sets of
// two-float texture coordinates).
bool BuildFixedFunctionVertex(u32 uFVF, char* pcOut, u32 uOutBytes);

// The fragment text of a texture-stage preset; presets outside 0..17 draw as preset 0.
const char* CombinerSource(u32 uPreset);
} // namespace Tevra_GL_Programs
