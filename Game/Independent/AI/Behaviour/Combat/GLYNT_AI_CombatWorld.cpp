/*
 * Answers the combat behaviours' questions about the game and passes on their requests. Calls that
 * take a strategy walk from it to its AI system and on to the owner actor, the movement object or
 * the inventory. A break in that chain gives a fallback, such as false, null or 0, or makes the
 * call do nothing, so the behaviours need not test each link. They reach this object through Get,
 * which prefers a world installed with SetWorld over the built-in one.
 */
#include "Game/Independent/AI/Behaviour/Combat/GLYNT_AI_CombatWorld.h"

#include "Game/Independent/AI/Movement/GLYNT_AI_Movement.h"
#include "Game/Independent/AI/Senses/GLYNT_AI_SenseKnowledge.h"
#include "Game/Independent/AI/Senses/GLYNT_AI_SenseLink.h"
#include "Game/Independent/AI/Senses/GLYNT_AI_SensesWorld.h"
#include "Game/Independent/AI/Strategy/GLYNT_AI_Strategy.h"
#include "Game/Independent/AI/Strategy/GLYNT_AI_StrategyWorld.h"
#include "Game/Independent/AI/System/GLYNT_AI_System.h"
#include "Game/Independent/Entity/Actor/GLYNT_ServerEntity_Actor.h"
#include "Game/Independent/Inventory/GLYNT_ControlledInventory_System.h"
#include "Game/Independent/Vehicle/Helicopter/GLYNT_ClientEntity_Helicopter.h"
#include "Game/Independent/Vehicle/Helicopter/GLYNT_HelicopterRecords.h"
#include "Game/Independent/Vehicle/Helicopter/GLYNT_ServerEntity_Helicopter.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Core/Tevra_Random.h"

namespace
{
GLYNT_AI_CombatWorld g_xGameWorld;
// Not owned: SetWorld just stores the pointer, so whoever installs a world must keep it alive
// until it is replaced or cleared with null.
GLYNT_AI_CombatWorld* g_pxWorld = nullptr;

GLYNT_AI_System* SystemOf(const GLYNT_AI_Strategy& xStrategy)
{
    return xStrategy.GetParentSystem();
}

GLYNT_ServerEntity_Actor* OwnerOf(const GLYNT_AI_Strategy& xStrategy)
{
    GLYNT_AI_System* pxSystem = SystemOf(xStrategy);
    // A system may be there without an owner, so callers have to test the result even when they
    // know the strategy has a system.
    return pxSystem ? pxSystem->GetOwner() : nullptr;
}

GLYNT_AI_Movement* MovementOf(const GLYNT_AI_Strategy& xStrategy)
{
    GLYNT_AI_System* pxSystem = SystemOf(xStrategy);
    return pxSystem ? pxSystem->GetMovement() : nullptr;
}

GLYNT_AIInventory_System* InventoryOf(const GLYNT_AI_Strategy& xStrategy)
{
    GLYNT_ServerEntity_Actor* pxOwner = OwnerOf(xStrategy);
    // The cast also gives null when the actor's inventory is of another class; such an actor is
    // treated as having no AI inventory.
    return pxOwner ? dynamic_cast<GLYNT_AIInventory_System*>(pxOwner->GetAIInventory()) : nullptr;
}
} // namespace

GLYNT_AI_CombatWorld& GLYNT_AI_CombatWorld::Get()
{
    // Looked up on each call, so a change made through SetWorld takes effect at the next call.
    return g_pxWorld ? *g_pxWorld : g_xGameWorld;
}

void GLYNT_AI_CombatWorld::SetWorld(GLYNT_AI_CombatWorld* pxWorld)
{
    g_pxWorld = pxWorld;
}

GLYNT_WeaponControlData* GLYNT_AI_CombatWorld::FindControls(const GLYNT_AI_Strategy& xStrategy)
{
    GLYNT_ServerEntity_Actor* pxOwner = OwnerOf(xStrategy);
    if (!pxOwner)
        return nullptr;
    // An AI-driven actor fires through its control record: one that has none yet is given one (the actor owns it,
    // resets it every frame and hands it to its AI inventory).
    if (!pxOwner->GetControlRecord())
        pxOwner->SetControlRecord(new GLYNT_WeaponControlData());
    return pxOwner->GetControlRecord();
}

