// The messages a controlled inventory takes from its host, from any bytes: each piece is [message][size][data],
// the message one of the inventory messages (collect item, collect weapon, the acknowledgements, the snapshot,
// a weapon pick-up), fed to an inventory that starts with the default equipment, with frames of fire, reload and
// weapon keys between them. Nothing may be read past its data, and the inventory must stay whole: its current
// weapon one it holds, its counts within what it may hold.
//
// Seeds (fuzz/corpus/inventory_messages): pieces the writers made (collects, a pick-up, acknowledgements, a
// snapshot in both forms).

#include "FuzzMessageList.h"
#include "FuzzSupport.h"

#include "Game/Independent/Inventory/GLYNT_ControlledInventory_System.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_Network_State.h"

#include <cstdlib>

namespace
{
constexpr u16 s_auMessages[] = {
    GLYNT_MSG_INVENTORY_COLLECT_ITEM,      GLYNT_MSG_INVENTORY_COLLECT_WEAPON, GLYNT_MSG_INVENTORY_CHANGE_WEAPON_ACK,
    GLYNT_MSG_INVENTORY_RELOAD_ACK,        GLYNT_MSG_INVENTORY_RESET,          GLYNT_MSG_INVENTORY_PICKUP_WEAPON,
    GLYNT_MSG_INVENTORY_ATTACK_MESSAGE,    GLYNT_MSG_INVENTORY_SPECIAL_ATTACK,
};

using FuzzSupport::Check;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::Quiet();
    // The messages are the host's: from here on an assertion is a finding.
    FuzzSupport::AbortOnAssert();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* puData, size_t uSize)
{
    GLYNT_ControlledInventory_System xInventory(1000, nullptr);
    xInventory.FillOutFromLoadout(nullptr);
    FuzzSupport::ForEachMessage(puData, uSize, s_auMessages, 1000, [&](Tevra_Message& rxMessage, u8 uSelector) {
        Tevra_MessageAccess::SetSourceMachine(&rxMessage, 0);
        xInventory.HandleMessage(&rxMessage);

        GLYNT_WeaponControlData xControl;
        xControl.m_uFlags = static_cast<u32>(uSelector) << 1 | (uSelector & 0x40 ? GLYNT_WeaponControlData::RESET_FLAGS : 0);
        // The keys are this machine's own: a slot key is one of the slots or none.
        if (xControl.GetSlotKey() > GLYNT_WeaponControlData::NO_SLOT)
            xControl.m_uFlags = (xControl.m_uFlags & ~GLYNT_WeaponControlData::SLOT_MASK) |
                                GLYNT_WeaponControlData::RESET_FLAGS;
        xInventory.Update(xControl, 0.05f);

        const GLYNT_Weapon* pxCurrent = xInventory.GetCurrentWeapon();
        s32 iSlot, iBucket;
        Check(!pxCurrent || xInventory.FindWeaponPosition(pxCurrent, iSlot, iBucket));
        for (s32 i = 0; i < GLYNT_NUM_AMMOS; ++i)
            Check(xInventory.GetAmmo(i) <= GLYNT_Weapon_Properties::GetMaxHeld(GLYNT_INVENTORY_AMMO, i));
    });
    return 0;
}
