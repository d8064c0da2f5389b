/*
 * Keeps the host's boats: their type, engine flag and saved record, with motion left to others. A
 * boat comes either from a level record, through CreateFromChunk and ReadChunkBuffer, or from a
 * scripted start point, through CreateAtStartPoint. The type then decides team, seats, reported
 * height and whether destruction freezes the boat. Clients learn the engine flag and the rest of
 * the state from the update and create messages, which the helicopter's message code fills.
 */
#include "Game/Independent/Vehicle/Boat/GLYNT_ServerEntity_Boat.h"

#include "Game/Independent/Animation/GLYNT_SkinNames.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Game/Independent/Vehicle/Helicopter/GLYNT_HelicopterMessages.h"
#include "Game/Independent/Vehicle/Helicopter/GLYNT_HelicopterRecords.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Dynamics/Tevra_Dynamic_Object.h"
#include "Independent/Entity/Tevra_EntityKindList.h"
#include "Independent/Entity/Tevra_EntityRecord.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"

#include <cmath>

namespace
{
Tevra_EntityKindList<GLYNT_ServerEntity_Boat, 3> s_xServerBoats;

// A turn about the vertical axis by an angle in radians. A heading of 0 gives the identity; a
// quarter turn gives the triples (0, 0, 1), (0, 1, 0), (-1, 0, 0).
Tevra_Matrix Boat_Yaw(f32 fHeading)
{
    const f32 c = std::cos(fHeading);
    const f32 s = std::sin(fHeading);
    return Tevra_Matrix(c, 0.0f, s, 0.0f, 1.0f, 0.0f, -s, 0.0f, c);
}
} // namespace

// Tevra_Entity_Server is a virtual base, so this constructor must initialise it itself when a boat
// is made; the vehicle's own call for it is skipped then.
GLYNT_ServerEntity_Boat::GLYNT_ServerEntity_Boat(Tevra_Guid uGuid, Tevra_Guid uSquadManager, Tevra_Guid uStartPoint)
    : Tevra_Entity_Server(uGuid, GLYNTEntityClass_Boat),
      GLYNT_ServerEntity_Vehicle(uGuid, GLYNTEntityClass_Boat, uSquadManager, uStartPoint)
{
    SetClassification(GLYNTEntityClass_Boat);
    if (!s_xServerBoats.GetList().FindObject(GetGuid(), false))
    {
        s_xServerBoats.Add(this);
        m_bListed = true;
    }
    RequestClientUpdate(true);
}

GLYNT_ServerEntity_Boat::~GLYNT_ServerEntity_Boat()
{
    if (m_bListed)
        s_xServerBoats.Remove(this);
}

GLYNT_ServerEntity_Boat* GLYNT_ServerEntity_Boat::FindEntity(Tevra_Guid uGuid)
{
    return s_xServerBoats.Find(uGuid);
}

const Tevra_HashedList<GLYNT_ServerEntity_Boat>& GLYNT_ServerEntity_Boat::GetList()
{
    return s_xServerBoats.GetList();
}

// The client boat reads its team from this table too, so both sides agree. An unknown type gives
// team 0 and does not index the table.
s32 GLYNT_ServerEntity_Boat::GetTeamForType(s32 iType)
{
    static constexpr s32 s_aiTeams[GLYNT_HelicopterTypes::NUM_TYPES] = {2, 1, 2};
    return GLYNT_HelicopterTypes::IsType(iType) ? s_aiTeams[iType] : 0;
}

f32 GLYNT_ServerEntity_Boat::GetStartHealth(s32 iType)
{
    static constexpr f32 s_afHealth[GLYNT_HelicopterTypes::NUM_TYPES] = {249.0f, 1000000.0f, 20.0f};
    return GLYNT_HelicopterTypes::IsType(iType) ? s_afHealth[iType] : 0.0f;
}

Tevra_Entity_Server* GLYNT_ServerEntity_Boat::CreateFromChunk(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord)
{
    GLYNT_ServerEntity_Boat* pxBoat = TEVRA_NEW GLYNT_ServerEntity_Boat(uGuid);
    if (!pxBoat)
        return nullptr;
    pxBoat->ReadChunkBuffer(rxRecord);
    // ReadChunkBuffer returns nothing, so a refusal is carried by the stream and has to be checked
    // here before the boat is handed out.
    if (Tevra_EntityRecord::IsRefused(rxRecord))
    {
        Tevra_EntityRecord::ReportBadRecord(GLYNTEntityClass_Boat, uGuid);
        pxBoat->Destroy();
        return nullptr;
    }
    return pxBoat;
}

