// The standard environment renderer: which passes take which materials (no device), what a frame draws on a
// device that records its calls, and the fixture room drawn on the real OpenGL device and compared with its
// reference picture, and lit by a photon.

#include "EnvironmentTestSupport.h"

#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Core/Tevra_VirtualScreen.h"
#include "Independent/Light/Tevra_Photon.h"
#include "Independent/Rendering/Tevra_Fog.h"
#include "Independent/Rendering/Tevra_Material_System.h"
#include "Independent/World/Tevra_Module_System.h"
#include "Independent/Rendering/Tevra_Render.h"
#include "Independent/Rendering/Tevra_TextureManagement.h"
#include "PC/Window/Tevra_SDL_Window.h"
#include "PC/Rendering/Tevra_GL.h"
#include "PC/Rendering/Tevra_GL_Shaders.h"
#include "PC/Rendering/Tevra_EnvironmentGeometry.h"
#include "PC/Rendering/Tevra_EnvironmentRenderer_Standard.h"
#include "PC/Rendering/Tevra_EnvironmentShading.h"
#include "PC/Rendering/Tevra_Render_States.h"
#include "Support/FogSettingsGuard.h"
#include "Support/PictureCompare.h"
#include "Support/RecordingDevice.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace
{
using Standard = Tevra_EnvironmentRenderer_Standard;
using MS = Tevra_Material_System;
using namespace EnvironmentFixture;

class StandardPasses : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MS::Initialise();
        m_iTexture = 7;
    }
    void TearDown() override { MS::Shutdown(); }

    s32 Make(u32 uFlags, bool bTexture = true, bool bSecondTexture = false)
    {
        const s32 iId = MS::CreateMaterial();
        Tevra_Material* pxMaterial = MS::GetMaterial(iId);
        pxMaterial->m_uFlags = uFlags;
        pxMaterial->m_aiTextureIndex[0] = bTexture ? m_iTexture : -1;
        pxMaterial->m_aiTextureIndex[1] = bSecondTexture ? m_iTexture : -1;
        return iId;
    }

    s32 m_iTexture = -1;
};

// The passes a material's strips are drawn in, as a string of pass initials:
// A ambient, D dynamic lights, B basic textures, R rain/detail, S self-lit, M mirror, W water, + additive, F fog.
std::string Passes(s32 iMaterial)
{
    static const char s_acInitials[] = "ADBRSMW+F";
    std::string xPasses;
    for (u32 u = 0; u < Standard::NUM_PASSES; ++u)
        if (Standard::PassTakes(static_cast<Standard::ePass>(u), iMaterial))
            xPasses += s_acInitials[u];
    return xPasses;
}
} // namespace

TEST_F(StandardPasses, EachMaterialIsDrawnInThePassesItsFlagsName)
{
    struct Case
    {
        const char* pcName;
        u32 uFlags;
        bool bTexture;
        const char* pcPasses;
    };
    const Case axCases[] = {
        {"plain textured", 0, true, "ADBF"},
        {"untextured", 0, false, "ADF"},
        {"flowing water", MS::FLAG_FLOWING_WATER, true, "WF"},
        {"additive", MS::FLAG_ADDITIVE, true, "+F"},
        {"detail map", MS::FLAG_DETAIL_MAP, true, "ADRF"},
        {"rain splashes", MS::FLAG_RAIN_SPLASHES, true, "ADBRF"},
        {"self-lit and reflective", MS::FLAG_SELF_ILLUMINATED | MS::FLAG_REFLECTIVE, true, "ADBSMF"},
        {"self-lit without a texture", MS::FLAG_SELF_ILLUMINATED, false, "ADF"},
        {"kept out of the environment", MS::FLAG_NOT_IN_ENVIRONMENT | MS::FLAG_REFLECTIVE, true, ""},
    };
    for (const Case& rxCase : axCases)
        EXPECT_EQ(Passes(Make(rxCase.uFlags, rxCase.bTexture)), rxCase.pcPasses) << rxCase.pcName;
    EXPECT_EQ(Passes(-1), "ADF");
}

