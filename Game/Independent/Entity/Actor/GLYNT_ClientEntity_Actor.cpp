/*
 * Takes animation sequence messages into two slots, pending and current, and turns the current one
 * into a placement each frame and, when the kind asks, into animation. ReadAnimationSequence fills
 * the slots. Update then promotes or ends a sequence, places the actor from it and moves the
 * muzzle effects, in that order and on one clock reading. UpdateSequenceAnimation is not called
 * from Update; it needs a current sequence and keeps its own playback state, which ClearPlayback
 * resets whenever another sequence takes over. A slot is empty when its sequence ID is the none
 * value, whatever its other fields still hold.
 */
#include "Game/Independent/Entity/Actor/GLYNT_ClientEntity_Actor.h"

#include "Game/Independent/Animation/GLYNT_AnimationTemplate_System.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_Entity_System.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Game/Independent/Sound/GLYNT_SoundController.h"
#include "Game/Independent/SpecialFX/GLYNT_Weapon_Fire_Effect.h"
#include "Independent/Animation/Tevra_Animation.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_BitPacker.h"
#include "Independent/Core/Tevra_Random.h"
#include "Independent/Core/Tevra_Quat.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"

#include <algorithm>
#include <cmath>

namespace
{
// One switch for the whole process; UpdateTemplatePlacement reads it for each actor.
bool s_bAIRender = true;
constexpr f32 NODE_TWEEN = 0.2f;
// Upper bound on a movement template's sequence time. The range test that uses it also fails for
// NaN, so no such time reaches the root motion.
constexpr f32 MAX_SEQUENCE_TIME = 1000000000.0f;

Tevra_Matrix YawMatrix(f32 fYaw)
{
    Tevra_Matrix xMatrix;
    Tevra_Quat::FromEuler(0.0f, fYaw, 0.0f).ToMatrix(xMatrix);
    return xMatrix;
}

// Replaces the primary animation with a template entry. An entry without the tween flag gets a
// blend time of 0, one with it 0.2.
void PlayNode(Tevra_Animation& rxAnimation, const GLYNT_AnimationTemplateEntry& rxEntry)
{
    rxAnimation.SetPrimaryAnimation(rxEntry.m_uAnimationID, rxEntry.IsLooping(),
                                    rxEntry.IsTweened() ? NODE_TWEEN : 0.0f,
                                    (rxEntry.m_uFlags & GLYNT_AnimationTemplateEntry::FLAG_REVERSED) != 0, 0.0f);
}

// Draws a new wait from the template's own interval on each call, so idle variations do not come
// at a fixed rhythm.
f32 RandomDelay(const GLYNT_AnimationTemplate& rxTemplate)
{
    return Tevra_Random::GetFloatInRange(rxTemplate.m_fMinInterval, rxTemplate.m_fMaxInterval);
}
} // namespace

// Registers the actor for client updates and makes its sound controller, which the actor owns
// until its destructor. The fire effects are not made here, as only kinds that fire want them.
GLYNT_ClientEntity_Actor::GLYNT_ClientEntity_Actor()
{
    Tevra_Entity_System::AddClientUpdateable(this);
    m_pxSoundController = TEVRA_NEW GLYNT_SoundController(true);
    m_pxSoundController->m_fPitchVariation = 0.05f;
}

GLYNT_ClientEntity_Actor::~GLYNT_ClientEntity_Actor()
{
    for (GLYNT_Weapon_Fire_Effect*& rpxEffect : m_apxFireEffects)
        TEVRA_DELETE(rpxEffect);
    TEVRA_DELETE(m_pxSoundController);
}

// Slot 0 is the primary fire, slot 1 the secondary. A slot already filled is kept, so a second
// call makes nothing new. Each effect is given this actor as its owner, and the actor deletes both
// in its destructor.
void GLYNT_ClientEntity_Actor::CreateFireEffects()
{
    for (u32 uSlot = 0; uSlot < 2; ++uSlot)
        if (!m_apxFireEffects[uSlot])
            m_apxFireEffects[uSlot] = TEVRA_NEW GLYNT_Weapon_Fire_Effect(this, uSlot == 0);
}

