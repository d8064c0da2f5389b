/*
 * Answers a strategy's questions by walking from the strategy to its AI system and on to the
 * owning actor, squad manager or movement object, with a null check on the way. A broken chain
 * gives the idle answer: false, zero, or the base class's value. Link queries go through the squad
 * manager's knowledge store and copy the result out, while player queries start from the server's
 * player list and look each guid up afresh. The object has no data of its own, so queries may come
 * in any order.
 */
#include "Game/Independent/AI/Strategy/GLYNT_AI_StrategyWorld_Game.h"

#include "Game/Independent/AI/Movement/GLYNT_AI_Movement.h"
#include "Game/Independent/AI/Senses/GLYNT_AI_SenseKnowledge.h"
#include "Game/Independent/AI/Senses/GLYNT_AI_SenseLink.h"
#include "Game/Independent/AI/Strategy/GLYNT_AI_Strategy.h"
#include "Game/Independent/AI/System/GLYNT_AI_SquadManagerLink.h"
#include "Game/Independent/AI/System/GLYNT_AI_System.h"
#include "Game/Independent/Entity/Actor/Human/NPC/GLYNT_ServerEntity_NPC.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Player/Server/GLYNT_ServerEntity_Player.h"
#include "Independent/Entity/Tevra_Entity_System.h"

GLYNT_AI_StrategyWorld_Game& GLYNT_AI_StrategyWorld_Game::Instance()
{
    // Built on the first call and kept until the program exits, so its address stays valid for as
    // long as it is installed.
    static GLYNT_AI_StrategyWorld_Game s_xInstance;
    return s_xInstance;
}

// Null when the strategy has no system or the system has no owner; callers test the result before
// using it.
GLYNT_ServerEntity_Actor* GLYNT_AI_StrategyWorld_Game::GetOwner(const GLYNT_AI_Strategy& xStrategy)
{
    const GLYNT_AI_System* pxSystem = xStrategy.GetParentSystem();
    return pxSystem ? pxSystem->GetOwner() : nullptr;
}

bool GLYNT_AI_StrategyWorld_Game::FindBestTarget(const GLYNT_AI_Strategy& xStrategy, GLYNT_AI_StrategyLink& rxLink,
                                                 bool& rbConfirmed)
{
    // Cleared ahead of the early returns, because the gamescene strategy reads this flag even when
    // the search finds nothing.
    rbConfirmed = false;
    const GLYNT_AI_System* pxSystem = xStrategy.GetParentSystem();
    // The store is reached by a cast from the squad manager. A missing system, a missing manager
    // or a manager of another type all end as null, which reads as no knowledge.
    const GLYNT_AI_SenseKnowledge* pxKnowledge =
        pxSystem ? dynamic_cast<const GLYNT_AI_SenseKnowledge*>(pxSystem->GetSquadManager()) : nullptr;
    const GLYNT_ServerEntity_Actor* pxOwner = GetOwner(xStrategy);
    // An owner can only have come through a system, so passing this test also proves pxSystem
    // non-null for the call below.
    if (!pxKnowledge || !pxOwner)
        return false;
    const GLYNT_AI_SenseLink* pxLink =
        pxKnowledge->FindBestTarget(pxOwner->GetPosition(), pxSystem->GetOwnerGuid(), rbConfirmed);
    if (!pxLink)
        return false;
    // The fields are copied so that the strategy holds no pointer into the store. On failure
    // rxLink keeps whatever the caller had in it.
    rxLink.m_uGuid = pxLink->m_uGuid;
    rxLink.m_uType = pxLink->GetType();
    rxLink.m_bConfirmed = pxLink->IsConfirmed();
    return true;
}

