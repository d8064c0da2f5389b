// Stepping through the choices a player makes before he spawns (weapons, skill, class, team, spawn zone), and the
// teams the host lets him change to.

#include "Game/Independent/Startup/GLYNT_Game_State.h"

#include "Game/Independent/Entity/Actor/Human/GLYNT_ClientEntity_Human.h"
#include "Game/Independent/Entity/Actor/Human/GLYNT_PlayerInfo.h"
#include "Game/Independent/Entity/Actor/Human/GLYNT_ServerPlayerLink.h"
#include "Game/Independent/Entity/PhysicalObject/GLYNT_ServerEntity_PhysicalObject.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/MPZone/GLYNT_MPSpawnZone.h"
#include "Game/Independent/Player/Client/GLYNT_ClientEntity_Player.h"
#include "Game/Independent/Player/Server/GLYNT_ServerEntity_Player.h"
#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/Rules/GLYNT_Core_Data_GameRules.h"
#include "Game/Independent/Rules/GLYNT_NetworkRole.h"
#include "Game/Independent/Rules/GLYNT_Teams.h"
#include "Game/Independent/Rules/GLYNT_Weapon_Properties.h"
#include "Game/Independent/Rules/GLYNT_Weapon_Types.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Network/Tevra_Network.h"

#include <algorithm>

namespace
{
// Larger than SPAWN_WEAPON_TYPES, so the bound in the weapon loop cannot cut the list short while
// there are 49 types; raise both together.
constexpr u32 MAX_WEAPON_CANDIDATES = 64;
// One entry goes to SPAWN_ZONE_NONE, which leaves room for 15 zones; zones further down the list
// are left out.
constexpr u32 MAX_ZONE_CANDIDATES = 16;
constexpr u32 MAX_TEAM_CANDIDATES = 3;
// The cut happens while the list is walked, before the sort, so which players past 32 are dropped
// depends on the list's own order.
constexpr u32 MAX_SPECTATE_CANDIDATES = 32;
// A player spawns with weapon types 0..48 (the player info's range).
constexpr s32 SPAWN_WEAPON_TYPES = 49;

// Zero or less switches the limit off; CanChangeTeam is where it is applied.
s32 s_iMaxTeamSwaps = 1;

// The one stepping rule: from the current value's place (the first when it is not listed) by the step, wrapping
// both ways.
s32 CycleStep(const s32* piCandidates, u32 uCount, s32 iCurrent, s32 iStep, bool* pbHasChoice)
{
    // A single candidate steps back onto itself, so it does not count as a choice.
    if (pbHasChoice)
        *pbHasChoice = uCount > 1;
    if (uCount == 0)
        return iCurrent;
    // An unlisted value counts as index 0 and the step is still applied: with {3, 7, 9} and
    // current 5, a step of 1 gives 7 and a step of 0 gives 3. A step of 0 therefore keeps a listed
    // value and replaces an unlisted one with the first.
    s32 iAt = 0;
    for (u32 u = 0; u < uCount; ++u)
    {
        if (piCandidates[u] == iCurrent)
        {
            iAt = static_cast<s32>(u);
            break;
        }
    }
    // Running off one end lands on the other end whatever the size of the step, with no modulo: of
    // three entries, index 2 plus 1 gives 0, index 0 minus 1 gives 2, and index 2 plus 2 also
    // gives 0.
    iAt += iStep;
    if (iAt < 0)
        iAt = static_cast<s32>(uCount) - 1;
    else if (iAt >= static_cast<s32>(uCount))
        iAt = 0;
    return piCandidates[iAt];
}

const GLYNT_Core_Data_GameRules& CyclingRules()
{
    return GLYNT_GetCurrentGameRules();
}

bool IsCampaignRules()
{
    return !CyclingRules().m_bMultiplayerRules;
}

// The player's team: the server player's on the host, the client player's elsewhere; -1 when he is not known.
s32 FindPlayerTeam(Tevra_Guid uPlayer)
{
    // Without a network this machine acts as the host, so the server's entities are asked then
    // too.
    if (!Tevra_Network::IsNetworkInitialised() || Tevra_Network::IsServer())
    {
        for (Tevra_HashedList<GLYNT_ServerEntity_PhysicalObject>::Iterator xIt(
                 &GLYNT_ServerEntity_PhysicalObject::GetList(), true);
             !xIt.Done(); xIt.Next())
        {
            // The list holds physical objects of many kinds; the cast yields null for those that
            // carry no player link.
            const GLYNT_ServerPlayerLink* pxPlayer = dynamic_cast<const GLYNT_ServerPlayerLink*>(xIt.GetCurrent());
            if (pxPlayer && pxPlayer->GetPlayerGuid() == uPlayer)
                return pxPlayer->GetPlayerTeam();
        }
        return -1;
    }
    GLYNT_ClientEntity_Human* pxHuman =
        dynamic_cast<GLYNT_ClientEntity_Human*>(Tevra_Entity_System::FindClientEntity(uPlayer));
    return pxHuman ? pxHuman->GetTeam() : -1;
}
} // namespace

