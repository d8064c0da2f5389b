// A hover camera over the network: a host and a client on 127.0.0.1, each measuring fixed frames. Once the
// client's player plays, his machine launches his hover camera (V) from the client's start at (-15, 0, 0), facing
// east, drives it for a second (W) and recalls it (V). The host reports where it holds the camera, whose it is and
// where its own client half shows it: once the client looks out of the new camera, and again once the client has
// stopped driving it (the two machines' frames run at their own pace, so the host waits on the client's reports
// rather than counting its own frames); the client reports where its view stands.

#include "Support/ScriptRun.h"

#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

using namespace ScriptRunSupport;

namespace
{
struct HoverSighting
{
    unsigned uOperator = 0;
    float afAt[3] = {};
    float afShown[3] = {};
};

// The host's "hovercam" report lines, in order.
std::vector<HoverSighting> HoverSightings(const std::string& xOutput)
{
    std::vector<HoverSighting> xSightings;
    std::istringstream xLines(xOutput);
    std::string xLine;
    while (std::getline(xLines, xLine))
    {
        HoverSighting xSeen;
        unsigned uFrame = 0;
        unsigned uGuid = 0;
        if (std::sscanf(xLine.c_str(), "Run report %u hovercam %u: operator %u at %f %f %f shown %f %f %f", &uFrame,
                        &uGuid, &xSeen.uOperator, &xSeen.afAt[0], &xSeen.afAt[1], &xSeen.afAt[2], &xSeen.afShown[0],
                        &xSeen.afShown[1], &xSeen.afShown[2]) == 9)
            xSightings.push_back(xSeen);
    }
    return xSightings;
}
} // namespace

TEST(HoverCameraNetworkRun, AClientLaunchesItsHoverCameraOnTheHostAndLooksOutOfIt)
{
    const std::string xHost = QUIET_PATROL + "0 wait players 2\n0 wait other state 4\n1 report\n"
                                             "2 wait file launched\n3 report\n"
                                             "4 wait file flown\n5 report\n15 report\n30 report\n"
                                             "31 wait players 1\n32 quit\n";
    const std::string xClient = QUIET_PATROL +
                                "0 wait players 2\n0 wait state 4\n0 wait file go\n0 report\n"
                                "10 key V down\n12 key V up\n40 report\n"
                                "41 key W down\n71 key W up\n80 report\n"
                                "81 wait file seen\n82 key V down\n84 key V up\n100 report\n101 quit\n";
    NetworkGame xGame("Depot", xHost, xClient);
    ASSERT_TRUE(xGame.Started());
    EXPECT_TRUE(xGame.TellOnceSaid(xGame.Host(), "Run report 1:", xGame.Client(), "go"));
    EXPECT_TRUE(xGame.TellOnceSaid(xGame.Client(), "Run report 40:", xGame.Host(), "launched"));
    EXPECT_TRUE(xGame.TellOnceSaid(xGame.Client(), "Run report 80:", xGame.Host(), "flown"));
    EXPECT_TRUE(xGame.TellOnceSaid(xGame.Host(), "Run report 30:", xGame.Client(), "seen"));
    ASSERT_TRUE(xGame.EndedCleanly());

    const std::string xOutputs =
        "host:\n" + xGame.Host().Program().Output() + "\nclient:\n" + xGame.Client().Program().Output();
    const std::vector<HoverSighting> xSeen = HoverSightings(xGame.Host().Program().Output());
    ASSERT_GE(xSeen.size(), 2u) << xOutputs;
    const std::vector<Report> xClientReports = xGame.Client().Reports();
    ASSERT_EQ(xClientReports.size(), 4u) << xOutputs;
    const Report& rxLaunched = xClientReports[1];
    const Report& rxFlown = xClientReports[2];
    const Report& rxRecalled = xClientReports[3];

    // The host made the camera for the client's player, a metre ahead of him, and shows it on its own client side
    // where it holds it once it has stopped. (How far it flew on the host depends on how the commands' packages
    // met the host's frames, so the distance is not asked.)
    EXPECT_NE(xSeen.front().uOperator, 0u);
    for (const HoverSighting& rxSeen : xSeen)
        EXPECT_EQ(rxSeen.uOperator, xSeen.front().uOperator);
    EXPECT_NEAR(xSeen.front().afAt[0], -14.0f, 0.1f) << xOutputs;
    EXPECT_GT(xSeen.back().afAt[0], xSeen.front().afAt[0] + 0.5f) << xOutputs; // it flew east
    EXPECT_LT(DistanceXZ(xSeen.back().afAt, xSeen.back().afShown), 0.3f) << xOutputs;

    // The client looked out of it, and once he recalled it the view came back to him.
    EXPECT_LT(DistanceXZ(rxLaunched.afCamera, xSeen.front().afAt), 0.5f) << xOutputs;
    EXPECT_GT(DistanceXZ(rxLaunched.afCamera, rxFlown.afPlayer), 0.5f) << xOutputs;
    ASSERT_TRUE(rxRecalled.bPlayer) << xOutputs;
    EXPECT_LT(DistanceXZ(rxRecalled.afCamera, rxRecalled.afPlayer), 1.0f) << xOutputs;
}
