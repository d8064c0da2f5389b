#pragma once
// A zone's client half is made alike for every kind: only from the host's create message of its own classification
// (anything else is refused with the sender check's report), then the message is handed to the new half.

#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Entity/Tevra_Entity_Client.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"

namespace GLYNT_MPZone
{
// pcRefusal: the report for a message that is no create message of this kind.
template <class T>
Tevra_Entity_Client* CreateClientHalf(Tevra_Message* pxMessage, u16 uClassification, const char* pcRefusal)
{
    if (!TEVRA_VERIFY(pxMessage, "pxMessage"))
        return nullptr;
    if (pxMessage->GetMessageId() != GLYNT_MSG_CLIENTCREATE || pxMessage->GetClassification() != uClassification)
        return Tevra_Network_SenderCheck::Refuse(*pxMessage, pcRefusal), nullptr;
    T* pxObject = TEVRA_NEW T();
    if (!TEVRA_VERIFY(pxObject, "Failed to create a zone's client half"))
        return nullptr;
    pxObject->HandleMessage(pxMessage);
    return pxObject;
}
} // namespace GLYNT_MPZone
