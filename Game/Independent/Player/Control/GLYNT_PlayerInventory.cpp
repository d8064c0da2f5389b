#include "Game/Independent/Player/Control/GLYNT_PlayerInventory.h"

#include "Game/Independent/Player/Control/GLYNT_WeaponInput.h"
#include "Game/Independent/Player/Control/GLYNT_ControllerEntity.h"
#include "Game/Independent/Player/Control/GLYNT_Controller_LOSManager.h"
#include "Game/Independent/Player/Client/GLYNT_ClientEntity_Player.h"
#include "Game/Independent/Context/GLYNT_GameContext.h"
#include "Game/Independent/Player/Control/GLYNT_LocalPlayer_Weapon.h"
#include "Game/Independent/HUD/GLYNT_HUD.h"
#include "Game/Independent/HUD/GLYNT_HUD_Weapon.h"
#include "Game/Independent/Rules/GLYNT_Weapon_Properties.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Sound/Tevra_Sound_System.h"

#include <bit>

namespace
{
constexpr f32 ACTION_BLEND = 0.2f;
} // namespace

const char* const GLYNT_PlayerInventory::OVERLAY_TEXTURES[NUM_OVERLAYS] = {
    "\\HUD\\Overlays\\O_M16.TGA",      "\\HUD\\Overlays\\O_CAR15.TGA", "\\HUD\\Overlays\\O_Shavoff7.TGA",
    "\\HUD\\Overlays\\O_M21.TGA",      "\\HUD\\Overlays\\O_binos.tga", "\\HUD\\Overlays\\O_G36.tga",
};

GLYNT_PlayerInventory::GLYNT_PlayerInventory(Tevra_Guid uPlayer) : m_xInventory(uPlayer, this, 1.0f)
{
}

GLYNT_PlayerInventory::~GLYNT_PlayerInventory()
{
    // The weapons go first, while their owner (this) is still whole.
    m_xInventory.Reset();
}

// The controller holds its inventory in a std::unique_ptr, which frees it with plain delete.
GLYNT_ControllerInventory* GLYNT_PlayerInventory::Create(Tevra_Guid uPlayer)
{
    return new GLYNT_PlayerInventory(uPlayer);
}

GLYNT_LocalPlayer_Weapon* GLYNT_PlayerInventory::FindPlayer() const
{
    return GLYNT_LocalPlayer_Weapon::FindByGuid(m_xInventory.GetOwner());
}

GLYNT_HUD_Weapon* GLYNT_PlayerInventory::FindHUDWeapon() const
{
    const GLYNT_LocalPlayer_Weapon* pxPlayer = FindPlayer();
    return pxPlayer ? pxPlayer->GetHUDWeapon() : nullptr;
}

// ---------------------------------------------------------------------------------------------------------------
// The controller's side
// ---------------------------------------------------------------------------------------------------------------
GLYNT_WeaponControlData GLYNT_PlayerInventory::ToControlData(const GLYNT_WeaponInput& rxInput)
{
    GLYNT_WeaponControlData xData;
    xData.m_uFlags = rxInput.m_uFlags;
    xData.m_iWeaponRequested = rxInput.m_iReserved;
    xData.m_xEyePosition = rxInput.m_xAimOrigin;
    xData.m_xAimDirection = rxInput.m_xAimDirection;
    xData.m_xSecondPosition = rxInput.m_xAimOriginCopy;
    xData.m_xSecondDirection = rxInput.m_xAimDirectionCopy;
    xData.m_xVelocity = rxInput.m_xBodyPosition;
    xData.m_uTarget = rxInput.m_uReservedGuid;
    xData.m_iNPCSkill = 0;
    xData.m_uAimedAt = rxInput.m_uAimAssistTarget;
    xData.m_uSpare = rxInput.m_uVehicle;
    return xData;
}

void GLYNT_PlayerInventory::HandleInput(const GLYNT_WeaponInput& rxInput)
{
    m_xInventory.Update(ToControlData(rxInput), Tevra_Timers::GetGameFrameTime());
}

s32 GLYNT_PlayerInventory::GetCurrentWeaponType() const
{
    return m_xInventory.GetCurrentWeapon() ? static_cast<s32>(m_xInventory.GetCurrentWeaponType()) : NO_WEAPON;
}

// The class of a weapon is the inventory slot it sits in.
s32 GLYNT_PlayerInventory::GetCurrentWeaponClass() const
{
    const GLYNT_Weapon* pxWeapon = m_xInventory.GetCurrentWeapon();
    const GLYNT_Weapon_Properties* pxProperties = pxWeapon ? pxWeapon->GetProperties() : nullptr;
    return pxProperties ? pxProperties->m_eSlot : -1;
}

void GLYNT_PlayerInventory::HoldMountedWeapon(s32 iWeaponType)
{
    if (iWeaponType != GLYNT_WEAPON_FIFTYCAL && iWeaponType != GLYNT_WEAPON_MINIGUN &&
        iWeaponType != GLYNT_WEAPON_TWIN_GUN)
        return;
    if (!m_xInventory.HoldsWeapon(iWeaponType))
        m_xInventory.AddWeapon(iWeaponType, -1, false);
}

