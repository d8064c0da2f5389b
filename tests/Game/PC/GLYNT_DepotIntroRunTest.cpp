// Depot's intro in the real program, headless, at 640 x 480, 30 frames a second and a fixed random seed: a
// campaign game started in Depot plays it from the level's start, and a skip ends it. Pictures under
// tests/Game/PC/Pictures/ (at most 0.5 % of the pixels more than 8 levels off):
//
//   intro_3s.png  3 s in: letterboxed, the camera over the south half of the yard looking at the door in the
//                 partition and the panel beside it; the first subtitle under the picture.
//   intro_8s.png  8 s in: the camera north of the partition's east end looking west, the ranger walking to the
//                 crates; the second subtitle.

#include "Support/ScriptRun.h"

#include <cstddef>
#include <gtest/gtest.h>
#include <string>

using namespace ScriptRunSupport;

namespace
{
// Rows from the top (and from the bottom) that are black across the picture: the letterbox bars.
unsigned IntroBlackRowsFromTop(const Picture& rxPicture, bool bFromBottom)
{
    unsigned uRows = 0;
    for (unsigned uRow = 0; uRow < rxPicture.uHeight; ++uRow)
    {
        const unsigned uY = bFromBottom ? rxPicture.uHeight - 1 - uRow : uRow;
        for (unsigned uX = 0; uX < rxPicture.uWidth; uX += 7)
        {
            const std::size_t uAt = 4 * (static_cast<std::size_t>(uY) * rxPicture.uWidth + uX);
            if (rxPicture.xRGBA[uAt] > 4 || rxPicture.xRGBA[uAt + 1] > 4 || rxPicture.xRGBA[uAt + 2] > 4)
                return uRows;
        }
        ++uRows;
    }
    return uRows;
}
} // namespace

TEST(DepotIntroRun, TheIntroPlaysLetterboxedWithItsSubtitlesAndEndsChangingNothing)
{
    RunOptions xOptions;
    xOptions.bSkipIntro = false;
    ScriptRun xRun("Depot",
                   QUIET_PATROL + "32 report\n32 shot intro_3s\n182 report\n182 shot intro_8s\n330 report\n"
                                  "331 key W down\n361 key W up\n362 report\n363 quit\n",
                   {"GLYNT_FRAME_RATE=30"}, xOptions);
    ASSERT_TRUE(xRun.EndedCleanly());
    const std::string xOutput = xRun.Program().Output();
    // The pictures are taken at the intro's 3 s and 8 s.
    EXPECT_NE(xOutput.find("report 32 cutscene DepotIntro: playing 1 started 1 time 3.00 camera 1"), std::string::npos)
        << xOutput;
    EXPECT_NE(xOutput.find("report 182 cutscene DepotIntro: playing 1 started 1 time 8.00 camera 1"), std::string::npos)
        << xOutput;
    // At 12 s it has ended: the player has his view and his legs back, and the door is as it was.
    EXPECT_NE(xOutput.find("report 330 cutscene DepotIntro: playing 0 started 1 time 12.00 camera 0"), std::string::npos)
        << xOutput;
    EXPECT_NE(xOutput.find("report 362 objective 100300: sort 0 text 1 active 1 completed 0"), std::string::npos)
        << xOutput;
    const std::vector<Report> xReports = xRun.Reports();
    ASSERT_GE(xReports.size(), 4u);
    const Report& rxBefore = xReports[2];
    const Report& rxAfter = xReports[3];
    ASSERT_TRUE(rxBefore.bPlayer && rxAfter.bPlayer) << xOutput;
    EXPECT_GT(DistanceXZ(rxBefore.afPlayer, rxAfter.afPlayer), 2.0f) << xOutput;
    EXPECT_LT(DistanceXZ(rxAfter.afCamera, rxAfter.afPlayer), 0.5f) << xOutput;

    const Picture xAt3 = xRun.Shot("intro_3s");
    const Picture xAt8 = xRun.Shot("intro_8s");
    // The bars: 104 of 480 rows above and below at 4:3 (the subtitles are drawn on the lower bar, so only the top
    // one is black across).
    EXPECT_NEAR(IntroBlackRowsFromTop(xAt3, false), 104u, 1u);
    EXPECT_NEAR(IntroBlackRowsFromTop(xAt8, false), 104u, 1u);
    const PictureTolerance xTolerance = {8, 0.005};
    EXPECT_TRUE(PictureCompare::MatchesReference(xAt3, "Game/PC/Pictures/intro_3s.png", xTolerance));
    EXPECT_TRUE(PictureCompare::MatchesReference(xAt8, "Game/PC/Pictures/intro_8s.png", xTolerance));
}

