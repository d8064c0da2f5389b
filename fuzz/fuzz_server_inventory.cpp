// The host's inventory from any bytes. The first byte picks the input: even, a run of the owner's messages, each
// piece [message][size][data] (change weapon, reload start and reload, the attack message, special attack, use
// start and stop, request item, give weapon), with a frame between pieces; odd, the 312-byte save block. Nothing
// may be read past its data, and the inventory must stay whole: its current weapon a real one, every count within
// what an inventory may hold.
//
// Seeds (fuzz/corpus/server_inventory): a weapon change, a reload, plain attack messages (a shot with no record,
// the detonator, a syringe dose), a given weapon in both forms, an item request, and a saved block.

#include "FuzzMessageList.h"
#include "FuzzSupport.h"

#include "Game/Independent/Inventory/GLYNT_ServerInventory_System.h"
#include "Game/Independent/Rules/GLYNT_Weapon_Properties.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Network/Tevra_Message.h"

#include <cstdlib>
#include <vector>

namespace
{
constexpr u16 s_auMessages[] = {
    GLYNT_MSG_INVENTORY_CHANGE_WEAPON, GLYNT_MSG_INVENTORY_RELOAD_START,   GLYNT_MSG_INVENTORY_RELOAD,
    GLYNT_MSG_INVENTORY_ATTACK_MESSAGE, GLYNT_MSG_INVENTORY_SPECIAL_ATTACK, GLYNT_MSG_INVENTORY_USE_START,
    GLYNT_MSG_INVENTORY_USE_STOP,       GLYNT_MSG_INVENTORY_REQUEST_ITEM,   GLYNT_MSG_INVENTORY_GIVE_WEAPON,
};

using FuzzSupport::Check;

void CheckWhole(const GLYNT_ServerInventory_System& xInventory)
{
    Check(GLYNT_IsRealWeapon(xInventory.GetCurrentWeapon()));
    for (s32 i = 0; i < GLYNT_NUM_AMMOS; ++i)
        Check(xInventory.GetAmmo(i) <= GLYNT_Weapon_Properties::GetMaxHeld(GLYNT_INVENTORY_AMMO, i));
    for (s32 i = 0; i < GLYNT_NUM_REAL_WEAPONS; ++i)
        Check(xInventory.GetCount(GLYNT_INVENTORY_WEAPON, i) <= GLYNT_Weapon_Properties::GetProperties(i)->m_uMaxHeld);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::Quiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* puData, size_t uSize)
{
    if (uSize < 1 || uSize > 8192)
        return 0;
    GLYNT_ServerInventory_System xInventory(1000);
    xInventory.FillOutFromLoadout(nullptr);
    if (puData[0] & 1)
    {
        // A copy of exactly the block's bytes, so that a read past it is caught.
        const std::vector<u8> xBlock(puData + 1, puData + uSize);
        Tevra_RecordReader xReader(xBlock.empty() ? nullptr : xBlock.data(), static_cast<u32>(xBlock.size()));
        const bool bLoaded = xInventory.LoadChunk(xReader);
        Check(!bLoaded || xBlock.size() >= GLYNT_ServerInventory_System::SAVE_BLOCK_SIZE);
        CheckWhole(xInventory);
        return 0;
    }
    FuzzSupport::ForEachMessage(puData + 1, uSize - 1, s_auMessages, 1000, [&](Tevra_Message& rxMessage, u8 uSelector) {
        xInventory.HandleMessage(&rxMessage);
        xInventory.Update(uSelector & 0x40 ? 1.0f : 0.05f);
        CheckWhole(xInventory);
    });
    return 0;
}
