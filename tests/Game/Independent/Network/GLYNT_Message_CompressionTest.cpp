/*
 * Checks that values packed into small network words come back with the expected loss, and that
 * input outside a word's range is reported and clamped. Positions go through the two round-trip
 * helpers and are compared exactly, because steps of 1/128 are exact in a float at these sizes.
 * Directions, angles, speeds and ids are compressed and decompressed in place. Where a test
 * expects a report, it puts an AssertCapture in scope before the call. The last test sends
 * position words through a bit packer and back.
 */
#include "Game/Independent/Network/GLYNT_Message_Compression.h"

#include "Independent/Core/Tevra_BitPacker.h"

#include "Support/AssertCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
Tevra_Vector_3 PositionRoundTrip(const Tevra_Vector_3& xIn)
{
    GLYNT_CompressedPosition xWords;
    GLYNT_Message_Compression::CompressPosition(xIn, xWords);
    Tevra_Vector_3 xOut;
    GLYNT_Message_Compression::DecompressPosition(xWords, xOut);
    return xOut;
}

Tevra_Vector_3 RelativeRoundTrip(const Tevra_Vector_3& xIn)
{
    GLYNT_CompressedRelativePosition xWords;
    GLYNT_Message_Compression::CompressRelativePosition(xIn, xWords);
    Tevra_Vector_3 xOut;
    GLYNT_Message_Compression::DecompressRelativePosition(xWords, xOut);
    return xOut;
}

// Compares for equality without a tolerance, so the expected components have to be whole multiples
// of 1/128, as the decompressed ones are.
void ExpectVector(const Tevra_Vector_3& xActual, const Tevra_Vector_3& xExpected)
{
    EXPECT_EQ(xActual.x, xExpected.x);
    EXPECT_EQ(xActual.y, xExpected.y);
    EXPECT_EQ(xActual.z, xExpected.z);
}
} // namespace

TEST(GLYNT_Message_CompressionTest, PositionsKeepWholeStepsOfAHundredAndTwentyEighthTowardZero)
{
    // 0.99 * 128 is 126.72, cut to 126, and 126 / 128 is 0.984375. So -3.99 comes back nearer to
    // zero, as -3.984375, and not as the step below it.
    ExpectVector(PositionRoundTrip({-3.99f, 31.5f, 0.0f}), {-3.984375f, 31.5f, 0.0f});
    ExpectVector(PositionRoundTrip({511.9921875f, -31.9921875f, -0.0078125f}), {511.9921875f, -31.9921875f, -0.0078125f});
    ExpectVector(RelativeRoundTrip({0.0078125f, -7.99f, 0.5f}), {0.0078125f, -7.984375f, 0.5f});

    // The words themselves: sign in bit 0, integer above it, fraction above that.
    GLYNT_CompressedPosition xWords;
    GLYNT_Message_Compression::CompressPosition({-3.99f, 31.5f, 1.0f}, xWords);
    // X keeps nine integer bits, so its fraction starts at bit 10; Y keeps five and its fraction
    // starts at bit 6. For Y, 31.5 splits into 31 and 0.5 * 128 = 64.
    EXPECT_EQ(xWords.m_uX, 1u | (3u << 1) | (126u << 10));
    EXPECT_EQ(xWords.m_uY, (31u << 1) | (64u << 6));
    EXPECT_EQ(xWords.m_uZ, 1u << 1);
}

// Past its range a position is reported and kept at the form's edge, never wrapped to the other side.
TEST(GLYNT_Message_CompressionTest, OutOfRangePositionsAreReportedAndHeldAtTheEdge)
{
    AssertCapture xCapture;
    // The largest magnitudes are 511 + 127/128 for X and Z and 31 + 127/128 for Y, so -512 is
    // already out of range and comes back one step short of it.
    ExpectVector(PositionRoundTrip({600.0f, 0.0f, -512.0f}), {511.9921875f, 0.0f, -511.9921875f});
    EXPECT_TRUE(xCapture.HasMessage("position X out of range"));
    EXPECT_TRUE(xCapture.HasMessage("position Z out of range"));
    xCapture.Clear();
    ExpectVector(PositionRoundTrip({0.0f, 40.0f, 0.0f}), {0.0f, 31.9921875f, 0.0f});
    EXPECT_TRUE(xCapture.HasMessage("position Y out of range"));
    ExpectVector(RelativeRoundTrip({9.0f, 0.0f, 0.0f}), {7.9921875f, 0.0f, 0.0f});
    // A NaN has no nearest edge and becomes 0. 1e30 has to be clamped while still a float, since
    // converting it to an integer type too small for it is undefined.
    ExpectVector(PositionRoundTrip({std::numeric_limits<f32>::quiet_NaN(), 1e30f, 0.0f}), {0.0f, 31.9921875f, 0.0f});
}

