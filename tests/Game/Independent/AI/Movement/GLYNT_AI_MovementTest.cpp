// The AI movement objects on the real dynamics world: the frame's strongest request wins and the next frame starts
// from none, each kind turns at its own bound (the root at pi a second, vehicles by angular velocity, the turret's
// gun within its limits), players keep their room, the human's pose requests exclude each other, and the saved
// words come back byte for byte while bad ones are refused.

#include "AIMovementTestSupport.h"
#include "Independent/ChunkSystem/Tevra_Chunk_MemoryStream.h"

#include <cmath>
#include <cstring>
#include <limits>

using namespace AIMovementTestSupport;

// ---- Requests ---------------------------------------------------------------------------------------------------

// Heading +x and a look-at towards -x in the same frame, in either order: the body turns towards the look-at; the
// frame after, with no request, it stays where it got to.
TEST_F(AIMovementTest, ALookAtBeatsAHeadingInTheSameFrame)
{
    for (const bool bLookAtFirst : {true, false})
    {
        const Tevra_Vector_3 xStart(bLookAtFirst ? 0.0f : 5.0f, 0, 0);
        TestNPC& rxNPC = Add<TestNPC>(100001u + (bLookAtFirst ? 0u : 1u), xStart);
        GLYNT_AI_Movement_Human& rxMovement = Move<GLYNT_AI_Movement_Human>(rxNPC);
        const Tevra_Vector_3 xLookAt = xStart + Tevra_Vector_3(-10, 0, 0);
        if (bLookAtFirst)
            rxMovement.LookAt(xLookAt);
        rxMovement.SetHeading(Tevra_Maths::HALF_PI);
        if (!bLookAtFirst)
            rxMovement.LookAt(xLookAt);
        EXPECT_EQ(rxMovement.GetLookRequest(), GLYNTAILook_LookAt);
        Tick();
        rxMovement.Update();
        const f32 fStep = Tevra_Maths::PI * Tevra_Timers::GetGameFrameTime();
        EXPECT_NEAR(YawOf(rxNPC.GetOrientation()), -fStep, 1e-4f) << "look-at first " << bLookAtFirst;
        EXPECT_EQ(rxMovement.GetLookRequest(), GLYNTAILook_None);
        EXPECT_FALSE(rxMovement.IsAimed());

        Tick();
        rxMovement.Update();
        EXPECT_NEAR(YawOf(rxNPC.GetOrientation()), -fStep, 1e-4f) << "look-at first " << bLookAtFirst;
    }
}

// A look-at held each frame turns at pi a second, is aimed on the frame it arrives, and not once it is no longer
// asked for.
TEST_F(AIMovementTest, ALookAtIsAimedOnTheFrameItArrivesAndOnlyWhileAsked)
{
    TestNPC& rxNPC = Add<TestNPC>(100001u, Tevra_Vector_3(0, 0, 0));
    GLYNT_AI_Movement_Human& rxMovement = Move<GLYNT_AI_Movement_Human>(rxNPC);
    u32 uFrames = 0;
    while (!rxMovement.IsAimed() && uFrames < 100)
    {
        rxMovement.LookAt(Tevra_Vector_3(10, 0, 0));
        Tick();
        rxMovement.Update();
        ++uFrames;
    }
    ASSERT_TRUE(rxMovement.IsAimed());
    // A quarter turn at pi a second takes half a second.
    EXPECT_NEAR(uFrames * Tevra_Timers::GetGameFrameTime(), 0.5f, 0.04f);
    EXPECT_NEAR(YawOf(rxNPC.GetOrientation()), Tevra_Maths::HALF_PI, 1e-4f);
    Tick();
    rxMovement.Update();
    EXPECT_FALSE(rxMovement.IsAimed());
}

