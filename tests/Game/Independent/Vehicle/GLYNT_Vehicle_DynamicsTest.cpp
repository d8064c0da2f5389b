// The ground fit on real levels: flat ground, a step under one wheel, a wheel without ground, a slope change
// smoothed over time, and the fallbacks when no triple carries the body.

#include "Game/Independent/Vehicle/GLYNT_Vehicle_Dynamics.h"

#include "Support/AssertCapture.h"
#include "Support/CollisionTestSupport.h"
#include "Support/InputRefusalCapture.h"

#include <cmath>

namespace
{
// A humvee-sized body: 2.5 m to each axle, 1.4 m to each side.
void VehicleFit_Dimension(GLYNT_Vehicle_Dynamics& rxFit)
{
    rxFit.SetDimensions(2.5f, 2.5f, 1.4f, 1.4f);
}

// Two patches of ground: flat over x in -40..-20, and rising at the slope (height per metre along +z; y points
// down) over x in 20..40.
Tevra_CollisionChunks::Environment VehicleFit_FlatAndSlope(f32 fSlope)
{
    Tevra_CollisionChunks::Environment xEnvironment;
    xEnvironment.xName = "Slope";
    Tevra_CollisionChunks::Module xModule;
    xModule.xName = "Ground";
    xModule.xMesh.AddBox(Tevra_BoundingBox(-40.0f, -20.0f, 0.0f, 1.0f, -20.0f, 20.0f));
    const f32 fRise = 20.0f * fSlope;
    // Wound so that the face looks up (-y).
    xModule.xMesh.AddQuad(Tevra_Vector_3(20.0f, fRise, -20.0f), Tevra_Vector_3(20.0f, -fRise, 20.0f),
                          Tevra_Vector_3(40.0f, -fRise, 20.0f), Tevra_Vector_3(40.0f, fRise, -20.0f));
    xEnvironment.xModules.push_back(xModule);
    return xEnvironment;
}
} // namespace

class VehicleDynamicsTest : public CollisionTest
{
};

TEST_F(VehicleDynamicsTest, OnFlatGroundTheBodyRestsLevelAtGroundHeight)
{
    ASSERT_TRUE(LoadEnvironment(MakeLevel({})));
    GLYNT_Vehicle_Dynamics xFit(4);
    VehicleFit_Dimension(xFit);
    xFit.SetPosition(Tevra_Vector_3(1.0f, -0.7f, 2.0f));
    xFit.SetForward(Tevra_Vector_3(1.0f, 0.4f, 1.0f)); // the vertical part is dropped
    xFit.Update(1.0f / 30.0f);

    ASSERT_TRUE(xFit.IsPlaneValid());
    EXPECT_FALSE(xFit.HasWheelMissed());
    EXPECT_NEAR(xFit.GetPlaneNormal().x, 0.0f, 1e-6f);
    EXPECT_NEAR(xFit.GetPlaneNormal().y, -1.0f, 1e-6f);
    EXPECT_NEAR(xFit.GetPlaneNormal().z, 0.0f, 1e-6f);
    for (s32 i = 0; i < 4; ++i)
        EXPECT_NEAR(xFit.GetWheel(i).y, 0.0f, 1e-5f) << i;

    Tevra_Vector_3 xPosition;
    xFit.GetPosition(xPosition);
    EXPECT_NEAR(xPosition.y, 0.0f, 1e-5f);
    EXPECT_FLOAT_EQ(xPosition.x, 1.0f);
    EXPECT_FLOAT_EQ(xPosition.z, 2.0f);
    Tevra_Matrix xOrientation;
    xFit.GetOrientation(xOrientation);
    const f32 fRoot = std::sqrt(0.5f);
    EXPECT_NEAR(xOrientation.Get(0, 2), fRoot, 1e-5f); // the heading, level
    EXPECT_NEAR(xOrientation.Get(1, 2), 0.0f, 1e-5f);
    EXPECT_NEAR(xOrientation.Get(1, 1), 1.0f, 1e-5f); // the body's y axis points down
}

