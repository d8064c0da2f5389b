/*
 * Runs the host's side of scenery that stands still: it takes damage, sets off the explosion,
 * decides what is left after destruction and keeps the client halves told. When the health first
 * reaches 0 the explosion hook is called; destruction then either announces a replacement model
 * and leaves the entity in place, or destroys it and excludes its block. The state added here is
 * the explosion type and the static flags: the saved record holds both whole, the create message
 * only the type and the aim-assist bit. The hooks are shared by all objects and must be set before
 * explosions or fragment animations can happen.
 */
#include "Game/Independent/Entity/PhysicalObject/StaticObject/GLYNT_ServerEntity_StaticObject.h"

#include "Game/Independent/Entity/EntitySystem/GLYNT_CreateFromRecord.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/GLYNT_StaticObjectRecords.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Dynamics/Tevra_Dynamic_Object.h"
#include "Independent/Entity/Tevra_EntityRecord.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"

namespace
{
// Both pointers are null until SetHooks runs, so each use tests its pointer first.
GLYNT_ServerEntity_StaticObject::Hooks s_xServerHooks;

// The kinds whose destroyed model follows the game's rule; every other takes the engine's fragment shape.
bool UsesGameDestroyedModel(u16 uClassification)
{
    return uClassification == TevraEntityClass_StaticObject || uClassification == TevraEntityClass_DestructibleLight ||
           uClassification == GLYNTEntityClass_Armoury || uClassification == GLYNTEntityClass_SurveilanceCamera;
}
} // namespace

void GLYNT_ServerEntity_StaticObject::SetHooks(const Hooks& xHooks)
{
    // The whole set is replaced: a pointer left null in xHooks switches that hook off, even if an
    // earlier call had set it.
    s_xServerHooks = xHooks;
}

// The engine bases named here are virtual, so these initialisers take effect only when this class
// is the most derived one; a derived kind's constructor must name them itself.
GLYNT_ServerEntity_StaticObject::GLYNT_ServerEntity_StaticObject(Tevra_Guid uGuid, u16 uClassification)
    : Tevra_Entity_Server(uGuid, uClassification), Tevra_ServerEntity_StaticObject(true, uGuid),
      GLYNT_ServerEntity_PhysicalObject(uGuid, uClassification)
{
}

GLYNT_ServerEntity_StaticObject::~GLYNT_ServerEntity_StaticObject() = default;

