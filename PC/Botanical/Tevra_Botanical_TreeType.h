#pragma once
// A tree type of the instanced tree renderer: levels of detail of 3D geometry (two lists, A and B) and of leaf
// cards, each drawn over a range of the blend value (0 at the type's imposter blend start distance, 1 from start +
// range), and imposter pages, the far quads that fade in with distance.
//
// A level's blend range [near start, far end) ramps in over [near start, near end) and out over [far start, far
// end): an instance inside both ramps draws with the level's minimum fade f as its alpha cut, at the range's edges
// with 1 (fully cut), so neighbouring levels dissolve into each other.

#include "Independent/Core/Tevra_Types.h"
#include "Independent/Rendering/Tevra_RenderPlatform.h"
#include "PC/Botanical/Tevra_Botanical_Array.h"

struct Tevra_Direct3D_BGR_TypeID
{
    static constexpr u32 INVALID_ID = 0;
};

// One level of detail (xGeometry): its source mesh and, while the device's buffers exist, its place in them.
struct Tevra_Botanical_Geometry
{
    static constexpr u32 GEOMETRY_VERTEX_BYTES = 36; // position, colour (alpha: copy number), u, v, normal
    static constexpr u32 LEAF_VERTEX_BYTES = 32;     // centre, colour (alpha: copy number), u, v, corner x, y
    static constexpr u32 COLOUR_OFFSET = 12;

    Tevra_D3DHandle m_uVertexBuffer = 0;
    Tevra_D3DHandle m_uIndexBuffer = 0;
    f32 m_fNearStart = 1.0f;
    f32 m_fNearEnd = 0.0f;
    f32 m_fNearReciprocal = 0.0f;
    f32 m_fFarStart = 0.0f;
    f32 m_fFarEnd = 1.0f;
    f32 m_fFarReciprocal = 0.0f;
    f32 m_fMinimumFade = 0.0f;
    s32 m_iTexture = -1;
    u32 m_uBufferInstances = 0;
    u32 m_uVBStart = 0;
    u32 m_uVBSize = 0; // vertices of one copy
    u32 m_uIBStart = 0;
    u32 m_uIBSize = 0; // indices of one copy
    u32 m_uPrimitiveCount = 0;
    u32 m_uSourceVertexCount = 0;
    Tevra_Botanical_Array<u8> m_xSourceVertices; // in the buffer's layout, the copy number 0
    Tevra_Botanical_Array<u32> m_xSourceIndices;

    // The two ramps' reciprocals from the stored ranges; 1000 for a ramp that is not longer than 0.
    void UpdateLevelRange();
    // Whether the level draws an instance of blend b (near start <= b < far end), and its alpha cut there.
    bool HoldsBlend(f32 fBlend) const;
    f32 GetAlphaCut(f32 fBlend) const;
};

// One imposter page: its own texture rectangle, quad size and fade range (blend units).
struct Tevra_Botanical_ImposterPage
{
    f32 m_fNear = 0.0f;
    f32 m_fFar = 1.0f;
    bool m_bHasDescription = false; // without one the page's texture coordinates are all 0.5
    f32 m_fWidth = 1.0f;
    f32 m_fHeight = 1.0f;
    f32 m_afUV[4] = {0.0f, 0.0f, 1.0f, 1.0f}; // u min, v min, u max, v max
    s32 m_iTexture = -1;
};

struct Tevra_Botanical_TreeType
{
    u32 m_uTreeId = Tevra_Direct3D_BGR_TypeID::INVALID_ID;
    Tevra_Botanical_Array<Tevra_Botanical_Geometry> m_xGeometryA;
    Tevra_Botanical_Array<Tevra_Botanical_Geometry> m_xGeometryB;
    Tevra_Botanical_Array<Tevra_Botanical_Geometry> m_xLeaves;
    Tevra_Botanical_Array<Tevra_Botanical_ImposterPage> m_xPages;
    f32 m_fImposterBlendStart = 0.0f;
    f32 m_fImposterBlendRange = 1.0f;
    u32 m_uInstancesPerDrawLimit = 256;

    u32 GetTreeId() const { return m_uTreeId; }
};

namespace Tevra_Botanical_Layout
{
// Copies of a level one draw takes: as many as 65,536 vertices, 196,608 indices, the constant registers past the
// first 12 (seven an instance) and the type's limit allow, at most 256 and at least 1.
u32 GetBufferInstances(u32 uVertices, u32 uIndices, u32 uVertexShaderConstants, u32 uLimit);
// Blend of an instance at the distance: 0 at the start, 1 from start + range.
f32 GetBlend(f32 fDistance, f32 fStart, f32 fRange);
// One lighting coefficient byte as the imposter vertex stores it (coefficient / 2 + 128).
u8 PackImposterCoefficient(s8 cCoefficient);
} // namespace Tevra_Botanical_Layout
