#include "Independent/Core/Tevra_RecordBytes.h"

#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <vector>

// Every field is little-endian and read back as written; a reader that reaches exactly the end has not failed.
TEST(Tevra_RecordBytes, FieldsRoundTripLittleEndian)
{
    u8 acBuffer[29] = {};
    Tevra_RecordWriter xWriter(acBuffer, sizeof(acBuffer));
    xWriter.WriteU8(0xA1);
    xWriter.WriteU16(0xB2C3);
    xWriter.WriteU32(0xD4E5F607u);
    xWriter.WriteS16(-2);
    xWriter.WriteS32(-3);
    xWriter.WriteF32(1.5f);
    xWriter.WriteZeros(1);
    const u8 acBytes[3] = {9, 8, 7};
    xWriter.WriteBytes(acBytes, 3);
    xWriter.WriteWideText(u"ab", 4);
    xWriter.WriteWide(u"z", 1);
    ASSERT_FALSE(xWriter.Failed());
    ASSERT_EQ(xWriter.GetPosition(), 29u);
    EXPECT_EQ(acBuffer[1], 0xC3);
    EXPECT_EQ(acBuffer[2], 0xB2);
    EXPECT_EQ(acBuffer[3], 0x07);
    EXPECT_EQ(acBuffer[6], 0xD4);

    Tevra_RecordReader xReader(acBuffer, sizeof(acBuffer));
    EXPECT_EQ(xReader.ReadU8(), 0xA1);
    EXPECT_EQ(xReader.ReadU16(), 0xB2C3);
    EXPECT_EQ(xReader.ReadU32(), 0xD4E5F607u);
    EXPECT_EQ(xReader.ReadS16(), -2);
    EXPECT_EQ(xReader.ReadS32(), -3);
    EXPECT_EQ(xReader.ReadF32(), 1.5f);
    xReader.Skip(1);
    const u8* pcSpan = xReader.ReadSpan(3);
    ASSERT_NE(pcSpan, nullptr);
    EXPECT_EQ(pcSpan, acBuffer + 18);
    char16_t awcText[4];
    xReader.ReadWideText(awcText, 4);
    EXPECT_EQ(std::u16string(awcText), u"ab");
    char16_t wcLast = 0;
    xReader.ReadWide(&wcLast, 1);
    EXPECT_EQ(wcLast, u'z');
    EXPECT_TRUE(xReader.IsAtEnd());
    EXPECT_FALSE(xReader.Failed());
}

// A read that does not fit returns zero, moves nothing and fails the reader for good, however small the reads
// that follow.
TEST(Tevra_RecordBytes, AReadPastTheEndReadsZeroAndStaysFailed)
{
    const u8 acData[3] = {0xFF, 0xFF, 0xFF};
    const std::vector<std::pair<const char*, std::function<u32(Tevra_RecordReader&)>>> axReads = {
        {"u32", [](Tevra_RecordReader& rx) { return rx.ReadU32(); }},
        {"s32", [](Tevra_RecordReader& rx) { return static_cast<u32>(rx.ReadS32()); }},
        {"f32", [](Tevra_RecordReader& rx) { return rx.ReadF32() == 0.0f ? 0u : 1u; }},
        {"skip", [](Tevra_RecordReader& rx) { rx.Skip(4); return 0u; }},
        {"bytes", [](Tevra_RecordReader& rx) {
             u8 ac[4] = {1, 1, 1, 1};
             rx.ReadBytes(ac, 4);
             return static_cast<u32>(ac[0] | ac[1] | ac[2] | ac[3]);
         }},
        {"span", [](Tevra_RecordReader& rx) { return rx.ReadSpan(4) ? 1u : 0u; }},
    };
    for (const auto& rxRead : axReads)
    {
        Tevra_RecordReader xReader(acData, sizeof(acData));
        EXPECT_EQ(xReader.ReadU8(), 0xFF) << rxRead.first;
        EXPECT_EQ(rxRead.second(xReader), 0u) << rxRead.first;
        EXPECT_TRUE(xReader.Failed()) << rxRead.first;
        EXPECT_EQ(xReader.GetPosition(), 1u) << rxRead.first;
        EXPECT_EQ(xReader.ReadU8(), 0u) << rxRead.first; // would fit, but the reader has failed
        EXPECT_TRUE(xReader.Failed()) << rxRead.first;
    }

    Tevra_RecordReader xNone(nullptr, 100);
    EXPECT_EQ(xNone.GetRemaining(), 0u);
    EXPECT_EQ(xNone.ReadU8(), 0u);
    EXPECT_TRUE(xNone.Failed());

    Tevra_RecordReader xRefused(acData, sizeof(acData));
    xRefused.Fail();
    EXPECT_EQ(xRefused.ReadU8(), 0u);
}

// A wide text must end with its terminator inside both the data and its capacity.
TEST(Tevra_RecordBytes, WideTextEndsWithinItsCapacity)
{
    struct Case
    {
        const char* pcName;
        std::vector<u16> xUnits;
        u32 uCapacity;
        bool bRead;
        std::u16string xText;
    };
    const Case axCases[] = {
        {"fits", {'a', 'b', 0}, 3, true, u"ab"},
        {"stops at the first terminator", {'a', 0, 'b', 0}, 8, true, u"a"},
        {"no terminator before the capacity", {'a', 'b', 'c', 0}, 3, false, u""},
        {"no terminator before the end", {'a', 'b'}, 8, false, u""},
        {"empty data", {}, 8, false, u""},
    };
    for (const Case& rxCase : axCases)
    {
        std::vector<u8> xBytes;
        for (u16 uUnit : rxCase.xUnits)
        {
            xBytes.push_back(static_cast<u8>(uUnit));
            xBytes.push_back(static_cast<u8>(uUnit >> 8));
        }
        Tevra_RecordReader xReader(xBytes.data(), static_cast<u32>(xBytes.size()));
        std::vector<char16_t> xText(rxCase.uCapacity, u'#');
        xReader.ReadWideText(xText.data(), rxCase.uCapacity);
        EXPECT_EQ(!xReader.Failed(), rxCase.bRead) << rxCase.pcName;
        EXPECT_EQ(std::u16string(xText.data()), rxCase.xText) << rxCase.pcName;
        EXPECT_EQ(xText.back(), 0) << rxCase.pcName; // terminated, and nothing of the input kept after the text
    }

    // The writer cuts a text to its capacity, terminator included.
    u8 acBuffer[8];
    Tevra_RecordWriter xWriter(acBuffer, sizeof(acBuffer));
    xWriter.WriteWideText(u"abcdef", 3);
    EXPECT_EQ(xWriter.GetPosition(), 6u);
    EXPECT_EQ(acBuffer[4], 0);
}

// A write that does not fit writes nothing and fails the writer for good.
TEST(Tevra_RecordBytes, AWritePastTheEndWritesNothingAndStaysFailed)
{
    u8 acBuffer[6] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    Tevra_RecordWriter xWriter(acBuffer, 3);
    xWriter.WriteU16(0x0102);
    xWriter.WriteU32(0x03040506);
    EXPECT_TRUE(xWriter.Failed());
    xWriter.WriteU8(7);
    EXPECT_EQ(xWriter.GetPosition(), 2u);
    EXPECT_EQ(acBuffer[2], 0xEE);
    EXPECT_EQ(acBuffer[3], 0xEE);
}
