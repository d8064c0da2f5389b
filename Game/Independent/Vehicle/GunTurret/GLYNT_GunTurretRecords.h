#pragma once
// The gun turret's client records, little-endian.
//
// Update record (TEVRA_MSG_CLIENTUPDATE, 76 bytes, 14 fields):
//   0   u32 physical-object word (1 bit, any change)          4   u32 actor bits (2 bits, any change)
//   8   u32 not sent                                           12  f32 heading, 12 bits over 0..2 pi, past 0.1 deg
//   16  f32 elevation, 12 bits over -pi..pi, past 0.1 deg      20  the engine physical object's 56 bytes
//
// Create record (GLYNT_MSG_CLIENTCREATE, 128 bytes): the update record, the vehicle part (32 bytes), s32 type,
// f32 anticlockwise, clockwise, up and down limits.

#include "Game/Independent/Vehicle/GLYNT_ClientEntity_Vehicle.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Entity/PhysicalObject/Tevra_PhysicalObjectUpdate.h"

struct GLYNT_GunTurret_UpdateData
{
    static constexpr u32 SIZE = 76;
    static constexpr u32 NUM_FIELDS = 14;
    static constexpr u32 HEADING_OFFSET = 12;
    static constexpr u32 ELEVATION_OFFSET = 16;
    static constexpr u32 OBJECT_OFFSET = 20;
    static constexpr u32 ANGLE_BITS = 12;
    static constexpr f32 ANGLE_THRESHOLD = 0.0017453292f; // 0.1 degree

    u32 m_uPhysicalObjectWord = 0;
    u32 m_uActorBits = 0;
    f32 m_fHeading = 0.0f;
    f32 m_fElevation = 0.0f;
    Tevra_PhysicalObjectUpdate m_xObject;

    void Write(Tevra_RecordWriter& rxWriter) const;
    // False when cut short or an angle is not a number.
    bool Read(Tevra_RecordReader& rxReader);

    // The layout for the entity system (message 39, classification 0x8008); false for another pair.
    static bool RegisterUpdateMessage(u16 uMessageId, u16 uClassification);
};

struct GLYNT_GunTurret_CreateData
{
    static constexpr u32 SIZE = 128;

    GLYNT_GunTurret_UpdateData m_xUpdate;
    GLYNT_VehicleCreatePart m_xVehicle;
    s32 m_iType = 0;
    f32 m_afLimits[4] = {};

    void Write(Tevra_RecordWriter& rxWriter) const;
    // False when cut short, for a type outside 0..2, a limit that is negative or not a number, or a seat naming the
    // turret itself.
    bool Read(Tevra_RecordReader& rxReader, Tevra_Guid uTurret);
};