bool GLYNT_AI_StrategyWorld_Game::GetSenseLink(const GLYNT_AI_Strategy& xStrategy, Tevra_Guid uGuid,
                                               GLYNT_AI_StrategyLink& rxLink)
{
    // The squad manager keeps its members' links in its knowledge store.
    const GLYNT_AI_System* pxSystem = xStrategy.GetParentSystem();
    const GLYNT_AI_SenseKnowledge* pxKnowledge =
        pxSystem ? dynamic_cast<const GLYNT_AI_SenseKnowledge*>(pxSystem->GetSquadManager()) : nullptr;
    // A non-null store implies a non-null system, which is why the owner guid can be read without
    // another check. The first guid is the one who knows, the second the one known about.
    const GLYNT_AI_SenseLink* pxLink = pxKnowledge ? pxKnowledge->FindLink(pxSystem->GetOwnerGuid(), uGuid) : nullptr;
    if (!pxLink)
        return false;
    rxLink.m_uGuid = pxLink->m_uGuid;
    rxLink.m_uType = pxLink->GetType();
    rxLink.m_bConfirmed = pxLink->IsConfirmed();
    return true;
}

bool GLYNT_AI_StrategyWorld_Game::IsAttachedToVehicle(const GLYNT_AI_Strategy& xStrategy)
{
    const GLYNT_ServerEntity_Actor* pxOwner = GetOwner(xStrategy);
    return pxOwner && pxOwner->GetVehicleAttachedTo() != TEVRA_GUID_UNREGISTERED;
}

bool GLYNT_AI_StrategyWorld_Game::IsOnGunTurret(const GLYNT_AI_Strategy& xStrategy)
{
    const GLYNT_ServerEntity_Actor* pxOwner = GetOwner(xStrategy);
    if (!pxOwner || pxOwner->GetVehicleAttachedTo() == TEVRA_GUID_UNREGISTERED)
        return false;
    // The attachment is held as a guid, so the vehicle may no longer be found; the actor then
    // counts as not on a turret.
    const Tevra_Entity_Server* pxVehicle = Tevra_Entity_System::FindServerEntity(pxOwner->GetVehicleAttachedTo());
    return pxVehicle && pxVehicle->GetClassification() == GLYNTEntityClass_GunTurret;
}

// The gun's seat 0 holds a living AI actor that no blast has shaken of late (a player's gunnery is his own).
bool GLYNT_AI_StrategyWorld_Game::HasCountingGunner(const GLYNT_AI_Strategy& xStrategy)
{
    // Here the strategy's owner is the turret itself and the gunner is looked up from it, whereas
    // in IsOnGunTurret the owner is the one attached.
    const GLYNT_ServerEntity_Actor* pxTurret = GetOwner(xStrategy);
    const Tevra_Guid uGunner = pxTurret ? pxTurret->GetAttachedActorGuid(0) : TEVRA_GUID_UNREGISTERED;
    // A guid equal to TEVRA_GUID_LAST_PLAYER is still refused; the first one above it goes on to
    // the gunner check.
    if (uGunner == TEVRA_GUID_UNREGISTERED || uGunner <= TEVRA_GUID_LAST_PLAYER)
        return false;
    const GLYNT_ServerEntity_Actor* pxGunner = GLYNT_ServerEntity_Actor::FindActor(uGunner);
    return pxGunner && pxGunner->IsReadyGunner();
}

s32 GLYNT_AI_StrategyWorld_Game::GetTeam(const GLYNT_AI_Strategy& xStrategy)
{
    const GLYNT_ServerEntity_Actor* pxOwner = GetOwner(xStrategy);
    return pxOwner ? pxOwner->GetTeam() : 0;
}

f32 GLYNT_AI_StrategyWorld_Game::GetTimeSinceMoved(const GLYNT_AI_Strategy& xStrategy)
{
    const GLYNT_AI_System* pxSystem = xStrategy.GetParentSystem();
    const GLYNT_AI_Movement* pxMovement = pxSystem ? pxSystem->GetMovement() : nullptr;
    // Without a movement object the base answer of 0 seconds reads as having just moved, so the
    // gamescene strategy does not start scanning.
    return pxMovement ? pxMovement->GetTimeStill() : GLYNT_AI_StrategyWorld::GetTimeSinceMoved(xStrategy);
}

