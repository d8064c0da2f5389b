#pragma once
// GLYNT_PlayerInventory: a local player's inventory as its controller sees it. It holds the player's controlled
// inventory (the weapon objects and the server handshakes), hands it each frame's weapon input as its control
// record, and is the owner those weapons report to: their first-person animations, scope overlay, ejected cases
// and the weapon swaps go to the player's HUD and its weapon view, found through the player's
// GLYNT_LocalPlayer_Weapon. Without a HUD (a player not yet shown) those calls are dropped.
//
// The game installs its maker as the controller's inventory factory.

#include "Game/Independent/Player/Control/GLYNT_ControllerInventory.h"
#include "Game/Independent/Inventory/GLYNT_ControlledInventory_System.h"
#include "Game/Independent/Entity/Actor/GLYNT_Inventory_Owner.h"

class GLYNT_HUD_Weapon;
class GLYNT_LocalPlayer_Weapon;

class GLYNT_PlayerInventory : public GLYNT_ControllerInventory, public GLYNT_Inventory_Owner
{
public:
    // The weapon animation that means none.
    static constexpr s32 NO_ANIMATION = 17;
    static constexpr u32 NUM_OVERLAYS = 6;
    // The scope overlays by overlay kind 1..6.
    static const char* const OVERLAY_TEXTURES[NUM_OVERLAYS];

    explicit GLYNT_PlayerInventory(Tevra_Guid uPlayer);
    ~GLYNT_PlayerInventory() override;
    GLYNT_PlayerInventory(const GLYNT_PlayerInventory&) = delete;
    GLYNT_PlayerInventory& operator=(const GLYNT_PlayerInventory&) = delete;

    // The factory the controller calls at each level start.
    static GLYNT_ControllerInventory* Create(Tevra_Guid uPlayer);

    GLYNT_ControlledInventory_System& GetControlled() { return m_xInventory; }
    const GLYNT_ControlledInventory_System& GetControlled() const { return m_xInventory; }

    // ---- GLYNT_ControllerInventory ----
    void HandleInput(const GLYNT_WeaponInput& rxInput) override;
    s32 GetCurrentWeaponType() const override;
    s32 GetCurrentWeaponClass() const override;
    bool IsCurrentWeaponZoomed() const override { return m_xInventory.IsCurrentWeaponZoomed(); }
    f32 GetCurrentWeaponZoom() const override { return m_xInventory.GetCurrentWeaponZoom(); }
    f32 GetAimAssistFactor() const override { return m_xInventory.GetCurrentWeaponAimAssistStrength(); }
    bool HasSelectableModes() const override;
    s32 GetLoadedAmmo() const override { return static_cast<s32>(m_xInventory.GetLoadedAmmo(true)); }
    u32 GetAmmo(s32 eAmmoType) const override { return m_xInventory.GetAmmo(eAmmoType); }
    s32 GetFireMode() const override { return m_xInventory.GetCurrentFireMode(); }
    u32 GetHeldCount(s32 iWeaponType) const override;
    bool ShouldChangeWeapon() const override { return m_xInventory.IsCurrentWeaponUsedUp(); }
    u32 GetNumWeapons() const override { return m_xInventory.GetWeaponCount(); }
    bool IsBusy() const override;
    bool GetProgressUse(f32& rfProgress) const override { return m_xInventory.CurrentWeaponQuery(rfProgress); }
    Tevra_Guid GetOwnerGuid() const override { return m_xInventory.GetOwner(); }
    bool HandleMessage(Tevra_Message* pxMessage) override { return m_xInventory.HandleMessage(pxMessage); }
    bool ReadInventorySnapshot(const u8* pucData, u32 uSize) override;
    void HoldMountedWeapon(s32 iWeaponType) override;

    // ---- GLYNT_Inventory_Owner ----
    void PlayHUDWeaponAnimation(s32 iAnimation, bool bLoop) override;
    void SetHUDWeaponOverlay(bool bOn) override;
    void EjectShellCase(u32 uModelHash) override;
    void PlayOneShotSound(u32 uSoundId, f32 fVolume) override;
    void OnWeaponChanged(GLYNT_Weapon_Type eWeapon) override;
    void GetStanceAndMovement(s32& riStance, f32& rfA, f32& rfB, f32& rfC) const override;
    // The friendly actor under the player's crosshair, else the hostile one, and the distance to it.
    void GetAimRecord(Tevra_Guid& ruEntity, Tevra_Guid& ruSecond, f32& rfDistance) const override;
    // A client player's state, team and health as this machine last heard them.
    bool GetHumanState(Tevra_Guid uEntity, s32& riPlayerState, s32& riTeam, f32& rfHealth,
                       f32& rfMaxHealth) const override;

    // The weapon's own record of the input: the same 84 bytes, field by field.
    static GLYNT_WeaponControlData ToControlData(const GLYNT_WeaponInput& rxInput);

private:
    GLYNT_LocalPlayer_Weapon* FindPlayer() const;
    GLYNT_HUD_Weapon* FindHUDWeapon() const;

    GLYNT_ControlledInventory_System m_xInventory;
};
