#pragma once
// GLYNT_PlayerStateProperties: what a player state allows, worked out from the state, whether the player has
// spawned, and whether its respawn request has been sent. States: 0 Starting, 1 Spectating, 2 Respawning,
// 3 SpawnProtect, 4 Playing, 5 Dying, 6 CallMedic, 7 Dead, 8 Ending.

#include "Independent/Core/Tevra_Types.h"

enum eGLYNT_PlayerState : s32
{
    GLYNT_PLAYERSTATE_STARTING = 0,
    GLYNT_PLAYERSTATE_SPECTATING = 1,
    GLYNT_PLAYERSTATE_RESPAWNING = 2,
    GLYNT_PLAYERSTATE_SPAWNPROTECT = 3,
    GLYNT_PLAYERSTATE_PLAYING = 4,
    GLYNT_PLAYERSTATE_DYING = 5,
    GLYNT_PLAYERSTATE_CALLMEDIC = 6,
    GLYNT_PLAYERSTATE_DEAD = 7,
    GLYNT_PLAYERSTATE_ENDING = 8,
    GLYNT_NUM_PLAYERSTATES = 9,
};

struct GLYNT_PlayerStateProperties
{
    // Presence: 0 not in the world, 1 in it, 2 a body.
    static constexpr s32 PRESENCE_ABSENT = 0;
    static constexpr s32 PRESENCE_PRESENT = 1;
    static constexpr s32 PRESENCE_BODY = 2;

    GLYNT_PlayerStateProperties() : GLYNT_PlayerStateProperties(GLYNT_PLAYERSTATE_STARTING, false, false, false) {}
    // bMultiplayerRules: the current rules' multiplayer flag.
    GLYNT_PlayerStateProperties(s32 iState, bool bHasSpawned, bool bRespawnSent, bool bMultiplayerRules);

    s32 m_iState;
    bool m_bHasSpawned;
    s32 m_iPresence;
    bool m_bProtectedOrCallingMedic;
    bool m_bBetweenLives;
    bool m_bControlsActive;
    bool m_bWeaponsActive;
    bool m_bActionsActive;
    bool m_bGameActive;
    bool m_bHUDVisible;
    s32 m_iViewMode;
    bool m_bPlaying;
    bool m_bOutOfPlay;
    bool m_bInPlay;
};
