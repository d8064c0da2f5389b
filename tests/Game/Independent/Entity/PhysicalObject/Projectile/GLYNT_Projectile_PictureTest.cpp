// Projectiles drawn by the entity system's render pass on the real OpenGL device (SDL's offscreen driver on
// llvmpipe): an ammo pack and a medipack of the same size lie side by side 17 m from the camera. The ammo pack is
// one of the kinds drawn larger with distance (twice its size there), the medipack is drawn as it is; a second ammo
// pack 4 m away keeps its own size. Read back and compared with the reference picture.

#include "ProjectileTestSupport.h"

#include "Game/Independent/Entity/PhysicalObject/Projectile/GLYNT_ServerEntity_AmmoPack.h"
#include "Game/Independent/Entity/PhysicalObject/Projectile/GLYNT_ServerEntity_Medipack.h"
#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"
#include "Independent/Rendering/Tevra_Render.h"
#include "Independent/Rendering/Tevra_RenderPlatform.h"
#include "Independent/Shapes/Tevra_Shapes.h"
#include "PC/Rendering/Tevra_PlatformRenderObject.h"

#include "Support/PictureCompare.h"
#include "Support/PictureDevice.h"
#include "Support/TempFolder.h"
#include "tools/ContentWriter/Tevra_MeshContent.h"
#include "tools/ContentWriter/Tevra_RenderChunks.h"

namespace
{
constexpr s32 WIDTH = 320;
constexpr s32 HEIGHT = 240;
constexpr u32 AMMO_COLOUR = 0x30B040;
constexpr u32 MEDIPACK_COLOUR = 0xC03030;
constexpr u32 NEAR_COLOUR = 0x3050D0;

class ProjectilePictures : public ProjectileTest
{
protected:
    void SetUp() override
    {
        ProjectileTest::SetUp();
        Tevra_Camera::ResetTable();
        ASSERT_NO_FATAL_FAILURE(PictureDevice::Open(WIDTH, HEIGHT));
        Tevra_FileAccess::Initialise();
        PictureDevice::StartShapes();
    }
    void TearDown() override
    {
        ProjectileTest::TearDown();
        PictureDevice::StopShapes();
        Tevra_FileAccess::Shutdown();
        PictureDevice::Close();
    }

    // A half-metre cube, both for line tests and drawn, under each shape ID.
    void LoadBox(const std::vector<u32>& xShapes)
    {
        Tevra_ChunkWriter xChunks;
        for (const u32 uShape : xShapes)
        {
            Tevra_RenderChunks::Shape xShape;
            xShape.uShapeID = uShape;
            Tevra_CollisionChunks::Mesh xMesh;
            xMesh.AddBox(Tevra_BoundingBox(-0.25f, 0.25f, -0.25f, 0.25f, -0.25f, 0.25f));
            xShape.xLOSMesh = xMesh;
            xShape.bRenderData = true;
            Tevra_RenderChunks::WriteShape(xChunks, xShape);
        }
        xChunks.WriteEndMarker();
        const std::string xPath = m_xFolder / "boxes.tvx";
        ASSERT_TRUE(xChunks.SaveToFile(xPath) && Tevra_Chunk_Loaders::LoadFile(xPath.c_str()));
        const Tevra_MeshContent::ObjectLevel xCube =
            Tevra_MeshContent::MakeBoxLevel(Tevra_Vector_3(0, 0, 0), Tevra_Vector_3(0.25f, 0.25f, 0.25f), 0.0f);
        const Tevra_PlatformRenderObject::LevelData xLevel = xCube.Data();
        for (const u32 uShape : xShapes)
            ASSERT_TRUE(Tevra_PlatformRenderObject::AddRenderData(uShape, &xLevel, 1));
    }

    // A projectile lying still at the place, its client half lit flat in the colour.
    static GLYNT_ClientEntity_Projectile* Lay(u16 uClassification, const Tevra_Vector_3& xPosition, u32 uColour)
    {
        const Tevra_Guid uGuid = Throw(uClassification, xPosition, 0.0f);
        GLYNT_ClientEntity_Projectile* pxClient = GLYNT_ClientEntity_Projectile::FindProjectile(uGuid);
        if (pxClient)
            pxClient->SetColour(uColour, true);
        return pxClient;
    }

