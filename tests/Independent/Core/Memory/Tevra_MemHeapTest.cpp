/*
 * Runs the heap on small local buffers and checks its books after each step: free bytes, free
 * blocks and outstanding allocations. The sizes follow from 8-byte units: every block, free or
 * used, spends one unit on its header, so a 64-byte heap reports 56 free and Alloc(48) takes 7
 * units. Errors are reported through asserts, which AssertCapture collects so that a test can go
 * on and compare the state afterwards. Child heaps live in a block of their parent and have to
 * hand it back when destroyed.
 */
#include "Independent/Core/Memory/Tevra_MemHeap.h"

#include "Support/AssertCapture.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>

namespace
{
// Heap memory for the tests, 8-byte aligned.
struct alignas(8) Arena
{
    // The struct's alignment gives the offsets used below a known effect: +4 is still 4-byte
    // aligned, +2 is not.
    u8 auBytes[4096];
};
} // namespace

TEST(Tevra_MemHeap, SixtyFourBytesServeFortyEightThenFailOne)
{
    Arena xArena;
    Tevra_MemHeap xHeap;
    xHeap.Init(xArena.auBytes, 64);
    EXPECT_EQ(xHeap.GetTotalFree(), 56u);

    void* pBlock = xHeap.Alloc(48); // 7 units
    ASSERT_NE(pBlock, nullptr);
    // At least one unit lies before the returned address, for the header.
    EXPECT_GE(static_cast<u8*>(pBlock), xArena.auBytes + 8);
    EXPECT_LE(static_cast<u8*>(pBlock) + 48, xArena.auBytes + 64);

    AssertCapture xCapture;
    DebugOutputCapture xOutput;
    EXPECT_EQ(xHeap.Alloc(1), nullptr); // 2 units needed, 1 left
    EXPECT_TRUE(xCapture.HasMessage("out of memory"));
    // One unit is still free, but it has room only for its own header, so both the largest block
    // and the total are reported as 0.
    EXPECT_NE(xOutput.Text().find("Tevra_MemHeap::Alloc() failed to allocate 1 bytes. Largest block is 0.\n"),
              std::string::npos);
    EXPECT_NE(xOutput.Text().find("Total free memory is 0\n"), std::string::npos);

    xHeap.Free(pBlock);
    // The freed 7 units join the leftover one; without the merge there would be two blocks.
    EXPECT_EQ(xHeap.GetFreeBlockCount(), 1u);
    EXPECT_EQ(xHeap.GetLargestFree(), 56u);
    EXPECT_EQ(xHeap.GetOutstandingCount(), 0u);
}

TEST(Tevra_MemHeap, ExactFitEmptiesTheListAndAFreeRefillsIt)
{
    Arena xArena;
    Tevra_MemHeap xHeap;
    xHeap.Init(xArena.auBytes, 64);
    // 7 units of data and 1 of header use up all 8, so no remainder stays in the free list.
    void* pAll = xHeap.Alloc(56);
    ASSERT_NE(pAll, nullptr);
    EXPECT_EQ(xHeap.GetFreeBlockCount(), 0u);
    {
        AssertCapture xCapture;
        // Even an empty allocation needs a header unit, and none is left.
        EXPECT_EQ(xHeap.Alloc(0), nullptr);
        EXPECT_TRUE(xCapture.HasMessage("out of memory"));
    }
    xHeap.Free(pAll);
    EXPECT_EQ(xHeap.GetLargestFree(), 56u);
}

