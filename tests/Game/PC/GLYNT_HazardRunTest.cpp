// Depot's hazards in runs of the real program (see content/Environments/Depot.pc.txt): the mines hidden along the
// west wall kill a client's player over the loopback network, both machines follow his death and respawn, and the
// host's reports name the minefield that fired; a player who died on the mines runs past the trembler bomb south of
// the ramp and sets it off; a client sees the trails and impacts of the mortar field the host's player starts.
//
//   trembler.png       from the south start (0, 0, -15), a few steps west, looking west and down at the bomb lying
//                      on the floor: a small hazard-striped box mid-picture, the mines' striped strip by the west wall
//                      beyond it and the south wall to the left.
//   mortar_impact.png  from beside the pool, looking over the north-east yard at frame 200 of a lone host's pool
//                      walk (seed 1234): a shell's trail down from the sky and the flash of its impact.

#include "Support/ScriptRun.h"

#include <gtest/gtest.h>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

using namespace ScriptRunSupport;

namespace
{
constexpr unsigned MINEFIELD = 100151;
constexpr unsigned MORTARFIELD = 100153;
constexpr unsigned TREMBLER = 100159;

// The "shells" line of a report frame: the trails this machine showed and the impacts at their ends (-1: none).
std::pair<int, int> HazardShells(const std::string& xOutput, unsigned uFrame)
{
    const std::string xPrefix = "Run report " + std::to_string(uFrame) + " shells: trails ";
    const std::size_t uAt = xOutput.find(xPrefix);
    if (uAt == std::string::npos)
        return {-1, -1};
    int iTrails = -1, iImpacts = -1;
    std::sscanf(xOutput.c_str() + uAt + xPrefix.size(), "%d impacts %d", &iTrails, &iImpacts);
    return {iTrails, iImpacts};
}

std::string HazardLine(unsigned uFrame, unsigned uHazard, const std::string& xFired)
{
    return "Run report " + std::to_string(uFrame) + " hazard " + std::to_string(uHazard) + ": " + xFired;
}

// A host of its own on Depot, playing a deathmatch alone from the start position given (his script comes into
// play through his join page first).
std::vector<std::string> LoneHost(const std::string& xStart)
{
    const std::vector<unsigned short> xPorts = FreeLoopbackPorts(1);
    return {"GLYNT_HOST=1", "GLYNT_PORT=" + std::to_string(xPorts.empty() ? 0 : xPorts[0]),
            "GLYNT_START_POSITIONS=" + xStart, "GLYNT_FRAME_RATE=30"};
}

// From the east start (15, 0, 0), facing west: a turn to the north-north-west takes the player into the pool, which
// starts the mortar field; he turns about and walks back out of the shells' 9 m, then faces the north-east yard.
const std::string HAZARD_POOL_WALK = "0 wait state 4\n1 move 703 0\n2 key W down\n55 key W up\n57 move 1608 0\n"
                                     "58 key W down\n100 key W up\n101 move -1379 30\n";

// Whether the player states came in this order, others between them allowed.
bool StatesInOrder(const std::vector<int>& xSeen, const std::vector<int>& xOrder)
{
    std::size_t uNext = 0;
    for (int iState : xSeen)
        if (uNext < xOrder.size() && iState == xOrder[uNext])
            ++uNext;
    return uNext == xOrder.size();
}
} // namespace

