// Motorpool's little bird in a real run (headless, 640 x 480, 30 frames a second, a fixed random seed): the player
// stands at the start and looks up to the north while the helicopter circles at 20 m.
//
//   little_bird_over_dust.png  from the start (0, 0, -45) looking north and a little up: the little bird over the
//                              square's middle (about (-6, 20 m up, 1)), its rotor and tail, the dust its wash
//                              raises from the ground below it; the wall and the sky beyond.
//   black_hawk_ropes.png       from (0, 0, -54.4), just south of the start, looking south and a little up: the
//                              black hawk hovering 8 m over (0, -75), its nose turned 30 degrees from the north, its
//                              four fast ropes hanging straight from the rope arms over its doors to the ground, the
//                              dust of its wash below; the south wall beyond.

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

// The black hawk throws its ropes down on the level's script, 8 s after the players come in; a player who steps
// south of the start gives the gun bird leave to fire, and its guns then fire as it circles.
TEST(HeliRun, TheBlackHawksRopesReachTheGroundAndTheGunBirdFiresWhenCalled)
{
    // Six mouse moves of 268 turn the player round to the south; he walks into the gun bird's call and looks up.
    ScriptRun xRun("Motorpool",
                   "0 wait state 4\n5 move 268 0\n6 move 268 0\n7 move 268 0\n8 move 268 0\n9 move 268 0\n"
                   "10 move 268 0\n20 key w down\n40 report\n80 key w up\n85 move 0 -60\n100 report\n300 report\n"
                   "570 report\n570 shot black_hawk_ropes\n571 quit\n",
                   {"GLYNT_FRAME_RATE=30"});
    ASSERT_TRUE(xRun.EndedCleanly());
    const std::string xOutput = xRun.Program().Output();
    // Before the call the gun bird holds its fire; before the script's moment the ropes are not there.
    EXPECT_NE(xOutput.find("Run report 40 helicopter 100501 guns: leave 0 trigger 0 from "), std::string::npos) << xOutput;
    EXPECT_NE(xOutput.find("Run report 40 helicopter 100501 gear: ropes 0 state -1 shots 0\n"), std::string::npos)
        << xOutput;
    EXPECT_NE(xOutput.find("Run report 100 helicopter 101001 gear: ropes 0 state -1 shots 0\n"), std::string::npos)
        << xOutput;
    // The ropes hang in three segments each, in use (state 1) and then let go (state 2).
    EXPECT_NE(xOutput.find("Run report 300 helicopter 101001 gear: ropes 12 state 1 shots 0\n"), std::string::npos)
        << xOutput;
    EXPECT_NE(xOutput.find("Run report 570 helicopter 101001 gear: ropes 12 state 2 shots 0\n"), std::string::npos)
        << xOutput;
    // The black hawk hovers where it was made, its five seats empty, its rotor running.
    EXPECT_NE(xOutput.find("Run report 570 vehicle 101001: class 32775 at "), std::string::npos) << xOutput;
    EXPECT_NE(xOutput.find("Run report 570 helicopter 101001: type 1 engine 1 shake "), std::string::npos) << xOutput;
    EXPECT_NE(xOutput.find(" seats 999,999,999,999,999\n", xOutput.find("Run report 570 vehicle 101001:")),
              std::string::npos)
        << xOutput;
    EXPECT_NE(xOutput.find("Run report 570 helicopter 101001 shown: at "), std::string::npos) << xOutput;
    EXPECT_NEAR(ReportLineValue(xOutput, 570, "helicopter 101001 shown:", " ground "), 8.0f, 0.5f) << xOutput;
    // Called, the gun bird holds its trigger and this machine shows its guns' flashes.
    EXPECT_NE(xOutput.find("Run report 100 helicopter 100501 guns: leave 1 trigger 1 from "), std::string::npos) << xOutput;
    EXPECT_NE(xOutput.find("Run report 570 helicopter 100501 guns: leave 1 trigger 1 from "), std::string::npos) << xOutput;
    // Its guns fire from the pods' muzzles, either side of the bird and 2.6 m apart.
    float afBird[3] = {};
    float afGuns[6] = {};
    const std::size_t uBird = xOutput.find("Run report 570 vehicle 100501: class 32775 at ");
    const std::size_t uGuns = xOutput.find("Run report 570 helicopter 100501 guns: leave 1 trigger 1 from ");
    ASSERT_NE(uBird, std::string::npos) << xOutput;
    ASSERT_NE(uGuns, std::string::npos) << xOutput;
    ASSERT_EQ(std::sscanf(xOutput.c_str() + uBird, "Run report 570 vehicle 100501: class 32775 at %f %f %f", &afBird[0],
                          &afBird[1], &afBird[2]),
              3);
    ASSERT_EQ(std::sscanf(xOutput.c_str() + uGuns,
                          "Run report 570 helicopter 100501 guns: leave 1 trigger 1 from %f %f %f and %f %f %f",
                          &afGuns[0], &afGuns[1], &afGuns[2], &afGuns[3], &afGuns[4], &afGuns[5]),
              6);
    EXPECT_NEAR(std::hypot(afGuns[0] - afGuns[3], afGuns[1] - afGuns[4], afGuns[2] - afGuns[5]), 2.6f, 0.1f);
    for (const float* pfGun : {afGuns, afGuns + 3})
        EXPECT_NEAR(std::hypot(pfGun[0] - afBird[0], pfGun[1] - afBird[1], pfGun[2] - afBird[2]), 2.1f, 0.5f);
    const float fEarly = ReportLineValue(xOutput, 100, "helicopter 100501 gear:", " shots ");
    const float fLate = ReportLineValue(xOutput, 570, "helicopter 100501 gear:", " shots ");
    EXPECT_GT(fEarly, 0.0f) << xOutput;
    EXPECT_GT(fLate, fEarly + 100.0f) << xOutput;
    EXPECT_GE(ReportLineValue(xOutput, 570, "shots:", " tracers "), fLate) << xOutput;
    const PictureTolerance xTolerance = {8, 0.005};
    EXPECT_TRUE(PictureCompare::MatchesReference(xRun.Shot("black_hawk_ropes"), "Game/PC/Pictures/black_hawk_ropes.png",
                                                 xTolerance));
}

