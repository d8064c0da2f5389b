#pragma once
// The helicopter's client records, which the boat shares, little-endian.
//
// Update record (TEVRA_MSG_CLIENTUPDATE, 72 bytes, 13 fields):
//   0   u32 physical-object word (1 bit, any change)          4   u32 actor bits (2 bits, any change)
//   8   u32 not sent                                           12  u32 bits (2 bits): bit 0 players may leave,
//   16  the engine physical object's 56 bytes                       bit 1 engine on
//
// Create record (GLYNT_MSG_CLIENTCREATE, 108 bytes): the update record, the vehicle part (32 bytes), s32 type 0..2.
//
// Saved state and level record: s32 type 0..2, then the vehicle's record.

#include "Game/Independent/Vehicle/GLYNT_ClientEntity_Vehicle.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Entity/PhysicalObject/Tevra_PhysicalObjectUpdate.h"

namespace GLYNT_HelicopterTypes
{
constexpr s32 NUM_TYPES = 3; // also the number of boat types
constexpr s32 BLACK_HAWK = 1;
constexpr s32 LITTLE_BIRD_GUNS = 2;
// The black hawk's rope states (message 0x800B's value): thrown, in use, let go.
constexpr s32 NUM_ROPE_STATES = 3;
inline bool IsType(s32 iType)
{
    return iType >= 0 && iType < NUM_TYPES;
}
} // namespace GLYNT_HelicopterTypes

struct GLYNT_Helicopter_UpdateData
{
    static constexpr u32 SIZE = 72;
    static constexpr u32 NUM_FIELDS = 13;
    static constexpr u32 BITS_OFFSET = 12;
    static constexpr u32 OBJECT_OFFSET = 16;
    static constexpr u32 NUM_BITS = 2;
    enum : u32
    {
        BIT_EXIT_ALLOWED = 1u << 0,
        BIT_ENGINE_ON = 1u << 1,
        KNOWN_BITS = BIT_EXIT_ALLOWED | BIT_ENGINE_ON,
    };

    u32 m_uPhysicalObjectWord = 0;
    u32 m_uActorBits = 0;
    u32 m_uBits = 0;
    Tevra_PhysicalObjectUpdate m_xObject;

    void Write(Tevra_RecordWriter& rxWriter) const;
    // False when cut short or for bits beyond the two.
    bool Read(Tevra_RecordReader& rxReader);

    // The layout for the entity system (message 39, classification 0x8007 or the boat's 0x8010); false for another
    // pair or a second registration.
    static bool RegisterUpdateMessage(u16 uMessageId, u16 uClassification);
};

struct GLYNT_Helicopter_CreateData
{
    static constexpr u32 SIZE = 108;

    GLYNT_Helicopter_UpdateData m_xUpdate;
    GLYNT_VehicleCreatePart m_xVehicle;
    s32 m_iType = 0;

    void Write(Tevra_RecordWriter& rxWriter) const;
    // False when cut short, for a type outside 0..2, or a seat naming the vehicle itself.
    bool Read(Tevra_RecordReader& rxReader, Tevra_Guid uVehicle);
};
