#pragma once
// The data of the game messages every game physical object handles, each a record with Write and Read beside its
// drawing. Offsets count from the first byte of the message's data; every field is little-endian. Read refuses
// anything but one whole record.

#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

// GLYNT_MSG_DAMAGE (0x8009), 4 bytes:
//   offset 0  f32 amount
// GLYNT_MSG_SET_HEALTH_PERCENT (0x8013), 4 bytes:
//   offset 0  f32 percentage of the current health to keep, 0..100
struct GLYNT_PhysicalObject_AmountData
{
    static constexpr u32 SIZE = 4;

    f32 m_fAmount = 0.0f;

    void Write(Tevra_RecordWriter& rxWriter) const;
    bool Read(Tevra_RecordReader& rxReader);
    bool operator==(const GLYNT_PhysicalObject_AmountData&) const = default;
};

// GLYNT_MSG_SET_RESISTANCE (0x800F), 4 bytes:
//   offset 0  s32 resistance type 0..6
struct GLYNT_PhysicalObject_ResistanceData
{
    static constexpr u32 SIZE = 4;

    s32 m_iResistance = 0;

    void Write(Tevra_RecordWriter& rxWriter) const;
    bool Read(Tevra_RecordReader& rxReader);
    bool operator==(const GLYNT_PhysicalObject_ResistanceData&) const = default;
};

// GLYNT_MSG_PLACE_AT (0x8046), 16 bytes:
//   offset 0  f32 x       offset 4  f32 y       offset 8  f32 z
//   offset 12 f32 heading, radians about the vertical axis
struct GLYNT_PhysicalObject_PlaceAtData
{
    static constexpr u32 SIZE = 16;

    Tevra_Vector_3 m_xPosition;
    f32 m_fHeading = 0.0f;

    void Write(Tevra_RecordWriter& rxWriter) const;
    bool Read(Tevra_RecordReader& rxReader);
    bool operator==(const GLYNT_PhysicalObject_PlaceAtData&) const = default;
};
