// Client physical objects and a thrown piece drawn by the entity system's render pass on the real OpenGL device
// (SDL's offscreen driver on llvmpipe): the pass opens the sorted queue, each object hands its shape instance to
// it, and the queue draws them when the pass ends. A crate placed once above the floor, lit by the level's GI
// samples, with its planar shadow below; a green crate lit flat by its own colour; and a fading piece, see-through.

#include "../EntityTestSupport.h"

#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/Core/Tevra_LOS.h"
#include "Independent/Entity/PhysicalObject/Tevra_ClientEntity_PhysicalObject.h"
#include "Independent/Entity/PhysicalObject/Tevra_PhysicalObjectUpdate.h"
#include "Independent/Entity/PhysicalObject/Tevra_ServerEntity_PhysicalObject.h"
#include "Independent/Entity/Tevra_ClientEntity_EphemeralShape.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"
#include "Independent/Rendering/Tevra_Render.h"
#include "Independent/Rendering/Tevra_RenderPlatform.h"
#include "PC/Rendering/Tevra_PlatformRenderObject.h"

#include "Support/PictureCompare.h"
#include "Support/PictureDevice.h"
#include "Support/TempFolder.h"

#include <cmath>
#include "tools/ContentWriter/Tevra_MeshContent.h"
#include "tools/ContentWriter/Tevra_RenderChunks.h"

namespace
{
using Server = Tevra_ServerEntity_PhysicalObject;
constexpr u32 CRATE = 0xC4A7E;
constexpr s32 WIDTH = 160;
constexpr s32 HEIGHT = 120;

class PhysicalObjectPictures : public EntityTest
{
protected:
    void SetUp() override
    {
        EntityTest::SetUp();
        Tevra_Camera::ResetTable();
        ASSERT_NO_FATAL_FAILURE(PictureDevice::Open(WIDTH, HEIGHT));
        Tevra_FileAccess::Initialise();
        PictureDevice::StartShapes();
        Tevra_LOS::SetLevelTest(&PictureDevice::FloorLineTest);
        Tevra_Direct3D_UserOptions::SetObjectShadows(1);
    }
    void TearDown() override
    {
        EntityTest::TearDown();
        Tevra_LOS::SetLevelTest(nullptr);
        PictureDevice::StopShapes();
        Tevra_FileAccess::Shutdown();
        PictureDevice::Close();
    }

    // The crate's shape (its line-of-sight mesh), its drawn form, and light from above-left everywhere.
    void LoadCrate()
    {
        Tevra_RenderChunks::Shape xShape;
        xShape.uShapeID = CRATE;
        Tevra_CollisionChunks::Mesh xMesh;
        xMesh.AddBox(Tevra_BoundingBox(-0.5f, 0.5f, -0.5f, 0.5f, -0.5f, 0.5f));
        xShape.xLOSMesh = xMesh;
        xShape.bRenderData = true;
        Tevra_RenderChunks::GISolution xGI;
        const f32 afLight[4] = {0.3f, 0.12f, -0.2f, 0.05f}; // constant, x, y, z
        for (u32 uChannel = 0; uChannel < 3; ++uChannel)
            for (u32 k = 0; k < 4; ++k)
                xGI.afOffset[uChannel * 4 + k] = afLight[k];
        for (const Tevra_Vector_3& rxPoint : {Tevra_Vector_3(-20, -5, -20), Tevra_Vector_3(20, 0, 40)})
        {
            Tevra_RenderChunks::GISample xSample;
            xSample.xPosition = rxPoint;
            xGI.xSamples.push_back(xSample);
        }
        xGI.xSamples = Tevra_RenderChunks::BuildGITree(xGI.xSamples);
        Tevra_ChunkWriter xChunks;
        Tevra_RenderChunks::WriteShape(xChunks, xShape);
        Tevra_RenderChunks::WriteGISamples(xChunks, xGI);
        xChunks.WriteEndMarker();
        const std::string xPath = m_xFolder / "crate.tvx";
        ASSERT_TRUE(xChunks.SaveToFile(xPath) && Tevra_Chunk_Loaders::LoadFile(xPath.c_str()));
        const Tevra_MeshContent::ObjectLevel xCube =
            Tevra_MeshContent::MakeBoxLevel(Tevra_Vector_3(0, 0, 0), Tevra_Vector_3(0.5f, 0.5f, 0.5f), 0.0f);
        const Tevra_PlatformRenderObject::LevelData xLevel = xCube.Data();
        ASSERT_TRUE(Tevra_PlatformRenderObject::AddRenderData(CRATE, &xLevel, 1));
    }

    TempFolder m_xFolder;
};

Tevra_PhysicalObjectUpdate PlacedRecord(const Tevra_Vector_3& xPosition, f32 fTurn)
{
    Tevra_PhysicalObjectUpdate xRecord;
    xRecord.m_xOrientation = Tevra_Quat(0.0f, std::sin(fTurn * 0.5f), 0.0f, std::cos(fTurn * 0.5f));
    xRecord.m_xPosition = xPosition;
    xRecord.m_fHealth = 10.0f;
    xRecord.m_uShapeOrSkinID = CRATE;
    // Placed once, and seen wherever the level's modules are (the test has none).
    xRecord.m_uObjectFlags = Server::OBJECT_FLAG_PLACED | Server::OBJECT_FLAG_RENDER_5;
    return xRecord;
}
} // namespace

TEST_F(PhysicalObjectPictures, PlacedObjectsAndAFadingPieceDrawThroughTheQueueAndMatchTheirReference)
{
    LoadCrate();
    PictureDevice::PlaceCamera();

    Tevra_ClientEntity_PhysicalObject* pxLit = TEVRA_NEW Tevra_ClientEntity_PhysicalObject();
    pxLit->ApplyClientUpdate(PlacedRecord(Tevra_Vector_3(-1.2f, -1.3f, 3.0f), 0.5f), 1.0f, true);
    Tevra_ClientEntity_PhysicalObject* pxGreen = TEVRA_NEW Tevra_ClientEntity_PhysicalObject();
    pxGreen->ApplyClientUpdate(PlacedRecord(Tevra_Vector_3(1.3f, -0.5f, 4.0f), 0.0f), 1.0f, true);
    pxGreen->SetColour(0x30B040, true);
    // A piece at rest on the floor in its last second: drawn at 0.4 of its opacity.
    Tevra_ClientEntity_EphemeralDebris* pxPiece = TEVRA_NEW Tevra_ClientEntity_EphemeralDebris(
        CRATE, Tevra_Vector_3(0.1f, -0.5f, 1.8f), Tevra_Matrix::Identity, Tevra_Vector_3());
    pxPiece->OnBounce(); // at rest where it is: the test has no level to land on
    pxPiece->GetEntityShape().SetLook(0x40, 0);
    for (u32 u = 0; u < 13; ++u)
        Frame(200);
    ASSERT_FALSE(pxPiece->IsDestroyPending());
    EXPECT_NEAR(pxPiece->GetTransparency(), 0.4f, 1e-3f);

    Tevra_Render::BeginFrame();
    Tevra_Platform_Render::ClearBuffers();
    PictureDevice::DrawFloor();
    Tevra_Entity_System::RenderEntities();
    const Picture xPicture = PictureCompare::ReadBackBuffer();
    Tevra_Render::EndFrame();
    EXPECT_TRUE(PictureCompare::MatchesReference(xPicture, "Independent/Entity/PhysicalObject/Pictures/placed_objects.png"));
    TEVRA_DELETE(pxPiece);
    TEVRA_DELETE(pxGreen);
    TEVRA_DELETE(pxLit);
}
