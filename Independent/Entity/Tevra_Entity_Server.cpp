/*
 * Ties a server half's life to the entity system and to its client halves. Construction settles
 * the classification, GUID and extension before the entity is listed, and destruction takes it out
 * again. A destruct message, once its sender is accepted, destroys the entity here and is passed
 * on to the client halves. The update requests only change the entity's mode in the periodic list,
 * which later calls SendClientUpdate.
 */
#include "Independent/Entity/Tevra_Entity_Server.h"

#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Entity/Tevra_Entity_PeriodicClientUpdateList.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Entity/Tevra_NetMsg_System.h"
#include "Independent/Entity/Tevra_Project_Entity.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Entity_Server::Tevra_Entity_Server
// ---------------------------------------------------------------------------------------------------------------
Tevra_Entity_Server::Tevra_Entity_Server(Tevra_Guid uGuid, u16 uClassification)
{
    // Must come before the extension is made, which is chosen by the classification.
    SetClassification(uClassification);
    TEVRA_ASSERT(Tevra_Network::IsServer() || uClassification == TevraEntityClass_Glass,
                 "creating server entity on non-server machine");
    // The GUID has to be settled before AddServerEntity, because the registry finds entities by
    // it. RegisterGuid accepts only an entity that has none yet.
    if (uGuid == TEVRA_GUID_UNREGISTERED)
        Tevra_Entity_System::RegisterGuid(this, false);
    else
        m_uGuid = uGuid;
    SetExtension(Tevra_Project_Entity::CreateServerExtension(GetClassification()));
    Tevra_Entity_System::AddServerEntity(this);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Entity_Server::~Tevra_Entity_Server
// ---------------------------------------------------------------------------------------------------------------
Tevra_Entity_Server::~Tevra_Entity_Server()
{
    Tevra_Entity_System::RemoveServerEntity(this);
    Tevra_NetMsg_System::ForgetGuid(GetGuid());
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Entity_Server::HandleMessage
//   A client could otherwise delete any entity of the game: the network front routes a client's message To any
//   entity when its From is one of the client's players, so the destruct itself asks whether the sending machine
//   owns it.
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_Entity_Server::HandleMessage(Tevra_Message* pxMessage)
{
    if (pxMessage && pxMessage->GetMessageId() == TEVRA_MSG_DESTRUCT)
    {
        // The message counts as handled even when the sender is refused, so a refused destruct
        // does not fall through to Tevra_Entity.
        if (Tevra_Network_SenderCheck::Check(*pxMessage, GetGuid()))
            DestroyAndNotifyClients();
        return true;
    }
    return Tevra_Entity::HandleMessage(pxMessage);
}

void Tevra_Entity_Server::SendClientUpdate()
{
    TEVRA_FAIL("shouldn't get here");
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Entity_Server::DestroyAndNotifyClients
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Entity_Server::DestroyAndNotifyClients()
{
    // The object must outlive this call, since its GUID is read below for the message's From. If
    // no message can be made, the entity is still destroyed on this machine.
    Destroy();
    Tevra_Message* pxMessage = Tevra_Network::CreateMessage(TEVRA_MSG_DESTRUCT, 0, 0);
    if (!pxMessage)
        return;
    pxMessage->SetTo(TEVRA_GUID_CLIENTENTITIES);
    pxMessage->SetFrom(GetGuid());
    pxMessage->SetGuaranteed(true);
    Tevra_Network::SendToServer(pxMessage, true, true);
}

void Tevra_Entity_Server::RequestClientUpdate(bool bContinuous)
{
    if (Tevra_Entity_PeriodicClientUpdateList* pxList = Tevra_Entity_System::GetPeriodicClientUpdateList())
        pxList->SetMode(this, bContinuous);
}

void Tevra_Entity_Server::RequestBurstUpdate()
{
    Tevra_Entity_PeriodicClientUpdateList* pxList = Tevra_Entity_System::GetPeriodicClientUpdateList();
    // SetMode with false would turn a continuous entry into a burst, which runs out after a few
    // passes, so a continuous sender is left as it is.
    if (pxList && !pxList->IsContinuous(this))
        pxList->SetMode(this, false);
}

void Tevra_Entity_Server::StopClientUpdates()
{
    // An entity that has no entry is no error here, so a kind may stop its updates more than once.
    if (Tevra_Entity_PeriodicClientUpdateList* pxList = Tevra_Entity_System::GetPeriodicClientUpdateList())
        pxList->Remove(this);
}

Tevra_Entity_Server* Tevra_Entity_Server::FindEntity(Tevra_Guid uGuid)
{
    return Tevra_Entity_System::FindServerEntity(uGuid);
}
