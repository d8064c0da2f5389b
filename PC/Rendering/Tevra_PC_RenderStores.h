#pragma once
// The render data of the model renderers, as the PC resource file delivers it: per skin the character strips, per
// shape the object levels of detail, per skin the object hierarchy's strips. Each store is a search tree by name
// hash (or shape key) that owns its records and their static device buffers; a key is added once, and a second
// record for a key is refused so that what is loaded stays. The stores are emptied at every level change and at
// program end; buffers are released on the device that made them, or dropped when it has gone.
//
// The loader has checked every record against its buffers before adding it: every index a strip reads lies in
// its index buffer and names a vertex of its vertex buffer, so a renderer may draw what it finds.

#include "PC/Rendering/Tevra_Direct3D_Device.h"

// One draw call of a skin; a skin's strips form a list. Only the first holds the vertex buffer (64-byte skinned
// vertices) and the map from render bones to skeleton bones.
struct Tevra_CharacterStrip
{
    Tevra_D3DHandle m_uVertexBuffer = 0;
    Tevra_D3DHandle m_uIndexBuffer = 0;
    s32 m_iMaterial = -1;
    u32 m_uNumberOfIndices = 0;
    u32 m_uNumberOfVertices = 0;
    u32 m_uNumberOfTriangles = 0;
    u32 m_uStripType = 0;
    u8* m_pucRenderBones = nullptr; // render bone i uses skeleton bone m_pucRenderBones[i]
    u8 m_uNumberOfRenderBones = 0;
    Tevra_CharacterStrip* m_pxNext = nullptr;
};

// One level of detail of a shape (20-byte vertices, drawn as a triangle strip); the levels of a shape form a list,
// most detailed first. The next level is another shape key's record, not owned by this one.
struct Tevra_ObjectLOD
{
    Tevra_D3DHandle m_uVertexBuffer = 0;
    Tevra_D3DHandle m_uIndexBuffer = 0;
    s32 m_iMaterial = -1;
    u32 m_uNumberOfIndices = 0;
    u32 m_uNumberOfVertices = 0;
    u32 m_uNumberOfTriangles = 0;
    f32 m_fLODDistance = 0.0f;
    Tevra_ObjectLOD* m_pxNextLOD = nullptr;
};

struct Tevra_HierarchyStrip
{
    u32 m_uNumberOfTriangles;
    u32 m_uStartVertexIndex; // the first index in the index buffer
    s32 m_iMaterial;
    u32 m_uLowestVertexUsed;
    u32 m_uNumberOfVertices;
    u16 m_uNodeKey;
};

// One object hierarchy: one vertex buffer (24-byte vertices) and one index buffer for all its strips.
struct Tevra_HierarchyRenderData
{
    Tevra_HierarchyStrip* m_pxStrips = nullptr;
    u32 m_uNumberOfStrips = 0;
    Tevra_D3DHandle m_uVertexBuffer = 0;
    Tevra_D3DHandle m_uIndexBuffer = 0;
    u32 m_uTotalNumberOfVertices = 0;
    u32 m_uTotalNumberOfIndices = 0;
};

class Tevra_PlatformRenderCharacter
{
public:
    static constexpr u32 VERTEX_BYTES = 64;
    static const Tevra_CharacterStrip* Find(u32 uKey);
    // Takes the list (records made with TEVRA_NEW, bone maps with TEVRA_NEW_ARRAY); false, taking nothing, when the
    // key is present.
    static bool Add(u32 uKey, Tevra_CharacterStrip* pxFirst);
    static void Reset();
    // Frees a list that no store took.
    static void Destroy(Tevra_CharacterStrip* pxFirst);
};

class Tevra_PlatformRenderObject
{
public:
    static constexpr u32 VERTEX_BYTES = 20;
    static Tevra_ObjectLOD* Find(u32 uKey);
    static bool Add(u32 uKey, Tevra_ObjectLOD* pxLOD);
    static void Reset();
    static void Destroy(Tevra_ObjectLOD* pxLOD);
};

class Tevra_Platform_RenderObjectHierarchy
{
public:
    static constexpr u32 VERTEX_BYTES = 24;
    static const Tevra_HierarchyRenderData* Find(u32 uKey);
    static bool Add(u32 uKey, Tevra_HierarchyRenderData* pxData);
    static void Reset();
    static void Destroy(Tevra_HierarchyRenderData* pxData);
};
