// Run-time AABB trees: decoded boxes hold their objects, queries find every overlap, ray walks go nearest first,
// a deep chain of coinciding objects is walked without recursion, and raw data naming nodes or objects outside
// the tree is refused.

#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_AABB_Tree.h"
#include "Support/AssertCapture.h"
#include "Support/InputRefusalCapture.h"

#include <gtest/gtest.h>
#include <random>
#include <set>
#include <vector>

namespace
{
// Keeps the exact boxes that the tree's answers are checked against. The tree names an object by
// its index in xBoxes, so the order must not change once a tree is built.
struct Objects
{
    std::vector<Tevra_BoundingBox> xBoxes;

    // Build callback: copies the exact boxes in index order, with pUser carrying the Objects
    // instance. The vector array is left unwritten.
    static bool Fill(u32 uCount, Tevra_BoundingBox* pxBoxes, Tevra_Vector_3*, void* pUser)
    {
        const Objects& rxObjects = *static_cast<const Objects*>(pUser);
        for (u32 u = 0; u < uCount; ++u)
            pxBoxes[u] = rxObjects.xBoxes[u];
        return false;
    }

    // The caller owns the returned tree and releases it with TEVRA_DELETE.
    Tevra_AABB_Tree* Build() { return Tevra_AABB_Tree::Build(static_cast<u32>(xBoxes.size()), &Fill, this); }
};

// The seed is fixed, so a failure can be repeated with the same build. Heights are scaled by 0.1,
// giving a flat spread of -10 to 10 in Y against -100 to 100 in X and Z. Sizes are at least 0.1,
// so no box is inverted or flat.
Objects RandomObjects(u32 uCount, u32 uSeed)
{
    std::mt19937 xRandom(uSeed);
    std::uniform_real_distribution<f32> xPosition(-100.0f, 100.0f);
    std::uniform_real_distribution<f32> xSize(0.1f, 5.0f);
    Objects xObjects;
    for (u32 u = 0; u < uCount; ++u)
    {
        const f32 fX = xPosition(xRandom);
        const f32 fY = xPosition(xRandom) * 0.1f;
        const f32 fZ = xPosition(xRandom);
        xObjects.xBoxes.emplace_back(fX, fX + xSize(xRandom), fY, fY + xSize(xRandom), fZ, fZ + xSize(xRandom));
    }
    return xObjects;
}

// Collects the reported objects in a set, so an object reported twice counts once. The callback
// returns true so that the query carries on to the remaining objects.
std::set<u32> QueryAll(Tevra_AABB_Tree& rxTree, const Tevra_BoundingBox& xBox)
{
    std::set<u32> xFound;
    rxTree.Query(
        xBox,
        [](u32 uObject, void* pUser) {
            static_cast<std::set<u32>*>(pUser)->insert(uObject);
            return true;
        },
        &xFound);
    return xFound;
}

// Walks every node, checking each decoded child box against the exact boxes of the objects below it.
void CheckContainment(const Tevra_AABB_Tree& rxTree, const Objects& rxObjects, u32 uNode,
                      const Tevra_BoundingBox& xDecoded)
{
    const Tevra_AABB_Tree::Node& rxNode = rxTree.GetNode(uNode);
    Tevra_BoundingBox axChild[2];
    // Child boxes are decoded relative to the parent's decoded box, so the recursion must pass
    // down axChild and not an exact box; otherwise the error of the levels above would be lost and
    // the deeper boxes would come out wrong.
    Tevra_AABB_Tree::DecodeChildren(rxNode, xDecoded, axChild[0], axChild[1]);
    const bool abObject[2] = {(rxNode.m_uFlags & Tevra_AABB_Tree::Node::LEFT_IS_OBJECT) != 0,
                              (rxNode.m_uFlags & Tevra_AABB_Tree::Node::RIGHT_IS_OBJECT) != 0};
    // The same field holds an object index or a node index, and the flag for that side decides
    // which.
    const u16 auChild[2] = {rxNode.m_uLeft, rxNode.m_uRight};
    for (u32 u = 0; u < 2; ++u)
    {
        if (abObject[u])
        {
            EXPECT_TRUE(axChild[u].Contains(rxObjects.xBoxes[auChild[u]])) << "object " << auChild[u];
        }
        else
            CheckContainment(rxTree, rxObjects, auChild[u], axChild[u]);
    }
}
} // namespace

