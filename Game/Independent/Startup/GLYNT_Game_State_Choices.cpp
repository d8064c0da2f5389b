// The host's check of the choices a player makes before he spawns: weapons, skill and team under the current rules.

#include "Game/Independent/Startup/GLYNT_Game_State.h"

#include "Game/Independent/Entity/Actor/Human/GLYNT_PlayerInfo.h"
#include "Game/Independent/Entity/Actor/Human/GLYNT_ServerPlayerLink.h"
#include "Game/Independent/Entity/PhysicalObject/GLYNT_ServerEntity_PhysicalObject.h"
#include "Game/Independent/Rules/GLYNT_Core_Data_GameRules.h"
#include "Game/Independent/Rules/GLYNT_Teams.h"
#include "Game/Independent/Rules/GLYNT_Weapon_Properties.h"
#include "Game/Independent/Rules/GLYNT_Weapon_Types.h"

namespace
{
// The spawn slot of each weapon choice, and what the slot falls back to when the skill has no choice in it.
constexpr s32 s_aiChoiceSlots[3] = {GLYNT_WEAPON_SLOT_PRIMARY, GLYNT_WEAPON_SLOT_SIDEARM, GLYNT_WEAPON_SLOT_EQUIPMENT};
constexpr s32 s_aiFallbacks[3] = {GLYNT_WEAPON_M16, GLYNT_WEAPON_DASHKOV12, GLYNT_WEAPON_SATCHEL};

// Whether the player may pick the skill on the team under the rules (a team not yet chosen counts no one).
bool IsSkillFree(const GLYNT_Core_Data_GameRules& rxRules, s32 iSkill, s32 iTeam, Tevra_Guid uPlayer)
{
    if (iSkill < 0 || iSkill >= GLYNT_NUM_SKILLS || rxRules.IsSkillRestricted(iSkill))
        return false;
    return !rxRules.m_bTeamGame || iTeam == GLYNT_TEAM_MP_AUTOASSIGN ||
           GLYNT_Game_State::CountPlayersOfSkill(iSkill, iTeam, uPlayer) <
               static_cast<u32>(rxRules.GetSkillEntry(iSkill).m_iLimit);
}

// The first weapon the skill may pick for the slot that the packed player info can carry; -1 when there is none.
s32 FirstPackableChoice(s32 iSlot, s32 iSkill)
{
    for (s32 eWeapon = 0; eWeapon <= static_cast<s32>(GLYNT_PlayerInfo::MAX_PACKED_WEAPON); ++eWeapon)
    {
        if (GLYNT_Game_State::IsWeaponAllowed(eWeapon, iSlot, iSkill))
            return eWeapon;
    }
    return -1;
}

// Whether the weapon may stand in the choice: one the skill may pick for the choice's slot, or the slot's fallback
// when the skill has none there among the types of five bits (the medic's equipment: he may take the fallback or
// his medipack, which the third choice carries too).
bool IsChoiceAllowed(u32 uChoice, s32 eWeapon, s32 iSkill)
{
    const s32 iSlot = s_aiChoiceSlots[uChoice];
    if (FirstPackableChoice(iSlot, iSkill) >= 0)
        return GLYNT_Game_State::IsWeaponAllowed(eWeapon, iSlot, iSkill);
    return eWeapon == s_aiFallbacks[uChoice] || (GLYNT_PlayerInfo::IsPackableChoice(uChoice, eWeapon) &&
                                                 GLYNT_Game_State::IsWeaponAllowed(eWeapon, iSlot, iSkill));
}

f32 (*s_pfnGetTeamScore)(s32 iTeam) = nullptr;

bool IsSide(s32 iTeam)
{
    return iTeam == GLYNT_TEAM_MP_ALPHA || iTeam == GLYNT_TEAM_MP_BETA || iTeam == GLYNT_TEAM_MP_AUTOASSIGN;
}

// A request for either side from a player who plays on one keeps him there (it is no change of team); anyone
// else gets the balanced side.
s32 KeepSideOrPick(Tevra_Guid uPlayer)
{
    for (Tevra_HashedList<GLYNT_ServerEntity_PhysicalObject>::Iterator xIterator(
             &GLYNT_ServerEntity_PhysicalObject::GetList(), true);
         !xIterator.Done(); xIterator.Next())
    {
        const GLYNT_ServerPlayerLink* pxPlayer = dynamic_cast<const GLYNT_ServerPlayerLink*>(xIterator.GetCurrent());
        if (pxPlayer && pxPlayer->GetPlayerGuid() == uPlayer &&
            (pxPlayer->GetPlayerTeam() == GLYNT_TEAM_MP_ALPHA || pxPlayer->GetPlayerTeam() == GLYNT_TEAM_MP_BETA))
            return pxPlayer->GetPlayerTeam();
    }
    return GLYNT_Game_State::PickAutoTeam(uPlayer);
}
} // namespace

