#pragma once
// The instanced tree renderer: one manager for the whole run. A level hands it instance sets and tree types (in
// that order) and then registers the types; each frame of a view with trees it gives every instance its blend
// value by distance, hands each level of detail whose blend range holds the instance that instance's seven
// constant registers with the level's alpha cut, and draws each level in batches of as many copies as its buffer
// holds. Imposters of every set of a type are drawn from one shared buffer, merged through a draw-range cache, once
// per imposter page.
//
// The device's buffers (Tevra_Botanical_Resources.cpp) are laid out and filled from the types and sets whenever
// the device is made or reset, and after a level hands new data over.

#include "Independent/Core/Tevra_LinkList.h"
#include "Independent/Core/Tevra_Vector_3.h"
#include "PC/Botanical/Tevra_Botanical_Array.h"
#include "PC/Botanical/Tevra_Botanical_TreeData.h"
#include "PC/Botanical/Tevra_Botanical_TreeType.h"
#include "PC/Rendering/Tevra_GL_DIPCache.h"

class Tevra_Direct3D_Botanicals_Game_Render_Manager
{
public:
    static constexpr u32 INITIAL_INSTANCE_CACHE = 1000; // made by the first frame that draws
    static constexpr u32 VS_CONSTANT_INSTANCE0 = 12;
    static constexpr u32 IMPOSTER_RANGE_SLOTS = 50;
    static constexpr u32 MAX_IMPOSTER_DRAW_INDICES = 65536;
    static constexpr u32 MAX_TREE_TYPE_ID = 4095; // the type cache is indexed by id
    static constexpr u32 VERTEX_SHADER_GEOMETRY = 39;
    static constexpr u32 VERTEX_SHADER_LEAF = 40;
    static constexpr u32 VERTEX_SHADER_IMPOSTER = 41;
    static constexpr s32 PIXEL_SHADER_TREE = 20;
    static constexpr u32 IMPOSTER_VERTEX_BYTES = 40;

    struct CacheEntry
    {
        f32 m_fBlend;
        Tevra_Botanical_InstanceConstants m_xConstants;
    };
    using Bucket = Tevra_Direct3D_Botanicals_Game_Render_Cache<Tevra_Botanical_InstanceConstants>;

    // What the frames drawn so far have drawn, for the run report.
    struct Counters
    {
        u64 uInstancesDrawn; // copies of levels drawn
        u64 uBatches;        // draws of levels
        u64 uImposterDraws;
    };

    // One buffer set: a vertex and an index buffer shared by the levels (or imposters) of every type.
    struct BufferSet
    {
        u32 m_uVBSize = 0; // vertices
        u32 m_uIBSize = 0; // indices
        u32 m_uVertexBytes = 0;
        bool m_b32BitIndices = false;
        Tevra_D3DHandle m_pxVertexBuffer = 0;
        Tevra_D3DHandle m_pxIndexBuffer = 0;
        u8* m_pxArrayVertex = nullptr; // locked while filling
        u8* m_pxArrayIndex = nullptr;
    };

    static Tevra_Direct3D_Botanicals_Game_Render_Manager& GetInstance();

    bool HasInstanceSets() const;
    // The level's data: the manager takes what the arrays hold (they are left empty) and drops what it held.
    void SetInstanceSets(Tevra_Botanical_Array<Tevra_Botanical_InstanceSet*>& rxSets);
    void SetTreeTypes(Tevra_Botanical_Array<Tevra_Botanical_TreeType>& rxTypes);
    void RegisterTreeTypes();
    // Lists, distribution and drawing for the current camera.
    void Render();
    // Buffers released, types and sets destroyed, the type cache and counts cleared.
    void ReleaseAll();

    // Device life: BuildBuffers on creation, reset and new data; ReleaseBuffers on loss and shut-down. Without
    // bOnDevice (or a device) only the layout is made.
    void BuildBuffers(bool bOnDevice = true);
    void ReleaseBuffers();
    // New data: the buffers are laid out now and made when the next frame draws (after the level's own).
    void MarkBuffersStale();

