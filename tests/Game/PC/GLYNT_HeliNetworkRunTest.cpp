// Motorpool's helicopters seen from a second machine: a host and a client over 127.0.0.1 play it co-operatively,
// and the client, whose machine runs no server half of them, watches the host's little birds fly their circles.

#include "Support/ScriptRun.h"

#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <string>

using namespace ScriptRunSupport;

namespace
{
// Where a machine shows a helicopter at a frame; false when the frame has no such line.
bool HeliNetwork_Shown(const std::string& xOutput, unsigned uFrame, unsigned uGuid, float (&rafAt)[3])
{
    const std::string xKey =
        "Run report " + std::to_string(uFrame) + " helicopter " + std::to_string(uGuid) + " shown: at ";
    const std::size_t uAt = xOutput.find(xKey);
    return uAt != std::string::npos &&
           std::sscanf(xOutput.c_str() + uAt + xKey.size(), "%f %f %f", &rafAt[0], &rafAt[1], &rafAt[2]) == 3;
}
} // namespace

TEST(HeliNetworkRun, AClientSeesTheLittleBirdsFlyTheirCircles)
{
    const std::string xClient = "0 wait players 2\n0 wait state 3\n60 report\n210 report\n211 quit\n";
    NetworkOptions xOptions;
    xOptions.xHost = {"GLYNT_GAME_TYPE=COOP", "GLYNT_START_POSITIONS=0,1"};
    NetworkGame xGame("Motorpool", "0 wait players 2\n1 report\n30 wait file done\n31 quit\n", xClient, xOptions);
    ASSERT_TRUE(xGame.Started());
    EXPECT_TRUE(xGame.TellOnceSaid(xGame.Client(), "Run report 210 helicopter 100301 shown", xGame.Host(), "done"));
    ASSERT_TRUE(xGame.EndedCleanly());
    const std::string xOutput = xGame.Client().Program().Output();
    // The client runs no server half: what it reports is what the host's updates showed it.
    EXPECT_EQ(xOutput.find("helicopter 100301: type"), std::string::npos) << xOutput;
    // The transport little bird circles 20 m up round (0, 20 m up, 20), 20 m out, its rotor running and its wash
    // raising dust; five seconds later it is well round its circle.
    float afEarly[3] = {};
    float afLate[3] = {};
    ASSERT_TRUE(HeliNetwork_Shown(xOutput, 60, 100301, afEarly)) << xOutput;
    ASSERT_TRUE(HeliNetwork_Shown(xOutput, 210, 100301, afLate)) << xOutput;
    for (const float* pfAt : {afEarly, afLate})
    {
        EXPECT_NEAR(pfAt[1], -20.0f, 1.0f);
        EXPECT_NEAR(std::hypot(pfAt[0], pfAt[2] - 20.0f), 20.0f, 3.0f);
    }
    EXPECT_GT(std::hypot(afLate[0] - afEarly[0], afLate[2] - afEarly[2]), 10.0f);
    // (Its shake moves it a little about its course: the ground is 20 m down within that.)
    EXPECT_EQ(ReportLineValue(xOutput, 210, "helicopter 100301 shown:", " moving "), 1.0f) << xOutput;
    EXPECT_EQ(ReportLineValue(xOutput, 210, "helicopter 100301 shown:", " rotor "), 3002.0f) << xOutput;
    EXPECT_NEAR(ReportLineValue(xOutput, 210, "helicopter 100301 shown:", " ground "), 20.0f, 0.5f) << xOutput;
    EXPECT_EQ(ReportLineValue(xOutput, 210, "helicopter 100301 shown:", " dust "), 1.0f) << xOutput;
    // The gun little bird circles 15 m up round the south-west corner (-60, 15 m up, -60), 12 m out.
    ASSERT_TRUE(HeliNetwork_Shown(xOutput, 60, 100501, afEarly)) << xOutput;
    ASSERT_TRUE(HeliNetwork_Shown(xOutput, 210, 100501, afLate)) << xOutput;
    for (const float* pfAt : {afEarly, afLate})
    {
        EXPECT_NEAR(pfAt[1], -15.0f, 1.0f);
        EXPECT_NEAR(std::hypot(pfAt[0] + 60.0f, pfAt[2] + 60.0f), 12.0f, 3.0f);
    }
    EXPECT_GT(std::hypot(afLate[0] - afEarly[0], afLate[2] - afEarly[2]), 8.0f);
    // The speedboat lies at its berth against the pond's west bank, resting, its driver aboard.
    EXPECT_NE(xOutput.find("Run report 210 boat 100901 shown: at 40.7 0.1 -56.0 moving 0 animation eboat_rest"),
              std::string::npos)
        << xOutput;
}

// A machine that joins 20 s into the game, after the level's script has had the black hawk's crew throw its ropes,
// use them and let them go, shows them hanging still as the host does.
TEST(HeliNetworkRun, AMachineThatJoinsLateShowsTheBlackHawksRopesAsTheScriptLeftThem)
{
    NetworkOptions xOptions;
    xOptions.xHost = {"GLYNT_GAME_TYPE=COOP", "GLYNT_START_POSITIONS=0,1"};
    xOptions.xClientAfterHostSays = "Run report 600 helicopter 101001 gear";
    NetworkGame xGame("Motorpool", "600 report\n601 wait players 2\n602 wait file done\n603 quit\n",
                      "0 wait players 2\n0 wait state 3\n30 report\n31 quit\n", xOptions);
    ASSERT_TRUE(xGame.Started());
    EXPECT_TRUE(xGame.TellOnceSaid(xGame.Client(), "Run report 30 helicopter 101001 gear", xGame.Host(), "done"));
    ASSERT_TRUE(xGame.EndedCleanly());
    const std::string xHost = xGame.Host().Program().Output();
    const std::string xOutput = xGame.Client().Program().Output();
    EXPECT_NE(xHost.find("Run report 600 helicopter 101001 gear: ropes 12 state 2 shots 0\n"), std::string::npos)
        << xHost;
    EXPECT_NE(xOutput.find("Run report 30 helicopter 101001 gear: ropes 12 state 2 shots 0\n"), std::string::npos)
        << xOutput;
}
