/*
 * Keeps the client's destructible lights in a list by GUID and turns the host's light data into a
 * photon and a corona. An update message is read and checked in HandleMessage, then ApplyLightData
 * applies the object's state before the photon and the corona. Derived lights change the same two
 * through SetColour, SetPhotonLit and SetCoronaHidden between updates. The photon is borrowed from
 * the dynamic photons and has to be given back through ReleasePhoton.
 */
#include "Independent/Entity/Light/Tevra_ClientEntity_DestructibleLight.h"

#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Entity/Light/Tevra_LightRecords.h"
#include "Independent/Entity/Tevra_EntityClass.h"
#include "Independent/Entity/Tevra_EntityKindList.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Light/Tevra_Photon.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"

#include <algorithm>

namespace
{
Tevra_EntityKindList<Tevra_ClientEntity_DestructibleLight, Tevra_ClientEntity_DestructibleLight::LIST_LOG2_BUCKETS>
    s_xClientLights;
} // namespace

Tevra_ClientEntity_DestructibleLight::Tevra_ClientEntity_DestructibleLight()
{
    SetClassification(TevraEntityClass_DestructibleLight);
    // A second light with a GUID already in the list is reported and left out, and m_bListed
    // records this. It is still registered for updates below.
    if (Tevra_InputRefusal::Verify(!s_xClientLights.GetList().FindObject(GetGuid()),
                                   "client light %u already exists in list", static_cast<unsigned>(GetGuid())))
    {
        s_xClientLights.Add(this);
        m_bListed = true;
    }
    Tevra_Entity_System::AddClientUpdateable(this);
}

Tevra_ClientEntity_DestructibleLight::~Tevra_ClientEntity_DestructibleLight()
{
    ReleasePhoton();
    ReleaseCorona();
    // A light that was never added must not be removed: the entry under its GUID belongs to
    // another light.
    if (m_bListed)
        s_xClientLights.Remove(this);
}

const Tevra_HashedList<Tevra_ClientEntity_DestructibleLight>& Tevra_ClientEntity_DestructibleLight::GetList()
{
    return s_xClientLights.GetList();
}

Tevra_ClientEntity_DestructibleLight* Tevra_ClientEntity_DestructibleLight::FindEntity(Tevra_Guid uGuid)
{
    return s_xClientLights.Find(uGuid);
}

bool Tevra_ClientEntity_DestructibleLight::HandleMessage(Tevra_Message* pxMessage)
{
    if (!pxMessage)
        return false;
    if (pxMessage->GetMessageId() != TEVRA_MSG_CLIENTUPDATE)
        return Tevra_ClientEntity_StaticObject::HandleMessage(pxMessage);
    Tevra_LightData xData;
    // A refused message still returns true through the comma operator, so it counts as handled.
    // Nothing of it is applied.
    if (!Tevra_ReadMessageData(*pxMessage, xData))
        return Tevra_Network_SenderCheck::Refuse(*pxMessage, "light update of the wrong size"), true;
    ApplyLightData(xData, pxMessage->GetSentTime());
    return true;
}

void Tevra_ClientEntity_DestructibleLight::ApplyLightData(const Tevra_LightData& xData, f32 fTime)
{
    // The object's state goes first because it may change the health tested next. At health 0 the
    // photon must not be set, or ApplyPhoton would make a new one after Update had released the
    // old.
    ApplyClientUpdate(xData.m_xObject, fTime, true);
    if (GetHealth() <= 0.0f)
        return;
    ApplyPhoton(xData.m_xLight, xData.m_xObject.m_xPosition);
    ApplyCorona(xData.m_xLight, xData.m_xObject.m_xPosition);
}

void Tevra_ClientEntity_DestructibleLight::ApplyPhoton(const Tevra_LightParameters& xLight, const Tevra_Vector_3& xPosition)
{
    // If no photon was free, the pointer stays null and the next update tries again.
    if (!m_pxPhoton)
        m_pxPhoton = Tevra_Photon::CreateDynamicPhoton();
    if (!m_pxPhoton)
        return;
    const f32 fScale = xLight.PhotonScale();
    m_pxPhoton->m_xPos = xPosition;
    m_pxPhoton->m_fRange = xLight.m_fRange;
    m_pxPhoton->m_fRed = xLight.m_fRed * fScale;
    m_pxPhoton->m_fGreen = xLight.m_fGreen * fScale;
    m_pxPhoton->m_fBlue = xLight.m_fBlue * fScale;
    m_pxPhoton->m_xClipBox = xLight.m_xLightBox;
    const bool bBox = (xLight.m_uLightFlags & Tevra_LightParameters::LIGHT_FLAG_BOX) != 0;
    const bool bOption = (xLight.m_uLightFlags & Tevra_LightParameters::LIGHT_FLAG_PHOTON_OPTION) != 0;
    // Only the two flags the light data controls are replaced. The others, FLAG_ACTIVE among them,
    // survive, so an update does not light a photon that SetPhotonLit has darkened.
    m_pxPhoton->m_uFlags = (m_pxPhoton->m_uFlags & ~(Tevra_Photon::FLAG_CLIP_BOX | Tevra_Photon::FLAG_SKIP_WITHOUT_STATIC)) |
                           (bBox ? Tevra_Photon::FLAG_CLIP_BOX : 0u) | (bOption ? Tevra_Photon::FLAG_SKIP_WITHOUT_STATIC : 0u);
}

