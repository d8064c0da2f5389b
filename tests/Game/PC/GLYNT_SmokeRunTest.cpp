// Depot's smoke stack on the east crate: the picture of it one and a half seconds in, and over the loopback
// network a client that joins long after the host started showing the smoke in the host's phase.
//
//   smoke.png  from start position 3 at (15, 0, 0), turned right and a little up towards the east crate at
//              (6, 0, 6): the grey column of puffs rising from the crate's lid over the north wall into the sky,
//              1.5 s into the looping smoke's life (its second round: the level began before the first frame)
//              (the real program, headless, 640 x 480, 30 frames a second, a fixed random seed).

#include "Support/ScriptRun.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

using namespace ScriptRunSupport;

namespace
{
constexpr unsigned SMOKE_STACK = 100026;
constexpr float SMOKE_LIFE = 4.0f; // the looping "fx_smoke"

// The last report of the smoke stack's client half (bServer false: whether it runs, its age and the age it was
// started at) or server half (whether it is on, its age).
struct SmokeSeen
{
    int iRunning = 0;
    float fAge = 0.0f;
    float fStart = 0.0f;
};
bool FindSmoke(const std::string& xOutput, bool bServer, SmokeSeen& rxSeen)
{
    std::istringstream xLines(xOutput);
    std::string xLine;
    bool bFound = false;
    while (std::getline(xLines, xLine))
    {
        unsigned uFrame = 0, uGuid = 0;
        SmokeSeen xSeen;
        const bool bRead =
            bServer ? std::sscanf(xLine.c_str(), "Run report %u pfx %u server: on %d age %f", &uFrame, &uGuid,
                                  &xSeen.iRunning, &xSeen.fAge) == 4
                    : std::sscanf(xLine.c_str(), "Run report %u pfx %u: running %d age %f start %f", &uFrame, &uGuid,
                                  &xSeen.iRunning, &xSeen.fAge, &xSeen.fStart) == 5;
        if (bRead && uGuid == SMOKE_STACK)
        {
            rxSeen = xSeen;
            bFound = true;
        }
    }
    return bFound;
}

// How far apart two phases of the looping smoke are, across its wrap.
float PhaseApart(float fA, float fB)
{
    const float fApart = std::fabs(std::fmod(fA, SMOKE_LIFE) - std::fmod(fB, SMOKE_LIFE));
    return std::fmin(fApart, SMOKE_LIFE - fApart);
}
} // namespace

TEST(SmokeRun, TheSmokeStackOneAndAHalfSecondsIn)
{
    ScriptRun xRun("Depot", QUIET_PATROL + "1 move 294 -30\n104 report\n104 shot smoke\n105 quit\n",
                   {"GLYNT_FRAME_RATE=30"});
    ASSERT_TRUE(xRun.EndedCleanly());
    const std::string xOutput = xRun.Program().Output();
    SmokeSeen xSeen;
    ASSERT_TRUE(FindSmoke(xOutput, false, xSeen)) << xOutput;
    EXPECT_EQ(xSeen.iRunning, 1);
    EXPECT_NEAR(xSeen.fAge, 1.5f, 0.2f) << xOutput;
    const Picture xShot = xRun.Shot("smoke");
    EXPECT_TRUE(PictureCompare::MatchesReference(xShot, "Game/PC/Pictures/smoke.png", {8, 0.005}));
    // Over the north wall, above the crate, the sky is grey with smoke; beside the column it is blue (or the green
    // and brown of the north-west corner's trees, which are not grey either).
    const auto GreyPixels = [&](unsigned uLeft, unsigned uRight) {
        unsigned uGrey = 0;
        for (unsigned uY = 190; uY < 238 && uY < xShot.uHeight; ++uY)
            for (unsigned uX = uLeft; uX < uRight && uX < xShot.uWidth; ++uX)
            {
                const std::size_t uAt = 4 * (static_cast<std::size_t>(uY) * xShot.uWidth + uX);
                const int iRed = xShot.xRGBA[uAt], iGreen = xShot.xRGBA[uAt + 1], iBlue = xShot.xRGBA[uAt + 2];
                uGrey += iBlue < iRed + 50 && std::abs(iGreen - iRed) < 30 ? 1u : 0u;
            }
        return uGrey;
    };
    const unsigned uColumn = GreyPixels(280, 360), uBeside = GreyPixels(200, 280);
    EXPECT_GT(uColumn, 600u);
    EXPECT_GT(uColumn, 4 * uBeside) << uBeside;
}

TEST(SmokeRun, AMachineThatJoinsLateShowsTheSmokeInTheHostsPhase)
{
    const std::string xHost = QUIET_PATROL + "0 wait players 2\n0 wait file now\n0 report\n1 wait file leave\n2 quit\n";
    const std::string xClient = QUIET_PATROL + "0 wait players 2\n0 wait state 4\n1 report\n2 quit\n";
    NetworkGame xGame("Depot", xHost, xClient);
    ASSERT_TRUE(xGame.Started());
    EXPECT_TRUE(xGame.TellOnceSaid(xGame.Client(), "Run report 1:", xGame.Host(), "now"));
    EXPECT_TRUE(xGame.TellOnceSaid(xGame.Host(), "Run report 0:", xGame.Host(), "leave"));
    ASSERT_TRUE(xGame.EndedCleanly());

    const std::string xHostOutput = xGame.Host().Program().Output();
    const std::string xClientOutput = xGame.Client().Program().Output();
    const std::string xOutputs = "host:\n" + xHostOutput + "\nclient:\n" + xClientOutput;
    SmokeSeen xHostServer, xHostShown, xClientShown;
    ASSERT_TRUE(FindSmoke(xHostOutput, true, xHostServer)) << xOutputs;
    ASSERT_TRUE(FindSmoke(xHostOutput, false, xHostShown)) << xOutputs;
    ASSERT_TRUE(FindSmoke(xClientOutput, false, xClientShown)) << xOutputs;
    EXPECT_EQ(xHostServer.iRunning, 1);
    EXPECT_EQ(xClientShown.iRunning, 1);
    // The host's own machine shows its smoke in step with the switch.
    EXPECT_LT(PhaseApart(xHostServer.fAge, xHostShown.fAge), 0.2f) << xOutputs;
    // The client came long after the smoke began and started it at the age the host gave it, which the host's smoke
    // had reached before its later report: not from the beginning. (Each machine measures fixed frames that may run
    // behind the wall clock, so the two clocks are compared only through the host's word.)
    EXPECT_GT(xClientShown.fStart, 2.0f) << xOutputs;
    EXPECT_LE(xClientShown.fStart, xHostServer.fAge + 0.05f) << xOutputs;
    EXPECT_GT(xClientShown.fStart, xHostServer.fAge - 30.0f) << xOutputs;
}
