// The blurs that go through the half-size blur buffer, on the real OpenGL device at 160 x 120: the post-effect
// Gaussian and radial blurs over coloured bars, and depth of field over a floor that runs away from the camera.
// Each picture is read back and compared with its reference; the checks beside them say what the blur must have
// done, so that a pass that draws nothing (or draws the picture unchanged) fails.

#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Rendering/Tevra_Render.h"
#include "Independent/SpecialFX/Tevra_DepthOfField_System.h"
#include "Independent/SpecialFX/Tevra_FSFX_Components.h"
#include "Independent/SpecialFX/Tevra_Platform_ScreenFX.h"
#include "PC/Rendering/Tevra_GL.h"
#include "Support/PictureCompare.h"
#include "Support/PictureDevice.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
constexpr s32 BLUR_WIDTH = 160;
constexpr s32 BLUR_HEIGHT = 120;

class Tevra_Platform_Blur_PictureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(PictureDevice::Open(BLUR_WIDTH, BLUR_HEIGHT));
        Tevra_Camera::ResetTable();
        Tevra_Camera::SetCurrentCamera(0);
        Tevra_Camera::ResetCurrentCamera();
        Tevra_DepthOfField_System::Reset();
        Tevra_DepthOfField_System::Initialise();
        ASSERT_TRUE(Tevra_Platform_DepthOfField::HasBlurBuffer());
    }
    void TearDown() override
    {
        Tevra_DepthOfField_System::Shutdown();
        Tevra_DepthOfField_System::Reset();
        PictureDevice::Close();
    }

    // Sharp bars of three colours on black.
    static void DrawBars()
    {
        Tevra_Direct3D::D3DDevice->Clear(true, true, true, 0xFF000000, 1.0f, 0);
        PictureDevice::DrawBar(20.0f, 20.0f, 0xFFFF2020);
        PictureDevice::DrawBar(70.0f, 6.0f, 0xFFFFFFFF);
        PictureDevice::DrawBar(110.0f, 30.0f, 0xFF20C0FF);
        Tevra_Direct3D::FlushPrimitiveBatches();
    }

    // The red channel of a pixel.
    static int Red(const Picture& rxPicture, unsigned uX, unsigned uY)
    {
        return rxPicture.xRGBA[(uY * rxPicture.uWidth + uX) * 4];
    }
};
} // namespace

TEST_F(Tevra_Platform_Blur_PictureTest, TheGaussianBlurSoftensTheBarsEdgesAndNeedsTheBlurBuffer)
{
    Tevra_Render::BeginFrame();
    DrawBars();
    const Picture xSharp = PictureCompare::ReadBackBuffer();
    Tevra_FSFX_Component_GaussianBlur xBlur;
    xBlur.m_fStrength = 100.0f;
    xBlur.m_fSpread = 3.0f;
    xBlur.Render();
    const Picture xBlurred = PictureCompare::ReadBackBuffer();
    Tevra_Render::EndFrame();
    EXPECT_TRUE(PictureCompare::MatchesReference(xBlurred, "PC/SpecialFX/Pictures/gaussian_blur.png"));
    // Just outside the red bar some red has spread; inside the thin white bar it has been thinned out.
    EXPECT_EQ(Red(xSharp, 18, 60), 0);
    EXPECT_GT(Red(xBlurred, 18, 60), 20);
    EXPECT_EQ(Red(xSharp, 72, 60), 255);
    EXPECT_LT(Red(xBlurred, 72, 60), 250);

    // Without the buffer nothing is drawn.
    Tevra_Platform_DepthOfField::ReleaseBlurBuffer();
    Tevra_Render::BeginFrame();
    DrawBars();
    xBlur.Render();
    const Picture xUntouched = PictureCompare::ReadBackBuffer();
    Tevra_Render::EndFrame();
    EXPECT_EQ(xUntouched.xRGBA, xSharp.xRGBA);
}

