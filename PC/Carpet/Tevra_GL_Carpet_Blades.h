#pragma once
// The blades of the ground cover: each source triangle of a carpet mesh grows its blade count of blades at
// random points inside it, laid out by a generator of the engine's own seeded with the triangle's seed, so that a
// triangle gives the same blades every time it is regenerated, on every machine. A blade is four vertices at
// one point (corners 0 to 3) that the vertex program spreads into a camera-facing quad.
//
// Blade i of a triangle takes entry i mod 16 of the triangle's polygon style and variation (i + seed) mod 16.
// Its point is weighted a, b, c between the corners A, B, C: a and b are two draws of 0..255 over 255, folded back
// into the triangle (1 - a, 1 - b) when they sum past 1, and c = 1 - (a + b). Position, colour and density are
// the weighted sums; colour bytes and the density byte are the components times 255, truncated, the density first
// blended towards 1 by the style's density blend.

#include "Independent/Core/Tevra_Types.h"

struct CGRBatch;
struct CGRMesh;

// 20 bytes, as the vertex program reads them.
struct CGRBladeVertex
{
    f32 m_afPosition[3];
    u32 m_uColour; // 0xAARRGGBB, alpha 255
    u8 m_ucCorner;
    u8 m_ucVariation;
    u8 m_ucStyle;
    u8 m_ucDensity;
};
static_assert(sizeof(CGRBladeVertex) == 20, "the blade vertex is read as 20 bytes");

namespace Tevra_Carpet_Blades
{
// Values of a blade style (CGRStyle).
constexpr u32 STYLE_WIDTH = 0;
constexpr u32 STYLE_HEIGHT = 1;
constexpr u32 STYLE_U_MIN = 2;
constexpr u32 STYLE_U_MAX = 3;
constexpr u32 STYLE_V_MIN = 4;
constexpr u32 STYLE_V_MAX = 5;
constexpr u32 STYLE_DENSITY_BLEND = 6;
constexpr u32 STYLE_FADE_DISTANCE = 7;
constexpr u32 STYLE_FADE_RANGE = 9;

constexpr u32 VERTICES_PER_BLADE = 4;

// The two draws as weights of A, B and C, folded back into the triangle.
void FoldWeights(f32 fA, f32 fB, f32& rfA, f32& rfB, f32& rfC);

// Vertices the batch's blades take (4 per blade), summed wide: a count past any buffer cannot wrap to a small one.
u64 GetBatchVertexNeed(const CGRMesh& xMesh, const CGRBatch& xBatch);

// Writes the blades of one polygon into pxOut, never more than uSpace vertices; gives the count written. A polygon,
// polygon style or style the mesh does not hold is reported and writes nothing; a polygon with more blades than
// fit is reported and writes the whole blades that fit.
u32 GeneratePolygon(const CGRMesh& xMesh, u32 uPolygon, CGRBladeVertex* pxOut, u32 uSpace);

// The blades of every polygon of the batch in order, into at most uSpace vertices; gives the count written.
u32 FillBatch(const CGRMesh& xMesh, const CGRBatch& xBatch, CGRBladeVertex* pxOut, u32 uSpace);
} // namespace Tevra_Carpet_Blades
