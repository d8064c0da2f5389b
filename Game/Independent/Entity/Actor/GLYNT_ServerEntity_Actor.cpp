/*
 * Runs the server side of an actor. In each active frame a living non-player has its AI fill a
 * control record, which its AI inventory then acts on; the server inventory, the scripted
 * animation and the physical object's own update follow. Incoming messages are sorted by route
 * first, then go to the AI, an inventory, the clients or the base class. The GUID of the ridden
 * vehicle ties the parts together: it decides who moves the body, whose velocity the control
 * record carries and which actor must free a seat. Other systems are reached through hooks that
 * may be unset, so each is tested before its call.
 */
#include "Game/Independent/Entity/Actor/GLYNT_ServerEntity_Actor.h"
#include "Game/Independent/Entity/Actor/GLYNT_ActorHooks.h"

#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Entity/Actor/Human/GLYNT_HumanRules.h"
#include "Game/Independent/Rules/GLYNT_Teams.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Dynamics/Tevra_Dynamic_Object.h"
#include "Independent/Entity/Tevra_EntityRecord.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"

namespace
{
// One switch for all actors. GetAIUpdateSwitch hands out its address, so it can change without a
// call to SetAIUpdate; Update reads it afresh each frame.
bool s_bAIUpdate = true;
} // namespace

// Tevra_Entity_Server is a virtual base, so the most derived class constructs it and the values
// passed on by the classes in between are ignored. A class derived from this one must name it in
// its own initialiser list too.
GLYNT_ServerEntity_Actor::GLYNT_ServerEntity_Actor(Tevra_Guid uGuid, u16 uClassification, Tevra_Guid uSquadManager,
                                                   Tevra_Guid uStartPoint)
    : Tevra_Entity_Server(uGuid, uClassification), GLYNT_ServerEntity_PhysicalObject(uGuid, uClassification)
{
    // Gives GetCachedPosition an answer before the first frame. After this only an active Update
    // writes the cache, so an inactive actor keeps its last value.
    m_xPositionCache = Tevra_ServerEntity_PhysicalObject::GetPosition();
    if (!IsPlayer())
        if (const auto pfnCreateAI = GLYNT_Actor_Hooks::Get().pfnCreateAI)
            m_pxAI = pfnCreateAI(GetGuid(), uSquadManager, uStartPoint);
}

GLYNT_ServerEntity_Actor::~GLYNT_ServerEntity_Actor()
{
    // The hook gets the GUID while the AI and the inventories still exist; they are deleted at the
    // end.
    const GLYNT_ActorHooks& rxHooks = GLYNT_Actor_Hooks::Get();
    if (rxHooks.pfnForgetActor)
        rxHooks.pfnForgetActor(GetGuid());
    // Frees the seat of an actor deleted while it still rides. If a destruct message came first,
    // HandleMessage has already detached it and cleared the link, so the vehicle is not told
    // twice.
    if (m_uVehicle != TEVRA_GUID_UNREGISTERED)
        if (GLYNT_ServerEntity_Actor* pxVehicle = FindActor(m_uVehicle))
            pxVehicle->DetachDeletedActor(GetGuid());
    delete m_pxAIInventory;
    delete m_pxControl;
    delete m_pxServerInventory;
    delete m_pxAI;
}

bool GLYNT_ServerEntity_Actor::IsPlayer() const
{
    // The GUID decides, not the classification. It is set by the base classes, so the constructor
    // can already ask this when it chooses whether to create an AI.
    return GLYNT_HumanRules::IsPlayerGuid(GetGuid());
}

void GLYNT_ServerEntity_Actor::SetAIUpdate(bool bOn)
{
    s_bAIUpdate = bOn;
}

bool GLYNT_ServerEntity_Actor::GetAIUpdate()
{
    return s_bAIUpdate;
}

bool* GLYNT_ServerEntity_Actor::GetAIUpdateSwitch()
{
    return &s_bAIUpdate;
}

