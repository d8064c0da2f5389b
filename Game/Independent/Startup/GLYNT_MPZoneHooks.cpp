/*
 * Connects the multiplayer zones with the players, the scoring and the spawn system through tables
 * of plain functions. Zones call out through the GLYNT_MPZone hooks to visit players, take a
 * carried item or report a score, which is passed on to the multiplayer events. The spawn system
 * calls in the other direction: GetSpawnZone describes a hill or tent by its place in its list,
 * and GetZoneSpawnPosition later finds the same zone by that place. Nothing is stored here, so
 * Install has to run before either side relies on these functions.
 */
#include "Game/Independent/Startup/GLYNT_MPZoneHooks.h"

#include "Game/Independent/AI/Gamescene/GLYNT_Gamescene_StartPoint.h"
#include "Game/Independent/Dynamics/GLYNT_BoundingBox_System.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/MPZone/GLYNT_MPBombSite.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/MPZone/GLYNT_MPHillZone.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/MPZone/GLYNT_MPSpawnZone.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/MPZone/GLYNT_MPZone.h"
#include "Game/Independent/Multiplayer/Events/GLYNT_Multiplayer_EventSystem.h"
#include "Game/Independent/Multiplayer/GLYNT_Multiplayer_SpawnSystem.h"
#include "Game/Independent/Player/Server/GLYNT_ServerEntity_Player.h"
#include "Independent/Dynamics/Tevra_Dynamic_Object.h"

