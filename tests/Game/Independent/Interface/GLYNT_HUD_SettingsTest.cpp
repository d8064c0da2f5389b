// The HUD's drawing settings: screen scale, size classes, pulse, colours, outlined quads, text in virtual units,
// and the clipping stack, whose viewports are read back from the camera.

#include "Game/Independent/Interface/GLYNT_HUD_Settings.h"

#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Rendering/Tevra_Quad2D.h"
#include "Independent/Rendering/Tevra_Render.h"
#include "Support/AssertCapture.h"

#include "GameFontFixture.h"

#include <gtest/gtest.h>
#include <vector>

namespace HS = GLYNT_HUD_Settings;

namespace
{
// The handler is a plain function without a context argument, so the count has to live outside the
// fixture. It outlasts a test, hence the reset to 0 before use.
s32 s_iSizeChanges = 0;
void CountSizeChange()
{
    ++s_iSizeChanges;
}

// Settings, camera table and screen size are global state. Each test starts with reset settings
// and camera 0 covering the full screen, and TearDown puts the globals back for whatever runs
// next.
class HUDSettings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        HS::Reset();
        Tevra_Camera::ResetTable();
        Tevra_Camera::SetCurrentCamera(0);
        Tevra_Camera::SetViewport(1.0f, 1.0f, 0.0f, 0.0f);
    }
    void TearDown() override
    {
        HS::SetSizeChangedHandler(nullptr);
        HS::Reset();
        // 1024 x 768 is the size of the virtual screen, at which both scales are 1.
        Tevra_Render::SetScreenSize(1024, 768);
        Tevra_Camera::ResetTable();
    }
    // Returns a copy, so a viewport saved before a push keeps its values when the camera's
    // changes.
    static Tevra_Camera::Viewport Viewport() { return Tevra_Camera::GetCurrent().m_xViewport; }
};

// The fields are in the order the brace lists in the tests use: width, height, left, top, as
// fractions of the screen.
void ExpectViewport(const Tevra_Camera::Viewport& rxActual, const Tevra_Camera::Viewport& rxExpected)
{
    EXPECT_FLOAT_EQ(rxActual.fWidth, rxExpected.fWidth);
    EXPECT_FLOAT_EQ(rxActual.fHeight, rxExpected.fHeight);
    EXPECT_FLOAT_EQ(rxActual.fLeft, rxExpected.fLeft);
    EXPECT_FLOAT_EQ(rxActual.fTop, rxExpected.fTop);
}
} // namespace

TEST_F(HUDSettings, TheScaleFollowsTheRenderSizeAndASizeChangeIsAnnouncedOnce)
{
    s_iSizeChanges = 0;
    HS::SetSizeChangedHandler(&CountSizeChange);
    Tevra_Render::SetScreenSize(1280, 1024);
    HS::Update(0.016f);
    EXPECT_FLOAT_EQ(HS::GetScaleX(), 1.25f);
    EXPECT_NEAR(HS::GetScaleY(), 1.3333f, 1e-4f);
    f32 afCorners[4];
    // The rectangle is given as position and size, the corners come back as left, top, right,
    // bottom. The full virtual screen must therefore end exactly at 1280 and 1024.
    HS::ToScreenCorners({0.0f, 0.0f, 1024.0f, 768.0f}, afCorners);
    EXPECT_FLOAT_EQ(afCorners[2], 1280.0f);
    EXPECT_FLOAT_EQ(afCorners[3], 1024.0f);
    HS::Update(0.016f);
    // Two updates have run by now, but only the first saw a new size.
    EXPECT_EQ(s_iSizeChanges, 1) << "an unchanged size does nothing";
    Tevra_Render::SetScreenSize(640, 480);
    HS::Update(0.016f);
    EXPECT_EQ(s_iSizeChanges, 2);
}