bool GLYNT_AI_StrategyWorld_Game::GetPosition(const GLYNT_AI_Strategy& xStrategy, Tevra_Vector_3& rxPosition)
{
    const GLYNT_ServerEntity_Actor* pxOwner = GetOwner(xStrategy);
    if (!pxOwner)
        return false;
    pxOwner->GetPosition(rxPosition);
    return true;
}

bool GLYNT_AI_StrategyWorld_Game::IsNPC(const GLYNT_AI_Strategy& xStrategy)
{
    const GLYNT_AI_System* pxSystem = xStrategy.GetParentSystem();
    return pxSystem && pxSystem->GetOwnerNPC();
}

bool GLYNT_AI_StrategyWorld_Game::IsCivilian(const GLYNT_AI_Strategy& xStrategy)
{
    const GLYNT_AI_System* pxSystem = xStrategy.GetParentSystem();
    const GLYNT_ServerEntity_NPC* pxNPC = pxSystem ? pxSystem->GetOwnerNPC() : nullptr;
    return pxNPC && pxNPC->IsCivilian();
}

s32 GLYNT_AI_StrategyWorld_Game::GetCivilianBehaviour(const GLYNT_AI_Strategy& xStrategy)
{
    // The fallback is the base value 1, not 0. The civilian strategy looks for players at 0, so an
    // owner that is no civilian does not set off a search.
    const GLYNT_AI_System* pxSystem = xStrategy.GetParentSystem();
    const GLYNT_ServerEntity_NPC* pxNPC = pxSystem ? pxSystem->GetOwnerNPC() : nullptr;
    // Only a civilian has a behaviour value to ask for.
    return pxNPC && pxNPC->IsCivilian() ? pxNPC->GetCivilianBehaviour()
                                        : GLYNT_AI_StrategyWorld::GetCivilianBehaviour(xStrategy);
}

u32 GLYNT_AI_StrategyWorld_Game::FindLivingPlayersNear(const GLYNT_AI_Strategy& xStrategy, f32 fRangeSquared,
                                                       Tevra_Guid* puPlayers, u32 uMax)
{
    Tevra_Vector_3 xOwn;
    if (!puPlayers || !GetPosition(xStrategy, xOwn))
        return 0;
    u32 uCount = 0;
    // uIndex walks the live player list while uCount counts the hits, so players out of range use
    // up no room in the output. The walk ends at a full array or at the first unregistered guid,
    // and a uMax of 0 returns at once.
    for (u32 uIndex = 0; uCount < uMax; ++uIndex)
    {
        const Tevra_Guid uGuid = GLYNT_ServerEntity_Player::GetLivePlayer(uIndex);
        if (uGuid == TEVRA_GUID_UNREGISTERED)
            break;
        Tevra_Vector_3 xPlayer;
        // A listed player who is dead or can't be found is passed over, and the walk goes on to
        // the next.
        if (!GetPlayerPosition(uGuid, xPlayer))
            continue;
        const f32 fX = xPlayer.x - xOwn.x;
        const f32 fY = xPlayer.y - xOwn.y;
        const f32 fZ = xPlayer.z - xOwn.z;
        // Compares squares, so no root is needed, and the border counts as inside: with a limit of
        // 225, an offset of (9, 0, 12) gives 81 + 144 = 225 and is kept.
        if (fX * fX + fY * fY + fZ * fZ <= fRangeSquared)
            puPlayers[uCount++] = uGuid;
    }
    return uCount;
}

bool GLYNT_AI_StrategyWorld_Game::GetPlayerPosition(Tevra_Guid uPlayer, Tevra_Vector_3& rxPosition)
{
    const GLYNT_ServerEntity_Player* pxPlayer = GLYNT_ServerEntity_Player::FindPlayer(uPlayer);
    if (!pxPlayer || pxPlayer->IsDead())
        return false;
    pxPlayer->GetPosition(rxPosition);
    return true;
}
