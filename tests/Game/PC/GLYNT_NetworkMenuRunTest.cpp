// The network-game menu in the running program, both machines scripted from their first front-end frame: a key
// skips the splash, "Network game" on the demo menu leads to the development front end; one machine chooses
// "host" and PLAY, the other chooses "join", waits until its search has found the host (the join screen's picture
// is taken then, before the row with its varying round trip is chosen), picks it from the list and plays. Each comes
// into play from his join page; they meet in Depot ("wait players 2"). The pictures of the host and join screens
// are compared with their references.

#include "Support/PictureCompare.h"
#include "Support/ScriptRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ScriptRunSupport;

namespace
{
const PictureTolerance NETMENU_TOLERANCE = {8, 0.005};

// Frames 5..41: the splash is skipped, "Network game" (the second item) is chosen; the front end fades out and
// the development front end comes. Frame 60 on: its mode row is chosen and stepped right the given times.
std::string ToTheModeRow(int iRightPresses)
{
    std::string xScript = "5 key space down\n6 key space up\n30 key down down\n31 key down up\n"
                          "40 key return down\n41 key return up\n60 key down down\n61 key down up\n";
    for (int i = 0; i < iRightPresses; ++i)
    {
        const int iFrame = 64 + 3 * i;
        xScript += std::to_string(iFrame) + " key right down\n" + std::to_string(iFrame + 1) + " key right up\n";
    }
    return xScript;
}

// A key pressed at a frame and let go at the next.
std::string Press(int iFrame, const char* pcKey)
{
    return std::to_string(iFrame) + " key " + pcKey + " down\n" + std::to_string(iFrame + 1) + " key " + pcKey +
           " up\n";
}
} // namespace

TEST(NetworkMenuRun, AHostMadeFromTheMenuAndAClientThatPicksItFromTheListMeet)
{
    const std::vector<unsigned short> xPorts = FreeLoopbackPorts(2);
    ASSERT_EQ(xPorts.size(), 2u);
    // Host: mode 3 (three steps right), then down over the level and the player limit to PLAY.
    const std::string xHostScript = ToTheModeRow(3) + "80 shot host\n" + Press(84, "down") + Press(87, "down") +
                                    Press(90, "down") + Press(95, "return") + JoinByPage(97) +
                                    "100 wait players 2\n101 report\n102 wait players 1\n103 quit\n";
    // Client: mode 4 (four steps right) searches; once the host is found, down to the found-game row, right picks
    // it, down to PLAY.
    const std::string xClientScript = ToTheModeRow(4) + "80 wait sessions 1\n82 shot join\n" + Press(84, "down") +
                                      Press(87, "right") + Press(95, "down") + Press(100, "return") +
                                      JoinByPage(102) + "105 wait players 2\n106 report\n107 quit\n";
    const RunOptions xOptions{"640x480", 240};
    ScriptRun xHost("", xHostScript,
                    {"GLYNT_PORT=" + std::to_string(xPorts[0]), "GLYNT_FRAME_RATE=30", "GLYNT_START_POSITIONS=1,3"},
                    xOptions);
    ScriptRun xClient("", xClientScript,
                      {"GLYNT_PORT=" + std::to_string(xPorts[1]), "GLYNT_SEARCH_PORT=" + std::to_string(xPorts[0]),
                       "GLYNT_FRAME_RATE=30"},
                      xOptions);
    ASSERT_TRUE(xClient.EndedCleanly());
    ASSERT_TRUE(xHost.EndedCleanly());

    const std::string xHostOutput = xHost.Program().Output();
    const std::string xClientOutput = xClient.Program().Output();
    EXPECT_NE(xHostOutput.find("Loading Depot..."), std::string::npos) << xHostOutput;
    EXPECT_NE(xClientOutput.find("Loading Depot..."), std::string::npos) << xClientOutput;
    // The client joined the game its list showed: the host's address and port, its players, type and level.
    EXPECT_NE(xClientOutput.find(" 127.0.0.1 ("), std::string::npos) << xClientOutput;
    EXPECT_NE(xClientOutput.find(" - 1/32 - TDM - \"Depot\" at 127.0.0.1:" + std::to_string(xPorts[0]) + "\n"),
              std::string::npos)
        << xClientOutput;
    // Each saw the other in play.
    const std::vector<Report> xHostReports = xHost.Reports();
    const std::vector<Report> xClientReports = xClient.Reports();
    ASSERT_EQ(xHostReports.size(), 1u) << xHostOutput;
    ASSERT_EQ(xClientReports.size(), 1u) << xClientOutput;
    EXPECT_EQ(xHostReports[0].xOthers.size(), 1u) << xHostOutput;
    EXPECT_EQ(xClientReports[0].xOthers.size(), 1u) << xClientOutput;

    EXPECT_TRUE(PictureCompare::MatchesReference(xHost.Shot("host"), "Game/PC/Pictures/fe_network_host.png",
                                                 NETMENU_TOLERANCE));
    EXPECT_TRUE(PictureCompare::MatchesReference(xClient.Shot("join"), "Game/PC/Pictures/fe_network_join.png",
                                                 NETMENU_TOLERANCE));
}

// A split-screen game chosen in the menu: this machine draws one view, so the game starts with one of the players
// chosen there, says so, and plays without stopping on the renderer's single view.
TEST(NetworkMenuRun, ASplitScreenGameChosenInTheMenuPlaysWithOnePlayerHere)
{
    // Mode 2 (two steps right), down over the player count and the level to PLAY.
    const std::string xScript = ToTheModeRow(2) + Press(84, "down") + Press(87, "down") + Press(90, "down") +
                                Press(95, "return") + JoinByPage(97) + "100 report\n101 quit\n";
    ScriptRun xRun("", xScript, {"GLYNT_FRAME_RATE=30"}, RunOptions{"320x240", 240});
    ASSERT_TRUE(xRun.EndedCleanly());
    const std::string xOutput = xRun.Program().Output();
    EXPECT_NE(xOutput.find("Split views are not drawn here: the game starts with one player of the 4 chosen."),
              std::string::npos)
        << xOutput;
    EXPECT_EQ(xOutput.find("Assertion failed"), std::string::npos) << xOutput;
    const std::vector<Report> xReports = xRun.Reports();
    ASSERT_EQ(xReports.size(), 1u) << xOutput;
    EXPECT_EQ(xReports[0].xState, "Playing") << xOutput;
    EXPECT_TRUE(xReports[0].bPlayer) << xOutput;
}