// Once aimed, the aim direction the actor fires along points at the look-at point, pitch included (y grows
// downwards: a point below and ahead); before its first update the movement aims straight ahead.
TEST_F(AIMovementTest, TheAimDirectionPointsAtTheLookAtPointOnceAimed)
{
    TestNPC& rxNPC = Add<TestNPC>(100001u, Tevra_Vector_3(0, 0, 0));
    GLYNT_AI_Movement_Human& rxMovement = Move<GLYNT_AI_Movement_Human>(rxNPC);
    EXPECT_NEAR(rxMovement.GetAimDirection().z, 1.0f, 1e-6f);
    const Tevra_Vector_3 xPoint(-6.0f, 3.0f, 8.0f);
    for (u32 uFrames = 0; !rxMovement.IsAimed() && uFrames < 100; ++uFrames)
    {
        rxMovement.LookAt(xPoint);
        Tick();
        rxMovement.Update();
    }
    ASSERT_TRUE(rxMovement.IsAimed());
    Tevra_Vector_3 xExpected = xPoint - rxMovement.GetPosition();
    xExpected = xExpected * (1.0f / xExpected.Magnitude());
    const Tevra_Vector_3& rxAim = rxMovement.GetAimDirection();
    EXPECT_NEAR(rxAim.x, xExpected.x, 1e-4f);
    EXPECT_NEAR(rxAim.y, xExpected.y, 1e-4f);
    EXPECT_NEAR(rxAim.z, xExpected.z, 1e-4f);
}

// With a parent orientation (a seat facing +x) a look-at is taken in the parent's frame, its yaw kept within a
// quarter turn either side of the parent's forward; the frame after, the reference is the identity again.
TEST_F(AIMovementTest, ALookAtWithAParentStaysWithinAQuarterTurnOfIt)
{
    struct Case
    {
        Tevra_Vector_3 xPoint;
        f32 fWorldYaw;
        bool bInFront;
    };
    const Case axCases[] = {
        {Tevra_Vector_3(10, 0, 1e-3f), Tevra_Maths::HALF_PI, true},  // straight along the parent's forward
        {Tevra_Vector_3(-10, 0, -1e-3f), Tevra_Maths::PI, false},    // behind: held at the quarter turn right
        {Tevra_Vector_3(-10, 0, 1e-3f), 0.0f, false},                // behind, a little left: the quarter turn left
    };
    const Tevra_Matrix xSeat = Tevra_Maths::MatrixOf(Tevra_Euler_3(0.0f, Tevra_Maths::HALF_PI, 0.0f));
    Tevra_Guid uGuid = 100001;
    for (const Case& rxCase : axCases)
    {
        TestNPC& rxNPC = Add<TestNPC>(uGuid++, Tevra_Vector_3(0, 0, 0));
        GLYNT_AI_Movement_Human& rxMovement = Move<GLYNT_AI_Movement_Human>(rxNPC);
        for (u32 u = 0; u < 60; ++u)
        {
            rxMovement.SetParentOrientation(xSeat);
            EXPECT_EQ(rxMovement.IsInFront(rxCase.xPoint), rxCase.bInFront);
            rxMovement.LookAt(rxCase.xPoint);
            Tick();
            rxMovement.Update();
        }
        EXPECT_NEAR(std::fabs(std::remainder(YawOf(rxNPC.GetOrientation()) - rxCase.fWorldYaw, Tevra_Maths::TWO_PI)),
                    0.0f, 1e-3f);
        EXPECT_TRUE(rxMovement.IsInFront(rxCase.xPoint)); // no parent given for the next frame
    }
}

// The time still grows while the body stays, and starts again from 0 when it moves.
TEST_F(AIMovementTest, TheTimeStillRestartsWhenTheBodyMoves)
{
    TestNPC& rxNPC = Add<TestNPC>(100001u, Tevra_Vector_3(0, 0, 0));
    GLYNT_AI_Movement_Human& rxMovement = Move<GLYNT_AI_Movement_Human>(rxNPC);
    rxMovement.Update();
    for (u32 u = 0; u < 70; ++u)
    {
        Tick();
        rxMovement.Update();
    }
    EXPECT_GT(rxMovement.GetTimeStill(), 2.0f);
    ASSERT_TRUE(rxMovement.MoveTo(Tevra_Vector_3(0.5f, 0, 0)));
    Tick();
    rxMovement.Update();
    EXPECT_EQ(rxMovement.GetTimeStill(), 0.0f);
}

// ---- Vehicles ---------------------------------------------------------------------------------------------------