bool GLYNT_ClientEntity_Actor::GetMuzzle(bool bPrimaryFire, Tevra_Vector_3& rxPosition,
                                         Tevra_Matrix& rxOrientation) const
{
    // The muzzle query places markers on the body and so is not const on the kinds. A vehicle's own gun has a
    // muzzle per fire slot.
    GLYNT_ClientEntity_Actor* pxSelf = const_cast<GLYNT_ClientEntity_Actor*>(this);
    // The order matters: a gun with a muzzle per fire slot answers first, and the shared muzzle is
    // asked only when that returns false. The result is false when neither gives a muzzle.
    return pxSelf->GetWeaponTransform(bPrimaryFire, rxPosition, rxOrientation) ||
           pxSelf->GetMuzzleTransform(rxPosition, rxOrientation);
}

GLYNT_Weapon_Fire_Effect* GLYNT_ClientEntity_Actor::GetWeaponFireEffects(bool bPrimaryFire)
{
    // Null until the kind has called CreateFireEffects, so callers must check it.
    return m_apxFireEffects[bPrimaryFire ? 0 : 1];
}

void GLYNT_ClientEntity_Actor::UpdateFireEffects()
{
    // An idle effect asks nothing of the muzzle (a body not yet made has none to give).
    for (GLYNT_Weapon_Fire_Effect* pxEffect : m_apxFireEffects)
        if (pxEffect && !pxEffect->IsIdle())
            pxEffect->Update();
}

void GLYNT_ClientEntity_Actor::RenderFireEffects()
{
    for (GLYNT_Weapon_Fire_Effect* pxEffect : m_apxFireEffects)
        if (pxEffect)
            pxEffect->Render();
}

void GLYNT_ClientEntity_Actor::SetAIRender(bool bOn)
{
    s_bAIRender = bOn;
}

bool GLYNT_ClientEntity_Actor::GetAIRender()
{
    return s_bAIRender;
}

// Each of the two actor messages has a stamp of its own, so the arrival of one does not count
// against the order of the other.
f32* GLYNT_ClientEntity_Actor::GetMessageTimeStamp(u16 uMessageId)
{
    switch (uMessageId)
    {
    case GLYNT_MSG_ACTOR_CLIENT_VALUE:
        return &m_fClientValueStamp;
    case GLYNT_MSG_ACTOR_ANIMATION_SEQUENCE:
        return &m_fSequenceStamp;
    default:
        return GLYNT_ClientEntity_PhysicalObject::GetMessageTimeStamp(uMessageId);
    }
}

