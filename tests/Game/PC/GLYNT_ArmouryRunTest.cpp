// The armoury in a campaign game of the real program: the player walks from his start to the locker, uses it,
// steps his primary weapon on the kit page the locker opens and takes the loadout. The locker withholds what he
// took, and he carries the rifle he chose and the equipment of the kit: a wheel notch back from the rifle reaches
// the satchel charges, which a kit without equipment would skip for the pistol.

#include "Support/ScriptRun.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace ScriptRunSupport;

namespace
{
// The armoury line of a report frame: "withheld <n> open <0|1>", empty when there is none.
std::string ArmouryLine(const std::string& xOutput, unsigned uFrame)
{
    const std::string xPrefix = "Run report " + std::to_string(uFrame) + " armoury 100027: ";
    const std::size_t uAt = xOutput.find(xPrefix);
    if (uAt == std::string::npos)
        return "";
    const std::size_t uStart = uAt + xPrefix.size();
    return xOutput.substr(uStart, xOutput.find('\n', uStart) - uStart);
}
} // namespace

TEST(ArmouryRun, APlayerTakesALoadoutAtTheArmouryAndCarriesIt)
{
    // From (15, 0, 0) facing west he turns 45 degrees to the south and walks to the steps by (0, 0, -11.6), turns
    // a little further south and walks on to the locker at (-4, 0, -19.4); E opens its page, D steps the primary
    // weapon to the next rifle it offers (the CAR-15 after the M16 with M203), Enter takes the loadout.
    const std::string xScript = QUIET_PATROL + "5 move -405 0\n10 key W down\n153 key W up\n155 move -220 0\n"
                                               "158 key W down\n205 key W up\n210 report\n"
                                               "211 key E down\n212 key E up\n215 report\n"
                                               "230 key D down\n231 key D up\n232 report\n"
                                               "235 key Return down\n236 key Return up\n260 report\n"
                                               "270 wheel 1\n320 report\n321 quit\n";
    ScriptRun xRun("Depot", xScript, {"GLYNT_FRAME_RATE=30"}, {"320x240"});
    ASSERT_TRUE(xRun.EndedCleanly());
    const std::string xOutput = xRun.Program().Output();
    EXPECT_EQ(ArmouryLine(xOutput, 210), "withheld 0 open 0") << xOutput;
    // Used, its page is the player's menu.
    EXPECT_EQ(ArmouryLine(xOutput, 215), "withheld 0 open 1") << xOutput;
    EXPECT_NE(xOutput.find("Run report 215 menu 0: root Spawnparams"), std::string::npos) << xOutput;
    // Taken: the rifle, the pistol and the satchels are withheld now, the page is closed and he holds the CAR-15.
    EXPECT_EQ(ArmouryLine(xOutput, 260), "withheld 3 open 0") << xOutput;
    const std::vector<Report> xReports = xRun.Reports();
    ASSERT_EQ(xReports.size(), 5u) << xOutput;
    EXPECT_EQ(xReports[0].iWeapon, 2) << xOutput;
    EXPECT_EQ(xReports[3].iWeapon, 3) << xOutput;
    // The wheel's choice is taken once it has rested a second: the satchel charges, on this machine and the host.
    EXPECT_EQ(xReports[4].iWeapon, 19) << xOutput;
    const std::size_t uServer = xOutput.find("Run report 320 server 1000: ");
    ASSERT_NE(uServer, std::string::npos) << xOutput;
    EXPECT_NE(xOutput.substr(uServer, xOutput.find('\n', uServer) - uServer).find(" weapon 19 "), std::string::npos)
        << xOutput;
}

// A co-operative game's client does the same from where that game places him, the south start (0, 0, -15) facing
// north (the host's player starts at the east start, out of his way). He sidesteps west in front of the locker,
// turns right about to face south, so that he never looks at the striped sign to the west (which sets off the
// charges by the wall), and walks up to the locker, stopping short of it. Its page opens on his machine, and the
// loadout he takes there reaches the host: both withhold it, and both have him holding the CAR-15.
TEST(ArmouryRun, ACoOperativeClientTakesALoadoutAtTheArmoury)
{
    const std::string xClient = QUIET_PATROL + "0 wait players 2\n0 wait state 4\n10 key A down\n43 key A up\n"
                                               "48 report\n50 move 1610 0\n55 key W down\n75 key W up\n85 report\n"
                                               "86 key E down\n87 key E up\n90 report\n110 key D down\n111 key D up\n"
                                               "115 key Return down\n116 key Return up\n160 report\n"
                                               "161 wait file reported\n162 quit\n";
    const std::string xHost = QUIET_PATROL + "0 wait players 2\n1 wait file taken\n2 report\n3 wait other gone\n4 quit\n";
    NetworkOptions xOptions;
    xOptions.xHost = {"GLYNT_GAME_TYPE=COOP"};
    NetworkGame xGame("Depot", xHost, xClient, xOptions);
    ASSERT_TRUE(xGame.Started());
    EXPECT_TRUE(xGame.TellOnceSaid(xGame.Client(), "Run report 160:", xGame.Host(), "taken"));
    EXPECT_TRUE(xGame.TellOnceSaid(xGame.Host(), "Run report 2:", xGame.Client(), "reported"));
    ASSERT_TRUE(xGame.EndedCleanly());
    const std::string xClientOutput = xGame.Client().Program().Output();
    const std::string xHostOutput = xGame.Host().Program().Output();
    const std::vector<Report> xReports = xGame.Client().Reports();
    ASSERT_EQ(xReports.size(), 4u) << xClientOutput;
    // Where his walk ended: in front of the locker at (-4, 0, -19.4), within reach and clear of it.
    EXPECT_LT(std::fabs(xReports[1].afPlayer[0] + 4.0f), 0.5f) << xClientOutput;
    EXPECT_GT(xReports[1].afPlayer[2], -18.8f) << xClientOutput;
    EXPECT_EQ(ArmouryLine(xClientOutput, 85), "withheld 0 open 0") << xClientOutput;
    EXPECT_EQ(ArmouryLine(xClientOutput, 90), "withheld 0 open 1") << xClientOutput;
    EXPECT_NE(xClientOutput.find("Run report 90 menu 0: root Spawnparams"), std::string::npos) << xClientOutput;
    EXPECT_EQ(ArmouryLine(xClientOutput, 160), "withheld 3 open 0") << xClientOutput;
    EXPECT_EQ(xReports[3].iWeapon, 3) << xClientOutput;
    // The host, while he is still there: the locker withholds the same and his server half holds the same rifle.
    EXPECT_EQ(ArmouryLine(xHostOutput, 2), "withheld 3 open 0") << xHostOutput;
    EXPECT_EQ(ReportLineValue(xHostOutput, 2, "server 1001:", " weapon "), 3.0f) << xHostOutput;
}