namespace
{
// Copies what a zone needs to know of a player into a plain record. The player must have his state
// machine, since the carried item is read from it.
void DescribeZonePlayer(const GLYNT_ServerEntity_Player& rxPlayer, GLYNT_MPZone::Player& rxOut)
{
    rxOut.m_uGuid = rxPlayer.GetGuid();
    s32 iTeam = 0;
    // A player for whom no live team is found is described as team 0.
    rxOut.m_iTeam = GLYNT_ServerEntity_Player::GetLivePlayerTeam(rxOut.m_uGuid, iTeam) ? iTeam : 0;
    rxPlayer.GetPosition(rxOut.m_xPosition);
    rxOut.m_fHealth = rxPlayer.GetHealth();
    rxOut.m_bInPlay = rxPlayer.IsPlayerInPlay(false);
    rxOut.m_iCarriedItem = rxPlayer.GetPlayerState().GetStateInfo().m_iCarriedItem;
    // Without a body the flag and the box keep the record's initial values, so a visitor should
    // look at m_bHasBody before using the box.
    if (const Tevra_Dynamic_Object* pxBody = rxPlayer.GetDynamicsBlock())
    {
        rxOut.m_bHasBody = true;
        rxOut.m_xWorldBox = pxBody->GetWorldBox();
    }
}

// One walk of the server's physical objects: the players among them that have their state machine.
void ForEachZonePlayer(void (*pfnVisit)(const GLYNT_MPZone::Player& rxPlayer, void* pUser), void* pUser)
{
    for (Tevra_HashedList<GLYNT_ServerEntity_PhysicalObject>::Iterator xIt(&GLYNT_ServerEntity_PhysicalObject::GetList(),
                                                                          true);
         !xIt.Done(); xIt.Next())
    {
        // The list holds every kind of physical object; the cast gives null for those that are not
        // players.
        const GLYNT_ServerEntity_Player* pxPlayer = dynamic_cast<const GLYNT_ServerEntity_Player*>(xIt.GetCurrent());
        if (!pxPlayer || !pxPlayer->HasPlayerState())
            continue;
        // A fresh record for each player, gone after the visit: a visitor that needs it longer
        // must copy it, not keep the reference.
        GLYNT_MPZone::Player xPlayer;
        DescribeZonePlayer(*pxPlayer, xPlayer);
        pfnVisit(xPlayer, pUser);
    }
}

void TakeCarriedItem(Tevra_Guid uPlayer)
{
    // Visitors see only a constant copy of a player, so a change to him goes through his GUID and
    // a new lookup.
    GLYNT_ServerEntity_Player* pxPlayer = GLYNT_ServerEntity_Player::FindPlayer(uPlayer);
    if (pxPlayer && pxPlayer->HasPlayerState())
        pxPlayer->GetPlayerState().EndCarriedItem();
}
// Hill i of the hill list, in list order.
GLYNT_ServerEntity_MPHillZone* FindHillInOrder(u32 uIndex)
{
    // The index is a place in the list, not the hill's own number: index 2 is the third hill met,
    // whatever its GetHillIndex says. An index past the end gives null.
    u32 uAt = 0;
    for (Tevra_HashedList<GLYNT_ServerEntity_MPHillZone>::Iterator xIt(&GLYNT_ServerEntity_MPHillZone::GetList(), true);
         !xIt.Done(); xIt.Next(), ++uAt)
    {
        if (uAt == uIndex)
            return xIt.GetCurrent();
    }
    return nullptr;
}

// Tent i of the spawn-zone list, in list order.
GLYNT_ServerEntity_MPSpawnZone* FindTentInOrder(u32 uIndex)
{
    // Each call walks from the head of the list, so an index names the same tent only while the
    // list stays unchanged.
    u32 uAt = 0;
    for (Tevra_HashedList<GLYNT_ServerEntity_MPSpawnZone>::Iterator xIt(&GLYNT_ServerEntity_MPSpawnZone::GetList(),
                                                                       true);
         !xIt.Done(); xIt.Next(), ++uAt)
    {
        if (uAt == uIndex)
            return xIt.GetCurrent();
    }
    return nullptr;
}

// The spawn system's view of the zones it spawns players at: hills by their index and holding team, tents by
// their index and owner (a tent whose capture has gone too far for its owners to spawn at counts as contested).
bool GetSpawnZone(u32 uKind, u32 uIndex, GLYNT_Multiplayer_SpawnSystem::Zone& rxZone)
{
    // An index past the end gives false, so counting up from 0 until false meets each tent once;
    // hills below work the same way.
    if (uKind == GLYNT_Multiplayer_SpawnSystem::ZONE_SPAWN)
    {
        const GLYNT_ServerEntity_MPSpawnZone* pxTent = FindTentInOrder(uIndex);
        if (!pxTent)
            return false;
        // Two numbers with different uses: m_uIndex is the place in the list, by which
        // GetZoneSpawnPosition finds the tent again, and m_iNumber is the tent's own index.
        rxZone.m_uIndex = uIndex;
        rxZone.m_iNumber = pxTent->GetZoneIndex();
        rxZone.m_bActive = pxTent->IsActive();
        rxZone.m_iTeam = pxTent->GetOwnerTeam();
        rxZone.m_bContested = !pxTent->CanTeamSpawn(pxTent->GetOwnerTeam());
        return true;
    }
    if (uKind != GLYNT_Multiplayer_SpawnSystem::ZONE_HILL)
        return false;
    const GLYNT_ServerEntity_MPHillZone* pxHill = FindHillInOrder(uIndex);
    if (!pxHill)
        return false;
    rxZone.m_uIndex = uIndex;
    rxZone.m_iNumber = pxHill->GetHillIndex();
    rxZone.m_bActive = pxHill->IsActive();
    rxZone.m_iTeam = pxHill->GetControllingTeam();
    // Hills are never reported as contested; the holding team is all the spawn system learns about
    // who has one.
    rxZone.m_bContested = false;
    return true;
}

// What the zones score goes through the multiplayer events: the score table, the awards and the event messages.
void ScoreFlagCaptured(Tevra_Guid uPlayer, s32)
{
    // The event needs only the player, so the hook's second value is not passed on.
    GLYNT_Multiplayer_EventSystem::SendFlagCapturedEvent(uPlayer);
}

void ScoreFlagballGoal(Tevra_Guid uPlayer)
{
    GLYNT_Multiplayer_EventSystem::SendBallScoredEvent(uPlayer);
}

void ScoreTagTime(Tevra_Guid uPlayer, f32 fPoints)
{
    GLYNT_Multiplayer_EventSystem::AddTagTime(uPlayer, fPoints);
}

void ScoreHill(s32 iTeam, const Tevra_Guid* puPlayers, u32 uCount, f32 fPoints)
{
    // The points go before the players here, the other way round from the hook's own order.
    GLYNT_Multiplayer_EventSystem::AddHillScore(iTeam, fPoints, puPlayers, uCount);
}

void DrainTeam(s32 iTeam, f32 fPoints)
{
    GLYNT_Multiplayer_EventSystem::DrainTeamScore(iTeam, fPoints);
}

// The zone must be one that GetSpawnZone filled in, with the same kind: only its m_uIndex is read,
// and that counts within the list of its kind.
bool GetZoneSpawnPosition(u32 uKind, const GLYNT_Multiplayer_SpawnSystem::Zone& rxZone, Tevra_Vector_3& rxPosition,
                          Tevra_Matrix& rxOrientation)
{
    if (uKind == GLYNT_Multiplayer_SpawnSystem::ZONE_SPAWN)
    {
        const GLYNT_ServerEntity_MPSpawnZone* pxTent = FindTentInOrder(rxZone.m_uIndex);
        return pxTent && pxTent->FindSpawnPosition(rxPosition, rxOrientation);
    }
    // A kind that is neither tent nor hill leaves the pointer null and so ends in false.
    const GLYNT_ServerEntity_MPHillZone* pxHill =
        uKind == GLYNT_Multiplayer_SpawnSystem::ZONE_HILL ? FindHillInOrder(rxZone.m_uIndex) : nullptr;
    return pxHill && pxHill->FindSpawnPosition(rxPosition, rxOrientation);
}

void ScoreBombSite(Tevra_Guid uSite, Tevra_Guid uPlayer)
{
    // The first argument tells whether the GUID belongs to a bomb site of the zone kind; the event
    // is sent in both cases.
    GLYNT_Multiplayer_EventSystem::SendBombEvent(GLYNT_ServerEntity_MPBombSite::FindEntity(uSite) != nullptr, uPlayer);
}

// True says only that the start point exists; the GUID handed back is whatever it holds for its
// spawned actor. On false ruSpawned is left alone.
bool FindStartPoint(Tevra_Guid uGuid, Tevra_Guid& ruSpawned)
{
    const GLYNT_Gamescene_StartPoint* pxStart = GLYNT_Gamescene_StartPoint::FindEntity(uGuid);
    if (!pxStart)
        return false;
    ruSpawned = pxStart->GetSpawnedActorGuid();
    return true;
}

void TellSpawnZoneEvent(s32 iZoneIndex, s32 iTeam, Tevra_Guid uPlayer, bool bCaptured)
{
    GLYNT_Multiplayer_EventSystem::OnSpawnZoneEvent(iZoneIndex, iTeam, uPlayer, bCaptured);
}
} // namespace

