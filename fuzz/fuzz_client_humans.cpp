// The messages a host sends the client halves of NPCs and players, taken on a client: the input is a list of
// messages (u8 kind, u8 sender, u16 data size, then the data). The kind picks one of the messages these halves
// answer (the create messages through the game's client-create hook, the update records, the human messages, the
// vehicle link, the reveal, the animation sequence); the sender picks an NPC's or a player's GUID. Each goes
// through the entity system as the network front delivers it. A message of the wrong size or out of range must be
// refused without a read past its data; nothing may crash, hang or leak.

#include "FuzzClientMessages.h"
#include "FuzzSupport.h"

#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Entity/Actor/Human/GLYNT_ClientHuman_Factory.h"
#include "Game/Independent/Entity/Actor/Human/NPC/GLYNT_ClientEntity_NPC.h"
#include "Game/Independent/Player/Client/GLYNT_ClientEntity_Player.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Independent/Core/Tevra_ClassifiedList_System.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Entity/Tevra_Project_Entity.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"

namespace
{
constexpr Tevra_Guid SENDERS[] = {200000, 200001, 1000, 1001};

constexpr u16 MESSAGE_IDS[] = {
    GLYNT_MSG_CLIENTCREATE,          TEVRA_MSG_CLIENTUPDATE,          GLYNT_MSG_HUMAN_HIT_REACTION,
    GLYNT_MSG_HUMAN_DEATH_ANIMATION, GLYNT_MSG_HUMAN_SIGNAL,          GLYNT_MSG_HUMAN_REACTION_LEVEL,
    GLYNT_MSG_HUMAN_SHELLSHOCK,      GLYNT_MSG_PLAYER_ATTACH_VEHICLE, GLYNT_MSG_PLAYER_REVEALSET,
    GLYNT_MSG_ACTOR_ANIMATION_SEQUENCE, GLYNT_MSG_NPC_CLEAR_SCAN_MARK, GLYNT_MSG_PLAYER_RESPAWNREQ,
    GLYNT_MSG_ACTOR_CLIENT_VALUE,    TEVRA_MSG_DESTRUCT,
};
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::Quiet();
    Tevra_Timers::Initialise();
    Tevra_ClassifiedList_System::Initialise();
    Tevra_Network::Start(false, true, FuzzSupport::IgnoreMessage, FuzzSupport::IgnoreMessage, 1, 8, 1, nullptr);
    Tevra_Entity_System::Init();
    Tevra_Project_Entity::Hooks xHooks;
    xHooks.pfnHandleUntargetedMessage = &GLYNT_ClientHuman_Factory::HandleUntargetedMessage;
    Tevra_Project_Entity::SetHooks(xHooks);
    // The messages are the host's: from here on an assertion is a finding.
    FuzzSupport::AbortOnAssert();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pucData, size_t uSize)
{
    if (uSize > 0x10000)
        return 0;
    FuzzSupport::FeedClientMessages(pucData, uSize, [](u16 uChoice, u32) {
        const u16 uId = MESSAGE_IDS[(uChoice & 0xFF) % (sizeof(MESSAGE_IDS) / sizeof(MESSAGE_IDS[0]))];
        const Tevra_Guid uFrom = SENDERS[(uChoice >> 8) % (sizeof(SENDERS) / sizeof(SENDERS[0]))];
        const u16 uClassification = uFrom >= 100000 ? GLYNTEntityClass_NPC : GLYNTEntityClass_Player;
        return FuzzSupport::ClientMessage{uId, uClassification, uFrom};
    });
    return 0;
}
