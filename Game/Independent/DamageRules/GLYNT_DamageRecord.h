#pragma once
// GLYNT_DamageRecord: one blow of any kind (a bullet, a knife, an explosion, a damage volume, a vehicle, scripted
// damage, a player's own harm) as it reaches an entity's ApplyDamage. The origin is the point the damage came from
// (the firer, the explosion; the victim itself for damage without a source), not a direction.

#include "Game/Independent/Rules/GLYNT_Weapon_Types.h"
#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

// Damage types, by what causes them. 0 and 4 are never made.
enum : u32
{
    GLYNT_DAMAGE_TYPE_UNUSED_0 = 0,
    GLYNT_DAMAGE_TYPE_BULLET = 1,          // a bullet of a weapon without the armour flag
    GLYNT_DAMAGE_TYPE_ARMOUR_BULLET = 2,   // a bullet of a weapon with it
    GLYNT_DAMAGE_TYPE_EXPLOSION = 3,       // explosions, minefields, mortar fields; the sub-type is the explosion type
    GLYNT_DAMAGE_TYPE_UNUSED_4 = 4,
    GLYNT_DAMAGE_TYPE_IMPACT = 5,          // a player's own harm, vehicles running actors down
    GLYNT_DAMAGE_TYPE_KNIFE = 6,
    GLYNT_DAMAGE_TYPE_SELF = 7,            // a player's own harm
    GLYNT_DAMAGE_TYPE_ENVIRONMENT = 8,     // damage volumes, vehicle collisions, a human's Kill
    GLYNT_DAMAGE_TYPE_FIXED_HIT = 9,       // hits of weapon types 30 to 32 outside a flagged attack: 60 points
    GLYNT_DAMAGE_TYPE_SCRIPTED = 10,       // GLYNT_MSG_DAMAGE
};

// Hit locations name a node of the human skeleton; none is -1.
constexpr s32 GLYNT_HIT_LOCATION_NONE = -1;
constexpr s32 GLYNT_NUM_HIT_LOCATIONS = 34;

struct GLYNT_DamageRecord
{
    f32 m_fAmount = 0.0f;                            // points of health
    s32 m_iHitLocation = GLYNT_HIT_LOCATION_NONE;    // skeleton node 0..33
    s32 m_iHitDetail = -1;                           // carried from the attack data; no rule reads it
    Tevra_Vector_3 m_xOrigin;
    Tevra_Guid m_uAttacker = TEVRA_GUID_UNREGISTERED;
    u32 m_uDamageType = 0;
    u32 m_uSubType = 0;                              // the explosion type for explosions, else 0
    u32 m_uWeaponType = GLYNT_NUM_WEAPONS;           // the weapon that caused it; 52 for none
};
