/*
 * Turns human network records into bytes and back, field by field in a fixed order. Each Write
 * must mirror its Read exactly, since the stream carries no field names and a swapped pair would
 * still parse. The Read methods take in the whole record first and then fail the reader if a value
 * is out of range, so the members may already hold bad values and the caller must check the reader
 * before using them. The shove record also has a bit-packed form, and ReadMessage picks between
 * the two by size.
 */
#include "Game/Independent/Entity/Actor/Human/GLYNT_HumanMessages.h"

#include "Game/Independent/Animation/GLYNT_AnimationNames.h"
#include "Game/Independent/Network/GLYNT_Message_Compression.h"
#include "Independent/Core/Tevra_BitPacker.h"
#include "Independent/Network/Tevra_Message.h"

#include <cmath>
#include <cstring>

namespace
{
constexpr u32 MAX_WEAPON_TYPE = 48;
constexpr u32 MAX_WEAPON_ACTION = 7;
constexpr u32 HIT_LOCATION_BITS = 6;
constexpr u32 SEVERITY_BITS = 3;

// Infinity or NaN from the wire would spread through any later position or direction arithmetic,
// so vectors are tested component by component.
bool IsFinite(const Tevra_Vector_3& xVector)
{
    return std::isfinite(xVector.x) && std::isfinite(xVector.y) && std::isfinite(xVector.z);
}

void WriteVector(Tevra_RecordWriter& rxWriter, const Tevra_Vector_3& xVector)
{
    rxWriter.WriteF32(xVector.x);
    rxWriter.WriteF32(xVector.y);
    rxWriter.WriteF32(xVector.z);
}

Tevra_Vector_3 ReadVector(Tevra_RecordReader& rxReader)
{
    // Separate statements fix the order of the three reads; as function arguments they could be
    // evaluated in any order.
    Tevra_Vector_3 xVector;
    xVector.x = rxReader.ReadF32();
    xVector.y = rxReader.ReadF32();
    xVector.z = rxReader.ReadF32();
    return xVector;
}

// -1 is accepted besides the nodes 0 to 33, as it is the record's default location.
bool IsHitLocation(s32 iLocation)
{
    return iLocation >= -1 && iLocation < GLYNT_HUMAN_NUM_SKELETON_NODES;
}
} // namespace

void GLYNT_HumanUpdateRecord::Write(Tevra_RecordWriter& rxWriter) const
{
    // Eight single words and one three-float vector make 11 words, plus the last two, 13 words or
    // 52 bytes in all. No range is checked here, so a bad value shows up only when the receiver
    // refuses the record.
    rxWriter.WriteU32(m_uPhysicalObjectWord);
    rxWriter.WriteU32(m_uActorBits);
    WriteVector(rxWriter, m_xPosition);
    rxWriter.WriteF32(m_fYaw);
    rxWriter.WriteF32(m_fPitch);
    rxWriter.WriteF32(m_fHealthFraction);
    rxWriter.WriteU32(m_uPosture);
    rxWriter.WriteU32(m_uAimFlag);
    rxWriter.WriteU32(m_uWeaponType);
    rxWriter.WriteU32(m_uActionState);
    rxWriter.WriteU32(m_uWeaponAction);
}

void GLYNT_HumanUpdateRecord::Read(Tevra_RecordReader& rxReader)
{
    m_uPhysicalObjectWord = rxReader.ReadU32();
    m_uActorBits = rxReader.ReadU32();
    m_xPosition = ReadVector(rxReader);
    m_fYaw = rxReader.ReadF32();
    m_fPitch = rxReader.ReadF32();
    m_fHealthFraction = rxReader.ReadF32();
    m_uPosture = rxReader.ReadU32();
    m_uAimFlag = rxReader.ReadU32();
    m_uWeaponType = rxReader.ReadU32();
    m_uActionState = rxReader.ReadU32();
    m_uWeaponAction = rxReader.ReadU32();
    // The health test is written as a negated range so that NaN fails it as well. Action state 48
    // and weapon type 48 are still valid, whereas the posture must be below its count.
    if (!IsFinite(m_xPosition) || !std::isfinite(m_fYaw) || !std::isfinite(m_fPitch) ||
        !(m_fHealthFraction >= 0.0f && m_fHealthFraction <= 1.0f) ||
        m_uPosture >= static_cast<u32>(GLYNT_HUMAN_NUM_POSTURES) || m_uAimFlag > 1 || m_uWeaponType > MAX_WEAPON_TYPE ||
        m_uActionState > GLYNT_HUMAN_DEAD_ACTION_STATE || m_uWeaponAction > MAX_WEAPON_ACTION || m_uActorBits > 3)
        rxReader.Fail();
}

