// One field of an update record: when it counts as changed, and its value in the wire form of its type (the forms
// are drawn in Tevra_NetMsg.h). Members are read and written through byte copies: a record has no alignment.

#include "Independent/Core/Tevra_BitPacker.h"
#include "Independent/Core/Tevra_Maths.h"
#include "Independent/Core/Tevra_Quat.h"
#include "Independent/Core/Tevra_Vector_3.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Entity/Tevra_NetMsg.h"

#include <bit>
#include <cmath>
#include <cstring>

// The plain types travel as the member's bytes in memory order, which is little-endian on every machine we run
// on; the record and the wire then agree byte for byte.
static_assert(std::endian::native == std::endian::little, "update records are sent in memory order");

namespace
{
using Tevra_Maths::TWO_PI;
constexpr u32 UPRIGHT_STEPS = 32768; // yaw steps of a full turn in the 15 bits of the upright form
constexpr f32 UPRIGHT_EPSILON = 1e-6f;

// The compressed position: whole part and sixteenths of each axis, and the largest magnitude each can hold.
constexpr u32 POSITION_XZ_BITS = 14;
constexpr u32 POSITION_Y_BITS = 10;
constexpr u32 POSITION_XZ_WHOLE_BITS = 9;
constexpr u32 POSITION_Y_WHOLE_BITS = 5;
constexpr u32 POSITION_FRACTION_BITS = 4;
constexpr f32 POSITION_STEPS = 16.0f;

f32 LoadF32(const u8* pMember)
{
    f32 fValue;
    std::memcpy(&fValue, pMember, sizeof(fValue));
    return fValue;
}

void StoreF32(u8* pMember, f32 fValue)
{
    std::memcpy(pMember, &fValue, sizeof(fValue));
}

Tevra_Vector_3 LoadVector(const u8* pMember)
{
    return {LoadF32(pMember), LoadF32(pMember + 4), LoadF32(pMember + 8)};
}

void StoreVector(u8* pMember, const Tevra_Vector_3& xValue)
{
    StoreF32(pMember, xValue.x);
    StoreF32(pMember + 4, xValue.y);
    StoreF32(pMember + 8, xValue.z);
}

Tevra_Quat LoadQuat(const u8* pMember)
{
    return {LoadF32(pMember), LoadF32(pMember + 4), LoadF32(pMember + 8), LoadF32(pMember + 12)};
}

void StoreQuat(u8* pMember, const Tevra_Quat& xValue)
{
    StoreF32(pMember, xValue.x);
    StoreF32(pMember + 4, xValue.y);
    StoreF32(pMember + 8, xValue.z);
    StoreF32(pMember + 12, xValue.w);
}

// The member's bytes as an unsigned word, zero above them (integers of 1 to 4 bytes).
u32 LoadWord(const u8* pMember, u32 uBytes)
{
    u32 uValue = 0;
    std::memcpy(&uValue, pMember, uBytes < 4 ? uBytes : 4);
    return uValue;
}

bool IsIntegerType(u32 uType)
{
    return uType <= Tevra_FieldType_int || uType == Tevra_FieldType_uint_bits || uType == Tevra_FieldType_int_bits;
}

// One axis of the compressed position: sign in bit 0, whole part above it, sixteenths above that. A magnitude
// beyond what the bits hold is reported and held at the largest value.
u32 EncodeAxis(f32 fValue, u32 uWholeBits, const char* pcRangeMessage)
{
    const u32 uMaxWhole = (1u << uWholeBits) - 1;
    const u32 uSign = fValue < 0.0f ? 1u : 0u;
    f32 fWhole = 0.0f;
    const f32 fFraction = std::modf(std::fabs(fValue), &fWhole);
    u32 uWhole = 0;
    u32 uSixteenths = 0;
    if (!(fWhole <= static_cast<f32>(uMaxWhole)))
    {
        TEVRA_ASSERT(false, pcRangeMessage);
        uWhole = uMaxWhole;
        uSixteenths = (1u << POSITION_FRACTION_BITS) - 1;
    }
    else
    {
        TEVRA_ASSERT(fFraction >= 0.0f && fFraction < 1.0f, "modff behvaed unexpectedly");
        uWhole = static_cast<u32>(fWhole);
        const f32 fSteps = fFraction * POSITION_STEPS;
        uSixteenths = fSteps >= 0.0f && fSteps < POSITION_STEPS ? static_cast<u32>(fSteps) : 0u;
    }
    return uSign | uWhole << 1 | uSixteenths << (1 + uWholeBits);
}

f32 DecodeAxis(u32 uWord, u32 uWholeBits)
{
    const u32 uWhole = (uWord >> 1) & ((1u << uWholeBits) - 1);
    const u32 uSixteenths = (uWord >> (1 + uWholeBits)) & ((1u << POSITION_FRACTION_BITS) - 1);
    const f32 fMagnitude = static_cast<f32>(uWhole) + static_cast<f32>(uSixteenths) / POSITION_STEPS;
    return (uWord & 1u) ? -fMagnitude : fMagnitude;
}

u32 MaxForBits(u32 uBits)
{
    return uBits >= 32 ? 0xFFFFFFFFu : (1u << uBits) - 1u;
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Tevra_NetMsg_Field::HasChanged
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_NetMsg_Field::HasChanged(const u8* pCurrent, u8* pLastSent) const
{
    if (!Differs(pCurrent, pLastSent))
        return false;
    std::memcpy(pLastSent + m_ucOffset, pCurrent + m_ucOffset, GetByteSize());
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_NetMsg_Field::GetWireBits
// ---------------------------------------------------------------------------------------------------------------
u32 Tevra_NetMsg_Field::GetWireBits() const
{
    switch (m_ucType)
    {
    case Tevra_FieldType_UprightQuat:
        return 16;
    case Tevra_FieldType_CompressedPosition:
        return POSITION_XZ_BITS * 2 + POSITION_Y_BITS;
    case Tevra_FieldType_CompressedQuat:
        return 32;
    case Tevra_FieldType_uint_bits:
    case Tevra_FieldType_int_bits:
    case Tevra_FieldType_CompressedFloat:
        return m_ucFieldDataSendSizeInBits;
    default:
        return m_ucFieldDataSendSizeInBits / 8u * 8u;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_NetMsg_Field::Differs
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_NetMsg_Field::Differs(const u8* pCurrent, const u8* pLastSent) const
{
    const u8* pNow = pCurrent + m_ucOffset;
    const u8* pThen = pLastSent + m_ucOffset;
    const u32 uThreshold = m_ucThresholdType;
    if (uThreshold == Tevra_Threshold_ConstantValue)
        return false;
    // Most members are as last sent: equal bytes are an equal value wherever the rule asks for a difference (an
    // integer's, or one beyond a threshold above 0; not a quaternion's, whose dot product stands for it).
    const bool bBytesDecide =
        (uThreshold == Tevra_Threshold_AnyChange && IsIntegerType(m_ucType)) ||
        (uThreshold == Tevra_Threshold_Magnitude && m_fThresholdValue > 0.0f && m_ucType != Tevra_FieldType_Quat &&
         m_ucType != Tevra_FieldType_UprightQuat && m_ucType != Tevra_FieldType_CompressedQuat);
    if (bBytesDecide)
    {
        const u32 uBytes = GetByteSize();
        if (uBytes == 4 ? LoadWord(pNow, 4) == LoadWord(pThen, 4) : std::memcmp(pNow, pThen, uBytes) == 0)
            return false;
    }

    bool bChanged = false;
    if (IsIntegerType(m_ucType))
    {
        const u32 uNow = LoadWord(pNow, GetByteSize());
        const u32 uThen = LoadWord(pThen, GetByteSize());
        if (uThreshold == Tevra_Threshold_AnyChange)
            bChanged = uNow != uThen;
        else if (uThreshold == Tevra_Threshold_NotEqual)
        {
            TEVRA_ASSERT(m_fThresholdValue == 0.0f, "only supporting != 0");
            bChanged = uNow != 0;
        }
        else
            TEVRA_FAIL("unhandled threshold type");
    }
    else
    {
        switch (m_ucType)
        {
        case Tevra_FieldType_float:
        case Tevra_FieldType_CompressedFloat:
        {
            const f32 fNow = LoadF32(pNow);
            const f32 fThen = LoadF32(pThen);
            if (uThreshold == Tevra_Threshold_AnyChange)
                bChanged = !(fNow == fThen);
            else if (uThreshold == Tevra_Threshold_Magnitude)
                bChanged = std::fabs(fNow - fThen) > m_fThresholdValue;
            else
                bChanged = fNow != m_fThresholdValue;
            break;
        }
        case Tevra_FieldType_Vector_3:
        case Tevra_FieldType_CompressedPosition:
        case Tevra_FieldType_Euler_3:
        {
            const Tevra_Vector_3 xNow = LoadVector(pNow);
            const Tevra_Vector_3 xThen = LoadVector(pThen);
            if (uThreshold == Tevra_Threshold_AnyChange)
                bChanged = !(xNow == xThen);
            else if (uThreshold == Tevra_Threshold_Magnitude && m_ucType == Tevra_FieldType_Euler_3)
                bChanged = std::fabs(xNow.x - xThen.x) > m_fThresholdValue ||
                           std::fabs(xNow.y - xThen.y) > m_fThresholdValue ||
                           std::fabs(xNow.z - xThen.z) > m_fThresholdValue;
            else if (uThreshold == Tevra_Threshold_Magnitude)
                bChanged = (xNow - xThen).MagnitudeSquared() >= m_fThresholdValue;
            else
                TEVRA_FAIL("unhandled threshold type");
            break;
        }
        case Tevra_FieldType_Quat:
        case Tevra_FieldType_UprightQuat:
        case Tevra_FieldType_CompressedQuat:
        {
            const Tevra_Quat xNow = LoadQuat(pNow);
            const Tevra_Quat xThen = LoadQuat(pThen);
            if (uThreshold == Tevra_Threshold_AnyChange)
                bChanged = !(xNow == xThen);
            else if (uThreshold == Tevra_Threshold_Magnitude)
                bChanged = std::fabs(xNow.Dot(xThen)) < 1.0f - m_fThresholdValue;
            else
                TEVRA_FAIL("unhandled threshold type");
            break;
        }
        default:
            TEVRA_FAIL("unhandled case");
            break;
        }
    }
    return bChanged;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_NetMsg_Field::WriteValue
// ---------------------------------------------------------------------------------------------------------------
void Tevra_NetMsg_Field::WriteValue(Tevra_BitPacker& rxPacker, const u8* pRecord) const
{
    const u8* pMember = pRecord + m_ucOffset;
    switch (m_ucType)
    {
    case Tevra_FieldType_uint_bits:
    case Tevra_FieldType_int_bits:
    {
        const u32 uBits = m_ucFieldDataSendSizeInBits;
        u32 uValue = LoadWord(pMember, GetByteSize());
        if (!TEVRA_VERIFY(uValue <= MaxForBits(uBits), "value out of range"))
            uValue &= MaxForBits(uBits);
        for (u32 uDone = 0; uDone < uBits; uDone += 8)
        {
            const u32 uTake = uBits - uDone < 8 ? uBits - uDone : 8;
            rxPacker.Pack((uValue >> uDone) & MaxForBits(uTake), uTake);
        }
        break;
    }
    case Tevra_FieldType_UprightQuat:
    {
        const Tevra_Quat xQuat = LoadQuat(pMember);
        TEVRA_ASSERT(std::fabs(xQuat.x) < UPRIGHT_EPSILON && std::fabs(xQuat.z) < UPRIGHT_EPSILON,
                     "not an upright quat");
        const Tevra_Vector_3 xEuler = Tevra_Quat::ToEuler(xQuat);
        TEVRA_ASSERT(std::fabs(xEuler.x) < UPRIGHT_EPSILON && std::fabs(xEuler.z) < UPRIGHT_EPSILON,
                     "not an upright euler");
        f32 fYaw = xEuler.y;
        if (fYaw < 0.0f)
            fYaw += TWO_PI;
        if (fYaw >= TWO_PI)
            fYaw -= TWO_PI;
        const f32 fSteps = fYaw / TWO_PI * static_cast<f32>(UPRIGHT_STEPS);
        // A yaw a rounding step below a full turn is a full turn: the same heading as 0.
        const u32 uSteps = fSteps >= 0.0f && fSteps < static_cast<f32>(UPRIGHT_STEPS) ? static_cast<u32>(fSteps) : 0u;
        const u32 uWord = (uSteps << 1) | (xQuat.y < 0.0f ? 1u : 0u);
        rxPacker.Pack(uWord & 0xFF, 8);
        rxPacker.Pack(uWord >> 8, 8);
        break;
    }
    case Tevra_FieldType_CompressedPosition:
    {
        const Tevra_Vector_3 xPosition = LoadVector(pMember);
        rxPacker.Pack(EncodeAxis(xPosition.x, POSITION_XZ_WHOLE_BITS, "position X out of range"), POSITION_XZ_BITS);
        rxPacker.Pack(EncodeAxis(xPosition.y, POSITION_Y_WHOLE_BITS, "position Y out of range"), POSITION_Y_BITS);
        rxPacker.Pack(EncodeAxis(xPosition.z, POSITION_XZ_WHOLE_BITS, "position Z out of range"), POSITION_XZ_BITS);
        break;
    }
    case Tevra_FieldType_CompressedFloat:
    {
        const u32 uBits = m_ucFieldDataSendSizeInBits;
        const u32 uSteps = MaxForBits(uBits);
        f32 fValue = LoadF32(pMember);
        TEVRA_ASSERT(fValue >= m_fMinValue && fValue <= m_fMaxValue, "float value out of range");
        if (!(fValue >= m_fMinValue))
            fValue = m_fMinValue; // NaN too
        if (fValue > m_fMaxValue)
            fValue = m_fMaxValue;
        // Multiplying before dividing, in double, keeps whole numbers whole (8 bits over 0..255 carry 0..255).
        const f64 fScaled = (static_cast<f64>(fValue) - m_fMinValue) * uSteps / (static_cast<f64>(m_fMaxValue) - m_fMinValue);
        u32 uStep = 0;
        if (TEVRA_VERIFY(fScaled >= 0.0 && fScaled <= uSteps, "float conversion to [0,1] failed"))
            uStep = static_cast<u32>(fScaled);
        // Only the minimum itself is sent as 0: a value above it never reads back as the minimum.
        if (uStep == 0 && fValue != m_fMinValue)
            uStep = 1;
        rxPacker.Pack(uStep, uBits);
        break;
    }
    case Tevra_FieldType_CompressedQuat:
        rxPacker.Pack(LoadQuat(pMember).Compress32(), 32);
        break;
    default:
    {
        const u32 uBytes = m_ucFieldDataSendSizeInBits / 8u;
        for (u32 u = 0; u < uBytes; ++u)
            rxPacker.Pack(pMember[u], 8);
        break;
    }
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_NetMsg_Field::ReadValue
//   Each value is read whole before it is stored, so a value cut short leaves the member as it was.
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_NetMsg_Field::ReadValue(Tevra_BitUnpacker& rxUnpacker, u8* pRecord) const
{
    u8* pMember = pRecord + m_ucOffset;
    switch (m_ucType)
    {
    case Tevra_FieldType_UprightQuat:
    {
        u32 uLow = 0;
        u32 uHigh = 0;
        if (!rxUnpacker.TryUnpack(8, uLow) || !rxUnpacker.TryUnpack(8, uHigh))
            return false;
        const u32 uWord = uLow | uHigh << 8;
        const f32 fYaw = static_cast<f32>(uWord >> 1) / static_cast<f32>(UPRIGHT_STEPS) * TWO_PI;
        Tevra_Quat xQuat = Tevra_Quat::FromEuler(0.0f, fYaw, 0.0f);
        // The yaw names q or -q; bit 0 says which one was sent.
        if ((xQuat.y < 0.0f) != ((uWord & 1u) != 0))
        {
            xQuat.y = -xQuat.y;
            xQuat.w = -xQuat.w;
        }
        StoreQuat(pMember, xQuat);
        return true;
    }
    case Tevra_FieldType_CompressedPosition:
    {
        u32 uX = 0;
        u32 uY = 0;
        u32 uZ = 0;
        if (!rxUnpacker.TryUnpack(POSITION_XZ_BITS, uX) || !rxUnpacker.TryUnpack(POSITION_Y_BITS, uY) ||
            !rxUnpacker.TryUnpack(POSITION_XZ_BITS, uZ))
            return false;
        StoreVector(pMember, {DecodeAxis(uX, POSITION_XZ_WHOLE_BITS), DecodeAxis(uY, POSITION_Y_WHOLE_BITS),
                              DecodeAxis(uZ, POSITION_XZ_WHOLE_BITS)});
        return true;
    }
    case Tevra_FieldType_CompressedFloat:
    {
        const u32 uBits = m_ucFieldDataSendSizeInBits;
        u32 uStep = 0;
        if (!rxUnpacker.TryUnpack(uBits, uStep))
            return false;
        const f64 fRange = static_cast<f64>(m_fMaxValue) - m_fMinValue;
        f32 fValue = static_cast<f32>(m_fMinValue + static_cast<f64>(uStep) * fRange / MaxForBits(uBits));
        // Rounding may step a hair outside the range; the value the sender meant lies inside it.
        if (fValue < m_fMinValue)
            fValue = m_fMinValue;
        if (fValue > m_fMaxValue)
            fValue = m_fMaxValue;
        StoreF32(pMember, fValue);
        return true;
    }
    case Tevra_FieldType_CompressedQuat:
    {
        u32 uPacked = 0;
        if (!rxUnpacker.TryUnpack(32, uPacked))
            return false;
        Tevra_Quat xQuat;
        xQuat.Decompress32(uPacked);
        StoreQuat(pMember, xQuat);
        return true;
    }
    default:
    {
        // Whole bytes while more than 8 bits remain, then the last 1 to 8 bits into the next byte; the member's
        // bytes beyond the send size keep what they held.
        u8 aucBytes[16];
        u32 uBytes = 0;
        for (u32 uLeft = m_ucFieldDataSendSizeInBits; uLeft > 0 && uBytes < sizeof(aucBytes); ++uBytes)
        {
            const u32 uTake = uLeft > 8 ? 8 : uLeft;
            u32 uValue = 0;
            if (!rxUnpacker.TryUnpack(uTake, uValue))
                return false;
            aucBytes[uBytes] = static_cast<u8>(uValue);
            uLeft -= uTake;
        }
        std::memcpy(pMember, aucBytes, uBytes);
        return true;
    }
    }
}
