/*
 * Exercises a binary search tree keyed by unsigned 32-bit values, whose nodes carry a handle and,
 * in the typed form, a pointer to a record. AddAll builds a tree whose shape follows the order of
 * the keys, and Keys reads it back through Traverse, children before parents. Comparing that
 * sequence reveals the shape as well as the content. The tests also cover handle reuse, changes
 * attempted during a traversal and the deletion of records.
 */
#include "Independent/Core/Tevra_HashTree.h"

#include "Support/AssertCapture.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{
std::vector<u32> Keys(Tevra_HashTree<>& xTree)
{
    std::vector<u32> xKeys;
    xTree.Traverse([&](const Tevra_HashTree<>::Node& xNode) { xKeys.push_back(xNode.GetKey()); });
    return xKeys;
}

void AddAll(Tevra_HashTree<>& xTree, const std::vector<u32>& xKeys)
{
    for (u32 uKey : xKeys)
    {
        s32 iHandle;
        xTree.FindOrAdd(uKey, true, iHandle);
    }
}
} // namespace

TEST(Tevra_HashTree, FindOrAddNumbersNodesInCreationOrder)
{
    Tevra_HashTree<> xTree;
    s32 iHandle = -2;
    // The result tells whether the key was already there, so a successful addition returns false
    // as well. The handle separates the cases: a number for an added node, -1 for none.
    EXPECT_FALSE(xTree.FindOrAdd(0x80000000u, true, iHandle));
    EXPECT_EQ(iHandle, 0);
    EXPECT_FALSE(xTree.FindOrAdd(7, true, iHandle));
    EXPECT_EQ(iHandle, 1);
    EXPECT_TRUE(xTree.FindOrAdd(0x80000000u, true, iHandle));
    EXPECT_EQ(iHandle, 0);
    EXPECT_FALSE(xTree.FindOrAdd(8, false, iHandle));
    EXPECT_EQ(iHandle, -1);
    EXPECT_EQ(xTree.GetNodeCount(), 2u);

    // A removed node's number is not given to the next node.
    EXPECT_TRUE(xTree.Remove(7));
    EXPECT_FALSE(xTree.FindOrAdd(9, true, iHandle));
    EXPECT_EQ(iHandle, 2);
    EXPECT_EQ(xTree.FindHandle(0x80000000u), 0); // keys compare unsigned: this one is the largest
    EXPECT_EQ(Keys(xTree), (std::vector<u32>{9, 0x80000000u}));
}

TEST(Tevra_HashTree, HandleListLimitsTheNodes)
{
    // The second argument caps the tree at two nodes and makes it take numbers from a handle list.
    // Unlike the uncapped tree above, it gives a removed node's number out again.
    Tevra_HashTree<> xTree(4, 2);
    s32 iHandle;
    xTree.FindOrAdd(10, true, iHandle);
    xTree.FindOrAdd(20, true, iHandle);
    {
        AssertCapture xCapture;
        EXPECT_FALSE(xTree.FindOrAdd(30, true, iHandle));
        EXPECT_EQ(iHandle, -1);
        ASSERT_EQ(xCapture.Count(), 1u);
        EXPECT_EQ(xCapture.Entries()[0].xMessage, "No more space!");
        EXPECT_EQ(xCapture.Entries()[0].xExpression, "bSuccess");
    }
    EXPECT_EQ(xTree.FindHandle(30), -1);
    xTree.Remove(10);
    EXPECT_FALSE(xTree.FindOrAdd(30, true, iHandle));
    EXPECT_EQ(iHandle, 0); // the freed handle
}