TEST_F(StandardPasses, AnAlphaMaterialCutsOutWithItsTexturesAlphaAndBlendsOnlyWhenTheTextureHasOne)
{
    MS::Shutdown();
    Tevra_TextureManagement::Initialise();
    MS::Initialise();
    m_iTexture = Tevra_TextureManagement::RequestTexture("cut", 3);
    const s32 iAlpha = Make(MS::FLAG_ALPHA);
    Standard::AmbientState xState = Standard::GetAmbientState(iAlpha);
    EXPECT_EQ(xState.m_iTexture, m_iTexture);
    EXPECT_EQ(xState.m_iStagePreset, 13);
    EXPECT_EQ(xState.m_iBlend, 0);
    EXPECT_TRUE(xState.m_bAlphaTest);
    EXPECT_EQ(xState.m_iAlphaReference, 128);

    Tevra_TextureManagement::SetTextureFlags(m_iTexture, 0x8);
    xState = Standard::GetAmbientState(iAlpha);
    EXPECT_EQ(xState.m_iBlend, 1);
    EXPECT_EQ(xState.m_iAlphaReference, 10);

    // Any other material: the pre-lit colour alone.
    xState = Standard::GetAmbientState(Make(0));
    EXPECT_EQ(xState.m_iTexture, -1);
    EXPECT_EQ(xState.m_iStagePreset, 0);
    EXPECT_FALSE(xState.m_bAlphaTest);
    MS::Shutdown();
    Tevra_TextureManagement::Shutdown();
    MS::Initialise();
}

namespace
{
class StandardFrame : public EnvironmentTest
{
protected:
    void SetUp() override
    {
        EnvironmentTest::SetUp();
        ASSERT_TRUE(Tevra_Direct3D::CreateDeviceOn(&m_xDevice));
        Tevra_Fog::Initialise();
        ASSERT_TRUE(LoadFixture(false));
        PlaceCamera();
    }
    void TearDown() override
    {
        Tevra_Fog::SetFogEnabled(false);
        Standard::FreeLevelData();
        Tevra_Direct3D::ReleaseDevice();
        EnvironmentTest::TearDown();
    }

    RecordingDevice m_xDevice;
};
} // namespace

TEST_F(StandardFrame, AFrameDrawsEachVisibleStripInItsPassesAndLeavesTheDefaultStates)
{
    Tevra_Fog::SetFogEnabled(false);
    Standard::Render();
    // Six strips in the camera's module; the far floor's module is not seen.
    EXPECT_EQ(Standard::GetStripsDrawn(Standard::PASS_AMBIENT), 4u); // all but the water and the glow
    EXPECT_EQ(Standard::GetStripsDrawn(Standard::PASS_DYNAMIC_LIGHTS), 0u);
    EXPECT_EQ(Standard::GetStripsDrawn(Standard::PASS_BASIC_TEXTURES), 4u);
    EXPECT_EQ(Standard::GetStripsDrawn(Standard::PASS_SELF_ILLUMINATING), 1u);
    EXPECT_EQ(Standard::GetStripsDrawn(Standard::PASS_REFLECTIVE), 1u);
    EXPECT_EQ(Standard::GetStripsDrawn(Standard::PASS_FLOWING_WATER), 1u);
    EXPECT_EQ(Standard::GetStripsDrawn(Standard::PASS_ADDITIVE), 1u);
    EXPECT_EQ(Standard::GetStripsDrawn(Standard::PASS_FOG), 0u); // no fog pass with fog off

    const Tevra_Render_States& rxStates = Tevra_Render_States::Get();
    EXPECT_EQ(Tevra_Direct3D_Shaders::GetCurrentPixelShader(), Tevra_Direct3D_Shaders::PIXEL_SHADER_CURRENT_NONE);
    EXPECT_EQ(rxStates.GetBlendMode(), 0);
    EXPECT_TRUE(rxStates.GetZWriteEnable());
    EXPECT_EQ(rxStates.GetZFunc(), 0);

    Tevra_Fog::SetFogEnabled(true);
    Standard::Render();
    EXPECT_EQ(Standard::GetStripsDrawn(Standard::PASS_FOG), 6u);

    // From the far module only its floor is drawn.
    Tevra_Camera::SetPosition(Tevra_Vector_3(15.0f, -0.5f, 5.0f));
    Tevra_Module_System::UpdateModuleIndex(nullptr, nullptr);
    Standard::Render();
    EXPECT_EQ(Standard::GetStripsDrawn(Standard::PASS_AMBIENT), 1u);
    EXPECT_EQ(Standard::GetStripsDrawn(Standard::PASS_FLOWING_WATER), 0u);
}

