#include "Independent/Sound/Tevra_PlatformSound.h"
#include "PC/Sound/Tevra_OpenAL.h"
#include "Support/AssertCapture.h"
#include "Support/InputRefusalCapture.h"
#include "tools/ContentWriter/Tevra_SoundContent.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace
{
// A looping tone keeps the output busy for as long as a test renders.
std::vector<u8> Tone(u32 uSampleRate, u16 uChannels = 1, f32 fToneHz = 441.0f)
{
    Tevra_SoundContent::Synthesis xSynthesis;
    xSynthesis.fSeconds = 0.5f;
    xSynthesis.fToneHz = fToneHz;
    xSynthesis.fPeak = 0.5f;
    return Tevra_SoundContent::MakeSynthesisedWave(xSynthesis, uSampleRate, uChannels, 16);
}

// The device on the loopback output, with sounds loaded straight from WAVE images.
class DirectSoundTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Tevra_DirectSound::SetOutput(Tevra_DirectSound::OUTPUT_LOOPBACK);
        ASSERT_TRUE(Tevra_DirectSound::Initialise());
    }
    void TearDown() override
    {
        Tevra_DirectSound::Shutdown();
        Tevra_DirectSound::SetOutput(Tevra_DirectSound::OUTPUT_DEFAULT_DEVICE);
    }

    static void Load(s32 iIndex, const std::vector<u8>& xImage)
    {
        ASSERT_TRUE(Tevra_DirectSound::LoadSoundFromMemory(xImage.data(), static_cast<u32>(xImage.size()), iIndex));
    }

    // The root mean square of both channels over the next frames, once a change has faded in.
    static f32 Level(u32 uFrames = 4096)
    {
        std::vector<f32> xSamples(static_cast<std::size_t>(uFrames) * 2);
        EXPECT_TRUE(Tevra_DirectSound::RenderLoopback(xSamples.data(), uFrames));
        EXPECT_TRUE(Tevra_DirectSound::RenderLoopback(xSamples.data(), uFrames));
        f64 fSum = 0.0;
        for (f32 fSample : xSamples)
            fSum += static_cast<f64>(fSample) * fSample;
        return static_cast<f32>(std::sqrt(fSum / xSamples.size()));
    }

    // A voice of the index, centred and looping.
    static void StartLoop(s32 iIndex, s32 iVoice)
    {
        ASSERT_TRUE(Tevra_DirectSound::CreateSound(iIndex, iVoice, false));
        ASSERT_TRUE(Tevra_DirectSound::Play(iVoice, true));
    }
};
} // namespace

TEST(Tevra_PlatformSound, ConvertsVolumeAndPanToHundredthsOfADecibel)
{
    struct Case
    {
        f32 fValue;
        s32 iExpected;
    };
    // The conversion falls to silence at 0.01.
    for (const Case& rxCase : {Case{0.01f, -10000}, Case{0.0101f, -5987}, Case{0.5f, -903}, Case{1.0f, 0},
                               Case{0.0f, -10000}})
        EXPECT_EQ(Platform_VolumeToDirectSound(rxCase.fValue), rxCase.iExpected) << rxCase.fValue;
    for (const Case& rxCase : {Case{0.0f, -1200}, Case{0.25f, -600}, Case{0.5f, 0}, Case{1.0f, 1200}})
        EXPECT_EQ(Platform_PanToDirectSound(rxCase.fValue), rxCase.iExpected) << rxCase.fValue;

    AssertCapture xCapture;
    EXPECT_EQ(Platform_VolumeToDirectSound(1.5f), 0);
    EXPECT_TRUE(xCapture.HasMessage("volume out of range"));
}

TEST_F(DirectSoundTest, PitchIsAFrequencyOfTheSoundsOwnRateHeldTo100To200000Hz)
{
    Load(0, Tone(22050));
    Load(1, Tone(44100));
    struct Case
    {
        s32 iIndex;
        f32 fPitch;
        u32 uFrequency;
    };
    for (const Case& rxCase : {Case{0, 2.0f, 44100}, Case{0, 0.001f, 100}, Case{1, 20.0f, 200000}, Case{1, 0.5f, 22050}})
    {
        ASSERT_TRUE(Tevra_DirectSound::CreateSound(rxCase.iIndex, 5, false));
        EXPECT_TRUE(Tevra_DirectSound::SetPitch(5, rxCase.fPitch));
        EXPECT_EQ(Tevra_DirectSound::GetVoiceInfo(5).uFrequency, rxCase.uFrequency) << rxCase.fPitch;
        Tevra_DirectSound::ReleaseVoice(5);
    }
}

