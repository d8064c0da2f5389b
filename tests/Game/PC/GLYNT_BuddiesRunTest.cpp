// Depot's buddies in the real program: the three rangers behind the south start are made when a player steps into
// their place and join his squad at once, go where he sends them and hold their fire until he lets them fire. The run reports give each squad ("Run report <frame> squad <player>:
// buddies <n> order <type> formation <f> rules <r> medipacks <m> clips <c>: <guid> at <x y z> slot <x y z> state
// <buddy state> give <hand-over> goto <0|1> ...") and each soldier's shots as this machine shows them.

#include "Support/ScriptRun.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace ScriptRunSupport;

namespace
{
// Depot's buddies, made by start points 100141, 100143 and 100145 under their GUIDs plus 1.
constexpr unsigned BUDDIES[] = {100142, 100144, 100146};
constexpr int ORDER_GOTO = 0;
constexpr int ORDER_FOLLOW = 1;
constexpr int HOLD_FIRE = 0;
constexpr int WEAPONS_READY = 1;

struct BuddyLine
{
    unsigned uGuid = 0;
    float afAt[3] = {};
    float afSlot[3] = {};
    int iState = -1;
    int iGive = -1;
    int iGoTo = 0;
};

struct SquadLine
{
    unsigned uFrame = 0;
    unsigned uPlayer = 0;
    unsigned uBuddies = 0;
    int iOrder = -1;
    int iFormation = -1;
    int iRules = -1;
    unsigned uMedipacks = 0;
    unsigned uClips = 0;
    std::vector<BuddyLine> xMembers;
};

// Every squad line of the output, in frame order.
std::vector<SquadLine> BuddiesSquadLines(const std::string& xOutput)
{
    std::vector<SquadLine> xLines;
    std::istringstream xText(xOutput);
    std::string xLine;
    while (std::getline(xText, xLine))
    {
        const std::size_t uAt = xLine.find("Run report ");
        if (uAt == std::string::npos || xLine.find(" squad ", uAt) == std::string::npos)
            continue;
        std::istringstream xWords(xLine.substr(uAt + 11));
        SquadLine xSquad;
        std::string xWord, xPlayer, xClips;
        // The clips are the last word before the members ("clips 3:").
        xWords >> xSquad.uFrame >> xWord >> xPlayer >> xWord >> xSquad.uBuddies >> xWord >> xSquad.iOrder >> xWord >>
            xSquad.iFormation >> xWord >> xSquad.iRules >> xWord >> xSquad.uMedipacks >> xWord >> xClips;
        if (xWords.fail() || xPlayer.empty())
            continue;
        xSquad.uClips = static_cast<unsigned>(std::stoul(xClips));
        xSquad.uPlayer = static_cast<unsigned>(std::stoul(xPlayer));
        for (unsigned u = 0; u < xSquad.uBuddies; ++u)
        {
            BuddyLine xBuddy;
            xWords >> xBuddy.uGuid >> xWord >> xBuddy.afAt[0] >> xBuddy.afAt[1] >> xBuddy.afAt[2] >> xWord >>
                xBuddy.afSlot[0] >> xBuddy.afSlot[1] >> xBuddy.afSlot[2] >> xWord >> xBuddy.iState >> xWord >>
                xBuddy.iGive >> xWord >> xBuddy.iGoTo;
            if (xWords.fail())
                break;
            xSquad.xMembers.push_back(xBuddy);
        }
        if (xSquad.xMembers.size() == xSquad.uBuddies)
            xLines.push_back(xSquad);
    }
    return xLines;
}

// The shots this machine has shown of each soldier, by GUID, at each report frame.
std::map<unsigned, std::map<unsigned, unsigned>> BuddiesShotsShown(const std::string& xOutput)
{
    std::map<unsigned, std::map<unsigned, unsigned>> xShots;
    std::istringstream xText(xOutput);
    std::string xLine;
    while (std::getline(xText, xLine))
    {
        unsigned uFrame = 0, uGuid = 0;
        if (std::sscanf(xLine.c_str(), "Run report %u soldier %u:", &uFrame, &uGuid) != 2)
            continue;
        const std::size_t uShots = xLine.find(" cshots ");
        if (uShots != std::string::npos)
            xShots[uGuid][uFrame] = static_cast<unsigned>(std::stoul(xLine.substr(uShots + 8)));
    }
    return xShots;
}

// A script of reports every 15 frames up to the last and the given lines, in frame order, then quit.
std::string BuddiesScript(unsigned uLast, std::multimap<unsigned, std::string> xLines)
{
    for (unsigned uFrame = 0; uFrame <= uLast; uFrame += 15)
        xLines.emplace(uFrame, "report");
    xLines.emplace(uLast + 1, "quit");
    std::string xScript;
    for (const auto& [uFrame, xLine] : xLines)
        xScript += std::to_string(uFrame) + " " + xLine + "\n";
    return xScript;
}

// The way from the single player's start (15, 0, 0), facing west: a few metres west, then south-west round the
// steps into the squad's place behind the south start (0, 0, -15), where the rangers are made and join him.
const std::multimap<unsigned, std::string> BUDDIES_TO_THE_SQUAD = {
    {10, "key W down"}, {48, "key W up"}, {50, "move -518 0"}, {52, "key W down"}, {192, "key W up"}};

float BuddiesDistanceXZ(const float* pfA, const float* pfB)
{
    return std::hypot(pfA[0] - pfB[0], pfA[2] - pfB[2]);
}
} // namespace

