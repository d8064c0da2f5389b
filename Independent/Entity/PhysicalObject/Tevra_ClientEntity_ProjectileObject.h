#pragma once
// Tevra_ClientEntity_ProjectileObject: the client half of a projectile object. Projectiles are fast: it follows its
// server half with the interpolator's short time lag (type 2). Messages go to the physical object.

#include "Independent/Entity/PhysicalObject/Tevra_ClientEntity_PhysicalObject.h"

class Tevra_ClientEntity_ProjectileObject : public Tevra_ClientEntity_PhysicalObject
{
public:
    static constexpr s32 TIME_LAG_TYPE = 2;

    Tevra_ClientEntity_ProjectileObject() { SetTimeLagType(TIME_LAG_TYPE); }
};