void GLYNT_HumanCreateRecord::Write(Tevra_RecordWriter& rxWriter) const
{
    // The version word, which Read requires to be 0.
    rxWriter.WriteU32(0);
    rxWriter.WriteU32(m_uVehicle);
    rxWriter.WriteS32(m_iSkin);
    rxWriter.WriteS32(m_iHelmetType);
    rxWriter.WriteU32(m_uDeathAnimation);
}

void GLYNT_HumanCreateRecord::Read(Tevra_RecordReader& rxReader)
{
    const u32 uVersion = rxReader.ReadU32();
    m_uVehicle = rxReader.ReadU32();
    m_iSkin = rxReader.ReadS32();
    m_iHelmetType = rxReader.ReadS32();
    m_uDeathAnimation = rxReader.ReadU32();
    // The vehicle GUID and the death animation hash are not checked here, so a caller has to cope
    // with values it cannot resolve.
    if (uVersion != 0 || m_iSkin < 0 || m_iSkin >= static_cast<s32>(NUM_GLYNT_HUMANSKIN) || m_iHelmetType < 0 ||
        m_iHelmetType >= static_cast<s32>(NUM_GLYNT_HELMET_ATTACHMENTS))
        rxReader.Fail();
}

void GLYNT_ShoveRecord::Write(Tevra_RecordWriter& rxWriter) const
{
    rxWriter.WriteS32(m_iHitLocation);
    rxWriter.WriteS32(m_iSeverity);
    rxWriter.WriteU8(m_bForce ? 1 : 0);
    // Three zero bytes fill up the flag's word, so that the direction starts at offset 12.
    rxWriter.WriteU8(0);
    rxWriter.WriteU8(0);
    rxWriter.WriteU8(0);
    WriteVector(rxWriter, m_xDirection);
}

void GLYNT_ShoveRecord::Read(Tevra_RecordReader& rxReader)
{
    m_iHitLocation = rxReader.ReadS32();
    m_iSeverity = rxReader.ReadS32();
    // Kept as a raw byte until the check below, because converting it to bool at once would hide
    // values above 1.
    const u8 uForce = rxReader.ReadU8();
    rxReader.ReadU8();
    rxReader.ReadU8();
    rxReader.ReadU8();
    m_xDirection = ReadVector(rxReader);
    m_bForce = uForce != 0;
    // Severity may be anything three bits can hold, which is wider than the named shove types, so
    // users of it must handle 0 and 7 too.
    if (!IsHitLocation(m_iHitLocation) || m_iSeverity < 0 || m_iSeverity > 7 || uForce > 1 || !IsFinite(m_xDirection))
        rxReader.Fail();
}

