#include "Game/Independent/Entity/PhysicalObject/StaticObject/Light/GLYNT_ClientEntity_DestructibleLight.h"

#include "Game/Independent/Entity/EntitySystem/GLYNT_Entity_System.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/GLYNT_StaticObjectRecords.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/Light/GLYNT_LightRecords.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"

GLYNT_ClientEntity_DestructibleLight::GLYNT_ClientEntity_DestructibleLight(u16 uClassification)
    : GLYNT_ClientEntity_StaticObject(uClassification)
{
    SetClassification(uClassification);
}

Tevra_Entity_Client* GLYNT_ClientEntity_DestructibleLight::CreateFromMessage(Tevra_Message* pxMessage)
{
    if (!TEVRA_VERIFY(pxMessage, "pxMessage"))
        return nullptr;
    if (pxMessage->GetMessageId() != GLYNT_MSG_CLIENTCREATE ||
        pxMessage->GetClassification() != TevraEntityClass_DestructibleLight)
        return Tevra_Network_SenderCheck::Refuse(*pxMessage, "Invalid create message for a destructible light"), nullptr;
    GLYNT_ClientEntity_DestructibleLight* pxLight = TEVRA_NEW GLYNT_ClientEntity_DestructibleLight();
    if (pxLight)
        pxLight->HandleMessage(pxMessage);
    return pxLight;
}

bool GLYNT_ClientEntity_DestructibleLight::HandleMessage(Tevra_Message* pxMessage)
{
    if (!pxMessage)
        return false;
    const u16 uId = pxMessage->GetMessageId();
    if (uId != TEVRA_MSG_CLIENTUPDATE && uId != GLYNT_MSG_CLIENTCREATE)
        return GLYNT_ClientEntity_StaticObject::HandleMessage(pxMessage);
    if (!GLYNT_Entity_System::CheckMessageTimeStamp(*pxMessage, GetMessageTimeStamp(uId)) ||
        pxMessage->GetDataSize() == 0)
        return true;
    const f32 fTime = pxMessage->GetSentTime();
    if (uId == GLYNT_MSG_CLIENTCREATE)
    {
        GLYNT_Light_CreateData xData;
        if (!Tevra_ReadMessageData(*pxMessage, xData))
            return Tevra_Network_SenderCheck::Refuse(*pxMessage, "light create record of the wrong size"), true;
        GLYNT_StaticObject_CreateData xStatic;
        xStatic.m_xObject = xData.m_xState.m_xLight.m_xObject;
        xStatic.m_uExplosionType = xData.m_uExplosionType;
        xStatic.m_bAimAssistZone = xData.m_bAimAssistZone;
        ApplyCreateData(xStatic, fTime);
        ApplyLightState(xData.m_xState, fTime);
        return true;
    }
    GLYNT_Light_UpdateData xData;
    if (!Tevra_ReadMessageData(*pxMessage, xData))
        return Tevra_Network_SenderCheck::Refuse(*pxMessage, "light update of the wrong size"), true;
    ApplyLightState(xData, fTime);
    return true;
}

void GLYNT_ClientEntity_DestructibleLight::ApplyLightState(const GLYNT_Light_UpdateData& xData, f32 fTime)
{
    const Tevra_LightData& xLight = xData.m_xLight;
    ApplyState(xLight.m_xObject, fTime);
    // A replaced lamp stays dark whatever the host says of it later.
    if (GetHealth() > 0.0f && !IsReplaced())
        ApplyPhoton(xLight.m_xLight, xLight.m_xObject.m_xPosition);
    ApplyCorona(xLight.m_xLight, xLight.m_xObject.m_xPosition);
}

void GLYNT_ClientEntity_DestructibleLight::OnDestroyed()
{
    ReleasePhoton();
    GLYNT_ClientEntity_StaticObject::OnDestroyed();
}

void GLYNT_ClientEntity_DestructibleLight::ReplaceFromMessage(const Tevra_Message& rxMessage)
{
    GLYNT_ClientEntity_StaticObject::ReplaceFromMessage(rxMessage);
    ReleasePhoton();
}
