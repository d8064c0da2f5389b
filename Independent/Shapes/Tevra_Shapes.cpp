/*
 * Keeps shapes and shape sounds in two hash trees, filled from SHAP, SHPD and SHSN chunks. Each
 * chunk kind has a Process step that reads the body from the file and a Parse step that works on
 * bytes in memory. A shape has to be stored before its SHPD data arrives, and ApplyRenderData
 * comes after both because it needs the flags and the material lookup. The generation counter
 * moves when a shape is added or the store is emptied, since emptying deletes the shapes that
 * others may point to.
 */
#include "Independent/Shapes/Tevra_Shapes.h"

#include "Independent/ChunkSystem/Tevra_Chunk_Body.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/ChunkSystem/Tevra_Chunk_MemoryStream.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Memory/Tevra_ResourceAllocator.h"
#include "Independent/Core/Tevra_HashTree.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Mesh/Tevra_CollisionMesh.h"
#include "Independent/Core/Tevra_Collision_Object.h"

namespace
{
constexpr u32 RESOURCE_TYPE_SHAPE_BUFFER = 23;

Tevra_HashTree<Tevra_Shape> s_xShapes;
u32 s_uGeneration = 0;
Tevra_HashTree<Tevra_Shapes::ShapeSound> s_xShapeSounds;
Tevra_Shapes::MaterialLookup s_pfnMaterialLookup = nullptr;

// A collision mesh from the stream; null (after a report) when it is malformed.
Tevra_CollisionMesh* ReadMesh(Tevra_Chunk_Stream& rxStream)
{
    // The caller owns the mesh. A constructor returns no error, so the mesh and the stream are
    // tested afterwards; the null result on refusal depends on TEVRA_DELETE clearing pxMesh.
    Tevra_CollisionMesh* pxMesh = TEVRA_NEW Tevra_CollisionMesh(rxStream);
    if (!TEVRA_VERIFY(pxMesh, "Out of memory"))
        return nullptr;
    if (!Tevra_InputRefusal::Verify(pxMesh->IsValid() && !rxStream.HasFailed(), "Shape's collision mesh refused"))
        TEVRA_DELETE(pxMesh);
    return pxMesh;
}
} // namespace

Tevra_Shape::~Tevra_Shape()
{
    TEVRA_DELETE(m_pxLOSCollisionData);
    TEVRA_DELETE(m_pxSecondaryCollisionData);
    TEVRA_DELETE(m_pxCustomBoundingBox);
    TEVRA_DELETE(m_pxRenderData);
}

// Part flags of 5 (1 + 4) mean a line-of-sight mesh followed directly by the render parameter. On
// failure the parts made so far stay in the members, and AddShape frees them by deleting the
// shape. Call it once per shape, as the pointers are overwritten without a delete.
bool Tevra_Shape::Build(Tevra_Chunk_Stream& rxStream)
{
    u32 uParts = 0;
    rxStream >> uParts;
    if (rxStream.HasFailed())
        return false;
    if (uParts & TEVRA_SHAPE_PART_LOS_MESH)
    {
        m_pxLOSCollisionData = ReadMesh(rxStream);
        if (!m_pxLOSCollisionData)
            return false;
    }
    if (uParts & TEVRA_SHAPE_PART_RENDER_DATA)
    {
        // The object is made although its bytes are skipped unread, because ApplyRenderData takes
        // its presence to mean that the shape is drawn.
        m_pxRenderData = TEVRA_NEW Tevra_PlatformShapeRenderData;
        if (!TEVRA_VERIFY(m_pxRenderData, "Out of memory"))
            return false;
        if (rxStream.Skip(TEVRA_PC_SHAPE_RENDER_DATA_BYTES) != TEVRA_PC_SHAPE_RENDER_DATA_BYTES)
            return false;
    }
    if (uParts & TEVRA_SHAPE_PART_RENDER_PARAMETER)
        rxStream >> m_uRenderParameter;
    if (uParts & TEVRA_SHAPE_PART_SECONDARY_MESH)
    {
        m_pxSecondaryCollisionData = ReadMesh(rxStream);
        if (!m_pxSecondaryCollisionData)
            return false;
    }
    // Catches a render parameter cut short, which is not tested where it is read.
    return !rxStream.HasFailed();
}

// Replaces all the flags, not just the box bit. A null box leaves the box member untouched, and an
// existing box is updated in place so that pointers to it stay valid.
void Tevra_Shape::SetData(u32 uFlags, const Tevra_BoundingBox* pxBox)
{
    m_uFlags = uFlags;
    if (!pxBox)
        return;
    TEVRA_ASSERT(m_uFlags & TEVRA_SHAPE_DATA_FLAGS_HAS_CUSTOM_BB, "Sanity check");
    if (m_pxCustomBoundingBox)
        m_pxCustomBoundingBox->SetBox(*pxBox);
    else
        m_pxCustomBoundingBox = TEVRA_NEW Tevra_Collision_Box(*pxBox);
}

