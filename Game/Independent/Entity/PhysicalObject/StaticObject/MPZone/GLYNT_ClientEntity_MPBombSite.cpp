/*
 * Shows a bomb site on a client: a marker and a coloured light, both present only while the zone
 * is active and the site's target entity can be found. The create message brings the zone's data
 * and the target's guid, and the target is looked up afresh at each use, so no pointer to it is
 * kept. Render drives the frame: the active state first, then the light, then the zone's drawing.
 * The site owns its dynamic photon and gives it back when it stops being active or is destroyed.
 */
#include "Game/Independent/Entity/PhysicalObject/StaticObject/MPZone/GLYNT_MPBombSite.h"

#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_Entity_System.h"
#include "Game/Independent/Entity/PhysicalObject/GLYNT_ClientEntity_PhysicalObject.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/MPZone/GLYNT_MPZoneClientCreate.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Game/Independent/Rules/GLYNT_Teams.h"
#include "Independent/Core/Tevra_HashName.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Entity/Tevra_EntityKindList.h"
#include "Independent/Light/Tevra_Photon.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"

namespace
{
// Holds the listed sites of this client; the constructor adds to it and the destructor takes away.
Tevra_EntityKindList<GLYNT_ClientEntity_MPBombSite, GLYNT_MPZone::LIST_LOG2_BUCKETS> s_xClientBombSites;
} // namespace

GLYNT_ClientEntity_MPBombSite::GLYNT_ClientEntity_MPBombSite() : GLYNT_ClientEntity_MPZone(GLYNT_MPZONE_TYPE_BOMBSITE)
{
    // A second site with a guid already listed stays out of the list. Its m_bListed stays false,
    // so its destructor does not touch the first one's entry.
    if (TEVRA_VERIFY(!s_xClientBombSites.GetList().FindObject(GetGuid()), "object already exists in list"))
    {
        s_xClientBombSites.Add(this);
        m_bListed = true;
    }
}

GLYNT_ClientEntity_MPBombSite::~GLYNT_ClientEntity_MPBombSite()
{
    // The photon comes from the light system, not from this object, so it would outlive the site
    // if it were not handed back here.
    ReleaseLight();
    if (m_bListed)
        s_xClientBombSites.Remove(this);
}

Tevra_Entity_Client* GLYNT_ClientEntity_MPBombSite::CreateFromMessage(Tevra_Message* pxMessage)
{
    // The class a bomb site is created under is GLYNTEntityClass_MPSabotageZone.
    return GLYNT_MPZone::CreateClientHalf<GLYNT_ClientEntity_MPBombSite>(pxMessage, GLYNTEntityClass_MPSabotageZone,
                                                                         "not a bomb site's create message");
}

const Tevra_HashedList<GLYNT_ClientEntity_MPBombSite>& GLYNT_ClientEntity_MPBombSite::GetList()
{
    return s_xClientBombSites.GetList();
}

bool GLYNT_ClientEntity_MPBombSite::HandleMessage(Tevra_Message* pxMessage)
{
    // A null message goes to the base before the id is read from it.
    if (!pxMessage)
        return GLYNT_ClientEntity_MPZone::HandleMessage(pxMessage);
    const u16 uId = pxMessage->GetMessageId();
    if (uId != GLYNT_MSG_CLIENTCREATE && uId != TEVRA_MSG_CLIENTUPDATE)
        return GLYNT_ClientEntity_MPZone::HandleMessage(pxMessage);
    // Each message id is checked against its own time stamp, before the data is looked at; a
    // message that fails changes nothing here.
    if (!GLYNT_Entity_System::CheckMessageTimeStamp(*pxMessage, GetMessageTimeStamp(uId)))
        return false;
    // A bomb site's update carries no data. One that does is reported, yet still counts as
    // handled.
    if (uId == TEVRA_MSG_CLIENTUPDATE)
    {
        if (pxMessage->GetDataSize() != 0)
            Tevra_Network_SenderCheck::Refuse(*pxMessage, "bomb site update with data");
        return true;
    }
    GLYNT_MPBombSite_CreateData xData;
    // The record is read into a local, so data of the wrong size is reported without altering the
    // site. The comma makes the result true: the message was handled.
    if (!Tevra_ReadMessageData(*pxMessage, xData))
        return Tevra_Network_SenderCheck::Refuse(*pxMessage, "bomb site create data not 88 bytes"), true;
    ApplyZoneCreateData(xData.m_xZone, pxMessage->GetSentTime());
    m_uTargetGuid = xData.m_uTargetGuid;
    return true;
}