void Tevra_ClientEntity_DestructibleLight::ApplyCorona(const Tevra_LightParameters& xLight, const Tevra_Vector_3& xPosition)
{
    if (!(xLight.m_uLightFlags & Tevra_LightParameters::LIGHT_FLAG_CORONA))
    {
        // Only the active flag is cleared. The remaining corona data stays until the next update
        // that shows a corona overwrites it.
        ReleaseCorona();
        return;
    }
    // Red 51 at brightness 2.5 gives 51 x 2.5 / 255 = 0.5. Larger results are cut to 1 below. The
    // hidden flag is not touched, so a corona hidden by a dark phase stays hidden.
    const f32 fScale = xLight.m_fBrightness / 255.0f;
    m_xCorona.m_bActive = true;
    m_xCorona.m_bOption = (xLight.m_uLightFlags & Tevra_LightParameters::LIGHT_FLAG_CORONA_OPTION) != 0;
    m_xCorona.m_xPosition = xPosition;
    m_xCorona.m_fSize = xLight.m_fCoronaSize;
    m_xCorona.m_uTexture = xLight.m_uCoronaTexture;
    m_xCorona.m_xColour = Tevra_Vector_3(std::min(1.0f, xLight.m_fRed * fScale), std::min(1.0f, xLight.m_fGreen * fScale),
                                         std::min(1.0f, xLight.m_fBlue * fScale));
}

void Tevra_ClientEntity_DestructibleLight::SetColour(f32 fRed, f32 fGreen, f32 fBlue)
{
    if (m_pxPhoton)
    {
        m_pxPhoton->m_fRed = fRed;
        m_pxPhoton->m_fGreen = fGreen;
        m_pxPhoton->m_fBlue = fBlue;
    }
    // The photon's scale is half the corona's, hence the doubling: 0.3 becomes 0.6 and 0.7 is cut
    // to 1. The corona's colour is stored even when there is no photon.
    m_xCorona.m_xColour =
        Tevra_Vector_3(std::min(1.0f, 2.0f * fRed), std::min(1.0f, 2.0f * fGreen), std::min(1.0f, 2.0f * fBlue));
}

void Tevra_ClientEntity_DestructibleLight::SetPhotonLit(bool bLit)
{
    // Without a photon the request is lost, as the lit state lives only in the photon's flags.
    if (!m_pxPhoton)
        return;
    if (bLit)
        m_pxPhoton->m_uFlags |= Tevra_Photon::FLAG_ACTIVE;
    else
        m_pxPhoton->m_uFlags &= ~Tevra_Photon::FLAG_ACTIVE;
}

void Tevra_ClientEntity_DestructibleLight::ReleasePhoton()
{
    if (m_pxPhoton)
        Tevra_Photon::ReleaseDynamicPhoton(m_pxPhoton);
    // Clearing the pointer makes repeated calls harmless, which matters as Update calls this every
    // frame at health 0 and the destructor calls it again.
    m_pxPhoton = nullptr;
}

void Tevra_ClientEntity_DestructibleLight::Update()
{
    if (GetHealth() > 0.0f)
        return;
    ReleasePhoton();
    ReleaseCorona();
}

void Tevra_ClientEntity_DestructibleLight::SetPosAndOri(const Tevra_Vector_3& xPosition, const Tevra_Matrix& xOrientation)
{
    Tevra_ClientEntity_StaticObject::SetPosAndOri(xPosition, xOrientation);
    // The photon and corona hold their own copies of the position, so they would stay behind if
    // only the object moved.
    if (m_pxPhoton)
        m_pxPhoton->m_xPos = xPosition;
    m_xCorona.m_xPosition = xPosition;
}