GLYNT_ServerEntity_Boat* GLYNT_ServerEntity_Boat::CreateAtStartPoint(Tevra_Guid uGuid, Tevra_Guid uSquadManager,
                                                                   Tevra_Guid uStartPoint,
                                                                   const Tevra_Vector_3& xPosition, f32 fHeading,
                                                                   s32 iType, bool bFlag)
{
    if (!Tevra_InputRefusal::Verify(GLYNT_HelicopterTypes::IsType(iType), "Start point %u: unhandled boat type %d",
                                    static_cast<unsigned>(uStartPoint), static_cast<int>(iType)))
        return nullptr;
    GLYNT_ServerEntity_Boat* pxBoat = TEVRA_NEW GLYNT_ServerEntity_Boat(uGuid, uSquadManager, uStartPoint);
    if (!pxBoat)
        return nullptr;
    // The type goes in first because the overrides for team, skin and position depend on it, and
    // it would otherwise still be 0 while the vehicle's setters run.
    pxBoat->m_eBoatType = iType;
    pxBoat->SetHealth(GetStartHealth(iType));
    pxBoat->SetPosition(xPosition);
    pxBoat->SetOrientation(Boat_Yaw(fHeading));
    pxBoat->UpdateMotion();
    pxBoat->SetActorFlagBit1(bFlag);
    return pxBoat;
}

u32 GLYNT_ServerEntity_Boat::GetSkinNameHash() const
{
    return GLYNT_HelicopterTypes::IsType(m_eBoatType) ? GLYNT_SkinNames::GetBoatSkin(m_eBoatType) : 0;
}

s32 GLYNT_ServerEntity_Boat::GetMaxNumAttachedActors() const
{
    return m_eBoatType == 0 || m_eBoatType == 1 ? 6 : 0;
}

void GLYNT_ServerEntity_Boat::GetPosition(Tevra_Vector_3& rxPosition) const
{
    GLYNT_ServerEntity_Vehicle::GetPosition(rxPosition);
    // A target reports itself 0.6 below its stored position: stored at y = 10, it reads as 9.4.
    // Speedboats report the stored height.
    if (m_eBoatType == 2)
        rxPosition.y -= TARGET_RISE;
}

void GLYNT_ServerEntity_Boat::Freeze()
{
    if (Tevra_Dynamic_Object* pxBlock = GetDynamicsBlock())
        pxBlock->SetFlag(Tevra_Dynamic_Object::FLAG_EXCLUDED, true);
}

void GLYNT_ServerEntity_Boat::OnDestroyed()
{
    if (m_eBoatType == 2)
        Freeze();
    GLYNT_ServerEntity_Vehicle::OnDestroyed();
}

bool GLYNT_ServerEntity_Boat::HandleMessage(Tevra_Message* pxMessage)
{
    if (!TEVRA_VERIFY(pxMessage, "pxMessage"))
        return false;
    const u16 uId = pxMessage->GetMessageId();
    // Engine messages end here and are not passed to the vehicle. They return true even when the
    // sender is not the host, in which case the flag stays as it was.
    if (uId != GLYNT_MSG_VEHICLE_ENGINEOFF && uId != GLYNT_MSG_VEHICLE_ENGINEON)
        return GLYNT_ServerEntity_Vehicle::HandleMessage(pxMessage);
    // The level's wiring speaks to the boat; another machine does not.
    if (Tevra_Network_SenderCheck::IsHostsOwn(*pxMessage))
        m_bEngineOn = uId == GLYNT_MSG_VEHICLE_ENGINEON ? 1 : 0;
    return true;
}

// The 4 bytes are the s32 type that WriteChunkBuffer puts before the vehicle's part. Size, write
// and read must change together, or saved records no longer match.
u32 GLYNT_ServerEntity_Boat::GetChunkBufferSize() const
{
    return 4 + GLYNT_ServerEntity_Vehicle::GetChunkBufferSize();
}

void GLYNT_ServerEntity_Boat::WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const
{
    rxCursor << m_eBoatType;
    GLYNT_ServerEntity_Vehicle::WriteChunkBuffer(rxCursor);
}

void GLYNT_ServerEntity_Boat::ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor)
{
    // Read into a local that starts out invalid, so a bad record leaves m_eBoatType untouched and
    // the vehicle's part unread.
    s32 iType = -1;
    rxCursor >> iType;
    if (!Tevra_InputRefusal::Verify(!rxCursor.HasFailed() && GLYNT_HelicopterTypes::IsType(iType),
                                    "Boat %u: bad boat record", static_cast<unsigned>(GetGuid())))
    {
        Tevra_EntityRecord::Refuse(rxCursor);
        return;
    }
    m_eBoatType = iType;
    GLYNT_ServerEntity_Vehicle::ReadChunkBuffer(rxCursor);
    // OnDestroyed does not run for a target loaded already destroyed, so the freeze is repeated
    // here. It has to wait for the vehicle's part to be read, and is skipped if that was refused.
    if (!Tevra_EntityRecord::IsRefused(rxCursor) && m_eBoatType == 2 && GetHealth() <= 0.0f)
        Freeze();
}

void GLYNT_ServerEntity_Boat::FillUpdate(GLYNT_Helicopter_UpdateData& rxData) const
{
    GLYNT_HelicopterMessages::FillUpdate(*this, m_bEngineOn != 0, rxData);
}

void GLYNT_ServerEntity_Boat::SendClientUpdate()
{
    GLYNT_HelicopterMessages::SendUpdate(*this, m_bEngineOn != 0);
}

// Unlike an update, the create message also carries the type, which the client needs to choose the
// skin.
void GLYNT_ServerEntity_Boat::WriteCreateMessage(Tevra_Guid uReceiver)
{
    GLYNT_HelicopterMessages::SendCreate(*this, m_bEngineOn != 0, m_eBoatType, uReceiver);
}
