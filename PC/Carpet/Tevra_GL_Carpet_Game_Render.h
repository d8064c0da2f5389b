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
#include "Independent/Rendering/Tevra_RenderPlatform.h"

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
    CGRBatch* m_pxNextResident; // the range manager's list, by start
};

// Space in a mesh's blade vertex buffer: the resident batches in ascending start, each holding its range.
struct CGRRangeManager
{
    u32 m_uCapacity = 0;       // vertices
    u32 m_uRangeUsedCount = 0; // vertices held by resident batches
    u32 m_uBlockUsedCount = 0; // resident batches
    CGRBatch* m_pxFront = nullptr;

    // Gives the batch the first gap between resident batches (from the front) that holds uNeed vertices, else the
    // space after the last; false when neither does.
    bool Allocate(CGRBatch& rxBatch, u32 uNeed);
    // Takes a resident batch out (its start and size become 0).
    void Free(CGRBatch& rxBatch);
    // Frees every batch last used more than 2 frames before the current one.
    void EvictUnused(u32 uCurrentFrame);
    void FreeAll();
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
    u32 m_uBatchVertexBufferSize = 65536;
    Tevra_D3DHandle m_uBatchVertexBuffer = 0;
    CGRRangeManager m_xVBRangeManager;

    // Frees the six tables (the buffer goes with the renderer's buffers).
    void Free();
};


class Tevra_Direct3D_Carpet_Game_Render
{
public:
    static constexpr u32 BATCH_MAX_COUNT = 200;   // batches one mesh collects a view
    static constexpr u32 NODE_STACK_ENTRIES = 50; // the R-tree walk's depth
    static constexpr u32 RANGE_SLOTS = 100;
    static constexpr u32 INDEX_BUFFER_QUADS = 16384;
    static constexpr u32 INDEX_BUFFER_SIZE = INDEX_BUFFER_QUADS * 6;
    static constexpr u32 BLADE_VERTEX_BYTES = 20;
    static constexpr u32 VERTEX_SHADER = 38;
    static constexpr s32 PIXEL_SHADER = 19;
    static constexpr u32 FIRST_STYLE_REGISTER = 30;

    static CGRMesh* s_pxMeshes;
    static u32 s_uMeshesCount;

    static void DestroyMeshes();
    // After a load: every batch not resident; the buffers are made when the meshes are first drawn.
    static void OnMeshesLoaded();

    // Every mesh in view of the current camera.
    static void Render();
    // Whether any of the box can be in view of the current camera (no far limit).
    static bool IsBoxVisible(const Tevra_BoundingBox& rxBox);

    // The view a mesh is culled against: the camera's place and axes, its half angles' tangents and secants, and
    // the mesh's draw distance.
    struct CullContext
    {
        f32 afEye[3];
        f32 afRight[3];
        f32 afUp[3];
        f32 afForward[3];
        f32 fTanH, fSecH, fTanV, fSecV;
        f32 fDrawDistance;
    };
    enum eCull
    {
        CULL_OUTSIDE,
        CULL_INSIDE,
        CULL_INTERSECT,
    };
    static CullContext MakeCullContext(f32 fDrawDistance);
    static eCull ClassifySphere(const CullContext& rxContext, const f32 (&rafCentre)[3], f32 fRadius);
    // The batches of the mesh's tree the view may see, at most uMax (the stack and the list are never overrun);
    // the count.
    static u32 CollectBatches(const CGRMesh& rxMesh, const CullContext& rxContext, s32* piBatches, u32 uMax);
    // Space and blades for a batch this frame; false when it cannot have space (or has no blades).
    static bool MakeBatchResident(CGRMesh& rxMesh, CGRBatch& rxBatch);

    // Device life: buffers made, released (every batch freed).
    static void CreateBuffers();
    static void ReleaseBuffers();

    static u32 GetFrameCounter();
    static void SetFrameCounter(u32 uFrame);
    // Blades generated and draws made since start-up.
    static u64 GetBladesGenerated();
    static u64 GetDrawCount();
};
