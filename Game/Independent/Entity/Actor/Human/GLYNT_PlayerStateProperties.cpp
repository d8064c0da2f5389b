/*
 * Turns a player state into a full set of permissions, then narrows it by the state of the game.
 * The constructor derives the fields from the state and three flags, mostly from whether the state
 * is active, meaning SpawnProtect or Playing. The filter runs on a finished record and only takes
 * permissions away, so getting them back means building a new record.
 */
#include "Game/Independent/Entity/Actor/Human/GLYNT_PlayerStateProperties.h"

#include "Game/Independent/Context/GLYNT_GameContext.h"
#include "Independent/Debugging/Tevra_Assert.h"

GLYNT_PlayerStateProperties::GLYNT_PlayerStateProperties(s32 iState, bool bHasSpawned, bool bRespawnSent,
                                                         bool bMultiplayerRules)
{
    // Everything below tests eState, never iState, so a bad value behaves as Starting throughout.
    const s32 eState =
        TEVRA_VERIFY(iState >= 0 && iState < GLYNT_NUM_PLAYERSTATES, "Invalid player state.") ? iState : GLYNT_PLAYERSTATE_STARTING;
    const bool bActive = eState == GLYNT_PLAYERSTATE_SPAWNPROTECT || eState == GLYNT_PLAYERSTATE_PLAYING;
    m_iState = eState;
    m_bHasSpawned = bHasSpawned;
    if (eState == GLYNT_PLAYERSTATE_STARTING || eState == GLYNT_PLAYERSTATE_SPECTATING ||
        eState == GLYNT_PLAYERSTATE_RESPAWNING)
        m_iPresence = PRESENCE_ABSENT;
    else
        m_iPresence = eState == GLYNT_PLAYERSTATE_DEAD ? PRESENCE_BODY : PRESENCE_PRESENT;
    m_bProtectedOrCallingMedic =
        bMultiplayerRules && (eState == GLYNT_PLAYERSTATE_SPAWNPROTECT || eState == GLYNT_PLAYERSTATE_CALLMEDIC);
    // bRespawnSent matters in Respawning alone: once the request is sent, the player no longer
    // counts as between lives.
    if (bActive || eState == GLYNT_PLAYERSTATE_DYING || eState == GLYNT_PLAYERSTATE_CALLMEDIC)
        m_bBetweenLives = false;
    else if (eState == GLYNT_PLAYERSTATE_RESPAWNING)
        m_bBetweenLives = !bRespawnSent;
    else
        m_bBetweenLives = true;
    m_bControlsActive = bActive;
    m_bWeaponsActive = bActive;
    m_bActionsActive = bActive;
    m_bGameActive = true;
    m_bHUDVisible = bActive;
    m_iViewMode = bActive ? 0 : 3;
    m_bPlaying = eState == GLYNT_PLAYERSTATE_PLAYING;
    m_bOutOfPlay = !bActive;
    m_bInPlay = bActive;
    m_bDying = eState == GLYNT_PLAYERSTATE_DYING;
    m_bDropsItems = eState == GLYNT_PLAYERSTATE_DYING;
    m_bZoomAllowed = bActive;
    m_fFade = bHasSpawned ? 0.0f : 1.0f;
    // The fade runs down only for a first spawn in an active state. Before that it holds at 1 with
    // rate 0.
    m_fFadeRate = !bHasSpawned && bActive ? -0.5f : 0.0f;
}

void GLYNT_PlayerStateProperties::FilterByRuleState(u32 uRuleState, bool bMultiplayerRules)
{
    if (uRuleState != GLYNT_GAME_RULE_STATE_PLAYING &&
        uRuleState != GLYNT_GAME_RULE_STATE_CUTSCENE)
    {
        m_bPlaying = false;
        m_bControlsActive = false;
        m_bWeaponsActive = false;
    }
    // Relies on the order of the rule states: any value from debriefing upwards lands here,
    // including one added later.
    if (uRuleState >= GLYNT_GAME_RULE_STATE_DEBRIEFING)
    {
        m_bActionsActive = false;
        m_bGameActive = false;
        // Mode 3, which the constructor gives inactive states, is left alone; an active player's 0
        // becomes 4.
        if (m_iViewMode >= 0 && m_iViewMode <= 2)
            m_iViewMode = 4;
        if (bMultiplayerRules)
            m_bHUDVisible = false;
    }
}

const char16_t* GLYNT_PlayerStateProperties::GetStateName(s32 eState)
{
    // Indexed by state, so the order must match the enum. A state added without a name here would
    // return a null pointer.
    static const char16_t* const s_apwcNames[GLYNT_NUM_PLAYERSTATES] = {
        u"Starting", u"Spectating", u"Respawning", u"SpawnProtect", u"Playing",
        u"Dying",    u"CallMedic",  u"Dead",       u"Ending",
    };
    return eState >= 0 && eState < GLYNT_NUM_PLAYERSTATES ? s_apwcNames[eState] : u"eek!!";
}
