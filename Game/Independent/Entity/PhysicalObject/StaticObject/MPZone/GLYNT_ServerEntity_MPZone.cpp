/*
 * Gives the kinds of multiplayer zone their common server side: a list to find them in, a test for
 * points inside, and a record to save and load. The game type mask decides whether a zone is
 * active, so UpdateActive has to run after each change of the mask. A derived kind such as the
 * spawn zone writes its own fields first and then calls WriteZoneRecord, and reads them back in
 * the same order. Trigger messages are reported and dropped, while other messages go on to the
 * static object.
 */
#include "Game/Independent/Entity/PhysicalObject/StaticObject/MPZone/GLYNT_ServerEntity_MPZone.h"

#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Dynamics/Tevra_Dynamic_Object.h"
#include "Independent/Entity/Tevra_EntityKindList.h"
#include "Independent/Entity/Tevra_EntityRecord.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"

namespace
{
Tevra_EntityKindList<GLYNT_ServerEntity_MPZone, GLYNT_MPZone::LIST_LOG2_BUCKETS> s_xServerZones;
} // namespace

// The first two initialisers recur in the spawn zone's constructor because C++ has the most
// derived class build virtual bases; for a derived zone the ones here are skipped.
GLYNT_ServerEntity_MPZone::GLYNT_ServerEntity_MPZone(Tevra_Guid uGuid, u32 eZoneType)
    : Tevra_Entity_Server(uGuid, GLYNT_MPZone::GetClassificationForZoneType(eZoneType)),
      Tevra_ServerEntity_StaticObject(true, uGuid),
      GLYNT_ServerEntity_StaticObject(uGuid, GLYNT_MPZone::GetClassificationForZoneType(eZoneType)),
      m_eZoneType(eZoneType)
{
    TEVRA_ASSERT(GLYNT_MPZone::GetClassificationForZoneType(eZoneType) != 0, "Invalid zone type");
    // The engine's static object names itself a plain static object; a zone is its kind.
    SetClassification(GLYNT_MPZone::GetClassificationForZoneType(eZoneType));
    UpdateActive();
    s_xServerZones.Add(this);
}

GLYNT_ServerEntity_MPZone::~GLYNT_ServerEntity_MPZone()
{
    // Takes the pointer out before the object is gone, so that later walks over the list do not
    // meet a dead zone.
    s_xServerZones.Remove(this);
}

GLYNT_ServerEntity_MPZone* GLYNT_ServerEntity_MPZone::FindEntity(Tevra_Guid uGuid)
{
    return s_xServerZones.Find(uGuid);
}

const Tevra_HashedList<GLYNT_ServerEntity_MPZone>& GLYNT_ServerEntity_MPZone::GetList()
{
    return s_xServerZones.GetList();
}

void GLYNT_ServerEntity_MPZone::UpdateActive()
{
    // Worked out afresh rather than once, since both the mask and the running game type can change
    // during the zone's life.
    m_bActive = GLYNT_MPZone::IsActiveForMask(m_uGameTypeMask);
    // No zone ever collides: it marks a place, it is not in the way.
    if (Tevra_Dynamic_Object* pxBlock = GetDynamicsBlock())
        pxBlock->SetFlag(Tevra_Dynamic_Object::FLAG_EXCLUDED, true);
}

