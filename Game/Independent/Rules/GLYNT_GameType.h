#pragma once
// Game types. The core data's game type is a game mode index, and the same index numbers the mission table's
// category lists and the bits of a mission's category mask. The rules records are kept in their own order
// (GLYNT_Core_Data::GetGameRules maps a game type to its record).

#include "Independent/Core/Tevra_Types.h"

enum GLYNT_GameType : s32
{
    GLYNT_GAME_TYPE_SINGLEPLAYER = 0, // "SINGLE", the campaign
    GLYNT_GAME_TYPE_COOP = 1,         // "COOP", the co-operative campaign
    GLYNT_GAME_TYPE_DM = 2,
    GLYNT_GAME_TYPE_TDM = 3,
    GLYNT_GAME_TYPE_CTF = 4,
    GLYNT_GAME_TYPE_TKOTH = 5,
    GLYNT_GAME_TYPE_SAD = 6,
    GLYNT_GAME_TYPE_AAD = 7,
    GLYNT_GAME_TYPE_FB = 8,
    GLYNT_GAME_TYPE_FFA = 9,
    GLYNT_GAME_TYPE_TAG = 10,
    GLYNT_GAME_TYPE_TTAG = 11,
    GLYNT_GAME_TYPE_INVALID = 12,
    GLYNT_NUM_GAME_TYPES = 13, // also the answer of a parse that matched no name
};

// The playable modes: every type below GLYNT_GAME_TYPE_INVALID.
constexpr s32 GLYNT_NUM_PLAYABLE_GAME_TYPES = GLYNT_GAME_TYPE_INVALID;

inline bool GLYNT_IsCampaignGameType(s32 eGameType)
{
    return eGameType == GLYNT_GAME_TYPE_SINGLEPLAYER || eGameType == GLYNT_GAME_TYPE_COOP;
}

inline bool GLYNT_IsMultiplayerGameType(s32 eGameType)
{
    return eGameType >= GLYNT_GAME_TYPE_DM && eGameType < GLYNT_GAME_TYPE_INVALID;
}
