#include "RenderTestSupport.h"

#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Core/Tevra_VirtualScreen.h"
#include "Independent/Rendering/Tevra_Render.h"
#include "PC/Rendering/Tevra_GL.h"
#include "PC/Rendering/Tevra_GL_DIPCache.h"
#include "PC/Rendering/Tevra_GL_Conventions.h"
#include "Independent/Rendering/Tevra_RenderPlatform.h"
#include "Support/AssertCapture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
using DeviceLayer = RecordedDeviceTest;

constexpr f32 HALF_PIXEL_X = 1.0f / 1024.0f;
constexpr f32 HALF_PIXEL_Y = 1.0f / 768.0f;

// A view-space point through the current camera's projection into GL's normalised device coordinates, on a
// full-screen viewport.
void ToNDC(f32 fX, f32 fY, f32 fZ, f32 afNDC[3])
{
    const f32 afView[4] = {fX, fY, fZ, 1.0f};
    f32 afClip[4];
    f32 afGL[4];
    Tevra_Direct3D::BuildProjectionMatrix().Transform(afView, afClip);
    Tevra_GL_Conventions::ClipFromD3D(afClip, afGL, 1024.0f, 768.0f);
    for (u32 u = 0; u < 3; ++u)
        afNDC[u] = afGL[u] / afGL[3];
}
} // namespace

TEST(Projection, MapsTheViewOntoGLClipSpace)
{
    Tevra_Camera::ResetTable();
    Tevra_Camera::SetCurrentCamera(0);
    Tevra_Camera::ResetCurrentCamera();
    f32 afNDC[3];

    // Depth: the near plane at 0.1 is GL's -1, the far plane near 2000 is +1.
    ToNDC(0.0f, 0.0f, 0.1f, afNDC);
    EXPECT_NEAR(afNDC[2], -1.0f, 1e-5f);
    ToNDC(0.0f, 0.0f, 2000.0f, afNDC);
    EXPECT_NEAR(afNDC[2], 1.0f, 1e-4f);
    ToNDC(0.0f, 0.0f, 10.0f, afNDC);
    EXPECT_GT(afNDC[2], -1.0f);
    EXPECT_LT(afNDC[2], 1.0f);

    // The edges of the field of view are the edges of clip space (moved by half a pixel: the renderers' pixel
    // centres are GL's pixel corners); up in view space (y up) is towards row 0 of the stored picture, GL's -1.
    const Tevra_Camera::Record& rxCamera = Tevra_Camera::GetCurrent();
    ToNDC(rxCamera.m_fTanHalfHorizontal * 10.0f, rxCamera.m_fTanHalfVertical * 10.0f, 10.0f, afNDC);
    EXPECT_NEAR(afNDC[0], 1.0f + HALF_PIXEL_X, 1e-5f);
    EXPECT_NEAR(afNDC[1], -1.0f + HALF_PIXEL_Y, 1e-5f);

    // Mirrored, x turns round.
    Tevra_Render::SetMirror(true);
    ToNDC(rxCamera.m_fTanHalfHorizontal * 10.0f, 0.0f, 10.0f, afNDC);
    EXPECT_NEAR(afNDC[0], -1.0f + HALF_PIXEL_X, 1e-5f);
    Tevra_Render::SetMirror(false);

    // The screen offset moves the whole picture: 16 pixels of a 1024-wide screen.
    Tevra_VirtualScreen::SetOffset(16.0f, 0.0f);
    ToNDC(0.0f, 0.0f, 10.0f, afNDC);
    Tevra_VirtualScreen::SetOffset(0.0f, 0.0f);
    EXPECT_NEAR(afNDC[0], 16.0f / 512.0f + HALF_PIXEL_X, 1e-6f);
    Tevra_Camera::ResetTable();
}

