// The free-AI NPC's steps round vehicles and people, on the real dynamics world with server NPCs, a player and
// vehicles: the vehicle ranges and the detour round a vehicle's corner, a walk round a parked car, a destination on a
// parked vehicle, yielding between walkers, sidesteps, the step round a human on the path, the wait for a friendly
// player and the NPC pushed against a wall.

#include "Game/Independent/AI/FreeAI/Movement/GLYNT_FreeAI_MovementSystem.h"
#include "FreeAITestSupport.h"

#include "Independent/Core/Tevra_Collision_Object.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using namespace FreeAITestSupport;

namespace
{
// A go-to under way towards the next point (no route unless a test gives one).
void StartWalk(TestNPC& rxNPC, const Tevra_Vector_3& xNextPoint, const Tevra_Vector_3& xDestination)
{
    rxNPC.FreeAI().SetFlags(GLYNT_FreeAI_System::FLAG_GOTO);
    rxNPC.GoTo().m_xNextPoint = xNextPoint;
    rxNPC.GoTo().m_xDestination = xDestination;
}

// A free-AI NPC with the body it walks.
struct WalkingNPC : TestNPC
{
    WalkingNPC(Tevra_Guid uGuid, u32 uSkin, const Tevra_Vector_3& xPosition)
        : Tevra_Entity_Server(uGuid, GLYNTEntityClass_NPC), TestNPC(uGuid, uSkin, xPosition)
    {
        MakeWalkingBody();
        SetPosition(xPosition);
    }
};

// A player (a GUID of the player range) of the skin's team.
class AvoidancePlayer : public GLYNT_ServerEntity_Human
{
public:
    AvoidancePlayer(Tevra_Guid uGuid, u32 uSkin, const Tevra_Vector_3& xPosition)
        : Tevra_Entity_Server(uGuid, GLYNTEntityClass_Player),
          GLYNT_ServerEntity_Human(uGuid, GLYNTEntityClass_Player)
    {
        SetSkin(uSkin);
        SetHealth(100.0f);
        SetPosition(xPosition);
    }
    void Drive(const Tevra_Vector_3& xVelocity) { GetDynamicsBlock()->SetDriveVelocity(xVelocity); }
};

// A vehicle of a class with a box of its own, standing at the position and turned by the yaw when its box turns
// with it.
class AvoidanceVehicle : public GLYNT_ServerEntity_Actor
{
public:
    AvoidanceVehicle(Tevra_Guid uGuid, u16 uClassification, const Tevra_BoundingBox& xBox,
                     const Tevra_Vector_3& xPosition, f32 fYaw = 0.0f)
        : Tevra_Entity_Server(uGuid, uClassification), GLYNT_ServerEntity_Actor(uGuid, uClassification),
          m_xShape(xBox)
    {
        SetHealth(100.0f);
        AllocateDynamicsBlock(TEVRA_DYNAMIC_BLOCK_EXTERNAL_CONTROL);
        Tevra_Dynamic_Object* pxBlock = GetDynamicsBlock();
        pxBlock->SetCollisionObject(&m_xShape);
        if (fYaw != 0.0f)
        {
            pxBlock->SetUseRotatedBB(true);
            pxBlock->SetOrientationFromEuler(0.0f, fYaw, 0.0f);
        }
        SetPosition(xPosition);
    }
    s32 GetTeam() const override { return 0; }

private:
    Tevra_Collision_Box m_xShape;
};

// What the body moves at: its own motion and what it is driven at.
Tevra_Vector_3 BodyMotion(const Tevra_ServerEntity_PhysicalObject& rxObject)
{
    const Tevra_Dynamic_Object* pxBlock = rxObject.GetDynamicsBlock();
    return pxBlock->GetVelocity() + pxBlock->GetDriveVelocity();
}

Tevra_BoundingBox CarBox()
{
    return Tevra_BoundingBox(-2.0f, 2.0f, -1.5f, 0.0f, -1.0f, 1.0f);
}
} // namespace

