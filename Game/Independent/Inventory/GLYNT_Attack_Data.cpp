/*
 * Holds, checks and serialises what an attack sends: the packed attack word, the hits and the
 * launches. Each has a plain form, which keeps every float as it is, and a bit-packed form that
 * quantises them; in both, the reader must take the fields in the writer's order and widths. A
 * compressed hit may be stored as an offset from the entity it struck, so writer and reader look
 * that entity up through the GLYNT_Attack_Entities object that Get returns and Set replaces.
 */
#include "Game/Independent/Inventory/GLYNT_Attack_Data.h"

#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Entity/PhysicalObject/GLYNT_ClientEntity_PhysicalObject.h"
#include "Game/Independent/Entity/PhysicalObject/GLYNT_ServerEntity_PhysicalObject.h"
#include "Game/Independent/Network/GLYNT_Message_Compression.h"
#include "Independent/Core/Tevra_BitPacker.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Entity/Tevra_Entity_Client.h"
#include "Independent/Entity/Tevra_Entity_Server.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Network/Tevra_MessageHeader.h"
#include "Independent/Network/Tevra_Network.h"

#include <cmath>

namespace
{
using Compression = GLYNT_Message_Compression;

// Size of an absolute position: two horizontal words and one height word. UnpackPosition compares
// it with the bits left, so it has to change together with the packing it describes.
constexpr u32 POSITION_BITS = Compression::POSITION_XZ_BITS * 2 + Compression::POSITION_Y_BITS;
constexpr u32 RELATIVE_BITS = Compression::RELATIVE_POSITION_BITS * 3;
constexpr u32 FACTOR_BITS = 8;

bool IsFinite(const Tevra_Vector_3& xVector)
{
    return std::isfinite(xVector.x) && std::isfinite(xVector.y) && std::isfinite(xVector.z);
}

// Some runs of reads below test only their last result; they rely on the unpacker staying failed
// once a read has run short.
bool Take(Tevra_BitUnpacker& xUnpacker, u32 uBits, u32& ruValue)
{
    return xUnpacker.TryUnpack(uBits, ruValue);
}

void WriteVector(Tevra_RecordWriter& xWriter, const Tevra_Vector_3& xVector)
{
    xWriter.WriteF32(xVector.x);
    xWriter.WriteF32(xVector.y);
    xWriter.WriteF32(xVector.z);
}

Tevra_Vector_3 ReadVector(Tevra_RecordReader& xReader)
{
    // Three separate statements fix the order of the reads. As arguments of one constructor call
    // they could be evaluated in another order and swap the axes.
    Tevra_Vector_3 xVector;
    xVector.x = xReader.ReadF32();
    xVector.y = xReader.ReadF32();
    xVector.z = xReader.ReadF32();
    return xVector;
}

void PackPosition(Tevra_BitPacker& xPacker, const Tevra_Vector_3& xPosition)
{
    GLYNT_CompressedPosition xWords;
    Compression::CompressPosition(xPosition, xWords);
    Compression::PackPosition(xPacker, xWords);
}

bool UnpackPosition(Tevra_BitUnpacker& xUnpacker, Tevra_Vector_3& rxPosition)
{
    // The whole size is tested before the first bit is taken, because the unpack call below gives
    // no result that is looked at here.
    if (xUnpacker.Failed() || xUnpacker.GetNumBitsRemaining() < POSITION_BITS)
        return false;
    GLYNT_CompressedPosition xWords;
    Compression::UnpackPosition(xUnpacker, xWords);
    Compression::DecompressPosition(xWords, rxPosition);
    return true;
}

bool UnpackDirection(Tevra_BitUnpacker& xUnpacker, Tevra_Vector_3& rxDirection)
{
    u32 uWord;
    if (!Take(xUnpacker, Compression::DIRECTION_BITS, uWord))
        return false;
    Compression::DecompressDirection(static_cast<u16>(uWord), rxDirection);
    return true;
}

// Whether an offset fits the relative form (below 8 m on every axis).
bool FitsRelative(const Tevra_Vector_3& xOffset)
{
    // A NaN component fails its comparison, so such an offset is never sent in the relative form.
    const f32 fLimit = Compression::fMAX_VALUE_3_BITS;
    return std::fabs(xOffset.x) < fLimit && std::fabs(xOffset.y) < fLimit && std::fabs(xOffset.z) < fLimit;
}

// A unit vector as every writer makes one (a packed direction reads back within this).
bool IsUnit(const Tevra_Vector_3& xVector)
{
    // The tolerance is on the squared length: 0.98 to 1.02 there means a length between about 0.99
    // and 1.01.
    return IsFinite(xVector) && std::fabs(xVector.MagnitudeSquared() - 1.0f) < 0.02f;
}

bool IsEntityGuid(Tevra_Guid uGuid)
{
    // Both values stand for no entity, so the lookups below answer false for them without
    // searching.
    return uGuid != 0 && uGuid != TEVRA_GUID_UNREGISTERED;
}

// The game's view of the entities: the server halves on the host, the client halves elsewhere.
class GameEntities : public GLYNT_Attack_Entities
{
public:
    bool GetRelativeBase(Tevra_Guid uEntity, Tevra_Vector_3& rxPosition) const override
    {
        if (!IsEntityGuid(uEntity))
            return false;
        if (Tevra_Network::IsServer())
        {
            if (const GLYNT_ServerEntity_PhysicalObject* pxEntity = GLYNT_ServerEntity_PhysicalObject::FindEntity(uEntity))
            {
                pxEntity->GetPosition(rxPosition);
                return true;
            }
            return false;
        }
        if (GLYNT_ClientEntity_PhysicalObject* pxEntity = GLYNT_ClientEntity_PhysicalObject::FindEntity(uEntity))
        {
            rxPosition = pxEntity->GetPosition();
            return true;
        }
        return false;
    }
    bool HasBones(Tevra_Guid uEntity) const override
    {
        // Humans are the entities whose hits name a skeleton node; every other entity reports its material.
        if (!IsEntityGuid(uEntity))
            return false;
        const Tevra_Entity* pxEntity = nullptr;
        if (Tevra_Network::IsServer())
            pxEntity = Tevra_Entity_System::FindServerEntity(uEntity);
        else
            pxEntity = Tevra_Entity_System::FindClientEntity(uEntity);
        // An entity this machine cannot find counts as having no bones, so WriteCompressed sends a
        // material for it.
        if (!pxEntity)
            return false;
        const u16 uClassification = pxEntity->GetClassification();
        return uClassification == GLYNTEntityClass_NPC || uClassification == GLYNTEntityClass_Player;
    }
    bool IsDedicatedServer() const override { return Tevra_Network::IsDedicatedServer(); }
};

const GameEntities s_xGameEntities;
// Never null: it starts at the game's own view and Set puts that back when given null, so Get
// dereferences it without a test. An object passed to Set is not owned here and must outlive its
// use.
const GLYNT_Attack_Entities* s_pxEntities = &s_xGameEntities;
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// The attack word
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_Attack_Data::SetWeaponUsed(GLYNT_Weapon_Type eWeapon)
{
    // A value out of range is reported and leaves the word as it was; the other checked setters
    // below do the same. Without the test, a large value could not be told from a smaller one once
    // cut to its field.
    if (!TEVRA_VERIFY(eWeapon >= 0 && eWeapon < GLYNT_NUM_WEAPONS, "Weapon out of range"))
        return;
    SetBits(0, uNUMBER_OF_BITS_TO_STORE_WEAPON_TYPE, static_cast<u32>(eWeapon));
}

void GLYNT_Attack_Data::SetRoundsUsed(u32 uRounds)
{
    if (TEVRA_VERIFY(uRounds < (1u << uNUMBER_OF_BITS_TO_STORE_ROUNDS_USED), "Not enough bits to store rounds used"))
        SetBits(8, uNUMBER_OF_BITS_TO_STORE_ROUNDS_USED, uRounds);
}

void GLYNT_Attack_Data::SetAttacksMade(u32 uAttacks)
{
    if (TEVRA_VERIFY(uAttacks < (1u << uNUMBER_OF_BITS_TO_STORE_ATTACKS_MADE), "Not enough bits to store attacks made"))
        SetBits(12, uNUMBER_OF_BITS_TO_STORE_ATTACKS_MADE, uAttacks);
}

void GLYNT_Attack_Data::SetAppendedDataType(u32 eType)
{
    if (TEVRA_VERIFY(eType < NUM_GLYNT_ATTACKUPDATE_APPENDEDDATA, "Invalid appended data type"))
        SetBits(16, uNUMBER_OF_BITS_TO_STORE_DATA_TYPE, eType);
}

void GLYNT_Attack_Data::SetAmmoCount(u32 uCount)
{
    if (TEVRA_VERIFY(uCount < (1u << uNUMBER_OF_BITS_TO_STORE_AMMO_COUNT), "Not enough bits to store ammo count"))
        SetBits(18, uNUMBER_OF_BITS_TO_STORE_AMMO_COUNT, uCount);
}

bool GLYNT_Attack_Data::IsValid() const
{
    // Read accepts any 32-bit pattern, so this is the check to make after it. The weapon must be
    // one the game has, and bits 28 to 31, which belong to no field, must be zero.
    return GetWeaponUsed() < GLYNT_NUM_WEAPONS && (m_uWord >> 28) == 0;
}

void GLYNT_Attack_Data::Write(Tevra_RecordWriter& xWriter) const
{
    xWriter.WriteU32(m_uWord);
}

void GLYNT_Attack_Data::Read(Tevra_RecordReader& xReader)
{
    m_uWord = xReader.ReadU32();
}

void GLYNT_Attack_Data::WriteCompressed(Tevra_BitPacker& xPacker) const
{
    // Fields go out one at a time from the low end of the word. Bits 28 to 31 are not sent, so a
    // word rebuilt by ReadCompressed has zeros there.
    xPacker.Pack(static_cast<u32>(GetWeaponUsed()), uNUMBER_OF_BITS_TO_STORE_WEAPON_TYPE);
    xPacker.Pack(IsPrimaryFire() ? 1 : 0, 1);
    xPacker.Pack(IsDelayBetweenShots() ? 1 : 0, 1);
    xPacker.Pack(GetRoundsUsed(), uNUMBER_OF_BITS_TO_STORE_ROUNDS_USED);
    xPacker.Pack(GetAttacksMade(), uNUMBER_OF_BITS_TO_STORE_ATTACKS_MADE);
    xPacker.Pack(GetAppendedDataType(), uNUMBER_OF_BITS_TO_STORE_DATA_TYPE);
    xPacker.Pack(GetAmmoCount(), uNUMBER_OF_BITS_TO_STORE_AMMO_COUNT);
}

bool GLYNT_Attack_Data::ReadCompressed(Tevra_BitUnpacker& xUnpacker)
{
    u32 uWeapon, uPrimary, uDelay, uRounds, uAttacks, uType, uAmmo;
    Take(xUnpacker, uNUMBER_OF_BITS_TO_STORE_WEAPON_TYPE, uWeapon);
    Take(xUnpacker, 1, uPrimary);
    Take(xUnpacker, 1, uDelay);
    Take(xUnpacker, uNUMBER_OF_BITS_TO_STORE_ROUNDS_USED, uRounds);
    Take(xUnpacker, uNUMBER_OF_BITS_TO_STORE_ATTACKS_MADE, uAttacks);
    Take(xUnpacker, uNUMBER_OF_BITS_TO_STORE_DATA_TYPE, uType);
    // Answers for the whole run of reads above. On failure m_uWord has not been touched.
    if (!Take(xUnpacker, uNUMBER_OF_BITS_TO_STORE_AMMO_COUNT, uAmmo))
        return false;
    // Puts each field back at the bit where its setter keeps it. Weapon 5 with primary fire, no
    // delay, 1 round, 1 attack, data type 0 and 30 rounds of ammo gives 5 + 64 + 256 + 4096 +
    // 7864320 = 0x00781145.
    m_uWord = uWeapon | (uPrimary << 6) | (uDelay << 7) | (uRounds << 8) | (uAttacks << 12) | (uType << 16) |
              (uAmmo << 18);
    // The word has already been replaced here, so after a false the old value is gone and the
    // record must be dropped.
    return IsValid();
}

// ---------------------------------------------------------------------------------------------------------------
// The entities hits name
// ---------------------------------------------------------------------------------------------------------------
const GLYNT_Attack_Entities& GLYNT_Attack_Entities::Get()
{
    return *s_pxEntities;
}

void GLYNT_Attack_Entities::Set(const GLYNT_Attack_Entities* pxEntities)
{
    s_pxEntities = pxEntities ? pxEntities : &s_xGameEntities;
}

// ---------------------------------------------------------------------------------------------------------------
// Hit records
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_Attack_Hit::IsValid() const
{
    // All three positions must be finite, even one whose flag says it is absent. A NaN damage
    // factor fails its comparisons. The bone field also holds the material of an entity without
    // bones, so its limit applies to both uses.
    return IsUnit(m_xNormal) && IsFinite(m_xPosition) && IsFinite(m_xSourcePosition) &&
           IsFinite(m_xEntityPosition) && m_fDamageFactor >= 0.0f && m_fDamageFactor <= 1.0f &&
           m_iHitBoneID >= 0 && m_iHitBoneID < NUM_BONES && m_iHitAttachmentID >= 0 &&
           m_iHitAttachmentID < NUM_ATTACHMENTS;
}

void GLYNT_Attack_Hit::Write(Tevra_RecordWriter& xWriter) const
{
    // The record is 68 bytes whatever the flags say: an absent position is still written. The two
    // zero bytes after the flags bring the last two vectors to offset 44, a multiple of four.
    WriteVector(xWriter, m_xNormal);
    WriteVector(xWriter, m_xPosition);
    xWriter.WriteU32(m_uHitEntity);
    xWriter.WriteF32(m_fDamageFactor);
    xWriter.WriteS32(m_iHitBoneID);
    xWriter.WriteS32(m_iHitAttachmentID);
    xWriter.WriteU8(m_bHasSourcePosition ? 1 : 0);
    xWriter.WriteU8(m_bHasEntityPosition ? 1 : 0);
    xWriter.WriteZeros(2);
    WriteVector(xWriter, m_xSourcePosition);
    WriteVector(xWriter, m_xEntityPosition);
}

void GLYNT_Attack_Hit::Read(Tevra_RecordReader& xReader)
{
    m_xNormal = ReadVector(xReader);
    m_xPosition = ReadVector(xReader);
    m_uHitEntity = xReader.ReadU32();
    m_fDamageFactor = xReader.ReadF32();
    m_iHitBoneID = xReader.ReadS32();
    m_iHitAttachmentID = xReader.ReadS32();
    const u8 uSource = xReader.ReadU8();
    const u8 uEntity = xReader.ReadU8();
    xReader.ReadU16();
    m_bHasSourcePosition = uSource != 0;
    m_bHasEntityPosition = uEntity != 0;
    m_xSourcePosition = ReadVector(xReader);
    m_xEntityPosition = ReadVector(xReader);
    // Write stores only 0 or 1 in the flags, so another value means the bytes did not come from
    // it. The reader is failed rather than the value being taken as true.
    if (uSource > 1 || uEntity > 1)
        xReader.Fail();
}

// Set bIncludePositions when the reader may be a dedicated server: a relative hit that arrives
// there without its entity position comes back as READ_UNRESOLVED. With it false, both optional
// positions are left out and their flag bits are sent as 0.
void GLYNT_Attack_Hit::WriteCompressed(Tevra_BitPacker& xPacker, bool bIncludePositions)
{
    const GLYNT_Attack_Entities& rxEntities = GLYNT_Attack_Entities::Get();
    u16 uNormal;
    Compression::CompressDirection(m_xNormal, uNormal);
    xPacker.Pack(uNormal, Compression::DIRECTION_BITS);
    Tevra_MessageHeader::WriteGuid(xPacker, m_uHitEntity);

    // A dedicated server holds the firer's view of the entity in the record; elsewhere the entity's own position
    // is the base, and the reader adds its own view of the same entity.
    Tevra_Vector_3 xBase;
    bool bRelative;
    if (rxEntities.IsDedicatedServer())
    {
        // Without a stored entity position there is no base, and the hit goes out as an absolute
        // position.
        bRelative = m_bHasEntityPosition;
        xBase = m_xEntityPosition;
    }
    else
    {
        bRelative = rxEntities.GetRelativeBase(m_uHitEntity, xBase);
        if (bRelative && bIncludePositions)
        {
            // Keeps the very base the offset is taken from, so that it travels further down in
            // this record and a dedicated server can undo the offset exactly from the same view.
            // This changes the caller's record, which is why the method is not const.
            m_xEntityPosition = xBase;
            m_bHasEntityPosition = true;
        }
    }
    // A hit farther than the relative form reaches from its base goes as an absolute position.
    if (bRelative && !FitsRelative(m_xPosition - xBase))
        bRelative = false;
    // Packed only after the range test, since this bit tells the reader which form follows. A hit
    // 2 m from its entity on each axis goes as an offset; one 9 m away on a single axis goes as a
    // full position.
    xPacker.Pack(bRelative ? 1 : 0, 1);
    if (bRelative)
    {
        GLYNT_CompressedRelativePosition xOffset;
        Compression::CompressRelativePosition(m_xPosition - xBase, xOffset);
        Compression::PackRelativePosition(xPacker, xOffset);
    }
    else
    {
        PackPosition(xPacker, m_xPosition);
    }

    u32 uFactor;
    // The negated test sends NaN to 0 along with zero and negative factors. Fractions are cut, not
    // rounded: 0.5 becomes 127 and reads back as about 0.498, while 255 is reached only by a
    // factor of 1 or more.
    if (!(m_fDamageFactor > 0.0f))
        uFactor = 0;
    else if (m_fDamageFactor >= 1.0f)
        uFactor = 255;
    else
        uFactor = static_cast<u32>(m_fDamageFactor * 255.0f);
    xPacker.Pack(uFactor, FACTOR_BITS);

    const bool bBones = rxEntities.HasBones(m_uHitEntity);
    // The sender's view of the entity is sent as a bit, so the reader knows which fields follow
    // without looking the entity up. The two machines need not agree on whether it exists.
    xPacker.Pack(bBones ? 1 : 0, 1);
    if (bBones)
    {
        // An ID that does not fit is reported and sent as 0. The field is still written at full
        // width, or every later field would be read from the wrong bit.
        const bool bBoneFits = TEVRA_VERIFY(m_iHitBoneID >= 0 && m_iHitBoneID < NUM_BONES,
                                            "Bone ID too high for message compression");
        const bool bAttachmentFits = TEVRA_VERIFY(m_iHitAttachmentID >= 0 && m_iHitAttachmentID < NUM_ATTACHMENTS,
                                                  "Attachment ID too high for message compression");
        xPacker.Pack(bBoneFits ? static_cast<u32>(m_iHitBoneID) : 0u, BONE_BITS);
        xPacker.Pack(bAttachmentFits ? static_cast<u32>(m_iHitAttachmentID) : 0u, ATTACHMENT_BITS);
    }
    else
    {
        // A bone of an entity this machine does not see as a human travels as material 0.
        u8 uMaterial = 0;
        if (m_iHitBoneID >= 0 && m_iHitBoneID < Compression::GLYNT_NUM_MATERIAL_TYPES)
            Compression::CompressMaterialType(m_iHitBoneID, uMaterial);
        xPacker.Pack(uMaterial, Compression::MATERIAL_TYPE_BITS);
    }

    const bool bSource = bIncludePositions && m_bHasSourcePosition;
    xPacker.Pack(bSource ? 1 : 0, 1);
    if (bSource)
        PackPosition(xPacker, m_xSourcePosition);
    // The flag may have been set further up in this call, so this test cannot move ahead of the
    // packing of the hit position.
    const bool bEntity = bIncludePositions && m_bHasEntityPosition;
    xPacker.Pack(bEntity ? 1 : 0, 1);
    if (bEntity)
        PackPosition(xPacker, m_xEntityPosition);
}

// READ_MALFORMED means the bits ran out or held a value out of range, and the position in the
// message can no longer be relied on. READ_UNRESOLVED is returned only after the last field of the
// hit has been taken, so a caller can drop this hit and go on with what follows it.
GLYNT_Attack_Hit::eReadResult GLYNT_Attack_Hit::ReadCompressed(Tevra_BitUnpacker& xUnpacker)
{
    *this = GLYNT_Attack_Hit();
    // The record was reset first, so a field this message does not carry has the value of a new
    // record, not one left from an earlier read.
    if (!UnpackDirection(xUnpacker, m_xNormal))
        return READ_MALFORMED;
    if (!Tevra_MessageHeader::ReadGuid(xUnpacker, m_uHitEntity))
        return READ_MALFORMED;
    u32 uRelative;
    if (!Take(xUnpacker, 1, uRelative))
        return READ_MALFORMED;
    // Held until the end, because the entity position it may have to be added to comes later in
    // the record.
    Tevra_Vector_3 xOffset;
    if (uRelative)
    {
        if (xUnpacker.GetNumBitsRemaining() < RELATIVE_BITS)
            return READ_MALFORMED;
        GLYNT_CompressedRelativePosition xWords;
        Compression::UnpackRelativePosition(xUnpacker, xWords);
        Compression::DecompressRelativePosition(xWords, xOffset);
    }
    else if (!UnpackPosition(xUnpacker, m_xPosition))
    {
        return READ_MALFORMED;
    }

    u32 uFactor;
    if (!Take(xUnpacker, FACTOR_BITS, uFactor))
        return READ_MALFORMED;
    m_fDamageFactor = uFactor == 255 ? 1.0f : static_cast<f32>(uFactor) / 255.0f;

    u32 uBones;
    if (!Take(xUnpacker, 1, uBones))
        return READ_MALFORMED;
    if (uBones)
    {
        u32 uBone, uAttachment;
        Take(xUnpacker, BONE_BITS, uBone);
        // The attachment read also answers for the bone read before it. The bone is then compared
        // with NUM_BONES, since its bits could hold a number beyond the last bone.
        if (!Take(xUnpacker, ATTACHMENT_BITS, uAttachment) || uBone >= static_cast<u32>(NUM_BONES))
            return READ_MALFORMED;
        m_iHitBoneID = static_cast<s32>(uBone);
        m_iHitAttachmentID = static_cast<s32>(uAttachment);
    }
    else
    {
        u32 uMaterial;
        if (!Take(xUnpacker, Compression::MATERIAL_TYPE_BITS, uMaterial))
            return READ_MALFORMED;
        // The material lands in the field that otherwise holds a bone, and the bit that told them
        // apart is not kept. Code using the record has to know the entity's kind to read the
        // number correctly.
        Compression::DecompressMaterialType(static_cast<u8>(uMaterial), m_iHitBoneID);
    }

    u32 uFlag;
    if (!Take(xUnpacker, 1, uFlag))
        return READ_MALFORMED;
    m_bHasSourcePosition = uFlag != 0;
    if (m_bHasSourcePosition && !UnpackPosition(xUnpacker, m_xSourcePosition))
        return READ_MALFORMED;
    if (!Take(xUnpacker, 1, uFlag))
        return READ_MALFORMED;
    m_bHasEntityPosition = uFlag != 0;
    if (m_bHasEntityPosition && !UnpackPosition(xUnpacker, m_xEntityPosition))
        return READ_MALFORMED;
    // An absolute position needs no entity, so this hit is complete even when this machine does
    // not know the entity it names.
    if (!uRelative)
        return READ_OK;

    // The offset is from the entity: a dedicated server adds the firer's view of it carried in the record,
    // anyone else its own view. Without either the hit cannot be placed and is dropped.
    const GLYNT_Attack_Entities& rxEntities = GLYNT_Attack_Entities::Get();
    Tevra_Vector_3 xBase;
    if (rxEntities.IsDedicatedServer())
    {
        if (!m_bHasEntityPosition)
            return READ_UNRESOLVED;
        xBase = m_xEntityPosition;
    }
    else if (!rxEntities.GetRelativeBase(m_uHitEntity, xBase))
    {
        return READ_UNRESOLVED;
    }
    // The hit follows the reader's view of the entity. If the sender saw it at x = 10 and the hit
    // at 10.3, a client that sees it at 12 places the hit at about 12.3, on the same spot of the
    // body.
    m_xPosition = xBase + xOffset;
    return READ_OK;
}



// ---------------------------------------------------------------------------------------------------------------
// Launch records
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_Attack_Launch::IsValid() const
{
    // The speed must lie below the limit of its compressed form, and a NaN speed fails the
    // comparisons. The target is not looked at, so a launch without one can pass.
    return IsFinite(m_xStart) && IsUnit(m_xDirection) && m_fSpeed >= 0.0f &&
           m_fSpeed < Compression::fMAX_VALUE_8_BITS;
}

void GLYNT_Attack_Launch::Write(Tevra_RecordWriter& xWriter) const
{
    // The plain form is 32 bytes: two vectors, the speed and the target.
    WriteVector(xWriter, m_xStart);
    WriteVector(xWriter, m_xDirection);
    xWriter.WriteF32(m_fSpeed);
    xWriter.WriteU32(m_uTarget);
}

void GLYNT_Attack_Launch::Read(Tevra_RecordReader& xReader)
{
    m_xStart = ReadVector(xReader);
    m_xDirection = ReadVector(xReader);
    m_fSpeed = xReader.ReadF32();
    m_uTarget = xReader.ReadU32();
}

void GLYNT_Attack_Launch::WriteCompressed(Tevra_BitPacker& xPacker) const
{
    // The start is always absolute, unlike a hit's position, so a launch can be read without
    // finding any entity. Start, direction and speed all pass through compression, so the reader's
    // values may differ slightly from these.
    PackPosition(xPacker, m_xStart);
    u16 uDirection;
    Compression::CompressDirection(m_xDirection, uDirection);
    xPacker.Pack(uDirection, Compression::DIRECTION_BITS);
    u8 uSpeed;
    Compression::CompressSpeed(m_fSpeed, uSpeed);
    xPacker.Pack(uSpeed, Compression::SPEED_BITS);
    Tevra_MessageHeader::WriteGuid(xPacker, m_uTarget);
}

bool GLYNT_Attack_Launch::ReadCompressed(Tevra_BitUnpacker& xUnpacker)
{
    // Fields are written straight into the record as they are read. After a false, some may be new
    // and others old, so the record must not be used.
    if (!UnpackPosition(xUnpacker, m_xStart) || !UnpackDirection(xUnpacker, m_xDirection))
        return false;
    u32 uSpeed;
    if (!Take(xUnpacker, Compression::SPEED_BITS, uSpeed))
        return false;
    Compression::DecompressSpeed(static_cast<u8>(uSpeed), m_fSpeed);
    return Tevra_MessageHeader::ReadGuid(xUnpacker, m_uTarget);
}
