// A claymore taken at the armoury in a campaign game of the real program: the player walks to the locker, steps the
// kit page's equipment to the claymore and takes the loadout, goes out through the yard door to the patrol's path
// north of the partition, chooses the claymore and plants it there. The patrol walks into it: the soldiers die in
// its blast, and the host, which counts the mine the loadout gave, took the placement.

#include "Support/ScriptRun.h"

#include <gtest/gtest.h>
#include <string>

using namespace ScriptRunSupport;

TEST(ClaymoreRun, AClaymoreFromTheArmouryIsPlantedOnThePatrolsPathAndGoesOffUnderIt)
{
    // The armoury walk and loadout as in the armoury run, with S twice to the equipment row and D to the claymore;
    // then through the door (its panel opens it as he looks at it) to (3.5, 0, 10) on the patrol's path. A wheel
    // notch back takes the claymore; the fire button held plants it.
    const std::string xScript = QUIET_PATROL + "0 console GodMode 1\n5 move -405 0\n10 key W down\n153 key W up\n"
                                               "155 move -220 0\n158 key W down\n205 key W up\n"
                                               "211 key E down\n212 key E up\n230 key S down\n231 key S up\n"
                                               "240 key S down\n241 key S up\n250 key D down\n251 key D up\n"
                                               "260 key Return down\n261 key Return up\n"
                                               "280 move 1539 0\n285 key W down\n383 key W up\n385 move -333 0\n"
                                               "445 move 223 0\n450 key W down\n495 key W up\n497 move 286 0\n"
                                               "500 key W down\n535 key W up\n537 move -286 0\n540 wheel 1\n"
                                               "600 report\n610 button left down\n710 button left up\n720 report\n"
                                               "1000 report\n1001 quit\n";
    ScriptRun xRun("Depot", xScript, {"GLYNT_FRAME_RATE=30"}, {"320x240"});
    ASSERT_TRUE(xRun.EndedCleanly());
    const std::string xOutput = xRun.Program().Output();
    // He holds the claymore, one to plant; planted, it has left his hands, and the host took it.
    const std::vector<Report> xReports = xRun.Reports();
    ASSERT_EQ(xReports.size(), 3u) << xOutput;
    EXPECT_EQ(xReports[0].iWeapon, 21) << xOutput;
    EXPECT_EQ(ReportLineValue(xOutput, 600, "player:", " loaded "), 1.0f) << xOutput;
    EXPECT_EQ(ReportLineValue(xOutput, 720, "player:", " loaded "), 0.0f) << xOutput;
    EXPECT_EQ(xOutput.find("cheating"), std::string::npos) << xOutput;
    // The patrol still walks when it is planted, and has fallen in its blast by frame 1000.
    for (const char* pcSoldier : {"object 100102:", "object 100104:", "object 100106:"})
    {
        EXPECT_GT(ReportLineValue(xOutput, 720, pcSoldier, " health "), 0.0f) << pcSoldier << "\n" << xOutput;
        EXPECT_EQ(ReportLineValue(xOutput, 1000, pcSoldier, " health "), 0.0f) << pcSoldier << "\n" << xOutput;
    }
}
