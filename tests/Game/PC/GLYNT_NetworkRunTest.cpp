// Network runs of the real program: a host and a client on one machine over 127.0.0.1, each headless with a
// script of its own, at fixed frames and fixed start positions (see NetworkGame). The scripts meet with "wait
// players 2" (both players spawned and alive) and then follow each other by what they see: a player's state, where
// the other stands; what only the test sees it tells them ("wait file"). So what happens does not depend on how
// long either machine took to get there.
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

// What one rifle round takes off a player's health, and off his armour while he has some, by the hit region: legs,
// arms and hips, the two body regions, the head (see the fight test below).
const std::vector<float> HEALTH_PER_HIT = {15.0f, 22.5f, 27.0f, 30.0f, 300.0f};
const std::vector<float> ARMOUR_PER_HIT = {0.15f, 0.225f, 0.27f, 0.30f, 3.0f};

// Whether an amount is a sum of at most six such hits (no hit at all for 0), rounded down by up to the tolerance.
bool IsSumOfHits(float fAmount, const std::vector<float>& rxPerHit, float fTolerance, unsigned uHits = 6)
{
    if (fAmount > -0.002f && fAmount < fTolerance + 0.002f)
        return true;
    if (uHits == 0 || fAmount < 0.0f)
        return false;
    for (float fHit : rxPerHit)
        if (IsSumOfHits(fAmount - fHit, rxPerHit, fTolerance, uHits - 1))
            return true;
    return false;
}

// Depot's start positions: (0, 0, -15), (0, 0, 15), (-15, 0, 0) and (15, 0, 0).
bool IsAtStartPosition(const float* pfAt)
{
    const float aafStarts[4][3] = {{0.0f, 0.0f, -15.0f}, {0.0f, 0.0f, 15.0f}, {-15.0f, 0.0f, 0.0f}, {15.0f, 0.0f, 0.0f}};
    for (const auto& rafStart : aafStarts)
        if (DistanceXZ(pfAt, rafStart) < 0.5f)
            return true;
    return false;
}

// Whether the states come in the order given, others between them allowed.
bool PassedThrough(const std::vector<int>& xSeen, const std::vector<int>& xOrder)
{
    std::size_t uNext = 0;
    for (int iState : xSeen)
        if (uNext < xOrder.size() && iState == xOrder[uNext])
            ++uNext;
    return uNext == xOrder.size();
}

// Reports every ten frames (or every uStep) from one frame to another, as script lines.
std::string ReportsBetween(unsigned uFirst, unsigned uLast, unsigned uStep = 10)
{
    std::string xLines;
    for (unsigned u = uFirst; u <= uLast; u += uStep)
        xLines += std::to_string(u) + " report\n";
    return xLines;
}
} // namespace

