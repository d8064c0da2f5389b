#pragma once
// Player states and what each allows, worked out from the state, whether the player has spawned since the last
// Starting, and (Respawning only) whether the respawn request was sent. The server's state machine applies them to
// its player every frame and on every state change; the client's player state keeps one for its local player and
// adjusts it each frame (the rule state, a carried item, an open menu); the client player reads them from its
// state record.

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

    s32 m_iState = GLYNT_PLAYERSTATE_STARTING;
    bool m_bHasSpawned = false;
    s32 m_iPresence = PRESENCE_ABSENT;
    bool m_bProtectedOrCallingMedic = false;
    bool m_bBetweenLives = true;
    bool m_bControlsActive = false;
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

    GLYNT_PlayerStateProperties() = default;
    // bMultiplayerRules: the current rules' multiplayer flag. A state outside 0..8 is reported and gives the
    // Starting record.
    GLYNT_PlayerStateProperties(s32 iState, bool bHasSpawned, bool bRespawnSent, bool bMultiplayerRules);

    // The game state's filter: what the rule state (GLYNT_Game_State) does not allow is cleared.
    void FilterByRuleState(u32 uRuleState, bool bMultiplayerRules);

    // The state's display name ("eek!!" for a value outside 0..8).
    static const char16_t* GetStateName(s32 eState);
};
