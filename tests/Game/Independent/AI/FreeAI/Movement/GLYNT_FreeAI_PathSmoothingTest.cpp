// Path smoothing: the straight walk through the chain of waypoint spheres and the smoothing step over a route.

#include "Game/Independent/AI/FreeAI/Movement/GLYNT_FreeAI_PathSmoothing.h"
#include "Support/AssertCapture.h"
#include "Support/WaypointGraphBuilder.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
namespace Smoothing = GLYNT_FreeAI_PathSmoothing;

Tevra_Vector_3 X(f32 fX)
{
    return {fX, 0.0f, 0.0f};
}

// Ten waypoints along x, 1 apart with radius 1.5, each connected both ways to the next; waypoint flags as given.
void BuildCorridor(WaypointGraphBuilder& rxGraph, const std::vector<u16>& rxFlagged = {})
{
    for (u16 i = 0; i < 10; ++i)
    {
        const bool bFlagged = std::find(rxFlagged.begin(), rxFlagged.end(), i) != rxFlagged.end();
        rxGraph.AddWaypoint(X(i), 1.5f, bFlagged ? 1 : 0);
    }
    for (u16 i = 0; i + 1 < 10; ++i)
        rxGraph.ConnectBoth(i, static_cast<u16>(i + 1));
    rxGraph.Install();
}

std::vector<u16> Route(u16 usFirst, u16 usLast)
{
    std::vector<u16> xRoute;
    for (u16 i = usFirst; i <= usLast; ++i)
        xRoute.push_back(i);
    return xRoute;
}

struct Step
{
    Tevra_Vector_3 xPoint{-1.0f, -1.0f, -1.0f};
    s32 iIndex = 0;
    bool bReached = false;
};

Step Smooth(const std::vector<u16>& rxRoute, s32 iIndex, const Tevra_Vector_3& xFrom, const Tevra_Vector_3& xTo)
{
    Step xStep;
    xStep.iIndex = iIndex;
    Smoothing::SmoothRoute(rxRoute.data(), static_cast<s32>(rxRoute.size()), xFrom, xTo, &xStep.xPoint, &xStep.iIndex,
                           &xStep.bReached);
    return xStep;
}

// A destination off the graph: never walkable.
const Tevra_Vector_3 OFF_GRAPH{0.0f, 0.0f, 50.0f};

TEST(PathSmoothing, OneWaypointRouteAlwaysGivesTheDestination)
{
    WaypointGraphBuilder xGraph;
    BuildCorridor(xGraph);
    const Step xStep = Smooth({4}, 0, X(4), OFF_GRAPH);
    EXPECT_TRUE(xStep.bReached);
    EXPECT_EQ(xStep.iIndex, 0);
    EXPECT_EQ(xStep.xPoint.z, OFF_GRAPH.z);
}

TEST(PathSmoothing, OnlyTheNextSevenWaypointsAreTried)
{
    WaypointGraphBuilder xGraph;
    BuildCorridor(xGraph);
    const std::vector<u16> xRoute = Route(0, 8);
    struct Case
    {
        s32 iFrom;
        s32 iExpected;
    };
    // Every waypoint of the corridor is walkable from anywhere on it: the window decides.
    for (const Case& rxCase : {Case{0, 6}, Case{1, 7}, Case{2, 8}, Case{5, 8}})
    {
        SCOPED_TRACE(rxCase.iFrom);
        const Step xStep = Smooth(xRoute, rxCase.iFrom, X(static_cast<f32>(rxCase.iFrom)), OFF_GRAPH);
        EXPECT_FALSE(xStep.bReached);
        EXPECT_EQ(xStep.iIndex, rxCase.iExpected);
        EXPECT_EQ(xStep.xPoint.x, static_cast<f32>(rxCase.iExpected));
    }
}

TEST(PathSmoothing, FlaggedWaypointsAreNeverTargetsButMayBeWalkedThrough)
{
    WaypointGraphBuilder xGraph;
    BuildCorridor(xGraph, {2, 5});
    const Step xStep = Smooth(Route(0, 5), 0, X(0), OFF_GRAPH);
    EXPECT_EQ(xStep.iIndex, 4);
    EXPECT_EQ(xStep.xPoint.x, 4.0f);
}

TEST(PathSmoothing, DestinationWalkableFromTheFirstWaypointEndsTheRoute)
{
    WaypointGraphBuilder xGraph;
    BuildCorridor(xGraph);
    // From the third route waypoint on, the walk to the destination still starts in the route's first one.
    for (const s32 iIndex : {0, 2})
    {
        const Step xStep = Smooth(Route(0, 5), iIndex, X(0.2f), X(3.3f));
        EXPECT_TRUE(xStep.bReached);
        EXPECT_EQ(xStep.iIndex, 6);
        EXPECT_EQ(xStep.xPoint.x, 3.3f);
    }
}

