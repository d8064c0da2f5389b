#pragma once
// The three records the host sends every client when a multiplayer event happens, so that clients can show it.
// Players inside travel as GUID - 999 in 16 bits (the message boxes' packing); a GUID that does not fit is sent as
// no player (0). Little-endian; bit 0 the least significant.
//
// Frag event 0x8063, 12 bytes:
//   0  u32  killer << 16 | victim (each GUID - 999)
//   4  u32  leader before << 16 | leader after (GUID - 999; 1003/1004 a team, 999 none); 0 when unchanged
//   8  u32  bits 0-1 killer's team kills (0..3, only when they changed), 2-4 killer's spree level (1..5),
//           5-7 victim's losing-streak level (1..4), 8-13 body region, 14-17 damage type, 18-23 weapon,
//           24-26 killer's team, 27-29 victim's team, 30-31 zero
//
// Flag event 0x8064, 4 bytes: u16 player, u8 team, u8 bit 0 taken, 1 dropped, 2 returned, 3 captured or scored.
// Bomb event 0x8065, 4 bytes: u16 player, u8 team, u8 bit 0 planted, bit 1 destroyed.

#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Types.h"

class Tevra_RecordReader;
class Tevra_RecordWriter;
struct GLYNT_PlayerScore;

// GUID - 999 in 16 bits; 0 (no player) for a GUID outside 999..999 + 65535.
u32 GLYNT_PackEventGuid(Tevra_Guid uGuid);
inline Tevra_Guid GLYNT_UnpackEventGuid(u32 uPacked)
{
    return (uPacked & 0xFFFFu) + TEVRA_GUID_UNREGISTERED;
}

struct GLYNT_FragEvent
{
    static constexpr u32 SIZE = 12;
    static constexpr u16 MESSAGE_ID = 0x8063;

    u32 m_uPlayers = 0;
    u32 m_uLeaders = 0;
    u32 m_uDetails = 0;

    // Fills the record from copies of both score records taken before the kill and the live records after it,
    // and counts each streak level reached in the live records (each spree or streak once, at its highest level).
    void Set(const GLYNT_PlayerScore& rxKillerBefore, const GLYNT_PlayerScore& rxVictimBefore,
             GLYNT_PlayerScore& rxKiller, GLYNT_PlayerScore& rxVictim, Tevra_Guid uWinnerBefore,
             Tevra_Guid uWinnerAfter, s32 iKillerTeam, s32 iVictimTeam, u32 uBodyRegion, u32 uDamageType,
             u32 uWeapon);

    Tevra_Guid GetKiller() const { return GLYNT_UnpackEventGuid(m_uPlayers >> 16); }
    Tevra_Guid GetVictim() const { return GLYNT_UnpackEventGuid(m_uPlayers); }
    u32 GetTeamKills() const { return m_uDetails & 0x3u; }
    u32 GetSpreeLevel() const { return (m_uDetails >> 2) & 0x7u; }
    u32 GetLosingLevel() const { return (m_uDetails >> 5) & 0x7u; }
    u32 GetBodyRegion() const { return (m_uDetails >> 8) & 0x3Fu; }
    u32 GetDamageType() const { return (m_uDetails >> 14) & 0xFu; }
    u32 GetWeapon() const { return (m_uDetails >> 18) & 0x3Fu; }
    s32 GetKillerTeam() const { return static_cast<s32>((m_uDetails >> 24) & 0x7u); }
    s32 GetVictimTeam() const { return static_cast<s32>((m_uDetails >> 27) & 0x7u); }

    void Write(Tevra_RecordWriter& rxWriter) const;
    bool Read(Tevra_RecordReader& rxReader);
};

struct GLYNT_FlagEvent
{
    static constexpr u32 SIZE = 4;
    static constexpr u16 MESSAGE_ID = 0x8064;
    static constexpr u8 TAKEN = 1, DROPPED = 2, RETURNED = 4, CAPTURED = 8;

    u16 m_uPlayer = 0;
    u8 m_uTeam = 0;
    u8 m_uFlags = 0;

    void Clear() { *this = GLYNT_FlagEvent(); }
    // A player the host does not know (iTeam < 0) leaves the record all zero.
    void Set(Tevra_Guid uGuid, s32 iTeam, bool bTaken, bool bDropped, bool bReturned, bool bCaptured);
    Tevra_Guid GetPlayer() const { return GLYNT_UnpackEventGuid(m_uPlayer); }

    void Write(Tevra_RecordWriter& rxWriter) const;
    bool Read(Tevra_RecordReader& rxReader);
};

struct GLYNT_BombEvent
{
    static constexpr u32 SIZE = 4;
    static constexpr u16 MESSAGE_ID = 0x8065;

    u16 m_uPlayer = 0;
    u8 m_uTeam = 0;
    u8 m_uFlags = 0;

    void Clear() { *this = GLYNT_BombEvent(); }
    // Returns flag 0. A player the host does not know (bKnown false) leaves the record all zero.
    bool Set(Tevra_Guid uGuid, bool bKnown, s32 iTeam, bool bFlag0, bool bFlag1);
    Tevra_Guid GetPlayer() const { return GLYNT_UnpackEventGuid(m_uPlayer); }

    void Write(Tevra_RecordWriter& rxWriter) const;
    bool Read(Tevra_RecordReader& rxReader);
};
