#pragma once
// The actors' records and rules shared by the server and client halves.
//
// GLYNT_AnimSequenceRecord, 24 bytes (the same on both halves and in GLYNT_MSG_ACTOR_ANIMATION_SEQUENCE):
//   +0  f32 x, y, z    the template's base position
//   +12 f32 yaw        radians about the vertical axis
//   +16 u32 sequence   an animation-template sequence; 0xFFFFFFFF none
//   +20 f32 start      on the animation-template clock
//
// GLYNT_ActorChunkHead, 36 bytes at the head of an actor's record (the server inventory's data, the AI's and the
// physical object's record follow):
//   +0  u32 vehicle GUID (999 none)
//   +4  the sequence record, 24 bytes
//   +28 f32 resend countdown
//   +32 u32 flags: bit 0 the server inventory's data follows; bits 1 and 2 bits 0 and 1 of the actor's flags
//
// Update record level of actors (after the physical object's word):
//   +4  u32 field index 1, 2 bits, sent on any change: bit 0 a sequence is set, bit 1 the team is 4
//
// Messages an actor's server half takes, and who may send them from another machine:
//   0x8007, 0x8008, 0x800B, 0x802B, 0x802C   the host's own (AI signals, the client value, deactivate, activate)
//   0x802F, 0x8030, 0x8032, 0x8035, 0x808B   the AI inventory's, from the machine that owns the actor only
//   0x8031, 0x8033, 0x8034, 0x8036..0x8039, 0x808C, 0x808D   the server inventory's, from the owner's machine only

#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Core/Tevra_Types.h"

class Tevra_Message;
class Tevra_NetMsg;

constexpr u32 GLYNT_ANIMATION_SEQUENCE_ID_NONE = 0xFFFFFFFFu;

struct GLYNT_AnimSequenceRecord
{
    static constexpr u32 SIZE = 24;
    f32 m_fX = 0.0f, m_fY = 0.0f, m_fZ = 0.0f;
    f32 m_fYaw = 0.0f;
    u32 m_uSequenceID = GLYNT_ANIMATION_SEQUENCE_ID_NONE;
    f32 m_fStartTime = 0.0f;

    void Write(Tevra_RecordWriter& rxWriter) const;
    void Read(Tevra_RecordReader& rxReader);
    bool HasSequence() const { return m_uSequenceID != GLYNT_ANIMATION_SEQUENCE_ID_NONE; }
};

struct GLYNT_ActorChunkHead
{
    static constexpr u32 SIZE = 36;
    static constexpr u32 FLAG_INVENTORY_FOLLOWS = 1u;
    static constexpr u32 KNOWN_FLAGS = 7u;

    Tevra_Guid m_uVehicle = TEVRA_GUID_UNREGISTERED;
    GLYNT_AnimSequenceRecord m_xSequence;
    f32 m_fResendCountdown = 0.0f;
    u32 m_uFlags = 0;

    void Write(Tevra_RecordWriter& rxWriter) const;
    // Fails the reader when a flag beyond bits 0..2 is set.
    void Read(Tevra_RecordReader& rxReader);
};

struct GLYNT_ClientUpdateMessage_Actor
{
    static constexpr u32 OFFSET = 4;
    static constexpr u32 BIT_SEQUENCE = 1u;
    static constexpr u32 BIT_TEAM_ALPHA = 2u;
    u32 m_uActorBits = 0;

    // The actor's field, at index 1 of a layout in progress.
    static void RegisterFields(Tevra_NetMsg& rxLayout);
    static u32 MakeBits(bool bHasSequence, s32 iTeam);
};

class GLYNT_ActorRules
{
public:
    // 2 humans (NPCs and players), 4 wheeled vehicles, 3 helicopters, 1 gun turrets, 5 boats, 0 anything else.
    static u32 GetActorKind(u16 uClassification);

    enum eRoute : u32
    {
        ROUTE_OTHER = 0,            // not an actor message: the physical object's handling
        ROUTE_AI_SIGNAL,            // 0x8007, 0x8008
        ROUTE_RELAY_TO_CLIENTS,     // 0x800B
        ROUTE_DEACTIVATE,           // 0x802B
        ROUTE_ACTIVATE,             // 0x802C
        ROUTE_AI_INVENTORY,         // the AI inventory's IDs
        ROUTE_SERVER_INVENTORY,     // the server inventory's IDs
        ROUTE_REFUSED,              // from a machine that may not send it (reported)
    };
    // Where an actor's server half takes a message: uActor is the actor, uOwner the GUID that owns it (itself for a
    // player). The host's own messages go anywhere; another machine's actor messages are refused, and its
    // inventory messages reach only an actor its machine owns.
    static eRoute RouteMessage(const Tevra_Message& rxMessage, Tevra_Guid uActor);
    static bool IsAIInventoryMessage(u16 uMessageId);
    static bool IsServerInventoryMessage(u16 uMessageId);
};