TEST(AABBTree, DecodedBoxesHoldTheirObjectsAndQueriesFindEveryOverlap)
{
    Objects xObjects = RandomObjects(400, 5);
    Tevra_AABB_Tree* pxTree = xObjects.Build();
    ASSERT_TRUE(pxTree);
    CheckContainment(*pxTree, xObjects, 0, pxTree->GetRootBox());
    std::mt19937 xRandom(9);
    std::uniform_real_distribution<f32> xPosition(-100.0f, 100.0f);
    for (u32 q = 0; q < 40; ++q)
    {
        const f32 fX = xPosition(xRandom);
        const f32 fZ = xPosition(xRandom);
        // Every object's lower Y lies between -10 and 10, so this box meets them all in height and
        // X and Z alone decide the overlap.
        const Tevra_BoundingBox xQuery(fX, fX + 20.0f, -10.0f, 10.0f, fZ, fZ + 20.0f);
        const std::set<u32> xFound = QueryAll(*pxTree, xQuery);
        for (u32 u = 0; u < xObjects.xBoxes.size(); ++u)
        {
            // The check runs one way: a missed overlap fails, while extra objects are accepted,
            // because decoded boxes may be larger than the exact ones.
            if (xObjects.xBoxes[u].Overlaps(xQuery))
            {
                EXPECT_EQ(xFound.count(u), 1u) << u;
            }
        }
    }
    TEVRA_DELETE(pxTree);
}

TEST(AABBTree, ARayWalkMeetsTheNearestObjectFirst)
{
    Objects xObjects;
    // Forty unit boxes with gaps of two along X; the last, object 39, spans 117 to 118.
    for (u32 u = 0; u < 40; ++u)
        xObjects.xBoxes.emplace_back(static_cast<f32>(u) * 3.0f, static_cast<f32>(u) * 3.0f + 1.0f, 0.0f, 1.0f,
                                     0.0f, 1.0f);
    Tevra_AABB_Tree* pxTree = xObjects.Build();
    ASSERT_TRUE(pxTree);
    struct Walk
    {
        // Points at the same limit that QueryRay reads, so the callback can shorten the ray while
        // the walk is under way.
        f32* pfLimit;
        std::vector<u32> xCalls;
    } xWalk;
    f32 fLimit = 1.0f; // fractions of the delta
    xWalk.pfLimit = &fLimit;
    // The ray starts at x = 200 and runs back to 0, so the object with the highest index is
    // nearest and a walk in index order would fail.
    pxTree->QueryRay(Tevra_Vector_3(200.0f, 0.5f, 0.5f), Tevra_Vector_3(-200.0f, 0.0f, 0.0f), &fLimit,
                     [](u32 uObject, void* pUser) {
                         Walk& rxWalk = *static_cast<Walk*>(pUser);
                         rxWalk.xCalls.push_back(uObject);
                         // The ray enters through the upper X face. For object 39 that is (200 -
                         // 118) / 200 = 0.41, and for object 38 it is (200 - 115) / 200 = 0.425,
                         // so once 39 has been met the limit rules out those behind it.
                         const f32 fEntry = (200.0f - (static_cast<f32>(uObject) * 3.0f + 1.0f)) / 200.0f;
                         *rxWalk.pfLimit = fEntry < *rxWalk.pfLimit ? fEntry : *rxWalk.pfLimit;
                         return true;
                     },
                     &xWalk);
    ASSERT_FALSE(xWalk.xCalls.empty());
    EXPECT_EQ(xWalk.xCalls.front(), 39u);
    // Allows a few extra calls, but far fewer than the 40 that a walk ignoring the lowered limit
    // would make.
    EXPECT_LT(xWalk.xCalls.size(), 6u);
    TEVRA_DELETE(pxTree);

    // One object: any entry counts, whatever the limit.
    Objects xOne;
    xOne.xBoxes.emplace_back(10.0f, 11.0f, 0.0f, 1.0f, 0.0f, 1.0f);
    Tevra_AABB_Tree* pxOne = xOne.Build();
    ASSERT_TRUE(pxOne);
    // A tree of n objects has n - 1 nodes, so a single object has none and node 0 must not be
    // read.
    EXPECT_EQ(pxOne->GetNumNodes(), 0u);
    u32 uCalls = 0;
    f32 fTiny = 0.01f;
    // The box starts at x = 10 and the delta is 1 long, so the entry fraction is 10, well past the
    // limit of 0.01, and the callback is still expected once.
    pxOne->QueryRay(Tevra_Vector_3(0.0f, 0.5f, 0.5f), Tevra_Vector_3(1.0f, 0.0f, 0.0f), &fTiny,
                    [](u32, void* pUser) {
                        ++*static_cast<u32*>(pUser);
                        return true;
                    },
                    &uCalls);
    EXPECT_EQ(uCalls, 1u);
    // The boxes share just the point (11, 1, 1), so touching counts as overlapping.
    EXPECT_TRUE(QueryAll(*pxOne, Tevra_BoundingBox(11.0f, 12.0f, 1.0f, 2.0f, 1.0f, 2.0f)).count(0)); // a corner
    EXPECT_TRUE(QueryAll(*pxOne, Tevra_BoundingBox(12.0f, 13.0f, 0.0f, 1.0f, 0.0f, 1.0f)).empty());
    TEVRA_DELETE(pxOne);
}

