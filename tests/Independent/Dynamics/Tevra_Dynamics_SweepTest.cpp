// Swept movement on writer-built levels: falling and landing, steps, walls, ramps, bouncing, resting.

#include "Support/CollisionTestSupport.h"

#include "Independent/Core/Tevra_Collision_Object.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Dynamics/Tevra_Dynamics_System.h"
#include "Independent/Entity/Tevra_PosAndOriInterpolator.h"
#include "Support/AssertCapture.h"

#include <cmath>

namespace
{
using Flag = Tevra_Dynamic_Object;

using SweepTest = CollisionTest;

// A body pressed against a block's face, with its displacement and the candidates around it set, ready for one
// MoveObject pass as the sweep would make it.
void PreparePass(Tevra_Dynamic_Object* pxBody, const Tevra_Vector_3& xDisplacement)
{
    pxBody->SetDisplacement(xDisplacement);
    pxBody->SetRemainingLength(xDisplacement.Magnitude());
    Tevra_BoundingBox xQuery = pxBody->GetWorldBox();
    xQuery.AddBox(Tevra_BoundingBox(xQuery.MinX + xDisplacement.x, xQuery.MaxX + xDisplacement.x,
                                    xQuery.MinY + xDisplacement.y, xQuery.MaxY + xDisplacement.y,
                                    xQuery.MinZ + xDisplacement.z, xQuery.MaxZ + xDisplacement.z));
    Tevra_Dynamics_System::SetCurrentObject(pxBody);
    Tevra_Dynamics_System::GatherEnvironmentPolygonsInBox(xQuery);
    Tevra_Dynamics_System::SetStepHeight(0.0f);
}
} // namespace

TEST_F(SweepTest, AFallingBodyLandsOnFlatGroundAndLosesItsSidewaysSpeed)
{
    ASSERT_TRUE(LoadEnvironment(MakeLevel({})));
    Tevra_Dynamic_Object* pxBody = AddBody(HumanBox(), Tevra_Vector_3(0.0f, -3.0f, 0.0f));
    ASSERT_TRUE(pxBody);
    pxBody->SetVelocity(Tevra_Vector_3(2.0f, 0.0f, 0.0f));

    Step(TIME_STEP);
    EXPECT_GT(pxBody->GetPosition().y, -3.0f); // y points down
    EXPECT_FALSE(pxBody->HasFlag(Flag::FLAG_ON_GROUND));
    Step(TIME_STEP, 60);

    EXPECT_TRUE(pxBody->HasFlag(Flag::FLAG_ON_GROUND));
    EXPECT_TRUE(pxBody->HasFlag(Flag::FLAG_FLAT_GROUND));
    EXPECT_LE(pxBody->GetWorldBox().MaxY, 0.0f);
    EXPECT_GT(pxBody->GetWorldBox().MaxY, -0.002f);
    EXPECT_EQ(pxBody->GetVelocity().x, 0.0f);
    EXPECT_EQ(pxBody->GetVelocity().z, 0.0f);
    EXPECT_LE(pxBody->GetVelocity().y, 0.0f);
    EXPECT_FLOAT_EQ(static_cast<Tevra_DynamicBlock_Dynamic*>(pxBody)->GetLastContactNormal().y, -1.0f);
}

TEST_F(SweepTest, ABouncingBodyReflectsItsVelocityAndASlidingOneLosesIt)
{
    ASSERT_TRUE(LoadEnvironment(MakeLevel({})));
    Tevra_Dynamic_Object* pxBouncing = AddBody(HumanBox(), Tevra_Vector_3(0.0f, -0.05f, 0.0f));
    Tevra_Dynamic_Object* pxSliding = AddBody(HumanBox(), Tevra_Vector_3(5.0f, -0.05f, 0.0f));
    for (Tevra_Dynamic_Object* pxBody : {pxBouncing, pxSliding})
    {
        pxBody->SetFlag(Flag::FLAG_GRAVITY, false);
        pxBody->SetVelocity(Tevra_Vector_3(0.0f, 3.0f, 0.0f));
    }
    pxBouncing->SetBounce(1.0f);
    Step(TIME_STEP);
    EXPECT_NEAR(pxBouncing->GetVelocity().y, -3.0f, 1e-4f);
    EXPECT_NEAR(pxSliding->GetVelocity().y, 0.0f, 1e-4f);
}

