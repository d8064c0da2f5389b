/*
 * Turns floats into small unsigned words and back, in pairs whose two halves must agree bit for
 * bit. A writer runs a Compress function and then packs the word at its fixed width; a reader
 * unpacks at the same width and runs the matching Decompress. Both position forms share one
 * per-axis codec, told apart only by the width of the integer part. Nothing is kept between calls,
 * and none of the conversions consults IsEnabled, so choosing between packed and plain data is the
 * caller's task at both ends.
 */
#include "Game/Independent/Network/GLYNT_Message_Compression.h"

#include "Independent/Core/Tevra_BitPacker.h"
#include "Independent/Core/Tevra_Maths.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Network/Tevra_Network.h"

#include <cmath>

namespace
{
constexpr u32 FRACTION_BITS = 7;
constexpr f32 FRACTION_SCALE = 128.0f;
using Tevra_Maths::TWO_PI;
// A full turn spans 65536 words, so this is 65536 / (2 pi) and WORD_TO_ANGLE is its inverse;
// change them together.
constexpr f64 ANGLE_TO_WORD = 10430.378;
constexpr f32 WORD_TO_ANGLE = 9.58738e-5f;
// The magnitudes of a direction are scaled to add up to this, so two of them are enough to recover
// the third.
constexpr u32 DIRECTION_SUM = 126;

// One axis of a position form: sign in bit 0, the integer part in uIntegerBits, the fraction in 7 bits above.
u32 CompressAxis(f32 fValue, u32 uIntegerBits, const char* pcRangeMessage)
{
    // Tested first because converting a NaN or an infinity to an integer is undefined; either one
    // is stored as 0.
    if (!TEVRA_VERIFY(std::isfinite(fValue), "position is not a number"))
        return 0;
    u32 uWord = fValue < 0.0f ? 1u : 0u;
    f32 fInteger;
    f32 fFraction = std::modf(fValue, &fInteger);
    // modf gives both parts the sign of the value, so both are flipped to leave magnitudes. For
    // -3.25 with 3 integer bits: sign 1, integer 3, fraction 0.25 x 128 = 32, and the word is 1 +
    // (3 << 1) + (32 << 4) = 519.
    if (fValue < 0.0f)
    {
        fInteger = -fInteger;
        fFraction = -fFraction;
    }
    TEVRA_ASSERT(fFraction >= 0.0f && fFraction < 1.0f, "modff behvaed unexpectedly");
    const f32 fLimit = static_cast<f32>(1u << uIntegerBits);
    u32 uFraction = static_cast<u32>(fFraction * FRACTION_SCALE);
    u32 uInteger;
    // The range is tested on the float, before the cast. With 9 integer bits, 600 fails and
    // becomes 511 and 127/128, about 511.99, with its sign kept.
    if (TEVRA_VERIFY(fInteger < fLimit, pcRangeMessage))
    {
        uInteger = static_cast<u32>(fInteger);
    }
    else
    {
        // The nearest value the form holds.
        uInteger = (1u << uIntegerBits) - 1;
        uFraction = (1u << FRACTION_BITS) - 1;
    }
    if (uFraction > (1u << FRACTION_BITS) - 1)
        uFraction = (1u << FRACTION_BITS) - 1;
    return uWord | (uInteger << 1) | (uFraction << (1 + uIntegerBits));
}

// uIntegerBits must be the width the word was written with, since it decides where the fraction
// starts. With 3 bits, 519 gives integer 3, fraction 32 / 128 and a set sign: -3.25.
f32 DecompressAxis(u32 uWord, u32 uIntegerBits)
{
    const u32 uInteger = (uWord >> 1) & ((1u << uIntegerBits) - 1);
    const u32 uFraction = (uWord >> (1 + uIntegerBits)) & ((1u << FRACTION_BITS) - 1);
    const f32 fValue = static_cast<f32>(uInteger) + static_cast<f32>(uFraction) / FRACTION_SCALE;
    return (uWord & 1) ? -fValue : fValue;
}

bool IsNormalised(const Tevra_Vector_3& xVector)
{
    // The tolerance is on the squared length, so lengths from about 0.995 to 1.005 pass; a NaN
    // component fails.
    return std::fabs(1.0f - xVector.MagnitudeSquared()) < 0.01f;
}

// trunc of a non-negative float into 0..uMax; not-a-number gives 0.
u32 TruncateInto(f32 fValue, u32 uMax, const char* pcMessage)
{
    // The bound is uMax + 1 because the fraction is cut off afterwards: with uMax 126, 126.7 is in
    // range and gives 126.
    if (!TEVRA_VERIFY(fValue >= 0.0f && fValue < static_cast<f32>(uMax) + 1.0f, pcMessage))
        return fValue >= static_cast<f32>(uMax) + 1.0f ? uMax : 0u;
    return static_cast<u32>(fValue);
}
} // namespace