// The little bird parked south-west of the start, made as the player comes south to it: he walks up beside it, looks
// at its seats ("take a seat", prompt 2) and boards it with E; its pilot keeps him aboard for 5 s (E does not take
// him off), then the HUD tells him to jump out (prompt 3, for 3 s), and E puts him down at his seat's detach place.
TEST(HeliRun, APlayerBoardsTheParkedLittleBirdAndJumpsOutWhenLetOff)
{
    ScriptRun xRun("Motorpool",
                   "5 key a down\n67 key a up\n70 key s down\n320 key s up\n325 move -268 0\n326 move -268 0\n"
                   "327 move -268 0\n328 move -268 0\n340 report\n345 key e down\n346 key e up\n370 report\n"
                   "400 key e down\n401 key e up\n430 report\n520 report\n530 key e down\n531 key e up\n560 report\n"
                   "561 quit\n",
                   {"GLYNT_FRAME_RATE=30"});
    ASSERT_TRUE(xRun.EndedCleanly());
    const std::string xOutput = xRun.Program().Output();
    EXPECT_EQ(ReportLineValue(xOutput, 340, "prompt:", " kind "), 2.0f) << xOutput;
    EXPECT_NE(xOutput.find(" seats 999,999,999,999\n", xOutput.find("Run report 340 vehicle 101101:")),
              std::string::npos)
        << xOutput;
    // Seated on the nearer bench (the right front seat), the rotor turning over him; held there.
    for (const unsigned uFrame : {370u, 430u})
    {
        const std::size_t uSeated = xOutput.find("Run report " + std::to_string(uFrame) + " vehicle 101101: class 32775 at ");
        ASSERT_NE(uSeated, std::string::npos) << xOutput;
        EXPECT_EQ(xOutput.compare(xOutput.find(" seats ", uSeated), 24, " seats 999,1000,999,999\n"), 0) << xOutput;
        EXPECT_EQ(ReportLineValue(xOutput, uFrame, "prompt:", " kind "), 0.0f) << xOutput;
    }
    EXPECT_NE(xOutput.find("Run report 370 helicopter 101101: type 0 engine 1 "), std::string::npos) << xOutput;
    // Let off: "jump out".
    EXPECT_EQ(ReportLineValue(xOutput, 520, "prompt:", " kind "), 3.0f) << xOutput;
    // Off, 2.6 m out to the right of the bird.
    EXPECT_NE(xOutput.find(" seats 999,999,999,999\n", xOutput.find("Run report 560 vehicle 101101:")),
              std::string::npos)
        << xOutput;
    const std::size_t uOff = xOutput.find("Run report 560 server 1000: at ");
    ASSERT_NE(uOff, std::string::npos) << xOutput;
    float afAt[3] = {};
    ASSERT_EQ(std::sscanf(xOutput.c_str() + uOff, "Run report 560 server 1000: at %f %f %f", &afAt[0], &afAt[1],
                          &afAt[2]),
              3);
    EXPECT_NEAR(afAt[0], -7.4f, 0.3f) << xOutput;
    EXPECT_NEAR(afAt[2], -67.7f, 0.3f) << xOutput;
}
