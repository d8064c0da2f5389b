/*
 * Runs an item lying in the world on the host, from its making to its taking or expiry, and keeps
 * the client halves informed. Update drives it: it checks the mission area, then either counts a
 * sleeping pickup towards waking or looks for a player in reach, runs down the life and lets the
 * body settle. The sign and special values of m_fLifetime say whether a pickup is awake, asleep,
 * expired or unending. Take serves players, the expiry of run-time pickups and level restart. The
 * weapon type must be set before the item type, because the model depends on both.
 */
#include "Game/Independent/Entity/PhysicalObject/StaticObject/Pickup/GLYNT_ServerEntity_Pickup.h"

#include "Game/Independent/Context/GLYNT_GameContext.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_CreateFromRecord.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/Pickup/GLYNT_PickupRecords.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Dynamics/Tevra_Dynamic_Object.h"
#include "Independent/Entity/PhysicalObject/Tevra_PickupRecords.h"
#include "Independent/Entity/Tevra_EntityKindList.h"
#include "Independent/Entity/Tevra_EntityRecord.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"

namespace
{
Tevra_EntityKindList<GLYNT_ServerEntity_Pickup, GLYNT_ServerEntity_Pickup::LIST_LOG2_BUCKETS> s_xServerPickups;

GLYNT_ServerEntity_Pickup* MakeRunTimePickup(const Tevra_Vector_3& xPosition, const Tevra_Vector_3& xVelocity,
                                             const Tevra_Matrix& xOrientation)
{
    GLYNT_ServerEntity_Pickup* pxPickup = TEVRA_NEW GLYNT_ServerEntity_Pickup(TEVRA_GUID_UNREGISTERED);
    if (!pxPickup)
        return nullptr;
    pxPickup->SetPosition(xPosition);
    pxPickup->SetVelocity(xVelocity);
    pxPickup->SetOrientation(xOrientation);
    return pxPickup;
}

// One handler serves all pickups. While it is null, a valid use request is accepted and has no
// effect.
GLYNT_ServerEntity_Pickup::UseHandler s_pfnPickupUseHandler = nullptr;
} // namespace