TEST(AABBTree, ObjectsOnOnePointMakeADeepChainThatIsStillWalked)
{
    Objects xObjects;
    // Identical boxes give no position to split at, which leads to the deepest tree for this
    // count.
    for (u32 u = 0; u < 2000; ++u)
        xObjects.xBoxes.emplace_back(-1.0f, 1.0f, -1.0f, 1.0f, -1.0f, 1.0f);
    Tevra_AABB_Tree* pxTree = xObjects.Build();
    ASSERT_TRUE(pxTree);
    // Each level splits the first object from the rest.
    EXPECT_TRUE(pxTree->GetNode(0).m_uFlags & Tevra_AABB_Tree::Node::LEFT_IS_OBJECT);
    EXPECT_EQ(pxTree->GetNode(0).m_uLeft, 0u);
    // The query box lies inside the shared box, so a walk that ran out of room on the way down
    // would return fewer than 2000.
    EXPECT_EQ(QueryAll(*pxTree, Tevra_BoundingBox(0.0f, 0.5f, 0.0f, 0.5f, 0.0f, 0.5f)).size(), 2000u);
    TEVRA_DELETE(pxTree);
}

TEST(AABBTree, RawDataRoundTripsAndBadIndicesAreRefused)
{
    Objects xObjects = RandomObjects(30, 2);
    Tevra_AABB_Tree* pxTree = xObjects.Build();
    ASSERT_TRUE(pxTree);
    std::vector<u8> xRaw(Tevra_AABB_Tree::GetRawBytes(30));
    EXPECT_TRUE(pxTree->Save(xRaw.data(), static_cast<u32>(xRaw.size())));
    // The source tree goes before the load, so the loaded one has to work from the raw bytes
    // alone.
    TEVRA_DELETE(pxTree);

    Tevra_AABB_Tree* pxLoaded = Tevra_AABB_Tree::Load(1, xRaw.data(), static_cast<u32>(xRaw.size()), 30);
    ASSERT_TRUE(pxLoaded);
    EXPECT_EQ(QueryAll(*pxLoaded, pxLoaded->GetRootBox()).size(), 30u);
    TEVRA_DELETE(pxLoaded);

    // One row per kind of damage. A uNode of 0 leaves the nodes untouched, and uCut drops that
    // many bytes from the end.
    struct Case
    {
        const char* pcName;
        u32 uSchema;
        u32 uObjects;
        u32 uNode;   // the node whose left child is damaged
        u16 uLeft;
        u8 uFlags;
        u32 uCut;
    };
    const u32 uRoot = Tevra_AABB_Tree::ROOT_BOX_BYTES;
    // Thirty objects make nodes 0 to 28 and object indices 0 to 29, so node 29 and object 30 are
    // the first values out of range.
    const Case axCases[] = {
        {"a schema too new", 2, 30, 0, 0, 0, 0},
        {"no objects", 1, 0, 0, 0, 0, 0},
        {"bytes too few", 1, 30, 0, 0, 0, 12},
        {"a node naming itself", 1, 30, 3, 3, 0, 0},
        {"a node naming one beyond the tree", 1, 30, 3, 29, 0, 0},
        {"an object beyond the objects", 1, 30, 3, 30, Tevra_AABB_Tree::Node::LEFT_IS_OBJECT, 0},
    };
    for (const Case& rxCase : axCases)
    {
        std::vector<u8> xBad = xRaw;
        if (rxCase.uNode)
        {
            // Nodes follow the root box in the raw data. Within a node, bytes 6 and 7 hold the
            // left child, low byte first, and byte 10 holds the flags.
            const u32 uAt = uRoot + rxCase.uNode * Tevra_AABB_Tree::Node::BYTES;
            xBad[uAt + 6] = static_cast<u8>(rxCase.uLeft);
            xBad[uAt + 7] = 0;
            // The old flag is cleared first, so that uLeft is read as a node unless the row asks
            // for an object.
            xBad[uAt + 10] = static_cast<u8>((xBad[uAt + 10] & ~Tevra_AABB_Tree::Node::LEFT_IS_OBJECT) | rxCase.uFlags);
        }
        InputRefusalCapture xCapture;
        EXPECT_FALSE(Tevra_AABB_Tree::Load(rxCase.uSchema, xBad.data(), static_cast<u32>(xBad.size() - rxCase.uCut),
                                           rxCase.uObjects))
            << rxCase.pcName;
        EXPECT_EQ(xCapture.Count(), 1u) << rxCase.pcName;
    }
}
