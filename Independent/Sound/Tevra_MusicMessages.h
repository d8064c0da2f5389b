#pragma once
// The engine's music messages, sent by the host to every client, little-endian:
//
// TEVRA_MSG_MUSIC_PLAY (62), 8 bytes:
//   0          4        5        6          7     8
//   +----------+--------+--------+----------+-----+
//   | fade f32 | track  | loop   | volume   | pad |
//   | seconds  | u8     | u8 0/1 | u8 x/128 |     |
//   +----------+--------+--------+----------+-----+
//   track: an index of the game's music track table, 0 stops the music.
//
// TEVRA_MSG_METAMUSIC_START (63), 8 bytes:    name hash u32 (0 stops), immediate u8, 3 bytes of padding.
// TEVRA_MSG_METAMUSIC_DESTINATION (64), 2 bytes: destination state u8 (4, 7 or 10), flag u8.
// TEVRA_MSG_METAMUSIC_RESUME (65), 1 byte:    flag u8.

#include "Independent/Core/Tevra_Types.h"

class Tevra_RecordReader;
class Tevra_RecordWriter;

struct Tevra_MusicPlayData
{
    static constexpr u32 BYTES = 8;
    f32 m_fFadeTime = 0.0f;
    u8 m_ucTrack = 0;
    u8 m_ucLoop = 0;
    u8 m_ucVolume = 128;

    void Write(Tevra_RecordWriter& rxWriter) const;
    // False unless the data is exactly one record with a finite fade of 0 or more.
    bool Read(Tevra_RecordReader& rxReader);
};

struct Tevra_MetaMusicTrackData
{
    static constexpr u32 BYTES = 8;
    u32 m_uNameHash = 0;
    u8 m_ucImmediate = 0;

    void Write(Tevra_RecordWriter& rxWriter) const;
    bool Read(Tevra_RecordReader& rxReader);
};

struct Tevra_MetaMusicDestinationData
{
    static constexpr u32 BYTES = 2;
    u8 m_ucState = 0;
    u8 m_ucFlag = 0;

    void Write(Tevra_RecordWriter& rxWriter) const;
    bool Read(Tevra_RecordReader& rxReader);
};

struct Tevra_MetaMusicRestartData
{
    static constexpr u32 BYTES = 1;
    u8 m_ucFlag = 0;

    void Write(Tevra_RecordWriter& rxWriter) const;
    bool Read(Tevra_RecordReader& rxReader);
};
