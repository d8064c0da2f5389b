// The high-end environment renderer: the shaded strips each material gives (fog variants, per-pixel specular,
// the depth pass), what a frame draws on a device that records its calls, and the fixture room drawn on the real
// OpenGL device and compared with its reference picture.

#include "EnvironmentTestSupport.h"

#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Core/Tevra_Vector_2.h"
#include "Independent/Core/Tevra_VirtualScreen.h"
#include "Independent/Light/Tevra_Photon.h"
#include "Independent/Rendering/Tevra_Fog.h"
#include "Independent/World/Tevra_Module_System.h"
#include "Independent/Rendering/Tevra_Render.h"
#include "PC/Window/Tevra_SDL_Window.h"
#include "PC/Rendering/Tevra_GL.h"
#include "PC/Rendering/Tevra_GL_Shaders.h"
#include "PC/Rendering/Tevra_EnvironmentRenderer.h"
#include "PC/Rendering/Tevra_EnvironmentRenderer_HighEnd.h"
#include "PC/Rendering/Tevra_Render_States.h"
#include "Support/FogSettingsGuard.h"
#include "Support/PictureCompare.h"
#include "Support/RecordingDevice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using HighEnd = Tevra_EnvironmentRenderer_HighEnd;

// A pass's shaded strips as "strip:type" in array order.
std::string PassTypes(u32 uPass)
{
    std::string xText;
    for (u32 u = 0; u < HighEnd::GetShadedStripCount(uPass); ++u)
    {
        const HighEnd::ShadedStrip& rxShaded = HighEnd::GetShadedStrip(uPass, u);
        if (!xText.empty())
            xText += ' ';
        xText.append(std::to_string(rxShaded.m_uStrip)).append(":").append(std::to_string(rxShaded.m_uShaderType));
    }
    return xText;
}

class HighEndTest : public EnvironmentTest
{
protected:
    void SetUp() override
    {
        EnvironmentTest::SetUp();
        ASSERT_TRUE(Tevra_Direct3D::CreateDeviceOn(&m_xDevice));
        Tevra_Fog::Initialise();
        Tevra_Photon::Initialise();
        HighEnd::Initialise();
        ASSERT_TRUE(LoadFixture(true));
        EnvironmentFixture::PlaceCamera();
    }
    void TearDown() override
    {
        Tevra_Fog::SetFogEnabled(false);
        Tevra_Fog::SetUseFogGraph(false);
        HighEnd::SetZPass(false);
        HighEnd::SetPerPixelSpecular(true);
        HighEnd::FreeLevelData();
        Tevra_Photon::Shutdown();
        Tevra_Fog::Shutdown();
        Tevra_Direct3D::ReleaseDevice();
        EnvironmentTest::TearDown();
    }

    RecordingDevice m_xDevice;
};
} // namespace

// Strips: 0 floor, 1 wall (two textures, one specular map), 2 grille (alpha), 3 water, 4 glow (additive),
// 5 pillar (reflective; two specular maps, one texture), 6 the far floor.
TEST_F(HighEndTest, StripsTakeTheTypeOfTheirGroupForTheFogInUse)
{
    struct Case
    {
        const char* pcName;
        bool bFog;
        bool bCurve;
        bool bSpecular;
        const char* apcPasses[HighEnd::NUM_PASSES];
    };
    const Case axCases[] = {
        {"fog off", false, false, true,
         {"", "0:3 6:3 5:9 1:12", "0:18 5:18 6:18 1:21", "5:24", "3:27", "4:30", "2:3", "2:18"}},
        {"linear fog", true, false, true,
         {"", "0:4 6:4 5:10 1:13", "0:19 5:19 6:19 1:22", "5:25", "3:28", "4:31", "2:4", "2:19"}},
        {"fog curve", true, true, true,
         {"", "0:5 6:5 5:11 1:14", "0:20 5:20 6:20 1:23", "5:26", "3:29", "4:32", "2:5", "2:20"}},
        {"no per-pixel specular", false, false, false,
         {"", "0:3 5:3 6:3 1:6", "0:18 5:18 6:18 1:21", "5:24", "3:27", "4:30", "2:3", "2:18"}},
    };
    for (const Case& rxCase : axCases)
    {
        Tevra_Fog::SetFogEnabled(rxCase.bFog);
        Tevra_Fog::SetUseFogGraph(rxCase.bCurve);
        Tevra_Fog::SetFogGraphPoint(Tevra_Vector_2(0.4f, 0.3f));
        HighEnd::SetPerPixelSpecular(rxCase.bSpecular);
        HighEnd::BuildShadedStrips();
        for (u32 uPass = 0; uPass < HighEnd::NUM_PASSES; ++uPass)
            EXPECT_EQ(PassTypes(uPass), rxCase.apcPasses[uPass]) << rxCase.pcName << ", pass " << uPass;
    }

    // The depth pass: alpha-tested strips with type 2, the others type 1, in strip order.
    HighEnd::SetZPass(true);
    EXPECT_EQ(PassTypes(HighEnd::PASS_DEPTH), "0:1 1:1 2:2 5:1 6:1");
}

