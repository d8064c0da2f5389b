// A scored network game of the real program: a host and a client over 127.0.0.1 play free-for-all to a score
// limit of 1. The host's kill scores, the limit ends the play, both machines go through Awards and Scoreboard, and
// while the awards show, each holds the same score table and the same awards.

#include "Support/ScriptRun.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace ScriptRunSupport;

namespace
{
bool SaidInOrder(const std::string& xOutput, const std::vector<std::string>& xTexts)
{
    std::size_t uAt = 0;
    for (const std::string& rxText : xTexts)
    {
        uAt = xOutput.find(rxText, uAt);
        if (uAt == std::string::npos)
            return false;
        uAt += rxText.size();
    }
    return true;
}

// The lines of the last report made in the Awards state that carry a score, a result or an award, without
// their frame numbers.
std::set<std::string> AwardsLines(const std::string& xOutput, const std::string& xKind)
{
    std::vector<std::string> xLines;
    std::string xFrame;
    {
        std::istringstream xStream(xOutput);
        std::string xLine;
        while (std::getline(xStream, xLine))
        {
            if (xLine.rfind("Run report ", 0) != 0)
                continue;
            xLines.push_back(xLine);
            const std::size_t uFrameEnd = xLine.find(':', 11);
            if (uFrameEnd != std::string::npos && xLine.compare(uFrameEnd, 14, ": state Awards") == 0)
                xFrame = xLine.substr(11, uFrameEnd - 11);
        }
    }
    std::set<std::string> xFound;
    const std::string xPrefix = "Run report " + xFrame + " ";
    for (const std::string& rxLine : xLines)
        if (!xFrame.empty() && rxLine.rfind(xPrefix + xKind, 0) == 0)
            xFound.insert(rxLine.substr(xPrefix.size()));
    return xFound;
}

// A script from lines keyed by frame, in frame order.
std::string Script(const std::multimap<unsigned, std::string>& xLines)
{
    std::string xScript;
    for (const auto& [uFrame, xLine] : xLines)
        xScript += std::to_string(uFrame) + " " + xLine + "\n";
    return xScript;
}
} // namespace

TEST(ScoringRun, AKillReachesTheScoreLimitAndBothMachinesShowTheSameScoresAndAwards)
{
    // Every step waits on what the other machine did, never on how fast either runs: the host fires only once the
    // client has walked towards him and stands still, and the client reports through its Awards and leaves only
    // when the test has seen it reach the scoreboard. The kill's limit of 1 ends the play; Awards last 17 s and the
    // scoreboard 12 s more.
    std::multimap<unsigned, std::string> xHost = {{0, "console ScoreLimit 1"},   {0, "wait players 2"},
                                                  {0, "wait other state 4"},    {0, "wait other moved 1"},
                                                  {0, "wait other still"}};
    unsigned uFrame = 1;
    // Bursts enough to get through his spawn protection, his armour and the spread of the rifle (a burst after
    // his death does nothing: the play is over).
    for (unsigned u = 0; u < 40; ++u)
    {
        xHost.insert({uFrame, "aim other"});
        xHost.insert({uFrame + 1, "button left down"});
        xHost.insert({uFrame + 6, "button left up"});
        uFrame += 16;
        if (u % 8 == 7)
        {
            xHost.insert({uFrame, "key R down"});
            xHost.insert({uFrame + 1, "key R up"});
            uFrame += 70;
        }
    }
    for (unsigned u = 2; u < 1600; u += 30)
        xHost.insert({u, "report"});
    xHost.insert({1600, "wait other gone"});
    xHost.insert({1601, "quit"});
    // The client walks a second towards the host first: across the whole yard the rifle's spread spends most of
    // his magazines on the walls. Once told the award screen is up, he reports through it (17 s: 510 frames).
    std::multimap<unsigned, std::string> xClient = {
        {0, "wait players 2"}, {0, "wait state 4"}, {1, "key W down"}, {31, "key W up"}, {32, "wait file awards"}};
    for (unsigned u = 40; u < 480; u += 30)
        xClient.insert({u, "report"});
    xClient.insert({481, "wait file done"});
    xClient.insert({482, "quit"});
    NetworkOptions xOptions;
    // The host stands east, so that the client's spawn, as far from him as it goes (west), is in his sight.
    xOptions.xHost = {"GLYNT_GAME_TYPE=FFA", "GLYNT_START_POSITIONS=0,3"};
    // Only a guard against a run that hangs: the runs count frames, and a busy machine takes longer over them.
    xOptions.xRun.uQuitAfterSeconds = 900;
    NetworkGame xGame("Depot", Script(xHost), Script(xClient), xOptions);
    ASSERT_TRUE(xGame.Started());
    EXPECT_TRUE(xGame.TellOnceSaid(xGame.Client(), "Entering the award screen", xGame.Client(), "awards"));
    EXPECT_TRUE(xGame.TellOnceSaid(xGame.Client(), "Entering the scoreboard screen", xGame.Client(), "done"));
    ASSERT_TRUE(xGame.EndedCleanly());
    const std::string xHostOutput = xGame.Host().Program().Output();
    const std::string xClientOutput = xGame.Client().Program().Output();
    const std::string xOutputs = "host:\n" + xHostOutput + "\nclient:\n" + xClientOutput;

    for (const std::string& rxOutput : {xHostOutput, xClientOutput})
        EXPECT_TRUE(SaidInOrder(rxOutput, {"Playing the game", "Entering the award screen", "Entering the scoreboard screen"}))
            << xOutputs;
    // The kill line in both machines' event feeds (the client's boxes follow the host's rules once it joins).
    EXPECT_NE(xHostOutput.find("Run box line 5 1: Player"), std::string::npos) << xOutputs;
    EXPECT_NE(xClientOutput.find("Run box line 5 1: Player"), std::string::npos) << xOutputs;

    const std::set<std::string> xScores = {"score 1000: score 1 kills 1 deaths 0", "score 1001: score 0 kills 0 deaths 1"};
    EXPECT_EQ(AwardsLines(xHostOutput, "score"), xScores) << xOutputs;
    EXPECT_EQ(AwardsLines(xClientOutput, "score"), xScores) << xOutputs;
    // The same result and awards on both machines: the killer has the enemy kills and the rifle kills, the dead
    // the deaths.
    const std::set<std::string> xAwards = AwardsLines(xHostOutput, "award");
    EXPECT_EQ(AwardsLines(xClientOutput, "award"), xAwards) << xOutputs;
    EXPECT_TRUE(xAwards.count("award 0: winners 1001")) << xOutputs;
    EXPECT_TRUE(xAwards.count("award 1: winners 1000")) << xOutputs;
    EXPECT_EQ(AwardsLines(xClientOutput, "result"), (std::set<std::string>{"result: kind 3"})) << xOutputs;
    // The awards pages: each player's outcome once the results are in, then the scoreboard.
    EXPECT_NE(xClientOutput.find("end page 0: state 1 outcome \"You lost\" panel 0"), std::string::npos) << xOutputs;
    EXPECT_NE(xClientOutput.find("end page 0: state 2 outcome \"\" panel 1"), std::string::npos) << xOutputs;
    EXPECT_NE(xHostOutput.find("end page 0: state 1 outcome \"You won\" panel 0"), std::string::npos) << xOutputs;
}