u32 GLYNT_PlayerInventory::GetHeldCount(s32 iWeaponType) const
{
    const GLYNT_Weapon* pxWeapon = GLYNT_IsRealWeapon(iWeaponType) ? m_xInventory.FindWeapon(iWeaponType) : nullptr;
    const GLYNT_Weapon_Properties* pxProperties = pxWeapon ? pxWeapon->GetProperties() : nullptr;
    return pxProperties && pxProperties->GetAmmoType() == GLYNT_AMMO_SELF ? pxWeapon->m_uNumHeld : 0u;
}

bool GLYNT_PlayerInventory::HasSelectableModes() const
{
    const GLYNT_Weapon* pxWeapon = m_xInventory.GetCurrentWeapon();
    const GLYNT_Weapon_Properties* pxProperties = pxWeapon ? pxWeapon->GetProperties() : nullptr;
    return pxProperties && pxProperties->m_pxFireProperties &&
           std::popcount(pxProperties->m_pxFireProperties->m_uAvailableFireModes) > 1;
}

bool GLYNT_PlayerInventory::IsBusy() const
{
    return m_xInventory.IsWaitingForChangeWeaponAck() || m_xInventory.GetReloadAcksPending() > 0;
}

bool GLYNT_PlayerInventory::ReadInventorySnapshot(const u8* pucData, u32 uSize)
{
    return m_xInventory.ReadInventory(pucData, uSize);
}

// ---------------------------------------------------------------------------------------------------------------
// What the weapons ask of their owner
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_PlayerInventory::PlayHUDWeaponAnimation(s32 iAnimation, bool /*bLoop*/)
{
    // Looping follows the view's own action tables.
    if (iAnimation == NO_ANIMATION)
        return;
    if (GLYNT_HUD_Weapon* pxWeapon = FindHUDWeapon())
        pxWeapon->PlayAction(iAnimation, iAnimation == GLYNT_HUD_Weapon::ACTION_FIRE || iAnimation == 2 ? 0.0f
                                                                                                      : ACTION_BLEND);
}

void GLYNT_PlayerInventory::SetHUDWeaponOverlay(bool bOn)
{
    GLYNT_HUD_Weapon* pxWeapon = FindHUDWeapon();
    if (!pxWeapon)
        return;
    if (bOn)
    {
        const s32 iKind = GLYNT_HUD_Weapon::GetOverlayKind(GetCurrentWeaponType());
        if (iKind >= 1 && iKind <= static_cast<s32>(NUM_OVERLAYS))
            pxWeapon->SetOverlay(OVERLAY_TEXTURES[iKind - 1]);
    }
    pxWeapon->SetScopeView(bOn);
}

void GLYNT_PlayerInventory::EjectShellCase(u32 uModelHash)
{
    if (GLYNT_HUD_Weapon* pxWeapon = FindHUDWeapon())
        pxWeapon->EjectShellCase(uModelHash);
}

void GLYNT_PlayerInventory::PlayOneShotSound(u32 uSoundId, f32 fVolume)
{
    Tevra_Sound_System::PlayOneShotSound(static_cast<s32>(uSoundId), fVolume);
}

// The weapon being drawn shows in the first-person view.
void GLYNT_PlayerInventory::OnWeaponChanged(GLYNT_Weapon_Type eWeapon)
{
    const GLYNT_LocalPlayer_Weapon* pxPlayer = FindPlayer();
    if (GLYNT_HUD* pxHUD = pxPlayer ? pxPlayer->GetHUD() : nullptr)
        pxHUD->SetWeaponState(static_cast<s32>(eWeapon));
}

void GLYNT_PlayerInventory::GetStanceAndMovement(s32& riStance, f32& rfA, f32& rfB, f32& rfC) const
{
    const GLYNT_LocalPlayer_Weapon* pxPlayer = FindPlayer();
    if (!pxPlayer)
    {
        GLYNT_Inventory_Owner::GetStanceAndMovement(riStance, rfA, rfB, rfC);
        return;
    }
    bool bZoomed = false;
    pxPlayer->GetController().GetAimingState(rfA, bZoomed, rfB, rfC, riStance);
}

void GLYNT_PlayerInventory::GetAimRecord(Tevra_Guid& ruEntity, Tevra_Guid& ruSecond, f32& rfDistance) const
{
    GLYNT_Inventory_Owner::GetAimRecord(ruEntity, ruSecond, rfDistance);
    GLYNT_ControllerEntity* pxController = GLYNT_GameContext::GetLocalPlayerForEntity(m_xInventory.GetOwner());
    const GLYNT_Controller_LOSManager* pxAim = pxController ? pxController->GetLOSManager() : nullptr;
    if (!pxAim)
        return;
    ruEntity = pxAim->GetFriendlyTarget();
    ruSecond = pxAim->GetHostileTarget();
    if (ruEntity != TEVRA_GUID_UNREGISTERED || ruSecond != TEVRA_GUID_UNREGISTERED)
        rfDistance = pxAim->GetTargetDistance();
}

bool GLYNT_PlayerInventory::GetHumanState(Tevra_Guid uEntity, s32& riPlayerState, s32& riTeam, f32& rfHealth,
                                          f32& rfMaxHealth) const
{
    GLYNT_ClientEntity_Player* pxPlayer = GLYNT_ClientEntity_Player::FindEntity(uEntity);
    if (!pxPlayer)
        return false;
    riPlayerState = pxPlayer->GetProperties().m_iState;
    riTeam = pxPlayer->GetTeam();
    rfHealth = pxPlayer->GetHealth();
    rfMaxHealth = pxPlayer->GetMaxHealth();
    return true;
}
