// The shape store and its chunks (SHAP, SHPD, SHSN), written by the content writer and loaded through the chunk
// loader.

#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"
#include "Independent/Mesh/Tevra_CollisionMesh.h"
#include "Independent/Core/Tevra_Collision_Object.h"
#include "Independent/Shapes/Tevra_Shapes.h"
#include "Support/AssertCapture.h"
#include "Support/InputRefusalCapture.h"
#include "Support/TempFolder.h"
#include "tools/ContentWriter/Tevra_RenderChunks.h"

#include <gtest/gtest.h>

namespace
{
// Fixture that feeds chunks to the store by way of a real file: a test fills a Tevra_ChunkWriter,
// hands it to Load, then asks Tevra_Shapes what was kept. The store is static, so each test gets
// its own by starting and shutting it down around the body.
class ShapesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Tevra_FileAccess::Initialise();
        Tevra_Shapes::Initialise();
    }
    void TearDown() override
    {
        // The lookup is static too, and the material test installs one, so it is cleared here to
        // keep it from reaching the next test.
        Tevra_Shapes::SetMaterialLookup(nullptr);
        Tevra_Shapes::Shutdown();
        Tevra_FileAccess::Shutdown();
    }
    // Copies the caller's bytes into a second writer, which supplies the start of the file, and
    // closes it with the end marker. That is why callers build theirs with
    // Tevra_ChunkWriter(false). A failed save returns false without trying to load.
    bool Load(Tevra_ChunkWriter& rxChunks)
    {
        Tevra_ChunkWriter xFile;
        xFile.WriteBytes(rxChunks.GetData().data(), rxChunks.GetSize());
        xFile.WriteEndMarker();
        // The counter gives each load in a test a file name of its own.
        const std::string xPath = m_xFolder / ("shapes" + std::to_string(m_uFiles++) + ".pc");
        return xFile.SaveToFile(xPath) && Tevra_Chunk_Loaders::LoadFile(xPath.c_str());
    }

    TempFolder m_xFolder;
    u32 m_uFiles = 0;
};

// A cube with one corner at the origin, so that its box's MaxX equals fSize and tells a test which
// mesh it has found.
Tevra_CollisionChunks::Mesh Block(f32 fSize)
{
    Tevra_CollisionChunks::Mesh xMesh;
    xMesh.AddBox(Tevra_BoundingBox(0.0f, fSize, 0.0f, fSize, 0.0f, fSize));
    return xMesh;
}
} // namespace

TEST_F(ShapesTest, ShapesTakeTheirPartsAndDataAndTheFirstOfAnIdStays)
{
    Tevra_RenderChunks::Shape xCrate;
    xCrate.uShapeID = 0x1234;
    xCrate.xLOSMesh = Block(1.0f);
    xCrate.uRenderParameter = 77; // parts 0x5: a mesh and a parameter, no render data
    // The same ID with a 9-unit mesh in place of the 1-unit one: the MaxX check below shows which
    // of the two was kept.
    Tevra_RenderChunks::Shape xSecond = xCrate;
    xSecond.xLOSMesh = Block(9.0f);
    Tevra_RenderChunks::Shape xBarrel;
    xBarrel.uShapeID = 0x99;
    xBarrel.xLOSMesh = Block(2.0f);
    xBarrel.bRenderData = true;
    xBarrel.xSecondaryMesh = Block(0.5f);

    Tevra_ChunkWriter xChunks(false);
    Tevra_RenderChunks::WriteShape(xChunks, xCrate);
    Tevra_RenderChunks::WriteShape(xChunks, xSecond);
    Tevra_RenderChunks::WriteShape(xChunks, xBarrel);
    Tevra_RenderChunks::WriteShapeData(xChunks, 0x1234, TEVRA_SHAPE_DATA_FLAGS_HAS_CUSTOM_BB,
                                       Tevra_BoundingBox(-1, 1, -2, 2, -3, 3));
    Tevra_RenderChunks::WriteShapeData(xChunks, 0x99, TEVRA_SHAPE_DATA_FLAGS_NEVER_RENDERED);
    Tevra_RenderChunks::WriteShapeData(xChunks, 0x5555, 0); // no such shape: dropped
    ASSERT_TRUE(Load(xChunks));
    // Three shapes were written, but two of them share 0x1234, and the data for 0x5555 makes no
    // shape of its own.
    ASSERT_EQ(Tevra_Shapes::GetNumberOfShapes(), 2u);

    const Tevra_Shape* pxCrate = Tevra_Shapes::FindShape(0x1234);
    ASSERT_TRUE(pxCrate && pxCrate->GetLOSCollisionData());
    EXPECT_FLOAT_EQ(pxCrate->GetLOSCollisionData()->GetBox().MaxX, 1.0f);
    EXPECT_EQ(pxCrate->GetRenderParameter(), 77u);
    EXPECT_EQ(pxCrate->GetRenderData(), nullptr);
    EXPECT_EQ(pxCrate->GetFlags(), TEVRA_SHAPE_DATA_FLAGS_HAS_CUSTOM_BB);
    ASSERT_TRUE(pxCrate->GetCustomBoundingBox());
    EXPECT_FLOAT_EQ(pxCrate->GetCustomBoundingBox()->GetBox().MaxZ, 3.0f);

    Tevra_Shape* pxBarrel = Tevra_Shapes::FindShape(0x99);
    ASSERT_TRUE(pxBarrel && pxBarrel->GetRenderData() && pxBarrel->GetSecondaryCollisionData());
    EXPECT_EQ(pxBarrel->GetRenderData()->GetDataSize(), TEVRA_PC_SHAPE_RENDER_DATA_BYTES);
    // The barrel's flags lack TEVRA_SHAPE_DATA_FLAGS_HAS_CUSTOM_BB, so it has no box at all rather
    // than an empty one.
    EXPECT_EQ(pxBarrel->GetCustomBoundingBox(), nullptr);

    Tevra_Shapes::Reset();
    EXPECT_EQ(Tevra_Shapes::GetNumberOfShapes(), 0u);
}

