/*
 * Squeezes a player's score record into two 32-bit words and restores it. A sender calls Pack and
 * then Write; a receiver calls Read and then Unpack. The trip loses detail: scores come back
 * whole, pings in steps of 4, and values outside a field come back as its limit.
 */
#include "Game/Independent/Multiplayer/Score/GLYNT_ScorePacket.h"

#include "Game/Independent/Multiplayer/Score/GLYNT_PlayerScore.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Debugging/Tevra_Assert.h"

#include <cmath>

namespace
{
// The signed 64-bit input lets a negative value arrive as negative and become 0 instead of
// wrapping. With 12 bits, 5000 becomes 4095.
u32 ClampField(s64 iValue, u32 uBits)
{
    const s64 iMax = (s64{1} << uBits) - 1;
    return static_cast<u32>(iValue < 0 ? 0 : (iValue > iMax ? iMax : iValue));
}

// A float rounded to the nearest integer, kept inside s64 (a NaN counts as 0).
s64 RoundScore(f32 fScore)
{
    if (!(fScore == fScore))
        return 0;
    const f64 dRounded = std::round(static_cast<f64>(fScore));
    // The bounds come before the cast because converting an out-of-range float to an integer is
    // undefined.
    return dRounded < -1.0e9 ? s64{-1000000000} : (dRounded > 1.0e9 ? s64{1000000000} : static_cast<s64>(dRounded));
}
} // namespace

void GLYNT_ScorePacket::Pack(const GLYNT_PlayerScore& rxRecord)
{
    // A GUID outside the range is clamped to another player's number (1300 would travel as 1255),
    // so CanCarry has to hold beforehand.
    const u32 uPlayer = ClampField(static_cast<s64>(rxRecord.m_uPlayerGuid) - FIRST_GUID, BITS_PLAYER);
    const u32 uScore = ClampField(RoundScore(rxRecord.m_fScore), BITS_SCORE);
    TEVRA_ASSERT(uScore <= (1u << (BITS_SCORE - 1)) - 1, "Player score too high for scoring packets.");
    const u32 uKills = ClampField(rxRecord.m_iKills, BITS_KILLS);
    const u32 uDeaths = ClampField(rxRecord.m_iDeaths, BITS_DEATH);
    // Integer division drops the remainder: 87 ms is stored as 21 and unpacks as 84.
    const u32 uPing = ClampField(rxRecord.m_iPing / 4, BITS_PING);
    const u32 uMedics = ClampField(rxRecord.m_iMedics, BITS_MEDIC);
    m_auWords[0] = uPlayer | (uScore << BITS_PLAYER) | (uKills << (BITS_PLAYER + BITS_SCORE));
    m_auWords[1] = uDeaths | (uPing << BITS_DEATH) | (uMedics << (BITS_DEATH + BITS_PING));
}

void GLYNT_ScorePacket::Unpack(GLYNT_PlayerScore& rxRecord) const
{
    rxRecord.m_uPlayerGuid = GetPlayerGuid();
    rxRecord.m_fScore = static_cast<f32>((m_auWords[0] >> BITS_PLAYER) & 0xFFFu);
    rxRecord.m_iKills = static_cast<s32>((m_auWords[0] >> (BITS_PLAYER + BITS_SCORE)) & 0xFFFu);
    rxRecord.m_iDeaths = static_cast<s32>(m_auWords[1] & 0xFFFu);
    const s32 iPing = static_cast<s32>(((m_auWords[1] >> BITS_DEATH) & 0xFFu) * 4u);
    // A full field of 255 would give 1020, hence the cap.
    rxRecord.m_iPing = iPing > 1000 ? 1000 : iPing;
    rxRecord.m_iMedics = static_cast<s32>((m_auWords[1] >> (BITS_DEATH + BITS_PING)) & 0xFFFu);
    rxRecord.m_iRank = -1;
}

void GLYNT_ScorePacket::Write(Tevra_RecordWriter& rxWriter) const
{
    rxWriter.WriteU32(m_auWords[0]);
    rxWriter.WriteU32(m_auWords[1]);
}

void GLYNT_ScorePacket::Read(Tevra_RecordReader& rxReader)
{
    // Must mirror the order in Write.
    m_auWords[0] = rxReader.ReadU32();
    m_auWords[1] = rxReader.ReadU32();
}
