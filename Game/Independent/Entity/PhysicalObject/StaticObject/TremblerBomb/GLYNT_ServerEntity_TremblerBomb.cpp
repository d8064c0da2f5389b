/*
 * Runs the host's half of a small proximity bomb. Update drives it frame by frame: while the
 * health is above 0 it moves the body, lets Settle freeze it and asks FindTrigger for a victim,
 * then it checks the timed explosion. That timer is armed by ApplyDamage for a shooter or by
 * OnDestroyed for nobody, and both paths end in Explode, which m_bExploded limits to a single run.
 * A file-wide list of bombs serves lookups by GUID and the proximity question. Positions go out
 * through SendPosition, loosely while periodic and guaranteed at the freeze.
 */
#include "Game/Independent/Entity/PhysicalObject/StaticObject/TremblerBomb/GLYNT_ServerEntity_TremblerBomb.h"

#include "Game/Independent/Dynamics/GLYNT_BoundingBox_System.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_CreateFromRecord.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Entity/Intangible/GLYNT_Hazard.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/TremblerBomb/GLYNT_TremblerBombRecords.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Independent/Core/Tevra_HashName.h"
#include "Independent/Core/Tevra_LOS.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Dynamics/Tevra_Dynamic_Object.h"
#include "Independent/Entity/Tevra_EntityKindList.h"
#include "Independent/Entity/Tevra_EntityRecord.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"

#include <vector>

namespace
{
// Holds the bombs alive on the host, hashed by GUID; 3 as the log2 gives 2^3 = 8 buckets. The
// constructor adds to it and the destructor takes out.
Tevra_EntityKindList<GLYNT_ServerEntity_TremblerBomb, GLYNT_ServerEntity_TremblerBomb::LIST_LOG2_BUCKETS>
    s_xServerTremblers;

// Players and NPCs alone can set a bomb off. One already waiting to be destroyed is left out, so a
// dying entity does not trigger it in its last frame.
bool IsTremblerVictim(const GLYNT_ServerEntity_PhysicalObject& rxObject)
{
    const u16 uClassification = rxObject.GetClassification();
    return (uClassification == GLYNTEntityClass_Player || uClassification == GLYNTEntityClass_NPC) &&
           !rxObject.IsDestroyPending();
}
} // namespace

GLYNT_ServerEntity_TremblerBomb::GLYNT_ServerEntity_TremblerBomb(Tevra_Guid uGuid)
    : Tevra_Entity_Server(uGuid, GLYNTEntityClass_TremblerBomb), Tevra_ServerEntity_StaticObject(false, uGuid),
      GLYNT_ServerEntity_StaticObject(uGuid, GLYNTEntityClass_TremblerBomb)
{
    SetClassification(GLYNTEntityClass_TremblerBomb);
    // A block the base constructors may have left is excluded first; the flag is cleared again
    // only once the moving body has been allocated below.
    if (Tevra_Dynamic_Object* pxBlock = GetDynamicsBlock())
        pxBlock->SetFlag(Tevra_Dynamic_Object::FLAG_EXCLUDED, true);
    RequestClientUpdate(true);
    // A body of the moving kind that the players and NPCs pass through, which lands and stays down.
    if (AllocateDynamicsBlock(TEVRA_DYNAMIC_BLOCK_DYNAMIC))
    {
        Tevra_Dynamic_Object* pxBlock = GetDynamicsBlock();
        pxBlock->SetFlag(Tevra_Dynamic_Object::FLAG_IGNORE_DYNAMIC, true);
        pxBlock->SetFlag(Tevra_Dynamic_Object::FLAG_EXCLUDED, false);
        pxBlock->SetFlag(Tevra_Dynamic_Object::FLAG_STEP_UP, false);
        // Settle reads this flag as "resting on something", so the body starts unsupported and has
        // to be found on the ground before it can freeze.
        pxBlock->SetFlag(Tevra_Dynamic_Object::FLAG_ON_GROUND, false);
        pxBlock->SetBounce(RESTITUTION);
    }
    // Needs the block from above, since the collision box is hung on it.
    ApplyFixedModel();
    // A bomb made while the game runs is announced at once. A level's bomb is announced as every level object is,
    // once its record has placed it: a client that hears of it first asks for it.
    if (GetGuid() >= TEVRA_GUID_FIRST_RUNTIME)
        WriteCreateMessage(TEVRA_GUID_CLIENTENTITIES);
    // A second bomb with the same GUID stays out of the list and keeps m_bListed false. FindEntity
    // and IsArmedBombWithin then do not see it, though it still exists as an entity.
    if (TEVRA_VERIFY(!s_xServerTremblers.GetList().FindObject(GetGuid()), "object already exists in list"))
    {
        s_xServerTremblers.Add(this);
        m_bListed = true;
    }
}

