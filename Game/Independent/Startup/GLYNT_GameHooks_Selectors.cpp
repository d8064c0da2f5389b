/*
 * Hands the menus' value selectors one table of functions that step through the choices and name
 * them. The entries point straight at the game state, except the team step, which goes through
 * NextOwnTeam to add the host's permission.
 */
#include "Game/Independent/Startup/GLYNT_GameHooks_Selectors.h"

#include "Game/Independent/Context/GLYNT_GameContext.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_ValueSelectors.h"
#include "Game/Independent/Player/Control/GLYNT_ControllerEntity.h"
#include "Game/Independent/Player/Control/GLYNT_PlayerState_Client.h"
#include "Game/Independent/Startup/GLYNT_Game_State.h"

namespace
{
// The player's own choice of side: the sides (and the spectators) the host lets him change to.
bool NextOwnTeam(Tevra_Guid uPlayer, s32 iStep, s32& riTeam, bool* pbHasChoice)
{
    // ALL_TEAMS stands when the GUID has no local controller or the controller has no player
    // state; the mask then rules out no side. Otherwise the permission held in the player state
    // replaces it.
    u32 uMask = GLYNT_PlayerState_Client::ALL_TEAMS;
    if (GLYNT_ControllerEntity* pxController = GLYNT_GameContext::GetLocalPlayerForEntity(uPlayer))
        if (const GLYNT_PlayerState_Client* pxState = pxController->GetPlayerState())
            uMask = pxState->GetTeamPermission();
    return GLYNT_Game_State::GetNextAvailableTeam(uPlayer, iStep, riTeam, false, true, true, uMask, pbHasChoice);
}
} // namespace

void GLYNT_GameHooks_Selectors::Install()
{
    GLYNT_SelectorRules xRules;
    xRules.pfnNextSpectateTarget = &GLYNT_Game_State::GetNextSpectateTarget;
    xRules.pfnNextSpawnZone = &GLYNT_Game_State::GetNextSpawnZone;
    xRules.pfnNextClass = &GLYNT_Game_State::GetNextClass;
    xRules.pfnNextSkill = &GLYNT_Game_State::GetNextAvailableSkill;
    xRules.pfnNextTeam = &NextOwnTeam;
    xRules.pfnNextWeapon = &GLYNT_Game_State::GetNextAvailableWeapon;
    xRules.pfnSkillText = &GLYNT_Game_State::GetSkillText;
    xRules.pfnClassText = &GLYNT_Game_State::GetClassText;
    xRules.pfnTeamText = &GLYNT_Game_State::GetTeamText;
    xRules.pfnWeaponSlotText = &GLYNT_Game_State::GetWeaponSlotText;
    xRules.pfnWeaponNameText = &GLYNT_Game_State::GetWeaponNameText;
    GLYNT_SelectorRules::Set(xRules);
}

void GLYNT_GameHooks_Selectors::Remove()
{
    // A default-constructed table replaces the whole one, so no entry keeps pointing at the game
    // state.
    GLYNT_SelectorRules::Set(GLYNT_SelectorRules());
}
