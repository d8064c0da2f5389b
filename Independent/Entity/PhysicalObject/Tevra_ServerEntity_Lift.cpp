/*
 * Moves a platform along a chain of stops on the server. Its place is a single number,
 * m_fPosition, counted in stops, so 1.25 is a quarter of the way from stop 1 to stop 2. Messages
 * set the active flag or choose a target stop; Update then lets Advance spend the frame's
 * distance, turns the result into a world point with GetPathPoint and asks the dynamics block to
 * move there. The stops and their inverse distances belong together and must be replaced together.
 */
#include "Independent/Entity/PhysicalObject/Tevra_ServerEntity_Lift.h"

#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Dynamics/Tevra_Dynamic_Object.h"
#include "Independent/Entity/PhysicalObject/Tevra_PhysicalObjectUpdate.h"
#include "Independent/Entity/Tevra_EntityClass.h"
#include "Independent/Entity/Tevra_EntityRecord.h"
#include "Independent/Entity/Tevra_NetMsg.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"

#include <cmath>

namespace
{
constexpr f32 STILL_DISTANCE = 0.0001f; // stops a frame: less than this counts as not moving
// Two bits hold 0 to 3, so whatever GetLiftState returns must stay in that range to reach the
// clients intact.
constexpr u32 STATE_BITS = 2;
} // namespace

Tevra_ServerEntity_Lift::Tevra_ServerEntity_Lift(Tevra_Guid uGuid) : Tevra_Entity_Server(uGuid, TevraEntityClass_Lift)
{
    SetClassification(TevraEntityClass_Lift);
    AllocateDynamicsBlock(TEVRA_DYNAMIC_BLOCK_MOVER);
}

void Tevra_ServerEntity_Lift::SetStops(const std::vector<Tevra_Vector_3>& xStops)
{
    m_xStops = xStops;
    // Must follow every change of the stops, because Advance indexes this list by segment.
    ComputeInverseDistances();
    // The journey starts over at the first stop. Old target and position values could lie beyond
    // the end of a shorter list.
    m_uTargetPosition = 0;
    m_fPosition = 0.0f;
    m_fLastPosition = 0.0f;
    m_uLiftFlags &= ~LIFT_FLAG_MOVING;
    if (!m_xStops.empty())
        SetPosition(m_xStops[0]);
}

void Tevra_ServerEntity_Lift::SetSoundID(u32 uIndex, u32 uSoundID)
{
    if (TEVRA_VERIFY(uIndex < NUM_SOUNDS, "invalid sound index"))
        m_auSoundIDs[uIndex] = uSoundID;
}

// A segment of zero length keeps an inverse distance of 0: the lift passes it at once rather than at an infinite
// speed.
void Tevra_ServerEntity_Lift::ComputeInverseDistances()
{
    m_xInverseDistances.clear();
    // Entry u - 1 belongs to the segment from stop u - 1 to stop u, so there is one entry fewer
    // than stops, and none for a single stop. Stops 4 units apart give 0.25.
    for (std::size_t u = 1; u < m_xStops.size(); ++u)
    {
        const Tevra_Vector_3 xSegment = m_xStops[u] - m_xStops[u - 1];
        const f32 fLength = std::sqrt(xSegment.DotProduct(xSegment));
        m_xInverseDistances.push_back(fLength > 0.0f ? 1.0f / fLength : 0.0f);
    }
}