bool GLYNT_Message_Compression::IsEnabled()
{
    // Asked afresh on each call, so the answer follows the network's state.
    return Tevra_Network::IsExternalNetworkActive();
}

// ---------------------------------------------------------------------------------------------------------------
// Positions
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_Message_Compression::CompressPosition(const Tevra_Vector_3& xPosition, GLYNT_CompressedPosition& xOut)
{
    // These integer widths must match those in DecompressPosition. With the sign and 7 fraction
    // bits they make the 17, 13 and 17 bits that PackPosition sends. Each axis is clamped by
    // itself, so a height of 40 becomes about 31.99 while x and z stay exact to 1/128.
    xOut.m_uX = CompressAxis(xPosition.x, 9, "position X out of range");
    xOut.m_uY = CompressAxis(xPosition.y, 5, "position Y out of range");
    xOut.m_uZ = CompressAxis(xPosition.z, 9, "position Z out of range");
}

void GLYNT_Message_Compression::DecompressPosition(const GLYNT_CompressedPosition& xIn, Tevra_Vector_3& xPosition)
{
    xPosition = {DecompressAxis(xIn.m_uX, 9), DecompressAxis(xIn.m_uY, 5), DecompressAxis(xIn.m_uZ, 9)};
}

void GLYNT_Message_Compression::CompressRelativePosition(const Tevra_Vector_3& xOffset,
                                                         GLYNT_CompressedRelativePosition& xOut)
{
    // Sign, 3 integer bits and 7 fraction bits make 11, so the cast to u16 loses nothing.
    xOut.m_uX = static_cast<u16>(CompressAxis(xOffset.x, 3, "position X out of range"));
    xOut.m_uY = static_cast<u16>(CompressAxis(xOffset.y, 3, "position Y out of range"));
    xOut.m_uZ = static_cast<u16>(CompressAxis(xOffset.z, 3, "position Z out of range"));
}

void GLYNT_Message_Compression::DecompressRelativePosition(const GLYNT_CompressedRelativePosition& xIn,
                                                           Tevra_Vector_3& xOffset)
{
    xOffset = {DecompressAxis(xIn.m_uX, 3), DecompressAxis(xIn.m_uY, 3), DecompressAxis(xIn.m_uZ, 3)};
}

// ---------------------------------------------------------------------------------------------------------------
// Direction
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_Message_Compression::CompressDirection(const Tevra_Vector_3& xDirection, u16& ruOut)
{
    TEVRA_ASSERT(IsNormalised(xDirection), "This isn't a normalised vector!");
    u32 uWord = 0;
    if (xDirection.x < 0.0f)
        uWord |= 1u << 15;
    if (xDirection.y < 0.0f)
        uWord |= 1u << 14;
    if (xDirection.z < 0.0f)
        uWord |= 1u << 13;
    const f32 fX = std::fabs(xDirection.x), fY = std::fabs(xDirection.y), fZ = std::fabs(xDirection.z);
    // Dividing by the sum makes the result depend on direction alone, so a vector slightly off
    // unit length still encodes well. A zero or non-finite sum leaves X and Y at 0, which reads
    // back as a vector along z.
    const f32 fSum = fX + fY + fZ;
    u32 uX = 0, uY = 0;
    if (fSum > 0.0f && std::isfinite(fSum))
    {
        const f32 fScale = static_cast<f32>(DIRECTION_SUM) / fSum;
        uX = TruncateInto(fX * fScale, DIRECTION_SUM, "Number out of range");
        uY = TruncateInto(fY * fScale, DIRECTION_SUM, "Number out of range");
    }
    // X has only 6 bits, so 64 and above is stored mirrored. X + Y is at most 126, so the mirrored
    // pair adds up to at least 128, which is how the reader recognises it. For (1, 0, 0), X = 126
    // and Y = 0 are stored as 1 and 127; their sum of 128 turns them back into 126 and 0.
    if (uX < 64)
        uWord |= (uX << 7) | uY;
    else
        uWord |= ((127 - uX) << 7) | (127 - uY);
    ruOut = static_cast<u16>(uWord);
}