// Takes ownership: the record must come from new, and the one held before is deleted. Null leaves
// the actor without a record, and Update then skips filling it and the AI inventory's turn.
void GLYNT_ServerEntity_Actor::SetControlRecord(GLYNT_WeaponControlData* pxControl)
{
    delete m_pxControl;
    m_pxControl = pxControl;
}

// Replaces the AI the constructor may have made, and owns the new one. For a saved actor it must
// be in place before ReadChunkBuffer, which reads AI data only when there is an AI. Pointers taken
// earlier from GetAISystem end here.
void GLYNT_ServerEntity_Actor::SetAI(GLYNT_ActorAI* pxAI)
{
    delete m_pxAI;
    m_pxAI = pxAI;
}

void GLYNT_ServerEntity_Actor::SetAIInventory(GLYNT_ActorInventory* pxInventory)
{
    delete m_pxAIInventory;
    m_pxAIInventory = pxInventory;
}

// Owns the inventory like the other setters. ReadChunkBuffer also comes through here when a record
// holds inventory data and the actor has no inventory yet.
void GLYNT_ServerEntity_Actor::SetServerInventory(GLYNT_ActorInventory* pxInventory)
{
    delete m_pxServerInventory;
    m_pxServerInventory = pxInventory;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ServerEntity_Actor::SetVehicleAttachedTo
//   A rider is moved by its vehicle, so its body leaves the dynamics world's own update while it rides (a body
//   its owner always moves is out of it already, and stays out when he gets off).
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ServerEntity_Actor::SetVehicleAttachedTo(Tevra_Guid uVehicle)
{
    Tevra_Dynamic_Object* pxBlock = GetDynamicsBlock();
    if (pxBlock && IsBodyAlwaysOwnerMoved())
        pxBlock->SetFlag(Tevra_Dynamic_Object::FLAG_EXCLUDE_FROM_MAIN_UPDATE, true);
    else if (pxBlock)
    {
        // Only getting on or off changes the flag. Moving straight from one vehicle to another
        // leaves the body excluded, as both the old and the new link are set.
        const bool bWasRiding = m_uVehicle != TEVRA_GUID_UNREGISTERED;
        const bool bRides = uVehicle != TEVRA_GUID_UNREGISTERED;
        const bool bExcluded = pxBlock->HasFlag(Tevra_Dynamic_Object::FLAG_EXCLUDE_FROM_MAIN_UPDATE);
        if (bWasRiding && !bRides)
        {
            TEVRA_ASSERT(bExcluded, "should have been excluded from main dynamics update");
            pxBlock->SetFlag(Tevra_Dynamic_Object::FLAG_EXCLUDE_FROM_MAIN_UPDATE, false);
        }
        else if (!bWasRiding && bRides)
        {
            TEVRA_ASSERT(!bExcluded, "should have been included in main dynamics update");
            pxBlock->SetFlag(Tevra_Dynamic_Object::FLAG_EXCLUDE_FROM_MAIN_UPDATE, true);
        }
    }
    // Stored after the comparison above, which needs the old link. The AI is told about every
    // attachment, a change of vehicle included, but not about getting off.
    m_uVehicle = uVehicle;
    if (uVehicle != TEVRA_GUID_UNREGISTERED && m_pxAI)
        m_pxAI->PostMessage(GLYNT_ActorAI::MESSAGE_ATTACHED_TO_VEHICLE, uVehicle);
}

void GLYNT_ServerEntity_Actor::SetAnimationSequence(const GLYNT_AnimSequenceRecord& xRecord)
{
    m_xSequence = xRecord;
    // A countdown of 0 makes the next SendAnimationSequence with a frame time above 0 send at
    // once, so a new sequence does not wait out the old interval.
    m_fResendCountdown = 0.0f;
}

bool GLYNT_ServerEntity_Actor::SendAnimationSequence(f32 fFrameTime)
{
    m_fResendCountdown -= fFrameTime;
    // Exactly 0 still waits; the value must drop below it. With frames of 0.03 s, six leave 0.02
    // of the 0.2 s and the seventh gives -0.01, so the sequence goes out every 0.21 s.
    if (m_fResendCountdown >= 0.0f)
        return false;
    // Restarted before the message is created, so when none can be had the next try comes a full
    // interval later, not in the next frame.
    m_fResendCountdown = SEQUENCE_RESEND_SECONDS;
    Tevra_Message* pxMessage =
        Tevra_Network::CreateMessage(GLYNT_MSG_ACTOR_ANIMATION_SEQUENCE, GLYNT_AnimSequenceRecord::SIZE, GetClassification());
    if (!pxMessage)
        return false;
    Tevra_RecordWriter xWriter(static_cast<u8*>(pxMessage->GetData()), GLYNT_AnimSequenceRecord::SIZE);
    m_xSequence.Write(xWriter);
    pxMessage->SetTo(TEVRA_GUID_CLIENTENTITIES);
    pxMessage->SetFrom(GetGuid());
    Tevra_Network::SendToServer(pxMessage, true, true);
    return true;
}

GLYNT_ActorChunkHead GLYNT_ServerEntity_Actor::MakeChunkHead() const
{
    GLYNT_ActorChunkHead xHead;
    xHead.m_uVehicle = m_uVehicle;
    xHead.m_xSequence = m_xSequence;
    xHead.m_fResendCountdown = m_fResendCountdown;
    // The two actor flags move up one bit, and ApplyChunkHead shifts them back. An actor with only
    // the active flag has 1, which is stored as 2 before the inventory flag is added.
    xHead.m_uFlags = ((m_uFlags & 3u) << 1) | (SavesServerInventory() ? GLYNT_ActorChunkHead::FLAG_INVENTORY_FOLLOWS : 0u);
    return xHead;
}

// The head's flag, the buffer size and the writing all use this one test. If they differed, the
// reader would look for inventory data that is not there, or take it for the next part.
bool GLYNT_ServerEntity_Actor::SavesServerInventory() const
{
    return m_pxServerInventory && HasOwnServerInventory();
}

u32 GLYNT_ServerEntity_Actor::GetChunkBufferSize() const
{
    // Must count just what WriteChunkBuffer writes under the same conditions; a part added to one
    // has to be added to the other and to ReadChunkBuffer.
    return GLYNT_ActorChunkHead::SIZE + (m_pxAI ? m_pxAI->GetSaveSize() : 0u) +
           (SavesServerInventory() ? m_pxServerInventory->GetSaveSize() : 0u) +
           GLYNT_ServerEntity_PhysicalObject::GetChunkBufferSize();
}

void GLYNT_ServerEntity_Actor::WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const
{
    u8 auHead[GLYNT_ActorChunkHead::SIZE];
    Tevra_RecordWriter xWriter(auHead, sizeof(auHead));
    MakeChunkHead().Write(xWriter);
    rxCursor.Write(sizeof(auHead), auHead);
    if (SavesServerInventory())
        m_pxServerInventory->Save(rxCursor);
    // The head has no flag for AI data. The reader relies on the actor having an AI again, so an
    // actor saved with one must be given one before its record is read.
    if (m_pxAI)
        m_pxAI->Save(rxCursor);
    GLYNT_ServerEntity_PhysicalObject::WriteChunkBuffer(rxCursor);
}

void GLYNT_ServerEntity_Actor::ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor)
{
    // The head is read into locals and kept there until the other parts have loaded. A refused
    // record therefore leaves the vehicle link, the sequence and the flags as they were, though an
    // inventory or AI read before the refusal may already have changed.
    u8 auHead[GLYNT_ActorChunkHead::SIZE];
    if (rxCursor.Read(sizeof(auHead), auHead) != sizeof(auHead))
    {
        Tevra_EntityRecord::Refuse(rxCursor);
        return;
    }
    Tevra_RecordReader xReader(auHead, sizeof(auHead));
    GLYNT_ActorChunkHead xHead;
    xHead.Read(xReader);
    // Reading the head returns nothing; bad contents show in the reader's failed state.
    if (!Tevra_InputRefusal::Verify(!xReader.Failed(), "Unknown actor record flags"))
    {
        Tevra_EntityRecord::Refuse(rxCursor);
        return;
    }
    if ((xHead.m_uFlags & GLYNT_ActorChunkHead::FLAG_INVENTORY_FOLLOWS) != 0)
    {
        // An actor restored unarmed gets back the server inventory it saved.
        const auto pfnCreateInventory = GLYNT_Actor_Hooks::Get().pfnCreateServerInventory;
        // An inventory is created only for an actor that keeps its own. One already present is
        // loaded into as it is.
        if (!m_pxServerInventory && HasOwnServerInventory() && pfnCreateInventory)
            SetServerInventory(pfnCreateInventory(GetGuid()));
        // The check comes first so that Load is not called through a null pointer.
        if (!Tevra_InputRefusal::Verify(m_pxServerInventory != nullptr,
                                        "Inventory data for an actor without a server inventory") ||
            !m_pxServerInventory->Load(rxCursor))
        {
            Tevra_EntityRecord::Refuse(rxCursor);
            return;
        }
    }
    if (m_pxAI && !m_pxAI->Load(rxCursor))
    {
        Tevra_EntityRecord::Refuse(rxCursor);
        return;
    }
    // The physical object's part is last in the record and can refuse it as well, so the refusal
    // is asked for once more before the head is applied.
    GLYNT_ServerEntity_PhysicalObject::ReadChunkBuffer(rxCursor);
    if (!Tevra_EntityRecord::IsRefused(rxCursor))
        ApplyChunkHead(xHead);
}

