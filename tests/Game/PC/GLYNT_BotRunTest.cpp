// Bots on the real program: a host on Depot makes its network bad on purpose and starts two bots from its console;
// both join, take the host's network conditions and play their script (their round trips rise with the simulated
// latency), and both end when the host quits.

#include "Support/ScriptRun.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace ScriptRunSupport;

namespace
{
std::size_t CountOf(const std::string& xText, const std::string& xWhat)
{
    std::size_t uCount = 0;
    for (std::size_t uAt = xText.find(xWhat); uAt != std::string::npos; uAt = xText.find(xWhat, uAt + 1))
        ++uCount;
    return uCount;
}
} // namespace

TEST(BotRun, TwoBotsJoinTakeTheHostsNetworkConditionsAndEndWithIt)
{
    const std::vector<unsigned short> xPorts = FreeLoopbackPorts(1);
    ASSERT_EQ(xPorts.size(), 1u);
    // The host's own player comes into play from his join page like any other.
    const std::string xScript = JOIN_BY_PAGE + QUIET_PATROL +
                                "0 console NetSim_Latency 150\n"
                                "0 console NetSim_LatencyStdDev 30\n"
                                "0 console NetSim_PacketLoss 2.5\n"
                                "0 console NetSim 1\n"
                                "0 console BotSpawner.ConfigFile Bots/bot.script\n"
                                "1 console AddBot 2\n"
                                "2 wait players 3\n"
                                "3 report\n"
                                // Until a bot's burst shows here (a loaded machine starts the bots late), then
                                // some more of their walking and firing.
                                "4 wait flashes 1\n"
                                "150 report\n"
                                "151 quit\n";
    ScriptRun xHost("Depot", xScript,
                    {"GLYNT_HOST=1", "GLYNT_PORT=" + std::to_string(xPorts[0]), "GLYNT_FRAME_RATE=30",
                     "GLYNT_MAX_PLAYERS=4"},
                    RunOptions{"320x240", 240});
    ASSERT_TRUE(xHost.EndedCleanly());
    // The bots write to the host's output; each says it ended, after the host has gone.
    ASSERT_TRUE(xHost.Says("exits with status 0.\n"));
    xHost.Program().WaitForText("$never$", std::chrono::seconds(20));
    const std::string xOutput = xHost.Program().Output();
    EXPECT_EQ(CountOf(xOutput, "Network conditions from the host: on, latency 150 ms, deviation 30 ms, loss 2.5 %"),
              2u)
        << xOutput;
    EXPECT_EQ(CountOf(xOutput, "exits with status 0."), 2u) << xOutput;

    // Both bots moved away from where they started, and fired: the host showed their shots. Each bot's round trip
    // carries the host's simulated latency one way and its own the other, about twice the 150 ms.
    const std::vector<Report> xReports = xHost.Reports();
    ASSERT_EQ(xReports.size(), 2u) << xOutput;
    ASSERT_EQ(xReports[0].xOthers.size(), 2u) << xOutput;
    ASSERT_EQ(xReports[1].xOthers.size(), 2u) << xOutput;
    for (const Report::Other& rxFirst : xReports[0].xOthers)
    {
        for (const Report::Other& rxLast : xReports[1].xOthers)
        {
            if (rxLast.uID == rxFirst.uID)
                EXPECT_GT(DistanceXZ(rxFirst.afAt, rxLast.afAt), 0.5f) << rxFirst.uID << "\n" << xOutput;
        }
    }
    EXPECT_GT(xReports[1].uFlashesShown, 0u) << xOutput;
    // (A busy machine only adds to it, so no upper bound is checked.)
    for (const Report::Other& rxBot : xReports[1].xOthers)
        EXPECT_GE(rxBot.uPing, 200u) << rxBot.uID << "\n" << xOutput;
}