// Nobody joins the player until he steps into the squad's place; then the three rangers join him at once, and the
// reports list each with its buddy state: a follow in line with weapons ready. He turns and walks north; sent to a
// point west of the start, his squad's order becomes a go-to and each buddy whose go-to has ended stands within 1 m
// of its target.
TEST(Buddies, TheRangersJoinThePlayerInTheirPlaceAndGoWhereHeSendsThem)
{
    std::multimap<unsigned, std::string> xLines = BUDDIES_TO_THE_SQUAD;
    xLines.insert({{196, "move 1303 0"}, {240, "key W down"}, {300, "key W up"}, {420, "squad 6 -6 0 -12"}});
    const std::string xScript = BuddiesScript(780, xLines);
    ScriptRun xRun("Depot", xScript, {"GLYNT_FRAME_RATE=30"}, {"320x240"});
    ASSERT_TRUE(xRun.EndedCleanly());
    const std::string& rxOutput = xRun.Program().Output();
    const std::vector<SquadLine> xSquads = BuddiesSquadLines(rxOutput);
    ASSERT_FALSE(xSquads.empty()) << rxOutput;
    const auto At = [&](unsigned uFrame) -> const SquadLine* {
        for (const SquadLine& rxSquad : xSquads)
            if (rxSquad.uFrame == uFrame)
                return &rxSquad;
        return nullptr;
    };

    // Before he comes to their place there is no squad to join him; after, all three are his.
    for (const SquadLine& rxSquad : xSquads)
    {
        if (rxSquad.uFrame < 150)
            EXPECT_EQ(rxSquad.uBuddies, 0u) << rxSquad.uFrame << "\n" << rxOutput;
        if (rxSquad.uFrame < 195)
            continue;
        ASSERT_EQ(rxSquad.uBuddies, 3u) << rxSquad.uFrame << "\n" << rxOutput;
        for (unsigned uBuddy : BUDDIES)
        {
            const auto itMember = std::find_if(rxSquad.xMembers.begin(), rxSquad.xMembers.end(),
                                               [uBuddy](const BuddyLine& rxMember) { return rxMember.uGuid == uBuddy; });
            ASSERT_NE(itMember, rxSquad.xMembers.end()) << uBuddy << " at " << rxSquad.uFrame;
            // In the buddy state machine (guard 0 .. duck and hide 7), giving nothing.
            EXPECT_GE(itMember->iState, 0) << uBuddy << " at " << rxSquad.uFrame;
            EXPECT_LE(itMember->iState, 7) << uBuddy << " at " << rxSquad.uFrame;
            EXPECT_EQ(itMember->iGive, -1) << uBuddy << " at " << rxSquad.uFrame;
        }
    }
    const SquadLine* pxJoined = At(240);
    ASSERT_TRUE(pxJoined) << rxOutput;
    EXPECT_EQ(pxJoined->iOrder, ORDER_FOLLOW);
    EXPECT_EQ(pxJoined->iFormation, 0);
    EXPECT_EQ(pxJoined->iRules, WEAPONS_READY);
    ASSERT_TRUE(At(405)) << rxOutput;
    EXPECT_EQ(At(405)->iOrder, ORDER_FOLLOW);

    // Sent west of the start: a go-to, and those of them who got there stand within 1 m of their targets.
    const SquadLine* pxSent = At(780);
    ASSERT_TRUE(pxSent) << rxOutput;
    EXPECT_EQ(pxSent->iOrder, ORDER_GOTO);
    unsigned uArrived = 0;
    for (const BuddyLine& rxMember : pxSent->xMembers)
    {
        if (rxMember.iGoTo != 0)
            continue;
        ++uArrived;
        EXPECT_LT(BuddiesDistanceXZ(rxMember.afAt, rxMember.afSlot), 1.0f) << rxMember.uGuid << "\n" << rxOutput;
    }
    EXPECT_GE(uArrived, 2u) << rxOutput;
}

