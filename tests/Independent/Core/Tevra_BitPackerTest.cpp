/*
 * Checks the bit packer byte for byte, then the unpacker against the packer's output. Values go in
 * from the highest bit down and follow one another without gaps, and unused low bits of the last
 * byte stay 0. A value that does not fit is refused whole, and the overflow is remembered until
 * Reset. On the reading side, a read past the end fails the stream for good, whereas a peek does
 * not.
 */
#include "Independent/Core/Tevra_BitPacker.h"

#include "Support/AssertCapture.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{
// Copies the bytes out, so a result stays as it was while the packer goes on writing. A partly
// filled byte counts as a whole one.
std::vector<u8> Packed(const Tevra_BitPacker& xPacker)
{
    const u8* puData = nullptr;
    u32 uLength = 0;
    xPacker.GetPackedData(&puData, &uLength);
    return std::vector<u8>(puData, puData + uLength);
}
} // namespace

TEST(Tevra_BitPacker, WorkedExamplesByteForByte)
{
    Tevra_BitPacker xPacker(8);
    // 5 is 101 in three bits; padded to a byte that is 1010 0000, or 0xA0.
    xPacker.Pack(5, 3);
    EXPECT_EQ(Packed(xPacker), (std::vector<u8>{0xA0}));
    // Of the 13 bits, five zeros complete byte 0 and the last eight form 0x01.
    xPacker.Pack(1, 13);
    EXPECT_EQ(Packed(xPacker), (std::vector<u8>{0xA0, 0x01}));

    // 32 bits at stream position 4: the four bits already in byte 0 stay, the last byte's low nibble stays 0.
    xPacker.Reset();
    xPacker.Pack(0xB, 4);
    xPacker.Pack(0x12345678u, 32);
    EXPECT_EQ(Packed(xPacker), (std::vector<u8>{0xB1, 0x23, 0x45, 0x67, 0x80}));
    xPacker.Pack(0x9, 4);
    EXPECT_EQ(Packed(xPacker), (std::vector<u8>{0xB1, 0x23, 0x45, 0x67, 0x89}));
}

TEST(Tevra_BitPacker, SkippedBytesHoldAHeaderWrittenLater)
{
    Tevra_BitPacker xPacker(4);
    xPacker.SkipBytes(2);
    xPacker.Pack(0x5A, 8);
    xPacker.SetSkippedByte(0, 0x11);
    xPacker.SetSkippedByte(1, 0x22);
    EXPECT_EQ(Packed(xPacker), (std::vector<u8>{0x11, 0x22, 0x5A}));

    AssertCapture xCapture;
    xPacker.SkipBytes(1);
    EXPECT_TRUE(xCapture.HasMessage("can only skip bytes at the beginning"));
    // Indices 0 and 1 were skipped; byte 2 already holds packed data, which the refused write must
    // leave at 0x5A.
    xPacker.SetSkippedByte(2, 0xFF);
    EXPECT_TRUE(xCapture.HasMessage("out of range - did you call SkipBytes?"));
    EXPECT_EQ(Packed(xPacker), (std::vector<u8>{0x11, 0x22, 0x5A}));

    Tevra_BitPacker xOther(4);
    // Skipping the whole buffer is refused as well. The position stays at 0, so the smaller skip
    // that follows is still at the beginning and is accepted.
    xOther.SkipBytes(4);
    EXPECT_TRUE(xCapture.HasMessage("can't skip more than buffersize bytes"));
    xOther.SkipBytes(1);
    EXPECT_EQ(xOther.GetBitsPacked(), 8u);
}

TEST(Tevra_BitPacker, ZeroBitsPackNothing)
{
    Tevra_BitPacker xPacker(2);
    xPacker.Pack(0, 0);
    xPacker.Pack(1, 1);
    xPacker.Pack(0, 0);
    xPacker.Pack(1, 1);
    EXPECT_EQ(xPacker.GetBitsPacked(), 2u);
    EXPECT_EQ(Packed(xPacker), (std::vector<u8>{0xC0}));
}

TEST(Tevra_BitPacker, RefusesToWritePastItsBuffer)
{
    AssertCapture xCapture;
    Tevra_BitPacker xPacker(3);
    // The buffer holds 24 bits: 16 + 9 = 25 is too many, while 16 + 7 = 23 fits.
    xPacker.Pack(0xABCD, 16);
    xPacker.Pack(0x1FF, 9); // one bit too many: refused whole
    EXPECT_TRUE(xCapture.HasMessage("bit packer overflowed"));
    xPacker.Pack(0x7F, 7); // still fits after the refused value
    EXPECT_EQ(xPacker.GetBitsPacked(), 23u);

    xCapture.Clear();
    const u8* puData = nullptr;
    u32 uLength = 0;
    // Returns false because of the earlier overflow, yet still hands out the bytes. The seven ones
    // sit above one unused bit, which makes the last byte 0xFE.
    EXPECT_FALSE(xPacker.GetPackedData(&puData, &uLength));
    EXPECT_TRUE(xCapture.HasMessage("bit packer overflowed"));
    EXPECT_EQ(uLength, 3u);
    EXPECT_EQ(std::vector<u8>(puData, puData + uLength), (std::vector<u8>{0xAB, 0xCD, 0xFE}));

    // A reset forgets the overflow.
    xPacker.Reset();
    xPacker.Pack(1, 24);
    xCapture.Clear();
    EXPECT_TRUE(xPacker.GetPackedData(&puData, &uLength));
    EXPECT_EQ(xCapture.Count(), 0u);
}

