#pragma once
// Weapon type numbers. 0..48 are the real weapons a human can hold; GLYNT_NUM_REAL_WEAPONS (49) also stands for
// no weapon wherever a current or remembered weapon type is stored. 49..51 are pseudo weapons that only appear as
// the weapon of an attack. GLYNT_NUM_WEAPONS (52) means none: it has no properties record. The attack message
// carries a type in 6 bits, so every value stays below 64.

#include "Independent/Core/Tevra_Types.h"

using GLYNT_Weapon_Type = s32;

enum : GLYNT_Weapon_Type
{
    GLYNT_WEAPON_EMPTYHANDS = 0,
    GLYNT_WEAPON_M16 = 1,
    GLYNT_WEAPON_M16_M203 = 2,
    GLYNT_WEAPON_CAR15 = 3,
    GLYNT_WEAPON_CAR15_M203 = 4,
    GLYNT_WEAPON_G3 = 5,
    GLYNT_WEAPON_CAG10 = 6,
    GLYNT_WEAPON_M21 = 7,
    GLYNT_WEAPON_M24 = 8,
    GLYNT_WEAPON_MCRT = 9,
    GLYNT_WEAPON_BARRET = 10,
    GLYNT_WEAPON_PSG1 = 11,
    GLYNT_WEAPON_M249 = 12,
    GLYNT_WEAPON_M60 = 13,
    GLYNT_WEAPON_M240 = 14,
    GLYNT_WEAPON_SHAVOFF7 = 15,
    GLYNT_WEAPON_DASHKOV12 = 16,
    GLYNT_WEAPON_COLT45 = 17,
    GLYNT_WEAPON_SHOTGUN = 18,
    GLYNT_WEAPON_SATCHEL = 19,
    GLYNT_WEAPON_DETONATOR = 20,
    GLYNT_WEAPON_CLAYMORE = 21,
    GLYNT_WEAPON_AT4 = 22,
    GLYNT_WEAPON_FIFTYCAL = 23,
    GLYNT_WEAPON_MINIGUN = 24,
    GLYNT_WEAPON_FRAG_GRENADE = 25,
    GLYNT_WEAPON_FLASH_GRENADE = 26,
    GLYNT_WEAPON_SMOKE_GRENADE = 27,
    GLYNT_WEAPON_BINOCULARS = 28,
    GLYNT_WEAPON_KNIFE = 29,
    GLYNT_WEAPON_AK47 = 30,
    GLYNT_WEAPON_RPG = 31,
    GLYNT_WEAPON_NPC_M21 = 32,
    GLYNT_WEAPON_SYRINGE = 33,
    GLYNT_WEAPON_TWIN_GUN = 34,
    GLYNT_WEAPON_MEDIPACK = 35,
    GLYNT_WEAPON_NPC_M16 = 36,
    GLYNT_WEAPON_NPC_SHOTGUN = 37,
    GLYNT_WEAPON_NPC_M249 = 38,
    GLYNT_WEAPON_SPARE_0 = 39,
    GLYNT_WEAPON_SPARE_9 = 48,
    GLYNT_NUM_REAL_WEAPONS = 49,
    GLYNT_WEAPON_ROCK = 49,
    GLYNT_WEAPON_AMMO_BAG = 50,
    GLYNT_WEAPON_SYRINGE_ITEM = 51,
    GLYNT_NUM_WEAPONS = 52,
};

// Ammunition types and the two pseudo types of a weapon's ammunition: SELF (the weapon is its own ammunition, the
// number held is what is left: grenades, the AT4) and NONE (it needs none).
enum : s32
{
    GLYNT_AMMO_NONE = -2,
    GLYNT_AMMO_SELF = -1,
    GLYNT_AMMO_RIFLE = 0,
    GLYNT_AMMO_PISTOL = 1,
    GLYNT_AMMO_UNUSED = 2,
    GLYNT_AMMO_UNDERBARREL_GRENADE = 3,
    GLYNT_NUM_AMMOS = 4,
    GLYNT_NUM_SPECIALITEMS = 1,
};

// What an inventory count is of: every add, has, count and maximum operation takes a kind and an index.
enum : s32
{
    GLYNT_INVENTORY_WEAPON = 0,  // index: weapon type 0..48
    GLYNT_INVENTORY_AMMO = 1,    // index: ammunition type 0..3
    GLYNT_INVENTORY_SPECIAL = 2, // index: 0
};

// Fire modes, one bit each in a fire record's available modes.
enum : s32
{
    GLYNT_WEAPON_FIREMODE_BURST = 0, // up to 3 rounds per press
    GLYNT_WEAPON_FIREMODE_SINGLE = 1,
    GLYNT_WEAPON_FIREMODE_AUTOMATIC = 2,
    GLYNT_WEAPON_FIREMODE_SHOTGUN = 3, // 4 pellets per shot
    NUM_GLYNT_WEAPON_FIREMODE = 4,
};

// Weapon slots of an inventory; the spawn choices use 1 primary, 2 sidearm and 6 equipment.
enum : s32
{
    GLYNT_WEAPON_SLOT_HIDDEN = 0,
    GLYNT_WEAPON_SLOT_PRIMARY = 1,
    GLYNT_WEAPON_SLOT_SIDEARM = 2,
    GLYNT_WEAPON_SLOT_FRAG = 3,
    GLYNT_WEAPON_SLOT_FLASH = 4,
    GLYNT_WEAPON_SLOT_SMOKE = 5,
    GLYNT_WEAPON_SLOT_EQUIPMENT = 6,
    GLYNT_WEAPON_SLOT_DETONATOR = 7,
    GLYNT_WEAPON_SLOT_SYRINGE = 8,
    GLYNT_WEAPON_SLOT_KNIFE = 9,
    GLYNT_WEAPON_SLOT_COUNT = 10,
    GLYNT_WEAPON_SLOT_BUCKETS = 3, // weapons one slot of an inventory holds
};

// Whether a value is a weapon type with a properties record (0..51).
constexpr bool GLYNT_IsWeaponType(s64 iType)
{
    return iType >= 0 && iType < GLYNT_NUM_WEAPONS;
}
// Whether a value is a weapon a human can hold (0..48).
constexpr bool GLYNT_IsRealWeapon(s64 iType)
{
    return iType >= 0 && iType < GLYNT_NUM_REAL_WEAPONS;
}

// The states of a held weapon's state machine, as an inventory reports them to its holder.
enum : s32
{
    GLYNT_WEAPONSTATE_IDLE = 0,
    GLYNT_WEAPONSTATE_DRAWING = 1,
    GLYNT_WEAPONSTATE_SELECTING = 2,
    GLYNT_WEAPONSTATE_HOLSTERING = 3,
    GLYNT_WEAPONSTATE_EMPTY = 4,
    GLYNT_WEAPONSTATE_FIRING_PRIMARY = 5,
    GLYNT_WEAPONSTATE_FIRING_SECONDARY = 6,
    GLYNT_WEAPONSTATE_RELOADING = 7,
    GLYNT_WEAPONSTATE_ZOOMING_IN = 8,
    GLYNT_WEAPONSTATE_ZOOMING_OUT = 9,
    GLYNT_WEAPONSTATE_CYCLING = 10,
    GLYNT_WEAPONSTATE_UNUSED_11 = 11, // 11 and 12 are never entered
    GLYNT_WEAPONSTATE_UNUSED_12 = 12,
    GLYNT_WEAPONSTATE_SPECIAL_ATTACK = 13,
    GLYNT_WEAPONSTATE_USING = 14,
    NUM_GLYNT_WEAPONSTATES = 15,
};
