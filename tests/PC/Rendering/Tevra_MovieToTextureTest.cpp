/*
 * Plays an encoded counting movie into textures on a recording device and compares the decoded
 * texels with the picture the content writer draws for the same frame number. The fixture's tests
 * open movies by texture number, step them by hand with Update, then read back the frames shown
 * and the texels. The handle from Open serves IsFinished and Close, while the texture number finds
 * the stream. Path mapping is tested apart, without the fixture.
 */
#include "Independent/FileAccess/Tevra_FileAccess.h"
#include "Independent/FileAccess/Tevra_PlatformFileAccess.h"
#include "Independent/Rendering/Tevra_MovieToTexture_System.h"
#include "RenderTestSupport.h"
#include "Support/InputRefusalCapture.h"
#include "Support/TempFolder.h"
#include "tools/ContentWriter/Tevra_StreamContent.h"

#include <gtest/gtest.h>
#include <string>

namespace
{
constexpr u32 MOVIE_WIDTH = 64;
constexpr u32 MOVIE_HEIGHT = 48;
constexpr u32 MOVIE_FRAMES = 40;
// Must match the rate of 30 given to the encoder in SetUp, or Play's updates would no longer step
// one frame each.
constexpr f32 MOVIE_FRAME_TIME = 1.0f / 30.0f;

// Texels of a decoded frame that differ in brightness class (dark digit, light ground) from the writer's picture.
u32 DifferingTexels(const u32* puTexels, u32 uFrame)
{
    // puTexels must hold MOVIE_WIDTH * MOVIE_HEIGHT texels with no padding between rows, since one
    // index walks both pictures.
    const std::vector<u32> xDrawn = Tevra_StreamContent::DrawCountingFrame(uFrame, MOVIE_WIDTH, MOVIE_HEIGHT);
    u32 uDiffer = 0;
    for (size_t u = 0; u < xDrawn.size(); ++u)
    {
        // Bits 8 to 15 stand in for brightness: 0xFF203040 gives 0x30, or 48, and counts as dark.
        // Comparing classes rather than values lets small coding losses pass.
        const bool bDecodedDark = ((puTexels[u] >> 8) & 0xFF) < 128;
        const bool bDrawnDark = ((xDrawn[u] >> 8) & 0xFF) < 128;
        uDiffer += bDecodedDark != bDrawnDark ? 1 : 0;
    }
    return uDiffer;
}

// The counting movie (frame n shows n) in a data folder of the test's own, on the recording device.
class MovieToTextureTest : public RecordedDeviceTest
{
protected:
    void SetUp() override
    {
        RecordedDeviceTest::SetUp();
        m_xBytes = Tevra_StreamContent::EncodeCountingMovie(MOVIE_FRAMES, MOVIE_WIDTH, MOVIE_HEIGHT, 30);
        ASSERT_FALSE(m_xBytes.empty());
        m_xFolder.WriteFile("FMV/count.bik", m_xBytes);
        m_xFolder.WriteFile("FMV/textures/tv/screen.bik", m_xBytes);
        // A null root is kept as an empty string, because std::string cannot be built from null.
        m_xPreviousRoot = Tevra_PlatformPath::GetDataRoot() ? Tevra_PlatformPath::GetDataRoot() : "";
        Tevra_PlatformPath::SetDataRoot(m_xFolder.Path().c_str());
        Tevra_FileAccess::Initialise();
        // Two handles are enough for these tests, and one of them relies on a third Open being
        // refused.
        Tevra_MovieToTexture_System::Initialise(2, false);
    }
    void TearDown() override
    {
        // Movies can still be open here, as iHold and iLoop are not closed by their test, so the
        // movie system goes down before file access.
        Tevra_MovieToTexture_System::Shutdown();
        Tevra_FileAccess::Shutdown();
        Tevra_PlatformPath::SetDataRoot(m_xPreviousRoot.c_str());
        RecordedDeviceTest::TearDown();
    }

