#include "Independent/Core/Tevra_HashedList.h"

#include "Independent/Core/Memory/Tevra_MemoryManagement.h"
#include "Support/AssertCapture.h"

#include <algorithm>
#include <deque>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace
{
struct HashedThing
{
    u32 m_uGuid;
    bool m_bDestroyPending = false;
    u32 GetGuid() const { return m_uGuid; }
    bool IsDestroyPending() const { return m_bDestroyPending; }
};

std::vector<u32> Walk(const Tevra_HashedList<HashedThing>& xList, bool bSkip)
{
    std::vector<u32> xGuids;
    for (Tevra_HashedList<HashedThing>::Iterator xIterator(&xList, bSkip); !xIterator.Done(); xIterator.Next())
        xGuids.push_back(xIterator.GetCurrent()->GetGuid());
    return xGuids;
}
} // namespace

// Buckets in index order, each chain from its most recent node.
TEST(Tevra_HashedList, IteratesBucketsInOrderNewestFirstInABucket)
{
    Tevra_HashedList<HashedThing> xList(2); // four buckets
    std::vector<HashedThing> xThings = {{1001}, {1004}, {1002}, {1008}, {1007}, {1000}};
    for (HashedThing& xThing : xThings)
        xList.Add(&xThing);
    EXPECT_EQ(Walk(xList, false), (std::vector<u32>{1000, 1008, 1004, 1001, 1002, 1007}));
    EXPECT_EQ(xList.GetCount(), 6u);
}

TEST(Tevra_HashedList, DestroyPendingObjectsAreHiddenWhenAsked)
{
    Tevra_HashedList<HashedThing> xList(3);
    HashedThing xAlive{200000};
    HashedThing xDoomed{200008, true}; // same bucket
    xList.Add(&xAlive);
    xList.Add(&xDoomed);
    EXPECT_EQ(xList.FindObject(200008), &xDoomed);
    EXPECT_EQ(xList.FindObject(200008, true), nullptr);
    EXPECT_EQ(Walk(xList, false), (std::vector<u32>{200008, 200000}));
    EXPECT_EQ(Walk(xList, true), (std::vector<u32>{200000}));

    Tevra_HashedList<HashedThing> xAlwaysSkips(3, true);
    xAlwaysSkips.Add(&xDoomed);
    EXPECT_EQ(xAlwaysSkips.FindObject(200008), nullptr);
    EXPECT_TRUE(Walk(xAlwaysSkips, false).empty());

    EXPECT_TRUE(xList.Remove(&xDoomed)); // removal still finds it
    EXPECT_TRUE(xAlwaysSkips.Remove(&xDoomed));
    EXPECT_EQ(xList.FindObject(200008), nullptr);
}

TEST(Tevra_HashedList, UnregisteredGuidIsNeverFound)
{
    Tevra_HashedList<HashedThing> xList(4);
    HashedThing xFirst{999};
    HashedThing xSecond{999};
    xList.Add(&xFirst);
    xList.Add(&xSecond); // no duplicate report for objects without a GUID
    EXPECT_EQ(xList.FindObject(999), nullptr);
    EXPECT_EQ(Walk(xList, false).size(), 2u);
}

// The prefetch hints read only the index (never past it, never without one) and change nothing, for GUIDs listed
// or not, on lists without buckets, without an index yet, and in use.
TEST(Tevra_HashedList, PrefetchHintsChangeNothing)
{
    Tevra_HashedList<HashedThing> xUnset;
    Tevra_HashedList<HashedThing> xEmpty(4);
    Tevra_HashedList<HashedThing> xUsed(4);
    std::deque<HashedThing> xThings;
    for (u32 u = 0; u < 100; ++u)
        xUsed.Add(&xThings.emplace_back(HashedThing{300000 + u * 3}));
    const std::vector<u32> xBefore = Walk(xUsed, false);
    for (const Tevra_HashedList<HashedThing>* pxList : {&xUnset, &xEmpty, &xUsed})
    {
        for (u32 uGuid : {300000u, 300297u, 300001u, 0u, 0xFFFFFFFFu, static_cast<u32>(TEVRA_GUID_UNREGISTERED)})
        {
            pxList->PrefetchSlot(uGuid);
            pxList->PrefetchObject(uGuid);
        }
    }
    EXPECT_EQ(xUnset.GetCount(), 0u);
    EXPECT_EQ(xEmpty.GetCount(), 0u);
    EXPECT_EQ(Walk(xUsed, false), xBefore);
    EXPECT_EQ(xUsed.FindObject(300297), &xThings[99]);
}