TEST(Projection, TheViewLooksDownTheCamerasForwardAxisWithYUp)
{
    Tevra_Camera::ResetTable();
    Tevra_Camera::SetCurrentCamera(0);
    Tevra_Camera::SetPosition({1.0f, 2.0f, 3.0f});
    Tevra_Camera::SetEulerAngles(Tevra_Euler_3(0.0f, 1.5707964f, 0.0f)); // forward is +x
    const Tevra_D3DMatrix xView = Tevra_Direct3D::BuildViewMatrix();
    // A point ahead and above (the world's y runs down): in view space ahead is +z, above is +y.
    const f32 afWorld[4] = {6.0f, 0.0f, 3.0f, 1.0f};
    f32 afView[4];
    xView.Transform(afWorld, afView);
    EXPECT_NEAR(afView[0], 0.0f, 1e-5f);
    EXPECT_NEAR(afView[1], 2.0f, 1e-5f);
    EXPECT_NEAR(afView[2], 5.0f, 1e-5f);
    Tevra_Camera::ResetTable();
}

TEST(VideoModes, TheFallbackIsTheModeNearest640By480TheFirstOfEquals)
{
    using Mode = Tevra_Direct3D::VideoMode;
    const Mode axModes[] = {{1024, 768, 60, eTevra_D3DFormat::X8R8G8B8},
                            {800, 600, 60, eTevra_D3DFormat::X8R8G8B8},
                            {640, 400, 60, eTevra_D3DFormat::X8R8G8B8},
                            {512, 480, 60, eTevra_D3DFormat::X8R8G8B8}};
    // 800 x 600 is 0.5 away, 640 x 400 and 512 x 480 one sixth and one fifth.
    EXPECT_EQ(Tevra_Direct3D::ChooseFallbackMode(axModes, 4), 2u);
    const Mode axTied[] = {{800, 480, 60, eTevra_D3DFormat::X8R8G8B8}, {480, 480, 60, eTevra_D3DFormat::X8R8G8B8}};
    EXPECT_EQ(Tevra_Direct3D::ChooseFallbackMode(axTied, 2), 0u);
    EXPECT_EQ(Tevra_Direct3D::ChooseFallbackMode(axModes, 0), 0u);
}

TEST(DeviceCreation, WithoutAWindowThereIsNoDeviceAndTheReasonIsGiven)
{
    static std::string s_xReason;
    EXPECT_TRUE(Tevra_Platform_Render::Initialise());
    // The game installs its hook after the engine's first phase: it hears of the failure then.
    Tevra_Platform_Render::SetDeviceFailureHook([](const char* pcReason) { s_xReason = pcReason; });
    Tevra_Platform_Render::SetDeviceFailureHook(nullptr);
    EXPECT_EQ(Tevra_Direct3D::D3DDevice, nullptr);
    EXPECT_FALSE(Tevra_Direct3D::IsFullScreen());
    EXPECT_NE(s_xReason.find("No OpenGL 3.3 context"), std::string::npos) << s_xReason;
    EXPECT_NE(s_xReason.find("no window"), std::string::npos) << s_xReason;
    // Nothing draws, nothing breaks.
    Tevra_Render::BeginFrame();
    Tevra_Render::EndFrame();
    Tevra_Platform_Render::Shutdown();
}

TEST_F(DeviceLayer, ASizeTheDeviceRefusesKeepsThePictureAndSaysSo)
{
    m_xDevice.bRefuseResize = true;
    AssertCapture xAsserts;
    EXPECT_FALSE(Tevra_Direct3D::ChangeVideoMode(4000, 3000));
    EXPECT_EQ(xAsserts.Count(), 1u);
    EXPECT_EQ(Tevra_Direct3D::GetBackBufferWidth(), 1024u);
    EXPECT_EQ(Tevra_VirtualScreen::GetWidth(), 1024);
    EXPECT_EQ(Tevra_VirtualScreen::GetHeight(), 768);
    // The quads live on.
    EXPECT_EQ(m_xDevice.Count("CreateVertexBuffer"), Tevra_Direct3D::NUM_BATCHES);

    m_xDevice.bRefuseResize = false;
    EXPECT_TRUE(Tevra_Direct3D::ChangeVideoMode(800, 600));
    EXPECT_EQ(Tevra_VirtualScreen::GetWidth(), 800);
    EXPECT_EQ(Tevra_VirtualScreen::GetCentreY(), 300.0f);
}

