// Go-tos over real routes: the engine search and the game's navigation layer find them, the walk follows them.
// Standard routes walked end to end, covert routes round a threat and inside the home area, flanking routes at
// least twice the direct one, routes away from a point.

#include "FreeAITestSupport.h"

#include "Game/Independent/AI/FreeAI/Movement/GLYNT_FreeAI_MovementHelpers.h"
#include "Game/Independent/AI/FreeAI/Navigation/GLYNT_FreeAI_Navigation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace FreeAITestSupport;
using namespace GLYNT_FreeAI_MovementHelpers;

namespace
{
GLYNT_FreeAI_GoToData RouteRequest(const Tevra_Vector_3& xDestination, s32 eKind, s32 eUrgency = 3)
{
    GLYNT_FreeAI_GoToData xRequest;
    xRequest.Initialise(xDestination, eUrgency, nullptr, nullptr);
    xRequest.m_eRouteKind = eKind;
    return xRequest;
}

// The route's waypoints after the start (a walk that starts well inside the start waypoint heads straight for the
// second and writes it over the first).
std::vector<u16> RouteAfterStart(const GLYNT_FreeAI_GoToData& rxGoTo)
{
    if (rxGoTo.m_iRouteLength < 1)
        return {};
    return std::vector<u16>(rxGoTo.m_ausRoute + 1, rxGoTo.m_ausRoute + rxGoTo.m_iRouteLength);
}
} // namespace

// With the layer made for the level's graph, as a game level has it.
class FreeAIRouteTest : public FreeAIMovementTest
{
protected:
    void TearDown() override
    {
        GLYNT_AI_Navigation::Shutdown();
        FreeAIMovementTest::TearDown();
    }
    void MakeLayer() { ASSERT_NE(GLYNT_AI_Navigation::Recreate(), nullptr); }
};

// A corridor of waypoints walked end to end: each waypoint in turn becomes the cached one, the NPC arrives at the
// destination pulled into the last waypoint, and the go-to ends.
TEST_F(FreeAIRouteTest, AStandardRouteIsWalkedToItsEnd)
{
    BuildCorridor(6, 3.0f, 2.0f); // waypoints at x = 0, 3, ..., 15
    TestNPC& rxNPC = AddNPC(Tevra_Vector_3(0.0f, 0.0f, 0.0f));
    ASSERT_TRUE(rxNPC.Movement().GoTo(RouteRequest(Tevra_Vector_3(15.0f, 0.0f, 0.0f), GLYNT_FREEAI_ROUTE_STANDARD)));
    EXPECT_EQ(RouteAfterStart(rxNPC.GoTo()), (std::vector<u16>{1, 2, 3, 4, 5}));
    std::vector<s32> xCached;
    const f32 fSeconds = RunUntil(
        [&]
        {
            const s32 iCached = rxNPC.Movement().GetLastValidWaypoint();
            if (xCached.empty() || xCached.back() != iCached)
                xCached.push_back(iCached);
            return !rxNPC.FreeAI().IsGoToUnderWay();
        },
        15.0f);
    ASSERT_GT(fSeconds, 0.0f) << "the NPC did not arrive";
    EXPECT_NEAR(rxNPC.Position().x, 15.0f, 0.3f);
    EXPECT_EQ(xCached.back(), 5);
    EXPECT_TRUE(std::is_sorted(xCached.begin(), xCached.end())) << "the cache follows the NPC along the corridor";
}

