// The game's console commands in a run of the real program: a host alone in a free-for-all game in Depot.
//
// The statistics lines, compared with tests/Game/PC/Pictures/:
//
//   statistics.png  Depot at 640 x 480 from the free-for-all start, the HUD and the rifle as ever, and right of the
//                   middle of the screen, their right ends at 608 pixels, two white lines on half-transparent black
//                   bands from half the height down: "FPS: 30.0" and the camera's place "CamPos0(15.0, -1.7, 0.0)".
//
// The picture may differ from the stored one in at most 100 pixels by more than 8 levels, far fewer than the lines
// and their bands draw, so that it fails when the lines are missing; the bands' darkness is checked where they
// stand as well.

#include "Support/ScriptRun.h"

#include <gtest/gtest.h>
#include <string>

using namespace ScriptRunSupport;

namespace
{
const PictureTolerance STATISTICS_TOLERANCE = {8, 100.0 / (640.0 * 480.0)};

// The share of a rectangle's pixels darker than the level in every channel.
double ShareOfDarkPixels(const Picture& rxPicture, unsigned uLeft, unsigned uTop, unsigned uRight, unsigned uBottom,
                         unsigned char ucLevel)
{
    unsigned uDark = 0;
    unsigned uAll = 0;
    for (unsigned uY = uTop; uY < uBottom && uY < rxPicture.uHeight; ++uY)
        for (unsigned uX = uLeft; uX < uRight && uX < rxPicture.uWidth; ++uX, ++uAll)
        {
            const unsigned char* pucPixel = &rxPicture.xRGBA[(uY * rxPicture.uWidth + uX) * 4];
            uDark += pucPixel[0] < ucLevel && pucPixel[1] < ucLevel && pucPixel[2] < ucLevel ? 1u : 0u;
        }
    return uAll ? static_cast<double>(uDark) / uAll : 0.0;
}
} // namespace

// The server's settings typed at the host's console in play are found and run where they stand; Slay kills.
TEST(ConsoleRun, ServerCommandsRunAndSlayKillsThePlayerInPlay)
{
    ScriptRun xRun("Depot",
                   "0 wait state 4\n1 console MaxTeamSwaps 3\n1 console WeaponAvailable 0 m16 ffa\n"
                   "1 console SetFlagPickupLifetime 30\n1 console ServerName Depot Host\n1 console NetStats\n1 console ListPlayers\n"
                   "2 console ForceResetTimers\n2 console RemovePlayer 1000\n5 console Slay 1000\n30 report\n"
                   "31 quit\n",
                   {"GLYNT_FRAME_RATE=30", "GLYNT_GAME_TYPE=FFA"}, {"320x240"});
    ASSERT_TRUE(xRun.EndedCleanly());
    const std::string xOutput = xRun.Program().Output();
    for (const char* pcLine : {"MaxTeamSwaps 3", "WeaponAvailable 0 m16 ffa", "SetFlagPickupLifetime 30",
                               "ServerName Depot Host", "NetStats", "ListPlayers", "ForceResetTimers"})
        EXPECT_NE(xOutput.find("console \"" + std::string(pcLine) + "\" done."), std::string::npos) << pcLine;
    // The host's own player is not removed, but slain.
    EXPECT_NE(xOutput.find("console \"RemovePlayer 1000\" refused."), std::string::npos) << xOutput;
    const std::size_t uAt = xOutput.find("Run report 30 server 1000:");
    ASSERT_NE(uAt, std::string::npos) << xOutput;
    const std::string xLine = xOutput.substr(uAt, xOutput.find('\n', uAt) - uAt);
    EXPECT_NE(xLine.find("health 0.00 state 5 "), std::string::npos) << xLine;
}

// The player's own console: the statistics lines draw over the view, and Suicide kills the player in play.
TEST(ConsoleRun, TheStatisticsLinesDrawAndSuicideKillsThePlayer)
{
    ScriptRun xRun("Depot",
                   "0 wait state 4\n2 console cl_bShowFPS 1\n2 console cl_bShowCameraPos 1\n10 shot statistics\n"
                   "11 console Suicide\n40 report\n41 quit\n",
                   {"GLYNT_FRAME_RATE=30", "GLYNT_GAME_TYPE=FFA"});
    ASSERT_TRUE(xRun.EndedCleanly());
    const std::string xOutput = xRun.Program().Output();
    for (const char* pcLine :
         {"console \"cl_bShowFPS 1\" done.", "console \"cl_bShowCameraPos 1\" done.", "console \"Suicide\" done."})
        EXPECT_NE(xOutput.find(pcLine), std::string::npos) << pcLine << "\n" << xOutput;
    const std::size_t uAt = xOutput.find("Run report 40 server 1000:");
    ASSERT_NE(uAt, std::string::npos) << xOutput;
    const std::string xLine = xOutput.substr(uAt, xOutput.find('\n', uAt) - uAt);
    EXPECT_NE(xLine.find("health 0.00"), std::string::npos) << xLine;

    const Picture xPicture = xRun.Shot("statistics");
    ASSERT_EQ(xPicture.uWidth, 640u);
    // The bands halve the view's brightness left of 0.95 of the width: the frame rate's from half the height, the
    // longer camera line's below it; the view just above them stays as bright as ever.
    EXPECT_GT(ShareOfDarkPixels(xPicture, 545, 241, 600, 249, 100), 0.4);
    EXPECT_GT(ShareOfDarkPixels(xPicture, 450, 254, 600, 269, 100), 0.4);
    EXPECT_LT(ShareOfDarkPixels(xPicture, 450, 215, 600, 235, 100), 0.1);
    EXPECT_TRUE(PictureCompare::MatchesReference(xPicture, "Game/PC/Pictures/statistics.png", STATISTICS_TOLERANCE));
}
