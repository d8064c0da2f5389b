// What the walk keeps and reads beside the route: the cache of the waypoint the NPC stands in, where it may step,
// the footsteps others hear, a face target left behind, and the threat queries (advance or retreat, a friend
// nearer to the threat).

#include "FreeAITestSupport.h"

#include "Game/Independent/AI/FreeAI/Movement/GLYNT_FreeAI_MovementHelpers.h"
#include "Game/Independent/AI/GLYNT_AI_SoundLists.h"

#include <gtest/gtest.h>

using namespace FreeAITestSupport;
using namespace GLYNT_FreeAI_MovementHelpers;

namespace
{
GLYNT_FreeAI_GoToData WalkTo(const Tevra_Vector_3& xDestination, s32 eUrgency)
{
    GLYNT_FreeAI_GoToData xRequest;
    xRequest.Initialise(xDestination, eUrgency, nullptr, nullptr);
    return xRequest;
}

void SeeThreat(TestNPC& rxNPC, Tevra_Guid uGuid, const Tevra_Vector_3& xPosition, s32 iType = 8)
{
    GLYNT_FreeAI_Threat& rxThreat = rxNPC.FreeAI().GetThreat();
    rxThreat.m_uGuid = uGuid;
    rxThreat.m_xPosition = xPosition;
    rxThreat.m_iType = iType;
    rxThreat.m_uFlags = GLYNT_FreeAI_Threat::FLAG_VALID | (iType == 8 ? GLYNT_FreeAI_Threat::FLAG_SEEN : 0u);
}
} // namespace

// The cache follows the NPC into a neighbour and a neighbour's neighbour; outside every waypoint it keeps the last
// one but no longer claims the NPC is inside it.
TEST_F(FreeAIMovementTest, TheWaypointCacheFollowsTheNPCThroughNeighbours)
{
    BuildCorridor(5, 3.0f, 2.0f); // x = 0, 3, 6, 9, 12
    TestNPC& rxNPC = AddNPC(Tevra_Vector_3(0.0f, 0.0f, 0.0f));
    GLYNT_FreeAI_MovementSystem& rxMovement = rxNPC.Movement();
    ASSERT_EQ(rxMovement.GetCurrentWaypoint(), 0);
    ASSERT_TRUE(rxMovement.HasFlags(GLYNT_FreeAI_MovementSystem::FLAG_INSIDE_WAYPOINT));
    struct Step
    {
        f32 fX;
        s32 iCached;
        bool bInside;
    };
    const Step axSteps[] = {
        {0.5f, 0, true},   // still in 0
        {3.2f, 1, true},   // a neighbour
        {8.8f, 3, true},   // a neighbour's neighbour
        {30.0f, 3, false}, // outside every waypoint: kept, not inside
        {12.0f, 3, false}, // without the inside bit nothing is followed
    };
    for (const Step& rxStep : axSteps)
    {
        rxNPC.SetPosition(Tevra_Vector_3(rxStep.fX, 0.0f, 0.0f));
        rxMovement.UpdateWaypointCache();
        EXPECT_EQ(rxMovement.GetLastValidWaypoint(), rxStep.iCached) << "at x = " << rxStep.fX;
        EXPECT_EQ(rxMovement.HasFlags(GLYNT_FreeAI_MovementSystem::FLAG_INSIDE_WAYPOINT), rxStep.bInside)
            << "at x = " << rxStep.fX;
    }
    // A stop looks the NPC up afresh.
    rxMovement.Stop();
    EXPECT_EQ(rxMovement.GetLastValidWaypoint(), 4);
    EXPECT_TRUE(rxMovement.HasFlags(GLYNT_FreeAI_MovementSystem::FLAG_INSIDE_WAYPOINT));
}

