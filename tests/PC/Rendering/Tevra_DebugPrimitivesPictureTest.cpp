// The render core's debug primitives on the real OpenGL device (SDL's offscreen driver on llvmpipe) at 160 x 120:
// axes, a wire sphere and a turned box in the world and a line on the screen, read back and compared with their
// reference picture; then the debug shapes of lights and objects. The tolerance is far below the pixels of any one
// primitive, and each primitive's own place is checked for its colour, so a primitive that is not drawn fails the
// test.

#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/Core/Tevra_BoundingBox.h"
#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"
#include "Independent/Light/Tevra_Light.h"
#include "Independent/Light/Tevra_Photon.h"
#include "Independent/Rendering/Tevra_Render.h"
#include "Independent/Rendering/Tevra_RenderPlatform.h"
#include "Independent/Rendering/Tevra_TextureManagement.h"
#include "PC/Rendering/Tevra_GL.h"
#include "PC/Rendering/Tevra_GL_MiscRenderers.h"
#include "PC/Rendering/Tevra_Render_States.h"
#include "Support/AssertCapture.h"
#include "Support/PictureCompare.h"
#include "Support/PictureDevice.h"
#include "Support/TempCurrentDirectory.h"
#include "tools/ContentWriter/Tevra_ChunkWriter.h"
#include "tools/ContentWriter/Tevra_RenderChunks.h"
#include "tools/ContentWriter/Tevra_RenderContent.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <vector>

namespace
{
constexpr s32 WIDTH = 160;
constexpr s32 HEIGHT = 120;

class DebugPrimitivesPictureTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(PictureDevice::Open(WIDTH, HEIGHT)); }
    void TearDown() override { PictureDevice::Close(); }
};

// Pixels inside the rectangle (left, top, right, bottom, inclusive) of about the colour (0xRRGGBB).
u32 CountColour(const Picture& rxPicture, u32 uLeft, u32 uTop, u32 uRight, u32 uBottom, u32 uColour)
{
    u32 uCount = 0;
    for (u32 uY = uTop; uY <= uBottom; ++uY)
        for (u32 uX = uLeft; uX <= uRight; ++uX)
        {
            const unsigned char* puc = &rxPicture.xRGBA[(uY * rxPicture.uWidth + uX) * 4];
            const int aiWanted[3] = {static_cast<int>(uColour >> 16 & 0xFF), static_cast<int>(uColour >> 8 & 0xFF),
                                     static_cast<int>(uColour & 0xFF)};
            bool bClose = true;
            for (u32 c = 0; c < 3; ++c)
                bClose = bClose && std::abs(puc[c] - aiWanted[c]) <= 40;
            uCount += bClose ? 1 : 0;
        }
    return uCount;
}
} // namespace

TEST_F(DebugPrimitivesPictureTest, AxesSphereBoxAndScreenLineMatchTheirReference)
{
    PictureDevice::PlaceCamera({0.0f, -3.5f, -3.0f}, {0.0f, 0.5f, 1.0f}); // above the primitives, looking down
    Tevra_Render::BeginFrame();
    Tevra_Direct3D::D3DDevice->Clear(true, true, true, 0xFF101418, 1.0f, 0);
    Tevra_Platform_Render::SetCameraViewport();

    // Left: the axes of a frame turned a little about y, so that none of them points at the camera.
    Tevra_Matrix xTurn;
    xTurn.SetIdentity();
    const f32 fAngle = 0.6f;
    const f32 afTurn[9] = {std::cos(fAngle), 0.0f, -std::sin(fAngle), 0.0f, 1.0f, 0.0f, std::sin(fAngle), 0.0f,
                           std::cos(fAngle)};
    for (u32 u = 0; u < 9; ++u)
        xTurn.m[u] = afTurn[u];
    Tevra_Render::DrawAxes({-2.0f, -1.0f, 2.0f}, xTurn, 0.9f);
    // Right: a yellow wire sphere.
    Tevra_Render::DrawSphere({2.1f, -1.2f, 2.5f}, 1.1f, 0xFFFFFF00);
    // Middle: a cyan box, turned by the same frame.
    Tevra_Render::DrawBox(Tevra_BoundingBox(-0.5f, 0.5f, -0.5f, 0.5f, -0.5f, 0.5f), {0.0f, -0.6f, 1.0f}, xTurn,
                          0xFF00FFFF);
    // Bottom: a magenta line on the screen.
    Tevra_Render::DrawLine2D(10.0f, 112.0f, 150.0f, 104.0f, 0xFFFF00FF);
    Tevra_Platform_Render::FlushPrimitiveBatches();
    const Picture xPicture = PictureCompare::ReadBackBuffer();
    Tevra_Render::EndFrame();

    // Each primitive in its own part of the picture.
    EXPECT_GE(CountColour(xPicture, 0, 0, 52, 95, 0xFF0000), 10u) << "the x axis";
    EXPECT_GE(CountColour(xPicture, 0, 0, 52, 95, 0x00FF00), 10u) << "the y axis";
    EXPECT_GE(CountColour(xPicture, 0, 0, 52, 95, 0x0000FF), 5u) << "the z axis";
    EXPECT_GE(CountColour(xPicture, 100, 0, 159, 95, 0xFFFF00), 100u) << "the sphere";
    EXPECT_GE(CountColour(xPicture, 50, 0, 110, 99, 0x00FFFF), 60u) << "the box";
    EXPECT_GE(CountColour(xPicture, 0, 100, 159, 119, 0xFF00FF), 130u) << "the screen line";
    PictureTolerance xTolerance;
    xTolerance.fShareBeyond = 4.0 / (WIDTH * HEIGHT);
    EXPECT_TRUE(PictureCompare::MatchesReference(xPicture, "PC/Rendering/Pictures/debug_primitives.png", xTolerance));
}

