/*
 * Builds the client half of a lift from its create message and feeds later messages to it.
 * CreateFromMessage checks the message, makes the lift and passes the same message to
 * HandleMessage, which applies the engine lift's part of the record. Later updates take the same
 * path through ApplyRecord, and other messages fall through to the engine's client lift.
 */
#include "Game/Independent/Entity/PhysicalObject/Lift/GLYNT_ClientEntity_Lift.h"

#include "Game/Independent/Entity/EntitySystem/GLYNT_Entity_System.h"
#include "Game/Independent/Entity/PhysicalObject/Lift/GLYNT_ServerEntity_Lift.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"

GLYNT_ClientEntity_Lift::GLYNT_ClientEntity_Lift() = default;

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ClientEntity_Lift::CreateFromMessage
//   A create message that names another classification would build a lift for an entity that is none: refused.
// ---------------------------------------------------------------------------------------------------------------
Tevra_Entity_Client* GLYNT_ClientEntity_Lift::CreateFromMessage(Tevra_Message* pxMessage)
{
    if (!TEVRA_VERIFY(pxMessage, "pxMessage") ||
        !TEVRA_VERIFY(pxMessage->GetMessageId() == TEVRA_MSG_LIFT_CREATE, "pxMessage->GetMsgID() == TEVRA_MSG_LIFT_CREATE"))
        return nullptr;
    if (pxMessage->GetClassification() != TevraEntityClass_Lift)
        return Tevra_Network_SenderCheck::Refuse(*pxMessage,
                                                 "pxMessage->GetEntityClassification() == TevraEntityClass_Lift"),
               nullptr;
    GLYNT_ClientEntity_Lift* pxObject = TEVRA_NEW GLYNT_ClientEntity_Lift();
    if (!TEVRA_VERIFY(pxObject, "Failed to create client-side lift object"))
        return nullptr;
    // The result is not looked at: a create message without data still yields a lift, in its
    // default state.
    pxObject->HandleMessage(pxMessage);
    return pxObject;
}

bool GLYNT_ClientEntity_Lift::HandleMessage(Tevra_Message* pxMessage)
{
    if (!TEVRA_VERIFY(pxMessage, "No message"))
        return false;
    switch (pxMessage->GetMessageId())
    {
    case TEVRA_MSG_CLIENTUPDATE:
        // An update that fails the time stamp check or carries no data is dropped, yet counts as
        // handled. In the 64-byte record the engine lift's 60 bytes follow the 4-byte game word,
        // hence the offset 4.
        if (GLYNT_Entity_System::CheckMessageTimeStamp(*pxMessage, GetMessageTimeStamp(TEVRA_MSG_CLIENTUPDATE)) &&
            pxMessage->GetDataSize() != 0)
            ApplyRecord(*pxMessage, Tevra_ServerEntity_Lift::UPDATE_BYTES, 4, GLYNT_ServerEntity_Lift::UPDATE_BYTES);
        return true;
    case TEVRA_MSG_LIFT_CREATE:
        // Here the engine lift's 72 bytes come first, so the offset is 0, and the game's word lies
        // behind them in the 80.
        if (pxMessage->GetDataSize() != 0)
            ApplyRecord(*pxMessage, Tevra_ServerEntity_Lift::CREATE_BYTES, 0, GLYNT_ServerEntity_Lift::CREATE_BYTES);
        return true;
    default:
        return Tevra_ClientEntity_Lift::HandleMessage(pxMessage);
    }
}