TEST_F(VehicleDynamicsTest, AStepUnderOneWheelTiltsTheBody)
{
    // A 0.4 m block under the front right wheel (at x = +1.4, z = +2.5 for a body heading +z).
    ASSERT_TRUE(LoadEnvironment(MakeLevel({Tevra_BoundingBox(1.0f, 2.0f, -0.4f, 0.0f, 2.0f, 3.0f)})));
    GLYNT_Vehicle_Dynamics xFit(4);
    VehicleFit_Dimension(xFit);
    xFit.SetPosition(Tevra_Vector_3(0.0f, -0.5f, 0.0f));
    xFit.SetForward(Tevra_Vector_3(0.0f, 0.0f, 1.0f));
    xFit.Update(1.0f / 30.0f);

    ASSERT_TRUE(xFit.IsPlaneValid());
    EXPECT_NEAR(xFit.GetWheel(3).y, -0.4f, 1e-4f);
    const Tevra_Vector_3& xNormal = xFit.GetPlaneNormal();
    // The raised front right corner tips the body back and to its left: the normal leans to -x and -z.
    EXPECT_LT(xNormal.x, -0.01f);
    EXPECT_LT(xNormal.z, -0.01f);
    EXPECT_LT(xNormal.y, -0.9f);
    Tevra_Matrix xOrientation;
    xFit.GetOrientation(xOrientation);
    EXPECT_LT(xOrientation.Get(1, 2), 0.0f); // the nose rises (y points down)
    // Every wheel lies on or under the plane.
    for (s32 i = 0; i < 4; ++i)
        EXPECT_LE(xNormal.DotProduct(xFit.GetWheel(i)), xFit.GetPlaneOffset() + 1e-4f) << i;
}

TEST_F(VehicleDynamicsTest, AWheelWithoutGroundKeepsTheLastFit)
{
    // Ground only under x < 3: a body moved to x = 3.5 has its left wheels over nothing.
    Tevra_CollisionChunks::Environment xLevel = MakeLevel({}, false);
    xLevel.xModules[0].xMesh.AddBox(Tevra_BoundingBox(-20.0f, 3.0f, 0.0f, 1.0f, -20.0f, 20.0f));
    ASSERT_TRUE(LoadEnvironment(xLevel));
    GLYNT_Vehicle_Dynamics xFit(4);
    VehicleFit_Dimension(xFit);
    xFit.SetForward(Tevra_Vector_3(0.0f, 0.0f, 1.0f));
    xFit.SetPosition(Tevra_Vector_3(0.0f, -0.5f, 0.0f));
    xFit.Update(1.0f / 30.0f);
    ASSERT_TRUE(xFit.IsPlaneValid());
    const Tevra_Vector_3 xNormal = xFit.GetPlaneNormal();
    const f32 fOffset = xFit.GetPlaneOffset();

    const Tevra_Vector_3 xOverEdge(3.5f, -0.5f, 0.0f);
    xFit.SetPosition(xOverEdge);
    xFit.Update(1.0f / 30.0f);
    EXPECT_TRUE(xFit.HasWheelMissed());
    EXPECT_TRUE(xFit.IsPlaneValid());
    EXPECT_EQ(xFit.GetPlaneNormal(), xNormal);
    EXPECT_EQ(xFit.GetPlaneOffset(), fOffset);
    Tevra_Vector_3 xPosition;
    xFit.GetPosition(xPosition);
    EXPECT_EQ(xPosition, xOverEdge); // neither drops nor tilts into the hole
    Tevra_Matrix xOrientation;
    xFit.GetOrientation(xOrientation);
    EXPECT_NEAR(xOrientation.Get(1, 1), 1.0f, 1e-6f);

    // Ground well above the wheels is out of the rays' reach as well.
    xFit.SetPosition(Tevra_Vector_3(0.0f, 5.5f, 0.0f));
    xFit.Update(1.0f / 30.0f);
    EXPECT_TRUE(xFit.HasWheelMissed());
}