// A strip whose box lies wholly outside the view is drawn in no pass: looking straight up from inside the room,
// whose walls reach only 2.5 m above the eye, shows none of it.
TEST_F(StandardFrame, StripsOutsideTheViewAreDrawnInNoPass)
{
    Tevra_Fog::SetFogEnabled(true);
    // Looking straight up (world y points down): forward along -y, the view's up along +z.
    Tevra_Camera::SetOrientation(Tevra_Matrix(1.0f, 0.0f, 0.0f, 0.0f, 0.0f, -1.0f, 0.0f, 1.0f, 0.0f));
    Standard::Render();
    for (u32 uPass = 0; uPass < Standard::NUM_PASSES; ++uPass)
        EXPECT_EQ(Standard::GetStripsDrawn(static_cast<Standard::ePass>(uPass)), 0u) << uPass;
    EXPECT_EQ(m_xDevice.Count("DrawIndexedPrimitive"), 0u);
}

// ---------------------------------------------------------------------------------------------------------------
// The picture: the room on the real device at 160 x 120, fog on, water frozen at its start.
// ---------------------------------------------------------------------------------------------------------------
namespace
{
class StandardPicture : public EnvironmentTest
{
protected:
    static constexpr s32 WIDTH = 160;
    static constexpr s32 HEIGHT = 120;

    void SetUp() override
    {
        Tevra_VirtualScreen::Set(WIDTH, HEIGHT);
        ASSERT_TRUE(Tevra_Windows::CreateMainWindow(false));
        ASSERT_TRUE(Tevra_Direct3D::CreateDevice()) << Tevra_Direct3D::GetCreateFailure();
        EnvironmentTest::SetUp();
        Tevra_Fog::Initialise();
    }
    void TearDown() override
    {
        Tevra_Fog::SetFogEnabled(false);
        Standard::FreeLevelData();
        EnvironmentTest::TearDown();
        Tevra_Direct3D::ReleaseDevice();
        Tevra_Windows::DestroyMainWindow();
        Tevra_VirtualScreen::Set(Tevra_VirtualScreen::DEFAULT_WIDTH, Tevra_VirtualScreen::DEFAULT_HEIGHT);
    }

    // The fixture with the grille cut out rather than blended, without fog, the photons started and the camera placed.
    void LoadWithCutOutGrille()
    {
        ASSERT_TRUE(LoadFixture(false));
        const s32 iGrille = Tevra_EnvironmentGeometry::Standard().GetStrip(2).m_iMaterial;
        const s32 iGrilleTexture = MS::GetTextureIndex(iGrille, 0);
        ASSERT_NE(iGrilleTexture, -1);
        Tevra_TextureManagement::SetTextureFlags(iGrilleTexture,
                                                 Tevra_TextureManagement::GetTextureFlags(iGrilleTexture) & ~0x8u);
        Tevra_Fog::SetFogEnabled(false);
        Tevra_Photon::Initialise();
        PlaceCamera();
    }

    // A dynamic photon at (fX, fY, fZ) reaching fRange, of the colour given.
    static Tevra_Photon* PlacePhoton(f32 fX, f32 fY, f32 fZ, f32 fRange, f32 fRed, f32 fGreen, f32 fBlue)
    {
        Tevra_Photon* pxPhoton = Tevra_Photon::CreateDynamicPhoton();
        if (!pxPhoton)
            return nullptr;
        pxPhoton->m_xPos = {fX, fY, fZ};
        pxPhoton->m_fRange = fRange;
        pxPhoton->m_fRed = fRed;
        pxPhoton->m_fGreen = fGreen;
        pxPhoton->m_fBlue = fBlue;
        return pxPhoton;
    }

