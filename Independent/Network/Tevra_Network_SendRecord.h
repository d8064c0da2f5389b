#pragma once
// A host's record for every client: made into a message of its own, From the server, To all clients (this machine's
// client side included), and sent guaranteed. Nothing is sent when no message is free or the record does not fill
// the message's size exactly.

#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_Network.h"

template <class Record> void Tevra_SendRecordToAllClients(u16 uMessageId, const Record& rxRecord)
{
    Tevra_Message* pxMessage = Tevra_Network::CreateMessage(uMessageId, Record::SIZE, 0);
    if (!pxMessage)
        return;
    if (!TEVRA_VERIFY(Tevra_WriteMessageData(*pxMessage, rxRecord), "Invalid message size."))
    {
        Tevra_Network::FreeMessage(pxMessage);
        return;
    }
    pxMessage->SetTo(TEVRA_GUID_ALLCLIENTS);
    pxMessage->SetFrom(TEVRA_GUID_SERVER);
    Tevra_Network::SendToServer(pxMessage, true, true);
}
