// The game's collision boxes and the self-righting spring.

#include "Game/Independent/Dynamics/GLYNT_BoundingBox_System.h"
#include "Game/Independent/Dynamics/GLYNT_Dynamics_SelfRightingMechanism.h"
#include "Independent/Core/Tevra_Collision_Object.h"
#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Mesh/Tevra_CollisionMesh.h"
#include "Independent/Shapes/Tevra_Shapes.h"
#include "Support/AssertCapture.h"
#include "Support/InputRefusalCapture.h"
#include "tools/ContentWriter/Tevra_RenderChunks.h"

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
    {
        AssertCapture xCapture;
        EXPECT_FALSE(GLYNT_BoundingBox_System::GetBoundingBox(9));
        EXPECT_TRUE(xCapture.HasMessage("Index out of range"));
    }
    // The object's index comes from its record: one outside the table is refused input, not an assertion.
    AssertCapture xCapture;
    InputRefusalCapture xRefusals;
    EXPECT_EQ(GLYNT_BoundingBox_System::GetBoundingBoxForObject(-5, 0, 999), pxStanding);
    EXPECT_EQ(GLYNT_BoundingBox_System::GetBoundingBoxForObject(12, 0, 999), pxStanding);
    EXPECT_EQ(xCapture.Count(), 0u);
    EXPECT_TRUE(xRefusals.HasMessage("Bounding box index -5 out of range"));
    EXPECT_TRUE(xRefusals.HasMessage("Bounding box index 12 out of range"));
}

TEST(GameBoundingBoxes, AnObjectWithoutAnIndexTakesItsShapesCollision)
{
    // A prop's shape: its collision mesh, or the custom box its shape data gives, is what the object collides
    // as: a lift or a door is as big as it looks, not a standing man.
    Tevra_Shapes::Initialise();
    const auto AddShape = [](u32 uShapeID, const Tevra_BoundingBox& xMeshBox, u32 uDataFlags,
                             const Tevra_BoundingBox& xCustom) {
        Tevra_RenderChunks::Shape xShape;
        xShape.uShapeID = uShapeID;
        xShape.xLOSMesh.emplace();
        xShape.xLOSMesh->AddBox(xMeshBox);
        Tevra_ChunkWriter xChunks(false);
        Tevra_RenderChunks::WriteShape(xChunks, xShape);
        Tevra_RenderChunks::WriteShapeData(xChunks, uShapeID, uDataFlags, xCustom);
        // Each chunk's body follows its 16-byte header.
        const std::vector<u8>& rxBytes = xChunks.GetData();
        const u32 uShapeBytes = static_cast<u32>(rxBytes[4] | rxBytes[5] << 8 | rxBytes[6] << 16 | rxBytes[7] << 24);
        ASSERT_TRUE(Tevra_Shapes::ParseShape(rxBytes.data() + 16, uShapeBytes - 16));
        ASSERT_TRUE(Tevra_Shapes::ParseShapeData(rxBytes.data() + uShapeBytes + 16,
                                                 static_cast<u32>(rxBytes.size()) - uShapeBytes - 16));
    };
    const Tevra_BoundingBox xLift(-1.0f, 1.0f, -0.2f, 0.0f, -1.5f, 1.5f);
    const Tevra_BoundingBox xCustom(-2.0f, 2.0f, -1.0f, 0.0f, -2.0f, 2.0f);
    AddShape(0x11, xLift, 0, xLift);
    AddShape(0x22, xLift, TEVRA_SHAPE_DATA_FLAGS_HAS_CUSTOM_BB, xCustom);

    const Tevra_Collision_Object* pxLift = GLYNT_BoundingBox_System::GetBoundingBoxForObject(-1, 0x11, 100011);
    ASSERT_TRUE(pxLift);
    EXPECT_EQ(pxLift, static_cast<const Tevra_Collision_Object*>(Tevra_Shapes::FindShape(0x11)->GetLOSCollisionData()));
    EXPECT_TRUE(pxLift->GetBox().Contains(xLift) && xLift.Contains(pxLift->GetBox()));
    const Tevra_Collision_Object* pxCustom = GLYNT_BoundingBox_System::GetBoundingBoxForObject(-1, 0x22, 100012);
    ASSERT_TRUE(pxCustom);
    EXPECT_FLOAT_EQ(pxCustom->GetBox().MaxX, 2.0f);
    // A predefined index still wins over the shape; an unknown shape falls back to the standing human.
    EXPECT_EQ(GLYNT_BoundingBox_System::GetBoundingBoxForObject(8, 0x11, 100011), GLYNT_BoundingBox_System::GetBoundingBox(8));
    EXPECT_EQ(GLYNT_BoundingBox_System::GetBoundingBoxForObject(-1, 0x33, 100011), GLYNT_BoundingBox_System::GetBoundingBox(0));
    Tevra_Shapes::Shutdown();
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
