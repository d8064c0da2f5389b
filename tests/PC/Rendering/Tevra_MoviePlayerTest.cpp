#include "Independent/FileAccess/Tevra_FileAccess.h"
#include "Independent/FileAccess/Tevra_PlatformFileAccess.h"
#include "Independent/Rendering/Tevra_MoviePlayer.h"
#include "PC/Sound/Tevra_OpenAL.h"
#include "PC/Sound/Tevra_PlatformStreamSound.h"
#include "RenderTestSupport.h"
#include "Support/InputRefusalCapture.h"
#include "Support/PictureCompare.h"
#include "Support/TempFolder.h"
#include "tools/ContentWriter/Tevra_StreamContent.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
Picture s_xMovieFrame;
bool s_bMovieFrameTaken = false;
u32 s_uMovieFramesDrawn = 0;

// The full-screen player on the real device, its movie a wide counting movie in a data folder of the test's own.
class MoviePlayerPictures : public GLDeviceTest
{
protected:
    void SetUp() override
    {
        GLDeviceTest::SetUp();
        // 94 x 40 is 2.35:1: on the 4:3 screen it is letterboxed.
        m_xFolder.WriteFile("FMV/wide.bik", Tevra_StreamContent::EncodeCountingMovie(40, 94, 40, 30));
        m_xPreviousRoot = Tevra_PlatformPath::GetDataRoot() ? Tevra_PlatformPath::GetDataRoot() : "";
        Tevra_PlatformPath::SetDataRoot(m_xFolder.Path().c_str());
        Tevra_FileAccess::Initialise();
        s_bMovieFrameTaken = false;
        s_uMovieFramesDrawn = 0;
    }
    void TearDown() override
    {
        Tevra_FileAccess::Shutdown();
        Tevra_PlatformPath::SetDataRoot(m_xPreviousRoot.c_str());
        GLDeviceTest::TearDown();
    }

    TempFolder m_xFolder;
    std::string m_xPreviousRoot;
};
} // namespace

TEST(MoviePlayerRect, ThePictureKeepsItsShapeInsideTheScreen)
{
    struct Case
    {
        u32 uScreenWidth, uScreenHeight;
        bool bSixteenByNine;
        u32 uMovieWidth, uMovieHeight;
        Tevra_Platform_MoviePlayer::Rect xRect;
    };
    const Case axCases[] = {
        {1024, 768, false, 235, 100, {0.0f, 166.0f, 1024.0f, 435.7f}},
        {1024, 768, false, 640, 480, {0.0f, 0.0f, 1024.0f, 768.0f}},
        {1280, 720, true, 640, 480, {160.0f, 0.0f, 960.0f, 720.0f}},
        {1024, 768, false, 300, 400, {224.0f, 0.0f, 576.0f, 768.0f}},
    };
    for (const Case& rxCase : axCases)
    {
        const Tevra_Platform_MoviePlayer::Rect xRect = Tevra_Platform_MoviePlayer::GetPictureRect(
            rxCase.uScreenWidth, rxCase.uScreenHeight, rxCase.bSixteenByNine, rxCase.uMovieWidth, rxCase.uMovieHeight);
        EXPECT_NEAR(xRect.fLeft, rxCase.xRect.fLeft, 0.5f);
        EXPECT_NEAR(xRect.fTop, rxCase.xRect.fTop, 0.5f);
        EXPECT_NEAR(xRect.fWidth, rxCase.xRect.fWidth, 0.5f);
        EXPECT_NEAR(xRect.fHeight, rxCase.xRect.fHeight, 0.5f);
    }
}

TEST_F(MoviePlayerPictures, FrameThirtyOfTheCountingMovieFillsTheScreenLetterboxed)
{
    // The frame callback comes after each frame is drawn, before the frame ends: frame 30 is read back there, and
    // the movie is skipped once it has been.
    const s32 iResult = Tevra_Platform_MoviePlayer::Play(
        "FMV\\wide.bik", 0.0f,
        [](f32 fSeconds) {
            ++s_uMovieFramesDrawn;
            if (!s_bMovieFrameTaken && fSeconds > 0.99f)
            {
                s_xMovieFrame = PictureCompare::ReadBackBuffer();
                s_bMovieFrameTaken = true;
            }
        },
        [] { return s_bMovieFrameTaken; }, 0);
    EXPECT_EQ(iResult, Tevra_Platform_MoviePlayer::RESULT_PLAYED);
    ASSERT_TRUE(s_bMovieFrameTaken);
    EXPECT_EQ(s_uMovieFramesDrawn, 31u);
    EXPECT_TRUE(PictureCompare::MatchesReference(s_xMovieFrame, "PC/Rendering/Pictures/movie_frame_30.png"));

    InputRefusalCapture xRefusals;
    EXPECT_EQ(Tevra_Platform_MoviePlayer::Play("FMV\\nowhere.bik", 0.0f, nullptr, nullptr, 0),
              Tevra_Platform_MoviePlayer::RESULT_FAILED);
    EXPECT_TRUE(xRefusals.HasMessage("failed to open bink file"));
}

