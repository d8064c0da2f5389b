/*
 * Exercises a fixed-size list of integer handles, in its plain and its tracking form. Each test
 * builds its own list, and several fill it with AllocateAll before freeing handles and comparing
 * the count, the in-use flags and the order of the walk. InUse collects that walk through
 * ForEachHandle. Misuse is reported through asserts, so a test that provokes it keeps an
 * AssertCapture in scope around the calls.
 */
#include "Independent/Core/Tevra_HandleList.h"

#include "Support/AssertCapture.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

namespace
{
std::vector<s32> InUse(Tevra_HandleList& xList)
{
    std::vector<s32> xHandles;
    xList.ForEachHandle([&](s32 iHandle) { xHandles.push_back(iHandle); });
    return xHandles;
}

void AllocateAll(Tevra_HandleList& xList)
{
    // Needs no start value: AllocateHandle writes it on success and on refusal, and the first
    // refusal ends the loop.
    s32 iHandle;
    while (xList.AllocateHandle(iHandle))
    {
    }
}
} // namespace

TEST(Tevra_HandleList, HandsOutInOrderAndReusesTheLastFreed)
{
    Tevra_HandleList xList(4);
    for (s32 iExpected = 0; iExpected < 4; ++iExpected)
    {
        // -2 is neither a handle nor the -1 of a refusal, so a call that wrote nothing would show.
        s32 iHandle = -2;
        EXPECT_TRUE(xList.AllocateHandle(iHandle));
        EXPECT_EQ(iHandle, iExpected);
    }
    s32 iHandle = 0;
    EXPECT_FALSE(xList.AllocateHandle(iHandle));
    EXPECT_EQ(iHandle, -1);

    xList.FreeHandle(2);
    xList.FreeHandle(-1); // quietly nothing
    EXPECT_TRUE(xList.AllocateHandle(iHandle));
    EXPECT_EQ(iHandle, 2);
    EXPECT_EQ(xList.GetCount(), 4u);
}

// A handle freed twice (or never taken) is refused, so it cannot be handed out twice.
TEST(Tevra_HandleList, DoubleFreeIsRefused)
{
    struct Case
    {
        bool bTracking;
        const char* pcMessage;
    };
    for (const Case& xCase : {Case{false, "Freeing a handle that is not in use"},
                              Case{true, "Handle not found in active list"}})
    {
        Tevra_TrackingHandleList xTracking(4);
        Tevra_HandleList xPlain(4);
        Tevra_HandleList& xList = xCase.bTracking ? xTracking : xPlain;
        AllocateAll(xList);
        // Begins after the filling, so the count covers the frees alone: the second 1, the second
        // 3 and the 7, which lies outside 0 to 3.
        AssertCapture xCapture;
        xList.FreeHandle(1);
        xList.FreeHandle(1);
        xList.FreeHandle(3);
        xList.FreeHandle(3);
        xList.FreeHandle(7);
        EXPECT_EQ(xCapture.Count(), 3u) << xCase.bTracking;
        EXPECT_TRUE(xCapture.HasMessage(xCase.pcMessage));
        EXPECT_EQ(xList.GetCount(), 2u);

        // Freed handles come back last freed first: 3, then 1. The third request must fail; had a
        // repeated free been accepted, a handle would be left to give.
        s32 iFirst, iSecond, iThird;
        EXPECT_TRUE(xList.AllocateHandle(iFirst));
        EXPECT_TRUE(xList.AllocateHandle(iSecond));
        EXPECT_FALSE(xList.AllocateHandle(iThird));
        EXPECT_EQ(iFirst, 3);
        EXPECT_EQ(iSecond, 1);
    }
}

// Whatever the order of frees, the handles below the count are exactly those in use, the last taken first.
TEST(Tevra_HandleList, UsedPartStaysExactWhenFreedOutOfOrder)
{
    const std::vector<std::vector<s32>> axFreeOrders = {{0}, {5}, {2, 0, 4}, {5, 4, 3}, {1, 3, 5, 0}, {0, 1, 2, 3, 4, 5}};
    for (const std::vector<s32>& xFrees : axFreeOrders)
    {
        Tevra_TrackingHandleList xList(6);
        AllocateAll(xList);
        std::vector<s32> xExpected = {5, 4, 3, 2, 1, 0};
        for (s32 iHandle : xFrees)
        {
            xList.FreeHandle(iHandle);
            // The handle must still be in xExpected, as erasing end() is undefined. A free order
            // may therefore not repeat a handle or name one outside 0 to 5.
            xExpected.erase(std::find(xExpected.begin(), xExpected.end(), iHandle));
        }
        std::vector<s32> xActual = InUse(xList);
        // Sorting both sides compares which handles remain and not their order: freeing 2, 0, 4
        // leaves 1, 3, 5.
        std::sort(xActual.begin(), xActual.end());
        std::sort(xExpected.begin(), xExpected.end());
        EXPECT_EQ(xActual, xExpected);
        for (s32 iHandle = 0; iHandle < 6; ++iHandle)
            EXPECT_EQ(xList.IsHandleInUse(iHandle), std::count(xExpected.begin(), xExpected.end(), iHandle) == 1);
    }
}

TEST(Tevra_HandleList, WalksLastTakenFirstAndMayFreeWhatItIsGiven)
{
    Tevra_TrackingHandleList xList(5);
    AllocateAll(xList);
    EXPECT_EQ(InUse(xList), (std::vector<s32>{4, 3, 2, 1, 0}));

    std::vector<s32> xIterated;
    Tevra_HandleList::Iterator xIterator;
    for (xIterator.Begin(xList); !xIterator.Done(); xIterator.Next())
        xIterated.push_back(xIterator.GetCurrent());
    EXPECT_EQ(xIterated, (std::vector<s32>{4, 3, 2, 1, 0}));
    {
        AssertCapture xCapture;
        EXPECT_EQ(xIterator.GetCurrent(), -1);
        EXPECT_TRUE(xCapture.HasMessage("Bad iteration handle"));
    }

    std::vector<s32> xVisited;
    // Frees 3 and 1 while each is the current handle; the walk must neither skip nor repeat a
    // neighbour, and 5 - 2 = 3 stay in use.
    xList.ForEachHandle([&](s32 iHandle) {
        xVisited.push_back(iHandle);
        if (iHandle % 2 == 1)
            xList.FreeHandle(iHandle);
    });
    EXPECT_EQ(xVisited, (std::vector<s32>{4, 3, 2, 1, 0}));
    EXPECT_EQ(xList.GetCount(), 3u);
    EXPECT_FALSE(xList.IsHandleInUse(1));
    EXPECT_FALSE(xList.IsHandleInUse(3));
}

TEST(Tevra_HandleList, ValidHandlesAreTheRangeOfTheList)
{
    // Nothing is allocated here: validity depends on the range 0 to 2, not on use.
    Tevra_HandleList xList(3);
    EXPECT_FALSE(xList.IsValidHandle(-1));
    EXPECT_TRUE(xList.IsValidHandle(0));
    EXPECT_TRUE(xList.IsValidHandle(2));
    EXPECT_FALSE(xList.IsValidHandle(3));
}