TEST(GLYNT_Message_CompressionTest, Directions)
{
    struct Case
    {
        Tevra_Vector_3 xIn;
        u16 uWord; // 0 when only the round trip is checked
        Tevra_Vector_3 xOut;
    };
    const f32 fInvSqrt3 = 1.0f / std::sqrt(3.0f);
    // The expected words are 255 for +X, 8192 for -Z and 16510 for -Y; the last two show bit 13
    // set for a negative z and bit 14 for a negative y. The diagonal case exercises mixed signs
    // through the round trip alone.
    const Case axCases[] = {
        {{1.0f, 0.0f, 0.0f}, (1u << 7) | 127u, {1.0f, 0.0f, 0.0f}},
        {{0.0f, 0.0f, -1.0f}, 1u << 13, {0.0f, 0.0f, -1.0f}},
        {{0.0f, -1.0f, 0.0f}, (1u << 14) | 126u, {0.0f, -1.0f, 0.0f}},
        {{-fInvSqrt3, fInvSqrt3, -fInvSqrt3}, 0, {-fInvSqrt3, fInvSqrt3, -fInvSqrt3}},
    };
    for (const Case& xCase : axCases)
    {
        u16 uWord;
        GLYNT_Message_Compression::CompressDirection(xCase.xIn, uWord);
        // Because 0 switches this check off, a direction whose word really is 0 could not have its
        // word verified through this table.
        if (xCase.uWord)
        {
            EXPECT_EQ(uWord, xCase.uWord);
        }
        Tevra_Vector_3 xOut;
        GLYNT_Message_Compression::DecompressDirection(uWord, xOut);
        // The form's resolution: steps of 1/126 of the components' sum.
        EXPECT_NEAR(xOut.x, xCase.xOut.x, 0.05f);
        EXPECT_NEAR(xOut.y, xCase.xOut.y, 0.05f);
        EXPECT_NEAR(xOut.z, xCase.xOut.z, 0.05f);
    }
    // Every word reads back as a unit vector.
    for (u32 uWord = 0; uWord < 65536; uWord += 7)
    {
        // The odd stride of 7 reaches 9363 of the 65536 words and still runs through all values of
        // the low bits. These words need not be ones that CompressDirection would produce.
        Tevra_Vector_3 xOut;
        GLYNT_Message_Compression::DecompressDirection(static_cast<u16>(uWord), xOut);
        ASSERT_NEAR(xOut.MagnitudeSquared(), 1.0f, 0.01f) << uWord;
    }
    AssertCapture xCapture;
    u16 uWord;
    GLYNT_Message_Compression::CompressDirection({0.0f, 0.0f, 0.0f}, uWord);
    EXPECT_TRUE(xCapture.HasMessage("This isn't a normalised vector!"));
}

