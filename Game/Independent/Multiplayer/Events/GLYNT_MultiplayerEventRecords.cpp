/*
 * Packs multiplayer events into small records of fixed size and takes them apart again. Set fills
 * a record from the game's state, Write puts its fields out and Read takes them back in the same
 * order and widths, so the two must change together. The frag event's Set does more than fill: it
 * also counts spree and losing-streak levels in the live score records, so it must run once a
 * kill, after the scores have changed.
 */
#include "Game/Independent/Multiplayer/Events/GLYNT_MultiplayerEventRecords.h"

#include "Game/Independent/Multiplayer/Score/GLYNT_PlayerScore.h"
#include "Independent/Core/Tevra_RecordBytes.h"

namespace
{
// The first GUID takes the high half: 1001 and 1005 pack to 2 << 16 | 6, which is 0x00020006.
u32 PackPair(Tevra_Guid uFirst, Tevra_Guid uSecond)
{
    return (GLYNT_PackEventGuid(uFirst) << 16) | GLYNT_PackEventGuid(uSecond);
}

// The level a streak reaches at this value (thresholds for levels 1, 2, ...); 0 for none.
u32 LevelAt(s32 iValue, const s32* piThresholds, u32 uLevels)
{
    // Only an exact hit counts, so a level is reported on the one kill that reaches it: 5 kills in
    // a row give spree level 2, 6 give 0.
    for (u32 u = 0; u < uLevels; ++u)
        if (iValue == piThresholds[u])
            return u + 1;
    return 0;
}

// A streak reaching a level counts there, and no more at the level below: each streak counts once, at its top.
void CountLevel(s32* piCounts, u32 uLevel)
{
    // The level below was counted when the streak passed it: at 3 kills level 1 goes up, at 5 it
    // goes down again and level 2 goes up. A level of 0 must not come here, as the index would
    // wrap.
    if (uLevel >= 2)
        --piCounts[uLevel - 2];
    ++piCounts[uLevel - 1];
}

constexpr s32 SPREE_THRESHOLDS[5] = {3, 5, 8, 10, 15};
constexpr s32 LOSING_THRESHOLDS[4] = {3, 5, 8, 10};
} // namespace

u32 GLYNT_PackEventGuid(Tevra_Guid uGuid)
{
    // 999 itself packs to 0 too, so it reads as no player. The highest GUID that fits is 66534.
    if (uGuid < TEVRA_GUID_UNREGISTERED || uGuid - TEVRA_GUID_UNREGISTERED > 0xFFFFu)
        return 0;
    return uGuid - TEVRA_GUID_UNREGISTERED;
}

void GLYNT_FragEvent::Set(const GLYNT_PlayerScore& rxKillerBefore, const GLYNT_PlayerScore& rxVictimBefore,
                          GLYNT_PlayerScore& rxKiller, GLYNT_PlayerScore& rxVictim, Tevra_Guid uWinnerBefore,
                          Tevra_Guid uWinnerAfter, s32 iKillerTeam, s32 iVictimTeam, u32 uBodyRegion,
                          u32 uDamageType, u32 uWeapon)
{
    m_uPlayers = PackPair(rxKiller.m_uPlayerGuid, rxVictim.m_uPlayerGuid);
    m_uLeaders = uWinnerBefore != uWinnerAfter ? PackPair(uWinnerBefore, uWinnerAfter) : 0u;
    m_uDetails = 0;
    if (rxKiller.m_iTeamKills != rxKillerBefore.m_iTeamKills)
    {
        const s32 iTeamKills = rxKiller.m_iTeamKills < 0 ? 0 : (rxKiller.m_iTeamKills > 3 ? 3 : rxKiller.m_iTeamKills);
        m_uDetails |= static_cast<u32>(iTeamKills);
    }
    // A streak set back to 0 differs from the copy as well, but 0 matches no threshold and leaves
    // bits and counts alone.
    if (rxKiller.m_iKillsInARow != rxKillerBefore.m_iKillsInARow)
    {
        const u32 uLevel = LevelAt(rxKiller.m_iKillsInARow, SPREE_THRESHOLDS, 5);
        if (uLevel > 0)
        {
            m_uDetails |= uLevel << 2;
            CountLevel(rxKiller.m_aiSpreeLevelCount, uLevel);
        }
    }
    if (rxVictim.m_iDeathsInARow != rxVictimBefore.m_iDeathsInARow)
    {
        const u32 uLevel = LevelAt(rxVictim.m_iDeathsInARow, LOSING_THRESHOLDS, 4);
        if (uLevel > 0)
        {
            m_uDetails |= uLevel << 5;
            CountLevel(rxVictim.m_aiLosingStreakLevelCount, uLevel);
        }
    }
    // The masks keep a wide value out of its neighbours' bits. Region 8, type 1, weapon 5 and
    // teams 4 and 5 give 0x2C144800 here.
    m_uDetails |= (uBodyRegion & 0x3Fu) << 8;
    m_uDetails |= (uDamageType & 0xFu) << 14;
    m_uDetails |= (uWeapon & 0x3Fu) << 18;
    m_uDetails |= (static_cast<u32>(iKillerTeam) & 0x7u) << 24;
    m_uDetails |= (static_cast<u32>(iVictimTeam) & 0x7u) << 27;
}