    // The level drawn over a cleared back buffer, as the back buffer holds it.
    static Picture DrawLevel()
    {
        Tevra_Render::BeginFrame();
        Tevra_Direct3D::D3DDevice->Clear(true, true, false, 0xFF000000u, 1.0f, 0);
        Standard::Render();
        const Picture xPicture = PictureCompare::ReadBackBuffer();
        Tevra_Render::EndFrame();
        return xPicture;
    }

    FogSettingsGuard m_xFog;
};
} // namespace

TEST_F(StandardPicture, TheFixtureRoomMatchesItsReference)
{
    ASSERT_TRUE(LoadFixture(false));
    Tevra_Fog::SetFogColour(0.55f, 0.6f, 0.7f);
    Tevra_Fog::SetFogStart(4.0f);
    Tevra_Fog::SetFogEnd(14.0f);
    Tevra_Fog::SetFogMaximum(0.6f);
    Tevra_Fog::SetFogEnabled(true);
    PlaceCamera();

    Tevra_Render::BeginFrame();
    Tevra_Direct3D::D3DDevice->Clear(true, true, false, 0xFF000000u, 1.0f, 0);
    Standard::Render();
    const Picture xPicture = PictureCompare::ReadBackBuffer();
    Tevra_Render::EndFrame();
    EXPECT_EQ(Standard::GetStripsDrawn(Standard::PASS_FOG), 6u);
    EXPECT_TRUE(PictureCompare::MatchesReference(xPicture, "PC/Rendering/Pictures/environment_standard.png"));
}

// With the grille cut out rather than blended, nothing in the room blends over the strips drawn before it: the
// floor, the two-textured wall and the pillar are drawn lit and textured in one pass, and look as their ambient and
// base-texture passes drew them (the reference was drawn in two), within a level or two of the colour's rounding.
TEST_F(StandardPicture, StripsDrawnLitAndTexturedInOnePassLookAsInTwo)
{
    ASSERT_TRUE(LoadFixture(false));
    const s32 iGrille = Tevra_EnvironmentGeometry::Standard().GetStrip(2).m_iMaterial; // the third surface
    const s32 iGrilleTexture = MS::GetTextureIndex(iGrille, 0);
    ASSERT_NE(iGrilleTexture, -1);
    Tevra_TextureManagement::SetTextureFlags(iGrilleTexture,
                                             Tevra_TextureManagement::GetTextureFlags(iGrilleTexture) & ~0x8u);
    ASSERT_EQ(Standard::GetAmbientState(iGrille).m_iBlend, 0);
    Tevra_Fog::SetFogEnabled(false);
    PlaceCamera();

    Tevra_Render::BeginFrame();
    Tevra_Direct3D::D3DDevice->Clear(true, true, false, 0xFF000000u, 1.0f, 0);
    const u32 uDrawsBefore = Tevra_Direct3D::D3DDevice->GetCounters().uDrawCalls;
    Standard::Render();
    const u32 uDraws = Tevra_Direct3D::D3DDevice->GetCounters().uDrawCalls - uDrawsBefore;
    const Picture xPicture = PictureCompare::ReadBackBuffer();
    Tevra_Render::EndFrame();
    // Ambient: floor, wall, grille, pillar; base textures: the grille alone; then the pillar's self-lit and
    // mirror passes, the water and the glow.
    EXPECT_EQ(uDraws, 9u);
    EXPECT_EQ(Standard::GetStripsDrawn(Standard::PASS_BASIC_TEXTURES), 4u);
    EXPECT_TRUE(
        PictureCompare::MatchesReference(xPicture, "PC/Rendering/Pictures/environment_standard_cut_out.png"));
}