void GLYNT_ServerEntity_Actor::ApplyChunkHead(const GLYNT_ActorChunkHead& xHead)
{
    // Sets the link directly instead of calling SetVehicleAttachedTo: the body flag is set from
    // the restored state whatever it was before, and no attachment message is posted to the AI.
    m_uVehicle = xHead.m_uVehicle;
    // A rider's body is moved by its vehicle, not by the dynamics world's own update.
    if (Tevra_Dynamic_Object* pxBlock = GetDynamicsBlock())
        pxBlock->SetFlag(Tevra_Dynamic_Object::FLAG_EXCLUDE_FROM_MAIN_UPDATE,
                         m_uVehicle != TEVRA_GUID_UNREGISTERED || IsBodyAlwaysOwnerMoved());
    m_xSequence = xHead.m_xSequence;
    m_fResendCountdown = xHead.m_fResendCountdown;
    m_uFlags = (xHead.m_uFlags >> 1) & 3u;
}

// True means the message needs no further handling, which includes refused ones. The route is
// worked out first, from the message and this actor's GUID, and each case then checks whether the
// part it needs exists.
bool GLYNT_ServerEntity_Actor::HandleMessage(Tevra_Message* pxMessage)
{
    if (!TEVRA_VERIFY(pxMessage, "GLYNT_ServerEntity_Actor::HandleMessage sent a NULL message"))
        return false;
    const Tevra_Message& rxMessage = *pxMessage;
    switch (GLYNT_ActorRules::RouteMessage(rxMessage, GetGuid()))
    {
    case GLYNT_ActorRules::ROUTE_REFUSED:
        return true;
    case GLYNT_ActorRules::ROUTE_AI_SIGNAL:
    {
        Tevra_RecordReader xReader(static_cast<const u8*>(rxMessage.GetConstData()), rxMessage.GetDataSize());
        const u32 uValue = xReader.ReadU32();
        // The size is checked before the AI is looked for, so a message that is too short is
        // refused even when there is no AI. A good one without an AI is dropped and still answered
        // with true.
        if (xReader.Failed())
            return Tevra_Network_SenderCheck::Refuse(rxMessage, "Invalid message size.");
        if (m_pxAI)
            m_pxAI->PostMessage(3, uValue);
        return true;
    }
    case GLYNT_ActorRules::ROUTE_RELAY_TO_CLIENTS:
        Tevra_Network::ForwardMessage(pxMessage, TEVRA_GUID_CLIENTENTITIES, GetGuid(), rxMessage.IsGuaranteed());
        return true;
    case GLYNT_ActorRules::ROUTE_DEACTIVATE:
        // A dead actor ignores both this and the activation below. The body flag used here is not
        // the one that riding sets, so switching an actor off and on does not disturb its
        // exclusion as a rider.
        if (GetHealth() > 0.0f)
        {
            m_uFlags &= ~FLAG_ACTIVE;
            if (Tevra_Dynamic_Object* pxBlock = GetDynamicsBlock())
                pxBlock->SetFlag(Tevra_Dynamic_Object::FLAG_EXCLUDED, true);
        }
        return true;
    case GLYNT_ActorRules::ROUTE_ACTIVATE:
        if (GetHealth() > 0.0f)
        {
            m_uFlags |= FLAG_ACTIVE;
            if (Tevra_Dynamic_Object* pxBlock = GetDynamicsBlock())
                pxBlock->SetFlag(Tevra_Dynamic_Object::FLAG_EXCLUDED, false);
        }
        return true;
    case GLYNT_ActorRules::ROUTE_AI_INVENTORY:
        // An actor without an AI inventory has nothing to hand the message to.
        if (!m_pxAIInventory)
            return Tevra_Network_SenderCheck::Refuse(rxMessage, "m_pxAIInventory");
        // A message the AI inventory declines goes on to the physical object. The server
        // inventory's answer below is final, and the base class is asked only when there is no
        // such inventory.
        if (m_pxAIInventory->HandleMessage(pxMessage))
            return true;
        return GLYNT_ServerEntity_PhysicalObject::HandleMessage(pxMessage);
    case GLYNT_ActorRules::ROUTE_SERVER_INVENTORY:
        if (m_pxServerInventory)
            return m_pxServerInventory->HandleMessage(pxMessage);
        return GLYNT_ServerEntity_PhysicalObject::HandleMessage(pxMessage);
    case GLYNT_ActorRules::ROUTE_OTHER:
    default:
        // The seat is freed while the vehicle can still be looked up by the stored link, which is
        // then cleared so that the destructor does not repeat it. The base class gets the message
        // either way.
        if (rxMessage.GetMessageId() == TEVRA_MSG_DESTRUCT && m_uVehicle != TEVRA_GUID_UNREGISTERED &&
            Tevra_Network_SenderCheck::IsTrustedSource(rxMessage))
        {
            if (GLYNT_ServerEntity_Actor* pxVehicle = FindActor(m_uVehicle))
                pxVehicle->DetachDeletedActor(GetGuid());
            m_uVehicle = TEVRA_GUID_UNREGISTERED;
        }
        return GLYNT_ServerEntity_PhysicalObject::HandleMessage(pxMessage);
    }
}

