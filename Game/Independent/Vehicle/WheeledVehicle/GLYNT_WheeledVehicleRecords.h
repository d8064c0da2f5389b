#pragma once
// The wheeled vehicle's records and its type table, little-endian.
//
// Update record (TEVRA_MSG_CLIENTUPDATE, 80 bytes, 15 fields):
//   0   u32 physical-object word (1 bit, any change)          4   u32 actor bits (2 bits, any change)
//   8   u32 not sent                                           12  u32 state 0..8 (3 bits)
//   16  u32 damage state 0..4 (3 bits)                         20  u32 events (3 bits): bit 0 sound cue,
//   24  the engine physical object's 56 bytes                       bit 1 explosion, bit 2 engine off
// The three 3-bit fields are registered in the order events, state, damage state.
//
// Create record (GLYNT_MSG_CLIENTCREATE, 116 bytes): the update record, the vehicle part (32 bytes), s32 type.
//
// Saved state and level record (68 bytes, no version word), then the vehicle's record:
//   0 s32 type 0..11    4 u32 state 0..8     8 u32 damage state 0..4     12 f32 destroy countdown
//   16 u32 wheeled flags (6 bits)   20 f32[3] frozen position   32 f32[9] frozen orientation, row by row

#include "Game/Independent/Vehicle/GLYNT_ClientEntity_Vehicle.h"
#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Core/Tevra_Vector_3.h"
#include "Independent/Entity/PhysicalObject/Tevra_PhysicalObjectUpdate.h"

class Tevra_Chunk_Stream;

namespace GLYNT_WheeledVehicleTypes
{
constexpr s32 NUM_TYPES = 12;
constexpr u32 NUM_STATES = 9;
constexpr u32 NUM_DAMAGE_STATES = 5;
// The type's team, seat count, maximum health and whether it carries standing passengers; a type outside 0..11
// answers team 0, no seats, 499 and no.
s32 GetTeam(s32 iType);
s32 GetSeats(s32 iType);
f32 GetMaxHealth(s32 iType);
bool CarriesStanding(s32 iType);
bool IsType(s32 iType);
} // namespace GLYNT_WheeledVehicleTypes

struct GLYNT_WheeledVehicle_UpdateData
{
    static constexpr u32 SIZE = 80;
    static constexpr u32 NUM_FIELDS = 15;
    static constexpr u32 STATE_OFFSET = 12;
    static constexpr u32 DAMAGE_OFFSET = 16;
    static constexpr u32 EVENTS_OFFSET = 20;
    static constexpr u32 OBJECT_OFFSET = 24;
    static constexpr u32 SMALL_FIELD_BITS = 3;
    enum : u32
    {
        EVENT_SOUND_CUE = 1u << 0,
        EVENT_EXPLOSION = 1u << 1,
        EVENT_ENGINE_OFF = 1u << 2,
        EVENT_BITS = EVENT_SOUND_CUE | EVENT_EXPLOSION | EVENT_ENGINE_OFF,
    };

    u32 m_uPhysicalObjectWord = 0;
    u32 m_uActorBits = 0;
    u32 m_uState = 0;
    u32 m_uDamageState = 0;
    u32 m_uEvents = 0;
    Tevra_PhysicalObjectUpdate m_xObject;

    void Write(Tevra_RecordWriter& rxWriter) const;
    // False when cut short, or for a state, damage state or event bits out of range.
    bool Read(Tevra_RecordReader& rxReader);

    // The layout for the entity system (message 39, classification 0x8006); false for another pair or a second
    // registration.
    static bool RegisterUpdateMessage(u16 uMessageId, u16 uClassification);
};

struct GLYNT_WheeledVehicle_CreateData
{
    static constexpr u32 SIZE = 116;

    GLYNT_WheeledVehicle_UpdateData m_xUpdate;
    GLYNT_VehicleCreatePart m_xVehicle;
    s32 m_iType = 0;

    void Write(Tevra_RecordWriter& rxWriter) const;
    // False when cut short, for a type outside 0..11, or a seat naming the vehicle itself.
    bool Read(Tevra_RecordReader& rxReader, Tevra_Guid uVehicle);
};

struct GLYNT_WheeledVehicle_SavedState
{
    static constexpr u32 SIZE = 68;
    static constexpr u32 KNOWN_FLAGS = 0x3Fu;

    s32 m_iType = 0;
    u32 m_uState = 0;
    u32 m_uDamageState = 0;
    f32 m_fDestroyCountdown = 1.0f;
    u32 m_uWheeledFlags = 0;
    Tevra_Vector_3 m_xFrozenPosition;
    Tevra_Matrix m_xFrozenOrientation;

    void Write(Tevra_Chunk_Stream& rxCursor) const;
    // False when cut short, for a value out of its range or a number that is not finite (nothing is taken then).
    bool Read(Tevra_Chunk_Stream& rxCursor);
};
