#include "Independent/Core/Tevra_Mempool.h"

#include "Independent/Core/Memory/Tevra_MemoryManagement.h"
#include "Support/AssertCapture.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <set>
#include <vector>

TEST(Tevra_Mempool, GrowsByBlocksAndFreesABlockWhenItEmpties)
{
    const u32 uLiveAtStart = Tevra_MemoryManagement::GetLiveBlockCount();
    {
        Tevra_Mempool xPool(4, 16);
        EXPECT_EQ(xPool.GetNumBlocks(), 0u);
        EXPECT_EQ(Tevra_MemoryManagement::GetLiveBlockCount(), uLiveAtStart); // an idle pool holds nothing

        std::vector<u8*> xElements;
        for (int i = 0; i < 5; ++i)
            xElements.push_back(static_cast<u8*>(xPool.Allocate()));
        EXPECT_EQ(xPool.GetNumBlocks(), 2u);
        EXPECT_EQ(xPool.GetNumAllocated(), 5u);
        // A fresh block hands its elements out in address order.
        for (int i = 1; i < 4; ++i)
            EXPECT_EQ(xElements[i], xElements[i - 1] + 16);
        for (u8* pucElement : xElements)
            std::memset(pucElement, 0xAB, 16);

        xPool.Free(xElements[4]); // the only element of the second block
        EXPECT_EQ(xPool.GetNumBlocks(), 1u);
        xPool.Free(xElements[1]);
        EXPECT_EQ(xPool.Allocate(), xElements[1]); // the freed element is the next one given
        for (int i = 0; i < 4; ++i)
            xPool.Free(xElements[i]);
        EXPECT_EQ(xPool.GetNumBlocks(), 0u);
        EXPECT_EQ(Tevra_MemoryManagement::GetLiveBlockCount(), uLiveAtStart);
    }
}

TEST(Tevra_Mempool, ResetRefusesAPoolInUse)
{
    Tevra_Mempool xPool(8, 8);
    void* pElement = xPool.Allocate();
    {
        AssertCapture xCapture;
        xPool.Reset();
        EXPECT_TRUE(xCapture.HasMessage("Resetting a non-empty pool! Must clear up allocations before reset!"));
    }
    EXPECT_EQ(xPool.GetNumBlocks(), 1u);
    EXPECT_EQ(xPool.GetNumAllocated(), 1u);
    xPool.Free(pElement);
    xPool.Reset();
    EXPECT_EQ(xPool.GetNumBlocks(), 0u);
}

TEST(Tevra_Mempool, FreeOfAForeignAddressChangesNothing)
{
    Tevra_Mempool xPool(4, 24);
    u8* pucElement = static_cast<u8*>(xPool.Allocate());
    u8 aucOutside[24];
    {
        AssertCapture xCapture;
        xPool.Free(aucOutside);
        xPool.Free(pucElement + 4); // inside the block, between elements
        EXPECT_EQ(xCapture.Count(), 2u);
        EXPECT_TRUE(xCapture.HasMessage("Element not found in memory pool!"));
    }
    xPool.Free(nullptr);
    EXPECT_EQ(xPool.GetNumAllocated(), 1u);
    xPool.Free(pucElement);
    EXPECT_EQ(xPool.GetNumBlocks(), 0u);
}

// Element sizes that are not a multiple of a pointer still carry their free-list links.
TEST(Tevra_Mempool, OddElementSizesKeepDistinctElements)
{
    Tevra_Mempool xPool(3, 12);
    std::set<void*> xSeen;
    std::vector<void*> xElements;
    for (int i = 0; i < 7; ++i)
    {
        xElements.push_back(xPool.Allocate());
        EXPECT_TRUE(xSeen.insert(xElements.back()).second);
    }
    for (void* pElement : xElements)
        xPool.Free(pElement);
    EXPECT_EQ(xPool.GetNumBlocks(), 0u);
}

TEST(Tevra_Mempool, BadShapesAreReported)
{
    struct Case
    {
        s32 iCount;
        s32 iSize;
        const char* pcMessage;
        bool bUsable;
    };
    const Case axCases[] = {
        {4, 0, "Invalid element size.", false},
        {0, 16, "Invalid element count.", false},
        {4, 2, "Elements are too small.", true}, // widened to hold its link
    };
    for (const Case& xCase : axCases)
    {
        AssertCapture xCapture;
        Tevra_Mempool xPool(xCase.iCount, xCase.iSize);
        EXPECT_TRUE(xCapture.HasMessage(xCase.pcMessage)) << xCase.pcMessage;
        void* pElement = xPool.Allocate();
        EXPECT_EQ(pElement != nullptr, xCase.bUsable) << xCase.pcMessage;
        xPool.Free(pElement);
    }
}