// The platform's own debug shapes: a filled box with one face in another colour, an outlined box, a filled quad
// and a world quad. A polygon of five points is refused and a world quad without width draws and counts nothing.
TEST_F(DebugPrimitivesPictureTest, FilledAndOutlinedBoxesPolygonsAndWorldQuads)
{
    PictureDevice::PlaceCamera({0.0f, -3.5f, -3.0f}, {0.0f, 0.5f, 1.0f});
    Tevra_Render::BeginFrame();
    Tevra_Direct3D::D3DDevice->Clear(true, true, true, 0xFF101418, 1.0f, 0);
    Tevra_Platform_Render::SetCameraViewport();
    const Tevra_Matrix xIdentity = Tevra_Matrix::Identity;
    const Tevra_BoundingBox xUnit(-0.5f, 0.5f, -0.5f, 0.5f, -0.5f, 0.5f);
    // Left: a filled grey box whose top (the minimum y side, face 2) is red.
    EXPECT_TRUE(Tevra_Direct3D_MiscRenderers::DrawDebugBox(xUnit, {-1.8f, -0.6f, 2.0f}, xIdentity, 0xFF808080, false, 2,
                                                           0xFFFF0000));
    // Right: a green outline.
    EXPECT_TRUE(Tevra_Direct3D_MiscRenderers::DrawDebugBox(xUnit, {1.8f, -0.6f, 2.0f}, xIdentity, 0xFF00FF00, true, -1, 0));
    // An empty box draws nothing.
    EXPECT_FALSE(Tevra_Direct3D_MiscRenderers::DrawDebugBox(Tevra_BoundingBox(0.5f, -0.5f, -0.5f, 0.5f, -0.5f, 0.5f),
                                                            {0.0f, 0.0f, 2.0f}, xIdentity, 0xFFFFFFFF, false, -1, 0));
    // Middle: a blue quad lying on the floor.
    const Tevra_Vector_3 axQuad[4] = {{-0.6f, 0.0f, 1.0f}, {0.6f, 0.0f, 1.0f}, {0.6f, 0.0f, 3.0f}, {-0.6f, 0.0f, 3.0f}};
    Tevra_Direct3D_MiscRenderers::DrawPolygon(axQuad, 4, 0xFF2040FF, false);
    {
        AssertCapture xAsserts;
        const Tevra_Vector_3 axFive[5] = {{0, 0, 1}, {1, 0, 1}, {1, 0, 2}, {0, 0, 2}, {0, 0, 3}};
        Tevra_Direct3D_MiscRenderers::DrawPolygon(axFive, 5, 0xFFFFFFFF, false);
        EXPECT_TRUE(xAsserts.HasMessage("invalid shape"));
    }
    // Above it, a yellow world quad facing the camera; one without width counts nothing.
    const u32 uBefore = Tevra_Render::GetPolygonCount(Tevra_Render::POLYGON_COUNTER_MESHES);
    EXPECT_TRUE(Tevra_Direct3D_MiscRenderers::DrawWorldQuad(1.0f, 0.5f, xIdentity, {0.0f, -1.8f, 3.0f}, 0xFFFFFF00,
                                                            Tevra_Render_States::TEXTURE_NONE, nullptr, nullptr, true));
    const u32 uCounted = Tevra_Render::GetFramePolygonTotal();
    EXPECT_EQ(Tevra_Render::GetPolygonCount(Tevra_Render::POLYGON_COUNTER_MESHES), uBefore + 4);
    EXPECT_FALSE(Tevra_Direct3D_MiscRenderers::DrawWorldQuad(0.0f, 0.5f, xIdentity, {0.0f, -1.8f, 3.0f}, 0xFFFFFF00,
                                                             Tevra_Render_States::TEXTURE_NONE, nullptr, nullptr, true));
    EXPECT_EQ(Tevra_Render::GetFramePolygonTotal(), uCounted);
    const Picture xPicture = PictureCompare::ReadBackBuffer();
    Tevra_Render::EndFrame();

    EXPECT_GE(CountColour(xPicture, 0, 0, 70, 119, 0xFF0000), 60u) << "the box's red top";
    EXPECT_GE(CountColour(xPicture, 0, 0, 70, 119, 0x808080), 60u) << "the box's grey sides";
    EXPECT_GE(CountColour(xPicture, 90, 0, 159, 119, 0x00FF00), 40u) << "the outline";
    EXPECT_GE(CountColour(xPicture, 50, 0, 110, 119, 0x2040FF), 60u) << "the quad on the floor";
    EXPECT_GE(CountColour(xPicture, 50, 0, 110, 119, 0xFFFF00), 60u) << "the world quad";
    PictureTolerance xTolerance;
    xTolerance.fShareBeyond = 4.0 / (WIDTH * HEIGHT);
    EXPECT_TRUE(PictureCompare::MatchesReference(xPicture, "PC/Rendering/Pictures/debug_shapes.png", xTolerance));
}

