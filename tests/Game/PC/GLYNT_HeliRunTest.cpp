// Motorpool's little bird in a real run (headless, 640 x 480, 30 frames a second, a fixed random seed): the player
// stands at the start and looks up to the north while the helicopter circles at 20 m.
//
//   little_bird_over_dust.png  from the start (0, 0, -45) looking north and a little up: the little bird over the
//                              square's middle (about (-6, 20 m up, 1)), its rotor and tail, the dust its wash
//                              raises from the ground below it; the wall and the sky beyond.

#include "Support/ScriptRun.h"

#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <string>

using namespace ScriptRunSupport;

namespace
{
// Where the host has the little bird at a frame; false when the frame has no such line.
bool HeliRun_Position(const std::string& xOutput, unsigned uFrame, float (&rafAt)[3])
{
    const std::string xKey = "Run report " + std::to_string(uFrame) + " vehicle 100301: class 32775 at ";
    const std::size_t uAt = xOutput.find(xKey);
    return uAt != std::string::npos &&
           std::sscanf(xOutput.c_str() + uAt + xKey.size(), "%f %f %f", &rafAt[0], &rafAt[1], &rafAt[2]) == 3;
}
} // namespace

TEST(HeliRun, TheLittleBirdCirclesAtTwentyMetresOverItsDust)
{
    ScriptRun xRun("Motorpool",
                   "60 report\n150 move 0 -70\n151 move 0 -70\n"
                   "380 report\n380 shot little_bird_over_dust\n381 quit\n",
                   {"GLYNT_FRAME_RATE=30"});
    ASSERT_TRUE(xRun.EndedCleanly());
    const std::string xOutput = xRun.Program().Output();
    // It flies its circle 20 m up (round (0, 20 m up, 20), 20 m out), shaking a little about its course.
    float afEarly[3] = {};
    float afLate[3] = {};
    ASSERT_TRUE(HeliRun_Position(xOutput, 60, afEarly)) << xOutput;
    ASSERT_TRUE(HeliRun_Position(xOutput, 380, afLate)) << xOutput;
    for (const float* pfAt : {afEarly, afLate})
    {
        EXPECT_NEAR(pfAt[1], -20.0f, 1.0f);
        EXPECT_NEAR(std::hypot(pfAt[0], pfAt[2] - 20.0f), 20.0f, 3.0f);
    }
    EXPECT_GT(std::hypot(afLate[0] - afEarly[0], afLate[2] - afEarly[2]), 10.0f);
    EXPECT_NE(xOutput.find("Run report 380 helicopter 100301: type 0 engine 1 shake "), std::string::npos) << xOutput;
    // The client half shows it flying, its rotor running, its wash finding the ground 20 m down and raising dust.
    const std::size_t uShown = xOutput.find("Run report 380 helicopter 100301 shown: ");
    ASSERT_NE(uShown, std::string::npos) << xOutput;
    EXPECT_NE(xOutput.find("moving 1 rotor 3002 ground 20.0 dust 1\n", uShown), std::string::npos) << xOutput;
    const PictureTolerance xTolerance = {8, 0.005};
    EXPECT_TRUE(PictureCompare::MatchesReference(xRun.Shot("little_bird_over_dust"),
                                                 "Game/PC/Pictures/little_bird_over_dust.png", xTolerance));
}
