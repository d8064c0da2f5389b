// A killed player falls limp where he dies: the host fires at the client's player on Depot until he dies, and
// the client reports its dead bodies until he respawns. Ragdolls need over 29 frames a second, so both machines
// run at a fixed 30.

#include "Support/ScriptRun.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

using namespace ScriptRunSupport;

namespace
{
struct BodyReport
{
    int iKey = -1;
    float afRoot[3] = {};
    int iAsleep = 0;
};

std::vector<BodyReport> BodiesIn(const std::string& xOutput)
{
    std::vector<BodyReport> xBodies;
    std::istringstream xLines(xOutput);
    std::string xLine;
    while (std::getline(xLines, xLine))
    {
        const std::size_t uAt = xLine.find("Run report ");
        if (uAt == std::string::npos)
            continue;
        unsigned uFrame = 0, uOwner = 0;
        BodyReport xBody;
        if (std::sscanf(xLine.c_str() + uAt, "Run report %u ragdoll %d: owner %u root %f %f %f asleep %d", &uFrame,
                        &xBody.iKey, &uOwner, &xBody.afRoot[0], &xBody.afRoot[1], &xBody.afRoot[2],
                        &xBody.iAsleep) == 7)
            xBodies.push_back(xBody);
    }
    return xBodies;
}
} // namespace

// The client's player walks from the west start onto the mines under the hazard-striped strip by the west wall
// (the nearest at (-18.5, 0, -8.5)); the blast kills him and throws him. His machine reports its dead bodies every
// few frames from his death until long after he lies still; the host only waits for him to leave. (A rifle's kill
// in a network game leaves the death's fall to the animation: only blasts and the AI's death reactions shove.)
TEST(RagdollRun, APlayerKilledByAMineFallsLimpAndComesToRestOnTheFloor)
{
    const std::string xHost = "0 wait players 2\n0 wait other state 4\n1 wait other gone\n2 quit\n";
    // Facing east (yaw pi/2), the mine lies at yaw 3.53: right turns by 1.96 radians at 500 counts a radian. He
    // walks until he dies.
    std::string xClient = "0 wait players 2\n0 wait state 4\n1 move 981 0\n4 key W down\n"
                          "5 wait state 5\n6 key W up\n";
    for (unsigned u = 7; u <= 127; u += 4)
        xClient += std::to_string(u) + " report\n";
    xClient += "128 quit\n";
    NetworkGame xGame("Depot", xHost, xClient,
                      NetworkOptions{{"GLYNT_RANDOM_SEED=1234"}, {"GLYNT_RANDOM_SEED=1234"}, {"320x240", 120}});
    ASSERT_TRUE(xGame.Started());
    ASSERT_TRUE(xGame.EndedCleanly());
    const std::string xOutput = xGame.Client().Program().Output();
    const std::vector<BodyReport> xBodies = BodiesIn(xOutput);
    ASSERT_FALSE(xBodies.empty()) << "no ragdoll on the client\n" << xOutput;
    EXPECT_EQ(xBodies.back().iAsleep, 1) << xOutput;
    // Depot's floor is y = 0 (y points down): the root node, a sphere of 0.15, lies on it.
    EXPECT_NEAR(xBodies.back().afRoot[1], -0.15f, 0.1f) << xOutput;
}

// The same walk in a single-player game, where a fixed seed repeats the run exactly (the death's shove lets a
// ragdoll start on about half the draws, so a network game, whose draws follow the traffic, may or may not show
// one). The body is drawn where he fell.
TEST(RagdollRun, InACampaignGameTheMinesVictimLiesStillOnTheFloor)
{
    std::string xScript = QUIET_PATROL + "0 wait state 4\n1 move 981 0\n4 key W down\n5 wait state 5\n6 key W up\n";
    for (unsigned u = 7; u <= 127; u += 4)
        xScript += std::to_string(u) + " report\n";
    xScript += "128 shot ragdoll_body\n129 quit\n";
    ScriptRun xRun("Depot", xScript, {"GLYNT_FRAME_RATE=30", "GLYNT_START_POSITIONS=3"}, {"320x240", 120});
    ASSERT_TRUE(xRun.EndedCleanly());
    const std::string xOutput = xRun.Program().Output();
    const std::vector<BodyReport> xBodies = BodiesIn(xOutput);
    ASSERT_FALSE(xBodies.empty()) << "no ragdoll\n" << xOutput;
    EXPECT_EQ(xBodies.back().iAsleep, 1) << xOutput;
    EXPECT_NEAR(xBodies.back().afRoot[1], -0.15f, 0.1f) << xOutput;
}
