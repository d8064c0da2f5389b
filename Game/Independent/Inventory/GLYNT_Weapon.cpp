/*
 * Runs a weapon held by a player or NPC as a state machine driven by one frame of control input.
 * Update settles zoom, zoom memory and heat first, then lets UpdateState spend the frame's time,
 * with what one state leaves over going to the next. SetState makes most transitions and sets the
 * timer the states share. Attacks are buffered as they happen and sent at the end of Update,
 * except those tied to an animation flag, which DoAnimationAttack makes and sends itself. Reserve
 * ammunition, swaps and acknowledgements are asked of the parent inventory, so stepping the
 * machine needs one.
 */
#include "Game/Independent/Inventory/GLYNT_Weapon.h"

#include "Game/Independent/Entity/EntitySystem/GLYNT_LOS_Penetration.h"
#include "Game/Independent/Inventory/GLYNT_ControlledInventory_System.h"
#include "Game/Independent/Inventory/GLYNT_Weapon_Availability.h"
#include "Game/Independent/Inventory/GLYNT_Weapon_BulletFiringGun.h"
#include "Game/Independent/Inventory/GLYNT_Weapon_With_Progress_Bar.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Core/Tevra_Random.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Network/Tevra_NetTransport_System.h"

namespace
{
constexpr f32 SPECIAL_ATTACK_TIMEOUT = 10.0f;

// The animation each state starts (17: none).
constexpr s32 s_aiStateAnimations[NUM_GLYNT_WEAPONSTATES] = {0, 6, 17, 5, 0, 1, 2, 4, 7, 8, 17, 17, 17, 5, 1};

bool IsLoopingAnimation(s32 iAnimation)
{
    return iAnimation == GLYNT_WEAPON_ANIM_IDLE || iAnimation == GLYNT_WEAPON_ANIM_RELOAD_LOOP;
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Construction and the factory
// ---------------------------------------------------------------------------------------------------------------
GLYNT_Weapon::GLYNT_Weapon(GLYNT_Weapon_Type eType, GLYNT_ControlledInventory_System* pxInventory, u32 uLoadedAmmo)
    : m_eType(eType), m_uLoadedAmmo(uLoadedAmmo), m_pxParentInventory(pxInventory),
      m_pxProperties(GLYNT_Weapon_Properties::GetProperties(eType))
{
}

// The type and the loaded rounds come from the host's collections, pick-ups and snapshots: what does not fit gets the
// rate-limited report of remote input.
GLYNT_Weapon* GLYNT_Weapon::Create(GLYNT_Weapon_Type eType, GLYNT_ControlledInventory_System* pxInventory,
                                   s32 iLoadedAmmo)
{
    switch (eType)
    {
    // A negative count becomes 0 here, since the constructor takes it unsigned and -1 would turn
    // into about 4.29 billion rounds.
    case GLYNT_WEAPON_EMPTYHANDS: return new GLYNT_Weapon(eType, pxInventory, iLoadedAmmo < 0 ? 0 : iLoadedAmmo);
    case GLYNT_WEAPON_M24:
    case GLYNT_WEAPON_MCRT:
    case GLYNT_WEAPON_BARRET: return new GLYNT_Weapon_SniperRifle(eType, pxInventory, iLoadedAmmo);
    case GLYNT_WEAPON_SATCHEL:
    case GLYNT_WEAPON_MEDIPACK: return new GLYNT_Weapon_Satchel(eType, pxInventory, 1);
    case GLYNT_WEAPON_DETONATOR: return new GLYNT_Weapon_Detonator(eType, pxInventory, 1);
    case GLYNT_WEAPON_AT4:
    case GLYNT_WEAPON_RPG: return new GLYNT_Weapon_Launcher(eType, pxInventory, 1);
    case GLYNT_WEAPON_FRAG_GRENADE:
    case GLYNT_WEAPON_FLASH_GRENADE:
    case GLYNT_WEAPON_SMOKE_GRENADE: return new GLYNT_Weapon_ThrownGrenade(eType, pxInventory, 1);
    case GLYNT_WEAPON_BINOCULARS:
        // A count of 2 or more is reported but does not stop creation: the binoculars are made
        // with 0 loaded whatever came in.
        if (iLoadedAmmo > 1)
            Tevra_NetTransport_System::LogRemote("weapon: Shouldn't have ammo for binoculars");
        return new GLYNT_Weapon_Binoculars(eType, pxInventory, 0);
    case GLYNT_WEAPON_KNIFE:
        if (iLoadedAmmo > 1)
            Tevra_NetTransport_System::LogRemote("weapon: Shouldn't have ammo for knife");
        return new GLYNT_Weapon_Knife(eType, pxInventory, 1);
    // Used by holding the trigger.
    case GLYNT_WEAPON_CLAYMORE: return new GLYNT_Weapon_Claymore(eType, pxInventory, 1);
    case GLYNT_WEAPON_SYRINGE: return new GLYNT_Weapon_Syringe(eType, pxInventory, 1);
    case GLYNT_WEAPON_TWIN_GUN: return new GLYNT_Weapon_TwinGun(eType, pxInventory, iLoadedAmmo);
    default:
        // Types with a class of their own were taken by the cases above, so what remains from 1 up
        // to GLYNT_WEAPON_NPC_M249 becomes a bullet gun. A value outside that range yields null,
        // which the caller has to handle.
        if (eType >= 1 && eType <= GLYNT_WEAPON_NPC_M249)
            return new GLYNT_Weapon_BulletFiringGun(eType, pxInventory, iLoadedAmmo);
        Tevra_NetTransport_System::LogRemote("weapon: Unexpected weapon type %d", static_cast<int>(eType));
        return nullptr;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Small queries
// ---------------------------------------------------------------------------------------------------------------
Tevra_Guid GLYNT_Weapon::GetOwnerGuid() const
{
    return m_pxParentInventory ? m_pxParentInventory->GetOwner() : TEVRA_GUID_UNREGISTERED;
}

// Guids up to TEVRA_GUID_LAST_PLAYER are players. The handling modifier and the zoom and empty
// sounds hang on this test, so other owners keep the plain timings and make none of those sounds
// here.
bool GLYNT_Weapon::IsPlayerOwner() const
{
    return GetOwnerGuid() <= TEVRA_GUID_LAST_PLAYER;
}

// Without properties the time is 0, and the drawing state then ends on its first step. For a
// player the modifier scales the time: 0.5 s at 0.8 becomes 0.4 s. GetHolsterTime and
// GetReloadTime work the same way, so a modifier below 1 shortens all three.
f32 GLYNT_Weapon::GetDrawTime() const
{
    const f32 fTime = m_pxProperties ? m_pxProperties->m_pxHandlingProperties->m_fDrawTime : 0.0f;
    return IsPlayerOwner() ? fTime * GLYNT_Weapon_Availability::GetHandlingModifier() : fTime;
}

f32 GLYNT_Weapon::GetHolsterTime() const
{
    const f32 fTime = m_pxProperties ? m_pxProperties->m_pxHandlingProperties->m_fHolsterTime : 0.0f;
    return IsPlayerOwner() ? fTime * GLYNT_Weapon_Availability::GetHandlingModifier() : fTime;
}

f32 GLYNT_Weapon::GetReloadTime() const
{
    const f32 fTime = m_pxProperties && m_pxProperties->m_pxFireProperties
                          ? m_pxProperties->m_pxFireProperties->m_fReloadTime
                          : 0.0f;
    return IsPlayerOwner() ? fTime * GLYNT_Weapon_Availability::GetHandlingModifier() : fTime;
}

f32 GLYNT_Weapon::GetZoomSpeed() const
{
    return GLYNT_Weapon_Availability::GetZoomSpeedModifier();
}

void GLYNT_Weapon::PlayAnimation(s32 iAnimation)
{
    if (m_pxParentInventory)
        m_pxParentInventory->PlayHUDWeaponAnimation(iAnimation, IsLoopingAnimation(iAnimation));
}

void GLYNT_Weapon::SetOverlay(bool bOn)
{
    if (m_pxParentInventory)
        m_pxParentInventory->SetHUDWeaponOverlay(bOn);
}

void GLYNT_Weapon::OnEmpty(const GLYNT_WeaponControlData& xControl, bool bPrimary)
{
    if (!IsPlayerOwner() || !m_pxParentInventory || !m_pxProperties || !m_pxProperties->m_pxFireProperties)
        return;
    const u32 uSound = m_pxProperties->m_pxFireProperties->m_uEmptySound;
    if (uSound != 0)
        m_pxParentInventory->GetOwnerInterface().PlayOneShotSound(uSound, 1.0f);
}

void GLYNT_Weapon::UseAmmo(u32 uCount)
{
    if (!m_pxProperties)
        return;
    switch (m_pxProperties->GetAmmoType())
    {
    case GLYNT_AMMO_SELF:
        // An item used with none held stays at none: counting down past 0 would hand out endless items.
        if (TEVRA_VERIFY(m_uNumHeld, "Didn't have any items. How could we use one"))
            --m_uNumHeld;
        break;
    case GLYNT_AMMO_NONE: break;
    // Stops at 0: using 5 rounds with 2 loaded leaves 0, where a plain unsigned subtraction would
    // wrap to a huge count.
    default: m_uLoadedAmmo = uCount < m_uLoadedAmmo ? m_uLoadedAmmo - uCount : 0; break;
    }
}

bool GLYNT_Weapon::CanFire() const
{
    if (!m_pxProperties)
        return false;
    switch (m_pxProperties->GetAmmoType())
    {
    case GLYNT_AMMO_NONE: return true;
    case GLYNT_AMMO_SELF: return m_uNumHeld != 0;
    default:
        // The two shotguns need at least 4 loaded rounds: with 3 left they count as empty, and
        // StepIdle goes to the empty state instead of firing.
        if (m_eType == GLYNT_WEAPON_SHOTGUN || m_eType == GLYNT_WEAPON_NPC_SHOTGUN)
            return m_uLoadedAmmo > 3;
        return m_uLoadedAmmo > 0;
    }
}

// With bLoaded false this is not the general reserve: it answers the underbarrel grenades held by
// the inventory, and 0 for a weapon without secondary fire.
u32 GLYNT_Weapon::GetAmmoCount(bool bLoaded) const
{
    if (!m_pxProperties)
        return 0;
    if (bLoaded)
    {
        switch (m_pxProperties->GetAmmoType())
        {
        case GLYNT_AMMO_NONE: return 0;
        case GLYNT_AMMO_SELF: return m_uNumHeld;
        default: return m_uLoadedAmmo;
        }
    }
    if (m_pxProperties->m_pxFireProperties && m_pxProperties->m_pxFireProperties->m_bHasSecondaryFire &&
        m_pxParentInventory)
        return m_pxParentInventory->GetAmmo(GLYNT_AMMO_UNDERBARREL_GRENADE);
    return 0;
}

// Finds the count that belongs to the attack in xWord, which may not be this weapon's. A grenade
// thrown as a special attack while a rifle is in hand is counted on the inventory's own grenade
// entry, and a missing entry counts as 0.
u32 GLYNT_Weapon::GetAmmoCountForAttack(const GLYNT_Attack_Data& xWord) const
{
    const GLYNT_Weapon_Type eUsed = xWord.GetWeaponUsed();
    if (eUsed >= GLYNT_WEAPON_FRAG_GRENADE && eUsed <= GLYNT_WEAPON_SMOKE_GRENADE && m_pxParentInventory)
    {
        const GLYNT_Weapon* pxGrenade = m_pxParentInventory->FindWeapon(eUsed);
        return pxGrenade ? pxGrenade->m_uNumHeld : 0;
    }
    if (m_pxProperties && m_pxProperties->GetAmmoType() == GLYNT_AMMO_SELF)
        return m_uNumHeld;
    return xWord.IsPrimaryFire() ? GetLoadedAmmo() : GetAmmoCount(false);
}

void GLYNT_Weapon::OnAttackSent()
{
    if (m_pxParentInventory)
        m_pxParentInventory->OnAttackSent();
}

bool GLYNT_Weapon::IsAimAssistReady() const
{
    if (!m_pxProperties || !m_pxProperties->m_pxFireProperties ||
        !m_pxProperties->m_pxFireProperties->m_bAimAssistAllowed)
        return false;
    switch (m_eCurrentState)
    {
    case GLYNT_WEAPONSTATE_IDLE:
    case GLYNT_WEAPONSTATE_EMPTY:
    case GLYNT_WEAPONSTATE_FIRING_PRIMARY:
    case GLYNT_WEAPONSTATE_FIRING_SECONDARY:
    case GLYNT_WEAPONSTATE_UNUSED_11:
    case GLYNT_WEAPONSTATE_UNUSED_12: return true;
    default:
        TEVRA_ASSERT(m_eCurrentState <= GLYNT_WEAPONSTATE_SPECIAL_ATTACK, "Unhandled state");
        return false;
    }
}

// Answers for a weapon being drawn or put away; when it returns false, both outputs keep the
// caller's values. A draw or holster time of 0 reports 1 instead of dividing by 0.
bool GLYNT_Weapon::GetSwitchProgress(bool& rbDrawing, f32& rfProgress) const
{
    if (m_eCurrentState == GLYNT_WEAPONSTATE_DRAWING)
    {
        rbDrawing = true;
        const f32 fDraw = GetDrawTime();
        rfProgress = fDraw > 0.0f ? m_fStateTimer / fDraw : 1.0f;
        return true;
    }
    if (m_eCurrentState == GLYNT_WEAPONSTATE_SELECTING || m_eCurrentState == GLYNT_WEAPONSTATE_HOLSTERING)
    {
        rbDrawing = false;
        const f32 fHolster = GetHolsterTime();
        rfProgress = fHolster > 0.0f ? m_fStateTimer / fHolster : 1.0f;
        // Selecting can outlast the holster time while the player is still choosing, so the share
        // is capped: 0.8 s into a 0.5 s holster would read 1.6. Drawing has no such wait, as that
        // state ends once its time is reached.
        if (rfProgress > 1.0f)
            rfProgress = 1.0f;
        return true;
    }
    return false;
}

bool GLYNT_Weapon::GetZoomProgress(f32& rfProgress) const
{
    if (!m_pxProperties || !m_pxProperties->m_pxZoomProperties)
        return false;
    const GLYNT_Weapon_ZoomProperties& rxZoom = *m_pxProperties->m_pxZoomProperties;
    const f32 fSpeed = GetZoomSpeed();
    switch (m_eCurrentState)
    {
    // The speed modifier multiplies the zoom time, so the timer is divided by both: 0.075 s into a
    // 0.3 s zoom at a modifier of 0.5 is halfway.
    case GLYNT_WEAPONSTATE_ZOOMING_IN: rfProgress = m_fStateTimer / rxZoom.m_fZoomInTime / fSpeed; return true;
    case GLYNT_WEAPONSTATE_ZOOMING_OUT: rfProgress = 1.0f - m_fStateTimer / rxZoom.m_fZoomOutTime / fSpeed; return true;
    default: break;
    }
    if (m_iZoomLevel < 0)
        return false;
    if (m_eCurrentState == GLYNT_WEAPONSTATE_RELOADING)
    {
        const f32 fFull = (m_pxProperties->m_pxFireProperties->m_fReloadTime +
                           m_pxProperties->m_pxFireProperties->m_fReloadTail) *
                          (IsPlayerOwner() ? GLYNT_Weapon_Availability::GetHandlingModifier() : 1.0f);
        // The distance to the nearer end of the reload takes the zoom out and back within a
        // quarter second each. In a 2 s reload, 0.1 s gives 1 - 0.4 = 0.6, 1 s clamps to 0 and 1.9
        // s gives 0.6 again. Past the end, while acknowledgements are awaited, the distance turns
        // negative and the clamp holds the share at 1.
        const f32 fFromEnd = m_fStateTimer < fFull - m_fStateTimer ? m_fStateTimer : fFull - m_fStateTimer;
        f32 fProgress = 1.0f - 4.0f * fFromEnd;
        rfProgress = fProgress < 0.0f ? 0.0f : (fProgress > 1.0f ? 1.0f : fProgress);
        return true;
    }
    if (m_eCurrentState == GLYNT_WEAPONSTATE_SPECIAL_ATTACK)
    {
        // The zoom goes out while the weapon is lowered and comes back while it is drawn. In
        // between it is 0, as it is throughout a knife attack, which uses neither step.
        if (m_iSpecialAttackSubState == GLYNT_SPECIAL_ATTACK_STEP_HOLSTER)
            rfProgress = 1.0f - m_fStateTimer / GetHolsterTime();
        else if (m_iSpecialAttackSubState == GLYNT_SPECIAL_ATTACK_STEP_DRAW)
            rfProgress = m_fStateTimer / GetDrawTime();
        else
            rfProgress = 0.0f;
        return true;
    }
    rfProgress = 1.0f;
    return true;
}

// Smooth zoom eases with the square of the progress: halfway towards a factor of 4 it gives 1 + 3
// * 0.25 = 1.75. Stepped zoom jumps straight to its level's factor and falls back to 1 during
// reloads and special attacks.
f32 GLYNT_Weapon::GetZoomFactor() const
{
    if (!m_pxProperties || !m_pxProperties->m_pxZoomProperties)
        return 1.0f;
    const GLYNT_Weapon_ZoomProperties& rxZoom = *m_pxProperties->m_pxZoomProperties;
    if (rxZoom.m_bSmoothZoom)
    {
        f32 fProgress;
        if (!GetZoomProgress(fProgress))
            return 1.0f;
        const bool bChanging =
            m_eCurrentState == GLYNT_WEAPONSTATE_ZOOMING_IN || m_eCurrentState == GLYNT_WEAPONSTATE_ZOOMING_OUT;
        // During a zoom change m_iZoomLevel can be -1: SetState clears it on the way out, and
        // UpdateState sets it at the end of the way in. The remembered level tells which factor is
        // being left or approached.
        const s32 iLevel = bChanging ? m_iLastZoomLevel : m_iZoomLevel;
        if (iLevel < 0 || iLevel > 2)
            return 1.0f;
        return 1.0f + (rxZoom.m_afZoomFactors[iLevel] - 1.0f) * fProgress * fProgress;
    }
    if (m_iZoomLevel >= 0 && m_iZoomLevel <= 2 && m_eCurrentState != GLYNT_WEAPONSTATE_RELOADING &&
        m_eCurrentState != GLYNT_WEAPONSTATE_SPECIAL_ATTACK)
        return rxZoom.m_afZoomFactors[m_iZoomLevel];
    return 1.0f;
}

f32 GLYNT_Weapon::GetBaseSpread() const
{
    if (!m_pxProperties)
        return 0.0f;
    return m_bModeSelection ? m_pxProperties->m_pxAccuracyProperties->m_fSpreadB
                            : m_pxProperties->m_pxAccuracyProperties->m_fSpreadA;
}

// Grenades need one in the inventory; the other listed attacks pass without a count. The "none"
// value has no case and would trip the failure, so callers test for it first, as StepIdle does.
bool GLYNT_Weapon::CheckAmmoForSpecialAttack(s32 eType) const
{
    switch (eType)
    {
    case GLYNT_WEAPON_SPECIAL_ATTACK_FRAG:
        return m_pxParentInventory && m_pxParentInventory->Has(GLYNT_INVENTORY_WEAPON, GLYNT_WEAPON_FRAG_GRENADE);
    case GLYNT_WEAPON_SPECIAL_ATTACK_SMOKE:
        return m_pxParentInventory && m_pxParentInventory->Has(GLYNT_INVENTORY_WEAPON, GLYNT_WEAPON_SMOKE_GRENADE);
    case GLYNT_WEAPON_SPECIAL_ATTACK_FLASH:
        return m_pxParentInventory && m_pxParentInventory->Has(GLYNT_INVENTORY_WEAPON, GLYNT_WEAPON_FLASH_GRENADE);
    case GLYNT_WEAPON_SPECIAL_ATTACK_ROCK:
    case GLYNT_WEAPON_SPECIAL_ATTACK_AMMO_BAG:
    case GLYNT_WEAPON_SPECIAL_ATTACK_NOTHING:
    case GLYNT_WEAPON_SPECIAL_ATTACK_UNHANDLED:
    case GLYNT_WEAPON_SPECIAL_ATTACK_KNIFE:
    case GLYNT_WEAPON_SPECIAL_ATTACK_KNIFE_LOW: return true;
    default: TEVRA_FAIL("Unexpected value passed into CheckAmmoForSpecialAttack"); return false;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// SetState
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_Weapon::SetState(s32 eState, s32 eSpecialAttack)
{
    // Read before the code below changes the zoom level. UpdateZoom hides the overlay during
    // reloads and special attacks but may keep the level, so leaving either state while still
    // zoomed has to show the overlay again.
    const bool bZoomed = m_iZoomLevel != -1;
    if ((m_eCurrentState == GLYNT_WEAPONSTATE_RELOADING || m_eCurrentState == GLYNT_WEAPONSTATE_SPECIAL_ATTACK) &&
        bZoomed && eState != m_eCurrentState)
        SetOverlay(true);
    const GLYNT_Weapon_ZoomProperties* pxZoom = m_pxProperties ? m_pxProperties->m_pxZoomProperties : nullptr;
    if (eState == GLYNT_WEAPONSTATE_DRAWING && pxZoom && pxZoom->m_bKeepZoom)
        m_iZoomLevel = m_iLastZoomLevel;
    // This must come before the animation lookup, which uses the state as an index; a bad value
    // falls back to idle.
    if (!TEVRA_VERIFY(eState >= 0 && eState < NUM_GLYNT_WEAPONSTATES, "Weapon state out of range"))
        eState = GLYNT_WEAPONSTATE_IDLE;

    const f32 fSpeed = GetZoomSpeed();
    // Reversing a zoom midway carries the position over, so the view does not jump. With 0.4 s out
    // and 0.3 s in at speed 1, turning back 0.1 s into zooming out leaves 75 % of the zoom, and
    // zooming in starts at 0.225 s. Other transitions start from 0.
    if (pxZoom && m_eCurrentState == GLYNT_WEAPONSTATE_ZOOMING_OUT && eState == GLYNT_WEAPONSTATE_ZOOMING_IN)
        m_fStateTimer = fSpeed * pxZoom->m_fZoomInTime * (1.0f - m_fStateTimer / (fSpeed * pxZoom->m_fZoomOutTime));
    else if (pxZoom && m_eCurrentState == GLYNT_WEAPONSTATE_ZOOMING_IN && eState == GLYNT_WEAPONSTATE_ZOOMING_OUT)
        m_fStateTimer = fSpeed * pxZoom->m_fZoomOutTime * (1.0f - m_fStateTimer / (fSpeed * pxZoom->m_fZoomInTime));
    else
        m_fStateTimer = 0.0f;
    if (eState == GLYNT_WEAPONSTATE_ZOOMING_OUT)
    {
        // An interrupted zoom in can arrive here with the level still at -1; storing that would
        // lose the level to return to. The memory time then starts, and when it runs out Update
        // sets the remembered level to 0.
        if (m_iZoomLevel != -1)
            m_iLastZoomLevel = m_iZoomLevel;
        m_fZoomMemory = ZOOM_MEMORY_SECONDS;
        m_iZoomLevel = -1;
    }

    m_eCurrentState = eState;
    if (eState == GLYNT_WEAPONSTATE_SPECIAL_ATTACK)
    {
        m_eSpecialAttackType = eSpecialAttack;
        m_iSpecialAttackSubState = GLYNT_SPECIAL_ATTACK_STEP_START;
    }

    s32 iAnimation = s_aiStateAnimations[eState];
    if (iAnimation == GLYNT_WEAPON_ANIM_RELOAD && UsesReloadLoop())
        iAnimation = GLYNT_WEAPON_ANIM_RELOAD_LOOP;
    if ((eState == GLYNT_WEAPONSTATE_ZOOMING_IN || eState == GLYNT_WEAPONSTATE_ZOOMING_OUT) && IsPlayerOwner() &&
        m_pxParentInventory)
        m_pxParentInventory->GetOwnerInterface().PlayOneShotSound(ZOOM_SOUND_BASE + (Tevra_Random::Next() & 3), 1.0f);
    if (iAnimation != GLYNT_NUM_WEAPON_ANIMS)
        PlayAnimation(iAnimation);

    // Sent on entering the state. StepReload repeats a looping reload without going through
    // SetState, so a repeat sends no further start message.
    if (m_pxParentInventory)
    {
        if (eState == GLYNT_WEAPONSTATE_RELOADING)
            m_pxParentInventory->SendSimpleMessage(GLYNT_MSG_INVENTORY_RELOAD_START, 0);
        else if (eState == GLYNT_WEAPONSTATE_SPECIAL_ATTACK)
            m_pxParentInventory->SendSimpleMessage(GLYNT_MSG_INVENTORY_SPECIAL_ATTACK,
                                                   static_cast<u32>(eSpecialAttack));
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Update: zoom, memory, heat, then the state machine until the frame's time is spent
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_Weapon::UpdateZoom(const GLYNT_WeaponControlData& xControl, bool& rbSpendNoTime)
{
    // Turns the zoom input into state changes before time is spent. When it starts a zoom,
    // rbSpendNoTime makes Update run no state step this frame, so the new state begins counting
    // with the next one.
    const GLYNT_Weapon_ZoomProperties* pxZoom = m_pxProperties ? m_pxProperties->m_pxZoomProperties : nullptr;
    if (!pxZoom)
        return;
    const u32 uZoom = xControl.GetZoom();
    switch (m_eCurrentState)
    {
    case GLYNT_WEAPONSTATE_IDLE:
    case GLYNT_WEAPONSTATE_FIRING_PRIMARY:
    case GLYNT_WEAPONSTATE_ZOOMING_IN:
    case GLYNT_WEAPONSTATE_ZOOMING_OUT:
        if (uZoom != 0)
        {
            // Zooming in starts from idle or turns round a zoom out; a weapon that is firing has
            // to be idle again first.
            if ((m_iZoomLevel == -1 && m_eCurrentState == GLYNT_WEAPONSTATE_IDLE) ||
                m_eCurrentState == GLYNT_WEAPONSTATE_ZOOMING_OUT)
            {
                SetState(GLYNT_WEAPONSTATE_ZOOMING_IN);
                rbSpendNoTime = true;
                return;
            }
        }
        else if (!pxZoom->m_bKeepZoom)
        {
            // The overlay goes off at the start of the way out, whereas UpdateState shows it at
            // the end of the way in.
            if ((m_iZoomLevel != -1 && m_eCurrentState != GLYNT_WEAPONSTATE_ZOOMING_OUT) ||
                m_eCurrentState == GLYNT_WEAPONSTATE_ZOOMING_IN)
            {
                SetState(GLYNT_WEAPONSTATE_ZOOMING_OUT);
                SetOverlay(false);
                rbSpendNoTime = true;
                return;
            }
        }
        if (m_iZoomLevel != -1 && (uZoom & 2) != 0)
        {
            if (IsPlayerOwner() && m_pxParentInventory)
                m_pxParentInventory->GetOwnerInterface().PlayOneShotSound(ZOOM_LEVEL_SOUND, 1.0f);
            // A value of 2 steps up through the levels, 0 to 1 to 2 and round to 0. With another
            // bit set as well, as in 3, it steps down, 0 to 2 to 1.
            if (uZoom == 2)
                m_iZoomLevel = m_iZoomLevel >= 2 ? 0 : m_iZoomLevel + 1;
            else
                m_iZoomLevel = m_iZoomLevel <= 0 ? 2 : m_iZoomLevel - 1;
        }
        break;
    case GLYNT_WEAPONSTATE_SELECTING:
    case GLYNT_WEAPONSTATE_HOLSTERING:
        SetOverlay(false);
        m_iZoomLevel = -1;
        break;
    case GLYNT_WEAPONSTATE_RELOADING:
    case GLYNT_WEAPONSTATE_SPECIAL_ATTACK:
        // The level survives a reload while zoom is still asked for, which is what lets SetState
        // bring the overlay back afterwards; letting go of the zoom meanwhile clears it.
        if (uZoom == 0 && m_iZoomLevel != -1)
            m_iZoomLevel = -1;
        SetOverlay(false);
        break;
    default: break;
    }
}

void GLYNT_Weapon::Update(const GLYNT_WeaponControlData& xControl, f32 fFrameTime)
{
    // Empties the shared buffer, so the send at the end of Update starts from the attacks made
    // during this call.
    GLYNT_Inventory_Messages::ClearBuffer();
    bool bSpendNoTime = false;
    UpdateZoom(xControl, bSpendNoTime);
    const GLYNT_Weapon_ZoomProperties* pxZoom = m_pxProperties ? m_pxProperties->m_pxZoomProperties : nullptr;
    if (pxZoom && pxZoom->m_bKeepZoom)
        m_iZoomLevel = m_iLastZoomLevel;
    if (m_fZoomMemory > 0.0f)
    {
        m_fZoomMemory -= fFrameTime;
        if (m_fZoomMemory <= 0.0f)
        {
            m_fZoomMemory = 0.0f;
            m_iLastZoomLevel = 0;
        }
    }
    const f32 fNow = Tevra_Timers::GetGameTime();
    if (m_fHeat > 0.0f && m_eCurrentState != GLYNT_WEAPONSTATE_FIRING_PRIMARY)
    {
        // Heat falls by clock time since its stamp, not by the frame time, and not while the
        // primary firing state lasts. The first frame after firing thus takes off the whole time
        // since the stamp was last written.
        m_fHeat -= (fNow - m_fHeatTimeStamp) * HEAT_DECAY_PER_SECOND;
        m_fHeatTimeStamp = fNow;
        if (m_fHeat < 0.0f)
            m_fHeat = 0.0f;
    }

    f32 fTime = bSpendNoTime ? 0.0f : fFrameTime;
    // Several states can share a frame: with 0.03 s to spend and 0.01 s of drawing left, idle gets
    // 0.02 s and may fire at once. The cap on passes ends the loop even if a state does not use up
    // its time.
    for (s32 i = 0; fTime > 0.0f && i < g_iTSWeaponMaxStateChangesPerFrame; ++i)
    {
        TEVRA_ASSERT(i < (g_iTSWeaponMaxStateChangesPerFrame - 1),
                     "That's a hell of a lot of state changes, are we stuck?");
        UpdateState(xControl, fTime);
    }
    GLYNT_Inventory_Messages::SendAttackMessage(*this);
}

// ---------------------------------------------------------------------------------------------------------------
// The state machine step
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_Weapon::StepIdle(const GLYNT_WeaponControlData& xControl, f32& rfTime)
{
    GLYNT_ControlledInventory_System& rxInventory = *m_pxParentInventory;
    if (rxInventory.IsWaitingForChangeWeaponAck())
    {
        rfTime = 0.0f;
        return;
    }
    const GLYNT_Weapon_FireProperties* pxFire = m_pxProperties ? m_pxProperties->m_pxFireProperties : nullptr;
    // Requests are looked at in a fixed order: primary fire, secondary fire, special attack,
    // weapon change, reload, weapon action. One that is taken up ends the step, so a held trigger
    // keeps a reload from starting even when the magazine is empty.
    const u32 uTriggers = xControl.m_uFlags & GLYNT_WeaponControlData::TRIGGER_BITS;

    if ((uTriggers & 3) && pxFire)
    {
        // The firing or empty state entered next waits this long before returning to idle;
        // SetState leaves the value alone. A burst waits five times the interval: 0.1 s becomes
        // 0.5 s.
        m_fCooldown = pxFire->m_fFireInterval;
        if (GetFireMode() == GLYNT_WEAPON_FIREMODE_BURST)
            m_fCooldown *= 5.0f;
        if (CanFire())
        {
            // Here the attack is left to the animation: the state starts now, and
            // DoAnimationAttack attacks and takes the ammunition when the flag comes. rfTime stays
            // as it is, so the rest of the frame counts towards the cooldown.
            if (pxFire->m_bDoAttackOnAnimFlag)
            {
                s32 eState = GLYNT_WEAPONSTATE_FIRING_PRIMARY;
                if (pxFire->m_bRandomPrimaryOrSecondaryAttack && (Tevra_Random::Next() & 1))
                    eState = GLYNT_WEAPONSTATE_FIRING_SECONDARY;
                SetState(eState);
                return;
            }
            TEVRA_ASSERT(!pxFire->m_bRandomPrimaryOrSecondaryAttack,
                         "This flag only handled when m_bDoAttackOnAnimFlag is true atm");
            // Attack comes before the state change because its result decides it: 0 means nothing
            // was fired, so the weapon stays idle, uses no ammunition and tries again next frame
            // if the trigger is still down.
            const u32 uRounds = Attack(xControl, true);
            if (uRounds > 0)
            {
                SetState(GLYNT_WEAPONSTATE_FIRING_PRIMARY);
                UseAmmo(uRounds);
                return;
            }
            if (m_eType == GLYNT_WEAPON_SHOTGUN || m_eType == GLYNT_WEAPON_NPC_SHOTGUN)
                m_fCooldown *= 0.25f;
            rfTime = 0.0f;
            return;
        }
        // Only a fresh press clicks; a trigger held down on an empty weapon uses up the frame
        // without repeating the sound.
        if (xControl.Has(GLYNT_WeaponControlData::PRIMARY_PRESSED))
        {
            SetState(GLYNT_WEAPONSTATE_EMPTY);
            OnEmpty(xControl, true);
        }
        rfTime = 0.0f;
        return;
    }
    if ((uTriggers & 0xC) && pxFire)
    {
        if (pxFire->m_bHasSecondaryFire)
        {
            m_fCooldown = 2.5f;
            if (rxInventory.GetAmmo(GLYNT_AMMO_UNDERBARREL_GRENADE) > 0)
            {
                Attack(xControl, false);
                rxInventory.TakeAmmo(GLYNT_AMMO_UNDERBARREL_GRENADE, 1);
                SetState(GLYNT_WEAPONSTATE_FIRING_SECONDARY);
                // The wait drops from 2.5 s to 0.25 s once the last grenade has gone. It can still
                // be changed after SetState, since the firing state reads it on each step.
                if (rxInventory.GetAmmo(GLYNT_AMMO_UNDERBARREL_GRENADE) == 0)
                    m_fCooldown = 0.25f;
            }
            else if (xControl.Has(GLYNT_WeaponControlData::SECONDARY_PRESSED))
            {
                m_fCooldown = pxFire->m_fFireInterval;
                SetState(GLYNT_WEAPONSTATE_EMPTY);
                OnEmpty(xControl, false);
            }
        }
        rfTime = 0.0f;
        return;
    }
    const s32 eSpecial = xControl.GetSpecialAttack();
    if (eSpecial != GLYNT_WEAPON_SPECIAL_ATTACK_NONE && CheckAmmoForSpecialAttack(eSpecial))
    {
        SetState(GLYNT_WEAPONSTATE_SPECIAL_ATTACK, eSpecial);
        return;
    }
    if (RequestWeaponChange(xControl))
        return;
    // A reload needs room in the magazine and something to load. An ammunition type below 0, other
    // than GLYNT_AMMO_NONE, has no reserve to look up, so room alone is enough.
    if (xControl.Has(GLYNT_WeaponControlData::RELOAD) && pxFire && m_uLoadedAmmo < pxFire->m_uMagazineSize &&
        m_pxProperties->GetAmmoType() != GLYNT_AMMO_NONE &&
        (m_pxProperties->GetAmmoType() < 0 || rxInventory.GetAmmo(m_pxProperties->GetAmmoType()) > 0))
    {
        SetState(GLYNT_WEAPONSTATE_RELOADING);
        return;
    }
    if (xControl.Has(GLYNT_WeaponControlData::WEAPON_ACTION))
        WeaponAction();
    rfTime = 0.0f;
}

void GLYNT_Weapon::StepReload(const GLYNT_WeaponControlData& xControl, f32& rfTime)
{
    GLYNT_ControlledInventory_System& rxInventory = *m_pxParentInventory;
    // A change of weapon is tried first and abandons the reload; rounds not yet loaded stay in the
    // reserve.
    if (RequestWeaponChange(xControl))
        return;
    const GLYNT_Weapon_FireProperties* pxFire = m_pxProperties ? m_pxProperties->m_pxFireProperties : nullptr;
    if (!pxFire)
    {
        SetState(GLYNT_WEAPONSTATE_IDLE);
        rfTime = 0.0f;
        return;
    }
    const f32 fReload = GetReloadTime();
    // The timer's value before this step tells whether the load is still due or the tail is
    // already running.
    const f32 fBefore = m_fStateTimer;
    m_fStateTimer += rfTime;
    if (fBefore < fReload)
    {
        if (m_fStateTimer < fReload)
        {
            rfTime = 0.0f;
            return;
        }
        const s32 eAmmo = m_pxProperties->GetAmmoType();
        u32 uLoad = 0;
        if (eAmmo >= 0)
        {
            // Loads the smaller of reserve and space: a magazine of 30 holding 10 with 15 in
            // reserve has space for 20 and takes 15. A magazine filled beyond its size gives a
            // space of 0, not a wrapped number.
            const u32 uHave = rxInventory.GetAmmo(eAmmo);
            const u32 uSpace = pxFire->m_uMagazineSize > m_uLoadedAmmo ? pxFire->m_uMagazineSize - m_uLoadedAmmo : 0;
            uLoad = uHave < uSpace ? uHave : uSpace;
            m_uLoadedAmmo += uLoad;
            rxInventory.TakeAmmo(eAmmo, uLoad);
        }
        rxInventory.SendReload(static_cast<u16>(uLoad));
        rfTime -= m_fStateTimer - fReload;
        const bool bDone = m_uLoadedAmmo >= pxFire->m_uMagazineSize || eAmmo < 0 || rxInventory.GetAmmo(eAmmo) == 0;
        if (bDone)
        {
            if (UsesReloadLoop())
            {
                PlayAnimation(GLYNT_WEAPON_ANIM_RELOAD);
                m_fStateTimer = fReload;
            }
            // The rest of the frame goes on to the tail below.
            rfTime = m_fStateTimer - fReload;
            return;
        }
        TEVRA_ASSERT(UsesReloadLoop(), "Should only get here if weapon uses looping reloads");
        PlayAnimation(GLYNT_WEAPON_ANIM_RELOAD_LOOP);
        // Back to 0, so the next step counts towards another load instead of entering the tail.
        m_fStateTimer = 0.0f;
        return;
    }
    // Rounds loaded: the tail runs, and the weapon is ready once the server has acknowledged every reload.
    const f32 fEnd = fReload + pxFire->m_fReloadTail;
    // With a reload time of 2 s and a tail of 0.5 s, idle comes at 2.5 s at the earliest; a late
    // acknowledgement keeps the weapon here longer.
    if (m_fStateTimer >= fEnd && rxInventory.GetReloadAcksPending() == 0)
    {
        rfTime = m_fStateTimer - fEnd;
        SetState(GLYNT_WEAPONSTATE_IDLE);
        return;
    }
    rfTime = 0.0f;
}

void GLYNT_Weapon::UpdateState(const GLYNT_WeaponControlData& xControl, f32& rfTime)
{
    // The steps below, StepIdle and StepReload among them, use the inventory without testing it,
    // so a weapon without one stops here. Setting the time to 0 ends Update's loop.
    if (!TEVRA_VERIFY(m_pxParentInventory, "We should have a current inventory to work with"))
    {
        rfTime = 0.0f;
        return;
    }
    GLYNT_ControlledInventory_System& rxInventory = *m_pxParentInventory;
    switch (m_eCurrentState)
    {
    case GLYNT_WEAPONSTATE_IDLE: StepIdle(xControl, rfTime); return;
    case GLYNT_WEAPONSTATE_DRAWING:
    {
        m_fStateTimer += rfTime;
        const f32 fDraw = GetDrawTime();
        if (m_fStateTimer >= fDraw)
        {
            rfTime = m_fStateTimer - fDraw;
            SetState(GLYNT_WEAPONSTATE_IDLE);
        }
        else
        {
            rfTime = 0.0f;
        }
        return;
    }
    case GLYNT_WEAPONSTATE_SELECTING:
    {
        m_fStateTimer += rfTime;
        // In this state m_fCooldown counts up: it is the time since the last choice, not a wait to
        // be served as in the firing states. The swap comes once it exceeds 1 s and the holster
        // time has passed, so the player can keep stepping through weapons.
        m_fCooldown += rfTime;
        rfTime = 0.0f;
        // A fresh press of primary fire confirms the choice early. The value lies just above 1
        // because the test below is strict; the holster time still has to pass.
        if ((xControl.m_uFlags & 3) == GLYNT_WeaponControlData::PRIMARY_PRESSED)
            m_fCooldown = 1.0f + 1e-6f;
        if (m_fStateTimer >= GetHolsterTime() && m_fCooldown > 1.0f)
        {
            SetOverlay(false);
            rxInventory.PerformSwap(false);
            return;
        }
        if (xControl.Has(GLYNT_WeaponControlData::NEXT_WEAPON | GLYNT_WeaponControlData::PREVIOUS_WEAPON))
        {
            m_fCooldown = 0.0f;
            rxInventory.Select(xControl.Has(GLYNT_WeaponControlData::NEXT_WEAPON)
                                   ? GLYNT_ControlledInventory_System::SWAP_NEXT
                                   : GLYNT_ControlledInventory_System::SWAP_PREVIOUS,
                               0);
        }
        return;
    }
    case GLYNT_WEAPONSTATE_HOLSTERING:
    {
        m_fStateTimer += rfTime;
        rfTime = 0.0f;
        const GLYNT_Weapon* pxPending = rxInventory.GetPendingWeapon();
        if (pxPending && pxPending->GetProperties() &&
            pxPending->GetProperties()->m_pxHandlingProperties->m_bMounted)
        {
            SetOverlay(false);
            rxInventory.PerformSwap(false);
            return;
        }
        if (pxPending && pxPending != this && pxPending->GetProperties() && m_pxProperties &&
            pxPending->GetProperties()->m_eSlot > GLYNT_WEAPON_SLOT_HIDDEN &&
            m_pxProperties->m_eSlot > GLYNT_WEAPON_SLOT_HIDDEN)
        {
            // With both weapons in slots above the hidden one, the player may go on choosing. The
            // state is written directly because SetState would put the timer back to 0; this way
            // the holster time already served still counts.
            m_eCurrentState = GLYNT_WEAPONSTATE_SELECTING;
            m_fCooldown = 0.0f;
            return;
        }
        if (m_fStateTimer >= GetHolsterTime())
        {
            SetOverlay(false);
            rxInventory.PerformSwap(false);
        }
        return;
    }
    case GLYNT_WEAPONSTATE_EMPTY:
    case GLYNT_WEAPONSTATE_FIRING_PRIMARY:
    case GLYNT_WEAPONSTATE_FIRING_SECONDARY:
        // Once the last held item is gone, another weapon can be requested without waiting out the
        // cooldown.
        if (m_pxProperties && m_pxProperties->GetAmmoType() == GLYNT_AMMO_SELF && m_uNumHeld == 0 &&
            RequestWeaponChange(xControl))
            return;
        m_fStateTimer += rfTime;
        if (m_fStateTimer >= m_fCooldown)
        {
            rfTime = m_fStateTimer - m_fCooldown;
            SetState(GLYNT_WEAPONSTATE_IDLE);
        }
        else
        {
            rfTime = 0.0f;
        }
        return;
    case GLYNT_WEAPONSTATE_RELOADING: StepReload(xControl, rfTime); return;
    case GLYNT_WEAPONSTATE_ZOOMING_IN:
    case GLYNT_WEAPONSTATE_ZOOMING_OUT:
    {
        const GLYNT_Weapon_ZoomProperties* pxZoom = m_pxProperties ? m_pxProperties->m_pxZoomProperties : nullptr;
        const bool bIn = m_eCurrentState == GLYNT_WEAPONSTATE_ZOOMING_IN;
        const f32 fLength = pxZoom ? GetZoomSpeed() * (bIn ? pxZoom->m_fZoomInTime : pxZoom->m_fZoomOutTime) : 0.0f;
        m_fStateTimer += rfTime;
        if (m_fStateTimer >= fLength)
        {
            rfTime = m_fStateTimer - fLength;
            if (bIn)
                m_iZoomLevel = m_iLastZoomLevel;
            SetState(GLYNT_WEAPONSTATE_IDLE);
            if (bIn)
                SetOverlay(true);
        }
        else
        {
            rfTime = 0.0f;
        }
        return;
    }
    case GLYNT_WEAPONSTATE_CYCLING:
    case GLYNT_WEAPONSTATE_UNUSED_11:
    case GLYNT_WEAPONSTATE_UNUSED_12:
        TEVRA_FAIL("Default handling of unexpected weapon state called, returning to idle");
        SetState(GLYNT_WEAPONSTATE_IDLE);
        return;
    case GLYNT_WEAPONSTATE_SPECIAL_ATTACK:
        // The rest of the frame is dropped whatever the step used, so a special attack moves on by
        // at most one sub-state per call.
        SpecialAttackStep(xControl, rfTime);
        rfTime = 0.0f;
        return;
    case GLYNT_WEAPONSTATE_USING: return;
    default:
        TEVRA_FAIL("Shouldn't get here, has a new state been added?");
        SetState(GLYNT_WEAPONSTATE_IDLE);
        rfTime = 0.0f;
        return;
    }
}

void GLYNT_Weapon::SpecialAttackStep(const GLYNT_WeaponControlData& xControl, f32& rfTime)
{
    if (!TEVRA_VERIFY(m_eSpecialAttackType != GLYNT_WEAPON_SPECIAL_ATTACK_NONE, "Wrong state!"))
    {
        SetState(GLYNT_WEAPONSTATE_IDLE);
        return;
    }
    const bool bKnife = m_eSpecialAttackType == GLYNT_WEAPON_SPECIAL_ATTACK_KNIFE ||
                        m_eSpecialAttackType == GLYNT_WEAPON_SPECIAL_ATTACK_KNIFE_LOW;
    switch (m_iSpecialAttackSubState)
    {
    case GLYNT_SPECIAL_ATTACK_STEP_START:
        // A knife attack leaves the held weapon where it is, so it skips the lowering and waits
        // for the flag straight away.
        m_iSpecialAttackSubState = bKnife ? GLYNT_SPECIAL_ATTACK_STEP_AWAIT_ATTACK : GLYNT_SPECIAL_ATTACK_STEP_HOLSTER;
        return;
    case GLYNT_SPECIAL_ATTACK_STEP_HOLSTER:
        m_fStateTimer += rfTime;
        if (m_fStateTimer >= GetHolsterTime())
        {
            // Restarted so that the timeout below is measured from the throw, not from the
            // lowering.
            m_fStateTimer = 0.0f;
            switch (m_eSpecialAttackType)
            {
            case GLYNT_WEAPON_SPECIAL_ATTACK_FRAG: PlayAnimation(GLYNT_WEAPON_ANIM_THROW_FRAG); break;
            case GLYNT_WEAPON_SPECIAL_ATTACK_SMOKE: PlayAnimation(GLYNT_WEAPON_ANIM_THROW_SMOKE); break;
            case GLYNT_WEAPON_SPECIAL_ATTACK_FLASH: PlayAnimation(GLYNT_WEAPON_ANIM_THROW_FLASH); break;
            case GLYNT_WEAPON_SPECIAL_ATTACK_ROCK:
            case GLYNT_WEAPON_SPECIAL_ATTACK_AMMO_BAG:
            case GLYNT_WEAPON_SPECIAL_ATTACK_NOTHING: break;
            default: TEVRA_FAIL("Unhandled special attack type"); break;
            }
            m_iSpecialAttackSubState = GLYNT_SPECIAL_ATTACK_STEP_AWAIT_ATTACK;
        }
        return;
    case GLYNT_SPECIAL_ATTACK_STEP_AWAIT_ATTACK:
        m_fStateTimer += rfTime;
        // Without this way out, a flag that does not arrive would leave the weapon stuck in this
        // step. DoAnimationAttack then moves on to recovery just as if the flag had come.
        if (m_fStateTimer > SPECIAL_ATTACK_TIMEOUT)
        {
            TEVRA_FAIL("Timed out waiting for grenade throw flag");
            DoAnimationAttack(xControl);
        }
        return;
    case GLYNT_SPECIAL_ATTACK_STEP_RECOVER:
    {
        m_fStateTimer += rfTime;
        // DoAnimationAttack set the timer to 0. A throw recovers for 1 s and then draws the weapon
        // again; a knife takes 1.2 s and returns straight to idle, as the weapon was not lowered.
        f32 fWait = 1.0f;
        if (bKnife)
            fWait = 1.2f;
        else if (m_eSpecialAttackType < GLYNT_WEAPON_SPECIAL_ATTACK_FRAG ||
                 m_eSpecialAttackType > GLYNT_WEAPON_SPECIAL_ATTACK_NOTHING)
            TEVRA_FAIL("Unhandled case");
        if (m_fStateTimer < fWait)
            return;
        if (bKnife)
        {
            SetState(GLYNT_WEAPONSTATE_IDLE);
            if (m_iZoomLevel != -1)
                SetOverlay(true);
            return;
        }
        PlayAnimation(GLYNT_WEAPON_ANIM_DRAW);
        m_fStateTimer = 0.0f;
        m_iSpecialAttackSubState = GLYNT_SPECIAL_ATTACK_STEP_DRAW;
        return;
    }
    default:
        m_fStateTimer += rfTime;
        if (m_fStateTimer > GetDrawTime())
        {
            SetState(GLYNT_WEAPONSTATE_IDLE);
            if (m_iZoomLevel != -1)
                SetOverlay(true);
        }
        return;
    }
}

bool GLYNT_Weapon::RequestWeaponChange(const GLYNT_WeaponControlData& xControl)
{
    GLYNT_ControlledInventory_System& rxInventory = *m_pxParentInventory;
    if (rxInventory.GetReloadAcksPending() > 0)
        return false;
    bool bChanged = false;
    const u32 uSlot = xControl.GetSlotKey();
    using Inventory = GLYNT_ControlledInventory_System;
    // One request is tried per call, the slot key first. If Select refuses it, the others are not
    // tried and the method returns false.
    if (uSlot != GLYNT_WeaponControlData::NO_SLOT)
        bChanged = rxInventory.Select(Inventory::SWAP_SLOT, static_cast<s32>(uSlot));
    else if (xControl.Has(GLYNT_WeaponControlData::NEXT_WEAPON))
        bChanged = rxInventory.Select(Inventory::SWAP_NEXT, 0);
    else if (xControl.Has(GLYNT_WeaponControlData::PREVIOUS_WEAPON))
        bChanged = rxInventory.Select(Inventory::SWAP_PREVIOUS, 0);
    else if (xControl.m_iWeaponRequested != -1)
    {
        if (TEVRA_VERIFY(xControl.m_iWeaponRequested >= 0 && xControl.m_iWeaponRequested < GLYNT_NUM_REAL_WEAPONS,
                         "Invalid weapon requested"))
            bChanged = rxInventory.Select(Inventory::SWAP_TYPE, xControl.m_iWeaponRequested);
    }
    else if (xControl.Has(GLYNT_WeaponControlData::BINOCULARS))
        bChanged = rxInventory.Select(Inventory::SWAP_BINOCULARS, 0);
    else if (xControl.Has(GLYNT_WeaponControlData::QUICK_SWAP))
        bChanged = rxInventory.Select(Inventory::SWAP_QUICK, 0);
    else if (xControl.Has(GLYNT_WeaponControlData::TOGGLE_EMPTY_HANDS))
        bChanged = rxInventory.Select(Inventory::SWAP_TOGGLE_EMPTY_HANDS, 0);
    if (!bChanged)
        return false;
    // This transition does not go through SetState, so the overlay, the timer and the animation
    // are handled here. Without the reset, for instance, holstering would start with the reload's
    // time already on the timer.
    if ((m_eCurrentState == GLYNT_WEAPONSTATE_RELOADING || m_eCurrentState == GLYNT_WEAPONSTATE_SPECIAL_ATTACK) &&
        m_iZoomLevel != -1)
        SetOverlay(true);
    m_eCurrentState = GLYNT_WEAPONSTATE_HOLSTERING;
    m_fStateTimer = 0.0f;
    PlayAnimation(GLYNT_WEAPON_ANIM_HOLSTER);
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Attacks at the animation's flag, projectiles and stabs
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_Weapon::DoAnimationAttack(const GLYNT_WeaponControlData& xControl)
{
    // Special attacks come first because they do not depend on the held weapon's own fire
    // properties, which the check further down requires.
    if (m_eCurrentState == GLYNT_WEAPONSTATE_SPECIAL_ATTACK)
    {
        GLYNT_ControlledInventory_System* pxInventory = m_pxParentInventory;
        // The attack is buffered first, then the grenade is taken from the inventory; this
        // weapon's loaded rounds are untouched. The first three numbers are the offset from the
        // eye, the fourth is the throwing speed.
        auto Throw = [&](GLYNT_Weapon_Type eGrenade) {
            Launch(xControl, eGrenade, true, 0.2f, -0.3f, -0.2f, 35.0f, GetProjectileTarget(xControl));
            if (pxInventory)
                pxInventory->UseThrownItem(eGrenade, 1);
        };
        switch (m_eSpecialAttackType)
        {
        case GLYNT_WEAPON_SPECIAL_ATTACK_FRAG: Throw(GLYNT_WEAPON_FRAG_GRENADE); break;
        case GLYNT_WEAPON_SPECIAL_ATTACK_SMOKE: Throw(GLYNT_WEAPON_SMOKE_GRENADE); break;
        case GLYNT_WEAPON_SPECIAL_ATTACK_FLASH: Throw(GLYNT_WEAPON_FLASH_GRENADE); break;
        case GLYNT_WEAPON_SPECIAL_ATTACK_ROCK:
            Launch(xControl, GLYNT_WEAPON_ROCK, true, 0.2f, -0.3f, -0.2f, 30.0f, TEVRA_GUID_UNREGISTERED);
            break;
        case GLYNT_WEAPON_SPECIAL_ATTACK_AMMO_BAG:
            Launch(xControl, GLYNT_WEAPON_AMMO_BAG, true, 0.2f, -0.3f, -0.2f, 20.0f, TEVRA_GUID_UNREGISTERED);
            break;
        case GLYNT_WEAPON_SPECIAL_ATTACK_NOTHING: break;
        case GLYNT_WEAPON_SPECIAL_ATTACK_KNIFE:
            Stab(xControl, xControl.m_xEyePosition, xControl.m_xAimDirection, true, true);
            break;
        case GLYNT_WEAPON_SPECIAL_ATTACK_KNIFE_LOW:
        {
            // Aimed low (y grows downward).
            Tevra_Vector_3 xStart = xControl.m_xEyePosition;
            xStart.y += 0.3f;
            Tevra_Vector_3 xDirection = xControl.m_xAimDirection;
            xDirection.y += 0.6f;
            // Adding to y changes the length, so the vector is brought back to 1 before the trace:
            // a level aim would otherwise be about 1.17 long.
            xDirection.Normalise();
            Stab(xControl, xStart, xDirection, true, true);
            break;
        }
        default: TEVRA_FAIL("Unhandled state"); Throw(GLYNT_WEAPON_FRAG_GRENADE); break;
        }
        m_iSpecialAttackSubState = GLYNT_SPECIAL_ATTACK_STEP_RECOVER;
        m_fStateTimer = 0.0f;
        GLYNT_Inventory_Messages::SendAttackMessage(*this);
        return;
    }
    if (!TEVRA_VERIFY(m_pxProperties && m_pxProperties->m_pxFireProperties &&
                          m_pxProperties->m_pxFireProperties->m_bDoAttackOnAnimFlag,
                      "This weapon doesn't handle this flag"))
        return;
    // A flag that arrives after the weapon has left its firing state, for example through a change
    // of weapon, is ignored and uses no ammunition.
    if (m_eCurrentState != GLYNT_WEAPONSTATE_FIRING_PRIMARY && m_eCurrentState != GLYNT_WEAPONSTATE_FIRING_SECONDARY)
        return;
    // The trigger may have been released by the time the flag comes, so a copy gets a single
    // trigger bit derived from the state. Attack is told "primary" in either case;
    // GLYNT_Weapon_Knife reads the difference from these flags.
    GLYNT_WeaponControlData xCopy = xControl;
    xCopy.m_uFlags &= ~GLYNT_WeaponControlData::TRIGGER_BITS;
    xCopy.m_uFlags |= m_eCurrentState == GLYNT_WEAPONSTATE_FIRING_PRIMARY ? GLYNT_WeaponControlData::PRIMARY_PRESSED
                                                                           : GLYNT_WeaponControlData::SECONDARY_PRESSED;
    UseAmmo(Attack(xCopy, true));
    GLYNT_Inventory_Messages::SendAttackMessage(*this);
}

Tevra_Guid GLYNT_Weapon::GetProjectileTarget(const GLYNT_WeaponControlData& xControl) const
{
    // The aimed-at entity, when it exists here; the line-of-sight refinement belongs to the owner's world view.
    const Tevra_Guid uTarget = xControl.m_uAimedAt;
    if (uTarget == TEVRA_GUID_UNREGISTERED || !m_pxParentInventory)
        return TEVRA_GUID_UNREGISTERED;
    Tevra_Vector_3 xPosition;
    f32 fDiagonal, fX, fZ, fHeight;
    // The position and sizes are thrown away; the call just tells whether the target can be found.
    if (!m_pxParentInventory->GetOwnerInterface().GetTargetInfo(uTarget, xPosition, fDiagonal, fX, fZ, fHeight))
        return TEVRA_GUID_UNREGISTERED;
    return uTarget;
}

// Buffers one projectile, which goes out when SendAttackMessage runs. The three offsets are given
// in the aim's own frame and rotated into the world, so the start point turns with the aim. Taking
// the ammunition is left to the caller.
void GLYNT_Weapon::Launch(const GLYNT_WeaponControlData& xControl, GLYNT_Weapon_Type eType, bool bPrimary,
                          f32 fRight, f32 fUp, f32 fForward, f32 fSpeed, Tevra_Guid uTarget)
{
    GLYNT_Attack_Data xWord;
    xWord.SetWeaponUsed(eType);
    xWord.SetPrimaryFire(bPrimary);
    xWord.SetRoundsUsed(1);
    xWord.SetAttacksMade(1);
    xWord.SetAppendedDataType(GLYNT_ATTACKUPDATE_APPENDEDDATA_LAUNCH);
    Tevra_Matrix xOrientation;
    xOrientation.FromDirection(xControl.m_xAimDirection);
    GLYNT_Attack_Launch xLaunch;
    xLaunch.m_xStart = xControl.m_xEyePosition + xOrientation.Transform({fRight, fUp, fForward});
    xLaunch.m_xDirection = xControl.m_xAimDirection;
    // The thrower's movement changes the speed but not the direction, which stays the aim. Running
    // forwards at 5 with a speed of 35 gives 40; backing away at 5 gives 30.
    xLaunch.m_fSpeed = (xControl.m_xVelocity + xControl.m_xAimDirection * fSpeed).Magnitude();
    // Written as a negated "less than" so that NaN, which fails that comparison, also ends up at
    // 63.75.
    if (!(xLaunch.m_fSpeed < 63.75f))
        xLaunch.m_fSpeed = 63.75f; // the most a launch record carries
    xLaunch.m_uTarget = uTarget;
    GLYNT_Inventory_Messages::BufferLaunch(*this, xWord, xLaunch, uTarget);
}

// The attack is recorded as a knife's whichever weapon is held, so range and penetration come from
// the knife's entry, not from m_pxProperties. That entry must exist, as it is used without a test.
void GLYNT_Weapon::Stab(const GLYNT_WeaponControlData& xControl, const Tevra_Vector_3& xStart,
                        const Tevra_Vector_3& xDirection, bool bPrimary, bool bDelay)
{
    GLYNT_Attack_Data xWord;
    xWord.SetWeaponUsed(GLYNT_WEAPON_KNIFE);
    xWord.SetPrimaryFire(bPrimary);
    xWord.SetDelayBetweenShots(bDelay);
    xWord.SetRoundsUsed(1);
    xWord.SetAttacksMade(1);
    xWord.SetAppendedDataType(GLYNT_ATTACKUPDATE_APPENDEDDATA_HITS);
    const GLYNT_Weapon_Properties* pxKnife = GLYNT_Weapon_Properties::GetProperties(GLYNT_WEAPON_KNIFE);
    GLYNT_Weapon_BulletFiringGun::TraceAndBuffer(*this, xControl, xWord, xStart, xDirection,
                                                 pxKnife->m_pxBulletProperties->m_fRange,
                                                 GLYNT_LOS_Penetration::GetPenetrationProfile(GLYNT_WEAPON_KNIFE));
}

// ---------------------------------------------------------------------------------------------------------------
// Item classes
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_Weapon_Binoculars::UpdateState(const GLYNT_WeaponControlData& xControl, f32& rfTime)
{
    // Switched on before the base step, so the base can still switch it off when it swaps the
    // weapon away; the other order would undo that.
    SetOverlay(true);
    GLYNT_Weapon::UpdateState(xControl, rfTime);
}

u32 GLYNT_Weapon_Launcher::Attack(const GLYNT_WeaponControlData& xControl, bool bPrimary)
{
    // With a speed of 0 the launch record carries the size of the shooter's own velocity alone,
    // which is 0 when standing still.
    Launch(xControl, m_eType, true, 0.1f, 0.0f, 0.0f, 0.0f, GetProjectileTarget(xControl));
    return 1;
}

u32 GLYNT_Weapon_ThrownGrenade::Attack(const GLYNT_WeaponControlData& xControl, bool bPrimary)
{
    // Same offset and speed as a special-attack throw, but nothing is taken here: the returned 1
    // goes to UseAmmo in the caller.
    Launch(xControl, m_eType, true, 0.2f, -0.3f, -0.2f, 35.0f, GetProjectileTarget(xControl));
    return 1;
}

u32 GLYNT_Weapon_Satchel::Attack(const GLYNT_WeaponControlData& xControl, bool bPrimary)
{
    if (m_eType == GLYNT_WEAPON_MEDIPACK)
        Launch(xControl, m_eType, true, 0.2f, 0.0f, 0.0f, 3.0f, TEVRA_GUID_UNREGISTERED);
    else
        Launch(xControl, m_eType, true, 0.25f, 0.1f, 0.5f, 3.0f, TEVRA_GUID_UNREGISTERED);
    return 1;
}

u32 GLYNT_Weapon_Detonator::Attack(const GLYNT_WeaponControlData& xControl, bool bPrimary)
{
    // Nothing flies or is traced: the attack word is buffered alone, with no appended data and no
    // target.
    GLYNT_Attack_Data xWord;
    xWord.SetWeaponUsed(GLYNT_WEAPON_DETONATOR);
    xWord.SetPrimaryFire(true);
    xWord.SetDelayBetweenShots(true);
    xWord.SetRoundsUsed(1);
    xWord.SetAttacksMade(1);
    xWord.SetAppendedDataType(GLYNT_ATTACKUPDATE_APPENDEDDATA_NONE);
    GLYNT_Inventory_Messages::BufferAttack(*this, xWord, TEVRA_GUID_UNREGISTERED, true);
    return 1;
}

u32 GLYNT_Weapon_Knife::Attack(const GLYNT_WeaponControlData& xControl, bool bPrimary)
{
    // Primary or secondary is read from the flags because DoAnimationAttack passes true for
    // bPrimary in both cases.
    Stab(xControl, xControl.m_xEyePosition, xControl.m_xAimDirection,
         xControl.Has(GLYNT_WeaponControlData::PRIMARY_HELD | GLYNT_WeaponControlData::PRIMARY_PRESSED), true);
    return 1;
}
