// Motorpool's humvee shoving what stands in its loop's way, in a real run (headless, 320 x 240, 30 frames a second,
// a fixed random seed): the player mans its gun as in the truck run, and as it comes along the south straight a
// second humvee is put on the east straight and blown up there; the loop runs into the wreck, and
// on along the north straight into two unarmed NPCs of the player's side that the script puts on the road, both
// in free AI: one in the middle of the straight's waypoints, one in a waypoint of its own 1 m round.

#include "Support/ScriptRun.h"

#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <string>

using namespace ScriptRunSupport;

namespace
{
// The position a "vehicle <guid>:" or "npc <guid>:" line gives at a frame; false without the line.
bool VehiclePushRun_At(const std::string& xOutput, unsigned uFrame, const std::string& xKey, float (&rafAt)[3])
{
    const std::string xLine = "Run report " + std::to_string(uFrame) + " " + xKey + ": ";
    const std::size_t uLine = xOutput.find(xLine);
    if (uLine == std::string::npos)
        return false;
    const std::size_t uAt = xOutput.find(" at ", uLine);
    return uAt != std::string::npos && uAt < xOutput.find('\n', uLine) &&
           std::sscanf(xOutput.c_str() + uAt, " at %f %f %f", &rafAt[0], &rafAt[1], &rafAt[2]) == 3;
}
} // namespace

TEST(VehiclePushRun, TheHumveeShovesAWreckAndTheNPCsOnItsLoopAndCrushesTheOneItsWaypointCannotHold)
{
    ScriptRun xRun("Motorpool",
                   "5 key d down\n70 key d up\n75 key w down\n105 key w up\n110 key e down\n111 key e up\n"
                   "130 npc 0 0 30 to 0 0 30\n130 npc -25 0 30 to -25 0 30\n130 report\n300 report\n450 report\n"
                   "900 report\n901 quit\n",
                   {"GLYNT_FRAME_RATE=30"}, RunOptions{"320x240", 300});
    ASSERT_TRUE(xRun.EndedCleanly());
    const std::string xOutput = xRun.Program().Output();
    // Not there while the loop begins; put on the east straight and blown up before the humvee reaches it.
    EXPECT_EQ(xOutput.find("Run report 130 vehicle 100601:"), std::string::npos) << xOutput;
    EXPECT_NE(xOutput.find("Run report 300 vehicle 100601: class 32774 at 30.00"), std::string::npos) << xOutput;
    EXPECT_EQ(ReportLineValue(xOutput, 300, "wheeled 100601:", " health "), 0.0f) << xOutput;
    EXPECT_EQ(ReportLineValue(xOutput, 300, "vehicle 100201 pushes:", " wrecks "), 0.0f) << xOutput;
    // Gone by, the humvee has pushed the wreck frame by frame out of its way; the wreck stays where it was left.
    EXPECT_GE(ReportLineValue(xOutput, 450, "vehicle 100201 pushes:", " wrecks "), 5.0f) << xOutput;
    float afWreck[3] = {};
    ASSERT_TRUE(VehiclePushRun_At(xOutput, 450, "vehicle 100601", afWreck)) << xOutput;
    EXPECT_GT(std::hypot(afWreck[0] - 30.0f, afWreck[2] - 5.0f), 1.0f) << xOutput;
    float afWreckLater[3] = {};
    ASSERT_TRUE(VehiclePushRun_At(xOutput, 900, "vehicle 100601", afWreckLater)) << xOutput;
    EXPECT_NEAR(afWreckLater[0], afWreck[0], 0.01f);
    EXPECT_NEAR(afWreckLater[2], afWreck[2], 0.01f);
    EXPECT_EQ(ReportLineValue(xOutput, 900, "wheeled 100601:", " health "), 0.0f) << xOutput;

    // The NPC in the straight's middle was put down clear of it frame by frame, unhurt, still on his waypoints (the
    // straight's run from x 16 to -16, its north strip up to z 42).
    EXPECT_GE(ReportLineValue(xOutput, 900, "vehicle 100201 pushes:", " npcs "), 10.0f) << xOutput;
    float afNPC[3] = {};
    ASSERT_TRUE(VehiclePushRun_At(xOutput, 900, "npc 200000", afNPC)) << xOutput;
    EXPECT_GT(std::hypot(afNPC[0], afNPC[2] - 30.0f), 1.0f) << xOutput;
    EXPECT_GT(afNPC[2], 24.0f);
    EXPECT_LT(afNPC[2], 42.0f);
    const float fFullHealth = ReportLineValue(xOutput, 130, "npc 200000 health", " health ");
    EXPECT_GT(fFullHealth, 0.0f) << xOutput;
    EXPECT_EQ(ReportLineValue(xOutput, 900, "npc 200000 health", " health "), fFullHealth) << xOutput;
    // The other was pushed while the push left him in his waypoint, and crushed when it would have put him out of it:
    // the one the humvee crushed.
    EXPECT_EQ(ReportLineValue(xOutput, 900, "vehicle 100201 pushes:", " crushed "), 1.0f) << xOutput;
    float afCrushed[3] = {};
    ASSERT_TRUE(VehiclePushRun_At(xOutput, 900, "npc 200001", afCrushed)) << xOutput;
    EXPECT_GT(std::hypot(afCrushed[0] + 25.0f, afCrushed[2] - 30.0f), 0.5f) << xOutput;
    ASSERT_NE(xOutput.find("Run report 900 npc 200001 health "), std::string::npos) << xOutput;
    EXPECT_LE(ReportLineValue(xOutput, 900, "npc 200001 health", " health "), 0.0f) << xOutput;
}
