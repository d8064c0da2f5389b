// Depot's militia patrol in the real program: three start points create their soldiers under their own GUIDs plus
// 1 when a campaign game starts; after their wait the soldiers walk their node links to their posts, on the links'
// curves; on their way they see a player, attack him and fire, and his health falls; a co-operative game's client
// sees them where the host has them and is shot by them, their shots shown through their client halves; a
// deathmatch has none. Released to free AI, they fight a player who fires at them and hides.
//
// The links' curves are read from Depot's description (its scenelink statements): the Catmull-Rom curve through
// each link's points but the first and last, as the game walks it.

#include "Support/DemoContent.h"
#include "Support/ScriptRun.h"

#include "Independent/Cutscene/Tevra_Cutscene_Track.h"

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace ScriptRunSupport;

namespace
{
const RunOptions SMALL = {"320x240", 300};
// The soldiers stand 25 s at their start points, then the longest walk takes about 18 s.
constexpr unsigned LAST_FRAME = 45 * 30;
constexpr unsigned REPORT_STEP = 15;
// A co-operative client reports three times as often: on a busy machine it lags, and each of its frames covers
// more of the host's time.
constexpr unsigned CLIENT_REPORT_STEP = 5;

struct Soldier
{
    unsigned uFrame = 0;
    bool bServer = false;
    float afServer[3] = {};
    float fHealth = 0.0f;
    int iFree = 0;
    bool bClient = false;
    float afClient[3] = {};
    // What its AI thinks (on the host): the strategy's state (3 attack; -1 in free AI) and its target (999 none).
    int iStrategy = -1;
    unsigned uTarget = 999;
    // What its free AI thinks (on the host): the state (0 idle, 1 suspicious, 2 alerted), the alerted sub-state,
    // the threat and its type; -1 (the threat 999) where there is none.
    int iFreeAIState = -1;
    int iAlerted = -1;
    unsigned uThreat = 999;
    int iThreatType = -1;
    // The suspicious sub-state (0 searching, 1 moving to the suspect; -1 unless suspicious), the host's posture
    // (0 standing, 1 crouched, 2 prone) and action, and what this machine's client half shows: its posture, its
    // action and the shots it was told of since it was made (-1 for a half this machine lacks).
    int iSuspicious = -1;
    int iPosture = -1;
    int iAction = -1;
    int iClientPosture = -1;
    int iClientAction = -1;
    unsigned uClientShots = 0;
    // Its team (2 the militia; the player's squad are rangers, of his own team).
    int iTeam = -1;
    // The dives and rolls this machine's client half of it has started playing, and how the host has it fight (its
    // alerted profile).
    unsigned uClientDives = 0;
    int iProfile = -1;
};

constexpr int MILITIA_TEAM = 2;

// Every "soldier" report line of the patrol's team in the output, by soldier GUID, in frame order (the player's
// squad, other NPCs of the level, are not the patrol).
std::map<unsigned, std::vector<Soldier>> Soldiers(const std::string& xOutput)
{
    std::map<unsigned, std::vector<Soldier>> xSoldiers;
    std::istringstream xLines(xOutput);
    std::string xLine;
    while (std::getline(xLines, xLine))
    {
        const std::size_t uAt = xLine.find("Run report ");
        if (uAt == std::string::npos || xLine.find(" soldier ", uAt) == std::string::npos)
            continue;
        std::istringstream xWords(xLine.substr(uAt + 11));
        Soldier xSoldier;
        unsigned uGuid = 0;
        int iServer = 0, iClient = 0;
        std::string xWord;
        xWords >> xSoldier.uFrame >> xWord >> uGuid >> xWord >> xWord >> iServer >> xWord >> xSoldier.afServer[0] >>
            xSoldier.afServer[1] >> xSoldier.afServer[2] >> xWord >> xSoldier.fHealth >> xWord >> xSoldier.iFree >>
            xWord >> iClient >> xWord >> xSoldier.afClient[0] >> xSoldier.afClient[1] >> xSoldier.afClient[2];
        int iAI = 0, iCombat = 0;
        xWords >> xWord >> iAI >> xWord >> xSoldier.iStrategy >> xWord >> iCombat >> xWord >> xSoldier.uTarget;
        int iHeld = 0;
        xWords >> xWord >> iHeld >> xWord >> xSoldier.iFreeAIState >> xWord >> xSoldier.iAlerted >> xWord >>
            xSoldier.uThreat >> xWord >> xSoldier.iThreatType;
        xWords >> xWord >> xSoldier.iSuspicious >> xWord >> xSoldier.iPosture >> xWord >> xSoldier.iAction >> xWord >>
            xSoldier.iClientPosture >> xWord >> xSoldier.iClientAction >> xWord >> xSoldier.uClientShots;
        xWords >> xWord >> xSoldier.iTeam >> xWord >> xSoldier.uClientDives >> xWord >> xSoldier.iProfile;
        if (xWords.fail() || xSoldier.iTeam != MILITIA_TEAM)
            continue;
        xSoldier.bServer = iServer != 0;
        xSoldier.bClient = iClient != 0;
        xSoldiers[uGuid].push_back(xSoldier);
    }
    return xSoldiers;
}

// The value of key=... in a statement line, or empty.
std::string KeyValue(const std::string& xLine, const std::string& xKey)
{
    const std::size_t uAt = xLine.find(" " + xKey + "=");
    if (uAt == std::string::npos)
        return std::string();
    const std::size_t uStart = uAt + xKey.size() + 2;
    return xLine.substr(uStart, xLine.find(' ', uStart) - uStart);
}

// Depot's node links: the start point each leaves, and its curve sampled finely.
struct Link
{
    std::vector<Tevra_Vector_3> xCurve;
};
std::map<unsigned, Link> DepotLinksByStart()
{
    std::map<unsigned, Link> xLinks;
    std::istringstream xLines(DemoDescriptionStatements("Environments/Depot.pc.txt", {"scenelink"}));
    std::string xLine;
    while (std::getline(xLines, xLine))
    {
        const std::string xFrom = KeyValue(xLine, "from");
        std::string xPoints = KeyValue(xLine, "points");
        if (xFrom.empty() || xPoints.empty())
            continue;
        for (char& rcChar : xPoints)
            rcChar = rcChar == ';' ? ',' : rcChar;
        std::vector<float> xValues;
        std::istringstream xList(xPoints);
        std::string xValue;
        while (std::getline(xList, xValue, ','))
            xValues.push_back(std::strtof(xValue.c_str(), nullptr));
        std::vector<Tevra_Vector_3> xTrack;
        for (std::size_t u = 0; u + 2 < xValues.size(); u += 3)
            xTrack.emplace_back(xValues[u], xValues[u + 1], xValues[u + 2]);
        Link& rxLink = xLinks[static_cast<unsigned>(std::strtoul(xFrom.c_str(), nullptr, 10))];
        for (std::size_t uSegment = 0; uSegment + 3 < xTrack.size(); ++uSegment)
            for (int i = 0; i <= 400; ++i)
            {
                Tevra_Vector_3 xPoint;
                Tevra_Cutscene_Track::EvaluateCubicSpline(&xTrack[uSegment], static_cast<f32>(i) / 400.0f, xPoint);
                rxLink.xCurve.push_back(xPoint);
            }
    }
    return xLinks;
}

// How far a point lies from the curve, across the floor.
float DistanceToCurve(const Link& rxLink, const float* pfAt)
{
    float fBest = 1e30f;
    for (const Tevra_Vector_3& rxPoint : rxLink.xCurve)
        fBest = std::min(fBest, std::hypot(rxPoint.x - pfAt[0], rxPoint.z - pfAt[2]));
    return fBest;
}

std::string EveryReport(unsigned uStep)
{
    std::string xScript;
    for (unsigned uFrame = uStep; uFrame <= LAST_FRAME; uFrame += uStep)
        xScript += std::to_string(uFrame) + " report\n";
    return xScript;
}

// Script lines merged in frame order (lines of one frame keep their order).
std::string InFrameOrder(const std::string& xScript)
{
    std::vector<std::pair<unsigned, std::string>> xLines;
    std::istringstream xIn(xScript);
    std::string xLine;
    while (std::getline(xIn, xLine))
        if (!xLine.empty())
            xLines.emplace_back(static_cast<unsigned>(std::strtoul(xLine.c_str(), nullptr, 10)), xLine);
    std::stable_sort(xLines.begin(), xLines.end(), [](const auto& rxA, const auto& rxB) { return rxA.first < rxB.first; });
    std::string xOut;
    for (const auto& rxLine : xLines)
        xOut += rxLine.second + "\n";
    return xOut;
}

// Whether a soldier's AI attacked the player of that GUID at some report.
bool AttackedBySoldier(const std::map<unsigned, std::vector<Soldier>>& rxSoldiers, unsigned uPlayer)
{
    constexpr int STRATEGY_ATTACK = 3;
    for (const auto& [uGuid, rxReports] : rxSoldiers)
        for (const Soldier& rxReport : rxReports)
            if (rxReport.bServer && rxReport.iStrategy == STRATEGY_ATTACK && rxReport.uTarget == uPlayer)
                return true;
    return false;
}

// The lowest health the player had in the reports of his own machine.
float LowestHealth(const std::vector<Report>& rxReports)
{
    float fLowest = 1e30f;
    for (const Report& rxReport : rxReports)
        if (rxReport.bPlayer)
            fLowest = std::min(fLowest, rxReport.fHealth);
    return fLowest;
}

bool Moved(const float* pfA, const float* pfB)
{
    return std::hypot(pfA[0] - pfB[0], pfA[2] - pfB[2]) > 0.05f;
}

// Depot's coverpoints, cover and hiding places alike (x and z), from its navigation statement.
std::vector<std::pair<float, float>> DepotCoverpoints()
{
    std::vector<std::pair<float, float>> xPoints;
    std::istringstream xLines(ReadDemoDescription("Environments/Depot.pc.txt"));
    std::string xLine;
    while (std::getline(xLines, xLine))
    {
        const std::size_t uFirst = xLine.find_first_not_of(' ');
        if (uFirst == std::string::npos || xLine.compare(uFirst, 6, "cover ") != 0)
            continue;
        const std::string xAt = KeyValue(xLine, "at");
        float fX = 0.0f, fY = 0.0f, fZ = 0.0f;
        if (std::sscanf(xAt.c_str(), "%f,%f,%f", &fX, &fY, &fZ) == 3)
            xPoints.emplace_back(fX, fZ);
    }
    return xPoints;
}

// How far a point lies from the nearest of the coverpoints, across the floor.
float DistanceToCover(const std::vector<std::pair<float, float>>& rxCover, const float* pfAt)
{
    float fBest = 1e30f;
    for (const auto& [fX, fZ] : rxCover)
        fBest = std::min(fBest, std::hypot(fX - pfAt[0], fZ - pfAt[2]));
    return fBest;
}

// Report lines every uStep frames from uFirst to uLast.
std::string ReportsBetween(unsigned uFirst, unsigned uLast, unsigned uStep)
{
    std::string xScript;
    for (unsigned uFrame = uFirst; uFrame <= uLast; uFrame += uStep)
        xScript += std::to_string(uFrame) + " report\n";
    return xScript;
}
} // namespace

