// A team game of the real program: a host and two clients over 127.0.0.1 play team deathmatch to a score limit of
// 3. The host's kills of the other side score for him and his side, the limit ends the play, every machine goes
// through Awards and Scoreboard, and while the awards show, each holds the same score table, the same sides' scores
// and the same awards.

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
// The lines of the last report made in the Awards state that begin with the kind, without their frame numbers.
std::set<std::string> TeamRun_AwardsLines(const std::string& xOutput, const std::string& xKind)
{
    std::vector<std::string> xLines;
    std::string xFrame;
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
    std::set<std::string> xFound;
    const std::string xPrefix = "Run report " + xFrame + " ";
    for (const std::string& rxLine : xLines)
        if (!xFrame.empty() && rxLine.rfind(xPrefix + xKind, 0) == 0)
            xFound.insert(rxLine.substr(xPrefix.size()));
    return xFound;
}

std::string TeamRun_Script(const std::multimap<unsigned, std::string>& xLines)
{
    std::string xScript;
    for (const auto& [uFrame, xLine] : xLines)
        xScript += std::to_string(uFrame) + " " + xLine + "\n";
    return xScript;
}

// The side the host gives a player, from the first report that names it.
int TeamRun_SideOf(const std::string& xOutput, unsigned uPlayer)
{
    const std::string xText = " team of " + std::to_string(uPlayer) + ": host ";
    const std::size_t uAt = xOutput.find(xText);
    return uAt == std::string::npos ? -1 : std::atoi(xOutput.c_str() + uAt + xText.size());
}
} // namespace