TEST_F(SweepTest, AWalkerStepsUpALowStepAndIsStoppedByAHighOne)
{
    // Blocks whose tops are 0.3 and 0.5 above the body's underside as it meets them.
    struct Case
    {
        f32 fStepTop;
        bool bClimbs;
    };
    for (const Case& rxCase : {Case{-0.3f, true}, Case{-0.5f, false}})
    {
        ASSERT_TRUE(LoadEnvironment(MakeLevel({Tevra_BoundingBox(1.0f, 3.0f, rxCase.fStepTop, 0.0f, -2.0f, 2.0f)})));
        Tevra_Dynamic_Object* pxBody = AddBody(HumanBox(), Tevra_Vector_3(0.6995f, 0.0f, 0.0f), Flag::FLAG_STEP_UP);
        const Tevra_Vector_3 xStart = pxBody->GetPosition();
        PreparePass(pxBody, Tevra_Vector_3(0.2f, 0.0f, 0.0f));
        EXPECT_TRUE(Tevra_Dynamics_System::MoveObject(pxBody));
        const Tevra_Vector_3 xMoved = pxBody->GetPosition() - xStart;
        if (rxCase.bClimbs)
        {
            // Lifted by the ledge's height and 0.05 more, and carried 0.1 forward onto it.
            EXPECT_NEAR(xMoved.y, -0.35f, 1e-4f);
            EXPECT_NEAR(xMoved.x, 0.1f, 0.0017f);
            EXPECT_TRUE(pxBody->HasFlag(Flag::FLAG_ON_GROUND));
            EXPECT_TRUE(pxBody->HasFlag(Flag::FLAG_STEPPED_UP));
            EXPECT_NEAR(pxBody->GetRemainingLength(), 0.2f, 1e-4f); // the move goes on from up there
        }
        else
        {
            EXPECT_EQ(xMoved.y, 0.0f);
            EXPECT_LT(pxBody->GetWorldBox().MaxX, 1.0f);
            EXPECT_FALSE(pxBody->HasFlag(Flag::FLAG_STEPPED_UP));
            EXPECT_TRUE(pxBody->HasFlag(Flag::FLAG_PUSHING_WALL));
            // 1.01 times the push into the wall is taken off: what is left leads away from it.
            EXPECT_NEAR(pxBody->GetDisplacement().x, -0.002f, 1e-5f);
        }
        TearDown();
        SetUp();
    }
}

TEST_F(SweepTest, AWalkerClimbsAFlightOfStepsOverFrames)
{
    ASSERT_TRUE(LoadEnvironment(MakeLevel({Tevra_BoundingBox(1.0f, 6.0f, -0.3f, 0.0f, -2.0f, 2.0f),
                                           Tevra_BoundingBox(2.0f, 6.0f, -0.6f, -0.3f, -2.0f, 2.0f)})));
    Tevra_Dynamic_Object* pxBody = AddBody(HumanBox(), Tevra_Vector_3(0.0f, 0.0f, 0.0f), Flag::FLAG_STEP_UP);
    pxBody->SetDriveVelocity(Tevra_Vector_3(2.0f, 0.0f, 0.0f));
    Step(TIME_STEP, 45);
    EXPECT_GT(pxBody->GetPosition().x, 2.5f);
    EXPECT_NEAR(pxBody->GetWorldBox().MaxY, -0.6f, 0.03f);
    EXPECT_TRUE(pxBody->HasFlag(Flag::FLAG_ON_GROUND));
}

