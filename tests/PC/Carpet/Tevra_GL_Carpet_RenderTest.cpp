// The ground cover's space in its blade buffer and its R-tree walk, without a device.

#include "Independent/Camera/Tevra_Camera.h"
#include "PC/Botanical/Tevra_Botanical_FrameConstants.h"
#include "PC/Carpet/Tevra_GL_Carpet_Game_Render.h"
#include "Support/FogSettingsGuard.h"
#include "Support/InputRefusalCapture.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using Render = Tevra_Direct3D_Carpet_Game_Render;

CGRBatch CarpetBatch(u32 uLastUsed)
{
    CGRBatch xBatch = {};
    xBatch.m_uLastFrameUsed = uLastUsed;
    return xBatch;
}

TEST(CarpetRangeTest, BatchesTakeTheFirstGapAndOnlyLongUnusedOnesAreEvicted)
{
    CGRRangeManager xRanges;
    xRanges.m_uCapacity = 100;
    CGRBatch axBatches[4] = {CarpetBatch(10), CarpetBatch(9), CarpetBatch(10), CarpetBatch(10)};
    ASSERT_TRUE(xRanges.Allocate(axBatches[0], 40));
    ASSERT_TRUE(xRanges.Allocate(axBatches[1], 40));
    EXPECT_EQ(axBatches[1].m_uVertexBufferStart, 40u);
    EXPECT_FALSE(xRanges.Allocate(axBatches[2], 30)) << "20 left at the back";
    // Full of batches used this frame (10) and the last (9): nothing is old enough to go.
    xRanges.EvictUnused(11);
    EXPECT_EQ(xRanges.m_uBlockUsedCount, 2u);
    EXPECT_FALSE(xRanges.Allocate(axBatches[2], 30));
    // Two frames on, the batch of frame 9 goes and its gap takes the new one, before the batch after it.
    xRanges.EvictUnused(12);
    EXPECT_EQ(xRanges.m_uBlockUsedCount, 1u);
    EXPECT_EQ(axBatches[1].m_uVertexBufferSize, 0u);
    ASSERT_TRUE(xRanges.Allocate(axBatches[2], 30));
    EXPECT_EQ(axBatches[2].m_uVertexBufferStart, 40u);
    ASSERT_TRUE(xRanges.Allocate(axBatches[3], 25));
    EXPECT_EQ(axBatches[3].m_uVertexBufferStart, 70u);
    EXPECT_EQ(xRanges.m_uRangeUsedCount, 95u);
    xRanges.FreeAll();
    EXPECT_EQ(xRanges.m_uRangeUsedCount, 0u);
    EXPECT_EQ(xRanges.m_pxFront, nullptr);
}

// A camera at the origin looking along +z, 90 degrees across, and a tree of nodes built by the test.
class CarpetWalkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Tevra_Camera::ResetTable();
        Tevra_Camera::SetCurrentCamera(0);
        Tevra_Camera::SetPosition(Tevra_Vector_3(0.0f, 0.0f, 0.0f));
        Tevra_Camera::SetOrientation(Tevra_Matrix(1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f));
        Tevra_Camera::SetProjectionHorizontal(1.5707963f, 1.0f);
    }
    CGRRTreeNode& Node(f32 fX, f32 fZ, f32 fHalf, s32 iBatch)
    {
        CGRRTreeNode xNode = {};
        xNode.m_xBounds = Tevra_BoundingBox(fX - fHalf, fX + fHalf, -0.5f, 0.0f, fZ - fHalf, fZ + fHalf);
        xNode.m_iBatch = iBatch;
        m_xNodes.push_back(xNode);
        return m_xNodes.back();
    }
    std::vector<s32> Walk(u32 uMax = Render::BATCH_MAX_COUNT)
    {
        CGRMesh xMesh;
        xMesh.m_pxNodes = m_xNodes.data();
        xMesh.m_uNodeCount = static_cast<u32>(m_xNodes.size());
        std::vector<s32> xBatches(uMax);
        xBatches.resize(Render::CollectBatches(xMesh, Render::MakeCullContext(100.0f), xBatches.data(), uMax));
        return xBatches;
    }
    std::vector<CGRRTreeNode> m_xNodes;
};

