#pragma once
// GLYNT_Weapon: a weapon object a controlled or AI inventory holds. Once per frame the inventory hands its current
// weapon the control data; the weapon runs its state machine (draw, holster, select, fire, reload, zoom, special
// attacks), plays first-person animations through the owner's HUD weapon, asks the inventory to change weapons,
// spends ammunition, tells the server what it did and collects the frame's attacks into one attack message.
//
// The base class is also the plain weapon (empty hands). The item classes here differ only in how they attack;
// the bullet-firing guns are GLYNT_Weapon_BulletFiringGun.h. The factory (Create) makes the class of a type.

#include "Game/Independent/Inventory/GLYNT_Inventory_Messages.h"
#include "Game/Independent/Rules/GLYNT_Weapon_ControlData.h"
#include "Game/Independent/Rules/GLYNT_Weapon_Properties.h"

class GLYNT_ControlledInventory_System;

enum : s32
{
    GLYNT_WEAPON_ANIM_IDLE = 0,
    GLYNT_WEAPON_ANIM_PRIMARY = 1,
    GLYNT_WEAPON_ANIM_SECONDARY = 2,
    GLYNT_WEAPON_ANIM_RELOAD_LOOP = 3,
    GLYNT_WEAPON_ANIM_RELOAD = 4,
    GLYNT_WEAPON_ANIM_HOLSTER = 5,
    GLYNT_WEAPON_ANIM_DRAW = 6,
    GLYNT_WEAPON_ANIM_ZOOM_IN = 7,
    GLYNT_WEAPON_ANIM_ZOOM_OUT = 8,
    GLYNT_WEAPON_ANIM_THROW_FRAG = 12,
    GLYNT_WEAPON_ANIM_THROW_SMOKE = 13,
    GLYNT_WEAPON_ANIM_THROW_FLASH = 14,
    GLYNT_NUM_WEAPON_ANIMS = 17, // also: none
};

enum : s32
{
    GLYNT_WEAPON_SPECIAL_ATTACK_NONE = 0,
    GLYNT_WEAPON_SPECIAL_ATTACK_FRAG = 1,
    GLYNT_WEAPON_SPECIAL_ATTACK_SMOKE = 2,
    GLYNT_WEAPON_SPECIAL_ATTACK_FLASH = 3,
    GLYNT_WEAPON_SPECIAL_ATTACK_ROCK = 4,
    GLYNT_WEAPON_SPECIAL_ATTACK_AMMO_BAG = 5,
    GLYNT_WEAPON_SPECIAL_ATTACK_NOTHING = 6,
    GLYNT_WEAPON_SPECIAL_ATTACK_UNHANDLED = 7,
    GLYNT_WEAPON_SPECIAL_ATTACK_KNIFE = 8,
    GLYNT_WEAPON_SPECIAL_ATTACK_KNIFE_LOW = 9,
};

// The steps of a special attack: put the weapon away, wait for the animation's attack flag, let the attack play
// out, draw the weapon again. Knife attacks skip the first and the last.
enum : s32
{
    GLYNT_SPECIAL_ATTACK_STEP_START = 0,
    GLYNT_SPECIAL_ATTACK_STEP_HOLSTER = 1,
    GLYNT_SPECIAL_ATTACK_STEP_AWAIT_ATTACK = 2,
    GLYNT_SPECIAL_ATTACK_STEP_RECOVER = 3,
    GLYNT_SPECIAL_ATTACK_STEP_DRAW = 4,
};

class GLYNT_Weapon : public GLYNT_Attack_Owner
{
public:
    static constexpr s32 g_iTSWeaponMaxStateChangesPerFrame = 1024;
    static constexpr f32 ZOOM_MEMORY_SECONDS = 3.0f;
    static constexpr f32 HEAT_DECAY_PER_SECOND = 0.2f;
    // A sight raised or lowered plays one of four sounds from the base; a zoom level changed, its own.
    static constexpr u32 ZOOM_SOUND_BASE = 1904;
    static constexpr u32 ZOOM_SOUND_COUNT = 4;
    static constexpr u32 ZOOM_LEVEL_SOUND = 1916;

