#include "PC/Sound/Tevra_MeasuredMix.h"
#include "PC/Sound/Tevra_OpenAL.h"
#include "tools/ContentWriter/Tevra_SoundContent.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace
{
// The mix on a measured clock of the given rate, with a half-second tone loaded under index 0.
class MeasuredMixTest : public ::testing::Test
{
protected:
    void Start(u32 uFramesPerSecond)
    {
        Tevra_MeasuredMix::Use(uFramesPerSecond);
        ASSERT_EQ(Tevra_DirectSound::GetOutput(), Tevra_DirectSound::OUTPUT_LOOPBACK);
        ASSERT_TRUE(Tevra_DirectSound::Initialise());
        Tevra_SoundContent::Synthesis xSynthesis;
        xSynthesis.fSeconds = 0.5f;
        xSynthesis.fToneHz = 441.0f;
        xSynthesis.fPeak = 0.5f;
        const std::vector<u8> xImage =
            Tevra_SoundContent::MakeSynthesisedWave(xSynthesis, Tevra_DirectSound::OUTPUT_SAMPLE_RATE, 1, 16);
        ASSERT_TRUE(Tevra_DirectSound::LoadSoundFromMemory(xImage.data(), static_cast<u32>(xImage.size()), 0));
    }
    void TearDown() override
    {
        Tevra_DirectSound::Shutdown();
        Tevra_MeasuredMix::Stop();
        Tevra_DirectSound::SetOutput(Tevra_DirectSound::OUTPUT_DEFAULT_DEVICE);
    }
};
} // namespace

// A sound plays for as many frames as its length at the frame rate, however long those frames take in real time.
TEST_F(MeasuredMixTest, ASoundEndsOnTheFrameItsLengthSaysWhateverTheRealTime)
{
    Start(30);
    ASSERT_TRUE(Tevra_DirectSound::CreateSound(0, 0, false));
    ASSERT_TRUE(Tevra_DirectSound::Play(0, false));
    // Half a second of real time passes with no frame: the sound has not moved on.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    EXPECT_TRUE(Tevra_DirectSound::IsPlaying(0));
    for (u32 uFrame = 0; uFrame < 14; ++uFrame)
        Tevra_MeasuredMix::Advance();
    EXPECT_TRUE(Tevra_DirectSound::IsPlaying(0)); // 14 / 30 s of its 0.5 s
    Tevra_MeasuredMix::Advance();
    Tevra_MeasuredMix::Advance();
    EXPECT_FALSE(Tevra_DirectSound::IsPlaying(0)); // 16 / 30 s
}

// A second's frames mix a second of samples, the odd sample carried over when the rate does not divide it.
TEST_F(MeasuredMixTest, ASecondOfFramesMixesASecondOfSamples)
{
    for (const u32 uRate : {30u, 31u, 60u})
    {
        Start(uRate);
        const u64 uBefore = Tevra_MeasuredMix::GetMixedFrames();
        for (u32 uFrame = 0; uFrame < uRate; ++uFrame)
            Tevra_MeasuredMix::Advance();
        EXPECT_EQ(Tevra_MeasuredMix::GetMixedFrames() - uBefore, Tevra_DirectSound::OUTPUT_SAMPLE_RATE) << uRate;
        Tevra_DirectSound::Shutdown();
        Tevra_MeasuredMix::Stop();
    }
}

// Without a rate nothing changes: the output stays the machine's and no frame mixes anything.
TEST_F(MeasuredMixTest, WithoutARateNothingIsMixed)
{
    Tevra_DirectSound::SetOutput(Tevra_DirectSound::OUTPUT_NONE);
    Tevra_MeasuredMix::Use(0);
    EXPECT_FALSE(Tevra_MeasuredMix::IsUsed());
    EXPECT_EQ(Tevra_DirectSound::GetOutput(), Tevra_DirectSound::OUTPUT_NONE);
    const u64 uBefore = Tevra_MeasuredMix::GetMixedFrames();
    Tevra_MeasuredMix::Advance();
    EXPECT_EQ(Tevra_MeasuredMix::GetMixedFrames(), uBefore);
}