namespace
{
std::vector<f32> s_xMovieSoundLevels;

// The player with the sound device on the loopback output: each drawn frame mixes a frame's worth of sound and
// keeps its level.
class MoviePlayerSound : public MoviePlayerPictures
{
protected:
    void SetUp() override
    {
        MoviePlayerPictures::SetUp();
        Tevra_DirectSound::SetOutput(Tevra_DirectSound::OUTPUT_LOOPBACK);
        ASSERT_TRUE(Tevra_DirectSound::Initialise());
        Tevra_PlatformStreamSound::Initialise();
        // A quiet track and a loud one under 15 frames of the counting movie.
        std::vector<s16> xQuiet;
        std::vector<s16> xLoud;
        Tevra_StreamContent::AppendTone(xQuiet, 0.5f, 441.0f, 0.05f);
        Tevra_StreamContent::AppendTone(xLoud, 0.5f, 441.0f, 0.5f);
        m_xFolder.WriteFile("FMV/sound.bik",
                            Tevra_StreamContent::EncodeCountingMovie(15, 32, 24, 30, {xQuiet, xLoud}));
    }
    void TearDown() override
    {
        Tevra_PlatformStreamSound::Shutdown();
        Tevra_DirectSound::Shutdown();
        Tevra_DirectSound::SetOutput(Tevra_DirectSound::OUTPUT_DEFAULT_DEVICE);
        MoviePlayerPictures::TearDown();
    }

    // The loudest frame's level while the movie plays with the sound track given.
    static f32 PlayAndListen(s32 iSoundTrack)
    {
        s_xMovieSoundLevels.clear();
        EXPECT_EQ(Tevra_Platform_MoviePlayer::Play(
                      "FMV\\sound.bik", 0.0f,
                      [](f32) {
                          std::vector<f32> xSamples(Tevra_DirectSound::OUTPUT_SAMPLE_RATE / 30 * 2);
                          EXPECT_TRUE(Tevra_DirectSound::RenderLoopback(xSamples.data(),
                                                                        static_cast<u32>(xSamples.size() / 2)));
                          f64 dSum = 0.0;
                          for (f32 fSample : xSamples)
                              dSum += static_cast<f64>(fSample) * fSample;
                          s_xMovieSoundLevels.push_back(static_cast<f32>(std::sqrt(dSum / xSamples.size())));
                      },
                      nullptr, iSoundTrack),
                  Tevra_Platform_MoviePlayer::RESULT_PLAYED);
        EXPECT_EQ(s_xMovieSoundLevels.size(), 15u);
        // The player gives its sound slot back when the movie ends.
        EXPECT_FALSE(Tevra_PlatformStreamSound::IsOpen(Tevra_PlatformStreamSound::MOVIE_SLOT));
        f32 fLoudest = 0.0f;
        for (f32 fLevel : s_xMovieSoundLevels)
            fLoudest = std::max(fLoudest, fLevel);
        return fLoudest;
    }
};
} // namespace

TEST_F(MoviePlayerSound, TheSoundTrackAskedForPlaysUnderThePicturesAtThreeQuartersVolume)
{
    const f32 fQuiet = PlayAndListen(0);
    const f32 fLoud = PlayAndListen(1);
    EXPECT_GT(fQuiet, 0.002f);
    EXPECT_NEAR(fLoud / fQuiet, 10.0f, 2.0f);
    // A track the movie does not have: the pictures play in silence.
    EXPECT_LT(PlayAndListen(2), 1e-4f);

    // Three quarters of what the same track gives at full volume through a slot of its own.
    char acResolved[Tevra_PlatformPath::MAX_PATH_CHARS];
    ASSERT_TRUE(Tevra_PlatformPath::Resolve("FMV\\sound.bik", acResolved, sizeof(acResolved)));
    ASSERT_TRUE(Tevra_PlatformStreamSound::OpenMovieSound(acResolved, 1, 1));
    Tevra_PlatformStreamSound::Play(Tevra_PlatformStreamSound::MOVIE_SLOT, false);
    f32 fFull = 0.0f;
    for (u32 u = 0; u < 15; ++u)
    {
        Tevra_PlatformStreamSound::UpdateMovieSound();
        std::vector<f32> xSamples(Tevra_DirectSound::OUTPUT_SAMPLE_RATE / 30 * 2);
        ASSERT_TRUE(Tevra_DirectSound::RenderLoopback(xSamples.data(), static_cast<u32>(xSamples.size() / 2)));
        f64 dSum = 0.0;
        for (f32 fSample : xSamples)
            dSum += static_cast<f64>(fSample) * fSample;
        fFull = std::max(fFull, static_cast<f32>(std::sqrt(dSum / xSamples.size())));
    }
    Tevra_PlatformStreamSound::Close(Tevra_PlatformStreamSound::MOVIE_SLOT);
    EXPECT_NEAR(fLoud / fFull, 0.75f, 0.05f);
}