TEST(Tevra_MemHeap, FreedNeighboursMergeInAnyOrder)
{
    // Free order of the four blocks, each a permutation: the heap must end as one block every time.
    const int aaiOrders[][4] = {{0, 1, 2, 3}, {3, 2, 1, 0}, {1, 3, 0, 2}, {2, 0, 3, 1}, {0, 2, 1, 3}};
    // Blocks are cut from the top, so block 0 has units 16 to 20, block 3 has units 1 to 5, and
    // unit 0 is left over. In the order 1, 3, 0, 2, block 1 stands alone, 3 joins unit 0, 0 joins
    // 1, and 2 closes the gap between both groups.
    for (const auto& aiOrder : aaiOrders)
    {
        Arena xArena;
        Tevra_MemHeap xHeap;
        xHeap.Init(xArena.auBytes, 8 * 21);
        void* apBlocks[4];
        for (void*& pBlock : apBlocks)
            pBlock = xHeap.Alloc(32); // 5 units each, 1 unit left over
        EXPECT_EQ(xHeap.GetFreeBlockCount(), 1u);

        xHeap.Free(apBlocks[aiOrder[0]]);
        xHeap.Free(apBlocks[aiOrder[1]]);
        EXPECT_EQ(xHeap.GetOutstandingCount(), 2u);
        xHeap.Free(apBlocks[aiOrder[2]]);
        xHeap.Free(apBlocks[aiOrder[3]]);
        EXPECT_EQ(xHeap.GetFreeBlockCount(), 1u) << aiOrder[0] << aiOrder[1] << aiOrder[2] << aiOrder[3];
        EXPECT_EQ(xHeap.GetLargestFree(), 8u * 20);
        // Takes all 21 units, header included, which shows that the merged memory can really be
        // handed out as one piece.
        void* pWhole = xHeap.Alloc(8 * 20);
        EXPECT_NE(pWhole, nullptr);
        xHeap.Free(pWhole);
    }
}

TEST(Tevra_MemHeap, TwoAdjacentFreedBlocksBecomeOne)
{
    Arena xArena;
    Tevra_MemHeap xHeap;
    xHeap.Init(xArena.auBytes, 256);
    void* pFirst = xHeap.Alloc(16);
    void* pSecond = xHeap.Alloc(16);
    void* pThird = xHeap.Alloc(16);
    ASSERT_TRUE(pFirst && pSecond && pThird);
    const u32 uBlocksBefore = xHeap.GetFreeBlockCount();
    // With 32 units the blocks lie at 29 to 31, 26 to 28 and 23 to 25. The first becomes a free
    // block of its own, while the third joins the remainder below it, so the count rises by one
    // only.
    xHeap.Free(pFirst);
    xHeap.Free(pThird);
    EXPECT_EQ(xHeap.GetFreeBlockCount(), uBlocksBefore + 1); // the middle block keeps them apart
    xHeap.Free(pSecond);
    EXPECT_EQ(xHeap.GetFreeBlockCount(), 1u);
    EXPECT_EQ(xHeap.GetTotalFree(), 248u);
}

TEST(Tevra_MemHeap, BadFreesChangeNothing)
{
    Arena xArena{};
    Tevra_MemHeap xHeap;
    xHeap.Init(xArena.auBytes, 256);
    void* pFirst = xHeap.Alloc(16); // blocks are cut from the top: units 29..31, then 26..28
    void* pSecond = xHeap.Alloc(16);
    xHeap.Free(pFirst);
    const u32 uFree = xHeap.GetTotalFree();
    const u32 uBlocks = xHeap.GetFreeBlockCount();

    AssertCapture xCapture;
    xHeap.Free(pFirst);
    EXPECT_TRUE(xCapture.HasMessage("Free: block has already been freed"));
    // Lies beyond the 256 bytes of the heap. The next address is the heap's base, which leaves no
    // room for a header in front of it.
    xHeap.Free(xArena.auBytes + 1024);
    xHeap.Free(xArena.auBytes);
    EXPECT_TRUE(xCapture.HasMessage("Free: block out of heap range"));
    xHeap.Free(static_cast<u8*>(pSecond) + 4); // not on a block boundary
    EXPECT_EQ(xCapture.Count(), 4u);

    // A block header forged inside the free remainder (units 0..25) overlaps it.
    xCapture.Clear();
    const u32 auForged[2] = {0, 2};
    // The header goes into the unit right before the address passed to Free(), at +8 for a block
    // at +16.
    std::memcpy(xArena.auBytes + 8, auForged, sizeof(auForged));
    xHeap.Free(xArena.auBytes + 16);
    EXPECT_TRUE(xCapture.HasMessage("Free error"));

    EXPECT_EQ(xHeap.GetTotalFree(), uFree);
    EXPECT_EQ(xHeap.GetFreeBlockCount(), uBlocks);
    EXPECT_EQ(xHeap.GetOutstandingCount(), 1u);
    // The rejected calls left the list usable: this block still joins its free neighbours on both
    // sides.
    xHeap.Free(pSecond);
    EXPECT_EQ(xHeap.GetFreeBlockCount(), 1u);
}