// A shape stored without render data is never drawn: it keeps its mesh as stored, and a level that holds one is
// not at fault. A shape whose drawable object was not loaded keeps its mesh's own materials too.
void Tevra_Shape::ApplyRenderData()
{
    if (!m_pxRenderData)
        return;
    m_pxRenderData->SetShapeID(m_uShapeID);
    // Passes the address of the member, not its value, so it is good only while this shape lives.
    m_pxRenderData->SetRenderParameter(&m_uRenderParameter);
    if (!m_pxLOSCollisionData)
        return;
    if (m_uFlags & TEVRA_SHAPE_DATA_FLAGS_NEVER_RENDERED)
    {
        m_pxLOSCollisionData->SetOverallMaterial(-1);
        return;
    }
    const s32 iMaterial = Tevra_Shapes::LookUpMaterial(m_uShapeID);
    if (iMaterial >= 0)
        m_pxLOSCollisionData->SetOverallMaterial(static_cast<s16>(iMaterial));
}

// ---------------------------------------------------------------------------------------------------------------
// The store
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Shapes::Initialise()
{
    Tevra_Chunk_Loaders::RegisterChunkReader(TEVRA_CHUNK_SHAP, &Tevra_Shapes::ProcessShape);
    Tevra_Chunk_Loaders::RegisterChunkReader(TEVRA_CHUNK_SHPD, &Tevra_Shapes::ProcessShapeData);
    Tevra_Chunk_Loaders::RegisterChunkReader(TEVRA_CHUNK_SHSN, &Tevra_Shapes::ProcessShapeSound);
}

// Shape sounds, chunk readers and the material lookup stay. While sounds are held a new SHSN chunk
// is still skipped, until ClearShapeSounds is called.
void Tevra_Shapes::Reset()
{
    s_xShapes.DeleteAll();
    ++s_uGeneration;
}

u32 Tevra_Shapes::GetGeneration()
{
    return s_uGeneration;
}

void Tevra_Shapes::Shutdown()
{
    s_xShapes.DeleteAll();
    ++s_uGeneration;
    ClearShapeSounds();
    Tevra_Chunk_Loaders::RegisterChunkReader(TEVRA_CHUNK_SHAP, nullptr);
    Tevra_Chunk_Loaders::RegisterChunkReader(TEVRA_CHUNK_SHPD, nullptr);
    Tevra_Chunk_Loaders::RegisterChunkReader(TEVRA_CHUNK_SHSN, nullptr);
}

// The id and traversal tests come before anything is read or allocated. The shape enters the tree
// only once fully built, so Find does not yield a half-read one; if the build or the Add fails, it
// is deleted here with its parts.
Tevra_Shape* Tevra_Shapes::AddShape(u32 uShapeID, Tevra_Chunk_Stream& rxStream)
{
    if (s_xShapes.Find(uShapeID) || s_xShapes.IsTraversing())
        return nullptr;
    Tevra_Shape* pxShape = TEVRA_NEW Tevra_Shape(uShapeID);
    if (!pxShape)
        return nullptr;
    if (!Tevra_InputRefusal::Verify(pxShape->Build(rxStream), "Shape data cut short or malformed") ||
        !s_xShapes.Add(uShapeID, pxShape))
    {
        TEVRA_DELETE(pxShape);
        return nullptr;
    }
    ++s_uGeneration;
    return pxShape;
}

// Data that arrives before its shape is lost, and the caller is not told.
void Tevra_Shapes::AddShapeData(u32 uShapeID, u32 uFlags, const Tevra_BoundingBox* pxBox)
{
    if (Tevra_Shape* pxShape = s_xShapes.Find(uShapeID))
        pxShape->SetData(uFlags, pxBox);
}

Tevra_Shape* Tevra_Shapes::FindShape(u32 uShapeID)
{
    return s_xShapes.Find(uShapeID);
}

u32 Tevra_Shapes::GetNumberOfShapes()
{
    return s_xShapes.GetNodeCount();
}

void Tevra_Shapes::ApplyRenderData()
{
    s_xShapes.Traverse([](const Tevra_HashTree<Tevra_Shape>::Node& rxNode) { rxNode.GetRecord()->ApplyRenderData(); });
}

void Tevra_Shapes::SetMaterialLookup(MaterialLookup pfnLookup)
{
    s_pfnMaterialLookup = pfnLookup;
}

// Without an installed lookup the answer is -1, which ApplyRenderData takes as leave the mesh's
// materials alone.
s32 Tevra_Shapes::LookUpMaterial(u32 uShapeID)
{
    return s_pfnMaterialLookup ? s_pfnMaterialLookup(uShapeID) : -1;
}

const Tevra_Shapes::ShapeSound* Tevra_Shapes::FindShapeSound(u32 uShapeID)
{
    return s_xShapeSounds.Find(uShapeID);
}

u32 Tevra_Shapes::GetNumberOfShapeSounds()
{
    return s_xShapeSounds.GetNodeCount();
}

