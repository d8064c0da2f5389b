/*
 * Answers wind queries on the client from the last state received for each source. Constructing a
 * source enters it in a shared list, HandleMessage decodes an update, ApplyUpdate stores it with
 * the derived radius values, and GetWindAt sums GetWind over the list. A directional source also
 * takes the shared global pointer when an update is applied, and its destructor releases it.
 */
#include "Independent/Entity/Wind/Tevra_ClientEntity_Wind.h"

#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Entity/Tevra_EntityClass.h"
#include "Independent/Entity/Tevra_EntityKindList.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"

#include <algorithm>
#include <cmath>

namespace
{
Tevra_EntityKindList<Tevra_ClientEntity_WindSource, Tevra_ClientEntity_WindSource::LIST_LOG2_BUCKETS> s_xClientWindList;
Tevra_ClientEntity_WindSource* s_pxGlobalClientWind = nullptr;

u16 Classification(Tevra_WindUpdate::eKind eKind)
{
    return eKind == Tevra_WindUpdate::POINT         ? TevraEntityClass_PointWindSource
           : eKind == Tevra_WindUpdate::DIRECTIONAL ? TevraEntityClass_DirectionalWindSource
                                                    : TevraEntityClass_DirectionalWindVolume;
}
} // namespace

Tevra_ClientEntity_WindSource::Tevra_ClientEntity_WindSource(Tevra_WindUpdate::eKind eKind)
{
    // HandleMessage picks the expected message layout by this kind, so it has to be set before the
    // first update arrives.
    m_xState.m_eKind = eKind;
    SetClassification(Classification(eKind));
    if (Tevra_InputRefusal::Verify(!s_xClientWindList.GetList().FindObject(GetGuid()), "client wind %u already exists in list",
                                   static_cast<unsigned>(GetGuid())))
    {
        s_xClientWindList.Add(this);
        m_bListed = true;
    }
}

Tevra_ClientEntity_WindSource::~Tevra_ClientEntity_WindSource()
{
    if (s_pxGlobalClientWind == this)
        s_pxGlobalClientWind = nullptr;
    // A source refused as a duplicate was never added, so it must not be taken out.
    if (m_bListed)
        s_xClientWindList.Remove(this);
}

Tevra_Vector_3 Tevra_ClientEntity_WindSource::GetWindAt(const Tevra_Vector_3& xPosition)
{
    // Listed directional sources are part of this sum, so adding GetGlobalDirectionalWind to it
    // would count one twice.
    Tevra_Vector_3 xWind;
    for (Tevra_HashedList<Tevra_ClientEntity_WindSource>::Iterator xIterator(&s_xClientWindList.GetList()); !xIterator.Done();
         xIterator.Next())
        if (!xIterator.GetCurrent()->IsDestroyPending())
            xWind += xIterator.GetCurrent()->GetWind(xPosition);
    return xWind;
}

Tevra_Vector_3 Tevra_ClientEntity_WindSource::GetGlobalDirectionalWind()
{
    return s_pxGlobalClientWind ? s_pxGlobalClientWind->GetWind(Tevra_Vector_3()) : Tevra_Vector_3();
}

bool Tevra_ClientEntity_WindSource::HandleMessage(Tevra_Message* pxMessage)
{
    if (!pxMessage)
        return false;
    if (pxMessage->GetMessageId() != TEVRA_MSG_CLIENTUPDATE)
        return Tevra_Entity_Client::HandleMessage(pxMessage);
    Tevra_WindUpdate xUpdate;
    // The payload does not carry its kind; Tevra_WindUpdate::Read uses the one already in xUpdate
    // to decide which fields follow.
    xUpdate.m_eKind = m_xState.m_eKind;
    // Returning true makes a refused update count as handled, and m_xState keeps its previous
    // values.
    if (!Tevra_ReadMessageData(*pxMessage, xUpdate))
        return Tevra_Network_SenderCheck::Refuse(*pxMessage, "wind update of the wrong size"), true;
    ApplyUpdate(xUpdate);
    return true;
}

void Tevra_ClientEntity_WindSource::ApplyUpdate(const Tevra_WindUpdate& xUpdate)
{
    m_xState = xUpdate;
    if (m_xState.m_eKind == Tevra_WindUpdate::DIRECTIONAL)
        s_pxGlobalClientWind = this;
    // The floor keeps the division below defined: a radius of 0 gives 1e-5, while a radius of 10
    // gives 100 and an inverse of 0.01.
    m_fRadiusSquared = std::max(xUpdate.m_fRadius * xUpdate.m_fRadius, MIN_RADIUS_SQUARED);
    m_fInverseRadiusSquared = 1.0f / m_fRadiusSquared;
}

Tevra_Vector_3 Tevra_ClientEntity_WindSource::GetWind(const Tevra_Vector_3& xPosition) const
{
    if (!m_xState.m_bActive)
        return Tevra_Vector_3();
    const Tevra_Vector_3 xAlong = m_xState.m_xDirection * m_xState.m_fStrength;
    switch (m_xState.m_eKind)
    {
    case Tevra_WindUpdate::DIRECTIONAL:
        return xAlong;
    case Tevra_WindUpdate::VOLUME:
    {
        const Tevra_BoundingBox& rxBox = m_xState.m_xBox;
        const bool bInside = xPosition.x >= rxBox.MinX && xPosition.x <= rxBox.MaxX && xPosition.y >= rxBox.MinY &&
                             xPosition.y <= rxBox.MaxY && xPosition.z >= rxBox.MinZ && xPosition.z <= rxBox.MaxZ;
        return bInside ? xAlong : Tevra_Vector_3();
    }
    default:
    {
        Tevra_Vector_3 xAway = xPosition - m_xState.m_xPosition;
        const f32 fDistanceSquared = xAway.DotProduct(xAway);
        if (fDistanceSquared > m_fRadiusSquared)
            return Tevra_Vector_3();
        // At the exact centre there is no direction to normalise, so xAway stays zero and so does
        // the wind.
        if (fDistanceSquared > 0.0f)
            xAway = xAway * (1.0f / std::sqrt(fDistanceSquared));
        // With radius 10, strength 4 and distance 5 the factor is (100 - 25) * 4 * 0.01 = 3. It
        // reaches 0 at the radius, so the wind has no step at the edge.
        return xAway * ((m_fRadiusSquared - fDistanceSquared) * m_xState.m_fStrength * m_fInverseRadiusSquared);
    }
    }
}
