// LB AABB trees built by the content writer's builder: decoded boxes hold their objects, the walks find what
// overlaps or what a line enters, the straight-down walk agrees with the general box test, and trees too deep for
// the walks' stacks are refused.

#include "Independent/Core/Tevra_LBAABB_Tree.h"
#include "Support/AssertCapture.h"
#include "tools/ContentWriter/Tevra_CollisionChunks.h"

#include <gtest/gtest.h>
#include <random>
#include <set>
#include <vector>

namespace
{
std::vector<Tevra_BoundingBox> RandomBoxes(u32 uCount, u32 uSeed)
{
    std::mt19937 xRandom(uSeed);
    std::uniform_real_distribution<f32> xPosition(-50.0f, 50.0f);
    std::uniform_real_distribution<f32> xSize(0.0f, 4.0f);
    std::vector<Tevra_BoundingBox> xBoxes;
    for (u32 u = 0; u < uCount; ++u)
    {
        const Tevra_Vector_3 xMin(xPosition(xRandom), xPosition(xRandom) * 0.2f, xPosition(xRandom));
        // Some boxes are flat on one axis, as level polygons are.
        const f32 fFlat = u % 3 == 0 ? 0.0f : xSize(xRandom);
        xBoxes.emplace_back(xMin.x, xMin.x + xSize(xRandom), xMin.y, xMin.y + fFlat, xMin.z, xMin.z + xSize(xRandom));
    }
    return xBoxes;
}

// The decoded box of every leaf, walking down from the root.
std::vector<Tevra_BoundingBox> LeafBoxes(const Tevra_LBAABB_Tree& rxTree)
{
    const u32 uNodes = rxTree.GetNodeCount();
    std::vector<Tevra_BoundingBox> xAll(2 * uNodes + 1);
    xAll[0] = rxTree.GetRootBox();
    for (u32 f = 0; f < uNodes; ++f)
        rxTree.DecodeChildren(f, xAll[f], xAll[2 * f + 1], xAll[2 * f + 2]);
    return std::vector<Tevra_BoundingBox>(xAll.begin() + uNodes, xAll.end());
}

struct Built
{
    std::vector<Tevra_BoundingBox> xBoxes;
    Tevra_LBAABB_Tree xTree;
    std::vector<u32> xOrder; // leaf -> object
};
} // namespace

TEST(LBAABBTree, DecodedBoxesHoldTheirObjectsAndBoxQueriesFindEveryOverlap)
{
    for (u32 uCount : {1u, 2u, 3u, 17u, 500u})
    {
        Built xBuilt;
        xBuilt.xBoxes = RandomBoxes(uCount, uCount);
        ASSERT_TRUE(Tevra_CollisionChunks::BuildLBTree(xBuilt.xBoxes, xBuilt.xTree, xBuilt.xOrder));
        const std::vector<Tevra_BoundingBox> xLeaves = LeafBoxes(xBuilt.xTree);
        for (u32 u = 0; u < uCount; ++u)
            EXPECT_TRUE(xLeaves[u].Contains(xBuilt.xBoxes[xBuilt.xOrder[u]])) << uCount << " leaf " << u;

        std::mt19937 xRandom(7);
        std::uniform_real_distribution<f32> xPosition(-55.0f, 55.0f);
        for (u32 q = 0; q < 50; ++q)
        {
            const f32 fX = xPosition(xRandom);
            const f32 fZ = xPosition(xRandom);
            const Tevra_BoundingBox xQuery(fX, fX + 6.0f, -20.0f, 20.0f, fZ, fZ + 6.0f);
            std::set<u32> xFound;
            xBuilt.xTree.QueryBox(xQuery, [&](u32 uLeaf) { EXPECT_TRUE(xFound.insert(uLeaf).second); }, 1);
            for (u32 u = 0; u < uCount; ++u)
            {
                // Reported exactly when the leaf's decoded box overlaps; so every exact overlap is among them.
                EXPECT_EQ(xFound.count(u) == 1, xLeaves[u].Overlaps(xQuery));
                if (xBuilt.xBoxes[xBuilt.xOrder[u]].Overlaps(xQuery))
                {
                    EXPECT_EQ(xFound.count(u), 1u);
                }
            }
        }
    }
}

