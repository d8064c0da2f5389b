#pragma once
// GLYNT_Weapon_BulletFiringGun: rifles, machine guns, pistols, shotguns, the mounted guns and the NPC weapons. A
// gun fires in one of four modes (burst of up to 3, single, automatic while its heat allows, shotgun of 4 pellets),
// turns each round into a direction (a random cone for players; a hit-or-miss model for NPCs shooting at a target),
// traces it through the world with penetration by material, and buffers one hit record per surface hit into the
// frame's attack message. Each volley adds recoil to the holder's spread.
//
// GLYNT_Weapon_SniperRifle (types 8..10) fires single shots and cycles its bolt between them; the twin mounted gun
// (type 34) fires alternately from two muzzles and adds a shell every 19 rounds.

#include "Game/Independent/Inventory/GLYNT_Weapon.h"

class Tevra_LOS_Penetration_Material;

class GLYNT_Weapon_BulletFiringGun : public GLYNT_Weapon
{
public:
    static constexpr u32 BURST_ROUNDS = 3;
    static constexpr u32 SHOTGUN_PELLETS = 4;
    static constexpr f32 MAX_AUTOMATIC_HEAT = 0.9f;
    static constexpr f32 MAX_DAMAGE_FACTOR_BEHIND = 0.98f;
    static constexpr u32 JAM_ODDS = 1001;

    // Loaded ammo below 0 fills the magazine; more than it holds is reported and fills it.
    GLYNT_Weapon_BulletFiringGun(GLYNT_Weapon_Type eType, GLYNT_ControlledInventory_System* pxInventory,
                                 s32 iLoadedAmmo);

    s32 GetFireMode() const override { return m_eCurrentFireMode; }
    void SetFireMode(s32 eMode) override;
    u32 Attack(const GLYNT_WeaponControlData& xControl, bool bPrimary) override;
    void WeaponAction() override;

    // One line test from the start along the direction up to the range, ignoring the weapon's owner, turned into
    // hit records buffered under the word (a miss: one record one range ahead naming no entity).
    static void TraceAndBuffer(GLYNT_Weapon& rxWeapon, const GLYNT_WeaponControlData& xControl,
                               const GLYNT_Attack_Data& xWord, const Tevra_Vector_3& xStart,
                               const Tevra_Vector_3& xDirection, f32 fRange,
                               const Tevra_LOS_Penetration_Material& rxProfile);
    // The damage factor of the i-th hit along a line, from the cumulative weight of the hits before it.
    static f32 GetDamageFactor(u32 uHit, f32 fWeightBefore);

    // The factor on a holder's recoil (bSpread false) or base spread (true).
    static f32 GetAccuracyFactor(const GLYNT_Weapon& rxWeapon, bool bSpread);

    // The frame's count of traced rounds (the game core resets it every frame).
    static void ResetFrameRoundCount();
    static u32 GetFrameRoundCount();

protected:
    // A volley of n rounds; returns n.
    u32 FireVolley(const GLYNT_WeaponControlData& xControl, u32 uRounds);
    void FireRound(const GLYNT_WeaponControlData& xControl, bool bDelay, const Tevra_Vector_3& xEye,
                   const Tevra_Vector_3& xAim);
    Tevra_Vector_3 GetRoundDirection(const GLYNT_WeaponControlData& xControl, const Tevra_Vector_3& xEye,
                                     const Tevra_Vector_3& xAim) const;
    bool TryAimAssist(const GLYNT_WeaponControlData& xControl, const GLYNT_Attack_Data& xWord,
                      const Tevra_Vector_3& xEye, const Tevra_Vector_3& xAim);

    s32 m_eCurrentFireMode = GLYNT_WEAPON_FIREMODE_SINGLE;
};

class GLYNT_Weapon_SniperRifle : public GLYNT_Weapon_BulletFiringGun
{
public:
    static constexpr f32 BOLT_CYCLE_SECONDS = 0.7f;
    static constexpr f32 SHELL_EJECT_SECONDS = 0.4f;

    GLYNT_Weapon_SniperRifle(GLYNT_Weapon_Type eType, GLYNT_ControlledInventory_System* pxInventory, s32 iLoadedAmmo)
        : GLYNT_Weapon_BulletFiringGun(eType, pxInventory, iLoadedAmmo)
    {
    }
    void UpdateState(const GLYNT_WeaponControlData& xControl, f32& rfTime) override;
    void SetLoadedAmmo(u32 uCount) override
    {
        GLYNT_Weapon::SetLoadedAmmo(uCount);
        m_bChambered = true;
    }

private:
    bool m_bChambered = true;
    bool m_bShellEjected = false;
};

class GLYNT_Weapon_TwinGun : public GLYNT_Weapon_BulletFiringGun
{
public:
    static constexpr u32 SHELL_EVERY_ROUNDS = 19;

    using GLYNT_Weapon_BulletFiringGun::GLYNT_Weapon_BulletFiringGun;
    u32 Attack(const GLYNT_WeaponControlData& xControl, bool bPrimary) override;
    bool IsPrimaryFire() const override { return (m_uRoundsFired & 1) == 0; }
    u32 GetRoundsFired() const { return m_uRoundsFired; }

private:
    u32 m_uRoundsFired = 0;
};
