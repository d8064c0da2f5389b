/*
 * Turns human hit reactions and signals into message bytes and back. A hit reaction has a plain
 * form and a bit-packed one, and both readers end in the same IsValid check, while a signal has a
 * plain form alone. Writer and reader must keep the same field order and padding, because the
 * bytes carry no field names. A reader may fill the object before it refuses it, so after false
 * the caller must discard the contents.
 */
#include "Game/Independent/Entity/PhysicalObject/Actor/Human/GLYNT_HumanMessages.h"

#include "Game/Independent/Damage/GLYNT_DamageRecord.h"
#include "Game/Independent/Network/GLYNT_Message_Compression.h"
#include "Independent/Core/Tevra_BitPacker.h"

#include <cmath>

namespace
{
bool IsUnitDirection(const Tevra_Vector_3& xDirection)
{
    // Compares the squared length, which avoids a square root: (0.6, 0.8, 0) gives 1 and passes, a
    // zero vector gives 0 and fails, and NaN or infinity fails the finite test.
    const f32 fLength = xDirection.MagnitudeSquared();
    return std::isfinite(fLength) && std::fabs(fLength - 1.0f) < 0.01f;
}
} // namespace

bool GLYNT_HumanHitReaction::IsValid() const
{
    return m_iHitLocation >= GLYNT_HIT_LOCATION_NONE && m_iHitLocation < GLYNT_NUM_HIT_LOCATIONS &&
           m_uSeverity <= MAX_SEVERITY && m_uFlag <= 1 && IsUnitDirection(m_xDirection);
}

void GLYNT_HumanHitReaction::Write(Tevra_RecordWriter& rxWriter) const
{
    rxWriter.WriteS32(m_iHitLocation);
    rxWriter.WriteU32(m_uSeverity);
    rxWriter.WriteU8(m_uFlag);
    // Padding that brings the direction to offset 12, for 24 bytes in all.
    rxWriter.WriteZeros(3);
    rxWriter.WriteF32(m_xDirection.x);
    rxWriter.WriteF32(m_xDirection.y);
    rxWriter.WriteF32(m_xDirection.z);
}

bool GLYNT_HumanHitReaction::Read(Tevra_RecordReader& rxReader)
{
    m_iHitLocation = rxReader.ReadS32();
    m_uSeverity = rxReader.ReadU32();
    m_uFlag = rxReader.ReadU8();
    rxReader.Skip(3);
    m_xDirection.x = rxReader.ReadF32();
    m_xDirection.y = rxReader.ReadF32();
    m_xDirection.z = rxReader.ReadF32();
    return !rxReader.Failed() && IsValid();
}

bool GLYNT_HumanHitReaction::WriteCompressed(u8* pBuffer, u32 uSize) const
{
    if (!pBuffer || uSize < COMPRESSED_SIZE)
        return false;
    Tevra_BitPacker xPacker(COMPRESSED_SIZE);
    const bool bLocation = m_iHitLocation >= 0 && m_iHitLocation < GLYNT_NUM_HIT_LOCATIONS;
    // A location outside the table travels as NO_LOCATION_CODE, because the unsigned field cannot
    // hold a negative value.
    xPacker.Pack(bLocation ? static_cast<u32>(m_iHitLocation) : NO_LOCATION_CODE, LOCATION_BITS);
    // Clamped to the highest severity that IsValid accepts on the other side.
    xPacker.Pack(m_uSeverity > MAX_SEVERITY ? MAX_SEVERITY : m_uSeverity, SEVERITY_BITS);
    xPacker.Pack(m_uFlag ? 1u : 0u, 1);
    u16 uDirection = 0;
    GLYNT_Message_Compression::CompressDirection(m_xDirection, uDirection);
    xPacker.Pack(uDirection, GLYNT_Message_Compression::DIRECTION_BITS);
    // Fills up to 32 bits, so that the packed size comes out as COMPRESSED_SIZE.
    xPacker.Pack(0, 32 - LOCATION_BITS - SEVERITY_BITS - 1 - GLYNT_Message_Compression::DIRECTION_BITS);
    const u8* pPacked = nullptr;
    u32 uPacked = 0;
    if (!xPacker.GetPackedData(&pPacked, &uPacked) || uPacked != COMPRESSED_SIZE)
        return false;
    for (u32 u = 0; u < COMPRESSED_SIZE; ++u)
        pBuffer[u] = pPacked[u];
    return true;
}

bool GLYNT_HumanHitReaction::ReadCompressed(const u8* pBuffer, u32 uSize)
{
    if (!pBuffer || uSize != COMPRESSED_SIZE)
        return false;
    Tevra_BitUnpacker xUnpacker(pBuffer, uSize);
    u32 uLocation = 0, uSeverity = 0, uFlag = 0, uDirection = 0;
    if (!xUnpacker.TryUnpack(LOCATION_BITS, uLocation) || !xUnpacker.TryUnpack(SEVERITY_BITS, uSeverity) ||
        !xUnpacker.TryUnpack(1, uFlag) || !xUnpacker.TryUnpack(GLYNT_Message_Compression::DIRECTION_BITS, uDirection))
        return false;
    // Other codes past the last location name nothing and are refused before any field changes.
    if (uLocation != NO_LOCATION_CODE && uLocation >= static_cast<u32>(GLYNT_NUM_HIT_LOCATIONS))
        return false;
    m_iHitLocation = uLocation == NO_LOCATION_CODE ? GLYNT_HIT_LOCATION_NONE : static_cast<s32>(uLocation);
    m_uSeverity = uSeverity;
    m_uFlag = static_cast<u8>(uFlag);
    GLYNT_Message_Compression::DecompressDirection(static_cast<u16>(uDirection), m_xDirection);
    // Still needed after unpacking: the severity and the decoded direction have not been checked
    // yet.
    return IsValid();
}

void GLYNT_HumanSignal::Write(Tevra_RecordWriter& rxWriter) const
{
    rxWriter.WriteU32(m_uValue);
    rxWriter.WriteU32(m_uKind);
    rxWriter.WriteU8(m_uFlag);
    rxWriter.WriteZeros(3);
    rxWriter.WriteU32(m_uGuid);
}

bool GLYNT_HumanSignal::Read(Tevra_RecordReader& rxReader)
{
    m_uValue = rxReader.ReadU32();
    m_uKind = rxReader.ReadU32();
    m_uFlag = rxReader.ReadU8();
    rxReader.Skip(3);
    m_uGuid = rxReader.ReadU32();
    // The flag is the one value checked here; judging the value, kind and GUID is left to the
    // caller.
    return !rxReader.Failed() && m_uFlag <= 1;
}
