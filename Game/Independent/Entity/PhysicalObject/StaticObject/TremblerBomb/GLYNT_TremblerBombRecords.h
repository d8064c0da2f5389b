#pragma once
// The records a trembler bomb sends its client halves, with Write and Read beside their drawings. Offsets count
// from the first byte of the message's data; little-endian. Read refuses anything but one whole record.

#include "Game/Independent/Entity/PhysicalObject/StaticObject/GLYNT_StaticObjectRecords.h"
#include "Independent/Core/Tevra_Vector_3.h"

// The bomb's fixed model, whatever shape its record names.
inline constexpr const char GLYNT_TREMBLER_BOMB_MODEL[] = "objects\\pickups\\Trembler\\Trembler.tvx";

// Create data (GLYNT_MSG_CLIENTCREATE), 80 bytes:
//   0  the static object's 76-byte create data     76 reserved (4)
struct GLYNT_TremblerBomb_CreateData
{
    static constexpr u32 SIZE = 80;

    GLYNT_StaticObject_CreateData m_xStatic;

    void Write(Tevra_RecordWriter& rxWriter) const;
    bool Read(Tevra_RecordReader& rxReader);
};

// State (TEVRA_MSG_CLIENTUPDATE), 12 bytes: f32 x, y, z of the bomb's position.
struct GLYNT_TremblerBomb_UpdateData
{
    static constexpr u32 SIZE = 12;
    static constexpr f32 POSITION_THRESHOLD = 0.01f;

    Tevra_Vector_3 m_xPosition;

    void Write(Tevra_RecordWriter& rxWriter) const;
    bool Read(Tevra_RecordReader& rxReader);
};
