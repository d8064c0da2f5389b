/*
 * Works an NPC's weapon by writing the target, the aim, the trigger bits and the reload bit into
 * the NPC's control record; nothing is fired here directly. The firing step checks the magazine
 * first, then runs a fire timer and after it a pause timer, and raises a trigger bit only outside
 * the pause. The reload step shares those timers and restarts them once the weapon is full. The
 * target is the free-AI system's current threat, so that has to be up to date before the firing
 * step. The friend test only reads positions, and the firing step does not consult it: the caller
 * has to ask.
 */
#include "Game/Independent/AI/FreeAI/GLYNT_FreeAI_WeaponManager.h"

#include "Game/Independent/AI/BuddyAI/GLYNT_BuddyAI_StateMachine.h"
#include "Game/Independent/AI/BuddyAI/GLYNT_BuddyAI_System.h"
#include "Game/Independent/AI/FreeAI/GLYNT_FreeAI_System.h"
#include "Game/Independent/AI/FreeAI/Movement/GLYNT_FreeAI_MovementHelpers.h"
#include "Game/Independent/AI/Movement/GLYNT_AI_Movement.h"
#include "Game/Independent/AI/Senses/GLYNT_AI_SensesWorld.h"
#include "Game/Independent/AI/System/GLYNT_AI_System.h"
#include "Game/Independent/Entity/Actor/Human/NPC/GLYNT_ServerEntity_NPC.h"
#include "Game/Independent/Inventory/GLYNT_ControlledInventory_System.h"
#include "Game/Independent/Rules/GLYNT_Teams.h"
#include "Game/Independent/Rules/GLYNT_Weapon_ControlData.h"
#include "Game/Independent/Rules/GLYNT_Weapon_Properties.h"
#include "Independent/Core/Tevra_HashedList.h"
#include "Independent/Core/Tevra_Random.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Dynamics/Tevra_Dynamic_Object.h"

#include <cmath>

namespace
{
using GLYNT_FreeAI_MovementHelpers::FeetOf;
using GLYNT_FreeAI_MovementHelpers::Raised;
// The two ways of pulling the trigger. They are cleared together, so that a reload leaves neither
// and a shot leaves just the one it raises.
constexpr u32 FIRE_BITS = GLYNT_WeaponControlData::PRIMARY_HELD | GLYNT_WeaponControlData::PRIMARY_PRESSED;

const GLYNT_AIInventory_System* InventoryOf(const GLYNT_ServerEntity_NPC* pxNPC)
{
    // The cast gives null for a missing inventory as well as for one of another type, so callers
    // have a single case to handle.
    return pxNPC ? dynamic_cast<const GLYNT_AIInventory_System*>(pxNPC->GetAIInventory()) : nullptr;
}

const GLYNT_Weapon* CurrentWeaponOf(const GLYNT_ServerEntity_NPC* pxNPC)
{
    const GLYNT_AIInventory_System* pxInventory = InventoryOf(pxNPC);
    return pxInventory ? pxInventory->GetCurrentWeapon() : nullptr;
}


// Where the NPC's shots leave from, above its feet by its posture.
f32 GetMuzzleHeight(u32 uPosture)
{
    switch (uPosture)
    {
    case GLYNT_ServerEntity_Human::POSTURE_STANDING: return 1.5f;
    case GLYNT_ServerEntity_Human::POSTURE_CROUCHING: return 0.75f;
    case GLYNT_ServerEntity_Human::POSTURE_PRONE: return 0.25f;
    default: TEVRA_FAIL("Unexpected Posture"); return 1.5f;
    }
}

// The middle of a friend's body above its feet by its posture.
f32 GetCentreHeight(u32 uPosture)
{
    switch (uPosture)
    {
    case GLYNT_ServerEntity_Human::POSTURE_STANDING: return 1.0f;
    case GLYNT_ServerEntity_Human::POSTURE_CROUCHING: return 0.6f;
    case GLYNT_ServerEntity_Human::POSTURE_PRONE: return 0.2f;
    default: TEVRA_FAIL("Unknown Posture"); return 1.0f;
    }
}

// Where a round at an actor is aimed: the middle of its body's box; an actor without a body, 1 m above its feet.
Tevra_Vector_3 AimPointOf(const GLYNT_ServerEntity_Actor& rxTarget)
{
    const Tevra_Dynamic_Object* pxBlock = rxTarget.GetDynamicsBlock();
    if (!pxBlock)
        return Raised(FeetOf(rxTarget), 1.0f);
    const Tevra_BoundingBox& rxBox = pxBlock->GetWorldBox();
    // Written as a negated test so that a box with NaN bounds is turned away along with an
    // inverted one; either would give a meaningless middle.
    if (!(rxBox.MinX <= rxBox.MaxX && rxBox.MinY <= rxBox.MaxY && rxBox.MinZ <= rxBox.MaxZ))
        return Raised(FeetOf(rxTarget), 1.0f);
    return Tevra_Vector_3((rxBox.MinX + rxBox.MaxX) * 0.5f, (rxBox.MinY + rxBox.MaxY) * 0.5f,
                          (rxBox.MinZ + rxBox.MaxZ) * 0.5f);
}

// The angle between two directions seen from above, in [0, pi].
f32 HorizontalAngle(const Tevra_Vector_3& xA, const Tevra_Vector_3& xB)
{
    const f32 fA = std::atan2(xA.x, xA.z);
    const f32 fB = std::atan2(xB.x, xB.z);
    f32 fAngle = std::fabs(fA - fB);
    // Each atan2 lies in [-pi, pi], so two directions either side of the seam differ by almost a
    // full turn. Angles of 3.1 and -3.1 give 6.2, which folds to about 0.083, the real gap between
    // them.
    if (fAngle > 3.14159265f)
        fAngle = 2.0f * 3.14159265f - fAngle;
    return fAngle;
}
} // namespace