// A helicopter asked to face the other way speeds up its turn by at most pi a second each second, never turns
// faster than the angle left asks, and snaps onto the heading with no spin left once within 0.1.
TEST_F(AIMovementTest, AHelicopterTurnsWithGrowingThenFallingSpeedAndSnaps)
{
    TestVehicle& rxHelicopter = Add<TestVehicle>(100010u, GLYNTEntityClass_Helicopter, Tevra_Vector_3(0, -10, 0));
    GLYNT_AI_Movement_Helicopter& rxMovement = Move<GLYNT_AI_Movement_Helicopter>(rxHelicopter);
    const f32 fTarget = Tevra_Maths::PI - 0.01f;
    f32 fLastSpeed = 0.0f;
    f32 fTopSpeed = 0.0f;
    bool bSlowedDown = false;
    u32 uFrames = 0;
    for (; uFrames < 400; ++uFrames)
    {
        rxMovement.SetHeading(fTarget);
        Tick();
        rxMovement.Update();
        if (rxMovement.GetCurrentAngles().y == fTarget)
            break;
        const f32 fSpeed = rxMovement.GetAngularVelocity().y;
        const f32 fFrame = Tevra_Timers::GetGameFrameTime();
        EXPECT_LE(std::fabs(fSpeed - fLastSpeed), Tevra_Maths::PI * fFrame + 1e-4f) << "frame " << uFrames;
        bSlowedDown = bSlowedDown || fSpeed < fTopSpeed - 1e-3f;
        fTopSpeed = std::max(fTopSpeed, fSpeed);
        fLastSpeed = fSpeed;
    }
    ASSERT_LT(uFrames, 400u);
    EXPECT_TRUE(bSlowedDown);
    EXPECT_GT(fTopSpeed, 0.5f);
    EXPECT_EQ(rxMovement.GetAngularVelocity().y, 0.0f);
    EXPECT_NEAR(YawOf(rxHelicopter.GetOrientation()), fTarget, 1e-4f);
}

TEST_F(AIMovementTest, EachVehicleKindHasItsTuning)
{
    TestVehicle& rxVehicle = Add<TestVehicle>(100010u, GLYNTEntityClass_WheeledVehicle, Tevra_Vector_3(0, 0, 0));
    struct Case
    {
        const GLYNT_AI_Movement_Vehicle& rxMovement;
        f32 fGain;
        f32 fAcceleration;
    };
    const Case axCases[] = {
        {Move<GLYNT_AI_Movement_Helicopter>(rxVehicle), 1.0f, Tevra_Maths::PI},
        {Move<GLYNT_AI_Movement_Boat>(rxVehicle, 0), 1.0f, Tevra_Maths::PI},
        {Move<GLYNT_AI_Movement_Boat>(rxVehicle, 2), 5.0f, Tevra_Maths::PI},
        {Move<GLYNT_AI_Movement_WheeledVehicle>(rxVehicle), 4.0f, 4.0f * Tevra_Maths::PI},
    };
    for (const Case& rxCase : axCases)
    {
        EXPECT_EQ(rxCase.rxMovement.GetTurnGain(), rxCase.fGain);
        EXPECT_EQ(rxCase.rxMovement.GetTurnAcceleration(), rxCase.fAcceleration);
        EXPECT_TRUE(rxCase.rxMovement.IsVehicleMovement());
    }
}

// ---- The turret -------------------------------------------------------------------------------------------------

// The gun turns at 3 radians a second towards the point; one outside its yaw limits stops at the limit (either
// side) and is never aimed, one inside is reached. The turret's body never turns.
TEST_F(AIMovementTest, ATurretStopsAtItsYawLimit)
{
    struct Case
    {
        Tevra_Vector_3 xPoint;
        f32 fEndYaw;
        bool bAimed;
    };
    const Case axCases[] = {
        {Tevra_Vector_3(20, 0, 0), 0.5f, false},                        // right, past the second limit
        {Tevra_Vector_3(-20, 0, 0), Tevra_Maths::TWO_PI - 0.5f, false}, // left, past the first
        {Tevra_Vector_3(20.0f * std::sin(0.3f), 0, 20.0f * std::cos(0.3f)), 0.3f, true},
    };
    Tevra_Guid uGuid = 100020;
    for (const Case& rxCase : axCases)
    {
        TestPlayer& rxGunner = Add<TestPlayer>(uGuid - 99000, Tevra_Vector_3(0, 0, -3));
        TestTurret& rxTurret = Add<TestTurret>(uGuid++, Tevra_Vector_3(0, 0, 0));
        rxTurret.m_uGunner = rxGunner.GetGuid();
        rxTurret.m_afYawLimit[0] = 0.5f;
        rxTurret.m_afYawLimit[1] = 0.5f;
        GLYNT_AI_Movement_Turret& rxMovement = Move<GLYNT_AI_Movement_Turret>(rxTurret);
        bool bEverAimed = false;
        for (u32 u = 0; u < 90; ++u)
        {
            // The turret is aimed at the point's height (its own), so only the yaw matters here.
            rxMovement.LookAt(rxCase.xPoint);
            Tick();
            rxMovement.Update();
            bEverAimed = bEverAimed || rxMovement.IsAimed();
            const f32 fOff = std::fabs(std::remainder(rxTurret.m_fYaw, Tevra_Maths::TWO_PI));
            EXPECT_LE(fOff, 0.5f + 1e-5f);
        }
        EXPECT_NEAR(rxTurret.m_fYaw, rxCase.fEndYaw, 1e-4f);
        EXPECT_EQ(bEverAimed, rxCase.bAimed);
        EXPECT_EQ(rxMovement.IsAimed(), rxCase.bAimed);
        EXPECT_NEAR(YawOf(rxTurret.GetOrientation()), 0.0f, 1e-6f);
    }
}

