/*
 * Runs the server's half of a physical object from a file-wide list searched by GUID, an optional
 * dynamics block that answers for place and motion once it exists, and a record of shape,
 * animation, flags and event wirings. HandleMessage acts on the host's own messages and passes
 * unknown IDs to the base entity. Setters for shape and flags write the record first, then bring
 * the block's collision object or exclusion flag into line with it. ReadRecord and WriteRecord
 * move that state through a chunk stream, while FillCreateData copies it into the update for
 * clients. A place set before the block exists waits in members until AllocateDynamicsBlock hands
 * it over.
 */
#include "Independent/Entity/PhysicalObject/Tevra_ServerEntity_PhysicalObject.h"

#include <algorithm>

#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Tevra_Collision_Object.h"
#include "Independent/Core/Tevra_LOS.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Dynamics/Tevra_Dynamics_System.h"
#include "Independent/Entity/PhysicalObject/Tevra_PhysicalObjectUpdate.h"
#include "Independent/Entity/Tevra_Dynamic_Extents.h"
#include "Independent/Entity/Tevra_EntityClass.h"
#include "Independent/Entity/Tevra_EntityKindList.h"
#include "Independent/Entity/Tevra_NetMsg.h"
#include "Independent/Entity/Tevra_StaticMessage_System.h"
#include "Independent/Mesh/Tevra_CollisionMesh.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"
#include "Independent/Shapes/Tevra_Shapes.h"

#include <cmath>

namespace
{
// Shared by the lookups, the line-of-sight loop and UpdateAllCollisionObjects. It holds plain
// pointers, so an object has to take itself out before it goes away, which the destructor does.
Tevra_EntityKindList<Tevra_ServerEntity_PhysicalObject, Tevra_ServerEntity_PhysicalObject::LIST_LOG2_BUCKETS>
    s_xServerPhysicalObjects;

using Tevra_PhysicalObjectMessages::CHANGE_ANIMATION_BYTES;
using Tevra_PhysicalObjectMessages::TEXTURE_ANIMATION_BYTES;
} // namespace

Tevra_ServerEntity_PhysicalObject::Tevra_ServerEntity_PhysicalObject()
{
    // A second object of one GUID is reported and left out: the first stays the one found.
    if (Tevra_InputRefusal::Verify(!s_xServerPhysicalObjects.GetList().FindObject(GetGuid()),
                                   "object %u already exists in list", static_cast<unsigned>(GetGuid())))
    {
        s_xServerPhysicalObjects.Add(this);
        // Remembered for the destructor: a duplicate that was left out must not try to remove an
        // entry it does not have, since the entry under its GUID belongs to the first object.
        m_bListed = true;
    }
}

Tevra_ServerEntity_PhysicalObject::~Tevra_ServerEntity_PhysicalObject()
{
    if (m_bListed)
        s_xServerPhysicalObjects.Remove(this);
    // The object owns its block, so the block is given back here; an object that never allocated
    // one skips this.
    if (m_pxDynamicsBlock)
        Tevra_Dynamics_System::FreeBlock(m_pxDynamicsBlock);
}

Tevra_ServerEntity_PhysicalObject* Tevra_ServerEntity_PhysicalObject::FindEntity(Tevra_Guid uGuid, bool bSkipDestroyPending)
{
    return s_xServerPhysicalObjects.GetList().FindObject(uGuid, bSkipDestroyPending);
}

// The outputs are written just when the object is found, so on false the caller's position and
// alive flag keep their old values. Alive means health above zero: 0.5 is alive, 0 is not.
bool Tevra_ServerEntity_PhysicalObject::GetEntityPosition(Tevra_Guid uGuid, Tevra_Vector_3& rxPosition, bool& rbAlive)
{
    const Tevra_ServerEntity_PhysicalObject* pxObject = FindEntity(uGuid);
    if (!pxObject)
        return false;
    rxPosition = pxObject->GetPosition();
    rbAlive = pxObject->GetHealth() > 0.0f;
    return true;
}