bool GLYNT_ClientEntity_MPBombSite::IsActive() const
{
    // Because the target is looked up on each call, a site whose target has gone stops being
    // active at once, even while its zone stays active.
    return GLYNT_ClientEntity_MPZone::IsActive() && GLYNT_ClientEntity_PhysicalObject::FindEntity(m_uTargetGuid) != nullptr;
}

Tevra_Vector_3 GLYNT_ClientEntity_MPBombSite::GetMarkerPosition()
{
    // Falls back to the site's own position when the target cannot be found. Y grows downwards, so
    // taking the rise from y lifts the point.
    GLYNT_ClientEntity_PhysicalObject* pxTarget = GLYNT_ClientEntity_PhysicalObject::FindEntity(m_uTargetGuid);
    const Tevra_Vector_3 xAt = pxTarget ? pxTarget->GetPosition() : GetPosition();
    return Tevra_Vector_3(xAt.x, xAt.y - GLYNT_MPBombSite::MARKER_RISE, xAt.z);
}

void GLYNT_ClientEntity_MPBombSite::ReleaseLight()
{
    if (m_pxLight)
        Tevra_Photon::ReleaseDynamicPhoton(m_pxLight);
    // Cleared so that a second release does nothing and UpdateLight knows to take a new photon.
    m_pxLight = nullptr;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ClientEntity_MPBombSite::UpdateLight
//   The light lives while the site is shown, in the owner's colour of the moment it was taken (black for a site of
//   no team), over the target.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ClientEntity_MPBombSite::UpdateLight()
{
    if (!IsActive())
    {
        ReleaseLight();
        return;
    }
    if (!m_pxLight)
    {
        // If no photon is to be had, m_pxLight stays null and the next frame tries again.
        m_pxLight = Tevra_Photon::CreateDynamicPhoton();
        if (!m_pxLight)
            return;
        // Read only when a photon is taken: beta gives (1, 0, 0), alpha (0, 0, 1), another owner
        // (0, 0, 0). A change of owner shows once the light has been released and taken again.
        const s32 iOwner = GetOwningTeam();
        m_pxLight->m_uFlags |= LIGHT_FLAGS;
        m_pxLight->m_fRed = iOwner == GLYNT_TEAM_MP_BETA ? 1.0f : 0.0f;
        m_pxLight->m_fGreen = 0.0f;
        m_pxLight->m_fBlue = iOwner == GLYNT_TEAM_MP_ALPHA ? 1.0f : 0.0f;
        m_pxLight->m_fRange = LIGHT_RANGE;
    }
    // Set on each call, not just when the photon is taken, so the light follows a moving target.
    m_pxLight->m_xPos = GetMarkerPosition();
}

void GLYNT_ClientEntity_MPBombSite::Render()
{
    // Comes before UpdateLight, which decides by IsActive whether to keep or release the photon.
    UpdateActive();
    UpdateLight();
    GLYNT_ClientEntity_MPZone::Render();
}

s32 GLYNT_ClientEntity_MPBombSite::GetMarker(Tevra_Guid /*uViewer*/, Tevra_Vector_3& rxPosition, u32& ruColour,
                                             u32& ruSecondColour, f32& rfScale, bool& rbRevive, f32& rfDamage)
{
    // 0 means no marker, and the output arguments are then left as the caller had them.
    if (!IsActive())
        return 0;
    const Tevra_Vector_3& xPosition = GetPosition();
    rxPosition = Tevra_Vector_3(xPosition.x, xPosition.y - GLYNT_MPBombSite::MARKER_RISE, xPosition.z);
    rfScale = MARKER_SCALE;
    // Both colours are the same, so the marker shows the owner's colour throughout.
    ruColour = ruSecondColour = GLYNT_GetTeamColour(GetOwningTeam(), 1.0f);
    rfDamage = 1.0f;
    rbRevive = true;
    return static_cast<s32>(Tevra_HashName(MARKER));
}
