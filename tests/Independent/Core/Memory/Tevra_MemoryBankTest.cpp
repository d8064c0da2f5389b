/*
 * Checks a fixed-size bank that hands out blocks one after another, refuses to free them singly
 * and is emptied as a whole by Reset. Each test builds its own bank, so no state passes between
 * them. Expected refusals run under an AssertCapture, which collects the reports for comparison.
 * The statistics test passes a callback that stores the texts in a vector, so the report can be
 * read back in drawing order.
 */
#include "Independent/Core/Memory/Tevra_MemoryBank.h"

#include "Support/AssertCapture.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
struct DrawnText
{
    f32 fX;
    f32 fY;
    u32 uColour;
    std::string xText;
};

void CollectText(f32 fX, f32 fY, u32 uColour, const char* pcText, void* pUser)
{
    static_cast<std::vector<DrawnText>*>(pUser)->push_back(DrawnText{fX, fY, uColour, pcText});
}

// Reads one word of the eight byte header that ends where the data begins: word 0 is the element
// size, word 1 the element count. The pointer must come from Allocate, or the read leaves the
// block.
u32 HeaderWord(const void* pData, u32 uWord)
{
    u32 uValue;
    std::memcpy(&uValue, static_cast<const u8*>(pData) - 8 + 4 * uWord, sizeof(uValue));
    return uValue;
}
} // namespace

TEST(Tevra_MemoryBank, AllocationsCarryTheirHeaderAndAlignment)
{
    Tevra_MemoryBank xBank("Level", 1024);
    void* pFirst = xBank.Allocate(12, 3, 0, 0);
    ASSERT_NE(pFirst, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(pFirst) % 4, 0u);
    EXPECT_EQ(HeaderWord(pFirst, 0), 12u);
    EXPECT_EQ(HeaderWord(pFirst, 1), 3u);
    EXPECT_EQ(xBank.GetUsed(), 8u + 36u);

    void* pAligned = xBank.Allocate(1, 5, 0, 64);
    ASSERT_NE(pAligned, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(pAligned) % 64, 0u);
    // At least 36 data bytes and a new 8 byte header separate the two; rounding up to 64 may add
    // more.
    EXPECT_GE(static_cast<u8*>(pAligned), static_cast<u8*>(pFirst) + 36 + 8);
    EXPECT_EQ(HeaderWord(pAligned, 1), 5u);
    EXPECT_TRUE(xBank.Contains(pAligned));

    // A bank over a buffer that is not itself aligned still hands out aligned addresses.
    alignas(16) u8 auBuffer[256];
    // The bank covers auBuffer + 6 to the buffer's end. After 8 header bytes the data could begin
    // at offset 14, so the first address aligned to 16 is offset 16.
    Tevra_MemoryBank xOver("Given", 250, auBuffer + 6);
    void* pData = xOver.Allocate(4, 4, 0, 16);
    ASSERT_NE(pData, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(pData) % 16, 0u);
    EXPECT_TRUE(xOver.Contains(pData));
    EXPECT_FALSE(xOver.Contains(auBuffer));
}

TEST(Tevra_MemoryBank, AFullBankRefusesAndResetEmptiesIt)
{
    Tevra_MemoryBank xBank("Small", 64);
    EXPECT_NE(xBank.Allocate(8, 4, 0, 4), nullptr); // 8 + 32 bytes
    {
        AssertCapture xCapture;
        EXPECT_EQ(xBank.Allocate(8, 3, 0, 4), nullptr); // 8 + 24 would pass the end
        EXPECT_TRUE(xCapture.HasMessage("Failed to allocated 24 bytes on the memory-bank."));
        // In 32 bits this product wraps to 1, and 8 + 1 bytes would fit in the 24 left, so the
        // size check must not rest on the wrapped value.
        EXPECT_EQ(xBank.Allocate(0xFFFFFFFFu, 0xFFFFFFFFu, 0, 4), nullptr);
        EXPECT_EQ(xCapture.Count(), 2u);
    }
    EXPECT_EQ(xBank.GetUsed(), 40u);
    EXPECT_NE(xBank.Allocate(8, 2, 0, 4), nullptr); // exactly to the end
    EXPECT_EQ(xBank.GetUsed(), 64u);
    xBank.Reset();
    EXPECT_EQ(xBank.GetUsed(), 0u);
    // 8 + 56 bytes fill all 64, which works only if Reset went back to the very start.
    EXPECT_NE(xBank.Allocate(8, 7, 0, 4), nullptr);
}