TEST(Tevra_HashedList, MisuseIsReported)
{
    Tevra_HashedList<HashedThing> xList(1);
    HashedThing xThing{5000};
    HashedThing xTwin{5000};
    HashedThing xStranger{5001};
    xList.Add(&xThing);
    {
        AssertCapture xCapture;
        EXPECT_NE(xList.Add(&xTwin), nullptr);
        ASSERT_EQ(xCapture.Count(), 1u);
        EXPECT_EQ(xCapture.Entries()[0].xMessage, "object already exists in list");
        EXPECT_EQ(xCapture.Entries()[0].xExpression, "!FindObject(pxObject->GetGuid(), true)");
    }
    {
        AssertCapture xCapture;
        EXPECT_FALSE(xList.Remove(&xStranger));
        EXPECT_TRUE(xCapture.HasMessage("Node not found"));
    }
    EXPECT_FALSE(xList.Remove(&xStranger, false));
    EXPECT_TRUE(xList.Remove(&xTwin));
    EXPECT_EQ(xList.FindObject(5000), &xThing);
    // An object on its way out may meet its successor of the same GUID (a record read again): no misuse.
    xThing.m_bDestroyPending = true;
    {
        AssertCapture xCapture;
        EXPECT_NE(xList.Add(&xTwin), nullptr);
        EXPECT_EQ(xCapture.Count(), 0u);
    }
    EXPECT_EQ(xList.FindObject(5000, true), &xTwin);
    EXPECT_TRUE(xList.Remove(&xTwin));
    xThing.m_bDestroyPending = false;
    {
        AssertCapture xCapture;
        xList.Initialise(16);
        EXPECT_TRUE(xCapture.HasMessage("Unexpected hash size (actual size == 1<<hashSize)"));
        EXPECT_EQ(xList.GetBucketCount(), 1u << 15);
        EXPECT_EQ(xList.GetCount(), 0u);
    }
    {
        AssertCapture xCapture;
        Tevra_HashedList<HashedThing>::Iterator xIterator(&xList);
        EXPECT_TRUE(xIterator.Done());
        EXPECT_EQ(xIterator.GetCurrent(), nullptr);
        EXPECT_EQ(xCapture.Count(), 1u);
    }
}

// Thousands of objects in few buckets, added and removed in a shuffled order, with runs of GUIDs and scattered
// ones, some GUIDs listed twice and some objects destroy-pending: every lookup finds what a plain model of the
// buckets finds (the newest object with the GUID, passing over destroy-pending ones when asked), and the walk
// keeps the buckets' order.
TEST(Tevra_HashedList, LookupsMatchTheBucketsThroughGrowthAndRemovals)
{
    AssertCapture xCapture; // the GUIDs listed twice are reported
    Tevra_HashedList<HashedThing> xList(5);
    std::deque<HashedThing> xThings;
    std::vector<std::vector<HashedThing*>> xModel(32); // each bucket, newest first
    std::vector<HashedThing*> xListed;
    std::vector<u32> xProbes; // every GUID ever listed, and some never listed
    std::mt19937 xRandom(11);

    const auto Add = [&](u32 uGuid, bool bDoomed) {
        xThings.push_back(HashedThing{uGuid, bDoomed});
        xProbes.push_back(uGuid);
        HashedThing* pxThing = &xThings.back();
        ASSERT_NE(xList.Add(pxThing), nullptr);
        std::vector<HashedThing*>& rxBucket = xModel[uGuid & 31];
        rxBucket.insert(rxBucket.begin(), pxThing);
        xListed.push_back(pxThing);
    };
    const auto RemoveSome = [&](u32 uCount) {
        std::shuffle(xListed.begin(), xListed.end(), xRandom);
        for (u32 u = 0; u < uCount && !xListed.empty(); ++u)
        {
            HashedThing* pxThing = xListed.back();
            xListed.pop_back();
            ASSERT_TRUE(xList.Remove(pxThing));
            std::vector<HashedThing*>& rxBucket = xModel[pxThing->m_uGuid & 31];
            rxBucket.erase(std::find(rxBucket.begin(), rxBucket.end(), pxThing));
        }
    };
    const auto Check = [&] {
        for (u32 uGuid : xProbes)
            for (bool bSkip : {false, true})
            {
                HashedThing* pxExpected = nullptr;
                for (HashedThing* pxThing : xModel[uGuid & 31])
                    if (pxThing->m_uGuid == uGuid && !(bSkip && pxThing->m_bDestroyPending))
                    {
                        pxExpected = pxThing;
                        break;
                    }
                ASSERT_EQ(xList.FindObject(uGuid, bSkip), pxExpected) << uGuid << " " << bSkip;
            }
        std::vector<u32> xOrder;
        for (const std::vector<HashedThing*>& rxBucket : xModel)
            for (const HashedThing* pxThing : rxBucket)
                xOrder.push_back(pxThing->m_uGuid);
        ASSERT_EQ(Walk(xList, false), xOrder);
        ASSERT_EQ(xList.GetCount(), xListed.size());
    };

    for (u32 uGuid = 100000; uGuid < 103000; ++uGuid)
        Add(uGuid, uGuid % 7 == 0);
    for (u32 uGuid = 100000; uGuid < 104000; uGuid += 37)
        Add(uGuid, uGuid % 2 == 0); // listed twice, or new
    // Scattered GUIDs share their first probe slot far more often than runs do.
    for (u32 u = 0; u < 3000; ++u)
        Add(1000 + xRandom() % 2000000, u % 5 == 0);
    for (u32 u = 0; u < 500; ++u)
        xProbes.push_back(3000000 + xRandom() % 1000000);
    Check();
    RemoveSome(2000);
    Check();
    for (u32 uGuid = 103000; uGuid < 104200; ++uGuid)
        Add(uGuid, false);
    Check();
    for (u32 uRound = 0; uRound < 8; ++uRound)
    {
        for (u32 u = 0; u < 1500; ++u)
            Add(1000 + xRandom() % 2000000, false);
        RemoveSome(1500);
    }
    Check();
    RemoveSome(100000);
    Check();
    Add(100001, false);
    Check();
}

