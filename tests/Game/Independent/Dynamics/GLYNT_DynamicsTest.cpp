// The game's collision boxes and the self-righting spring.

#include "Game/Independent/Dynamics/GLYNT_BoundingBox_System.h"
#include "Game/Independent/Dynamics/GLYNT_Dynamics_SelfRightingMechanism.h"
#include "Independent/Core/Tevra_Collision_Object.h"
#include "Independent/Core/Tevra_Matrix.h"
#include "Support/AssertCapture.h"

#include <cmath>
#include <gtest/gtest.h>

TEST(GameBoundingBoxes, TheNinePredefinedBoxesAndTheFallback)
{
    struct Case
    {
        s32 iIndex;
        Tevra_BoundingBox xBox;
    };
    const Case axCases[] = {
        {0, {-0.35f, 0.35f, -2.0f, 0.0f, -0.35f, 0.35f}},   {1, {-0.35f, 0.35f, -1.3f, 0.0f, -0.35f, 0.35f}},
        {2, {-0.35f, 0.35f, -0.6f, 0.0f, -0.35f, 0.35f}},   {3, {-0.1f, 0.1f, -0.1f, 0.1f, -0.1f, 0.1f}},
        {4, {-0.35f, 0.35f, -1.7f, 0.0f, -0.35f, 0.35f}},   {5, {-0.25f, 0.25f, -1.4f, 0.0f, -0.25f, 0.25f}},
        {6, {-0.2f, 0.2f, -0.2f, 0.2f, -0.2f, 0.2f}},       {7, {-0.125f, 0.125f, -0.2f, 0.0f, -0.125f, 0.125f}},
        {8, {-0.15f, 0.15f, -1.25f, 0.05f, -0.15f, 0.15f}},
    };
    for (const Case& rxCase : axCases)
    {
        const Tevra_Collision_Object* pxBox = GLYNT_BoundingBox_System::GetBoundingBox(rxCase.iIndex);
        ASSERT_TRUE(pxBox) << rxCase.iIndex;
        const Tevra_BoundingBox& rxBox = pxBox->GetBox();
        EXPECT_TRUE(rxBox.Contains(rxCase.xBox) && rxCase.xBox.Contains(rxBox)) << rxCase.iIndex;
        EXPECT_EQ(GLYNT_BoundingBox_System::GetBoundingBoxForObject(rxCase.iIndex, 0, 999), pxBox);
    }

    // Without an index, or with one outside the table, the object falls back to the standing human's box.
    const Tevra_Collision_Object* pxStanding = GLYNT_BoundingBox_System::GetBoundingBox(0);
    EXPECT_EQ(GLYNT_BoundingBox_System::GetBoundingBoxForObject(-1, 0x1234, 200000), pxStanding);
    AssertCapture xCapture;
    EXPECT_FALSE(GLYNT_BoundingBox_System::GetBoundingBox(9));
    EXPECT_EQ(GLYNT_BoundingBox_System::GetBoundingBoxForObject(-5, 0, 999), pxStanding);
    EXPECT_EQ(GLYNT_BoundingBox_System::GetBoundingBoxForObject(12, 0, 999), pxStanding);
    EXPECT_TRUE(xCapture.HasMessage("Index out of range"));
}

namespace
{
class SelfRighting : public ::testing::Test
{
protected:
    void SetUp() override { GLYNT_Dynamics_SelfRightingMechanism::InitPushPool(); }
    void TearDown() override
    {
        m_xMechanism.Reset();
        GLYNT_Dynamics_SelfRightingMechanism::ShutdownPushPool();
    }
    GLYNT_Dynamics_SelfRightingMechanism m_xMechanism;
};

constexpr f32 STEP = 1.0f / 16.0f; // exact in binary, so frame counts do not depend on rounding
} // namespace

