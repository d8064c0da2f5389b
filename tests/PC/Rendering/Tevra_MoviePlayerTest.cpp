#include "Independent/FileAccess/Tevra_FileAccess.h"
#include "Independent/FileAccess/Tevra_PlatformFileAccess.h"
#include "Independent/Rendering/Tevra_MoviePlayer.h"
#include "RenderTestSupport.h"
#include "Support/InputRefusalCapture.h"
#include "Support/PictureCompare.h"
#include "Support/TempFolder.h"
#include "tools/ContentWriter/Tevra_StreamContent.h"

#include <gtest/gtest.h>
#include <string>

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
