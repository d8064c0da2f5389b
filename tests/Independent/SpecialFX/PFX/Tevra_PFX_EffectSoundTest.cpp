// An effect's sound, on the sound system over OpenAL Soft's loopback device: the test mixes the output itself,
// so a sound plays exactly as long as the samples rendered say.

#include "Independent/SpecialFX/PFX/PFXTestSupport.h"

#include "Independent/Core/Tevra_HashName.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_Entity_Effect.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_System.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_Templates.h"
#include "Independent/Sound/Tevra_Sound_System.h"
#include "PC/Sound/Tevra_OpenAL.h"
#include "tools/ContentWriter/Tevra_ContentChunks.h"
#include "tools/ContentWriter/Tevra_SoundContent.h"

#include <vector>

using namespace Tevra_PFXChunks;

namespace
{
class Tevra_PFX_EffectSoundTest : public PFXTest
{
protected:
    void SetUp() override
    {
        PFXTest::SetUp();
        Tevra_DirectSound::SetOutput(Tevra_DirectSound::OUTPUT_LOOPBACK);
        Tevra_Sound_System::Initialise();
        ASSERT_TRUE(Tevra_DirectSound::HasDevice());
        // The listener takes camera 0's place (the origin) at the sound system's update.
        Tevra_Sound_System::Update();
    }
    void TearDown() override
    {
        Tevra_PFX_System::Reset(); // effects let go of their sounds first
        Tevra_Sound_System::Shutdown();
        Tevra_DirectSound::SetOutput(Tevra_DirectSound::OUTPUT_DEFAULT_DEVICE);
        PFXTest::TearDown();
    }

    // A half-second tone named "fx_ping", and an effect whose particles are gone within 0.2 s that plays it.
    void LoadEffect(bool bLoopingSound)
    {
        Tevra_ChunkWriter xWriter;
        Tevra_SoundContent::Synthesis xSynthesis;
        xSynthesis.fSeconds = 0.5f;
        xSynthesis.fToneHz = 441.0f;
        Tevra_ContentChunks::WriteResource(xWriter, TEVRA_RESOURCE_SOUND, 70, "fx_ping",
                                           Tevra_SoundContent::MakeSynthesisedWave(xSynthesis, 22050, 1, 16));
        ParticleTemplate xParticle;
        xParticle.xName = "ping_p";
        xParticle.fLife = 0.1f;
        SourceTemplate xSource;
        xSource.xName = "ping_s";
        xSource.xParticleTemplate = "ping_p";
        xSource.fDuration = 0.1f;
        xSource.xReleaseRate = Graph::Of({30.0f});
        EffectTemplate xEffect;
        xEffect.xName = "ping";
        xEffect.fLifeTime = 0.1f;
        xEffect.xSources.emplace_back();
        xEffect.xSources[0].xSourceTemplate = "ping_s";
        xEffect.xSound = EffectSound{{"fx_ping"}};
        xEffect.uFlags = Tevra_PFX_EffectTemplate::FLAG_SOUND |
                         (bLoopingSound ? u32(Tevra_PFX_EffectTemplate::FLAG_SOUND_LOOPS) : 0u);
        WriteParticleTemplate(xWriter, xParticle);
        WriteSourceTemplate(xWriter, xSource);
        WriteEffectTemplate(xWriter, xEffect);
        ASSERT_TRUE(Load(xWriter));
    }

    // A frame of the effects and the sound, with a frame's worth of output mixed.
    void SoundFrame()
    {
        Frame();
        Tevra_Sound_System::Update();
        std::vector<f32> xSamples(2 * 1470);
        ASSERT_TRUE(Tevra_DirectSound::RenderLoopback(xSamples.data(), 1470));
    }
};
} // namespace

TEST_F(Tevra_PFX_EffectSoundTest, AStoppingEffectWaitsForItsOneShotSound)
{
    LoadEffect(false);
    const u32 uID = Create("ping");
    ASSERT_NE(uID, TEVRA_PFX_INVALID_EFFECT_ID);
    const s32 iSound = Find(uID)->GetSoundHandle();
    ASSERT_NE(iSound, TEVRA_INVALID_HANDLE);
    for (u32 u = 0; u < 9; ++u) // 0.3 s: the particles are gone, the sound is not
        SoundFrame();
    EXPECT_TRUE(Tevra_Sound_System::IsSoundPlaying(iSound));
    ASSERT_TRUE(Find(uID));
    EXPECT_EQ(Find(uID)->GetNumParticles(), 0u);
    EXPECT_EQ(Find(uID)->GetState(), Tevra_PFX_Effect::STATE_STOPPING);
    u32 uFrames = 9;
    while (Find(uID) && Find(uID)->GetState() == Tevra_PFX_Effect::STATE_STOPPING && uFrames < 60)
    {
        SoundFrame();
        ++uFrames;
    }
    EXPECT_GE(uFrames * FRAME_TIME, 0.5f) << "the sound was heard out";
    EXPECT_LE(uFrames * FRAME_TIME, 0.5f + 3 * FRAME_TIME);
    ASSERT_TRUE(Find(uID));
    EXPECT_EQ(Find(uID)->GetState(), Tevra_PFX_Effect::STATE_DEAD);
    SoundFrame();
    EXPECT_EQ(Tevra_PFX_System::GetEffect(uID), nullptr) << "the next frame sweeps it out";
}

TEST_F(Tevra_PFX_EffectSoundTest, ALoopingSoundEndsWithTheEffect)
{
    LoadEffect(true);
    const u32 uID = Create("ping");
    ASSERT_NE(Find(uID)->GetSoundHandle(), TEVRA_INVALID_HANDLE);
    SoundFrame();
    EXPECT_TRUE(Tevra_Sound_System::IsSoundPlaying(Find(uID)->GetSoundHandle()));
    u32 uFrames = 1;
    while (Find(uID) && uFrames < 60)
    {
        SoundFrame();
        ++uFrames;
    }
    EXPECT_LT(uFrames * FRAME_TIME, 0.35f) << "it did not wait for the loop";
}