bool GLYNT_Game_State::IsWeaponAllowed(s32 eWeapon, s32 iSlot, s32 iSkill)
{
    if (!GLYNT_IsRealWeapon(eWeapon) || iSkill < 0 || iSkill >= GLYNT_NUM_SKILLS)
        return false;
    const GLYNT_Weapon_Properties* pxProperties = GLYNT_Weapon_Properties::GetProperties(eWeapon);
    if (!pxProperties || pxProperties->m_eSlot != iSlot || !pxProperties->IsOffered())
        return false;
    if ((pxProperties->m_uClassMask & (1u << iSkill)) == 0)
        return false;
    const GLYNT_Core_Data_GameRules& rxRules = GLYNT_GetCurrentGameRules();
    const s32 iRestrictedIndex = GLYNT_Core_Data_GameRules::GetRestrictedIndex(eWeapon);
    return iRestrictedIndex == 0 || !rxRules.IsWeaponRestricted(iRestrictedIndex);
}

u32 GLYNT_Game_State::CountPlayersOfSkill(s32 iSkill, s32 iTeam, Tevra_Guid uExcluded)
{
    u32 uCount = 0;
    for (Tevra_HashedList<GLYNT_ServerEntity_PhysicalObject>::Iterator xIterator(
             &GLYNT_ServerEntity_PhysicalObject::GetList(), true);
         !xIterator.Done(); xIterator.Next())
    {
        const GLYNT_ServerPlayerLink* pxPlayer = dynamic_cast<const GLYNT_ServerPlayerLink*>(xIterator.GetCurrent());
        if (pxPlayer && pxPlayer->GetPlayerGuid() != uExcluded && pxPlayer->GetPlayerSkill() == iSkill &&
            pxPlayer->GetPlayerTeam() == iTeam)
            ++uCount;
    }
    return uCount;
}

void GLYNT_Game_State::SetTeamScoreSource(f32 (*pfnGetTeamScore)(s32 iTeam))
{
    s_pfnGetTeamScore = pfnGetTeamScore;
}

s32 GLYNT_Game_State::PickAutoTeam(Tevra_Guid uPlayer)
{
    const GLYNT_Core_Data_GameRules& rxRules = GLYNT_GetCurrentGameRules();
    if (!rxRules.m_bMultiplayerRules)
        return GLYNT_TEAM_USARMY;
    if (!rxRules.m_bTeamGame)
        return GLYNT_TEAM_DEATHMATCH;
    u32 uAlpha = 0;
    u32 uBeta = 0;
    for (Tevra_HashedList<GLYNT_ServerEntity_PhysicalObject>::Iterator xIterator(
             &GLYNT_ServerEntity_PhysicalObject::GetList(), true);
         !xIterator.Done(); xIterator.Next())
    {
        const GLYNT_ServerPlayerLink* pxPlayer = dynamic_cast<const GLYNT_ServerPlayerLink*>(xIterator.GetCurrent());
        if (!pxPlayer || pxPlayer->GetPlayerGuid() == uPlayer)
            continue;
        uAlpha += pxPlayer->GetPlayerTeam() == GLYNT_TEAM_MP_ALPHA ? 1u : 0u;
        uBeta += pxPlayer->GetPlayerTeam() == GLYNT_TEAM_MP_BETA ? 1u : 0u;
    }
    if (uAlpha != uBeta)
        return uAlpha < uBeta ? GLYNT_TEAM_MP_ALPHA : GLYNT_TEAM_MP_BETA;
    const f32 fAlpha = s_pfnGetTeamScore ? s_pfnGetTeamScore(GLYNT_TEAM_MP_ALPHA) : 0.0f;
    const f32 fBeta = s_pfnGetTeamScore ? s_pfnGetTeamScore(GLYNT_TEAM_MP_BETA) : 0.0f;
    if (fAlpha != fBeta)
        return fAlpha < fBeta ? GLYNT_TEAM_MP_ALPHA : GLYNT_TEAM_MP_BETA;
    return GLYNT_TEAM_MP_ALPHA + static_cast<s32>(uPlayer & 1u);
}