bool GLYNT_AI_CombatWorld::IsReadyToAct(const GLYNT_AI_Strategy& xStrategy)
{
    GLYNT_ServerEntity_Actor* pxOwner = OwnerOf(xStrategy);
    return pxOwner && pxOwner->IsReadyToAct();
}

bool GLYNT_AI_CombatWorld::CanFire(const GLYNT_AI_Strategy& xStrategy)
{
    GLYNT_ServerEntity_Actor* pxOwner = OwnerOf(xStrategy);
    // Stricter than IsReadyToAct, since weapon use must be allowed too. Reload asks only the
    // weaker question, so an actor barred from using its weapon can still request a reload.
    return pxOwner && pxOwner->IsReadyToAct() && pxOwner->CanUseWeapon();
}

bool GLYNT_AI_CombatWorld::GetOwnerPosition(const GLYNT_AI_Strategy& xStrategy, Tevra_Vector_3& rxPosition,
                                            Tevra_Matrix& rxOrientation)
{
    GLYNT_ServerEntity_Actor* pxOwner = OwnerOf(xStrategy);
    // The outputs are untouched on failure, which is why Human_Scan sets its snapshot to the
    // identity itself.
    if (!pxOwner)
        return false;
    rxPosition = pxOwner->GetPosition();
    rxOrientation = pxOwner->GetOrientation();
    return true;
}

bool GLYNT_AI_CombatWorld::FindActor(Tevra_Guid uGuid, Tevra_Vector_3& rxPosition, bool& rbAlive)
{
    const GLYNT_ServerEntity_Actor* pxActor = GLYNT_ServerEntity_Actor::FindActor(uGuid);
    if (!pxActor)
        return false;
    rxPosition = pxActor->GetPosition();
    // An actor with no health left is still found, and the caller decides whether that matters:
    // Special_Attack stops following it, while Attack_Target does not consult the flag.
    rbAlive = pxActor->GetHealth() > 0.0f;
    return true;
}

bool GLYNT_AI_CombatWorld::FindBestTarget(const GLYNT_AI_Strategy& xStrategy, Tevra_Guid& ruGuid, u32& ruLinkType,
                                          Tevra_Vector_3& rxLastKnown)
{
    // The squad manager's one search; the link it gives holds where the squad last knew the target to be.
    const GLYNT_AI_SensesWorld* pxSenses = GLYNT_AI_SensesWorld::Get();
    const GLYNT_ServerEntity_Actor* pxOwner = OwnerOf(xStrategy);
    // Knowledge is non-null only when there is an owner, so the search below can use pxOwner
    // without testing it again.
    const GLYNT_AI_SenseKnowledge* pxKnowledge =
        pxSenses && pxOwner ? pxSenses->GetKnowledge(pxOwner->GetGuid()) : nullptr;
    // The search needs somewhere to put this, but it is not passed on; Look_At decides by the link
    // type.
    bool bConfirmed = false;
    const GLYNT_AI_SenseLink* pxLink =
        pxKnowledge ? pxKnowledge->FindBestTarget(pxOwner->GetPosition(), pxOwner->GetGuid(), bConfirmed) : nullptr;
    // With no link the outputs keep their old values, so they may be read only after a true
    // result.
    if (!pxLink)
        return false;
    ruGuid = pxLink->m_uGuid;
    ruLinkType = pxLink->GetType();
    rxLastKnown = pxLink->m_xPosition;
    return true;
}

void GLYNT_AI_CombatWorld::LookAt(const GLYNT_AI_Strategy& xStrategy, const Tevra_Vector_3& xPoint)
{
    // Without a movement object the request is silently dropped.
    if (GLYNT_AI_Movement* pxMovement = MovementOf(xStrategy))
        pxMovement->LookAt(xPoint);
}

void GLYNT_AI_CombatWorld::FaceStraightAhead(const GLYNT_AI_Strategy& xStrategy)
{
    if (GLYNT_AI_Movement* pxMovement = MovementOf(xStrategy))
        pxMovement->FaceStraightAhead();
}