// A step is allowed into the current waypoint, a neighbour or a neighbour's neighbour, and into the gap between
// two waypoints at different heights; not further, and not while the NPC may not move.
TEST_F(FreeAIMovementTest, CanStepToTheWaypointsAroundTheNPC)
{
    BuildGraph({{Tevra_Vector_3(0.0f, 0.0f, 0.0f), 1.0f},
                {Tevra_Vector_3(3.0f, -0.6f, 0.0f), 1.0f}, // a step up: the gap at x = 1.5 is walkable
                {Tevra_Vector_3(6.0f, -0.6f, 0.0f), 1.0f},
                {Tevra_Vector_3(9.0f, -0.6f, 0.0f), 1.0f},
                {Tevra_Vector_3(0.0f, 0.0f, 3.0f), 1.0f}},
               {{0, 1}, {1, 2}, {2, 3}, {0, 4}});
    struct Case
    {
        Tevra_Vector_3 xPoint;
        bool bAllowed;
    };
    const Case axCases[] = {
        {Tevra_Vector_3(0.5f, 0.0f, 0.0f), true},   // the current waypoint
        {Tevra_Vector_3(0.0f, 0.0f, 2.5f), true},   // a neighbour
        {Tevra_Vector_3(1.5f, -0.3f, 0.0f), true},  // between two heights
        {Tevra_Vector_3(1.5f, 0.0f, 1.5f), false},  // between two waypoints on one level: nothing
        {Tevra_Vector_3(6.0f, -0.6f, 0.0f), true},  // a neighbour's neighbour
        {Tevra_Vector_3(9.0f, -0.6f, 0.0f), false}, // three waypoints on
    };
    for (const Case& rxCase : axCases)
    {
        // A step into another waypoint moves the cache there: each case starts from waypoint 0.
        TestNPC& rxNPC = AddNPC(Tevra_Vector_3(0.0f, 0.0f, 0.0f));
        EXPECT_EQ(rxNPC.Movement().CanStepTo(rxCase.xPoint), rxCase.bAllowed)
            << rxCase.xPoint.x << ", " << rxCase.xPoint.y << ", " << rxCase.xPoint.z;
        m_xNPCs.clear();
    }
    TestNPC& rxNPC = AddNPC(Tevra_Vector_3(0.0f, 0.0f, 0.0f));
    EXPECT_TRUE(rxNPC.Movement().CanStepTo(Tevra_Vector_3(0.0f, 0.0f, 2.5f)));
    EXPECT_EQ(rxNPC.Movement().GetLastValidWaypoint(), 4) << "the step moves the cache to the neighbour";
    rxNPC.FreeAI().SetFlags(GLYNT_FreeAI_System::FLAG_DIVE_A);
    EXPECT_FALSE(rxNPC.Movement().CanStepTo(Tevra_Vector_3(0.0f, 0.0f, 3.0f)));
}

// Running NPCs are heard: a footstep record every 1.5 s, in the list of their side (team 2: list 0, team 1: list 3);
// a walk is silent.
TEST_F(FreeAIMovementTest, RunningFootstepsGoToTheSideSoundList)
{
    GLYNT_AI_SoundLists::Reset();
    BuildGraph({{Tevra_Vector_3(0.0f, 0.0f, 0.0f), 20.0f}}, {});
    TestNPC& rxMilitia = AddNPC(Tevra_Vector_3(-10.0f, 0.0f, -6.0f), SKIN_MILITIA);
    TestNPC& rxRanger = AddNPC(Tevra_Vector_3(-10.0f, 0.0f, 0.0f), SKIN_USARMY);
    TestNPC& rxWalker = AddNPC(Tevra_Vector_3(-10.0f, 0.0f, 6.0f), SKIN_MILITIA);
    for (TestNPC* pxNPC : {&rxMilitia, &rxRanger, &rxWalker})
    {
        FaceDirection(*pxNPC, Tevra_Vector_3(1.0f, 0.0f, 0.0f));
        GLYNT_FreeAI_GoToData xRequest =
            WalkTo(pxNPC->Position() + Tevra_Vector_3(18.0f, 0.0f, 0.0f), pxNPC == &rxWalker ? 1 : 4);
        xRequest.ClearFlags(GLYNT_FreeAI_GoToData::FLAG_SMOOTH_SPEED);
        ASSERT_TRUE(pxNPC->Movement().GoTo(xRequest));
    }
    RunUntil([] { return false; }, 2.0f);
    ASSERT_EQ(GLYNT_AI_SoundLists::GetNumSounds(0), 1u);
    ASSERT_EQ(GLYNT_AI_SoundLists::GetNumSounds(3), 1u);
    const GLYNT_AI_SoundRecord* pxMilitia = GLYNT_AI_SoundLists::GetSound(0, 0);
    const GLYNT_AI_SoundRecord* pxRanger = GLYNT_AI_SoundLists::GetSound(3, 0);
    EXPECT_EQ(pxMilitia->m_uSource, rxMilitia.GetGuid());
    EXPECT_EQ(pxRanger->m_uSource, rxRanger.GetGuid());
    EXPECT_EQ(pxMilitia->m_fRangeSquared, 225.0f);
    EXPECT_EQ(pxMilitia->m_iKind, 1);
    EXPECT_NEAR(pxMilitia->m_xPosition.z, -6.0f, 0.01f);
    GLYNT_AI_SoundLists::Reset();
}