TEST_F(DirectSoundTest, PauseAndAPitchOfZeroAreTwoHoldsThatMustBothEnd)
{
    Load(0, Tone(44100));
    StartLoop(0, 0);
    EXPECT_GT(Level(), 0.1f);

    // Pitch 0 holds the voice: silent, yet it counts as playing.
    EXPECT_TRUE(Tevra_DirectSound::SetPitch(0, 0.0f));
    EXPECT_TRUE(Tevra_DirectSound::IsPlaying(0));
    EXPECT_LT(Level(), 0.0001f);
    EXPECT_TRUE(Tevra_DirectSound::SetPitch(0, 1.0f));
    EXPECT_GT(Level(), 0.1f);

    // Paused and then held: the unpause alone does not bring it back, the pitch does.
    EXPECT_TRUE(Tevra_DirectSound::Pause(0));
    EXPECT_TRUE(Tevra_DirectSound::SetPitch(0, 0.0f));
    EXPECT_TRUE(Tevra_DirectSound::Unpause(0));
    EXPECT_TRUE(Tevra_DirectSound::IsPlaying(0));
    EXPECT_LT(Level(), 0.0001f);
    EXPECT_TRUE(Tevra_DirectSound::SetPitch(0, 1.0f));
    EXPECT_GT(Level(), 0.1f);
}

TEST_F(DirectSoundTest, TheMasterOffsetIsAddedToEveryVoiceAndClampedToSilence)
{
    Load(0, Tone(44100));
    StartLoop(0, 0);
    const f32 fFull = Level();
    ASSERT_GT(fFull, 0.1f);

    // -2000 hundredths of a decibel: a tenth of the amplitude.
    Tevra_DirectSound::SetMasterVolume(-2000);
    EXPECT_NEAR(Level() / fFull, 0.1f, 0.005f);
    // -9000 of its own and -2000 of the master: past the bottom, silent.
    EXPECT_TRUE(Tevra_DirectSound::SetVolume(0, -9000));
    EXPECT_LT(Level(), 0.0001f);
    Tevra_DirectSound::SetMasterVolume(0);
    EXPECT_NEAR(Level() / fFull, std::pow(10.0f, -9000.0f / 2000.0f), 0.001f);
}

TEST_F(DirectSoundTest, AStereoSoundCannotBePositioned)
{
    Load(0, Tone(44100, 2));
    {
        AssertCapture xCapture;
        ASSERT_TRUE(Tevra_DirectSound::CreateSound(0, 0, true));
        EXPECT_TRUE(xCapture.HasMessage("is stereo, cannot use hardware 3D pan."));
    }
    EXPECT_FALSE(Tevra_DirectSound::GetVoiceInfo(0).b3DBuffer);
    EXPECT_FALSE(Tevra_DirectSound::SetPosition(0, Tevra_Vector_3(1.0f, 0.0f, 0.0f)));
    EXPECT_FALSE(Tevra_DirectSound::SetMinMaxDistance(0, 1.0f, 10.0f));
}

TEST_F(DirectSoundTest, AnUnloadedSoundPlaysOnInTheVoicesThatHoldItWhileItsIndexTakesAnother)
{
    Load(0, Tone(44100));
    StartLoop(0, 0);
    ASSERT_TRUE(Tevra_DirectSound::UnloadSound(0));
    EXPECT_FALSE(Tevra_DirectSound::IsSoundLoaded(0));
    EXPECT_GT(Level(), 0.1f);

    Load(0, Tone(22050, 2));
    EXPECT_EQ(Tevra_DirectSound::GetNumChannels(0), 2u);
    EXPECT_GT(Level(), 0.1f);
    // The old data goes with its last voice; the new sound plays in a new one.
    EXPECT_TRUE(Tevra_DirectSound::ReleaseVoice(0));
    EXPECT_LT(Level(), 0.0001f);
    StartLoop(0, 1);
    EXPECT_GT(Level(), 0.1f);
}

