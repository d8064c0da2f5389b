/*
 * Answers what an item looks and sounds like from one constant table indexed by item type, with a
 * neutral reply for a type outside it. A weapon pickup's model is the exception: its path is built
 * from the weapon's properties, or is a generic one when they give no name. GetModel turns the
 * names into hashes.
 */
#include "Game/Independent/Entity/PhysicalObject/StaticObject/Pickup/GLYNT_PickupItems.h"

#include "Game/Independent/Rules/GLYNT_Weapon_Properties.h"
#include "Independent/Core/Tevra_HashName.h"

namespace
{
struct ItemRecord
{
    const char* m_pcModel; // the path, or for a skinned model the skin's shape name
    bool m_bSkinned;
    s32 m_iMapIcon;
    s32 m_iUseAction;
    u32 m_uTakeSound;
};

// Rows must stay in the order of eGLYNT_PickupItem. A missing row would compile and be
// zero-filled, with a null model. The weapon's row, 7, has no model because GetModel builds its
// path.
constexpr ItemRecord ITEMS[GLYNT_NUM_PICKUPS] = {
    {"objects\\pickups\\health\\medkit_large.tvx", false, 31, 0, 1523},
    {"objects\\pickups\\ammo\\army_box.tvx", false, 32, 0, 1522},
    {"flag_blue_multi", true, 19, 0, 1925},
    {"flag_red_multi", true, 19, 0, 1925},
    {"flag_ball", true, 19, 0, 1925},
    {"flag_ball", true, 19, 0, 1925},
    {"objects\\pickups\\keycard\\keycard.TVX", false, 31, 0, 1925},
    {nullptr, false, 32, 11, 1524},
    {"objects\\pickups\\intel\\Documents.TVX", false, -1, 0, 1925},
    {"objects\\pickups\\intel\\Notebook.TVX", false, -1, 13, 1925},
    {"objects\\pickups\\Armour\\Armour.TVX", false, -1, 0, 1525},
    {"objects\\pickups\\bomb\\bomb.TVX", false, 31, 15, 1925},
};

constexpr const char* FLAG_ANIMATION = "flag_red_multi_anim";
constexpr u32 LAST_PICKUP_WEAPON = 48;
} // namespace

s32 GLYNT_PickupItems::GetTeam(s32 iItem)
{
    // Takes an item type, not a team: type 2 gives team 4, while type 4, a flag ball, gives 0.
    if (iItem == GLYNT_PICKUPITEM_FLAG_BLUE)
        return 4;
    return iItem == GLYNT_PICKUPITEM_FLAG_RED ? 5 : 0;
}

s32 GLYNT_PickupItems::GetMapIcon(s32 iItem)
{
    return IsValid(iItem) ? ITEMS[iItem].m_iMapIcon : -1;
}

s32 GLYNT_PickupItems::GetUseAction(s32 iItem)
{
    return IsValid(iItem) ? ITEMS[iItem].m_iUseAction : 0;
}

u32 GLYNT_PickupItems::GetTakeSound(s32 iItem)
{
    return IsValid(iItem) ? ITEMS[iItem].m_uTakeSound : 0;
}

std::string GLYNT_PickupItems::GetWeaponModelPath(u32 uWeaponType)
{
    // The limit is inclusive: 48 is looked up, 49 is not.
    if (uWeaponType > LAST_PICKUP_WEAPON)
        return "objects\\pickups\\weapon\\weaponPickup.tvx";
    const GLYNT_Weapon_Properties* pxWeapon =
        GLYNT_Weapon_Properties::GetProperties(static_cast<GLYNT_Weapon_Type>(uWeaponType));
    const char* pcName = pxWeapon && pxWeapon->m_pxModelProperties ? pxWeapon->m_pxModelProperties->m_pcPickupModelName
                                                                   : nullptr;
    // Type 0 gets the generic model even if its properties name one.
    if (uWeaponType == 0 || !pcName || !*pcName)
        return "objects/pickups/weapon/weaponPickup.TVX";
    return std::string("objects/pickups/weapon/") + pcName + ".TVX";
}

bool GLYNT_PickupItems::GetModel(s32 iItem, u32 uWeaponType, u32& ruShapeID, u32& ruAnimID)
{
    if (!IsValid(iItem))
        return false;
    ruAnimID = 0;
    // Weapons must branch off before the table's model is hashed, since theirs is null.
    if (iItem == GLYNT_PICKUPITEM_WEAPON)
        ruShapeID = Tevra_HashName(GetWeaponModelPath(uWeaponType).c_str());
    else
        ruShapeID = Tevra_HashName(ITEMS[iItem].m_pcModel);
    if (ITEMS[iItem].m_bSkinned)
        ruAnimID = Tevra_HashName(FLAG_ANIMATION);
    return true;
}
