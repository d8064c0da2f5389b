// The beacon riding Depot's lift: the real program, headless, at 640 x 480, 30 frames a second and a fixed random
// seed, its frame compared with a reference under tests/Game/PC/Pictures/ (at most 0.5 % of the pixels more than 8
// levels off).
//
//   beacon.png  from start position 3 at (15, 0, 0), turned left and down to the lift's north-east corner at
//               (17.9, -0.6, -3.1): the striped lift with the beacon's light on it and round it, between red and
//               amber as its fade has it at that frame.

#include "Support/ScriptRun.h"

#include <gtest/gtest.h>
#include <string>

using namespace ScriptRunSupport;

TEST(BeaconPicture, TheBeaconOnTheLift)
{
    ScriptRun xRun("Depot",
                   QUIET_PATROL + "1 move -290 116\n2 move -290 0\n3 move -290 0\n4 move -290 0\n60 report\n"
                                  "60 shot beacon\n61 quit\n",
                   {"GLYNT_FRAME_RATE=30"});
    ASSERT_TRUE(xRun.EndedCleanly());
    const std::string xOutput = xRun.Program().Output();
    EXPECT_NE(xOutput.find("Run report 60 lamp 100025: lit 1"), std::string::npos) << xOutput;
    EXPECT_TRUE(PictureCompare::MatchesReference(xRun.Shot("beacon"), "Game/PC/Pictures/beacon.png", {8, 0.005}));
}
