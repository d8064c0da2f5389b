#pragma once
// The messages a server human sends to its client halves (To the client entities, From the human):
//
//   GLYNT_MSG_HUMAN_HIT_REACTION (0x804B), guaranteed when its flag is set. Plain, 24 bytes:
//     +0  s32 hit location (skeleton node 0..33, -1 none)
//     +4  u32 severity 0..7
//     +8  u8  flag (0 or 1), then 3 zero bytes
//     +12 f32 direction x, y, z (a unit vector)
//   Compressed (while messages are compressed), 4 bytes, most significant bit first:
//     6 bits hit location (63 = none), 3 bits severity, 1 bit flag, 16 bits direction (the unit-direction form),
//     6 bits of zero padding.
//   GLYNT_MSG_HUMAN_DEATH_ANIMATION (0x804C), guaranteed, 4 bytes: u32 the death animation.
//   GLYNT_MSG_HUMAN_SIGNAL (0x804E), 16 bytes: u32 value, u32 kind, u8 flag (0 or 1), 3 zero bytes, u32 GUID.
//   GLYNT_MSG_HUMAN_REACTION_LEVEL (0x804F), 4 bytes: u32 reaction level 1..6.
//
// Readers take exactly these sizes and refuse a location, severity, flag, level or direction out of range.
//
// The records of a human's other messages and of its update and create data:
//
// GLYNT_HumanUpdateRecord, 52 bytes (the data of TEVRA_MSG_CLIENTUPDATE for humans, and the head of the NPC's and
// the player's records; the fields' wire forms are drawn in GLYNT_ClientUpdateMessage_Human.h):
//   +0  u32 physical-object word    +4  u32 actor bits
//   +8  f32 x, y, z                 +20 f32 yaw    +24 f32 pitch    +28 f32 health fraction 0..1
//   +32 u32 posture 0..2            +36 u32 aim flag 0..1           +40 u32 weapon type 0..48
//   +44 u32 action state 0..48      +48 u32 weapon-action code 0..7
//
// GLYNT_HumanCreateRecord, 20 bytes (the human part of a create message):
//   +0  u32 physical-object level: version 0
//   +4  u32 vehicle GUID (999 none)          actor level
//   +8  s32 skin index 0..124
//   +12 s32 create word: the helmet type (0: take it from the skin)
//   +16 u32 death animation hash (0: alive)
//
// The other human messages: 0x8057 shell shock, no data; 0x808E (footstep, to the server) u8 game material type;
// 0x8058 (speech ended) u32 status, u32 partner GUID.

#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

constexpr s32 GLYNT_HUMAN_NUM_POSTURES = 3;
constexpr u32 GLYNT_HUMAN_DEAD_ACTION_STATE = 48;
constexpr s32 GLYNT_HUMAN_NUM_SKELETON_NODES = 34; // the ragdoll skeleton's nodes 0..33

struct GLYNT_HumanHitReaction
{
    static constexpr u32 SIZE = 24;
    static constexpr u32 COMPRESSED_SIZE = 4;
    static constexpr u32 LOCATION_BITS = 6;
    static constexpr u32 SEVERITY_BITS = 3;
    static constexpr u32 NO_LOCATION_CODE = 63;
    static constexpr u32 MAX_SEVERITY = 7;

    s32 m_iHitLocation = -1;
    u32 m_uSeverity = 0;
    u8 m_uFlag = 0;
    Tevra_Vector_3 m_xDirection;

    void Write(Tevra_RecordWriter& rxWriter) const;
    bool Read(Tevra_RecordReader& rxReader);
    // The packed form into a 4-byte buffer; false when the buffer is smaller.
    bool WriteCompressed(u8* pBuffer, u32 uSize) const;
    bool ReadCompressed(const u8* pBuffer, u32 uSize);
    bool IsValid() const;
};

struct GLYNT_HumanSignal
{
    static constexpr u32 SIZE = 16;
    u32 m_uValue = 0;
    u32 m_uKind = 0;
    u8 m_uFlag = 0;
    Tevra_Guid m_uGuid = TEVRA_GUID_UNREGISTERED;

    void Write(Tevra_RecordWriter& rxWriter) const;
    bool Read(Tevra_RecordReader& rxReader);
};

struct GLYNT_HumanReactionLevel
{
    static constexpr u32 SIZE = 4;
    static constexpr u32 MAX_LEVEL = 6;
};

struct GLYNT_HumanUpdateRecord
{
    static constexpr u32 SIZE = 52;

    u32 m_uPhysicalObjectWord = 0;
    u32 m_uActorBits = 0;
    Tevra_Vector_3 m_xPosition;
    f32 m_fYaw = 0.0f;
    f32 m_fPitch = 0.0f;
    f32 m_fHealthFraction = 1.0f;
    u32 m_uPosture = 0;
    u32 m_uAimFlag = 0;
    u32 m_uWeaponType = 0;
    u32 m_uActionState = 0;
    u32 m_uWeaponAction = 0;

    void Write(Tevra_RecordWriter& rxWriter) const;
    // Fails the reader for a value out of its range or a number that is not finite.
    void Read(Tevra_RecordReader& rxReader);
};

struct GLYNT_HumanCreateRecord
{
    static constexpr u32 SIZE = 20;

    Tevra_Guid m_uVehicle = TEVRA_GUID_UNREGISTERED;
    s32 m_iSkin = 0;
    s32 m_iHelmetType = 0;
    u32 m_uDeathAnimation = 0;

    void Write(Tevra_RecordWriter& rxWriter) const;
    // Fails the reader for another version or a skin outside 0..124.
    void Read(Tevra_RecordReader& rxReader);
};
