// The client halves of the projectiles from outside input: the create messages (GLYNT_MSG_CLIENTCREATE of the seven
// projectile classifications) and the state updates (TEVRA_MSG_CLIENTUPDATE) a host sends them, taken on a client.
//
// Input: a list of messages (u8 entry of a table of message IDs with their classifications, u8 sender among four
// GUIDs, u16 data size, then the data), each delivered From its sender through the entity system as the network
// front delivers it, with the client halves made from their create messages as the game makes them, and a frame of
// the client halves after each. A record of the wrong size must be refused without a read past its data; nothing
// may crash, hang or leak.

#include "FuzzSupport.h"

#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Entity/PhysicalObject/Projectile/GLYNT_ClientEntity_Projectile.h"
#include "Game/Independent/Entity/PhysicalObject/Projectile/GLYNT_ProjectileRecords.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Independent/Core/Tevra_ClassifiedList_System.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Dynamics/Tevra_Dynamics_System.h"
#include "Independent/Entity/PhysicalObject/Tevra_Dynamic_Extents.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Entity/Tevra_Project_Entity.h"
#include "Independent/Entity/Tevra_StaticMessage_System.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"

#include <vector>

namespace
{
struct Entry
{
    u16 uId;
    u16 uClassification;
};
constexpr Entry MESSAGES[] = {
    {GLYNT_MSG_CLIENTCREATE, GLYNTEntityClass_Grenade},      {GLYNT_MSG_CLIENTCREATE, GLYNTEntityClass_BazookaShell},
    {GLYNT_MSG_CLIENTCREATE, GLYNTEntityClass_SatchelCharge}, {GLYNT_MSG_CLIENTCREATE, GLYNTEntityClass_Claymore},
    {GLYNT_MSG_CLIENTCREATE, GLYNTEntityClass_M203Grenade},  {GLYNT_MSG_CLIENTCREATE, GLYNTEntityClass_AmmoPack},
    {GLYNT_MSG_CLIENTCREATE, GLYNTEntityClass_Medipack},     {TEVRA_MSG_CLIENTUPDATE, GLYNTEntityClass_Grenade},
    {TEVRA_MSG_CLIENTUPDATE, GLYNTEntityClass_BazookaShell}, {TEVRA_MSG_CLIENTUPDATE, GLYNTEntityClass_AmmoPack},
    {TEVRA_MSG_DESTRUCT, 0},                                 {TEVRA_MSG_HIDDENSTATE, 0},
};
constexpr Tevra_Guid SENDERS[] = {200001, 200002, 200003, 200004};

bool Handler(Tevra_Message*)
{
    return true;
}

bool BuildClientHalf(Tevra_Message* pxMessage)
{
    if (pxMessage->GetMessageId() == GLYNT_MSG_CLIENTCREATE)
    {
        GLYNT_ClientEntity_Projectile::CreateFromMessage(pxMessage);
        return true;
    }
    return pxMessage->GetMessageId() != TEVRA_MSG_DESTRUCT;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::Quiet();
    Tevra_Timers::Initialise();
    Tevra_ClassifiedList_System::Initialise();
    Tevra_Network::Start(false, true, Handler, Handler, 1, 8, 1, nullptr);
    Tevra_Project_Entity::Hooks xHooks;
    xHooks.pfnHandleUntargetedMessage = BuildClientHalf;
    xHooks.pfnRegisterUpdateMessage = GLYNT_ClientUpdateMessage_Projectile::RegisterUpdateMessage;
    Tevra_Project_Entity::SetHooks(xHooks);
    Tevra_Dynamics_System::Init();
    Tevra_Dynamic_Extents::SetProjectExtentsHandler(
        [](s32, u32, Tevra_Guid) { return Tevra_Entity_System::GetDefaultCollisionObject(); });
    Tevra_Entity_System::Init();
    Tevra_StaticMessage_System::Initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pucData, size_t uSize)
{
    if (uSize > 0x10000)
        return 0;
    Tevra_RecordReader xReader(pucData, static_cast<u32>(uSize));
    for (u32 uMessages = 0; uMessages < 64 && xReader.GetRemaining() >= 4; ++uMessages)
    {
        const Entry& rxEntry = MESSAGES[xReader.ReadU8() % (sizeof(MESSAGES) / sizeof(MESSAGES[0]))];
        const Tevra_Guid uSender = SENDERS[xReader.ReadU8() % (sizeof(SENDERS) / sizeof(SENDERS[0]))];
        u32 uDataSize = xReader.ReadU16();
        if (uDataSize > xReader.GetRemaining())
            uDataSize = xReader.GetRemaining();
        const u8* pucSpan = xReader.ReadSpan(uDataSize);
        // The data in a buffer of its exact size, so that a read past it is seen.
        std::vector<u8> xData(pucSpan, pucSpan ? pucSpan + uDataSize : pucSpan);
        Tevra_Message xMessage;
        xMessage.Describe(rxEntry.uId, rxEntry.uClassification, TEVRA_GUID_CLIENTENTITIES, uSender,
                          static_cast<f32>(uMessages) * 0.1f, xData.empty() ? nullptr : xData.data(), uDataSize, false);
        Tevra_Entity_System::DeliverMessageToClientEntity(&xMessage);
        Tevra_Timers::UpdateFrameTime();
        Tevra_Entity_System::Update();
    }
    Tevra_Entity_System::Reset();
    return 0;
}
