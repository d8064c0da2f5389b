// Motorpool's gun turret in a real run (headless, 640 x 480, 30 frames a second, a fixed random seed): the player
// walks up to the turret guarding the road, mans it by using it, turns it a quarter turn clockwise with his view,
// leaves it by using it again, steps back and looks at it.
//
//   turret_panned.png  the player leaves the gun looking east, as he turned it, and steps back and left: the
//                      turret on the left, its shield and yoke turned to face east; the humvee parked beyond it
//                      and the pond on the far side of the road; the square's wall on the horizon; the rifle in the
//                      lower right.

#include "Support/ScriptRun.h"

#include <gtest/gtest.h>
#include <string>

using namespace ScriptRunSupport;

TEST(TurretRun, APlayerMansTheTurretTurnsItAQuarterTurnAndLeavesIt)
{
    ScriptRun xRun("Motorpool",
                   "5 key w down\n38 key w up\n45 key e down\n46 key e up\n"
                   "70 move 268 0\n71 move 268 0\n72 move 268 0\n73 move 268 0\n90 report\n"
                   "100 key e down\n101 key e up\n105 key s down\n150 key s up\n150 key a down\n172 key a up\n"
                   "180 move 290 -25\n200 report\n200 shot turret_panned\n201 quit\n",
                   {"GLYNT_FRAME_RATE=30"});
    ASSERT_TRUE(xRun.EndedCleanly());
    const std::string xOutput = xRun.Program().Output();
    // Manned by the player, who turned it; the client half shows the gun a quarter of the way round its pan.
    EXPECT_NE(xOutput.find("Run report 90 vehicle 100101: class 32776 at 0.00 0.00 -38.00 seats 1000"),
              std::string::npos)
        << xOutput;
    EXPECT_NE(xOutput.find("Run report 200 vehicle 100101: class 32776 at 0.00 0.00 -38.00 seats 999"),
              std::string::npos)
        << xOutput;
    EXPECT_NE(xOutput.find("Run report 200 turret 100101: type 0 heading 1.575 elevation 0.000"), std::string::npos)
        << xOutput;
    EXPECT_NE(xOutput.find("Run report 200 turret 100101 shown: heading 1.575 pan 0.251 tilt 0.500"),
              std::string::npos)
        << xOutput;
    const PictureTolerance xTolerance = {8, 0.005};
    EXPECT_TRUE(
        PictureCompare::MatchesReference(xRun.Shot("turret_panned"), "Game/PC/Pictures/turret_panned.png", xTolerance));
}
