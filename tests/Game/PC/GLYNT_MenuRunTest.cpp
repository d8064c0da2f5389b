// The in-game menus in the real program: on a client of a loopback host in Depot, the menu input root follows the
// client's player through a kill and a respawn, and the menu keys of his script reach it. Each report names the
// player's input root, his focused item, the last action his keys carried out (0 accept, 4 tab) and how many.

#include "Support/ScriptRun.h"

#include <gtest/gtest.h>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

using namespace ScriptRunSupport;

namespace
{
struct MenuLine
{
    unsigned uFrame = 0;
    std::string xRoot;
    std::string xFocus;
    int iAction = -1;
    unsigned uActions = 0;
};

// The menu lines of local player 0, in order.
std::vector<MenuLine> MenuLines(const std::string& xOutput)
{
    static const std::regex xLine(R"(Run report (\d+) menu 0: root (\S+) focus (\S+) action (-?\d+) actions (\d+))");
    std::vector<MenuLine> xLines;
    for (std::sregex_iterator it(xOutput.begin(), xOutput.end(), xLine), itEnd; it != itEnd; ++it)
        xLines.push_back({static_cast<unsigned>(std::stoul((*it)[1])), (*it)[2], (*it)[3], std::stoi((*it)[4]),
                          static_cast<unsigned>(std::stoul((*it)[5]))});
    return xLines;
}

const MenuLine* AtFrame(const std::vector<MenuLine>& xLines, unsigned uFrame)
{
    for (const MenuLine& rxLine : xLines)
        if (rxLine.uFrame == uFrame)
            return &rxLine;
    return nullptr;
}
} // namespace

// The client presses Tab, then Enter, on his Playing page (Enter once the keys' hold after the scoreboard closed is
// over); once the test has seen both arrive, the host shoots him down. Before each burst the host waits until he
// plays, so after the kill it holds until his next life; the client follows his death and respawn through his states
// and leaves once he plays again.
TEST(MenuRun, TheClientsInputRootFollowsHisStatesAndHisMenuKeysReachIt)
{
    std::string xHost = QUIET_PATROL + "0 wait players 2\n0 wait other state 4\n1 wait file keys\n";
    unsigned uFrame = 2;
    for (unsigned u = 0; u < 16; ++u)
    {
        xHost += std::to_string(uFrame) + " wait other state 4\n" + std::to_string(uFrame) + " aim other\n" +
                 std::to_string(uFrame + 1) + " button left down\n" + std::to_string(uFrame + 6) +
                 " button left up\n";
        uFrame += 16;
        if (u == 7)
        {
            xHost += std::to_string(uFrame) + " key R down\n" + std::to_string(uFrame + 1) + " key R up\n";
            uFrame += 70; // the rifle's reload
        }
    }
    xHost += std::to_string(uFrame) + " wait players 1\n" + std::to_string(uFrame + 1) + " quit\n";
    const std::string xClient = QUIET_PATROL +
                                "0 wait players 2\n0 wait state 4\n1 report\n"
                                "20 key Tab down\n21 report\n22 key Tab up\n24 report\n"
                                "34 key Return down\n36 key Return up\n38 report\n"
                                "39 wait state 5\n39 report\n"
                                "40 wait state 7\n40 report\n"
                                "41 wait state 2\n41 report\n"
                                "42 wait state 4\n42 report\n"
                                "43 quit\n";
    NetworkGame xGame("Depot", xHost, xClient);
    ASSERT_TRUE(xGame.Started());
    // The keys have arrived once his report after Enter says so (the report before Tab already shows action 0).
    EXPECT_TRUE(xGame.TellOnceSaid(xGame.Client(), "Run report 38 menu 0: root Playing focus Playing action 0",
                                   xGame.Host(), "keys"));
    ASSERT_TRUE(xGame.EndedCleanly());
    const std::string xOutput = xGame.Client().Program().Output();
    const std::vector<MenuLine> xLines = MenuLines(xOutput);

    // Held, Tab shows his scoreboard over the Playing page.
    const MenuLine* pxHeld = AtFrame(xLines, 21);
    ASSERT_NE(pxHeld, nullptr) << xOutput;
    EXPECT_EQ(pxHeld->xRoot, "Scoreboard") << xOutput;
    // Playing, with the page itself in focus; Tab went to the scoreboard, Enter is carried out on the page (the
    // Enter before them is the one that took him in from his join page).
    const std::pair<unsigned, int> axKeys[] = {{1, 0}, {24, 0}, {38, 0}};
    for (const auto& [uAt, iAction] : axKeys)
    {
        const MenuLine* pxLine = AtFrame(xLines, uAt);
        ASSERT_NE(pxLine, nullptr) << uAt << "\n" << xOutput;
        EXPECT_EQ(pxLine->xRoot, "Playing") << uAt << "\n" << xOutput;
        EXPECT_EQ(pxLine->xFocus, "Playing") << uAt << "\n" << xOutput;
        EXPECT_EQ(pxLine->iAction, iAction) << uAt << "\n" << xOutput;
    }
    // The Enter at frame 34 is one more accept than those that took him in.
    EXPECT_EQ(AtFrame(xLines, 38)->uActions, AtFrame(xLines, 24)->uActions + 1) << xOutput;
    // Dying and dead have their own pages (dying may be over by the time the report sees it); respawning and
    // playing again bring the Playing page back.
    const MenuLine* pxDying = AtFrame(xLines, 39);
    ASSERT_NE(pxDying, nullptr) << xOutput;
    EXPECT_TRUE(pxDying->xRoot == "Dying" || pxDying->xRoot == "Dead") << xOutput;
    // Dead, his choices from joining go out again at once: the dead page or one of its requests is on top.
    const MenuLine* pxDead = AtFrame(xLines, 40);
    ASSERT_NE(pxDead, nullptr) << xOutput;
    EXPECT_TRUE(pxDead->xRoot == "Spawnparams" || pxDead->xRoot == "SpawnParamsReq" || pxDead->xRoot == "RespawnReq")
        << xOutput;
    const std::pair<unsigned, const char*> axStates[] = {{41, "Playing"}, {42, "Playing"}};
    for (const auto& [uAt, pcRoot] : axStates)
    {
        const MenuLine* pxLine = AtFrame(xLines, uAt);
        ASSERT_NE(pxLine, nullptr) << uAt << "\n" << xOutput;
        EXPECT_EQ(pxLine->xRoot, pcRoot) << uAt << "\n" << xOutput;
    }
}