Tevra_Entity_Server* GLYNT_ServerEntity_StaticObject::CreateFromChunk(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord)
{
    return GLYNT_CreateFromRecord<GLYNT_ServerEntity_StaticObject>(uGuid, rxRecord);
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ServerEntity_StaticObject::ApplyDamage
//   Only the damage that first takes the health to 0 sets the explosion off; later damage finds it at 0 already.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ServerEntity_StaticObject::ApplyDamage(const GLYNT_DamageRecord& rxRecord)
{
    // Read before the base class changes the health. With health 30, a hit of 50 finds bWasDead
    // false and explodes; the next hit finds it true and returns early.
    const bool bWasDead = GetHealth() <= 0.0f;
    GLYNT_ServerEntity_PhysicalObject::ApplyDamage(rxRecord);
    if (bWasDead || GetHealth() > 0.0f || m_uExplosionType == NO_EXPLOSION || !s_xServerHooks.pfnExplode)
        return;
    // The attacker is passed on as the owner of the explosion, so what it does counts as that
    // attacker's, with WEAPON_NONE as the weapon type.
    s_xServerHooks.pfnExplode(GetPosition(), rxRecord.m_uAttacker, m_uExplosionType, WEAPON_NONE);
}

void GLYNT_ServerEntity_StaticObject::OnDestroyed()
{
    Tevra_ServerEntity_PhysicalObject::OnDestroyed();
    // When a model was found the entity is not destroyed and its block keeps its flags, since the
    // object still stands there in its destroyed form.
    if (ReplaceWithDestroyedShape(false))
        return;
    Destroy();
    if (Tevra_Message* pxMessage = Tevra_Network::CreateMessage(GLYNT_MSG_DESTROY_STATICOBJECT, 0, GetClassification()))
    {
        // Guaranteed because the message is sent just this once; a client half that missed it
        // would go on showing the object.
        pxMessage->SetGuaranteed(true);
        SendToClientEntities(pxMessage);
    }
    if (Tevra_Dynamic_Object* pxBlock = GetDynamicsBlock())
        pxBlock->SetFlag(Tevra_Dynamic_Object::FLAG_EXCLUDED, true);
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ServerEntity_StaticObject::ReplaceWithDestroyedShape
//   The shape's fragment data names the destroyed model: its main fragment shape, else (when the level asks for
//   it) its fragment animation. An animated object, one without a shape and one already removed have none.
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_ServerEntity_StaticObject::ReplaceWithDestroyedShape(bool bInstant)
{
    // The other kinds leave the choice to the engine, and bInstant has no effect for them.
    if (!UsesGameDestroyedModel(GetClassification()))
        return ReplaceWithFragmentShape();
    const u32 uShapeID = GetShapeID();
    if (IsAnimated() || uShapeID == 0 || (GetObjectFlags() & OBJECT_FLAG_REMOVED))
        return false;
    const FragmentHooks& xFragments = GetFragmentHooks();
    u32 uFragmentType = 0;
    // A missing hook counts the same as a shape without fragment data: no model, so OnDestroyed
    // removes the object.
    if (!xFragments.pfnGetFragmentType || !xFragments.pfnGetFragmentType(uShapeID, uFragmentType))
        return false;
    const u32 uMainShape = xFragments.pfnGetMainFragmentShape ? xFragments.pfnGetMainFragmentShape(uFragmentType) : 0;
    if (uMainShape != 0)
    {
        // A main shape wins even when the fragment animation flag is set. The animation id of 0
        // marks a plain shape.
        SendReplaceMessage(uMainShape, 0, bInstant);
        return true;
    }
    if ((m_uStaticFlags & STATIC_FLAG_FRAGMENT_ANIMATION) && s_xServerHooks.pfnGetFragmentAnimation)
    {
        const u32 uAnimID = s_xServerHooks.pfnGetFragmentAnimation(uFragmentType);
        if (uAnimID != 0)
        {
            // The animation's id goes into both fields; the non-zero second one tells this case
            // from a main shape.
            SendReplaceMessage(uAnimID, uAnimID, bInstant);
            return true;
        }
    }
    return false;
}

void GLYNT_ServerEntity_StaticObject::SendReplaceMessage(u32 uShapeID, u32 uAnimID, bool bInstant) const
{
    Tevra_Message* pxMessage = Tevra_Network::CreateMessage(GLYNT_MSG_REPLACE_STATICOBJECT,
                                                            GLYNT_StaticObject_ReplaceData::SIZE, GetClassification());
    if (!pxMessage)
        return;
    GLYNT_StaticObject_ReplaceData xData;
    xData.m_uShapeID = uShapeID;
    xData.m_uAnimID = uAnimID;
    xData.m_bInstant = bInstant;
    Tevra_WriteMessageData(*pxMessage, xData);
    pxMessage->SetGuaranteed(true);
    SendToClientEntities(pxMessage);
}

// ---------------------------------------------------------------------------------------------------------------
// Messages
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_ServerEntity_StaticObject::HandleMessage(Tevra_Message* pxMessage)
{
    if (!TEVRA_VERIFY(pxMessage, "pxMessage"))
        return false;
    const u16 uId = pxMessage->GetMessageId();
    if (uId != GLYNT_MSG_TARGETASSIST_ON && uId != GLYNT_MSG_TARGETASSIST_OFF)
        return GLYNT_ServerEntity_PhysicalObject::HandleMessage(pxMessage);
    // A message refused here still counts as handled: it changes no flag, is not forwarded and
    // does not reach the base class.
    if (!Tevra_Network_SenderCheck::IsHostsOwn(*pxMessage))
        return true;
    // The bit is kept on this side as well as forwarded, so that clients joining later get it in
    // the create message and saved games keep it.
    if (uId == GLYNT_MSG_TARGETASSIST_ON)
        m_uStaticFlags |= STATIC_FLAG_AIM_ASSIST;
    else
        m_uStaticFlags &= ~STATIC_FLAG_AIM_ASSIST;
    Tevra_Network::ForwardMessage(pxMessage, TEVRA_GUID_CLIENTENTITIES, GetGuid(), pxMessage->IsGuaranteed());
    return true;
}

void GLYNT_ServerEntity_StaticObject::FillCreateData(GLYNT_StaticObject_CreateData& rxData) const
{
    // The qualified name is needed: this class's own FillCreateData hides the engine's, which
    // fills the object part.
    Tevra_ServerEntity_PhysicalObject::FillCreateData(rxData.m_xObject);
    rxData.m_uExplosionType = m_uExplosionType;
    rxData.m_bAimAssistZone = IsAimAssistZone();
}

void GLYNT_ServerEntity_StaticObject::WriteCreateMessage(Tevra_Guid uReceiver)
{
    Tevra_Message* pxMessage =
        Tevra_Network::CreateMessage(GLYNT_MSG_CLIENTCREATE, GLYNT_StaticObject_CreateData::SIZE, GetClassification());
    if (!pxMessage)
        return;
    GLYNT_StaticObject_CreateData xData;
    FillCreateData(xData);
    Tevra_WriteMessageData(*pxMessage, xData);
    pxMessage->SetGuaranteed(true);
    TEVRA_ASSERT(uReceiver != TEVRA_GUID_UNREGISTERED,
                 "sending guaranteed creation message to multiple clients - possible bandwidth wastage");
    SendToClientEntities(pxMessage, uReceiver);
    // Sent after the create message, because the replacement needs a client half to act on.
    // Instant, since the destruction itself is already over for whoever joins now.
    if (GetHealth() <= 0.0f)
        ReplaceWithDestroyedShape(true);
}

void GLYNT_ServerEntity_StaticObject::SendClientUpdate()
{
    Tevra_Message* pxMessage =
        Tevra_Network::CreateMessage(TEVRA_MSG_CLIENTUPDATE, GLYNT_StaticObject_UpdateData::SIZE, GetClassification());
    if (!pxMessage)
        return;
    GLYNT_StaticObject_UpdateData xData;
    // An update carries the object's full current state and not a difference. The explosion type
    // and the aim-assist zone are left out; the zone changes through its own messages.
    Tevra_ServerEntity_PhysicalObject::FillCreateData(xData.m_xObject);
    Tevra_WriteMessageData(*pxMessage, xData);
    SendMessage(pxMessage, TEVRA_GUID_CLIENTENTITIES);
}

// ---------------------------------------------------------------------------------------------------------------
// The record
// ---------------------------------------------------------------------------------------------------------------
u32 GLYNT_ServerEntity_StaticObject::GetStaticRecordSize() const
{
    // The 16 bytes are the version, explosion type and static flags (12) plus the engine static
    // object's version word (4). A change to WriteStaticRecord must be matched here.
    return OWN_RECORD_BYTES + GLYNT_ServerEntity_PhysicalObject::GetChunkBufferSize();
}

void GLYNT_ServerEntity_StaticObject::WriteStaticRecord(Tevra_Chunk_Stream& rxCursor) const
{
    // The version has to come first, as the reader decides from it which words follow. This order
    // must stay the same as in ReadStaticRecord.
    rxCursor << CURRENT_VERSION << m_uExplosionType << m_uStaticFlags;
    Tevra_ServerEntity_StaticObject::WriteChunkBuffer(rxCursor);
    GLYNT_ServerEntity_PhysicalObject::WriteChunkBuffer(rxCursor);
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ServerEntity_StaticObject::ReadStaticRecord
//   A version this reader does not know has a layout it cannot guess: the record is refused rather than read as
//   another version's. The object's own words are taken only once the whole record has been read.
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_ServerEntity_StaticObject::ReadStaticRecord(Tevra_Chunk_Stream& rxCursor)
{
    s32 iVersion = 0;
    if (!Tevra_EntityRecord::ReadVersion(rxCursor, 0, CURRENT_VERSION, iVersion, "Invalid version"))
        return false;
    u32 uExplosionType = NO_EXPLOSION;
    u32 uStaticFlags = 0;
    // Words an older version lacks keep their defaults. A version 1 record gives its explosion
    // type and flags of 0, so no aim-assist and no fragment animation; version 0 has no explosion
    // either.
    if (iVersion >= 1)
        rxCursor >> uExplosionType;
    if (iVersion >= 2)
        rxCursor >> uStaticFlags;
    if (Tevra_EntityRecord::IsRefused(rxCursor))
        return false;
    Tevra_ServerEntity_StaticObject::ReadChunkBuffer(rxCursor);
    // Checked after each part, so that a later part is never read from a cursor that has already
    // been refused.
    if (Tevra_EntityRecord::IsRefused(rxCursor))
        return false;
    GLYNT_ServerEntity_PhysicalObject::ReadChunkBuffer(rxCursor);
    if (Tevra_EntityRecord::IsRefused(rxCursor))
        return false;
    m_uExplosionType = uExplosionType;
    m_uStaticFlags = uStaticFlags;
    return true;
}

u32 GLYNT_ServerEntity_StaticObject::GetChunkBufferSize() const
{
    return GetStaticRecordSize();
}

void GLYNT_ServerEntity_StaticObject::WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const
{
    WriteStaticRecord(rxCursor);
}

void GLYNT_ServerEntity_StaticObject::ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor)
{
    // There is no result to return here; a kind that must know whether the record was taken calls
    // ReadStaticRecord itself.
    ReadStaticRecord(rxCursor);
}
