#pragma once
// GLYNT_EngineObjectMessages: the messages a game level object sends its client halves when the engine half
// writes the records it carries (the door, the lift):
//   Update (TEVRA_MSG_CLIENTUPDATE):   0 u32 game word 0     4 the engine's update
//   Create (the kind's message):       0 the engine's create record, then u32 game word 0 and 4 reserved bytes;
//                                      guaranteed, to the one client half that asked
// The engine half fills its part through the callable, handed where its record starts.

#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Entity/PhysicalObject/Tevra_ServerEntity_PhysicalObject.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"

namespace GLYNT_EngineObjectMessages
{
template <class FillEngine>
void SendUpdate(const Tevra_ServerEntity_PhysicalObject& rxObject, u32 uBytes, FillEngine&& fnFill)
{
    Tevra_Message* pxMessage =
        Tevra_Network::CreateMessage(TEVRA_MSG_CLIENTUPDATE, uBytes, rxObject.GetClassification());
    if (!pxMessage)
        return;
    u8* pData = static_cast<u8*>(pxMessage->GetData());
    Tevra_RecordWriter(pData, 4).WriteU32(0);
    fnFill(pData + 4);
    rxObject.SendToClientEntities(pxMessage);
}

template <class FillEngine>
void SendCreate(const Tevra_ServerEntity_PhysicalObject& rxObject, u16 uMessageId, u32 uBytes, u32 uEngineBytes,
                Tevra_Guid uReceiver, FillEngine&& fnFill)
{
    Tevra_Message* pxMessage = Tevra_Network::CreateMessage(uMessageId, uBytes, rxObject.GetClassification());
    if (!TEVRA_VERIFY(pxMessage, "Couldn't create CreationMessage"))
        return;
    u8* pData = static_cast<u8*>(pxMessage->GetData());
    fnFill(pData);
    Tevra_RecordWriter xWriter(pData + uEngineBytes, uBytes - uEngineBytes);
    xWriter.WriteU32(0);
    xWriter.WriteZeros(4);
    pxMessage->SetGuaranteed(true);
    TEVRA_ASSERT(uReceiver != TEVRA_GUID_UNREGISTERED,
                 "sending guaranteed creation message to multiple clients - possible bandwidth wastage");
    rxObject.SendToClientEntities(pxMessage, uReceiver);
}
} // namespace GLYNT_EngineObjectMessages
