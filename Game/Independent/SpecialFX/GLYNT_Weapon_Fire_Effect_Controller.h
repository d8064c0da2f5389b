#pragma once
// What the first-person weapon fire effect asks of the local player's controller: which local player it is, whether
// its view is first-person, the first-person weapon the HUD draws (for its muzzle), and the actor it drives.

#include "Independent/Core/Tevra_Types.h"

class GLYNT_HUD_Weapon;
class GLYNT_Weapon_Fire_Effect_Owner;

class GLYNT_Weapon_Fire_Effect_Controller
{
public:
    virtual ~GLYNT_Weapon_Fire_Effect_Controller() = default;

    virtual s32 GetPlayerIndex() const = 0;
    virtual bool IsFirstPersonView() const = 0;
    // Null while the HUD has no weapon.
    virtual GLYNT_HUD_Weapon* GetHUDWeapon() const = 0;
    // The client actor of the entity the controller drives; null when there is none.
    virtual GLYNT_Weapon_Fire_Effect_Owner* GetDrivenActor() const = 0;
};