bool GLYNT_ClientEntity_Actor::HandleMessage(Tevra_Message* pxMessage)
{
    if (!TEVRA_VERIFY(pxMessage, "NULL message ptr"))
        return false;
    // Checked before the contents are read; a message that fails is dropped here without a refusal
    // report.
    if (!GLYNT_Entity_System::CheckMessageTimeStamp(*pxMessage, GetMessageTimeStamp(pxMessage->GetMessageId())))
        return false;
    switch (pxMessage->GetMessageId())
    {
    case GLYNT_MSG_ACTOR_CLIENT_VALUE:
    {
        // The size must be settled before the reader is built, because the reader is told there
        // are 4 bytes.
        if (pxMessage->GetDataSize() != 4)
            return Tevra_Network_SenderCheck::Refuse(*pxMessage, "actor value of the wrong size");
        Tevra_RecordReader xReader(static_cast<const u8*>(pxMessage->GetConstData()), 4);
        OnClientValue(xReader.ReadU32());
        return true;
    }
    case GLYNT_MSG_ACTOR_ANIMATION_SEQUENCE:
        return ReadAnimationSequence(*pxMessage, GLYNT_AnimationTemplate_System::GetAnimationTime());
    default:
        return Tevra_ClientEntity_PhysicalObject::HandleMessage(pxMessage);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ClientEntity_Actor::ReadAnimationSequence
//   A start still ahead waits as the pending sequence; otherwise a new sequence (another ID or start) replaces the
//   current one. A resend of the current one changes nothing.
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_ClientEntity_Actor::ReadAnimationSequence(const Tevra_Message& rxMessage, f32 fClock)
{
    GLYNT_AnimSequenceRecord xRecord;
    const u8* pData = static_cast<const u8*>(rxMessage.GetConstData());
    // The size alone tells the two forms apart. Both are decoded into the same record, so the
    // checks and slot rules below are written once.
    if (rxMessage.GetDataSize() == GLYNT_AnimSequenceRecord::SIZE)
    {
        Tevra_RecordReader xReader(pData, GLYNT_AnimSequenceRecord::SIZE);
        xRecord.Read(xReader);
        if (xReader.Failed())
            return Tevra_Network_SenderCheck::Refuse(rxMessage, "animation sequence cut short");
    }
    else if (rxMessage.GetDataSize() == PACKED_SEQUENCE_SIZE)
    {
        Tevra_BitUnpacker xUnpacker(pData, PACKED_SEQUENCE_SIZE);
        GLYNT_AnimationSequenceData xPacked;
        if (!xPacked.Unpack(xUnpacker))
            return Tevra_Network_SenderCheck::Refuse(rxMessage, "animation sequence cut short");
        xRecord.m_fX = xPacked.m_xStartPosition.x;
        xRecord.m_fY = xPacked.m_xStartPosition.y;
        xRecord.m_fZ = xPacked.m_xStartPosition.z;
        xRecord.m_fYaw = xPacked.m_fStartYaw;
        xRecord.m_uSequenceID = xPacked.m_uAnimTemplateSequenceID;
        xRecord.m_fStartTime = xPacked.m_fStartTime;
    }
    else
    {
        return Tevra_Network_SenderCheck::Refuse(rxMessage, "animation sequence of the wrong size");
    }
    // A NaN start would compare unequal to the current one on every resend and restart the
    // sequence each time, and an infinite start would wait forever. Position and yaw are checked
    // too, since they go straight into the actor's placement.
    if (!std::isfinite(xRecord.m_fX) || !std::isfinite(xRecord.m_fY) || !std::isfinite(xRecord.m_fZ) ||
        !std::isfinite(xRecord.m_fYaw) || !std::isfinite(xRecord.m_fStartTime))
        return Tevra_Network_SenderCheck::Refuse(rxMessage, "animation sequence not finite");

    // At clock 10.0 a start of 10.5 waits while the current sequence plays on; a start of exactly
    // 10.0 is taken at once. There is one pending slot, so a later announcement overwrites an
    // earlier one still waiting.
    if (fClock < xRecord.m_fStartTime)
    {
        m_xPendingSequence = xRecord;
        return true;
    }
    // Only start and ID are compared, so a record that differs just in position or yaw is ignored.
    // The start is compared exactly, which relies on a resend decoding to the same value.
    if (xRecord.m_fStartTime != m_xCurrentSequence.m_fStartTime ||
        xRecord.m_uSequenceID != m_xCurrentSequence.m_uSequenceID)
    {
        m_xCurrentSequence = xRecord;
        ClearPlayback();
        // The waiting record may be this same sequence, its start reached before Update could
        // promote it; left in place it would be promoted again and restart the playback.
        m_xPendingSequence.m_uSequenceID = GLYNT_ANIMATION_SEQUENCE_ID_NONE;
    }
    return true;
}

// A set bit starts nothing, because the record to play comes only with the sequence message. The
// team bit is not used here.
void GLYNT_ClientEntity_Actor::ApplyActorBits(u32 uBits)
{
    if (!(uBits & GLYNT_ClientUpdateMessage_Actor::BIT_SEQUENCE))
        ClearSequence();
}

// Only the IDs are wiped. As the current ID then differs from any real one, the same sequence
// announced again is taken as new and its playback starts afresh.
void GLYNT_ClientEntity_Actor::ClearSequence()
{
    m_xCurrentSequence.m_uSequenceID = GLYNT_ANIMATION_SEQUENCE_ID_NONE;
    m_xPendingSequence.m_uSequenceID = GLYNT_ANIMATION_SEQUENCE_ID_NONE;
}

void GLYNT_ClientEntity_Actor::ClearPlayback()
{
    m_fIdleCountdown = 0.0f;
    m_fHoldTime = 0.0f;
    // No entry equals null, so the next UpdateSequenceAnimation plays the entry it finds at once.
    m_pLastNode = nullptr;
    m_pxIdleTemplate = nullptr;
}

const GLYNT_AnimationTemplate* GLYNT_ClientEntity_Actor::FindTemplate(u32 uSequenceID)
{
    // Tested before the search because template IDs are signed and cast for the comparison: a
    // template with ID -1 would otherwise match the none value.
    if (uSequenceID == GLYNT_ANIMATION_SEQUENCE_ID_NONE)
        return nullptr;
    // Looked up quietly: the ID comes from the server, and a template this machine lacks ends the sequence.
    for (u32 u = 0; u < GLYNT_AnimationTemplate_System::GetNumberOfTemplates(); ++u)
    {
        const GLYNT_AnimationTemplate* pxTemplate = GLYNT_AnimationTemplate_System::GetTemplate(u);
        if (pxTemplate && static_cast<u32>(pxTemplate->m_iTemplateID) == uSequenceID)
            return pxTemplate;
    }
    return nullptr;
}

void GLYNT_ClientEntity_Actor::Update()
{
    const f32 fClock = GLYNT_AnimationTemplate_System::GetAnimationTime();
    // Must come before the placement, so that a sequence promoted in this frame is placed in this
    // frame and one that has ended lets the actor go.
    AdvanceSequences(fClock, Tevra_Timers::GetGameFrameTime());
    UpdateTemplatePlacement(fClock);
    UpdateFireEffects();
}

void GLYNT_ClientEntity_Actor::AdvanceSequences(f32 fClock, f32 fFrameTime)
{
    m_fAccumulatedTime += fFrameTime;
    // Counted ahead of the early returns below, so it advances with or without a sequence.
    ++m_uFrameCount;
    if (m_xPendingSequence.HasSequence() && fClock >= m_xPendingSequence.m_fStartTime)
    {
        m_xCurrentSequence = m_xPendingSequence;
        m_xPendingSequence.m_uSequenceID = GLYNT_ANIMATION_SEQUENCE_ID_NONE;
        ClearPlayback();
    }
    if (!m_xCurrentSequence.HasSequence())
        return;
    // Seconds into the sequence: clock 12.5 with start 10.0 gives 2.5, the time at which the
    // template is asked for its entry.
    const f32 fTime = fClock - m_xCurrentSequence.m_fStartTime;
    if (!TEVRA_VERIFY(fTime >= 0.0f, "Sanity check - This should be a pending sequence"))
        return;
    const GLYNT_AnimationTemplate* pxTemplate = FindTemplate(m_xCurrentSequence.m_uSequenceID);
    if (!pxTemplate || !pxTemplate->GetEntryAtTime(fTime))
        m_xCurrentSequence.m_uSequenceID = GLYNT_ANIMATION_SEQUENCE_ID_NONE;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ClientEntity_Actor::UpdateTemplatePlacement
//   Where the sequence puts the actor: a static template at the record's place and yaw, a movement template along
//   its root motion from there; the turn blends in over the first half second.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ClientEntity_Actor::UpdateTemplatePlacement(f32 fClock)
{
    // Returning here leaves the last placement handed to the kind as it was; it is not cleared.
    // The sequence itself still advances, so after leaving a vehicle the actor joins it at the
    // present clock time.
    if ((!s_bAIRender && GetGuid() > 99999) || IsRidingVehicle())
        return;
    const GLYNT_AnimationTemplate* pxTemplate = FindTemplate(m_xCurrentSequence.m_uSequenceID);
    if (GetHealth() <= 0.0f || !m_xCurrentSequence.HasSequence() || !pxTemplate)
    {
        // A dead actor, or one without a playable template, is told that no sequence places it.
        SetTemplateTransform(nullptr, nullptr, 0);
        return;
    }
    const GLYNT_AnimSequenceRecord& rxRecord = m_xCurrentSequence;
    const Tevra_Vector_3 xBase(rxRecord.m_fX, rxRecord.m_fY, rxRecord.m_fZ);
    const Tevra_Matrix xYaw = YawMatrix(rxRecord.m_fYaw);
    const f32 fTime = fClock - rxRecord.m_fStartTime;
    // Starting from the present transform leaves the actor where it is if the template is neither
    // static nor movement.
    Tevra_Vector_3 xPosition = GetPosition();
    Tevra_Matrix xOrientation = GetOrientation();
    if (pxTemplate->m_eTemplateType == GLYNT_ATT_STATIC)
    {
        xPosition = xBase;
        xOrientation = xYaw;
    }
    else if (pxTemplate->m_eTemplateType == GLYNT_ATT_MOVEMENT)
    {
        if (!TEVRA_VERIFY(fTime >= 0.0f && fTime < MAX_SEQUENCE_TIME, "Sequence time out of range"))
            return;
        Tevra_Vector_3 xOffset;
        Tevra_Matrix xLocal;
        pxTemplate->GetMotionTransform(fTime, xOffset, xLocal);
        // The root motion is relative to the template's start, so its offset is turned by the
        // record's yaw before the base position is added.
        xPosition = xBase + xYaw.Transform(xOffset);
        xYaw.Multiply(xLocal, xOrientation);
    }
    // Weight is twice the time: 0.5 at 0.25 s and full from 0.5 s on. Only the turn is blended;
    // the position applies in full from the first frame.
    const f32 fWeight = std::min(SEQUENCE_BLEND_RATE * fTime, 1.0f);
    if (fWeight < 1.0f)
    {
        Tevra_Quat xFrom, xTo, xBlend;
        // Blends from the orientation the actor has now, not from a stored one, so each frame's
        // blend builds on whatever turn has already been applied.
        xFrom.FromMatrix(GetOrientation());
        xTo.FromMatrix(xOrientation);
        // A static template's time is not range-checked above, so a clock behind the start would
        // give a negative weight; it is held at 0.
        xBlend.Slerp(xFrom, xTo, std::max(fWeight, 0.0f));
        xBlend.ToMatrix(xOrientation);
    }
    SetTemplateTransform(&xPosition, &xOrientation, 0);
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ClientEntity_Actor::UpdateSequenceAnimation
//   The template's entry at the sequence time plays as the primary animation; between entries a static template
//   may play idle variations, each held for its animation's length.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ClientEntity_Actor::UpdateSequenceAnimation(Tevra_Animation& rxAnimation, f32 fClock, f32 fFrameTime)
{
    // Callers must check HasCurrentSequence first, and run this after AdvanceSequences has dropped
    // sequences whose template is gone.
    if (!TEVRA_VERIFY(m_xCurrentSequence.HasSequence(), "Should have a current animation sequence."))
        return;
    const GLYNT_AnimationTemplate* pxTemplate = FindTemplate(m_xCurrentSequence.m_uSequenceID);
    if (!TEVRA_VERIFY(pxTemplate, "Should have a current valid animation sequence."))
        return;

    bool bHoldEnded = false;
    // Playback is in one of two states: waiting for the next idle variation, or holding the one
    // that plays. The idle countdown runs only in the first.
    if (m_fHoldTime <= 0.0f)
    {
        if (m_pxIdleTemplate)
        {
            m_fIdleCountdown -= fFrameTime;
            if (m_fIdleCountdown < 0.0f)
            {
                const GLYNT_AnimationTemplateEntry* pxIdle = m_pxIdleTemplate->ChooseFidget();
                if (pxIdle)
                {
                    PlayNode(rxAnimation, *pxIdle);
                    const f32 fLength = GLYNT_AnimationTemplate::GetAnimationLength(*pxIdle);
                    // The hold must be above zero: the end of a hold is noticed only by counting
                    // down from a positive value, and without it the template's entry would not be
                    // played again after the variation.
                    m_fHoldTime = fLength > 0.0f ? fLength : 1.0f;
                }
                // Drawn even when no variation was chosen, so the next try waits a full interval.
                // After a hold, replaying the entry below draws another delay in place of this
                // one.
                m_fIdleCountdown = RandomDelay(*m_pxIdleTemplate);
            }
        }
    }
    else
    {
        m_fHoldTime -= fFrameTime;
        if (m_fHoldTime <= 0.0f)
        {
            m_fHoldTime = 0.0f;
            // Set for this one call, to let the unchanged entry through the test below and take
            // the animation back from the variation.
            bHoldEnded = true;
        }
    }

    const GLYNT_AnimationTemplateEntry* pxNode = pxTemplate->GetEntryAtTime(fClock - m_xCurrentSequence.m_fStartTime);
    // An entry already playing is left alone, as setting it each frame would keep restarting it.
    if (!pxNode || (pxNode == m_pLastNode && !bHoldEnded))
        return;
    PlayNode(rxAnimation, *pxNode);
    m_pLastNode = pxNode;
    m_pxIdleTemplate = nullptr;
    // A fidget template ID of 0 means the entry has no variations. A template this machine lacks
    // leaves the idle pointer null, and the entry simply plays without them.
    if (pxTemplate->m_eTemplateType == GLYNT_ATT_STATIC && pxNode->m_uFidgetTemplateID != 0)
    {
        m_pxIdleTemplate = FindTemplate(pxNode->m_uFidgetTemplateID);
        if (m_pxIdleTemplate)
            m_fIdleCountdown = RandomDelay(*m_pxIdleTemplate);
    }
}
