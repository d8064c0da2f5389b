// The screen fade on the real OpenGL device (SDL's offscreen driver on llvmpipe) at 160 x 120: drawn into one
// player's viewport of a split screen it darkens that player's view and no other.

#include "Game/Independent/Interface/GLYNT_Menus.h"

#include "Game/Independent/HUD/GLYNT_HUD_View.h"
#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Core/Tevra_VirtualScreen.h"
#include "Independent/Rendering/Tevra_Render.h"
#include "PC/Window/Tevra_SDL_Window.h"
#include "PC/Rendering/Tevra_GL.h"
#include "Support/PictureCompare.h"
#include "Support/PictureDevice.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
constexpr s32 WIDTH = 160;
// An even height puts the split exactly between rows 59 and 60, the two rows sampled below.
constexpr s32 HEIGHT = 120;

class ScreenFade : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Tevra_Camera::ResetTable();
        // A fatal failure inside a helper only leaves the helper. The wrapper makes it end SetUp
        // too, so the test body does not run without a device.
        ASSERT_NO_FATAL_FAILURE(PictureDevice::Open(WIDTH, HEIGHT));
    }
    void TearDown() override
    {
        PictureDevice::Close();
    }
    // Four bytes a pixel, rows from the top without padding: pixel 159, 119 starts at (119 x 160 +
    // 159) x 4 = 76796. Nothing checks the range, and the pointer lasts only as long as the
    // picture.
    static const unsigned char* Pixel(const Picture& rxPicture, u32 uX, u32 uY)
    {
        return &rxPicture.xRGBA[(uY * rxPicture.uWidth + uX) * 4];
    }
};
} // namespace

TEST(ScreenFadeAlpha, TheColoursAlphaIsScaledRoundedAndCapped)
{
    // The fraction multiplies the colour's own alpha: 0.5 x 255 = 127.5 rounds to 128, and 0.5 x
    // 0x80 gives 64. Above 1 the result stops at 255; a negative fraction or a NaN gives 0, so a
    // bad fraction leaves the view undarkened.
    const struct
    {
        f32 fFraction;
        u32 uColour;
        u32 uAlpha;
    } axCases[] = {
        {0.5f, 0xFF000000, 128}, {1.0f, 0xFF000000, 255}, {3.0f, 0xFF000000, 255}, {0.5f, 0x80FFFFFF, 64},
        {0.0f, 0xFF000000, 0},   {-1.0f, 0xFF000000, 0},  {std::numeric_limits<f32>::quiet_NaN(), 0xFF000000, 0},
    };
    for (const auto& rxCase : axCases)
        EXPECT_EQ(GLYNT_Menus::GetScreenFadeAlpha(rxCase.fFraction, rxCase.uColour), rxCase.uAlpha)
            << rxCase.fFraction << " " << std::hex << rxCase.uColour;
}

TEST_F(ScreenFade, AFadeInOnePlayersViewportLeavesTheOtherViewAlone)
{
    // Split screen: player 0 above, player 1 below.
    Tevra_Camera::SetNumberOfCameras(2);
    // SetViewport works on the current camera, so each one is selected first. Camera 1 stays
    // selected, and the first fade below relies on that.
    Tevra_Camera::SetCurrentCamera(0);
    Tevra_Camera::SetViewport(1.0f, 0.5f, 0.0f, 0.0f);
    Tevra_Camera::SetCurrentCamera(1);
    Tevra_Camera::SetViewport(1.0f, 0.5f, 0.0f, 0.5f);

    Tevra_Render::BeginFrame();
    // A Direct3D clear is confined to the current viewport, so the full screen is set first and
    // both halves start white.
    Tevra_Direct3D::SetFullScreenViewport();
    Tevra_Direct3D::D3DDevice->Clear(true, true, true, 0xFFFFFFFF, 1.0f, 0);
    // Player 1's view half faded, then player 0's wholly.
    GLYNT_HUD_Draw::UseCameraViewport();
    GLYNT_Menus::DrawScreenFade(0.5f, 0xFF000000);
    // Selecting the camera does not by itself move the drawing; the viewport has to be taken from
    // it again before the second fade.
    Tevra_Camera::SetCurrentCamera(0);
    GLYNT_HUD_Draw::UseCameraViewport();
    GLYNT_Menus::DrawScreenFade(2.0f, 0xFF000000);
    // Read before EndFrame, while the back buffer still holds this frame.
    const Picture xPicture = PictureCompare::ReadBackBuffer();
    Tevra_Render::EndFrame();

    // The size is asserted because Pixel would read outside a smaller picture.
    ASSERT_EQ(xPicture.uWidth, static_cast<unsigned>(WIDTH));
    ASSERT_EQ(xPicture.uHeight, static_cast<unsigned>(HEIGHT));
    // Left edge, middle and right edge, on the rows either side of the split. Half of black over
    // white leaves 255 - 128 = 127, with 2 allowed for the blending's rounding.
    for (const u32 uX : {0u, 80u, 159u})
    {
        EXPECT_LE(Pixel(xPicture, uX, 10)[0], 2) << "player 0's view is black";
        EXPECT_LE(Pixel(xPicture, uX, 59)[0], 2);
        EXPECT_NEAR(Pixel(xPicture, uX, 60)[0], 127, 2) << "player 1's view is half dark";
        EXPECT_NEAR(Pixel(xPicture, uX, 119)[1], 127, 2);
    }
    EXPECT_TRUE(PictureCompare::MatchesReference(xPicture, "Game/Independent/Interface/Pictures/split_screen_fade.png"));
}