// The client starts at the west start (-15, 0, 0) facing east; a turn of 1.88 radians (512 counts a radian) faces
// him at the middle mine (-18.5, 0, -11), 11.5 m off, and he walks on until he has died there.
TEST(HazardRun, AClientWalkingOntoTheMinesDiesOnBothMachinesAndRespawns)
{
    const std::string xHost = QUIET_PATROL +
                              "0 wait players 2\n0 wait other state 4\n"
                              "1 wait other state 5\n1 report\n"
                              "2 wait other state 4\n2 report\n"
                              "3 wait players 1\n4 quit\n";
    const std::string xClient = QUIET_PATROL +
                                "0 wait players 2\n0 wait state 4\n0 report\n"
                                "1 move 962 0\n"
                                "10 key W down\n"
                                "11 wait state 5\n"
                                "12 key W up\n"
                                "13 wait state 7\n13 report\n"
                                "14 wait state 2\n"
                                "15 wait state 4\n15 report\n"
                                "16 quit\n";
    NetworkGame xGame("Depot", xHost, xClient);
    ASSERT_TRUE(xGame.Started());
    ASSERT_TRUE(xGame.EndedCleanly());
    const std::string xHostOutput = xGame.Host().Program().Output();
    const std::string xOutputs = "host:\n" + xHostOutput + "\nclient:\n" + xGame.Client().Program().Output();

    const std::vector<Report> xHostReports = xGame.Host().Reports();
    const std::vector<Report> xClientReports = xGame.Client().Reports();
    ASSERT_FALSE(xHostReports.empty() || xHostReports.front().xOthers.empty()) << xOutputs;
    const unsigned uVictim = xHostReports.front().xOthers.front().uID;
    const std::vector<int> xLife = {4, 5, 7, 2, 3, 4};
    EXPECT_TRUE(StatesInOrder(xGame.Host().StatesSeen(uVictim), xLife)) << xOutputs;
    EXPECT_TRUE(StatesInOrder(xGame.Client().StatesSeen(uVictim), xLife)) << xOutputs;

    // He died on the strip, by the west wall: his own machine shows him lying dead there (it hears of his state and
    // his health in different messages, so it is asked once he lies dead).
    ASSERT_GE(xClientReports.size(), 3u) << xOutputs;
    const Report& rxDead = xClientReports[1];
    EXPECT_EQ(rxDead.iDead, 1) << xOutputs;
    EXPECT_LT(rxDead.afPlayer[0], -16.5f) << xOutputs;
    EXPECT_GT(rxDead.afPlayer[2], -15.0f) << xOutputs;
    EXPECT_LT(rxDead.afPlayer[2], -7.0f) << xOutputs;
    // The host held him dead, and the minefield is what fired.
    ASSERT_GE(xHostReports.size(), 1u) << xOutputs;
    bool bHeldDead = false;
    for (const Report::Other& rxOther : xHostReports[0].xOthers)
        bHeldDead |= rxOther.uID == uVictim && rxOther.fServerHealth <= 0.0f;
    EXPECT_TRUE(bHeldDead) << xOutputs;
    EXPECT_NE(xHostOutput.find("hazard " + std::to_string(MINEFIELD) + ": minefield fired"), std::string::npos)
        << xOutputs;
    // Playing again, alive.
    EXPECT_EQ(xClientReports.back().iDead, 0) << xOutputs;
    EXPECT_FLOAT_EQ(xClientReports.back().fHealth, 100.0f) << xOutputs;
}

// A player alone on a host starts at the west start (-15, 0, 0) facing east. He turns about and walks west to the
// strip, then turns south along it and walks on until the first mine kills him. Back at the west start, facing east
// again, he turns 1.17 radians to the south and runs west of the ramp towards the bomb (-10, 0, -14): once he is
// moving within 5 m of it, in its sight, it goes off.
TEST(HazardRun, APlayerDiesOnTheMinesRespawnsAndSetsOffTheTremblerBombRunningPastIt)
{
    ScriptRun xRun("Depot",
                   QUIET_PATROL + JOIN_BY_PAGE + "0 wait state 4\n1 move 1608 0\n3 key W down\n20 move -804 0\n"
                                  "21 wait state 5\n22 key W up\n"
                                  "23 wait state 7\n23 report\n24 wait state 4\n25 report\n26 move 597 0\n"
                                  "30 key W down\n100 key W up\n101 report\n102 quit\n",
                   LoneHost("3"), {"320x240"});
    ASSERT_TRUE(xRun.EndedCleanly());
    const std::string xOutput = xRun.Program().Output();
    const std::vector<Report> xReports = xRun.Reports();
    ASSERT_EQ(xReports.size(), 3u) << xOutput;
    // Dead on the strip by the west wall, the minefield named; the bomb untouched.
    EXPECT_EQ(xReports[0].iDead, 1) << xOutput;
    EXPECT_LT(xReports[0].afPlayer[0], -16.5f) << xOutput;
    EXPECT_GT(xReports[0].afPlayer[2], -15.0f) << xOutput;
    EXPECT_LT(xReports[0].afPlayer[2], -7.0f) << xOutput;
    EXPECT_NE(xOutput.find(HazardLine(23, MINEFIELD, "minefield fired 1")), std::string::npos) << xOutput;
    ASSERT_NE(xReports[1].FindObject(TREMBLER), nullptr) << xOutput;
    EXPECT_NEAR(xReports[1].FindObject(TREMBLER)->afAt[2], -14.0f, 0.5f) << xOutput;
    // Alive again at the west start.
    EXPECT_EQ(xReports[1].iDead, 0) << xOutput;
    EXPECT_FLOAT_EQ(xReports[1].fHealth, 100.0f) << xOutput;
    EXPECT_LT(xReports[1].afPlayer[0], -14.0f) << xOutput;
    EXPECT_EQ(xOutput.find(HazardLine(25, TREMBLER, "trembler fired")), std::string::npos) << xOutput;
    // South of the ramp: the bomb went off once, and it has gone.
    EXPECT_LT(xReports[2].afPlayer[2], -8.0f) << xOutput;
    EXPECT_NE(xOutput.find(HazardLine(101, TREMBLER, "trembler fired 1")), std::string::npos) << xOutput;
    EXPECT_EQ(xReports[2].FindObject(TREMBLER), nullptr) << xOutput;
}

