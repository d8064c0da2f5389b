#include "Independent/Core/Tevra_HashName.h"

#include <gtest/gtest.h>

// Fixed vectors: these values are baked into the data files and must never change.
TEST(Tevra_HashName, FixedVectors)
{
    struct Case
    {
        const char* pcName;
        u32 uHash;
    };
    const Case axCases[] = {
        {"abc", 96354u},         {"ABC", 0x00017862u}, {"a\\b", 94772u},    {"a/b", 94772u},
        {"", 0u},                {nullptr, 0u},        {"\xE9", 0xFFFFFFE9u}, {"Textures\\Wall.TGA", Tevra_HashName("textures/wall.tga")},
        {"\xC9", 0xFFFFFFC9u}, // only A..Z fold: a Latin-1 capital stays as it is
    };
    for (const Case& xCase : axCases)
        EXPECT_EQ(Tevra_HashName(xCase.pcName), xCase.uHash) << (xCase.pcName ? xCase.pcName : "(null)");
}

TEST(Tevra_HashName, NoExtensionStopsAtTheLastFullStop)
{
    EXPECT_EQ(Tevra_HashNameNoExtension("name.ext"), Tevra_HashName("name"));
    EXPECT_EQ(Tevra_HashNameNoExtension("a.b.c"), Tevra_HashName("a.b"));
    EXPECT_EQ(Tevra_HashNameNoExtension("Sounds\\Shot"), Tevra_HashName("sounds/shot"));
    EXPECT_EQ(Tevra_HashNameNoExtension(".hidden"), 0u);
    EXPECT_EQ(Tevra_HashNameNoExtension(nullptr), 0u);
}

TEST(Tevra_HashName, BufferHashesBytesUnsignedFromTheSeed)
{
    EXPECT_EQ(Tevra_HashBuffer("abc", 3), 0xD9BF7809u);
    EXPECT_EQ(Tevra_HashBuffer(nullptr, 3), 0x9E3779B9u);
    EXPECT_EQ(Tevra_HashBuffer("abc", 0), 0x9E3779B9u);
    const u8 aucHigh[] = {0xE9};
    EXPECT_EQ(Tevra_HashBuffer(aucHigh, 1), 0x9E3779B9u * 31u + 0xE9u);
    // Case is not folded for buffers.
    EXPECT_NE(Tevra_HashBuffer("ABC", 3), Tevra_HashBuffer("abc", 3));
}