// A point reached within one frame's step marks the pass, and the next frame moves on to the following point.
TEST_F(FreeAIRouteTest, APointReachedWithinAStepAdvancesTheRouteNextFrame)
{
    BuildCorridor(4, 3.0f, 2.0f);
    TestNPC& rxNPC = AddNPC(Tevra_Vector_3(0.0f, 0.0f, 0.0f));
    GLYNT_FreeAI_GoToData xRequest = RouteRequest(Tevra_Vector_3(9.0f, 0.0f, 0.0f), GLYNT_FREEAI_ROUTE_STANDARD);
    xRequest.ClearFlags(GLYNT_FreeAI_GoToData::FLAG_STRAIGHT_ON); // walk from centre to centre, no smoothing
    ASSERT_TRUE(rxNPC.Movement().GoTo(xRequest));
    GLYNT_FreeAI_GoToData& rxGoTo = rxNPC.GoTo();
    bool bSawPass = false;
    for (u32 uFrame = 0; uFrame < 300 && !bSawPass; ++uFrame)
    {
        const Tevra_Vector_3 xPoint = rxGoTo.m_xNextPoint;
        const s32 iIndex = rxGoTo.m_iRouteIndex;
        Frame();
        if (!rxGoTo.HasExecFlags(GLYNT_FreeAI_GoToData::EXEC_PASSED_POINT))
            continue;
        bSawPass = true;
        // Marked this frame; the route moves on in the next.
        EXPECT_EQ(rxGoTo.m_xNextPoint, xPoint);
        EXPECT_EQ(rxGoTo.m_iRouteIndex, iIndex);
        Frame();
        EXPECT_NE(rxGoTo.m_xNextPoint, xPoint);
        EXPECT_GE(rxGoTo.m_iRouteIndex, iIndex);
    }
    EXPECT_TRUE(bSawPass);
}

// The covert route's threat covers as far as the threat stands, 50 at least and 100 at most. With the threat
// 30 away the short way passes 33 to 40 from it: inside an area of 50 it costs three times as much and the NPC
// takes the long way; an area of only 30 would have left the short way free.
TEST_F(FreeAIRouteTest, ACovertThreatThirtyAwayCoversFifty)
{
    BuildGraph({{Tevra_Vector_3(30.0f, 0.0f, 0.0f), 2.0f},   // 0 start, 30 from the threat
                {Tevra_Vector_3(30.0f, 0.0f, 13.0f), 2.0f},  // 1 short way, 32.8 from it
                {Tevra_Vector_3(30.0f, 0.0f, 27.0f), 2.0f},  // 2 short way, 40.2
                {Tevra_Vector_3(30.0f, 0.0f, 40.0f), 2.0f},  // 3 goal, 50
                {Tevra_Vector_3(50.0f, 0.0f, 0.0f), 2.0f},   // 4 long way, 50
                {Tevra_Vector_3(50.0f, 0.0f, 40.0f), 2.0f}}, // 5 long way, 64
               {{0, 1}, {1, 2}, {2, 3}, {0, 4}, {4, 5}, {5, 3}});
    MakeLayer();
    TestNPC& rxNPC = AddNPC(Tevra_Vector_3(30.0f, 0.0f, 0.0f));
    rxNPC.FreeAI().SetHomePosition(rxNPC.Position());
    rxNPC.FreeAI().SetHomeRadiusSquared(100.0f * 100.0f);
    GLYNT_FreeAI_GoToData xRequest = RouteRequest(Tevra_Vector_3(30.0f, 0.0f, 40.0f), GLYNT_FREEAI_ROUTE_STANDARD);
    ASSERT_TRUE(rxNPC.Movement().GoTo(xRequest));
    EXPECT_EQ(RouteAfterStart(rxNPC.GoTo()), (std::vector<u16>{1, 2, 3})) << "the short way, without a threat";

    xRequest.m_eRouteKind = GLYNT_FREEAI_ROUTE_COVERT;
    xRequest.m_xFaceTargetPosition = Tevra_Vector_3(0.0f, 0.0f, 0.0f);
    ASSERT_TRUE(rxNPC.Movement().GoTo(xRequest));
    EXPECT_EQ(RouteAfterStart(rxNPC.GoTo()), (std::vector<u16>{4, 5, 3}));
    EXPECT_FALSE(rxNPC.GoTo().HasFlags(GLYNT_FreeAI_GoToData::FLAG_STRAIGHT_ON));
    EXPECT_EQ(GLYNT_AI_Navigation::FindThreat(GLYNT_AI_Navigation::FIRST_THREAT_ID), nullptr)
        << "the route's threat goes with the search";

    for (const auto& [fDistance, fRadius] :
         {std::pair{30.0f, 50.0f}, {50.0f, 50.0f}, {75.0f, 75.0f}, {100.0f, 100.0f}, {400.0f, 100.0f}})
        EXPECT_EQ(GLYNT_FreeAI_MovementSystem::GetCovertAreaRadius(fDistance), fRadius) << fDistance;
}

