/*
 * Exercises a pool that hands out memory together with an integer handle and grows by whole
 * blocks, then a typed pool that constructs and destroys objects. The tests follow a handle from
 * Allocate through lookup to Free, checking that a freed handle no longer resolves and is given
 * again before a new block is needed. Bad handles yield null and an assert message, which
 * AssertCapture collects.
 */
#include "Independent/Core/Tevra_HandlePool.h"

#include "Support/AssertCapture.h"

#include <gtest/gtest.h>
#include <utility>
#include <vector>

TEST(Tevra_HandlePool, BlocksCoverRangesFromTheFirstBase)
{
    // Four objects of 16 bytes to a block, with handles from 100: eight allocations fill 100 to
    // 103 and 104 to 107.
    Tevra_HandlePool xPool(4, 16, 100);
    std::vector<std::pair<s32, void*>> xTaken;
    for (int i = 0; i < 8; ++i)
    {
        s32 iHandle = -1;
        void* pObject = xPool.Allocate(iHandle);
        ASSERT_NE(pObject, nullptr);
        xTaken.emplace_back(iHandle, pObject);
    }
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(xTaken[i].first, 100 + i);
        EXPECT_EQ(xPool.GetObjectFromHandle(xTaken[i].first), xTaken[i].second);
        EXPECT_EQ(xPool.GetObjectFromHandle(xTaken[i].first), xTaken[i].second); // from the cache
    }
    EXPECT_EQ(xPool.GetNumBlocks(), 2u);
    // Objects of a block lie side by side, so the fourth starts 48 bytes after the first.
    EXPECT_EQ(static_cast<u8*>(xTaken[3].second) - static_cast<u8*>(xTaken[0].second), 3 * 16);

    // Both blocks are full: the freed handle is the only one to give.
    xPool.Free(101);
    s32 iHandle = -1;
    EXPECT_EQ(xPool.Allocate(iHandle), xTaken[1].second);
    EXPECT_EQ(iHandle, 101);
}

TEST(Tevra_HandlePool, BadHandlesGiveNone)
{
    Tevra_HandlePool xPool(4, 8);
    s32 iHandle = -1;
    xPool.Allocate(iHandle);
    xPool.Allocate(iHandle);
    // The lookup comes before the free on purpose: a cache entry that outlived the free would
    // still return a pointer for handle 1 below.
    EXPECT_NE(xPool.GetObjectFromHandle(1), nullptr); // now cached
    xPool.Free(1);                                     // clears the cache

    struct Case
    {
        s32 iHandle;
        const char* pcMessage;
    };
    const Case axCases[] = {
        {-1, "Invalid handle"},
        {1, "Handle does not correspond to any in list"}, // freed
        {3, "Handle does not correspond to any in list"}, // in a block, never taken
        {4, "Handle does not correspond to any in list"}, // in no block
    };
    for (const Case& xCase : axCases)
    {
        AssertCapture xCapture;
        EXPECT_EQ(xPool.GetObjectFromHandle(xCase.iHandle), nullptr) << xCase.iHandle;
        EXPECT_TRUE(xCapture.HasMessage(xCase.pcMessage)) << xCase.iHandle;
    }
}

TEST(Tevra_HandlePool, DoubleFreeIsRefused)
{
    Tevra_HandlePool xPool(2, 8);
    s32 iA, iB, iC, iD;
    xPool.Allocate(iA);
    xPool.Allocate(iB);
    xPool.Free(iA);
    {
        AssertCapture xCapture;
        xPool.Free(iA);
        xPool.Free(-1);
        EXPECT_TRUE(xCapture.HasMessage("Handle not found in active list"));
        EXPECT_TRUE(xCapture.HasMessage("Invalid handle"));
    }
    // The block of two has one free place, so iC takes iA's handle again and iD needs a second
    // block. Had the repeated free been accepted, iD could have received iA too. In use are then
    // iB, iC and iD.
    xPool.Allocate(iC);
    xPool.Allocate(iD);
    EXPECT_EQ(iC, iA);
    EXPECT_NE(iD, iA);
    EXPECT_EQ(xPool.GetNumInUse(), 3u);
}

TEST(Tevra_HandlePool, ForEachVisitsNewestBlockFirstAndLastTakenFirst)
{
    Tevra_HandlePool xPool(3, 8);
    s32 iHandle;
    for (int i = 0; i < 5; ++i)
        xPool.Allocate(iHandle);
    std::vector<s32> xVisited;
    // The lookup must precede the free, since a freed handle gives null. With three to a block,
    // the second block holds 3 and 4 and is visited before 2, 1, 0.
    xPool.ForEach([&](s32 iVisited, void* pObject) {
        EXPECT_EQ(pObject, xPool.GetObjectFromHandle(iVisited));
        xVisited.push_back(iVisited);
        xPool.Free(iVisited);
    });
    EXPECT_EQ(xVisited, (std::vector<s32>{4, 3, 2, 1, 0}));
    EXPECT_EQ(xPool.GetNumInUse(), 0u);
}

namespace
{
// Counts live objects through its constructor and destructor. The implicit copy constructor does
// not raise the count, so a copy would upset it.
struct Counted
{
    static int s_iAlive;
    int m_iValue;
    explicit Counted(int iValue) : m_iValue(iValue) { ++s_iAlive; }
    ~Counted() { --s_iAlive; }
};
int Counted::s_iAlive = 0;
} // namespace

TEST(Tevra_HandlePool, TypedPoolConstructsAndDestroys)
{
    {
        Tevra_MempoolFactory_Template<Counted> xPool(2);
        const s32 iFirst = xPool.Create(7);
        const s32 iSecond = xPool.Create(8);
        xPool.Create(9);
        EXPECT_EQ(Counted::s_iAlive, 3);
        EXPECT_EQ(xPool.Get(iSecond)->m_iValue, 8);
        xPool.Destroy(iFirst);
        EXPECT_EQ(Counted::s_iAlive, 2);
        EXPECT_EQ(xPool.GetNumInUse(), 2u);
    }
    // Two objects were still in the pool when the scope closed; its destructor has to destroy them
    // for the count to reach 0.
    EXPECT_EQ(Counted::s_iAlive, 0);
}