class FreeAIAvoidanceTest : public FreeAIMovementTest
{
protected:
    void SetUp() override
    {
        FreeAIMovementTest::SetUp();
        // One waypoint over the whole yard, so that every step lies in the NPC's waypoint.
        BuildGraph({{Tevra_Vector_3(0.0f, 0.0f, 0.0f), 40.0f}}, {});
        m_xClock.AdvanceMs(33);
        Tevra_Timers::UpdateFrameTime();
    }
    void TearDown() override
    {
        EXPECT_EQ(m_xAsserts.Count(), 0u) << (m_xAsserts.Count() ? m_xAsserts.Entries()[0].xMessage : "");
        FreeAIMovementTest::TearDown();
    }

    // Waypoints (centre, radius) without connections.
    static void LoadWaypoints(const std::vector<WaypointSpec>& xWaypoints) { BuildGraph(xWaypoints, {}); }

    static void SetRoute(GLYNT_FreeAI_GoToData& rxGoTo, const std::vector<u16>& xRoute, s32 iIndex)
    {
        for (std::size_t u = 0; u < xRoute.size(); ++u)
            rxGoTo.m_ausRoute[u] = xRoute[u];
        rxGoTo.m_iRouteLength = static_cast<s32>(xRoute.size());
        rxGoTo.m_iRouteIndex = iIndex;
    }

    static void ExpectNear(const Tevra_Vector_3& xActual, const Tevra_Vector_3& xExpected)
    {
        EXPECT_NEAR(xActual.x, xExpected.x, 1e-4f);
        EXPECT_NEAR(xActual.y, xExpected.y, 1e-4f);
        EXPECT_NEAR(xActual.z, xExpected.z, 1e-4f);
    }

    AssertCapture m_xAsserts;
};