TEST(DepotPatrol, ACampaignGamesSoldiersStartUnderTheirStartPointsWalkTheirLinksCurvesAndShootThePlayer)
{
    const std::map<unsigned, Link> xLinks = DepotLinksByStart();
    ASSERT_EQ(xLinks.size(), 3u);
    ScriptRun xRun("Depot", EveryReport(REPORT_STEP) + std::to_string(LAST_FRAME + 1) + " quit\n",
                   {"GLYNT_FRAME_RATE=30"}, SMALL);
    ASSERT_TRUE(xRun.EndedCleanly());
    const std::string& rxOutput = xRun.Program().Output();
    const std::map<unsigned, std::vector<Soldier>> xSoldiers = Soldiers(rxOutput);

    // One soldier a start point, under its GUID plus 1, and no other.
    ASSERT_EQ(xSoldiers.size(), 3u) << rxOutput;
    for (const auto& [uStart, rxLink] : xLinks)
    {
        const auto xFound = xSoldiers.find(uStart + 1);
        ASSERT_NE(xFound, xSoldiers.end()) << "start point " << uStart;
        const std::vector<Soldier>& rxReports = xFound->second;
        ASSERT_FALSE(rxReports.empty());
        ASSERT_TRUE(rxReports.front().bServer);
        // It starts where its link's curve starts (the start point) and stands there through its wait.
        const float* pfStart = rxReports.front().afServer;
        EXPECT_LT(DistanceToCurve(rxLink, pfStart), 0.1f) << uStart;
        EXPECT_LT(std::hypot(rxLink.xCurve.front().x - pfStart[0], rxLink.xCurve.front().z - pfStart[2]), 0.1f)
            << uStart;
        // While it walks (from leaving its start until its post hands it to free AI, if it does), it is on its
        // link's curve.
        unsigned uOnCurve = 0;
        for (const Soldier& rxReport : rxReports)
        {
            if (rxReport.iFree || !rxReport.bServer || rxReport.fHealth <= 0.0f)
                break;
            if (!Moved(rxReport.afServer, pfStart))
                continue;
            EXPECT_LT(DistanceToCurve(rxLink, rxReport.afServer), 0.1f)
                << "soldier " << uStart + 1 << " at frame " << rxReport.uFrame << ": " << rxReport.afServer[0] << " "
                << rxReport.afServer[2];
            ++uOnCurve;
        }
        // Walking a link of 15 m or more at 1.5 m/s, it was seen on its way many times.
        EXPECT_GE(uOnCurve, 10u) << "soldier " << uStart + 1 << " hardly walked\n" << rxOutput;
    }

    // The free AI's part of each line holds together: a sub-state only while alerted, a threat with a type of a
    // kind the squad's knowledge gives, and no threat but the player.
    constexpr unsigned PLAYER = 1000;
    for (const auto& [uGuid, rxReports] : xSoldiers)
        for (const Soldier& rxReport : rxReports)
        {
            if (!rxReport.bServer)
                continue;
            EXPECT_GE(rxReport.iFreeAIState, -1) << uGuid << " at " << rxReport.uFrame;
            EXPECT_LE(rxReport.iFreeAIState, 3) << uGuid << " at " << rxReport.uFrame;
            if (rxReport.iFreeAIState != 2)
                EXPECT_EQ(rxReport.iAlerted, -1) << uGuid << " at " << rxReport.uFrame;
            EXPECT_LT(rxReport.iAlerted, 16) << uGuid << " at " << rxReport.uFrame;
            EXPECT_EQ(rxReport.uThreat == 999, rxReport.iThreatType == -1) << uGuid << " at " << rxReport.uFrame;
            if (rxReport.uThreat != 999)
            {
                EXPECT_EQ(rxReport.uThreat, PLAYER) << uGuid << " at " << rxReport.uFrame;
                EXPECT_GE(rxReport.iThreatType, 6) << uGuid << " at " << rxReport.uFrame;
                EXPECT_LE(rxReport.iThreatType, 8) << uGuid << " at " << rxReport.uFrame;
            }
        }

    // The player stands at his start, 15 m east of the soldiers' way: walking south they see him, attack him and
    // fire, and his health falls (it was whole while they stood with their backs to him).
    EXPECT_TRUE(AttackedBySoldier(xSoldiers, PLAYER)) << rxOutput;
    const std::vector<Report> xReports = xRun.Reports();
    ASSERT_FALSE(xReports.empty());
    EXPECT_EQ(xReports.front().fHealth, 100.0f);
    EXPECT_GT(xReports.back().uFlashesShown, 0u);
    EXPECT_LT(LowestHealth(xReports), 100.0f) << rxOutput;

    // Handed to free AI at their posts while the player lives, the soldiers fight on their own: within 2 s each is
    // alerted with the player as its seen threat, and they go on wounding him.
    constexpr int FREEAI_ALERTED = 2;
    constexpr int THREAT_SEEN = 8;
    unsigned uFirstFree = 0;
    for (const auto& [uGuid, rxReports] : xSoldiers)
    {
        const auto xReleased = std::find_if(rxReports.begin(), rxReports.end(),
                                            [](const Soldier& rxReport) { return rxReport.iFree != 0; });
        if (xReleased == rxReports.end())
            continue;
        uFirstFree = uFirstFree ? std::min(uFirstFree, xReleased->uFrame) : xReleased->uFrame;
        const auto xAlerted = std::find_if(xReleased, rxReports.end(), [&](const Soldier& rxReport) {
            return rxReport.iFreeAIState == FREEAI_ALERTED && rxReport.uThreat == PLAYER &&
                   rxReport.iThreatType == THREAT_SEEN;
        });
        ASSERT_NE(xAlerted, rxReports.end()) << "soldier " << uGuid << " never alerted\n" << rxOutput;
        EXPECT_LE(xAlerted->uFrame - xReleased->uFrame, 60u) << "soldier " << uGuid;
    }
    ASSERT_NE(uFirstFree, 0u) << "no soldier was handed to free AI\n" << rxOutput;
    float fAtRelease = 0.0f, fLater = 1e30f;
    for (const Report& rxReport : xReports)
    {
        if (!rxReport.bPlayer)
            continue;
        if (rxReport.uFrame <= uFirstFree)
            fAtRelease = rxReport.fHealth;
        else
            fLater = std::min(fLater, rxReport.fHealth);
    }
    EXPECT_LT(fLater, fAtRelease) << rxOutput;
}

