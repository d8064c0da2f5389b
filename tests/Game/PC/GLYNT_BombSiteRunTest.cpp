// Bomb sites on the real program, a host playing search and destroy on Depot with a client over loopback: the site
// over each crate takes part for its side and is shown on both machines over its standing crate. A lone host's
// player of alpha places a satchel charge at beta's crate and sets it off from a distance: the crate is blown up,
// which scores for him and his side and ends the game.

#include "Support/ScriptRun.h"

#include <gtest/gtest.h>
#include <cstdio>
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
// The local player's weapon and loaded rounds at a report frame ({-1, -1} when there is no such line).
std::pair<int, int> BombSiteWeapon(const std::string& xOutput, unsigned uFrame)
{
    const std::string xPrefix = "Run report " + std::to_string(uFrame) + " player: at ";
    const std::size_t uAt = xOutput.find(xPrefix);
    if (uAt == std::string::npos)
        return {-1, -1};
    const std::size_t uWeapon = xOutput.find(" weapon ", uAt);
    int iWeapon = -1, iLoaded = -1;
    if (uWeapon != std::string::npos)
        std::sscanf(xOutput.c_str() + uWeapon, " weapon %d loaded %d", &iWeapon, &iLoaded);
    return {iWeapon, iLoaded};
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

// From the east start (15, 0, 0), facing west, the alpha player takes his satchel charges (two steps of the wheel:
// the pistol, then the satchels), turns 0.59 radians to the north and walks into the east crate (beta's target at
// (6, 0, 6)), looks down a little and places one against it. He backs off 10 m, takes the detonator and fires it.
TEST(BombSiteRun, AnAlphaSatchelChargeBlowsUpBetasCrateAndEndsTheGame)
{
    const std::vector<unsigned short> xPorts = FreeLoopbackPorts(1);
    const std::vector<std::string> xHost = {"GLYNT_HOST=1", "GLYNT_PORT=" + std::to_string(xPorts.empty() ? 0 : xPorts[0]),
                                            "GLYNT_START_POSITIONS=0", "GLYNT_FRAME_RATE=30", "GLYNT_GAME_TYPE=SAD"};
    const std::string xScript = QUIET_PATROL + JOIN_BY_PAGE +
                                "10 wheel -1\n70 wheel -1\n120 move 301 0\n121 key W down\n190 key W up\n220 move 0 60\n"
                                "221 report\n230 button left down\n232 button left up\n290 report\n300 key S down\n"
                                "350 key S up\n360 wheel -1\n420 report\n430 button left down\n432 button left up\n"
                                "520 report\n521 quit\n";
    ScriptRun xRun("Depot", xScript, xHost, {"320x240"});
    ASSERT_TRUE(xRun.EndedCleanly());
    const std::string xOutput = xRun.Program().Output();
    using Lines = std::map<unsigned, std::vector<int>>;
    // At the crate with a satchel charge in hand; the arms place it (their animation's flag), and the host takes it.
    EXPECT_EQ(BombSiteWeapon(xOutput, 221), std::make_pair(19, 1)) << xOutput;
    EXPECT_EQ(BombSiteWeapon(xOutput, 290), std::make_pair(19, 0)) << xOutput;
    EXPECT_EQ(BombSiteLines(xOutput, 420)[100207], (std::vector<int>{100021, 1, 5, 1, 1, 100021})) << xOutput;
    EXPECT_EQ(BombSiteWeapon(xOutput, 420).first, 20) << xOutput;
    // Set off: the crate is gone, alpha's site stands, and the attacker and his side have scored.
    EXPECT_EQ(BombSiteLines(xOutput, 520),
              (Lines{{100206, {100020, 1, 4, 1, 1, 100020}}, {100207, {100021, 1, 5, 0, 0, 100021}}}))
        << xOutput;
    EXPECT_NE(xOutput.find("Bomb site 100207: target 100021 destroyed"), std::string::npos) << xOutput;
    EXPECT_NE(xOutput.find("Run report 520 score 1000: score 1 "), std::string::npos) << xOutput;
    EXPECT_NE(xOutput.find("Run report 520 team 4: score 1"), std::string::npos) << xOutput;
    // Nothing on the way was refused or timed out: no assertion was raised.
    EXPECT_EQ(xOutput.find("Assertion failed"), std::string::npos) << xOutput;
}
