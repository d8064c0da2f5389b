#pragma once
// GLYNT_PlayerStateProperties: what a player state allows, computed from the state, whether the player has spawned
// since the last Starting, and the respawn flag. The client's player state keeps one for its player and adjusts it
// each frame (the rule state, a carried item, an open menu); the controller reads it.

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
    s32 m_iState = GLYNT_PLAYERSTATE_STARTING;
    bool m_bHasSpawned = false;
    s32 m_iPresence = 0;                 // 0 not yet in, 1 in the game, 2 dead
    bool m_bProtectedOrCallingMedic = false;
    bool m_bBetweenLives = true;
    bool m_bControlsActive = false;      // movement
    bool m_bWeaponsActive = false;
    bool m_bActionsActive = false;
    bool m_bGameActive = true;
    bool m_bHUDVisible = false;
    s32 m_iViewMode = 3;
    bool m_bPlaying = false;
    bool m_bOutOfPlay = true;
    bool m_bInPlay = false;
    bool m_bDying = false;
    bool m_bDropsItems = false;
    bool m_bMenuShown = false;           // the player's menu covers the view
    bool m_bZoomAllowed = false;
    f32 m_fFade = 1.0f;
    f32 m_fFadeRate = 0.0f;

    // The record of a state (0..8; another is reported and gives the Starting record). The multiplayer flag is the
    // current rules'.
    static GLYNT_PlayerStateProperties Make(s32 iState, bool bHasSpawned, bool bRespawn, bool bMultiplayerRules);

    // The game rules' limits: outside the rule states Playing and Cutscene nobody moves, shoots or counts as
    // playing; from Debriefing on nobody acts, the view leaves the player and, under multiplayer rules, the HUD goes.
    void ApplyRuleState(u32 uRuleState, bool bMultiplayerRules);
};