TEST(PathSmoothing, NothingChangesWhenNoTestHolds)
{
    WaypointGraphBuilder xGraph;
    BuildCorridor(xGraph);
    // Off the corridor the NPC cannot walk straight to anything.
    const Step xStep = Smooth(Route(0, 5), 1, OFF_GRAPH, OFF_GRAPH + Tevra_Vector_3(0.0f, 0.0f, 1.0f));
    EXPECT_FALSE(xStep.bReached);
    EXPECT_EQ(xStep.iIndex, 1);
    EXPECT_EQ(xStep.xPoint.x, -1.0f);
}

TEST(PathSmoothing, BadArgumentsAreReportedAndChangeNothing)
{
    WaypointGraphBuilder xGraph;
    BuildCorridor(xGraph);
    const std::vector<u16> xRoute = Route(0, 3);
    AssertCapture xAsserts;
    EXPECT_EQ(Smooth(xRoute, 4, X(0), X(1)).iIndex, 4);
    EXPECT_EQ(Smooth(xRoute, -1, X(0), X(1)).iIndex, -1);
    EXPECT_TRUE(xAsserts.HasMessage("Passing in invalid waypoint into path smoother"));
    Step xStep;
    Smoothing::SmoothRoute(nullptr, 4, X(0), X(1), &xStep.xPoint, &xStep.iIndex, &xStep.bReached);
    EXPECT_TRUE(xAsserts.HasMessage("No waypoints passed to Path Smoothing"));
    Smoothing::SmoothRoute(xRoute.data(), 0, X(0), X(1), &xStep.xPoint, &xStep.iIndex, &xStep.bReached);
    EXPECT_TRUE(xAsserts.HasMessage("Invalid number of waypoints passed to Path Smoothing"));
    EXPECT_EQ(xStep.iIndex, 0);
    EXPECT_EQ(xStep.xPoint.x, -1.0f);
}

// ---- The straight walk ------------------------------------------------------------------------------------------

TEST(PathSmoothingStraightWalk, TheNextSphereMustHoldTheExitPointInItsInnerDisc)
{
    struct Case
    {
        f32 fGap;
        bool bWalkable;
    };
    // Two spheres of radius 2: the line leaves the first at x = 2, which lies in the second's inner disc (radius
    // 1.5) only while the second's centre is nearer than 3.5. A third sphere takes the walk on past the second.
    for (const Case& rxCase : {Case{3.4f, true}, Case{3.6f, false}})
    {
        SCOPED_TRACE(rxCase.fGap);
        WaypointGraphBuilder xGraph;
        xGraph.AddWaypoint(X(0), 2.0f);
        xGraph.AddWaypoint(X(rxCase.fGap), 2.0f);
        xGraph.AddWaypoint(X(rxCase.fGap + 2.0f), 2.0f);
        xGraph.ConnectBoth(0, 1);
        xGraph.ConnectBoth(1, 2);
        xGraph.Install();
        EXPECT_EQ(Smoothing::StraightWalk(X(0), X(rxCase.fGap), 0), rxCase.bWalkable);
    }
}

// A line that ends inside the sphere it is in is walkable whatever lies beyond that sphere's rim: a destination in a
// dead end's waypoint (or that waypoint's centre) is reached straight, and a route into it ends at once. A point past
// the rim is still refused.
TEST(PathSmoothingStraightWalk, AnEndInsideTheLastSphereNeedsNothingBeyondIt)
{
    // 0 (radius 2) and a dead end 1 (radius 2) 3 m on; nothing lies past 1.
    WaypointGraphBuilder xGraph;
    xGraph.AddWaypoint(X(0), 2.0f);
    xGraph.AddWaypoint(X(3), 2.0f);
    xGraph.ConnectBoth(0, 1);
    xGraph.Install();
    struct Case
    {
        const char* pcName;
        Tevra_Vector_3 xTo;
        s32 iStart;
        bool bWalkable;
    };
    for (const Case& rxCase : {
             Case{"inside the dead end, past its centre", X(4.0f), 0, true},
             Case{"the dead end's centre", X(3.0f), 0, true},
             Case{"inside the start, towards its open side", X(-1.5f), 0, true},
             Case{"past the dead end's rim", X(5.5f), 0, false},
         })
    {
        SCOPED_TRACE(rxCase.pcName);
        EXPECT_EQ(Smoothing::StraightWalk(X(0), rxCase.xTo, rxCase.iStart), rxCase.bWalkable);
    }
    const Step xStep = Smooth({0, 1}, 0, X(0.5f), X(4.0f));
    EXPECT_TRUE(xStep.bReached);
    EXPECT_EQ(xStep.iIndex, 2);
    EXPECT_EQ(xStep.xPoint.x, 4.0f);
}