TEST_F(CarpetWalkTest, ANodeWhollyInViewAddsEverythingBelowItUntested)
{
    m_xNodes.reserve(8);
    CGRRTreeNode& rxRoot = Node(0.0f, 20.0f, 3.0f, -1);
    // Children whose own boxes lie behind the camera: reached only because the root is wholly in view.
    CGRRTreeNode& rxA = Node(0.0f, -50.0f, 1.0f, 4);
    CGRRTreeNode& rxB = Node(0.0f, -60.0f, 1.0f, 5);
    rxRoot.m_pxFirstChild = &rxA;
    rxA.m_pxNextSibling = &rxB;
    EXPECT_EQ(Walk(), (std::vector<s32>{4, 5}));

    // A root only partly in view tests each child: the ones behind go.
    rxRoot.m_xBounds = Tevra_BoundingBox(-3.0f, 3.0f, -0.5f, 0.0f, -3.0f, 3.0f);
    CGRRTreeNode& rxC = Node(0.0f, 2.0f, 0.5f, 6);
    rxB.m_pxNextSibling = &rxC;
    EXPECT_EQ(Walk(), (std::vector<s32>{6}));
}

TEST_F(CarpetWalkTest, TheStackAndTheBatchListAreNeverOverrun)
{
    // A chain 60 deep, every node partly in view (the camera stands inside them all).
    m_xNodes.reserve(300);
    for (u32 u = 0; u < 60; ++u)
        Node(0.0f, 0.0f, 10.0f, static_cast<s32>(u));
    for (u32 u = 0; u + 1 < 60; ++u)
        m_xNodes[u].m_pxFirstChild = &m_xNodes[u + 1];
    {
        InputRefusalCapture xRefusals;
        const std::vector<s32> xBatches = Walk();
        EXPECT_EQ(xBatches.size(), static_cast<std::size_t>(Render::NODE_STACK_ENTRIES));
        EXPECT_TRUE(xRefusals.HasMessage("CGR Batch Node Buffer Overrun"));
    }
    // 250 siblings under a root wholly in view: 200 collected.
    m_xNodes.clear();
    Node(0.0f, 20.0f, 3.0f, -1);
    for (u32 u = 0; u < 250; ++u)
        Node(0.0f, 20.0f, 1.0f, static_cast<s32>(u));
    m_xNodes[0].m_pxFirstChild = &m_xNodes[1];
    for (u32 u = 1; u < 250; ++u)
        m_xNodes[u].m_pxNextSibling = &m_xNodes[u + 1];
    InputRefusalCapture xRefusals;
    const std::vector<s32> xBatches = Walk();
    EXPECT_EQ(xBatches.size(), static_cast<std::size_t>(Render::BATCH_MAX_COUNT));
    EXPECT_EQ(xBatches.back(), 199);
    EXPECT_TRUE(xRefusals.HasMessage("CGR Batch List Overrun"));
}

TEST_F(CarpetWalkTest, FogWithItsStartAtItsEndGivesAZeroPlane)
{
    FogSettingsGuard xFog;
    Tevra_Fog::SetFogEnabled(true);
    Tevra_Fog::SetFogStart(10.0f);
    Tevra_Fog::SetFogEnd(10.0f);
    f32 af[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    Tevra_Botanical_FrameConstants::SetFogPlane(af, 0);
    EXPECT_EQ(std::vector<f32>(af, af + 4), (std::vector<f32>{0.0f, 0.0f, 0.0f, 0.0f}));
    Tevra_Fog::SetFogEnd(30.0f);
    Tevra_Botanical_FrameConstants::SetFogPlane(af, 0);
    // Along +z from the origin: a point 20 m ahead is halfway from the fog's start to its end.
    EXPECT_FLOAT_EQ(af[2] * 20.0f + af[3], 0.5f);
}
} // namespace
