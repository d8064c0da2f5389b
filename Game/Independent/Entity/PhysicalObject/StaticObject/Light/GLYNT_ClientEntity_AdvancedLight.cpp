/*
 * Applies the host's messages to an advanced lamp and runs its frame. A create message fills the
 * static object, then the animation's parameters, then the light state. A later update goes
 * through the same ApplyLightState, but what a running animation owns on the photon is saved
 * before the call and put back after it. Each frame the engine's animation runs first, then the
 * lamp, and the pooled corona last, so that it shows the corona data those two left behind.
 */
#include "Game/Independent/Entity/PhysicalObject/StaticObject/Light/GLYNT_ClientEntity_AdvancedLight.h"

#include "Game/Independent/Entity/EntitySystem/GLYNT_Entity_System.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/GLYNT_StaticObjectRecords.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/Light/GLYNT_LightRecords.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Light/Tevra_Photon.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"

GLYNT_ClientEntity_AdvancedLight::GLYNT_ClientEntity_AdvancedLight()
    : GLYNT_ClientEntity_DestructibleLight(TevraEntityClass_AdvancedLight)
{
    SetClassification(TevraEntityClass_AdvancedLight);
}

Tevra_Entity_Client* GLYNT_ClientEntity_AdvancedLight::CreateFromMessage(Tevra_Message* pxMessage)
{
    if (!TEVRA_VERIFY(pxMessage, "pxMessage"))
        return nullptr;
    if (pxMessage->GetMessageId() != TEVRA_MSG_ADVANCEDLIGHT_CREATE ||
        pxMessage->GetClassification() != TevraEntityClass_AdvancedLight)
        return Tevra_Network_SenderCheck::Refuse(*pxMessage, "Invalid message ID"), nullptr;
    // The whole record or nothing: a short one would leave the lamp half made.
    if (pxMessage->GetDataSize() != GLYNT_AdvancedLight_CreateData::SIZE)
        return Tevra_Network_SenderCheck::Refuse(*pxMessage, "advanced light create record of the wrong size"), nullptr;
    GLYNT_ClientEntity_AdvancedLight* pxLight = TEVRA_NEW GLYNT_ClientEntity_AdvancedLight();
    if (pxLight)
        pxLight->HandleMessage(pxMessage);
    return pxLight;
}

f32* GLYNT_ClientEntity_AdvancedLight::GetMessageTimeStamp(u16 uMessageId)
{
    // The create message has no stored time stamp, so the check in HandleMessage is handed null
    // for it.
    if (uMessageId == TEVRA_MSG_ADVANCEDLIGHT_CREATE)
        return nullptr;
    return GLYNT_ClientEntity_DestructibleLight::GetMessageTimeStamp(uMessageId);
}

bool GLYNT_ClientEntity_AdvancedLight::HandleMessage(Tevra_Message* pxMessage)
{
    if (!pxMessage)
        return false;
    const u16 uId = pxMessage->GetMessageId();
    if (uId != TEVRA_MSG_CLIENTUPDATE && uId != TEVRA_MSG_ADVANCEDLIGHT_CREATE)
        return GLYNT_ClientEntity_DestructibleLight::HandleMessage(pxMessage);
    // A message that fails the time check or carries no data is dropped, yet true is returned: it
    // was meant for this lamp.
    if (!GLYNT_Entity_System::CheckMessageTimeStamp(*pxMessage, GetMessageTimeStamp(uId)) ||
        pxMessage->GetDataSize() == 0)
        return true;
    const f32 fTime = pxMessage->GetSentTime();
    if (uId == TEVRA_MSG_ADVANCEDLIGHT_CREATE)
    {
        GLYNT_AdvancedLight_CreateData xData;
        if (!Tevra_ReadMessageData(*pxMessage, xData))
            return Tevra_Network_SenderCheck::Refuse(*pxMessage, "advanced light create record of the wrong size"), true;
        // The create record holds the object's state inside its light data. It is copied out here
        // so that the static object gets it together with the explosion type and the aim-assist
        // zone, in the form its own create path takes.
        GLYNT_StaticObject_CreateData xStatic;
        xStatic.m_xObject = xData.m_xLight.m_xObject;
        xStatic.m_uExplosionType = xData.m_uExplosionType;
        xStatic.m_bAimAssistZone = xData.m_bAimAssistZone;
        ApplyCreateData(xStatic, fTime);
        SetParameters(xData.m_xAdvanced, xData.m_xLight.m_xLight.m_fBrightness);
        // The light state hands over the same object state once more, with the same time, so both
        // calls agree.
        GLYNT_Light_UpdateData xState;
        xState.m_xLight = xData.m_xLight;
        ApplyLightState(xState, fTime);
        return true;
    }
    GLYNT_AdvancedLight_UpdateData xData;
    if (!Tevra_ReadMessageData(*pxMessage, xData))
        return Tevra_Network_SenderCheck::Refuse(*pxMessage, "advanced light update of the wrong size"), true;
    // The cycles own the photon's range and colour while they run.
    const Tevra_Photon* pxPhoton = GetPhoton();
    // Read before ApplyLightState, which may overwrite the photon. Without a photon the zeros are
    // only fillers: the test after the call fails when there was none before.
    const f32 fRange = pxPhoton ? pxPhoton->m_fRange : 0.0f;
    const Tevra_Vector_3 xColour = pxPhoton ? Tevra_Vector_3(pxPhoton->m_fRed, pxPhoton->m_fGreen, pxPhoton->m_fBlue)
                                            : Tevra_Vector_3();
    const u32 uLitFlag = pxPhoton ? (pxPhoton->m_uFlags & Tevra_Photon::FLAG_ACTIVE) : 0u;
    ApplyLightState(xData.m_xState, fTime);
    // Values go back only onto the photon they came from; one newly taken has no earlier values to
    // keep. For example, with a range cycle standing at 7 and an update that writes 10, the range
    // is 7 again afterwards; with the cycle idle the 10 stays.
    if (Tevra_Photon* pxAfter = GetPhoton(); pxAfter && pxPhoton == pxAfter)
    {
        if (!IsRangeCycleIdle())
            pxAfter->m_fRange = fRange;
        if (!IsColourCycleIdle())
        {
            pxAfter->m_fRed = xColour.x;
            pxAfter->m_fGreen = xColour.y;
            pxAfter->m_fBlue = xColour.z;
        }
        // Lit and dark are the flicker's to say.
        pxAfter->m_uFlags = (pxAfter->m_uFlags & ~Tevra_Photon::FLAG_ACTIVE) | uLitFlag;
    }
    const bool bOn = xData.m_bOn;
    // Switched only on a change, so repeated updates with the same state do not call SetOn again.
    // It comes after the lit flag is put back, so that the saved flag cannot undo what the switch
    // does to the photon.
    if (bOn != IsOn())
        SetOn(bOn);
    return true;
}

void GLYNT_ClientEntity_AdvancedLight::Update()
{
    Tevra_ClientEntity_AdvancedLight::Update();
    Tevra_ClientEntity_DestructibleLight::Update();
    UpdatePooledCorona();
}
