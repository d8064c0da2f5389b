/*
 * Checks the stack of resource types and the allocations made under it. The stack is static state
 * shared by all the tests here, so each one pops what it pushed, and the first test expects to
 * find it empty. Allocate and Deallocate take the address of the caller's pointer and report
 * success as a bool, while misuse is seen through AssertCapture.
 */
#include "Independent/Core/Memory/Tevra_ResourceAllocator.h"

#include "Independent/Core/Memory/Tevra_MemoryManagement.h"
#include "Support/AssertCapture.h"

#include <cstdint>
#include <gtest/gtest.h>

TEST(Tevra_ResourceAllocator, StackHoldsSixteenTypes)
{
    AssertCapture xCapture;
    EXPECT_FALSE(Tevra_ResourceAllocator::IsResourceStackInUse());
    for (u32 u = 1; u <= 16; ++u)
        Tevra_ResourceAllocator::PushResourceType(u);
    EXPECT_EQ(xCapture.Count(), 0u);
    // The seventeenth push is reported and dropped: the first pop below still returns 16.
    Tevra_ResourceAllocator::PushResourceType(17);
    EXPECT_TRUE(xCapture.HasMessage("Run out of resource stack space - is a resource being pushed but not popped?"));

    for (u32 u = 16; u >= 1; --u)
        EXPECT_EQ(Tevra_ResourceAllocator::PopResourceType(), u);
    EXPECT_FALSE(Tevra_ResourceAllocator::IsResourceStackInUse());
    // Popping an empty stack reports and returns 0, which is why the types pushed above start at
    // 1.
    EXPECT_EQ(Tevra_ResourceAllocator::PopResourceType(), 0u);
    EXPECT_TRUE(xCapture.HasMessage("Run out of resource stack space - is a resource being popped but not pushed?"));
}

TEST(Tevra_ResourceAllocator, AllocatesAlignedTrackedBlocksInsideAScope)
{
    Tevra_ResourceAllocator::PushResourceType(8);
    f32* pfData = nullptr;
    EXPECT_TRUE(Tevra_ResourceAllocator::Allocate(&pfData, 10, sizeof(f32), 32, __FILE__, __LINE__, 0));
    ASSERT_NE(pfData, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(pfData) % 32, 0u);
    EXPECT_TRUE(Tevra_ResourceAllocator::Deallocate(&pfData, __FILE__, __LINE__));
    EXPECT_EQ(pfData, nullptr);
    // The first release set the pointer to null, so a repeated one returns false and has no block
    // to free.
    EXPECT_FALSE(Tevra_ResourceAllocator::Deallocate(&pfData, __FILE__, __LINE__));

    // Nothing asked for, nothing given.
    EXPECT_TRUE(Tevra_ResourceAllocator::Allocate(&pfData, 0, sizeof(f32), 16, __FILE__, __LINE__, 0));
    // A zero count succeeds yet leaves the pointer null, so callers must judge failure by the
    // return value and not by the pointer.
    EXPECT_EQ(pfData, nullptr);
    {
        AssertCapture xCapture;
        // 0x10000 * 0x10000 is 2^32, which wraps to 0 in 32 bits. Unchecked, it would pass for the
        // empty request above and succeed; it must fail with exactly one report.
        EXPECT_FALSE(Tevra_ResourceAllocator::Allocate(&pfData, 0x10000, 0x10000, 16, __FILE__, __LINE__, 0));
        EXPECT_EQ(pfData, nullptr);
        EXPECT_EQ(xCapture.Count(), 1u);
    }
    EXPECT_EQ(Tevra_ResourceAllocator::PopResourceType(), 8u);
}

TEST(Tevra_ResourceAllocator, AllocationWithoutAPushedTypeStillWorks)
{
    const char* const pcMessage =
        "Invalid resource-stack index, have you remember to push your resource-type before allocating?";
    AssertCapture xCapture;
    const u32 uBlocks = Tevra_MemoryManagement::GetLiveBlockCount();
    u8* puData = nullptr;
    // With no type pushed, the call is reported but still hands out a tracked block of 4 * 4 = 16
    // bytes.
    EXPECT_TRUE(Tevra_ResourceAllocator::Allocate(&puData, 4, 4, 16, __FILE__, __LINE__, 0));
    EXPECT_NE(puData, nullptr);
    EXPECT_TRUE(xCapture.HasMessage(pcMessage));
    EXPECT_EQ(Tevra_MemoryManagement::GetLiveBlockCount(), uBlocks + 1);
    EXPECT_TRUE(Tevra_ResourceAllocator::Deallocate(&puData, __FILE__, __LINE__));
    // The count covers the allocation and the release together, since the capture is not cleared
    // between them.
    EXPECT_EQ(xCapture.Count(), 2u);
    EXPECT_EQ(Tevra_MemoryManagement::GetLiveBlockCount(), uBlocks);
}