void GLYNT_MPZoneHooks::Install()
{
    // Starts from the hooks already set, so entries not named below keep their functions.
    // Installing again sets the same pointers and changes nothing.
    GLYNT_MPZone::Hooks xHooks = GLYNT_MPZone::GetHooks();
    xHooks.pfnForEachPlayer = &ForEachZonePlayer;
    xHooks.pfnTakeCarriedItem = &TakeCarriedItem;
    xHooks.pfnCanStandAt = &GLYNT_BoundingBox_System::CanStandAt;
    xHooks.pfnOnFlagCaptured = &ScoreFlagCaptured;
    xHooks.pfnOnFlagballGoal = &ScoreFlagballGoal;
    xHooks.pfnAddTagTime = &ScoreTagTime;
    xHooks.pfnAddHillScore = &ScoreHill;
    xHooks.pfnDrainTeamScore = &DrainTeam;
    xHooks.pfnOnSpawnZoneEvent = &TellSpawnZoneEvent;
    xHooks.pfnOnBombSiteDestroyed = &ScoreBombSite;
    xHooks.pfnFindStartPoint = &FindStartPoint;
    GLYNT_MPZone::SetHooks(xHooks);
    // The spawn system places players at the zones.
    GLYNT_Multiplayer_SpawnSystem::Hooks xSpawnHooks = GLYNT_Multiplayer_SpawnSystem::GetHooks();
    // These two belong together: the second relies on the list index that the first writes into
    // the zone, so replacing one alone would break the lookup.
    xSpawnHooks.pfnGetZone = &GetSpawnZone;
    xSpawnHooks.pfnZoneSpawnPosition = &GetZoneSpawnPosition;
    GLYNT_Multiplayer_SpawnSystem::SetHooks(xSpawnHooks);
}