void GLYNT_ServerEntity_Pickup::SetUseHandler(UseHandler pfnHandler)
{
    s_pfnPickupUseHandler = pfnHandler;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ServerEntity_Pickup::HandleMessage
//   A use request comes from a player's controller, perhaps on another machine: it speaks only for that machine's
//   own player, who must stand by the pickup as the host sees him.
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_ServerEntity_Pickup::HandleMessage(Tevra_Message* pxMessage)
{
    if (!pxMessage || pxMessage->GetMessageId() != GLYNT_MSG_USE_REQUEST)
        return GLYNT_ServerEntity_StaticObject::HandleMessage(pxMessage);
    const Tevra_Message& rxMessage = *pxMessage;
    const Tevra_Guid uUser = rxMessage.GetFrom();
    // The sender is tested first because the later checks measure from uUser's position, which
    // counts only if the request speaks for that player. In each refusal here the comma drops
    // Refuse's result and returns true, so the message counts as handled.
    if (!Tevra_Network_SenderCheck::IsSenderPlayer(rxMessage, uUser))
        return Tevra_Network_SenderCheck::Refuse(rxMessage, "a client uses a pickup only as its own player"), true;
    if (m_iItemType != GLYNT_PICKUPITEM_NOTEBOOK && m_iItemType != GLYNT_PICKUPITEM_BOMB)
        return Tevra_Network_SenderCheck::Refuse(rxMessage, "use request for a pickup that offers no use"), true;
    if (m_bUsed || IsAsleep() || IsDestroyPending())
        return Tevra_Network_SenderCheck::Refuse(rxMessage, "use request for a pickup already used"), true;
    const GLYNT_ServerEntity_PhysicalObject* pxUser = GLYNT_ServerEntity_PhysicalObject::FindEntity(uUser);
    if (!pxUser || pxUser->GetClassification() != GLYNTEntityClass_Player)
        return Tevra_Network_SenderCheck::Refuse(rxMessage, "use request from no player"), true;
    // Both sides are squared, so the limit is 3 * 3 = 9. An offset of (2, 2, 1) gives 4 + 4 + 1 =
    // 9 and is refused, since exactly the reach already counts as too far.
    if ((pxUser->GetPosition() - GetPosition()).MagnitudeSquared() >= USE_REACH * USE_REACH)
        return Tevra_Network_SenderCheck::Refuse(rxMessage, "use request beyond reach"), true;
    // The pickup is not marked used here. That is left to SetUsed, and until it is called further
    // requests still pass the m_bUsed test.
    if (s_pfnPickupUseHandler)
        s_pfnPickupUseHandler(uUser, GetGuid(), m_iItemType);
    return true;
}

GLYNT_ServerEntity_Pickup::GLYNT_ServerEntity_Pickup(Tevra_Guid uGuid)
    : Tevra_Entity_Server(uGuid, GLYNTEntityClass_Pickup), Tevra_ServerEntity_StaticObject(false, uGuid),
      GLYNT_ServerEntity_StaticObject(uGuid, GLYNTEntityClass_Pickup)
{
    SetClassification(GLYNTEntityClass_Pickup);
    if (AllocateDynamicsBlock(TEVRA_DYNAMIC_BLOCK_DYNAMIC))
    {
        Tevra_Dynamic_Object* pxBlock = GetDynamicsBlock();
        pxBlock->SetFlag(Tevra_Dynamic_Object::FLAG_IGNORE_DYNAMIC, true);
        pxBlock->SetFlag(Tevra_Dynamic_Object::FLAG_EXCLUDED, false);
        pxBlock->SetFlag(Tevra_Dynamic_Object::FLAG_STEP_UP, false);
        pxBlock->SetBounce(0.0f);
    }
    // Gives the pickup a valid item and model from the start. CreatePickup and ReadChunkBuffer set
    // the real item later, and one that SetItemType rejects leaves this medkit in place.
    SetItemType(GLYNT_PICKUPITEM_MEDKIT);
    RequestClientUpdate(true);
    // GetGuid is asked, not uGuid, because the argument may be the unregistered value. A pickup
    // whose GUID is already listed stays out, and m_bListed keeps the destructor from removing an
    // entry it never made.
    if (TEVRA_VERIFY(!s_xServerPickups.GetList().FindObject(GetGuid()), "object already exists in list"))
    {
        s_xServerPickups.Add(this);
        m_bListed = true;
    }
}

GLYNT_ServerEntity_Pickup::~GLYNT_ServerEntity_Pickup()
{
    if (m_bListed)
        s_xServerPickups.Remove(this);
}

GLYNT_ServerEntity_Pickup* GLYNT_ServerEntity_Pickup::FindEntity(Tevra_Guid uGuid, bool bSkipDestroyPending)
{
    return s_xServerPickups.GetList().FindObject(uGuid, bSkipDestroyPending);
}

const Tevra_HashedList<GLYNT_ServerEntity_Pickup>& GLYNT_ServerEntity_Pickup::GetList()
{
    return s_xServerPickups.GetList();
}

Tevra_Entity_Server* GLYNT_ServerEntity_Pickup::CreateFromChunk(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord)
{
    return GLYNT_CreateFromRecord<GLYNT_ServerEntity_Pickup>(uGuid, rxRecord);
}

GLYNT_ServerEntity_Pickup* GLYNT_ServerEntity_Pickup::CreatePickup(s32 iItemType, const Tevra_Vector_3& xPosition,
                                                                   f32 fLifetime, const Tevra_Vector_3& xVelocity,
                                                                   const Tevra_Matrix& xOrientation, u32 uSubType)
{
    GLYNT_ServerEntity_Pickup* pxPickup = MakeRunTimePickup(xPosition, xVelocity, xOrientation);
    if (!pxPickup)
        return nullptr;
    // The sub-type first: a weapon pickup's model is the weapon's.
    pxPickup->SetWeaponType(uSubType);
    pxPickup->SetItemType(iItemType);
    // The pickup starts with an unending life, so a life of 20 leaves it awake as before and
    // SetLifetime sends nothing. The create message below then goes out once, with item, position
    // and life in place.
    pxPickup->SetLifetime(fLifetime);
    pxPickup->WriteCreateMessage(TEVRA_GUID_CLIENTENTITIES);
    return pxPickup;
}

GLYNT_ServerEntity_Pickup* GLYNT_ServerEntity_Pickup::CreateWeaponPickup(u32 uWeaponType, const Tevra_Vector_3& xPosition,
                                                                         f32 fLifetime, const Tevra_Vector_3& xVelocity)
{
    return CreatePickup(GLYNT_PICKUPITEM_WEAPON, xPosition, fLifetime, xVelocity, Tevra_Matrix(), uWeaponType);
}

void GLYNT_ServerEntity_Pickup::SetItemType(s32 iItemType)
{
    u32 uShapeID = 0;
    u32 uAnimID = 0;
    // The model is looked up before anything is stored, so an invalid item leaves the old item,
    // shape and collision as they were. A weapon's model also depends on m_uWeaponType, which must
    // therefore be current by now.
    if (!TEVRA_VERIFY(GLYNT_PickupItems::GetModel(iItemType, m_uWeaponType, uShapeID, uAnimID), "Invalid item type."))
        return;
    m_iItemType = iItemType;
    // Passed on as copies: g++ 12 at -O3 otherwise takes the two outputs, whose addresses went to GetModel, for
    // pointers that may dangle (a false -Wdangling-pointer that fails the build with warnings as errors).
    const u32 uShape = uShapeID;
    const u32 uAnim = uAnimID;
    if (uAnim != 0)
        SetSkinAndAnimation(uShape, uAnim);
    else
        SetShape(uShape);
    UpdateCollisionObject();
}

void GLYNT_ServerEntity_Pickup::SetLifetime(f32 fLifetime)
{
    // The state is noted before the life changes, since only a change between awake and asleep
    // concerns the clients. Going from 5 to 8 resets the age and sends nothing.
    const bool bWasAsleep = IsAsleep();
    m_fLifetime = fLifetime;
    m_fAge = 0.0f;
    if (fLifetime == GLYNT_PICKUP_DEATH_MAGICNUMBER || bWasAsleep == IsAsleep())
        return;
    if (IsAsleep())
        SendDestruct();
    else
        WriteCreateMessage(TEVRA_GUID_CLIENTENTITIES);
}

void GLYNT_ServerEntity_Pickup::SendDestruct()
{
    if (Tevra_Message* pxMessage = Tevra_Network::CreateMessage(TEVRA_MSG_DESTRUCT, 0, GetClassification()))
    {
        pxMessage->SetGuaranteed(true);
        SendToClientEntities(pxMessage);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ServerEntity_Pickup::Update
//   Life and age follow the real frame time. An asleep pickup wakes when its life has counted up to 0 (exactly 0
//   as well: held there it would read as expired and fall asleep again).
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ServerEntity_Pickup::Update()
{
    const f32 fTimeStep = Tevra_Timers::GetFrameTime();
    // Tested before sleep and life, so even a sleeping or unending pickup goes once it is outside.
    if (m_iMissionAreaState == MISSION_AREA_OUTSIDE)
    {
        DestroyAndNotifyClients();
        return;
    }
    if (!IsCreatedAtRunTime())
        m_bSendUpdates = false;
    Tevra_ServerEntity_PhysicalObject::Update();
    if (IsAsleep())
    {
        m_bSendUpdates = false;
        // Sleep is a negative life that counts up. At 0.02 s a frame, 30 s of sleep last about
        // 1500 frames; the age is held at 0 meanwhile, so the multiplayer grace starts afresh on
        // waking.
        m_fLifetime += fTimeStep;
        m_fAge = 0.0f;
        if (m_fLifetime >= 0.0f)
        {
            // Set before the create message, which carries the life: the clients then learn that
            // the returned pickup no longer expires.
            m_fLifetime = GLYNT_PICKUP_NEVER_EXPIRES;
            WriteCreateMessage(TEVRA_GUID_CLIENTENTITIES);
        }
        return;
    }
    m_fAge += fTimeStep;
    if (TouchTest())
        return;
    if (m_fLifetime != GLYNT_PICKUP_NEVER_EXPIRES)
    {
        // The outside state has returned above, so near is the named state left to speed this up.
        // With a 0.02 s step the life loses 0.06 there, and 6 s of life run out in about 2 s.
        m_fLifetime -= fTimeStep * (m_iMissionAreaState != MISSION_AREA_INSIDE ? NEAR_VOLUME_RATE : 1.0f);
        if (m_fLifetime < 0.0f)
        {
            m_fLifetime = GLYNT_PICKUP_DEATH_MAGICNUMBER;
            m_bSendUpdates = false;
        }
    }
    // Reached in the same frame that the life fell below 0. A run-time pickup goes through Take
    // with nobody as taker; a level pickup stays on the host, asleep, and only its client halves
    // are removed.
    if (m_fLifetime == GLYNT_PICKUP_DEATH_MAGICNUMBER)
    {
        m_bSendUpdates = false;
        m_fAge = 0.0f;
        if (IsCreatedAtRunTime())
            Take(TEVRA_GUID_UNREGISTERED, true);
        else
        {
            m_fLifetime = GLYNT_PICKUP_SLEEP_TIME;
            SendDestruct();
        }
        return;
    }
    Settle(fTimeStep);
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ServerEntity_Pickup::TouchTest
//   Only the host's view of the players counts: a player takes what lies within reach of its position.
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_ServerEntity_Pickup::TouchTest()
{
    if (IsAsleep() || IsDestroyPending())
        return true;
    // A campaign game has no grace. In others a pickup of age 1.0 is passed over for every player,
    // and from 1.25 on it can be taken.
    if (m_fAge < MULTIPLAYER_GRACE && !GLYNT_GameContext::GetIsCampaign())
        return false;
    const Tevra_Vector_3 xPosition = GetPosition();
    for (Tevra_HashedList<GLYNT_ServerEntity_PhysicalObject>::Iterator xIterator(&GLYNT_ServerEntity_PhysicalObject::GetList());
         !xIterator.Done();)
    {
        GLYNT_ServerEntity_PhysicalObject* pxPlayer = xIterator.GetCurrent();
        xIterator.Next();
        if (pxPlayer->GetClassification() != GLYNTEntityClass_Player || pxPlayer->IsDestroyPending() ||
            !pxPlayer->CanPickUp(m_iItemType))
            continue;
        const Tevra_Vector_3 xDelta = pxPlayer->GetPosition() - xPosition;
        const f32 fHalfY = xDelta.y * 0.5f;
        // REACH is compared with a squared distance, so on level ground it means about 0.84.
        // Height counts half: 0.5 aside and 1.2 up gives 0.25 + 0.36 = 0.61, which is in reach. If
        // Take fails for this player, the search goes on to the next.
        if (xDelta.x * xDelta.x + xDelta.z * xDelta.z + fHalfY * fHalfY < REACH && Take(pxPlayer->GetGuid(), true))
            return true;
    }
    return false;
}

bool GLYNT_ServerEntity_Pickup::Take(Tevra_Guid uTaker, bool bDestroy)
{
    if (IsDestroyPending() || !GLYNT_GameContext::HasGameStarted() || GLYNT_GameContext::HasGameEnded())
        return false;
    if (uTaker != TEVRA_GUID_UNREGISTERED)
    {
        GLYNT_ServerEntity_PhysicalObject* pxTaker = GLYNT_ServerEntity_PhysicalObject::FindEntity(uTaker);
        // The taker decides first. A refusal leaves the pickup in place, with no message,
        // destruction or event. The last argument tells the player whether this pickup has a
        // limited life.
        if (!pxTaker || !pxTaker->PickUp(GetGuid(), m_iItemType, GetTeam(), m_fLifetime != GLYNT_PICKUP_NEVER_EXPIRES))
            return false;
        // Every machine's client half plays the take sound on this record.
        if (Tevra_Message* pxMessage = Tevra_Network::CreateMessage(TEVRA_MSG_PICKUP_COLLECT, Tevra_PickupCollect::SIZE,
                                                                    GetClassification()))
        {
            Tevra_PickupCollect xCollect;
            xCollect.m_uCollector = uTaker;
            xCollect.m_bDestroy = bDestroy;
            Tevra_WriteMessageData(*pxMessage, xCollect);
            pxMessage->SetGuaranteed(true);
            SendToClientEntities(pxMessage);
        }
    }
    if (bDestroy)
        DestroyAndNotifyClients();
    // Sent also when nobody took the pickup, since expiry and level restart come through here too.
    SendEventMessages(EVENT_PICKED_UP);
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ServerEntity_Pickup::Settle
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ServerEntity_Pickup::Settle(f32 fTimeStep)
{
    Tevra_Dynamic_Object* pxBlock = GetDynamicsBlock();
    if (!pxBlock || pxBlock->HasFlag(Tevra_Dynamic_Object::FLAG_EXCLUDED))
    {
        m_bSendUpdates = false;
        return;
    }
    if (m_bSettleRunning)
        m_fSettleTimer -= fTimeStep;
    // The timer alone is not enough: from 1.0 at 0.02 s a frame it runs out after about 50 frames,
    // but a body still falling then is frozen only in the first later frame that finds it on the
    // ground.
    if (m_fSettleTimer <= 0.0f && pxBlock->HasFlag(Tevra_Dynamic_Object::FLAG_ON_GROUND))
    {
        m_fSettleTimer = 0.0f;
        pxBlock->SetFlag(Tevra_Dynamic_Object::FLAG_EXCLUDED, true);
        // Earlier positions may be lost on the way, so the resting place goes guaranteed: once the
        // body is frozen, no later update would correct it.
        SendPosition(true);
    }
    m_bSendUpdates = true;
}

void GLYNT_ServerEntity_Pickup::SendPosition(bool bGuaranteed)
{
    Tevra_Message* pxMessage =
        Tevra_Network::CreateMessage(TEVRA_MSG_CLIENTUPDATE, GLYNT_Pickup_UpdateData::SIZE, GetClassification());
    if (!pxMessage)
        return;
    GLYNT_Pickup_UpdateData xData;
    xData.m_xPosition = Tevra_ServerEntity_PhysicalObject::GetPosition();
    Tevra_WriteMessageData(*pxMessage, xData);
    pxMessage->SetGuaranteed(bGuaranteed);
    SendToClientEntities(pxMessage);
}

void GLYNT_ServerEntity_Pickup::SendClientUpdate()
{
    if (!m_bSendUpdates)
        return;
    // Not guaranteed: the next position makes up for a lost one.
    SendPosition(false);
    RequestClientUpdate(true);
}

bool GLYNT_ServerEntity_Pickup::OnLevelRestart()
{
    if (IsCreatedAtRunTime())
    {
        m_fLifetime = GLYNT_PICKUP_DEATH_MAGICNUMBER;
        m_fAge = 0.0f;
        Take(TEVRA_GUID_UNREGISTERED, true);
        return true;
    }
    m_bSendUpdates = false;
    // Read before the life is overwritten. Only a sleeping pickup has lost its client halves, so
    // only that one needs a create message.
    const bool bWasAsleep = IsAsleep();
    m_fLifetime = GLYNT_PICKUP_NEVER_EXPIRES;
    m_fAge = 0.0f;
    if (bWasAsleep)
        WriteCreateMessage(TEVRA_GUID_CLIENTENTITIES);
    return true;
}

void GLYNT_ServerEntity_Pickup::WriteCreateMessage(Tevra_Guid uReceiver)
{
    const bool bEveryone = uReceiver == TEVRA_GUID_CLIENTENTITIES;
    if (!bEveryone && IsAsleep())
        return;
    Tevra_Message* pxMessage =
        Tevra_Network::CreateMessage(GLYNT_MSG_CLIENTCREATE, GLYNT_Pickup_CreateData::SIZE, GetClassification());
    if (!pxMessage)
        return;
    GLYNT_Pickup_CreateData xData;
    FillCreateData(xData.m_xStatic);
    xData.m_iItemType = m_iItemType;
    xData.m_fLifetime = m_fLifetime;
    Tevra_WriteMessageData(*pxMessage, xData);
    pxMessage->SetGuaranteed(true);
    if (!bEveryone)
        TEVRA_ASSERT(uReceiver != TEVRA_GUID_UNREGISTERED,
                     "sending guaranteed creation message to multiple clients - possible bandwidth wastage");
    SendToClientEntities(pxMessage, bEveryone ? TEVRA_GUID_UNREGISTERED : uReceiver);
    // Follows the creation so that the client half exists before its weapon is named.
    if (m_iItemType == GLYNT_PICKUPITEM_WEAPON)
        SendWeaponNotice(uReceiver);
    // The create data does not say that a notebook was copied or a bomb disarmed: a machine that joins later learns
    // it after the creation, in order.
    if (m_bUsed)
        if (Tevra_Message* pxUsed = Tevra_Network::CreateMessage(GLYNT_MSG_PICKUP_DISABLEUSE, 0, GetClassification()))
        {
            pxUsed->SetGuaranteed(true);
            SendToClientEntities(pxUsed, bEveryone ? TEVRA_GUID_UNREGISTERED : uReceiver);
        }
}

void GLYNT_ServerEntity_Pickup::SendWeaponNotice(Tevra_Guid uReceiver)
{
    Tevra_Message* pxMessage =
        Tevra_Network::CreateMessage(GLYNT_MSG_PICKUP_SWAPPED, GLYNT_Pickup_WeaponData::SIZE, GetClassification());
    if (!pxMessage)
        return;
    GLYNT_Pickup_WeaponData xData;
    xData.m_uWeaponType = m_uWeaponType;
    Tevra_WriteMessageData(*pxMessage, xData);
    pxMessage->SetGuaranteed(true);
    SendToClientEntities(pxMessage, uReceiver == TEVRA_GUID_CLIENTENTITIES ? TEVRA_GUID_UNREGISTERED : uReceiver);
}

void GLYNT_ServerEntity_Pickup::SwapWeapon(u32 uWeaponType)
{
    // The type goes first because SetItemType picks the model from it; setting the same item again
    // is what changes the shape. Another kind of pickup just stores the type and sends nothing.
    SetWeaponType(uWeaponType);
    if (m_iItemType != GLYNT_PICKUPITEM_WEAPON)
        return;
    SetItemType(GLYNT_PICKUPITEM_WEAPON);
    SendWeaponNotice(TEVRA_GUID_CLIENTENTITIES);
}

// ---------------------------------------------------------------------------------------------------------------
// The record
// ---------------------------------------------------------------------------------------------------------------
u32 GLYNT_ServerEntity_Pickup::GetChunkBufferSize() const
{
    // Four 4-byte fields, version, item type, lifetime and weapon type, make 16. A field added to
    // WriteChunkBuffer must be counted here and read back in the same place.
    return 16 + GetStaticRecordSize();
}

void GLYNT_ServerEntity_Pickup::WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const
{
    rxCursor << static_cast<u32>(CURRENT_VERSION) << m_iItemType << m_fLifetime << m_uWeaponType;
    WriteStaticRecord(rxCursor);
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ServerEntity_Pickup::ReadChunkBuffer
//   A version this reader does not know has a layout it cannot guess: refused rather than read on.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ServerEntity_Pickup::ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor)
{
    u32 uVersion = 0;
    rxCursor >> uVersion;
    if (Tevra_EntityRecord::IsRefused(rxCursor))
        return;
    if (!Tevra_InputRefusal::Verify(uVersion <= static_cast<u32>(CURRENT_VERSION), "Invalid chunk version. (%u)",
                                    static_cast<unsigned>(uVersion)))
    {
        Tevra_EntityRecord::Refuse(rxCursor);
        return;
    }
    // Read into locals first, so a record refused further on leaves item, weapon type and life
    // alone.
    s32 iItemType = 0;
    f32 fLifetime = 0.0f;
    u32 uWeaponType = 0;
    rxCursor >> iItemType >> fLifetime;
    // Version 0 has no weapon type, so it stays 0 and the stream goes straight on to the static
    // record.
    if (uVersion >= 1)
        rxCursor >> uWeaponType;
    if (Tevra_EntityRecord::IsRefused(rxCursor) || !ReadStaticRecord(rxCursor))
        return;
    SetWeaponType(uWeaponType);
    SetItemType(iItemType);
    // Written directly, because SetLifetime would reset the age and send the clients a destruct or
    // create message whenever the loaded life crosses between awake and asleep.
    m_fLifetime = fLifetime;
}
