#include "Independent/Sound/Tevra_Sound_System.h"
#include "PC/Sound/Tevra_OpenAL.h"
#include "PC/Sound/Tevra_PlatformStreamSound.h"
#include "PC/Sound/Tevra_StreamDecoder.h"
#include "Support/AssertCapture.h"
#include "Support/InputRefusalCapture.h"
#include "tools/ContentWriter/Tevra_StreamContent.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
constexpr u32 RATE = Tevra_StreamDecoder::OUTPUT_RATE;

std::vector<u8> ToneFile(f32 fSeconds)
{
    std::vector<s16> xStereo;
    Tevra_StreamContent::AppendTone(xStereo, fSeconds, 441.0f, 0.5f);
    return Tevra_StreamContent::EncodeFlac(xStereo);
}

// The stream slots in the device's context on the loopback output: the test mixes the samples it wants, and the
// slots refill from Update as the sound system's update would.
class StreamSlotTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Tevra_DirectSound::SetOutput(Tevra_DirectSound::OUTPUT_LOOPBACK);
        ASSERT_TRUE(Tevra_DirectSound::Initialise());
        Tevra_PlatformStreamSound::Initialise();
    }
    void TearDown() override
    {
        Tevra_PlatformStreamSound::Shutdown();
        Tevra_DirectSound::Shutdown();
        Tevra_DirectSound::SetOutput(Tevra_DirectSound::OUTPUT_DEFAULT_DEVICE);
    }

    // Mixes the next frames in pieces of a 60th of a second, one slot update each; the root mean square of
    // every piece.
    static std::vector<f32> Play(f32 fSeconds)
    {
        const u32 uPiece = RATE / 60;
        std::vector<f32> xLevels;
        std::vector<f32> xSamples(uPiece * 2);
        for (u32 uDone = 0; uDone < static_cast<u32>(fSeconds * RATE); uDone += uPiece)
        {
            Tevra_PlatformStreamSound::Update();
            EXPECT_TRUE(Tevra_DirectSound::RenderLoopback(xSamples.data(), uPiece));
            f64 dSum = 0.0;
            for (f32 fSample : xSamples)
                dSum += static_cast<f64>(fSample) * fSample;
            xLevels.push_back(static_cast<f32>(std::sqrt(dSum / xSamples.size())));
        }
        return xLevels;
    }
};
} // namespace

TEST(Tevra_PlatformStreamSound, ANameOpensItsBikFile)
{
    struct Case
    {
        const char* pcName;
        const char* pcPath;
    };
    for (const Case& rxCase : {Case{"sounds\\music\\BE_M01.wav", "sounds\\music\\BE_M01.bik"},
                               Case{"sounds\\music\\Mog\\MnuIbwDr.wav", "sounds\\music\\Mog\\MnuIbwDr.bik"},
                               Case{"Streams.d\\yard", "Streams.d\\yard.bik"}, Case{"a.b.c", "a.b.bik"}})
    {
        char acPath[256];
        Tevra_PlatformStreamSound::BuildPath(rxCase.pcName, acPath, sizeof(acPath));
        EXPECT_STREQ(acPath, rxCase.pcPath);
    }
}

TEST_F(StreamSlotTest, AStreamThatDoesNotLoopPlaysToItsEndAndReportsFinished)
{
    const std::vector<u8> xFile = ToneFile(0.5f);
    ASSERT_TRUE(Tevra_PlatformStreamSound::OpenMemory(0, xFile.data(), static_cast<u32>(xFile.size()), 1));
    EXPECT_NEAR(Tevra_PlatformStreamSound::GetLength(0), 0.5f, 1e-3f);
    // Opened paused at its start: nothing heard yet.
    EXPECT_LT(Play(0.1f).back(), 1e-4f);
    EXPECT_EQ(Tevra_PlatformStreamSound::GetPosition(0), 0.0f);

    Tevra_PlatformStreamSound::Play(0, false);
    const std::vector<f32> xPlaying = Play(0.3f);
    EXPECT_GT(xPlaying.back(), 0.1f);
    EXPECT_NEAR(Tevra_PlatformStreamSound::GetPosition(0), 0.3f, 0.03f);
    EXPECT_FALSE(Tevra_PlatformStreamSound::IsFinished(0));

    const std::vector<f32> xAfter = Play(0.5f);
    EXPECT_LT(xAfter.back(), 1e-4f);
    EXPECT_TRUE(Tevra_PlatformStreamSound::IsFinished(0));
    EXPECT_NEAR(Tevra_PlatformStreamSound::GetPosition(0), 0.5f, 1e-3f);

    // Stop takes it back to its start, paused; played again it is heard again.
    Tevra_PlatformStreamSound::Stop(0);
    EXPECT_EQ(Tevra_PlatformStreamSound::GetPosition(0), 0.0f);
    Tevra_PlatformStreamSound::Play(0, false);
    EXPECT_GT(Play(0.2f).back(), 0.1f);
    Tevra_PlatformStreamSound::Close(0);
    EXPECT_TRUE(Tevra_PlatformStreamSound::IsFinished(0));
    EXPECT_EQ(Tevra_PlatformStreamSound::GetLength(0), 0.0f);
}

