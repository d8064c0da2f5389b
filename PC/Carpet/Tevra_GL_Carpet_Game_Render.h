#pragma once
// The ground-cover meshes of the level, as the PC resource file delivers them: per mesh its blade texture, bounds
// and draw distance, its source triangles (polygons) with their blade counts, seeds and styles, the batches of
// polygons that are generated together, and an R-tree of nodes over the batches whose first node is the root.
//
// The loader has checked every number that names another record: a polygon's vertices and polygon style, a
// polygon style's styles, a batch's polygons, a node's batch, sibling and child. Every node but the root is
// reached through exactly one link, so a walk from the root visits each node at most once.

#include "Independent/Core/Tevra_BoundingBox.h"
#include "Independent/Core/Tevra_Types.h"

struct CGRVertex
{
    f32 m_fDensity;
    f32 m_afColour[3]; // blue, green, red
    f32 m_afPosition[3];
};

struct CGRPolygon
{
    u32 m_auUnused[2];
    u32 m_uBladeCount;
    u32 m_uSeed;
    u32 m_uPolygonStyle;
    u32 m_auVertices[3]; // A, B, C
};

struct CGRPolygonStyle
{
    static constexpr u32 NUM_ENTRIES = 16;
    u32 m_auStyles[NUM_ENTRIES]; // blade i uses entry i mod 16
};

struct CGRBatch
{
    u32 m_uFirstPolygon;
    u32 m_uPolygonCount;
    u32 m_uLastFrameUsed;
    u32 m_uVertexBufferStart;
    u32 m_uVertexBufferSize; // vertices; 0 while not resident
};

struct CGRRTreeNode
{
    Tevra_BoundingBox m_xBounds;
    CGRRTreeNode* m_pxNextSibling;
    CGRRTreeNode* m_pxFirstChild;
    s32 m_iBatch; // -1 none
};

struct CGRStyle
{
    static constexpr u32 NUM_VALUES = 10;
    f32 m_afValues[NUM_VALUES];
};

struct CGRMesh
{
    s32 m_iTexture = -1;
    Tevra_BoundingBox m_xBounds;
    f32 m_fDrawDistance = 0.0f;
    u32 m_uPolygonCount = 0;
    u32 m_uBatchCount = 0;
    u32 m_uPolygonStyleCount = 0;
    u32 m_uNodeCount = 0;
    u32 m_uStyleCount = 0;
    u32 m_uVertexCount = 0;
    CGRVertex* m_pxVertices = nullptr;
    CGRPolygon* m_pxPolygons = nullptr;
    CGRPolygonStyle* m_pxPolygonStyles = nullptr;
    CGRStyle* m_pxStyles = nullptr;
    CGRRTreeNode* m_pxNodes = nullptr;
    CGRBatch* m_pxBatches = nullptr;

    // Frees the six tables.
    void Free();
};

class Tevra_Direct3D_Carpet_Game_Render
{
public:
    static CGRMesh* s_pxMeshes;
    static u32 s_uMeshesCount;

    static void DestroyMeshes();
};
