#include "Tevra_Branch/Independent/Ai/Tevra_AI_Navigation.h"

#include "Support/AssertCapture.h"
#include "Support/NavigationTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using Tevra_NavigationChunks::Graph;

Tevra_AI_Navigation_System& Navigation()
{
    return Tevra_AI_Navigation_System::GetCurrentHandler();
}

Tevra_NavigationChunks::Waypoint MakeWaypoint(f32 fX, f32 fY, f32 fZ, f32 fRadius)
{
    Tevra_NavigationChunks::Waypoint xWaypoint;
    xWaypoint.xPosition = Tevra_Vector_3(fX, fY, fZ);
    xWaypoint.fRadius = fRadius;
    return xWaypoint;
}

class NavigationSystemTest : public ::testing::Test
{
protected:
    NavigationGuard m_xGuard;
};
} // namespace

// The nearest waypoint is the one whose surface is nearest, not its centre: a small sphere near the point loses to
// a big one farther off. The tree's candidates (near the point, with connections) come first; with none the scan
// over all waypoints answers, connected or not, even for a point inside no sphere.
TEST_F(NavigationSystemTest, FindWaypointAtPositionTakesTheNearestSurface)
{
    Graph xGraph;
    xGraph.xWaypoints = {MakeWaypoint(0, 0, 0, 0.5f), MakeWaypoint(3, 0, 0, 2.5f), MakeWaypoint(20, 0, 0, 1.0f),
                         MakeWaypoint(40, 0, 0, 2.5f), MakeWaypoint(44, 0, 0, 1.0f)};
    // Waypoint 3 has no connections.
    xGraph.xConnections = {{0, 1, 0, -1}, {1, 0, 0, -1}, {2, 4, 0, -1}, {4, 2, 0, -1}};
    ASSERT_TRUE(LoadNavigation(xGraph));

    struct Case
    {
        Tevra_Vector_3 xPoint;
        u16 usExpected;
        bool bInside;
    };
    const Case axCases[] = {
        {{1.2f, 0, 0}, 1, true},       // 1.2 from 0's centre (0.7 outside), 1.8 from 1's (0.7 inside)
        {{0.2f, 0, 0}, 0, true},       // 0.3 inside 0, 0.3 outside 1
        {{-0.6f, 0, 0}, 0, false},     // just outside the small one, farther from the big one
        {{42.7f, 0, 0}, 4, false},     // 3's surface is nearer (0.2 against 0.3) but 3 has no connections
        {{25.0f, 0, 0}, 2, false},     // no box near the point: the scan
        {{42.0f, 0, 30.0f}, 3, false}, // no box near the point: the scan takes 3, unconnected but nearest
    };
    for (const Case& rxCase : axCases)
    {
        SCOPED_TRACE(testing::Message() << rxCase.xPoint.x << "," << rxCase.xPoint.z);
        EXPECT_EQ(Navigation().FindWaypointAtPosition(rxCase.xPoint), rxCase.usExpected);
        EXPECT_EQ(Navigation().IsPointInNearestWaypoint(rxCase.xPoint), rxCase.bInside);
    }
    // Containment is strict and refuses ids outside the graph.
    EXPECT_FALSE(Navigation().IsPointInWaypoint(Tevra_Vector_3(0.5f, 0, 0), 0));
    EXPECT_TRUE(Navigation().IsPointInWaypoint(Tevra_Vector_3(0.49f, 0, 0), 0));
    EXPECT_FALSE(Navigation().IsPointInWaypoint(Tevra_Vector_3(0, 0, 0), -1));
    EXPECT_FALSE(Navigation().IsPointInWaypoint(Tevra_Vector_3(0, 0, 0), 5));
}

