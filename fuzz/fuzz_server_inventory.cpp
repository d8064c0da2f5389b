// The host's inventory from any bytes. The first byte picks the input: even, a run of the owner's messages from the
// owner's machine, each piece [message][size][data] (change weapon, reload start and reload, the attack message,
// special attack, use start and stop, request item, give weapon), with a frame between pieces; a selector with bit
// 0x20 set claims another player as the sender. Odd, the 312-byte save block. Nothing may be read past its data,
// another machine's messages may raise no assertion (a saved block is this machine's file: a bad one may), and the
// inventory must stay whole: its current weapon a real one, every count within what an inventory may hold.
//
// Seeds (fuzz/corpus/server_inventory): a weapon change, a reload, plain attack messages (a shot with no record,
// the detonator, a syringe dose), a given weapon in both forms, an item request, and a saved block.

#include "FuzzMessageList.h"
#include "FuzzSupport.h"

#include "Game/Independent/Inventory/GLYNT_ServerInventory_System.h"
#include "Game/Independent/Rules/GLYNT_Weapon_Properties.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Independent/Core/Tevra_ClassifiedList_System.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Network/Tevra_Network_State.h"

#include "tests/Support/NullNetworkTransport.h"

#include <cstdlib>
#include <vector>

namespace
{
constexpr u16 s_auMessages[] = {
    GLYNT_MSG_INVENTORY_CHANGE_WEAPON, GLYNT_MSG_INVENTORY_RELOAD_START,   GLYNT_MSG_INVENTORY_RELOAD,
    GLYNT_MSG_INVENTORY_ATTACK_MESSAGE, GLYNT_MSG_INVENTORY_SPECIAL_ATTACK, GLYNT_MSG_INVENTORY_USE_START,
    GLYNT_MSG_INVENTORY_USE_STOP,       GLYNT_MSG_INVENTORY_REQUEST_ITEM,   GLYNT_MSG_INVENTORY_GIVE_WEAPON,
};

constexpr Tevra_Guid OWNER = 1001;        // machine 1's player
constexpr Tevra_Guid OTHER_PLAYER = 1002; // nobody's on this host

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
    Tevra_ClassifiedList_System::Initialise();
    Tevra_Entity_System::Init();
    static NullNetworkTransport s_xTransport;
    StartHostWithOneMachine(s_xTransport);
    // From here on an assertion on the messages is a finding: the data is another machine's.
    FuzzSupport::AbortOnAssert();
    std::atexit([] {
        Tevra_Assert::SetReportHook(nullptr, nullptr);
        Tevra_Assert::SetIgnoreAll(true);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* puData, size_t uSize)
{
    if (uSize < 1 || uSize > 8192)
        return 0;
    GLYNT_ServerInventory_System xInventory(OWNER);
    xInventory.FillOutFromLoadout(nullptr);
    if (puData[0] & 1)
    {
        // A saved block is this machine's own file: a bad one is reported with an assertion and refused.
        // A copy of exactly the block's bytes, so that a read past it is caught.
        const std::vector<u8> xBlock(puData + 1, puData + uSize);
        Tevra_RecordReader xReader(xBlock.empty() ? nullptr : xBlock.data(), static_cast<u32>(xBlock.size()));
        bool bLoaded = false;
        {
            FuzzSupport::Trusted xOwnFile;
            bLoaded = xInventory.LoadChunk(xReader);
        }
        Check(!bLoaded || xBlock.size() >= GLYNT_ServerInventory_System::SAVE_BLOCK_SIZE);
        CheckWhole(xInventory);
        return 0;
    }
    const auto Receive = [&](Tevra_Message& rxMessage, u8 uSelector) {
        // It came from machine 1, over the network.
        Tevra_MessageAccess::SetSourceMachine(&rxMessage, 1);
        if (uSelector & 0x20)
            rxMessage.SetFrom(OTHER_PLAYER);
        xInventory.HandleMessage(&rxMessage);
        xInventory.Update(uSelector & 0x40 ? 1.0f : 0.05f);
        CheckWhole(xInventory);
        // What the host told the machine goes out.
        Tevra_Network::Flush();
        Tevra_Network::FlushPending();
    };
    FuzzSupport::ForEachMessage(puData + 1, uSize - 1, s_auMessages, OWNER, Receive);
    // Every message is back in the pool.
    Check(Tevra_Network::GetNumberOfFreeMessages() == TEVRA_NETWORK_MESSAGE_POOL_SIZE);
    return 0;
}