// Null for a GUID that finds no physical object, and for one whose object is no actor. Stored
// links can outlive their target, so callers test the result.
GLYNT_ServerEntity_Actor* GLYNT_ServerEntity_Actor::FindActor(Tevra_Guid uGuid)
{
    GLYNT_ServerEntity_PhysicalObject* pxObject = GLYNT_ServerEntity_PhysicalObject::FindEntity(uGuid);
    return pxObject ? pxObject->AsActor() : nullptr;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ServerEntity_Actor::Update
//   An inactive actor stands still. A living non-player runs its AI: the control record gets the actor's eye, aim
//   and velocity (its vehicle's while it rides), the AI fills the rest, and the AI inventory acts on it.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ServerEntity_Actor::Update()
{
    const f32 fFrameTime = Tevra_Timers::GetGameFrameTime();
    if (!IsActive())
    {
        // Repeated every frame, so speed the body picks up meanwhile does not last. The
        // inventories, the animation resend and the position cache are left alone while inactive.
        if (Tevra_Dynamic_Object* pxBlock = GetDynamicsBlock())
            pxBlock->ClearMotion();
        GLYNT_ServerEntity_PhysicalObject::Update();
        return;
    }
    if (GetHealth() > 0.0f && !IsPlayer() && s_bAIUpdate)
    {
        const GLYNT_ActorHooks& rxHooks = GLYNT_Actor_Hooks::Get();
        // An actor without an AI is counted too, as not being free AI.
        if (rxHooks.pfnCountAIActor)
            rxHooks.pfnCountAIActor(GetClassification(), m_pxAI && m_pxAI->IsFreeAI());
        // The order matters from here on: filling resets the record, the AI writes into it,
        // UpdateAIControl may adjust it, and only then does the AI inventory read it.
        if (m_pxControl)
            FillControlRecord();
        if (m_pxAI)
            m_pxAI->Process(m_pxControl);
        UpdateAIControl();
        if (m_pxControl)
        {
            // Cleared after the AI and UpdateAIControl have run, so neither can set the buttons
            // again. Flags of 0x13 become 0x10: bits above the lowest four stay.
            if (IsHoldTimerRunning())
                m_pxControl->m_uFlags &= ~CONTROL_TRIGGER_BITS;
            // The squad link is looked up only for a trigger that survived the hold timer and has
            // a target. Otherwise the field keeps what the reset and the AI left in it.
            if ((m_pxControl->m_uFlags & CONTROL_TRIGGER_BITS) != 0 && m_pxControl->m_uTarget != TEVRA_GUID_UNREGISTERED)
                m_pxControl->m_uSpare = GetSquadLink(m_pxControl->m_uTarget);
            if (m_pxAIInventory)
                m_pxAIInventory->ActOnControl(*m_pxControl, fFrameTime);
        }
    }
    // Outside the AI block, so it also runs for players, for dead actors and while the AI switch
    // is off.
    if (m_pxServerInventory)
        m_pxServerInventory->UpdateInventory(fFrameTime);
    if (m_xSequence.HasSequence())
        SendAnimationSequence(fFrameTime);
    GLYNT_ServerEntity_PhysicalObject::Update();
    // Taken after the base update, so the cache holds where this frame left the actor.
    m_xPositionCache = Tevra_ServerEntity_PhysicalObject::GetPosition();
}

// Needs a control record; Update checks for one before calling.
void GLYNT_ServerEntity_Actor::FillControlRecord()
{
    GLYNT_WeaponControlData& rxControl = *m_pxControl;
    // Starts from default values, so no button, target or direction of the last frame carries
    // over.
    rxControl = GLYNT_WeaponControlData();
    rxControl.m_iNPCSkill = GetNPCSkill();
    GetPosition(rxControl.m_xEyePosition);
    // A separate variable, copied only on success: without an aim from the AI the record keeps its
    // default direction.
    Tevra_Vector_3 xAim;
    if (m_pxAI && m_pxAI->GetAimDirection(xAim))
        rxControl.m_xAimDirection = xAim;
    // The second position and direction start equal to the first; the AI runs later and can still
    // change them.
    rxControl.m_xSecondPosition = rxControl.m_xEyePosition;
    rxControl.m_xSecondDirection = rxControl.m_xAimDirection;
    if (const Tevra_Dynamic_Object* pxBlock = GetDynamicsBlock())
        rxControl.m_xVelocity = pxBlock->GetVelocity();
    if (m_uVehicle != TEVRA_GUID_UNREGISTERED)
    {
        const GLYNT_ServerEntity_Actor* pxVehicle = FindActor(m_uVehicle);
        TEVRA_ASSERT_FORMATTED(pxVehicle, ("Actor(%d) still attached to deleted vehicle(%d). Destroy all attached "
                                           "actors when destroying vehicles.",
                                           static_cast<s32>(GetGuid()), static_cast<s32>(m_uVehicle)));
        // If the vehicle is gone after all, the body's own velocity set above stays in the record.
        if (pxVehicle)
            rxControl.m_xVelocity = pxVehicle->GetVelocity();
    }
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ServerEntity_Actor::OnLoadedFromSave
//   The AI checks its squad manager and start point; the AI inventory becomes a copy of the server inventory.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ServerEntity_Actor::OnLoadedFromSave()
{
    if (m_pxAI)
        m_pxAI->Initialise();
    CopyServerInventoryToAI();
}

void GLYNT_ServerEntity_Actor::CopyServerInventoryToAI()
{
    if (!m_pxServerInventory || !m_pxAIInventory)
        return;
    // The copy goes through a buffer on the stack. A size of 0 means there is no snapshot, and the
    // AI inventory then keeps what it has.
    u8 auSnapshot[SNAPSHOT_BUFFER_BYTES];
    const u32 uSize = m_pxServerInventory->WriteSnapshot(auSnapshot, sizeof(auSnapshot));
    if (uSize > 0)
        TEVRA_VERIFY(m_pxAIInventory->ReadSnapshot(auSnapshot, uSize), "The inventory snapshot was refused");
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ServerEntity_Actor::ApplyDamage
//   The squad chatter hears the hit and the kill; a killed actor's start point is told, and the killer's free AI
//   (or, for a player, the first NPC of his squad) remembers where the kill happened.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ServerEntity_Actor::ApplyDamage(const GLYNT_DamageRecord& rxRecord)
{
    const GLYNT_ActorHooks& rxHooks = GLYNT_Actor_Hooks::Get();
    // Read before the damage is applied. Together with the health afterwards it picks out the one
    // hit that kills, so later hits on the body report no second death.
    const bool bWasAlive = GetHealth() > 0.0f;
    // The hit is reported as event 1 before the damage, the death as event 2 after it. A deadly
    // hit sends both, in that order.
    if (bWasAlive && rxRecord.m_fAmount > 0.0f && rxHooks.pfnChatEvent)
        rxHooks.pfnChatEvent(1, rxRecord.m_uAttacker, GetGuid());
    GLYNT_ServerEntity_PhysicalObject::ApplyDamage(rxRecord);
    if (!bWasAlive || GetHealth() > 0.0f)
        return;

    if (rxHooks.pfnChatEvent)
        rxHooks.pfnChatEvent(2, rxRecord.m_uAttacker, GetGuid());
    GLYNT_StartPointInfo xStartPoint;
    // FindStartPoint returns true only when there is an AI, which is why m_pxAI is used here
    // without a test of its own.
    if (FindStartPoint(xStartPoint) && rxHooks.pfnStartPointActorDied)
        rxHooks.pfnStartPointActorDied(m_pxAI->GetStartPoint(), GetGuid());

    const Tevra_Vector_3 xHere = Tevra_ServerEntity_PhysicalObject::GetPosition();
    GLYNT_ServerEntity_Actor* pxAttacker = FindActor(rxRecord.m_uAttacker);
    // An unknown attacker, one that is no actor, or the actor itself gets no credit for the kill.
    if (!pxAttacker || pxAttacker == this)
        return;
    if (pxAttacker->GetClassification() == GLYNTEntityClass_NPC)
    {
        if (pxAttacker->m_pxAI && pxAttacker->m_pxAI->IsFreeAI())
            pxAttacker->m_pxAI->OnKilled(xHere);
        return;
    }
    if (pxAttacker->GetClassification() != GLYNTEntityClass_Player || !rxHooks.pfnGetSquadMember)
        return;
    // Walks the squad from index 0 until the hook answers with the unregistered GUID, so the hook
    // must end its list that way. Members that are not found or are no NPCs are passed over; the
    // first NPC ends the search even if it has no AI. Unlike an attacking NPC, it need not be free
    // AI.
    for (u32 u = 0;; ++u)
    {
        const Tevra_Guid uMember = rxHooks.pfnGetSquadMember(pxAttacker->GetGuid(), u);
        if (uMember == TEVRA_GUID_UNREGISTERED)
            return;
        GLYNT_ServerEntity_Actor* pxMember = FindActor(uMember);
        if (pxMember && pxMember->GetClassification() == GLYNTEntityClass_NPC)
        {
            if (pxMember->m_pxAI)
                pxMember->m_pxAI->OnKilled(xHere);
            return;
        }
    }
}

bool GLYNT_ServerEntity_Actor::FindStartPoint(GLYNT_StartPointInfo& rxInfo) const
{
    const auto pfnGetStartPoint = GLYNT_Actor_Hooks::Get().pfnGetStartPoint;
    if (!m_pxAI || !pfnGetStartPoint)
        return false;
    const Tevra_Guid uStartPoint = m_pxAI->GetStartPoint();
    // With no start point the hook is not called and rxInfo stays untouched.
    return uStartPoint != TEVRA_GUID_UNREGISTERED && pfnGetStartPoint(uStartPoint, rxInfo);
}

u32 GLYNT_ServerEntity_Actor::GetSquadLink(Tevra_Guid uOther) const
{
    const auto pfnGetSquadLink = GLYNT_Actor_Hooks::Get().pfnGetSquadLink;
    return pfnGetSquadLink ? pfnGetSquadLink(GetGuid(), uOther) : 0u;
}

bool GLYNT_ServerEntity_Actor::GetAimPointAt(const GLYNT_ServerEntity_Actor& rxTarget, Tevra_Vector_3& rxDirection) const
{
    if (GetClassification() != GLYNTEntityClass_NPC || rxTarget.GetClassification() != GLYNTEntityClass_NPC)
        return false;
    const Tevra_Dynamic_Object* pxBlock = rxTarget.GetDynamicsBlock();
    // Written as a negated comparison so that a speed that is not a number is rejected as well; a
    // speed of exactly 1 already counts as moving.
    if (rxTarget.GetPosture() != 1 || !pxBlock || !(pxBlock->GetVelocity().Magnitude() < 1.0f) ||
        rxTarget.GetTeam() != GLYNT_TEAM_MILITIA)
        return false;
    Tevra_Vector_3 xFrom, xTarget;
    GetPosition(xFrom);
    rxTarget.GetPosition(xTarget);
    const Tevra_Matrix& rxOrientation = rxTarget.GetOrientation();
    // The target's forward axis with its height removed, so that a tilted body does not move the
    // point up or down.
    Tevra_Vector_3 xForward(rxOrientation.Get(0, 2), 0.0f, rxOrientation.Get(2, 2));
    xForward.Normalise();
    // y points down: 0.3 above is -0.3.
    const Tevra_Vector_3 xPoint = xTarget + Tevra_Vector_3(0.0f, -0.3f, 0.0f) + xForward * 0.1f;
    // A target at (10, 2, 5) facing along +Z gives the point (10, 1.7, 5.1). Seen from (10, 1.7,
    // 0.1), the direction is (0, 0, 1).
    Tevra_Vector_3 xDirection = xPoint - xFrom;
    // Both points coincide, so there is no direction; rxDirection keeps the caller's value, as on
    // every false return.
    if (xDirection.Normalise() == 0.0f)
        return false;
    rxDirection = xDirection;
    return true;
}

bool GLYNT_ServerEntity_Actor::IsFlaggedByAIChain() const
{
    // Each link is followed once at most: a loop of vehicles riding each other ends the walk.
    const GLYNT_ServerEntity_Actor* pxActor = this;
    // The actor itself takes the first of the 16 steps, leaving 15 for vehicles. Two unflagged
    // vehicles riding each other are visited in turn until the steps run out, and the answer is
    // false.
    for (u32 uSteps = 0; pxActor && uSteps < MAX_CHAIN_STEPS; ++uSteps)
    {
        if (pxActor->m_pxAI && pxActor->m_pxAI->IsChainFlagged())
            return true;
        if (pxActor->m_uVehicle == TEVRA_GUID_UNREGISTERED)
            return false;
        // A link to a vehicle that no longer exists gives null, which ends the loop with false.
        pxActor = FindActor(pxActor->m_uVehicle);
    }
    return false;
}