bool GLYNT_AI_CombatWorld::IsAimed(const GLYNT_AI_Strategy& xStrategy)
{
    const GLYNT_AI_Movement* pxMovement = MovementOf(xStrategy);
    // No movement object counts as not aimed: Attack_Target then raises no trigger, and
    // Special_Attack stays in its aiming state.
    return pxMovement && pxMovement->IsAimed();
}

bool GLYNT_AI_CombatWorld::IsCrouched(const GLYNT_AI_Strategy& xStrategy)
{
    const GLYNT_AI_Movement* pxMovement = MovementOf(xStrategy);
    return pxMovement && pxMovement->IsCrouched();
}

bool GLYNT_AI_CombatWorld::GetMovementFrame(const GLYNT_AI_Strategy& xStrategy, Tevra_Vector_3& rxPosition,
                                            Tevra_Matrix& rxReference)
{
    const GLYNT_AI_Movement* pxMovement = MovementOf(xStrategy);
    // Tested before either output is written, so Turret_Scan gives up without reading them.
    if (!pxMovement)
        return false;
    rxPosition = pxMovement->GetPosition();
    // The reference orientation is the body's orientation with its orientation in the parent taken off (the root's
    // answer: a gun turret's own answer is its gun's).
    Tevra_Matrix xInParent;
    pxMovement->GLYNT_AI_Movement::GetOrientationInParent(xInParent);
    // The transpose of a rotation is its inverse, so the product below takes that turn off again.
    // Only the local copy is transposed. If both orientations are equal the result is the
    // identity, which Turret_Scan takes as nothing to look along.
    xInParent.Transpose();
    pxMovement->GetOrientation().Multiply(xInParent, rxReference);
    return true;
}

s32 GLYNT_AI_CombatWorld::GetAIFireMode(const GLYNT_AI_Strategy& xStrategy)
{
    const GLYNT_AIInventory_System* pxInventory = InventoryOf(xStrategy);
    const GLYNT_Weapon* pxWeapon = pxInventory ? pxInventory->GetCurrentWeapon() : nullptr;
    // With no weapon, Attack_Target's switch falls to its default and the fire timer does not run.
    return pxWeapon ? pxWeapon->GetFireMode() : FIRE_MODE_NONE;
}

s32 GLYNT_AI_CombatWorld::GetCurrentWeaponState(const GLYNT_AI_Strategy& xStrategy)
{
    const GLYNT_AIInventory_System* pxInventory = InventoryOf(xStrategy);
    // The 0 given without a weapon is not the special-attack state, so Special_Attack goes on
    // aiming and does not start its wind-up.
    return pxInventory && pxInventory->GetCurrentWeapon() ? pxInventory->GetCurrentWeaponState() : 0;
}

bool GLYNT_AI_CombatWorld::GetRounds(const GLYNT_AI_Strategy& xStrategy, u32& ruLoaded, u32& ruMagazine)
{
    const GLYNT_AIInventory_System* pxInventory = InventoryOf(xStrategy);
    const GLYNT_Weapon* pxWeapon = pxInventory ? pxInventory->GetCurrentWeapon() : nullptr;
    if (!pxWeapon)
        return false;
    ruLoaded = pxWeapon->GetLoadedAmmo();
    const GLYNT_Weapon_Properties* pxProperties = pxWeapon->GetProperties();
    // Without fire properties the magazine counts as 0. No unsigned count is below that, so Reload
    // finishes and does not wait for rounds.
    ruMagazine = pxProperties && pxProperties->m_pxFireProperties ? pxProperties->m_pxFireProperties->m_uMagazineSize
                                                                  : 0;
    return true;
}

bool GLYNT_AI_CombatWorld::CanMeleeTarget(const GLYNT_AI_Strategy& xStrategy, const GLYNT_WeaponControlData& xControls,
                                          const Tevra_Vector_3& xTarget, bool& rbLow)
{
    const GLYNT_AIInventory_System* pxInventory = InventoryOf(xStrategy);
    // The check is given the eye position from the control record, not the actor's own position,
    // so it depends on that field being filled in. A random number is drawn only when there is a
    // weapon to check.
    return pxInventory && pxInventory->GetCurrentWeapon() &&
           pxInventory->CheckMelee(xControls.m_xEyePosition, xTarget, Tevra_Random::Next(), rbLow);
}

