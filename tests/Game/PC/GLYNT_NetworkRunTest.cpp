// Network runs of the real program: a host and a client on one machine over 127.0.0.1, each headless with a
// script of its own. The scripts meet with "wait players 2" (both players spawned and alive), so what happens
// after it does not depend on how long the client took to join.
//
// Positions come from the report lines: each machine reports its own player and every other player it knows.
// A remote player's position is what the updates brought, so it is compared only once its owner has stood still.

#include "Support/ScriptRun.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

using namespace ScriptRunSupport;

namespace
{
constexpr float SETTLED_METRES = 0.5f;

// The reports that name the other player, in order.
std::vector<Report::Other> SightingsOfOthers(const std::vector<Report>& xReports)
{
    std::vector<Report::Other> xSeen;
    for (const Report& rxReport : xReports)
        for (const Report::Other& rxOther : rxReport.xOthers)
            xSeen.push_back(rxOther);
    return xSeen;
}

// The last report with the machine's own player in it.
std::optional<Report> LastWithPlayer(const std::vector<Report>& xReports)
{
    for (auto it = xReports.rbegin(); it != xReports.rend(); ++it)
        if (it->bPlayer)
            return *it;
    return std::nullopt;
}

// Reports every ten frames from one frame to another, as script lines.
std::string ReportsBetween(unsigned uFirst, unsigned uLast)
{
    std::string xLines;
    for (unsigned u = uFirst; u <= uLast; u += 10)
        xLines += std::to_string(u) + " report\n";
    return xLines;
}
} // namespace

TEST(NetworkRun, HostAndClientEachSeeTheOtherPlayerMove)
{
    // The host sees both players alive a little before the client does, so the client walks first and the host
    // a couple of seconds later; each then stands and reports. The host waits for the client to leave.
    const std::string xHost = "0 wait players 2\n"
                              "0 report\n"
                              "100 key W down\n"
                              "130 key W up\n" +
                              ReportsBetween(160, 260) + "261 wait players 1\n262 quit\n";
    const std::string xClient = "0 wait players 2\n"
                                "0 report\n"
                                "10 key W down\n"
                                "40 key W up\n" +
                                ReportsBetween(60, 200) + "201 quit\n";
    NetworkGame xGame("Depot", xHost, xClient);
    ASSERT_TRUE(xGame.Started());
    ASSERT_TRUE(xGame.EndedCleanly());

    const std::vector<Report> xHostReports = xGame.Host().Reports();
    const std::vector<Report> xClientReports = xGame.Client().Reports();
    const std::string xOutputs =
        "host:\n" + xGame.Host().Program().Output() + "\nclient:\n" + xGame.Client().Program().Output();
    const std::optional<Report> xHostLast = LastWithPlayer(xHostReports);
    const std::optional<Report> xClientLast = LastWithPlayer(xClientReports);
    ASSERT_TRUE(xHostLast && xClientLast) << xOutputs;
    const std::vector<Report::Other> xHostSaw = SightingsOfOthers(xHostReports);
    const std::vector<Report::Other> xClientSaw = SightingsOfOthers(xClientReports);
    ASSERT_FALSE(xHostSaw.empty()) << xOutputs;
    ASSERT_FALSE(xClientSaw.empty()) << xOutputs;

    // Each machine saw the other player where he stood once he stood still: the client where the host holds him
    // (the host's server half), the host where the client's own machine put him ...
    ASSERT_TRUE(xHostLast->bServer) << xOutputs;
    EXPECT_LT(DistanceXZ(xHostSaw.back().afAt, xClientLast->afPlayer), SETTLED_METRES) << xOutputs;
    EXPECT_LT(DistanceXZ(xClientSaw.back().afAt, xHostLast->afServer), SETTLED_METRES) << xOutputs;
    // ... and the client's view follows his own player.
    EXPECT_LT(DistanceXZ(xClientLast->afCamera, xClientLast->afPlayer), SETTLED_METRES) << xOutputs;
    // ... and saw him get there: a second's walk is well over a metre.
    EXPECT_GT(DistanceXZ(xHostSaw.front().afAt, xHostSaw.back().afAt), 1.0f) << xOutputs;
    EXPECT_GT(DistanceXZ(xClientSaw.front().afAt, xClientSaw.back().afAt), 1.0f) << xOutputs;
    // The walks were real: each machine's own player left his spawn position.
    EXPECT_GT(DistanceXZ(xHostReports.front().afPlayer, xHostLast->afPlayer), 1.0f) << xOutputs;
    EXPECT_GT(DistanceXZ(xClientReports.front().afPlayer, xClientLast->afPlayer), 1.0f) << xOutputs;
}

TEST(NetworkRun, TheHostsBurstsAtTheClientsPlayerAreTakenByTheHost)
{
    // A player cannot be harmed until he plays (four seconds after he spawns, or once he fires), so the host waits
    // well past that, turns to the client's player and fires three bursts, aiming again before each. The client
    // reports throughout and leaves; the host waits for him to go.
    const std::string xHost = "0 wait players 2\n"
                              "0 report\n"
                              "600 report\n"
                              "601 aim other\n"
                              "602 report\n"
                              "603 button left down\n"
                              "608 button left up\n"
                              "640 aim other\n"
                              "642 button left down\n"
                              "647 button left up\n"
                              "680 aim other\n"
                              "682 button left down\n"
                              "687 button left up\n" +
                              ReportsBetween(690, 760) + "761 wait players 1\n762 quit\n";
    const std::string xClient = "0 wait players 2\n" + ReportsBetween(0, 900) + "901 quit\n";
    NetworkGame xGame("Depot", xHost, xClient, 50);
    ASSERT_TRUE(xGame.Started());
    ASSERT_TRUE(xGame.EndedCleanly());

    const std::vector<Report> xHostReports = xGame.Host().Reports();
    const std::string xOutputs =
        "host:\n" + xGame.Host().Program().Output() + "\nclient:\n" + xGame.Client().Program().Output();
    // The report just before the first burst: the host faces the client's player, who plays on the host.
    const auto itAimed = std::find_if(xHostReports.begin(), xHostReports.end(),
                                      [](const Report& rxReport) { return rxReport.uFrame == 602; });
    ASSERT_NE(itAimed, xHostReports.end()) << xOutputs;
    ASSERT_EQ(itAimed->xOthers.size(), 1u) << xOutputs;
    EXPECT_EQ(itAimed->xOthers[0].iServerState, 4) << xOutputs;
    const Report& rxLast = xHostReports.back();
    ASSERT_TRUE(rxLast.bServer) << xOutputs;
    // The host's server half took the bursts: its rounds went, and none of the hits on the client's player was
    // refused by the shot check (a hit on a player has to say where the firer saw him).
    EXPECT_LT(rxLast.uServerLoaded, itAimed->uServerLoaded) << xOutputs;
    EXPECT_EQ(xGame.Host().Program().Output().find("disallowed bullet"), std::string::npos) << xOutputs;
}