// The gun turns only while a living gunner sits in seat 0, and not for 8 s after a blast shook him; a dead one
// stops the whole update.
TEST_F(AIMovementTest, ATurretWithoutALivingGunnerDoesNotTurn)
{
    TestTurret& rxTurret = Add<TestTurret>(100020u, Tevra_Vector_3(0, 0, 0));
    GLYNT_AI_Movement_Turret& rxMovement = Move<GLYNT_AI_Movement_Turret>(rxTurret);
    EXPECT_FALSE(rxMovement.CanUpdate());
    rxMovement.LookAt(Tevra_Vector_3(10, 0, 0));
    Tick();
    rxMovement.Update();
    EXPECT_EQ(rxTurret.m_fYaw, 0.0f);

    TestNPC& rxGunner = Add<TestNPC>(100021u, Tevra_Vector_3(0, 0, -2));
    rxTurret.m_uGunner = rxGunner.GetGuid();
    rxMovement.LookAt(Tevra_Vector_3(10, 0, 0));
    Tick();
    rxMovement.Update();
    EXPECT_GT(rxTurret.m_fYaw, 0.0f);

    // Shaken: the gun stays where it is until 8 s of his own frames have passed.
    rxGunner.ApplyExplosionShock(1.0f);
    const f32 fShaken = rxTurret.m_fYaw;
    const auto Frames = [&](u32 uCount)
    {
        for (u32 u = 0; u < uCount; ++u)
        {
            Tick(200);
            rxGunner.Update();
            rxMovement.LookAt(Tevra_Vector_3(10, 0, 0));
            rxMovement.Update();
        }
    };
    Frames(39);
    EXPECT_EQ(rxTurret.m_fYaw, fShaken) << "7.8 s after the blast";
    Frames(2);
    EXPECT_GT(rxTurret.m_fYaw, fShaken) << "8.2 s after the blast";

    const f32 fYaw = rxTurret.m_fYaw;
    rxGunner.SetHealth(0.0f);
    EXPECT_FALSE(rxMovement.CanUpdate());
    rxMovement.LookAt(Tevra_Vector_3(10, 0, 0));
    Tick();
    rxMovement.Update();
    EXPECT_EQ(rxTurret.m_fYaw, fYaw);
}

// The pitch stays within its limits, in the turret's sign (positive downwards): a point far above stops at the
// first limit.
TEST_F(AIMovementTest, ATurretPitchStaysWithinItsLimits)
{
    TestPlayer& rxGunner = Add<TestPlayer>(1001u, Tevra_Vector_3(0, 0, -3));
    TestTurret& rxTurret = Add<TestTurret>(100020u, Tevra_Vector_3(0, 0, 0));
    rxTurret.m_uGunner = rxGunner.GetGuid();
    rxTurret.m_afPitchLimit[0] = 0.2f;
    rxTurret.m_afPitchLimit[1] = 0.3f;
    GLYNT_AI_Movement_Turret& rxMovement = Move<GLYNT_AI_Movement_Turret>(rxTurret);
    for (u32 u = 0; u < 30; ++u)
    {
        rxMovement.LookAt(Tevra_Vector_3(0, -20, 5));
        Tick();
        rxMovement.Update();
    }
    EXPECT_NEAR(rxTurret.m_fPitch, -0.3f, 1e-5f);
    EXPECT_FALSE(rxMovement.IsAimed());
    for (u32 u = 0; u < 30; ++u)
    {
        rxMovement.LookAt(Tevra_Vector_3(0, 20, 5));
        Tick();
        rxMovement.Update();
    }
    EXPECT_NEAR(rxTurret.m_fPitch, 0.2f, 1e-5f);
}