TEST(TeamScoringRun, ThreeKillsOfTheOtherSideEndTheGameAndEveryMachineShowsTheSameScoresAndAwards)
{
    // The sides are dealt as the players join: the host, then the first client on the other side, then the second
    // on the host's (two sides of one player and no score: the lower player number's side). The host fires at the
    // other side only once its player plays and has come towards him and stands still; between kills, the victim's
    // machine brings him back into play through his pages and walks him towards the host again. Awards last 17 s
    // and the scoreboard 12 s more.
    // The host first walks a second and a half towards the yard's middle: the rifle's spread spends too many
    // rounds across the whole yard for three kills.
    std::multimap<unsigned, std::string> xHost = {
        {0, "console ScoreLimit 3"}, {0, "wait players 3"}, {1, "key W down"}, {46, "key W up"}};
    unsigned uFrame = 50;
    // Each burst waits until the other side's player plays, has come towards him in this life and stands still
    // (waits that hold no more once the score limit has ended the play): no round goes to a player down or
    // protected. Bursts enough for three kills through the rifle's spread and the victim's armour.
    for (unsigned u = 0; u < 96; ++u)
    {
        xHost.insert({uFrame, "wait other state 4"});
        xHost.insert({uFrame, "wait other moved 1"});
        xHost.insert({uFrame, "wait other still"});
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
    // Reports all the way: once the play is over the bursts left go by a frame at a time.
    for (unsigned u = 1; u < uFrame + 540; u += 30)
        xHost.insert({u, "report"});
    xHost.insert({uFrame + 541, "wait players 1"});
    xHost.insert({uFrame + 542, "quit"});

    // The victim: walks two seconds towards the host each time he is in play, and after each death takes his pages
    // again; after the third he waits for the award screen and reports through it (17 s: 510 frames).
    std::multimap<unsigned, std::string> xVictim = {{0, "wait players 3"}};
    uFrame = 1;
    for (unsigned uLife = 0; uLife < 3; ++uLife)
    {
        xVictim.insert({uFrame, "wait state 4"});
        xVictim.insert({uFrame + 1, "key W down"});
        xVictim.insert({uFrame + 61, "key W up"});
        if (uLife == 2)
            break;
        xVictim.insert({uFrame + 62, "wait state 7"});
        xVictim.insert({uFrame + 63, "key Return down"});
        xVictim.insert({uFrame + 63, "wait state 2"});
        xVictim.insert({uFrame + 64, "key Return up"});
        uFrame += 65;
    }
    uFrame += 62;
    xVictim.insert({uFrame, "wait file awards"});
    for (unsigned u = 1; u < 480; u += 30)
        xVictim.insert({uFrame + u, "report"});
    xVictim.insert({uFrame + 481, "wait file done"});
    xVictim.insert({uFrame + 482, "quit"});

    // The host's side mate stands where he came into play and reports through the awards too.
    std::multimap<unsigned, std::string> xMate = {{0, "wait players 3"}, {1, "wait file awards"}};
    for (unsigned u = 2; u < 480; u += 30)
        xMate.insert({u, "report"});
    xMate.insert({481, "wait file done"});
    xMate.insert({482, "quit"});

    NetworkOptions xOptions;
    // The host east, the victim west, in his sight; the mate north.
    xOptions.xHost = {"GLYNT_GAME_TYPE=TDM", "GLYNT_START_POSITIONS=0,3,2"};
    xOptions.xMoreClients = {TeamRun_Script(xMate)};
    // Only a guard against a run that hangs: the runs count frames, and a busy machine takes longer over them.
    xOptions.xRun.uQuitAfterSeconds = 900;
    NetworkGame xGame("Depot", TeamRun_Script(xHost), TeamRun_Script(xVictim), xOptions);
    ASSERT_TRUE(xGame.Started());
    ScriptRun& rxMate = xGame.MoreClient(0);
    const bool bAwards = xGame.Client().Says("Entering the award screen");
    xGame.Client().Tell("awards");
    rxMate.Tell("awards");
    EXPECT_TRUE(bAwards);
    const bool bDone = xGame.Client().Says("Entering the scoreboard screen") && rxMate.Says("Entering the scoreboard screen");
    xGame.Client().Tell("done");
    rxMate.Tell("done");
    EXPECT_TRUE(bDone);
    ASSERT_TRUE(xGame.EndedCleanly());

    const std::vector<std::string> xOutputs = {xGame.Host().Program().Output(), xGame.Client().Program().Output(),
                                               rxMate.Program().Output()};
    const std::string xAll = "host:\n" + xOutputs[0] + "\nclient:\n" + xOutputs[1] + "\nmate:\n" + xOutputs[2];
    // The sides as dealt: the victim alone on his.
    const int iHostSide = TeamRun_SideOf(xOutputs[0], 1000);
    const int iVictimSide = TeamRun_SideOf(xOutputs[0], 1001);
    ASSERT_TRUE((iHostSide == 4 && iVictimSide == 5) || (iHostSide == 5 && iVictimSide == 4)) << xAll;
    EXPECT_EQ(TeamRun_SideOf(xOutputs[0], 1002), iHostSide) << xAll;

    const std::set<std::string> xScores = {"score 1000: score 3 kills 3 deaths 0", "score 1001: score 0 kills 0 deaths 3",
                                           "score 1002: score 0 kills 0 deaths 0"};
    const std::set<std::string> xTeams = {"team " + std::to_string(iHostSide) + ": score 3",
                                          "team " + std::to_string(iVictimSide) + ": score 0"};
    const std::set<std::string> xAwards = TeamRun_AwardsLines(xOutputs[0], "award");
    EXPECT_FALSE(xAwards.empty()) << xAll;
    for (const std::string& rxOutput : xOutputs)
    {
        EXPECT_NE(rxOutput.find("Entering the scoreboard screen"), std::string::npos) << xAll;
        EXPECT_EQ(TeamRun_AwardsLines(rxOutput, "score 10"), xScores) << xAll;
        std::set<std::string> xShownTeams = TeamRun_AwardsLines(rxOutput, "team 4:");
        xShownTeams.merge(TeamRun_AwardsLines(rxOutput, "team 5:"));
        EXPECT_EQ(xShownTeams, xTeams) << xAll;
        EXPECT_EQ(TeamRun_AwardsLines(rxOutput, "award"), xAwards) << xAll;
        // The host's side won.
        EXPECT_EQ(TeamRun_AwardsLines(rxOutput, "result"),
                  (std::set<std::string>{"result: kind " + std::to_string(iHostSide)}))
            << xAll;
    }
    // The host has the kills of the enemy, the victim the deaths.
    EXPECT_TRUE(xAwards.count("award 0: winners 1001")) << xAll;
    EXPECT_TRUE(xAwards.count("award 1: winners 1000")) << xAll;
}
