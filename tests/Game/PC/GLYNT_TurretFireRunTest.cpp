// Motorpool's gun turret fires in a real run (headless, 320 x 240, 30 frames a second, a fixed random seed): the
// player walks up to the turret guarding the road, mans it, swings it round to the wooden target 12 m west of it and
// fires a short burst into it.

#include "Support/ScriptRun.h"

#include <gtest/gtest.h>
#include <string>

using namespace ScriptRunSupport;

TEST(TurretFireRun, APlayerOnTheTurretFiresABurstIntoTheTarget)
{
    // Four mouse moves of -296 turn the view 1.74 radians anticlockwise from north: at the target, (-12, -2) m from
    // the gun.
    ScriptRun xRun("Motorpool",
                   "5 key w down\n38 key w up\n45 key e down\n46 key e up\n"
                   "70 move -296 0\n71 move -296 0\n72 move -296 0\n73 move -296 0\n90 report\n"
                   "100 button left down\n130 button left up\n150 report\n151 quit\n",
                   {"GLYNT_FRAME_RATE=30"}, RunOptions{"320x240", 300});
    ASSERT_TRUE(xRun.EndedCleanly());
    const std::string xOutput = xRun.Program().Output();
    // Manned and swung round; nothing fired yet and the humvee whole.
    EXPECT_NE(xOutput.find("Run report 90 vehicle 100101: class 32776 at 0.00 0.00 -38.00 seats 1000"),
              std::string::npos)
        << xOutput;
    EXPECT_NEAR(ReportLineValue(xOutput, 90, "turret 100101:", " heading "), 6.283f - 1.74f, 0.05f) << xOutput;
    EXPECT_EQ(ReportLineValue(xOutput, 90, "turret 100101 shown:", " shots "), 0.0f) << xOutput;
    // The player holds the gun's weapon (23) while he sits there.
    EXPECT_EQ(ReportLineValue(xOutput, 90, "player:", " weapon "), 23.0f) << xOutput;
    EXPECT_EQ(ReportLineValue(xOutput, 90, "object 100050:", " health "), 1000.0f) << xOutput;
    // The burst of a second: the gun shows its rounds, and the target took their hits through the host's check of
    // the gunner's shots.
    EXPECT_GE(ReportLineValue(xOutput, 150, "turret 100101 shown:", " shots "), 4.0f) << xOutput;
    const float fHit = ReportLineValue(xOutput, 150, "object 100050:", " health ");
    EXPECT_GE(fHit, 0.0f) << xOutput;
    EXPECT_LT(fHit, 1000.0f) << xOutput;
    EXPECT_EQ(xOutput.find("cheating"), std::string::npos) << xOutput;
}

// A burst of twelve seconds (about 70 rounds, the gun pausing as it overheats) breaks the target (1000 points): it
// goes as a whole, and where it stood a timed fragment plays its fall, lies there and fades 10 s after the fall has
// ended.
//
//   target_toppled.png  the player off the gun, beside it, looking west where the target stood: the grey block
//                       fallen on its side on the ground, the wall and the sky beyond, his rifle at the right.
TEST(TurretFireRun, TheTargetShotToPiecesTopplesOverWhereItStoodAndFades)
{
    ScriptRun xRun("Motorpool",
                   "5 key w down\n38 key w up\n45 key e down\n46 key e up\n"
                   "70 move -296 0\n71 move -296 0\n72 move -296 0\n73 move -296 0\n90 report\n"
                   "100 button left down\n460 button left up\n465 key e down\n466 key e up\n"
                   "520 report\n520 shot target_toppled\n900 report\n901 quit\n",
                   {"GLYNT_FRAME_RATE=30"}, RunOptions{"320x240", 300});
    ASSERT_TRUE(xRun.EndedCleanly());
    const std::string xOutput = xRun.Program().Output();
    EXPECT_EQ(ReportLineValue(xOutput, 90, "debris:", " made "), 0.0f) << xOutput;
    // Broken: the object is gone from the host, and one fragment lies where it stood once its fall has ended;
    // 13 s on it has faded and gone.
    EXPECT_EQ(xOutput.find("Run report 520 object 100050:"), std::string::npos) << xOutput;
    EXPECT_EQ(ReportLineValue(xOutput, 520, "debris:", " fragments "), 1.0f) << xOutput;
    EXPECT_EQ(ReportLineValue(xOutput, 900, "debris:", " fragments "), 0.0f) << xOutput;
    EXPECT_EQ(ReportLineValue(xOutput, 900, "debris:", " made "), 1.0f) << xOutput;
    const PictureTolerance xTolerance = {8, 0.005};
    EXPECT_TRUE(PictureCompare::MatchesReference(xRun.Shot("target_toppled"), "Game/PC/Pictures/target_toppled.png",
                                                 xTolerance));
}

// The minigun south-west of the start, made as the player comes south to it: he mans it, swings it a little right
// towards the wooden target 29 m north of it and fires a second's burst into it; swung a quarter turn right, the gun
// shows its pan held at its stop (0.222: the minigun's model turns no further than 80 degrees either way).
TEST(TurretFireRun, APlayerOnTheMinigunHitsTheTargetAndSwingsItToItsStop)
{
    ScriptRun xRun("Motorpool",
                   "5 key a down\n185 key a up\n190 key s down\n470 key s up\n475 key d down\n488 key d up\n"
                   "495 key e down\n496 key e up\n520 report\n525 move 189 0\n540 button left down\n"
                   "570 button left up\n600 report\n605 move 220 0\n606 move 220 0\n607 move 220 0\n608 move 220 0\n"
                   "640 report\n641 quit\n",
                   {"GLYNT_FRAME_RATE=30"}, RunOptions{"320x240", 300});
    ASSERT_TRUE(xRun.EndedCleanly());
    const std::string xOutput = xRun.Program().Output();
    // Manned, the player holding the minigun's own weapon (24); the target whole.
    EXPECT_NE(xOutput.find("Run report 520 vehicle 101111: class 32776 at -20.00 0.00 -68.00 seats 1000\n"),
              std::string::npos)
        << xOutput;
    EXPECT_EQ(ReportLineValue(xOutput, 520, "player:", " weapon "), 24.0f) << xOutput;
    EXPECT_EQ(ReportLineValue(xOutput, 520, "object 100050:", " health "), 1000.0f) << xOutput;
    // The burst: the gun shows its rounds, and the target took their hits through the host's check of them (-1:
    // broken already).
    EXPECT_GE(ReportLineValue(xOutput, 600, "turret 101111 shown:", " shots "), 10.0f) << xOutput;
    EXPECT_LT(ReportLineValue(xOutput, 600, "object 100050:", " health "), 1000.0f) << xOutput;
    EXPECT_EQ(xOutput.find("cheating"), std::string::npos) << xOutput;
    // A quarter turn right on the host; the model's pan stops short of it.
    EXPECT_NEAR(ReportLineValue(xOutput, 640, "turret 101111:", " heading "), 1.571f, 0.02f) << xOutput;
    EXPECT_NEAR(ReportLineValue(xOutput, 640, "turret 101111 shown:", " pan "), 0.222f, 0.001f) << xOutput;
}
