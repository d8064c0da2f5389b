// The game's effects on the real OpenGL device (SDL's offscreen driver on llvmpipe) at 160 x 120: blood spurts
// over striped bars in the left player's view, and the white screen flash over that player's half of a split
// screen while the right player, whose flash is 0, sees none; read back and compared with the reference picture.

#include "Game/Independent/SpecialFX/GameFXTestSupport.h"

#include "Game/Independent/SpecialFX/GLYNT_PFX_BloodSpurt.h"
#include "Game/Independent/FiringEffects/GLYNT_PFX_SmokeTrail.h"
#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Rendering/Tevra_Render.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_System.h"
#include "Independent/SpecialFX/Tevra_Platform_SFX.h"
#include "PC/Rendering/Tevra_GL.h"
#include "PC/Rendering/Tevra_Render_States.h"
#include "Support/PictureCompare.h"
#include "Support/PictureDevice.h"


namespace
{
constexpr s32 WIDTH = 160;
constexpr s32 HEIGHT = 120;
constexpr s32 ATLAS_INDEX = 0;
Tevra_D3DHandle s_uAtlas = 0;

Tevra_D3DHandle LookUp(s32 iIndex)
{
    return iIndex == ATLAS_INDEX ? s_uAtlas : 0;
}

class GLYNT_Effects_PictureTest : public GameFXTest
{
protected:
    void SetUp() override
    {
        GameFXTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(PictureDevice::Open(WIDTH, HEIGHT));
        Tevra_Camera::ResetCurrentCamera();
        Tevra_Camera::SetActive(true);
        s_uAtlas = PictureDevice::MakeDiscAtlas();
        Tevra_Render_States::SetTextureLookup(&LookUp);
        Tevra_Platform_PFX::SetTextureIndices(ATLAS_INDEX, Tevra_Render_States::TEXTURE_NONE);
    }
    void TearDown() override
    {
        Tevra_Platform_PFX::SetTextureIndices(Tevra_Render_States::TEXTURE_NONE, Tevra_Render_States::TEXTURE_NONE);
        Tevra_Render_States::SetTextureLookup(nullptr);
        GameFXTest::TearDown();
        if (s_uAtlas && Tevra_Direct3D::D3DDevice)
            Tevra_Direct3D::D3DDevice->ReleaseTexture(s_uAtlas);
        s_uAtlas = 0;
        PictureDevice::Close();
    }

    // The drops' template: small, dark red, alpha blended.
    void LoadBlood()
    {
        Tevra_PFXChunks::ParticleTemplate xDrop;
        xDrop.xName = "blood drop";
        xDrop.fLife = 1.0f;
        xDrop.xColour = Tevra_PFXChunks::Graph::Of({0.7f, 0.05f, 0.05f, 1.0f});
        xDrop.xSize = Tevra_PFXChunks::Graph::Of({0.12f});
        xDrop.xFrames = {{0.0f, 0.0f, 0.5f, 0.5f, 0.0f}};
        Tevra_ChunkWriter xWriter;
        Tevra_PFXChunks::WriteParticleTemplate(xWriter, xDrop, TEVRA_CHUNK_FXPT_VERSION,
                                               GLYNT_PFX_BloodSpurt::PARTICLE_TEMPLATE);
        ASSERT_TRUE(Load(xWriter));
    }
};
} // namespace

TEST_F(GLYNT_Effects_PictureTest, BloodSpurtsAndTheLeftPlayersFlashMatchTheirReference)
{
    LoadBlood();
    Tevra_Camera::SetPosition(Tevra_Vector_3(0.0f, 0.0f, 0.0f));
    // Two hits, shot from the camera's side: the drops fly back towards it and fall.
    ASSERT_TRUE(GLYNT_PFX_BloodSpurt::Create(Tevra_Vector_3(-0.6f, -0.3f, 4.0f), Tevra_Vector_3(0.0f, 0.0f, 1.0f)));
    ASSERT_TRUE(GLYNT_PFX_BloodSpurt::Create(Tevra_Vector_3(0.7f, 0.2f, 5.0f), Tevra_Vector_3(0.6f, 0.0f, 0.8f)));
    Frames(6);

    Tevra_Render::BeginFrame();
    Tevra_Direct3D::D3DDevice->Clear(true, true, true, 0xFF101828, 1.0f, 0);
    for (u32 uBar = 0; uBar < 8; ++uBar)
        PictureDevice::DrawBar(static_cast<f32>(uBar) * 20.0f, 10.0f, uBar % 2 ? 0xFF3060A0 : 0xFF60A040);
    Tevra_Direct3D::FlushPrimitiveBatches();
    Tevra_Direct3D::SetCameraViewport();
    Tevra_PFX_System::RenderEffects(Tevra_PFX_Effect::RENDER_GROUP_WORLD);

    // Split screen: player 0 on the left is flashed at about half strength, player 1 on the right not at all.
    Tevra_Camera::SetNumberOfCameras(2);
    Tevra_Camera::SetCurrentCamera(0);
    Tevra_Camera::SetViewport(0.5f, 1.0f, 0.0f, 0.0f);
    Tevra_Camera::SetCurrentCamera(1);
    Tevra_Camera::SetViewport(0.5f, 1.0f, 0.5f, 0.0f);
    Tevra_Camera::SetCurrentCamera(0);
    const u32 auAlphas[2] = {140, 0};
    GLYNT_PFX_SmokeTrail::RenderScreenFlash(auAlphas, 2);
    EXPECT_EQ(Tevra_Camera::GetCurrentCameraIndex(), 0u) << "the camera current before is current again";
    const Picture xPicture = PictureCompare::ReadBackBuffer();
    Tevra_Render::EndFrame();

    EXPECT_TRUE(PictureCompare::MatchesReference(xPicture, "Game/Independent/SpecialFX/Pictures/blood_and_flash.png"));
}