TEST(DepotPatrol, ACooperativeClientSeesThePatrolWhereTheHostHasItAndIsShotByIt)
{
    const std::map<unsigned, Link> xLinks = DepotLinksByStart();
    ASSERT_EQ(xLinks.size(), 3u);
    NetworkOptions xOptions;
    xOptions.xHost = {"GLYNT_GAME_TYPE=COOP"};
    xOptions.xRun = SMALL;
    // The host plays on until the client has left, so that the client sees the whole walk whenever it joined
    // (the soldiers may have killed either player by then).
    NetworkGame xGame("Depot", "0 wait players 2\n" + EveryReport(REPORT_STEP) + std::to_string(LAST_FRAME + 1) +
                                   " wait other gone\n" + std::to_string(LAST_FRAME + 2) + " quit\n",
                      // The client's player walks north from his start for three seconds, into the soldiers' way.
                      InFrameOrder("0 wait players 2\n1 key W down\n100 key W up\n" + EveryReport(CLIENT_REPORT_STEP) +
                                   std::to_string(LAST_FRAME + 1) + " quit\n"),
                      xOptions);
    ASSERT_TRUE(xGame.Started());
    ASSERT_TRUE(xGame.EndedCleanly());
    const std::map<unsigned, std::vector<Soldier>> xHost = Soldiers(xGame.Host().Program().Output());
    const std::map<unsigned, std::vector<Soldier>> xClient = Soldiers(xGame.Client().Program().Output());
    ASSERT_EQ(xHost.size(), 3u) << xGame.Host().Program().Output();
    ASSERT_EQ(xClient.size(), 3u) << xGame.Client().Program().Output();
    for (const auto& [uStart, rxLink] : xLinks)
    {
        const unsigned uGuid = uStart + 1;
        ASSERT_TRUE(xHost.count(uGuid) && xClient.count(uGuid)) << uGuid;
        const std::vector<Soldier>& rxHost = xHost.at(uGuid);
        const std::vector<Soldier>& rxClient = xClient.at(uGuid);
        // The client has only the soldier's client half; the host has its server half, from the curve's start.
        EXPECT_FALSE(rxClient.back().bServer);
        EXPECT_LT(DistanceToCurve(rxLink, rxHost.front().afServer), 0.1f);
        // Until it nears its post, where the host may hand it to free AI (and where it goes then is free AI's
        // choice), the client sees it where the host has it: at its start through its wait, then on the curve the
        // host walks it along (within 0.1 m, the test above), each within 0.5 m. The client's reports come at
        // frames of its own, so they are compared with the host's path rather than frame by frame.
        const Tevra_Vector_3& rxPost = rxLink.xCurve.back();
        unsigned uCompared = 0;
        for (const Soldier& rxReport : rxClient)
        {
            if (!rxReport.bClient)
                continue;
            if (std::hypot(rxReport.afClient[0] - rxPost.x, rxReport.afClient[2] - rxPost.z) < 1.0f)
                break;
            EXPECT_LT(DistanceToCurve(rxLink, rxReport.afClient), 0.5f)
                << "soldier " << uGuid << " at client frame " << rxReport.uFrame;
            ++uCompared;
        }
        // The walk takes some 108 of the client's reports when it keeps pace with the host; on a busy machine the
        // client lags and each of its frames covers more of the host's time, so fewer fall within the walk (about
        // 20 when it ran five times slower).
        EXPECT_GE(uCompared, 8u) << uGuid;
    }

    // The host's soldiers attack the client's player. A hit his own machine shows, the host shows too (the host
    // reports on after the client has quit); and they hit one of the two players (at the client's close range they may miss him while the host, in
    // the open at his start, takes the hits). A hit lowers armour first, then health.
    const std::vector<Report> xHostReports = xGame.Host().Reports();
    unsigned uClientPlayer = 0;
    for (const Report& rxReport : xHostReports)
        if (!rxReport.xOthers.empty())
            uClientPlayer = rxReport.xOthers.front().uID;
    ASSERT_NE(uClientPlayer, 0u) << xGame.Host().Program().Output();
    EXPECT_TRUE(AttackedBySoldier(xHost, uClientPlayer)) << xGame.Host().Program().Output();
    bool bHurtOnClient = false;
    for (const Report& rxReport : xGame.Client().Reports())
        bHurtOnClient = bHurtOnClient || (rxReport.bPlayer && (rxReport.fHealth < 100.0f || rxReport.fArmour < 1.0f));
    bool bHurtOnHost = false;
    bool bHostHurt = false;
    for (const Report& rxReport : xHostReports)
    {
        bHostHurt = bHostHurt || (rxReport.bPlayer && (rxReport.fHealth < 100.0f || rxReport.fArmour < 1.0f));
        for (const Report::Other& rxOther : rxReport.xOthers)
            if (rxOther.uID == uClientPlayer)
                bHurtOnHost = bHurtOnHost || rxOther.fHealth < 100.0f || rxOther.fArmour < 1.0f;
    }
    EXPECT_TRUE(!bHurtOnClient || bHurtOnHost) << xGame.Client().Program().Output() << xGame.Host().Program().Output();
    EXPECT_TRUE(bHurtOnClient || bHostHurt) << xGame.Host().Program().Output();

    // The client's machine is told of the soldiers' shots through their client halves.
    unsigned uShotsShown = 0;
    for (const auto& [uGuid, rxReports] : xClient)
        for (const Soldier& rxReport : rxReports)
            uShotsShown = std::max(uShotsShown, rxReport.uClientShots);
    EXPECT_GT(uShotsShown, 0u) << xGame.Client().Program().Output();
}

