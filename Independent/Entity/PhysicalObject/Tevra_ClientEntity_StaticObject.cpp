/*
 * Narrows the physical object's message handling to two kinds: the client update, applied here at
 * its sent time, and destruct, passed up unchanged. Reading the create data applies nothing to the
 * object.
 */
#include "Independent/Entity/PhysicalObject/Tevra_ClientEntity_StaticObject.h"

#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Entity/PhysicalObject/Tevra_PhysicalObjectUpdate.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"

bool Tevra_ClientEntity_StaticObject::HandleMessage(Tevra_Message* pxMessage)
{
    if (!pxMessage)
        return false;
    switch (pxMessage->GetMessageId())
    {
    case TEVRA_MSG_CLIENTUPDATE:
    {
        Tevra_PhysicalObjectUpdate xRecord;
        // A refused record still returns true: the message counts as handled, though none of it
        // was applied.
        if (pxMessage->GetDataSize() != Tevra_PhysicalObjectUpdate::SIZE || !Tevra_ReadMessageData(*pxMessage, xRecord))
            return Tevra_Network_SenderCheck::Refuse(*pxMessage, "client update of the wrong size"), true;
        ApplyClientUpdate(xRecord, pxMessage->GetSentTime(), true);
        return true;
    }
    case TEVRA_MSG_DESTRUCT:
        return Tevra_ClientEntity_PhysicalObject::HandleMessage(pxMessage);
    default:
        return false;
    }
}

bool Tevra_ClientEntity_StaticObject::ReadCreateData(Tevra_RecordReader& rxReader)
{
    // The constant compared below is this class's own 0, which hides the physical object's 12. The
    // base reader is not called, since it expects 72 more bytes.
    const s32 iVersion = rxReader.ReadS32();
    return !rxReader.Failed() && iVersion == CREATE_DATA_VERSION;
}