// Collects the weapon types that fit the slot and the rules in ascending order, then lets
// CycleStep pick. A current weapon from another slot is not in that list, so stepping starts from
// the slot's first entry.
s32 GLYNT_Game_State::GetNextAvailableWeapon(s32 eCurrent, s32 iStep, s32 iSlot, s32 iSkill, bool* pbHasChoice)
{
    // Wraps by one turn, so -1 becomes 48 and 49 becomes 0. Values further out are caught by the
    // clamp below: 120 becomes 71 and then 48.
    if (eCurrent < 0)
        eCurrent += SPAWN_WEAPON_TYPES;
    else if (eCurrent >= SPAWN_WEAPON_TYPES)
        eCurrent -= SPAWN_WEAPON_TYPES;
    eCurrent = eCurrent < 0 ? 0 : (eCurrent >= SPAWN_WEAPON_TYPES ? SPAWN_WEAPON_TYPES - 1 : eCurrent);
    // A slot outside 0 to 9 asks for the slot of the current weapon, which is why eCurrent has to
    // be brought into range first.
    if (iSlot < 0 || iSlot > 9)
    {
        const GLYNT_Weapon_Properties* pxProperties = GLYNT_Weapon_Properties::GetProperties(eCurrent);
        iSlot = pxProperties ? pxProperties->m_eSlot : -1;
    }
    const bool bCampaign = IsCampaignRules();
    s32 aiCandidates[MAX_WEAPON_CANDIDATES];
    u32 uCount = 0;
    for (s32 eWeapon = 0; eWeapon < SPAWN_WEAPON_TYPES && uCount < MAX_WEAPON_CANDIDATES; ++eWeapon)
    {
        const GLYNT_Weapon_Properties* pxProperties = GLYNT_Weapon_Properties::GetProperties(eWeapon);
        if (!pxProperties || pxProperties->m_eSlot != iSlot)
            continue;
        // The campaign goes by the weapon's own offer flag and ignores iSkill; multiplayer asks
        // the game rules with slot and skill.
        const bool bAllowed = bCampaign ? pxProperties->IsOffered() : IsWeaponAllowed(eWeapon, iSlot, iSkill);
        if (bAllowed)
            aiCandidates[uCount++] = eWeapon;
    }
    if (uCount == 0)
    {
        TEVRA_ASSERT(false, "Can't find any valid weapons at all.");
        if (pbHasChoice)
            *pbHasChoice = false;
        // The caller still gets a weapon type for the slot when nothing passed the filter; other
        // slots keep the current weapon, already brought into range.
        switch (iSlot)
        {
        case GLYNT_WEAPON_SLOT_PRIMARY: return GLYNT_WEAPON_M16;
        case GLYNT_WEAPON_SLOT_SIDEARM: return GLYNT_WEAPON_DASHKOV12;
        case GLYNT_WEAPON_SLOT_EQUIPMENT: return GLYNT_WEAPON_SATCHEL;
        default: return eCurrent;
        }
    }
    return CycleStep(aiCandidates, uCount, eCurrent, iStep, pbHasChoice);
}

