#pragma once
// GLYNT_Campaign_Continuity_Data: how a campaign level (single player or co-operative, on one machine) went,
// gathered when it ends for the next stage of the campaign: the outcome, the time it took, the players' kills and
// the squad's condition. Valid from the level's end until the next map starts loading; the full data only after a
// success. Reads outside that time are reported and give what was last gathered.
//
// Squad score, from the players P (1 or 2), the squad start points S that apply to them, the living squad members
// n with their health shares summed with the players' own in H, and the players' friendly losses L:
//   ((H + (S - n - L)) / (P + S) + (S - L) / S) / 2
// Without squad start points the second half is 1 (nobody could be lost), so a level without a squad scores from
// the players' health alone.

#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Types.h"

struct GLYNT_Mission;

class GLYNT_Campaign_Continuity_Data
{
public:
    static constexpr s32 OUTCOME_FAILED = 0;
    static constexpr s32 OUTCOME_SUCCEEDED = 1;
    static constexpr s32 OUTCOME_ENDED = 2;
    static constexpr s32 MAX_GAME_CLOCK = 86400;
    static constexpr u32 MAX_PLAYERS = 2;
    static constexpr Tevra_Guid FIRST_PLAYER_GUID = 1000;
    // A player's record: four squad settings (formation, rules of engagement, order, members), enemy kills, shots
    // fired and shots that hit an enemy.
    static constexpr u32 NUM_PLAYER_VALUES = 7;
    enum ePlayerValue : u32
    {
        VALUE_SQUAD_FORMATION = 0,
        VALUE_SQUAD_RULES = 1,
        VALUE_SQUAD_ORDER = 2,
        VALUE_SQUAD_MEMBERS = 3,
        VALUE_ENEMY_KILLS = 4,
        VALUE_SHOTS = 5,
        VALUE_ENEMY_HITS = 6,
    };
    // Start points that count: activated, kind 1 (a squad member's) or 2, not flagged away from the players' count.
    static constexpr s32 START_KIND_SQUAD = 1;
    static constexpr s32 START_KIND_COUNTED = 2;
    static constexpr u32 START_FLAG_SQUAD_MEMBER = 1u << 3;
    static constexpr u32 START_FLAG_NOT_ONE_PLAYER = 1u << 4;
    static constexpr u32 START_FLAG_NOT_TWO_PLAYERS = 1u << 5;

    // At a level's end (campaign games), before the objectives forget their outcome.
    static void GatherData();
    // The next map starts loading.
    static void FinishedWithData();
    // At a level's start: the players' kill and loss counts begin again.
    static void ResetCounters();
    // The objectives credit a player with an enemy kill, or charge him a friendly loss.
    static void CreditPlayer(Tevra_Guid uPlayer, bool bEnemyKill);

    static bool IsDataValid();
    static bool IsFullDataValid();
    static s32 GetOutcome();
    static s32 GetGameClock();
    static const GLYNT_Mission* GetMission();
    static u32 GetNumberOfPlayers();
    static f32 GetSquadScore();
    static f32 GetSecondScore();
    static u32 GetStartPointCount();
    // Player 0: both players' values added; 1 and 2 their own.
    static s32 GetPlayerValue(u32 uPlayerNumber, u32 uValue);
    static u32 GetFriendlyLosses(Tevra_Guid uPlayer);

    // The pieces of the gathering, on their own.
    static s32 ClampGameClock(f32 fSeconds);
    static f32 ComputeSquadScore(f32 fHealthShares, u32 uLivingMembers, u32 uLosses, u32 uSquadStarts, u32 uPlayers);
};