// The player fires at the patrol once it stands at its posts, is shot, and hides. He starts in the east and slips
// behind the partition before the soldiers turn from the wall; when they stand at their posts he turns north, which
// opens the door, walks up to it with his view on the nearest soldier and fires a burst at him through it. The soldier
// sees him in the door at once and fires back, so he stays no longer: straight after his burst he strafes west
// behind the partition, out of their sight. Within 2 s every soldier is in free AI and alerted; within 10 s one
// stands within 1 m of a coverpoint; he was hurt (his armour takes it first); and once he has hidden they search for
// him: chasing, flanking or charging towards a threat they no longer see, or suspicious, as the reports' sub-states
// show.
TEST(DepotPatrol, ThePatrolFoughtInFreeAITakesCoverAndSearchesWhenThePlayerHides)
{
    constexpr unsigned AIM = 1315;    // the view on the nearest soldier as he walks up to the door
    constexpr unsigned FIRE = 1340;   // the burst, as he reaches the open door
    constexpr unsigned HIDE = 1347;   // then he strafes west behind the partition
    constexpr unsigned HIDDEN = 1373; // and stands there
    constexpr unsigned LAST = 1800;
    const std::string xScript =
        InFrameOrder("1 move -190 0\n5 key W down\n115 key W up\n"     // south-west, behind the partition
                     "1300 move 971 0\n1310 key W down\n1330 key W up\n" // north, to the door, which opens
                     + [] {
                           std::string xAim;
                           for (unsigned uFrame = AIM; uFrame < FIRE; ++uFrame)
                               xAim += std::to_string(uFrame) + " aim soldier\n";
                           return xAim;
                       }() +
                     std::to_string(FIRE) + " button left down\n" + std::to_string(FIRE + 6) + " button left up\n" +
                     std::to_string(HIDE) + " key A down\n" + std::to_string(HIDDEN) + " key A up\n" +
                     ReportsBetween(1200, HIDDEN - 1, 5) + ReportsBetween(HIDDEN + 5, LAST, 15) +
                     std::to_string(LAST + 1) + " quit\n");
    ScriptRun xRun("Depot", xScript, {"GLYNT_FRAME_RATE=30", "GLYNT_RANDOM_SEED=1234"}, SMALL);
    ASSERT_TRUE(xRun.EndedCleanly()) << UnfinishedScript(xRun.Program().Output());
    const std::string& rxOutput = xRun.Program().Output();
    const std::map<unsigned, std::vector<Soldier>> xSoldiers = Soldiers(rxOutput);
    ASSERT_EQ(xSoldiers.size(), 3u) << rxOutput;

    // Every soldier alive when the player fires is alerted in free AI within 2 s.
    constexpr int FREEAI_SUSPICIOUS = 1;
    constexpr int FREEAI_ALERTED = 2;
    unsigned uAlive = 0;
    for (const auto& [uGuid, rxReports] : xSoldiers)
    {
        const auto xAtFire = std::find_if(rxReports.begin(), rxReports.end(),
                                          [&](const Soldier& rxReport) { return rxReport.uFrame >= FIRE; });
        ASSERT_NE(xAtFire, rxReports.end()) << uGuid;
        if (xAtFire->fHealth <= 0.0f)
            continue;
        ++uAlive;
        const bool bAlerted = std::any_of(xAtFire, rxReports.end(), [&](const Soldier& rxReport) {
            return rxReport.uFrame <= FIRE + 60 && rxReport.iFreeAIState == FREEAI_ALERTED;
        });
        EXPECT_TRUE(bAlerted) << "soldier " << uGuid << " not alerted within 2 s\n" << rxOutput;
    }
    EXPECT_EQ(uAlive, 3u);

    // Within 10 s of the burst a living soldier stands within 1 m of a coverpoint.
    const std::vector<std::pair<float, float>> xCover = DepotCoverpoints();
    ASSERT_FALSE(xCover.empty());
    bool bInCover = false;
    for (const auto& [uGuid, rxReports] : xSoldiers)
        for (const Soldier& rxReport : rxReports)
            if (rxReport.uFrame >= FIRE && rxReport.uFrame <= FIRE + 300 && rxReport.fHealth > 0.0f &&
                DistanceToCover(xCover, rxReport.afServer) < 1.0f)
                bInCover = true;
    EXPECT_TRUE(bInCover) << rxOutput;

    // The player is hurt: his armour takes the first hits.
    const std::vector<Report> xReports = xRun.Reports();
    float fLowestArmour = 1e30f;
    for (const Report& rxReport : xReports)
        if (rxReport.bPlayer)
            fLowestArmour = std::min(fLowestArmour, rxReport.fArmour);
    EXPECT_TRUE(LowestHealth(xReports) < 100.0f || fLowestArmour < 1.0f) << rxOutput;

    // Once he has hidden, the soldiers search: chasing, flanking or charging towards a threat they no longer see,
    // or suspicious.
    constexpr int ALERTED_CHASE = 3;
    constexpr int ALERTED_CHARGE = 5;
    constexpr int ALERTED_FLANK = 6;
    constexpr int THREAT_SEEN = 8;
    bool bSearched = false;
    for (const auto& [uGuid, rxReports] : xSoldiers)
        for (const Soldier& rxReport : rxReports)
            if (rxReport.uFrame >= HIDDEN && rxReport.fHealth > 0.0f &&
                (rxReport.iFreeAIState == FREEAI_SUSPICIOUS ||
                 (rxReport.iFreeAIState == FREEAI_ALERTED && rxReport.iThreatType != THREAT_SEEN &&
                  (rxReport.iAlerted == ALERTED_CHASE || rxReport.iAlerted == ALERTED_CHARGE ||
                   rxReport.iAlerted == ALERTED_FLANK))))
                bSearched = true;
    EXPECT_TRUE(bSearched) << rxOutput;
}

