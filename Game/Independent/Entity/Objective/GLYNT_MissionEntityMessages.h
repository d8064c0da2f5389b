#pragma once
// The objective and the waymarker take their messages alike: a machine's request for the create message is
// answered to that machine's player; anything else goes to the trigger, and a change of activity is sent to the
// clients at once and then in a burst.

#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Entity/Triggers/Tevra_ServerEntity_Trigger.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"

template <class T> bool GLYNT_HandleMissionEntityMessage(T& rxEntity, Tevra_Message* pxMessage)
{
    if (!TEVRA_VERIFY(pxMessage, "NULL message"))
        return false;
    if (pxMessage->GetMessageId() == TEVRA_MSG_REQUESTCREATE)
    {
        if (Tevra_Guid uPlayer = TEVRA_GUID_UNREGISTERED;
            Tevra_Network_SenderCheck::GetAnswerRecipient(*pxMessage, uPlayer))
            rxEntity.SendCreateMessage(uPlayer);
        return true;
    }
    const bool bWasActive = rxEntity.IsActive();
    const bool bHandled = rxEntity.Tevra_ServerEntity_Trigger::HandleMessage(pxMessage);
    if (rxEntity.IsActive() != bWasActive)
    {
        rxEntity.SendClientUpdate();
        rxEntity.RequestBurstUpdate();
    }
    return bHandled;
}