TEST(GLYNT_Message_CompressionTest, HeadingsSpeedsMaterialsAndTemplates)
{
    u16 uAngle;
    // Minus a quarter turn is taken as three quarters, 4.712389 radians. Word 49151 is one below
    // 0.75 * 65536 = 49152, so it reads back one step of about 0.0000959 lower, as 4.712293.
    GLYNT_Message_Compression::CompressAngle(-1.5707964f, uAngle);
    EXPECT_EQ(uAngle, 49151);
    f32 fAngle;
    GLYNT_Message_Compression::DecompressAngle(uAngle, fAngle);
    EXPECT_FLOAT_EQ(fAngle, 4.712293f);
    GLYNT_Message_Compression::CompressAngle(6.2831855f * 3.0f + 0.5f, uAngle);
    EXPECT_NEAR(uAngle * 9.58738e-5f, 0.5f, 0.001f);
    // At 1e30 neighbouring floats lie far more than a turn apart, so reducing the angle by
    // repeated subtraction would leave it unchanged and loop forever. The check is that the call
    // returns; the word is not compared.
    GLYNT_Message_Compression::CompressAngle(1e30f, uAngle); // ends
    {
        AssertCapture xCapture;
        GLYNT_Message_Compression::CompressAngle(std::numeric_limits<f32>::infinity(), uAngle);
        EXPECT_EQ(uAngle, 0);
        EXPECT_EQ(xCapture.Count(), 1u);
    }

    u8 uByte;
    // Speeds are stored in quarters: 10.3 * 4 is 41.2, cut to 41, which reads back as 10.25. A
    // byte therefore ends at 255 / 4 = 63.75, and 70 below is held there.
    GLYNT_Message_Compression::CompressSpeed(10.3f, uByte);
    EXPECT_EQ(uByte, 41);
    f32 fSpeed;
    GLYNT_Message_Compression::DecompressSpeed(uByte, fSpeed);
    EXPECT_EQ(fSpeed, 10.25f);
    {
        AssertCapture xCapture;
        GLYNT_Message_Compression::CompressSpeed(70.0f, uByte);
        EXPECT_EQ(uByte, 255);
        GLYNT_Message_Compression::CompressSpeed(-1.0f, uByte);
        EXPECT_EQ(uByte, 0);
        EXPECT_TRUE(xCapture.HasMessage("Speed out of range"));
    }

    s32 iValue;
    GLYNT_Message_Compression::CompressMaterialType(15, uByte);
    GLYNT_Message_Compression::DecompressMaterialType(uByte, iValue);
    EXPECT_EQ(iValue, 15);
    // -1 travels as 255, which leaves 254 as the highest real id. Both ends are read back to show
    // that they stay distinct.
    GLYNT_Message_Compression::CompressTemplateID(-1, uByte);
    EXPECT_EQ(uByte, 255);
    GLYNT_Message_Compression::DecompressTemplateID(uByte, iValue);
    EXPECT_EQ(iValue, -1);
    GLYNT_Message_Compression::CompressTemplateID(254, uByte);
    GLYNT_Message_Compression::DecompressTemplateID(uByte, iValue);
    EXPECT_EQ(iValue, 254);
    AssertCapture xCapture;
    GLYNT_Message_Compression::CompressMaterialType(16, uByte);
    EXPECT_TRUE(xCapture.HasMessage("Cannot compress material type"));
    GLYNT_Message_Compression::CompressTemplateID(300, uByte);
    EXPECT_TRUE(xCapture.HasMessage("Not enough bits allocated to store template ID. Increase - Do not ignore!"));
}

TEST(GLYNT_Message_CompressionTest, PositionsTravelInTheirWidths)
{
    GLYNT_CompressedPosition xPosition;
    GLYNT_Message_Compression::CompressPosition({-100.25f, 3.5f, 200.125f}, xPosition);
    GLYNT_CompressedRelativePosition xOffset;
    GLYNT_Message_Compression::CompressRelativePosition({1.5f, -2.25f, 7.0f}, xOffset);
    Tevra_BitPacker xPacker(16);
    GLYNT_Message_Compression::PackPosition(xPacker, xPosition);
    GLYNT_Message_Compression::PackRelativePosition(xPacker, xOffset);
    // A position takes 17 + 13 + 17 = 47 bits and a relative one 3 * 11 = 33, ten whole bytes
    // together.
    EXPECT_EQ(xPacker.GetBitsPacked(), 47u + 33u);
    const u8* puData;
    u32 uLength;
    ASSERT_TRUE(xPacker.GetPackedData(&puData, &uLength));
    Tevra_BitUnpacker xUnpacker(puData, uLength);
    GLYNT_CompressedPosition xPositionBack;
    GLYNT_CompressedRelativePosition xOffsetBack;
    // Unpacking has to follow the packing order, because the two forms have different widths and a
    // swap would cut the stream at the wrong bits.
    GLYNT_Message_Compression::UnpackPosition(xUnpacker, xPositionBack);
    GLYNT_Message_Compression::UnpackRelativePosition(xUnpacker, xOffsetBack);
    Tevra_Vector_3 xOut;
    GLYNT_Message_Compression::DecompressPosition(xPositionBack, xOut);
    ExpectVector(xOut, {-100.25f, 3.5f, 200.125f});
    GLYNT_Message_Compression::DecompressRelativePosition(xOffsetBack, xOut);
    ExpectVector(xOut, {1.5f, -2.25f, 7.0f});
}
