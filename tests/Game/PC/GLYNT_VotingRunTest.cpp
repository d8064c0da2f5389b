// Votes in a network game of the real program, a host and a client over 127.0.0.1: the host's player votes the
// client's off, which passes on his own yes and disconnects the client as voted off; the client asks for Yard in
// a map vote, the host's yes carries it and both machines move there and play on.

#include "Support/ScriptRun.h"

#include <gtest/gtest.h>

#include <string>

using namespace ScriptRunSupport;

TEST(VotingRun, TheHostsYesVotesTheClientOffAndTheClientHearsWhy)
{
    const std::string xHost = "0 wait players 2\n"
                              "0 wait other state 4\n"
                              "30 console VotePlayer 1001\n"
                              "31 wait other gone\n"
                              "60 quit\n";
    // The client plays until the host ends its connection; its script goes on in the front end it returns to.
    const std::string xClient = "0 wait players 2\n"
                                "0 wait file voted\n"
                                "30 quit\n";
    NetworkGame xGame("Depot", xHost, xClient);
    ASSERT_TRUE(xGame.Started());
    EXPECT_TRUE(xGame.TellOnceSaid(xGame.Client(), "TEVRA_NDR_VOTED", xGame.Client(), "voted"));
    ASSERT_TRUE(xGame.EndedCleanly());
    const std::string xHostOutput = xGame.Host().Program().Output();
    // The start of the vote and its end reach the host's own player as lines of his event feed.
    EXPECT_NE(xHostOutput.find("wants "), std::string::npos) << xHostOutput;
    EXPECT_NE(xHostOutput.find(" was voted off"), std::string::npos) << xHostOutput;
}

TEST(VotingRun, AMapVoteTheClientStartsAndTheHostCarriesMovesBothMachinesToYard)
{
    const std::string xHost = "0 wait players 2\n"
                              "0 wait other state 4\n"
                              "0 wait file started\n"
                              "10 console Vote\n" +
                              JoinByPage(11) +
                              "11 wait players 2\n"
                              "12 report\n"
                              "13 wait players 1\n" // the client leaves first: a host gone sooner would strand it
                              "14 quit\n";
    const std::string xClient = "0 wait players 2\n"
                                "30 console VoteMap Yard\n" +
                                JoinByPage(31) +
                                "31 wait players 2\n"
                                "32 report\n"
                                "34 wait file done\n"
                                "35 quit\n";
    NetworkGame xGame("Depot", xHost, xClient);
    ASSERT_TRUE(xGame.Started());
    EXPECT_TRUE(xGame.TellOnceSaid(xGame.Host(), "wants to play Yard", xGame.Host(), "started"));
    EXPECT_TRUE(xGame.TellOnceSaid(xGame.Host(), "Run report", xGame.Client(), "done"));
    ASSERT_TRUE(xGame.EndedCleanly());
    const std::string xHostOutput = xGame.Host().Program().Output();
    const std::string xClientOutput = xGame.Client().Program().Output();
    EXPECT_NE(xHostOutput.find("The players chose Yard"), std::string::npos) << xHostOutput;
    for (const std::string* pxOutput : {&xHostOutput, &xClientOutput})
        EXPECT_NE(pxOutput->find("Loading map \"Yard\""), std::string::npos) << *pxOutput;
}
