// A client receiving its host's messages for doors, lifts and switches: the first byte picks the kind and the
// message (0 door update, 1 door create, 2 lift update, 3 lift create, 4 switch update, 5 switch create), the rest
// is its data, received from the host and handed by the network front to the kind's client half; the halves then
// run a frame. A record of the wrong size or with a state the kind does not have must be refused with a report:
// no read past the bytes, no assertion (a peer must not be able to raise one), no message left out of the pool.
//
// Seeds (fuzz/corpus/door_lift_switch_messages): the update and create records the server halves write.

#include "FuzzSupport.h"

#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_ClassifiedList_System.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Entity/PhysicalObject/Tevra_ClientEntity_Door.h"
#include "Independent/Entity/PhysicalObject/Tevra_ClientEntity_Lift.h"
#include "Independent/Entity/PhysicalObject/Tevra_ClientEntity_Switch.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"

#include "tests/Support/NullNetworkTransport.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{
constexpr Tevra_Guid DOOR = 100001;
constexpr Tevra_Guid LIFT = 100002;
constexpr Tevra_Guid SWITCH = 100003;

struct Kind
{
    Tevra_Guid uGuid;
    u16 uClassification;
    u16 uCreateMessage;
};
constexpr Kind KINDS[3] = {{DOOR, TevraEntityClass_Door, TEVRA_MSG_DOOR_CREATE},
                           {LIFT, TevraEntityClass_Lift, TEVRA_MSG_LIFT_CREATE},
                           {SWITCH, TevraEntityClass_SwitchObject, TEVRA_MSG_SWITCH_CREATE}};
f32 s_fTime = 0.0f;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::Quiet();
    Tevra_ClassifiedList_System::Initialise();
    Tevra_Timers::Initialise();
    Tevra_Entity_System::Init();
    static NullNetworkTransport s_xTransport;
    Tevra_Network::SetTransport(&s_xTransport);
    Tevra_Network::Start(true, false, nullptr, NullNetworkHandler, 1, 8, 4, "127.0.0.1");
    // The client halves live for the whole run (held here): each input changes what they show.
    static Tevra_Entity_Client* s_apxHalves[3] = {};
    Tevra_Entity_System::SetPendingClientGuid(DOOR);
    s_apxHalves[0] = TEVRA_NEW Tevra_ClientEntity_Door();
    Tevra_Entity_System::SetPendingClientGuid(LIFT);
    s_apxHalves[1] = TEVRA_NEW Tevra_ClientEntity_Lift();
    Tevra_Entity_System::SetPendingClientGuid(SWITCH);
    s_apxHalves[2] = TEVRA_NEW Tevra_ClientEntity_Switch();
    Tevra_Entity_System::SetPendingClientGuid(TEVRA_GUID_UNREGISTERED);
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
    const u32 uChoice = puData[0] % 6u;
    const Kind& xKind = KINDS[uChoice / 2];
    const u16 uMessageId = (uChoice & 1u) ? xKind.uCreateMessage : u16(TEVRA_MSG_CLIENTUPDATE);
    s_fTime += 0.05f;
    Tevra_Message xMessage;
    xMessage.Describe(uMessageId, xKind.uClassification, TEVRA_GUID_CLIENTENTITIES, xKind.uGuid, s_fTime,
                      uSize > 1 ? puData + 1 : nullptr, static_cast<u32>(uSize - 1), true);
    Tevra_Network::ReceiveMessage(0, xMessage);
    Tevra_Network::Update();
    Tevra_Timers::UpdateFrameTime();
    Tevra_Entity_System::Update();
    if (Tevra_Network::GetNumberOfFreeMessages() != TEVRA_NETWORK_MESSAGE_POOL_SIZE)
        std::abort();
    return 0;
}