TEST_F(HUDSettings, PulseColoursAndSizeClasses)
{
    f32 fLowest = 1.0f, fHighest = 0.0f;
    // 2000 steps of 0.0123 are about 24.6 s of pulse. The checks below need both halves: the pulse
    // stays between 0.4001 and 0.9999, and it comes within about 0.01 of each end.
    for (int i = 0; i < 2000; ++i)
    {
        HS::Update(0.0123f);
        fLowest = std::min(fLowest, HS::GetPulse());
        fHighest = std::max(fHighest, HS::GetPulse());
    }
    EXPECT_GE(fLowest, 0.4001f - 1e-5f);
    EXPECT_LE(fHighest, 0.9999f + 1e-5f);
    EXPECT_LT(fLowest, 0.41f);
    EXPECT_GT(fHighest, 0.99f);

    EXPECT_EQ(HS::FadeColour(0xFFFFFFFF, 0.5f), 0x80FFFFFFu);
    EXPECT_EQ(HS::FadeColour(0x12345678, 1.0f), 0x12345678u);
    // The blend covers alpha as well, so a factor of 1 gives the second colour with its alpha of
    // 0.
    EXPECT_EQ(HS::BlendColours(0xFF102030, 0x00F0E0D0, 0.0f), 0xFF102030u);
    EXPECT_EQ(HS::BlendColours(0xFF102030, 0x00F0E0D0, 1.0f), 0x00F0E0D0u);
    // Whole numbers are capped at 255, since 300 would otherwise wrap to 0x2C. The float form
    // rounds: 254.6 gives FF, 0.4 gives 00 and 10.5 gives 0B. The fourth argument is the alpha in
    // the top byte.
    EXPECT_EQ(HS::PackColour(300u, 1u, 2u, 999u), 0xFFFF0102u);
    EXPECT_EQ(HS::PackColour(254.6f, 0.4f, 10.5f, 128.0f), 0x80FF000Bu);

    EXPECT_FLOAT_EQ(HS::GetUnitSize(2).fX, 38.0f);
    EXPECT_FLOAT_EQ(HS::GetTextFactor(1), 0.95f);
    AssertCapture xAsserts;
    // Class 3 is past the last one; it is reported and still yields a usable size of 48 x 48.
    const GLYNT_HUDPoint xUnit = HS::GetUnitSize(3);
    EXPECT_FLOAT_EQ(xUnit.fX, 48.0f);
    EXPECT_FLOAT_EQ(xUnit.fY, 48.0f);
    EXPECT_TRUE(xAsserts.HasMessage("Invalid screen size."));
}

TEST_F(HUDSettings, TheClippingStackRefusesANinthPushAndAPopWithNothingPushed)
{
    {
        AssertCapture xAsserts;
        EXPECT_FALSE(HS::PopClippingRegion());
        EXPECT_TRUE(xAsserts.HasMessage("Did a Pop without doing a Push first."));
        ExpectViewport(Viewport(), {1.0f, 1.0f, 0.0f, 0.0f});
    }
    std::vector<Tevra_Camera::Viewport> xBefore;
    for (int i = 0; i < 8; ++i)
    {
        xBefore.push_back(Viewport());
        // Each region starts 8 further right and 6 lower, so every level has a viewport that can
        // be told from the others.
        ASSERT_TRUE(HS::PushClippingRegion({8.0f * i, 6.0f * i, 512.0f - 8.0f * i, 384.0f}));
    }
    // The eighth region is 56, 42, 456 x 384. Its bottom at 426 passes the first region's 384, yet
    // the height stays 384 / 768 = 0.5: a pushed region replaces the viewport and is not cut to
    // the one around it.
    ExpectViewport(Viewport(), {(512.0f - 56.0f) / 1024.0f, 0.5f, 56.0f / 1024.0f, 42.0f / 768.0f});
    const Tevra_Camera::Viewport xEighth = Viewport();
    {
        AssertCapture xAsserts;
        // The refused ninth push is still counted. The pop that belongs to it also answers false
        // and leaves the eighth viewport alone, so callers that pair pushes and pops stay in step.
        // Each of the two calls reports once.
        EXPECT_FALSE(HS::PushClippingRegion({0.0f, 0.0f, 100.0f, 100.0f}));
        ExpectViewport(Viewport(), xEighth);
        EXPECT_FALSE(HS::PopClippingRegion());
        ExpectViewport(Viewport(), xEighth);
        EXPECT_EQ(xAsserts.Count(), 2u);
    }
    for (int i = 7; i >= 0; --i)
    {
        ASSERT_TRUE(HS::PopClippingRegion());
        ExpectViewport(Viewport(), xBefore[i]);
    }
    AssertCapture xAsserts;
    EXPECT_FALSE(HS::PopClippingRegion());
    // The arguments are fractions of the screen. A first value of 0 and a third of 1.5 are each
    // refused, and the viewport stays as it was.
    EXPECT_FALSE(HS::SetClippingRegion(0.0f, 1.0f, 0.0f, 0.0f));
    EXPECT_FALSE(HS::SetClippingRegion(0.5f, 0.5f, 1.5f, 0.0f));
    EXPECT_TRUE(xAsserts.HasMessage("Invalid clipping region."));
    ExpectViewport(Viewport(), {1.0f, 1.0f, 0.0f, 0.0f});
}

