// Depot's hazards in runs of the real program (see content/Environments/Depot.pc.txt): the mines hidden along the
// west wall kill a client's player over the loopback network, both machines follow his death and respawn, and the
// host's reports name the minefield that fired.

#include "Support/ScriptRun.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace ScriptRunSupport;

namespace
{
constexpr unsigned MINEFIELD = 100151;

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