TEST_F(VehicleDynamicsTest, ASlopeChangeReachesTheBodyOverASeventhOfASecond)
{
    const f32 fSlope = 0.25f;
    ASSERT_TRUE(LoadEnvironment(VehicleFit_FlatAndSlope(fSlope)));
    Tevra_Vector_3 xSlope(0.0f, -1.0f, -fSlope);
    xSlope.Normalise();

    // The first fit is taken whole, on either ground.
    {
        GLYNT_Vehicle_Dynamics xFirst(4);
        VehicleFit_Dimension(xFirst);
        xFirst.SetForward(Tevra_Vector_3(0.0f, 0.0f, 1.0f));
        xFirst.SetPosition(Tevra_Vector_3(30.0f, 0.0f, 0.0f));
        xFirst.Update(0.001f);
        EXPECT_NEAR(xFirst.GetPlaneNormal().z, xSlope.z, 1e-4f);
        Tevra_Vector_3 xPosition;
        xFirst.GetPosition(xPosition);
        EXPECT_NEAR(xPosition.y, 0.0f, 1e-4f); // the slope passes through the centre's height 0
        Tevra_Matrix xOrientation;
        xFirst.GetOrientation(xOrientation);
        EXPECT_NEAR(xOrientation.Get(1, 2), -fSlope / std::sqrt(1.0f + fSlope * fSlope), 1e-4f); // nose up
    }

    // From level ground onto the slope: each later fit moves the normal frame time x 7 of the way (all of it from
    // a frame of 1/7 s on).
    struct Case
    {
        f32 fFrame;
        f32 fShare;
    };
    const Case axCases[] = {{1.0f / 70.0f, 0.1f}, {1.0f / 14.0f, 0.5f}, {1.0f / 7.0f, 1.0f}, {0.5f, 1.0f}};
    for (const Case& rxCase : axCases)
    {
        GLYNT_Vehicle_Dynamics xFit(4);
        VehicleFit_Dimension(xFit);
        xFit.SetForward(Tevra_Vector_3(0.0f, 0.0f, 1.0f));
        xFit.SetPosition(Tevra_Vector_3(-30.0f, -0.5f, 0.0f));
        xFit.Update(1.0f / 30.0f);
        ASSERT_NEAR(xFit.GetPlaneNormal().y, -1.0f, 1e-6f);
        xFit.SetPosition(Tevra_Vector_3(30.0f, 0.0f, 0.0f));
        xFit.Update(rxCase.fFrame);
        Tevra_Vector_3 xExpected = Tevra_Vector_3(0.0f, -1.0f, 0.0f) * (1.0f - rxCase.fShare) + xSlope * rxCase.fShare;
        xExpected.Normalise();
        EXPECT_NEAR(xFit.GetPlaneNormal().y, xExpected.y, 1e-4f) << rxCase.fFrame;
        EXPECT_NEAR(xFit.GetPlaneNormal().z, xExpected.z, 1e-4f) << rxCase.fFrame;
    }

    // Turning on the spot changes the heading at once.
    GLYNT_Vehicle_Dynamics xTurn(4);
    VehicleFit_Dimension(xTurn);
    xTurn.SetForward(Tevra_Vector_3(0.0f, 0.0f, 1.0f));
    xTurn.SetPosition(Tevra_Vector_3(-30.0f, -0.5f, 0.0f));
    xTurn.Update(1.0f / 30.0f);
    xTurn.SetForward(Tevra_Vector_3(-1.0f, 0.0f, 0.0f));
    xTurn.Update(1.0f / 30.0f);
    Tevra_Matrix xOrientation;
    xTurn.GetOrientation(xOrientation);
    EXPECT_NEAR(xOrientation.Get(0, 2), -1.0f, 1e-5f);
}

TEST_F(VehicleDynamicsTest, SixWheelsAndOnlyFourOrSix)
{
    ASSERT_TRUE(LoadEnvironment(MakeLevel({})));
    GLYNT_Vehicle_Dynamics xSix(6);
    VehicleFit_Dimension(xSix);
    xSix.SetForward(Tevra_Vector_3(0.0f, 0.0f, 1.0f));
    xSix.SetPosition(Tevra_Vector_3(0.0f, -1.0f, 0.0f));
    xSix.Update(1.0f / 30.0f);
    ASSERT_TRUE(xSix.IsPlaneValid());
    EXPECT_NEAR(xSix.GetWheel(4).x, -1.4f, 1e-5f);
    EXPECT_NEAR(xSix.GetWheel(5).y, 0.0f, 1e-5f);

    {
        AssertCapture xCapture;
        GLYNT_Vehicle_Dynamics xOdd(5);
        EXPECT_TRUE(xCapture.HasMessage("You must have either four or six wheels"));
        EXPECT_EQ(xOdd.GetNumWheels(), 4);
    }

}

TEST_F(VehicleDynamicsTest, ASaddleStanceRestsLevelOnItsTwoRaisedWheels)
{
    // Two diagonal wheels on 0.4 m blocks: only the two planes through both raised wheels carry the body, and
    // their tilts cancel.
    ASSERT_TRUE(LoadEnvironment(MakeLevel({Tevra_BoundingBox(-2.0f, -1.0f, -0.4f, 0.0f, -3.0f, -2.0f),
                                           Tevra_BoundingBox(1.0f, 2.0f, -0.4f, 0.0f, 2.0f, 3.0f)})));
    GLYNT_Vehicle_Dynamics xSaddle(4);
    VehicleFit_Dimension(xSaddle);
    xSaddle.SetForward(Tevra_Vector_3(0.0f, 0.0f, 1.0f));
    xSaddle.SetPosition(Tevra_Vector_3(0.0f, -1.0f, 0.0f));
    xSaddle.Update(1.0f / 30.0f);
    ASSERT_TRUE(xSaddle.IsPlaneValid());
    EXPECT_NEAR(xSaddle.GetPlaneNormal().y, -1.0f, 1e-5f);
    Tevra_Vector_3 xPosition;
    xSaddle.GetPosition(xPosition);
    EXPECT_NEAR(xPosition.y, -0.4f, 1e-4f);
}