GLYNT_ServerEntity_TremblerBomb::~GLYNT_ServerEntity_TremblerBomb()
{
    // An unlisted duplicate must not touch the list, where its GUID belongs to another bomb.
    if (m_bListed)
        s_xServerTremblers.Remove(this);
}

GLYNT_ServerEntity_TremblerBomb* GLYNT_ServerEntity_TremblerBomb::FindEntity(Tevra_Guid uGuid, bool bSkipDestroyPending)
{
    return s_xServerTremblers.GetList().FindObject(uGuid, bSkipDestroyPending);
}

const Tevra_HashedList<GLYNT_ServerEntity_TremblerBomb>& GLYNT_ServerEntity_TremblerBomb::GetList()
{
    return s_xServerTremblers.GetList();
}

bool GLYNT_ServerEntity_TremblerBomb::IsArmedBombWithin(const Tevra_Vector_3& xPosition, f32 fDistanceSquared)
{
    for (Tevra_HashedList<GLYNT_ServerEntity_TremblerBomb>::Iterator xIterator(&s_xServerTremblers.GetList(), true);
         !xIterator.Done(); xIterator.Next())
    {
        const GLYNT_ServerEntity_TremblerBomb* pxBomb = xIterator.GetCurrent();
        // "Armed" here means not yet exploded, so a bomb whose shot delay is running still counts.
        // The comparison is strict and in squared metres: with a limit of 25, a bomb offset by (3,
        // 0, 4) gives exactly 25 and is not within it.
        if (pxBomb && !pxBomb->HasExploded() && (pxBomb->GetPosition() - xPosition).MagnitudeSquared() < fDistanceSquared)
            return true;
    }
    return false;
}

Tevra_Entity_Server* GLYNT_ServerEntity_TremblerBomb::CreateFromChunk(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord)
{
    return GLYNT_CreateFromRecord<GLYNT_ServerEntity_TremblerBomb>(uGuid, rxRecord);
}

// Called at construction and again after a record is read, because the record brings a shape of
// its own. Without a dynamics block only the shape is set.
void GLYNT_ServerEntity_TremblerBomb::ApplyFixedModel()
{
    SetShape(Tevra_HashName(MODEL));
    Tevra_Dynamic_Object* pxBlock = GetDynamicsBlock();
    if (!pxBlock)
        return;
    // When no box is found the body keeps the collision object it had.
    if (Tevra_Collision_Object* pxBox = GLYNT_BoundingBox_System::GetBoundingBoxForObject(BOX_KIND, 0, GetGuid()))
        pxBlock->SetCollisionObject(pxBox);
    // Has to follow the change of collision object, so that the world box matches the new one.
    pxBlock->RecomputeWorldBox();
}

