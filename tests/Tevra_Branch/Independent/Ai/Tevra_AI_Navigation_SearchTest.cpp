// The waypoint A* search: its open list pops exactly what a plain list scanned for its least f would (the first of
// equal f, the list's last entry moving into the slot taken), checked against such a list on seeded random graphs;
// re-opening, the group check, the route buffer's limit, the presets and the default connection filter; a search that
// pushes far more often than its list has slots; the incremental form.

#include "Support/AssertCapture.h"
#include "Support/NavigationTestSupport.h"
#include "Tevra_Branch/Independent/Ai/Tevra_AI_Navigation.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <vector>

namespace
{
using System = Tevra_AI_Navigation_System;
using Connection = Tevra_AI_Navigation_Connection;

struct ConnectionSpec
{
    u16 usTarget;
    f32 fCost;
    u16 usFlags = 0;
};

// A waypoint and its connections in list order; the writer finds the groups from the connections.
struct WaypointSpec
{
    Tevra_Vector_3 xPosition;
    std::vector<ConnectionSpec> xConnections;
};

// Loads a graph written by the content writer through the NAV1 reader, and leaves the navigation system empty.
class WaypointSearchTest : public ::testing::Test
{
protected:
    static System& Navigation() { return System::GetCurrentHandler(); }

    static void Load(const std::vector<WaypointSpec>& rxWaypoints)
    {
        Tevra_NavigationChunks::Graph xGraph;
        for (size_t u = 0; u < rxWaypoints.size(); ++u)
        {
            Tevra_NavigationChunks::Waypoint xWaypoint;
            xWaypoint.xPosition = rxWaypoints[u].xPosition;
            xGraph.xWaypoints.push_back(xWaypoint);
            for (const ConnectionSpec& rxSpec : rxWaypoints[u].xConnections)
            {
                Tevra_NavigationChunks::Connection xConnection;
                xConnection.usFrom = static_cast<u16>(u);
                xConnection.usTo = rxSpec.usTarget;
                xConnection.usFlags = rxSpec.usFlags;
                xConnection.fCost = rxSpec.fCost;
                xGraph.xConnections.push_back(xConnection);
            }
        }
        Navigation().Clear();
        ASSERT_TRUE(LoadNavigation(xGraph));
    }

