#pragma once
// The records of the game's destructible light, with Write and Read beside their drawings. Little-endian;
// reserved bytes are written 0 and never read. Read refuses anything but one whole record.

#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Entity/Light/Tevra_AdvancedLightRecords.h"
#include "Independent/Entity/Light/Tevra_LightRecords.h"

// State (TEVRA_MSG_CLIENTUPDATE), 120 bytes:
//   0  u32 game word 0      4  reserved      8  the engine light data (112 bytes, Tevra_LightRecords.h)
struct GLYNT_Light_UpdateData
{
    static constexpr u32 SIZE = 120;
    static constexpr u32 LIGHT_OFFSET = 8;

    Tevra_LightData m_xLight;

    void Write(Tevra_RecordWriter& rxWriter) const;
    bool ReadPart(Tevra_RecordReader& rxReader);
    bool Read(Tevra_RecordReader& rxReader) { return ReadPart(rxReader) && rxReader.IsAtEnd(); }
};

// Create (GLYNT_MSG_CLIENTCREATE), 132 bytes:
//   0   the state (120 bytes)     120 reserved     124 u32 explosion type     128 u8 aim-assist zone  129 reserved (3)
struct GLYNT_Light_CreateData
{
    static constexpr u32 SIZE = 132;

    GLYNT_Light_UpdateData m_xState;
    u32 m_uExplosionType = 0;
    bool m_bAimAssistZone = false;

    void Write(Tevra_RecordWriter& rxWriter) const;
    bool Read(Tevra_RecordReader& rxReader);
};

// Advanced light state (TEVRA_MSG_CLIENTUPDATE), 124 bytes:
//   0  the lamp's state (120 bytes)     120 u8 bit 0 switched on     121 reserved (3)
struct GLYNT_AdvancedLight_UpdateData
{
    static constexpr u32 SIZE = 124;

    GLYNT_Light_UpdateData m_xState;
    bool m_bOn = true;

    void Write(Tevra_RecordWriter& rxWriter) const;
    bool Read(Tevra_RecordReader& rxReader);
};

// Advanced light create (TEVRA_MSG_ADVANCEDLIGHT_CREATE, 57), 268 bytes:
//   0   the engine light data (112 bytes)      112 the advanced light's parameters (136 bytes, Tevra_AdvancedLightRecords.h)
//   248 u32 game word 0    252 reserved (8)    260 u32 explosion type    264 u8 aim-assist zone    265 reserved (3)
struct GLYNT_AdvancedLight_CreateData
{
    static constexpr u32 SIZE = 268;

    Tevra_LightData m_xLight;
    Tevra_AdvancedLightParameters m_xAdvanced;
    u32 m_uExplosionType = 0;
    bool m_bAimAssistZone = false;

    void Write(Tevra_RecordWriter& rxWriter) const;
    bool Read(Tevra_RecordReader& rxReader);
};