TEST_F(HighEndTest, OnlyModulesWithPhotonsDrawTheDynamicPassesAndEveryPassEndsInTheDefaultStates)
{
    ASSERT_TRUE(HighEnd::Render());
    EXPECT_EQ(HighEnd::GetStripsDrawn(HighEnd::PASS_AMBIENT), 3u); // the far floor's module is not seen
    EXPECT_EQ(HighEnd::GetStripsDrawn(HighEnd::PASS_AMBIENT_ALPHA), 1u);
    EXPECT_EQ(HighEnd::GetStripsDrawn(HighEnd::PASS_REFLECTIVE), 1u);
    EXPECT_EQ(HighEnd::GetStripsDrawn(HighEnd::PASS_FLOWING_WATER), 1u);
    EXPECT_EQ(HighEnd::GetStripsDrawn(HighEnd::PASS_ADDITIVE_ALPHA), 1u);
    EXPECT_EQ(HighEnd::GetStripsDrawn(HighEnd::PASS_DYNAMIC), 0u);
    EXPECT_EQ(HighEnd::GetStripsDrawn(HighEnd::PASS_DYNAMIC_ALPHA), 0u);
    EXPECT_EQ(HighEnd::GetStripsDrawn(HighEnd::PASS_DEPTH), 0u);

    // Two photons in the room: each draws the strips of its module within its reach once: the floor for both, the
    // pillar (x 0.5) for the one at x 3 only, and the grille for both; the back wall (z 9.5) lies past them.
    for (f32 fX : {3.0f, 7.0f})
    {
        Tevra_Photon* pxPhoton = Tevra_Photon::CreateDynamicPhoton();
        ASSERT_NE(pxPhoton, nullptr);
        pxPhoton->m_xPos = Tevra_Vector_3(fX, 0.0f, 5.0f);
        pxPhoton->m_fRange = 4.0f;
        pxPhoton->m_fRed = pxPhoton->m_fGreen = pxPhoton->m_fBlue = 1.0f;
        pxPhoton->m_uFlags |= Tevra_Photon::FLAG_ACTIVE;
    }
    HighEnd::SetZPass(true);
    ASSERT_TRUE(HighEnd::Render());
    EXPECT_EQ(HighEnd::GetStripsDrawn(HighEnd::PASS_DYNAMIC), 3u);
    EXPECT_EQ(HighEnd::GetStripsDrawn(HighEnd::PASS_DYNAMIC_ALPHA), 2u);
    EXPECT_EQ(HighEnd::GetStripsDrawn(HighEnd::PASS_DEPTH), 4u);

    const Tevra_Render_States& rxStates = Tevra_Render_States::Get();
    EXPECT_EQ(Tevra_Direct3D_Shaders::GetCurrentPixelShader(), Tevra_Direct3D_Shaders::PIXEL_SHADER_CURRENT_NONE);
    EXPECT_EQ(rxStates.GetBlendMode(), 0);
    EXPECT_TRUE(rxStates.GetZWriteEnable());
    EXPECT_EQ(m_xDevice.Count("SetColourWriteEnable 0"), m_xDevice.Count("SetColourWriteEnable 1"));
}

TEST_F(HighEndTest, TheEntryDrawsThroughTheRendererHighEndRenderingSelects)
{
    Tevra_EnvironmentRenderer::Initialise();
    ASSERT_TRUE(Tevra_Render::IsHighEndEnvironment());
    EXPECT_TRUE(Tevra_Module_System::RenderEnvironment());
    EXPECT_EQ(HighEnd::GetStripsDrawn(HighEnd::PASS_AMBIENT), 3u);
    Tevra_EnvironmentRenderer::Shutdown();
    EXPECT_FALSE(Tevra_Module_System::RenderEnvironment());
}

