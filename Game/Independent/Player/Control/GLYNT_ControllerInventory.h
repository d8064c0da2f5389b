#pragma once
// What the local player's controller needs of the player's controlled inventory: it hands it the frame's weapon
// input and asks about the current weapon. The weapons system supplies the inventory through the factory the
// controller calls at each level start; without one the controller has no inventory and skips every step that
// needs it.

#include "Independent/Core/Tevra_Guid.h"

class Tevra_Message;
struct GLYNT_WeaponInput;

class GLYNT_ControllerInventory
{
public:
    static constexpr s32 NO_WEAPON = 49;

    virtual ~GLYNT_ControllerInventory() = default;

    virtual void HandleInput(const GLYNT_WeaponInput& rxInput) = 0;
    virtual s32 GetCurrentWeaponType() const = 0;
    // 0..7 by the weapon's properties.
    virtual s32 GetCurrentWeaponClass() const = 0;
    virtual bool IsCurrentWeaponZoomed() const = 0;
    virtual f32 GetCurrentWeaponZoom() const = 0;
    // 0, 1.0 or 2.5 by the weapon's properties.
    virtual f32 GetAimAssistFactor() const = 0;
    virtual bool HasSelectableModes() const = 0;
    virtual s32 GetLoadedAmmo() const = 0;
    // The rounds held of an ammunition type 0..3 (the pool the current weapon reloads from), the fire mode of the
    // current weapon (0..2; 4 for none), and how many are held of a weapon type that is its own ammunition (the
    // grenades, satchel charges and other thrown or placed weapons; 0 for any other).
    virtual u32 GetAmmo(s32 /*eAmmoType*/) const { return 0; }
    virtual s32 GetFireMode() const { return 4; }
    virtual u32 GetHeldCount(s32 /*iWeaponType*/) const { return 0; }
    // The current weapon can no longer be used: another should be selected.
    virtual bool ShouldChangeWeapon() const = 0;
    virtual u32 GetNumWeapons() const = 0;
    virtual bool IsBusy() const = 0;
    // A use of the current weapon with progress (a bomb being disarmed): whether one is active, and its progress.
    virtual bool GetProgressUse(f32& rfProgress) const = 0;
    virtual Tevra_Guid GetOwnerGuid() const = 0;
    // The host's inventory messages for the player; false when the inventory does not take the message.
    virtual bool HandleMessage(Tevra_Message* /*pxMessage*/) { return false; }
    // A snapshot of the player's inventory from the host, read whole (reselecting the weapon); false when the bytes
    // are not a snapshot, and then nothing changed.
    virtual bool ReadInventorySnapshot(const u8* /*pucData*/, u32 /*uSize*/) { return false; }

    // Seated at a mounted gun the player takes its weapon (23, 24 or 34), kept in the hidden slot, which the
    // turret request of the weapon input then selects.
    virtual void HoldMountedWeapon(s32 /*iWeaponType*/) {}

    // Made for the player at each level start by the weapons system; null when it has none.
    using Factory = GLYNT_ControllerInventory* (*)(Tevra_Guid uPlayer);
    static void SetFactory(Factory pfnFactory);
    static GLYNT_ControllerInventory* Create(Tevra_Guid uPlayer);
};
