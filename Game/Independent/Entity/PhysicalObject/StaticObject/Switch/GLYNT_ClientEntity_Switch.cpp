/*
 * Turns the host's switch records into the client's state and sounds. The maker checks kind and
 * classification, builds an empty half and passes it the same message, so creation and later
 * updates share one handler. The use timer links the records: creation seeds it, and each accepted
 * update is compared with the held value before replacing it.
 */
#include "Game/Independent/Entity/PhysicalObject/StaticObject/Switch/GLYNT_ClientEntity_Switch.h"

#include "Game/Independent/Entity/EntitySystem/GLYNT_Entity_System.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/GLYNT_StaticObjectRecords.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/Switch/GLYNT_SwitchRecords.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Entity/PhysicalObject/Tevra_ServerEntity_Switch.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"

GLYNT_ClientEntity_Switch::GLYNT_ClientEntity_Switch() : GLYNT_ClientEntity_StaticObject(TevraEntityClass_SwitchObject)
{
}

Tevra_Entity_Client* GLYNT_ClientEntity_Switch::CreateFromMessage(Tevra_Message* pxMessage)
{
    if (!TEVRA_VERIFY(pxMessage, "pxMessage"))
        return nullptr;
    // The comma expression reports the refusal and then yields null, so nothing is made.
    if (pxMessage->GetMessageId() != TEVRA_MSG_SWITCH_CREATE || pxMessage->GetClassification() != TevraEntityClass_SwitchObject)
        return Tevra_Network_SenderCheck::Refuse(
                   *pxMessage, "An entity that is not a switch is using the TEVRA_MSG_SWITCH_CREATE message!"),
               nullptr;
    GLYNT_ClientEntity_Switch* pxObject = TEVRA_NEW GLYNT_ClientEntity_Switch();
    if (!TEVRA_VERIFY(pxObject, "Failed to create client-side switch object"))
        return nullptr;
    pxObject->HandleMessage(pxMessage);
    return pxObject;
}

f32* GLYNT_ClientEntity_Switch::GetMessageTimeStamp(u16 uMessageId)
{
    // The create record has no time stamp slot here; HandleMessage passes this null on to the time
    // stamp check.
    if (uMessageId == TEVRA_MSG_SWITCH_CREATE)
        return nullptr;
    return GLYNT_ClientEntity_StaticObject::GetMessageTimeStamp(uMessageId);
}

// True means the message was dealt with, which includes one that was stale, empty or refused; a
// null message gives false.
bool GLYNT_ClientEntity_Switch::HandleMessage(Tevra_Message* pxMessage)
{
    if (!TEVRA_VERIFY(pxMessage, "No message"))
        return false;
    const u16 uId = pxMessage->GetMessageId();
    if (uId != TEVRA_MSG_CLIENTUPDATE && uId != TEVRA_MSG_SWITCH_CREATE)
        return GLYNT_ClientEntity_StaticObject::HandleMessage(pxMessage);
    if (!GLYNT_Entity_System::CheckMessageTimeStamp(*pxMessage, GetMessageTimeStamp(uId)) ||
        pxMessage->GetDataSize() == 0)
        return true;
    const f32 fTime = pxMessage->GetSentTime();
    if (uId == TEVRA_MSG_SWITCH_CREATE)
    {
        GLYNT_Switch_CreateData xData;
        if (!Tevra_ReadMessageData(*pxMessage, xData))
            return Tevra_Network_SenderCheck::Refuse(*pxMessage, "switch create record of the wrong size"), true;
        // The switch's create record carries these fields in its own layout, so they are copied
        // into the static object's form for ApplyCreateData.
        GLYNT_StaticObject_CreateData xStatic;
        xStatic.m_xObject = xData.m_xObject;
        xStatic.m_uExplosionType = xData.m_uExplosionType;
        xStatic.m_bAimAssistZone = xData.m_bAimAssistZone;
        // The record's switch flags are not passed on, so a refusal marked in them makes no sound
        // at creation.
        ApplyCreateMessage(xData.m_xObject, xData.m_fTimeSinceUse, xData.m_auSounds, fTime);
        ApplyCreateData(xStatic, fTime);
        return true;
    }
    GLYNT_Switch_UpdateData xData;
    if (!Tevra_ReadMessageData(*pxMessage, xData))
        return Tevra_Network_SenderCheck::Refuse(*pxMessage, "switch update of the wrong size"), true;
    // Must run before the timer is overwritten. Held at 12.0 and told 0.3, the timer has dropped
    // and the sound plays; equal values, such as 100 and 100, stay silent.
    if (GetTimeSinceUse() > xData.m_fTimeSinceUse)
        PlaySound(SOUND_USED);
    SetTimeSinceUse(xData.m_fTimeSinceUse);
    // Needs no comparison with the last record, because the host clears the flag after sending it
    // in an update.
    if (xData.m_uSwitchFlags & Tevra_ServerEntity_Switch::SWITCH_FLAG_REFUSED)
        PlaySound(SOUND_REFUSED);
    ApplyState(xData.m_xObject, fTime);
    return true;
}