void Tevra_Shapes::ClearShapeSounds()
{
    s_xShapeSounds.DeleteAll();
}

// ---------------------------------------------------------------------------------------------------------------
// Chunk readers
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_Shapes::ProcessShape(Tevra_Chunk_Header& rxHeader, s32 iFileHandle)
{
    // The pushed type is in force only while xBody is constructed. It is popped before parsing so
    // that the shape and its meshes are not allocated under the buffer's type.
    Tevra_ResourceAllocator::PushResourceType(RESOURCE_TYPE_SHAPE_BUFFER);
    bool bMade = false;
    {
        const Tevra_Chunk_Body xBody(iFileHandle, rxHeader.GetBodyBytes());
        Tevra_ResourceAllocator::PopResourceType();
        bMade = xBody.IsRead() && ParseShape(xBody.GetBytes(), xBody.GetSize());
    }
    return bMade;
}

bool Tevra_Shapes::ParseShape(const u8* pucBody, u32 uBodyBytes)
{
    Tevra_Chunk_MemoryStream xStream(uBodyBytes, static_cast<const void*>(pucBody));
    u32 uShapeID = 0;
    xStream >> uShapeID;
    if (xStream.HasFailed())
        return false;
    return AddShape(uShapeID, xStream) != nullptr;
}

bool Tevra_Shapes::ProcessShapeData(Tevra_Chunk_Header& rxHeader, s32 iFileHandle)
{
    const Tevra_Chunk_Body xBody(iFileHandle, rxHeader.GetBodyBytes());
    if (!Tevra_InputRefusal::Verify(xBody.IsRead(), "Shape data could not be read"))
        return false;
    return ParseShapeData(xBody.GetBytes(), xBody.GetSize());
}

bool Tevra_Shapes::ParseShapeData(const u8* pucBody, u32 uBodyBytes)
{
    Tevra_Chunk_MemoryStream xStream(uBodyBytes, static_cast<const void*>(pucBody));
    u32 uShapeID = 0;
    u32 uFlags = 0;
    xStream >> uShapeID >> uFlags;
    Tevra_BoundingBox xBox;
    // Flags of 5 are followed by a 24-byte box, flags of 4 by nothing. The one failure test below
    // covers both reads and comes before AddShapeData, so a short chunk changes no shape.
    const bool bBox = (uFlags & TEVRA_SHAPE_DATA_FLAGS_HAS_CUSTOM_BB) != 0;
    if (bBox)
        xStream >> xBox;
    if (!Tevra_InputRefusal::Verify(!xStream.HasFailed(), "Shape data cut short"))
        return false;
    AddShapeData(uShapeID, uFlags, bBox ? &xBox : nullptr);
    return true;
}

bool Tevra_Shapes::ProcessShapeSound(Tevra_Chunk_Header& rxHeader, s32 iFileHandle)
{
    // Tested here to save reading the body; ParseShapeSound repeats the test because it can be
    // called directly.
    if (GetNumberOfShapeSounds() > 0)
        return false;
    const Tevra_Chunk_Body xBody(iFileHandle, rxHeader.GetBodyBytes());
    if (!Tevra_InputRefusal::Verify(xBody.IsRead(), "Shape sounds could not be read"))
        return false;
    return ParseShapeSound(rxHeader, xBody.GetBytes(), xBody.GetSize());
}

bool Tevra_Shapes::ParseShapeSound(const Tevra_Chunk_Header& rxHeader, const u8* pucBody, u32 uBodyBytes)
{
    if (GetNumberOfShapeSounds() > 0)
        return false;
    // The count sits in the header, not the body. Its product with the entry size is formed in 64
    // bits: 357913942 * 12 would wrap to 8 in 32 bits and pass for a tiny chunk.
    const s32 iCount = static_cast<s32>(rxHeader.GetWord(16));
    if (!Tevra_InputRefusal::Verify(iCount >= 0 && static_cast<u64>(iCount) * 12u <= uBodyBytes,
                                    "Shape sound count runs past the chunk"))
        return false;
    Tevra_Chunk_MemoryStream xStream(uBodyBytes, static_cast<const void*>(pucBody));
    for (s32 i = 0; i < iCount; ++i)
    {
        ShapeSound xEntry{};
        xStream >> xEntry.uShapeID >> xEntry.uValue >> xEntry.uSoundID;
        // The entry has been read by now, so skipping a duplicate leaves the stream at the next
        // one. The first entry for an id wins, and the chunk still succeeds.
        if (s_xShapeSounds.Find(xEntry.uShapeID))
        {
            Tevra_InputRefusal::Report("Failed to add shape sound to tree!");
            continue;
        }
        ShapeSound* pxEntry = TEVRA_NEW ShapeSound(xEntry);
        // An entry the tree did not take still belongs to this function.
        if (pxEntry && !s_xShapeSounds.Add(xEntry.uShapeID, pxEntry))
            TEVRA_DELETE(pxEntry);
    }
    return true;
}
