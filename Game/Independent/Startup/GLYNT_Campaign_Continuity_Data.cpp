/*
 * Holds one file-local record of how a campaign level went and serves it through static getters.
 * While the level runs, CreditPlayer adds to per-player counters; at its end GatherData combines
 * them with the objectives' result, the players, their squads and the start points. A success
 * fills the whole record, any other ending just the outcome and the mission. FinishedWithData
 * withdraws the record by clearing its two flags, and ResetCounters must run before the next
 * level's first credit, because gathering leaves the counters as they are.
 */
#include "Game/Independent/Startup/GLYNT_Campaign_Continuity_Data.h"

#include "Game/Independent/AI/BuddyAI/Squad/GLYNT_Squad.h"
#include "Game/Independent/AI/BuddyAI/Squad/GLYNT_Squad_Registry.h"
#include "Game/Independent/AI/Gamescene/GLYNT_Gamescene_StartPoint.h"
#include "Game/Independent/Entity/Actor/Human/GLYNT_ServerEntity_Human.h"
#include "Game/Independent/Entity/Objective/GLYNT_Objective_System.h"
#include "Game/Independent/Player/Server/GLYNT_ServerEntity_Player.h"
#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/Rules/GLYNT_GameType.h"
#include "Game/Independent/Startup/GLYNT_Core.h"
#include "Game/Independent/Startup/GLYNT_Game_State.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Network/Tevra_Network.h"

#include <cmath>

namespace
{
struct ContinuityState
{
    // GatherData sets this flag for every ending but bFullDataValid for a success alone, so full
    // validity implies this one.
    bool bDataValid = false;
    bool bFullDataValid = false;
    s32 iOutcome = GLYNT_Campaign_Continuity_Data::OUTCOME_ENDED;
    s32 iGameClock = 0;
    const GLYNT_Mission* pxMission = nullptr;
    u32 uNumberOfPlayers = 1;
    f32 fSquadScore = 0.0f;
    f32 fSecondScore = 0.0f;
    u32 uStartPointCount = 0;
    // Rows are player slots (GUID minus FIRST_PLAYER_GUID), columns the ePlayerValue indices.
    s32 aaiPlayer[GLYNT_Campaign_Continuity_Data::MAX_PLAYERS][GLYNT_Campaign_Continuity_Data::NUM_PLAYER_VALUES] = {};
    // Counted through the level by the objectives' credits.
    u32 auEnemyKills[GLYNT_Campaign_Continuity_Data::MAX_PLAYERS] = {};
    u32 auFriendlyLosses[GLYNT_Campaign_Continuity_Data::MAX_PLAYERS] = {};
};
ContinuityState s_xData;

// Turns a player's GUID into an array index: 1000 gives 0, 1001 gives 1, and 1002 gives false with
// ruSlot left untouched.
bool PlayerSlot(Tevra_Guid uPlayer, u32& ruSlot)
{
    if (uPlayer < GLYNT_Campaign_Continuity_Data::FIRST_PLAYER_GUID ||
        uPlayer >= GLYNT_Campaign_Continuity_Data::FIRST_PLAYER_GUID + GLYNT_Campaign_Continuity_Data::MAX_PLAYERS)
        return false;
    ruSlot = uPlayer - GLYNT_Campaign_Continuity_Data::FIRST_PLAYER_GUID;
    return true;
}

// Reports a read at the wrong time but doesn't block it: the getters ignore the result and return
// the stored value.
bool CheckValid()
{
    return TEVRA_VERIFY(s_xData.bDataValid, "Continuity Data not valid!");
}

bool CheckFullValid()
{
    // Run first and kept in a local, so that a failure of the full check can't skip this one
    // through the short-circuit of &&.
    const bool bValid = CheckValid();
    return TEVRA_VERIFY(s_xData.bFullDataValid, "Full continuity data not valid!") && bValid;
}

// A start point counts for this many players when it is not flagged away from them.
bool AppliesTo(const GLYNT_Gamescene_StartPoint& rxStart, u32 uPlayers)
{
    const u32 uFlags = rxStart.GetStartPointFlags();
    // Any count other than 1 is tested against the two-player flag. A start with flags 24 (bits 3
    // and 4) is left out for one player and counts for two.
    if (uPlayers == 1)
        return (uFlags & GLYNT_Campaign_Continuity_Data::START_FLAG_NOT_ONE_PLAYER) == 0;
    return (uFlags & GLYNT_Campaign_Continuity_Data::START_FLAG_NOT_TWO_PLAYERS) == 0;
}

// Walks the list of gamescene widgets and counts the two kinds of start point separately; both
// results are zeroed first, so the caller's old values don't matter.
void CountStartPoints(u32 uPlayers, u32& ruCounted, u32& ruSquad)
{
    ruCounted = 0;
    ruSquad = 0;
    for (Tevra_HashedList<GLYNT_Gamescene_Widget>::Iterator xIterator(&GLYNT_Gamescene_Widget::GetList());
         !xIterator.Done(); xIterator.Next())
    {
        // The list holds widgets of other types too; for those the cast gives null and the next
        // test skips them.
        const GLYNT_Gamescene_StartPoint* pxStart = dynamic_cast<GLYNT_Gamescene_StartPoint*>(xIterator.GetCurrent());
        if (!pxStart || pxStart->IsDestroyPending() || !pxStart->IsActivated() || !AppliesTo(*pxStart, uPlayers))
            continue;
        if (pxStart->GetActorType() == GLYNT_Campaign_Continuity_Data::START_KIND_COUNTED)
            ++ruCounted;
        else if (pxStart->GetActorType() == GLYNT_Campaign_Continuity_Data::START_KIND_SQUAD &&
                 (pxStart->GetStartPointFlags() & GLYNT_Campaign_Continuity_Data::START_FLAG_SQUAD_MEMBER) != 0)
            ++ruSquad;
    }
}

// Current health as a fraction of the maximum, 75 of 150 giving 0.5; a maximum of 0 gives 0
// instead of a division by zero.
f32 HealthShare(const GLYNT_ServerEntity_Human& rxHuman)
{
    const f32 fMax = rxHuman.GetMaxHealth();
    return fMax > 0.0f ? rxHuman.GetHealth() / fMax : 0.0f;
}
} // namespace