// ---- Room for the players ---------------------------------------------------------------------------------------

// A move into a player's box (grown by 0.2) is refused and leaves the NPC where it was; a player riding a vehicle
// or whose body collides with nothing does not count.
TEST_F(AIMovementTest, AMoveIntoAPlayerIsRefused)
{
    TestNPC& rxNPC = Add<TestNPC>(100001u, Tevra_Vector_3(0, 0, 0));
    TestPlayer& rxPlayer = Add<TestPlayer>(1001u, Tevra_Vector_3(3, 0, 0));
    GLYNT_AI_Movement_Human& rxMovement = Move<GLYNT_AI_Movement_Human>(rxNPC);

    EXPECT_FALSE(rxMovement.MoveTo(Tevra_Vector_3(2.5f, 0, 0)));
    EXPECT_TRUE(rxMovement.IsMoveBlocked());
    EXPECT_EQ(rxNPC.Tevra_ServerEntity_PhysicalObject::GetPosition(), Tevra_Vector_3(0, 0, 0));
    EXPECT_TRUE(rxMovement.MoveTo(Tevra_Vector_3(1.5f, 0, 0)));
    EXPECT_EQ(rxNPC.Tevra_ServerEntity_PhysicalObject::GetPosition(), Tevra_Vector_3(1.5f, 0, 0));

    rxPlayer.GetDynamicsBlock()->SetFlag(Tevra_Dynamic_Object::FLAG_EXCLUDED, true);
    EXPECT_TRUE(rxMovement.MoveTo(Tevra_Vector_3(2.5f, 0, 0)));
    rxPlayer.GetDynamicsBlock()->SetFlag(Tevra_Dynamic_Object::FLAG_EXCLUDED, false);
    EXPECT_FALSE(rxMovement.MoveTo(Tevra_Vector_3(2.9f, 0, 0)));
    rxPlayer.GLYNT_ServerEntity_Actor::SetVehicleAttachedTo(100050u);
    EXPECT_TRUE(rxMovement.MoveTo(Tevra_Vector_3(2.9f, 0, 0)));
}

// ---- The human's requests ---------------------------------------------------------------------------------------

// The pose animation, the pose and the look-up pose are one request; the look-up pose looks straight up.
TEST_F(AIMovementTest, TheHumanPoseRequestsExcludeEachOther)
{
    TestNPC& rxNPC = Add<TestNPC>(100001u, Tevra_Vector_3(0, 0, 0));
    GLYNT_AI_Movement_Human& rxMovement = Move<GLYNT_AI_Movement_Human>(rxNPC);
    u32 uMode = 99;
    Tevra_Vector_3 xDirection;
    EXPECT_FALSE(rxMovement.GetLook(uMode, xDirection));
    rxMovement.SetLook(2, Tevra_Vector_3(1, 0, 0));

    rxMovement.SetPoseAnimation(77);
    EXPECT_EQ(rxMovement.GetPoseAnimation(), 77u);
    rxMovement.SetLookUpPose();
    EXPECT_EQ(rxMovement.GetPoseAnimation(), 0u);
    EXPECT_EQ(rxMovement.GetPose(), GLYNT_AI_Movement::NO_POSE);
    ASSERT_TRUE(rxMovement.GetLook(uMode, xDirection));
    EXPECT_EQ(uMode, 6u);
    EXPECT_EQ(xDirection, Tevra_Vector_3(0, -1, 0));

    rxMovement.SetPose(1);
    EXPECT_EQ(rxMovement.GetPose(), 1u);
    ASSERT_TRUE(rxMovement.GetLook(uMode, xDirection));
    EXPECT_EQ(uMode, 2u);
    EXPECT_EQ(xDirection, Tevra_Vector_3(1, 0, 0));
    rxMovement.ClearPose();
    EXPECT_EQ(rxMovement.GetPose(), GLYNT_AI_Movement::NO_POSE);
}

