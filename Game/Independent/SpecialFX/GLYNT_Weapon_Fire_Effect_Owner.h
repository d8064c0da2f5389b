#pragma once
// What a weapon fire effect asks of the actor that owns it (the client human, a helicopter's mounted gun): whether
// it is alive, where the muzzle of each of its fire slots is, and its fire effects (the first-person effect hides
// its owner's third-person flash from the player's own camera).

#include "Independent/Core/Tevra_Types.h"

class GLYNT_Weapon_Fire_Effect;
class Tevra_Matrix;
class Tevra_Vector_3;

class GLYNT_Weapon_Fire_Effect_Owner
{
public:
    virtual ~GLYNT_Weapon_Fire_Effect_Owner() = default;

    virtual f32 GetHealth() const = 0;
    // The world position and orientation of the muzzle of the primary or secondary fire slot; false without one.
    virtual bool GetMuzzle(bool bPrimaryFire, Tevra_Vector_3& rxPosition, Tevra_Matrix& rxOrientation) const = 0;
    // The owner's effect of that slot; null when it has none.
    virtual GLYNT_Weapon_Fire_Effect* GetWeaponFireEffects(bool bPrimaryFire) = 0;
    // The owner fires a vehicle's mounted gun: its muzzle is the gun's, even in its own first-person view.
    virtual bool FiresMountedGun() const { return false; }
};