f32 GLYNT_AI_CombatWorld::GetBurstTime(const GLYNT_AI_Strategy& xStrategy, bool bBurst, f32 fRandom)
{
    const GLYNT_AIInventory_System* pxInventory = InventoryOf(xStrategy);
    // An inventory is enough here; unlike the other weapon questions, this one does not ask for a
    // current weapon first.
    if (pxInventory)
        return pxInventory->GetBurstDelay(bBurst, fRandom);
    // Without an AI inventory a burst lasts 0.3 s up to just under 0.6 s and a gap 0.5 s up to
    // just under 1 s. A draw of 0.5 gives 0.45 s and 0.75 s.
    return bBurst ? (fRandom + 1.0f) * 0.3f : (fRandom + 1.0f) * 0.5f;
}

void GLYNT_AI_CombatWorld::ReleaseCurrentItem(const GLYNT_AI_Strategy& xStrategy)
{
    GLYNT_AIInventory_System* pxInventory = InventoryOf(xStrategy);
    // The state is tested again because the weapon may have left its special attack during the
    // wind-up. The call is then skipped, and the behaviour still goes on to its follow-through.
    if (pxInventory && pxInventory->GetCurrentWeapon() &&
        pxInventory->GetCurrentWeaponState() == GLYNT_WEAPONSTATE_SPECIAL_ATTACK)
        pxInventory->GetCurrentWeaponTarget();
}

bool GLYNT_AI_CombatWorld::GetGunMarkers(const GLYNT_AI_Strategy& xStrategy, Tevra_Vector_3 axPositions[2],
                                         Tevra_Matrix axOrientations[2], u32& ruFound)
{
    // Cleared before anything can fail, so the caller does not see bits from an earlier call.
    ruFound = 0;
    const GLYNT_ServerEntity_Actor* pxOwner = OwnerOf(xStrategy);
    if (!pxOwner)
        return false;
    const auto* pxHelicopter = dynamic_cast<const GLYNT_ServerEntity_Helicopter*>(pxOwner);
    // An owner of any other kind is reported and refused. The cast is tested first, so GetType is
    // not called through a null pointer.
    if (!TEVRA_VERIFY(pxHelicopter, "Expected this to be a helicopter") ||
        !TEVRA_VERIFY(pxHelicopter->GetType() == GLYNT_HelicopterTypes::LITTLE_BIRD_GUNS, "Unexpected helicopter type"))
        return false;
    // Each gun's muzzle in the world, aimed as its marker is turned on the body.
    const u32 auMarkers[2] = {GLYNT_ClientEntity_Helicopter::GUN_MARKER_PRIMARY,
                              GLYNT_ClientEntity_Helicopter::GUN_MARKER_SECONDARY};
    const Tevra_Vector_3& rxAt = pxHelicopter->GetPosition();
    const Tevra_Matrix& rxOrientation = pxHelicopter->GetOrientation();
    for (u32 u = 0; u < 2; ++u)
    {
        Tevra_Vector_3 xMarker;
        Tevra_Matrix xMarkerOrientation;
        // A missing marker leaves its slot unwritten but does not fail the call: with only the
        // second found, ruFound is 2. The result is true even with no marker found, so callers
        // must test the bits.
        if (!pxHelicopter->GetMarkerTransform(auMarkers[u], xMarker, &xMarkerOrientation))
            continue;
        // The marker is given relative to the body, so it is turned by the body's orientation
        // before the position is added. On an unturned body at (10, 5, 0), a marker at (0, 0, 2)
        // ends up at (10, 5, 2).
        axPositions[u] = rxAt + rxOrientation.Transform(xMarker);
        // The product goes into the second argument; the body's orientation is only read.
        rxOrientation.Multiply(xMarkerOrientation, axOrientations[u]);
        ruFound |= 1u << u;
    }
    return true;
}

void GLYNT_AI_CombatWorld::SendMessage(const GLYNT_AI_Strategy& xStrategy, GLYNT_AI_Message& rxMessage)
{
    // HandleMessage is called directly, not queued here, so a sender must have its own state in
    // order beforehand. Attack_Target sets its flag first and returns right after sending.
    if (GLYNT_AI_System* pxSystem = SystemOf(xStrategy))
        pxSystem->HandleMessage(rxMessage);
}
