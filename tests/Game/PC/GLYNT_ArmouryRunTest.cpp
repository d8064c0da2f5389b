// The armoury in a campaign game of the real program: the player walks from his start to the locker, uses it,
// steps his primary weapon on the kit page the locker opens and takes the loadout. The locker withholds what he
// took, and he carries the rifle he chose and the equipment of the kit: a wheel notch back from the rifle reaches
// the satchel charges, which a kit without equipment would skip for the pistol.

#include "Support/ScriptRun.h"

#include <gtest/gtest.h>
#include <string>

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
