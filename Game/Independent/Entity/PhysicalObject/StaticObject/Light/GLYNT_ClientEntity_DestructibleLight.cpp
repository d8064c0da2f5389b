/*
 * Keeps a lamp's photon and its pooled corona in step with the host's data. Create and update
 * messages both end in ApplyLightState, which sets the object's state first and then the light.
 * The corona takes two stages: a message sets the corona data, and the frame's Update carries that
 * data into the pool through m_iCoronaHandle. Destruction and replacement release the photon at
 * once, while the pooled corona goes back in a later frame or in the destructor.
 */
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
#include "Independent/Rendering/Tevra_TextureManagement.h"
#include "Independent/SpecialFX/Tevra_Corona_System.h"

GLYNT_ClientEntity_DestructibleLight::GLYNT_ClientEntity_DestructibleLight(u16 uClassification)
    : GLYNT_ClientEntity_StaticObject(uClassification)
{
    // The virtual engine bases are not named in the initialiser list and so start from their
    // default constructors; the classification is set again here, once they exist.
    SetClassification(uClassification);
}

GLYNT_ClientEntity_DestructibleLight::~GLYNT_ClientEntity_DestructibleLight()
{
    Tevra_Corona_System::DestroyCorona(m_iCoronaHandle);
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
    // Late or empty messages return true: they are used up without effect and are not passed on to
    // the static object.
    if (!GLYNT_Entity_System::CheckMessageTimeStamp(*pxMessage, GetMessageTimeStamp(uId)) ||
        pxMessage->GetDataSize() == 0)
        return true;
    const f32 fTime = pxMessage->GetSentTime();
    if (uId == GLYNT_MSG_CLIENTCREATE)
    {
        GLYNT_Light_CreateData xData;
        if (!Tevra_ReadMessageData(*pxMessage, xData))
            return Tevra_Network_SenderCheck::Refuse(*pxMessage, "light create record of the wrong size"), true;
        // The object's state lies two levels down in the light record. The static object takes it
        // first, with the two fields that only a create message carries; the light state follows.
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
    // The object's state goes first so that the health test below answers for this message and not
    // for the one before it. A lamp whose health has just reached 0 therefore gets no photon from
    // the same message.
    ApplyState(xLight.m_xObject, fTime);
    // A replaced lamp stays dark whatever the host says of it later.
    if (GetHealth() > 0.0f && !IsReplaced())
        ApplyPhoton(xLight.m_xLight, xLight.m_xObject.m_xPosition);
    ApplyCorona(xLight.m_xLight, xLight.m_xObject.m_xPosition);
}

void GLYNT_ClientEntity_DestructibleLight::Update()
{
    Tevra_ClientEntity_DestructibleLight::Update();
    UpdatePooledCorona();
}

void GLYNT_ClientEntity_DestructibleLight::UpdatePooledCorona()
{
    const Corona& rxData = GetCorona();
    if (!rxData.m_bActive)
    {
        // Reached every frame while the data is inactive, so it is also called when no corona is
        // held and the handle is -1.
        Tevra_Corona_System::DestroyCorona(m_iCoronaHandle);
        return;
    }
    // Taken only when there is something to show, and then kept over the frames; a lamp without an
    // active corona uses no place in the pool.
    if (m_iCoronaHandle == -1)
        m_iCoronaHandle = Tevra_Corona_System::CreateCorona();
    Tevra_Corona* pxCorona = Tevra_Corona_System::GetCorona(m_iCoronaHandle);
    // Without a corona there is nothing to set this frame. If the handle is still -1, the next
    // frame asks the pool again.
    if (!pxCorona)
        return;
    // Without its texture the sprite would be a plain square: it waits hidden until the texture is there.
    const s32 iTexture = Tevra_TextureManagement::FindTexture(rxData.m_uTexture);
    pxCorona->m_xPosition = rxData.m_xPosition;
    pxCorona->m_fSize = rxData.m_fSize;
    pxCorona->m_iTexture = iTexture;
    pxCorona->m_afColour[0] = rxData.m_xColour.x;
    pxCorona->m_afColour[1] = rxData.m_xColour.y;
    pxCorona->m_afColour[2] = rxData.m_xColour.z;
    const bool bHidden = rxData.m_bHidden || iTexture == Tevra_TextureManagement::TEVRA_TEXTURE_NONE;
    // The two flags that follow the data are cleared and built anew each frame, so an old state
    // cannot linger, while the corona's other flags are kept. For example, with the texture
    // loaded, m_bHidden false and m_bOption true, FLAG_HIDDEN goes and FLAG_NO_DISTANCE_LIMIT is
    // set. FLAG_REFRESHED is set for a hidden corona too.
    u32 uFlags = pxCorona->m_uFlags & ~(Tevra_Corona::FLAG_HIDDEN | Tevra_Corona::FLAG_NO_DISTANCE_LIMIT);
    uFlags |= Tevra_Corona::FLAG_REFRESHED;
    if (bHidden)
        uFlags |= Tevra_Corona::FLAG_HIDDEN;
    if (rxData.m_bOption)
        uFlags |= Tevra_Corona::FLAG_NO_DISTANCE_LIMIT;
    pxCorona->m_uFlags = uFlags;
}

void GLYNT_ClientEntity_DestructibleLight::OnDestroyed()
{
    ReleasePhoton();
    GLYNT_ClientEntity_StaticObject::OnDestroyed();
}

void GLYNT_ClientEntity_DestructibleLight::ReplaceFromMessage(const Tevra_Message& rxMessage)
{
    GLYNT_ClientEntity_StaticObject::ReplaceFromMessage(rxMessage);
    // Puts out a photon still held at the replacement. From then on IsReplaced keeps
    // ApplyLightState from lighting another, even if a later update reports health above 0.
    ReleasePhoton();
}
