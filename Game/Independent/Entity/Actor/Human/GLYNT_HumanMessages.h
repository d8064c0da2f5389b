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
// Human action states: the animation state the server sets and every client plays. They travel in 6 bits of the
// human update, so the values are fixed; 48 is final.
enum : u32
{
    GLYNT_HUMAN_ACTION_ON_FOOT = 0,
    GLYNT_HUMAN_ACTION_HELICOPTER = 1,      // helicopter seat kinds 0 and 2
    GLYNT_HUMAN_ACTION_TURRET_0 = 2,        // gun turret kind 0
    GLYNT_HUMAN_ACTION_TURRET_2 = 3,        // gun turret kind 2
    GLYNT_HUMAN_ACTION_VEHICLE = 4,         // any other vehicle
    GLYNT_HUMAN_ACTION_FALL_LEFT = 5,       // deaths 5..8: falls in four directions
    GLYNT_HUMAN_ACTION_FALL_RIGHT = 6,
    GLYNT_HUMAN_ACTION_FALL_FORWARD = 7,
    GLYNT_HUMAN_ACTION_FALL_BACKWARD = 8,
    GLYNT_HUMAN_ACTION_DEATH_NO_ROOM = 9,
    GLYNT_HUMAN_ACTION_DEATH_HELICOPTER = 10, // deaths from states 1, 3 and 40
    GLYNT_HUMAN_ACTION_DEATH_TURRET_2 = 11,
    GLYNT_HUMAN_ACTION_DEATH_SWIMMING = 12,
    GLYNT_HUMAN_ACTION_HIT_REGION_0 = 13,   // hit reactions 13..22 by body region and side
    GLYNT_HUMAN_ACTION_HIT_REGION_1 = 14,
    GLYNT_HUMAN_ACTION_HIT_REGION_2 = 15,
    GLYNT_HUMAN_ACTION_HIT_REGION_3 = 16,
    GLYNT_HUMAN_ACTION_HIT_REGION_4_FRONT = 17,
    GLYNT_HUMAN_ACTION_HIT_REGION_4_BEHIND = 18,
    GLYNT_HUMAN_ACTION_HIT_REGION_5_FRONT = 19,
    GLYNT_HUMAN_ACTION_HIT_REGION_5_BEHIND = 20,
    GLYNT_HUMAN_ACTION_HIT_REGION_6 = 21,
    GLYNT_HUMAN_ACTION_HIT_REGION_7 = 22,
    GLYNT_HUMAN_ACTION_SHELL_SHOCK = 23,
    GLYNT_HUMAN_ACTION_WEAPON_JAM = 24,
    GLYNT_HUMAN_ACTION_BLAST_FRONT = 25,
    GLYNT_HUMAN_ACTION_BLAST_BEHIND = 26,
    GLYNT_HUMAN_ACTION_STARTLED = 27,
    GLYNT_HUMAN_ACTION_FIDGET = 28,         // idle variation
    GLYNT_HUMAN_ACTION_GESTURE_A = 29,      // 29, 30: timed gestures
    GLYNT_HUMAN_ACTION_GESTURE_B = 30,
    GLYNT_HUMAN_ACTION_HOLD_0_START = 31,   // 31..33: start and hold one of three poses the AI asks for
    GLYNT_HUMAN_ACTION_HOLD_1_START = 32,
    GLYNT_HUMAN_ACTION_HOLD_2_START = 33,
    GLYNT_HUMAN_ACTION_HOLD_0_LEAVE = 34,   // 34..36: leave them
    GLYNT_HUMAN_ACTION_HOLD_1_LEAVE = 35,
    GLYNT_HUMAN_ACTION_HOLD_2_LEAVE = 36,
    GLYNT_HUMAN_ACTION_LEAN = 37,
    GLYNT_HUMAN_ACTION_OFF_THE_GROUND = 38,
    GLYNT_HUMAN_ACTION_USING_ITEM = 39,
    GLYNT_HUMAN_ACTION_SWIMMING = 40,
    GLYNT_HUMAN_ACTION_TURRET_1 = 41,       // gun turret kind 1
    GLYNT_HUMAN_ACTION_WEAPON_ACTION_8 = 42,
    GLYNT_HUMAN_ACTION_WEAPON_ACTION_9 = 43,
    GLYNT_HUMAN_ACTION_ONE_SHOT_0 = 44,     // 44..47: one-shots after which the client returns to 0 itself
    GLYNT_HUMAN_ACTION_ONE_SHOT_1 = 45,
    GLYNT_HUMAN_ACTION_ONE_SHOT_2 = 46,
    GLYNT_HUMAN_ACTION_ONE_SHOT_3 = 47,
    GLYNT_HUMAN_ACTION_DEAD = 48,
};
constexpr u32 GLYNT_HUMAN_DEAD_ACTION_STATE = GLYNT_HUMAN_ACTION_DEAD;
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

    // What the severity asks of a ragdoll: no shove, a shove on the hit bone, or one on the whole body of a
    // given strength. The values travel in 3 bits.
    enum : s32
    {
        SHOVE_NONE = 1,
        SHOVE_BONE = 2,        // force 2.5
        SHOVE_BODY = 3,        // force 2.5
        SHOVE_BODY_HARD = 4,   // force 3.5
        SHOVE_BODY_HARDER = 5, // force 4.5
        SHOVE_BODY_SOFT = 6,   // force 1
    };

    s32 m_iHitLocation = -1;
    s32 m_iSeverity = SHOVE_NONE;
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
