// Flag bays on the real program, a host playing capture the flag on Depot with a client over loopback: both team
// bays take part, hold the rules' flags and are shown on both machines; the bay of no team (flagball and tag
// only) is neither.

#include "Support/ScriptRun.h"

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

using namespace ScriptRunSupport;

namespace
{
// The bay lines of the machine's report at the frame, by GUID: team, active, flags, client.
std::map<unsigned, std::vector<int>> BayLines(const std::string& xOutput, unsigned uFrame)
{
    std::map<unsigned, std::vector<int>> xBays;
    std::istringstream xLines(xOutput);
    std::string xLine;
    while (std::getline(xLines, xLine))
    {
        unsigned uAt = 0;
        unsigned uGuid = 0;
        int aiValues[4] = {};
        if (std::sscanf(xLine.c_str(), "Run report %u flag bay %u: team %d active %d flags %d client %d", &uAt, &uGuid,
                        &aiValues[0], &aiValues[1], &aiValues[2], &aiValues[3]) == 6 &&
            uAt == uFrame)
            xBays[uGuid] = std::vector<int>(aiValues, aiValues + 4);
    }
    return xBays;
}
} // namespace

TEST(FlagBayRun, TheTeamBaysHoldTheirFlagsAndShowOnHostAndClient)
{
    const std::string xHost = "0 wait players 2\n"
                              "30 report\n"
                              "31 wait players 1\n"
                              "32 quit\n";
    const std::string xClient = QUIET_PATROL + "0 wait players 2\n"
                                               "30 report\n"
                                               "31 wait file leave\n"
                                               "32 quit\n";
    NetworkOptions xOptions;
    xOptions.xHost = {"GLYNT_GAME_TYPE=CTF"};
    xOptions.xRun = RunOptions{"320x240", 300};
    NetworkGame xGame("Depot", QUIET_PATROL + xHost, xClient, xOptions);
    ASSERT_TRUE(xGame.Started());
    EXPECT_TRUE(xGame.TellOnceSaid(xGame.Host(), "Run report 30:", xGame.Client(), "leave"));
    ASSERT_TRUE(xGame.EndedCleanly());
    const std::string xHostOutput = xGame.Host().Program().Output();
    const std::string xClientOutput = xGame.Client().Program().Output();

    // Team, taking part, alpha or beta flags lying, shown here; the client knows only what it shows.
    using Lines = std::map<unsigned, std::vector<int>>;
    EXPECT_EQ(BayLines(xHostOutput, 30),
              (Lines{{100200, {4, 1, 4, 1}}, {100201, {5, 1, 4, 1}}, {100202, {0, 0, 0, 0}}}))
        << xHostOutput;
    EXPECT_EQ(BayLines(xClientOutput, 30),
              (Lines{{100200, {4, -1, -1, 1}}, {100201, {5, -1, -1, 1}}, {100202, {0, -1, -1, 0}}}))
        << xClientOutput;
}
