#pragma once
// GLYNT_Bullet_Hit: on the host, what one bullet or blow of a weapon does to the entity its attack names. It
// decides whether the firer may harm that entity (the friendly AI never harms players, civilians, its own NPCs or
// its own side's vehicles; without friendly fire a player never harms a friendly player), how much the weapon takes
// (its bullet damage, scaled for the militia's heavy gun and its NPCs' combat skill, halved for other NPCs, by the
// hit's own factor; a melee blow always 60; NPC flags 8 and 16 soften or cancel it) and of which type, and applies
// the damage record to the entity. The inventory that fired calls it for each hit of an attack it accepted, through
// GLYNT_BulletHitHook.

#include "Game/Independent/Rules/GLYNT_Weapon_Types.h"
#include "Independent/Core/Tevra_Guid.h"

class GLYNT_ServerEntity_Actor;
struct GLYNT_Attack_Hit;

class GLYNT_Bullet_Hit
{
public:
    // rxFirer: the actor whose inventory fired, uFirer its GUID (the attacker); bMelee: the attack was the weapon's
    // blow, not its shot; bFirerIsPlayer: the firer is a player. Answers whether the hit entity is an actor of the
    // militia (an enemy hit, which the firer's shot count tells apart), harmed or not.
    static bool Apply(GLYNT_ServerEntity_Actor& rxFirer, Tevra_Guid uFirer, GLYNT_Weapon_Type eWeapon, bool bMelee,
                      bool bFirerIsPlayer, const GLYNT_Attack_Hit& xHit);
};