// A covert route must stay inside the home area: a route that leaves it fails though it exists.
TEST_F(FreeAIRouteTest, ACovertRouteLeavingHomeFails)
{
    BuildCorridor(6, 10.0f, 3.0f); // x = 0 .. 50
    MakeLayer();
    TestNPC& rxNPC = AddNPC(Tevra_Vector_3(0.0f, 0.0f, 0.0f));
    GLYNT_FreeAI_GoToData xRequest = RouteRequest(Tevra_Vector_3(50.0f, 0.0f, 0.0f), GLYNT_FREEAI_ROUTE_COVERT);
    xRequest.m_xFaceTargetPosition = Tevra_Vector_3(25.0f, 0.0f, 30.0f);
    rxNPC.FreeAI().SetHomePosition(Tevra_Vector_3(0.0f, 0.0f, 0.0f));
    rxNPC.FreeAI().SetHomeRadiusSquared(45.0f * 45.0f); // waypoint 5 lies outside
    EXPECT_FALSE(rxNPC.Movement().GoTo(xRequest));
    EXPECT_FALSE(rxNPC.FreeAI().IsGoToUnderWay());
    rxNPC.FreeAI().SetHomeRadiusSquared(55.0f * 55.0f);
    EXPECT_TRUE(rxNPC.Movement().GoTo(xRequest));
    EXPECT_EQ(rxNPC.GoTo().m_iRouteLength, 6);
}

// A flanking request whose direct route has 5 waypoints needs a route of 10 or more within four searches: a
// 7-waypoint detour is not enough, a 10-waypoint one is; without it the request fails.
TEST_F(FreeAIRouteTest, AFlankOnADirectRouteOfFiveNeedsTen)
{
    const auto Build = [](bool bLongWay)
    {
        std::vector<WaypointSpec> xWaypoints;
        std::vector<LinkSpec> xLinks;
        // The direct way: 0 (start), 1, 2, 3, 4 (goal) along x.
        for (u16 u = 0; u < 5; ++u)
            xWaypoints.push_back({Tevra_Vector_3(u * 5.0f, 0.0f, 0.0f), 1.5f});
        for (u16 u = 1; u < 5; ++u)
            xLinks.push_back({static_cast<u16>(u - 1), u});
        const auto Chain = [&](u16 usCount, f32 fZ)
        {
            u16 usPrevious = 0;
            for (u16 u = 0; u < usCount; ++u)
            {
                const u16 usIndex = static_cast<u16>(xWaypoints.size());
                xWaypoints.push_back({Tevra_Vector_3(20.0f * (u + 1) / (usCount + 1), 0.0f, fZ), 1.5f});
                xLinks.push_back({usPrevious, usIndex});
                usPrevious = usIndex;
            }
            xLinks.push_back({usPrevious, 4});
        };
        Chain(5, 5.0f); // 7 waypoints with start and goal
        if (bLongWay)
            Chain(8, -8.0f); // 10 waypoints
        FreeAIMovementTest::BuildGraph(xWaypoints, xLinks);
    };
    for (const bool bLongWay : {true, false})
    {
        Build(bLongWay);
        MakeLayer();
        TestNPC& rxNPC = AddNPC(Tevra_Vector_3(0.0f, 0.0f, 0.0f));
        const bool bStarted =
            rxNPC.Movement().GoTo(RouteRequest(Tevra_Vector_3(20.0f, 0.0f, 0.0f), GLYNT_FREEAI_ROUTE_FLANKING));
        EXPECT_EQ(bStarted, bLongWay);
        if (bLongWay)
        {
            EXPECT_GE(rxNPC.GoTo().m_iRouteLength, 10);
            EXPECT_EQ(RouteAfterStart(rxNPC.GoTo()).back(), 4u);
        }
        // The penalties of the searches never outlive the request.
        GLYNT_FreeAI_GoToData xStandard = RouteRequest(Tevra_Vector_3(20.0f, 0.0f, 0.0f), GLYNT_FREEAI_ROUTE_STANDARD);
        ASSERT_TRUE(rxNPC.Movement().GoTo(xStandard));
        EXPECT_EQ(rxNPC.GoTo().m_iRouteLength, 5);
        m_xNPCs.clear();
    }
}