// Once a level is in, a shape's line-of-sight mesh is hit as its drawable object is drawn: no material for a shape
// never rendered, and its own stored materials while no object is loaded under its id. A shape without render data
// is left as it is, and raises nothing: the level is not at fault.
TEST_F(ShapesTest, OnceTheLevelIsInEachMeshTakesItsDrawablesMaterial)
{
    struct Case
    {
        const char* pcWhat;
        u32 uShapeID;
        bool bRenderData;
        u32 uFlags;
        s16 sMaterial;
    };
    // Being constexpr, this can be read by the lookup lambda below without a capture.
    constexpr u32 NO_DRAWABLE = 0x12;
    const Case axCases[] = {
        {"drawn", 0x10, true, 0, 1003},
        {"never rendered", 0x11, true, TEVRA_SHAPE_DATA_FLAGS_NEVER_RENDERED, -1},
        {"no drawable loaded", NO_DRAWABLE, true, 0, 7},
        {"no render data", 0x13, false, 0, 7},
    };
    Tevra_ChunkWriter xChunks(false);
    for (const Case& rxCase : axCases)
    {
        Tevra_RenderChunks::Shape xShape;
        xShape.uShapeID = rxCase.uShapeID;
        Tevra_CollisionChunks::Mesh xMesh;
        // The last argument, 7, is the stored material. A case that expects 7 therefore expects
        // its mesh to be untouched.
        xMesh.AddBox(Tevra_BoundingBox(0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f), 0, 7);
        xShape.xLOSMesh = xMesh;
        xShape.bRenderData = rxCase.bRenderData;
        Tevra_RenderChunks::WriteShape(xChunks, xShape);
        Tevra_RenderChunks::WriteShapeData(xChunks, rxCase.uShapeID, rxCase.uFlags);
    }
    ASSERT_TRUE(Load(xChunks));
    // The lookup answers 1003 for 0x11 and 0x13 as well, so their expected -1 and 7 can only come
    // from the never-rendered flag and the absent render data. Its own -1, for 0x12, means that no
    // drawable is loaded and leaves the stored 7 in place.
    Tevra_Shapes::SetMaterialLookup([](u32 uShapeID) { return uShapeID == NO_DRAWABLE ? -1 : 1003; });
    Tevra_Shapes::ApplyRenderData();
    for (const Case& rxCase : axCases)
    {
        const Tevra_Shape* pxShape = Tevra_Shapes::FindShape(rxCase.uShapeID);
        ASSERT_TRUE(pxShape && pxShape->GetLOSCollisionData()) << rxCase.pcWhat;
        // Two polygons are checked, so that changing the first one alone would not pass.
        for (u32 uPolygon : {0u, 5u})
            EXPECT_EQ(pxShape->GetLOSCollisionData()->GetPolygonMaterial(uPolygon), rxCase.sMaterial) << rxCase.pcWhat;
    }
}

TEST_F(ShapesTest, ACutShapeIsRefusedAndTheFirstShapeSoundChunkWins)
{
    Tevra_RenderChunks::Shape xCut;
    xCut.uShapeID = 5;
    xCut.bRenderData = true;
    Tevra_ChunkWriter xChunks(false);
    Tevra_RenderChunks::WriteShape(xChunks, xCut);
    // The render-data block cut to 100 bytes, the chunk's size with it.
    xChunks.GetData().resize(xChunks.GetSize() - 160);
    // The size field lies 4 bytes into the chunk, which starts at byte 0 of this writer. It has to
    // be patched before the sounds are appended, while GetSize() still covers this one chunk; the
    // reader can then step over the cut shape to the chunks behind it.
    xChunks.PatchU32(4, static_cast<u32>(xChunks.GetSize()));
    // ID 1 comes twice, with sounds 100 and 300. The second entry is refused with the message
    // checked below, which leaves IDs 1 and 2 and sound 100 under ID 1.
    Tevra_RenderChunks::WriteShapeSounds(xChunks, {{1, 10, 100}, {2, 20, 200}, {1, 30, 300}});
    // A valid entry in a second chunk: the count stays at 2 and ID 3 is not found, because the
    // first chunk has already filled the table.
    Tevra_RenderChunks::WriteShapeSounds(xChunks, {{3, 0, 400}});
    InputRefusalCapture xRefusals;
    // The result is not checked; the test judges by the refusals and by what the store holds
    // afterwards.
    Load(xChunks);
    EXPECT_EQ(Tevra_Shapes::FindShape(5), nullptr);
    EXPECT_TRUE(xRefusals.HasMessage("Failed to add shape sound to tree!"));
    EXPECT_EQ(Tevra_Shapes::GetNumberOfShapeSounds(), 2u);
    ASSERT_TRUE(Tevra_Shapes::FindShapeSound(1));
    EXPECT_EQ(Tevra_Shapes::FindShapeSound(1)->uSoundID, 100u);
    EXPECT_EQ(Tevra_Shapes::FindShapeSound(3), nullptr);
}
