/*
 * Applies the host's messages to a client's static object: its creation, state updates, aim assist
 * zone, destruction and replacement by a broken shape. Messages are filtered by id and time stamp
 * before they take effect, and ids not known here go on to the engine's static and physical object
 * classes. Two flags govern the end of an object: m_bEffectsPlayed lets the destruction effects
 * run once, and m_bReplaced shuts out further state. Effects go through hooks that must be set
 * beforehand to show anything. The line of sight test also feeds the aim assist while one of its
 * queries runs.
 */
#include "Game/Independent/Entity/PhysicalObject/StaticObject/GLYNT_ClientEntity_StaticObject.h"

#include "Game/Independent/Controls/GLYNT_AimAssist.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_Entity_System.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/GLYNT_StaticObjectRecords.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_LOS.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"

namespace
{
// Shared by all static objects. Each hook is tested before its call, so one left null just leaves
// out its effect.
GLYNT_ClientEntity_StaticObject::Hooks s_xClientHooks;
} // namespace

void GLYNT_ClientEntity_StaticObject::SetHooks(const Hooks& xHooks)
{
    // The whole set is replaced: a hook missing from xHooks is lost even if an earlier call had
    // set it.
    s_xClientHooks = xHooks;
}

GLYNT_ClientEntity_StaticObject::GLYNT_ClientEntity_StaticObject(u16 uClassification)
{
    SetClassification(uClassification);
}

GLYNT_ClientEntity_StaticObject::~GLYNT_ClientEntity_StaticObject() = default;

Tevra_Entity_Client* GLYNT_ClientEntity_StaticObject::CreateFromMessage(Tevra_Message* pxMessage)
{
    // Only the plain static object is made here. A derived kind with its own classification, such
    // as the armoury, needs its own maker.
    if (!TEVRA_VERIFY(pxMessage, "pxMessage") ||
        !TEVRA_VERIFY(pxMessage->GetMessageId() == GLYNT_MSG_CLIENTCREATE,
                      "pxMessage->GetMsgID() == GLYNT_MSG_CLIENTCREATE") ||
        !TEVRA_VERIFY(pxMessage->GetClassification() == TevraEntityClass_StaticObject,
                      "pxMessage->GetEntityClassification() == TevraEntityClass_StaticObject"))
        return nullptr;
    GLYNT_ClientEntity_StaticObject* pxObject = TEVRA_NEW GLYNT_ClientEntity_StaticObject();
    if (pxObject)
        pxObject->HandleMessage(pxMessage);
    return pxObject;
}

bool GLYNT_ClientEntity_StaticObject::IsDroppedWithoutClientHalf(u16 uMessageId)
{
    // These messages change an object that already exists, so without a client half there is
    // nothing for them to act on. Create and update answer false: the one makes the half, and the
    // other lets a machine that lacks it ask for the create message.
    switch (uMessageId)
    {
    case GLYNT_MSG_TARGETASSIST_ON:
    case GLYNT_MSG_TARGETASSIST_OFF:
    case GLYNT_MSG_DESTROY_STATICOBJECT:
    case GLYNT_MSG_REPLACE_STATICOBJECT:
    case TEVRA_MSG_PICKUP_COLLECT:
        return true;
    default:
        return false;
    }
}

f32* GLYNT_ClientEntity_StaticObject::GetMessageTimeStamp(u16 uMessageId)
{
    // Destroy and replace have separate stamps, so a newer message of one kind does not make the
    // other look overtaken.
    switch (uMessageId)
    {
    case GLYNT_MSG_DESTROY_STATICOBJECT:
        return &m_fDestroyTimeStamp;
    case GLYNT_MSG_REPLACE_STATICOBJECT:
        return &m_fReplaceTimeStamp;
    case GLYNT_MSG_TARGETASSIST_ON:
    case GLYNT_MSG_TARGETASSIST_OFF:
        return nullptr;
    default:
        return GLYNT_ClientEntity_PhysicalObject::GetMessageTimeStamp(uMessageId);
    }
}

