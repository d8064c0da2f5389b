// A vehicle driving into actors and wrecks on the real dynamics world: whether an actor touches the vehicle's
// turned box, how far one frame pushes him and where to, a wreck pushed apart from the vehicle, and the gathering
// done before a vehicle puts an actor down.

#include "Game/Independent/Dynamics/GLYNT_Dynamics_System.h"
#include "Game/Independent/Dynamics/GLYNT_VehicleContactWorld.h"

#include "Independent/Core/Tevra_BoundingBox.h"
#include "Independent/Core/Tevra_Collision_Object.h"
#include "Independent/Core/Tevra_OrientedBox.h"
#include "Independent/Dynamics/Tevra_Dynamic_Object.h"
#include "Independent/Dynamics/Tevra_Dynamics_System.h"
#include "Support/AssertCapture.h"
#include "Support/CollisionTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// A humvee-sized body: 2.2 m wide, 1.9 m tall, 4.8 m long, its nose towards +z of its own frame.
const Tevra_BoundingBox PUSHTEST_HUMVEE(-1.1f, 1.1f, -1.9f, 0.0f, -2.4f, 2.4f);

// Turret 5 carries NPC 50 in its one seat; carrier 6 carries the turret in its one seat.
class PushTestWorld : public GLYNT_VehicleContactWorld
{
public:
    const Tevra_Dynamic_Object* m_pxNPC = nullptr;
    const Tevra_Dynamic_Object* m_pxTurret = nullptr;
    const Tevra_Dynamic_Object* m_pxCarrier = nullptr;
    s32 GetNumSeats(Tevra_Guid uVehicle) const override { return uVehicle == 5 || uVehicle == 6 ? 1 : 0; }
    Tevra_Guid GetSeatOccupant(Tevra_Guid uVehicle, s32) const override { return uVehicle == 5 ? 50 : 5; }
    bool IsVehicle(Tevra_Guid uGuid) const override { return uGuid == 5 || uGuid == 6; }
    const Tevra_Dynamic_Object* GetBlock(Tevra_Guid uGuid) const override
    {
        return uGuid == 50 ? m_pxNPC : (uGuid == 5 ? m_pxTurret : (uGuid == 6 ? m_pxCarrier : nullptr));
    }
    u32 GetNumPlayers() const override { return 0; }
    bool GetPlayer(u32, const Tevra_Dynamic_Object*&, Tevra_Guid&, Tevra_Guid&) const override { return false; }
};

class GLYNT_VehiclePushTest : public CollisionTest
{
protected:
    void SetUp() override
    {
        CollisionTest::SetUp();
        ASSERT_TRUE(LoadEnvironment(MakeLevel({})));
        GLYNT_Dynamics_System::SetVehicleContactWorld(&m_xWorld);
    }
    void TearDown() override
    {
        GLYNT_Dynamics_System::SetVehicleContactWorld(nullptr);
        for (Tevra_Dynamic_Object*& rpxBlock : m_apxTurned)
            if (rpxBlock)
                Tevra_Dynamics_System::FreeBlock(rpxBlock);
        CollisionTest::TearDown();
    }
    // A body whose box turns with it (a vehicle's or a wreck's), turned about the vertical by the angle.
    Tevra_Dynamic_Object* AddTurnedBody(Tevra_Collision_Box& rxShape, const Tevra_Vector_3& xPosition, f32 fYaw)
    {
        Tevra_Dynamic_Object* pxBlock = nullptr;
        Tevra_Dynamics_System::AllocateBlock(pxBlock, TEVRA_DYNAMIC_BLOCK_EXTERNAL_CONTROL);
        if (!pxBlock)
            return nullptr;
        pxBlock->SetCollisionObject(&rxShape);
        pxBlock->SetPosition(xPosition);
        pxBlock->SetOrientationFromEuler(0.0f, fYaw, 0.0f);
        m_apxTurned[m_uTurned++] = pxBlock;
        return pxBlock;
    }
    PushTestWorld m_xWorld;
    Tevra_Dynamic_Object* m_apxTurned[4] = {};
    u32 m_uTurned = 0;
};

Tevra_Vector_3 PushTest_Half(const Tevra_BoundingBox& xBox)
{
    return {(xBox.MaxX - xBox.MinX) * 0.5f, (xBox.MaxY - xBox.MinY) * 0.5f, (xBox.MaxZ - xBox.MinZ) * 0.5f};
}
} // namespace