TEST_F(SweepTest, ABodySlidesAlongAWallAndComesToRest)
{
    // A wall across z = 3 (its face looks towards -z).
    ASSERT_TRUE(LoadEnvironment(MakeLevel({Tevra_BoundingBox(-20.0f, 20.0f, -3.0f, 0.0f, 3.0f, 4.0f)})));
    Tevra_Dynamic_Object* pxBody = AddBody(HumanBox(), Tevra_Vector_3(0.0f, 0.0f, 2.0f), Flag::FLAG_STEP_UP);
    pxBody->SetDriveVelocity(Tevra_Vector_3(2.0f, 0.0f, 2.0f));
    Step(TIME_STEP, 30);
    EXPECT_GT(pxBody->GetPosition().x, 1.5f); // it went on along the wall
    EXPECT_LE(pxBody->GetWorldBox().MaxZ, 3.0f);
    EXPECT_GT(pxBody->GetWorldBox().MaxZ, 2.99f);

    pxBody->SetDriveVelocity(Tevra_Vector_3());
    Step(TIME_STEP, 3);
    const Tevra_Vector_3 xRest = pxBody->GetPosition();
    Step(TIME_STEP, 10);
    EXPECT_EQ(pxBody->GetPosition(), xRest);
    EXPECT_EQ(pxBody->GetVelocity(), Tevra_Vector_3());
    EXPECT_TRUE(pxBody->HasFlag(Flag::FLAG_ON_GROUND));
}

TEST_F(SweepTest, ARampSteeperThanFlatIsGroundButNotFlat)
{
    // Slopes by the y of their normals: a floor of 20 degrees, a ramp of 55, a wall-like slope of 70.
    struct Case
    {
        f32 fDegrees;
        bool bGround;
        bool bFlat;
    };
    for (const Case& rxCase : {Case{20.0f, true, true}, Case{55.0f, true, false}, Case{70.0f, false, false}})
    {
        const f32 fRise = std::tan(rxCase.fDegrees * 3.14159265f / 180.0f) * 4.0f;
        Tevra_CollisionChunks::Environment xLevel = MakeLevel({}, false);
        // Rising towards +x (up is -y), wound so that its normal points up and out.
        xLevel.xModules[0].xMesh.AddQuad(Tevra_Vector_3(-2.0f, 0.0f, -2.0f), Tevra_Vector_3(2.0f, -fRise, -2.0f),
                                         Tevra_Vector_3(2.0f, -fRise, 2.0f), Tevra_Vector_3(-2.0f, 0.0f, 2.0f));
        ASSERT_TRUE(LoadEnvironment(xLevel));
        Tevra_Dynamic_Object* pxBody = AddBody(Tevra_BoundingBox(-0.1f, 0.1f, -0.2f, 0.0f, -0.1f, 0.1f),
                                               Tevra_Vector_3(0.0f, -fRise * 0.5f - 1.0f, 0.0f));
        bool bGround = false;
        bool bFlat = false;
        for (u32 u = 0; u < 30; ++u)
        {
            Step(TIME_STEP);
            bGround = bGround || pxBody->HasFlag(Flag::FLAG_ON_GROUND);
            bFlat = bFlat || pxBody->HasFlag(Flag::FLAG_FLAT_GROUND);
        }
        EXPECT_EQ(bGround, rxCase.bGround) << rxCase.fDegrees;
        EXPECT_EQ(bFlat, rxCase.bFlat) << rxCase.fDegrees;
        TearDown();
        SetUp();
    }
}