// Reads the same excluded flag that Settle sets, so there is no separate frozen state to keep in
// step. A bomb without a body counts as frozen.
bool GLYNT_ServerEntity_TremblerBomb::IsFrozen() const
{
    const Tevra_Dynamic_Object* pxBlock = GetDynamicsBlock();
    return !pxBlock || pxBlock->IsExcluded();
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ServerEntity_TremblerBomb::Update
//   A bomb at 0 health waits only for its armed explosion.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ServerEntity_TremblerBomb::Update()
{
    if (m_bExploded || IsDestroyPending())
        return;
    // At 0 health the bomb no longer moves, settles or looks for victims; the timer below is all
    // that remains.
    if (GetHealth() > 0.0f)
    {
        Tevra_ServerEntity_PhysicalObject::Update();
        Settle();
        const Tevra_Guid uTrigger = FindTrigger();
        if (uTrigger != TEVRA_GUID_UNREGISTERED)
        {
            Explode(uTrigger);
            return;
        }
    }
    // The first test keeps out NO_PENDING_EXPLOSION, which is -1 and would otherwise always lie in
    // the past. Armed at game time 30.0, the bomb is due at 30.2 and goes off on the first frame
    // whose time is beyond that.
    if (m_fPendingExplosionTime > 0.0f && m_fPendingExplosionTime < Tevra_Timers::GetGameTime())
        Explode(m_uPendingAttacker);
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ServerEntity_TremblerBomb::Settle
//   The countdown starts at the making, so a bomb that rests after its first second freezes at once, and one still
//   bouncing freezes on the first frame it rests.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ServerEntity_TremblerBomb::Settle()
{
    Tevra_Dynamic_Object* pxBlock = GetDynamicsBlock();
    // Once the body is excluded this returns early, which is why the guaranteed position below is
    // sent a single time.
    if (!pxBlock || pxBlock->IsExcluded())
        return;
    const bool bSupported = pxBlock->HasFlag(Tevra_Dynamic_Object::FLAG_ON_GROUND);
    if (bSupported && !m_bSettleRunning)
    {
        m_bSettleRunning = true;
        m_fSettleCountdown = SETTLE_TIME;
    }
    // Runs in the air as well as on the ground and may go below 0. A bomb resting from 0.4 s on
    // waits until about 1.0 s; one that lands at 1.4 s has about -0.4 left and freezes on that
    // frame.
    if (m_bSettleRunning)
        m_fSettleCountdown -= Tevra_Timers::GetFrameTime();
    if (m_fSettleCountdown <= 0.0f && bSupported)
    {
        m_fSettleCountdown = 0.0f;
        // From here on IsFrozen answers true. FindTrigger does not look at this flag, so a frozen
        // bomb is as live as a falling one.
        pxBlock->SetFlag(Tevra_Dynamic_Object::FLAG_EXCLUDED, true);
        // The clients learn for certain where it came to rest.
        SendPosition(true);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ServerEntity_TremblerBomb::FindTrigger
//   The line runs from the bomb towards the human, at most 5 m, the bomb itself left out: he must be the first
//   thing it meets.
// ---------------------------------------------------------------------------------------------------------------
Tevra_Guid GLYNT_ServerEntity_TremblerBomb::FindTrigger() const
{
    const Tevra_Vector_3 xBomb = GetPosition();
    // GUIDs are gathered first and looked up again in the second loop, so no list iterator or
    // object pointer is held across the line tests.
    std::vector<Tevra_Guid> xHumans;
    for (Tevra_HashedList<GLYNT_ServerEntity_PhysicalObject>::Iterator xIterator(
             &GLYNT_ServerEntity_PhysicalObject::GetList(), true);
         !xIterator.Done(); xIterator.Next())
    {
        const GLYNT_ServerEntity_PhysicalObject* pxObject = xIterator.GetCurrent();
        if (pxObject && IsTremblerVictim(*pxObject))
            xHumans.push_back(pxObject->GetGuid());
    }
    for (Tevra_Guid uHuman : xHumans)
    {
        const GLYNT_ServerEntity_PhysicalObject* pxHuman = GLYNT_ServerEntity_PhysicalObject::FindEntity(uHuman);
        if (!pxHuman)
            continue;
        // Keeps its full length for the distance test; Normalise further down turns it into a
        // direction in place, so the order matters.
        Tevra_Vector_3 xToHuman = pxHuman->GetPosition() - xBomb;
        // The distance is strict and the speed inclusive: exactly 5 m away does not trigger,
        // exactly 3 m/s does. A move of (2, 0, 2) gives 8, below 9, and is too slow. Written as
        // negations, both tests also reject a value that is not a number.
        if (!(xToHuman.MagnitudeSquared() < TRIGGER_DISTANCE_SQUARED) ||
            !(pxHuman->GetMoveVector().MagnitudeSquared() >= TRIGGER_SPEED_SQUARED))
            continue;
        // Standing on the bomb is in sight of it.
        if (xToHuman.Normalise() <= 0.0f)
            return uHuman;
        Tevra_LOS_Query xQuery;
        xQuery.SetWithDistance(xBomb, xToHuman, GetGuid(), TRIGGER_DISTANCE);
        const Tevra_LOS_Result& rxHit = Tevra_LOS::TestEnvironmentAndEntities(xQuery);
        // Both parts must hold: the thing hit is this very human, and the line did not end on the
        // level. Otherwise the search goes on with the next one, so the result is the first match
        // in list order, not the nearest.
        if (rxHit.m_uEntity == uHuman && !rxHit.m_bLevelHit)
            return uHuman;
    }
    return TEVRA_GUID_UNREGISTERED;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ServerEntity_TremblerBomb::ApplyDamage
//   A hit takes the health down once, through the static object's handling. The shot that first brings it to 0
//   arms the explosion 0.2 s on, for its shooter; what comes after changes neither.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ServerEntity_TremblerBomb::ApplyDamage(const GLYNT_DamageRecord& rxRecord)
{
    // A bomb already at 0 health takes no more damage, which keeps later hits from changing the
    // time or the credited attacker.
    if (GetHealth() <= 0.0f || m_bExploded || IsDestroyPending())
        return;
    // Taken before the base call, because that call may reach OnDestroyed, which arms the timer
    // with no owner. Read afterwards, it could no longer tell an older arming from one made by
    // this hit.
    const bool bWasArmed = m_fPendingExplosionTime > 0.0f;
    GLYNT_ServerEntity_StaticObject::ApplyDamage(rxRecord);
    if (bWasArmed || GetHealth() > 0.0f || m_bExploded)
        return;
    // Written directly and not through ArmPendingExplosion, which would refuse if OnDestroyed had
    // armed the bomb a moment ago. The shooter thus replaces NO_OWNER.
    m_fPendingExplosionTime = Tevra_Timers::GetGameTime() + SHOT_DELAY;
    m_uPendingAttacker = rxRecord.m_uAttacker;
}

void GLYNT_ServerEntity_TremblerBomb::OnDestroyed()
{
    // Names the physical object's version outright, passing over any handling in the classes
    // between.
    Tevra_ServerEntity_PhysicalObject::OnDestroyed();
    ArmPendingExplosion(GLYNT_Hazard::NO_OWNER);
}

void GLYNT_ServerEntity_TremblerBomb::ArmPendingExplosion(Tevra_Guid uOwner)
{
    // The first arming wins: a later call can neither push the time back nor change the owner.
    if (m_bExploded || m_fPendingExplosionTime > 0.0f)
        return;
    m_fPendingExplosionTime = Tevra_Timers::GetGameTime() + SHOT_DELAY;
    m_uPendingAttacker = uOwner;
}

void GLYNT_ServerEntity_TremblerBomb::Explode(Tevra_Guid uOwner)
{
    if (m_bExploded)
        return;
    // Set before the blast, so that damage or a further Explode call coming back to this bomb
    // during it is ignored.
    m_bExploded = true;
    // Copied up front; the blast and the message then share one point whatever happens to the
    // entity.
    const Tevra_Vector_3 xPosition = GetPosition();
    GLYNT_Hazard::NoteFired("trembler", GetGuid());
    GLYNT_Hazard::Explode(xPosition, uOwner, EXPLOSION_TYPE, WEAPON_TYPE);
    GLYNT_Hazard::SendExplosionMessage(xPosition, Tevra_Vector_3(0.0f, -1.0f, 0.0f), EXPLOSION_TYPE);
    // Comes last, since the steps above still use the bomb's position and GUID.
    DestroyAndNotifyClients();
}

// ---------------------------------------------------------------------------------------------------------------
// Messages
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_ServerEntity_TremblerBomb::HandleMessage(Tevra_Message* pxMessage)
{
    if (!TEVRA_VERIFY(pxMessage, "pxMessage"))
        return false;
    const u16 uId = pxMessage->GetMessageId();
    if (uId == TEVRA_MSG_CLIENTUPDATE || uId == GLYNT_MSG_CLIENTCREATE)
    {
        // The host alone says where the bomb is; its own client halves take these, not the server half.
        if (!Tevra_Network_SenderCheck::IsTrustedSource(*pxMessage))
            Tevra_Network_SenderCheck::Refuse(*pxMessage, "a trembler bomb's state is the host's");
        // Reported as handled whether or not the sender was refused, so neither message reaches
        // the base class.
        return true;
    }
    return GLYNT_ServerEntity_StaticObject::HandleMessage(pxMessage);
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ServerEntity_TremblerBomb::SendClientUpdate
//   The periodic positions travel in the update packages, which send only a change beyond the layout's threshold;
//   the one sent when the bomb freezes is guaranteed.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ServerEntity_TremblerBomb::SendClientUpdate()
{
    SendPosition(false);
    // Asks for the next update each time, which keeps the periodic positions going even after the
    // freeze.
    RequestClientUpdate(true);
}

void GLYNT_ServerEntity_TremblerBomb::SendPosition(bool bGuaranteed)
{
    Tevra_Message* pxMessage =
        Tevra_Network::CreateMessage(TEVRA_MSG_CLIENTUPDATE, GLYNT_TremblerBomb_UpdateData::SIZE, GetClassification());
    if (!pxMessage)
        return;
    GLYNT_TremblerBomb_UpdateData xData;
    xData.m_xPosition = GetPosition();
    Tevra_WriteMessageData(*pxMessage, xData);
    // A lost periodic position is made good by a later one; the freeze position has to arrive.
    pxMessage->SetGuaranteed(bGuaranteed);
    SendMessage(pxMessage, TEVRA_GUID_CLIENTENTITIES);
}

void GLYNT_ServerEntity_TremblerBomb::WriteCreateMessage(Tevra_Guid uReceiver)
{
    Tevra_Message* pxMessage =
        Tevra_Network::CreateMessage(GLYNT_MSG_CLIENTCREATE, GLYNT_TremblerBomb_CreateData::SIZE, GetClassification());
    if (!pxMessage)
        return;
    GLYNT_TremblerBomb_CreateData xData;
    FillCreateData(xData.m_xStatic);
    Tevra_WriteMessageData(*pxMessage, xData);
    pxMessage->SetGuaranteed(true);
    // The group receiver takes the ordinary send; a particular receiver goes through
    // SendToClientEntities, so that a client asking for a level's bomb can be answered alone.
    if (uReceiver == TEVRA_GUID_CLIENTENTITIES)
    {
        SendMessage(pxMessage, TEVRA_GUID_CLIENTENTITIES);
        return;
    }
    TEVRA_ASSERT(uReceiver != TEVRA_GUID_UNREGISTERED,
                 "sending guaranteed creation message to multiple clients - possible bandwidth wastage");
    SendToClientEntities(pxMessage, uReceiver);
}

void GLYNT_ServerEntity_TremblerBomb::ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor)
{
    // On a failed read the model and box stay as the constructor set them.
    if (!ReadStaticRecord(rxCursor))
        return;
    // The record has just supplied shape and place, so the fixed model goes back on and the world
    // box is worked out again.
    ApplyFixedModel();
}
