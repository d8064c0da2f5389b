/*
 * Runs a collectable object as a small state machine on top of the static object. While it is
 * available, the per-frame update calls the derived class's search for collectors, which is
 * expected to call the collect method. That method tells the client halves first, then either
 * starts a timed collect animation or destroys the object at once. Later updates count the
 * animation time down and end in removal or renewed availability. The rest sends the object's
 * state and value to the client halves, saves and loads a versioned record, and registers the
 * layout of the update message.
 */
#include "Independent/Entity/PhysicalObject/Tevra_ServerEntity_PickupObject.h"

#include "Independent/Animation/Tevra_Animation_System.h"
#include "Independent/Animation/Tevra_Hierarchy_Animation.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Entity/PhysicalObject/Tevra_PickupRecords.h"
#include "Independent/Entity/Tevra_EntityClass.h"
#include "Independent/Entity/Tevra_EntityRecord.h"
#include "Independent/Entity/Tevra_NetMsg.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"

// The class is abstract (UpdateAvailable is pure virtual), so an object's virtual entity base is
// always built by a further derived class and the Tevra_Entity_Server initializer here is skipped.
// A derived class must therefore pass the GUID to that base itself.
Tevra_ServerEntity_PickupObject::Tevra_ServerEntity_PickupObject(Tevra_Guid uGuid)
    : Tevra_Entity_Server(uGuid, TevraEntityClass_PickupObject), Tevra_ServerEntity_StaticObject(true, uGuid)
{
    // The body runs even when the base initializer is skipped, so the classification is set here
    // whatever the derived class gave the entity base.
    SetClassification(TevraEntityClass_PickupObject);
}