TEST(Tevra_OrientedBoxTest, TurnedBoxesOverlapOnlyWhenNoAxisSeparatesThem)
{
    const f32 fRoot = std::sqrt(0.5f);
    const Tevra_Vector_3 axUnturned[3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    const Tevra_Vector_3 axQuarterTurn[3] = {{fRoot, 0.0f, -fRoot}, {0.0f, 1.0f, 0.0f}, {fRoot, 0.0f, fRoot}};
    struct OverlapCase
    {
        Tevra_Vector_3 xCentreB;
        const Tevra_Vector_3 (*paxAxes)[3];
        bool bOverlaps;
    };
    // Unit boxes (half extents 1): faces touching count; an eighth of a turn reaches sqrt(2) along x, so a box
    // whose world boxes would overlap at 2.3 is still apart; along the diagonal the turned box's face separates.
    const OverlapCase axCases[] = {
        {{2.0f, 0.0f, 0.0f}, &axUnturned, true},    {{2.01f, 0.0f, 0.0f}, &axUnturned, false},
        {{2.4f, 0.0f, 0.0f}, &axQuarterTurn, true}, {{2.45f, 0.0f, 0.0f}, &axQuarterTurn, false},
        {{1.75f, 0.0f, 1.75f}, &axUnturned, true},  {{1.75f, 0.0f, 1.75f}, &axQuarterTurn, false},
    };
    for (const OverlapCase& rxCase : axCases)
        EXPECT_EQ(Tevra_OrientedBox::Intersects({1.0f, 1.0f, 1.0f}, rxCase.xCentreB, *rxCase.paxAxes, {1.0f, 1.0f, 1.0f}),
                  rxCase.bOverlaps)
            << rxCase.xCentreB.x << " " << rxCase.xCentreB.z;
}

TEST_F(GLYNT_VehiclePushTest, AnActorInATurnedVehiclesWayIsPushedOutOfItsNearestFace)
{
    // The humvee faces +x (a quarter turn): its nose at x 2.4, its sides at z -1.1 and 1.1.
    Tevra_Collision_Box xShape(PUSHTEST_HUMVEE);
    Tevra_Dynamic_Object* pxHumvee = AddTurnedBody(xShape, Tevra_Vector_3(0.0f, 0.0f, 0.0f), 1.5707964f);
    ASSERT_NE(pxHumvee, nullptr);
    ASSERT_TRUE(pxHumvee->IsUsingRotatedBB());

    // 20 cm into its side: out of the side, no further than it must (the bisection's last step, 0.333 / 64).
    Tevra_Dynamic_Object* pxActor = AddBody(HumanBox(), Tevra_Vector_3(0.5f, 0.0f, 1.2f));
    ASSERT_TRUE(GLYNT_Dynamics_System::ActorTouchesVehicle(pxActor, pxHumvee, TEVRA_GUID_UNREGISTERED, 0.0f));
    Tevra_Vector_3 xOut;
    ASSERT_TRUE(GLYNT_Dynamics_System::PushActorOutOfVehicle(xOut, pxActor, pxHumvee, 1.0f / 30.0f));
    EXPECT_NEAR(xOut.x, 0.5f, 1e-4f);
    EXPECT_GE(xOut.z, 1.4f);
    EXPECT_LT(xOut.z, 1.4f + 0.34f / 64.0f + 1e-4f);
    pxActor->SetPosition(xOut);
    EXPECT_FALSE(GLYNT_Dynamics_System::ActorTouchesVehicle(pxActor, pxHumvee, TEVRA_GUID_UNREGISTERED, 0.0f));

    // 10 cm into its nose the push goes forward and 0.4 of that towards the side he stands nearer, until clear.
    pxActor->SetPosition(Tevra_Vector_3(2.6f, 0.0f, -0.5f));
    ASSERT_TRUE(GLYNT_Dynamics_System::PushActorOutOfVehicle(xOut, pxActor, pxHumvee, 0.02f));
    const Tevra_Vector_3 xMoved = xOut - Tevra_Vector_3(2.6f, 0.0f, -0.5f);
    EXPECT_GE(xMoved.x, 0.1f);
    EXPECT_LT(xMoved.x, 0.1f + 0.2f / 64.0f);
    EXPECT_NEAR(xMoved.z / xMoved.x, -0.4f, 1e-3f);

    // A quarter turn matters: where the world boxes overlap but the humvee's long side does not reach, no touch.
    Tevra_Dynamic_Object* pxOther = AddTurnedBody(xShape, Tevra_Vector_3(10.0f, 0.0f, 0.0f), 0.7853982f);
    pxActor->SetPosition(Tevra_Vector_3(12.0f, 0.0f, 2.0f));
    ASSERT_TRUE(pxActor->GetWorldBox().Overlaps(pxOther->GetWorldBox()));
    EXPECT_FALSE(GLYNT_Dynamics_System::ActorTouchesVehicle(pxActor, pxOther, TEVRA_GUID_UNREGISTERED, 0.0f));
    EXPECT_FALSE(GLYNT_Dynamics_System::PushActorOutOfVehicle(xOut, pxActor, pxOther, 0.02f));

    // Standing 5 cm over the roof he touches only when the test reaches 10 cm below him; a vehicle out of
    // collision touches no one.
    pxActor->SetPosition(Tevra_Vector_3(0.0f, -1.95f, 0.0f));
    EXPECT_FALSE(GLYNT_Dynamics_System::ActorTouchesVehicle(pxActor, pxHumvee, TEVRA_GUID_UNREGISTERED, 0.0f));
    EXPECT_TRUE(GLYNT_Dynamics_System::ActorTouchesVehicle(pxActor, pxHumvee, TEVRA_GUID_UNREGISTERED, 0.1f));
    pxHumvee->SetFlag(Tevra_Dynamic_Object::FLAG_EXCLUDED, true);
    EXPECT_FALSE(GLYNT_Dynamics_System::ActorTouchesVehicle(pxActor, pxHumvee, TEVRA_GUID_UNREGISTERED, 0.1f));

    AssertCapture xAsserts;
    EXPECT_FALSE(GLYNT_Dynamics_System::ActorTouchesVehicle(nullptr, pxHumvee, TEVRA_GUID_UNREGISTERED, 0.0f));
    EXPECT_EQ(xAsserts.Count(), 1u) << "Null dynamics block";
}

TEST_F(GLYNT_VehiclePushTest, AWreckIsPushedApartFromTheVehicleTurnedBoxAgainstTurnedBox)
{
    Tevra_Collision_Box xShape(PUSHTEST_HUMVEE);
    Tevra_Dynamic_Object* pxHumvee = AddTurnedBody(xShape, Tevra_Vector_3(0.0f, 0.0f, 0.0f), 0.0f);
    // A wreck turned a quarter, lying across the humvee's nose with 10 cm of it inside.
    Tevra_Dynamic_Object* pxWreck = AddTurnedBody(xShape, Tevra_Vector_3(0.0f, 0.0f, 3.4f), 1.5707964f);
    ASSERT_TRUE(pxHumvee && pxWreck);
    Tevra_Vector_3 xOut;
    // Its middle lies beyond the nose and halfway across: pushed forward, and 0.4 of that to the side.
    ASSERT_TRUE(GLYNT_Dynamics_System::PushBodyFromVehicle(xOut, pxWreck, pxHumvee, 1.0f / 30.0f));
    EXPECT_GE(xOut.z, 3.5f);
    EXPECT_LT(xOut.z, 3.5f + 0.34f / 64.0f);
    EXPECT_NEAR(xOut.x / (xOut.z - 3.4f), 0.4f, 1e-3f);

    // Moved there, the two no longer meet.
    pxWreck->SetPosition(xOut);
    EXPECT_FALSE(GLYNT_Dynamics_System::PushBodyFromVehicle(xOut, pxWreck, pxHumvee, 1.0f / 30.0f));
    const Tevra_Vector_3 axAxes[3] = {{0.0f, 0.0f, -1.0f}, {0.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}};
    EXPECT_FALSE(Tevra_OrientedBox::Intersects(PushTest_Half(PUSHTEST_HUMVEE), pxWreck->GetPosition() -
                                                   PUSHTEST_HUMVEE.GetCentre() + Tevra_Vector_3(0.0f, -0.95f, 0.0f),
                                               axAxes, PushTest_Half(PUSHTEST_HUMVEE)));
}

TEST_F(GLYNT_VehiclePushTest, PuttingAnActorDownGathersWhatSitsOnTheVehicleAndTheVehicleItIsMountedIn)
{
    Tevra_Collision_Box xShape(PUSHTEST_HUMVEE);
    Tevra_Dynamic_Object* pxTurret = AddTurnedBody(xShape, Tevra_Vector_3(0.0f, -2.0f, 0.0f), 0.0f);
    Tevra_Dynamic_Object* pxCarrier = AddTurnedBody(xShape, Tevra_Vector_3(0.0f, 0.0f, 0.0f), 0.0f);
    Tevra_Dynamic_Object* pxNPC = AddBody(HumanBox(), Tevra_Vector_3(0.0f, -3.0f, 0.0f));
    m_xWorld.m_pxNPC = pxNPC;
    m_xWorld.m_pxTurret = pxTurret;
    m_xWorld.m_pxCarrier = pxCarrier;

    // The turret, what the carrier seats (the turret and its gunner) and the carrier itself: kept, so that the
    // placement which follows finds them without gathering again.
    EXPECT_EQ(GLYNT_Dynamics_System::GatherVehicleContactPolygons(pxTurret, 6, -1), 4u * 12u);
    EXPECT_TRUE(GLYNT_Dynamics_System::IsVehicleCacheValid());
    EXPECT_EQ(GLYNT_Dynamics_System::GatherVehiclePolygons(pxTurret, 6, -1), 4u * 12u);

    // A turret out of collision, on nothing, with its gunner being put down: nothing to gather, and nothing
    // reported (a player leaving a turret brings it about).
    pxTurret->SetFlag(Tevra_Dynamic_Object::FLAG_EXCLUDED, true);
    AssertCapture xAsserts;
    EXPECT_EQ(GLYNT_Dynamics_System::GatherVehicleContactPolygons(pxTurret, TEVRA_GUID_UNREGISTERED, -1), 0u);
    EXPECT_EQ(xAsserts.Count(), 0u);
    EXPECT_FALSE(GLYNT_Dynamics_System::IsVehicleCacheValid());
    // A missing block; a parent vehicle that does not exist.
    EXPECT_EQ(GLYNT_Dynamics_System::GatherVehicleContactPolygons(nullptr, 6, -1), 0u);
    EXPECT_EQ(GLYNT_Dynamics_System::GatherVehicleContactPolygons(pxTurret, 7, -1), 0u);
    EXPECT_EQ(xAsserts.Count(), 2u);
}