TEST(DepotPatrol, ADeathmatchHasNoSoldiers)
{
    NetworkOptions xOptions;
    xOptions.xRun = SMALL;
    // The host leaves after the client: a client still waiting to see both players would wait for ever.
    NetworkGame xGame("Depot", "0 wait players 2\n60 report\n61 wait players 1\n62 quit\n",
                      "0 wait players 2\n60 report\n61 quit\n", xOptions);
    ASSERT_TRUE(xGame.Started());
    ASSERT_TRUE(xGame.EndedCleanly());
    EXPECT_TRUE(Soldiers(xGame.Host().Program().Output()).empty()) << xGame.Host().Program().Output();
    EXPECT_TRUE(Soldiers(xGame.Client().Program().Output()).empty());
}

// Depot's alarm: the player starts at the east start, and the patrol fights as soldiers do by default (profile 0);
// once he has stepped back into the tripwire by the east wall behind him, every soldier of it fights hard (profile 2).
TEST(DepotPatrol, TheAlarmsTripwireMakesThePatrolFightHard)
{
    ScriptRun xRun("Depot", "1 report\n2 key S down\n60 key S up\n61 report\n62 quit\n", {"GLYNT_FRAME_RATE=30"},
                   SMALL);
    ASSERT_TRUE(xRun.EndedCleanly());
    const std::map<unsigned, std::vector<Soldier>> xSoldiers = Soldiers(xRun.Program().Output());
    ASSERT_EQ(xSoldiers.size(), 3u) << xRun.Program().Output();
    for (const auto& [uGuid, rxReports] : xSoldiers)
    {
        ASSERT_EQ(rxReports.size(), 2u) << uGuid;
        EXPECT_EQ(rxReports[0].iProfile, 0) << uGuid;
        EXPECT_EQ(rxReports[1].iProfile, 2) << uGuid << "\n" << xRun.Program().Output();
    }
}