namespace
{
namespace RC = Tevra_RenderContent;

// A soft disc of the colour (alpha and colour falling off to its rim), the debug shapes' stand-in textures.
RC::Image DebugShapesDisc(u32 uSize)
{
    RC::Image xImage{uSize, uSize, std::vector<u32>(uSize * uSize)};
    for (u32 uY = 0; uY < uSize; ++uY)
        for (u32 uX = 0; uX < uSize; ++uX)
        {
            const f32 fDX = (static_cast<f32>(uX) + 0.5f) / static_cast<f32>(uSize) * 2.0f - 1.0f;
            const f32 fDY = (static_cast<f32>(uY) + 0.5f) / static_cast<f32>(uSize) * 2.0f - 1.0f;
            const f32 fLevel = std::max(0.0f, 1.0f - std::sqrt(fDX * fDX + fDY * fDY));
            const u32 uLevel = static_cast<u32>(fLevel * 255.0f);
            xImage.xTexels[uY * uSize + uX] = uLevel << 24 | uLevel << 16 | uLevel << 8 | uLevel;
        }
    return xImage;
}

// Pixels inside the rectangle (left, top, right, bottom, inclusive) whose red, green and blue pass the test.
template <class Test>
u32 CountDebugShapePixels(const Picture& rxPicture, u32 uLeft, u32 uTop, u32 uRight, u32 uBottom, Test&& rxTest)
{
    u32 uCount = 0;
    for (u32 uY = uTop; uY <= uBottom; ++uY)
        for (u32 uX = uLeft; uX <= uRight; ++uX)
        {
            const unsigned char* puc = &rxPicture.xRGBA[(uY * rxPicture.uWidth + uX) * 4];
            uCount += rxTest(static_cast<int>(puc[0]), static_cast<int>(puc[1]), static_cast<int>(puc[2])) ? 1 : 0;
        }
    return uCount;
}

void WriteDebugShapesTexture(const std::filesystem::path& xPath, const RC::Image& rxImage)
{
    std::filesystem::create_directories(xPath.parent_path());
    const std::vector<u8> xBytes = RC::MakeDDS(rxImage);
    std::ofstream(xPath, std::ios::binary)
        .write(reinterpret_cast<const char*>(xBytes.data()), static_cast<std::streamsize>(xBytes.size()));
}

// The light and object shapes: their textures in a data folder, the level's lights and a dynamic photon.
class DebugLightShapesPictureTest : public DebugPrimitivesPictureTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DebugPrimitivesPictureTest::SetUp());
        Tevra_FileAccess::Initialise();
        Tevra_TextureManagement::Initialise();
        Tevra_Photon::Initialise();
        Tevra_Light::RegisterChunkReaders();
        const std::filesystem::path xGraphics = m_xData.Path() / "graphics";
        WriteDebugShapesTexture(xGraphics / "specialfx" / "corona.dds", DebugShapesDisc(32));
        WriteDebugShapesTexture(xGraphics / "graphicnovel" / "shadow2.dds", DebugShapesDisc(32));
        RC::Image xFog{4, 4, std::vector<u32>(16, 0xFFC0C0C0u)};
        xFog.xTexels[5] = xFog.xTexels[10] = 0xFFFFFFFFu;
        WriteDebugShapesTexture(xGraphics / "tools" / "fog.dds", xFog);
    }
    void TearDown() override
    {
        Tevra_Light::Shutdown();
        Tevra_Chunk_Loaders::RegisterChunkReader(TEVRA_CHUNK_LITE, nullptr);
        Tevra_Chunk_Loaders::RegisterChunkReader(TEVRA_CHUNK_LVIS, nullptr);
        Tevra_Photon::Shutdown();
        Tevra_TextureManagement::Shutdown();
        Tevra_FileAccess::Shutdown();
        DebugPrimitivesPictureTest::TearDown();
    }

    // Two level lights: an orange one on the left flagged for the markers, a blue one on the right that is not.
    void LoadLights()
    {
        Tevra_RenderChunks::Lights xLights;
        Tevra_Light::Record xMarked;
        xMarked.m_xPos = {-1.8f, -2.4f, 3.5f};
        xMarked.m_fRed = 255.0f;
        xMarked.m_fGreen = 140.0f;
        xMarked.m_fBlue = 0.0f;
        xMarked.m_fRange = 3.0f;
        xMarked.m_uFlags = Tevra_Light::FLAG_MARKER;
        Tevra_Light::Record xUnmarked = xMarked;
        xUnmarked.m_xPos = {1.8f, -2.4f, 3.5f};
        xUnmarked.m_fRed = 0.0f;
        xUnmarked.m_fBlue = 255.0f;
        xUnmarked.m_uFlags = 0;
        xLights.xLights = {xMarked, xUnmarked};
        Tevra_ChunkWriter xChunks(false);
        Tevra_RenderChunks::WriteLights(xChunks, xLights);
        Tevra_ChunkWriter xFile;
        xFile.WriteBytes(xChunks.GetData().data(), xChunks.GetSize());
        xFile.WriteEndMarker();
        const std::string xPath = (m_xData.Path() / "lights.pc").string();
        ASSERT_TRUE(xFile.SaveToFile(xPath) && Tevra_Chunk_Loaders::LoadFile(xPath.c_str()));
        ASSERT_EQ(Tevra_Light::GetNumberOfLights(), 2u);
    }

    TempCurrentDirectory m_xData;
};
} // namespace