    // Looked up afresh on each call, so a closed movie gives null rather than a stale pointer.
    static Tevra_Platform_MovieToTextureStream* Stream(s32 iTexture)
    {
        return Tevra_MovieToTexture_System::FindByTexture(iTexture);
    }
    // The texture must have an open movie, as the stream is used without a null check.
    static void Play(s32 iTexture, u32 uFrames)
    {
        for (u32 u = 0; u < uFrames; ++u)
            Stream(iTexture)->Update(MOVIE_FRAME_TIME);
    }

    TempFolder m_xFolder;
    std::vector<u8> m_xBytes;
    std::string m_xPreviousRoot;
};
} // namespace

TEST(MoviePath, ATextureFindsItsMovieInTheMovieFolder)
{
    // The leading slash goes, the extension becomes .bik, and an fmv folder in either case is
    // replaced rather than doubled. The folders come out in lower case while the file name keeps
    // its own, as Screen shows.
    const std::pair<const char*, const char*> axCases[] = {
        {"\\textures\\tv\\screen.tga", "FMV\\textures\\tv\\screen.bik"},
        {"\\fmv\\intro.tga", "FMV\\intro.bik"},
        {"\\FMV\\intro.bmp", "FMV\\intro.bik"},
        {"\\Textures\\TV\\Screen.TGA", "FMV\\textures\\tv\\Screen.bik"},
        {"plain.dds", "FMV\\plain.bik"},
    };
    for (const auto& rxCase : axCases)
        EXPECT_EQ(Tevra_MovieToTexture_System::GetMoviePath(rxCase.first), rxCase.second) << rxCase.first;
}

TEST_F(MovieToTextureTest, FrameThirtyShowsThirtyAtItsTime)
{
    const s32 iHandle = Tevra_MovieToTexture_System::Open(7, "FMV\\count.bik", false, false);
    ASSERT_GE(iHandle, 0);
    ASSERT_NE(Stream(7), nullptr);
    EXPECT_EQ(Stream(7)->GetWidth(), MOVIE_WIDTH);
    EXPECT_EQ(Stream(7)->GetHeight(), MOVIE_HEIGHT);
    EXPECT_EQ(m_xDevice.Count("CreateTexture"), 1u);
    // A frame is shown only once it is due.
    Play(7, 1);
    // 0.4 of a frame leaves the count at 1; the next 0.6 completes the frame and brings it to 2.
    Stream(7)->Update(MOVIE_FRAME_TIME * 0.4f);
    EXPECT_EQ(Stream(7)->GetFramesShown(), 1u);
    Stream(7)->Update(MOVIE_FRAME_TIME * 0.6f);
    EXPECT_EQ(Stream(7)->GetFramesShown(), 2u);
    // 2 + 29 makes 31 frames shown, and as numbering starts at 0 the latest is frame 30.
    Play(7, 29);
    ASSERT_EQ(Stream(7)->GetFramesShown(), 31u);
    const u32* puTexels = Stream(7)->GetTexels();
    ASSERT_NE(puTexels, nullptr);
    // Of 3072 texels fewer than 30 may differ from frame 30, while both neighbours must differ in
    // more than 61, so a movie one frame early or late fails.
    EXPECT_LT(DifferingTexels(puTexels, 30), MOVIE_WIDTH * MOVIE_HEIGHT / 100);
    EXPECT_GT(DifferingTexels(puTexels, 31), MOVIE_WIDTH * MOVIE_HEIGHT / 50);
    EXPECT_GT(DifferingTexels(puTexels, 29), MOVIE_WIDTH * MOVIE_HEIGHT / 50);
    // One upload for each frame shown: the update that fell short of a frame sent nothing.
    EXPECT_EQ(m_xDevice.Count("UpdateTexture"), 31u);
    Tevra_MovieToTexture_System::Close(iHandle);
    EXPECT_EQ(Stream(7), nullptr);
}

