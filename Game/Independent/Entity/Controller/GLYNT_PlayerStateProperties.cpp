/*
 * Turns a player state into a full set of permissions, then narrows that set by the state of the
 * game rules. Make builds a fresh record from its arguments alone, and ApplyRuleState edits a
 * record in place. The second step only takes permissions away, so a record it has limited gets
 * them back only by being made again.
 */
#include "Game/Independent/Entity/Controller/GLYNT_PlayerStateProperties.h"

#include "Game/Independent/Core/GLYNT_Game_State.h"
#include "Independent/Debugging/Tevra_Assert.h"

GLYNT_PlayerStateProperties GLYNT_PlayerStateProperties::Make(s32 iState, bool bHasSpawned, bool bRespawn,
                                                              bool bMultiplayerRules)
{
    // A bad state is replaced before anything is derived from it, so m_iState holds the Starting
    // value and not the number passed in.
    if (!TEVRA_VERIFY(iState >= 0 && iState < GLYNT_NUM_PLAYERSTATES, "Invalid player state."))
        iState = GLYNT_PLAYERSTATE_STARTING;
    GLYNT_PlayerStateProperties xProperties;
    const bool bActive = iState == GLYNT_PLAYERSTATE_SPAWNPROTECT || iState == GLYNT_PLAYERSTATE_PLAYING;
    xProperties.m_iState = iState;
    xProperties.m_bHasSpawned = bHasSpawned;
    switch (iState)
    {
    case GLYNT_PLAYERSTATE_STARTING:
    case GLYNT_PLAYERSTATE_SPECTATING:
    case GLYNT_PLAYERSTATE_RESPAWNING:
        xProperties.m_iPresence = 0;
        break;
    case GLYNT_PLAYERSTATE_DEAD:
        xProperties.m_iPresence = 2;
        break;
    // Dying, CallMedic and Ending count as present here although bActive is false for them.
    default:
        xProperties.m_iPresence = 1;
        break;
    }
    xProperties.m_bProtectedOrCallingMedic =
        bMultiplayerRules && (iState == GLYNT_PLAYERSTATE_SPAWNPROTECT || iState == GLYNT_PLAYERSTATE_CALLMEDIC);
    switch (iState)
    {
    case GLYNT_PLAYERSTATE_SPAWNPROTECT:
    case GLYNT_PLAYERSTATE_PLAYING:
    case GLYNT_PLAYERSTATE_DYING:
    case GLYNT_PLAYERSTATE_CALLMEDIC:
        xProperties.m_bBetweenLives = false;
        break;
    // Respawning counts as between lives only while the respawn flag is clear.
    case GLYNT_PLAYERSTATE_RESPAWNING:
        xProperties.m_bBetweenLives = !bRespawn;
        break;
    default:
        xProperties.m_bBetweenLives = true;
        break;
    }
    xProperties.m_bControlsActive = bActive;
    xProperties.m_bWeaponsActive = bActive;
    xProperties.m_bActionsActive = bActive;
    xProperties.m_bGameActive = true;
    xProperties.m_bHUDVisible = bActive;
    xProperties.m_iViewMode = bActive ? 0 : 3;
    xProperties.m_bPlaying = iState == GLYNT_PLAYERSTATE_PLAYING;
    xProperties.m_bOutOfPlay = !bActive;
    xProperties.m_bInPlay = bActive;
    xProperties.m_bDying = iState == GLYNT_PLAYERSTATE_DYING;
    xProperties.m_bDropsItems = iState == GLYNT_PLAYERSTATE_DYING;
    xProperties.m_bZoomAllowed = bActive;
    xProperties.m_fFade = bHasSpawned ? 0.0f : 1.0f;
    // An unspawned player in SpawnProtect gets fade 1 and rate -0.5, while one in Starting gets
    // fade 1 and rate 0, so the darkness holds.
    xProperties.m_fFadeRate = (!bHasSpawned && bActive) ? -0.5f : 0.0f;
    return xProperties;
}

void GLYNT_PlayerStateProperties::ApplyRuleState(u32 uRuleState, bool bMultiplayerRules)
{
    if (uRuleState != GLYNT_Game_State::GLYNT_GAME_RULE_STATE_PLAYING &&
        uRuleState != GLYNT_Game_State::GLYNT_GAME_RULE_STATE_CUTSCENE)
    {
        m_bPlaying = false;
        m_bControlsActive = false;
        m_bWeaponsActive = false;
    }
    // This is an ordered comparison, so it relies on the rule states numbered above Debriefing
    // being later ones.
    if (uRuleState >= GLYNT_Game_State::GLYNT_GAME_RULE_STATE_DEBRIEFING)
    {
        m_bActionsActive = false;
        m_bGameActive = false;
        // Make gives view mode 0 or 3; 0 becomes 4 here, and 3 stays as it is.
        if (m_iViewMode >= 0 && m_iViewMode <= 2)
            m_iViewMode = 4;
        if (bMultiplayerRules)
            m_bHUDVisible = false;
    }
}
