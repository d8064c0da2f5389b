/*
 * Checks the two save blocks, one of fixed size and one that grows, through the interface they
 * share. A block opens with eight magic bytes that count as used, so the sizes expected below are
 * the bytes written plus 8. Writes append at the used position, and a refused write reports an
 * assert and leaves that position alone. The last test sends a filled block to disk, plain and
 * compressed, and compares what comes back with the block's memory.
 */
#include "Independent/LoadAndSave/Tevra_SaveBlock.h"

#include "Independent/ChunkSystem/Tevra_ChunkFormat.h"
#include "Independent/Compression/Tevra_HuffmanReader.h"
#include "Independent/Core/Memory/Tevra_MemoryManagement.h"
#include "Support/AssertCapture.h"
#include "Support/TempFolder.h"

#include <cstring>
#include <gtest/gtest.h>
#include <vector>

TEST(Tevra_SaveBlock, AFreshBlockHoldsTheMagic)
{
    Tevra_FixedSaveBlock xFixed(64);
    Tevra_GrowingSaveBlock xGrowing;
    for (Tevra_SaveBlock* pxBlock : {static_cast<Tevra_SaveBlock*>(&xFixed), static_cast<Tevra_SaveBlock*>(&xGrowing)})
    {
        EXPECT_EQ(pxBlock->GetUsed(), 8u);
        EXPECT_EQ(0, std::memcmp(pxBlock->GetStart(), "Tevra   ", 8));
        // Rewinding without the magic goes to byte 0; rewinding with it stops after the eight
        // bytes, ready for the first write.
        pxBlock->Rewind(false);
        EXPECT_EQ(pxBlock->GetUsed(), 0u);
        pxBlock->Rewind(true);
        EXPECT_EQ(pxBlock->GetUsed(), 8u);
    }
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(xFixed.GetStart()) % 16, 0u);
}

TEST(Tevra_SaveBlock, AFullFixedBlockRefusesMore)
{
    Tevra_FixedSaveBlock xBlock(32);
    const u8 aucBytes[24] = {1, 2, 3};
    // 8 bytes of magic plus these 24 fill the 32 exactly, so the next single byte has to fail.
    EXPECT_TRUE(xBlock.Write(aucBytes, 24));
    EXPECT_EQ(xBlock.GetFreeSpace(), 0u);
    AssertCapture xCapture;
    EXPECT_FALSE(xBlock.Write(aucBytes, 1));
    EXPECT_TRUE(xCapture.HasMessage("No more free space in save block!"));
    EXPECT_EQ(xBlock.GetUsed(), 32u);
    // Cleared so that the count of 2 below covers just the zero and negative sizes.
    xCapture.Clear();
    EXPECT_FALSE(xBlock.Write(aucBytes, 0));
    EXPECT_FALSE(xBlock.Write(aucBytes, -4));
    EXPECT_EQ(xCapture.Count(), 2u);
    EXPECT_TRUE(xCapture.HasMessage("Invalid data size."));
}

TEST(Tevra_SaveBlock, MisalignedRequestsAreReportedAndServed)
{
    Tevra_FixedSaveBlock xBlock(64);
    AssertCapture xCapture;
    const u8 aucBytes[4] = {};
    EXPECT_TRUE(xBlock.Write(aucBytes, 1)); // used 9
    // Starts at offset 9, which is odd, and ends at 11; the 4-byte write then starts at 11, also
    // misaligned, and ends at 15. No padding is put in, or the final size would be larger.
    EXPECT_TRUE(xBlock.Write(aucBytes, 2));
    EXPECT_TRUE(xCapture.HasMessage("2 byte block requests should be 2-byte aligned within the save block."));
    EXPECT_TRUE(xBlock.Write(aucBytes, 4));
    EXPECT_TRUE(xCapture.HasMessage("Large block requests should be 4-byte aligned within the save block."));
    EXPECT_EQ(xBlock.GetUsed(), 15u);
}

TEST(Tevra_SaveBlock, AGrowingBlockGrowsInStepsAndKeepsItsContents)
{
    Tevra_GrowingSaveBlock xBlock;
    EXPECT_EQ(xBlock.GetCapacity(), 100000u);
    // With the magic this reaches 99990, leaving 10 bytes, so the following 20-byte write has to
    // cross the first capacity.
    std::vector<u8> xBytes(99982);
    for (std::size_t u = 0; u < xBytes.size(); ++u)
        xBytes[u] = static_cast<u8>(u * 13);
    ASSERT_TRUE(xBlock.Write(xBytes.data(), static_cast<s32>(xBytes.size())));
    ASSERT_EQ(xBlock.GetUsed(), 99990u);
    const u8 aucMore[20] = {9, 9, 9};
    ASSERT_TRUE(xBlock.Write(aucMore, 20));
    EXPECT_EQ(xBlock.GetCapacity(), 200000u);
    EXPECT_EQ(xBlock.GetUsed(), 100010u);
    EXPECT_EQ(xBlock.GetFreeSpace(), 200000u - 100010u);
    EXPECT_EQ(0, std::memcmp(xBlock.GetStart(), "Tevra   ", 8));
    EXPECT_EQ(0, std::memcmp(xBlock.GetStart() + 8, xBytes.data(), xBytes.size()));
    EXPECT_EQ(0, std::memcmp(xBlock.GetStart() + 99990, aucMore, 20));
}

TEST(Tevra_SaveBlock, WritesItselfToAFilePlainAndCompressed)
{
    TempFolder xFolder;
    Tevra_GrowingSaveBlock xBlock;
    std::vector<u8> xBytes(5000);
    // Just seven different byte values, so Huffman coding has something to gain and the packed
    // file can come out smaller.
    for (std::size_t u = 0; u < xBytes.size(); ++u)
        xBytes[u] = static_cast<u8>(u % 7);
    ASSERT_TRUE(xBlock.Write(xBytes.data(), static_cast<s32>(xBytes.size())));
    ASSERT_TRUE(xBlock.WriteEndMarker());
    const std::vector<u8> xImage(xBlock.GetStart(), xBlock.GetStart() + xBlock.GetUsed());

    ASSERT_TRUE(xBlock.WriteToFile((xFolder / "plain.sav").c_str(), false));
    EXPECT_EQ(TempFolder::ReadFile(xFolder / "plain.sav"), xImage);

    ASSERT_TRUE(xBlock.WriteToFile((xFolder / "packed.sav").c_str(), true));
    const std::vector<u8> xPacked = TempFolder::ReadFile(xFolder / "packed.sav");
    // Must hold before going on: the size minus 8 below is unsigned and would wrap.
    ASSERT_GT(xPacked.size(), 8u);
    EXPECT_EQ(0, std::memcmp(xPacked.data(), TEVRA_CHUNK_COMPRESSED_MAGIC, 8));
    EXPECT_LT(xPacked.size(), xImage.size());
    u32 uSize = 0;
    void* pDecoded =
        Tevra_HuffmanReader::DecompressAlloc(xPacked.data() + 8, static_cast<u32>(xPacked.size() - 8), &uSize);
    ASSERT_TRUE(pDecoded);
    EXPECT_EQ(std::vector<u8>(static_cast<u8*>(pDecoded), static_cast<u8*>(pDecoded) + uSize), xImage);
    // The decoded buffer belongs to the caller and goes back through the memory manager.
    Tevra_MemoryManagement::Free(pDecoded, Tevra_MemoryManagement::KIND_DEALLOCATE);

    EXPECT_FALSE(xBlock.WriteToFile((xFolder / "no/such/folder/x.sav").c_str(), false));
}