TEST(Tevra_MemoryBank, DeallocationIsRefused)
{
    Tevra_MemoryBank xBank("Bank", 128);
    void* pData = xBank.Allocate(4, 1, 0, 4);
    int iOutside = 0;
    AssertCapture xCapture;
    EXPECT_FALSE(xBank.Deallocate(pData));
    EXPECT_TRUE(xCapture.HasMessage("Cannot deallocate data from a memory-block."));
    EXPECT_EQ(xCapture.Entries().back().xExpression, "m_bAllowDeletion");
    EXPECT_FALSE(xBank.Deallocate(pData, "Loader.cpp", 77));
    EXPECT_EQ(xCapture.Entries().back().xMessage,
              "Cannot deallocate data from a memory-block.\nFile: Loader.cpp\nLine: 77");
    EXPECT_FALSE(xBank.Deallocate(&iOutside));
    EXPECT_FALSE(xBank.Deallocate(&iOutside, "Loader.cpp", 78));
    EXPECT_EQ(xCapture.Entries().back().xMessage, "Specified handle is not from this memory-block.");
    EXPECT_EQ(xCapture.Count(), 4u);
}

TEST(Tevra_MemoryBank, StatisticsAndTheirReport)
{
    Tevra_MemoryBank xBank("Textures", 1u << 21);
    const char* const apcNames[] = {"Pixels", nullptr};
    xBank.SetDataTypes(2, apcNames);
    xBank.Allocate(1024, 1024, 0, 4); // 8 + 1 MiB
    xBank.Allocate(4, 2, 0, 4);       // 16
    {
        AssertCapture xCapture;
        // Type 2 is out of range for two types, yet its 12 bytes count as used: 1048584 + 16 + 12
        // = 1048612 of 2097152 gives the 50.002% below, where 1048600 would give 50.001%.
        xBank.Allocate(4, 1, 2, 4);
        EXPECT_TRUE(xCapture.HasMessage("Data-type out of range for memory-bank stats collection."));
    }

    std::vector<DrawnText> xDrawn;
    Tevra_MemoryBankStatsLayout xLayout;
    xLayout.fX = 10.0f;
    xLayout.fY = 20.0f;
    xLayout.fRowStep = 12.0f;
    xLayout.fCountColumn = 100.0f;
    xLayout.fBytesColumn = 150.0f;
    xLayout.pfnDrawText = &CollectText;
    xLayout.pUser = &xDrawn;
    xBank.DrawStats(xLayout);

    // One title, two headings, three texts for each of the two types and a closing line make ten.
    ASSERT_EQ(xDrawn.size(), 10u);
    const char* const apcExpected[] = {"Textures", "Allocs", "Mb", "Pixels", "2", "1.000", "?", "0", "0.000",
                                       "Used 1.000Mb of 2.000Mb (50.002%)"};
    for (u32 u = 0; u < 10; ++u)
        EXPECT_EQ(xDrawn[u].xText, apcExpected[u]) << u;
    EXPECT_EQ(xDrawn[0].fX, 10.0f);
    EXPECT_EQ(xDrawn[0].fY, 20.0f);
    EXPECT_EQ(xDrawn[0].uColour, xLayout.uHeadingColour);
    EXPECT_EQ(xDrawn[4].fX, 110.0f);
    EXPECT_EQ(xDrawn[5].fX, 160.0f);
    EXPECT_EQ(xDrawn[3].fY, 32.0f);
    EXPECT_EQ(xDrawn[3].uColour, xLayout.uTextColour);
    EXPECT_EQ(xDrawn[9].fY, 56.0f);

    xBank.Reset();
    xDrawn.clear();
    xBank.DrawStats(xLayout);
    EXPECT_EQ(xDrawn[4].xText, "0");
    EXPECT_EQ(xDrawn[9].xText, "Used 0.000Mb of 2.000Mb (0.000%)");
}
