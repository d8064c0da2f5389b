#pragma once
// Weapons used by holding the primary trigger for a while instead of firing at once: the claymore (type 21), laid
// in front of the holder once the use time has passed, and the medic's syringe (type 33), which heals or revives
// the player in front of the medic, a step for each tenth of the use time and a final dose at its end.
//
// A use starts when the trigger is held (not on the frame it is pressed) and the class allows it: the weapon enters
// state 14 (using), tells the server (USE_START) and counts the seconds. It ends when the time is up (the attack,
// then the fire interval's rest as cooldown), when the trigger is let go or when the use is no longer valid (the
// eye moved more than 0.1 m, the aim turned more than 90 degrees or looks upward); each ending sends USE_STOP. After
// an ending, a class that asks for it needs the trigger released before the next use. The HUD shows the progress.
//
// The use time is the fire record's, scaled for players by the handling modifier.

#include "Game/Independent/Inventory/GLYNT_Weapon.h"

class GLYNT_Weapon_With_Progress_Bar : public GLYNT_Weapon
{
public:
    static constexpr f32 DEFAULT_MOVE_DISTANCE = 0.1f;
    static constexpr f32 DEFAULT_YAW_LIMIT = 1.5707963f;

    using GLYNT_Weapon::GLYNT_Weapon;

    void UpdateState(const GLYNT_WeaponControlData& xControl, f32& rfTime) override;
    // Only while in use: the share of the use time passed, 0..1.
    bool GetUseProgress(f32& rfProgress) const override;

    virtual bool CanStartUse(const GLYNT_WeaponControlData& xControl);
    virtual bool IsUseStillValid(const GLYNT_WeaponControlData& xControl, f32 fFrameTime);
    // A step of the use (n tenths passed at once); true when it made an attack.
    virtual bool OnUseStep(const GLYNT_WeaponControlData& /*xControl*/, u32 /*uCount*/) { return false; }
    virtual void OnUseStop() {}
    virtual void OnUseStart() {}
    virtual bool RequiresRelease() const { return true; }

    void SetMaxMoveDistance(f32 fDistance) { m_fMaxMoveDistanceSquared = fDistance * fDistance; }
    void SetYawLimit(f32 fLimit) { m_fYawLimit = fLimit; }
    f32 GetProgressSeconds() const { return m_fProgress; }
    bool MustRelease() const { return m_bMustRelease; }
    // The use time for this holder (a player's follows the handling modifier).
    f32 GetUseTime() const;

protected:
    Tevra_Vector_3 m_xStartPosition;
    f32 m_fStartYaw = 0.0f;
    f32 m_fProgress = 0.0f;
    bool m_bMustRelease = false;
    f32 m_fMaxMoveDistanceSquared = DEFAULT_MOVE_DISTANCE * DEFAULT_MOVE_DISTANCE;
    f32 m_fYawLimit = DEFAULT_YAW_LIMIT;

private:
    void StepIdleUse(const GLYNT_WeaponControlData& xControl, f32& rfTime);
    void StepUsing(const GLYNT_WeaponControlData& xControl, f32& rfTime);
};

class GLYNT_Weapon_Claymore : public GLYNT_Weapon_With_Progress_Bar // type 21
{
public:
    using GLYNT_Weapon_With_Progress_Bar::GLYNT_Weapon_With_Progress_Bar;
    // Laid 0.45 m ahead of the holder's feet, facing the level aim.
    u32 Attack(const GLYNT_WeaponControlData& xControl, bool bPrimary) override;
};

class GLYNT_Weapon_Syringe : public GLYNT_Weapon_With_Progress_Bar // type 33
{
public:
    static constexpr f32 PATIENT_REACH = 2.5f;
    static constexpr f32 LOST_PATIENT_SECONDS = 0.5f;
    static constexpr f32 FULL_HEALTH = 0.99f;

    GLYNT_Weapon_Syringe(GLYNT_Weapon_Type eType, GLYNT_ControlledInventory_System* pxInventory, u32 uLoadedAmmo);

    u32 Attack(const GLYNT_WeaponControlData& xControl, bool bPrimary) override;
    bool CanStartUse(const GLYNT_WeaponControlData& xControl) override;
    bool IsUseStillValid(const GLYNT_WeaponControlData& xControl, f32 fFrameTime) override;
    bool OnUseStep(const GLYNT_WeaponControlData& xControl, u32 uCount) override;
    void OnUseStop() override;
    void OnUseStart() override;
    // A medic may go on to the next patient while holding the trigger.
    bool RequiresRelease() const override { return false; }

    Tevra_Guid GetPatient() const { return m_uPatient; }
    // The player under the medic's crosshair who may be treated (and, when one is expected, is that one); 999 none.
    Tevra_Guid FindPatient(Tevra_Guid uExpected) const;

private:
    void BufferDose(bool bFinal, u32 uCount);
    void SendMedicNotice(u16 uMessageId) const;

    Tevra_Guid m_uPatient = TEVRA_GUID_UNREGISTERED;
    f32 m_fLostTargetTime = 0.0f;
};