bool GLYNT_Game_State::ValidatePlayerInfo(Tevra_Guid uPlayer, GLYNT_PlayerInfo& rxInfo)
{
    const GLYNT_Core_Data_GameRules& rxRules = GLYNT_GetCurrentGameRules();
    if (!rxRules.m_bMultiplayerRules)
        return true;

    if (!rxRules.m_bTeamGame)
        rxInfo.SetTeam(GLYNT_TEAM_DEATHMATCH);
    else if (!IsSide(rxInfo.GetTeam()))
        return false;
    else if (rxInfo.GetTeam() == GLYNT_TEAM_MP_AUTOASSIGN)
        rxInfo.SetTeam(KeepSideOrPick(uPlayer));
    const s32 iTeam = rxInfo.GetTeam();

    const s32 iSkill = rxInfo.GetSkill();
    if (!IsSkillFree(rxRules, iSkill, iTeam, uPlayer))
        return false;
    for (u32 uChoice = 0; uChoice < 3; ++uChoice)
    {
        if (!IsChoiceAllowed(uChoice, rxInfo.GetWeapon(uChoice), iSkill))
            return false;
    }
    return true;
}

bool GLYNT_Game_State::ValidateSpawnParams(Tevra_Guid uPlayer, GLYNT_PlayerInfo& rxInfo)
{
    const GLYNT_Core_Data_GameRules& rxRules = GLYNT_GetCurrentGameRules();
    if (!rxRules.m_bMultiplayerRules)
        return true;
    bool bValid = true;
    const s32 iTeam = rxInfo.GetTeam();
    if (!rxRules.m_bTeamGame ? iTeam != GLYNT_TEAM_DEATHMATCH : !IsSide(iTeam))
    {
        rxInfo.SetTeam(rxRules.m_bTeamGame ? GLYNT_TEAM_MP_ALPHA : GLYNT_TEAM_DEATHMATCH);
        bValid = false;
    }
    // Asking for either side is a valid request: the host picks the side.
    if (rxRules.m_bTeamGame && rxInfo.GetTeam() == GLYNT_TEAM_MP_AUTOASSIGN)
        rxInfo.SetTeam(PickAutoTeam(uPlayer));

    if (!IsSkillFree(rxRules, rxInfo.GetSkill(), rxInfo.GetTeam(), uPlayer))
    {
        bValid = false;
        for (s32 iSkill = 0; iSkill < GLYNT_NUM_SKILLS; ++iSkill)
        {
            if (IsSkillFree(rxRules, iSkill, rxInfo.GetTeam(), uPlayer) && rxInfo.SetSkill(iSkill))
                break;
        }
    }

    const s32 iSkill = rxInfo.GetSkill();
    for (u32 uChoice = 0; uChoice < 3; ++uChoice)
    {
        if (IsChoiceAllowed(uChoice, rxInfo.GetWeapon(uChoice), iSkill))
            continue;
        bValid = false;
        const s32 eFirst = FirstPackableChoice(s_aiChoiceSlots[uChoice], iSkill);
        rxInfo.SetWeapon(uChoice, eFirst >= 0 ? eFirst : s_aiFallbacks[uChoice]);
    }
    // A tent his team may not spawn at is no choice: he spawns where the level puts him.
    const s32 iZone = rxInfo.GetSpawnZone();
    if (iZone != GLYNT_PlayerInfo::SPAWN_ZONE_NONE && GetNextSpawnZone(uPlayer, 0, iZone, nullptr) != iZone)
        rxInfo.SetSpawnZone(GLYNT_PlayerInfo::SPAWN_ZONE_NONE);
    return bValid;
}