TEST_F(SweepTest, NothingToMoveMakesNoPassAndATouchingBodySlidesAtOnce)
{
    ASSERT_TRUE(LoadEnvironment(MakeLevel({Tevra_BoundingBox(1.0f, 2.0f, -3.0f, 0.0f, -2.0f, 2.0f)})));
    Tevra_Dynamic_Object* pxStill = AddBody(HumanBox(), Tevra_Vector_3(-5.0f, -1.0f, 0.0f));
    pxStill->SetFlag(Flag::FLAG_GRAVITY, false);
    Step(TIME_STEP);
    EXPECT_EQ(pxStill->GetPosition(), Tevra_Vector_3(-5.0f, -1.0f, 0.0f));
    EXPECT_FALSE(pxStill->HasFlag(Flag::FLAG_TOUCHED));

    // Against the wall already: no advance into it, the move turns along it at once.
    Tevra_Dynamic_Object* pxTouching = AddBody(HumanBox(), Tevra_Vector_3(0.7f, -0.5f, 0.0f));
    PreparePass(pxTouching, Tevra_Vector_3(0.1f, 0.0f, 0.1f));
    EXPECT_TRUE(Tevra_Dynamics_System::MoveObject(pxTouching));
    EXPECT_EQ(pxTouching->GetPosition(), Tevra_Vector_3(0.7f, -0.5f, 0.0f));
    EXPECT_NEAR(pxTouching->GetDisplacement().x, -0.001f, 1e-5f); // 1.01 times the push is taken off
    EXPECT_FLOAT_EQ(pxTouching->GetDisplacement().z, 0.1f);
}

TEST_F(SweepTest, TooManyPolygonsForTheCandidatesAreReported)
{
    // 600 double-sided quads in one spot: 2400 triangles for a 2000-triangle array.
    Tevra_CollisionChunks::Environment xLevel = MakeLevel({}, false);
    for (u32 u = 0; u < 600; ++u)
    {
        const f32 fY = -0.001f * static_cast<f32>(u);
        xLevel.xModules[0].xMesh.AddQuad(Tevra_Vector_3(-1.0f, fY, -1.0f), Tevra_Vector_3(-1.0f, fY, 1.0f),
                                         Tevra_Vector_3(1.0f, fY, 1.0f), Tevra_Vector_3(1.0f, fY, -1.0f), 1);
    }
    ASSERT_TRUE(LoadEnvironment(xLevel));
    Tevra_Dynamic_Object* pxBody = AddBody(HumanBox(), Tevra_Vector_3(0.0f, 0.0f, 0.0f));
    AssertCapture xCapture;
    Step(TIME_STEP, 20);
    EXPECT_TRUE(xCapture.HasMessage("Collision polygon array is full"));
    EXPECT_EQ(Tevra_Dynamics_System::GetCandidateCount(), Tevra_Dynamics_System::MAX_COLLISION_POLYGONS);
    (void)pxBody;
}

TEST_F(SweepTest, AnInterpolatorsGuessBeyondItsNewestReportStopsAtAWall)
{
    ASSERT_TRUE(LoadEnvironment(MakeLevel({Tevra_BoundingBox(1.5f, 3.0f, -3.0f, 0.0f, -2.0f, 2.0f)})));
    Tevra_Collision_Box xShape(HumanBox());
    Tevra_PosAndOriInterpolator xInterpolator;
    xInterpolator.SetCollisionObject(&xShape, -1);
    // Reports 0.1 s apart moving 1 along x: the guess 0.1 s past the newest would put the box into the wall.
    xInterpolator.AddSample(Tevra_Vector_3(0.0f, -0.01f, 0.0f), Tevra_Quat(), 10.0f);
    xInterpolator.AddSample(Tevra_Vector_3(1.0f, -0.01f, 0.0f), Tevra_Quat(), 10.1f);
    Tevra_Timers::AddFrameTimeSample(10.3f, 0.0f, true);
    Tevra_Vector_3 xPosition;
    Tevra_Vector_3 xVelocity;
    xInterpolator.GetPositionAndVelocity(xPosition, xVelocity);
    EXPECT_LE(xPosition.x + 0.3f, 1.5f);
    EXPECT_GT(xPosition.x + 0.3f, 1.45f);
    Tevra_Timers::Shutdown();
}
