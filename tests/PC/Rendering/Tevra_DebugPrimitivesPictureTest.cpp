// The render core's debug primitives on the real OpenGL device (SDL's offscreen driver on llvmpipe) at 160 x 120:
// axes, a wire sphere and a turned box in the world and a line on the screen, read back and compared with their
// reference picture. The tolerance is far below the pixels of any one primitive, and each primitive's own place
// is checked for its colour, so a primitive that is not drawn fails the test.

#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Core/Tevra_BoundingBox.h"
#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Rendering/Tevra_Render.h"
#include "Independent/Rendering/Tevra_RenderPlatform.h"
#include "PC/Rendering/Tevra_GL.h"
#include "PC/Rendering/Tevra_GL_MiscRenderers.h"
#include "PC/Rendering/Tevra_Render_States.h"
#include "Support/AssertCapture.h"
#include "Support/PictureCompare.h"
#include "Support/PictureDevice.h"

#include <cmath>
#include <gtest/gtest.h>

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
