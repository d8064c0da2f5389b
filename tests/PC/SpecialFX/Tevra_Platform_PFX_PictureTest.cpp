// The particle pass on the real OpenGL device (SDL's offscreen driver on llvmpipe) at 160 x 120, with the demo's
// particle atlas and heat-haze noise as the particle system's start-up asks for them: a burst of glowing sparks
// over striped bars, and a soft heat-haze puff that bends the bars behind it, read back and compared with its
// reference picture. Drawn as plain squares instead, the picture differs in far more pixels than it allows.

#include "Independent/SpecialFX/PFX/PFXTestSupport.h"

#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Core/Tevra_HashName.h"
#include "Independent/Rendering/Tevra_Material_System.h"
#include "Independent/Rendering/Tevra_Render.h"
#include "Independent/Rendering/Tevra_TextureManagement.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_Entity_Effect.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_System.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_Templates.h"
#include "Independent/SpecialFX/Tevra_Platform_SFX.h"
#include "PC/Rendering/Tevra_GL.h"
#include "Support/PictureCompare.h"
#include "Support/PictureDevice.h"
#include "Support/TempCurrentDirectory.h"
#include "tools/ContentWriter/GLYNT_LevelContent.h"

using namespace Tevra_PFXChunks;

namespace
{
constexpr s32 PICTURE_WIDTH = 160;
constexpr s32 PICTURE_HEIGHT = 120;

// The atlas's cells (four by four): the soft puff and the glow of its first row.
const TextureFrame PUFF_CELL = {0.0f, 0.0f, 0.25f, 0.25f, 0.0f};
const TextureFrame GLOW_CELL = {0.75f, 0.0f, 1.0f, 0.25f, 0.0f};

class Tevra_Platform_PFX_PictureTest : public PFXTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(PictureDevice::Open(PICTURE_WIDTH, PICTURE_HEIGHT));
        ASSERT_TRUE(GLYNT_HUDContent::WriteFiles(m_xFolder.Path().string(), GLYNT_LevelContent::MakeFiles()));
        Tevra_Material_System::Initialise();
        Tevra_TextureManagement::Initialise();
        PFXTest::SetUp(); // the particle system's start-up asks for its textures
        Tevra_Camera::ResetCurrentCamera();
    }
    void TearDown() override
    {
        PFXTest::TearDown(); // the particle system lets go of its device objects first
        Tevra_TextureManagement::Shutdown();
        Tevra_Material_System::Shutdown();
        PictureDevice::Close();
    }

    // Sparks bursting upwards (y points down) in a cone, orange fading to dark red, added to the picture; and a
    // slow puff of haze.
    void LoadEffects()
    {
        ParticleTemplate xSpark;
        xSpark.xName = "spark";
        xSpark.uBlendMode = 5;
        xSpark.fLife = 1.0f;
        xSpark.xColour = Graph::Of({1.0f, 0.75f, 0.3f, 1.0f, 1.0f, 0.4f, 0.1f, 0.9f, 0.6f, 0.1f, 0.0f, 0.0f});
        xSpark.xSize = Graph::Of({0.3f, 0.45f});
        xSpark.xFrames = {GLOW_CELL};
        SourceTemplate xBurst;
        xBurst.xName = "burst";
        xBurst.xParticleTemplate = "spark";
        xBurst.xSpeed = Graph::Of({6.0f});
        xBurst.xSpeedVariation = Graph::Of({0.5f});
        xBurst.xSpread = Graph::Of({0.3f, 0.3f, 0.0f});
        xBurst.xAcceleration = Graph::Of({1.0f});
        xBurst.xGravity = {0.0f, 6.0f, 0.0f};
        xBurst.fDuration = 1.0f;
        xBurst.uMaxParticles = 40;
        xBurst.uFlags = Tevra_PFX_SourceTemplate::FLAG_BURST | Tevra_PFX_SourceTemplate::FLAG_GRAVITY_VECTOR;
        EffectTemplate xSparks;
        xSparks.xName = "sparks";
        xSparks.fLifeTime = 2.0f;
        xSparks.xSources.emplace_back();
        xSparks.xSources[0].xSourceTemplate = "burst";

        ParticleTemplate xHaze;
        xHaze.xName = "haze";
        xHaze.uBlendMode = Tevra_PFX_ParticleTemplate::BLEND_MODE_HEAT_HAZE;
        xHaze.fLife = 10.0f;
        xHaze.xSize = Graph::Of({1.2f});
        xHaze.xFrames = {PUFF_CELL};
        xHaze.uFlags = Tevra_PFX_ParticleTemplate::FLAG_FIXED_ROTATION;
        SourceTemplate xPuff;
        xPuff.xName = "puff";
        xPuff.xParticleTemplate = "haze";
        xPuff.xSpeed = Graph::Of({0.0f});
        xPuff.fDuration = 10.0f;
        xPuff.uMaxParticles = 1;
        xPuff.uFlags = Tevra_PFX_SourceTemplate::FLAG_BURST;
        EffectTemplate xShimmer;
        xShimmer.xName = "shimmer";
        xShimmer.fLifeTime = 10.0f;
        xShimmer.xSources.emplace_back();
        xShimmer.xSources[0].xSourceTemplate = "puff";

        Tevra_ChunkWriter xWriter;
        WriteParticleTemplate(xWriter, xSpark);
        WriteParticleTemplate(xWriter, xHaze);
        WriteSourceTemplate(xWriter, xBurst);
        WriteSourceTemplate(xWriter, xPuff);
        WriteEffectTemplate(xWriter, xSparks);
        WriteEffectTemplate(xWriter, xShimmer);
        ASSERT_TRUE(Load(xWriter));
    }

    TempCurrentDirectory m_xFolder;
};
} // namespace

