#include "Independent/Network/Tevra_MessageHeader.h"

#include "Independent/Core/Tevra_BitPacker.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_NetTransport_System.h"

#include "Support/AssertCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
struct Fields
{
    u16 uMessageId;
    u16 uClassification;
    Tevra_Guid uTo;
    Tevra_Guid uFrom;
    f32 fSentTime;
    u32 uDataSize;
};

std::vector<u8> Write(const Fields& xFields, u32* puPredicted = nullptr)
{
    std::vector<u8> xData(xFields.uDataSize);
    for (u32 u = 0; u < xFields.uDataSize; ++u)
        xData[u] = static_cast<u8>(u * 7 + 1);
    Tevra_Message xMessage;
    xMessage.Describe(xFields.uMessageId, xFields.uClassification, xFields.uTo, xFields.uFrom, xFields.fSentTime,
                      xData.empty() ? nullptr : xData.data(), xFields.uDataSize, false);
    if (puPredicted)
        *puPredicted = Tevra_MessageHeader::GetPackedSize(xMessage);
    std::vector<u8> xOut(2100, 0xAA);
    const u32 uWritten = MessageHeader_Write(xOut.data(), static_cast<u32>(xOut.size()), xMessage);
    xOut.resize(uWritten);
    return xOut;
}
} // namespace

TEST(Tevra_MessageHeaderTest, FieldEncodings)
{
    // A game ID travels as ID - 0x8000 + 84 in the first byte.
    EXPECT_EQ(Write({0x8036, 0, 999, 999, 0.0f, 0}).at(0), 138);
    EXPECT_EQ(Write({40, 0, 999, 999, 0.0f, 0}).at(0), 40);
    EXPECT_EQ(Write({0x80AB, 0, 999, 999, 0.0f, 0}).at(0), 255);

    // A game classification travels as value - 0x8000 + 49 in 7 bits.
    Tevra_BitPacker xPacker(4);
    Tevra_MessageHeader::WriteClassification(xPacker, 0x8001);
    const u8* puData;
    u32 uLength;
    ASSERT_TRUE(xPacker.GetPackedData(&puData, &uLength));
    EXPECT_EQ(puData[0], 50 << 1);

    // Bits of a GUID after its "has" bit: 999 costs nothing, 2 costs 4 (5 with the flag), 1500 costs 14 (15).
    struct GuidCase
    {
        Tevra_Guid uGuid;
        u32 uBits;
    };
    const GuidCase axGuids[] = {{999, 0},     {0, 4},       {2, 4},        {3, 4},        {4, 14},
                                {1500, 14},   {2047, 14},   {2048, 20},    {262143, 20},  {262144, 26},
                                {16777215, 26}};
    for (const GuidCase& xCase : axGuids)
        EXPECT_EQ(Tevra_MessageHeader::GetGuidBits(xCase.uGuid), xCase.uBits) << xCase.uGuid;
    EXPECT_FALSE(Tevra_MessageHeader::IsEncodableGuid(16777216));

    // The usual message: data, no classification, both GUIDs between 4 and 2047: 11 header bytes; at most 15.
    EXPECT_EQ(Tevra_MessageHeader::GetPackedSize(0, 1500, 1600, 10), 11u + 10u);
    EXPECT_EQ(Tevra_MessageHeader::GetPackedSize(0x8001, 300000, 300001, 2047), 15u + 2047u);
    EXPECT_EQ(Tevra_MessageHeader::GetPackedSize(0, 999, 999, 0), 6u);
}

