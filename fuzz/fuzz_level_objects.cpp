// The messages a host sends the client halves of pickups and glass, taken on a client: the input is a list of
// messages (u16 message ID, u16 data size, then the data; IDs are taken modulo a table of the messages these kinds
// and their bases answer), each delivered From a pickup's or a glass's GUID through the entity system as the
// network front delivers it, so that a glass's copy message to a missing client half builds it. A message of the
// wrong size must be refused without a read past its data; nothing may crash, hang or leak.

#include "FuzzClientMessages.h"
#include "FuzzSupport.h"

#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_ClassifiedList_System.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Dynamics/Tevra_Dynamics_System.h"
#include "Independent/Entity/Glass/Tevra_ClientEntity_Glass.h"
#include "Independent/Entity/Glass/Tevra_ServerEntity_Glass.h"
#include "Independent/Entity/PhysicalObject/Tevra_ClientEntity_PickupObject.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Entity/Tevra_StaticMessage_System.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Startup/Tevra_EngineLinks.h"

namespace
{
constexpr Tevra_Guid PICKUP = 100001;
constexpr Tevra_Guid GLASS = 100002;
constexpr Tevra_Guid LOCAL_GLASS = 100003;

constexpr u16 MESSAGE_IDS[] = {
    TEVRA_MSG_PICKUP_CLIENTUPDATE, TEVRA_MSG_PICKUP_COLLECT,     TEVRA_MSG_GLASS_SMASH,
    TEVRA_MSG_GLASS_BREAKAT,       TEVRA_MSG_GLASS_BREAKWITHIMPULSE, TEVRA_MSG_GLASS_COPYFROMSERVER,
    TEVRA_MSG_CLIENTUPDATE,        TEVRA_MSG_DESTRUCT,           TEVRA_MSG_HIDE,
    TEVRA_MSG_SHOW,                TEVRA_MSG_HIDDENSTATE,        TEVRA_MSG_PHYSICALOBJECT_CHANGEANIMATION,
    TEVRA_MSG_TEXTUREANIMATION,
};
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::Quiet();
    Tevra_Timers::Initialise();
    Tevra_ClassifiedList_System::Initialise();
    Tevra_Network::Start(false, true, FuzzSupport::IgnoreMessage, FuzzSupport::IgnoreMessage, 1, 8, 1, nullptr);
    Tevra_Dynamics_System::Init();
    Tevra_EngineLinks::InstallDynamicsLinks();
    Tevra_Entity_System::Init();
    Tevra_StaticMessage_System::Initialise();
    // The records are a level file's: from here on an assertion is a finding.
    FuzzSupport::AbortOnAssert();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pucData, size_t uSize)
{
    if (uSize > 0x10000)
        return 0;
    // The client halves of a pickup and a glass, and the server half a glass has on every machine (its copy
    // message builds the client half of a third GUID).
    Tevra_Entity_System::SetPendingClientGuid(PICKUP);
    TEVRA_NEW Tevra_ClientEntity_PickupObject();
    Tevra_Entity_System::SetPendingClientGuid(GLASS);
    TEVRA_NEW Tevra_ClientEntity_Glass();
    Tevra_Entity_System::SetPendingClientGuid(TEVRA_GUID_UNREGISTERED);
    TEVRA_NEW Tevra_ServerEntity_Glass(LOCAL_GLASS);

    FuzzSupport::FeedClientMessages(pucData, uSize, [](u16 uChoice, u32 uIndex) {
        constexpr Tevra_Guid FROM[] = {PICKUP, GLASS, LOCAL_GLASS};
        return FuzzSupport::ClientMessage{MESSAGE_IDS[uChoice % (sizeof(MESSAGE_IDS) / sizeof(MESSAGE_IDS[0]))], 0,
                                          FROM[uIndex % 3]};
    });
    return 0;
}