// A door's notice: the same state twice marks the graph changed once; the frame's end moves the mark to last
// frame's. An index outside the graph (a door out of step with the level's graph) is reported once a level and
// changes nothing, without an assertion.
TEST_F(NavigationSystemTest, SetConnectionBlockedMarksTheGraphOncePerChange)
{
    ASSERT_TRUE(LoadNavigation(MakeNavigationGrid(3, 2)));
    Tevra_AI_Navigation_System& rxNavigation = Navigation();
    // The grid links 0-1, 0-3, 1-2, 1-4, ...: waypoint 1's list is 1>0, 1>2, 1>4.
    Tevra_AI_Navigation_ConnectionIndex xIndex;
    xIndex.m_usWaypointIndex = 1;
    xIndex.m_usConnectionIndex = 1;
    const Tevra_AI_Navigation_Connection& rxConnection = rxNavigation.GetWaypoint(1)->m_pxConnections[1];
    ASSERT_EQ(rxConnection.m_usTargetWaypoint, 2);

    rxNavigation.SetConnectionBlocked(xIndex, true);
    EXPECT_TRUE(rxConnection.m_usFlags & Tevra_AI_Navigation_Connection::FLAG_BLOCKED);
    EXPECT_TRUE(rxNavigation.HasGraphChanged());
    rxNavigation.EndFrame();
    EXPECT_FALSE(rxNavigation.HasGraphChanged());
    EXPECT_TRUE(rxNavigation.HasGraphChangedLastFrame());
    rxNavigation.SetConnectionBlocked(xIndex, true);
    EXPECT_FALSE(rxNavigation.HasGraphChanged());
    rxNavigation.EndFrame();
    EXPECT_FALSE(rxNavigation.HasGraphChangedLastFrame());
    rxNavigation.SetConnectionBlocked(Tevra_AI_Navigation_ConnectionIndex::FromWord(xIndex.ToWord()), false);
    EXPECT_FALSE(rxConnection.m_usFlags & Tevra_AI_Navigation_Connection::FLAG_BLOCKED);
    EXPECT_TRUE(rxNavigation.HasGraphChanged());
    rxNavigation.EndFrame();

    const DebugOutputCapture xOutput;
    for (u32 uWord : {0x00000006u, 0x00030001u, 0xFFFF0000u})
        rxNavigation.SetConnectionBlocked(Tevra_AI_Navigation_ConnectionIndex::FromWord(uWord), true);
    EXPECT_NE(xOutput.Text().find("out of range"), std::string::npos);
    EXPECT_EQ(xOutput.Text().find("out of range"), xOutput.Text().rfind("out of range"));
    EXPECT_FALSE(rxNavigation.HasGraphChanged());
    for (u16 u = 0; u < rxNavigation.GetNumberOfWaypoints(); ++u)
        for (u32 uConnection = 0; uConnection < rxNavigation.GetWaypoint(u)->m_ucNumConnections; ++uConnection)
            EXPECT_FALSE(rxNavigation.GetWaypoint(u)->m_pxConnections[uConnection].m_usFlags &
                         Tevra_AI_Navigation_Connection::FLAG_BLOCKED);
}

// Weights are capped at 255 and floored at 0 (each overrun reported once); a graph's weights start at 0, and
// without a graph there are none to change.
TEST_F(NavigationSystemTest, WaypointWeightsAreCapped)
{
    Tevra_AI_Navigation_System& rxNavigation = Navigation();
    rxNavigation.AddWaypointWeight(0, 10);
    EXPECT_EQ(rxNavigation.GetWaypointWeight(0), 0);
    ASSERT_TRUE(LoadNavigation(MakeNavigationGrid(2, 2)));
    EXPECT_EQ(rxNavigation.GetWaypointWeight(3), 0);
    AssertCapture xAsserts;
    rxNavigation.AddWaypointWeight(3, 200);
    EXPECT_EQ(xAsserts.Count(), 0u);
    rxNavigation.AddWaypointWeight(3, 200);
    EXPECT_EQ(rxNavigation.GetWaypointWeight(3), 255);
    EXPECT_TRUE(xAsserts.HasMessage("value overflow"));
    rxNavigation.RemoveWaypointWeight(3, 55);
    EXPECT_EQ(rxNavigation.GetWaypointWeight(3), 200);
    rxNavigation.RemoveWaypointWeight(3, 201);
    EXPECT_EQ(rxNavigation.GetWaypointWeight(3), 0);
    EXPECT_TRUE(xAsserts.HasMessage("value underflow"));
    EXPECT_EQ(rxNavigation.GetWaypointWeight(2), 0);
    // A level reset clears them with the graph.
    rxNavigation.AddWaypointWeight(2, 5);
    Tevra_AI_Navigation_System::Reset();
    EXPECT_EQ(rxNavigation.GetWaypointWeight(2), 0);
    EXPECT_EQ(rxNavigation.GetNumberOfWaypoints(), 0);
}

