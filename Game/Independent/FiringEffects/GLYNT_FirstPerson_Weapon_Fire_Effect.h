#pragma once
// A local player's first-person weapon fire effect: at the muzzle of the weapon the HUD draws, seen only by that
// player's camera, in the late particle group and never culled. On its first shot it hides its actor's own
// third-person flash from that camera, which then sees only this one.

#include "Game/Independent/SpecialFX/GLYNT_Weapon_Fire_Effect.h"

class GLYNT_Weapon_Fire_Effect_Controller;

class GLYNT_FirstPerson_Weapon_Fire_Effect : public GLYNT_Weapon_Fire_Effect
{
public:
    GLYNT_FirstPerson_Weapon_Fire_Effect(GLYNT_Weapon_Fire_Effect_Controller* pxController, bool bPrimaryFire);

    bool UsesLights() const override;
    void Fire(s32 iWeaponType, bool bFire) override;
    GLYNT_Weapon_Fire_Effect_Owner* GetOwner() const override;
    u32 GetMuzzleEffectTemplate() const override;
    u32 GetFlashShapeIndex() const override;
    bool GetMuzzleTransform(Tevra_Vector_3& rxPosition, Tevra_Matrix& rxOrientation) const override;
    bool IsFirstPerson() const override;

private:
    GLYNT_Weapon_Fire_Effect_Controller* m_pxController;
};