TEST(DepotIntroRun, ASkipAtTheStartEndsTheIntroAtOnce)
{
    RunOptions xOptions;
    xOptions.xScreenSize = "320x240";
    ScriptRun xRun("Depot", QUIET_PATROL + "1 report\n2 quit\n", {"GLYNT_FRAME_RATE=30"}, xOptions);
    ASSERT_TRUE(xRun.EndedCleanly());
    const std::string xOutput = xRun.Program().Output();
    EXPECT_NE(xOutput.find("report 1 cutscene DepotIntro: playing 0 started 1"), std::string::npos) << xOutput;
    EXPECT_NE(xOutput.find("report 1 cutscene DepotIntro: playing 0 started 1 time 12.00 camera 0"), std::string::npos)
        << xOutput;
    // The view is the player's again (the intro's camera ended at (8, -2.4, 4)).
    const std::vector<Report> xReports = xRun.Reports();
    ASSERT_FALSE(xReports.empty());
    ASSERT_TRUE(xReports[0].bPlayer) << xOutput;
    EXPECT_LT(DistanceXZ(xReports[0].afCamera, xReports[0].afPlayer), 3.5f) << xOutput;
}

TEST(DepotIntroRun, EscapeSkipsTheIntroInsteadOfPausing)
{
    // Escape, the pause key, during the intro ends it; no pause menu opens: forward then walks the player.
    RunOptions xOptions;
    xOptions.xScreenSize = "320x240";
    xOptions.bSkipIntro = false;
    ScriptRun xRun("Depot",
                   QUIET_PATROL + "20 report\n21 key escape down\n22 key escape up\n25 report\n26 key w down\n"
                                  "46 key w up\n47 report\n48 quit\n",
                   {"GLYNT_FRAME_RATE=30"}, xOptions);
    ASSERT_TRUE(xRun.EndedCleanly());
    const std::string xOutput = xRun.Program().Output();
    EXPECT_NE(xOutput.find("report 20 cutscene DepotIntro: playing 1 started 1"), std::string::npos) << xOutput;
    EXPECT_NE(xOutput.find("report 25 cutscene DepotIntro: playing 0 started 1 time 12.00 camera 0"), std::string::npos)
        << xOutput;
    const std::vector<Report> xReports = xRun.Reports();
    ASSERT_EQ(xReports.size(), 3u) << xOutput;
    ASSERT_TRUE(xReports[1].bPlayer && xReports[2].bPlayer) << xOutput;
    EXPECT_GT(DistanceXZ(xReports[1].afPlayer, xReports[2].afPlayer), 1.0f) << xOutput;
}

TEST(DepotIntroRun, QuittingWhileTheIntroPlaysEndsCleanly)
{
    RunOptions xOptions;
    xOptions.xScreenSize = "320x240";
    xOptions.bSkipIntro = false;
    ScriptRun xRun("Depot", QUIET_PATROL + "20 report\n21 quit\n", {"GLYNT_FRAME_RATE=30"}, xOptions);
    ASSERT_TRUE(xRun.EndedCleanly());
    const std::string xOutput = xRun.Program().Output();
    EXPECT_NE(xOutput.find("report 20 cutscene DepotIntro: playing 1 started 1"), std::string::npos) << xOutput;
}

TEST(DepotIntroRun, AClientsSkipEndsTheIntroOnTheHostToo)
{
    // A co-operative game on two machines, neither skipping as it starts: the host's intro plays from the level's
    // start; the client's skip, once he has joined, goes to the host, which ends it there (and for every machine).
    // The host looks 120 of its frames (1 s) after the client has sent it: the skip is on its way meanwhile, and the
    // intro still has more than that to play.
    // The host counts its frames as 1/120 s, so that its 12 s intro outlasts the client's joining however slowly the
    // machine runs.
    NetworkOptions xOptions;
    xOptions.xHost = {"GLYNT_GAME_TYPE=COOP", "GLYNT_FRAME_RATE=120"};
    xOptions.xRun.bSkipIntro = false;
    NetworkGame xGame("Depot", QUIET_PATROL + "0 wait players 2\n1 report\n2 wait file skipped\n122 report\n123 quit\n",
                      "0 wait players 2\n1 skip\n2 report\n3 quit\n", xOptions);
    ASSERT_TRUE(xGame.Started());
    EXPECT_TRUE(xGame.TellOnceSaid(xGame.Client(), "Input script frame 1: skip", xGame.Host(), "skipped"));
    ASSERT_TRUE(xGame.EndedCleanly());
    const std::string xHostOutput = xGame.Host().Program().Output();
    // Still playing on the host when the client came, over once his skip had arrived.
    EXPECT_NE(xHostOutput.find("report 1 cutscene DepotIntro: playing 1 started 1"), std::string::npos) << xHostOutput;
    EXPECT_NE(xHostOutput.find("report 122 cutscene DepotIntro: playing 0 started 1 time 12.00 camera 0"),
              std::string::npos)
        << xHostOutput;
}
