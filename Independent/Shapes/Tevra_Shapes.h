#pragma once
// Tevra_Shapes: the store of shapes, the shared static part of a kind of rigid object (a prop, a pickup, a piece
// of scenery): its line-of-sight collision mesh, an optional second mesh, an optional custom bounding box, its
// shape-data flags and a render-data block. Shapes are keyed by a 32-bit id (a name hash). Their drawable PC
// geometry comes separately, from the PC resource file's objects under the same id.
//
// SHAP (16-byte header; one shape):
//   16      4     shape id
//   20      4     part flags: which parts follow, in this order
//   24      ...   bit 0: line-of-sight collision mesh (its stored form); bit 1: render-data block (260 bytes);
//                 bit 2: u32 render parameter; bit 3: second collision mesh
// SHPD (16-byte header; a shape's data):
//   16      4     shape id
//   20      4     shape-data flags: bit 0 custom bounding box, bit 2 never rendered
//   24      24    only with bit 0: the box (min x, max x, min y, max y, min z, max z)
// SHSN (20-byte header: the common 16 bytes and the entry count n):
//   20      12n   entries: shape id, a second value (kept), the sound id played for the shape
//
// A SHAP for an id already stored fails and the stored shape stays; one whose parts do not fit the chunk is
// refused whole. SHPD for an unknown id is dropped. A SHSN while shape sounds are held is skipped whole.

#include "Independent/ChunkSystem/Tevra_ChunkFormat.h"
#include "Independent/Core/Tevra_BoundingBox.h"
#include "Independent/Core/Tevra_Types.h"

struct Tevra_Chunk_Header;
class Tevra_Chunk_Stream;
class Tevra_CollisionMesh;
class Tevra_Collision_Box;

constexpr u32 TEVRA_CHUNK_SHAP = Tevra_MakeChunkID("SHAP");
constexpr u32 TEVRA_CHUNK_SHPD = Tevra_MakeChunkID("SHPD");
constexpr u32 TEVRA_CHUNK_SHSN = Tevra_MakeChunkID("SHSN");
constexpr u32 TEVRA_SHAPE_PART_LOS_MESH = 1u << 0;
constexpr u32 TEVRA_SHAPE_PART_RENDER_DATA = 1u << 1;
constexpr u32 TEVRA_SHAPE_PART_RENDER_PARAMETER = 1u << 2;
constexpr u32 TEVRA_SHAPE_PART_SECONDARY_MESH = 1u << 3;
constexpr u32 TEVRA_SHAPE_DATA_FLAGS_HAS_CUSTOM_BB = 1u << 0;
constexpr u32 TEVRA_SHAPE_DATA_FLAGS_NEVER_RENDERED = 1u << 2;
constexpr u32 TEVRA_PC_SHAPE_RENDER_DATA_BYTES = 260;

// The platform's view of a shape's render-data block. On the PC the block is stepped over: the drawable data
// comes from the resource file's objects.
class Tevra_ShapeRenderData
{
public:
    virtual ~Tevra_ShapeRenderData() = default;
    virtual u32 GetDataSize() const { return 0; }
    virtual void SetShapeID(u32) {}
    virtual void SetRenderParameter(u32*) {}
};

class Tevra_PlatformShapeRenderData : public Tevra_ShapeRenderData
{
public:
    explicit Tevra_PlatformShapeRenderData(u32 uValue = 0) : m_uValue(uValue) {}
    u32 GetDataSize() const override { return TEVRA_PC_SHAPE_RENDER_DATA_BYTES; }
    u32 GetValue() const { return m_uValue; }

private:
    u32 m_uValue;
};

class Tevra_Shape
{
public:
    explicit Tevra_Shape(u32 uShapeID) : m_uShapeID(uShapeID) {}
    virtual ~Tevra_Shape();
    Tevra_Shape(const Tevra_Shape&) = delete;
    Tevra_Shape& operator=(const Tevra_Shape&) = delete;

    // The parts the flags name, from the stream; false when a part is cut short or malformed.
    bool Build(Tevra_Chunk_Stream& rxStream);
    void SetData(u32 uFlags, const Tevra_BoundingBox* pxBox);
    // Hands the render data the id and parameter, and gives the line-of-sight mesh its one material: none when the
    // shape is never rendered, else its drawable object's (kept as stored when no object is loaded under the id).
    // A shape without render data is left as it is.
    void ApplyRenderData();

    u32 GetShapeID() const { return m_uShapeID; }
    u32 GetFlags() const { return m_uFlags; }
    u32 GetRenderParameter() const { return m_uRenderParameter; }
    Tevra_CollisionMesh* GetLOSCollisionData() const { return m_pxLOSCollisionData; }
    Tevra_CollisionMesh* GetSecondaryCollisionData() const { return m_pxSecondaryCollisionData; }
    Tevra_Collision_Box* GetCustomBoundingBox() const { return m_pxCustomBoundingBox; }
    Tevra_ShapeRenderData* GetRenderData() const { return m_pxRenderData; }

private:
    u32 m_uFlags = 0;
    u32 m_uShapeID;
    u32 m_uRenderParameter = 0;
    Tevra_CollisionMesh* m_pxLOSCollisionData = nullptr;
    Tevra_CollisionMesh* m_pxSecondaryCollisionData = nullptr;
    Tevra_Collision_Box* m_pxCustomBoundingBox = nullptr;
    Tevra_ShapeRenderData* m_pxRenderData = nullptr;
};

class Tevra_Shapes
{
public:
    // The material a shape's drawable object uses (-1 none); the object renderer installs it.
    using MaterialLookup = s32 (*)(u32 uShapeID);

    static void Initialise();
    static void Reset();
    static void Shutdown();

    // A shape built from the stream and stored; null when the id is stored already, the store is being walked
    // or the data is refused.
    static Tevra_Shape* AddShape(u32 uShapeID, Tevra_Chunk_Stream& rxStream);
    static void AddShapeData(u32 uShapeID, u32 uFlags, const Tevra_BoundingBox* pxBox);
    static Tevra_Shape* FindShape(u32 uShapeID);
    // Counts the store's changes (a shape added, the store emptied): a holder of a shape pointer looks the shape up
    // again when it has changed.
    static u32 GetGeneration();
    static u32 GetNumberOfShapes();
    // Every stored shape's ApplyRenderData: once a level's shapes and drawable objects are all loaded.
    static void ApplyRenderData();
    static void SetMaterialLookup(MaterialLookup pfnLookup);
    static s32 LookUpMaterial(u32 uShapeID);

    // The shape sounds: one entry per shape id.
    struct ShapeSound
    {
        u32 uShapeID;
        u32 uValue;
        u32 uSoundID;
    };
    static const ShapeSound* FindShapeSound(u32 uShapeID);
    static u32 GetNumberOfShapeSounds();
    static void ClearShapeSounds();

    static bool ProcessShape(Tevra_Chunk_Header& rxHeader, s32 iFileHandle);
    static bool ProcessShapeData(Tevra_Chunk_Header& rxHeader, s32 iFileHandle);
    static bool ProcessShapeSound(Tevra_Chunk_Header& rxHeader, s32 iFileHandle);
    static bool ParseShape(const u8* pucBody, u32 uBodyBytes);
    static bool ParseShapeData(const u8* pucBody, u32 uBodyBytes);
    static bool ParseShapeSound(const Tevra_Chunk_Header& rxHeader, const u8* pucBody, u32 uBodyBytes);
};
