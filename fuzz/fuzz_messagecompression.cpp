// Reads the compressed forms of game messages from arbitrary bits, as a message reader would: an absolute
// position (47 bits), a relative position (33), a direction, a heading, a speed, a material type and a
// template ID. Every decoded value must lie in its form's range, a direction must be a unit vector, and a
// decoded position must compress back to the words it came from.

#include "FuzzSupport.h"

#include "Game/Independent/Network/GLYNT_Message_Compression.h"
#include "Independent/Core/Tevra_BitPacker.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{
using FuzzSupport::Check;

bool InRange(const Tevra_Vector_3& xVector, f32 fXZ, f32 fY)
{
    return std::fabs(xVector.x) < fXZ && std::fabs(xVector.y) < fY && std::fabs(xVector.z) < fXZ;
}

// A word whose sign bit is set over a zero magnitude reads as -0, which compresses without the sign.
u32 Canonical(u32 uWord, u32 uBits)
{
    return (uWord >> 1) == 0 ? 0 : uWord & ((1u << uBits) - 1);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The bits are another machine's: an assertion while they are read is a finding.
    FuzzSupport::AbortOnAssert();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* puData, size_t uSize)
{
    // 47 + 33 + 16 + 16 + 8 + 4 + 8 bits.
    constexpr u32 RECORD_BYTES = 17;
    if (uSize < RECORD_BYTES)
        return 0;
    Tevra_BitUnpacker xUnpacker(puData, RECORD_BYTES);

    GLYNT_CompressedPosition xPosition;
    GLYNT_Message_Compression::UnpackPosition(xUnpacker, xPosition);
    Tevra_Vector_3 xValue;
    GLYNT_Message_Compression::DecompressPosition(xPosition, xValue);
    Check(InRange(xValue, 512.0f, 32.0f));
    GLYNT_CompressedPosition xAgain;
    GLYNT_Message_Compression::CompressPosition(xValue, xAgain);
    Check(xAgain.m_uX == Canonical(xPosition.m_uX, 17) && xAgain.m_uY == Canonical(xPosition.m_uY, 13) &&
          xAgain.m_uZ == Canonical(xPosition.m_uZ, 17));

    GLYNT_CompressedRelativePosition xOffset;
    GLYNT_Message_Compression::UnpackRelativePosition(xUnpacker, xOffset);
    GLYNT_Message_Compression::DecompressRelativePosition(xOffset, xValue);
    Check(InRange(xValue, 8.0f, 8.0f));
    GLYNT_CompressedRelativePosition xOffsetAgain;
    GLYNT_Message_Compression::CompressRelativePosition(xValue, xOffsetAgain);
    Check(xOffsetAgain.m_uX == Canonical(xOffset.m_uX, 11) && xOffsetAgain.m_uY == Canonical(xOffset.m_uY, 11) &&
          xOffsetAgain.m_uZ == Canonical(xOffset.m_uZ, 11));

    GLYNT_Message_Compression::DecompressDirection(static_cast<u16>(xUnpacker.Unpack(16)), xValue);
    Check(std::fabs(1.0f - xValue.MagnitudeSquared()) < 0.01f);

    f32 fValue;
    GLYNT_Message_Compression::DecompressAngle(static_cast<u16>(xUnpacker.Unpack(16)), fValue);
    Check(fValue >= 0.0f && fValue < 6.2831855f);
    GLYNT_Message_Compression::DecompressSpeed(static_cast<u8>(xUnpacker.Unpack(8)), fValue);
    Check(fValue >= 0.0f && fValue < 64.0f);

    s32 iValue;
    GLYNT_Message_Compression::DecompressMaterialType(static_cast<u8>(xUnpacker.Unpack(4)), iValue);
    Check(iValue >= 0 && iValue < 16);
    GLYNT_Message_Compression::DecompressTemplateID(static_cast<u8>(xUnpacker.Unpack(8)), iValue);
    Check(iValue >= -1 && iValue < 255);

    // The writer's side with whatever floats the rest of the input holds: reported, never undefined. What it
    // compresses is this machine's own, so its reports are passed over.
    if (uSize >= RECORD_BYTES + 12)
    {
        const FuzzSupport::Trusted xOwnValues;
        f32 afFloats[3];
        for (u32 u = 0; u < 3; ++u)
        {
            u32 uBits = 0;
            for (u32 b = 0; b < 4; ++b)
                uBits |= static_cast<u32>(puData[RECORD_BYTES + u * 4 + b]) << (8 * b);
            __builtin_memcpy(&afFloats[u], &uBits, sizeof(uBits));
        }
        const Tevra_Vector_3 xIn(afFloats[0], afFloats[1], afFloats[2]);
        GLYNT_Message_Compression::CompressPosition(xIn, xAgain);
        GLYNT_Message_Compression::CompressRelativePosition(xIn, xOffsetAgain);
        u16 uWord;
        GLYNT_Message_Compression::CompressDirection(xIn, uWord);
        GLYNT_Message_Compression::CompressAngle(afFloats[0], uWord);
        u8 uByte;
        GLYNT_Message_Compression::CompressSpeed(afFloats[1], uByte);
    }
    return 0;
}