TEST(LBAABBTree, TheStraightDownWalkAgreesWithTheGeneralBoxTest)
{
    Built xBuilt;
    xBuilt.xBoxes = RandomBoxes(300, 3);
    ASSERT_TRUE(Tevra_CollisionChunks::BuildLBTree(xBuilt.xBoxes, xBuilt.xTree, xBuilt.xOrder));
    const std::vector<Tevra_BoundingBox> xLeaves = LeafBoxes(xBuilt.xTree);
    const Tevra_Vector_3 xDown(0.0f, 1.0f, 0.0f);
    std::mt19937 xRandom(11);
    std::uniform_real_distribution<f32> xPosition(-25.0f, 25.0f);
    u32 uHits = 0;
    for (u32 q = 0; q < 200; ++q)
    {
        const Tevra_Vector_3 xOrigin(xPosition(xRandom), xPosition(xRandom) * 0.3f, xPosition(xRandom));
        const f32 fLimit = q % 2 ? 1e30f : 5.0f;
        std::set<u32> xVertical;
        f32 fWalkLimit = fLimit;
        xBuilt.xTree.QueryRay(xOrigin, xDown, &fWalkLimit, [&](u32 uLeaf) { xVertical.insert(uLeaf); }, 0);
        std::set<u32> xGeneral;
        for (u32 u = 0; u < xLeaves.size(); ++u)
        {
            f32 fEntry = fLimit;
            if (Tevra_LBAABB_Tree::RayIntersectsBox(xLeaves[u], xOrigin, xDown, fEntry))
                xGeneral.insert(u);
        }
        EXPECT_EQ(xVertical, xGeneral) << q;
        uHits += static_cast<u32>(xGeneral.size());
    }
    EXPECT_GT(uHits, 10u);

    // A line that is nearly straight down takes the general walk and finds the same leaves it enters.
    const Tevra_Vector_3 xTilted(0.0f, 0.9999f, 0.01f);
    const Tevra_Vector_3 xOrigin(0.0f, -20.0f, 0.0f);
    std::set<u32> xWalked;
    f32 fLimit = 1e30f;
    xBuilt.xTree.QueryRay(xOrigin, xTilted, &fLimit, [&](u32 uLeaf) { xWalked.insert(uLeaf); }, 0);
    for (u32 u = 0; u < xLeaves.size(); ++u)
    {
        f32 fEntry = 1e30f;
        EXPECT_EQ(xWalked.count(u) == 1, Tevra_LBAABB_Tree::RayIntersectsBox(xLeaves[u], xOrigin, xTilted, fEntry));
    }
}

TEST(LBAABBTree, ARayWalkPrunedByTheNearestHitReachesItFirst)
{
    // A row of boxes along x: a ray from the left meets box 0 first; lowering the limit there ends the walk.
    std::vector<Tevra_BoundingBox> xBoxes;
    for (u32 u = 0; u < 64; ++u)
        xBoxes.emplace_back(static_cast<f32>(u) * 2.0f, static_cast<f32>(u) * 2.0f + 1.0f, 0.0f, 1.0f, 0.0f, 1.0f);
    Tevra_LBAABB_Tree xTree;
    std::vector<u32> xOrder;
    ASSERT_TRUE(Tevra_CollisionChunks::BuildLBTree(xBoxes, xTree, xOrder));
    u32 uCalls = 0;
    f32 fLimit = 1e30f;
    xTree.QueryRay(Tevra_Vector_3(-5.0f, 0.5f, 0.5f), Tevra_Vector_3(1.0f, 0.0f, 0.0f), &fLimit,
                   [&](u32 uLeaf) {
                       ++uCalls;
                       const f32 fEntry = xBoxes[xOrder[uLeaf]].MinX + 5.0f;
                       fLimit = fEntry < fLimit ? fEntry : fLimit;
                   },
                   0);
    EXPECT_EQ(fLimit, 5.0f);
    EXPECT_LT(uCalls, 8u);

    // From inside a box the entry is 0.
    f32 fEntry = 100.0f;
    EXPECT_TRUE(Tevra_LBAABB_Tree::RayIntersectsBox(xBoxes[3], Tevra_Vector_3(6.5f, 0.5f, 0.5f),
                                                    Tevra_Vector_3(1.0f, 0.0f, 0.0f), fEntry));
    EXPECT_EQ(fEntry, 0.0f);
}

TEST(LBAABBTree, ATreeOfOneObjectAnswersWithObjectZeroAlone)
{
    Tevra_LBAABB_Tree xTree;
    Tevra_LBAABB_Tree::Header xHeader;
    xHeader.m_xRoot = Tevra_BoundingBox(0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f);
    ASSERT_TRUE(xTree.SetHeader(xHeader));
    std::vector<u32> xFound;
    xTree.QueryBox(Tevra_BoundingBox(1.0f, 2.0f, 1.0f, 2.0f, 1.0f, 2.0f), [&](u32 u) { xFound.push_back(u); }, 0);
    xTree.QueryBox(Tevra_BoundingBox(1.5f, 2.0f, 0.0f, 1.0f, 0.0f, 1.0f), [&](u32 u) { xFound.push_back(u); }, 0);
    EXPECT_EQ(xFound, std::vector<u32>{0}); // a corner touching counts, a gap does not
}

TEST(LBAABBTree, TreesTooDeepForTheWalksAreRefused)
{
    EXPECT_EQ(Tevra_LBAABB_Tree::GetDepth(0), 0u);
    EXPECT_EQ(Tevra_LBAABB_Tree::GetDepth(3), 2u);
    EXPECT_TRUE(Tevra_LBAABB_Tree::IsWalkable(0x7FFFFFFFu));
    EXPECT_FALSE(Tevra_LBAABB_Tree::IsWalkable(0x80000000u));
    Tevra_LBAABB_Tree xTree;
    Tevra_LBAABB_Tree::Header xHeader;
    xHeader.m_uNodeCount = 0xFFFFFFFFu;
    AssertCapture xCapture;
    EXPECT_FALSE(xTree.SetHeader(xHeader));
    EXPECT_TRUE(xCapture.HasMessage("LB AABB tree too deep to walk"));
    EXPECT_FALSE(xTree.HasNodes());
}