TEST_F(Tevra_Platform_Blur_PictureTest, TheRadialBlurStreaksAwayFromItsCentreAndStrengthZeroKeepsThePicture)
{
    Tevra_FSFX_Component_RadialBlur xBlur;
    xBlur.m_fLength = 40.0f;
    xBlur.m_fCentreX = 0.0f;
    xBlur.m_fCentreY = 0.0f;

    xBlur.m_fStrength = 0.0f;
    Tevra_Render::BeginFrame();
    DrawBars();
    const Picture xSharp = PictureCompare::ReadBackBuffer();
    xBlur.Render();
    const Picture xSame = PictureCompare::ReadBackBuffer();
    Tevra_Render::EndFrame();
    EXPECT_TRUE(PictureCompare::MatchesReference(xSame, "PC/SpecialFX/Pictures/bars.png"));

    xBlur.m_fStrength = 100.0f;
    Tevra_Render::BeginFrame();
    DrawBars();
    xBlur.Render();
    const Picture xStreaked = PictureCompare::ReadBackBuffer();
    Tevra_Render::EndFrame();
    EXPECT_TRUE(PictureCompare::MatchesReference(xStreaked, "PC/SpecialFX/Pictures/radial_blur.png"));
    // The red bar left of the centre is drawn scaled towards it too: red shows right of its edge.
    EXPECT_EQ(Red(xSharp, 44, 60), 0);
    EXPECT_GT(Red(xStreaked, 44, 60), 10);
}

TEST_F(Tevra_Platform_Blur_PictureTest, DepthOfFieldBlursOnlyWhatLiesBeyondTheFarPlane)
{
    PictureDevice::PlaceCamera();
    auto DrawScene = [] {
        Tevra_Direct3D::D3DDevice->Clear(true, true, true, 0xFF000000, 1.0f, 0);
        PictureDevice::DrawFloor();
        Tevra_Direct3D::FlushPrimitiveBatches();
    };
    Tevra_Render::BeginFrame();
    DrawScene();
    const Picture xSharp = PictureCompare::ReadBackBuffer();
    Tevra_Render::EndFrame();

    // Both planes 0 draw nothing.
    Tevra_Render::BeginFrame();
    DrawScene();
    EXPECT_FALSE(Tevra_DepthOfField_System::Render());
    EXPECT_EQ(PictureCompare::ReadBackBuffer().xRGBA, xSharp.xRGBA);
    Tevra_Render::EndFrame();

    Tevra_DepthOfField_System::SetNearAndFarPlanes(0.0f, 12.0f);
    Tevra_DepthOfField_System::SetBlurStrength(1.0f);
    Tevra_DepthOfField_System::SetBlurSpread(6.0f);
    Tevra_Render::BeginFrame();
    DrawScene();
    EXPECT_TRUE(Tevra_DepthOfField_System::Render());
    const Picture xFocused = PictureCompare::ReadBackBuffer();
    Tevra_Render::EndFrame();
    EXPECT_TRUE(PictureCompare::MatchesReference(xFocused, "PC/SpecialFX/Pictures/depth_of_field.png"));
    // The near floor (the bottom rows) stays as it was; the far floor (near the horizon) changed.
    auto RowDiffers = [&](unsigned uY) {
        int iDiffering = 0;
        for (unsigned uX = 0; uX < xSharp.uWidth; ++uX)
            for (unsigned c = 0; c < 3; ++c)
            {
                const std::size_t uAt = (uY * xSharp.uWidth + uX) * 4 + c;
                if (std::abs(int(xSharp.xRGBA[uAt]) - int(xFocused.xRGBA[uAt])) > 2)
                    ++iDiffering;
            }
        return iDiffering;
    };
    EXPECT_EQ(RowDiffers(BLUR_HEIGHT - 2), 0);
    int iFarDiffering = 0;
    for (unsigned uY = 0; uY < BLUR_HEIGHT / 2; ++uY)
        iFarDiffering += RowDiffers(uY);
    EXPECT_GT(iFarDiffering, 20);
}