    u32 GetTreeTypeCount() const { return m_xTreeTypes.Size(); }
    u32 GetInstanceSetCount() const { return m_xInstanceSets.Size(); }
    const Tevra_Botanical_TreeType* FindTreeType(u32 uId);
    u32 GetInstanceCacheCapacity() const { return m_xInstanceCache.GetCapacity(); }
    const BufferSet& GetGeometryBuffers() const { return m_xD3DBuffer3DGeomtery; }
    const BufferSet& GetLeafBuffers() const { return m_xD3DBuffer3DLeaves; }
    const BufferSet& GetImposterBuffers() const { return m_xD3DBufferImposter; }
    const Counters& GetCounters() const { return m_xCounters; }

    // A level's batches are drawn through this hook when it is set (tests watch what would be drawn without a
    // device); it gets the level, the constants of the batch and their count.
    using BatchHook = void (*)(const Tevra_Botanical_Geometry& rxLevel, const Tevra_Botanical_InstanceConstants* pxFirst,
                               u32 uCount, void* pUser);
    void SetBatchHook(BatchHook pfnHook, void* pUser);

    // Layout of one level into a buffer set (sizes, copies per draw, starts); exposed for its checks.
    static void LayoutLevel(Tevra_Botanical_Geometry& rxLevel, BufferSet& rxSet, u32 uLimit);
    static void LayoutImposters(Tevra_Botanical_InstanceSet& rxSet, BufferSet& rxBuffers);
    // The six imposter indices of instance i of a set starting at vertex v: v, v+1, v+2, v+1, v+2, v+3 (+ 4i).
    static void WriteImposterIndices(u32 uFirstVertex, u32* puOut);

private:
    struct TypeEntry
    {
        Tevra_Botanical_TreeType* m_pxTree = nullptr;
        u32 m_uCount = 0;
        Tevra_LinkList<Tevra_Botanical_InstanceSet*> m_xSets;
    };

    Tevra_Direct3D_Botanicals_Game_Render_Manager();
    void Distribute();
    void Draw();
    void DrawCachedInstances(Tevra_Botanical_TreeType& rxTree);
    void DrawLevelList(Tevra_Botanical_Array<Tevra_Botanical_Geometry>& rxLevels, bool bLeaves);
    u32 DrawBatch(Tevra_Botanical_Geometry& rxLevel, const Tevra_Botanical_InstanceConstants* pxFirst, u32 uCount,
                  u32 uStride);
    bool SetFrameConstants();
    bool SetupLevelPass(const Tevra_Botanical_Geometry& rxLevel, bool bLeaves);
    void SetupImposterPass(const Tevra_Botanical_TreeType& rxTree, const Tevra_Botanical_ImposterPage& rxPage);
    void RestoreStates();
    void FillLevel(Tevra_Botanical_Geometry& rxLevel, BufferSet& rxSet);
    void FillImposters(const Tevra_Botanical_InstanceSet& rxSet);
    static void DrawImposterRange(const Tevra_Direct3D_DIPCache::Range& rxRange, void* pUser);

    Tevra_Botanical_Array<Tevra_Botanical_InstanceSet*> m_xInstanceSets;
    Tevra_Botanical_Array<Tevra_Botanical_TreeType> m_xTreeTypes;
    Tevra_Direct3D_Botanicals_Game_Render_Cache<CacheEntry> m_xInstanceCache;
    u32 m_uLevelBucketCount = 0;
    Tevra_Botanical_Array<Bucket> m_xLevelBuckets;
    Tevra_Botanical_Array<TypeEntry> m_xArrayTypeCache;
    BufferSet m_xD3DBuffer3DGeomtery;
    BufferSet m_xD3DBuffer3DLeaves;
    BufferSet m_xD3DBufferImposter;
    bool m_bFrameStateSet = false;
    bool m_bBuffersStale = false;
    Tevra_Vector_3 m_xCameraPosition;
    Tevra_Direct3D_DIPCache m_xRangeCache;
    Tevra_Direct3D_DIPCache::Node m_axRangeNodes[IMPOSTER_RANGE_SLOTS] = {};
    Tevra_Direct3D_DIPCache::Node* m_apxRangeStack[IMPOSTER_RANGE_SLOTS] = {};
    Counters m_xCounters = {};
    BatchHook m_pfnBatchHook = nullptr;
    void* m_pBatchHookUser = nullptr;
};