TEST_F(MovieToTextureTest, AMovieEndsLoopsOrHoldsItsLastFrame)
{
    const s32 iOnce = Tevra_MovieToTexture_System::Open(1, "FMV\\count.bik", false, false);
    const s32 iHold = Tevra_MovieToTexture_System::Open(2, "FMV\\textures\\tv\\screen.bik", false, true);
    ASSERT_GE(iOnce, 0);
    ASSERT_GE(iHold, 0);
    // Every handle is in use.
    EXPECT_EQ(Tevra_MovieToTexture_System::Open(3, "FMV\\count.bik", true, false), -1);
    // 39 updates reach frame 38, one short of the end, so the next single update decides the
    // outcome.
    Play(1, MOVIE_FRAMES - 1);
    Play(2, MOVIE_FRAMES - 1);
    EXPECT_FALSE(Tevra_MovieToTexture_System::IsFinished(iOnce));
    Play(1, 1);
    Play(2, 1);
    EXPECT_TRUE(Tevra_MovieToTexture_System::IsFinished(iOnce));
    // Thirty updates past the end neither add to the frame count nor finish a held movie.
    Play(2, 30);
    EXPECT_FALSE(Tevra_MovieToTexture_System::IsFinished(iHold));
    EXPECT_EQ(Stream(2)->GetFramesShown(), MOVIE_FRAMES);
    EXPECT_LT(DifferingTexels(Stream(2)->GetTexels(), MOVIE_FRAMES - 1), MOVIE_WIDTH * MOVIE_HEIGHT / 100);

    // A looping movie starts again after its last frame.
    Tevra_MovieToTexture_System::Close(iOnce);
    // Both handles were taken, so this Open depends on the Close before it.
    const s32 iLoop = Tevra_MovieToTexture_System::Open(1, "FMV\\count.bik", true, false);
    ASSERT_GE(iLoop, 0);
    // 43 updates show frames 0 to 39 and then 0, 1 and 2, so the texels must match frame 2.
    Play(1, MOVIE_FRAMES + 3);
    EXPECT_FALSE(Tevra_MovieToTexture_System::IsFinished(iLoop));
    EXPECT_LT(DifferingTexels(Stream(1)->GetTexels(), 2), MOVIE_WIDTH * MOVIE_HEIGHT / 100);
}

TEST_F(MovieToTextureTest, AMissingOrDamagedMovieIsReportedAndLeavesTheTexture)
{
    // Stands before the failing Open so that its message is captured.
    InputRefusalCapture xRefusals;
    EXPECT_EQ(Tevra_MovieToTexture_System::Open(4, "FMV\\nowhere.bik", true, false), -1);
    EXPECT_TRUE(xRefusals.HasMessage("failed to open bink file FMV\\nowhere.bik"));
    EXPECT_EQ(m_xDevice.Count("CreateTexture"), 0u);

    // Cut short: whatever opens plays what it holds and ends there.
    for (size_t uKeep : {size_t{40}, m_xBytes.size() / 3, m_xBytes.size() - 7})
    {
        m_xFolder.WriteFile("FMV/cut.bik", std::vector<u8>(m_xBytes.begin(), m_xBytes.begin() + static_cast<long>(uKeep)));
        const s32 iHandle = Tevra_MovieToTexture_System::Open(5, "FMV\\cut.bik", false, false);
        // A cut file may be refused outright; only one that opens has to play to an end.
        if (iHandle < 0)
            continue;
        // Five updates more than the whole movie has frames, so the end is reached however many
        // survived the cut.
        Play(5, MOVIE_FRAMES + 5);
        EXPECT_TRUE(Tevra_MovieToTexture_System::IsFinished(iHandle));
        EXPECT_LE(Stream(5)->GetFramesShown(), MOVIE_FRAMES);
        // Frees the handle and texture 5 before the next pass rewrites the same file and opens it
        // again.
        Tevra_MovieToTexture_System::Close(iHandle);
    }
}