void GLYNT_FragEvent::Write(Tevra_RecordWriter& rxWriter) const
{
    rxWriter.WriteU32(m_uPlayers);
    rxWriter.WriteU32(m_uLeaders);
    rxWriter.WriteU32(m_uDetails);
}

bool GLYNT_FragEvent::Read(Tevra_RecordReader& rxReader)
{
    const u32 uPlayers = rxReader.ReadU32();
    const u32 uLeaders = rxReader.ReadU32();
    const u32 uDetails = rxReader.ReadU32();
    // The fields are read into locals first, so a short or overlong message leaves the record as
    // it was.
    if (rxReader.Failed() || rxReader.GetRemaining() != 0)
        return false;
    m_uPlayers = uPlayers;
    m_uLeaders = uLeaders;
    m_uDetails = uDetails;
    return true;
}

void GLYNT_FlagEvent::Set(Tevra_Guid uGuid, s32 iTeam, bool bTaken, bool bDropped, bool bReturned, bool bCaptured)
{
    Clear();
    // The record is already cleared, so an unknown player goes out with no team and no flags
    // either.
    if (iTeam < 0 || uGuid == TEVRA_GUID_UNREGISTERED || GLYNT_PackEventGuid(uGuid) == 0)
        return;
    m_uPlayer = static_cast<u16>(GLYNT_PackEventGuid(uGuid));
    m_uTeam = static_cast<u8>(iTeam);
    m_uFlags = static_cast<u8>((bTaken ? TAKEN : 0) | (bDropped ? DROPPED : 0) | (bReturned ? RETURNED : 0) |
                               (bCaptured ? CAPTURED : 0));
}

void GLYNT_FlagEvent::Write(Tevra_RecordWriter& rxWriter) const
{
    rxWriter.WriteU16(m_uPlayer);
    rxWriter.WriteU8(m_uTeam);
    rxWriter.WriteU8(m_uFlags);
}

bool GLYNT_FlagEvent::Read(Tevra_RecordReader& rxReader)
{
    const u16 uPlayer = rxReader.ReadU16();
    const u8 uTeam = rxReader.ReadU8();
    const u8 uFlags = rxReader.ReadU8();
    if (rxReader.Failed() || rxReader.GetRemaining() != 0)
        return false;
    m_uPlayer = uPlayer;
    m_uTeam = uTeam;
    m_uFlags = uFlags;
    return true;
}

bool GLYNT_BombEvent::Set(Tevra_Guid uGuid, bool bKnown, s32 iTeam, bool bFlag0, bool bFlag1)
{
    Clear();
    // Flag 0 is returned even when the record stays empty, so the result does not tell whether a
    // player was found.
    if (!bKnown || uGuid == TEVRA_GUID_UNREGISTERED || GLYNT_PackEventGuid(uGuid) == 0)
        return bFlag0;
    m_uPlayer = static_cast<u16>(GLYNT_PackEventGuid(uGuid));
    m_uTeam = static_cast<u8>(iTeam);
    m_uFlags = static_cast<u8>((bFlag0 ? 1 : 0) | (bFlag1 ? 2 : 0));
    return bFlag0;
}

void GLYNT_BombEvent::Write(Tevra_RecordWriter& rxWriter) const
{
    rxWriter.WriteU16(m_uPlayer);
    rxWriter.WriteU8(m_uTeam);
    rxWriter.WriteU8(m_uFlags);
}

bool GLYNT_BombEvent::Read(Tevra_RecordReader& rxReader)
{
    const u16 uPlayer = rxReader.ReadU16();
    const u8 uTeam = rxReader.ReadU8();
    const u8 uFlags = rxReader.ReadU8();
    if (rxReader.Failed() || rxReader.GetRemaining() != 0)
        return false;
    m_uPlayer = uPlayer;
    m_uTeam = uTeam;
    m_uFlags = uFlags;
    return true;
}