// Coverpoint queries: by the point's waypoint and type, the nearest to the target, excluded ones skipped, a
// qualified search wanting an attribute; the horizontal search over all coverpoints.
TEST_F(NavigationSystemTest, CoverpointQueries)
{
    Graph xGraph = MakeNavigationGrid(2, 1, 0.9f);
    auto fnCover = [&xGraph](f32 fX, f32 fZ, u16 usWaypoint, u8 ucType, u16 usFlags, u8 ucA) {
        Tevra_NavigationChunks::Coverpoint xCover;
        xCover.xPosition = Tevra_Vector_3(fX, 0, fZ);
        xCover.usWaypoint = usWaypoint;
        xCover.ucType = ucType;
        xCover.usFlags = usFlags;
        xCover.ucAttributeA = ucA;
        xGraph.xCoverpoints.push_back(xCover);
    };
    fnCover(0, 1, 0, 0, 0, 0);       // 0: near the target, no attribute
    fnCover(0, -1, 0, 0, 0, 2);      // 1: farther, qualified
    fnCover(0.5f, 3, 0, 0, 0x10, 2); // 2: nearest, excluded
    fnCover(2, 1, 1, 1, 0, 0);       // 3: waypoint 1's, type 1
    ASSERT_TRUE(LoadNavigation(xGraph));
    Tevra_AI_Navigation_System& rxNavigation = Navigation();
    const Tevra_Vector_3 xAtZero(0.1f, 0, 0);
    const Tevra_Vector_3 xTarget(0, 0, 5);

    EXPECT_EQ(rxNavigation.FindNearestCoverpoint(xAtZero, xTarget, 0, false), 0);
    EXPECT_EQ(rxNavigation.FindNearestCoverpoint(xAtZero, xTarget, 0, true), 1);
    EXPECT_EQ(rxNavigation.FindNearestCoverpoint(xAtZero, xTarget, 1, false), -1);
    EXPECT_EQ(rxNavigation.FindNearestCoverpoint(Tevra_Vector_3(2, 0, 0), xTarget, 1, false), 3);
    Tevra_Vector_3 xPosition;
    ASSERT_TRUE(rxNavigation.GetNearestCoverpointPosition(xAtZero, xTarget, &xPosition, 0));
    EXPECT_EQ(xPosition.z, 1.0f);
    EXPECT_EQ(rxNavigation.GetNumCoverpoints(0, 0), 3);
    EXPECT_EQ(rxNavigation.GetNumCoverpoints(1, 0), 0);
    const u16* pusList = nullptr;
    u16 usCount = 0;
    ASSERT_TRUE(rxNavigation.GetCoverpointsForPosition(Tevra_Vector_3(2, 0, 0), 1, &pusList, &usCount));
    EXPECT_EQ(usCount, 1);
    EXPECT_EQ(pusList[0], 3);
    EXPECT_FALSE(rxNavigation.GetCoverpointsForPosition(Tevra_Vector_3(2, 0, 0), 0, &pusList, &usCount));
    EXPECT_EQ(rxNavigation.FindNearestCoverpointHorizontal(Tevra_Vector_3(1.9f, -5, 1.2f)), 3);
}