// The crouched request becomes the NPC's posture at each update; a look behaviour turns it to the nearest player
// until its time runs out.
TEST_F(AIMovementTest, TheHumanUpdateSetsThePostureAndLooksAtTheNearestPlayer)
{
    TestNPC& rxNPC = Add<TestNPC>(100001u, Tevra_Vector_3(0, 0, 0));
    Add<TestPlayer>(1001u, Tevra_Vector_3(-8, 0, 0));
    Add<TestPlayer>(1002u, Tevra_Vector_3(4, 0, 0));
    GLYNT_AI_Movement_Human& rxMovement = Move<GLYNT_AI_Movement_Human>(rxNPC);
    rxMovement.SetCrouched(true);
    rxMovement.SetLookBehaviour(GLYNT_AI_Movement_Human::LOOK_BEHAVIOUR_NEAREST_PLAYER, 1.0f);
    for (u32 u = 0; u < 20; ++u)
    {
        Tick();
        rxMovement.Update();
    }
    EXPECT_EQ(rxNPC.GetPosture(), 1u);
    EXPECT_NEAR(YawOf(rxNPC.GetOrientation()), Tevra_Maths::HALF_PI, 1e-4f);
    for (u32 u = 0; u < 20; ++u)
    {
        Tick();
        rxMovement.Update();
    }
    EXPECT_EQ(rxMovement.GetLookBehaviour(), GLYNT_AI_Movement_Human::LOOK_BEHAVIOUR_NONE);
    rxMovement.SetCrouched(false);
    Tick();
    rxMovement.Update();
    EXPECT_EQ(rxNPC.GetPosture(), 0u);
}

// ---- Saved words ------------------------------------------------------------------------------------------------

namespace
{
std::vector<u8> SaveOf(const GLYNT_AI_Movement& rxMovement)
{
    std::vector<u8> xBytes(rxMovement.GetSaveSize() + 16, 0xCD);
    Tevra_Chunk_MemoryStream xStream(static_cast<u32>(xBytes.size()), xBytes.data());
    rxMovement.Save(xStream);
    EXPECT_EQ(static_cast<u32>(xStream.Tell()), rxMovement.GetSaveSize());
    xBytes.resize(rxMovement.GetSaveSize());
    return xBytes;
}

bool LoadInto(GLYNT_AI_Movement& rxMovement, const std::vector<u8>& xBytes)
{
    Tevra_Chunk_MemoryStream xStream(static_cast<u32>(xBytes.size()), static_cast<const void*>(xBytes.data()));
    return rxMovement.Load(xStream);
}

void PutWord(std::vector<u8>& rxBytes, u32 uOffset, u32 uValue)
{
    for (u32 u = 0; u < 4; ++u)
        rxBytes[uOffset + u] = static_cast<u8>(uValue >> (8 * u));
}
} // namespace

// Each kind saves its size, and a fresh movement loaded from the bytes saves the same bytes again; a convoy
// member's load lists it with the convoy manager.
TEST_F(AIMovementTest, SavedWordsComeBackByteForByte)
{
    TestNPC& rxNPC = Add<TestNPC>(100001u, Tevra_Vector_3(0, 0, 0));
    TestVehicle& rxHelicopter = Add<TestVehicle>(100002u, GLYNTEntityClass_Helicopter, Tevra_Vector_3(0, -10, 0));
    TestVehicle& rxTruck = Add<TestVehicle>(100003u, GLYNTEntityClass_WheeledVehicle, Tevra_Vector_3(10, 0, 0));

    GLYNT_AI_Movement_Human& rxHuman = Move<GLYNT_AI_Movement_Human>(rxNPC);
    rxHuman.SetPoseScale(0.75f);
    rxHuman.SetGroundFollowing(true);
    rxHuman.SetLook(4, Tevra_Vector_3(0.5f, -0.25f, 0.125f));
    rxHuman.SetPose(2);
    rxHuman.SetCrouched(true);
    rxHuman.SetOnLink(true);
    rxHuman.SetLookBehaviour(GLYNT_AI_Movement_Human::LOOK_BEHAVIOUR_NEAREST_NPC, 1.5f);

    GLYNT_AI_Movement_Helicopter& rxHeli = Move<GLYNT_AI_Movement_Helicopter>(rxHelicopter);
    rxHeli.SetAlign(false);
    rxHeli.SetConvoyMember(true);
    rxHeli.SetHeading(2.0f);
    Tick();
    rxHeli.Update();
    ASSERT_NE(rxHeli.GetAngularVelocity().y, 0.0f);

    GLYNT_AI_Movement_WheeledVehicle& rxWheeled = Move<GLYNT_AI_Movement_WheeledVehicle>(rxTruck);

    struct Case
    {
        const GLYNT_AI_Movement& rxSaved;
        GLYNT_AI_Movement& rxFresh;
        u32 uSize;
    };
    GLYNT_AI_Convoy_Manager::Reset();
    const Case axCases[] = {
        {rxHuman, Move<GLYNT_AI_Movement_Human>(rxNPC), 44},
        {rxHeli, Move<GLYNT_AI_Movement_Helicopter>(rxHelicopter), 24},
        {rxWheeled, Move<GLYNT_AI_Movement_WheeledVehicle>(rxTruck), 20},
    };
    for (const Case& rxCase : axCases)
    {
        const std::vector<u8> xBytes = SaveOf(rxCase.rxSaved);
        ASSERT_EQ(xBytes.size(), rxCase.uSize);
        ASSERT_TRUE(LoadInto(rxCase.rxFresh, xBytes));
        EXPECT_EQ(SaveOf(rxCase.rxFresh), xBytes);
    }
    // The helicopter's align flag comes first, the pose scale after it.
    const std::vector<u8> xHeli = SaveOf(rxHeli);
    EXPECT_EQ(xHeli[0], 0u);
    f32 fScale;
    std::memcpy(&fScale, &xHeli[4], 4);
    EXPECT_EQ(fScale, 1.0f);
    EXPECT_EQ(GLYNT_AI_Convoy_Manager::GetNumMembers(), 1u);
    EXPECT_EQ(GLYNT_AI_Convoy_Manager::GetMember(0), rxHelicopter.GetGuid());
}