// The host's player walks into the pool and out again; the client, standing at the west start far from the
// shells, sees their trails and impacts.
TEST(HazardRun, AClientSeesTheTrailsAndImpactsOfTheMortarFieldTheHostStarts)
{
    const std::string xHost =
        QUIET_PATROL + "0 wait players 2\n" + HAZARD_POOL_WALK + "300 report\n301 wait other gone\n302 quit\n";
    const std::string xClient = QUIET_PATROL + "0 wait players 2\n0 wait state 4\n300 report\n301 quit\n";
    NetworkOptions xOptions;
    xOptions.xHost = {"GLYNT_START_POSITIONS=0,3"};
    NetworkGame xGame("Depot", xHost, xClient, xOptions);
    ASSERT_TRUE(xGame.Started());
    ASSERT_TRUE(xGame.EndedCleanly());
    const std::string xHostOutput = xGame.Host().Program().Output();
    const std::string xClientOutput = xGame.Client().Program().Output();
    const std::string xOutputs = "host:\n" + xHostOutput + "\nclient:\n" + xClientOutput;
    EXPECT_NE(xHostOutput.find(HazardLine(300, MORTARFIELD, "mortarfield fired")), std::string::npos) << xOutputs;
    const std::pair<int, int> xSeen = HazardShells(xClientOutput, 300);
    EXPECT_GE(xSeen.first, 2) << xOutputs;
    EXPECT_GE(xSeen.second, 2) << xOutputs;
    // Nobody stood within 9 m of a point while its shell came down: both players are alive.
    const std::vector<Report> xClientReports = xGame.Client().Reports();
    ASSERT_FALSE(xClientReports.empty()) << xOutputs;
    EXPECT_EQ(xClientReports.back().iDead, 0) << xOutputs;
}

// The bomb south of the ramp, still and untouched.
TEST(HazardPictures, TheTremblerBombSouthOfTheRamp)
{
    ScriptRun xBomb("Depot",
                    QUIET_PATROL + JOIN_BY_PAGE + "0 wait state 4\n1 move -753 0\n2 key W down\n8 key W up\n9 move 0 120\n"
                                   "40 report\n40 shot trembler\n41 quit\n",
                    LoneHost("1"));
    ASSERT_TRUE(xBomb.EndedCleanly());
    // 100 of the 640 x 480 pixels: the bomb alone draws far more.
    EXPECT_TRUE(PictureCompare::MatchesReference(xBomb.Shot("trembler"), "Game/PC/Pictures/trembler.png",
                                                 {8, 100.0 / (640.0 * 480.0)}));
}

// The mortar field the pool walk starts, at a fixed frame and seed: the second shell's trail and impact.
TEST(HazardPictures, AMortarShellsTrailAndImpactOverTheNorthEastYard)
{
    ScriptRun xRun("Depot",
                   QUIET_PATROL + JOIN_BY_PAGE + HAZARD_POOL_WALK + "200 report\n200 shot mortar_impact\n201 quit\n",
                   LoneHost("0"));
    ASSERT_TRUE(xRun.EndedCleanly());
    const std::string xOutput = xRun.Program().Output();
    EXPECT_NE(xOutput.find("Run report 200 shells: trails 2 impacts 2"), std::string::npos) << xOutput;
    // 1 % of the 640 x 480 pixels: the flash alone covers several times that.
    EXPECT_TRUE(PictureCompare::MatchesReference(xRun.Shot("mortar_impact"), "Game/PC/Pictures/mortar_impact.png",
                                                 {8, 0.01}));
}
