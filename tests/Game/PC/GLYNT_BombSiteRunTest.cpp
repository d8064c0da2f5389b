// Bomb sites on the real program, a host playing search and destroy on Depot with a client over loopback: the site
// over each crate takes part for its side and is shown on both machines over its standing crate.

#include "Support/ScriptRun.h"

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

using namespace ScriptRunSupport;

namespace
{
// The bomb-site lines of the machine's report at the frame, by GUID: target, active, owner, intact, client, the
// client's target.
std::map<unsigned, std::vector<int>> BombSiteLines(const std::string& xOutput, unsigned uFrame)
{
    std::map<unsigned, std::vector<int>> xSites;
    std::istringstream xLines(xOutput);
    std::string xLine;
    while (std::getline(xLines, xLine))
    {
        unsigned uAt = 0;
        unsigned uGuid = 0;
        int aiValues[6] = {};
        if (std::sscanf(xLine.c_str(), "Run report %u bomb site %u: target %d active %d owner %d intact %d client %d target %d",
                        &uAt, &uGuid, &aiValues[0], &aiValues[1], &aiValues[2], &aiValues[3], &aiValues[4],
                        &aiValues[5]) == 8 &&
            uAt == uFrame)
            xSites[uGuid] = std::vector<int>(aiValues, aiValues + 6);
    }
    return xSites;
}
} // namespace

TEST(BombSiteRun, EachCrateIsASidesSiteOnHostAndClient)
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
    xOptions.xHost = {"GLYNT_GAME_TYPE=SAD"};
    xOptions.xRun = RunOptions{"320x240", 300};
    NetworkGame xGame("Depot", QUIET_PATROL + xHost, xClient, xOptions);
    ASSERT_TRUE(xGame.Started());
    EXPECT_TRUE(xGame.TellOnceSaid(xGame.Host(), "Run report 30:", xGame.Client(), "leave"));
    ASSERT_TRUE(xGame.EndedCleanly());
    const std::string xHostOutput = xGame.Host().Program().Output();
    const std::string xClientOutput = xGame.Client().Program().Output();

    // Alpha's site over the west crate, beta's over the east one, both standing; the client knows only what it
    // shows.
    using Lines = std::map<unsigned, std::vector<int>>;
    EXPECT_EQ(BombSiteLines(xHostOutput, 30),
              (Lines{{100206, {100020, 1, 4, 1, 1, 100020}}, {100207, {100021, 1, 5, 1, 1, 100021}}}))
        << xHostOutput;
    EXPECT_EQ(BombSiteLines(xClientOutput, 30),
              (Lines{{100206, {-1, -1, -1, -1, 1, 100020}}, {100207, {-1, -1, -1, -1, 1, 100021}}}))
        << xClientOutput;
}
