/*
 * Works out, in one constructor, the flags that a player state gives. SpawnProtect and Playing
 * count as active and share the controls, weapons, HUD and in-play flags; the other states get
 * view mode 3 and count as out of play.
 */
#include "Game/Independent/Entity/PhysicalObject/Actor/Human/Player/GLYNT_PlayerStateProperties.h"

GLYNT_PlayerStateProperties::GLYNT_PlayerStateProperties(s32 iState, bool bHasSpawned, bool bRespawnSent,
                                                         bool bMultiplayerRules)
    : m_iState(iState), m_bHasSpawned(bHasSpawned)
{
    const bool bActive = iState == GLYNT_PLAYERSTATE_SPAWNPROTECT || iState == GLYNT_PLAYERSTATE_PLAYING;
    if (iState == GLYNT_PLAYERSTATE_STARTING || iState == GLYNT_PLAYERSTATE_SPECTATING ||
        iState == GLYNT_PLAYERSTATE_RESPAWNING)
        m_iPresence = PRESENCE_ABSENT;
    else if (iState == GLYNT_PLAYERSTATE_DEAD)
        m_iPresence = PRESENCE_BODY;
    else
        m_iPresence = PRESENCE_PRESENT;
    m_bProtectedOrCallingMedic =
        (iState == GLYNT_PLAYERSTATE_SPAWNPROTECT || iState == GLYNT_PLAYERSTATE_CALLMEDIC) && bMultiplayerRules;
    // Respawning counts as between lives only until the respawn request is sent: bRespawnSent
    // false gives true, and bRespawnSent true gives false.
    if (bActive || iState == GLYNT_PLAYERSTATE_DYING || iState == GLYNT_PLAYERSTATE_CALLMEDIC)
        m_bBetweenLives = false;
    else if (iState == GLYNT_PLAYERSTATE_RESPAWNING)
        m_bBetweenLives = !bRespawnSent;
    else
        m_bBetweenLives = true;
    m_bControlsActive = bActive;
    m_bWeaponsActive = bActive;
    m_bActionsActive = bActive;
    m_bGameActive = true;
    m_bHUDVisible = bActive;
    m_iViewMode = bActive ? 0 : 3;
    m_bPlaying = iState == GLYNT_PLAYERSTATE_PLAYING;
    m_bOutOfPlay = !bActive;
    m_bInPlay = bActive;
}
