/*
 * Runs the TEVRA_NEW family of macros against the tracked heap. Counted and Second write to one
 * file-wide event list as they are built or destroyed, and the tests compare that list and the
 * live block count with what they expect. Tests that compare the list clear it first, because it
 * carries over from one test to the next.
 */
#include "Independent/Core/Memory/Tevra_New.h"

#include "Support/AssertCapture.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

using MM = Tevra_MemoryManagement;

namespace
{
std::vector<int> s_xEvents; // positive: constructed, negative: destroyed

struct Counted
{
    int m_iId;
    explicit Counted(int iId = 0) : m_iId(iId) { s_xEvents.push_back(iId); }
    ~Counted() { s_xEvents.push_back(-m_iId); }
};

// Array elements are built without arguments, so the id comes from a running counter. Set s_iNext
// back to 1 before relying on particular ids.
struct Numbered : Counted
{
    static inline int s_iNext = 1;
    Numbered() : Counted(s_iNext++) {}
};

struct First
{
    virtual ~First() = default;
    u64 m_uFirst = 1;
};
struct Second
{
    virtual ~Second() { s_xEvents.push_back(-2); }
    u64 m_uSecond = 2;
};
struct Both : First, Second
{
    u8 m_auPayload[40] = {};
};

struct Throws
{
    Throws() { throw std::runtime_error("no"); }
};

struct alignas(64) Wide
{
    u8 m_auData[64];
};

// Finds the kind recorded for the live block that starts exactly at pBlock. The lambda captures
// nothing, so the address and the result travel through pUser; 0xFFFFFFFF comes back when no block
// matches.
u32 KindOf(const void* pBlock)
{
    struct Search
    {
        const void* pBlock;
        u32 uKind;
    } xSearch{pBlock, 0xFFFFFFFFu};
    MM::ForEachLiveBlock(
        [](const MM::BlockInfo& xBlock, void* pUser) {
            Search& xS = *static_cast<Search*>(pUser);
            if (xBlock.pAddress == xS.pBlock)
                xS.uKind = xBlock.uKind;
        },
        &xSearch);
    return xSearch.uKind;
}
} // namespace

TEST(Tevra_New, ObjectsAreTrackedAndDestroyed)
{
    s_xEvents.clear();
    // Other blocks may already be live, so the checks compare against this baseline and not
    // against zero.
    const u32 uBlocks = MM::GetLiveBlockCount();
    Counted* pxObject = TEVRA_NEW Counted(5);
    EXPECT_EQ(KindOf(pxObject), static_cast<u32>(MM::KIND_NEW));
    EXPECT_EQ(MM::GetLiveBlockCount(), uBlocks + 1);
    TEVRA_DELETE(pxObject);
    EXPECT_EQ(pxObject, nullptr);
    EXPECT_EQ(s_xEvents, (std::vector<int>{5, -5}));
    EXPECT_EQ(MM::GetLiveBlockCount(), uBlocks);
    TEVRA_DELETE(pxObject); // null does nothing
}

TEST(Tevra_New, DeleteThroughASecondBaseFreesTheWholeObject)
{
    s_xEvents.clear();
    Second* pxSecond = TEVRA_NEW Both;
    // First fills the front of Both, so a Second pointer lands inside the block; the dynamic_cast
    // to void* yields the start of the whole object, which is the address the heap knows.
    EXPECT_NE(static_cast<void*>(pxSecond), dynamic_cast<void*>(pxSecond));
    TEVRA_DELETE(pxSecond); // an unexpected "No matching address" assertion would fail the test
    EXPECT_EQ(s_xEvents, (std::vector<int>{-2}));
}

TEST(Tevra_New, ArraysConstructAndDestroyEveryElement)
{
    s_xEvents.clear();
    Numbered::s_iNext = 1;
    Numbered* pxArray = TEVRA_NEW_ARRAY(Numbered, 3);
    ASSERT_NE(pxArray, nullptr);
    EXPECT_EQ(pxArray[2].m_iId, 3);
    TEVRA_DELETE_ARRAY(pxArray);
    EXPECT_EQ(pxArray, nullptr);
    // Elements are destroyed in reverse order of construction, hence -3 before -1.
    EXPECT_EQ(s_xEvents, (std::vector<int>{1, 2, 3, -3, -2, -1}));

    u32* puValues = TEVRA_NEW_ARRAY(u32, 100);
    EXPECT_EQ(KindOf(puValues), static_cast<u32>(MM::KIND_NEW_ARRAY));
    // Elements of a plain type must arrive zeroed, not merely allocated.
    for (u32 u = 0; u < 100; ++u)
        ASSERT_EQ(puValues[u], 0u);
    TEVRA_DELETE_ARRAY(puValues);

    // A count of zero still yields a non-null pointer, and it has to be given back like any other
    // array.
    Numbered* pxNone = TEVRA_NEW_ARRAY(Numbered, 0);
    ASSERT_NE(pxNone, nullptr);
    TEVRA_DELETE_ARRAY(pxNone);
}

TEST(Tevra_New, AlignedObjects)
{
    Wide* pxWide = TEVRA_NEW_ALIGNED(64) Wide();
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(pxWide) % 64, 0u);
    EXPECT_EQ(KindOf(pxWide), static_cast<u32>(MM::KIND_NEW_ALIGNED));
    TEVRA_DELETE_ALIGNED(pxWide);
    EXPECT_EQ(pxWide, nullptr);

    // The wrong delete form is caught.
    AssertCapture xCapture;
    Counted* pxObject = TEVRA_NEW_ALIGNED(16) Counted(1);
    TEVRA_DELETE(pxObject);
    EXPECT_TRUE(xCapture.HasMessage("delete called for memory not alloced with new"));
}

TEST(Tevra_New, AThrowingConstructorLeavesNoBlock)
{
    const u32 uBlocks = MM::GetLiveBlockCount();
    // The block is obtained before the constructor runs, so the throw has to release it again;
    // otherwise the count would end one above the baseline.
    EXPECT_THROW(TEVRA_NEW Throws(), std::runtime_error);
    EXPECT_EQ(MM::GetLiveBlockCount(), uBlocks);
}
