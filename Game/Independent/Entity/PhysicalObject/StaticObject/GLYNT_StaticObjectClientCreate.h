#pragma once
// A static object's client half is made alike for every kind: only from the host's create message of its own
// classification and, where the kind says, of a size it takes (anything else is refused with the sender check's
// report); then the message is handed to the new half.

#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Entity/Tevra_Entity_Client.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"

#include <initializer_list>

namespace GLYNT_StaticObjectClientCreate
{
// pcOtherKind: the report for a message that is no create message of this kind; pcWrongSize: for create data of a
// size not among xSizes (any size is taken when none are given).
template <class T>
Tevra_Entity_Client* Create(Tevra_Message* pxMessage, u16 uClassification, const char* pcOtherKind,
                            const char* pcWrongSize = nullptr, std::initializer_list<u32> xSizes = {})
{
    if (!pxMessage)
        return nullptr;
    if (pxMessage->GetMessageId() != GLYNT_MSG_CLIENTCREATE || pxMessage->GetClassification() != uClassification)
        return Tevra_Network_SenderCheck::Refuse(*pxMessage, pcOtherKind), nullptr;
    bool bSizeTaken = xSizes.size() == 0;
    for (u32 uSize : xSizes)
        bSizeTaken |= pxMessage->GetDataSize() == uSize;
    if (!bSizeTaken)
        return Tevra_Network_SenderCheck::Refuse(*pxMessage, pcWrongSize), nullptr;
    T* pxObject = TEVRA_NEW T();
    if (!TEVRA_VERIFY(pxObject, "Failed to create a static object's client half"))
        return nullptr;
    pxObject->HandleMessage(pxMessage);
    return pxObject;
}
} // namespace GLYNT_StaticObjectClientCreate