    // The weapon object of a type, owned by the inventory; none for types the factory does not make (39 and up).
    // Loaded ammo below 0 means a full magazine for the classes that load one.
    static GLYNT_Weapon* Create(GLYNT_Weapon_Type eType, GLYNT_ControlledInventory_System* pxInventory,
                                s32 iLoadedAmmo);

    GLYNT_Weapon(GLYNT_Weapon_Type eType, GLYNT_ControlledInventory_System* pxInventory, u32 uLoadedAmmo);
    ~GLYNT_Weapon() override = default;

    // ---- Virtual operations ----
    virtual void OnEmpty(const GLYNT_WeaponControlData& xControl, bool bPrimary);
    virtual u32 GetLoadedAmmo() const { return m_uLoadedAmmo; }
    virtual s32 GetFireMode() const { return NUM_GLYNT_WEAPON_FIREMODE; }
    virtual void SetFireMode(s32 eMode) {}
    // One step of the state machine with the remaining frame time (in: available; out: what is left).
    virtual void UpdateState(const GLYNT_WeaponControlData& xControl, f32& rfTime);
    virtual bool GetUseProgress(f32& rfProgress) const { return false; }
    // One attack; the rounds or items it used.
    virtual u32 Attack(const GLYNT_WeaponControlData& xControl, bool bPrimary) { return 0; }
    virtual void WeaponAction() {}
    virtual void SetLoadedAmmo(u32 uCount) { m_uLoadedAmmo = uCount; }
    virtual bool UsesReloadLoop() const { return false; }
    virtual bool IsPrimaryFire() const { return true; }

    // ---- The per-frame entry ----
    void Update(const GLYNT_WeaponControlData& xControl, f32 fFrameTime);
    void SetState(s32 eState, s32 eSpecialAttack = GLYNT_WEAPON_SPECIAL_ATTACK_NONE);
    bool RequestWeaponChange(const GLYNT_WeaponControlData& xControl);
    // Self-ammunition weapons use one item (never below 0); weapons without ammunition nothing; others rounds.
    void UseAmmo(u32 uCount);
    bool CanFire() const;
    u32 GetAmmoCount(bool bLoaded) const;
    bool IsAimAssistReady() const;
    bool GetSwitchProgress(bool& rbDrawing, f32& rfProgress) const;
    bool GetZoomProgress(f32& rfProgress) const;
    f32 GetZoomFactor() const;
    f32 GetBaseSpread() const;
    bool CheckAmmoForSpecialAttack(s32 eType) const;
    // Called by the HUD weapon when the attack animation reaches its attack flag.
    void DoAnimationAttack(const GLYNT_WeaponControlData& xControl);
    Tevra_Guid GetProjectileTarget(const GLYNT_WeaponControlData& xControl) const;

    // ---- The attack buffer's view ----
    Tevra_Guid GetOwnerGuid() const override;
    u32 GetAmmoCountForAttack(const GLYNT_Attack_Data& xWord) const override;
    void OnAttackSent() override;

