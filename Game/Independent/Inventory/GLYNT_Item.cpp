/*
 * Builds the item object for an inventory type and sub-type; only the special type with sub-type 0
 * yields one, and other combinations raise a failure and return null.
 */
#include "Game/Independent/Inventory/GLYNT_Item.h"

#include "Game/Independent/Rules/GLYNT_Weapon_Properties.h"
#include "Independent/Debugging/Tevra_Assert.h"

GLYNT_SpecialItem_NeutronBomb::GLYNT_SpecialItem_NeutronBomb(u32 uCount)
    : GLYNT_Item(GLYNT_INVENTORY_SPECIAL, 0, uCount)
{
}

GLYNT_Item* GLYNT_Item::Create(s32 iInventoryType, s32 iSubType, u32 uCount)
{
    switch (iInventoryType)
    {
    case GLYNT_INVENTORY_WEAPON:
        TEVRA_FAIL("Can't create weapons like this. Call CreateDefaultWeapon instead");
        return nullptr;
    case GLYNT_INVENTORY_AMMO:
        TEVRA_FAIL("No item associated with ammo types");
        return nullptr;
    case GLYNT_INVENTORY_SPECIAL:
        if (iSubType != 0)
        {
            TEVRA_FAIL("Invalid special item type");
            return nullptr;
        }
        // The constructor stores the count as given, so the held limit is checked here.
        TEVRA_ASSERT(uCount <= GLYNT_Weapon_Properties::GetMaxHeld(GLYNT_INVENTORY_SPECIAL, 0),
                     "Can't collect that many of this item");
        // The caller owns the new item and can delete it through GLYNT_Item, whose destructor is
        // virtual.
        return new GLYNT_SpecialItem_NeutronBomb(uCount);
    default:
        TEVRA_FAIL("Invalid inventory type");
        return nullptr;
    }
}
