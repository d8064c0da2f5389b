#pragma once
// Tevra_Platform_RenderObjectHierarchy: draws rigid multi-part objects (object hierarchies: skins whose parts
// move as whole nodes, such as vehicles and articulated props). A hierarchy has one vertex buffer and one index
// buffer; each strip belongs to one node and is drawn with that node's world matrix. A draw opens the hierarchy
// (BeginRender), draws each node's strips (RenderStrips) and closes it (EndRender); its planar shadow goes the same
// way (BeginShadow, RenderShadowStrips, EndShadow). At most one hierarchy is open at a time.
//
// A vertex (24 bytes):
//   0   12  position, three floats (node space)
//   12  4   normal as an ARGB word (2c - 1 per channel)
//   16  4   texture coordinate, two signed 16-bit values
//   20  4   a float that scales the vertex's alpha
// A strip that does not fit the buffers is reported and skipped: its ranges come from the file.
//
// Constants: c0..c3 view x projection; c7..c9 the node's world rows; c11..c13 the lighting rows; c19 the texture
// offset; c20 {1 - fog, 0, 0, alpha}. Planar shadow: c4, c5 the node's rotation rows 0 and 2 with its x and z;
// c6 {0, plane height, 0, 1}; c7 the shadow's colour.

#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"
#include "PC/Rendering/Tevra_RenderDevice.h"

class Tevra_Animation;
class Tevra_Hierarchy_Skin;

struct Tevra_HierarchyStrip
{
    u32 m_uNumberOfTriangles = 0;
    u32 m_uStartVertexIndex = 0; // the first index in the index buffer
    s32 m_iMaterial = -1;
    u32 m_uLowestVertexUsed = 0;
    u32 m_uNumberOfVertices = 0;
    u16 m_uNodeKey = 0;
};

struct Tevra_HierarchyRenderData
{
    Tevra_HierarchyStrip* m_pxStrips = nullptr;
    u32 m_uNumberOfStrips = 0;
    Tevra_D3DHandle m_uVertexBuffer = 0;
    Tevra_D3DHandle m_uIndexBuffer = 0;
    u32 m_uTotalNumberOfVertices = 0;
    u32 m_uTotalNumberOfIndices = 0;

    Tevra_HierarchyRenderData() = default;
    Tevra_HierarchyRenderData(const Tevra_HierarchyRenderData&) = delete;
    Tevra_HierarchyRenderData& operator=(const Tevra_HierarchyRenderData&) = delete;
};

class Tevra_Platform_RenderObjectHierarchy
{
public:
    static constexpr u32 VERTEX_BYTES = 24;

    struct Vertex
    {
        f32 fX, fY, fZ;
        u32 uNormal;
        s16 iU, iV;
        f32 fAlphaScale;
    };

    // Stores a hierarchy's buffers and strips as a loader hands them over (the strips are copied and kept as
    // given; each is checked against the buffers when drawn). False, with a report, when the skin has data
    // already, an index names a vertex the hierarchy lacks, or there is no device.
    static bool AddRenderData(u32 uSkinHash, const Vertex* pxVertices, u32 uNumberOfVertices, const u16* puIndices,
                              u32 uNumberOfIndices, const Tevra_HierarchyStrip* pxStrips, u32 uNumberOfStrips);
    static void Initialise();

    // The store, keyed by the skin's name hash. Add takes the record and its strips (TEVRA_NEW, TEVRA_NEW_ARRAY);
    // false, taking nothing, when the key is present. Destroy frees a record that no store took. Reset empties the
    // store and closes any open draw.
    static const Tevra_HierarchyRenderData* Find(u32 uKey);
    static bool Add(u32 uKey, Tevra_HierarchyRenderData* pxData);
    static void Destroy(Tevra_HierarchyRenderData* pxData);
    static void Reset();

    static Tevra_HierarchyRenderData* GetRenderData(const Tevra_Hierarchy_Skin& rxSkin);
    static bool UsesAlpha(const Tevra_Hierarchy_Skin& rxSkin);
    // Whether the strip lies inside the hierarchy's buffers (reported when not).
    static bool StripFits(const Tevra_HierarchyStrip& rxStrip, const Tevra_HierarchyRenderData& rxData);

    static void BeginRender(Tevra_Animation& rxAnimation);
    static void RenderStrips(Tevra_Animation& rxAnimation, u16 uNodeKey, const Tevra_Vector_3& xPosition,
                             const Tevra_Matrix& xRotation, bool bShadowCaster);
    static void EndRender();
    static void BeginShadow(Tevra_Animation& rxAnimation, const Tevra_Vector_3& xPosition);
    static void RenderShadowStrips(u16 uNodeKey, const Tevra_Vector_3& xPosition, const Tevra_Matrix& xRotation);
    static void EndShadow();
    static bool IsRenderOpen();
    static bool IsShadowOpen();
};