bool Tevra_ServerEntity_PhysicalObject::AllocateDynamicsBlock(s32 iType)
{
    Tevra_Dynamics_System::AllocateBlock(m_pxDynamicsBlock, iType);
    // The block pointer is passed in and filled by the call, so a null pointer afterwards is the
    // sign of failure. The object then goes on working from its own position and orientation
    // members.
    if (!m_pxDynamicsBlock)
        return false;
    // From here on the getters answer from the block, so it must start with the place set so far.
    // Without these two calls, a position given before the allocation would be lost to
    // GetPosition.
    m_pxDynamicsBlock->SetPosition(m_xPosition);
    m_pxDynamicsBlock->SetOrientation(m_xOrientation);
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_ServerEntity_PhysicalObject::HandleMessage
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_ServerEntity_PhysicalObject::HandleMessage(Tevra_Message* pxMessage)
{
    if (!pxMessage)
        return false;
    switch (pxMessage->GetMessageId())
    {
    case TEVRA_MSG_DESTRUCT:
        // The host's word only, as for every server half (Tevra_Entity_Server::HandleMessage).
        if (Tevra_Network_SenderCheck::IsHostsOwn(*pxMessage))
        {
            // The event goes out before the object is destroyed, while it can still give its GUID
            // as the sender of the wired message blocks.
            SendEventMessages(EVENT_DESTROYED);
            DestroyAndNotifyClients();
        }
        // A refused message also counts as handled. Returning false or falling through would offer
        // another machine's message to the base class; the same holds for the cases below.
        return true;
    case TEVRA_MSG_PHYSICALOBJECT_CHANGEANIMATION:
        if (Tevra_Network_SenderCheck::IsHostsOwn(*pxMessage))
            HandleChangeAnimation(*pxMessage);
        return true;
    case TEVRA_MSG_TEXTUREANIMATION:
        if (Tevra_Network_SenderCheck::IsHostsOwn(*pxMessage))
            HandleTextureAnimation(*pxMessage);
        return true;
    case TEVRA_MSG_HIDE:
    case TEVRA_MSG_SHOW:
        if (Tevra_Network_SenderCheck::IsHostsOwn(*pxMessage))
        {
            const bool bHide = pxMessage->GetMessageId() == TEVRA_MSG_HIDE;
            // Hide sets the one bit and show clears it, with the other flags passed through
            // unchanged. Going through SetObjectFlags rather than writing the record keeps the
            // reactions to changed flags in one place.
            SetObjectFlags(bHide ? (GetObjectFlags() | OBJECT_FLAG_HIDDEN) : (GetObjectFlags() & ~OBJECT_FLAG_HIDDEN));
            Tevra_Network::ForwardMessage(pxMessage, TEVRA_GUID_CLIENTENTITIES, GetGuid(), pxMessage->IsGuaranteed());
        }
        return true;
    case TEVRA_MSG_COLLISION_ON:
    case TEVRA_MSG_COLLISION_OFF:
        if (Tevra_Network_SenderCheck::IsHostsOwn(*pxMessage))
        {
            const bool bOff = pxMessage->GetMessageId() == TEVRA_MSG_COLLISION_OFF;
            // Unlike hide and show, this is not forwarded to the client entities. Its effect on
            // this side comes from SetObjectFlags, which excludes the dynamics block or brings it
            // back.
            SetObjectFlags(bOff ? (GetObjectFlags() | OBJECT_FLAG_NO_COLLISION)
                                : (GetObjectFlags() & ~OBJECT_FLAG_NO_COLLISION));
        }
        return true;
    case TEVRA_MSG_HIDDENSTATE:
        if (Tevra_Network_SenderCheck::IsHostsOwn(*pxMessage))
        {
            // The size is checked before the data pointer is read, so an empty message is refused
            // instead of being dereferenced. A byte other than 0 means hidden.
            if (pxMessage->GetDataSize() != 1)
                Tevra_Network_SenderCheck::Refuse(*pxMessage, "hidden state message of the wrong size");
            else
                OnHiddenStateChanged(*static_cast<const u8*>(pxMessage->GetConstData()) != 0);
        }
        return true;
    default:
        return Tevra_Entity_Server::HandleMessage(pxMessage);
    }
}

bool Tevra_ServerEntity_PhysicalObject::HandleChangeAnimation(const Tevra_Message& rxMessage)
{
    // An exact size is demanded before the reader is set up, so the four reads below have a
    // payload of the agreed length.
    if (rxMessage.GetDataSize() != CHANGE_ANIMATION_BYTES)
        return Tevra_Network_SenderCheck::Refuse(rxMessage, "serious error. data size has changed");
    Tevra_RecordReader xReader(static_cast<const u8*>(rxMessage.GetConstData()), rxMessage.GetDataSize());
    // The order of the reads is the order in which ChangeAnimation writes the fields: ID, value,
    // flags, tween time. Both places have to change together.
    const u32 uAnimID = xReader.ReadU32();
    const u32 uAnimValue = xReader.ReadU32();
    const u32 uAnimFlags = xReader.ReadU32();
    const f32 fTween = xReader.ReadF32();
    TEVRA_ASSERT(IsAnimated(), "can't change from no animation");
    // The message is not forwarded as it came. ChangeAnimation updates the record and builds a new
    // message for the client entities from this object's GUID.
    ChangeAnimation(uAnimID, uAnimValue, uAnimFlags, fTween);
    return true;
}

bool Tevra_ServerEntity_PhysicalObject::HandleTextureAnimation(Tevra_Message& rxMessage)
{
    if (rxMessage.GetDataSize() != TEXTURE_ANIMATION_BYTES)
        return Tevra_Network_SenderCheck::Refuse(rxMessage, "serious error. data size has changed");
    Tevra_RecordReader xReader(static_cast<const u8*>(rxMessage.GetConstData()), rxMessage.GetDataSize());
    const u32 uMask = xReader.ReadU32();
    const u32 uSequence = xReader.ReadU32();
    const f32 fSpeed = xReader.ReadF32();
    // The mask says which fields count: bit 0 the sequence, bit 1 the speed. A mask of 2 changes
    // the speed and leaves the stored sequence alone, although the message still carries a
    // sequence value.
    if (uMask & 1u)
        m_xRecord.m_ucTextureAnimSequence = static_cast<u8>(uSequence);
    if ((uMask & 2u) && std::isfinite(fSpeed))
    {
        // The speed is kept as hundredths in 16 bits: 1.5 is stored as 150. It is clamped before
        // rounding because 400 would give 40000, past the s16 range, and is stored as 32767.
        // Infinity and NaN are dropped by the test above, as neither can be rounded to an integer.
        const f32 fScaled = fSpeed * 100.0f;
        m_xRecord.m_sTextureAnimSpeed =
            static_cast<s16>(std::lround(fScaled < -32768.0f ? -32768.0f : (fScaled > 32767.0f ? 32767.0f : fScaled)));
    }
    Tevra_Network::ForwardMessage(&rxMessage, TEVRA_GUID_CLIENTENTITIES, GetGuid(), rxMessage.IsGuaranteed());
    return true;
}

void Tevra_ServerEntity_PhysicalObject::Update()
{
    // Time runs on just for animated objects; ChangeAnimation sets it back to 0, and
    // FillCreateData sends it so that a client can join an animation part way through.
    if (IsAnimated())
        m_xRecord.m_fAnimTime += Tevra_Timers::GetGameFrameTime();
    Tevra_Entity_Server::Update();
}

// ---------------------------------------------------------------------------------------------------------------
// Place and motion
// ---------------------------------------------------------------------------------------------------------------
Tevra_Vector_3 Tevra_ServerEntity_PhysicalObject::GetPosition() const
{
    // The block can be moved by the dynamics world, and m_xPosition does not follow it. Code that
    // needs the current place should call this getter rather than read the member.
    return m_pxDynamicsBlock ? m_pxDynamicsBlock->GetPosition() : m_xPosition;
}

Tevra_Vector_3 Tevra_ServerEntity_PhysicalObject::GetVelocity() const
{
    return m_pxDynamicsBlock ? m_pxDynamicsBlock->GetVelocity() : Tevra_Vector_3();
}

void Tevra_ServerEntity_PhysicalObject::SetVelocity(const Tevra_Vector_3& xVelocity)
{
    // Without a block there is nothing to hold a velocity, so the value is dropped, not kept for a
    // later block. SetMoveVector behaves the same way.
    if (m_pxDynamicsBlock)
        m_pxDynamicsBlock->SetVelocity(xVelocity);
}

Tevra_Vector_3 Tevra_ServerEntity_PhysicalObject::GetMoveVector() const
{
    return m_pxDynamicsBlock ? m_pxDynamicsBlock->GetDriveVelocity() : Tevra_Vector_3();
}

void Tevra_ServerEntity_PhysicalObject::SetMoveVector(const Tevra_Vector_3& xMoveVector)
{
    if (m_pxDynamicsBlock)
        m_pxDynamicsBlock->SetDriveVelocity(xMoveVector);
}

const Tevra_Matrix& Tevra_ServerEntity_PhysicalObject::GetOrientation() const
{
    return m_pxDynamicsBlock ? m_pxDynamicsBlock->GetOrientation() : m_xOrientation;
}

void Tevra_ServerEntity_PhysicalObject::SetPosition(const Tevra_Vector_3& xPosition)
{
    // Both copies are written: the member serves while there is no block and as the start place
    // for one allocated later, the block serves the getter. SetOrientation follows the same rule.
    m_xPosition = xPosition;
    if (m_pxDynamicsBlock)
        m_pxDynamicsBlock->SetPosition(xPosition);
}

void Tevra_ServerEntity_PhysicalObject::SetOrientation(const Tevra_Matrix& xOrientation)
{
    m_xOrientation = xOrientation;
    if (m_pxDynamicsBlock)
        m_pxDynamicsBlock->SetOrientation(xOrientation);
}

// ---------------------------------------------------------------------------------------------------------------
// Health and damage
// ---------------------------------------------------------------------------------------------------------------
void Tevra_ServerEntity_PhysicalObject::SetHealth(f32 fHealth)
{
    // Written as a positive test so that NaN fails it as well as a negative number; either one is
    // reported and stored as 0.
    if (!TEVRA_VERIFY(fHealth >= 0.0f, "Invalid health"))
        fHealth = 0.0f;
    m_fHealth = fHealth;
}

void Tevra_ServerEntity_PhysicalObject::ApplyDamage(f32 fAmount)
{
    // An object already at zero health is turned away here, so further hits do not send the
    // destroyed event again. The negated comparison also stops a NaN health.
    if (!m_bDamageable || !(m_fHealth > 0.0f) || IsDestroyPending())
        return;
    m_fHealth -= fAmount;
    // With 30 health and 50 damage the result is -20, which is put back to 0 before OnDestroyed
    // runs, so code called from there does not see a negative health.
    if (m_fHealth <= 0.0f)
    {
        m_fHealth = 0.0f;
        OnDestroyed();
    }
}

void Tevra_ServerEntity_PhysicalObject::OnDestroyed()
{
    // Health is cleared here too, so a direct call that did not come through ApplyDamage also
    // leaves the object dead for GetEntityPosition.
    m_fHealth = 0.0f;
    SendEventMessages(EVENT_DESTROYED);
}

// ---------------------------------------------------------------------------------------------------------------
// Event wirings
// ---------------------------------------------------------------------------------------------------------------
void Tevra_ServerEntity_PhysicalObject::SendEventMessages(u16 uEvent) const
{
    Tevra_StaticMessage_System* pxMessages = Tevra_StaticMessage_System::GetCurrentHandler();
    if (!pxMessages)
        return;
    // The whole table is walked and wirings with the empty block are passed over. The object's
    // GUID goes along with each block that is sent.
    for (const Tevra_PhysicalObjectEventWiring& rxWiring : m_xRecord.m_xEvents)
    {
        if (rxWiring.m_uEvent == uEvent && rxWiring.m_uBlock != TEVRA_STATICMESSAGE_EMPTYBLOCK)
            pxMessages->SendMessageBlock(rxWiring.m_uBlock, GetGuid());
    }
}

bool Tevra_ServerEntity_PhysicalObject::AddEventMessageBlock(u16 uEvent, u16 uBlock)
{
    for (const Tevra_PhysicalObjectEventWiring& rxWiring : m_xRecord.m_xEvents)
    {
        // An event takes one block: a second one for the same event is reported and refused, and
        // the first wiring stays. The table is searched to its end before anything is added.
        if (!TEVRA_VERIFY(rxWiring.m_uEvent != uEvent, "Entity already has a message block for this event!"))
            return false;
    }
    m_xRecord.m_xEvents.push_back({uEvent, uBlock});
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Shape and animation
// ---------------------------------------------------------------------------------------------------------------
void Tevra_ServerEntity_PhysicalObject::SetShape(u32 uShapeID)
{
    m_xRecord.m_uShapeID = uShapeID;
    // A new shape drops the skin, the animation and its value. Animation flags and time stay as
    // they were.
    m_xRecord.m_uSkinID = 0;
    m_xRecord.m_uAnimID = 0;
    m_xRecord.m_uAnimValue = 0;
    // Has to come last, because the collision object is built from the shape ID that the record
    // now holds.
    UpdateCollisionObject();
}

namespace
{
// One set of hooks for all objects. While either function pointer is null,
// ReplaceWithFragmentShape returns false and changes nothing.
Tevra_ServerEntity_PhysicalObject::FragmentHooks s_xFragmentHooks;
} // namespace

void Tevra_ServerEntity_PhysicalObject::SetFragmentHooks(const FragmentHooks& xHooks)
{
    s_xFragmentHooks = xHooks;
}

const Tevra_ServerEntity_PhysicalObject::FragmentHooks& Tevra_ServerEntity_PhysicalObject::GetFragmentHooks()
{
    return s_xFragmentHooks;
}

bool Tevra_ServerEntity_PhysicalObject::ReplaceWithFragmentShape()
{
    const u32 uShapeID = GetShapeID();
    // Animated objects, objects without a shape and removed ones keep what they have.
    if (IsAnimated() || uShapeID == 0 || (GetObjectFlags() & OBJECT_FLAG_REMOVED))
        return false;
    u32 uFragmentType = 0;
    // The hooks are tested left to right: each pointer is checked before it is called, and the
    // type is used only when the first hook reports that it found one.
    if (!s_xFragmentHooks.pfnGetFragmentType || !s_xFragmentHooks.pfnGetFragmentType(uShapeID, uFragmentType) ||
        !s_xFragmentHooks.pfnGetMainFragmentShape)
        return false;
    const u32 uFragmentShape = s_xFragmentHooks.pfnGetMainFragmentShape(uFragmentType);
    if (uFragmentShape == 0)
        return false;
    SetShape(uFragmentShape);
    // SetShape changes the record and the collision object but sends nothing itself, so the update
    // is asked for here, after the new shape is in place.
    RequestBurstUpdate();
    return true;
}

// Sets the record without telling the clients and without restarting the animation time;
// ChangeAnimation does both. The shape ID is left alone, and it is the shape ID, not the skin,
// that the collision object is made from.
void Tevra_ServerEntity_PhysicalObject::SetSkinAndAnimation(u32 uSkinID, u32 uAnimID)
{
    m_xRecord.m_uSkinID = uSkinID;
    m_xRecord.m_uAnimID = uAnimID;
    UpdateCollisionObject();
}

void Tevra_ServerEntity_PhysicalObject::SetSkinShape(u32 uShapeID, u32 uAnimValue)
{
    // The shape of a skin has meaning just for an animated object, so SetSkinAndAnimation has to
    // come first; otherwise the call is reported and changes nothing.
    if (!TEVRA_VERIFY(IsAnimated(), "no anim set for skin"))
        return;
    m_xRecord.m_uShapeID = uShapeID;
    m_xRecord.m_uAnimValue = uAnimValue;
    UpdateCollisionObject();
}

u32 Tevra_ServerEntity_PhysicalObject::GetAnimValue() const
{
    if (!TEVRA_VERIFY(IsAnimated(), "no anim set for skin"))
        return 0;
    return m_xRecord.m_uAnimValue;
}

void Tevra_ServerEntity_PhysicalObject::ChangeAnimation(u32 uAnimID, u32 uAnimValue, u32 uAnimFlags, f32 fTweenTime)
{
    TEVRA_ASSERT(IsAnimated(), "can't change anim if no anim is already playing");
    m_xRecord.m_uAnimID = uAnimID;
    m_xRecord.m_uAnimFlags = uAnimFlags;
    m_xRecord.m_fAnimTime = 0.0f;
    Tevra_Message* pxMessage =
        Tevra_Network::CreateMessage(TEVRA_MSG_PHYSICALOBJECT_CHANGEANIMATION, CHANGE_ANIMATION_BYTES, GetClassification());
    // The record has already been changed at this point, so when no message can be created the
    // server still plays the new animation from time 0.
    if (!pxMessage)
        return;
    Tevra_RecordWriter xWriter(static_cast<u8*>(pxMessage->GetData()), pxMessage->GetDataSize());
    xWriter.WriteU32(uAnimID);
    xWriter.WriteU32(uAnimValue);
    xWriter.WriteU32(uAnimFlags);
    xWriter.WriteF32(fTweenTime);
    pxMessage->SetTo(TEVRA_GUID_CLIENTENTITIES);
    pxMessage->SetFrom(GetGuid());
    Tevra_Network::SendToServer(pxMessage, true, true);
}

// ---------------------------------------------------------------------------------------------------------------
// Flags and collision
// ---------------------------------------------------------------------------------------------------------------
void Tevra_ServerEntity_PhysicalObject::SetExtentsKind(s32 iKind)
{
    m_xRecord.m_iExtentsKind = iKind;
    UpdateCollisionObject();
}

void Tevra_ServerEntity_PhysicalObject::SetObjectFlags(u32 uFlags)
{
    // The exclusive or leaves the bits that differ: old flags 5 and new flags 6 give 3. The steps
    // below therefore run on a real change, and setting the same flags twice does nothing more.
    const u32 uChanged = m_xRecord.m_uObjectFlags ^ uFlags;
    m_xRecord.m_uObjectFlags = uFlags;
    if ((uChanged & OBJECT_FLAG_NO_COLLISION) && m_pxDynamicsBlock)
    {
        if (uFlags & OBJECT_FLAG_NO_COLLISION)
            m_pxDynamicsBlock->SetFlag(Tevra_Dynamic_Object::FLAG_EXCLUDED, true);
        else if (!(uFlags & OBJECT_FLAG_REMOVED) && !ShapeHasNoCollision())
            m_pxDynamicsBlock->SetFlag(Tevra_Dynamic_Object::FLAG_EXCLUDED, false);
    }
    if (uChanged & OBJECT_FLAG_REMOVED_BY_KIND)
    {
        // Done after the new flags are stored, so the update sent at once already carries them.
        InvalidateClientUpdate();
        SendClientUpdate();
    }
}

void Tevra_ServerEntity_PhysicalObject::UpdateCollisionObject()
{
    // Glass is left out whatever its flags, and without a block there is nothing to carry a
    // collision object.
    if (GetClassification() == TevraEntityClass_Glass || !m_pxDynamicsBlock)
        return;
    if ((GetObjectFlags() & (OBJECT_FLAG_REMOVED | OBJECT_FLAG_REMOVED_BY_KIND)) || ShapeHasNoCollision())
    {
        // The block keeps its former collision object and is merely excluded, so a removed object
        // does not need a new one built.
        m_pxDynamicsBlock->SetFlag(Tevra_Dynamic_Object::FLAG_EXCLUDED, true);
        return;
    }
    m_pxDynamicsBlock->SetCollisionObject(
        Tevra_Dynamic_Extents::CreateCollisionObject(GetExtentsKind(), GetShapeID(), GetGuid()));
    // Needs the new collision object in place, since the box has to fit the new shape.
    m_pxDynamicsBlock->RecomputeWorldBox();
    if (IsCollisionOff())
        m_pxDynamicsBlock->SetFlag(Tevra_Dynamic_Object::FLAG_EXCLUDED, true);
}

const Tevra_HashedList<Tevra_ServerEntity_PhysicalObject>& Tevra_ServerEntity_PhysicalObject::GetList()
{
    return s_xServerPhysicalObjects.GetList();
}

void Tevra_ServerEntity_PhysicalObject::UpdateAllCollisionObjects()
{
    using List = Tevra_HashedList<Tevra_ServerEntity_PhysicalObject>;
    // Rebuilds from the records as they stand, for listed objects; a duplicate left out by the
    // constructor is not reached.
    for (List::Iterator xIt(&s_xServerPhysicalObjects.GetList()); !xIt.Done(); xIt.Next())
        xIt.GetCurrent()->UpdateCollisionObject();
}

void Tevra_ServerEntity_PhysicalObject::SetHiddenState(bool bHidden)
{
    const u8 ucHidden = bHidden ? 1 : 0;
    // Creating the message may fail; the clients then hear nothing, but the local change below
    // still takes place.
    if (Tevra_Message* pxMessage = Tevra_Network::CreateMessage(TEVRA_MSG_HIDDENSTATE, 1, GetClassification()))
    {
        *static_cast<u8*>(pxMessage->GetData()) = ucHidden;
        pxMessage->SetTo(TEVRA_GUID_CLIENTENTITIES);
        pxMessage->SetFrom(GetGuid());
        Tevra_Network::SendToServer(pxMessage, true, true);
    }
    OnHiddenStateChanged(bHidden);
}

bool Tevra_ServerEntity_PhysicalObject::TestLineOfSight(const Tevra_LOS_Query& xQuery, Tevra_LOS_Result& rxResult) const
{
    // The object that asks can name itself to be ignored, so that its own body does not block its
    // line. An object without a block has no collision object to test and so cannot be hit.
    if (xQuery.m_uEntityToIgnore == GetGuid() || (GetObjectFlags() & OBJECT_FLAG_REMOVED) || !m_pxDynamicsBlock)
        return false;
    const Tevra_Collision_Object* pxShape = m_pxDynamicsBlock->GetCollisionObject();
    if (!pxShape)
        return false;
    // A plain shape with a line-of-sight mesh meets the line with that mesh, as the machines that show the object
    // test it, rather than with the box its body collides with: the same surfaces and materials are hit.
    const Tevra_Shape* pxPlain = GetShapeID() ? Tevra_Shapes::FindShape(GetShapeID()) : nullptr;
    if (pxPlain && pxPlain->GetLOSCollisionData())
        pxShape = pxPlain->GetLOSCollisionData();
    // The test uses the current place from the getters, so a moving object is hit where its block
    // is now.
    if (!pxShape->TestRay(xQuery, rxResult, GetPosition(), GetOrientation()))
        return false;
    rxResult.m_uEntity = GetGuid();
    return true;
}

void Tevra_ServerEntity_PhysicalObject::TestLineOfSightForEachObject(const Tevra_LOS_Query& xQuery,
                                                                     Tevra_LOS_Result* pxResult,
                                                                     Tevra_LOS_Result* (*pfnHit)(u16, void*),
                                                                     void* pUser)
{
    const Tevra_Guid uIgnore = xQuery.m_uEntityToIgnore;
    using List = Tevra_HashedList<Tevra_ServerEntity_PhysicalObject>;
    // The loop ends early when the callback returns null, and the null test comes before the next
    // object is looked at.
    for (List::Iterator xIt(&s_xServerPhysicalObjects.GetList()); !xIt.Done() && pxResult; xIt.Next())
    {
        const Tevra_ServerEntity_PhysicalObject* pxObject = xIt.GetCurrent();
        if (!pxObject || pxObject->IsDestroyPending() ||
            (uIgnore != TEVRA_GUID_UNREGISTERED && pxObject->GetGuid() == uIgnore))
            continue;
        // The callback returns where the next hit is to be written, which lets the caller collect
        // several: returning the next array slot each time and null after the last stops the walk.
        // Without a callback, each object is tested against the same result.
        if (pxObject->TestLineOfSight(xQuery, *pxResult) && pfnHit)
            pxResult = pfnHit(pxObject->GetClassification(), pUser);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Client updates
// ---------------------------------------------------------------------------------------------------------------
void Tevra_ServerEntity_PhysicalObject::FillCreateData(Tevra_PhysicalObjectUpdate& rxRecord) const
{
    rxRecord.m_xOrientation.FromMatrix(GetOrientation());
    // A length of 0 means the matrix gave no usable rotation; the identity is sent in its place so
    // that the receiver gets a valid one.
    if (rxRecord.m_xOrientation.Normalise() == 0.0f)
        rxRecord.m_xOrientation.SetIdentity();
    rxRecord.m_xPosition = GetPosition();
    // Health is capped just in the copy that is sent; the server goes on counting with the full
    // value.
    rxRecord.m_fHealth = std::min(m_fHealth, Tevra_PhysicalObjectUpdate::MAX_SENT_HEALTH);
    // One field serves two purposes: the skin ID for an animated object, the shape ID for a plain
    // one.
    rxRecord.m_uShapeOrSkinID = IsAnimated() ? m_xRecord.m_uSkinID : m_xRecord.m_uShapeID;
    rxRecord.m_uAnimID = m_xRecord.m_uAnimID;
    rxRecord.m_iAnimFlags = static_cast<s32>(GetAnimFlags());
    rxRecord.m_fAnimTime = m_xRecord.m_fAnimTime;
    rxRecord.m_uObjectFlags = m_xRecord.m_uObjectFlags;
    rxRecord.m_sTextureAnimSpeed = m_xRecord.m_sTextureAnimSpeed;
    rxRecord.m_ucTextureAnimSequence = m_xRecord.m_ucTextureAnimSequence;
}

void Tevra_ServerEntity_PhysicalObject::RegisterUpdateFields(Tevra_NetMsg& rxLayout)
{
    Tevra_PhysicalObjectUpdate::RegisterFields(rxLayout);
}

bool Tevra_ServerEntity_PhysicalObject::RegisterClientUpdateMessage(u16 uMessageId, u16 uClassification)
{
    if (!TEVRA_VERIFY(uMessageId == TEVRA_MSG_CLIENTUPDATE, "invalid msg ID"))
        return false;
    // A layout counts as a duplicate when it was found under this very classification; one that
    // belongs to another classification does not stop the registration.
    const Tevra_NetMsg* pxExisting = Tevra_NetMsg::FindNetMsgObject(uMessageId, uClassification);
    if (!TEVRA_VERIFY(!pxExisting || pxExisting->GetClassification() != uClassification, "already exists"))
        return false;
    Tevra_NetMsg* pxLayout = TEVRA_NEW Tevra_NetMsg();
    pxLayout->BeginRegistration(uMessageId, uClassification, Tevra_PhysicalObjectUpdate::NUM_FIELDS,
                                Tevra_PhysicalObjectUpdate::SIZE);
    // The fields must be added between the begin and end calls, and their number and total size
    // must agree with the two constants given above.
    RegisterUpdateFields(*pxLayout);
    pxLayout->EndRegistration();
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// The record
// ---------------------------------------------------------------------------------------------------------------
u32 Tevra_ServerEntity_PhysicalObject::GetRecordSize() const
{
    return m_xRecord.GetSize();
}

void Tevra_ServerEntity_PhysicalObject::WriteRecord(Tevra_Chunk_Stream& rxStream) const
{
    // A copy is filled in because place, health and the damageable flag live outside the record
    // while the object runs, and this const method must not change the object.
    Tevra_PhysicalObjectRecord xRecord = m_xRecord;
    xRecord.m_xPosition = GetPosition();
    xRecord.m_xOrientation.FromMatrix(GetOrientation());
    if (xRecord.m_xOrientation.Normalise() == 0.0f)
        xRecord.m_xOrientation.SetIdentity();
    xRecord.m_fHealth = m_fHealth;
    xRecord.m_bDamageable = m_bDamageable;
    xRecord.Write(rxStream);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_ServerEntity_PhysicalObject::ReadRecord
//   The record is read whole before anything is applied: a record that cannot be taken (another version, a bad
//   count, cut short) leaves the object as it was, flags included.
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_ServerEntity_PhysicalObject::ReadRecord(Tevra_Chunk_Stream& rxStream)
{
    Tevra_PhysicalObjectRecord xRecord;
    if (!xRecord.Read(rxStream))
        return false;
    // A negative or NaN health does not refuse the record: it is reported, taken as 0, and the
    // rest is still applied.
    if (!Tevra_InputRefusal::Verify(xRecord.m_fHealth >= 0.0f, "Invalid health %g in record",
                                    static_cast<double>(xRecord.m_fHealth)))
        xRecord.m_fHealth = 0.0f;
    if (xRecord.m_xEvents.empty())
        xRecord.m_xEvents = m_xRecord.m_xEvents; // an empty table keeps the wirings the object has
    m_xRecord = xRecord;
    Tevra_Matrix xOrientation;
    if (xRecord.m_xOrientation.Normalise() > 0.0f)
        xRecord.m_xOrientation.ToMatrix(xOrientation);
    else
        xOrientation.SetIdentity();
    // The setters are used so that an existing block moves along with the members; writing the
    // members alone would leave the getters answering with the old place.
    SetPosition(xRecord.m_xPosition);
    SetOrientation(xOrientation);
    m_fHealth = xRecord.m_fHealth;
    // Comes after the record, position and orientation, because the exclusion test reads the new
    // flags and shape, and the world box has to be worked out for the new place.
    UpdateCollisionObject();
    m_bDamageable = xRecord.m_bDamageable;
    return true;
}

void Tevra_ServerEntity_PhysicalObject::SendToClientEntities(Tevra_Message* pxMessage, Tevra_Guid uClient) const
{
    // Null is accepted so that a caller can pass on the result of a failed message creation
    // without a check of its own.
    if (!pxMessage)
        return;
    pxMessage->SetTo(TEVRA_GUID_CLIENTENTITIES);
    pxMessage->SetFrom(GetGuid());
    // An unregistered GUID means no one machine was named, and the message takes the same road as
    // the animation and hidden state messages; any other value sends it to that client alone.
    if (uClient == TEVRA_GUID_UNREGISTERED)
        Tevra_Network::SendToServer(pxMessage, true, true);
    else
        Tevra_Network::SendToClient(pxMessage, uClient);
}