// A cone and a sphere of light, a swept sphere, a sprite, a blob shadow on a grey floor, a textured triangle and
// the light markers: a corona at the flagged light and at the dynamic photon, none at the light without the flag.
TEST_F(DebugLightShapesPictureTest, LightVolumesSweepsSpritesShadowsTrianglesAndCoronas)
{
    ASSERT_NO_FATAL_FAILURE(LoadLights());
    Tevra_Photon* pxPhoton = Tevra_Photon::CreateDynamicPhoton();
    ASSERT_NE(pxPhoton, nullptr);
    pxPhoton->m_xPos = {0.6f, -2.7f, 5.0f};
    pxPhoton->m_fRange = 2.5f;
    pxPhoton->m_fGreen = 0.5f;
    pxPhoton->m_uFlags |= Tevra_Photon::FLAG_ACTIVE;

    PictureDevice::PlaceCamera({0.0f, -3.5f, -3.0f}, {0.0f, 0.5f, 1.0f});
    Tevra_Render::BeginFrame();
    Tevra_Direct3D::D3DDevice->Clear(true, true, true, 0xFF101418, 1.0f, 0);
    Tevra_Platform_Render::SetCameraViewport();
    const Tevra_Vector_3 axFloor[4] = {{-4.0f, 0.0f, -0.5f}, {4.0f, 0.0f, -0.5f}, {4.0f, 0.0f, 6.0f}, {-4.0f, 0.0f, 6.0f}};
    Tevra_Direct3D_MiscRenderers::DrawPolygon(axFloor, 4, 0xFFA0A0A0, false);

    // Bottom middle: a blob shadow under a box standing on the floor.
    Tevra_Render::DrawBlobShadow(Tevra_BoundingBox(-0.3f, 0.3f, -1.0f, 0.0f, -0.3f, 0.3f), {0.0f, 0.0f, 0.6f});
    // Left: a cone of light shining down; right: a green sphere of light.
    const Tevra_Vector_3 xDown(0.0f, 1.0f, 0.0f);
    Tevra_Direct3D_MiscRenderers::DrawLightCone({-1.9f, -1.0f, 1.6f}, 0.9f, xDown, 100.0f);
    Tevra_Render::DrawLightVolume({1.9f, -1.0f, 1.6f}, 0.9f, nullptr, 360.0f, 0x8000FF00);
    // Middle: a blue sphere swept across.
    Tevra_Render::DrawSweptSphere({-0.7f, -1.3f, 3.0f}, {0.7f, -1.3f, 3.0f}, 0.3f, 0xFF2060FF);
    // Above it: a magenta sprite of the corona texture.
    const s32 iCorona = Tevra_TextureManagement::RequestTexture(Tevra_Direct3D_MiscRenderers::CORONA_TEXTURE, 1);
    Tevra_Render::DrawSprite({0.0f, -2.0f, 1.8f}, iCorona, 0.35f, 0xFFFF40FF);
    // Bottom left: a yellow triangle of the fog texture, counted as two.
    const u32 uBefore = Tevra_Render::GetPolygonCount(Tevra_Render::POLYGON_COUNTER_MESHES);
    const Tevra_TexturedTriangle xTriangle = {{-1.6f, -0.05f, 0.2f, -0.6f, -0.05f, 0.2f, -1.1f, -0.6f, 0.2f},
                                              {0.0f, 1.0f, 0.5f},
                                              {1.0f, 1.0f, 0.0f}};
    Tevra_Direct3D_MiscRenderers::DrawTexturedTriangle(
        xTriangle, Tevra_TextureManagement::RequestTexture(Tevra_Direct3D_MiscRenderers::LIGHT_VOLUME_TEXTURE, 1),
        0xFFFFFF00);
    EXPECT_EQ(Tevra_Render::GetPolygonCount(Tevra_Render::POLYGON_COUNTER_MESHES), uBefore + 2);
    // Top: the markers.
    Tevra_Platform_Render::RenderLightMarkers();
    const Picture xPicture = PictureCompare::ReadBackBuffer();
    Tevra_Render::EndFrame();
    Tevra_Photon::ReleaseDynamicPhoton(pxPhoton);

    const auto White = [](int r, int g, int b) { return r > 200 && g > 200 && b > 200; };
    const auto Red = [](int r, int g, int b) { return r > g + 40 && r > b + 40; };
    const auto Green = [](int r, int g, int b) { return g > r + 40 && g > b + 40; };
    EXPECT_GE(CountDebugShapePixels(xPicture, 30, 60, 65, 82, White), 30u) << "the cone, white where it shines";
    EXPECT_GE(CountDebugShapePixels(xPicture, 30, 45, 65, 82, Red), 200u) << "the rest of the cone's sphere";
    EXPECT_GE(CountDebugShapePixels(xPicture, 95, 45, 132, 82, Green), 300u) << "the sphere of light";
    EXPECT_GE(CountDebugShapePixels(xPicture, 64, 42, 96, 56, [](int r, int, int b) { return b > r + 60; }), 60u)
        << "the swept sphere";
    EXPECT_GE(CountDebugShapePixels(xPicture, 72, 38, 88, 50, [](int r, int g, int b) { return r > g + 40 && b > g + 40; }),
              10u)
        << "the sprite";
    EXPECT_GE(CountDebugShapePixels(xPicture, 64, 78, 96, 102, [](int r, int, int b) { return r < 135 && std::abs(r - b) < 8; }),
              80u)
        << "the blob shadow";
    EXPECT_GE(CountDebugShapePixels(xPicture, 45, 82, 70, 96, [](int r, int g, int b) { return r > 150 && g > 150 && b < 90; }),
              40u)
        << "the triangle";
    EXPECT_GE(CountDebugShapePixels(xPicture, 44, 24, 64, 42, [](int r, int g, int b) { return r > g + 30 && g > b + 10; }),
              30u)
        << "the flagged light's corona";
    EXPECT_GE(CountDebugShapePixels(xPicture, 78, 18, 96, 34, Green), 20u) << "the photon's corona";
    EXPECT_EQ(CountDebugShapePixels(xPicture, 96, 18, 130, 44, [](int r, int, int b) { return b > r + 40; }), 0u)
        << "no corona at the light without the flag";
    PictureTolerance xTolerance;
    xTolerance.fShareBeyond = 4.0 / (WIDTH * HEIGHT);
    EXPECT_TRUE(PictureCompare::MatchesReference(xPicture, "PC/Rendering/Pictures/debug_lights.png", xTolerance));
}