// The caller's buffer must have room for COMPRESSED_SIZE bytes. Location and severity must already
// be in range, since they are packed without a check.
void GLYNT_ShoveRecord::WriteCompressed(u8* pData) const
{
    Tevra_BitPacker xPacker(COMPRESSED_SIZE);
    u16 uDirection = 0;
    GLYNT_Message_Compression::CompressDirection(m_xDirection, uDirection);
    xPacker.Pack(static_cast<u32>(m_iHitLocation < 0 ? 0 : m_iHitLocation), HIT_LOCATION_BITS);
    xPacker.Pack(static_cast<u32>(m_iSeverity), SEVERITY_BITS);
    xPacker.Pack(m_bForce ? 1u : 0u, 1);
    xPacker.Pack(uDirection, GLYNT_Message_Compression::DIRECTION_BITS);
    const u8* pPacked = nullptr;
    u32 uLength = 0;
    // Cleared first so that all four bytes are defined even if the packer yields nothing or fewer
    // bytes. The 26 bits used leave 6 spare.
    std::memset(pData, 0, COMPRESSED_SIZE);
    if (xPacker.GetPackedData(&pPacked, &uLength))
        std::memcpy(pData, pPacked, uLength < COMPRESSED_SIZE ? uLength : COMPRESSED_SIZE);
}

bool GLYNT_ShoveRecord::ReadCompressed(const u8* pData, u32 uSize)
{
    if (uSize != COMPRESSED_SIZE)
        return false;
    Tevra_BitUnpacker xUnpacker(pData, uSize);
    u32 uLocation = 0, uSeverity = 0, uForce = 0, uDirection = 0;
    if (!xUnpacker.TryUnpack(HIT_LOCATION_BITS, uLocation) || !xUnpacker.TryUnpack(SEVERITY_BITS, uSeverity) ||
        !xUnpacker.TryUnpack(1, uForce) || !xUnpacker.TryUnpack(GLYNT_Message_Compression::DIRECTION_BITS, uDirection))
        return false;
    // Six bits reach 63 but the skeleton ends at node 33, so this is the one field that needs a
    // range check; the other fields accept every value their bits can hold.
    if (uLocation >= static_cast<u32>(GLYNT_HUMAN_NUM_SKELETON_NODES))
        return false;
    // Members are set only after every test has passed, so a refused message leaves the record as
    // it was.
    m_iHitLocation = static_cast<s32>(uLocation);
    m_iSeverity = static_cast<s32>(uSeverity);
    m_bForce = uForce != 0;
    GLYNT_Message_Compression::DecompressDirection(static_cast<u16>(uDirection), m_xDirection);
    return true;
}

bool GLYNT_ShoveRecord::ReadMessage(const Tevra_Message& rxMessage)
{
    const u8* pData = static_cast<const u8*>(rxMessage.GetConstData());
    // The two forms have different sizes, 4 and 24 bytes, so the size alone tells them apart and
    // no flag is needed.
    if (rxMessage.GetDataSize() == COMPRESSED_SIZE)
        return ReadCompressed(pData, COMPRESSED_SIZE);
    if (rxMessage.GetDataSize() != SIZE)
        return false;
    // Read assigns members before it checks them, so it works on a temporary, which is copied over
    // only on success.
    GLYNT_ShoveRecord xRecord;
    Tevra_RecordReader xReader(pData, SIZE);
    xRecord.Read(xReader);
    if (xReader.Failed())
        return false;
    *this = xRecord;
    return true;
}

void GLYNT_SignalRecord::Write(Tevra_RecordWriter& rxWriter) const
{
    rxWriter.WriteU32(m_uDialogueID);
    rxWriter.WriteU32(m_uKind);
    rxWriter.WriteU8(m_uOption);
    // Padding that keeps the requester on a four-byte boundary, at offset 12.
    rxWriter.WriteU8(0);
    rxWriter.WriteU8(0);
    rxWriter.WriteU8(0);
    rxWriter.WriteU32(m_uRequester);
}

void GLYNT_SignalRecord::Read(Tevra_RecordReader& rxReader)
{
    m_uDialogueID = rxReader.ReadU32();
    m_uKind = rxReader.ReadU32();
    m_uOption = rxReader.ReadU8();
    rxReader.ReadU8();
    rxReader.ReadU8();
    rxReader.ReadU8();
    m_uRequester = rxReader.ReadU32();
    // KIND_NONE is the default of a new record, so one sent without its kind being set is refused
    // here. The dialogue ID, option and requester pass unchecked.
    if (m_uKind >= KIND_NONE)
        rxReader.Fail();
}