TEST_F(GameFontFixture, HUDQuadsGetAnOutlineAndTextIsMeasuredInVirtualUnits)
{
    HS::Reset();
    Tevra_Render::SetScreenSize(1280, 1024);
    // No HS::Update runs in this test, so the new screen size has to be taken over here before
    // anything is measured or drawn.
    HS::UpdateScale();
    Tevra_Quad2D xQuad = {};
    HS::SetQuadRect({10.0f, 20.0f, 100.0f, 50.0f}, xQuad);
    xQuad.SetColours(0xFF00FF00, 0xFF00FF00, 0xFF00FF00, 0xFF00FF00);
    xQuad.m_iTexture = Tevra_Quad2D::TEXTURE_NONE;
    HS::DrawQuadOutlined(xQuad, true);
    ASSERT_EQ(m_xQuads.size(), 5u);
    // The four black copies come first, so the coloured quad drawn last covers their middle. The
    // steps are whole screen pixels, not scaled: 10 x 1.25 = 12.5, then 1 to either side.
    const f32 afSteps[4][2] = {{-1.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, -1.0f}, {0.0f, 1.0f}};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(m_xQuads[i].uColour, 0xFF000000u);
        EXPECT_FLOAT_EQ(m_xQuads[i].fLeft, 12.5f + afSteps[i][0]);
        EXPECT_FLOAT_EQ(m_xQuads[i].fTop, 20.0f * 1024.0f / 768.0f + afSteps[i][1]);
    }
    EXPECT_EQ(m_xQuads[4].uColour, 0xFF00FF00u);
    m_xQuads.clear();
    xQuad.SetColours(0, 0, 0, 0);
    HS::DrawQuad(xQuad);
    EXPECT_TRUE(m_xQuads.empty()) << "a quad of colour 0 is not drawn";

    // Glyphs grow by the vertical scale even in width: 20 becomes 26.67 pixels, and dividing by
    // the horizontal scale of 1.25 gives 21.33 virtual units.
    EXPECT_NEAR(HS::GetTextWidth(u"AB", 1.0f), 20.0f * (1024.0f / 768.0f) / 1.25f, 1e-3f);
    EXPECT_EQ(HS::GetTextWidth(nullptr, 1.0f), 0.0f);
    // The answer is the height used, one line of 16 virtual units, and not the height of the
    // rectangle.
    EXPECT_NEAR(HS::DrawTextInRect(u"AB", {0.0f, 0.0f, 500.0f, 100.0f}, 1.0f, 0, 1.0f, 0xFFFFFFFF), 16.0f, 1e-3f);
    EXPECT_EQ(m_xQuads.size(), 2u);
    HS::Reset();
    Tevra_Render::SetScreenSize(1024, 768);
}