TEST(Tevra_MemHeap, AlignedBlocksKeepTheirRawAddress)
{
    Arena xArena;
    Tevra_MemHeap xHeap;
    xHeap.Init(xArena.auBytes, sizeof(xArena.auBytes));
    const u32 uTotal = xHeap.GetTotalFree();
    void* apBlocks[4];
    const u32 auAlignments[] = {4, 16, 64, 256};
    for (u32 u = 0; u < 4; ++u)
    {
        apBlocks[u] = xHeap.AllocAligned(40, auAlignments[u]);
        ASSERT_NE(apBlocks[u], nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(apBlocks[u]) % auAlignments[u], 0u);
        // Overwrites all 40 bytes, so whatever FreeAligned() needs to find the raw block must lie
        // outside them.
        std::memset(apBlocks[u], 0xEE, 40);
    }
    for (void* pBlock : apBlocks)
        xHeap.FreeAligned(pBlock);
    // The space skipped to reach the alignment has to come back too, not just the 40 bytes.
    EXPECT_EQ(xHeap.GetTotalFree(), uTotal);
    EXPECT_EQ(xHeap.GetOutstandingCount(), 0u);
}

TEST(Tevra_MemHeap, ChildHeapGivesItsBlockBackToTheParent)
{
    Arena xArena;
    Tevra_MemHeap xParent;
    xParent.Init(xArena.auBytes, 1024);
    const u32 uParentFree = xParent.GetTotalFree();
    {
        Tevra_MemHeap xChild(&xParent, 256);
        // However much the child hands out, the parent sees a single allocation.
        EXPECT_EQ(xParent.GetOutstandingCount(), 1u);
        EXPECT_EQ(xChild.GetTotalFree(), 248u);
        void* pBlock = xChild.Alloc(100);
        ASSERT_NE(pBlock, nullptr);

        // Init() frees everything at once.
        xChild.Init();
        EXPECT_EQ(xChild.GetTotalFree(), 248u);
        EXPECT_EQ(xChild.GetOutstandingCount(), 0u);
    }
    EXPECT_EQ(xParent.GetOutstandingCount(), 0u);
    EXPECT_EQ(xParent.GetTotalFree(), uParentFree);
    EXPECT_EQ(xParent.GetFreeBlockCount(), 1u);

    // A child destroyed with an allocation outstanding still returns its whole block.
    AssertCapture xCapture;
    {
        Tevra_MemHeap xChild(&xParent, 128);
        EXPECT_NE(xChild.Alloc(8), nullptr);
    }
    EXPECT_TRUE(xCapture.HasMessage("all memory not yet freed but destroying heap"));
    EXPECT_EQ(xParent.GetTotalFree(), uParentFree);

    xCapture.Clear();
    // Locals are destroyed in reverse order, so the parent and the capture are still there when
    // the destructors of these two heaps run.
    Tevra_MemHeap xOrphan(nullptr, 64);
    EXPECT_TRUE(xCapture.HasMessage("must supply heap to init from"));
    Tevra_MemHeap xTooBig(&xParent, 4096);
    EXPECT_TRUE(xCapture.HasMessage("Couldn't allocate memory for heap: please abort."));
    EXPECT_EQ(xTooBig.GetTotalFree(), 0u);
}

TEST(Tevra_MemHeap, InitRefusesBadMemory)
{
    Arena xArena;
    AssertCapture xCapture;
    Tevra_MemHeap xHeap;
    // Less than a single 8-byte unit.
    xHeap.Init(xArena.auBytes, 7);
    EXPECT_TRUE(xCapture.HasMessage("mem heap bug"));
    xHeap.Init(xArena.auBytes + 2, 64);
    EXPECT_TRUE(xCapture.HasMessage("heap base should be 4-byte aligned"));
    // Neither refused call gave the heap any memory.
    EXPECT_EQ(xHeap.GetTotalFree(), 0u);

    // The size is rounded down to whole units.
    xCapture.Clear();
    // 70 bytes hold 8 whole units, 64 bytes; less the header, 56 are free. The base at +4 shows
    // that 4-byte alignment is enough.
    xHeap.Init(xArena.auBytes + 4, 70);
    EXPECT_EQ(xCapture.Count(), 0u);
    EXPECT_EQ(xHeap.GetTotalFree(), 56u);
}