TEST(NetworkRun, HostAndClientEachSeeTheOtherPlayerMove)
{
    // Once the client's player plays (his spawn protection over) and each machine has reported where the other
    // stands, each walks a second (6.6 m), stands and says so. Each then waits until the test has heard the other
    // say so and it has seen the other stand still, and reports: a machine stalled on a busy host can stand still
    // in the other's eyes for a while, so neither judges the other's walk over by its own sight alone. The client
    // leaves once the host has reported, and the host once the client has gone.
    const std::string xHost = "0 wait players 2\n"
                              "0 wait other state 4\n"
                              "0 report\n"
                              "1 wait file go\n"
                              "1 key W down\n"
                              "31 key W up\n"
                              "40 report\n"
                              "41 wait file walked\n"
                              "41 wait other still\n"
                              "41 report\n"
                              "42 wait players 1\n"
                              "43 quit\n";
    const std::string xClient = "0 wait players 2\n"
                                "0 wait state 4\n"
                                "0 report\n"
                                "1 wait file go\n"
                                "1 key W down\n"
                                "31 key W up\n"
                                "40 report\n"
                                "41 wait file walked\n"
                                "41 wait other still\n"
                                "41 report\n"
                                "42 wait file leave\n"
                                "43 quit\n";
    NetworkGame xGame("Depot", xHost, xClient);
    ASSERT_TRUE(xGame.Started());
    EXPECT_TRUE(xGame.TellOnceSaid(xGame.Host(), "Run report 0:", xGame.Client(), "go"));
    EXPECT_TRUE(xGame.TellOnceSaid(xGame.Client(), "Run report 0:", xGame.Host(), "go"));
    EXPECT_TRUE(xGame.TellOnceSaid(xGame.Host(), "Run report 40:", xGame.Client(), "walked"));
    EXPECT_TRUE(xGame.TellOnceSaid(xGame.Client(), "Run report 40:", xGame.Host(), "walked"));
    EXPECT_TRUE(xGame.TellOnceSaid(xGame.Host(), "Run report 41:", xGame.Client(), "leave"));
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

// The host fires at the client's player until he dies, and the kill ends in a respawn; both machines watch.
//
// The damage rule for a rifle round hitting a player in a network game: 30 x the hit region's factor (0.5 legs,
// 0.75 arms and hips, 0.9 and 1.0 the body, 10 the head) x the level's weapon factor (1 in Depot). While his body
// armour (1 at the start of each life) is above 0 a hit takes that amount x 0.01 off the armour and leaves his
// health alone; after that it takes the amount off his health (100). So every drop of armour or health between two
// reports is a sum of such amounts. The client's own machine gets both values in a few bits (health to 100/127,
// armour to 1/15, rounded down).
//
// The host's burst list is longer than a kill needs: before each burst it waits until the client's player plays,
// so after the kill it holds until his next life (and reports him then); once he has left, its bursts go nowhere.
// The client reports throughout, follows its own death through the states it passes, and leaves as soon as it
// plays again. His own machine hears of a state and of his health in different messages, so it may show him dying
// with the health of a moment before: it is asked for his health once he lies dead.
TEST(NetworkRun, TheHostsFireSpendsTheClientsArmourThenHealthAndAKillEndsInARespawn)
{
    constexpr unsigned BURSTS = 16;
    constexpr unsigned RELOAD_AFTER = 8;
    std::string xHost = "0 wait players 2\n0 wait other state 4\n0 report\n";
    unsigned uFrame = 1;
    for (unsigned u = 0; u < BURSTS; ++u)
    {
        xHost += std::to_string(uFrame) + " wait other state 4\n" + std::to_string(uFrame) + " report\n" +
                 std::to_string(uFrame) + " aim other\n" + std::to_string(uFrame + 1) + " button left down\n" +
                 std::to_string(uFrame + 6) + " button left up\n" + std::to_string(uFrame + 12) + " report\n";
        uFrame += 16;
        if (u + 1 == RELOAD_AFTER)
        {
            xHost += std::to_string(uFrame) + " key R down\n" + std::to_string(uFrame + 1) + " key R up\n";
            uFrame += 70; // the rifle takes 2.2 s to reload
        }
    }
    xHost += std::to_string(uFrame) + " report\n" + std::to_string(uFrame + 1) + " wait players 1\n" +
             std::to_string(uFrame + 2) + " quit\n";
    // The client reports every frame through the first seconds of the fight (on a busy machine his armour
    // can go within a few of his frames), then follows its death: a wait is met by a state he is in or has passed
    // through since the last one met.
    const std::string xClient = "0 wait players 2\n0 wait state 4\n" + ReportsBetween(0, 300, 1) +
                                "301 wait state 5\n301 report\n"
                                "302 wait state 7\n302 report\n"
                                "303 wait state 2\n"
                                "304 wait state 3\n304 report\n"
                                "305 wait state 4\n305 report\n"
                                "306 quit\n";
    NetworkGame xGame("Depot", xHost, xClient);
    ASSERT_TRUE(xGame.Started());
    ASSERT_TRUE(xGame.EndedCleanly());
    const std::string xOutputs =
        "host:\n" + xGame.Host().Program().Output() + "\nclient:\n" + xGame.Client().Program().Output();

    // Both machines saw the client's player play, die, wait dead, respawn, be protected and play again.
    const std::vector<int> xLife = {4, 5, 7, 2, 3, 4};
    const std::vector<Report> xHostReports = xGame.Host().Reports();
    const std::vector<Report> xClientReports = xGame.Client().Reports();
    ASSERT_FALSE(xHostReports.empty() || xHostReports.front().xOthers.empty()) << xOutputs;
    const unsigned uVictim = xHostReports.front().xOthers.front().uID;
    EXPECT_TRUE(PassedThrough(xGame.Host().StatesSeen(uVictim), xLife)) << xOutputs;
    EXPECT_TRUE(PassedThrough(xGame.Client().StatesSeen(uVictim), xLife)) << xOutputs;

    // The host's own record of the client's player, report by report.
    std::vector<Report::Other> xHeld;
    for (const Report& rxReport : xHostReports)
        for (const Report::Other& rxOther : rxReport.xOthers)
            if (rxOther.uID == uVictim && rxOther.iServerState >= 0)
                xHeld.push_back(rxOther);
    ASSERT_GE(xHeld.size(), 3u) << xOutputs;
    EXPECT_EQ(xHeld.front().iServerState, 4) << xOutputs;
    EXPECT_EQ(xHeld.front().fServerHealth, 100.0f) << xOutputs;
    EXPECT_EQ(xHeld.front().fServerArmour, 1.0f) << xOutputs;
    // His first life, up to his death: the armour went first, then the health, each by the rule's amounts (a head
    // shot can take the whole health at once, and one burst can spend the armour and kill him).
    bool bArmourHit = false;
    std::size_t uDeath = 0;
    for (std::size_t u = 1; u < xHeld.size() && uDeath == 0; ++u)
    {
        const Report::Other& rxBefore = xHeld[u - 1];
        const Report::Other& rxNow = xHeld[u];
        bArmourHit = bArmourHit || rxNow.fServerArmour < 1.0f;
        if (rxNow.iServerState != 4 || rxNow.fServerHealth <= 0.0f)
        {
            uDeath = u;
            break;
        }
        SCOPED_TRACE(u);
        if (rxNow.fServerHealth < 100.0f)
        {
            EXPECT_LE(rxNow.fServerArmour, 0.0f) << "health went while armour was left\n" << xOutputs;
        }
        EXPECT_TRUE(IsSumOfHits(rxBefore.fServerArmour - rxNow.fServerArmour, ARMOUR_PER_HIT, 0.002f)) << xOutputs;
        EXPECT_TRUE(IsSumOfHits(rxBefore.fServerHealth - rxNow.fServerHealth, HEALTH_PER_HIT, 0.01f)) << xOutputs;
    }
    EXPECT_TRUE(bArmourHit) << xOutputs;
    ASSERT_NE(uDeath, 0u) << "the host never saw him fall\n" << xOutputs;
    // He fell with his armour spent: while any was left it took the blows.
    EXPECT_LE(xHeld[uDeath].fServerHealth, 0.0f) << xOutputs;
    EXPECT_LE(xHeld[uDeath].fServerArmour, 0.0f) << xOutputs;
    // His next life, as the host held it when he played again: whole, at a start position.
    const auto itAgain = std::find_if(xHeld.begin() + static_cast<std::ptrdiff_t>(uDeath), xHeld.end(),
                                      [](const Report::Other& rxOther) { return rxOther.iServerState == 4; });
    ASSERT_NE(itAgain, xHeld.end()) << xOutputs;
    EXPECT_EQ(itAgain->fServerHealth, 100.0f) << xOutputs;
    EXPECT_EQ(itAgain->fServerArmour, 1.0f) << xOutputs;
    EXPECT_TRUE(IsAtStartPosition(itAgain->afAt)) << xOutputs;

    // The client's own reports: his armour went before his health (whenever he reports hurt health, his armour is
    // spent; he need not report between the two, as a head shot spends the whole armour and the next round of the
    // same burst reaches health), he died at 0 (once his machine knows him dead: the state that says he is dying
    // can come before the health that says so), and his next life began at a start position, whole. Armour arrives
    // in steps of 1/15 and only once it has changed by 0.1, so what is left of it reads up to 0.1 + 1/15 high.
    constexpr float CLIENT_ARMOUR_SLACK = 0.1f + 1.0f / 15.0f + 0.002f;
    bool bClientDied = false;
    const Report* pxProtected = nullptr;
    const Report* pxLastProtected = nullptr;
    const Report* pxPlaying = nullptr;
    bool bWholeWhileProtected = false;
    for (const Report& rxReport : xClientReports)
    {
        if (!rxReport.bPlayer)
            continue;
        if (!bClientDied)
        {
            SCOPED_TRACE(rxReport.uFrame);
            if (rxReport.fHealth < 100.0f && rxReport.fHealth > 0.0f)
            {
                EXPECT_LT(rxReport.fArmour, CLIENT_ARMOUR_SLACK) << xOutputs;
                EXPECT_TRUE(IsSumOfHits(100.0f - rxReport.fHealth, HEALTH_PER_HIT, 100.0f / 127.0f)) << xOutputs;
            }
            bClientDied = rxReport.iDead != 0;
            if (bClientDied)
            {
                EXPECT_EQ(rxReport.fHealth, 0.0f) << xOutputs;
                EXPECT_LT(rxReport.fArmour, CLIENT_ARMOUR_SLACK) << xOutputs;
            }
        }
        else if (!pxPlaying && rxReport.iClientState == 3)
        {
            if (!pxProtected)
                pxProtected = &rxReport;
            pxLastProtected = &rxReport;
            bWholeWhileProtected |= rxReport.fHealth == 100.0f && rxReport.fArmour == 1.0f;
        }
        else if (pxProtected && !pxPlaying && rxReport.iClientState == 4)
            pxPlaying = &rxReport;
    }
    ASSERT_TRUE(bClientDied) << xOutputs;
    ASSERT_NE(pxProtected, nullptr) << xOutputs;
    EXPECT_TRUE(IsAtStartPosition(pxProtected->afPlayer)) << xOutputs;
    // During his protection his machine hears of his new health and armour, whole (it may hear of a state before
    // the health that goes with it, and the host fires as soon as it sees him play, so its first hits can reach
    // his machine before the news that his protection is over: his last protected report may show them).
    ASSERT_NE(pxLastProtected, nullptr) << xOutputs;
    EXPECT_TRUE(bWholeWhileProtected) << xOutputs;
    ASSERT_NE(pxPlaying, nullptr) << xOutputs;
    EXPECT_TRUE(IsAtStartPosition(pxPlaying->afPlayer)) << xOutputs;

    // No hit of the host's was refused by the shot check.
    EXPECT_EQ(xGame.Host().Program().Output().find("disallowed bullet"), std::string::npos) << xOutputs;
}

TEST(NetworkRun, EachMachineShowsTheOthersShotsAndTheHostTakesTheClientsBursts)
{
    // Once the client's player plays, the host fires one burst the way he faces (north), not at the client's
    // player (while the host has heard nothing from a client for half a second, the host's own hits on players are
    // dropped unshown, so a burst at him could go unseen). The client, once both play, turns to the host's player,
    // walks two seconds towards him (to 8 m, where most rounds hit: at 21 m one in three did, and the armour takes
    // four hits on the body before the health takes any), then aims and fires a magazine in ten bursts, reporting
    // before and after each. Each machine counts the other's shots it showed (flashes at his weapon, tracers) and
    // the rifle's reports it played, its own among them. The host reports every ten frames while the client fires,
    // and once more when the test tells it the client is done. The client's bursts may kill the host's player: the
    // client then waits to aim until he plays again, and a respawned player has his rounds, armour and health back.
    const std::string xHost = "0 wait players 2\n"
                              "0 wait other state 4\n"
                              "0 report\n"
                              "2 button left down\n"
                              "7 button left up\n" +
                              ReportsBetween(10, 450) + "451 wait file end\n451 report\n452 quit\n";
    std::string xClient = "0 wait players 2\n"
                          "0 wait state 4\n"
                          "0 wait other state 4\n"
                          "0 report\n"
                          "1 aim other\n"
                          "2 key W down\n"
                          "62 key W up\n";
    constexpr unsigned BURSTS = 10;
    unsigned uFrame = 70;
    for (unsigned uBurst = 0; uBurst < BURSTS; ++uBurst)
    {
        xClient += std::to_string(uFrame) + " report\n" + std::to_string(uFrame) + " aim other\n" +
                   std::to_string(uFrame + 1) + " button left down\n" +
                   std::to_string(uFrame + 6) + " button left up\n" + std::to_string(uFrame + 25) + " report\n";
        uFrame += 30;
    }
    const std::string xClientDone = "Run report " + std::to_string(uFrame) + ":";
    xClient += std::to_string(uFrame) + " report\n" + std::to_string(uFrame + 1) + " quit\n";
    NetworkGame xGame("Depot", xHost, xClient);
    ASSERT_TRUE(xGame.Started());
    EXPECT_TRUE(xGame.TellOnceSaid(xGame.Client(), xClientDone, xGame.Host(), "end"));
    ASSERT_TRUE(xGame.EndedCleanly());

    const std::vector<Report> xHostReports = xGame.Host().Reports();
    const std::vector<Report> xClientReports = xGame.Client().Reports();
    const std::string xHostOutput = xGame.Host().Program().Output();
    const std::string xOutputs = "host:\n" + xHostOutput + "\nclient:\n" + xGame.Client().Program().Output();
    const std::optional<Report> xClientLast = LastWithPlayer(xClientReports);
    ASSERT_TRUE(!xHostReports.empty() && xHostReports.back().bServer && xClientLast) << xOutputs;
    const Report& rxHostLast = xHostReports.back();

    // What each fired: the fewest rounds in his magazine (a respawn fills it again); what the host's server half
    // holds of the client's; how the host's own player fared there.
    constexpr unsigned MAGAZINE = 30;
    constexpr int RIFLE_REPORT = 1002;
    unsigned uHostLeast = MAGAZINE;
    unsigned uClientLeastOnHost = MAGAZINE;
    float fHostLeastArmour = 1.0f;
    bool bHostHurt = false;
    for (const Report& rxReport : xHostReports)
    {
        if (rxReport.bServer)
        {
            uHostLeast = std::min(uHostLeast, rxReport.uServerLoaded);
            fHostLeastArmour = std::min(fHostLeastArmour, rxReport.fServerArmour);
            // The armour takes every blow while it lasts: health goes only once it has gone.
            if (rxReport.fServerHealth < 100.0f)
            {
                bHostHurt = true;
                EXPECT_LE(rxReport.fServerArmour, 0.0f) << "frame " << rxReport.uFrame << "\n" << xOutputs;
            }
        }
        for (const Report::Other& rxOther : rxReport.xOthers)
            if (rxOther.iServerState >= 0)
                uClientLeastOnHost = std::min(uClientLeastOnHost, rxOther.uServerLoaded);
    }
    const unsigned uHostFired = MAGAZINE - uHostLeast;
    // What the client had fired by his last report with his player: every drop of his loaded rounds from one report
    // to the next (he reports before and after each burst).
    unsigned uClientFired = 0;
    std::optional<unsigned> xLoadedBefore;
    for (const Report& rxReport : xClientReports)
    {
        if (rxReport.uFrame > xClientLast->uFrame)
            break;
        if (!rxReport.bPlayer)
            continue;
        if (xLoadedBefore && rxReport.uLoaded < *xLoadedBefore)
            uClientFired += *xLoadedBefore - rxReport.uLoaded;
        xLoadedBefore = rxReport.uLoaded;
    }
    ASSERT_GT(uHostFired, 0u) << xOutputs;
    ASSERT_GT(uClientFired, 0u) << xOutputs;

    // By then the client had seen every shot of the host's burst (a tracer each, and the flash at his weapon) and
    // heard each report beside his own.
    EXPECT_EQ(xClientLast->uTracersMade, uHostFired) << xOutputs;
    EXPECT_GT(xClientLast->uFlashesShown, 0u) << xOutputs;
    EXPECT_EQ(xClientLast->SoundStarts(RIFLE_REPORT), uClientFired + uHostFired) << xOutputs;

    // The host saw and heard the client's bursts ...
    EXPECT_GT(rxHostLast.uTracersMade, 0u) << xOutputs;
    EXPECT_GT(rxHostLast.uFlashesShown, 0u) << xOutputs;
    EXPECT_GT(rxHostLast.SoundStarts(RIFLE_REPORT), uHostFired) << xOutputs;
    // ... took them: his count of the client's rounds went down and no bullet was refused ...
    EXPECT_LT(uClientLeastOnHost, MAGAZINE) << xOutputs;
    for (const char* pcRefusal : {"disallowed bullet", "ignoring bullets", "cheating"})
        EXPECT_EQ(xHostOutput.find(pcRefusal), std::string::npos) << pcRefusal << "\n" << xOutputs;
    // ... and his player lost his armour, then health.
    EXPECT_LT(fHostLeastArmour, 1.0f) << xOutputs;
    EXPECT_TRUE(bHostHurt) << xOutputs;
}
