// A dead body in the real program: a host and a client over 127.0.0.1 play a deathmatch on Depot at 30 frames a
// second; the client's player walks onto the mines by the west wall, and his machine shows his body thrown limp:
// a ragdoll whose root comes down to the floor and goes to sleep within a few seconds, lying rather than standing.

#include "Support/ScriptRun.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using namespace ScriptRunSupport;

namespace
{
struct RagdollReport
{
    unsigned uFrame = 0;
    int iKey = -1;
    float afRoot[3] = {};
    int iAsleep = 0;
    float fSpread = 0.0f; // the height between the body's highest and lowest nodes
};

// Every "ragdoll <key>:" report line, in order.
std::vector<RagdollReport> RagdollReports(const std::string& xOutput)
{
    std::vector<RagdollReport> xReports;
    std::istringstream xLines(xOutput);
    std::string xLine;
    while (std::getline(xLines, xLine))
    {
        if (xLine.rfind("Run report ", 0) != 0 || xLine.find(" ragdoll ") == std::string::npos)
            continue;
        std::istringstream xWords(xLine.substr(11));
        RagdollReport xReport;
        std::string xWord;
        unsigned uOwner = 0;
        xWords >> xReport.uFrame >> xWord >> xReport.iKey >> xWord >> xWord >> uOwner >> xWord >> xReport.afRoot[0] >>
            xReport.afRoot[1] >> xReport.afRoot[2] >> xWord >> xReport.iAsleep >> xWord >> xReport.fSpread;
        if (!xWords.fail())
            xReports.push_back(xReport);
    }
    return xReports;
}
} // namespace

TEST(RagdollRun, APlayerKilledByAMineFallsLimpToTheFloorAndComesToRestLyingDown)
{
    // The client starts at the west start (-15, 0, 0) facing east, turns to face the middle mine by the west wall
    // and walks until it kills him; both machines report every few frames from his death for 8 s, then leave.
    std::string xHost = QUIET_PATROL + "0 wait players 2\n0 wait other state 4\n1 wait other state 5\n";
    std::string xClient = QUIET_PATROL + "0 wait players 2\n0 wait state 4\n1 move 962 0\n10 key W down\n"
                                         "11 wait state 5\n12 key W up\n";
    for (unsigned u = 13; u < 13 + 240; u += 5)
    {
        xHost += std::to_string(u) + " report\n";
        xClient += std::to_string(u) + " report\n";
    }
    xHost += std::to_string(13 + 241) + " wait players 1\n" + std::to_string(13 + 242) + " quit\n";
    xClient += std::to_string(13 + 240) + " quit\n";
    NetworkOptions xOptions;
    xOptions.xRun.uQuitAfterSeconds = 600;

    // A blast's victim is thrown limp by the chance of one in two on each machine: the run is played once more when
    // neither machine shows him so, and the test is skipped (said so) when the second run does not either.
    std::vector<RagdollReport> xReports;
    std::string xOutputs;
    for (unsigned uAttempt = 0; uAttempt < 2 && xReports.empty(); ++uAttempt)
    {
        NetworkGame xGame("Depot", xHost, xClient, xOptions);
        ASSERT_TRUE(xGame.Started());
        ASSERT_TRUE(xGame.EndedCleanly());
        xOutputs = "host:\n" + xGame.Host().Program().Output() + "\nclient:\n" + xGame.Client().Program().Output();
        xReports = RagdollReports(xGame.Client().Program().Output());
        if (xReports.empty())
            xReports = RagdollReports(xGame.Host().Program().Output());
    }
    if (xReports.empty())
        GTEST_SKIP() << "the chance of a limp body failed on both machines in both runs";
    const RagdollReport& rxFirst = xReports.front();
    const RagdollReport* pxAsleep = nullptr;
    for (const RagdollReport& rxReport : xReports)
        if (rxReport.iKey == rxFirst.iKey && rxReport.iAsleep && !pxAsleep)
            pxAsleep = &rxReport;
    ASSERT_NE(pxAsleep, nullptr) << "the body never came to rest\n" << xOutputs;
    EXPECT_LE(pxAsleep->uFrame - rxFirst.uFrame, 5u * 30u) << "asleep within 5 s";
    // Depot's yard floor is at height 0 (y down): the pelvis lies a little above it, and the body is flat.
    EXPECT_LT(pxAsleep->afRoot[1], 0.0f) << xOutputs;
    EXPECT_GT(pxAsleep->afRoot[1], -0.4f) << "the root lies near the floor, not at a standing man's hips\n" << xOutputs;
    EXPECT_LT(pxAsleep->fSpread, 0.6f) << "the body lies rather than stands\n" << xOutputs;
}
