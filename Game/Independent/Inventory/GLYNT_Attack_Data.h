#pragma once
// What a weapon did in one frame, as the attack message carries it: one 32-bit attack word, then as many records
// of one kind as the word's attacks made.
//
// Attack word (GLYNT_Attack_Data), bit 0 the least significant:
//   bits  0..5   weapon used (0..51)
//   bit   6      primary fire
//   bit   7      delay between shots (a burst, the knife, the detonator)
//   bits  8..11  rounds used (0..15)
//   bits 12..15  attacks made: the number of records that follow (0..15; a message carries at most 10)
//   bits 16..17  appended data type: 0 hit records, 1 launch records, 2 nothing, 3 GUID records
//   bits 18..27  ammo count: the firer's count of the weapon's ammunition before the frame's first attack
//   bits 28..31  0
// The ammo count is ten bits wide so that a mounted gun's 300 rounds arrive as 300.
//
// Hit record (GLYNT_Attack_Hit), 68 bytes in the plain message:
//   0   f32 x3  normal of the hit surface (unit)
//   12  f32 x3  hit position
//   24  u32     hit entity: 0 none or a piece, 999 nothing hit
//   28  f32     damage factor 0..1
//   32  s32     bone (0..33) for an entity with bones, else the hit's material type (0..15)
//   36  s32     attachment (0..3)
//   40  u8      has source position
//   41  u8      has entity position
//   42  u8 x2   0
//   44  f32 x3  source position (where the shot was fired from)
//   56  f32 x3  entity position (where the firer saw the hit entity)
//
// Launch record (GLYNT_Attack_Launch), 32 bytes:
//   0   f32 x3  start position
//   12  f32 x3  unit direction
//   24  f32     speed (below 64)
//   28  u32     target GUID (999 none)
//
// GUID record, 4 bytes: u32 GUID (the syringe's patient).
//
// The compressed forms (bit-packed, most significant bit first):
//   word: weapon 6, primary 1, delay 1, rounds 4, attacks 4, data type 2, ammo count 10 (28 bits)
//   hit: normal as a 16-bit direction; hit entity in the GUID form of message headers; relative flag 1; hit
//        position as a relative (3 x 11) or absolute (17 + 13 + 17) position; damage factor 8 (0 at or below 0,
//        255 at or above 1, else trunc(factor x 255); 255 reads 1.0, else value / 255); bones flag 1, then bone 6
//        and attachment 2, or material type 4; source flag 1 [+ position 47]; entity flag 1 [+ position 47].
//        The bone is six bits wide: a skeleton has 34 nodes, and nodes 32 and 33 must not arrive as 0 and 1.
//   launch: start position 47, direction 16, speed 8, target in the GUID form.
//   GUID: the GUID form.
//
// Everything read from a message is checked: a record that fails any check refuses the whole message.

#include "Game/Independent/Rules/GLYNT_Weapon_Types.h"
#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Vector_3.h"

class Tevra_BitPacker;
class Tevra_BitUnpacker;
class Tevra_RecordReader;
class Tevra_RecordWriter;

enum : u32
{
    GLYNT_ATTACKUPDATE_APPENDEDDATA_HITS = 0,
    GLYNT_ATTACKUPDATE_APPENDEDDATA_LAUNCH = 1,
    GLYNT_ATTACKUPDATE_APPENDEDDATA_NONE = 2,
    GLYNT_ATTACKUPDATE_APPENDEDDATA_GUID = 3,
    NUM_GLYNT_ATTACKUPDATE_APPENDEDDATA = 4,
};

class GLYNT_Attack_Data
{
public:
    static constexpr u32 uNUMBER_OF_BITS_TO_STORE_WEAPON_TYPE = 6;
    static constexpr u32 uNUMBER_OF_BITS_TO_STORE_ROUNDS_USED = 4;
    static constexpr u32 uNUMBER_OF_BITS_TO_STORE_ATTACKS_MADE = 4;
    static constexpr u32 uNUMBER_OF_BITS_TO_STORE_DATA_TYPE = 2;
    static constexpr u32 uNUMBER_OF_BITS_TO_STORE_AMMO_COUNT = 10;
    static constexpr u32 COMPRESSED_BITS = 28;

    GLYNT_Attack_Data() = default;
    explicit GLYNT_Attack_Data(u32 uWord) : m_uWord(uWord) {}

    u32 GetWord() const { return m_uWord; }