void Tevra_ServerEntity_PickupObject::SetPickupData(u32 uValue, u32 uShapeID, u32 uSkinID, u32 uAnimID, u32 uAnimValue,
                                                    u32 uCollectAnimID, u32 uCollectAnimValue)
{
    m_uPickupValue = uValue;
    m_uCollectAnimID = uCollectAnimID;
    m_uCollectAnimValue = uCollectAnimValue;
    // Animation 0 means a plain shape; the skin and animation value are then ignored.
    if (uAnimID != 0)
    {
        // The animation has to be set first, because SetSkinShape accepts a shape only for an
        // object that already has one.
        SetSkinAndAnimation(uSkinID, uAnimID);
        SetSkinShape(uShapeID, uAnimValue);
    }
    else
        SetShape(uShapeID);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_ServerEntity_PickupObject::Collect
//   The collect record goes out before the pickup is destroyed: the client halves must hear of the collection
//   while they still exist.
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_ServerEntity_PickupObject::Collect(Tevra_Guid uCollector, bool bDestroy)
{
    SendCollectRecord(uCollector, bDestroy);
    // Without a collect animation no waiting state is entered. The pickup is then destroyed at
    // once or, when bDestroy is false, stays available, so UpdateAvailable runs again on the next
    // frame and may collect it again.
    if (m_uCollectAnimID != 0)
    {
        m_ePickupState = bDestroy ? PICKUP_STATE_COLLECTING_REMOVE : PICKUP_STATE_COLLECTING_RESPAWN;
        const Tevra_Hierarchy_Animation* pxAnim = Tevra_Animation_System::FindAnimation(m_uCollectAnimID);
        if (!TEVRA_VERIFY(pxAnim, "failed to find collect anim"))
            m_fStateTime = 0.0f;
        else
        {
            // The countdown in Update starts from the animation's own length. When the animation
            // cannot be found it starts from 0, so the first Update with a positive frame time
            // ends the state.
            m_fStateTime = pxAnim->NaturalLength;
            ChangeAnimation(m_uCollectAnimID, m_uCollectAnimValue, COLLECT_ANIM_FLAGS, COLLECT_ANIM_TWEEN);
        }
    }
    else if (bDestroy)
    {
        DestroyAndNotifyClients();
        m_ePickupState = PICKUP_STATE_REMOVED;
    }
    return true;
}

void Tevra_ServerEntity_PickupObject::SendCollectRecord(Tevra_Guid uCollector, bool bDestroy)
{
    Tevra_Message* pxMessage =
        Tevra_Network::CreateMessage(TEVRA_MSG_PICKUP_COLLECT, Tevra_PickupCollect::SIZE, GetClassification());
    if (!TEVRA_VERIFY(pxMessage, "pxMessage"))
        return;
    Tevra_PickupCollect xRecord;
    xRecord.m_uCollector = uCollector;
    xRecord.m_uCollectAnimID = m_uCollectAnimID;
    xRecord.m_bDestroy = bDestroy;
    // A message that could not be filled is never handed to the network, so it is given back here.
    if (!TEVRA_VERIFY(Tevra_WriteMessageData(*pxMessage, xRecord), "pxData"))
    {
        Tevra_Network::FreeMessage(pxMessage);
        return;
    }
    // The record is sent once per collection and not repeated by Update, so it is marked
    // guaranteed, which SendClientUpdate does not do for its message.
    pxMessage->SetGuaranteed(true);
    pxMessage->SetTo(TEVRA_GUID_CLIENTENTITIES);
    pxMessage->SetFrom(GetGuid());
    Tevra_Network::SendToServer(pxMessage, true, true);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_ServerEntity_PickupObject::Update
// ---------------------------------------------------------------------------------------------------------------
void Tevra_ServerEntity_PickupObject::Update()
{
    switch (m_ePickupState)
    {
    case PICKUP_STATE_REMOVED:
        // State 0 is entered only straight after DestroyAndNotifyClients, so the object is
        // expected to be destroy-pending by now.
        TEVRA_ASSERT(IsDestroyPending(), "invalid pickup state");
        break;
    case PICKUP_STATE_AVAILABLE:
        // Collect may be called from inside UpdateAvailable and change the state. The switch has
        // already chosen its case, so the countdown begins with the next Update.
        if (!IsDestroyPending() && GetHealth() > 0.0f)
            UpdateAvailable();
        break;
    case PICKUP_STATE_COLLECTING_REMOVE:
        m_fStateTime -= Tevra_Timers::GetGameFrameTime();
        // The test is strictly below 0. With a length of 1.0 and frames of 0.25 the time reaches
        // exactly 0 on the fourth Update, and the fifth removes the pickup.
        if (m_fStateTime < 0.0f)
        {
            DestroyAndNotifyClients();
            m_ePickupState = PICKUP_STATE_REMOVED;
        }
        break;
    case PICKUP_STATE_COLLECTING_RESPAWN:
        m_fStateTime -= Tevra_Timers::GetGameFrameTime();
        if (m_fStateTime < 0.0f)
        {
            if (IsAnimated())
                ChangeAnimation(GetAnimID(), GetAnimValue(), COLLECT_ANIM_FLAGS, COLLECT_ANIM_TWEEN);
            m_ePickupState = PICKUP_STATE_AVAILABLE;
        }
        break;
    default:
        TEVRA_FAIL("unknown state");
        break;
    }
    // The static object's update runs in every state, also in the frame that destroys the pickup.
    Tevra_ServerEntity_StaticObject::Update();
}

void Tevra_ServerEntity_PickupObject::SendClientUpdate()
{
    Tevra_Message* pxMessage =
        Tevra_Network::CreateMessage(TEVRA_MSG_PICKUP_CLIENTUPDATE, Tevra_PickupUpdate::SIZE, GetClassification());
    if (!TEVRA_VERIFY(pxMessage, "pxMessage"))
        return;
    Tevra_PickupUpdate xRecord;
    FillCreateData(xRecord.m_xObject);
    xRecord.m_uValue = m_uPickupValue;
    if (!TEVRA_VERIFY(Tevra_WriteMessageData(*pxMessage, xRecord), "pxData"))
    {
        Tevra_Network::FreeMessage(pxMessage);
        return;
    }
    pxMessage->SetTo(TEVRA_GUID_CLIENTENTITIES);
    pxMessage->SetFrom(GetGuid());
    Tevra_Network::SendToServer(pxMessage, true, true);
}

// ---------------------------------------------------------------------------------------------------------------
// The record
// ---------------------------------------------------------------------------------------------------------------
void Tevra_ServerEntity_PickupObject::WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const
{
    // Four 32-bit values make the 16 bytes of CHUNK_BYTES; a new field needs that size,
    // CURRENT_VERSION and the reader changed together. The pickup state and its time are not
    // saved.
    rxCursor << CURRENT_VERSION << m_uPickupValue << m_uCollectAnimID << m_uCollectAnimValue;
}

void Tevra_ServerEntity_PickupObject::ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor)
{
    s32 iVersion = 0;
    rxCursor >> iVersion;
    if (rxCursor.HasFailed())
        return;
    // A version this reader does not know cannot be stepped over (its length is unknown): refused.
    if (!Tevra_InputRefusal::Verify(iVersion >= 0 && iVersion <= CURRENT_VERSION,
                                    "serious error: unknown pickup version (%d)",
                                    static_cast<int>(iVersion)))
    {
        Tevra_EntityRecord::Refuse(rxCursor);
        return;
    }
    // The values go into locals first, so a stream refused part way leaves the members as they
    // were. Fields an older version lacks stay 0: a version 1 record is 12 bytes and gives a
    // collect animation value of 0.
    u32 uValue = 0, uCollectAnimID = 0, uCollectAnimValue = 0;
    rxCursor >> uValue;
    if (iVersion >= 1)
        rxCursor >> uCollectAnimID;
    if (iVersion >= 2)
        rxCursor >> uCollectAnimValue;
    if (Tevra_EntityRecord::IsRefused(rxCursor))
        return;
    m_uPickupValue = uValue;
    m_uCollectAnimID = uCollectAnimID;
    m_uCollectAnimValue = uCollectAnimValue;
}

bool Tevra_ServerEntity_PickupObject::RegisterUpdateMessage(u16 uMessageId)
{
    if (!TEVRA_VERIFY(uMessageId == TEVRA_MSG_PICKUP_CLIENTUPDATE, "invalid msg ID"))
        return false;
    // One layout serves every classification: asked again, it is already there.
    if (Tevra_NetMsg::FindNetMsgObject(uMessageId, TevraEntityClass_NotSet))
        return true;
    Tevra_NetMsg* pxLayout = TEVRA_NEW Tevra_NetMsg();
    pxLayout->BeginRegistration(uMessageId, TevraEntityClass_NotSet, Tevra_PickupUpdate::NUM_FIELDS,
                                Tevra_PickupUpdate::SIZE);
    RegisterUpdateFields(*pxLayout);
    // The pickup value follows directly behind the physical object's part, so its offset is that
    // part's size. It is registered after the object's fields and must stay between
    // BeginRegistration and EndRegistration.
    pxLayout->RegisterField(Tevra_FieldType_uint, Tevra_PhysicalObjectUpdate::SIZE, 32, 1, Tevra_Threshold_AnyChange,
                            0.0f);
    pxLayout->EndRegistration();
    return true;
}
