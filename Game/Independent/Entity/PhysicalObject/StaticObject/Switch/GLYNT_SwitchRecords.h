#pragma once
// The records of the game's switch, with Write and Read beside their drawings. Little-endian; reserved bytes are
// written 0 and never read. Read refuses anything but one whole record.

#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Entity/PhysicalObject/Tevra_PhysicalObjectUpdate.h"

// State (TEVRA_MSG_CLIENTUPDATE), 72 bytes:
//   0  u32 game word 0      4  reserved      8  engine physical-object state (56 bytes)
//   64 f32 use timer (seconds since the last firing, held at 100)      68 u32 switch flags
struct GLYNT_Switch_UpdateData
{
    static constexpr u32 SIZE = 72;

    Tevra_PhysicalObjectUpdate m_xObject;
    f32 m_fTimeSinceUse = 0.0f;
    u32 m_uSwitchFlags = 0;

    void Write(Tevra_RecordWriter& rxWriter) const;
    bool Read(Tevra_RecordReader& rxReader);
};

// Create (TEVRA_MSG_SWITCH_CREATE), 92 bytes:
//   0  u32 game word 0      4  reserved (8)      12 u32 explosion type      16 u8 aim-assist zone   17 reserved (3)
//   20 engine physical-object state (56 bytes)   76 f32 use timer   80 u32 switch flags   84 u32 sound 0   88 u32 sound 1
struct GLYNT_Switch_CreateData
{
    static constexpr u32 SIZE = 92;

    Tevra_PhysicalObjectUpdate m_xObject;
    u32 m_uExplosionType = 0;
    bool m_bAimAssistZone = false;
    f32 m_fTimeSinceUse = 0.0f;
    u32 m_uSwitchFlags = 0;
    u32 m_auSounds[2] = {};

    void Write(Tevra_RecordWriter& rxWriter) const;
    bool Read(Tevra_RecordReader& rxReader);
};