bool GLYNT_ServerEntity_MPZone::IsPointInZone(const Tevra_Vector_3& xPoint) const
{
    // The zone's position, radius and boxes all go into the test, so moving the zone or loading a
    // record changes the answer at once.
    return GLYNT_MPZone::IsPointInZone(GetPosition(), m_fRadius, m_xBoxes, xPoint);
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ServerEntity_MPZone::HandleMessage
//   A zone has nothing to do on a trigger: a level that wires one to it is told so, once in a while.
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_ServerEntity_MPZone::HandleMessage(Tevra_Message* pxMessage)
{
    // False tells the caller that a null message was not handled.
    if (!TEVRA_VERIFY(pxMessage, "pxMessage"))
        return false;
    const u16 uId = pxMessage->GetMessageId();
    if (uId != TEVRA_MSG_TRIGGER && uId != TEVRA_MSG_UNTRIGGER)
        return GLYNT_ServerEntity_StaticObject::HandleMessage(pxMessage);
    // The comma runs Refuse and then returns true whatever it gives back, so a refused trigger
    // counts as handled and does not reach the static object.
    if (!Tevra_Network_SenderCheck::IsTrustedSource(*pxMessage))
        return Tevra_Network_SenderCheck::Refuse(*pxMessage, "a multiplayer zone takes no trigger"), true;
    Tevra_InputRefusal::Report("Multiplayer zone %u: %s (a zone takes no trigger)", static_cast<unsigned>(GetGuid()),
                               uId == TEVRA_MSG_TRIGGER ? "Triggered." : "Un-Triggered.");
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// The record
// ---------------------------------------------------------------------------------------------------------------
u32 GLYNT_ServerEntity_MPZone::GetZoneRecordSize() const
{
    // Has to match what WriteZoneRecord puts out. With two boxes it is the head, twice the size of
    // a box, and the static part.
    return GLYNT_MPZone_ChunkData::HEAD_BYTES + GLYNT_MPZoneBox::SIZE * static_cast<u32>(m_xBoxes.size()) +
           GetStaticRecordSize();
}

void GLYNT_ServerEntity_MPZone::WriteZoneRecord(Tevra_Chunk_Stream& rxCursor) const
{
    GLYNT_MPZone_ChunkData xData;
    xData.m_eZoneType = m_eZoneType;
    xData.m_uGameTypeMask = m_uGameTypeMask;
    xData.m_fRadius = m_fRadius;
    xData.m_xBoxes = m_xBoxes;
    // The zone's data comes before the static object's; ReadZoneRecord depends on this order.
    xData.Write(rxCursor);
    WriteStaticRecord(rxCursor);
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ServerEntity_MPZone::ReadZoneRecord
//   A record of another kind's type would make this object answer to rules it does not run: refused.
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_ServerEntity_MPZone::ReadZoneRecord(Tevra_Chunk_Stream& rxCursor)
{
    // Cleared before anything can fail, so a refused record leaves the zone without boxes, while
    // its mask and radius keep their old values.
    m_xBoxes.clear();
    GLYNT_MPZone_ChunkData xData;
    if (!xData.Read(rxCursor))
        return false;
    if (!Tevra_InputRefusal::Verify(xData.m_eZoneType == m_eZoneType, "Zone types do not match. (%u, %u)",
                                    static_cast<unsigned>(xData.m_eZoneType), static_cast<unsigned>(m_eZoneType)))
    {
        Tevra_EntityRecord::Refuse(rxCursor);
        return false;
    }
    // Read before the fields below are set, so that a failure here does not leave them half
    // changed.
    if (!ReadStaticRecord(rxCursor))
        return false;
    m_uGameTypeMask = xData.m_uGameTypeMask;
    m_fRadius = xData.m_fRadius;
    m_xBoxes = std::move(xData.m_xBoxes);
    // The mask has just changed, so the active state has to be worked out again.
    UpdateActive();
    return true;
}

u32 GLYNT_ServerEntity_MPZone::GetChunkBufferSize() const
{
    // Enough for a kind without fields of its own. One that adds some overrides this together with
    // the write and the read, as the spawn zone does with its 24 extra bytes.
    return GetZoneRecordSize();
}

void GLYNT_ServerEntity_MPZone::WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const
{
    WriteZoneRecord(rxCursor);
}

void GLYNT_ServerEntity_MPZone::ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor)
{
    // The result can be dropped here, because a mismatch of types is also marked on the cursor by
    // Refuse.
    ReadZoneRecord(rxCursor);
}

void GLYNT_ServerEntity_MPZone::FillZoneCreateData(GLYNT_MPZone_CreateData& rxData) const
{
    // The boxes are not copied, so the create message describes the zone by its static part, mask
    // and radius.
    FillCreateData(rxData.m_xStatic);
    rxData.m_uGameTypeMask = m_uGameTypeMask;
    rxData.m_fRadius = m_fRadius;
}