TEST_F(StandardPicture, ThePillarReflectsTheSkyAboveAndTheGroundBelow)
{
    ASSERT_TRUE(LoadFixture(false, true));
    EnvironmentFixture::PlaceCameraBeforePillar();
    Tevra_Render::BeginFrame();
    Tevra_Direct3D::D3DDevice->Clear(true, true, false, 0xFF000000u, 1.0f, 0);
    Standard::Render();
    const Picture xPicture = PictureCompare::ReadBackBuffer();
    Tevra_Render::EndFrame();
    // The upper part of the mirror shows the map's sky, the lower its ground: the lit face itself is near white,
    // so the reflection tints it.
    EXPECT_GT(EnvironmentFixture::SkyOverGround(xPicture, 0.1f, 0.3f),
              EnvironmentFixture::SkyOverGround(xPicture, 0.7f, 0.9f) + 5);
}

// A photon near the floor lights a patch of it; its draws are cut to the screen rectangle its range reaches, and
// the patch lies wholly inside, clear of the rectangle's edge. A photon behind the eye lights nothing on the screen; one around the eye
// keeps the whole viewport.
TEST_F(StandardPicture, APhotonsLightIsDrawnOnlyInsideTheRectangleItsRangeReaches)
{
    ASSERT_TRUE(LoadFixture(false));
    Tevra_Fog::SetFogEnabled(false);
    Tevra_Photon::Initialise();
    PlaceCamera();
    const auto Draw = [] {
        Tevra_Render::BeginFrame();
        Tevra_Direct3D::D3DDevice->Clear(true, true, false, 0xFF000000u, 1.0f, 0);
        Standard::Render();
        Picture xPicture = PictureCompare::ReadBackBuffer();
        Tevra_Render::EndFrame();
        return xPicture;
    };
    const Picture xDark = Draw();

    Tevra_Photon* pxPhoton = Tevra_Photon::CreateDynamicPhoton();
    ASSERT_NE(pxPhoton, nullptr);
    pxPhoton->m_xPos = {5.0f, 1.4f, 7.0f};
    pxPhoton->m_fRange = 1.2f;
    pxPhoton->m_fRed = 1.0f;
    pxPhoton->m_fGreen = 0.8f;
    const Picture xLit = Draw();
    // Only the strips within its reach take its light: the floor and the grille, not the back wall or the pillar.
    EXPECT_EQ(Standard::GetStripsDrawn(Standard::PASS_DYNAMIC_LIGHTS), 2u);

    u32 auRectangle[4] = {};
    ASSERT_TRUE(Tevra_EnvironmentShading::FindLightRectangle(*pxPhoton, auRectangle));
    EXPECT_LT((auRectangle[2] - auRectangle[0]) * (auRectangle[3] - auRectangle[1]), WIDTH * HEIGHT / 4u);
    EXPECT_GT(auRectangle[0], 0u); // wholly inside the view
    EXPECT_GT(auRectangle[1], 0u);
    EXPECT_LT(auRectangle[2], static_cast<u32>(WIDTH));
    EXPECT_LT(auRectangle[3], static_cast<u32>(HEIGHT));
    u32 uLit = 0;
    u32 uAtOrPastTheEdge = 0;
    for (u32 uY = 0; uY < HEIGHT; ++uY)
        for (u32 uX = 0; uX < WIDTH; ++uX)
        {
            const u32 uAt = (uY * WIDTH + uX) * 4;
            bool bChanged = false;
            for (u32 uChannel = 0; uChannel < 3; ++uChannel)
                bChanged = bChanged || std::abs(xLit.xRGBA[uAt + uChannel] - xDark.xRGBA[uAt + uChannel]) > 12;
            if (!bChanged)
                continue;
            ++uLit;
            // The light fades out inside its box (the attenuation maps' rims keep under 2 % of it, a few levels
            // here): a rectangle cut too small would show the lit patch ending at the rectangle's edge.
            if (uX <= auRectangle[0] || uX + 1 >= auRectangle[2] || uY <= auRectangle[1] || uY + 1 >= auRectangle[3])
                ++uAtOrPastTheEdge;
        }
    EXPECT_GT(uLit, 50u);
    EXPECT_EQ(uAtOrPastTheEdge, 0u);

    pxPhoton->m_xPos = {5.0f, -0.5f, -4.0f}; // behind the eye
    pxPhoton->m_fRange = 1.0f;
    EXPECT_FALSE(Tevra_EnvironmentShading::FindLightRectangle(*pxPhoton, auRectangle));
    pxPhoton->m_xPos = {5.0f, -0.5f, 0.5f}; // around it
    ASSERT_TRUE(Tevra_EnvironmentShading::FindLightRectangle(*pxPhoton, auRectangle));
    EXPECT_EQ(auRectangle[0], 0u);
    EXPECT_EQ(auRectangle[1], 0u);
    EXPECT_EQ(auRectangle[2], static_cast<u32>(WIDTH));
    EXPECT_EQ(auRectangle[3], static_cast<u32>(HEIGHT));
    Tevra_Photon::Shutdown();
}

