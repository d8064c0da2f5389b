#pragma once
// GLYNT_BulletHitHook: how the inventory that fired hands each hit of an attack it accepted to the bullet hit rules
// (GLYNT_Bullet_Hit, which look up the entities and inventories and so sit above them). The game's start-up
// installs GLYNT_Bullet_Hit::Apply; without it a hit harms nothing and is no enemy hit.

#include "Game/Independent/Rules/GLYNT_Weapon_Types.h"
#include "Independent/Core/Tevra_Guid.h"

class GLYNT_ServerEntity_Actor;
struct GLYNT_Attack_Hit;

namespace GLYNT_BulletHitHook
{
// The arguments and answer of GLYNT_Bullet_Hit::Apply.
using ApplyFn = bool (*)(GLYNT_ServerEntity_Actor& rxFirer, Tevra_Guid uFirer, GLYNT_Weapon_Type eWeapon, bool bMelee,
                         bool bFirerIsPlayer, const GLYNT_Attack_Hit& xHit);
// Null takes it out again.
void Install(ApplyFn pfnApply);
bool Apply(GLYNT_ServerEntity_Actor& rxFirer, Tevra_Guid uFirer, GLYNT_Weapon_Type eWeapon, bool bMelee,
           bool bFirerIsPlayer, const GLYNT_Attack_Hit& xHit);
} // namespace GLYNT_BulletHitHook