// Children first; removal of inner nodes keeps the order and each node's number.
TEST(Tevra_HashTree, TraversalOrderAndRemoval)
{
    struct Case
    {
        std::vector<u32> xAdd;
        u32 uRemove;
        std::vector<u32> xAfter;
    };
    // Key 0 is in no tree, so the first case shows the untouched order. Removing 50 from the seven
    // keys moves 60, the next larger key, to the root, and 65 takes the place of 60 under 70: 20,
    // 40, 30, 65, 70, 60.
    const Case axCases[] = {
        {{50, 30, 70, 20, 40}, 0, {20, 40, 30, 70, 50}},
        {{50, 30, 70, 20, 40}, 30, {20, 40, 70, 50}}, // two subtrees
        {{50, 30, 70, 20, 40, 60, 65}, 50, {20, 40, 30, 65, 70, 60}},
        {{50, 30, 20}, 30, {20, 50}},
        {{50}, 50, {}},
    };
    for (const Case& xCase : axCases)
    {
        Tevra_HashTree<> xTree;
        AddAll(xTree, xCase.xAdd);
        xTree.Remove(xCase.uRemove);
        EXPECT_EQ(Keys(xTree), xCase.xAfter) << xCase.uRemove;
        for (std::size_t u = 0; u < xCase.xAdd.size(); ++u)
        {
            // Numbers follow creation, so a key's index in xAdd is its handle, even after its node
            // has moved within the tree.
            const s32 iExpected = xCase.xAdd[u] == xCase.uRemove ? -1 : static_cast<s32>(u);
            EXPECT_EQ(xTree.FindHandle(xCase.xAdd[u]), iExpected);
        }
    }
}

TEST(Tevra_HashTree, TraversalDefersRemovalsAndRefusesAdditions)
{
    // The argument is the number of removals that can wait during a traversal.
    Tevra_HashTree<> xTree(2);
    AddAll(xTree, {50, 30, 70});
    std::vector<u32> xVisited;
    AssertCapture xCapture;
    xTree.Traverse([&](const Tevra_HashTree<>::Node& xNode) {
        xVisited.push_back(xNode.GetKey());
        if (xNode.GetKey() == 30)
        {
            EXPECT_TRUE(xTree.Remove(30));
            EXPECT_TRUE(xTree.Remove(50)); // not yet visited: still visited
            EXPECT_FALSE(xTree.Remove(70)); // the queue holds two
            // A queued removal leaves the node findable until the traversal ends.
            EXPECT_EQ(xTree.FindHandle(50), 0);
            s32 iHandle;
            EXPECT_FALSE(xTree.FindOrAdd(99, true, iHandle));
            EXPECT_FALSE(xTree.Replace(70, nullptr));
        }
    });
    EXPECT_EQ(xVisited, (std::vector<u32>{30, 70, 50}));
    EXPECT_TRUE(xCapture.HasMessage("Cannot add a hash-tree node during a traversal."));
    EXPECT_TRUE(xCapture.HasMessage("Cannot replace a hash-tree node during a traversal."));
    // The queued 30 and 50 went when the traversal ended; 70 stays because its removal was
    // refused.
    EXPECT_EQ(Keys(xTree), (std::vector<u32>{70}));
    EXPECT_FALSE(xTree.IsTraversing());
}

TEST(Tevra_HashTree, RecordsByKeyAndByName)
{
    struct Record
    {
        int m_iValue;
    };
    Tevra_HashTree<Record> xTree;
    Record* pxFirst = TEVRA_NEW Record{1};
    Record* pxSecond = TEVRA_NEW Record{2};
    EXPECT_TRUE(xTree.Add(Tevra_HashName("Textures\\Wall.tga"), pxFirst));
    EXPECT_FALSE(xTree.Add(Tevra_HashName("textures/wall.tga"), pxSecond)); // the same name
    // The refused Add did not take pxSecond, so it can still be listed under another key, and
    // DeleteAll then frees both records.
    EXPECT_TRUE(xTree.Add(77, pxSecond));
    EXPECT_EQ(xTree.FindByName("TEXTURES/WALL.TGA"), pxFirst);
    EXPECT_EQ(xTree.Find(78), nullptr);

    int iVisited = 0;
    // A callback returning false stops the walk and makes Traverse return false. Here ++iVisited <
    // 1 is false at the first of two nodes.
    EXPECT_FALSE(xTree.Traverse([&](const Tevra_HashTree<Record>::Node&) { return ++iVisited < 1; }));
    EXPECT_EQ(iVisited, 1);
    {
        AssertCapture xCapture;
        EXPECT_EQ(xTree.FindByName(nullptr), nullptr);
        EXPECT_EQ(xCapture.Count(), 1u);
    }
    xTree.DeleteAll(); // the tracked heap's leak check sees the records go
    EXPECT_EQ(xTree.GetNodeCount(), 0u);
}