    NavigationGuard m_xGuard;
};

// ---- Recording callbacks (plain functions, so they read the test's tables
// through these) ----
std::vector<f32> s_xHeuristics;         // per waypoint
std::vector<std::vector<f32>> s_xCosts; // per waypoint, per connection
u16 s_usGoal = 0;
std::vector<u16> s_xPopped; // every waypoint handed to the goal test, in order
u32 s_uHeuristicCalls = 0;

f32 TableHeuristic(u16 usWaypoint)
{
    ++s_uHeuristicCalls;
    return s_xHeuristics[usWaypoint];
}

f32 TableCost(u16 usWaypoint, u32 uConnection)
{
    return s_xCosts[usWaypoint][uConnection];
}

bool RecordingGoal(u16 usWaypoint)
{
    s_xPopped.push_back(usWaypoint);
    return usWaypoint == s_usGoal;
}

bool NoFilter(u16, u32)
{
    return false;
}

void ResetRecording()
{
    s_xPopped.clear();
    s_uHeuristicCalls = 0;
}

struct SearchResult
{
    std::vector<u16> xRoute;
    std::vector<u16> xPopped;
    bool bStopped = false; // the reference ran on: stopped at its limit of pops, or its parents go round a loop
};

// The search as a plain list: scanned from the front for the least f (a later entry only when strictly smaller, never
// one of 1e30 or more), the last entry moved into the slot taken, a push appended.
SearchResult LinearReference(u16 usStart, s32 iCapacity, System::HeuristicFunction pfnHeuristic,
                             System::ConnectionCostFunction pfnCost, System::GoalFunction pfnGoal,
                             System::ConnectionFilterFunction pfnFilter, size_t uPopLimit = ~size_t(0))
{
    const System& rxSystem = System::GetCurrentHandler();
    const u32 uWaypoints = rxSystem.GetNumberOfWaypoints();
    std::vector<f32> xCost(uWaypoints, 0.0f);
    std::vector<s32> xParent(uWaypoints, -1);
    std::vector<u8> xOpen(uWaypoints, 0), xClosed(uWaypoints, 0);
    std::vector<Tevra_AI_Navigation_OpenListEntry> xList;
    ResetRecording();
    xOpen[usStart] = 1;
    xList.push_back({pfnHeuristic(usStart) + 0.0f, usStart});
    SearchResult xResult;
    for (;;)
    {
        f32 fBest = 1.0e30f;
        s32 iTaken = -1;
        for (size_t u = 0; u < xList.size(); ++u)
        {
            if (xList[u].m_fTotal < fBest)
            {
                fBest = xList[u].m_fTotal;
                iTaken = static_cast<s32>(u);
            }
        }
        if (iTaken < 0)
            break;
        if (s_xPopped.size() >= uPopLimit)
        {
            xResult.bStopped = true;
            break;
        }
        const u32 uWaypoint = xList[static_cast<size_t>(iTaken)].m_uWaypoint;
        xList[static_cast<size_t>(iTaken)] = xList.back();
        xList.pop_back();
        if (pfnGoal(static_cast<u16>(uWaypoint)))
        {
            std::vector<u16> xChain;
            for (s32 i = static_cast<s32>(uWaypoint); i >= 0 && xChain.size() <= uWaypoints;
                 i = xParent[static_cast<size_t>(i)])
                xChain.insert(xChain.begin(), static_cast<u16>(i));
            // A chain longer than the graph goes round a loop of parents for ever.
            xResult.bStopped = xChain.size() > uWaypoints;
            if (!xResult.bStopped && static_cast<s32>(xChain.size()) < iCapacity)
                xResult.xRoute = xChain;
            break;
        }
        const Tevra_AI_Navigation_Waypoint& rxWaypoint = *rxSystem.GetWaypoint(static_cast<u16>(uWaypoint));
        for (u32 uConnection = 0; uConnection < rxWaypoint.m_ucNumConnections; ++uConnection)
        {
            const Connection& rxConnection = rxWaypoint.m_pxConnections[uConnection];
            if (pfnFilter(rxConnection.m_usFlags, 0))
                continue;
            const u16 usTarget = rxConnection.m_usTargetWaypoint;
            const f32 fCost = xCost[uWaypoint] + pfnCost(static_cast<u16>(uWaypoint), uConnection);
            if ((xOpen[usTarget] || xClosed[usTarget]) && fCost >= xCost[usTarget])
                continue;
            xParent[usTarget] = static_cast<s32>(uWaypoint);
            xCost[usTarget] = fCost;
            xOpen[usTarget] = 1;
            xClosed[usTarget] = 0;
            xList.push_back({pfnHeuristic(usTarget) + fCost, usTarget});
        }
        xOpen[uWaypoint] = 0;
        xClosed[uWaypoint] = 1;
    }
    xResult.xPopped = s_xPopped;
    return xResult;
}

SearchResult OurSearch(u16 usStart, s32 iCapacity, System::HeuristicFunction pfnHeuristic,
                       System::ConnectionCostFunction pfnCost, System::GoalFunction pfnGoal,
                       System::ConnectionFilterFunction pfnFilter)
{
    ResetRecording();
    std::vector<u16> xBuffer(static_cast<size_t>(iCapacity), 0xEEEE);
    s32 iLength = -1;
    System::GetCurrentHandler().SearchWithCallbacks(xBuffer.data(), &iLength, iCapacity, usStart, 0, pfnHeuristic,
                                                    pfnCost, pfnGoal, pfnFilter);
    SearchResult xResult;
    xResult.xRoute.assign(xBuffer.begin(), xBuffer.begin() + iLength);
    xResult.xPopped = s_xPopped;
    return xResult;
}

// A random graph full of equal costs and equal f: costs and heuristics are small whole numbers (heuristics below 0
// too, and -0), the heuristic often overestimates (so closed waypoints are re-opened), a few waypoints can never be
// taken (f of 1e30 or more, or not a number); on request a few costs are not a number.
std::vector<WaypointSpec> RandomGraph(std::mt19937& rxRandom, u32 uWaypoints, bool bCostsNotANumber = false)
{
    std::uniform_int_distribution<u32> xTarget(0, uWaypoints - 1);
    std::uniform_int_distribution<u32> xDegree(0, 5);
    std::uniform_int_distribution<u32> xSmall(0, 3);
    std::uniform_int_distribution<u32> xPercent(0, 99);
    std::vector<WaypointSpec> xWaypoints(uWaypoints);
    s_xHeuristics.assign(uWaypoints, 0.0f);
    s_xCosts.assign(uWaypoints, {});
    for (u32 u = 0; u < uWaypoints; ++u)
    {
        const u32 uDegree = xDegree(rxRandom);
        for (u32 uConnection = 0; uConnection < uDegree; ++uConnection)
        {
            const f32 fCost = static_cast<f32>(1 + xSmall(rxRandom));
            xWaypoints[u].xConnections.push_back({static_cast<u16>(xTarget(rxRandom)), fCost});
            // The graph's own costs are always numbers; the search's callback may say otherwise.
            s_xCosts[u].push_back(bCostsNotANumber && xPercent(rxRandom) < 3 ? std::numeric_limits<f32>::quiet_NaN()
                                                                             : fCost);
        }
        const u32 uKind = xPercent(rxRandom);
        if (uKind < 3)
            s_xHeuristics[u] = 1.0e30f;
        else if (uKind < 5)
            s_xHeuristics[u] = std::numeric_limits<f32>::quiet_NaN();
        else if (uKind < 7)
            s_xHeuristics[u] = -0.0f;
        else
            s_xHeuristics[u] = static_cast<f32>(xSmall(rxRandom) * 2) - 2.0f;
    }
    return xWaypoints;
}

TEST_F(WaypointSearchTest, PopsAndRoutesMatchThePlainListOnRandomGraphs)
{
    std::mt19937 xRandom(20261216);
    u32 uReopened = 0;
    for (u32 uGraph = 0; uGraph < 60; ++uGraph)
    {
        const u32 uWaypoints = 8 + uGraph * 3;
        const std::vector<WaypointSpec> xWaypoints = RandomGraph(xRandom, uWaypoints);
        Load(xWaypoints);
        std::uniform_int_distribution<u32> xPick(0, uWaypoints - 1);
        for (u32 uSearch = 0; uSearch < 10; ++uSearch)
        {
            const u16 usStart = static_cast<u16>(xPick(xRandom));
            // Some goals are never reached: the whole reachable graph is expanded.
            s_usGoal = uSearch % 4 == 3 ? TEVRA_AI_NAVIGATION_NO_WAYPOINT : static_cast<u16>(xPick(xRandom));
            const SearchResult xReference =
                LinearReference(usStart, 64, TableHeuristic, TableCost, RecordingGoal, NoFilter);
            const SearchResult xOurs = OurSearch(usStart, 64, TableHeuristic, TableCost, RecordingGoal, NoFilter);
            ASSERT_EQ(xOurs.xPopped, xReference.xPopped) << "graph " << uGraph << " search " << uSearch;
            ASSERT_EQ(xOurs.xRoute, xReference.xRoute) << "graph " << uGraph << " search " << uSearch;
            std::vector<u32> xTimes(uWaypoints, 0);
            for (u16 usPopped : xOurs.xPopped)
                uReopened += ++xTimes[usPopped] == 2 ? 1 : 0;
        }
    }
    // The graphs did exercise waypoints expanded more than once.
    EXPECT_GT(uReopened, 50u);
}

// Stops a search that runs on: the goal test answers true after this many waypoints.
constexpr size_t POP_LIMIT = 2000;
bool LimitedGoal(u16 usWaypoint)
{
    s_xPopped.push_back(usWaypoint);
    return usWaypoint == s_usGoal || s_xPopped.size() >= POP_LIMIT;
}

TEST_F(WaypointSearchTest, ACostThatIsNotANumberLeavesItsConnectionUnused)
{
    // Taken as it comes, such a cost sends the plain list's search round for ever on some of these graphs (or its
    // parents round a loop); here every search ends and its route never takes such a connection.
    std::mt19937 xRandom(515);
    u32 uRunOn = 0;
    for (u32 uGraph = 0; uGraph < 30; ++uGraph)
    {
        const u32 uWaypoints = 10 + uGraph * 4;
        Load(RandomGraph(xRandom, uWaypoints, true));
        std::uniform_int_distribution<u32> xPick(0, uWaypoints - 1);
        for (u32 uSearch = 0; uSearch < 8; ++uSearch)
        {
            const u16 usStart = static_cast<u16>(xPick(xRandom));
            s_usGoal = static_cast<u16>(xPick(xRandom));
            const SearchResult xOurs = OurSearch(usStart, 256, TableHeuristic, TableCost, LimitedGoal, NoFilter);
            ASSERT_LT(xOurs.xPopped.size(), POP_LIMIT) << "graph " << uGraph << " search " << uSearch;
            for (size_t u = 0; u + 1 < xOurs.xRoute.size(); ++u)
            {
                bool bFinite = false;
                const Tevra_AI_Navigation_Waypoint& rxWaypoint = *Navigation().GetWaypoint(xOurs.xRoute[u]);
                for (u32 uConnection = 0; uConnection < rxWaypoint.m_ucNumConnections; ++uConnection)
                    bFinite |= rxWaypoint.m_pxConnections[uConnection].m_usTargetWaypoint == xOurs.xRoute[u + 1] &&
                               !std::isnan(s_xCosts[xOurs.xRoute[u]][uConnection]);
                EXPECT_TRUE(bFinite) << "graph " << uGraph << " search " << uSearch;
            }
            const SearchResult xReference =
                LinearReference(usStart, 256, TableHeuristic, TableCost, RecordingGoal, NoFilter, POP_LIMIT);
            uRunOn += xReference.bStopped ? 1 : 0;
        }
    }
    EXPECT_GT(uRunOn, 0u);
}

TEST_F(WaypointSearchTest, EqualFTakesTheFrontOfTheListWhereTheLastEntryMovedIn)
{
    // From 0, three connections of equal cost push 1, 2, 3 in that order. Taking 1 (the front) moves 3 into its slot,
    // so 3 comes before 2.
    Load({{{0, 0, 0}, {{1, 1.0f}, {2, 1.0f}, {3, 1.0f}}}, {{1, 0, 0}, {}}, {{2, 0, 0}, {}}, {{3, 0, 0}, {}}});
    s_xHeuristics.assign(4, 0.0f);
    s_xCosts = {{1.0f, 1.0f, 1.0f}, {}, {}, {}};
    s_usGoal = TEVRA_AI_NAVIGATION_NO_WAYPOINT;
    EXPECT_EQ(OurSearch(0, 8, TableHeuristic, TableCost, RecordingGoal, NoFilter).xPopped,
              (std::vector<u16>{0, 1, 3, 2}));
}

TEST_F(WaypointSearchTest, ACheaperPathReopensAClosedWaypoint)
{
    // 0 -> 1 costs 10 and 1 looks cheap; 0 -> 2 -> 1 costs 2 but 2's heuristic overestimates, so 1 is closed first and
    // opened again when 2 finds the cheaper way; the goal 3 is then reached through it.
    Load({{{0, 0, 0}, {{1, 10.0f}, {2, 1.0f}}}, {{1, 0, 0}, {{3, 100.0f}}}, {{2, 0, 0}, {{1, 1.0f}}}, {{3, 0, 0}, {}}});
    s_xHeuristics = {0.0f, 0.0f, 20.0f, 0.0f};
    s_xCosts = {{10.0f, 1.0f}, {100.0f}, {1.0f}, {}};
    s_usGoal = 3;
    const SearchResult xResult = OurSearch(0, 8, TableHeuristic, TableCost, RecordingGoal, NoFilter);
    EXPECT_EQ(xResult.xPopped, (std::vector<u16>{0, 1, 2, 1, 3}));
    EXPECT_EQ(xResult.xRoute, (std::vector<u16>{0, 2, 1, 3}));
}

TEST_F(WaypointSearchTest, AnEqualCostKeepsTheEarlierParent)
{
    // 3 is reached from 1 and from 2 at the same cost: the first to reach it (1) stays its parent.
    Load({{{0, 0, 0}, {{1, 1.0f}, {2, 1.0f}}}, {{1, 0, 0}, {{3, 2.0f}}}, {{2, 0, 0}, {{3, 2.0f}}}, {{3, 0, 0}, {}}});
    s_xHeuristics.assign(4, 0.0f);
    s_xCosts = {{1.0f, 1.0f}, {2.0f}, {2.0f}, {}};
    s_usGoal = 3;
    EXPECT_EQ(OurSearch(0, 8, TableHeuristic, TableCost, RecordingGoal, NoFilter).xRoute, (std::vector<u16>{0, 1, 3}));
}

TEST_F(WaypointSearchTest, DifferentGroupsAnswerNoRouteWithoutSearching)
{
    // 2 is joined to nothing: a group of its own.
    Load({{{0, 0, 0}, {{1, 1.0f}}}, {{1, 0, 0}, {{0, 1.0f}}}, {{5, 0, 0}, {}}});
    s_xHeuristics.assign(3, 0.0f);
    s_xCosts = {{1.0f}, {1.0f}, {}};
    s_usGoal = 2;
    ResetRecording();
    u16 ausRoute[8];
    s32 iLength = -1;
    Navigation().SearchToWaypointWithCallbacks(ausRoute, &iLength, 8, 0, 2, 0, TableHeuristic, TableCost, RecordingGoal,
                                               NoFilter);
    EXPECT_EQ(iLength, 0);
    EXPECT_EQ(s_uHeuristicCalls, 0u);
    EXPECT_TRUE(s_xPopped.empty());

    // The preset too, and in the same group it finds the route.
    iLength = -1;
    Navigation().SearchToWaypoint(ausRoute, &iLength, 8, 0, 2, 0);
    EXPECT_EQ(iLength, 0);
    Navigation().SearchToWaypoint(ausRoute, &iLength, 8, 0, 1, 0);
    ASSERT_EQ(iLength, 2);
    EXPECT_EQ(ausRoute[1], 1);
}

TEST_F(WaypointSearchTest, ARouteMustBeShorterThanItsBuffer)
{
    // A chain of four waypoints: a route of 4 needs a buffer of 5.
    Load({{{0, 0, 0}, {{1, 1.0f}}}, {{1, 0, 0}, {{2, 1.0f}}}, {{2, 0, 0}, {{3, 1.0f}}}, {{3, 0, 0}, {}}});
    struct Case
    {
        s32 iCapacity;
        s32 iLength;
    };
    for (const Case& rxCase : {Case{3, 0}, Case{4, 0}, Case{5, 4}, Case{32, 4}})
    {
        DebugOutputCapture xOutput;
        std::vector<u16> xRoute(static_cast<size_t>(rxCase.iCapacity), 0xEEEE);
        s32 iLength = -1;
        Navigation().SearchToWaypoint(xRoute.data(), &iLength, rxCase.iCapacity, 0, 3, 0);
        EXPECT_EQ(iLength, rxCase.iLength) << "capacity " << rxCase.iCapacity;
        if (rxCase.iLength == 0)
            EXPECT_EQ(xRoute, std::vector<u16>(static_cast<size_t>(rxCase.iCapacity), 0xEEEE));
        else
            EXPECT_EQ(std::vector<u16>(xRoute.begin(), xRoute.begin() + 4), (std::vector<u16>{0, 1, 2, 3}));
    }
}

TEST_F(WaypointSearchTest, ATooLongRouteIsReportedOnceALevelWithoutADialog)
{
    Load({{{0, 0, 0}, {{1, 1.0f}}}, {{1, 0, 0}, {{2, 1.0f}}}, {{2, 0, 0}, {}}});
    AssertCapture xAsserts;
    DebugOutputCapture xOutput;
    u16 ausRoute[3];
    s32 iLength = -1;
    Navigation().SearchToWaypoint(ausRoute, &iLength, 3, 0, 2, 0);
    Navigation().SearchToWaypoint(ausRoute, &iLength, 3, 0, 2, 0);
    EXPECT_EQ(iLength, 0);
    EXPECT_EQ(xAsserts.Count(), 0u);
    const std::string xText = xOutput.Text();
    const size_t uFirst = xText.find("route is too long");
    ASSERT_NE(uFirst, std::string::npos);
    EXPECT_EQ(xText.find("route is too long", uFirst + 1), std::string::npos);
}

TEST_F(WaypointSearchTest, AWaypointOutsideTheGraphIsReportedAndAnswersNoRoute)
{
    Load({{{0, 0, 0}, {{1, 1.0f}}}, {{2, 0, 0}, {}}});
    AssertCapture xAsserts;
    u16 ausRoute[4];
    s32 iLength = -1;
    Navigation().SearchToWaypoint(ausRoute, &iLength, 4, 2, 0, 0);
    EXPECT_EQ(iLength, 0);
    EXPECT_TRUE(xAsserts.HasMessage("invalid start waypoint"));

    xAsserts.Clear();
    iLength = -1;
    Navigation().SearchToWaypoint(ausRoute, &iLength, 4, 0, TEVRA_AI_NAVIGATION_NO_WAYPOINT, 0);
    EXPECT_EQ(iLength, 0);
    EXPECT_TRUE(xAsserts.HasMessage("invalid goal waypoint"));
    // The preset's heuristic, called after that refused goal, reads nothing outside the graph.
    s_usGoal = 1;
    Navigation().SearchWithCallbacks(ausRoute, &iLength, 4, 0, 0, System::HeuristicToWaypoint,
                                     System::WeightedConnectionCost, RecordingGoal, System::DefaultConnectionFilter);
    EXPECT_EQ(iLength, 2);
}

TEST_F(WaypointSearchTest, ALevelWithoutAGraphAnswersNoRouteQuietly)
{
    // No graph in the level's file, or one the reader refused: the level plays on, its searches find nothing.
    Navigation().Clear();
    AssertCapture xAsserts;
    u16 ausRoute[4];
    s32 iLength = -1;
    Navigation().SearchAwayFromPosition(ausRoute, &iLength, 4, 0, Tevra_Vector_3(0, 0, 0), 1.0f, 0);
    EXPECT_EQ(iLength, 0);
    iLength = -1;
    Navigation().SearchToWaypoint(ausRoute, &iLength, 4, TEVRA_AI_NAVIGATION_NO_WAYPOINT, 0, 0);
    EXPECT_EQ(iLength, 0);
    Navigation().StartIncrementalSearch(0, System::HeuristicToWaypoint);
    EXPECT_FALSE(Navigation().IsIncrementalSearchActive());
    EXPECT_EQ(xAsserts.Count(), 0u);
}

// A line of waypoints 2 apart along x.
std::vector<WaypointSpec> Line(u32 uCount)
{
    std::vector<WaypointSpec> xWaypoints(uCount);
    for (u32 u = 0; u < uCount; ++u)
    {
        xWaypoints[u].xPosition = Tevra_Vector_3(static_cast<f32>(u) * 2.0f, 0.0f, 0.0f);
        if (u > 0)
            xWaypoints[u].xConnections.push_back({static_cast<u16>(u - 1), 2.0f});
        if (u + 1 < uCount)
            xWaypoints[u].xConnections.push_back({static_cast<u16>(u + 1), 2.0f});
    }
    return xWaypoints;
}

TEST_F(WaypointSearchTest, PositionPresetsStopAtTheRadius)
{
    Load(Line(6)); // x = 0, 2, 4, 6, 8, 10
    u16 ausRoute[16];
    s32 iLength = -1;
    // Already farther than the radius: the start alone.
    Navigation().SearchAwayFromPosition(ausRoute, &iLength, 16, 5, Tevra_Vector_3(0, 0, 0), 3.0f, 0);
    ASSERT_EQ(iLength, 1);
    EXPECT_EQ(ausRoute[0], 5);
    // From inside: the first waypoint strictly beyond 4 (6 is), not the one on the rim (4).
    Navigation().SearchAwayFromPosition(ausRoute, &iLength, 16, 0, Tevra_Vector_3(0, 0, 0), 4.0f, 0);
    ASSERT_EQ(iLength, 4);
    EXPECT_EQ(ausRoute[3], 3);
    // Towards a position: the first waypoint strictly inside the radius.
    Navigation().SearchToPosition(ausRoute, &iLength, 16, 0, Tevra_Vector_3(10, 0, 0), 2.0f, 0);
    ASSERT_EQ(iLength, 6);
    EXPECT_EQ(ausRoute[5], 5);
    Navigation().SearchToPosition(ausRoute, &iLength, 16, 0, Tevra_Vector_3(10, 0, 0), 2.5f, 0);
    ASSERT_EQ(iLength, 5);
    EXPECT_EQ(ausRoute[4], 4);
}

TEST_F(WaypointSearchTest, TheWeightOfTheWaypointLeftIsWhatCosts)
{
    // Two ways from 0 to 3: through 1 (cost 2 + 2) or through 2 (cost 2.5 + 2.5).
    Load({{{0, 0, 0}, {{1, 2.0f}, {2, 2.5f}}}, {{2, 1, 0}, {{3, 2.0f}}}, {{2, -1, 0}, {{3, 2.5f}}}, {{4, 0, 0}, {}}});
    u16 ausRoute[8];
    s32 iLength = -1;
    Navigation().SearchToWaypoint(ausRoute, &iLength, 8, 0, 3, 0);
    ASSERT_EQ(iLength, 3);
    EXPECT_EQ(ausRoute[1], 1);

    // A weight on 1 makes leaving it dear (1 x 5): the route goes through 2.
    Navigation().AddWaypointWeight(1, 1);
    EXPECT_FLOAT_EQ(System::WeightedConnectionCost(1, 0), 7.0f);
    EXPECT_FLOAT_EQ(System::WeightedConnectionCost(0, 0),
                    2.0f); // entering 1 costs nothing extra
    Navigation().SearchToWaypoint(ausRoute, &iLength, 8, 0, 3, 0);
    ASSERT_EQ(iLength, 3);
    EXPECT_EQ(ausRoute[1], 2);
}

TEST_F(WaypointSearchTest, TheDefaultFilterRefusesClassesTheFilterWordLacks)
{
    constexpr u16 BLOCKED = Connection::FLAG_BLOCKED;
    constexpr u16 A = Connection::FLAG_CLASS_A; // bit 1
    constexpr u16 B = Connection::FLAG_CLASS_B; // bit 2
    constexpr u16 C = Connection::FLAG_CLASS_C; // bit 4
    struct Case
    {
        u16 usFlags;
        u32 uFilter;
        bool bRefused;
    };
    const Case axCases[] = {{0, 0, false},          {0, 7, false},       {BLOCKED, 7, true},
                            {BLOCKED | C, 7, true}, {C, 0, true},        {C, 4, false},
                            {C, 3, true},           {A, 4, true},        {A, 1, true},
                            {A, 5, false},          {B, 4, true},        {B, 2, true},
                            {B, 6, false},          {A | B, 5, true},    {A | B, 6, true},
                            {A | B, 7, false},      {1u << 3, 0, false}, {1u << 5 | 1u << 15, 0, false}};
    for (const Case& rxCase : axCases)
        EXPECT_EQ(System::DefaultConnectionFilter(rxCase.usFlags, rxCase.uFilter), rxCase.bRefused)
            << "flags " << rxCase.usFlags << " filter " << rxCase.uFilter;
}

TEST_F(WaypointSearchTest, ABlockedConnectionSendsTheRouteRound)
{
    // 0 -> 1 -> 3 is short, 0 -> 2 -> 3 long; blocking 0's first connection (a shut door) takes the long way, and a
    // restricted class is used only with the filter word that allows it.
    Load({{{0, 0, 0}, {{1, 1.0f}, {2, 5.0f}}},
          {{1, 0, 0}, {{3, 1.0f, Connection::FLAG_CLASS_C}}},
          {{2, 0, 0}, {{3, 5.0f}}},
          {{2, 0, 0}, {}}});
    u16 ausRoute[8];
    s32 iLength = -1;
    Navigation().SearchToWaypoint(ausRoute, &iLength, 8, 0, 3, 4);
    ASSERT_EQ(iLength, 3);
    EXPECT_EQ(ausRoute[1], 1);
    Navigation().SearchToWaypoint(ausRoute, &iLength, 8, 0, 3, 0);
    ASSERT_EQ(iLength, 3);
    EXPECT_EQ(ausRoute[1], 2);
    Navigation().SetConnectionBlocked(Tevra_AI_Navigation_ConnectionIndex{0, 0}, true);
    Navigation().SearchToWaypoint(ausRoute, &iLength, 8, 0, 3, 4);
    ASSERT_EQ(iLength, 3);
    EXPECT_EQ(ausRoute[1], 2);
}

TEST_F(WaypointSearchTest, ManyMorePushesThanSlotsStillFindTheRoute)
{
    // 0 leads to 30 waypoints a, each of which leads to all of 30 waypoints t, each more cheaply than the a before
    // it; the t look dear (heuristic 1000 and more), so each is pushed 30 times before any is taken: 900 pushes, far
    // more than the list's room (nine per waypoint for 62 waypoints). Superseded entries make room, and as none of
    // them could come before the goal, the pops and the route are the plain list's.
    constexpr u32 K = 30, M = 30;
    const u16 usGoal = static_cast<u16>(1 + K + M);
    std::vector<WaypointSpec> xWaypoints(1 + K + M + 1);
    s_xHeuristics.assign(xWaypoints.size(), 0.0f);
    s_xCosts.assign(xWaypoints.size(), {});
    for (u32 uA = 1; uA <= K; ++uA)
    {
        xWaypoints[0].xConnections.push_back({static_cast<u16>(uA), static_cast<f32>(uA)});
        s_xCosts[0].push_back(static_cast<f32>(uA));
        for (u32 uT = 0; uT < M; ++uT)
        {
            const f32 fCost = 100.0f - 2.0f * static_cast<f32>(uA);
            xWaypoints[uA].xConnections.push_back({static_cast<u16>(1 + K + uT), fCost});
            s_xCosts[uA].push_back(fCost);
        }
    }
    for (u32 uT = 0; uT < M; ++uT)
    {
        const u16 usT = static_cast<u16>(1 + K + uT);
        s_xHeuristics[usT] = 1000.0f + static_cast<f32>(uT);
        xWaypoints[usT].xConnections.push_back({usGoal, static_cast<f32>(uT + 2)});
        s_xCosts[usT].push_back(static_cast<f32>(uT + 2));
    }
    Load(xWaypoints);
    s_usGoal = usGoal;
    const SearchResult xReference = LinearReference(0, 16, TableHeuristic, TableCost, RecordingGoal, NoFilter);
    const SearchResult xOurs = OurSearch(0, 16, TableHeuristic, TableCost, RecordingGoal, NoFilter);
    EXPECT_EQ(xOurs.xRoute, (std::vector<u16>{0, static_cast<u16>(K), static_cast<u16>(1 + K), usGoal}));
    EXPECT_EQ(xOurs.xRoute, xReference.xRoute);
    EXPECT_EQ(xOurs.xPopped, xReference.xPopped);
}

TEST_F(WaypointSearchTest, TheIncrementalSearchTakesOneStepPerExpansion)
{
    std::mt19937 xRandom(77);
    const std::vector<WaypointSpec> xWaypoints = RandomGraph(xRandom, 120);
    Load(xWaypoints);
    for (u16 usGoal : {u16{17}, u16{90}, TEVRA_AI_NAVIGATION_NO_WAYPOINT})
    {
        s_usGoal = usGoal;
        const SearchResult xBlocking = OurSearch(3, 64, TableHeuristic, TableCost, RecordingGoal, NoFilter);

        ResetRecording();
        Navigation().StartIncrementalSearch(3, TableHeuristic);
        ASSERT_TRUE(Navigation().IsIncrementalSearchActive());
        std::vector<u16> xRoute(64, 0xEEEE);
        s32 iLength = -1;
        size_t uUnfinished = 0;
        while (!Navigation().StepIncrementalSearch(xRoute.data(), &iLength, 64, 0, TableHeuristic, TableCost,
                                                   RecordingGoal, NoFilter))
        {
            ++uUnfinished;
            EXPECT_EQ(s_xPopped.size(), uUnfinished);
            EXPECT_EQ(iLength, 0);
            ASSERT_LT(uUnfinished, 10000u);
        }
        EXPECT_FALSE(Navigation().IsIncrementalSearchActive());
        EXPECT_EQ(s_xPopped, xBlocking.xPopped);
        ASSERT_GE(iLength, 0);
        EXPECT_EQ(std::vector<u16>(xRoute.begin(), xRoute.begin() + iLength), xBlocking.xRoute);
        EXPECT_EQ(iLength > 0, usGoal != TEVRA_AI_NAVIGATION_NO_WAYPOINT && !xBlocking.xRoute.empty());
    }

    // A step with no search under way finishes at once, with no route.
    u16 ausRoute[4];
    s32 iLength = -1;
    EXPECT_TRUE(Navigation().StepIncrementalSearch(ausRoute, &iLength, 4, 0, TableHeuristic, TableCost, RecordingGoal,
                                                   NoFilter));
    EXPECT_EQ(iLength, 0);
}
} // namespace