TEST(Tevra_MessageHeaderTest, HeadersRoundTripInTheirPredictedSize)
{
    const Fields axCases[] = {
        {0, 0, 999, 999, 0.0f, 0},
        {83, 48, 0, 3, -1.5f, 1},
        {0x8000, 0x8000, 4, 2047, 123.25f, 2047},
        {0x80AB, 0x804E, 2048, 262143, 1e30f, 300},
        {43, 0, 11, 262144, 7.0f, 4},
        {0x8036, 0x8001, 16777215, 999, -0.0f, 17},
    };
    for (const Fields& xCase : axCases)
    {
        u32 uPredicted = 0;
        const std::vector<u8> xBytes = Write(xCase, &uPredicted);
        ASSERT_EQ(xBytes.size(), uPredicted) << xCase.uMessageId;
        Tevra_MessageHeader xHeader;
        const u32 uHeaderBytes = MessageHeader_Read(xBytes.data(), static_cast<u32>(xBytes.size()), xHeader);
        ASSERT_EQ(uHeaderBytes + xCase.uDataSize, xBytes.size()) << xCase.uMessageId;
        EXPECT_EQ(xHeader.m_uMessageId, xCase.uMessageId);
        EXPECT_EQ(xHeader.m_uClassification, xCase.uClassification);
        EXPECT_EQ(xHeader.m_uTo, xCase.uTo);
        EXPECT_EQ(xHeader.m_uFrom, xCase.uFrom);
        EXPECT_EQ(std::signbit(xHeader.m_fSentTime), std::signbit(xCase.fSentTime));
        EXPECT_EQ(xHeader.m_fSentTime, xCase.fSentTime);
        EXPECT_EQ(xHeader.m_uDataSize, xCase.uDataSize);
        for (u32 u = 0; u < xCase.uDataSize; ++u)
            ASSERT_EQ(xBytes[uHeaderBytes + u], static_cast<u8>(u * 7 + 1));
    }
}

TEST(Tevra_MessageHeaderTest, FieldsWithoutAPackedFormAreNotWritten)
{
    const Fields axCases[] = {
        {84, 0, 999, 999, 0.0f, 0},        // neither an engine nor a game ID
        {0x80AC, 0, 999, 999, 0.0f, 0},    // past the last game ID
        {1, 49, 999, 999, 0.0f, 0},        // past the engine classifications
        {1, 0x804F, 999, 999, 0.0f, 0},    // past the game classifications
        {1, 0, 16777216, 999, 0.0f, 0},    // a GUID of more than 24 bits
        {1, 0, 999, 999, 0.0f, 2048},      // data longer than 11 bits count
    };
    for (const Fields& xCase : axCases)
        EXPECT_TRUE(Write(xCase).empty()) << xCase.uMessageId << " " << xCase.uClassification;

    // A message that does not fit the space left is not written.
    Tevra_Message xMessage;
    const u8 auData[20] = {};
    xMessage.Describe(1, 0, 999, 999, 0.0f, auData, 20, false);
    u8 auOut[64];
    EXPECT_EQ(MessageHeader_Write(auOut, 26, xMessage), 0u);
    EXPECT_EQ(MessageHeader_Write(auOut, 27, xMessage), 27u); // 7 header bytes and the data
}

// Reading checks every field against the bytes given: a cut header or data that runs past the end is refused.
TEST(Tevra_MessageHeaderTest, ReadingRefusesWhatDoesNotAddUp)
{
    const std::vector<u8> xBytes = Write({0x8036, 0x8001, 262144, 1500, 3.0f, 9});
    Tevra_MessageHeader xHeader;
    for (u32 uCut = 0; uCut < xBytes.size(); ++uCut)
        EXPECT_EQ(MessageHeader_Read(xBytes.data(), uCut, xHeader), 0u) << "cut at " << uCut;
    EXPECT_NE(MessageHeader_Read(xBytes.data(), static_cast<u32>(xBytes.size()), xHeader), 0u);

    // "Has data" with a size of 0 is no writer's output.
    std::vector<u8> xZeroSize = Write({1, 0, 999, 999, 0.0f, 1});
    xZeroSize.pop_back();
    // ID (8), has class (1), has To (1), has From (1), has time (1), time (32), has data (1): the size follows.
    xZeroSize[5] &= 0xF8;
    xZeroSize[6] = 0;
    EXPECT_EQ(MessageHeader_Read(xZeroSize.data(), static_cast<u32>(xZeroSize.size()), xHeader), 0u);

    // A cleared time bit, which came from another machine, gets the rate-limited report (no assertion); the
    // time is read all the same.
    std::vector<u8> xNoTime = Write({1, 0, 999, 999, 2.0f, 0});
    xNoTime[1] &= static_cast<u8>(~0x10);
    const u32 uReports = Tevra_NetTransport_System::GetRemoteReportCount();
    EXPECT_NE(MessageHeader_Read(xNoTime.data(), static_cast<u32>(xNoTime.size()), xHeader), 0u);
    EXPECT_EQ(Tevra_NetTransport_System::GetRemoteReportCount(), uReports + 1);
    EXPECT_STREQ(Tevra_NetTransport_System::GetLastRemoteReport(), "omitting sent time not supported yet");
    EXPECT_EQ(xHeader.m_fSentTime, 2.0f);
}
