#pragma once
// One player's score squeezed into 8 bytes for the host's score message. Every value is clamped to its field
// before it is placed, so nothing overflows into a neighbour; a GUID beyond 1000 + 255 cannot travel at all.
//
//   word 0  bits 0-7   player GUID - 1000
//           bits 8-19  score, rounded
//           bits 20-31 kills
//   word 1  bits 0-11  deaths
//           bits 12-19 ping / 4 (milliseconds)
//           bits 20-31 medic count
//
// Both words little-endian, word 0 first.

#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Types.h"

class Tevra_RecordReader;
class Tevra_RecordWriter;
struct GLYNT_PlayerScore;

struct GLYNT_ScorePacket
{
    static constexpr u32 SIZE = 8;
    static constexpr u32 BITS_PLAYER = 8;
    static constexpr u32 BITS_SCORE = 12;
    static constexpr u32 BITS_KILLS = 12;
    static constexpr u32 BITS_DEATH = 12;
    static constexpr u32 BITS_PING = 8;
    static constexpr u32 BITS_MEDIC = 12;
    static constexpr Tevra_Guid FIRST_GUID = 1000;
    static constexpr Tevra_Guid LAST_GUID = FIRST_GUID + (1u << BITS_PLAYER) - 1u;

    u32 m_auWords[2] = {};

    // Whether a player's GUID fits the packet's 8 bits.
    static bool CanCarry(Tevra_Guid uGuid) { return uGuid >= FIRST_GUID && uGuid <= LAST_GUID; }
    void Pack(const GLYNT_PlayerScore& rxRecord);
    // GUID, score, kills, deaths, ping (4 x the field, at most 1000) and medics; the rank becomes -1. The changed
    // flag, the send time, the streaks and the level counts stay as they are.
    void Unpack(GLYNT_PlayerScore& rxRecord) const;
    Tevra_Guid GetPlayerGuid() const { return (m_auWords[0] & 0xFFu) + FIRST_GUID; }

    void Write(Tevra_RecordWriter& rxWriter) const;
    void Read(Tevra_RecordReader& rxReader);
};