// A face target behind the way to go (the destination more than 10 away) is given up after 3 s, and the NPC
// hurries on at urgency 3.
TEST_F(FreeAIMovementTest, AFaceTargetLeftBehindIsDroppedAfterThreeSeconds)
{
    BuildGraph({{Tevra_Vector_3(0.0f, 0.0f, 0.0f), 20.0f}}, {});
    TestNPC& rxNPC = AddNPC(Tevra_Vector_3(-10.0f, 0.0f, 0.0f));
    TestNPC& rxBehind = AddNPC(Tevra_Vector_3(-15.0f, 0.0f, 0.0f));
    GLYNT_FreeAI_GoToData xRequest = WalkTo(Tevra_Vector_3(12.0f, 0.0f, 0.0f), 1);
    xRequest.m_uFaceTargetGuid = rxBehind.GetGuid();
    xRequest.SetFlags(GLYNT_FreeAI_GoToData::FLAG_FACE_TARGET);
    ASSERT_TRUE(rxNPC.Movement().GoTo(xRequest));
    GLYNT_FreeAI_GoToData& rxGoTo = rxNPC.GoTo();
    EXPECT_TRUE(rxGoTo.HasExecFlags(GLYNT_FreeAI_GoToData::EXEC_FACE_BEHIND));
    RunUntil([] { return false; }, 2.9f);
    EXPECT_EQ(rxGoTo.m_uFaceTargetGuid, rxBehind.GetGuid());
    EXPECT_EQ(rxGoTo.m_eUrgency, 1);
    RunUntil([] { return false; }, 0.2f);
    EXPECT_EQ(rxGoTo.m_uFaceTargetGuid, TEVRA_GUID_UNREGISTERED);
    EXPECT_FALSE(rxGoTo.HasFlags(GLYNT_FreeAI_GoToData::FLAG_FACE_TARGET));
    EXPECT_EQ(rxGoTo.m_eUrgency, 3);

    // Ahead of the NPC a face target is kept.
    TestNPC& rxAhead = AddNPC(Tevra_Vector_3(15.0f, 0.0f, 0.0f));
    xRequest.m_uFaceTargetGuid = rxAhead.GetGuid();
    ASSERT_TRUE(rxNPC.Movement().GoTo(xRequest));
    EXPECT_FALSE(rxNPC.GoTo().HasExecFlags(GLYNT_FreeAI_GoToData::EXEC_FACE_BEHIND));
}

// Far from the threat (over 40) the NPC advances to the neighbouring waypoint nearest the threat; near it (under
// 30) it retreats to the farthest; a waypoint someone stands on is passed over; in between it stays.
TEST_F(FreeAIMovementTest, AdvanceOrRetreatPicksANeighbourByTheThreat)
{
    BuildGraph({{Tevra_Vector_3(0.0f, 0.0f, 0.0f), 2.0f},
                {Tevra_Vector_3(5.0f, 0.0f, 0.0f), 2.0f},    // towards the threat (east)
                {Tevra_Vector_3(4.0f, 0.0f, 3.0f), 2.0f},    // towards it, a little less
                {Tevra_Vector_3(-5.0f, 0.0f, 0.0f), 2.0f},   // away
                {Tevra_Vector_3(-4.0f, 0.0f, -3.0f), 2.0f}}, // away, a little less
               {{0, 1}, {0, 2}, {0, 3}, {0, 4}});
    TestNPC& rxNPC = AddNPC(Tevra_Vector_3(0.0f, 0.0f, 0.0f));
    GLYNT_FreeAI_MovementSystem& rxMovement = rxNPC.Movement();
    Tevra_Vector_3 xPoint;
    struct Case
    {
        f32 fThreatX;
        bool bFound;
        Tevra_Vector_3 xPoint;
    };
    const Case axCases[] = {
        {60.0f, true, Tevra_Vector_3(5.0f, 0.0f, 0.0f)},  // advance
        {20.0f, true, Tevra_Vector_3(-5.0f, 0.0f, 0.0f)}, // retreat
        {35.0f, false, Tevra_Vector_3(0.0f, 0.0f, 0.0f)}, // neither: the wanted point
    };
    for (const Case& rxCase : axCases)
    {
        SeeThreat(rxNPC, TEVRA_GUID_UNREGISTERED, Tevra_Vector_3(rxCase.fThreatX, 0.0f, 0.0f));
        EXPECT_EQ(rxMovement.FindAdvanceOrRetreatPoint(rxNPC.Position(), xPoint), rxCase.bFound) << rxCase.fThreatX;
        EXPECT_EQ(xPoint, rxCase.xPoint) << rxCase.fThreatX;
    }
    // Somebody on the best spot: the next best.
    AddNPC(Tevra_Vector_3(5.0f, 0.0f, 0.5f));
    SeeThreat(rxNPC, TEVRA_GUID_UNREGISTERED, Tevra_Vector_3(60.0f, 0.0f, 0.0f));
    EXPECT_TRUE(rxMovement.FindAdvanceOrRetreatPoint(rxNPC.Position(), xPoint));
    EXPECT_EQ(xPoint, Tevra_Vector_3(4.0f, 0.0f, 3.0f));
}