// Once the alarm has gone off the patrol fights hard, and a soldier who has flinched from a hit may then dive or roll
// aside from the player's aim; a co-operative client is shown it through his half of the soldier. The host's player
// raises the alarm and, once the patrol holds its posts, keeps his aim on the soldier east of the glass pane (open
// ground on either side of him as the host's player sees him) and fires a burst at him every 4 s. The level message that sets
// the soldiers' fourth flag keeps bullets from hurting them, so that every hit is a flinch and none kills, and
// GodFriends keeps both players alive. The client waits until his machine has shown a dive, reports and leaves; the
// host quits as soon as he has gone, so the run lasts as long as the dive takes.
TEST(DepotPatrol, ACoOperativeClientIsShownASoldierOfTheAlarmedPatrolDive)
{
    constexpr unsigned TARGET = 100104;
    constexpr unsigned BULLETPROOF = 0x8092;
    constexpr unsigned AIM = 700;
    constexpr unsigned BURST_STEP = 120;
    constexpr unsigned LAST = 5000;
    std::string xHost = "0 wait players 2\n0 quit when other gone\n0 console GodFriends 1\n";
    for (unsigned uSoldier : {100102u, 100104u, 100106u})
        xHost += "0 message " + std::to_string(uSoldier) + " " + std::to_string(BULLETPROOF) + "\n";
    xHost += "2 key S down\n60 key S up\n";
    for (unsigned uFrame = AIM; uFrame < LAST; ++uFrame)
    {
        xHost += std::to_string(uFrame) + " aim soldier " + std::to_string(TARGET) + "\n";
        if ((uFrame - AIM) % BURST_STEP == BURST_STEP / 2)
            xHost += std::to_string(uFrame) + " button left down\n";
        if ((uFrame - AIM) % BURST_STEP == BURST_STEP / 2 + 1)
            xHost += std::to_string(uFrame) + " button left up\n";
    }
    xHost += std::to_string(LAST) + " wait other gone\n" + std::to_string(LAST + 1) + " quit\n";
    NetworkOptions xOptions;
    xOptions.xHost = {"GLYNT_GAME_TYPE=COOP"};
    xOptions.xRun = SMALL;
    NetworkGame xGame("Depot", xHost, "0 wait players 2\n1 wait dives 1\n2 report\n3 quit\n", xOptions);
    ASSERT_TRUE(xGame.Started());
    ASSERT_TRUE(xGame.EndedCleanly());

    // The client's report, once his machine had shown the dive: a soldier of the patrol whose client half, all this
    // machine has of him, has started one.
    const std::string& rxClient = xGame.Client().Program().Output();
    const std::map<unsigned, std::vector<Soldier>> xClient = Soldiers(rxClient);
    unsigned uDives = 0;
    for (const auto& [uGuid, rxReports] : xClient)
        for (const Soldier& rxReport : rxReports)
        {
            EXPECT_FALSE(rxReport.bServer) << uGuid;
            uDives += rxReport.uClientDives;
        }
    EXPECT_GE(uDives, 1u) << rxClient;
}
