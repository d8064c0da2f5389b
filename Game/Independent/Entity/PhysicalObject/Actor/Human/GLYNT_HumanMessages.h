#pragma once
// The records a human's halves exchange: the human level of the update record, the create record, and the data of
// the human messages. Every reader reads the whole record and checks its values; a record that fails is refused
// whole by its caller (nothing of it is applied).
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
//   +12 s32 helmet type (0: take it from the skin)
//   +16 u32 death animation hash (0: alive)
//
// GLYNT_ShoveRecord, the data of GLYNT_MSG_HUMAN_HIT_REACTION (0x804B). Plain, 24 bytes:
//   +0 s32 hit location -1..33   +4 s32 severity (the shove type)   +8 u8 force flag, 3 bytes 0
//   +12 f32 direction x, y, z
// Compressed (while message compression is on), 26 bits in 4 bytes, most significant bit first:
//   6 hit location 0..33, 3 severity, 1 force flag, 16 the direction's compressed unit vector.
//
// GLYNT_SignalRecord, the data of GLYNT_MSG_HUMAN_SIGNAL (0x804E), 16 bytes:
//   +0 u32 dialogue ID   +4 u32 kind 0..6   +8 u8 option, 3 bytes 0   +12 u32 requester GUID
//
// The other human messages carry one word: 0x804C u32 death animation hash; 0x804F u32 expression 1..6;
// 0x808E (footstep, to the server) u8 game material type; 0x8058 (speech ended) u32 status, u32 partner GUID.

#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

class Tevra_Message;

constexpr s32 GLYNT_HUMAN_NUM_POSTURES = 3;
constexpr u32 GLYNT_HUMAN_DEAD_ACTION_STATE = 48;
constexpr s32 GLYNT_HUMAN_NUM_SKELETON_NODES = 34; // the ragdoll skeleton's nodes 0..33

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

struct GLYNT_ShoveRecord
{
    static constexpr u32 SIZE = 24;
    static constexpr u32 COMPRESSED_SIZE = 4;

    s32 m_iHitLocation = -1;
    s32 m_iSeverity = 1;
    bool m_bForce = false;
    Tevra_Vector_3 m_xDirection;

    void Write(Tevra_RecordWriter& rxWriter) const;
    void Read(Tevra_RecordReader& rxReader);
    // The packed form (a hit location of -1 travels as 0, as the six bits cannot carry it).
    void WriteCompressed(u8* pData) const;
    bool ReadCompressed(const u8* pData, u32 uSize);
    // Either form by the message's size; false (nothing read) for another size or a value out of range.
    bool ReadMessage(const Tevra_Message& rxMessage);
};

struct GLYNT_SignalRecord
{
    static constexpr u32 SIZE = 16;
    static constexpr u32 KIND_NONE = 7;

    u32 m_uDialogueID = 0;
    u32 m_uKind = KIND_NONE;
    u8 m_uOption = 0;
    Tevra_Guid m_uRequester = TEVRA_GUID_UNREGISTERED;

    void Write(Tevra_RecordWriter& rxWriter) const;
    // Fails the reader for a kind above 6.
    void Read(Tevra_RecordReader& rxReader);
};