// With his squad, the player orders it to hold fire and walks to the partition's east end. When the patrol comes
// south and fires on him, no buddy fires while the squad holds its fire; once he lets them loose, they fire. When he
// falls, a buddy says so, with the line's subtitle.
TEST(Buddies, BuddiesHoldTheirFireUntilWeaponsReady)
{
    std::multimap<unsigned, std::string> xLines = BUDDIES_TO_THE_SQUAD;
    xLines.insert({{230, "squad 1"}, {240, "move 1612 0"}, {250, "key W down"}, {388, "key W up"}, {815, "squad 2"}});
    // Let loose, the buddies fight back and take soldiers down: the patrol needs some 20 s more to kill him.
    const std::string xScript = BuddiesScript(1500, xLines);
    ScriptRun xRun("Depot", xScript, {"GLYNT_FRAME_RATE=30"}, {"320x240"});
    ASSERT_TRUE(xRun.EndedCleanly());
    const std::string& rxOutput = xRun.Program().Output();
    const std::vector<SquadLine> xSquads = BuddiesSquadLines(rxOutput);
    const std::map<unsigned, std::map<unsigned, unsigned>> xShots = BuddiesShotsShown(rxOutput);

    // The rules of engagement at each report (kept by the squad when his death takes the buddies from it).
    std::map<unsigned, int> xRules;
    for (const SquadLine& rxSquad : xSquads)
        if (rxSquad.iRules >= 0)
            xRules[rxSquad.uFrame] = rxSquad.iRules;
    ASSERT_EQ(xRules[300], HOLD_FIRE) << rxOutput;
    ASSERT_EQ(xRules[810], HOLD_FIRE) << rxOutput;
    unsigned uShotsReady = 0;
    for (unsigned uBuddy : BUDDIES)
    {
        const auto xFound = xShots.find(uBuddy);
        ASSERT_NE(xFound, xShots.end()) << uBuddy << "\n" << rxOutput;
        unsigned uLast = 0;
        for (const auto& [uFrame, uShots] : xFound->second)
        {
            // A shot shown since the last report: the squad's weapons were ready by this one.
            if (uShots > uLast)
            {
                EXPECT_EQ(xRules[uFrame], WEAPONS_READY) << uBuddy << " fired by " << uFrame << "\n" << rxOutput;
                uShotsReady += uShots - uLast;
            }
            uLast = uShots;
        }
    }
    EXPECT_GT(uShotsReady, 0u) << rxOutput;

    // The patrol kills him: a buddy's chatter line says so, its subtitle in his subtitle box (kind 2).
    EXPECT_NE(rxOutput.find("Run box line 2 1000: Man down!"), std::string::npos) << rxOutput;
}