void GLYNT_Message_Compression::DecompressDirection(u16 uIn, Tevra_Vector_3& xDirection)
{
    s32 iB = (uIn >> 7) & 63;
    s32 iC = uIn & 127;
    if (iB + iC > static_cast<s32>(DIRECTION_SUM))
    {
        iB = 127 - iB;
        iC = 127 - iC;
    }
    // The three parts add up to 126, so the vector is never zero when it is normalised. What
    // truncation took from X and Y ends up in z. The signs come last because this subtraction
    // needs magnitudes.
    xDirection = {static_cast<f32>(iB), static_cast<f32>(iC), static_cast<f32>(static_cast<s32>(DIRECTION_SUM) - iB - iC)};
    xDirection.Normalise();
    if (uIn & (1u << 15))
        xDirection.x = -xDirection.x;
    if (uIn & (1u << 14))
        xDirection.y = -xDirection.y;
    if (uIn & (1u << 13))
        xDirection.z = -xDirection.z;
    TEVRA_ASSERT(IsNormalised(xDirection), "This isn't a normalised vector!");
}

// ---------------------------------------------------------------------------------------------------------------
// Heading
//   An angle far outside a turn is first brought near it with fmod: stepping by 2 pi could never move a value
//   that large (the step is below its precision) and would not end.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_Message_Compression::CompressAngle(f32 fRadians, u16& ruOut)
{
    if (!TEVRA_VERIFY(std::isfinite(fRadians), "angle is not a number"))
    {
        ruOut = 0;
        return;
    }
    f32 fAngle = fRadians;
    if (std::fabs(fAngle) > 64.0f * TWO_PI)
        fAngle = std::fmod(fAngle, TWO_PI);
    // fmod keeps the sign of its argument, so a negative angle still needs this loop. It must run
    // before the next one: a tiny negative angle plus 2 pi can round to exactly 2 pi, which the
    // second loop then brings to 0.
    while (fAngle < 0.0f)
        fAngle += TWO_PI;
    while (fAngle >= TWO_PI)
        fAngle -= TWO_PI;
    // An angle of 1.0 gives 10430.378, stored as 10430 and read back as about 0.99996.
    const f64 dWord = static_cast<f64>(fAngle) * ANGLE_TO_WORD;
    ruOut = static_cast<u16>(dWord < 65535.0 ? static_cast<u32>(dWord) : 65535u);
}

void GLYNT_Message_Compression::DecompressAngle(u16 uIn, f32& rfRadians)
{
    rfRadians = static_cast<f32>(uIn) * WORD_TO_ANGLE;
}

// ---------------------------------------------------------------------------------------------------------------
// Speed, material type, template ID
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_Message_Compression::CompressSpeed(f32 fSpeed, u8& ruOut)
{
    TEVRA_ASSERT(fSpeed >= 0.0f && fSpeed < fMAX_VALUE_8_BITS, "Speed out of range");
    const f32 fScaled = fSpeed * 4.0f;
    // Clamped before the cast, as an out-of-range conversion is undefined. A speed of 10.3 gives
    // 41 and reads back as 10.25; 70 gives 255, or 63.75; a negative speed or NaN gives 0.
    ruOut = static_cast<u8>(fScaled >= 0.0f ? (fScaled < 256.0f ? static_cast<u32>(fScaled) : 255u) : 0u);
}

