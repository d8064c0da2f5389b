// A host receiving another machine's messages for a squad mate (a server NPC): the first byte picks the message
// (a squad voice command, one of the mission's scripted messages, an actor or inventory message) and whether it
// speaks as the machine's player or as the NPC itself; the rest is its data. The host must refuse what the machine
// may not say or what is malformed with a report: no read past the bytes, no assertion (a peer must not be able to
// raise one), no message left out of the pool. The NPC then runs a frame.
//
// Seeds (fuzz/corpus/npc_messages): a gesture command, a scripted line, a hold time.

#include "FuzzSupport.h"

#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Entity/Actor/GLYNT_ActorHooks.h"
#include "Game/Independent/Entity/Actor/Human/NPC/GLYNT_ServerEntity_NPC.h"
#include "Game/Independent/Inventory/GLYNT_ControlledInventory_System.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_ClassifiedList_System.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Dynamics/Tevra_Dynamics_System.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Entity/Tevra_Project_Entity.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Startup/Tevra_EngineLinks.h"

#include "tests/Support/NullNetworkTransport.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{
constexpr Tevra_Guid NPC = 100001;
constexpr Tevra_Guid REMOTE_PLAYER = 1001;
constexpr u16 MESSAGES[] = {GLYNT_MSG_ACTION_COMMAND, 0x800A, 0x8010, 0x8011, 0x8014, 0x8019, 0x801A, 0x801C, 0x801D,
                            0x801F, 0x8020, 0x8021, 0x8022, 0x8092, 0x8007, 0x800B, 0x802B, 0x802C,
                            GLYNT_MSG_INVENTORY_COLLECT_WEAPON, GLYNT_MSG_INVENTORY_CHANGE_WEAPON, GLYNT_MSG_DAMAGE};
constexpr u32 NUM_MESSAGES = sizeof(MESSAGES) / sizeof(MESSAGES[0]);

// The squad mate's AI: it takes every command, so the command's own checks are what stands.
struct WillingAI : GLYNT_ActorAI
{
    void PostMessage(u32, u32) override {}
    bool AcceptsCommand(u32) const override { return true; }
};

f32 s_fTime = 0.0f;
GLYNT_ServerEntity_NPC* s_pxNPC = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::Quiet();
    Tevra_ClassifiedList_System::Initialise();
    Tevra_Timers::Initialise();
    Tevra_Dynamics_System::Init();
    Tevra_EngineLinks::InstallDynamicsLinks();
    Tevra_Entity_System::Init();
    static NullNetworkTransport s_xTransport;
    StartHostWithOneMachine(s_xTransport);
    // A team-1 squad mate of the host, armed with an empty AI inventory.
    GLYNT_ActorHooks xHooks = GLYNT_Actor_Hooks::Get();
    xHooks.pfnCreateAIInventory = &GLYNT_AIInventory_System::Create;
    GLYNT_Actor_Hooks::SetHooks(xHooks);
    s_pxNPC = TEVRA_NEW GLYNT_ServerEntity_NPC(NPC);
    s_pxNPC->SetSkin(0);
    s_pxNPC->SetHealth(100.0f);
    s_pxNPC->SetAI(TEVRA_NEW WillingAI);
    s_pxNPC->CreateInventories(false, -1);
    // In the game the host's own client shows the squad mate; its client half (with its skin and animations) is
    // another target's business, so what the NPC sends it is taken here and dropped.
    Tevra_Project_Entity::Hooks xEntityHooks;
    xEntityHooks.pfnHandleUntargetedMessage = [](Tevra_Message* pxMessage) {
        return pxMessage->GetFrom() == NPC && pxMessage->GetMessageId() != TEVRA_MSG_DESTRUCT;
    };
    Tevra_Project_Entity::SetHooks(xEntityHooks);
    // From here on an assertion is a finding: the data is another machine's.
    FuzzSupport::AbortOnAssert();
    std::atexit([] {
        Tevra_Assert::SetReportHook(nullptr, nullptr);
        Tevra_Assert::SetIgnoreAll(true);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* puData, size_t uSize)
{
    if (uSize < 1 || uSize > 0x1000)
        return 0;
    const u16 uMessageId = MESSAGES[(puData[0] & 0x7Fu) % NUM_MESSAGES];
    const Tevra_Guid uFrom = (puData[0] & 0x80u) ? NPC : REMOTE_PLAYER;
    s_fTime += 0.05f;
    Tevra_Message xMessage;
    xMessage.Describe(uMessageId, GLYNTEntityClass_NPC, NPC, uFrom, s_fTime, uSize > 1 ? puData + 1 : nullptr,
                      static_cast<u32>(uSize - 1), true);
    Tevra_Network::ReceiveMessage(1, xMessage);
    Tevra_Network::Update();
    Tevra_Timers::UpdateFrameTime();
    s_pxNPC->Update();
    Tevra_Network::Flush();
    Tevra_Network::FlushPending();
    // The NPC stays a living, idle squad mate for the next input.
    s_pxNPC->SetHealth(100.0f);
    s_pxNPC->SetActionRequest(0);
    if (Tevra_Network::GetNumberOfFreeMessages() != TEVRA_NETWORK_MESSAGE_POOL_SIZE)
        std::abort();
    return 0;
}
