/*
 * Takes the pickup's own two messages and hands the rest down to the static object. An update is
 * checked for size, read into a record and then split: the value goes to SetPickupValueAt and the
 * object part to ApplyClientUpdate, both stamped with the message's sent time.
 */
#include "Independent/Entity/PhysicalObject/Tevra_ClientEntity_PickupObject.h"

#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Entity/PhysicalObject/Tevra_PickupRecords.h"
#include "Independent/Entity/Tevra_EntityClass.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"

Tevra_ClientEntity_PickupObject::Tevra_ClientEntity_PickupObject()
{
    SetClassification(TevraEntityClass_PickupObject);
}

bool Tevra_ClientEntity_PickupObject::HandleMessage(Tevra_Message* pxMessage)
{
    if (!TEVRA_VERIFY(pxMessage, "pxMessage"))
        return false;
    switch (pxMessage->GetMessageId())
    {
    case TEVRA_MSG_PICKUP_CLIENTUPDATE:
    {
        if (pxMessage->GetDataSize() == 0)
            return true;
        Tevra_PickupUpdate xRecord;
        if (pxMessage->GetDataSize() != Tevra_PickupUpdate::SIZE || !Tevra_ReadMessageData(*pxMessage, xRecord))
            return Tevra_Network_SenderCheck::Refuse(*pxMessage, "pickup update of the wrong size"), true;
        const f32 fTime = pxMessage->GetSentTime();
        SetPickupValueAt(xRecord.m_uValue, fTime);
        ApplyClientUpdate(xRecord.m_xObject, fTime, true);
        return true;
    }
    // Returning true here ends the matter; passed on, the message would come back as false from
    // the static object.
    case TEVRA_MSG_PICKUP_COLLECT:
        return true;
    default:
        return Tevra_ClientEntity_StaticObject::HandleMessage(pxMessage);
    }
}

void Tevra_ClientEntity_PickupObject::SetPickupValueAt(u32 uValue, f32 fTime)
{
    // Strictly less, so with 5.0 held a report from 4.9 is dropped while a second one from 5.0
    // replaces the value.
    if (fTime < m_fPickupValueTime)
        return;
    m_fPickupValueTime = fTime;
    m_uPickupValue = uValue;
}