// Saved words outside their range, a float that is no number, or data cut short are refused and change nothing.
TEST_F(AIMovementTest, BadSavedWordsAreRefusedAndChangeNothing)
{
    TestNPC& rxNPC = Add<TestNPC>(100001u, Tevra_Vector_3(0, 0, 0));
    TestVehicle& rxHelicopter = Add<TestVehicle>(100002u, GLYNTEntityClass_Helicopter, Tevra_Vector_3(0, -10, 0));
    GLYNT_AI_Movement_Human& rxSource = Move<GLYNT_AI_Movement_Human>(rxNPC);
    rxSource.SetPose(1);
    const std::vector<u8> xGood = SaveOf(rxSource);
    const std::vector<u8> xGoodHeli = SaveOf(Move<GLYNT_AI_Movement_Helicopter>(rxHelicopter));
    u32 uNaN;
    const f32 fNaN = std::numeric_limits<f32>::quiet_NaN();
    std::memcpy(&uNaN, &fNaN, 4);

    struct Case
    {
        const char* pcWhat;
        bool bHelicopter;
        u32 uOffset;
        u32 uValue;
    };
    const Case axCases[] = {
        {"movement flag bit 3", false, 4, 8},
        {"pose index 4", false, 28, 4},
        {"look behaviour 3", false, 32, 3},
        {"human flag bit 3", false, 40, 8},
        {"pose scale not a number", false, 0, uNaN},
        {"look direction not a number", false, 16, uNaN},
        {"align flag 2", true, 0, 2},
        {"angular velocity not a number", true, 16, uNaN},
    };
    for (const Case& rxCase : axCases)
    {
        std::vector<u8> xBytes = rxCase.bHelicopter ? xGoodHeli : xGood;
        PutWord(xBytes, rxCase.uOffset, rxCase.uValue);
        GLYNT_AI_Movement& rxFresh =
            rxCase.bHelicopter ? static_cast<GLYNT_AI_Movement&>(Move<GLYNT_AI_Movement_Helicopter>(rxHelicopter))
                               : Move<GLYNT_AI_Movement_Human>(rxNPC);
        const std::vector<u8> xBefore = SaveOf(rxFresh);
        EXPECT_FALSE(LoadInto(rxFresh, xBytes)) << rxCase.pcWhat;
        EXPECT_EQ(SaveOf(rxFresh), xBefore) << rxCase.pcWhat;
    }
    std::vector<u8> xShort = xGood;
    xShort.pop_back();
    GLYNT_AI_Movement_Human& rxFresh = Move<GLYNT_AI_Movement_Human>(rxNPC);
    EXPECT_FALSE(LoadInto(rxFresh, xShort));
    EXPECT_EQ(rxFresh.GetPose(), GLYNT_AI_Movement::NO_POSE);
}
