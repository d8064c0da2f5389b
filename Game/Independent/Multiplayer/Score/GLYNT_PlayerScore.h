#pragma once
// The records of the multiplayer score table: one per player in the game and, in team games, one for each of the
// two multiplayer teams. The host's events write them; a client's copy holds only what the score packets carry
// (GUID, score, kills, deaths, ping, medics).

#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Types.h"

struct GLYNT_PlayerScore
{
    static constexpr u32 NUM_LEVEL_COUNTS = 8;

    Tevra_Guid m_uPlayerGuid = TEVRA_GUID_UNREGISTERED; // 999 marks a record to be removed
    f32 m_fScore = 0.0f;                                 // never below 0: the events clamp it
    s32 m_iKills = 0;
    s32 m_iDeaths = 0;
    s32 m_iKillsInARow = 0;  // since the player's last death
    s32 m_iDeathsInARow = 0; // since the player's last kill
    s32 m_iTeamKills = 0;
    s32 m_iPing = 0; // milliseconds, at most 1000
    s32 m_iMedics = 0;
    bool m_bChanged = false;
    f32 m_fLastSentTime = 0.0f;
    s32 m_iRank = -1; // 1-based place after the last scoreboard sort
    // How many of the player's killing sprees (levels 1..5) and losing streaks (1..4) ended at each level, at L - 1.
    s32 m_aiSpreeLevelCount[NUM_LEVEL_COUNTS] = {};
    s32 m_aiLosingStreakLevelCount[NUM_LEVEL_COUNTS] = {};

    // Everything but the GUID back to a new record's values.
    void Clear()
    {
        const Tevra_Guid uGuid = m_uPlayerGuid;
        *this = GLYNT_PlayerScore();
        m_uPlayerGuid = uGuid;
    }
    // A score change the next send carries: the score never drops below 0.
    void AddScore(f32 fDelta)
    {
        const f32 fScore = m_fScore + fDelta < 0.0f ? 0.0f : m_fScore + fDelta;
        if (fScore != m_fScore)
            m_bChanged = true;
        m_fScore = fScore;
    }
};

struct GLYNT_TeamScore
{
    s32 m_eTeam = 0; // 4 or 5
    f32 m_fScore = 0.0f; // changed only by the events (and on clients by score packets), not the members' sum
    s32 m_iAveragePing = 0;
    s32 m_iKills = 0;
    s32 m_iDeaths = 0;
    s32 m_iReserved = 0;
};
