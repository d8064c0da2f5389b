// The armoury in a campaign game of the real program: the player walks from the south start to the locker, uses it,
// steps his primary weapon on the kit page the locker opens and takes the loadout. The locker withholds what he
// took, and he carries the rifle he chose.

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
    // From (0, 0, -15) facing north he turns to the locker at (-4, 0, -19.4), south-west of him, and walks 3 m
    // towards it; E opens its page, D steps the primary weapon to the next rifle it offers (the CAR-15 after the
    // M16 with M203), Enter takes the loadout.
    const std::string xScript = QUIET_PATROL + "5 move -1230 0\n10 key W down\n30 key W up\n40 report\n"
                                               "41 key E down\n42 key E up\n45 report\n"
                                               "60 key D down\n61 key D up\n62 report\n"
                                               "65 key Return down\n66 key Return up\n90 report\n91 quit\n";
    ScriptRun xRun("Depot", xScript, {"GLYNT_FRAME_RATE=30"}, {"320x240"});
    ASSERT_TRUE(xRun.EndedCleanly());
    const std::string xOutput = xRun.Program().Output();
    EXPECT_EQ(ArmouryLine(xOutput, 40), "withheld 0 open 0") << xOutput;
    // Used, its page is the player's menu.
    EXPECT_EQ(ArmouryLine(xOutput, 45), "withheld 0 open 1") << xOutput;
    EXPECT_NE(xOutput.find("Run report 45 menu 0: root Spawnparams"), std::string::npos) << xOutput;
    // Taken: the rifle, the pistol and the satchels are withheld now, the page is closed and he holds the CAR-15.
    EXPECT_EQ(ArmouryLine(xOutput, 90), "withheld 3 open 0") << xOutput;
    const std::vector<Report> xReports = xRun.Reports();
    ASSERT_EQ(xReports.size(), 4u) << xOutput;
    EXPECT_EQ(xReports[0].iWeapon, 2) << xOutput;
    EXPECT_EQ(xReports[3].iWeapon, 3) << xOutput;
}
