// The scoreboard in the real program: on a loopback host and client in Depot, each comes into play from his join
// page, and while either holds Tab his scoreboard lists both players from the score table.
//
//   scoreboard_depot.png  the host's view at 640 x 480 (its top 250 rows) with Tab held: above the box the
//                         lines "Score limit : 15", "FreeForAll : Depot" and "Players : 2 / 32"; one board for
//                         everybody in the box's top, the header "Name", the rows 1 "Player" and 2 "Player(1)" with their
//                         ping bars and zero counts; every column within the box (its left and right edges
//                         at 40 and 600 px); the page's frame dims the view behind it.

#include "Support/ScriptRun.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>

using namespace ScriptRunSupport;

namespace
{
// The scoreboard line of a report frame; empty when that frame showed none.
std::string ScoreboardRunLine(const std::string& xOutput, unsigned uFrame)
{
    const std::string xPrefix = "Run report " + std::to_string(uFrame) + " scoreboard 0:";
    const std::size_t uAt = xOutput.find(xPrefix);
    if (uAt == std::string::npos)
        return std::string();
    return xOutput.substr(uAt, xOutput.find('\n', uAt) - uAt);
}

// The picture's band from the top down to 250 px, where the board's header and rows lie.
Picture ScoreboardBand(const Picture& rxShot)
{
    Picture xBand = rxShot;
    xBand.uHeight = std::min(rxShot.uHeight, 250u);
    xBand.xRGBA.resize(static_cast<std::size_t>(xBand.uWidth) * xBand.uHeight * 4);
    return xBand;
}
} // namespace

TEST(ScoreboardRun, TabShowsBothPlayersRowsOnBothMachines)
{
    // Each waits until both play, holds Tab for a while and reports, then lets go and reports again.
    const std::string xHost = "0 wait players 2\n0 wait state 4\n0 wait other state 4\n"
                              "10 key Tab down\n40 report\n40 shot scoreboard\n41 key Tab up\n50 report\n"
                              "51 wait players 1\n52 quit\n";
    const std::string xClient = "0 wait players 2\n0 wait state 4\n0 wait other state 4\n"
                                "10 key Tab down\n40 report\n41 key Tab up\n50 report\n51 quit\n";
    NetworkOptions xOptions;
    xOptions.xHost = {"GLYNT_GAME_TYPE=FFA"};
    xOptions.xRun.xScreenSize = "640x480";
    NetworkGame xGame("Depot", xHost, xClient, xOptions);
    ASSERT_TRUE(xGame.Started());
    ASSERT_TRUE(xGame.EndedCleanly());
    for (ScriptRun* pxRun : {&xGame.Host(), &xGame.Client()})
    {
        const std::string xOutput = pxRun->Program().Output();
        const std::string xHeld = ScoreboardRunLine(xOutput, 40);
        EXPECT_NE(xHeld.find("player 1000 place"), std::string::npos) << xOutput;
        EXPECT_NE(xHeld.find("player 1001 place"), std::string::npos) << xOutput;
        EXPECT_NE(xOutput.find("Run report 40 menu 0: root Scoreboard"), std::string::npos) << xOutput;
        // Let go, the scoreboard closes.
        EXPECT_EQ(ScoreboardRunLine(xOutput, 50), "") << xOutput;
    }
    // The host's board at 640 x 480: its columns within the box. The picture is cut above the weapon, whose sway
    // follows how long the player has been in play.
    EXPECT_TRUE(PictureCompare::MatchesReference(ScoreboardBand(xGame.Host().Shot("scoreboard")),
                                                 "Game/PC/Pictures/scoreboard_depot.png", {8, 0.005}));
}