TEST(PathSmoothingStraightWalk, FailsAtOnceWhenTheStartLiesBehindAndTheLineMissesIt)
{
    WaypointGraphBuilder xGraph;
    BuildCorridor(xGraph);
    struct Case
    {
        const char* pcName;
        Tevra_Vector_3 xFrom;
        Tevra_Vector_3 xTo;
        s32 iStart;
        bool bWalkable;
    };
    for (const Case& rxCase : {
             Case{"start behind, from outside it", X(3), X(8), 0, false},
             Case{"start behind, from inside it", X(1.2f), X(8), 0, true},
             Case{"start ahead, from outside it", X(-1.2f), X(8), 0, true},
             Case{"line passes the start by", {0.0f, 0.0f, -3.0f}, {9.0f, 0.0f, -3.0f}, 0, false},
             Case{"start outside the graph", X(0), X(5), 10, false},
             Case{"no start", X(0), X(5), -1, false},
         })
    {
        SCOPED_TRACE(rxCase.pcName);
        EXPECT_EQ(Smoothing::StraightWalk(rxCase.xFrom, rxCase.xTo, rxCase.iStart), rxCase.bWalkable);
    }
}

TEST(PathSmoothingStraightWalk, NextWaypointMayBeANeighboursNeighbourButNeverTheCurrentOne)
{
    // 0 - 1 - 2 in a row with 2 not connected to 0; a point in 2's inner disc but not in 1's.
    WaypointGraphBuilder xGraph;
    xGraph.AddWaypoint(X(0), 2.0f);
    xGraph.AddWaypoint(X(2), 1.0f);
    xGraph.AddWaypoint(X(4), 2.0f);
    xGraph.ConnectBoth(0, 1);
    xGraph.ConnectBoth(1, 2);
    xGraph.Install();
    s32 iNext = -1;
    bool bFound = false;
    Smoothing::FindNextContainingWaypoint(X(3.2f), 0, &iNext, &bFound);
    EXPECT_TRUE(bFound);
    EXPECT_EQ(iNext, 2);
    // From 2, the point 0.1 off 0's centre is in 0's inner disc, reached through 1; 2 itself never answers.
    Smoothing::FindNextContainingWaypoint(X(0.1f), 2, &iNext, &bFound);
    EXPECT_TRUE(bFound);
    EXPECT_EQ(iNext, 0);
    iNext = -1;
    Smoothing::FindNextContainingWaypoint(X(4.0f), 0, &iNext, &bFound);
    EXPECT_TRUE(bFound);
    EXPECT_EQ(iNext, 2);
    Smoothing::FindNextContainingWaypoint(X(4.0f), 2, &iNext, &bFound);
    EXPECT_FALSE(bFound);
}

TEST(PathSmoothingQueries, InnerDiscsLevelsAndSmoothability)
{
    WaypointGraphBuilder xGraph;
    xGraph.AddWaypoint(X(0), 0.4f);                   // 0: smaller than the margin
    xGraph.AddWaypoint({2.0f, 0.5f, 0.0f}, 1.0f);     // 1: 0.5 lower
    xGraph.AddWaypoint({4.0f, -0.1f, 0.0f}, 1.0f, 1); // 2: flagged, 0.6 above 1
    xGraph.ConnectBoth(0, 1);
    xGraph.Connect(1, 2);
    xGraph.Install();
    EXPECT_FALSE(Smoothing::IsInsideInnerDisc(X(0), 0));
    EXPECT_TRUE(Smoothing::IsInsideInnerDisc({2.0f, 0.5f, 0.45f}, 1));
    EXPECT_FALSE(Smoothing::IsInsideInnerDisc({2.0f, 0.5f, 0.5f}, 1));
    EXPECT_FALSE(Smoothing::IsInsideInnerDisc(X(0), -1));
    EXPECT_FALSE(Smoothing::IsInsideInnerDisc(X(0), 3));
    EXPECT_TRUE(Smoothing::AreConnectedOnSameLevel(0, 1));
    EXPECT_FALSE(Smoothing::AreConnectedOnSameLevel(1, 2)); // 0.6 apart in height
    EXPECT_FALSE(Smoothing::AreConnectedOnSameLevel(2, 1)); // no connection that way
    EXPECT_FALSE(Smoothing::AreConnectedOnSameLevel(0, 7));
    EXPECT_TRUE(Smoothing::IsSmoothable(1));
    EXPECT_FALSE(Smoothing::IsSmoothable(2));
    EXPECT_FALSE(Smoothing::IsSmoothable(3));
}
} // namespace