GLYNT_FreeAI_WeaponManager::GLYNT_FreeAI_WeaponManager(GLYNT_ServerEntity_NPC* pxOwner) : m_pxOwner(pxOwner)
{
    TEVRA_ASSERT(pxOwner, "Expecting valid owner");
    RestartFireTimers();
}

void GLYNT_FreeAI_WeaponManager::RestartFireTimers()
{
    m_fFireTime = 0.0f;
    m_fFireDuration = Tevra_Random::GetFloatInRange(MIN_FIRE_SECONDS, MAX_FIRE_SECONDS);
    m_fPauseTime = 0.0f;
    m_fPauseDuration = Tevra_Random::GetFloatInRange(MIN_PAUSE_SECONDS, MAX_PAUSE_SECONDS);
    m_bFirstPauseFrame = false;
}

// Despite the name this leads into a pause, not a shot: the fire time sits exactly at its limit,
// and the next step with a frame time above 0 takes it past. The given pause length holds until
// the timers next restart; 0 or less keeps the length already drawn.
void GLYNT_FreeAI_WeaponManager::ForceFireReady(f32 fPauseDuration)
{
    m_fFireTime = m_fFireDuration;
    m_fPauseTime = 0.0f;
    if (fPauseDuration > 0.0f)
        m_fPauseDuration = fPauseDuration;
}

// ---------------------------------------------------------------------------------------------------------------
// Questions
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_FreeAI_WeaponManager::WantsReload() const
{
    const GLYNT_AIInventory_System* pxInventory = InventoryOf(m_pxOwner);
    return pxInventory && pxInventory->NeedsReload(true);
}

// Empty hands count as empty here but as full in IsFullyLoaded. So without a weapon UpdateFiring
// keeps asking for a reload, while UpdateReload reports that it is done.
bool GLYNT_FreeAI_WeaponManager::IsMagazineEmpty() const
{
    const GLYNT_Weapon* pxWeapon = CurrentWeaponOf(m_pxOwner);
    return !pxWeapon || pxWeapon->GetLoadedAmmo() == 0;
}

bool GLYNT_FreeAI_WeaponManager::IsFullyLoaded() const
{
    // Without a weapon nothing is loaded into nothing: the empty hands count as full.
    const GLYNT_Weapon* pxWeapon = CurrentWeaponOf(m_pxOwner);
    if (!pxWeapon)
        return true;
    const GLYNT_Weapon_Properties* pxProperties = pxWeapon->GetProperties();
    // Without fire properties the magazine size is taken as 0, so such a weapon is full only with
    // no rounds loaded.
    const u32 uMagazine =
        pxProperties && pxProperties->m_pxFireProperties ? pxProperties->m_pxFireProperties->m_uMagazineSize : 0;
    return pxWeapon->GetLoadedAmmo() == uMagazine;
}

bool GLYNT_FreeAI_WeaponManager::IsBusy() const
{
    return m_pxOwner && m_pxOwner->GetBusyTimer() > 0.0f;
}