// A friend nearer to the threat on the same side counts; one on the other side, or an enemy, does not; a diving
// free-AI friend among them is startled out of the dive.
TEST_F(FreeAIMovementTest, AFriendCloserToTheThreatOnTheSameSide)
{
    BuildGraph({{Tevra_Vector_3(0.0f, 0.0f, 0.0f), 20.0f}}, {});
    const Tevra_Vector_3 xThreat(0.0f, 0.0f, 0.0f);
    TestNPC& rxNPC = AddNPC(Tevra_Vector_3(0.0f, 0.0f, -15.0f), SKIN_MILITIA);
    rxNPC.FreeAI().SetHomePosition(rxNPC.Position());
    SeeThreat(rxNPC, 1000, xThreat, 6);
    EXPECT_FALSE(rxNPC.Movement().IsFriendCloserToThreat()) << "nobody else";

    TestNPC& rxEnemy = AddNPC(Tevra_Vector_3(1.0f, 0.0f, -8.0f), SKIN_USARMY);
    SeeThreat(rxEnemy, 1000, xThreat, 8);
    TestNPC& rxBeyond = AddNPC(Tevra_Vector_3(0.0f, 0.0f, 8.0f), SKIN_MILITIA); // nearer, but on the other side
    SeeThreat(rxBeyond, 1000, xThreat, 8);
    EXPECT_FALSE(rxNPC.Movement().IsFriendCloserToThreat());

    TestNPC& rxFriend = AddNPC(Tevra_Vector_3(-2.0f, 0.0f, -9.0f), SKIN_MILITIA);
    SeeThreat(rxFriend, 1000, xThreat, 7); // a free-AI friend counts only once his own threat is seen or confirmed
    EXPECT_FALSE(rxNPC.Movement().IsFriendCloserToThreat());
    SeeThreat(rxFriend, 1000, xThreat, 8);
    rxFriend.FreeAI().SetFlags(GLYNT_FreeAI_System::FLAG_DIVE_B);
    EXPECT_TRUE(rxNPC.Movement().IsFriendCloserToThreat());
    EXPECT_EQ(rxFriend.GetActionState(), 27u) << "startled out of the dive";

    // Closer than 10 to the threat, or with the threat outside the home area, nobody is asked.
    rxNPC.SetPosition(Tevra_Vector_3(0.0f, 0.0f, -9.5f));
    EXPECT_FALSE(rxNPC.Movement().IsFriendCloserToThreat());
    rxNPC.SetPosition(Tevra_Vector_3(0.0f, 0.0f, -15.0f));
    rxNPC.FreeAI().SetHomeRadiusSquared(100.0f);
    EXPECT_FALSE(rxNPC.Movement().IsFriendCloserToThreat());
}

// A walk that cannot go on stops without arriving: a route that has gone bad ends the go-to with a report; 30 s
// between two waypoints is reported once and re-plans.
TEST_F(FreeAIMovementTest, AWalkThatCannotGoOnStopsWithoutArriving)
{
    BuildCorridor(4, 3.0f, 2.0f);
    TestNPC& rxNPC = AddNPC(Tevra_Vector_3(0.0f, 0.0f, 0.0f));
    static u32 s_uArrived = 0;
    s_uArrived = 0;
    GLYNT_FreeAI_GoToData xRequest;
    xRequest.Initialise(Tevra_Vector_3(9.0f, 0.0f, 0.0f), 3, nullptr, [](GLYNT_ServerEntity_NPC&) { ++s_uArrived; });
    ASSERT_TRUE(rxNPC.Movement().GoTo(xRequest));
    {
        AssertCapture xAsserts;
        rxNPC.GoTo().m_iRouteLength = 0;
        Frame();
        EXPECT_TRUE(xAsserts.HasMessage("Invalid route length"));
        EXPECT_FALSE(rxNPC.FreeAI().IsGoToUnderWay());
        EXPECT_EQ(s_uArrived, 0u);
    }
    ASSERT_TRUE(rxNPC.Movement().GoTo(xRequest));
    AssertCapture xAsserts;
    rxNPC.GoTo().m_fWaypointTime = 30.5f;
    Frame();
    EXPECT_TRUE(xAsserts.HasMessage("NPC taken more than 30 seconds to get from one waypoint to another!"));
    EXPECT_TRUE(rxNPC.GoTo().HasFlags(GLYNT_FreeAI_GoToData::FLAG_REPLAN));
    Frame();
    EXPECT_TRUE(rxNPC.FreeAI().IsGoToUnderWay()) << "the same go-to again";
    EXPECT_FALSE(rxNPC.GoTo().HasFlags(GLYNT_FreeAI_GoToData::FLAG_REPLAN));
    EXPECT_LT(rxNPC.GoTo().m_fWaypointTime, 1.0f);
    xAsserts.Clear();
    rxNPC.GoTo().m_fWaypointTime = 30.5f;
    Frame();
    EXPECT_EQ(xAsserts.Count(), 0u) << "said once a run";
}