void GLYNT_Message_Compression::DecompressSpeed(u8 uIn, f32& rfSpeed)
{
    rfSpeed = static_cast<f32>(uIn) * 0.25f;
}

void GLYNT_Message_Compression::CompressMaterialType(s32 iMaterialType, u8& ruOut)
{
    TEVRA_ASSERT(iMaterialType >= 0 && iMaterialType < GLYNT_NUM_MATERIAL_TYPES, "Cannot compress material type");
    ruOut = static_cast<u8>(static_cast<u32>(iMaterialType) & 15u);
}

void GLYNT_Message_Compression::DecompressMaterialType(u8 uIn, s32& riMaterialType)
{
    TEVRA_ASSERT(uIn < GLYNT_NUM_MATERIAL_TYPES, "Unhandled material type");
    riMaterialType = uIn & 15;
}

void GLYNT_Message_Compression::CompressTemplateID(s32 iTemplateID, u8& ruOut)
{
    // Handled before the range assertion, which -1 would fail. As 255 means none, the largest ID
    // that can be sent is 254.
    if (iTemplateID == -1)
    {
        ruOut = 255;
        return;
    }
    TEVRA_ASSERT(iTemplateID >= 0 && iTemplateID < 255,
                 "Not enough bits allocated to store template ID. Increase - Do not ignore!");
    ruOut = static_cast<u8>(iTemplateID);
}

void GLYNT_Message_Compression::DecompressTemplateID(u8 uIn, s32& riTemplateID)
{
    riTemplateID = uIn == 255 ? -1 : uIn;
}

// ---------------------------------------------------------------------------------------------------------------
// Packing
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_Message_Compression::PackPosition(Tevra_BitPacker& xPacker, const GLYNT_CompressedPosition& xPosition)
{
    // The stream carries no field markers, so the order and widths here must be those of
    // UnpackPosition: 47 bits in all. The masks keep stray high bits out of the neighbouring
    // field.
    xPacker.Pack(xPosition.m_uX & ((1u << POSITION_XZ_BITS) - 1), POSITION_XZ_BITS);
    xPacker.Pack(xPosition.m_uY & ((1u << POSITION_Y_BITS) - 1), POSITION_Y_BITS);
    xPacker.Pack(xPosition.m_uZ & ((1u << POSITION_XZ_BITS) - 1), POSITION_XZ_BITS);
}

void GLYNT_Message_Compression::UnpackPosition(Tevra_BitUnpacker& xUnpacker, GLYNT_CompressedPosition& xPosition)
{
    xPosition.m_uX = xUnpacker.Unpack(POSITION_XZ_BITS);
    xPosition.m_uY = xUnpacker.Unpack(POSITION_Y_BITS);
    xPosition.m_uZ = xUnpacker.Unpack(POSITION_XZ_BITS);
}

void GLYNT_Message_Compression::PackRelativePosition(Tevra_BitPacker& xPacker,
                                                     const GLYNT_CompressedRelativePosition& xOffset)
{
    // An offset takes 33 bits against 47 for an absolute position. The reference point is not
    // packed, so the reader must already know the one the writer subtracted.
    constexpr u32 MASK = (1u << RELATIVE_POSITION_BITS) - 1;
    xPacker.Pack(xOffset.m_uX & MASK, RELATIVE_POSITION_BITS);
    xPacker.Pack(xOffset.m_uY & MASK, RELATIVE_POSITION_BITS);
    xPacker.Pack(xOffset.m_uZ & MASK, RELATIVE_POSITION_BITS);
}

void GLYNT_Message_Compression::UnpackRelativePosition(Tevra_BitUnpacker& xUnpacker,
                                                       GLYNT_CompressedRelativePosition& xOffset)
{
    xOffset.m_uX = static_cast<u16>(xUnpacker.Unpack(RELATIVE_POSITION_BITS));
    xOffset.m_uY = static_cast<u16>(xUnpacker.Unpack(RELATIVE_POSITION_BITS));
    xOffset.m_uZ = static_cast<u16>(xUnpacker.Unpack(RELATIVE_POSITION_BITS));
}