TEST_F(DirectSoundTest, ABadVoiceIndexOrImageIsRefusedAndNothingIsForwarded)
{
    Load(0, Tone(44100));
    AssertCapture xCapture;
    EXPECT_FALSE(PlatformCreateSound(TEVRA_MAX_NUMBER_OF_LOADED_SOUNDS, 0, true, false));
    EXPECT_TRUE(xCapture.HasMessage("invalid loaded sound index"));
    EXPECT_FALSE(PlatformCreateSound(0, Tevra_DirectSound::MAX_VOICES, true, false));
    EXPECT_FALSE(Platform_SetVoiceVolume(-5, 1.0f));
    EXPECT_FALSE(Platform_PlayVoice(Tevra_DirectSound::MAX_VOICES, false));
    EXPECT_TRUE(xCapture.HasMessage("invalid playing sound handle"));
    EXPECT_FALSE(Platform_UnloadSound(-1));
    EXPECT_FALSE(Tevra_DirectSound::GetVoiceInfo(0).bInUse);

    // Sample data the device cannot play is refused when it loads.
    xCapture.Clear();
    Tevra_WaveFormat xFloat = Tevra_SoundContent::MakePcmFormat(1, 44100, 32);
    xFloat.wFormatTag = 3;
    const std::vector<u8> xImage = Tevra_SoundContent::MakeWaveImage(xFloat, std::vector<u8>(16), {});
    // The bytes are a sound file's (outside input): refused with a report, not asserted.
    InputRefusalCapture xRefusals;
    EXPECT_FALSE(Tevra_DirectSound::LoadSoundFromMemory(xImage.data(), static_cast<u32>(xImage.size()), 1));
    EXPECT_TRUE(xRefusals.HasMessage("is not 8 or 16-bit PCM"));
    const std::vector<u8> xBroken(10, 0);
    EXPECT_FALSE(Tevra_DirectSound::LoadSoundFromMemory(xBroken.data(), 10, 1));
    EXPECT_TRUE(xRefusals.HasMessage("failed to load sound file from resource"));
    EXPECT_FALSE(Tevra_DirectSound::IsSoundLoaded(1));
}

// The sound system's EQ filters reach every voice through the device's low-pass filter: under water a high tone
// all but goes while a low one keeps most of its body; deafened as well takes more of both; off brings both back.
// A voice started while a filter is in force hears it too.
TEST_F(DirectSoundTest, UnderwaterAndDeafenedSoundLoseTheirHighsOnEveryVoice)
{
    ASSERT_TRUE(Tevra_DirectSound::HasEQFilter()) << "OpenAL Soft's loopback device has EFX";
    Load(0, Tone(44100, 1, 441.0f));
    Load(1, Tone(44100, 1, 7350.0f));
    const auto LevelOf = [](s32 iIndex) {
        StartLoop(iIndex, 0);
        const f32 fLevel = Level();
        Tevra_DirectSound::ReleaseVoice(0);
        return fLevel;
    };
    const f32 fLow = LevelOf(0);
    const f32 fHigh = LevelOf(1);
    ASSERT_GT(fLow, 0.1f);
    ASSERT_GT(fHigh, 0.1f);

    // Set while the high tone plays: the playing voice hears it.
    StartLoop(1, 0);
    Platform_SetEQFilter(0, Tevra_DirectSound::EQ_UNDERWATER, 1.0f);
    const f32 fHighUnderwater = Level();
    Tevra_DirectSound::ReleaseVoice(0);
    const f32 fLowUnderwater = LevelOf(0);
    EXPECT_LT(fHighUnderwater / fHigh, 0.15f);
    EXPECT_GT(fLowUnderwater / fLow, 0.55f);
    EXPECT_LT(fLowUnderwater / fLow, 0.8f);

    // Half way under, half the muffling.
    Platform_SetEQFilter(0, Tevra_DirectSound::EQ_UNDERWATER, 0.5f);
    const f32 fHighHalf = LevelOf(1);
    EXPECT_GT(fHighHalf, fHighUnderwater * 2.0f);
    EXPECT_LT(fHighHalf, fHigh * 0.8f);

    Platform_SetEQFilter(0, Tevra_DirectSound::EQ_UNDERWATER, 1.0f);
    Platform_SetEQFilter(1, Tevra_DirectSound::EQ_DEAFENED, 1.0f);
    EXPECT_LT(LevelOf(0), fLowUnderwater * 0.5f) << "deafened under water";

    Platform_SetEQFilter(0, Tevra_DirectSound::EQ_OFF, 0.0f);
    Platform_SetEQFilter(1, Tevra_DirectSound::EQ_OFF, 0.0f);
    EXPECT_NEAR(LevelOf(1) / fHigh, 1.0f, 0.02f);
    EXPECT_NEAR(LevelOf(0) / fLow, 1.0f, 0.02f);
}