Tevra_Vector_3 Tevra_ServerEntity_Lift::GetPathPoint(f32 fPosition) const
{
    // Without stops, size() - 1 below would wrap round; the lift simply stays where it is.
    if (m_xStops.empty())
        return GetPosition();
    const f32 fLast = static_cast<f32>(m_xStops.size() - 1);
    // The negated test also sends a NaN to the first stop, before it could be cast to an index.
    if (!(fPosition > 0.0f))
        return m_xStops[0];
    if (fPosition >= fLast)
        return m_xStops.back();
    // The whole part names the stop and the fraction blends towards the next. The test above
    // guarantees that stop uStop + 1 exists.
    const u32 uStop = static_cast<u32>(fPosition);
    return m_xStops[uStop] + (m_xStops[uStop + 1] - m_xStops[uStop]) * (fPosition - static_cast<f32>(uStop));
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_ServerEntity_Lift::Advance
//   The distance is spent segment by segment, so the platform keeps its speed in world units across the stops it
//   passes; a segment of zero length costs nothing.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_ServerEntity_Lift::Advance(f32 fDistance)
{
    // fDistance is in world units and m_fPosition in stops; the inverse segment length converts
    // between them.
    const f32 fTarget = static_cast<f32>(m_uTargetPosition);
    const bool bUp = fTarget > m_fPosition;
    // Each pass ends a segment or the distance: at most one pass a segment.
    for (std::size_t uPass = 0; uPass <= m_xInverseDistances.size() && m_fPosition != fTarget && fDistance > 0.0f;
         ++uPass)
    {
        // The segment ahead and the stop at its end (or the target, when nearer).
        const f32 fFloor = std::floor(m_fPosition);
        u32 uSegment = static_cast<u32>(fFloor);
        // Exactly on a stop and going down, the segment ahead is the one below: from position 2 it
        // is segment 1. This cannot pass below 0, since the target is at least 0 and lies under
        // the position.
        if (!bUp && fFloor == m_fPosition)
            --uSegment;
        // Standing on the last stop gives an index one past the last segment.
        if (uSegment >= m_xInverseDistances.size())
            uSegment = static_cast<u32>(m_xInverseDistances.size() - 1);
        f32 fEnd = bUp ? static_cast<f32>(uSegment + 1) : static_cast<f32>(uSegment);
        if (bUp ? fEnd > fTarget : fEnd < fTarget)
            fEnd = fTarget;
        const f32 fInverse = m_xInverseDistances[uSegment];
        const f32 fStops = std::fabs(fEnd - m_fPosition);
        // Does the distance reach the end of this segment? Take segments of 4 and 8 units and a
        // distance of 6 from position 0: 6 x 0.25 = 1.5 covers the first, which costs 4. The
        // remaining 2 x 0.125 moves the lift to 1.25.
        if (fInverse == 0.0f || fDistance * fInverse >= fStops)
        {
            // The zero test keeps a segment without length from being divided by.
            fDistance -= fInverse == 0.0f ? 0.0f : fStops / fInverse;
            // Assigned rather than added up, so the exact comparison with the target is reliable.
            m_fPosition = fEnd;
        }
        else
        {
            m_fPosition += bUp ? fDistance * fInverse : -fDistance * fInverse;
            fDistance = 0.0f;
        }
    }
    // With no segments there is nowhere to travel, so the lift counts as arrived at once.
    if (m_xInverseDistances.empty() || m_fPosition == fTarget)
    {
        m_fPosition = fTarget;
        m_uLiftFlags &= ~LIFT_FLAG_MOVING;
    }
}

void Tevra_ServerEntity_Lift::NextStop()
{
    if (!(m_uLiftFlags & LIFT_FLAG_ACTIVE) || m_xStops.empty())
        return;
    // Runs between the two ends only: with four stops the target goes 0, 3, 0, and a target of 2
    // left by a call goes to 0. Stops in between are passed without halting.
    m_uTargetPosition = m_uTargetPosition != 0 ? 0u : static_cast<u32>(m_xStops.size() - 1);
    // With a single stop the target equals the position, so the lift is not set moving.
    if (m_fPosition != static_cast<f32>(m_uTargetPosition))
        m_uLiftFlags |= LIFT_FLAG_MOVING;
}

void Tevra_ServerEntity_Lift::CallToStop(u32 uStop)
{
    // Tested before the subtraction below, which would wrap round for an empty list.
    if (!TEVRA_VERIFY(!m_xStops.empty(), "Lift call message requested invalid stop"))
        return;
    const u32 uLast = static_cast<u32>(m_xStops.size() - 1);
    // A stop beyond the end is reported and replaced by the last one rather than dropped.
    if (!TEVRA_VERIFY(uStop <= uLast, "Lift call message requested invalid stop"))
        uStop = uLast;
    // An inactive lift accepts the call too, but Update does not move it until it is activated.
    m_uTargetPosition = uStop;
    if (m_fPosition != static_cast<f32>(m_uTargetPosition))
        m_uLiftFlags |= LIFT_FLAG_MOVING;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_ServerEntity_Lift::HandleMessage
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_ServerEntity_Lift::HandleMessage(Tevra_Message* pxMessage)
{
    if (!TEVRA_VERIFY(pxMessage, "No message?"))
        return false;
    const u16 uId = pxMessage->GetMessageId();
    // This first switch only sorts: create requests are answered for any machine, unknown messages
    // go to the physical object, and the lift's own commands fall through to the host check below.
    switch (uId)
    {
    case TEVRA_MSG_REQUESTCREATE:
        // Answered to the machine that asked, whatever player it names.
        if (Tevra_Guid uClient = TEVRA_GUID_UNREGISTERED;
            Tevra_Network_SenderCheck::GetAnswerRecipient(*pxMessage, uClient))
            SendCreateMessage(uClient);
        return true;
    case TEVRA_MSG_ACTIVATE:
    case TEVRA_MSG_DEACTIVATE:
    case TEVRA_MSG_TRIGGER:
    case TEVRA_MSG_LIFT_CALL:
        break;
    default:
        return Tevra_ServerEntity_PhysicalObject::HandleMessage(pxMessage);
    }
    if (!Tevra_Network_SenderCheck::IsHostsOwn(*pxMessage))
        return true;
    switch (uId)
    {
    case TEVRA_MSG_ACTIVATE:
        m_uLiftFlags |= LIFT_FLAG_ACTIVE;
        break;
    case TEVRA_MSG_DEACTIVATE:
        // Target and moving flag are kept, so a lift stopped on its way carries on when activated
        // again.
        m_uLiftFlags &= ~LIFT_FLAG_ACTIVE;
        break;
    case TEVRA_MSG_TRIGGER:
        NextStop();
        break;
    default:
    {
        u32 uStop = 0;
        // The size is checked before the stop index is read. A bad call is refused but still
        // counts as handled, hence the comma and true.
        if (pxMessage->GetDataSize() != CALL_BYTES || !Tevra_EntityRecord::ReadMessageWord(*pxMessage, uStop))
            return Tevra_Network_SenderCheck::Refuse(*pxMessage, "lift call of the wrong size"), true;
        CallToStop(uStop);
        break;
    }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_ServerEntity_Lift::Update
//   The path position runs ahead of the block only while the block moves freely; the block is then asked to
//   follow it. A lift held still for a second turns back to the stop it came from.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_ServerEntity_Lift::Update()
{
    SetExtentsKind(-1);
    Tevra_Dynamic_Object* pxBlock = GetDynamicsBlock();
    const f32 fTimeStep = Tevra_Timers::GetGameFrameTime();
    const bool bActive = (m_uLiftFlags & LIFT_FLAG_ACTIVE) != 0;
    // While the block is marked as touched the path position stands still, which is what lets the
    // stuck timer below run.
    const bool bBlocked = pxBlock && pxBlock->HasFlag(Tevra_Dynamic_Object::FLAG_TOUCHED);

    if (bActive && (m_uLiftFlags & LIFT_FLAG_MOVING) && !bBlocked)
        Advance(m_fSpeed * fTimeStep);
    // After Advance, so a shuttle that has just arrived gets its next target in the same frame.
    // NextStop ignores the request when the lift is inactive.
    if ((m_uLiftFlags & LIFT_FLAG_SHUTTLE) && !(m_uLiftFlags & LIFT_FLAG_MOVING))
        NextStop();
    // The move is the whole gap between the path point and the object's present place, so a block
    // that lagged behind catches up instead of drifting off the path.
    if (pxBlock && !m_xStops.empty())
        SetMoveVector(GetPathPoint(m_fPosition) - GetPosition());

    // Only an active lift can be held up: a deactivated one waits where it is.
    if ((m_uLiftFlags & LIFT_FLAG_MOVING) && bActive && !m_xStops.empty() && std::fabs(m_fPosition - m_fLastPosition) < STILL_DISTANCE)
    {
        // The early return below leaves m_fLastPosition alone while time adds up. Slow creeping is
        // therefore measured from where the count began, and once it reaches STILL_DISTANCE the
        // timer is reset.
        m_fStuckTime += fTimeStep;
        if (m_fStuckTime < STUCK_SECONDS)
        {
            Tevra_ServerEntity_PhysicalObject::Update();
            return;
        }
        const u32 uLast = static_cast<u32>(m_xStops.size() - 1);
        u32 uBack = m_uTargetPosition;
        // Picks the stop beside the target on the side the lift is coming from: held at 0.4 on the
        // way up to 1 it is sent to 0, and held at 1.6 on the way down to 1 it is sent to 2. Both
        // branches stay within the stops.
        if (m_fPosition > static_cast<f32>(m_uTargetPosition))
            uBack = m_uTargetPosition < uLast ? m_uTargetPosition + 1 : uLast;
        else
            uBack = m_uTargetPosition > 0 ? m_uTargetPosition - 1 : 0u;
        // The lift sends the call to itself, so the new target passes through HandleMessage like
        // any other call, with the same data size.
        if (Tevra_Message* pxCall = Tevra_Network::CreateMessage(TEVRA_MSG_LIFT_CALL, CALL_BYTES, GetClassification()))
        {
            Tevra_RecordWriter xWriter(static_cast<u8*>(pxCall->GetData()), CALL_BYTES);
            xWriter.WriteU32(uBack);
            pxCall->SetTo(GetGuid());
            pxCall->SetFrom(GetGuid());
            Tevra_Network::SendToServer(pxCall, true, true);
        }
        // Backs the block away in this frame, without relying on the call having been handled yet.
        SetMoveVector(GetMoveVector() * -1.0f);
    }
    // Reached after progress, at rest or after turning back. Clearing the timer means a lift that
    // is still held waits the full time again before sending another call.
    m_fLastPosition = m_fPosition;
    m_fStuckTime = 0.0f;
    Tevra_ServerEntity_PhysicalObject::Update();
}

// ---------------------------------------------------------------------------------------------------------------
// Client updates
// ---------------------------------------------------------------------------------------------------------------
void Tevra_ServerEntity_Lift::FillUpdate(u8* pData) const
{
    Tevra_PhysicalObjectUpdate xRecord;
    FillCreateData(xRecord);
    Tevra_RecordWriter xWriter(pData, UPDATE_BYTES);
    xRecord.Write(xWriter);
    // The state goes directly after the physical object's 56 bytes, where RegisterUpdateMessage
    // declares it.
    xWriter.WriteU32(GetLiftState());
}

void Tevra_ServerEntity_Lift::SendClientUpdate()
{
    Tevra_Message* pxMessage = Tevra_Network::CreateMessage(TEVRA_MSG_CLIENTUPDATE, UPDATE_BYTES, GetClassification());
    if (!pxMessage)
        return;
    FillUpdate(static_cast<u8*>(pxMessage->GetData()));
    SendToClientEntities(pxMessage);
}

void Tevra_ServerEntity_Lift::FillCreateRecord(u8* pData) const
{
    FillUpdate(pData);
    // The writer is limited to the bytes left after the update, so the sound IDs cannot run past
    // the create record.
    Tevra_RecordWriter xWriter(pData + UPDATE_BYTES, CREATE_BYTES - UPDATE_BYTES);
    for (u32 uSound : m_auSoundIDs)
        xWriter.WriteU32(uSound);
}

void Tevra_ServerEntity_Lift::SendCreateMessage(Tevra_Guid uClient)
{
    Tevra_Message* pxMessage = Tevra_Network::CreateMessage(TEVRA_MSG_LIFT_CREATE, CREATE_BYTES, GetClassification());
    if (!TEVRA_VERIFY(pxMessage, "Couldn't create CreationMessage"))
        return;
    FillCreateRecord(static_cast<u8*>(pxMessage->GetData()));
    SendToClientEntities(pxMessage, uClient);
}

bool Tevra_ServerEntity_Lift::RegisterUpdateMessage()
{
    const Tevra_NetMsg* pxExisting = Tevra_NetMsg::FindNetMsgObject(TEVRA_MSG_CLIENTUPDATE, TevraEntityClass_Lift);
    // A layout found under another classification is not the lift's own and does not stop the
    // registration.
    if (!TEVRA_VERIFY(!pxExisting || pxExisting->GetClassification() != TevraEntityClass_Lift, "already exists"))
        return false;
    Tevra_NetMsg* pxLayout = TEVRA_NEW Tevra_NetMsg();
    pxLayout->BeginRegistration(TEVRA_MSG_CLIENTUPDATE, TevraEntityClass_Lift, Tevra_PhysicalObjectUpdate::NUM_FIELDS + 1,
                                UPDATE_BYTES);
    RegisterUpdateFields(*pxLayout);
    // One field beyond the physical object's ten, which is why the registration asks for
    // NUM_FIELDS + 1.
    pxLayout->RegisterBitsField(Tevra_FieldType_uint_bits, Tevra_PhysicalObjectUpdate::SIZE, 32, STATE_BITS, 1,
                                Tevra_Threshold_AnyChange);
    pxLayout->EndRegistration();
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// The record
// ---------------------------------------------------------------------------------------------------------------
u32 Tevra_ServerEntity_Lift::GetChunkBufferSize() const
{
    // 44 bytes for the fields and sound IDs ahead of the stops, then three floats a stop: two
    // stops make 68. It has to agree with WriteChunkBuffer.
    return 44 + 12 * static_cast<u32>(m_xStops.size());
}

void Tevra_ServerEntity_Lift::WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const
{
    // The stop count is written near the front although the stops come last; ReadChunkBuffer
    // relies on this order.
    rxCursor << CURRENT_VERSION << static_cast<s32>(m_xStops.size()) << m_fSpeed << m_uLiftFlags << m_uTargetPosition
             << m_fPosition << m_fLastPosition << m_fStuckTime;
    for (u32 uSound : m_auSoundIDs)
        rxCursor << uSound;
    for (const Tevra_Vector_3& xStop : m_xStops)
        rxCursor << xStop;
}

void Tevra_ServerEntity_Lift::ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor)
{
    s32 iVersion = 0;
    rxCursor >> iVersion;
    if (rxCursor.HasFailed())
        return;
    if (!Tevra_InputRefusal::Verify(iVersion >= OLDEST_VERSION && iVersion <= CURRENT_VERSION,
                                    "Unhandled lift chunk version %d", static_cast<int>(iVersion)))
    {
        Tevra_EntityRecord::Refuse(rxCursor);
        return;
    }
    // Read into locals, and copied to the members only when the whole record has passed.
    s32 iStops = 0;
    f32 fSpeed = 0.0f, fPosition = 0.0f, fLastPosition = 0.0f, fStuckTime = 0.0f;
    u32 uFlags = 0, uTarget = 0;
    u32 auSounds[NUM_SOUNDS] = {};
    rxCursor >> iStops >> fSpeed >> uFlags >> uTarget >> fPosition;
    // Older records hold neither value. The last position then equals the current one and the
    // stuck time stays 0, so the timer starts afresh.
    if (iVersion >= 2)
        rxCursor >> fLastPosition >> fStuckTime;
    else
        fLastPosition = fPosition;
    for (u32& ruSound : auSounds)
        rxCursor >> ruSound;
    // Guards the allocation below against a negative or oversized count; each stop takes 12 bytes.
    if (!Tevra_EntityRecord::CheckCount(rxCursor, iStops, 12, "lift stop"))
        return;
    std::vector<Tevra_Vector_3> xStops(static_cast<u32>(iStops));
    for (Tevra_Vector_3& rxStop : xStops)
        rxCursor >> rxStop;
    if (Tevra_EntityRecord::IsRefused(rxCursor))
        return;
    // The target and the position index the stops: outside them the record cannot be taken.
    const f32 fLast = static_cast<f32>(xStops.empty() ? 0u : xStops.size() - 1);
    // A NaN fails these comparisons and is refused as well. Advance casts the position to a
    // segment index, so it must lie within the stops.
    const bool bOnPath = fPosition >= 0.0f && fPosition <= fLast && fLastPosition >= 0.0f && fLastPosition <= fLast;
    // With three stops, positions run from 0 to 2 and the target may be at most 2; with none, all
    // of them must be 0. Speed and stuck time have no such range, so they are only required to be
    // finite.
    if (!bOnPath || (!xStops.empty() && uTarget > static_cast<u32>(xStops.size() - 1)) ||
        (xStops.empty() && uTarget != 0) || !std::isfinite(fSpeed) || !std::isfinite(fStuckTime))
    {
        Tevra_InputRefusal::Report("lift record does not hold together: target or position off the path");
        Tevra_EntityRecord::Refuse(rxCursor);
        return;
    }
    m_xStops = std::move(xStops);
    // The inverse distances are not in the record and have to be rebuilt from the new stops.
    ComputeInverseDistances();
    m_fSpeed = fSpeed;
    m_uLiftFlags = uFlags;
    m_uTargetPosition = uTarget;
    m_fPosition = fPosition;
    m_fLastPosition = fLastPosition;
    m_fStuckTime = fStuckTime;
    std::copy(std::begin(auSounds), std::end(auSounds), m_auSoundIDs);
}
