// Rigid objects drawn through shape instances on the real OpenGL device (SDL's offscreen driver on llvmpipe):
// levels of detail by distance, light from the level's GI samples, planar shadows on the ground below, and
// see-through objects sorted through the queue.

#include "RenderTestSupport.h"

#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/Core/Tevra_LOS.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"
#include "Independent/Light/Tevra_Light.h"
#include "Independent/Rendering/Tevra_Fog.h"
#include "Independent/Rendering/Tevra_Render.h"
#include "Independent/Rendering/Tevra_RenderPlatform.h"
#include "Independent/Rendering/Tevra_ShapeInstance.h"
#include "Independent/Rendering/Tevra_SortedRender.h"
#include "PC/Rendering/Tevra_PlatformRenderObject.h"
#include "Support/AssertCapture.h"
#include "Support/FogSettingsGuard.h"
#include "Support/PictureCompare.h"
#include "Support/PictureDevice.h"
#include "Support/TempFolder.h"
#include "tools/ContentWriter/Tevra_MeshContent.h"
#include "tools/ContentWriter/Tevra_RenderChunks.h"

#include <gtest/gtest.h>

namespace
{
constexpr u32 CRATE = 0xC4A7E;

class ObjectPictures : public GLDeviceTest
{
protected:
    void SetUp() override
    {
        GLDeviceTest::SetUp();
        Tevra_FileAccess::Initialise();
        PictureDevice::StartShapes();
        Tevra_LOS::SetLevelTest(&PictureDevice::FloorLineTest);
        Tevra_Direct3D_UserOptions::SetObjectShadows(1);
    }
    void TearDown() override
    {
        Tevra_LOS::SetLevelTest(nullptr);
        PictureDevice::StopShapes();
        Tevra_FileAccess::Shutdown();
        GLDeviceTest::TearDown();
    }

    bool Load(Tevra_ChunkWriter& rxChunks)
    {
        Tevra_ChunkWriter xFile;
        xFile.WriteBytes(rxChunks.GetData().data(), rxChunks.GetSize());
        xFile.WriteEndMarker();
        const std::string xPath = m_xFolder / ("objects" + std::to_string(m_uFiles++) + ".pc");
        return xFile.SaveToFile(xPath) && Tevra_Chunk_Loaders::LoadFile(xPath.c_str());
    }

    // A crate of side 1 (its line-of-sight mesh and render block) whose drawn form is a cube up close and a flat
    // slab from the given switch distance on.
    void LoadCrate(f32 fSwitchDistance)
    {
        Tevra_RenderChunks::Shape xShape;
        xShape.uShapeID = CRATE;
        Tevra_CollisionChunks::Mesh xMesh;
        xMesh.AddBox(Tevra_BoundingBox(-0.5f, 0.5f, -0.5f, 0.5f, -0.5f, 0.5f));
        xShape.xLOSMesh = xMesh;
        xShape.bRenderData = true;
        // A light from above and to the left, over a grey ambient, everywhere.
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
        Tevra_ChunkWriter xChunks(false);
        Tevra_RenderChunks::WriteShape(xChunks, xShape);
        Tevra_RenderChunks::WriteGISamples(xChunks, xGI);
        ASSERT_TRUE(Load(xChunks));

        const Tevra_MeshContent::ObjectLevel xCube =
            Tevra_MeshContent::MakeBoxLevel(Tevra_Vector_3(0, 0, 0), Tevra_Vector_3(0.5f, 0.5f, 0.5f), 0.0f);
        const Tevra_MeshContent::ObjectLevel xSlab = Tevra_MeshContent::MakeBoxLevel(
            Tevra_Vector_3(0, 0.35f, 0), Tevra_Vector_3(0.6f, 0.15f, 0.6f), fSwitchDistance);
        const Tevra_PlatformRenderObject::LevelData axLevels[2] = {xCube.Data(), xSlab.Data()};
        ASSERT_TRUE(Tevra_PlatformRenderObject::AddRenderData(CRATE, axLevels, 2));
    }

    TempFolder m_xFolder;
    u32 m_uFiles = 0;
};

f32 ScaledDistanceFromCamera(const Tevra_Vector_3& xPoint)
{
    const Tevra_Camera::Record& rxCamera = Tevra_Camera::GetCamera(0);
    return (xPoint - rxCamera.m_xPosition).Magnitude() * rxCamera.m_fLODScale;
}
} // namespace