    // Each setter refuses a value its field cannot hold: it is reported and the field keeps its old value.
    void SetWeaponUsed(GLYNT_Weapon_Type eWeapon);
    GLYNT_Weapon_Type GetWeaponUsed() const { return static_cast<GLYNT_Weapon_Type>(m_uWord & 0x3Fu); }
    void SetPrimaryFire(bool bPrimary) { SetBits(6, 1, bPrimary ? 1 : 0); }
    bool IsPrimaryFire() const { return ((m_uWord >> 6) & 1u) != 0; }
    void SetDelayBetweenShots(bool bDelay) { SetBits(7, 1, bDelay ? 1 : 0); }
    bool IsDelayBetweenShots() const { return ((m_uWord >> 7) & 1u) != 0; }
    void SetRoundsUsed(u32 uRounds);
    u32 GetRoundsUsed() const { return (m_uWord >> 8) & 0xFu; }
    void SetAttacksMade(u32 uAttacks);
    u32 GetAttacksMade() const { return (m_uWord >> 12) & 0xFu; }
    void SetAppendedDataType(u32 eType);
    u32 GetAppendedDataType() const { return (m_uWord >> 16) & 0x3u; }
    void SetAmmoCount(u32 uCount);
    u32 GetAmmoCount() const { return (m_uWord >> 18) & 0x3FFu; }

    // A word as a message may carry it: the weapon below 52, bits 28..31 clear.
    bool IsValid() const;

    void Write(Tevra_RecordWriter& xWriter) const;
    void Read(Tevra_RecordReader& xReader);
    void WriteCompressed(Tevra_BitPacker& xPacker) const;
    bool ReadCompressed(Tevra_BitUnpacker& xUnpacker);

private:
    void SetBits(u32 uShift, u32 uBits, u32 uValue)
    {
        const u32 uMask = ((1u << uBits) - 1u) << uShift;
        m_uWord = (m_uWord & ~uMask) | ((uValue << uShift) & uMask);
    }

    u32 m_uWord = 0;
};

// Tells a hit record's writer and reader about the entities it names: the base of a relative hit position (an
// entity's current position, when it exists and may be used that way) and whether an entity has bones. The game
// installs one that asks the entity lists; tests install their own.
class GLYNT_Attack_Entities
{
public:
    virtual ~GLYNT_Attack_Entities() = default;
    virtual bool GetRelativeBase(Tevra_Guid uEntity, Tevra_Vector_3& rxPosition) const = 0;
    virtual bool HasBones(Tevra_Guid uEntity) const = 0;
    // Whether this machine is a dedicated server (it reads and writes relative positions against the record's
    // entity position instead of an entity it holds).
    virtual bool IsDedicatedServer() const = 0;

    // The installed one (the game's, by default).
    static const GLYNT_Attack_Entities& Get();
    static void Set(const GLYNT_Attack_Entities* pxEntities);
};

struct GLYNT_Attack_Hit
{
    static constexpr u32 PLAIN_SIZE = 68;
    static constexpr s32 NUM_BONES = 34;     // nodes of a skeleton
    static constexpr s32 NUM_ATTACHMENTS = 4;
    static constexpr u32 BONE_BITS = 6;
    static constexpr u32 ATTACHMENT_BITS = 2;

    Tevra_Vector_3 m_xNormal;
    Tevra_Vector_3 m_xPosition;
    Tevra_Guid m_uHitEntity = TEVRA_GUID_UNREGISTERED;
    f32 m_fDamageFactor = 1.0f;
    s32 m_iHitBoneID = 0; // or the material type
    s32 m_iHitAttachmentID = 0;
    bool m_bHasSourcePosition = false;
    bool m_bHasEntityPosition = false;
    Tevra_Vector_3 m_xSourcePosition;
    Tevra_Vector_3 m_xEntityPosition;

    bool HasSourcePosition() const { return m_bHasSourcePosition; }
    bool HasEntityPosition() const { return m_bHasEntityPosition; }

    // Every field a peer sends within its range: a unit normal, finite positions, factor 0..1, bone or material 0..33,
    // attachment 0..3.
    bool IsValid() const;

    void Write(Tevra_RecordWriter& xWriter) const;
    void Read(Tevra_RecordReader& xReader);
    // With bIncludePositions clear both position flags go as 0 (the server relaying a hit). The writer may store
    // the entity position it used as the base into the record (as the sender's view of the entity).
    void WriteCompressed(Tevra_BitPacker& xPacker, bool bIncludePositions);
    // Malformed when the bits run out or a field is out of range; unresolved when the hit position is relative to
    // an entity this machine cannot place (the hit is then dropped, the rest of the message stands).
    enum eReadResult
    {
        READ_OK,
        READ_UNRESOLVED,
        READ_MALFORMED,
    };
    eReadResult ReadCompressed(Tevra_BitUnpacker& xUnpacker);
};

struct GLYNT_Attack_Launch
{
    static constexpr u32 PLAIN_SIZE = 32;

    Tevra_Vector_3 m_xStart;
    Tevra_Vector_3 m_xDirection;
    f32 m_fSpeed = 0.0f;
    Tevra_Guid m_uTarget = TEVRA_GUID_UNREGISTERED;

    // A finite start, a unit direction, speed 0 up to (not including) 64.
    bool IsValid() const;

    void Write(Tevra_RecordWriter& xWriter) const;
    void Read(Tevra_RecordReader& xReader);
    void WriteCompressed(Tevra_BitPacker& xPacker) const;
    bool ReadCompressed(Tevra_BitUnpacker& xUnpacker);
};
