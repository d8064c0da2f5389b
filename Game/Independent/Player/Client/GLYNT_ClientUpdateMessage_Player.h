#pragma once
// The player's update record (TEVRA_MSG_CLIENTUPDATE of classification 0x8001), 68 bytes, 15 fields: the human's
// record (GLYNT_HumanMessages.h, fields 0..10), then
//
//   offset  field  content                 wire form
//   52      11     lean amount, f32        5 bits over -1..1, beyond 0.1
//   56      12     lean forward, f32       4 bits over 0..1, beyond 0.1
//   60      13     armour, f32             4 bits over 0..1, beyond 0.1
//   64      14     player bits             15 bits, any change:
//                    bit 0       moving in its vehicle
//                    bits 1..3   carried item - 1 (1 and 2 the flags, 3 the ball, 4 the tag), 0 nothing
//                    bit 4       under explosion shock
//                    bits 5..8   player state 0..8
//                    bit 9       outside the mission area
//                    bits 10..11 skill, bit 12 class, bit 13 talking
//                    bit 14      outside the co-operative mission area
//
// The player's create message (GLYNT_MSG_CLIENTCREATE, 216 bytes): this record, the human create record (68..87),
// the 124-byte state record (GLYNT_PlayerStateRecord.h, 88..211) and the attached vehicle's GUID (212..215).

#include "Game/Independent/Entity/Actor/Human/GLYNT_HumanMessages.h"

class Tevra_NetMsg;

struct GLYNT_PlayerBits
{
    bool m_bMovingInVehicle = false;
    s32 m_iCarriedItem = -1; // -1, 2..5
    bool m_bShock = false;
    s32 m_iState = 0;        // 0..8
    bool m_bOutsideMissionArea = false;
    s32 m_iSkill = 0;        // 0..3
    s32 m_iClass = 0;        // 0..1
    bool m_bTalking = false;
    bool m_bOutsideCoopArea = false;

    // False (the word untouched) for a value the bits cannot carry (an item outside -1 and 2..5, a state outside
    // 0..8 - 16 and more asserts "Not enough bits in playerstate bitfield.").
    bool Encode(u32& ruBits) const;
    // False for an item code above 4 or a state above 8.
    bool Decode(u32 uBits);
};

struct GLYNT_ClientUpdateMessage_Player
{
    static constexpr u32 SIZE = 68;
    static constexpr u32 NUM_FIELDS = 15;
    static constexpr u32 PLAYER_BITS = 15;

    GLYNT_HumanUpdateRecord m_xHuman;
    f32 m_fLeanAmount = 0.0f;
    f32 m_fLeanForward = 0.0f;
    f32 m_fArmour = 0.0f;
    u32 m_uPlayerBits = 0;

    static void RegisterFields(Tevra_NetMsg& rxLayout);
    void Write(Tevra_RecordWriter& rxWriter) const;
    // Fails the reader for a value out of range.
    void Read(Tevra_RecordReader& rxReader);
};