s32 GLYNT_Game_State::GetNextAvailableSkill(Tevra_Guid uPlayer, s32 iStep, s32 iSkill, bool* pbHasChoice)
{
    // The campaign has no skill to pick: the answer is 1 whatever iSkill and iStep are.
    if (IsCampaignRules())
    {
        if (pbHasChoice)
            *pbHasChoice = false;
        return 1;
    }
    const GLYNT_Core_Data_GameRules& rxRules = CyclingRules();
    const s32 iTeam = FindPlayerTeam(uPlayer);
    s32 aiCandidates[GLYNT_NUM_SKILLS];
    u32 uCount = 0;
    for (s32 i = 0; i < GLYNT_NUM_SKILLS; ++i)
    {
        if (rxRules.IsSkillRestricted(i))
            continue;
        // Limits count only in team games, per team. With a limit of 2, a count of 1 keeps the
        // skill open and a count of 2 closes it; a limit of 0 closes it outright. The cast keeps
        // the comparison signed.
        if (rxRules.m_bTeamGame &&
            static_cast<s32>(CountPlayersOfSkill(i, iTeam, uPlayer)) >= rxRules.GetSkillEntry(i).m_iLimit)
            continue;
        aiCandidates[uCount++] = i;
    }
    if (uCount == 0)
    {
        TEVRA_ASSERT(false, "Can't find any valid class at all.");
        if (pbHasChoice)
            *pbHasChoice = false;
        return 1;
    }
    return CycleStep(aiCandidates, uCount, iSkill, iStep, pbHasChoice);
}

s32 GLYNT_Game_State::GetNextClass(s32 iStep, s32 iClass)
{
    // With two entries a step of 1 or -1 is a toggle: 0 gives 1 and 1 gives 0 in both directions.
    // There is always a choice, so no flag is passed on.
    static constexpr s32 CLASSES[2] = {0, 1};
    return CycleStep(CLASSES, 2, iClass, iStep, nullptr);
}

bool GLYNT_Game_State::GetNextAvailableTeam(Tevra_Guid uPlayer, s32 iStep, s32& riTeam, bool bForceAuto,
                                            bool bPlayerChosen, bool bOwnMask, u32 uTeamMask, bool* pbHasChoice)
{
    // Cleared up front because most paths below return without reaching CycleStep, which alone can
    // set it to true.
    if (pbHasChoice)
        *pbHasChoice = false;
    const GLYNT_Core_Data_GameRules& rxRules = CyclingRules();
    if (!rxRules.m_bMultiplayerRules)
        return true;
    if (!rxRules.m_bTeamGame)
    {
        // Compared before riTeam is overwritten. Outside team games the result tells whether the
        // caller already had the deathmatch team, not whether a team was found.
        const bool bUnchanged = riTeam == GLYNT_TEAM_DEATHMATCH;
        riTeam = GLYNT_TEAM_DEATHMATCH;
        return bUnchanged;
    }
    // Auto-assign is turned into a real team here unless the player picked it himself, in which
    // case it stays a value he can step through. bForceAuto overrides his pick.
    if ((riTeam == GLYNT_TEAM_MP_AUTOASSIGN && !bPlayerChosen) || bForceAuto)
    {
        riTeam = PickAutoTeam(uPlayer);
        return true;
    }
    // The order fixes the mask bits: bit 0 is Alpha, bit 1 Beta, bit 2 auto-assign. It has to
    // match the bits CanChangeTeam returns. A mask of 5 leaves Alpha and auto-assign.
    static constexpr s32 TEAMS[MAX_TEAM_CANDIDATES] = {GLYNT_TEAM_MP_ALPHA, GLYNT_TEAM_MP_BETA,
                                                       GLYNT_TEAM_MP_AUTOASSIGN};
    s32 aiCandidates[MAX_TEAM_CANDIDATES];
    u32 uCount = 0;
    for (u32 u = 0; u < MAX_TEAM_CANDIDATES; ++u)
    {
        if (!bOwnMask || (uTeamMask & (1u << u)) != 0)
            aiCandidates[uCount++] = TEAMS[u];
    }
    // A mask that opens nothing leaves riTeam as it was.
    if (uCount == 0)
        return false;
    riTeam = CycleStep(aiCandidates, uCount, riTeam, iStep, pbHasChoice);
    return true;
}