// ---------------------------------------------------------------------------------------------------------------
// The picture: the room on the real device at 160 x 120 with a warm light near the grille and fog.
// ---------------------------------------------------------------------------------------------------------------
namespace
{
class HighEndPicture : public EnvironmentTest
{
protected:
    void SetUp() override
    {
        Tevra_VirtualScreen::Set(160, 120);
        ASSERT_TRUE(Tevra_Windows::CreateMainWindow(false));
        ASSERT_TRUE(Tevra_Direct3D::CreateDevice()) << Tevra_Direct3D::GetCreateFailure();
        EnvironmentTest::SetUp();
        Tevra_Fog::Initialise();
        Tevra_Photon::Initialise();
        HighEnd::Initialise();
    }
    void TearDown() override
    {
        Tevra_Fog::SetFogEnabled(false);
        HighEnd::FreeLevelData();
        Tevra_Photon::Shutdown();
        Tevra_Fog::Shutdown();
        EnvironmentTest::TearDown();
        Tevra_Direct3D::ReleaseDevice();
        Tevra_Windows::DestroyMainWindow();
        Tevra_VirtualScreen::Set(Tevra_VirtualScreen::DEFAULT_WIDTH, Tevra_VirtualScreen::DEFAULT_HEIGHT);
    }

    FogSettingsGuard m_xFog;
};
} // namespace

TEST_F(HighEndPicture, TheFixtureRoomMatchesItsReference)
{
    ASSERT_TRUE(LoadFixture(true));
    Tevra_Fog::SetFogColour(0.55f, 0.6f, 0.7f);
    Tevra_Fog::SetFogStart(4.0f);
    Tevra_Fog::SetFogEnd(14.0f);
    Tevra_Fog::SetFogMaximum(0.6f);
    Tevra_Fog::SetFogEnabled(true);
    Tevra_Photon* pxPhoton = Tevra_Photon::CreateDynamicPhoton();
    ASSERT_NE(pxPhoton, nullptr);
    pxPhoton->m_xPos = Tevra_Vector_3(2.5f, 1.0f, 5.5f);
    pxPhoton->m_fRange = 3.0f;
    pxPhoton->m_fRed = 1.0f;
    pxPhoton->m_fGreen = 0.6f;
    pxPhoton->m_fBlue = 0.2f;
    pxPhoton->m_uFlags |= Tevra_Photon::FLAG_ACTIVE;
    EnvironmentFixture::PlaceCamera();

    Tevra_Render::BeginFrame();
    Tevra_Direct3D::D3DDevice->Clear(true, true, false, 0xFF000000u, 1.0f, 0);
    ASSERT_TRUE(HighEnd::Render());
    const Picture xPicture = PictureCompare::ReadBackBuffer();
    Tevra_Render::EndFrame();
    EXPECT_GT(HighEnd::GetStripsDrawn(HighEnd::PASS_DYNAMIC), 0u);
    EXPECT_TRUE(PictureCompare::MatchesReference(xPicture, "PC/Rendering/Pictures/environment_highend.png"));
}

TEST_F(HighEndPicture, ThePillarReflectsTheSkyAboveAndTheGroundBelow)
{
    ASSERT_TRUE(LoadFixture(true, true));
    EnvironmentFixture::PlaceCameraBeforePillar();
    Tevra_Render::BeginFrame();
    Tevra_Direct3D::D3DDevice->Clear(true, true, false, 0xFF000000u, 1.0f, 0);
    ASSERT_TRUE(HighEnd::Render());
    const Picture xPicture = PictureCompare::ReadBackBuffer();
    Tevra_Render::EndFrame();
    EXPECT_GT(HighEnd::GetStripsDrawn(HighEnd::PASS_REFLECTIVE), 0u);
    // The upper part of the mirror shows the map's sky, the lower its ground: the lit face itself is near white,
    // so the reflection tints it.
    EXPECT_GT(EnvironmentFixture::SkyOverGround(xPicture, 0.1f, 0.3f),
              EnvironmentFixture::SkyOverGround(xPicture, 0.7f, 0.9f) + 5);
}
