// The night-vision view on the real OpenGL device at 160 x 120: coloured bars as the scene, a small square drawn
// into the entity capture as a character would be, and the goggles' tint, blur, glow and overlays over them. The
// first frame with goggles makes the targets; the second draws the passes. Compared with its reference, and
// checked against the same frame without the passes (the tint and overlays alone).

#include "Game/Independent/SpecialFX/GLYNT_Platform_SFX_NightVision.h"
#include "Game/Independent/SpecialFX/GLYNT_SFX_Underwater.h"
#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Core/Tevra_Platform.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"
#include "Independent/Rendering/Tevra_Material_System.h"
#include "Independent/Rendering/Tevra_Quad2D.h"
#include "Independent/Rendering/Tevra_Render.h"
#include "Independent/Rendering/Tevra_TextureManagement.h"
#include "PC/Rendering/Tevra_GL.h"
#include "Support/PictureCompare.h"
#include "Support/PictureDevice.h"
#include "Support/TempCurrentDirectory.h"
#include "tools/ContentWriter/GLYNT_HUDContent.h"
#include "tools/ContentWriter/GLYNT_WeaponViewContent.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
// The frames' clock: each frame a thirtieth of a second, whatever ran before.
u64 s_uNightVisionClock = 0;
u64 NightVisionClock()
{
    return s_uNightVisionClock;
}

class GLYNT_NightVision_PictureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(PictureDevice::Open(160, 120));
        Tevra_Camera::ResetTable();
        Tevra_Camera::SetCurrentCamera(0);
        Tevra_Camera::ResetCurrentCamera();
        Tevra_FileAccess::Initialise();
        Tevra_Material_System::Initialise();
        Tevra_TextureManagement::Initialise();
        ASSERT_TRUE(GLYNT_HUDContent::WriteFiles(m_xFolder.Path().string(), GLYNT_WeaponViewContent::MakeOverlayFiles()));
        GLYNT_Platform_SFX_NightVision::Release();
        GLYNT_Platform_SFX_NightVision::Reset();
        s_uNightVisionClock = 1000000000u;
        Tevra_PlatformClock::SetCounterOverride(&NightVisionClock);
        Tevra_Timers::Initialise();
    }
    void TearDown() override
    {
        Tevra_Timers::Shutdown();
        Tevra_PlatformClock::SetCounterOverride(nullptr);
        GLYNT_Platform_SFX_NightVision::Reset();
        GLYNT_Platform_SFX_NightVision::Release();
        Tevra_TextureManagement::Shutdown();
        Tevra_Material_System::Shutdown();
        Tevra_FileAccess::Shutdown();
        PictureDevice::Close();
    }

    static void NextFrame()
    {
        s_uNightVisionClock += 1000000000u / 30u;
        Tevra_Timers::UpdateFrameTime();
    }

    static void DrawScene()
    {
        Tevra_Direct3D::D3DDevice->Clear(true, true, true, 0xFF101010, 1.0f, 0);
        PictureDevice::DrawBar(20.0f, 20.0f, 0xFF402020);
        PictureDevice::DrawBar(110.0f, 30.0f, 0xFF203040);
        Tevra_Direct3D::FlushPrimitiveBatches();
    }

    // A square in the middle, drawn into the entity capture while it is open.
    static void DrawCapturedEntity()
    {
        GLYNT_Platform_SFX_NightVision::BeginEntityCapture();
        Tevra_Quad2D xQuad = {};
        xQuad.SetRectangle(70.0f, 50.0f, 20.0f, 20.0f);
        xQuad.SetTextureRectangle(0.0f, 0.0f, 1.0f, 1.0f);
        xQuad.SetColours(0xFFC0C0C0, 0xFFC0C0C0, 0xFFC0C0C0, 0xFFC0C0C0);
        xQuad.m_iTexture = Tevra_Quad2D::TEXTURE_NONE;
        xQuad.m_iBlend = 0;
        xQuad.Render(true);
        GLYNT_Platform_SFX_NightVision::EndEntityCapture();
    }

    TempCurrentDirectory m_xFolder;
};
} // namespace

TEST_F(GLYNT_NightVision_PictureTest, GogglesBlurTheViewMakeCharactersGlowAndShowTheOverlays)
{
    const bool abGoggles[1] = {true};
    NextFrame();
    Tevra_Render::BeginFrame();
    DrawScene();
    GLYNT_SFX_Underwater::RenderViewTint(abGoggles, 1);
    const Picture xFirst = PictureCompare::ReadBackBuffer();
    Tevra_Render::EndFrame();
    ASSERT_TRUE(GLYNT_Platform_SFX_NightVision::IsReady());
    ASSERT_TRUE(GLYNT_Platform_SFX_NightVision::IsActive());

    // Each blur mixes in the last one, so the picture builds up over the next frames (a second of them).
    Picture xSecond;
    for (u32 uFrame = 0; uFrame < 30; ++uFrame)
    {
        NextFrame();
        Tevra_Render::BeginFrame();
        DrawScene();
        DrawCapturedEntity();
        GLYNT_SFX_Underwater::RenderViewTint(abGoggles, 1);
        xSecond = PictureCompare::ReadBackBuffer();
        Tevra_Render::EndFrame();
    }
    // The passes leave the back buffer's alpha as their blends made it; only the colour is shown.
    for (std::size_t u = 3; u < xSecond.xRGBA.size(); u += 4)
        xSecond.xRGBA[u] = 255;
    EXPECT_TRUE(PictureCompare::MatchesReference(xSecond, "PC/SpecialFX/Pictures/night_vision.png"));

    // The first frame had the tint and overlays alone: the square glows only later, and the bars' sharp edges
    // are blurred then.
    auto Sum = [](const Picture& rxPicture, unsigned uX, unsigned uY) {
        const std::size_t uAt = (uY * rxPicture.uWidth + uX) * 4;
        return int(rxPicture.xRGBA[uAt]) + int(rxPicture.xRGBA[uAt + 1]) + int(rxPicture.xRGBA[uAt + 2]);
    };
    EXPECT_GT(Sum(xSecond, 80, 60), Sum(xFirst, 80, 60) + 60);
    EXPECT_GT(Sum(xSecond, 66, 60), Sum(xFirst, 66, 60)) << "the glow spreads past the square";
    int iChanged = 0;
    for (unsigned uX = 10; uX < 50; ++uX)
        iChanged += std::abs(Sum(xSecond, uX, 30) - Sum(xFirst, uX, 30)) > 6;
    EXPECT_GT(iChanged, 4);
}