    // Pixels whose strongest channel is well above the other two: 0 red, 1 green, 2 blue (the picture is RGBA).
    static u32 Count(const Picture& rxPicture, u32 uChannel)
    {
        u32 uCount = 0;
        for (size_t u = 0; u + 3 < rxPicture.xRGBA.size(); u += 4)
        {
            const s32 iWanted = rxPicture.xRGBA[u + uChannel];
            const s32 iOther1 = rxPicture.xRGBA[u + (uChannel + 1) % 3];
            const s32 iOther2 = rxPicture.xRGBA[u + (uChannel + 2) % 3];
            uCount += iWanted > iOther1 + 40 && iWanted > iOther2 + 40 ? 1u : 0u;
        }
        return uCount;
    }

    TempFolder m_xFolder;
};
} // namespace

TEST_F(ProjectilePictures, AnAmmoPackFarAwayIsDrawnLargerThanAMedipackBesideIt)
{
    LoadBox({GLYNT_ServerEntity_AmmoPack::GetShape(), GLYNT_ServerEntity_Medipack::GetShape()});
    Tevra_Camera::SetCurrentCamera(0);
    Tevra_Camera::ResetCurrentCamera();
    Tevra_Camera::SetActive(true);
    Tevra_Camera::SetPosition({0.0f, -1.0f, 0.0f});
    Tevra_Camera::SetOrientation(Tevra_Matrix::Identity);

    GLYNT_ClientEntity_Projectile* pxFar = Lay(GLYNTEntityClass_AmmoPack, Tevra_Vector_3(-2.5f, -1.0f, 17.0f), AMMO_COLOUR);
    GLYNT_ClientEntity_Projectile* pxMedipack =
        Lay(GLYNTEntityClass_Medipack, Tevra_Vector_3(2.5f, -1.0f, 17.0f), MEDIPACK_COLOUR);
    GLYNT_ClientEntity_Projectile* pxNear = Lay(GLYNTEntityClass_AmmoPack, Tevra_Vector_3(0.0f, 0.0f, 4.0f), NEAR_COLOUR);
    ASSERT_TRUE(pxFar && pxMedipack && pxNear);
    Tick(33);
    Tevra_Entity_System::Update();
    const f32 fFarDistance = (pxFar->GetPosition() - Tevra_Vector_3(0.0f, -1.0f, 0.0f)).Magnitude();
    EXPECT_NEAR(pxFar->GetDrawScale(), 1.0f + (fFarDistance - 7.0f) * 0.1f, 1e-4f);
    EXPECT_EQ(pxMedipack->GetDrawScale(), 1.0f);
    EXPECT_EQ(pxNear->GetDrawScale(), 1.0f);
    for (GLYNT_ClientEntity_Projectile* pxProjectile : {pxFar, pxMedipack, pxNear})
    {
        // Every frame's flags reached the drawn shape: no planar shadow.
        EXPECT_TRUE(pxProjectile->GetEntityShape().GetRenderFlags() & Tevra_ClientEntity_PhysicalObject::RENDER_FLAG_2);
        // Seen wherever the level's modules are (the test has none).
        pxProjectile->AddRenderFlags(Tevra_ClientEntity_PhysicalObject::RENDER_FLAG_40);
        pxProjectile->SetColour(pxProjectile->GetColour(), true);
    }

    Tevra_Render::BeginFrame();
    Tevra_Platform_Render::ClearBuffers();
    Tevra_Entity_System::RenderEntities();
    const Picture xPicture = PictureCompare::ReadBackBuffer();
    Tevra_Render::EndFrame();

    // Twice the size is four times the area; the near pack is drawn at its own size.
    const u32 uFar = Count(xPicture, 1);
    const u32 uMedipack = Count(xPicture, 0);
    ASSERT_GT(uMedipack, 20u);
    EXPECT_NEAR(static_cast<f32>(uFar) / static_cast<f32>(uMedipack), 4.0f, 0.8f);
    EXPECT_GT(Count(xPicture, 2), uFar);
    EXPECT_TRUE(PictureCompare::MatchesReference(
        xPicture, "Game/Independent/Entity/PhysicalObject/Pictures/projectile_distance_scale.png"));
}