    // ---- Fields ----
    GLYNT_Weapon_Type GetType() const { return m_eType; }
    const GLYNT_Weapon_Properties* GetProperties() const { return m_pxProperties; }
    s32 GetState() const { return m_eCurrentState; }
    s32 GetSpecialAttackType() const { return m_eSpecialAttackType; }
    f32 GetStateTimer() const { return m_fStateTimer; }
    f32 GetCooldown() const { return m_fCooldown; }
    s32 GetZoomLevel() const { return m_iZoomLevel; }
    s32 GetLastZoomLevel() const { return m_iLastZoomLevel; }
    f32 GetHeat() const { return m_fHeat; }
    void SetHeat(f32 fHeat, f32 fTime) { m_fHeat = fHeat, m_fHeatTimeStamp = fTime; }
    bool GetModeSelectionFlag() const { return m_bModeSelection; }
    u32 m_uNumHeld = 1;
    GLYNT_ControlledInventory_System* GetInventory() const { return m_pxParentInventory; }
    // Whether the owner is a player (GUID 99999 or below): players' times follow the handling modifier.
    bool IsPlayerOwner() const;
    // The draw, holster and reload times for this owner.
    f32 GetDrawTime() const;
    f32 GetHolsterTime() const;
    f32 GetReloadTime() const;

protected:
    // Appends a launch record of the weapon's (or the given) type to the frame's buffer.
    void Launch(const GLYNT_WeaponControlData& xControl, GLYNT_Weapon_Type eType, bool bPrimary, f32 fRight,
                f32 fUp, f32 fForward, f32 fSpeed, Tevra_Guid uTarget);
    // A short line test (the knife) turned into hit records.
    void Stab(const GLYNT_WeaponControlData& xControl, const Tevra_Vector_3& xStart, const Tevra_Vector_3& xDirection,
              bool bPrimary, bool bDelay);
    f32 GetZoomSpeed() const;
    void PlayAnimation(s32 iAnimation);
    void SetOverlay(bool bOn);
    void SpecialAttackStep(const GLYNT_WeaponControlData& xControl, f32& rfTime);
    void StepIdle(const GLYNT_WeaponControlData& xControl, f32& rfTime);
    void StepReload(const GLYNT_WeaponControlData& xControl, f32& rfTime);
    void UpdateZoom(const GLYNT_WeaponControlData& xControl, bool& rbSpendNoTime);

    u32 m_uReserved = 0;
    GLYNT_Weapon_Type m_eType;
    u32 m_uLoadedAmmo;
    GLYNT_ControlledInventory_System* m_pxParentInventory;
    const GLYNT_Weapon_Properties* m_pxProperties;
    f32 m_fHeat = 0.0f;
    f32 m_fHeatTimeStamp = 0.0f;
    f32 m_fStateTimer = 0.0f;
    f32 m_fCooldown = 0.0f;
    s32 m_eCurrentState = GLYNT_WEAPONSTATE_IDLE;
    s32 m_eSpecialAttackType = GLYNT_WEAPON_SPECIAL_ATTACK_NONE;
    bool m_bModeSelection = true;
    s32 m_iZoomLevel = -1;
    s32 m_iLastZoomLevel = 0;
    f32 m_fZoomMemory = 0.0f;
    s32 m_iSpecialAttackSubState = 0;
};

// ---- Item classes ----
class GLYNT_Weapon_Binoculars : public GLYNT_Weapon
{
public:
    using GLYNT_Weapon::GLYNT_Weapon;
    void UpdateState(const GLYNT_WeaponControlData& xControl, f32& rfTime) override;
};

class GLYNT_Weapon_Launcher : public GLYNT_Weapon // types 22, 31
{
public:
    using GLYNT_Weapon::GLYNT_Weapon;
    u32 Attack(const GLYNT_WeaponControlData& xControl, bool bPrimary) override;
    s32 GetFireMode() const override { return GLYNT_WEAPON_FIREMODE_SINGLE; }
    void OnEmpty(const GLYNT_WeaponControlData& xControl, bool bPrimary) override { m_fCooldown = 0.05f; }
};

class GLYNT_Weapon_ThrownGrenade : public GLYNT_Weapon // types 25..27
{
public:
    using GLYNT_Weapon::GLYNT_Weapon;
    u32 Attack(const GLYNT_WeaponControlData& xControl, bool bPrimary) override;
    void OnEmpty(const GLYNT_WeaponControlData& xControl, bool bPrimary) override { m_fCooldown = 0.05f; }
};

class GLYNT_Weapon_Satchel : public GLYNT_Weapon // type 19, and the medipack 35
{
public:
    using GLYNT_Weapon::GLYNT_Weapon;
    u32 Attack(const GLYNT_WeaponControlData& xControl, bool bPrimary) override;
};

class GLYNT_Weapon_Detonator : public GLYNT_Weapon
{
public:
    using GLYNT_Weapon::GLYNT_Weapon;
    u32 Attack(const GLYNT_WeaponControlData& xControl, bool bPrimary) override;
};

class GLYNT_Weapon_Knife : public GLYNT_Weapon
{
public:
    using GLYNT_Weapon::GLYNT_Weapon;
    u32 Attack(const GLYNT_WeaponControlData& xControl, bool bPrimary) override;
};