// A photon whose screen rectangle holds a strip's adds its light as the ambient pass draws the strip, with the
// grille cut out rather than blended (as above): a wide photon around the room is added to the floor, the wall and
// the pillar, which stay a single lit and textured draw each; the dynamic-light pass still draws it on the grille
// (an alpha material), and on it a small photon, whose rectangle holds no strip's; the floor takes the small one's
// light inside its rectangle as the ambient pass draws it (see below). The picture is the one the dynamic-light pass
// drew for every strip (the reference was drawn so), within the colour's rounding.
TEST_F(StandardPicture, APhotonWhoseRectangleHoldsAStripsIsAddedAsTheAmbientPassDrawsIt)
{
    LoadWithCutOutGrille();
    ASSERT_FALSE(HasFatalFailure());
    // The wide one's box holds the eye: its rectangle is the whole view.
    ASSERT_NE(PlacePhoton(4.0f, 2.0f, 5.0f, 7.0f, 0.5f, 0.6f, 0.9f), nullptr);
    ASSERT_NE(PlacePhoton(5.0f, 1.4f, 7.0f, 1.2f, 1.0f, 0.8f, 0.0f), nullptr);

    const Picture xPicture = DrawLevel();
    // The wide photon and the small one on the grille; the floor takes the small one inside its rectangle as the
    // ambient pass draws it (six without the folding and the cut).
    EXPECT_EQ(Standard::GetStripsDrawn(Standard::PASS_DYNAMIC_LIGHTS), 2u);
    EXPECT_TRUE(PictureCompare::MatchesReference(xPicture, "PC/Rendering/Pictures/environment_standard_photons.png"));
    Tevra_Photon::Shutdown();
}

// Two small photons whose rectangles cut the floor's and meet: the floor is drawn in parts, each with the lights
// whose rectangles hold it, and the picture is the one the dynamic-light pass draws (the reference was drawn by it).
TEST_F(StandardPicture, TwoPhotonsWhoseRectanglesCutAStripsAreAddedInsideTheirRectanglesAsTheAmbientPassDrawsIt)
{
    LoadWithCutOutGrille();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NE(PlacePhoton(4.6f, 1.4f, 7.0f, 1.5f, 1.0f, 0.3f, 0.1f), nullptr);
    ASSERT_NE(PlacePhoton(5.8f, 1.4f, 7.0f, 1.5f, 0.1f, 0.3f, 1.0f), nullptr);

    const Picture xPicture = DrawLevel();
    // The floor takes both photons' light as the ambient pass draws it; the dynamic-light pass adds the light that
    // falls on a strip that keeps the passes (three strips without the cut).
    EXPECT_EQ(Standard::GetStripsDrawn(Standard::PASS_DYNAMIC_LIGHTS), 1u);
    EXPECT_TRUE(
        PictureCompare::MatchesReference(xPicture, "PC/Rendering/Pictures/environment_standard_cut_photons.png"));
    Tevra_Photon::Shutdown();
}
