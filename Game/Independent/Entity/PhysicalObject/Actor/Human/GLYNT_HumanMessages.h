#pragma once
// The messages a server human sends to its client halves (To the client entities, From the human):
//
//   GLYNT_MSG_HUMAN_HIT_REACTION (0x804B), guaranteed when its flag is set. Plain, 24 bytes:
//     +0  s32 hit location (skeleton node 0..33, -1 none)
//     +4  u32 severity 0..7
//     +8  u8  flag (0 or 1), then 3 zero bytes
//     +12 f32 direction x, y, z (a unit vector)
//   Compressed (while messages are compressed), 4 bytes, most significant bit first:
//     6 bits hit location (63 = none), 3 bits severity, 1 bit flag, 16 bits direction (the unit-direction form),
//     6 bits of zero padding.
//   GLYNT_MSG_HUMAN_DEATH_ANIMATION (0x804C), guaranteed, 4 bytes: u32 the death animation.
//   GLYNT_MSG_HUMAN_SIGNAL (0x804E), 16 bytes: u32 value, u32 kind, u8 flag (0 or 1), 3 zero bytes, u32 GUID.
//   GLYNT_MSG_HUMAN_REACTION_LEVEL (0x804F), 4 bytes: u32 reaction level 1..6.
//
// Readers take exactly these sizes and refuse a location, severity, flag, level or direction out of range.

#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

struct GLYNT_HumanHitReaction
{
    static constexpr u32 SIZE = 24;
    static constexpr u32 COMPRESSED_SIZE = 4;
    static constexpr u32 LOCATION_BITS = 6;
    static constexpr u32 SEVERITY_BITS = 3;
    static constexpr u32 NO_LOCATION_CODE = 63;
    static constexpr u32 MAX_SEVERITY = 7;

    s32 m_iHitLocation = -1;
    u32 m_uSeverity = 0;
    u8 m_uFlag = 0;
    Tevra_Vector_3 m_xDirection;

    void Write(Tevra_RecordWriter& rxWriter) const;
    bool Read(Tevra_RecordReader& rxReader);
    // The packed form into a 4-byte buffer; false when the buffer is smaller.
    bool WriteCompressed(u8* pBuffer, u32 uSize) const;
    bool ReadCompressed(const u8* pBuffer, u32 uSize);
    bool IsValid() const;
};

struct GLYNT_HumanSignal
{
    static constexpr u32 SIZE = 16;
    u32 m_uValue = 0;
    u32 m_uKind = 0;
    u8 m_uFlag = 0;
    Tevra_Guid m_uGuid = TEVRA_GUID_UNREGISTERED;

    void Write(Tevra_RecordWriter& rxWriter) const;
    bool Read(Tevra_RecordReader& rxReader);
};

struct GLYNT_HumanReactionLevel
{
    static constexpr u32 SIZE = 4;
    static constexpr u32 MAX_LEVEL = 6;
};
