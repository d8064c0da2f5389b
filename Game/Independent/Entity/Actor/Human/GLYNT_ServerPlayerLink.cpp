/*
 * Finds a player's server half by GUID and passes the host's answers on to that player's own
 * machine. RelayToOwningClient ties the checks together: first the message id, then the source,
 * then whether the owning client is ready. No state is kept here.
 */
#include "Game/Independent/Entity/Actor/Human/GLYNT_ServerPlayerLink.h"

#include "Game/Independent/Entity/PhysicalObject/GLYNT_ServerEntity_PhysicalObject.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"

GLYNT_ServerPlayerLink* GLYNT_ServerPlayerLink::Find(Tevra_Guid uGuid)
{
    if (uGuid < TEVRA_GUID_FIRST_PLAYER || uGuid > TEVRA_GUID_LAST_PLAYER)
        return nullptr;
    // Null both when no entity is found and when the one found does not implement this interface.
    return dynamic_cast<GLYNT_ServerPlayerLink*>(GLYNT_ServerEntity_PhysicalObject::FindEntity(uGuid, true));
}

bool GLYNT_ServerPlayerLink::IsRelayedToOwningClient(u16 uMessageId)
{
    switch (uMessageId)
    {
    case GLYNT_MSG_HUD_NOTICE:
    case GLYNT_MSG_INVENTORY_COLLECT_ITEM:
    case GLYNT_MSG_INVENTORY_COLLECT_WEAPON:
    case GLYNT_MSG_INVENTORY_CHANGE_WEAPON_ACK:
    case GLYNT_MSG_INVENTORY_RELOAD_ACK:
    case GLYNT_MSG_INVENTORY_PICKUP_WEAPON:
        return true;
    default:
        return false;
    }
}

bool GLYNT_ServerPlayerLink::RelayToOwningClient(Tevra_Message* pxMessage, Tevra_Guid uPlayer)
{
    if (!pxMessage || !IsRelayedToOwningClient(pxMessage->GetMessageId()))
        return false;
    if (!Tevra_Network_SenderCheck::IsTrustedSource(*pxMessage))
    {
        Tevra_Network_SenderCheck::Refuse(*pxMessage, "only the host speaks to a player's client");
        // True says the id was a relayed one, even when the message is refused here or dropped
        // below for a client that is not ready.
        return true;
    }
    if (IsOwningClientReady(uPlayer))
        Tevra_Network::ForwardMessage(pxMessage, TEVRA_GUID_PLAYER, uPlayer, pxMessage->IsGuaranteed());
    return true;
}

bool GLYNT_ServerPlayerLink::IsOwningClientReady(Tevra_Guid uPlayer)
{
    if (!Tevra_Network::IsNetworkInitialised())
        return false;
    if (Tevra_Network::FindMachineOfPlayer(uPlayer, false) > 0)
        return true;
    // A result of 0 or less leaves the local case, where the player's entity must already exist.
    return Tevra_Entity_System::FindPlayer(uPlayer) != nullptr;
}