TEST(Tevra_BitPacker, ReportsBadWidthsAndValues)
{
    AssertCapture xCapture;
    Tevra_BitPacker xPacker(8);
    // A width above 32 is refused before anything is written, so the position stays at 0.
    xPacker.Pack(1, 33);
    EXPECT_TRUE(xCapture.HasMessage("too many bits"));
    EXPECT_EQ(xPacker.GetBitsPacked(), 0u);

    // Bits above the width are reported and dropped.
    xPacker.Pack(0x1F, 4);
    EXPECT_TRUE(xCapture.HasMessage("value out of range"));
    EXPECT_EQ(Packed(xPacker), (std::vector<u8>{0xF0}));
}

TEST(Tevra_BitUnpacker, ReadsBackWhatWasPacked)
{
    struct Field
    {
        u32 uValue;
        u32 uBits;
    };
    // The widths add up to 101 bits, which take 13 bytes and leave 3 bits of padding at the end.
    // They include full 32-bit values at unaligned positions and a zero width.
    const Field axFields[] = {{5, 3},  {1, 13},         {0x12345678u, 32}, {0, 1},     {1, 1},
                              {0, 0},  {0xFFFFFFFFu, 32}, {0x2AA, 10},       {0x7F, 7}, {3, 2}};
    Tevra_BitPacker xPacker(32);
    for (const Field& xField : axFields)
        xPacker.Pack(xField.uValue, xField.uBits);
    const std::vector<u8> xBytes = Packed(xPacker);

    Tevra_BitUnpacker xUnpacker(xBytes.data(), static_cast<u32>(xBytes.size()));
    for (const Field& xField : axFields)
    {
        // Peeks twice, to show that peeking does not move the position.
        EXPECT_EQ(xUnpacker.Peek(xField.uBits), xField.uValue);
        EXPECT_EQ(xUnpacker.Peek(xField.uBits), xField.uValue);
        EXPECT_EQ(xUnpacker.Unpack(xField.uBits), xField.uValue) << xField.uBits << " bits";
    }
    EXPECT_EQ(xUnpacker.GetNumBitsRemaining(), xBytes.size() * 8 - 101);
}

TEST(Tevra_BitUnpacker, AnExhaustedStreamReadsZero)
{
    const u8 auData[] = {0xFF};
    Tevra_BitUnpacker xUnpacker(auData, 1);
    EXPECT_EQ(xUnpacker.Unpack(4), 0xFu);

    AssertCapture xCapture;
    EXPECT_EQ(xUnpacker.Peek(8), 0u); // a peek past the end reports but leaves the stream as it was
    EXPECT_EQ(xUnpacker.GetNumBitsRemaining(), 4u);
    // Four bits are left. The failed read returns 0 and also uses them up, unlike the peek before
    // it.
    EXPECT_EQ(xUnpacker.Unpack(8), 0u);
    EXPECT_TRUE(xCapture.HasMessage("invalid unpack amount requested"));
    EXPECT_EQ(xUnpacker.GetNumBitsRemaining(), 0u);
    EXPECT_EQ(xUnpacker.Unpack(1), 0u);
    EXPECT_EQ(xUnpacker.Unpack(0), 0u);

    xCapture.Clear();
    Tevra_BitUnpacker xOther(auData, 1);
    // A bad width is reported once and consumes nothing, so the whole byte can still be read
    // afterwards.
    EXPECT_EQ(xOther.Unpack(33), 0u);
    EXPECT_EQ(xCapture.Count(), 1u);
    EXPECT_EQ(xOther.Unpack(8), 0xFFu);
}

// A read past the end marks the stream failed for good; a peek past it leaves the stream as it was.
TEST(Tevra_BitUnpacker, AReadPastTheEndFailsTheStream)
{
    const u8 auData[] = {0xAB};
    AssertCapture xCapture;
    Tevra_BitUnpacker xUnpacker(auData, 1);
    EXPECT_EQ(xUnpacker.Peek(9), 0u);
    EXPECT_FALSE(xUnpacker.Failed());
    EXPECT_EQ(xUnpacker.Unpack(4), 0xAu);
    EXPECT_FALSE(xUnpacker.Failed());
    EXPECT_EQ(xUnpacker.Unpack(5), 0u);
    EXPECT_TRUE(xUnpacker.Failed());
    // A zero-width read succeeds on its own terms but does not clear the failure.
    EXPECT_EQ(xUnpacker.Unpack(0), 0u);
    EXPECT_TRUE(xUnpacker.Failed());
}
