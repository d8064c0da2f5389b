/*
 * Holds what the client halves of the zone kinds share: a list for lookup by GUID, drawing that
 * depends on the zone being active, and the test for a point inside it. ApplyZoneCreateData
 * supplies the mask and radius these rely on, and a derived class calls it when its create message
 * arrives.
 */
#include "Game/Independent/Entity/PhysicalObject/StaticObject/MPZone/GLYNT_ClientEntity_MPZone.h"

#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Entity/Tevra_EntityKindList.h"

namespace
{
Tevra_EntityKindList<GLYNT_ClientEntity_MPZone, GLYNT_MPZone::LIST_LOG2_BUCKETS> s_xClientZones;
} // namespace

GLYNT_ClientEntity_MPZone::GLYNT_ClientEntity_MPZone(u32 eZoneType)
    : GLYNT_ClientEntity_StaticObject(GLYNT_MPZone::GetClassificationForZoneType(eZoneType)), m_eZoneType(eZoneType)
{
    TEVRA_ASSERT(GLYNT_MPZone::GetClassificationForZoneType(eZoneType) != 0, "Invalid zone type");
    // Zones of different kinds share this list, besides any list the derived class keeps for
    // itself.
    s_xClientZones.Add(this);
}

GLYNT_ClientEntity_MPZone::~GLYNT_ClientEntity_MPZone()
{
    s_xClientZones.Remove(this);
}

GLYNT_ClientEntity_MPZone* GLYNT_ClientEntity_MPZone::FindEntity(Tevra_Guid uGuid)
{
    return s_xClientZones.Find(uGuid);
}

const Tevra_HashedList<GLYNT_ClientEntity_MPZone>& GLYNT_ClientEntity_MPZone::GetList()
{
    return s_xClientZones.GetList();
}

f32* GLYNT_ClientEntity_MPZone::GetMessageTimeStamp(u16 uMessageId)
{
    if (uMessageId == GLYNT_MSG_CLIENTCREATE)
        return nullptr;
    return GLYNT_ClientEntity_StaticObject::GetMessageTimeStamp(uMessageId);
}

void GLYNT_ClientEntity_MPZone::Render()
{
    if (IsActive())
        GLYNT_ClientEntity_StaticObject::Render();
}

bool GLYNT_ClientEntity_MPZone::IsPointInZone(const Tevra_Vector_3& xPoint)
{
    return GLYNT_MPZone::IsPointInZone(GetPosition(), m_fRadius, m_xBoxes, xPoint);
}

void GLYNT_ClientEntity_MPZone::ApplyZoneCreateData(const GLYNT_MPZone_CreateData& rxData, f32 fTime)
{
    ApplyCreateData(rxData.m_xStatic, fTime);
    m_uGameTypeMask = rxData.m_uGameTypeMask;
    m_fRadius = rxData.m_fRadius;
    // Has to follow the new mask, from which the active flag is worked out.
    UpdateActive();
}
