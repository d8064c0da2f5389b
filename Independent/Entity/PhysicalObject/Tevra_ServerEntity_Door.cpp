/*
 * Runs a sliding door on the server. Messages only change the bits in m_uDoorFlags and send
 * events; Update then reads those bits each frame and moves the object between its two positions.
 * The state reported to clients is worked out from the same flags when a record is filled, and the
 * pathfinder notice is told when passage may have changed. The chunk functions save and restore
 * the positions, time, flags, sounds, group and connections, in one fixed order that both sides
 * must share.
 */
#include "Independent/Entity/PhysicalObject/Tevra_ServerEntity_Door.h"

#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_BoundingBox.h"
#include "Independent/Core/Tevra_Collision_Object.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Dynamics/Tevra_Dynamic_Object.h"
#include "Independent/Entity/PhysicalObject/Tevra_PhysicalObjectUpdate.h"
#include "Independent/Entity/PhysicalObject/Tevra_ServerEntity_Actor.h"
#include "Independent/Entity/Tevra_EntityClass.h"
#include "Independent/Entity/Tevra_EntityRecord.h"
#include "Independent/Entity/Tevra_NetMsg.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"

namespace
{
// One callback shared by all doors, not one per door.
Tevra_ServerEntity_Door::PathfinderNotice s_pfnPathfinderNotice = nullptr;

// Boxes that overlap on all three axes; touching counts.
bool Overlap(const Tevra_BoundingBox& xA, const Tevra_BoundingBox& xB)
{
    return xA.MinX <= xB.MaxX && xB.MinX <= xA.MaxX && xA.MinY <= xB.MaxY && xB.MinY <= xA.MaxY &&
           xA.MinZ <= xB.MaxZ && xB.MinZ <= xA.MaxZ;
}
} // namespace

Tevra_ServerEntity_Door::Tevra_ServerEntity_Door(Tevra_Guid uGuid) : Tevra_Entity_Server(uGuid, TevraEntityClass_Door)
{
    SetClassification(TevraEntityClass_Door);
    if (AllocateDynamicsBlock(TEVRA_DYNAMIC_BLOCK_EXTERNAL_CONTROL))
        GetDynamicsBlock()->SetFlag(Tevra_Dynamic_Object::FLAG_OWNER_SWITCH, true);
    // Both ends start where the object stands; SetPositions or a record read gives the door its
    // travel.
    m_xClosedPosition = GetPosition();
    m_xOpenPosition = GetPosition();
}

bool Tevra_ServerEntity_Door::IsGroupMessage(u16 uMessageId) const
{
    return uMessageId == TEVRA_MSG_ACTIVATE || uMessageId == TEVRA_MSG_DEACTIVATE || uMessageId == TEVRA_MSG_LOCK ||
           uMessageId == TEVRA_MSG_UNLOCK;
}

void Tevra_ServerEntity_Door::SetPositions(const Tevra_Vector_3& xClosed, const Tevra_Vector_3& xOpen)
{
    m_xClosedPosition = xClosed;
    m_xOpenPosition = xOpen;
    // The door jumps to the end its open flag names, even in mid-movement. The moving flag is left
    // as it is, so a movement under way is finished by Update.
    SetPosition((m_uDoorFlags & DOOR_FLAG_OPEN) ? xOpen : xClosed);
}

bool Tevra_ServerEntity_Door::SetMovementTime(f32 fTime)
{
    // Written as "greater than" so that a NaN is refused along with zero and negative times.
    if (!TEVRA_VERIFY(fTime > 0.0f, "Error - door movement time is zero, about to divide by zero"))
        return false;
    m_fMovementTime = fTime;
    // Update multiplies by this inverse, so the two fields must change together.
    m_fInverseMovementTime = 1.0f / fTime;
    return true;
}

void Tevra_ServerEntity_Door::SetSoundID(u32 uIndex, u32 uSoundID)
{
    if (TEVRA_VERIFY(uIndex < NUM_SOUNDS, "invalid sound index"))
        m_auSoundIDs[uIndex] = uSoundID;
}

bool Tevra_ServerEntity_Door::IsPassableForPathfinders() const
{
    // The default flags (16, pathfinders when open) block a closed door and let paths through once
    // the open bit makes them 18. Flags of 48 allow passage while closed as well. A lock blocks
    // passage in either case. The open bit is set as soon as opening starts, so passage does not
    // wait for the door to arrive.
    if (!(m_uDoorFlags & (DOOR_FLAG_PATHFINDERS_WHEN_OPEN | DOOR_FLAG_PATHFINDERS_WHEN_CLOSED)))
        return false;
    if (!(m_uDoorFlags & DOOR_FLAG_PATHFINDERS_WHEN_OPEN) || (m_uDoorFlags & DOOR_FLAG_LOCKED))
        return false;
    return (m_uDoorFlags & (DOOR_FLAG_OPEN | DOOR_FLAG_PATHFINDERS_WHEN_CLOSED)) != 0;
}