// ---- The ray against a sphere ---------------------------------------------------------------------------------------
TEST(GLYNT_FreeAI_RaySphereTest, AnswersTheWayInAndOut)
{
    struct Case
    {
        Tevra_Vector_3 xOrigin;
        Tevra_Vector_3 xDirection;
        bool bHit;
        f32 fNear;
        f32 fFar;
        bool bInside;
    };
    const Tevra_Vector_3 xCentre(0.0f, 0.0f, 5.0f);
    const Case axCases[] = {
        {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, true, 3.0f, 7.0f, false},   // from outside: in at 3, out at 7
        {{0.0f, 0.0f, 4.0f}, {0.0f, 0.0f, 1.0f}, true, 3.0f, 3.0f, true},    // from inside: both the way out
        {{0.0f, 0.0f, 6.0f}, {0.0f, 0.0f, -1.0f}, true, 3.0f, 3.0f, true},   // inside, heading back past the centre
        {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -1.0f}, false, 0.0f, 0.0f, false}, // the sphere lies behind
        {{3.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, false, 0.0f, 0.0f, false},  // passes beside it
        {{2.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, true, 5.0f, 5.0f, false},   // grazes it
    };
    for (const Case& rxCase : axCases)
    {
        f32 fNear = -1.0f, fFar = -1.0f;
        bool bInside = !rxCase.bInside;
        EXPECT_EQ(GLYNT_FreeAI_MovementSystem::RaySphereIntersect(rxCase.xOrigin, rxCase.xDirection, xCentre, 2.0f,
                                                                  &fNear, &fFar, &bInside),
                  rxCase.bHit);
        EXPECT_EQ(GLYNT_FreeAI_MovementSystem::RaySphereIntersect(rxCase.xOrigin, rxCase.xDirection, xCentre, 2.0f,
                                                                  nullptr, nullptr, nullptr),
                  rxCase.bHit);
        if (!rxCase.bHit)
            continue;
        EXPECT_NEAR(fNear, rxCase.fNear, 1e-4f);
        EXPECT_NEAR(fFar, rxCase.fFar, 1e-4f);
        EXPECT_EQ(bInside, rxCase.bInside);
    }
}

// ---- Vehicles -----------------------------------------------------------------------------------------------------
// A vehicle long enough that the NPC stands against it at either distance: only the class's range decides whether
// the detour looks at it (a car 7, a helicopter 10, a boat 20, each measured from the vehicle's position).
TEST_F(FreeAIAvoidanceTest, EachVehicleClassIsAvoidedWithinItsRange)
{
    struct Case
    {
        u16 uClassification;
        f32 fDistance;
        bool bTested;
    };
    const Case axCases[] = {
        {GLYNTEntityClass_WheeledVehicle, 6.0f, true}, {GLYNTEntityClass_WheeledVehicle, 8.0f, false},
        {GLYNTEntityClass_Helicopter, 9.5f, true},     {GLYNTEntityClass_Helicopter, 10.5f, false},
        {GLYNTEntityClass_Boat, 19.5f, true},          {GLYNTEntityClass_Boat, 20.5f, false},
    };
    for (const Case& rxCase : axCases)
    {
        SCOPED_TRACE(testing::Message() << rxCase.uClassification << " at " << rxCase.fDistance);
        const f32 fHalfLength = rxCase.fDistance + 0.5f;
        AvoidanceVehicle xVehicle(100900, rxCase.uClassification,
                             Tevra_BoundingBox(-fHalfLength, fHalfLength, -1.5f, 0.0f, -1.0f, 1.0f), {});
        WalkingNPC xNPC(100001, SKIN_MILITIA, {rxCase.fDistance, 0.0f, -1.8f});
        // The destination lies beyond the vehicle: the way there crosses it.
        const Tevra_Vector_3 xDestination(rxCase.fDistance, 0.0f, 6.0f);
        StartWalk(xNPC, xDestination, xDestination);
        EXPECT_EQ(xNPC.Movement().AvoidVehicles(), rxCase.bTested);
        if (!rxCase.bTested)
            ExpectNear(xNPC.GoTo().m_xNextPoint, xDestination);
    }
}

// A way across a car goes round its corner that is clear of it and nearest the target (the first route waypoint
// clear of the car); a way that misses the car goes straight on; a turned car turns its corners with it.
TEST_F(FreeAIAvoidanceTest, TheDetourGoesRoundTheCornerNearestTheTarget)
{
    LoadWaypoints({{{0.0f, 0.0f, 0.0f}, 40.0f}, {{0.0f, 0.0f, -1.0f}, 1.0f}, {{1.0f, 0.0f, 5.0f}, 1.0f},
               {{5.0f, 0.0f, -1.8f}, 1.0f}});
    struct Case
    {
        f32 fYaw;
        Tevra_Vector_3 xNPC;
        u16 usTarget;
        bool bDetour;
        Tevra_Vector_3 xNextPoint;
    };
    const f32 fQuarter = 1.5707964f;
    const Case axCases[] = {
        // Across the car: of the two corners on the NPC's side, the one nearer the target at (1, 0, 5).
        {0.0f, {0.0f, 0.0f, -1.8f}, 2, true, {2.9f, 0.0f, -1.9f}},
        // Along its side: straight to the target.
        {0.0f, {0.0f, 0.0f, -1.8f}, 3, false, {5.0f, 0.0f, -1.8f}},
        // The car turned a quarter: its length lies along z, and the NPC stands at its side to -x.
        {fQuarter, {-1.8f, 0.0f, 0.0f}, 2, true, {-1.9f, 0.0f, 2.9f}},
    };
    for (const Case& rxCase : axCases)
    {
        SCOPED_TRACE(testing::Message() << "target " << rxCase.usTarget << " yaw " << rxCase.fYaw);
        AvoidanceVehicle xCar(100900, GLYNTEntityClass_WheeledVehicle, CarBox(), {}, rxCase.fYaw);
        WalkingNPC xNPC(100001, SKIN_MILITIA, rxCase.xNPC);
        StartWalk(xNPC, {}, {20.0f, 0.0f, 20.0f});
        // The route's first waypoint lies against the car and is passed over.
        SetRoute(xNPC.GoTo(), {1, rxCase.usTarget}, 0);
        EXPECT_EQ(xNPC.Movement().AvoidVehicles(), rxCase.bDetour);
        ExpectNear(xNPC.GoTo().m_xNextPoint, rxCase.xNextPoint);
        EXPECT_EQ(xNPC.GoTo().m_iRouteIndex, 1);
        EXPECT_FALSE(xNPC.GoTo().m_bNextPointIsCentre);
    }
}

// The whole walk: an NPC walking a go-to from one side of a parked car to the other is led round the car's corners
// by the movement's own frames on the dynamics world, and arrives.
TEST_F(FreeAIAvoidanceTest, AWalkerGetsRoundAParkedCar)
{
    LoadWaypoints({{{0.0f, 0.0f, -6.0f}, 3.0f}, {{0.0f, 0.0f, 6.0f}, 3.0f}});
    AvoidanceVehicle xCar(100900, GLYNTEntityClass_WheeledVehicle, CarBox(), {});
    WalkingNPC xNPC(100001, SKIN_MILITIA, {0.0f, 0.0f, -6.0f});
    static bool s_bArrived;
    s_bArrived = false;
    const Tevra_Vector_3 xDestination(0.0f, 0.0f, 6.0f);
    GLYNT_FreeAI_GoToData& rxGoTo = xNPC.GoTo();
    rxGoTo.m_pfnOnReached = [](GLYNT_ServerEntity_NPC&) { s_bArrived = true; };
    rxGoTo.ClearFlags(GLYNT_FreeAI_GoToData::FLAG_STRAIGHT_ON);
    rxGoTo.m_eUrgency = 2;
    SetRoute(rxGoTo, {0, 1}, 1);
    StartWalk(xNPC, xDestination, xDestination);
    rxGoTo.m_bNextPointIsCentre = true;

    f32 fWidest = 0.0f;
    for (u32 uFrame = 0; uFrame < 600 && !s_bArrived; ++uFrame)
    {
        m_xClock.AdvanceMs(33);
        Tevra_Timers::UpdateFrameTime();
        xNPC.FreeAI().Update();
        Step(Tevra_Timers::GetGameFrameTime());
        const Tevra_Vector_3 xAt = xNPC.Tevra_ServerEntity_PhysicalObject::GetPosition();
        fWidest = std::max(fWidest, std::fabs(xAt.x));
        // Never inside the car's box.
        EXPECT_FALSE(std::fabs(xAt.x) < 2.0f && std::fabs(xAt.z) < 1.0f) << uFrame;
    }
    EXPECT_TRUE(s_bArrived);
    EXPECT_GT(fWidest, 2.5f); // it went round the car's end
    const Tevra_Vector_3 xAt = xNPC.Tevra_ServerEntity_PhysicalObject::GetPosition();
    EXPECT_NEAR(xAt.x, xDestination.x, 0.1f);
    EXPECT_NEAR(xAt.z, xDestination.z, 0.1f);
}

// With no route waypoint clear of a parked car and the destination beside it, the go-to ends where the NPC stands;
// a destination clear of it is walked round to instead.
TEST_F(FreeAIAvoidanceTest, ADestinationOnAParkedVehicleEndsTheGoToWhereTheNPCStands)
{
    AvoidanceVehicle xCar(100900, GLYNTEntityClass_WheeledVehicle, CarBox(), {});
    WalkingNPC xNPC(100001, SKIN_MILITIA, {0.0f, 0.0f, -1.8f});
    const Tevra_Vector_3 xNextPoint(0.0f, 0.0f, 1.0f);
    StartWalk(xNPC, xNextPoint, {0.5f, 0.0f, 2.2f});
    EXPECT_TRUE(xNPC.Movement().AvoidVehicles());
    ExpectNear(xNPC.GoTo().m_xDestination, {0.0f, 0.0f, -1.8f});
    ExpectNear(xNPC.GoTo().m_xNextPoint, xNextPoint);

    StartWalk(xNPC, xNextPoint, {0.5f, 0.0f, 3.0f});
    EXPECT_TRUE(xNPC.Movement().AvoidVehicles());
    ExpectNear(xNPC.GoTo().m_xDestination, {0.5f, 0.0f, 3.0f});
    EXPECT_EQ(xNPC.GoTo().m_xNextPoint.z, -1.9f);
}

// A wreck is still in the way; a sunk boat is not.
TEST_F(FreeAIAvoidanceTest, ASunkBoatIsNotAvoided)
{
    for (const u16 uClassification : {GLYNTEntityClass_WheeledVehicle, GLYNTEntityClass_Boat})
    {
        AvoidanceVehicle xVehicle(100900, uClassification, CarBox(), {});
        xVehicle.SetHealth(0.0f);
        WalkingNPC xNPC(100001, SKIN_MILITIA, {0.0f, 0.0f, -1.8f});
        StartWalk(xNPC, {}, {1.0f, 0.0f, 6.0f});
        EXPECT_EQ(xNPC.Movement().AvoidVehicles(), uClassification != GLYNTEntityClass_Boat);
    }
}

// ---- People -------------------------------------------------------------------------------------------------------
// Two walkers close together: the one behind (farther from the other's next point) yields and stands; the other
// walks on. A walker that has yielded itself is passed by, not waited for, so that never both stand.
TEST_F(FreeAIAvoidanceTest, OfTwoWalkersTheOneBehindYields)
{
    WalkingNPC xBehind(100001, SKIN_MILITIA, {0.0f, 0.0f, 0.0f});
    WalkingNPC xAhead(100002, SKIN_MILITIA, {1.5f, 0.0f, 0.0f});
    StartWalk(xBehind, {3.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 0.0f});
    StartWalk(xAhead, {3.5f, 0.0f, 0.5f}, {10.0f, 0.0f, 0.5f});
    xBehind.SetVelocity({2.0f, 0.0f, 0.0f});

    EXPECT_TRUE(xBehind.Movement().AvoidHumans());
    EXPECT_FALSE(xBehind.Movement().HasFlags(GLYNT_FreeAI_MovementSystem::FLAG_WALKING));
    EXPECT_EQ(BodyMotion(xBehind).MagnitudeSquared(), 0.0f);
    EXPECT_FALSE(xAhead.Movement().AvoidHumans());
    EXPECT_TRUE(xAhead.Movement().HasFlags(GLYNT_FreeAI_MovementSystem::FLAG_WALKING));

    // A third walker in front makes the middle one yield; the last one then steps round it instead of standing.
    WalkingNPC xFront(100003, SKIN_MILITIA, {3.0f, 0.0f, 0.0f});
    StartWalk(xFront, {4.5f, 0.0f, 0.5f}, {10.0f, 0.0f, 1.0f});
    EXPECT_TRUE(xAhead.Movement().AvoidHumans());
    EXPECT_FALSE(xAhead.Movement().HasFlags(GLYNT_FreeAI_MovementSystem::FLAG_WALKING));
    xBehind.Movement().AvoidHumans();
    EXPECT_TRUE(xBehind.Movement().HasFlags(GLYNT_FreeAI_MovementSystem::FLAG_WALKING));
    EXPECT_GT(BodyMotion(xBehind).MagnitudeSquared(), 0.0f);
}

// A human standing on the next point is stepped round: the next point moves to where the way on leaves the 2.1
// circle round him, and the route index never passes the route's end.
TEST_F(FreeAIAvoidanceTest, AHumanOnThePathIsSteppedRound)
{
    LoadWaypoints({{{0.0f, 0.0f, 0.0f}, 1.0f}, {{0.0f, 0.0f, 2.0f}, 1.0f}, {{0.0f, 0.0f, 6.0f}, 1.0f}});
    struct Case
    {
        Tevra_Vector_3 xHuman;
        s32 iIndex;
        Tevra_Vector_3 xExpected;
        s32 iExpectedIndex;
    };
    const Case axCases[] = {
        // On waypoint 1: the way on runs from its centre to waypoint 2 and leaves the circle at z = 4.6.
        {{0.0f, 0.0f, 2.5f}, 1, {0.0f, 0.0f, 4.6f}, 2},
        // On the last waypoint: the way on runs to the destination; the index stays on the last waypoint.
        {{0.0f, 0.0f, 6.0f}, 2, {0.0f, 0.0f, 8.1f}, 2},
        // Standing 2 from the next point: nothing changes.
        {{2.0f, 0.0f, 2.0f}, 1, {0.0f, 0.0f, 2.0f}, 1},
    };
    for (const Case& rxCase : axCases)
    {
        WalkingNPC xHuman(100002, SKIN_MILITIA, rxCase.xHuman);
        WalkingNPC xNPC(100001, SKIN_MILITIA, {0.0f, 0.0f, 0.0f});
        const Tevra_Vector_3 xNextPoint(0.0f, 0.0f, rxCase.iIndex == 1 ? 2.0f : 6.0f);
        StartWalk(xNPC, xNextPoint, {0.0f, 0.0f, 9.0f});
        SetRoute(xNPC.GoTo(), {0, 1, 2}, rxCase.iIndex);
        xNPC.Movement().StepAroundHuman(xHuman.GetGuid());
        ExpectNear(xNPC.GoTo().m_xNextPoint, rxCase.xExpected);
        EXPECT_EQ(xNPC.GoTo().m_iRouteIndex, rxCase.iExpectedIndex);
    }

    // Without a route nothing is stepped round.
    WalkingNPC xHuman(100002, SKIN_MILITIA, {0.0f, 0.0f, 2.5f});
    WalkingNPC xNPC(100001, SKIN_MILITIA, {0.0f, 0.0f, 0.0f});
    xNPC.GoTo().m_xNextPoint = Tevra_Vector_3(0.0f, 0.0f, 2.0f);
    xNPC.Movement().StepAroundHuman(xHuman.GetGuid());
    ExpectNear(xNPC.GoTo().m_xNextPoint, {0.0f, 0.0f, 2.0f});
}

// A walker meeting someone on its way steps aside to the side its next point lies on. A team-1 NPC meeting a player
// whose line of sight its way crosses goes round behind him instead.
TEST_F(FreeAIAvoidanceTest, AWalkerStepsAsideTowardsItsNextPoint)
{
    struct Case
    {
        const char* pcName;
        bool bPlayer;
        bool bPlayerAware;
        Tevra_Vector_3 xPlayerFacing;
        f32 fNextX;
        f32 fStepX;
    };
    const Case axCases[] = {
        {"an NPC coming the other way, next point to +x", false, false, {}, 1.0f, 2.0f},
        {"an NPC coming the other way, next point to -x", false, false, {}, -1.0f, -2.0f},
        {"a player looking across the way", true, true, {1.0f, 0.0f, 0.0f}, 1.0f, -3.0f},
        {"the same player, the NPC not minding where he looks", true, false, {1.0f, 0.0f, 0.0f}, 1.0f, 3.0f},
        {"a player looking along the way", true, true, {0.0f, 0.0f, 1.0f}, 1.0f, 3.0f},
    };
    for (const Case& rxCase : axCases)
    {
        SCOPED_TRACE(rxCase.pcName);
        WalkingNPC xNPC(100001, SKIN_USARMY, {0.0f, 0.0f, 0.0f});
        StartWalk(xNPC, {rxCase.fNextX, 0.0f, 5.0f}, {rxCase.fNextX, 0.0f, 5.0f});
        if (rxCase.bPlayerAware)
            xNPC.GoTo().SetFlags(GLYNT_FreeAI_GoToData::FLAG_PLAYER_AWARE);
        std::unique_ptr<WalkingNPC> pxWalker;
        std::unique_ptr<AvoidancePlayer> pxPlayer;
        if (rxCase.bPlayer)
        {
            pxPlayer = std::make_unique<AvoidancePlayer>(1000, SKIN_USARMY, Tevra_Vector_3(0.0f, 0.0f, 1.5f));
            Tevra_Matrix xFacing;
            xFacing.FromDirection(rxCase.xPlayerFacing);
            pxPlayer->SetOrientation(xFacing);
        }
        else
        {
            pxWalker = std::make_unique<WalkingNPC>(100002, SKIN_USARMY, Tevra_Vector_3(0.0f, 0.0f, 1.5f));
            StartWalk(*pxWalker, {0.0f, 0.0f, -10.0f}, {0.0f, 0.0f, -10.0f});
        }
        EXPECT_TRUE(xNPC.Movement().AvoidHumans());
        const Tevra_Vector_3 xMotion = BodyMotion(xNPC);
        EXPECT_NEAR(xMotion.x, rxCase.fStepX, 1e-4f);
        EXPECT_NEAR(xMotion.z, 0.0f, 1e-4f);
    }
}

// An NPC standing in its go-to's pause steps away from whoever stands on it, at a stroll; from someone walking past
// it also steps out of his line of motion.
TEST_F(FreeAIAvoidanceTest, AWaitingNPCStepsOutOfTheWay)
{
    struct Case
    {
        const char* pcName;
        Tevra_Vector_3 xOther;
        Tevra_Vector_3 xOtherVelocity;
        Tevra_Vector_3 xStep;
    };
    const Case axCases[] = {
        {"standing beside it", {0.5f, 0.0f, 0.0f}, {}, {-1.5f, 0.0f, 0.0f}},
        // Away from him (-x, -z) plus out of his line along z (-x): (-1.707, 0, -0.707) at 1.5.
        {"walking past", {0.5f, 0.0f, 0.5f}, {0.0f, 0.0f, 2.0f}, {-1.3858f, 0.0f, -0.5740f}},
    };
    for (const Case& rxCase : axCases)
    {
        SCOPED_TRACE(rxCase.pcName);
        WalkingNPC xNPC(100001, SKIN_MILITIA, {0.0f, 0.0f, 0.0f});
        StartWalk(xNPC, {0.0f, 0.0f, 5.0f}, {0.0f, 0.0f, 5.0f});
        xNPC.GoTo().m_fPauseTime = GLYNT_FreeAI_GoToData::PAUSE_FOREVER;
        WalkingNPC xOther(100002, SKIN_MILITIA, rxCase.xOther);
        xOther.SetVelocity(rxCase.xOtherVelocity);
        EXPECT_TRUE(xNPC.Movement().AvoidHumans());
        ExpectNear(BodyMotion(xNPC), rxCase.xStep);
        EXPECT_EQ(xNPC.Movement().GetPushTime(), 0.0f);
    }
}

// A player of the NPC's team walking at the walking NPC makes it wait a second; walking the NPC's way, standing, or
// an enemy the NPC has not noticed, does not.
TEST_F(FreeAIAvoidanceTest, AFriendlyPlayerWalkingAtTheNPCMakesItWaitASecond)
{
    struct Case
    {
        u32 uPlayerSkin;
        Tevra_Vector_3 xPlayerVelocity;
        f32 fPause;
    };
    const Case axCases[] = {
        {SKIN_MILITIA, {0.0f, 0.0f, -2.0f}, 1.0f}, // at the NPC
        {SKIN_MILITIA, {0.0f, 0.0f, 2.0f}, 0.0f},  // the NPC's way
        {SKIN_MILITIA, {0.0f, 0.0f, 0.0f}, 0.0f},  // standing
        {SKIN_USARMY, {0.0f, 0.0f, -2.0f}, 0.0f},  // an enemy, not noticed
    };
    for (const Case& rxCase : axCases)
    {
        WalkingNPC xNPC(100001, SKIN_MILITIA, {0.0f, 0.0f, 0.0f});
        AvoidancePlayer xPlayer(1000, rxCase.uPlayerSkin, {0.3f, 0.0f, 1.2f});
        xPlayer.Drive(rxCase.xPlayerVelocity);
        StartWalk(xNPC, {0.0f, 0.0f, 5.0f}, {0.0f, 0.0f, 5.0f});
        xNPC.Movement().AvoidHumans();
        EXPECT_EQ(xNPC.GoTo().m_fPauseTime, rxCase.fPause);
    }
}

// An NPC standing in its go-to's pause is pushed away from a player (at 3). Pushed against a wall, the first push
// makes room (personal space 1.5, the spot remembered); the second stops the NPC, marks it stuck and alerts it to
// level 4. In the open the same pushes go on: the floor under the NPC is no obstacle.
TEST_F(FreeAIAvoidanceTest, AnNPCPushedIntoAWallTwiceStopsAlerted)
{
    for (const bool bWall : {true, false})
    {
        SCOPED_TRACE(bWall ? "against a wall" : "in the open");
        TearDown();
        m_xBlocks.clear();
        if (bWall)
            m_xBlocks.push_back(Tevra_BoundingBox(0.5f, 1.5f, -3.0f, 0.0f, -5.0f, 5.0f));
        SetUp();
        WalkingNPC xNPC(100001, SKIN_MILITIA, {0.14f, 0.0f, 0.0f});
        AvoidancePlayer xPlayer(1000, SKIN_USARMY, {-1.0f, 0.0f, 0.0f});
        // An enemy the NPC knows of, while it stands in a go-to's pause.
        xNPC.FreeAI().GetThreat().m_uFlags |= GLYNT_FreeAI_Threat::FLAG_VALID;
        StartWalk(xNPC, {0.14f, 0.0f, 5.0f}, {0.14f, 0.0f, 5.0f});
        GLYNT_FreeAI_GoToData& rxGoTo = xNPC.GoTo();
        rxGoTo.m_fPauseTime = GLYNT_FreeAI_GoToData::PAUSE_FOREVER;

        EXPECT_TRUE(xNPC.Movement().AvoidHumans());
        EXPECT_EQ(rxGoTo.HasExecFlags(GLYNT_FreeAI_GoToData::EXEC_PUSHED_ONCE), bWall);
        EXPECT_EQ(rxGoTo.m_fPersonalSpace, bWall ? 1.5f : 4.0f);
        EXPECT_EQ(xNPC.GetReactionLevel(), 0u);
        EXPECT_GT(xNPC.Movement().GetPushTime(), 0.0f);

        EXPECT_TRUE(xNPC.Movement().AvoidHumans());
        EXPECT_EQ(xNPC.GetReactionLevel(), bWall ? 4u : 0u);
        EXPECT_EQ(xNPC.Movement().HasFlags(GLYNT_FreeAI_MovementSystem::FLAG_STUCK), bWall);
        EXPECT_EQ(xNPC.Movement().HasFlags(GLYNT_FreeAI_MovementSystem::FLAG_WALKING), !bWall);
        if (bWall)
            EXPECT_EQ(BodyMotion(xNPC).MagnitudeSquared(), 0.0f);
        else
            EXPECT_NEAR(BodyMotion(xNPC).x, 3.0f, 1e-4f);
    }
}