// ---------------------------------------------------------------------------------------------------------------
// Acting
// ---------------------------------------------------------------------------------------------------------------
GLYNT_WeaponControlData* GLYNT_FreeAI_WeaponManager::GetControls() const
{
    if (!m_pxOwner)
        return nullptr;
    // The NPC owns its control record, fills it afresh each frame before its AI runs and hands it to its AI
    // inventory after; one that has none yet is given one.
    if (!m_pxOwner->GetControlRecord())
        m_pxOwner->SetControlRecord(new GLYNT_WeaponControlData());
    return m_pxOwner->GetControlRecord();
}

void GLYNT_FreeAI_WeaponManager::RequestReload() const
{
    // Reload is raised and the trigger released in one step, so the record never leaves here
    // asking for both.
    if (GLYNT_WeaponControlData* pxControls = GetControls())
        pxControls->m_uFlags = (pxControls->m_uFlags | GLYNT_WeaponControlData::RELOAD) & ~FIRE_BITS;
}

bool GLYNT_FreeAI_WeaponManager::UpdateReload()
{
    if (IsFullyLoaded())
    {
        // This happens on every call that finds the weapon full. Calling this each frame ahead of
        // UpdateFiring would keep setting the fire time back to 0, and the spell would not reach
        // its pause.
        RestartFireTimers();
        return true;
    }
    if (IsBusy())
        return false;
    RequestReload();
    return false;
}

void GLYNT_FreeAI_WeaponManager::UpdateFiring()
{
    if (!m_pxOwner)
        return;
    if (IsMagazineEmpty())
    {
        // The spell is put at its end, as in ForceFireReady, so that firing after the reload
        // begins with a pause unless UpdateReload has restarted the timers by then.
        m_fFireTime = m_fFireDuration;
        m_fPauseTime = 0.0f;
        RequestReload();
        return;
    }
    const GLYNT_FreeAI_System* pxFreeAI = GLYNT_FreeAI_System::Of(*m_pxOwner);
    // A buddy command holds both the fire and the timers, so the rhythm resumes where it stopped.
    // The test comes after the magazine check, so an empty weapon is still reloaded under a
    // command.
    if (pxFreeAI && pxFreeAI->GetBuddyAI() && pxFreeAI->GetBuddyAI()->HasCommand())
        return;
    const f32 fFrameTime = Tevra_Timers::GetGameFrameTime();
    m_fFireTime += fFrameTime;
    // With a spell of 0.6 s, a pause of 1.3 s and frames of 0.25 s: the NPC fires at 0.25 and 0.5,
    // and 0.75 opens the pause. The pause time then runs from 0.25 to 1.25 without fire, and at
    // 1.5 the timers restart and the NPC fires in that same frame.
    if (m_fFireTime > m_fFireDuration)
    {
        // Has to be read before the frame time is added; afterwards the pause time is no longer 0
        // and the first frame could not be told from the others.
        m_bFirstPauseFrame = m_fPauseTime == 0.0f;
        m_fPauseTime += fFrameTime;
        if (!(m_fPauseTime > m_fPauseDuration))
            return;
        RestartFireTimers();
    }
    Fire();
}

void GLYNT_FreeAI_WeaponManager::Fire() const
{
    GLYNT_WeaponControlData* pxControls = GetControls();
    if (!pxControls)
        return;
    const GLYNT_FreeAI_System* pxFreeAI = GLYNT_FreeAI_System::Of(*m_pxOwner);
    pxControls->m_uTarget = pxFreeAI ? pxFreeAI->GetThreat().m_uGuid : TEVRA_GUID_UNREGISTERED;
    if (const GLYNT_ServerEntity_Actor* pxTarget = GLYNT_ServerEntity_Actor::FindActor(pxControls->m_uTarget))
    {
        const GLYNT_AI_System* pxAI = GLYNT_AI_System::Of(*m_pxOwner);
        if (GLYNT_AI_Movement* pxMovement = pxAI ? pxAI->GetMovement() : nullptr)
            pxMovement->LookAt(pxTarget->GetPosition());
        // The rounds leave the eye along the record's aim, which the NPC's update took from the movement object;
        // in free AI that object is not turned (the free AI turns the body itself), so its aim still points where
        // the NPC looked when it was handed over. Aim the record at the middle of the target's body instead.
        Tevra_Vector_3 xAim = AimPointOf(*pxTarget) - pxControls->m_xEyePosition;
        // When the aim point coincides with the eye there is no direction to take, and the record
        // keeps the aim it had.
        if (xAim.Normalise() > 0.0f)
            pxControls->m_xAimDirection = xAim;
    }
    const GLYNT_Weapon* pxWeapon = CurrentWeaponOf(m_pxOwner);
    const bool bHeld = pxWeapon && pxWeapon->GetFireMode() == AI_FIRE_MODE_HELD;
    const u32 uRaise = bHeld ? GLYNT_WeaponControlData::PRIMARY_HELD : GLYNT_WeaponControlData::PRIMARY_PRESSED;
    // The trigger is raised even when no target was found; the rounds then follow the aim already
    // in the record.
    pxControls->m_uFlags = (pxControls->m_uFlags & ~FIRE_BITS) | uRaise;
}

