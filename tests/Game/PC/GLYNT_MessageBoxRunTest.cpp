// The message boxes in a network game of the real program: a host and a client over 127.0.0.1 (see NetworkGame).
// The host's event feed tells who joined and, when the client quits, who left.

#include "Support/ScriptRun.h"

#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

using namespace ScriptRunSupport;

namespace
{
// The lines the machine's event feed (kind 5, shared by its players) took, in order.
std::vector<std::string> FeedLines(const std::string& xOutput)
{
    std::vector<std::string> xFeed;
    std::istringstream xLines(xOutput);
    const std::string xPrefix = "Run box line 5 1: ";
    for (std::string xLine; std::getline(xLines, xLine);)
        if (xLine.rfind(xPrefix, 0) == 0)
            xFeed.push_back(xLine.substr(xPrefix.size()));
    return xFeed;
}

std::size_t CountEnding(const std::vector<std::string>& xLines, const std::string& xEnd)
{
    std::size_t uCount = 0;
    for (const std::string& rxLine : xLines)
        uCount += rxLine.size() >= xEnd.size() && rxLine.compare(rxLine.size() - xEnd.size(), xEnd.size(), xEnd) == 0;
    return uCount;
}
} // namespace

TEST(MessageBoxRun, TheHostsFeedSaysWhoJoinedAndWhoLeft)
{
    const std::string xHost = QUIET_PATROL + "0 wait players 2\n"
                                             "0 wait players 1\n"
                                             "30 quit\n";
    const std::string xClient = QUIET_PATROL + "0 wait players 2\n"
                                               "10 quit\n";
    NetworkGame xGame("Depot", xHost, xClient);
    ASSERT_TRUE(xGame.Started());
    ASSERT_TRUE(xGame.EndedCleanly());
    const std::string xHostOutput = xGame.Host().Program().Output();
    const std::string xClientOutput = xGame.Client().Program().Output();
    const std::vector<std::string> xHostFeed = FeedLines(xHostOutput);
    const std::vector<std::string> xClientFeed = FeedLines(xClientOutput);
    // The client's player joining and leaving reach the host's feed, with his name before the words. (The client
    // hears of its own join while it connects, before its game has boxes to show it in.)
    EXPECT_EQ(CountEnding(xHostFeed, "Player(1) joined the game"), 1u) << xHostOutput;
    EXPECT_EQ(CountEnding(xHostFeed, "Player(1) left the game"), 1u) << xHostOutput;
    EXPECT_EQ(CountEnding(xClientFeed, " left the game"), 0u) << xClientOutput;
}

// The host's player opens a chat line (Y), types into it and leaves it: 10 s later the chat page sends it by itself,
// and both machines' feeds show it with his name.
TEST(MessageBoxRun, AChatLineLeftAloneForTenSecondsIsSent)
{
    const std::string xHost = QUIET_PATROL + "0 wait players 2\n"
                                             "0 wait other state 4\n"
                                             "10 key Y down\n"
                                             "11 key Y up\n"
                                             "20 type on my way\n"
                                             "400 wait other gone\n"
                                             "401 quit\n";
    // The client leaves once the host's feed has shown the line, and some time after for the line to reach it.
    const std::string xClient = QUIET_PATROL + "0 wait players 2\n"
                                               "0 wait file sent\n"
                                               "60 quit\n";
    NetworkOptions xOptions;
    xOptions.xHost = {"GLYNT_GAME_TYPE=FFA"};
    NetworkGame xGame("Depot", xHost, xClient, xOptions);
    ASSERT_TRUE(xGame.Started());
    EXPECT_TRUE(xGame.TellOnceSaid(xGame.Host(), "Run box line 5 1: Player: on my way", xGame.Client(), "sent"));
    ASSERT_TRUE(xGame.EndedCleanly());
    const std::string xOutputs =
        "host:\n" + xGame.Host().Program().Output() + "\nclient:\n" + xGame.Client().Program().Output();
    EXPECT_EQ(CountEnding(FeedLines(xGame.Host().Program().Output()), "Player: on my way"), 1u) << xOutputs;
    EXPECT_EQ(CountEnding(FeedLines(xGame.Client().Program().Output()), "Player: on my way"), 1u) << xOutputs;
}

// The client's player chats too: his machine learns the game is a multiplayer one from the host, and its desktop
// has the chat page that sends his line.
TEST(MessageBoxRun, AClientsChatLineReachesTheHost)
{
    const std::string xHost = QUIET_PATROL + "0 wait players 2\n"
                                             "1 wait other gone\n"
                                             "2 quit\n";
    const std::string xClient = QUIET_PATROL + "0 wait players 2\n"
                                               "0 wait state 4\n"
                                               "10 key Y down\n"
                                               "11 key Y up\n"
                                               "20 type on my way\n"
                                               "21 key Return down\n"
                                               "22 key Return up\n"
                                               "23 wait file seen\n"
                                               "24 quit\n";
    NetworkOptions xOptions;
    xOptions.xHost = {"GLYNT_GAME_TYPE=FFA"};
    NetworkGame xGame("Depot", xHost, xClient, xOptions);
    ASSERT_TRUE(xGame.Started());
    EXPECT_TRUE(xGame.TellOnceSaid(xGame.Host(), "Run box line 5 1: Player(1): on my way", xGame.Client(), "seen"));
    ASSERT_TRUE(xGame.EndedCleanly());
}