// A co-operative host and client: the host's player walks into the squad's place behind the south start while the
// client's stands at his own start. The three rangers split between the two players, each buddy bringing the
// co-operative quota of 2 medipacks and 2 clips. The client's order sends only his own squad: his buddies go to the
// point he names, the host's keep following the host.
TEST(Buddies, InACoOperativeGameTheRangersSplitAndEachPlayerOrdersHisOwn)
{
    constexpr unsigned LAST_HOST_REPORT = 900;
    const std::string xHost = "0 wait players 2\n" + BuddiesScript(LAST_HOST_REPORT, BUDDIES_TO_THE_SQUAD);
    // The script ends with "quit" after its last report: the host first waits for the client to leave, so that
    // the client's squad is still his at every report.
    const std::string xHostScript = xHost.substr(0, xHost.rfind(std::to_string(LAST_HOST_REPORT + 1) + " quit")) +
                                    std::to_string(LAST_HOST_REPORT + 1) + " wait other gone\n" +
                                    std::to_string(LAST_HOST_REPORT + 2) + " quit\n";
    const float afTarget[3] = {-6.0f, 0.0f, -10.0f};
    const std::string xClient = "0 wait players 2\n300 squad 6 -6 0 -10\n1000 quit\n";
    NetworkOptions xOptions;
    xOptions.xHost = {"GLYNT_GAME_TYPE=COOP"};
    NetworkGame xGame("Depot", QUIET_PATROL + xHostScript, QUIET_PATROL + xClient, xOptions);
    ASSERT_TRUE(xGame.Started());
    ASSERT_TRUE(xGame.EndedCleanly());
    const std::string& rxOutput = xGame.Host().Program().Output();
    const std::vector<SquadLine> xSquads = BuddiesSquadLines(rxOutput);

    // The last report's two squads: the one sent to the client's point, and the one that still follows.
    std::map<unsigned, SquadLine> xLast;
    for (const SquadLine& rxSquad : xSquads)
        if (rxSquad.uFrame == LAST_HOST_REPORT)
            xLast[rxSquad.uPlayer] = rxSquad;
    ASSERT_EQ(xLast.size(), 2u) << rxOutput;
    unsigned uTotal = 0;
    const SquadLine* pxSent = nullptr;
    const SquadLine* pxKept = nullptr;
    for (const auto& [uPlayer, rxSquad] : xLast)
    {
        // Both lead part of the squad.
        EXPECT_GE(rxSquad.uBuddies, 1u) << uPlayer << "\n" << rxOutput;
        // Each buddy brought the co-operative game's 2 medipacks and 2 clips.
        EXPECT_EQ(rxSquad.uMedipacks, 2 * rxSquad.uBuddies) << uPlayer << "\n" << rxOutput;
        EXPECT_EQ(rxSquad.uClips, 2 * rxSquad.uBuddies) << uPlayer << "\n" << rxOutput;
        uTotal += rxSquad.uBuddies;
        (rxSquad.iOrder == ORDER_GOTO ? pxSent : pxKept) = &rxSquad;
    }
    EXPECT_EQ(uTotal, 3u) << rxOutput;
    ASSERT_TRUE(pxSent && pxKept) << rxOutput;
    EXPECT_EQ(pxKept->iOrder, ORDER_FOLLOW) << rxOutput;

    // The client's buddies stand at his point; the host's are nowhere near it.
    for (const BuddyLine& rxMember : pxSent->xMembers)
    {
        EXPECT_EQ(rxMember.iGoTo, 0) << rxMember.uGuid << "\n" << rxOutput;
        EXPECT_LT(BuddiesDistanceXZ(rxMember.afAt, rxMember.afSlot), 1.0f) << rxMember.uGuid << "\n" << rxOutput;
        EXPECT_LT(BuddiesDistanceXZ(rxMember.afAt, afTarget), 4.0f) << rxMember.uGuid << "\n" << rxOutput;
    }
    for (const BuddyLine& rxMember : pxKept->xMembers)
        EXPECT_GT(BuddiesDistanceXZ(rxMember.afAt, afTarget), 4.0f) << rxMember.uGuid << "\n" << rxOutput;
}