// ---------------------------------------------------------------------------------------------------------------
// Friends in the way
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_FreeAI_WeaponManager::IsFriendInLineOfFire(Tevra_Guid uTarget) const
{
    const GLYNT_ServerEntity_Actor* pxTarget = GLYNT_ServerEntity_Actor::FindActor(uTarget);
    if (!m_pxOwner || !pxTarget)
        return false;
    // The qualified call picks the base class's body position, which is at the feet, so the
    // posture height can be added to it.
    const Tevra_Vector_3 xFeet = m_pxOwner->Tevra_ServerEntity_PhysicalObject::GetPosition();
    const Tevra_Vector_3 xMuzzle = Raised(xFeet, GetMuzzleHeight(m_pxOwner->GetPosture()));
    const Tevra_Vector_3 xTarget = pxTarget->Tevra_ServerEntity_PhysicalObject::GetPosition();
    Tevra_Vector_3 xFire = xTarget - xMuzzle;
    // Taken before the next line shortens the vector to length 1; the range checks below need the
    // full distance.
    const f32 fRangeSquared = xFire.MagnitudeSquared();
    xFire.Normalise();
    const s32 iTeam = m_pxOwner->GetTeam();
    const GLYNT_AI_SensesWorld* pxSenses = GLYNT_AI_SensesWorld::Get();
    const bool bSkipCivilians =
        iTeam == GLYNT_TEAM_MILITIA && pxSenses && pxSenses->IsHostileToCivilians(m_pxOwner->GetGuid());

    for (Tevra_HashedList<GLYNT_ServerEntity_Human>::Iterator xIterator(&GLYNT_ServerEntity_Human::GetList(), true);
         !xIterator.Done(); xIterator.Next())
    {
        const GLYNT_ServerEntity_Human* pxHuman = xIterator.GetCurrent();
        // A friend here is anyone living who is not hostile to the NPC's team, neutrals included.
        if (pxHuman == m_pxOwner || !(pxHuman->GetHealth() > 0.0f) ||
            GLYNT_Teams::AreHostile(iTeam, pxHuman->GetTeam()))
            continue;
        // Only neutral NPCs are passed over; the lookup by guid tells them from other neutral
        // humans, who still block the shot.
        if (bSkipCivilians && pxHuman->GetTeam() == GLYNT_TEAM_NEUTRAL &&
            GLYNT_ServerEntity_NPC::FindEntity(pxHuman->GetGuid()) == pxHuman)
            continue;
        const Tevra_Vector_3 xFriendFeet = pxHuman->Tevra_ServerEntity_PhysicalObject::GetPosition();
        const Tevra_Vector_3 xCentre = Raised(xFriendFeet, GetCentreHeight(pxHuman->GetPosture()));
        // The friend must be no further from the muzzle, and no further from the target, than
        // those two are from each other. That drops people behind the NPC and beyond the target.
        // Height is compared with the target's feet, not the shooter's.
        if ((xCentre - xMuzzle).MagnitudeSquared() > fRangeSquared ||
            (xTarget - xCentre).MagnitudeSquared() > fRangeSquared ||
            std::fabs(xTarget.y - xFriendFeet.y) > FRIEND_HEIGHT_DIFFERENCE)
            continue;
        // Seen from above: does the line of fire pass close by a point just beyond the friend?
        const Tevra_Vector_3 xBeyond = xCentre + xFire - xFeet;
        // The added metre along the line of fire narrows the angle of people close by. Firing at a
        // target 20 m ahead, a friend 5 m ahead and 1 m aside is measured at about 6 m ahead:
        // 0.165, under the limit, so he blocks. Without the metre it would be 0.197 and he would
        // not.
        if (HorizontalAngle(xFire, xBeyond) < FRIEND_ANGLE)
            return true;
    }
    return false;
}