// Without the layer a flanking request fails with a report; a covert one falls back to the standard route.
TEST_F(FreeAIRouteTest, WithoutTheLayerCovertFallsBackAndFlankingFails)
{
    BuildCorridor(4, 3.0f, 2.0f);
    TestNPC& rxNPC = AddNPC(Tevra_Vector_3(0.0f, 0.0f, 0.0f));
    AssertCapture xAsserts;
    EXPECT_FALSE(rxNPC.Movement().GoTo(RouteRequest(Tevra_Vector_3(9.0f, 0.0f, 0.0f), GLYNT_FREEAI_ROUTE_FLANKING)));
    EXPECT_TRUE(xAsserts.HasMessage("Unable to create Multiroute A*."));
    EXPECT_TRUE(rxNPC.Movement().GoTo(RouteRequest(Tevra_Vector_3(9.0f, 0.0f, 0.0f), GLYNT_FREEAI_ROUTE_COVERT)));
    EXPECT_TRUE(xAsserts.HasMessage("Unable to create Covert A*. Doing Standard A*"));
    EXPECT_EQ(rxNPC.GoTo().m_iRouteLength, 4);
    xAsserts.Clear();
    EXPECT_TRUE(rxNPC.Movement().GoTo(RouteRequest(Tevra_Vector_3(9.0f, 0.0f, 0.0f), 3)));
    EXPECT_TRUE(xAsserts.HasMessage("Unknown Route Type. Doing standard A*"));
    EXPECT_EQ(rxNPC.GoTo().m_iRouteLength, 4);
}

// Away from a point: the route ends at the first waypoint farther than the flee distance, and the destination
// becomes that waypoint's centre.
TEST_F(FreeAIRouteTest, AnAwayRouteEndsBeyondTheFleeDistance)
{
    BuildCorridor(6, 3.0f, 2.0f);
    TestNPC& rxNPC = AddNPC(Tevra_Vector_3(0.0f, 0.0f, 0.0f));
    GLYNT_FreeAI_GoToData xRequest = RouteRequest(Tevra_Vector_3(0.0f, 0.0f, 0.0f), GLYNT_FREEAI_ROUTE_AWAY, 4);
    xRequest.m_fFleeDistance = 7.0f;
    ASSERT_TRUE(rxNPC.Movement().GoTo(xRequest));
    EXPECT_EQ(RouteAfterStart(rxNPC.GoTo()), (std::vector<u16>{1, 2, 3}));
    EXPECT_EQ(rxNPC.GoTo().m_xDestination, Tevra_Vector_3(9.0f, 0.0f, 0.0f));
}

// The search the engine gives its target spawners: the level's waypoints in the box, until the test takes one.
TEST_F(FreeAIMovementTest, TheWaypointSearchWalksTheBoxUntilItsTestTakesOne)
{
    BuildCorridor(6, 4.0f, 1.0f); // centres at x = 0, 4, ..., 20
    const Tevra_BoundingBox xBox(5.0f, 21.0f, -2.0f, 2.0f, -2.0f, 2.0f);
    Tevra_Vector_3 xFound;
    ASSERT_TRUE(Tevra_AI_Navigation_System::SearchWaypoints(
        xBox, [](const Tevra_Vector_3& xWaypoint) { return xWaypoint.x > 10.0f; }, xFound));
    EXPECT_GT(xFound.x, 10.0f);
    // Nothing outside the box is offered, and a test that takes nothing finds nothing.
    EXPECT_FALSE(Tevra_AI_Navigation_System::SearchWaypoints(
        xBox, [](const Tevra_Vector_3& xWaypoint) { return xWaypoint.x < 3.0f; }, xFound));
    EXPECT_FALSE(Tevra_AI_Navigation_System::SearchWaypoints(
        xBox, [](const Tevra_Vector_3&) { return false; }, xFound));
}