// With many blocks each free still finds its own block: frees in a scattered order empty and release the blocks one
// by one, an address just past a block's storage or inside another pool's is refused, and elements freed from
// blocks still in use are handed out again.
TEST(Tevra_Mempool, FreesInAnyOrderFindTheirBlockAmongMany)
{
    const u32 uLiveAtStart = Tevra_MemoryManagement::GetLiveBlockCount();
    {
        constexpr u32 PER_BLOCK = 4;
        constexpr u32 ELEMENTS = 64 * PER_BLOCK;
        Tevra_Mempool xPool(PER_BLOCK, 16);
        Tevra_Mempool xOther(PER_BLOCK, 16);
        std::vector<u8*> xElements;
        for (u32 u = 0; u < ELEMENTS; ++u)
            xElements.push_back(static_cast<u8*>(xPool.Allocate()));
        EXPECT_EQ(xPool.GetNumBlocks(), 64u);
        u8* pucForeign = static_cast<u8*>(xOther.Allocate());
        {
            AssertCapture xCapture;
            xPool.Free(xElements[PER_BLOCK - 1] + 16); // just past the first block's storage
            xPool.Free(pucForeign);
            EXPECT_EQ(xCapture.Count(), 2u);
        }
        EXPECT_EQ(xPool.GetNumAllocated(), ELEMENTS);

        // Every element but the first of each block, in a scattered order: no block empties yet.
        std::vector<u8*> xScattered;
        for (u32 u = 0; u < ELEMENTS; ++u)
            if ((u * 37) % ELEMENTS % PER_BLOCK != 0)
                xScattered.push_back(xElements[(u * 37) % ELEMENTS]);
        for (u8* pucElement : xScattered)
            xPool.Free(pucElement);
        EXPECT_EQ(xPool.GetNumBlocks(), 64u);
        EXPECT_EQ(xPool.GetNumAllocated(), 64u);
        std::set<u8*> xReused;
        for (u32 u = 0; u < 8; ++u)
            xReused.insert(static_cast<u8*>(xPool.Allocate()));
        for (u8* pucElement : xReused)
            EXPECT_NE(std::find(xScattered.begin(), xScattered.end(), pucElement), xScattered.end());
        for (u8* pucElement : xReused)
            xPool.Free(pucElement);

        // The first elements, from the last block back: each takes its block with it.
        for (u32 u = ELEMENTS; u > 0; u -= PER_BLOCK)
        {
            xPool.Free(xElements[u - PER_BLOCK]);
            EXPECT_EQ(xPool.GetNumBlocks(), (u - PER_BLOCK) / PER_BLOCK);
        }
        EXPECT_EQ(xPool.GetNumAllocated(), 0u);
        xOther.Free(pucForeign);
    }
    EXPECT_EQ(Tevra_MemoryManagement::GetLiveBlockCount(), uLiveAtStart);
}

// With every block full, an element given back to any of them (the oldest, one in the middle, the newest) is the
// next one handed out, and no block is added until every given-back element is taken again.
TEST(Tevra_Mempool, ElementsGivenBackToFullBlocksAreTakenBeforeANewBlock)
{
    constexpr u32 PER_BLOCK = 4;
    constexpr u32 BLOCKS = 64;
    Tevra_Mempool xPool(PER_BLOCK, 16);
    std::vector<void*> xElements;
    for (u32 u = 0; u < BLOCKS * PER_BLOCK; ++u)
        xElements.push_back(xPool.Allocate());
    ASSERT_EQ(xPool.GetNumBlocks(), BLOCKS);

    for (u32 uIndex : {0u, BLOCKS * PER_BLOCK / 2 + 1, BLOCKS * PER_BLOCK - 1})
    {
        xPool.Free(xElements[uIndex]);
        EXPECT_EQ(xPool.Allocate(), xElements[uIndex]);
        EXPECT_EQ(xPool.GetNumBlocks(), BLOCKS);
    }
    const std::set<void*> xGivenBack = {xElements[3], xElements[100], xElements[101], xElements[200]};
    for (void* pElement : xGivenBack)
        xPool.Free(pElement);
    std::set<void*> xTaken;
    for (size_t u = 0; u < xGivenBack.size(); ++u)
        xTaken.insert(xPool.Allocate());
    EXPECT_EQ(xTaken, xGivenBack);
    EXPECT_EQ(xPool.GetNumBlocks(), BLOCKS);
    void* pExtra = xPool.Allocate();
    EXPECT_EQ(xPool.GetNumBlocks(), BLOCKS + 1);
    EXPECT_EQ(xPool.GetNumAllocated(), BLOCKS * PER_BLOCK + 1);

    xPool.Free(pExtra);
    for (void* pElement : xElements)
        xPool.Free(pElement);
    EXPECT_EQ(xPool.GetNumBlocks(), 0u);
}