// A few objects coming and going many times: the index stays small and full enough that its runs of taken
// slots wrap around its end, and every lookup still finds exactly the objects listed.
TEST(Tevra_HashedList, LookupsSurviveLongChurnInASmallIndex)
{
    Tevra_HashedList<HashedThing> xList(2);
    std::vector<HashedThing> xThings(30);
    std::vector<bool> xListed(30, false);
    std::mt19937 xRandom(3);
    for (u32 uStep = 0; uStep < 20000; ++uStep)
    {
        const u32 u = xRandom() % 30;
        if (xListed[u])
        {
            ASSERT_TRUE(xList.Remove(&xThings[u]));
        }
        else
        {
            xThings[u].m_uGuid = 1000 + xRandom() % 100000 * 30 + u; // distinct from every other slot's GUID
            ASSERT_NE(xList.Add(&xThings[u]), nullptr);
        }
        xListed[u] = !xListed[u];
        for (u32 v = 0; v < 30; ++v)
        {
            if (xListed[v])
            {
                ASSERT_EQ(xList.FindObject(xThings[v].m_uGuid), &xThings[v]) << uStep;
            }
        }
    }
}

// Removed nodes serve later adds: once the list has held that many objects, emptying and refilling it takes
// nothing from the heap, the refilled list walks and finds as a new one would, and shutting it down gives every
// block back.
TEST(Tevra_HashedList, NodesAreReusedAndGivenBackAtShutdown)
{
    const u32 uBlocksAtStart = Tevra_MemoryManagement::GetLiveBlockCount();
    std::vector<HashedThing> xThings(300);
    {
        Tevra_HashedList<HashedThing> xList(3);
        for (u32 u = 0; u < xThings.size(); ++u)
        {
            xThings[u].m_uGuid = 100000 + u * 7;
            xList.Add(&xThings[u]);
        }
        const u32 uBlocksFull = Tevra_MemoryManagement::GetLiveBlockCount();
        const std::vector<u32> xFirstWalk = Walk(xList, false);
        for (u32 uRound = 0; uRound < 3; ++uRound)
        {
            for (u32 u = 0; u < xThings.size(); u += 2)
                ASSERT_TRUE(xList.Remove(&xThings[u]));
            for (u32 u = 1; u < xThings.size(); u += 2)
                ASSERT_TRUE(xList.Remove(&xThings[u]));
            EXPECT_EQ(xList.GetCount(), 0u);
            EXPECT_TRUE(Walk(xList, false).empty());
            for (HashedThing& xThing : xThings)
                xList.Add(&xThing);
            EXPECT_EQ(Tevra_MemoryManagement::GetLiveBlockCount(), uBlocksFull);
            EXPECT_EQ(Walk(xList, false), xFirstWalk);
            for (const HashedThing& xThing : xThings)
                ASSERT_EQ(xList.FindObject(xThing.m_uGuid), &xThing);
        }
        xList.Shutdown();
        EXPECT_EQ(Tevra_MemoryManagement::GetLiveBlockCount(), uBlocksAtStart);

        // Usable again after a new start.
        xList.Initialise(2);
        xList.Add(&xThings[5]);
        EXPECT_EQ(xList.FindObject(xThings[5].m_uGuid), &xThings[5]);
        EXPECT_EQ(Walk(xList, false), (std::vector<u32>{xThings[5].m_uGuid}));
    }
    EXPECT_EQ(Tevra_MemoryManagement::GetLiveBlockCount(), uBlocksAtStart);
}