bool GLYNT_ClientEntity_StaticObject::HandleMessage(Tevra_Message* pxMessage)
{
    if (!pxMessage)
        return false;
    if (HandleStaticMessage(*pxMessage))
        return true;
    // The physical object's handler is asked only when the static object's handler has not taken
    // the message.
    return Tevra_ClientEntity_StaticObject::HandleMessage(pxMessage) ||
           Tevra_ClientEntity_PhysicalObject::HandleMessage(pxMessage);
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ClientEntity_StaticObject::HandleStaticMessage
//   Every message of this layer is checked against its time stamp first; one overtaken by a newer one is dropped.
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_ClientEntity_StaticObject::HandleStaticMessage(Tevra_Message& rxMessage)
{
    const u16 uId = rxMessage.GetMessageId();
    // Ids of other layers leave before the stamp check, so this layer does not touch their stamps.
    switch (uId)
    {
    case GLYNT_MSG_CLIENTCREATE:
    case TEVRA_MSG_CLIENTUPDATE:
    case GLYNT_MSG_TARGETASSIST_ON:
    case GLYNT_MSG_TARGETASSIST_OFF:
    case GLYNT_MSG_DESTROY_STATICOBJECT:
    case GLYNT_MSG_REPLACE_STATICOBJECT:
        break;
    default:
        return false;
    }
    // An overtaken message is answered as handled. With false, HandleMessage would offer it to the
    // base classes, which could still apply it.
    if (!GLYNT_Entity_System::CheckMessageTimeStamp(rxMessage, GetMessageTimeStamp(uId)))
        return true;
    switch (uId)
    {
    case GLYNT_MSG_CLIENTCREATE:
    {
        // An empty create message is accepted without effect and without a report.
        if (rxMessage.GetDataSize() == 0)
            return true;
        GLYNT_StaticObject_CreateData xData;
        if (!Tevra_ReadMessageData(rxMessage, xData))
            return Tevra_Network_SenderCheck::Refuse(rxMessage, "static object create data of the wrong size"), true;
        ApplyCreateData(xData, rxMessage.GetSentTime());
        return true;
    }
    case TEVRA_MSG_CLIENTUPDATE:
    {
        if (rxMessage.GetDataSize() == 0)
            return true;
        GLYNT_StaticObject_UpdateData xData;
        if (!Tevra_ReadMessageData(rxMessage, xData))
            return Tevra_Network_SenderCheck::Refuse(rxMessage, "static object update of the wrong size"), true;
        // An update carries only the object's state; the explosion type and the zone come with the
        // create data.
        ApplyState(xData.m_xObject, rxMessage.GetSentTime());
        return true;
    }
    case GLYNT_MSG_TARGETASSIST_ON:
        m_bAimAssistZone = true;
        return true;
    case GLYNT_MSG_TARGETASSIST_OFF:
        m_bAimAssistZone = false;
        return true;
    case GLYNT_MSG_DESTROY_STATICOBJECT:
        // The effects need the position and the shape still shown, so they run before Destroy. If
        // destruction also reaches OnDestroyed, m_bEffectsPlayed keeps them from playing twice.
        PlayDestructionEffects();
        Destroy();
        return true;
    // Only the replace message can arrive here, as the first switch let through just the six ids.
    default:
        ReplaceFromMessage(rxMessage);
        return true;
    }
}

bool GLYNT_ClientEntity_StaticObject::ReadCreateData(Tevra_RecordReader& rxReader)
{
    GLYNT_StaticObject_CreateData xData;
    if (!xData.Read(rxReader))
        return false;
    // A bare reader brings no sent time, so the state is applied at time 0. Data that cannot be
    // read leaves the object unchanged.
    ApplyCreateData(xData, 0.0f);
    return true;
}

void GLYNT_ClientEntity_StaticObject::ApplyCreateData(const GLYNT_StaticObject_CreateData& xData, f32 fTime)
{
    // These two are taken even on a replaced object, while ApplyState then does nothing.
    m_uExplosionType = xData.m_uExplosionType;
    m_bAimAssistZone = xData.m_bAimAssistZone;
    ApplyState(xData.m_xObject, fTime);
}

void GLYNT_ClientEntity_StaticObject::ApplyState(const Tevra_PhysicalObjectUpdate& xObject, f32 fTime)
{
    // Once replaced, the object keeps its end state: a state arriving later is ignored, whatever
    // its time.
    if (!m_bReplaced)
        ApplyClientUpdate(xObject, fTime, true);
}

void GLYNT_ClientEntity_StaticObject::OnDestroyed()
{
    PlayDestructionEffects();
}

void GLYNT_ClientEntity_StaticObject::PlayDestructionEffects()
{
    if (m_bEffectsPlayed)
        return;
    // Set before the hooks run and never cleared, so the destroy message, the replace message and
    // OnDestroyed share one showing of the effects.
    m_bEffectsPlayed = true;
    // Type 0 means no explosion, though the shape may still break into pieces. The direction (0,
    // -1, 0) is straight up, as y points down.
    if (m_uExplosionType != 0 && s_xClientHooks.pfnPlayExplosionEffects)
        s_xClientHooks.pfnPlayExplosionEffects(GetPosition(), Tevra_Vector_3(0.0f, -1.0f, 0.0f), m_uExplosionType);
    if (!s_xClientHooks.pfnBreakShape)
        return;
    // The pieces come from the shape it showed before it broke: a replaced object is given its new shape after.
    if (const Tevra_ShapeInstance* pxInstance = GetEntityShape().GetInstance())
        s_xClientHooks.pfnBreakShape(*pxInstance);
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ClientEntity_StaticObject::ReplaceFromMessage
//   An instant replacement (the object was destroyed before this machine joined), or one of an object already at
//   0, shows the end state without effects or sound; an animated model then starts at its end.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ClientEntity_StaticObject::ReplaceFromMessage(const Tevra_Message& rxMessage)
{
    if (!TEVRA_VERIFY(rxMessage.GetMessageId() == GLYNT_MSG_REPLACE_STATICOBJECT, "Wrong message") ||
        rxMessage.GetDataSize() == 0)
        return;
    GLYNT_StaticObject_ReplaceData xData;
    if (!Tevra_ReadMessageData(rxMessage, xData))
    {
        Tevra_Network_SenderCheck::Refuse(rxMessage, "replace data of the wrong size");
        return;
    }
    const f32 fTime = rxMessage.GetSentTime();
    // Must be worked out before SetHealthAt below, which puts the health to 0 and would make every
    // replacement look quiet.
    const bool bQuiet = xData.m_bInstant || GetHealth() <= 0.0f;
    // Marking the effects as played also silences a destroy message or an OnDestroyed that
    // follows.
    if (bQuiet)
        m_bEffectsPlayed = true;
    // The health is set even on an object already replaced; only the effects and the new shape are
    // skipped the second time.
    SetHealthAt(0.0f, fTime);
    if (m_bReplaced)
        return;
    // The new look is stamped REPLACE_STAMP_AHEAD past the message's sent time, so it ranks after
    // a shape stamped with that time itself. Without an animation the shape is set plainly; with
    // one, the shape id serves as the skin.
    m_bReplaced = true;
    if (!bQuiet)
    {
        PlayDestructionEffects();
        if (s_xClientHooks.pfnPlayShapeSound)
            s_xClientHooks.pfnPlayShapeSound(*this);
    }
    // An animation without its skin is the sender's fault: nothing is shown in its place.
    if (xData.m_uAnimID != 0 && xData.m_uShapeID == 0)
        Tevra_Network_SenderCheck::Refuse(rxMessage, "replace data names an animation without its skin");
    else if (xData.m_uAnimID != 0)
        SetSkinAndAnimationAt(xData.m_uShapeID, xData.m_uAnimID, 0, xData.m_bInstant ? INSTANT_ANIMATION_START : 0.0f,
                              fTime + REPLACE_STAMP_AHEAD);
    else
        SetShapeAt(xData.m_uShapeID, fTime + REPLACE_STAMP_AHEAD);
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ClientEntity_StaticObject::TestLineOfSight
//   With the zone on and an aim query running, the object reports how near the line passes its upright segment
//   (stickiness) and whether it is within the target radius, at the distance of the hit, or of the object when the
//   line misses the model.
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_ClientEntity_StaticObject::TestLineOfSight(const Tevra_LOS_Query& xQuery, Tevra_LOS_Result& rxResult)
{
    // The fine-test model cannot be a zone (the host's data may say so all the same): it is tested as without one.
    if (!m_bAimAssistZone || GetShapeID() == FINE_TEST_SHAPE)
    {
        // A coarse query on the fine-test model is the one case that needs a changed query. Other
        // combinations pass through as they came, including a fine query on that model with its
        // zone on.
        if (!xQuery.m_bCoarse || GetShapeID() != FINE_TEST_SHAPE)
            return Tevra_ClientEntity_PhysicalObject::TestLineOfSight(xQuery, rxResult);
        // The query belongs to the caller and is const, so the coarse flag is cleared in a copy.
        Tevra_LOS_Query xFine = xQuery;
        xFine.m_bCoarse = false;
        return Tevra_ClientEntity_PhysicalObject::TestLineOfSight(xFine, rxResult);
    }

    const Tevra_Vector_3 xAt = GetPosition();
    f32 fStickiness = 0.0f;
    bool bTarget = false;
    const Tevra_Vector_3 xFromStart = xAt - xQuery.m_xStart;
    const bool bQuery = GLYNT_AimAssist::IsQueryRunning();
    // Nothing is measured when no aim query runs or when the line starts almost at the object.
    // Both values then stay at their defaults and nothing is reported below.
    if (bQuery && xFromStart.DotProduct(xFromStart) > AIM_ZONE_NEAREST_SQUARED)
    {
        // The line from the start along its unit direction, against the upright segment.
        const Tevra_Vector_3 xBase(xAt.x, xAt.y - AIM_ZONE_RISE, xAt.z);
        // The upright segment starts AIM_ZONE_RISE above the origin and goes up by
        // AIM_ZONE_HEIGHT; both are negative in y because y points down.
        const f32 fDistanceSquared = Tevra_LOS::SegmentSegmentDistanceSquared(
            xQuery.m_xStart, xQuery.m_xDirection, xBase, Tevra_Vector_3(0.0f, -AIM_ZONE_HEIGHT, 0.0f));
        fStickiness = GLYNT_AimAssist::GetStickinessFalloff(fDistanceSquared);
        bTarget = GLYNT_AimAssist::IsWithinTargetRange(fDistanceSquared);
    }
    const bool bHit = Tevra_ClientEntity_PhysicalObject::TestLineOfSight(xQuery, rxResult);
    // The result's distance is read only after a hit. A model hit at 19.4 m reports 19.4; one
    // missed with its origin 20 m from the start reports 20.
    const f32 fDistance = bHit ? rxResult.m_fDistance : xFromStart.Magnitude();
    if (fStickiness > 0.0f)
        GLYNT_AimAssist::InformStickiness(fStickiness, fDistance);
    // Stickiness and target are reported independently, so one line can give both, either or
    // neither.
    if (bTarget)
        GLYNT_AimAssist::InformTarget(GetGuid(), fDistance);
    // A near miss may have fed the aim assist, yet the caller still hears that the line hit
    // nothing.
    return bHit;
}
