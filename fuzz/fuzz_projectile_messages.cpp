// The client halves of the projectiles from outside input: the create messages (GLYNT_MSG_CLIENTCREATE of the seven
// projectile classifications) and the state updates (TEVRA_MSG_CLIENTUPDATE) a host sends them, taken on a client.
//
// Input: a list of messages (u8 entry of a table of message IDs with their classifications, u8 sender among four
// GUIDs, u16 data size, then the data), each delivered From its sender through the entity system as the network
// front delivers it, with the client halves made from their create messages as the game makes them, and a frame of
// the client halves after each. A record of the wrong size must be refused without a read past its data; nothing
// may crash, hang or leak.

#include "FuzzClientMessages.h"
#include "FuzzSupport.h"

#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_Entity_System.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"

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

// The game's creation of client halves from their create messages.
bool BuildClientHalf(Tevra_Message* pxMessage)
{
    return GLYNT_Entity_System::ClientCreate(pxMessage) || pxMessage->GetMessageId() != TEVRA_MSG_DESTRUCT;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::Quiet();
    FuzzSupport::StartClientHalves(BuildClientHalf, GLYNT_Entity_System::RegisterUpdateMessage);
    // The messages are the host's: from here on an assertion is a finding.
    FuzzSupport::AbortOnAssert();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pucData, size_t uSize)
{
    if (uSize > 0x10000)
        return 0;
    FuzzSupport::FeedClientMessages(pucData, uSize, [](u16 uChoice, u32) {
        const Entry& rxEntry = MESSAGES[(uChoice & 0xFF) % (sizeof(MESSAGES) / sizeof(MESSAGES[0]))];
        return FuzzSupport::ClientMessage{rxEntry.uId, rxEntry.uClassification,
                                          SENDERS[(uChoice >> 8) % (sizeof(SENDERS) / sizeof(SENDERS[0]))]};
    });
    return 0;
}