TEST_F(Tevra_Platform_PFX_PictureTest, ABurstOfSparksAndAHeatHazeMatchTheirReference)
{
    for (const char* pcTexture : {Tevra_Platform_PFX::ATLAS_TEXTURE, Tevra_Platform_PFX::NOISE_TEXTURE})
    {
        const s32 iIndex = Tevra_TextureManagement::FindTexture(Tevra_HashNameNoExtension(pcTexture));
        EXPECT_EQ(Tevra_TextureManagement::GetLoaded(iIndex), Tevra_TextureManagement::LOAD_GROUP_PERMANENT)
            << pcTexture << " is loaded for the whole run";
    }
    LoadEffects();
    Tevra_Matrix xUp;
    xUp.FromDirection({0.0f, -1.0f, 0.0f});
    ASSERT_NE(Tevra_PFX_Entity_Effect::CreateEffect({-0.8f, 1.6f, 6.0f}, xUp, Tevra_HashName("sparks"), nullptr, 0xF),
              TEVRA_PFX_INVALID_EFFECT_ID);
    ASSERT_NE(Create("shimmer", {1.6f, -0.2f, 5.0f}), TEVRA_PFX_INVALID_EFFECT_ID);
    Frames(12); // 0.4 s: the sparks have fanned out and begun to fall

    Tevra_Render::BeginFrame();
    Tevra_Direct3D::D3DDevice->Clear(true, true, true, 0xFF101828, 1.0f, 0);
    for (u32 uBar = 0; uBar < 8; ++uBar)
        PictureDevice::DrawBar(static_cast<f32>(uBar) * 20.0f, 10.0f, uBar % 2 ? 0xFF3060A0 : 0xFF60A040);
    Tevra_Direct3D::FlushPrimitiveBatches();
    Tevra_Direct3D::SetCameraViewport();
    Tevra_PFX_System::RenderEffects(Tevra_PFX_Effect::RENDER_GROUP_WORLD);
    const Picture xPicture = PictureCompare::ReadBackBuffer();
    Tevra_Render::EndFrame();

    EXPECT_EQ(Tevra_Platform_PFX::GetCaptureSize(), 128u) << "the haze's copy: the power of two within 160";
    EXPECT_EQ(Triangles(), 2u * 41u) << "40 sparks and the haze";
    EXPECT_TRUE(PictureCompare::MatchesReference(xPicture, "PC/SpecialFX/Pictures/particle_burst.png"));
}
