#pragma once
// The data of the messages that keep clients in step with the server's game, each a record with Write and Read
// beside its drawing. Offsets count from the first byte of the message's data; every field is little-endian.
// Read refuses anything but one whole record (the reader's failed flag tells).
//
//   GLYNT_MSG_GAME_RESTART, SETTINGSSET  the core-data network chunk (GLYNT_Core_Data_NetworkChunk)
//   GLYNT_MSG_GAME_CLOCKSET              GLYNT_GameClockData
//   GLYNT_MSG_GAME_STATESET              GLYNT_GameStateData
//   GLYNT_MSG_GAME_SPEEDSET              GLYNT_GameSpeedData
//   the requests                         no data

#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Core/Tevra_Types.h"

// CLOCKSET, 4 bytes:
//   offset 0  f32 the game time at which the game clock started
struct GLYNT_GameClockData
{
    static constexpr u32 SIZE = 4;

    f32 m_fClockStart = 0.0f;

    void Write(Tevra_RecordWriter& rxWriter) const;
    bool Read(Tevra_RecordReader& rxReader);
    bool operator==(const GLYNT_GameClockData&) const = default;
};

// STATESET, 1 byte, or 5 in Debriefing:
//   offset 0  u8 the rule state
//   in Debriefing only:
//   offset 1  u16 the objectives' outcome value
//   offset 3  u8 bit 0 failed, bit 1 complete
//   offset 4  u8 0
struct GLYNT_GameStateData
{
    u8 m_uState = 0;
    u16 m_uOutcome = 0;
    u8 m_uOutcomeFlags = 0;

    // Whether the state carries the objectives' outcome.
    bool HasOutcome() const;
    u32 GetSize() const { return HasOutcome() ? 5u : 1u; }
    void Write(Tevra_RecordWriter& rxWriter) const;
    bool Read(Tevra_RecordReader& rxReader);
    bool operator==(const GLYNT_GameStateData&) const = default;
};

// SPEEDSET, 1 byte:
//   offset 0  u8 the game speed in percent
struct GLYNT_GameSpeedData
{
    static constexpr u32 SIZE = 1;

    u8 m_uSpeed = 0;

    void Write(Tevra_RecordWriter& rxWriter) const;
    bool Read(Tevra_RecordReader& rxReader);
    bool operator==(const GLYNT_GameSpeedData&) const = default;
};