s32 GLYNT_Game_State::GetNextSpawnZone(Tevra_Guid uPlayer, s32 iStep, s32 iZone, bool* pbHasChoice)
{
    if (pbHasChoice)
        *pbHasChoice = false;
    const GLYNT_Core_Data_GameRules& rxRules = CyclingRules();
    if (!rxRules.m_bMultiplayerRules || !rxRules.m_bTeamGame)
        return GLYNT_PlayerInfo::SPAWN_ZONE_NONE;
    const s32 iTeam = FindPlayerTeam(uPlayer);
    s32 aiCandidates[MAX_ZONE_CANDIDATES];
    u32 uCount = 0;
    // Always listed and always first, so the list is never empty, and a zone that has closed falls
    // back to no zone on a step of 0.
    aiCandidates[uCount++] = GLYNT_PlayerInfo::SPAWN_ZONE_NONE;
    // The host reads the server's zones and a remote client its own copies; both apply the same
    // test for activity and team.
    if (!Tevra_Network::IsNetworkInitialised() || Tevra_Network::IsServer())
    {
        for (Tevra_HashedList<GLYNT_ServerEntity_MPSpawnZone>::Iterator xIt(&GLYNT_ServerEntity_MPSpawnZone::GetList(),
                                                                           true);
             !xIt.Done() && uCount < MAX_ZONE_CANDIDATES; xIt.Next())
        {
            const GLYNT_ServerEntity_MPSpawnZone* pxZone = xIt.GetCurrent();
            if (pxZone->IsActive() && pxZone->CanTeamSpawn(iTeam))
                aiCandidates[uCount++] = pxZone->GetZoneIndex();
        }
    }
    else
    {
        for (Tevra_HashedList<GLYNT_ClientEntity_MPSpawnZone>::Iterator xIt(&GLYNT_ClientEntity_MPSpawnZone::GetList(),
                                                                           true);
             !xIt.Done() && uCount < MAX_ZONE_CANDIDATES; xIt.Next())
        {
            GLYNT_ClientEntity_MPSpawnZone* pxZone = xIt.GetCurrent();
            if (pxZone->IsActive() && pxZone->CanTeamSpawn(iTeam))
                aiCandidates[uCount++] = pxZone->GetZoneIndex();
        }
    }
    return CycleStep(aiCandidates, uCount, iZone, iStep, pbHasChoice);
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_Game_State::GetNextSpectateTarget
//   The watcher's team is his player's as this machine shows it; before his player is known, the team he asked
//   for in his settings.
// ---------------------------------------------------------------------------------------------------------------
Tevra_Guid GLYNT_Game_State::GetNextSpectateTarget(Tevra_Guid uWatcher, s32 iStep, Tevra_Guid uTarget,
                                                   bool bAllPlayers, bool* pbHasChoice)
{
    if (pbHasChoice)
        *pbHasChoice = false;
    // Only a player of this machine can be stepped; for others the target is handed back
    // unchanged.
    if (!GLYNT_GameContext::IsLocalPlayerEntity(uWatcher))
    {
        TEVRA_ASSERT(false, "Not a local player.");
        return uTarget;
    }
    s32 iWatcherTeam = -1;
    if (GLYNT_ClientEntity_Player* pxWatcher = GLYNT_ClientEntity_Player::FindEntity(uWatcher))
        iWatcherTeam = pxWatcher->GetTeam();
    if (iWatcherTeam < 0)
    {
        // An index below zero is replaced by 0, so the first player's settings are read instead of
        // going out of range through the unsigned cast.
        const s32 iIndex = GLYNT_GameContext::GetLocalPlayerIndex(uWatcher);
        iWatcherTeam =
            GLYNT_Core_Data::Get().GetPlayerSettings(static_cast<u32>(iIndex < 0 ? 0 : iIndex)).m_xMPSettings.m_uTeam;
    }
    const u32 eState = GetState();
    // The restriction to the watcher's side holds only during play and cutscenes of a team game;
    // in other states, or with bAllPlayers, enemies can be watched too.
    const bool bOwnSideOnly = !bAllPlayers && CyclingRules().m_bTeamGame &&
                              (eState == GLYNT_GAME_RULE_STATE_PLAYING || eState == GLYNT_GAME_RULE_STATE_CUTSCENE);
    s32 aiCandidates[MAX_SPECTATE_CANDIDATES];
    u32 uCount = 0;
    for (Tevra_HashedList<GLYNT_ClientEntity_Player>::Iterator xIt(&GLYNT_ClientEntity_Player::GetList(), true);
         !xIt.Done() && uCount < MAX_SPECTATE_CANDIDATES; xIt.Next())
    {
        GLYNT_ClientEntity_Player* pxPlayer = xIt.GetCurrent();
        if (!pxPlayer->IsAlive())
            continue;
        // The watcher skips the hostility test, so he stays in the list while alive even if his
        // team is not settled.
        if (bOwnSideOnly && pxPlayer->GetGuid() != uWatcher && GLYNT_IsHostileTeam(iWatcherTeam, pxPlayer->GetTeam()))
            continue;
        aiCandidates[uCount++] = static_cast<s32>(pxPlayer->GetGuid());
    }
    if (uCount == 0)
        return uWatcher;
    // The list's own order follows its buckets: the players go in GUID order, the same on every machine.
    std::sort(aiCandidates, aiCandidates + uCount);
    // A target who has died is no longer listed, so the step counts from the lowest GUID: with {4,
    // 9, 12} and target 7, a step of 1 gives 9.
    return static_cast<Tevra_Guid>(CycleStep(aiCandidates, uCount, static_cast<s32>(uTarget), iStep, pbHasChoice));
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_Game_State::CanChangeTeam
// ---------------------------------------------------------------------------------------------------------------
u8 GLYNT_Game_State::CanChangeTeam(Tevra_Guid uPlayer)
{
    // The values are the mask bits GetNextAvailableTeam tests, and 7 also includes auto-assign.
    static constexpr u8 TEAM_ALPHA_BIT = 1;
    static constexpr u8 TEAM_BETA_BIT = 2;
    static constexpr u8 ALL_TEAMS = 7;
    // The counts below come from server entities, so a remote client gets no teams at all.
    if (Tevra_Network::IsNetworkInitialised() && !Tevra_Network::IsServer())
    {
        TEVRA_ASSERT(false, "Can't run from remote clients.");
        return 0;
    }
    if (!CyclingRules().m_bTeamGame)
        return 0;
    const GLYNT_ServerPlayerLink* pxPlayer = nullptr;
    u32 uAlpha = 0;
    u32 uBeta = 0;
    for (Tevra_HashedList<GLYNT_ServerEntity_PhysicalObject>::Iterator xIt(&GLYNT_ServerEntity_PhysicalObject::GetList(),
                                                                          true);
         !xIt.Done(); xIt.Next())
    {
        const GLYNT_ServerPlayerLink* pxLink = dynamic_cast<const GLYNT_ServerPlayerLink*>(xIt.GetCurrent());
        if (!pxLink)
            continue;
        // The player is kept out of the counts: what matters is who would remain on each side
        // without him.
        if (pxLink->GetPlayerGuid() == uPlayer)
        {
            pxPlayer = pxLink;
            continue;
        }
        uAlpha += pxLink->GetPlayerTeam() == GLYNT_TEAM_MP_ALPHA ? 1u : 0u;
        uBeta += pxLink->GetPlayerTeam() == GLYNT_TEAM_MP_BETA ? 1u : 0u;
    }
    if (!pxPlayer)
        return 0;
    // Before and after play every team is open, whatever the head counts and the swap limit say.
    const u32 eState = GetState();
    if (eState != GLYNT_GAME_RULE_STATE_PLAYING && eState != GLYNT_GAME_RULE_STATE_CUTSCENE)
        return ALL_TEAMS;
    // A side nobody else is on is the only one open; with nobody else on either, every team is.
    if (uAlpha == 0)
        return uBeta > 0 ? TEAM_ALPHA_BIT : ALL_TEAMS;
    if (uBeta == 0)
        return TEAM_BETA_BIT;
    // A player without a player state counts as having made no swaps.
    const GLYNT_ServerEntity_Player* pxServerPlayer = dynamic_cast<const GLYNT_ServerEntity_Player*>(pxPlayer);
    const s32 iSwaps =
        pxServerPlayer && pxServerPlayer->HasPlayerState() ? pxServerPlayer->GetPlayerState().GetTeamSwapCount() : 0;
    // With a limit of 1, a player with no counted swap may change and one with a single swap may
    // not. The empty-side tests come earlier, so a used-up limit does not keep him from a side
    // that has nobody. The limit applies only while an external network is active.
    if (s_iMaxTeamSwaps > 0 && iSwaps >= s_iMaxTeamSwaps && GLYNT_NetworkRole::IsExternalNetworkActive())
        return 0;
    return ALL_TEAMS;
}

void GLYNT_Game_State::SetMaxTeamSwaps(s32 iMaxSwaps)
{
    s_iMaxTeamSwaps = iMaxSwaps;
}

s32 GLYNT_Game_State::GetMaxTeamSwaps()
{
    return s_iMaxTeamSwaps;
}