// A looping stream shorter than the queue goes round many times with no quiet piece at its seam, and its
// position starts again from 0.
TEST_F(StreamSlotTest, ALoopHasNoSilentSeam)
{
    const std::vector<u8> xFile = ToneFile(0.1f);
    ASSERT_TRUE(Tevra_PlatformStreamSound::OpenMemory(2, xFile.data(), static_cast<u32>(xFile.size()), 0));
    Tevra_PlatformStreamSound::Play(2, true);
    f32 fHighest = 0.0f;
    bool bWrapped = false;
    for (u32 u = 0; u < 40; ++u)
    {
        const f32 fBefore = Tevra_PlatformStreamSound::GetPosition(2);
        for (f32 fLevel : Play(1.0f / 60.0f))
            EXPECT_GT(fLevel, 0.1f) << "piece " << u;
        const f32 fAfter = Tevra_PlatformStreamSound::GetPosition(2);
        bWrapped = bWrapped || fAfter < fBefore;
        fHighest = std::max(fHighest, fAfter);
    }
    EXPECT_TRUE(bWrapped);
    EXPECT_LE(fHighest, 0.1f + 1e-3f);
    EXPECT_FALSE(Tevra_PlatformStreamSound::IsFinished(2));
}

TEST_F(StreamSlotTest, VolumeIsTheCategoryMasterTimesTheSlotsNeverBelowTheFloor)
{
    const std::vector<u8> xFile = ToneFile(0.2f);
    ASSERT_TRUE(Tevra_PlatformStreamSound::OpenMemory(1, xFile.data(), static_cast<u32>(xFile.size()), 1));
    Tevra_PlatformStreamSound::SetVolume(1, 0.5f);
    Tevra_PlatformStreamSound::SetMasterVolume(1, 0.5f);
    EXPECT_FLOAT_EQ(Tevra_PlatformStreamSound::GetAppliedVolume(1), 0.25f);
    // The other category's master does not reach it.
    Tevra_PlatformStreamSound::SetMasterVolume(0, 0.0f);
    EXPECT_FLOAT_EQ(Tevra_PlatformStreamSound::GetAppliedVolume(1), 0.25f);
    Tevra_PlatformStreamSound::SetMasterVolume(1, 0.0f);
    EXPECT_FLOAT_EQ(Tevra_PlatformStreamSound::GetAppliedVolume(1), 100.0f / 32768.0f);
}

// Damaged files: one that cannot be read as sound is refused at open; one damaged part way plays what came before
// and ends there, looping or not, with one report. Neither raises an assertion.
TEST_F(StreamSlotTest, ADamagedStreamIsRefusedOrEndsWhereTheDamageBegins)
{
    AssertCapture xAsserts;
    InputRefusalCapture xRefusals;
    const std::vector<u8> xFile = ToneFile(2.0f);
    std::vector<u8> xCut(xFile.begin(), xFile.begin() + 20);
    EXPECT_FALSE(Tevra_PlatformStreamSound::OpenMemory(0, xCut.data(), static_cast<u32>(xCut.size()), 0));
    std::vector<u8> xNoise(4000, 0x5A);
    EXPECT_FALSE(Tevra_PlatformStreamSound::OpenMemory(0, xNoise.data(), static_cast<u32>(xNoise.size()), 0));

    std::vector<u8> xHalf(xFile.begin(), xFile.begin() + xFile.size() / 2);
    ASSERT_TRUE(Tevra_PlatformStreamSound::OpenMemory(0, xHalf.data(), static_cast<u32>(xHalf.size()), 0));
    Tevra_PlatformStreamSound::Play(0, true);
    const std::vector<f32> xLevels = Play(2.5f);
    EXPECT_GT(xLevels.front(), 0.1f);
    EXPECT_LT(xLevels.back(), 1e-4f);
    EXPECT_GT(Tevra_PlatformStreamSound::GetPosition(0), 0.5f);
    EXPECT_LT(Tevra_PlatformStreamSound::GetPosition(0), 1.5f);
    EXPECT_TRUE(Tevra_PlatformStreamSound::IsFinished(0));
    EXPECT_EQ(xAsserts.Count(), 0u);
    EXPECT_LE(xRefusals.Count(), 1u);
}

// Through the sound system: a missing file gives one report and no handle; the game goes on.
TEST_F(StreamSlotTest, AMissingStreamIsReportedOnceAndGivesNoHandle)
{
    Tevra_PlatformStreamSound::Shutdown();
    Tevra_DirectSound::Shutdown();
    AssertCapture xAsserts;
    InputRefusalCapture xRefusals;
    Tevra_Sound_System::Initialise();
    EXPECT_EQ(Tevra_Sound_System::CreateStreamingSound("sounds\\music\\NoSuchTrack.wav", 1), TEVRA_INVALID_HANDLE);
    EXPECT_EQ(xRefusals.Count(), 1u);
    EXPECT_TRUE(xRefusals.HasMessage("Unable to find streaming sound sounds\\music\\NoSuchTrack.wav."));
    EXPECT_EQ(Tevra_Sound_System::GetNumberOfStreamingSounds(), 0);
    EXPECT_EQ(xAsserts.Count(), 0u);
    Tevra_Sound_System::Shutdown();
    ASSERT_TRUE(Tevra_DirectSound::Initialise());
    Tevra_PlatformStreamSound::Initialise();
}
