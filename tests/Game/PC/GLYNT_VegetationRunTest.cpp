// Depot's planted north-west corner in the real program, headless, at 640 x 480, 30 frames a second and a fixed
// random seed: the player walks north along the east wall, turns west and walks along the north side towards the
// strip, and on past it.
//
//   strip.png  from the north side of the yard, looking west along the north wall: two of the strip's trees
//              (trunks and leaf cards; the third stands behind them) over the grass between x -19 and -13, its
//              near blades whole, its far ones dissolving, the crate block on the left, under the HUD.

#include "Support/ScriptRun.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace ScriptRunSupport;

TEST(VegetationRun, WalkingPastTheDepotsPlantedCornerDrawsItsTreesAndGrass)
{
    ScriptRun xRun("Depot",
                   QUIET_PATROL + "2 move 805 0\n10 key W down\n102 key W up\n122 move -805 0\n130 key W down\n"
                                  "245 key W up\n255 report\n255 shot strip\n256 key W down\n330 key W up\n"
                                  "340 report\n341 quit\n",
                   {"GLYNT_FRAME_RATE=30"});
    ASSERT_TRUE(xRun.EndedCleanly());
    const std::vector<Report> xReports = xRun.Reports();
    ASSERT_EQ(xReports.size(), 2u) << xRun.Program().Output();
    const Report& rxFirst = xReports[0];
    const Report& rxLast = xReports[1];
    // Trees drawn in batches, grass blades made and drawn, and more of each as the walk goes on.
    EXPECT_GT(rxFirst.auVegetation[0], 0u);
    EXPECT_GT(rxFirst.auVegetation[1], 0u);
    EXPECT_LE(rxFirst.auVegetation[1], rxFirst.auVegetation[0]);
    EXPECT_GT(rxFirst.auVegetation[3], 0u);
    EXPECT_GT(rxFirst.auVegetation[4], 0u);
    EXPECT_GT(rxLast.auVegetation[0], rxFirst.auVegetation[0]);
    EXPECT_GT(rxLast.auVegetation[4], rxFirst.auVegetation[4]);
    EXPECT_TRUE(PictureCompare::MatchesReference(xRun.Shot("strip"), "Game/PC/Pictures/strip.png", {8, 0.005}));
}
