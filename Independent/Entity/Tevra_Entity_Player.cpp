/*
 * Constructing the object claims a GUID, lists it and announces it to the server, in that order,
 * so that the player can already be found when the message is sent.
 */
#include "Independent/Entity/Tevra_Entity_Player.h"

#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Network/Tevra_NetworkMessages.h"

Tevra_Entity_Player::Tevra_Entity_Player()
{
    const Tevra_Guid uGuid = Tevra_Network::AllocatePlayerGuid(false);
    if (uGuid == TEVRA_GUID_UNREGISTERED)
        return;
    m_uGuid = uGuid;
    Tevra_Entity_System::AddPlayer(this);
    // Remembers that the list was joined, so that the destructor of an object without a GUID asks
    // for no removal.
    m_bListed = true;

    Tevra_Message* pxMessage =
        Tevra_Network::CreateMessage(TEVRA_MSG_PLAYERCONNECTED, Tevra_Network_PlayerGuidData::SIZE, 0);
    // Without a message the player stays listed and keeps its GUID.
    if (!pxMessage)
        return;
    Tevra_Network_PlayerGuidData xPlayer;
    xPlayer.m_uPlayer = uGuid;
    Tevra_WriteMessageData(*pxMessage, xPlayer);
    pxMessage->SetTo(TEVRA_GUID_SERVER);
    pxMessage->SetFrom(uGuid);
    Tevra_Network::SendToServer(pxMessage, true, true);
}

Tevra_Entity_Player::~Tevra_Entity_Player()
{
    if (m_bListed)
        Tevra_Entity_System::RemovePlayer(this);
}