// Rounds to whole seconds, halves away from zero: 90.5 becomes 91, and 0.4 becomes 0.
s32 GLYNT_Campaign_Continuity_Data::ClampGameClock(f32 fSeconds)
{
    TEVRA_ASSERT(fSeconds > 0.0f && fSeconds < static_cast<f32>(MAX_GAME_CLOCK), "Unexpected value for game clock");
    // Written as a negation so that a NaN, which fails every comparison, also ends up as 0.
    if (!(fSeconds > 0.0f))
        return 0;
    if (fSeconds > static_cast<f32>(MAX_GAME_CLOCK))
        return MAX_GAME_CLOCK;
    return static_cast<s32>(std::lround(fSeconds));
}

// Averages the group's condition and the part of the squad that was kept. With one player, 3 squad
// starts, 2 living members, 1 loss and health shares of 2.25, condition is (2.25 + 0) / 4 =
// 0.5625, kept is 2 / 3, and the score is about 0.615.
f32 GLYNT_Campaign_Continuity_Data::ComputeSquadScore(f32 fHealthShares, u32 uLivingMembers, u32 uLosses,
                                                      u32 uSquadStarts, u32 uPlayers)
{
    // The counts become floats before any subtraction, since a difference below zero would wrap
    // round in u32.
    const f32 fS = static_cast<f32>(uSquadStarts);
    const f32 fN = static_cast<f32>(uLivingMembers);
    const f32 fL = static_cast<f32>(uLosses);
    const f32 fWhole = static_cast<f32>(uPlayers + uSquadStarts);
    const f32 fCondition = fWhole > 0.0f ? (fHealthShares + (fS - fN - fL)) / fWhole : 0.0f;
    const f32 fKept = uSquadStarts > 0 ? (fS - fL) / fS : 1.0f;
    return (fCondition + fKept) * 0.5f;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_Campaign_Continuity_Data::GatherData
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_Campaign_Continuity_Data::GatherData()
{
    TEVRA_ASSERT(!s_xData.bDataValid, "Some path has neglected to call GLYNT_Campaign_Continuity_Data::FinishedWithData");
    TEVRA_ASSERT(!(Tevra_Network::IsNetworkInitialised() && Tevra_Network::IsExternalNetworkActive()),
                 "This code doesn't work on multiple machines");
    s_xData.bDataValid = true;
    s_xData.bFullDataValid = false;
    s_xData.iOutcome = GLYNT_Objective_System::IsMissionFailed() ? OUTCOME_FAILED : OUTCOME_ENDED;
    s_xData.pxMission = GLYNT_Core_Data::Get().GetCurrentMission();
    // The clock, the scores and the player records still hold an earlier level's values here,
    // which is why the full flag was cleared above.
    if (!GLYNT_Objective_System::HasSucceeded())
        return;

    s_xData.bFullDataValid = true;
    s_xData.iOutcome = OUTCOME_SUCCEEDED;
    const s32 eGameType = GLYNT_Core::GetGameTypeID();
    TEVRA_ASSERT(eGameType == GLYNT_GAME_TYPE_COOP || eGameType == GLYNT_GAME_TYPE_SINGLEPLAYER,
                 "Not coop or single player?");
    const u32 uPlayers = eGameType == GLYNT_GAME_TYPE_COOP ? 2u : 1u;
    s_xData.uNumberOfPlayers = uPlayers;

    u32 uSquadStarts = 0;
    // The first count is published as it is; the squad count only feeds the score.
    CountStartPoints(uPlayers, s_xData.uStartPointCount, uSquadStarts);

    f32 fHealthShares = 0.0f;
    u32 uLiving = 0;
    u32 uLosses = 0;
    // A player who is not in this game keeps a record of zeros, never what an earlier level left.
    for (auto& raiRecord : s_xData.aaiPlayer)
        for (s32& riValue : raiRecord)
            riValue = 0;
    for (u32 uSlot = 0; uSlot < uPlayers; ++uSlot)
    {
        s32* piRecord = s_xData.aaiPlayer[uSlot];
        const GLYNT_ServerEntity_Player* pxPlayer = GLYNT_ServerEntity_Player::FindPlayer(FIRST_PLAYER_GUID + uSlot);
        // A missing player keeps his row of zeros, and his losses and health stay out of the
        // score.
        if (!TEVRA_VERIFY(pxPlayer, "Failed to find player!"))
            continue;
        if (const GLYNT_Squad* pxSquad = GLYNT_Squad_Registry::Find(pxPlayer->GetGuid()))
        {
            piRecord[VALUE_SQUAD_FORMATION] = pxSquad->GetCurrentOrder().m_eFormation;
            piRecord[VALUE_SQUAD_RULES] = pxSquad->GetCurrentOrder().m_eRulesOfEngagement;
            piRecord[VALUE_SQUAD_ORDER] = pxSquad->GetCurrentOrder().m_eCommandType;
            piRecord[VALUE_SQUAD_MEMBERS] = static_cast<s32>(pxSquad->GetNumberInSquad());
            for (u32 u = 0; u < pxSquad->GetNumberInSquad(); ++u)
            {
                const Tevra_Guid uMember = pxSquad->GetSquadMemberGuid(static_cast<s32>(u));
                // The player's own health is added once, after the squad; counting him here as
                // well would add it twice.
                if (uMember == pxPlayer->GetGuid())
                    continue;
                const GLYNT_ServerEntity_Human* pxHuman =
                    dynamic_cast<GLYNT_ServerEntity_Human*>(Tevra_Entity_System::FindServerEntity(uMember));
                if (pxHuman && pxHuman->GetHealth() > 0.0f)
                {
                    fHealthShares += HealthShare(*pxHuman);
                    ++uLiving;
                }
            }
        }
        piRecord[VALUE_ENEMY_KILLS] = static_cast<s32>(s_xData.auEnemyKills[uSlot]);
        piRecord[VALUE_SHOTS] = static_cast<s32>(pxPlayer->GetShotCount());
        piRecord[VALUE_ENEMY_HITS] = static_cast<s32>(pxPlayer->GetEnemyHitCount());
        uLosses += s_xData.auFriendlyLosses[uSlot];
        fHealthShares += HealthShare(*pxPlayer);
        // The time since play began, on the clock the rule states start as the level's play begins.
        s_xData.iGameClock = ClampGameClock(Tevra_Timers::GetGlobalTime() - GLYNT_Game_State::GetClockStart());
    }
    // Needs the sums over all players, so it comes after the loop.
    s_xData.fSquadScore = ComputeSquadScore(fHealthShares, uLiving, uLosses, uSquadStarts, uPlayers);
    s_xData.fSecondScore = 0.0f;
}

void GLYNT_Campaign_Continuity_Data::FinishedWithData()
{
    s_xData.bDataValid = false;
    s_xData.bFullDataValid = false;
}

void GLYNT_Campaign_Continuity_Data::ResetCounters()
{
    for (u32 u = 0; u < MAX_PLAYERS; ++u)
    {
        s_xData.auEnemyKills[u] = 0;
        s_xData.auFriendlyLosses[u] = 0;
    }
}

// GUIDs outside the player range are ignored, so kills by other entities change nothing.
void GLYNT_Campaign_Continuity_Data::CreditPlayer(Tevra_Guid uPlayer, bool bEnemyKill)
{
    u32 uSlot = 0;
    if (!PlayerSlot(uPlayer, uSlot))
        return;
    if (bEnemyKill)
        ++s_xData.auEnemyKills[uSlot];
    else
        ++s_xData.auFriendlyLosses[uSlot];
}

bool GLYNT_Campaign_Continuity_Data::IsDataValid()
{
    return s_xData.bDataValid;
}

bool GLYNT_Campaign_Continuity_Data::IsFullDataValid()
{
    return s_xData.bFullDataValid;
}

s32 GLYNT_Campaign_Continuity_Data::GetOutcome()
{
    CheckValid();
    return s_xData.iOutcome;
}

s32 GLYNT_Campaign_Continuity_Data::GetGameClock()
{
    CheckFullValid();
    return s_xData.iGameClock;
}

// Makes no validity check; null until a first gathering.
const GLYNT_Mission* GLYNT_Campaign_Continuity_Data::GetMission()
{
    return s_xData.pxMission;
}

u32 GLYNT_Campaign_Continuity_Data::GetNumberOfPlayers()
{
    CheckFullValid();
    return s_xData.uNumberOfPlayers;
}

f32 GLYNT_Campaign_Continuity_Data::GetSquadScore()
{
    CheckFullValid();
    return s_xData.fSquadScore;
}

f32 GLYNT_Campaign_Continuity_Data::GetSecondScore()
{
    CheckFullValid();
    return s_xData.fSecondScore;
}

u32 GLYNT_Campaign_Continuity_Data::GetStartPointCount()
{
    CheckFullValid();
    return s_xData.uStartPointCount;
}

s32 GLYNT_Campaign_Continuity_Data::GetPlayerValue(u32 uPlayerNumber, u32 uValue)
{
    CheckFullValid();
    // Number 0 means the total, so valid numbers run up to and including the player count; the
    // other two tests keep the array index in range.
    if (!TEVRA_VERIFY(uPlayerNumber <= s_xData.uNumberOfPlayers, "Invalid player number") ||
        uPlayerNumber > MAX_PLAYERS || uValue >= NUM_PLAYER_VALUES)
        return 0;
    // In a one-player game the second row was zeroed by the gathering, so the total equals player
    // 1's value.
    if (uPlayerNumber == 0)
        return s_xData.aaiPlayer[0][uValue] + s_xData.aaiPlayer[1][uValue];
    return s_xData.aaiPlayer[uPlayerNumber - 1][uValue];
}

// Reads the running counter, not the gathered record, so it also works while the level is played.
u32 GLYNT_Campaign_Continuity_Data::GetFriendlyLosses(Tevra_Guid uPlayer)
{
    u32 uSlot = 0;
    return PlayerSlot(uPlayer, uSlot) ? s_xData.auFriendlyLosses[uSlot] : 0;
}
