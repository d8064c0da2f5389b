// Beams on the real OpenGL device (SDL's offscreen driver on llvmpipe) at 160 x 120: the demo's beam tile file
// loaded by the beam system's start-up, a tracer crossing the view, one pointing straight away from the camera
// (two squares), and one hidden from this camera. Read back and compared with its reference picture.

#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Core/Tevra_HashName.h"
#include "Independent/Core/Tevra_VirtualScreen.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"
#include "Independent/Rendering/Tevra_Material_System.h"
#include "Independent/Rendering/Tevra_Quad2D.h"
#include "Independent/Rendering/Tevra_Render.h"
#include "Independent/Rendering/Tevra_TextureManagement.h"
#include "Independent/Rendering/Tevra_TiledTextureManagement.h"
#include "Independent/SpecialFX/Tevra_Beam.h"
#include "Independent/SpecialFX/Tevra_BeamTemplate.h"
#include "Independent/SpecialFX/Tevra_Beam_System.h"
#include "PC/Window/Tevra_SDL_Window.h"
#include "PC/Rendering/Tevra_GL.h"
#include "Support/PictureCompare.h"
#include "Support/PictureDevice.h"
#include "Support/TempCurrentDirectory.h"
#include "tools/ContentWriter/GLYNT_EffectsContent.h"

#include <gtest/gtest.h>

namespace
{
constexpr s32 WIDTH = 160;
constexpr s32 HEIGHT = 120;

class Tevra_Platform_Beam_PictureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed ASSERT inside Open would only return from Open; the wrapper makes SetUp stop as
        // well, and the test body is then skipped.
        ASSERT_NO_FATAL_FAILURE(PictureDevice::Open(WIDTH, HEIGHT));
        Tevra_Camera::ResetTable();
        Tevra_Camera::SetCurrentCamera(0);
        Tevra_Camera::ResetCurrentCamera();
        Tevra_FileAccess::Initialise();
        Tevra_Material_System::Initialise();
        Tevra_TextureManagement::Initialise();
        Tevra_TiledTextureManagement::Initialise();
        ASSERT_TRUE(GLYNT_HUDContent::WriteFiles(m_xFolder.Path().string(), GLYNT_EffectsContent::MakeFiles()));
    }
    void TearDown() override
    {
        // TearDown runs even after a failed ASSERT, so this can be reached with the beam system
        // never started. Beams use tiles and tiles use textures, so the users go first.
        Tevra_Beam_System::Shutdown();
        Tevra_TiledTextureManagement::ReleaseAllTiles();
        Tevra_TextureManagement::Shutdown();
        Tevra_Material_System::Shutdown();
        Tevra_FileAccess::Shutdown();
        PictureDevice::Close();
    }

    // Made before SetUp and destroyed after TearDown, so the content files outlast the systems
    // that read them.
    TempCurrentDirectory m_xFolder;
};
} // namespace

TEST_F(Tevra_Platform_Beam_PictureTest, TracersMatchTheirReference)
{
    Tevra_Beam_System::Initialise();
    ASSERT_GE(Tevra_Beam_System::GetBeamTexture(), 0);
    Tevra_BeamTemplate axTemplates[2];
    for (u32 u = 0; u < 2; ++u)
    {
        Tevra_BeamTemplate& rxTemplate = axTemplates[u];
        // Full-life and end-of-life values are equal here and in the colours below, so these do
        // not vary with a beam's age.
        rxTemplate.m_fWidthFullLife = rxTemplate.m_fWidthEndOfLife = 0.12f;
        rxTemplate.m_fStartSpeed = rxTemplate.m_fEndSpeed = 100.0f;
        rxTemplate.m_fFadeRate = 1.0f;
        rxTemplate.m_uTileKey = Tevra_HashName(u == 0 ? "tracer_bright" : "tracer_faint");
        // Only the fourth component differs from start to end, 0.2 against 0.9, so a beam drawn
        // with its ends swapped would look different.
        const f32 afStart[4] = {0.8f, 0.8f, 0.3f, 0.2f};
        const f32 afEnd[4] = {0.8f, 0.8f, 0.3f, 0.9f};
        for (u32 c = 0; c < 4; ++c)
        {
            rxTemplate.m_afStartColourFullLife[c] = rxTemplate.m_afStartColourEndOfLife[c] = afStart[c];
            rxTemplate.m_afEndColourFullLife[c] = rxTemplate.m_afEndColourEndOfLife[c] = afEnd[c];
        }
    }
    // Comes after Initialise has loaded the tiles and before CreateBeam uses the templates: it
    // turns the tile keys into handles.
    Tevra_Beam_System::InitialiseTemplates(axTemplates, 2);
    ASSERT_NE(axTemplates[1].iTileHandle, Tevra_BeamTemplate::INVALID_TILE);

    ASSERT_NE(Tevra_Beam_System::CreateBeam({-3.0f, 1.5f, 8.0f}, {3.0f, -1.0f, 12.0f}, axTemplates[0]), nullptr);
    // The end is twice the start: 0.8 / 4 and 1.6 / 8 are both 0.2, 0.6 / 4 and 1.2 / 8 both 0.15.
    // Seen from the origin, the two ends fall on one point, which leaves the beam no direction on
    // the screen.
    ASSERT_NE(Tevra_Beam_System::CreateBeam({0.8f, 0.6f, 4.0f}, {1.6f, 1.2f, 8.0f}, axTemplates[1]), nullptr);
    Tevra_Beam* pxHidden = Tevra_Beam_System::CreateBeam({-3.0f, -1.5f, 8.0f}, {3.0f, -1.5f, 8.0f}, axTemplates[0]);
    ASSERT_NE(pxHidden, nullptr);
    // This has to equal the entity the camera ignores. If the beam were drawn, it would show at y
    // / z = -1.5 / 8, about -0.19, clear of the other two.
    pxHidden->m_uHiddenFromGuid = 1000;
    Tevra_Camera::SetEntityToIgnore(1000);

    Tevra_Render::BeginFrame();
    Tevra_Direct3D::D3DDevice->Clear(true, true, true, 0xFF182030, 1.0f, 0);
    Tevra_Beam_System::Render();
    // Read before EndFrame, so the picture holds just the clear colour and the beams.
    const Picture xPicture = PictureCompare::ReadBackBuffer();
    Tevra_Render::EndFrame();
    EXPECT_TRUE(PictureCompare::MatchesReference(xPicture, "PC/SpecialFX/Pictures/beams.png"));
}