void Tevra_ServerEntity_Door::SetPathfinderNotice(PathfinderNotice pfnNotice)
{
    s_pfnPathfinderNotice = pfnNotice;
}

void Tevra_ServerEntity_Door::UpdatePathfinderPassage() const
{
    if (!s_pfnPathfinderNotice)
        return;
    // The notice takes "blocked", the opposite of what IsPassableForPathfinders returns.
    const bool bBlocked = !IsPassableForPathfinders();
    for (u32 uConnection : m_xPathfinderConnections)
        s_pfnPathfinderNotice(uConnection, bBlocked);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_ServerEntity_Door::HandleMessage
//   A group command that has not been forwarded yet goes, forwarded, to every other member and then to this door,
//   so that each door of the group handles it once.
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_ServerEntity_Door::HandleMessage(Tevra_Message* pxMessage)
{
    if (!TEVRA_VERIFY(pxMessage, "No message?"))
        return false;
    const u16 uId = pxMessage->GetMessageId();
    if (uId == TEVRA_MSG_REQUESTCREATE)
    {
        // Answered to the machine that asked, whatever player it names.
        if (Tevra_Guid uClient = TEVRA_GUID_UNREGISTERED;
            Tevra_Network_SenderCheck::GetAnswerRecipient(*pxMessage, uClient))
            SendCreateMessage(uClient);
        return true;
    }
    if (!IsGroupMessage(uId))
        return Tevra_ServerEntity_PhysicalObject::HandleMessage(pxMessage);
    // True means the message was dealt with, although no command is carried out for another
    // machine's message.
    if (!Tevra_Network_SenderCheck::IsHostsOwn(*pxMessage))
        return true;
    // Only the first, unforwarded message is spread. A copy arrives marked as forwarded and skips
    // this branch, so members do not pass it round the group again.
    if (!pxMessage->IsForwarded())
    {
        for (Tevra_Guid uMember : m_xOtherGroupMembers)
            Tevra_Network::ForwardMessage(pxMessage, uMember, pxMessage->GetFrom(), pxMessage->IsGuaranteed());
        // The member list holds only the other doors, so this one needs its own copy. It comes
        // back through HandleMessage and ends in HandleCommand below.
        Tevra_Network::ForwardMessage(pxMessage, GetGuid(), pxMessage->GetFrom(), pxMessage->IsGuaranteed());
        return true;
    }
    HandleCommand(uId);
    return true;
}

void Tevra_ServerEntity_Door::HandleCommand(u16 uMessageId)
{
    switch (uMessageId)
    {
    case TEVRA_MSG_ACTIVATE:
        // A locked door stays shut and only notes the attempt, which TakeDoorState reports once.
        if (m_uDoorFlags & DOOR_FLAG_LOCKED)
        {
            m_uDoorFlags |= DOOR_FLAG_OPEN_ATTEMPT_LOCKED;
            break;
        }
        // An open or opening door ignores this. A closing door has its open bit clear already, so
        // it turns round from where it is.
        if (!(m_uDoorFlags & DOOR_FLAG_OPEN))
        {
            m_uDoorFlags |= DOOR_FLAG_OPEN | DOOR_FLAG_MOVING;
            SendEventMessages(EVENT_OPENING);
        }
        UpdatePathfinderPassage();
        break;
    case TEVRA_MSG_DEACTIVATE:
        // The closing event is sent only if the door was open or opening, so a repeated command
        // sends nothing more. Pathfinders are told later, when Update finishes the closing.
        if (m_uDoorFlags & DOOR_FLAG_OPEN)
        {
            m_uDoorFlags |= DOOR_FLAG_MOVING;
            SendEventMessages(EVENT_CLOSING);
        }
        m_uDoorFlags &= ~DOOR_FLAG_OPEN;
        break;
    case TEVRA_MSG_LOCK:
        m_uDoorFlags |= DOOR_FLAG_LOCKED;
        SendEventMessages(EVENT_LOCKED);
        // Locking an open door also shuts it: the locked event goes out first, then the closing
        // event. The lock bit alone already makes the door impassable, so pathfinders are told
        // below without waiting for it to arrive.
        if (m_uDoorFlags & DOOR_FLAG_OPEN)
        {
            m_uDoorFlags |= DOOR_FLAG_MOVING;
            SendEventMessages(EVENT_CLOSING);
        }
        m_uDoorFlags &= ~DOOR_FLAG_OPEN;
        UpdatePathfinderPassage();
        break;
    case TEVRA_MSG_UNLOCK:
        // Unlocking does not open the door; that takes a new activate command.
        m_uDoorFlags &= ~DOOR_FLAG_LOCKED;
        SendEventMessages(EVENT_UNLOCKED);
        UpdatePathfinderPassage();
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_ServerEntity_Door::Update
//   A closing door that would meet a living actor springs back open for the frame and tries again the next.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_ServerEntity_Door::Update()
{
    Tevra_Dynamic_Object* pxBlock = GetDynamicsBlock();
    const bool bOpening = (m_uDoorFlags & DOOR_FLAG_OPEN) != 0;
    if (!(m_uDoorFlags & DOOR_FLAG_MOVING))
    {
        // A resting door is put on its end position every frame. This also brings an open door
        // back after WriteChunkBuffer has placed it at its closed position.
        SetPosition(bOpening ? m_xOpenPosition : m_xClosedPosition);
        Tevra_ServerEntity_PhysicalObject::Update();
        return;
    }
    const f32 fTimeStep = Tevra_Timers::GetGameFrameTime();
    // The whole travel in the direction of movement, not this frame's step; it is scaled further
    // down.
    Tevra_Vector_3 xDelta = m_xClosedPosition - m_xOpenPosition;
    if (bOpening)
        xDelta = xDelta * -1.0f;

    bool bBlocked = false;
    // Only a closing door looks for actors; an opening one is never held up here.
    if (!bOpening && !(m_uDoorFlags & DOOR_FLAG_NO_ACTOR_CHECK) && pxBlock)
    {
        // The box is shifted by the full travel, so a door about to leave its open place is tested
        // against its closed place.
        Tevra_BoundingBox xMoved = pxBlock->GetWorldBox();
        xMoved.MinX += xDelta.x, xMoved.MaxX += xDelta.x;
        xMoved.MinY += xDelta.y, xMoved.MaxY += xDelta.y;
        xMoved.MinZ += xDelta.z, xMoved.MaxZ += xDelta.z;
        using List = Tevra_HashedList<Tevra_ServerEntity_Actor>;
        // The first actor in the way ends the search. Actors with no health left, no dynamics
        // block or no collision object do not hold the door.
        for (List::Iterator xIt(&Tevra_ServerEntity_Actor::GetList(), true); !xIt.Done() && !bBlocked; xIt.Next())
        {
            const Tevra_ServerEntity_Actor* pxActor = xIt.GetCurrent();
            const Tevra_Dynamic_Object* pxActorBlock = pxActor->GetDynamicsBlock();
            if (pxActor->GetHealth() > 0.0f && pxActorBlock && pxActorBlock->GetCollisionObject())
                bBlocked = Overlap(pxActorBlock->GetWorldBox(), xMoved);
        }
    }

    // The blocked door keeps its moving flag and its cleared open bit, which is why the next frame
    // tries to close again. Otherwise the step is travel x frame time / movement time: a travel of
    // 3 in a time of 2 with a frame of 0.1 moves the door 0.15.
    if (bBlocked)
        SetPosition(m_xOpenPosition);
    else
        SetPosition(GetPosition() + xDelta * (m_fInverseMovementTime * fTimeStep));

    // Measured from the end being left, even when the door turned round halfway, so the arrival
    // test holds for a reversed movement too.
    const Tevra_Vector_3& xStart = bOpening ? m_xClosedPosition : m_xOpenPosition;
    const Tevra_Vector_3 xFromStart = GetPosition() - xStart;
    // Squared lengths are compared, which saves the square roots. With a travel of 3, a door 3.05
    // from its start gives 9.3025 against 9 and is set exactly on the end, so overshoot never
    // stays.
    if (!bBlocked && xFromStart.DotProduct(xFromStart) > xDelta.DotProduct(xDelta))
    {
        SetPosition(bOpening ? m_xOpenPosition : m_xClosedPosition);
        m_uDoorFlags &= ~DOOR_FLAG_MOVING;
        SendEventMessages(bOpening ? EVENT_OPENED : EVENT_CLOSED);
        // Opening needs no notice here because the activate command gave it already.
        if (!bOpening)
            UpdatePathfinderPassage();
    }
    Tevra_ServerEntity_PhysicalObject::Update();
}

Tevra_ServerEntity_Door::eDoorState Tevra_ServerEntity_Door::TakeDoorState()
{
    // The order decides the answer. The attempt comes first, or the lock would hide it. Moving
    // comes before open and locked, because an opening door has both the moving and open bits, and
    // a door locked while open reports closing until it arrives.
    if (m_uDoorFlags & DOOR_FLAG_OPEN_ATTEMPT_LOCKED)
    {
        m_uDoorFlags &= ~DOOR_FLAG_OPEN_ATTEMPT_LOCKED;
        return ADS_OPEN_ATTEMPT_LOCKED;
    }
    if (m_uDoorFlags & DOOR_FLAG_MOVING)
        return (m_uDoorFlags & DOOR_FLAG_OPEN) ? ADS_OPENING : ADS_CLOSING;
    if (m_uDoorFlags & DOOR_FLAG_OPEN)
        return ADS_OPEN;
    return (m_uDoorFlags & DOOR_FLAG_LOCKED) ? ADS_LOCKED : ADS_CLOSED;
}

void Tevra_ServerEntity_Door::FillUpdate(u8* pData, eDoorState eState) const
{
    Tevra_PhysicalObjectUpdate xRecord;
    FillCreateData(xRecord);
    // pData must have room for UPDATE_BYTES: 56 for the physical object, then 4 for the state.
    Tevra_RecordWriter xWriter(pData, UPDATE_BYTES);
    xRecord.Write(xWriter);
    xWriter.WriteU32(eState);
}

void Tevra_ServerEntity_Door::SendClientUpdate()
{
    Tevra_Message* pxMessage = Tevra_Network::CreateMessage(TEVRA_MSG_CLIENTUPDATE, UPDATE_BYTES, GetClassification());
    // Leaving before TakeDoorState keeps a noted open attempt for the next record.
    if (!pxMessage)
        return;
    FillUpdate(static_cast<u8*>(pxMessage->GetData()), TakeDoorState());
    SendToClientEntities(pxMessage);
}

void Tevra_ServerEntity_Door::FillCreateRecord(u8* pData)
{
    // Not const, since taking the state clears a noted open attempt.
    FillUpdate(pData, TakeDoorState());
    Tevra_RecordWriter xWriter(pData + UPDATE_BYTES, CREATE_BYTES - UPDATE_BYTES);
    for (u32 uSound : m_auSoundIDs)
        xWriter.WriteU32(uSound);
}

void Tevra_ServerEntity_Door::SendCreateMessage(Tevra_Guid uClient)
{
    Tevra_Message* pxMessage = Tevra_Network::CreateMessage(TEVRA_MSG_DOOR_CREATE, CREATE_BYTES, GetClassification());
    if (!TEVRA_VERIFY(pxMessage, "Couldn't create CreationMessage"))
        return;
    FillCreateRecord(static_cast<u8*>(pxMessage->GetData()));
    SendToClientEntities(pxMessage, uClient);
}

// ---------------------------------------------------------------------------------------------------------------
// The record
// ---------------------------------------------------------------------------------------------------------------
u32 Tevra_ServerEntity_Door::GetChunkBufferSize() const
{
    // The fixed part is 4 version + 24 positions + 4 time + 4 flags + 36 sounds + 8 for the two
    // counts = 80. Two members and one connection make it 92. It must match what WriteChunkBuffer
    // writes.
    return 80 + 4 * static_cast<u32>(m_xOtherGroupMembers.size() + m_xPathfinderConnections.size());
}

void Tevra_ServerEntity_Door::WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const
{
    // Saving changes the object itself (the interface writes through a const object, which the door is not).
    Tevra_ServerEntity_Door& rxDoor = const_cast<Tevra_ServerEntity_Door&>(*this);
    rxDoor.SetExtentsKind(-1);
    // A door in motion keeps its place; its moving flag is saved with it.
    if (!(m_uDoorFlags & DOOR_FLAG_MOVING))
        rxDoor.SetPosition(m_xClosedPosition);
    rxCursor << CURRENT_VERSION << m_xClosedPosition << m_xOpenPosition << m_fMovementTime << m_uDoorFlags;
    for (u32 uSound : m_auSoundIDs)
        rxCursor << uSound;
    rxCursor << static_cast<s32>(m_xOtherGroupMembers.size());
    for (Tevra_Guid uMember : m_xOtherGroupMembers)
        rxCursor << uMember;
    rxCursor << static_cast<s32>(m_xPathfinderConnections.size());
    // Each connection is split into two halves, low one first: 0x00030012 is written as 0x0012 and
    // then 0x0003, and the reader joins them again.
    for (u32 uConnection : m_xPathfinderConnections)
        rxCursor << static_cast<u16>(uConnection & 0xFFFF) << static_cast<u16>(uConnection >> 16);
}

void Tevra_ServerEntity_Door::ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor)
{
    s32 iVersion = 0;
    rxCursor >> iVersion;
    if (rxCursor.HasFailed())
        return;
    if (!Tevra_InputRefusal::Verify(iVersion >= OLDEST_VERSION && iVersion <= CURRENT_VERSION,
                                    "Unsupported door chunk version %d", static_cast<int>(iVersion)))
    {
        Tevra_EntityRecord::Refuse(rxCursor);
        return;
    }
    // Everything is read into locals first, so that a record refused at any later check leaves the
    // door as it was.
    Tevra_Vector_3 xClosed, xOpen;
    f32 fTime = 0.0f;
    u32 uFlags = 0;
    u32 auSounds[NUM_SOUNDS] = {};
    rxCursor >> xClosed >> xOpen >> fTime >> uFlags;
    for (u32& ruSound : auSounds)
        rxCursor >> ruSound;
    s32 iGroup = 0;
    rxCursor >> iGroup;
    // The count is checked before it becomes a vector size, since a bad one could ask for a huge
    // allocation. The 4 is the size of one entry in bytes.
    if (!Tevra_EntityRecord::CheckCount(rxCursor, iGroup, 4, "door group"))
        return;
    std::vector<Tevra_Guid> xGroup(static_cast<u32>(iGroup));
    for (Tevra_Guid& ruMember : xGroup)
        rxCursor >> ruMember;
    s32 iConnections = 0;
    rxCursor >> iConnections;
    if (!Tevra_EntityRecord::CheckCount(rxCursor, iConnections, 4, "pathfinder connection"))
        return;
    std::vector<u32> xConnections(static_cast<u32>(iConnections));
    for (u32& ruConnection : xConnections)
    {
        u16 uLow = 0, uHigh = 0;
        rxCursor >> uLow >> uHigh;
        // Widened to 32 bits before the shift, so the high half lands in the upper 16 bits.
        ruConnection = static_cast<u32>(uLow) | static_cast<u32>(uHigh) << 16;
    }
    if (Tevra_EntityRecord::IsRefused(rxCursor))
        return;
    // A movement time of 0 would be divided by: refused rather than turned into an infinite speed.
    if (!(fTime > 0.0f))
    {
        Tevra_InputRefusal::Report("Error - door movement time is zero, about to divide by zero");
        Tevra_EntityRecord::Refuse(rxCursor);
        return;
    }
    // Version 5 flags lose the when-closed bit if the when-open bit is missing: 32 becomes 0,
    // while 48 stays 48. Version 6 flags are taken as they are.
    if (iVersion == 5 && !(uFlags & DOOR_FLAG_PATHFINDERS_WHEN_OPEN))
        uFlags &= ~DOOR_FLAG_PATHFINDERS_WHEN_CLOSED;
    m_xClosedPosition = xClosed;
    m_xOpenPosition = xOpen;
    // Goes through the setter so that the inverse is updated too; the time has been checked above.
    SetMovementTime(fTime);
    m_uDoorFlags = uFlags;
    std::copy(std::begin(auSounds), std::end(auSounds), m_auSoundIDs);
    m_xOtherGroupMembers = std::move(xGroup);
    m_xPathfinderConnections = std::move(xConnections);
    // Last, because it reads both the new flags and the new connections.
    UpdatePathfinderPassage();
}

bool Tevra_ServerEntity_Door::RegisterUpdateMessage()
{
    // The lookup may return a layout that belongs to another classification; that one does not
    // count as the door's own.
    if (!TEVRA_VERIFY(!Tevra_NetMsg::FindNetMsgObject(TEVRA_MSG_CLIENTUPDATE, TevraEntityClass_Door) ||
                          Tevra_NetMsg::FindNetMsgObject(TEVRA_MSG_CLIENTUPDATE, TevraEntityClass_Door)
                                  ->GetClassification() != TevraEntityClass_Door,
                      "already exists"))
        return false;
    Tevra_NetMsg* pxLayout = TEVRA_NEW Tevra_NetMsg();
    pxLayout->BeginRegistration(TEVRA_MSG_CLIENTUPDATE, TevraEntityClass_Door, Tevra_PhysicalObjectUpdate::NUM_FIELDS + 1,
                                UPDATE_BYTES);
    RegisterUpdateFields(*pxLayout);
    // The state follows the physical object's 56 bytes. Three bits hold 0 to 7, enough for door
    // states up to 6.
    pxLayout->RegisterBitsField(Tevra_FieldType_uint_bits, Tevra_PhysicalObjectUpdate::SIZE, 32, 3, 1,
                                Tevra_Threshold_AnyChange);
    pxLayout->EndRegistration();
    return true;
}
