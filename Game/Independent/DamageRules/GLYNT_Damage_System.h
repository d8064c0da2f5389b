#pragma once
// The rules every damage record passes through: which kinds of damage an object's resistance lets through, the
// body region a hit location belongs to and that region's factor, and the per-weapon damage factors the mission
// data may replace.
//
// Resistance (the game physical object's resistance type) against damage type, the share that gets through:
//   resistance   type 1   type 3 (explosion)         type 6 (knife)   other types   in words
//   0            all      all                        all              all           takes everything
//   1            all      all                        none             all           immune to the knife
//   2            none     all                        none             none          only explosions
//   3            none     only explosion type 8      none             none          only satchel charges
//   4            0.45     all                        none             all           armour: 45 % of type-1 bullets
//   5            none     none                       none             none          indestructible
//   6            none     all                        none             all           immune to type-1 bullets and knife
// Type-2 bullets are "other types": they pass resistances 0, 1, 4 and 6 in full.
//
// Hit location to region: nodes 0, 3, 4, 5 -> 5; 1, 2 -> 4; 6..14 -> 8; 15..19 -> 6; 20..25 -> 7; 26 -> 2;
// 27..29 -> 0; 30 -> 3; 31..33 -> 1; anything else (-1 included) -> 9.

#include "Game/Independent/DamageRules/GLYNT_DamageRecord.h"
#include "Independent/Core/Tevra_Types.h"

enum : s32
{
    GLYNT_RESISTANCE_NONE = 0,
    GLYNT_RESISTANCE_KNIFEPROOF = 1,
    GLYNT_RESISTANCE_EXPLOSIONS_ONLY = 2,
    GLYNT_RESISTANCE_SATCHEL_ONLY = 3,
    GLYNT_RESISTANCE_ARMOURED = 4,
    GLYNT_RESISTANCE_INDESTRUCTIBLE = 5,
    GLYNT_RESISTANCE_BULLETPROOF = 6,
    GLYNT_NUM_RESISTANCE_TYPES = 7,
};

constexpr u32 GLYNT_NUM_HIT_REGIONS = 10;
constexpr u32 GLYNT_HIT_REGION_NONE = 9;
// The kinds of weapon damage factor: a local player's shot at a non-player, an attacker of team 1, of team 2.
constexpr u32 GLYNT_NUM_WEAPON_DAMAGE_FACTOR_KINDS = 3;

class GLYNT_Damage_System
{
public:
    // The explosion type a resistance-3 object gives way to: the satchel charge's.
    static constexpr u32 SATCHEL_EXPLOSION_TYPE = 8;
    static constexpr f32 ARMOURED_BULLET_SHARE = 0.45f;

    static bool IsValidResistance(s32 iResistance) { return iResistance >= 0 && iResistance < GLYNT_NUM_RESISTANCE_TYPES; }

    // The amount of the record that gets through the resistance: all of it, 0.45 of it, or none. An unknown
    // resistance is reported and lets everything through.
    static f32 GetResistedDamage(const GLYNT_DamageRecord& rxRecord, s32 iResistance);

    // Every row back to (1.0, 0.2, 0.01) (before a mission's data is read).
    static void ResetWeaponDamageFactors();
    // The mission data's whole table, in weapon order, or one value of it.
    static void SetWeaponDamageFactors(const f32 (&afFactors)[GLYNT_NUM_REAL_WEAPONS][GLYNT_NUM_WEAPON_DAMAGE_FACTOR_KINDS]);
    static void SetWeaponDamageFactor(GLYNT_Weapon_Type eWeapon, u32 uKind, f32 fFactor);
};

// The body region of a hit location.
u32 GLYNT_HitLocationToRegion(s32 iHitLocation);
// The damage factor of a region (non-player victims, and every victim outside campaign games): 10 for the head.
f32 GLYNT_GetRegionDamageFactor(u32 uRegion);
// A weapon's damage factor of one kind; weapon or kind outside the table is reported and gives 1.
f32 GLYNT_GetWeaponDamageFactor(GLYNT_Weapon_Type eWeapon, u32 uKind);
