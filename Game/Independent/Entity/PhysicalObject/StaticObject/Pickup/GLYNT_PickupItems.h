#pragma once
// The pickup item types and what each looks and sounds like, shared by both halves of a pickup.
//
// Lifetimes (seconds): -666 never expires; above 0 the life left; 0 expired (a created pickup goes, a level pickup
// falls asleep); -30 the value a level pickup takes when it falls asleep; any other negative value asleep,
// counting up towards 0, when it comes back.

#include "Independent/Core/Tevra_Types.h"

#include <string>

enum eGLYNT_PickupItem : s32
{
    GLYNT_PICKUPITEM_NONE = -1,
    GLYNT_PICKUPITEM_MEDKIT = 0,
    GLYNT_PICKUPITEM_AMMO = 1,
    GLYNT_PICKUPITEM_FLAG_BLUE = 2,
    GLYNT_PICKUPITEM_FLAG_RED = 3,
    GLYNT_PICKUPITEM_FLAGBALL_A = 4,
    GLYNT_PICKUPITEM_FLAGBALL_B = 5,
    GLYNT_PICKUPITEM_KEYCARD = 6,
    GLYNT_PICKUPITEM_WEAPON = 7,
    GLYNT_PICKUPITEM_DOCUMENTS = 8,
    GLYNT_PICKUPITEM_NOTEBOOK = 9,
    GLYNT_PICKUPITEM_ARMOUR = 10,
    GLYNT_PICKUPITEM_BOMB = 11,
    GLYNT_NUM_PICKUPS = 12,
};

constexpr f32 GLYNT_PICKUP_NEVER_EXPIRES = -666.0f;
constexpr f32 GLYNT_PICKUP_DEATH_MAGICNUMBER = 0.0f;
constexpr f32 GLYNT_PICKUP_SLEEP_TIME = -30.0f;

namespace GLYNT_PickupItems
{
constexpr bool IsValid(s32 iItem) { return iItem >= 0 && iItem < GLYNT_NUM_PICKUPS; }
constexpr bool IsFlag(s32 iItem) { return iItem == GLYNT_PICKUPITEM_FLAG_BLUE || iItem == GLYNT_PICKUPITEM_FLAG_RED; }
constexpr bool IsFlagBall(s32 iItem)
{
    return iItem == GLYNT_PICKUPITEM_FLAGBALL_A || iItem == GLYNT_PICKUPITEM_FLAGBALL_B;
}
// The multiplayer team of a flag (4 blue, 5 red), else 0.
s32 GetTeam(s32 iItem);
// The HUD map icon, -1 for none (and for an item outside the table).
s32 GetMapIcon(s32 iItem);
// The use action (11 weapon, 13 notebook, 15 bomb), 0 for none.
s32 GetUseAction(s32 iItem);
// The one-shot sound played when the item is taken; 0 for none.
u32 GetTakeSound(s32 iItem);
// The model: a skinned model's shape and animation (name hashes) for the flags and flag balls, else a plain shape
// (the hash of the model's path, the weapon's for a weapon pickup). False for an item outside the table.
bool GetModel(s32 iItem, u32 uWeaponType, u32& ruShapeID, u32& ruAnimID);
// The path of a weapon pickup's model.
std::string GetWeaponModelPath(u32 uWeaponType);
} // namespace GLYNT_PickupItems