TEST_F(ObjectPictures, LevelsLightShadowsAndSeeThroughObjectsMatchTheirReference)
{
    PictureDevice::PlaceCamera();
    // The far crate stands exactly at the switch distance: it is drawn as the slab.
    const Tevra_Vector_3 xFar(2.2f, -1.2f, 9.0f);
    LoadCrate(ScaledDistanceFromCamera(xFar));

    Tevra_ShapeInstance xNear(CRATE);
    Tevra_ShapeInstance xFarCrate(CRATE);
    Tevra_ShapeInstance xGhost(CRATE);
    Tevra_Matrix xTurned;
    xTurned.FromDirection(Tevra_Vector_3(0.5f, 0.0f, 1.0f));
    xNear.SetTransform(Tevra_Vector_3(-1.3f, -1.4f, 3.0f), xTurned);
    xFarCrate.SetTransform(xFar, Tevra_Matrix::Identity);
    xGhost.SetTransform(Tevra_Vector_3(0.6f, -0.6f, 1.8f), Tevra_Matrix::Identity);
    // A see-through crate lit flat in green, in front of the far one.
    xGhost.SetColour(0x20, 0xC0, 0x40, 0xFF);
    xGhost.m_uFlags |= Tevra_ShapeInstance::FLAG_FLAT_COLOUR | Tevra_ShapeInstance::FLAG_NO_SHADOW;
    xGhost.m_fOpacity = 0.5f;
    for (Tevra_ShapeInstance* pxInstance : {&xNear, &xFarCrate, &xGhost})
        pxInstance->m_uFlags |= Tevra_ShapeInstance::FLAG_IGNORE_MODULES;

    Tevra_Render::BeginFrame();
    Tevra_Platform_Render::ClearBuffers();
    PictureDevice::DrawFloor();
    Tevra_SortedRender::Begin();
    xGhost.Render(0);
    xNear.Render(0);
    xFarCrate.Render(0);
    EXPECT_EQ(Tevra_SortedRender::GetQueueSize(), 3u);
    ASSERT_TRUE(Tevra_SortedRender::End());
    const Picture xPicture = PictureCompare::ReadBackBuffer();
    Tevra_Render::EndFrame();
    EXPECT_TRUE(PictureCompare::MatchesReference(xPicture, "PC/Rendering/Pictures/objects.png"));
    // Under the near crate its shadow darkens the floor once, to three quarters, though the cube's faces
    // overlap there several times over.
    auto fnRed = [&](u32 uX, u32 uY) { return static_cast<s32>(xPicture.xRGBA[(uY * xPicture.uWidth + uX) * 4]); };
    EXPECT_NEAR(fnRed(64, 65), fnRed(50, 65) * 3 / 4, 2);
}

// A row of crates going away into a blue fog: the nearer ones keep their own light, the farther ones sink into the
// fog colour, and the fog ends with the pass.
TEST_F(ObjectPictures, CratesFadeIntoTheFogWithTheirDistance)
{
    FogSettingsGuard xFog;
    PictureDevice::PlaceCamera();
    LoadCrate(1000.0f);
    Tevra_Fog::Initialise();
    Tevra_Fog::SetFogColour(0.3f, 0.45f, 0.8f);
    Tevra_Fog::SetFogStart(3.0f);
    Tevra_Fog::SetFogEnd(16.0f);
    Tevra_Fog::SetFogMaximum(1.0f);
    Tevra_Fog::SetFogEnabled(true);

    Tevra_ShapeInstance axCrates[4] = {Tevra_ShapeInstance(CRATE), Tevra_ShapeInstance(CRATE),
                                       Tevra_ShapeInstance(CRATE), Tevra_ShapeInstance(CRATE)};
    for (u32 u = 0; u < 4; ++u)
    {
        axCrates[u].SetTransform(Tevra_Vector_3(-1.8f + 1.4f * static_cast<f32>(u), -0.5f, 2.0f + 4.0f * u),
                                 Tevra_Matrix::Identity);
        axCrates[u].m_uFlags |= Tevra_ShapeInstance::FLAG_IGNORE_MODULES | Tevra_ShapeInstance::FLAG_NO_SHADOW;
    }
    Tevra_Render::BeginFrame();
    Tevra_Platform_Render::ClearBuffers();
    PictureDevice::DrawFloor();
    for (Tevra_ShapeInstance& rxCrate : axCrates)
        rxCrate.Render(0);
    const Picture xPicture = PictureCompare::ReadBackBuffer();
    Tevra_Render::EndFrame();
    Tevra_Fog::SetFogEnabled(false);
    Tevra_Fog::Shutdown();
    EXPECT_TRUE(PictureCompare::MatchesReference(xPicture, "PC/Rendering/Pictures/objects_fog.png"));
}