TEST_F(DeviceLayer, TheSceneStartsOnTheWholeBackBufferAndClearsDepthAndStencil)
{
    Tevra_Direct3D::BeginScene();
    EXPECT_TRUE(Tevra_Direct3D::IsInScene());
    Tevra_Direct3D::ClearBuffers();
    Tevra_Direct3D::EndScene();
    EXPECT_FALSE(Tevra_Direct3D::IsInScene());
    // Colour is cleared once, with the scene: nothing of the last frame shows where the world draws nothing.
    EXPECT_EQ(m_xDevice.Matching("Clear"),
              (std::vector<std::string>{"Clear 1 1 1 4278190080 0", "Clear 0 1 1 4278190080 0"}));
    EXPECT_EQ(m_xDevice.Matching("SetViewport").front(), "SetViewport 0 0 1024 768");
    EXPECT_EQ(m_xDevice.xCalls.back(), "Present");
}

TEST(DIPCache, RangesThatMeetAreDrawnAsOneAndOverlapsAreRefused)
{
    using Cache = Tevra_Direct3D_DIPCache;
    struct Case
    {
        const char* pcName;
        std::vector<Cache::Range> xAdded;
        std::vector<Cache::Range> xDrawn; // the runs that are not empty
        bool bRefused;
    };
    const Case axCases[] = {
        {"end to start", {{0, 5, 0, 6}, {4, 9, 6, 12}}, {{0, 9, 0, 12}}, false},
        {"start to end", {{4, 9, 6, 12}, {0, 5, 0, 6}}, {{0, 9, 0, 12}}, false},
        {"apart", {{2, 5, 3, 6}, {20, 29, 12, 18}}, {{2, 5, 3, 6}, {20, 29, 12, 18}}, false},
        {"overlapping", {{0, 5, 0, 6}, {3, 7, 3, 9}}, {{0, 5, 0, 6}}, true},
        {"empty ranges are ignored", {{0, 0, 4, 4}}, {}, false},
        {"three in a row out of order", {{6, 9, 12, 18}, {0, 3, 0, 6}, {3, 6, 6, 12}}, {{0, 9, 0, 18}}, false},
    };
    for (const Case& rxCase : axCases)
    {
        Cache::Node axNodes[8];
        Cache::Node* apxStack[8];
        std::vector<Cache::Range> xDrawn;
        Cache xCache;
        xCache.Initialise(
            [](const Cache::Range& rxRange, void* pUser) {
                if (rxRange.uFirstIndex != rxRange.uEndIndex)
                    static_cast<std::vector<Cache::Range>*>(pUser)->push_back(rxRange);
            },
            &xDrawn);
        xCache.SetStorage(axNodes, apxStack, 8);
        AssertCapture xAsserts;
        bool bAllAdded = true;
        for (const Cache::Range& rxRange : rxCase.xAdded)
            bAllAdded = xCache.Add(rxRange) && bAllAdded;
        EXPECT_EQ(!bAllAdded, rxCase.bRefused) << rxCase.pcName;
        EXPECT_EQ(xAsserts.Count(), rxCase.bRefused ? 1u : 0u) << rxCase.pcName;
        EXPECT_TRUE(xCache.Flush());
        ASSERT_EQ(xDrawn.size(), rxCase.xDrawn.size()) << rxCase.pcName;
        for (size_t u = 0; u < xDrawn.size(); ++u)
        {
            EXPECT_EQ(xDrawn[u].uFirstIndex, rxCase.xDrawn[u].uFirstIndex) << rxCase.pcName;
            EXPECT_EQ(xDrawn[u].uEndIndex, rxCase.xDrawn[u].uEndIndex) << rxCase.pcName;
            EXPECT_EQ(xDrawn[u].uMaxVertex, rxCase.xDrawn[u].uMaxVertex) << rxCase.pcName;
        }
        EXPECT_EQ(xCache.IsEmpty(), rxCase.xDrawn.empty()) << rxCase.pcName;
    }
}