TEST_F(SelfRighting, APushWaitsOutItsDelayThenActsForItsDuration)
{
    // No spring, no damping: the velocity shows exactly when the push acts.
    m_xMechanism.Init(1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    GLYNT_Dynamics_Push xPush;
    xPush.m_xLinearPush = Tevra_Vector_3(1.0f, 0.0f, 0.0f);
    xPush.m_xAngularPush = Tevra_Vector_3(0.0f, 2.0f, 0.0f);
    xPush.m_fDelay = 0.5f;
    xPush.m_fDuration = 0.2f;
    m_xMechanism.AddPush(xPush);
    for (u32 uFrame = 1; uFrame <= 16; ++uFrame)
    {
        m_xMechanism.Update(STEP);
        // Half a second (8 frames) of waiting; then it acts while its duration lasts: 4 frames, 0.25 s.
        const u32 uActed = uFrame <= 8 ? 0 : (uFrame <= 12 ? uFrame - 8 : 4);
        EXPECT_FLOAT_EQ(m_xMechanism.GetVelocity().x, static_cast<f32>(uActed) * STEP) << uFrame;
        EXPECT_FLOAT_EQ(m_xMechanism.GetAngularVelocity().y, static_cast<f32>(uActed) * STEP * 2.0f) << uFrame;
        EXPECT_EQ(m_xMechanism.GetNumberOfPushes(), uFrame < 12 ? 1u : 0u) << uFrame;
    }
    // The offset and turn carry on from the velocities; Apply hands them on.
    Tevra_Vector_3 xPosition(1.0f, 0.0f, 0.0f);
    Tevra_Matrix xOrientation;
    m_xMechanism.Apply(xPosition, xOrientation);
    EXPECT_FLOAT_EQ(xPosition.x, 1.0f + m_xMechanism.GetOffset().x);
    EXPECT_NEAR(xOrientation.Get(0, 2), std::sin(m_xMechanism.GetRotation().y), 1e-5f);
}

TEST_F(SelfRighting, DampingOfAWholeStepStopsTheMotionEveryFrame)
{
    m_xMechanism.Init(1.0f, 1.0f, 5.0f, 5.0f, 10.0f, 20.0f);
    GLYNT_Dynamics_Push xPush;
    xPush.m_xLinearPush = Tevra_Vector_3(3.0f, 0.0f, 0.0f);
    xPush.m_xAngularPush = Tevra_Vector_3(0.0f, 0.0f, 3.0f);
    xPush.m_fDuration = 1.0f;
    m_xMechanism.AddPush(xPush);
    for (u32 uFrame = 0; uFrame < 5; ++uFrame)
    {
        m_xMechanism.Update(0.1f); // damping x step: 1 and 2
        EXPECT_EQ(m_xMechanism.GetVelocity(), Tevra_Vector_3());
        EXPECT_EQ(m_xMechanism.GetAngularVelocity(), Tevra_Vector_3());
    }
    EXPECT_GT(m_xMechanism.GetOffset().x, 0.0f); // each frame's push still moved it before the damping
}

TEST_F(SelfRighting, ASpringPullsTheOffsetBackAndResetGivesThePushesBack)
{
    m_xMechanism.Init(1.0f, 1.0f, 40.0f, 40.0f, 4.0f, 4.0f);
    GLYNT_Dynamics_Push xPush;
    xPush.m_xLinearPush = Tevra_Vector_3(0.0f, -50.0f, 0.0f);
    xPush.m_fDuration = 0.1f;
    m_xMechanism.AddPush(xPush);
    f32 fFurthest = 0.0f;
    for (u32 uFrame = 0; uFrame < 200; ++uFrame)
    {
        m_xMechanism.Update(1.0f / 60.0f);
        fFurthest = m_xMechanism.GetOffset().y < fFurthest ? m_xMechanism.GetOffset().y : fFurthest;
    }
    EXPECT_LT(fFurthest, -0.1f);
    EXPECT_NEAR(m_xMechanism.GetOffset().y, 0.0f, 0.01f);

    xPush.m_fDelay = 10.0f;
    m_xMechanism.AddPush(xPush);
    m_xMechanism.AddPush(xPush);
    EXPECT_EQ(m_xMechanism.GetNumberOfPushes(), 2u);
    m_xMechanism.Reset();
    EXPECT_EQ(m_xMechanism.GetNumberOfPushes(), 0u);
}

TEST(SelfRightingPool, PushesNeedThePoolWhichIsMadeOnce)
{
    GLYNT_Dynamics_SelfRightingMechanism xMechanism;
    AssertCapture xCapture;
    xMechanism.AddPush(GLYNT_Dynamics_Push());
    EXPECT_EQ(xMechanism.GetNumberOfPushes(), 0u);
    EXPECT_TRUE(xCapture.HasMessage("GLYNT_Dynamics_SelfRightingMechanism not initialised?"));
    GLYNT_Dynamics_SelfRightingMechanism::InitPushPool();
    GLYNT_Dynamics_SelfRightingMechanism::InitPushPool();
    EXPECT_TRUE(xCapture.HasMessage("Expected a NULL pointer"));
    GLYNT_Dynamics_SelfRightingMechanism::ShutdownPushPool();
    GLYNT_Dynamics_SelfRightingMechanism::ShutdownPushPool();
    EXPECT_TRUE(xCapture.HasMessage("Unexpected null pointer"));
}
