#include "Independent/Core/Tevra_HashedList.h"

#include "Support/AssertCapture.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{
struct Thing
{
    u32 m_uGuid;
    bool m_bDestroyPending = false;
    u32 GetGuid() const { return m_uGuid; }
    bool IsDestroyPending() const { return m_bDestroyPending; }
};

std::vector<u32> Walk(const Tevra_HashedList<Thing>& xList, bool bSkip)
{
    std::vector<u32> xGuids;
    for (Tevra_HashedList<Thing>::Iterator xIterator(&xList, bSkip); !xIterator.Done(); xIterator.Next())
        xGuids.push_back(xIterator.GetCurrent()->GetGuid());
    return xGuids;
}
} // namespace

// Buckets in index order, each chain from its most recent node.
TEST(Tevra_HashedList, IteratesBucketsInOrderNewestFirstInABucket)
{
    Tevra_HashedList<Thing> xList(2); // four buckets
    std::vector<Thing> xThings = {{1001}, {1004}, {1002}, {1008}, {1007}, {1000}};
    for (Thing& xThing : xThings)
        xList.Add(&xThing);
    EXPECT_EQ(Walk(xList, false), (std::vector<u32>{1000, 1008, 1004, 1001, 1002, 1007}));
    EXPECT_EQ(xList.GetCount(), 6u);
}

TEST(Tevra_HashedList, DestroyPendingObjectsAreHiddenWhenAsked)
{
    Tevra_HashedList<Thing> xList(3);
    Thing xAlive{200000};
    Thing xDoomed{200008, true}; // same bucket
    xList.Add(&xAlive);
    xList.Add(&xDoomed);
    EXPECT_EQ(xList.FindObject(200008), &xDoomed);
    EXPECT_EQ(xList.FindObject(200008, true), nullptr);
    EXPECT_EQ(Walk(xList, false), (std::vector<u32>{200008, 200000}));
    EXPECT_EQ(Walk(xList, true), (std::vector<u32>{200000}));

    Tevra_HashedList<Thing> xAlwaysSkips(3, true);
    xAlwaysSkips.Add(&xDoomed);
    EXPECT_EQ(xAlwaysSkips.FindObject(200008), nullptr);
    EXPECT_TRUE(Walk(xAlwaysSkips, false).empty());

    EXPECT_TRUE(xList.Remove(&xDoomed)); // removal still finds it
    EXPECT_TRUE(xAlwaysSkips.Remove(&xDoomed));
    EXPECT_EQ(xList.FindObject(200008), nullptr);
}

TEST(Tevra_HashedList, UnregisteredGuidIsNeverFound)
{
    Tevra_HashedList<Thing> xList(4);
    Thing xFirst{999};
    Thing xSecond{999};
    xList.Add(&xFirst);
    xList.Add(&xSecond); // no duplicate report for objects without a GUID
    EXPECT_EQ(xList.FindObject(999), nullptr);
    EXPECT_EQ(Walk(xList, false).size(), 2u);
}

TEST(Tevra_HashedList, MisuseIsReported)
{
    Tevra_HashedList<Thing> xList(1);
    Thing xThing{5000};
    Thing xTwin{5000};
    Thing xStranger{5001};
    xList.Add(&xThing);
    {
        AssertCapture xCapture;
        EXPECT_NE(xList.Add(&xTwin), nullptr);
        ASSERT_EQ(xCapture.Count(), 1u);
        EXPECT_EQ(xCapture.Entries()[0].xMessage, "object already exists in list");
        EXPECT_EQ(xCapture.Entries()[0].xExpression, "!FindObject(pxObject->GetGuid())");
    }
    {
        AssertCapture xCapture;
        EXPECT_FALSE(xList.Remove(&xStranger));
        EXPECT_TRUE(xCapture.HasMessage("Node not found"));
    }
    EXPECT_FALSE(xList.Remove(&xStranger, false));
    EXPECT_TRUE(xList.Remove(&xTwin));
    EXPECT_EQ(xList.FindObject(5000), &xThing);
    {
        AssertCapture xCapture;
        xList.Initialise(16);
        EXPECT_TRUE(xCapture.HasMessage("Unexpected hash size (actual size == 1<<hashSize)"));
        EXPECT_EQ(xList.GetBucketCount(), 1u << 15);
        EXPECT_EQ(xList.GetCount(), 0u);
    }
    {
        AssertCapture xCapture;
        Tevra_HashedList<Thing>::Iterator xIterator(&xList);
        EXPECT_TRUE(xIterator.Done());
        EXPECT_EQ(xIterator.GetCurrent(), nullptr);
        EXPECT_EQ(xCapture.Count(), 1u);
    }
}
