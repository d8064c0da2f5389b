/*
 * Runs one timed or triggered action of a cutscene, such as an animation, a fade, a subtitle or a
 * camera cut, and works out the letterbox bars. An event is created, filled from its record and
 * started; Process then tests on each call whether it is due and hands it to Fire. Once the fired
 * flag is set, Process calls AfterFire instead, which carries on the work that lasts: a field of
 * view blend or the removal of a secondary animation. The fired flag and the next fire time are
 * the shared state, and a loop back event re-arms other events through them. The letterbox
 * functions use no event state.
 */
#include "Independent/Cutscene/Tevra_Cutscene_Event.h"

#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Cutscene/Tevra_Cutscene.h"
#include "Independent/Cutscene/Tevra_Cutscene_Actor.h"
#include "Independent/Cutscene/Tevra_Project_Cutscene.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Entity/Tevra_StaticMessage_System.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Rendering/Tevra_Quad2D.h"
#include "Independent/Rendering/Tevra_Render.h"
#include "Independent/Rendering/Tevra_RenderPlatform.h"
#include "Independent/SpecialFX/Tevra_DepthOfField_System.h"
#include "Independent/SpecialFX/Tevra_FullScreenSFX_System.h"

#include <algorithm>
#include <cmath>

namespace
{
// Records give the field of view in degrees, while the camera actors take and return radians.
constexpr f32 CUTSCENE_EVENT_DEGREES_TO_RADIANS = 3.14159265f / 180.0f;
} // namespace

Tevra_Cutscene_Event* Tevra_Cutscene_Event::Create(s32 iKind, Tevra_Cutscene* pxCutscene)
{
    // The game's hook is asked first, so it can replace a built-in kind as well as add kinds
    // outside the engine's range.
    if (Tevra_Cutscene_Event* pxEvent = Tevra_Project_Cutscene::CreateEvent(iKind, pxCutscene))
        return pxEvent;
    // The kind is checked only after the hook has declined it; callers must expect null for an
    // unknown one.
    if (iKind < 0 || iKind >= TCET_NumberOfTypes)
    {
        Tevra_InputRefusal::Report("Unknown event type %d", static_cast<int>(iKind));
        return nullptr;
    }
    return TEVRA_NEW Tevra_Cutscene_Event(iKind, pxCutscene);
}

// Actor pointers are looked up once here, so the cutscene's actors have to be in place before its
// events are read.
void Tevra_Cutscene_Event::ReadRecord(const Tevra_CutsceneEventRecord& rxRecord)
{
    m_xRecord = rxRecord;
    // A NaN time would fail the "not yet" comparison in Process and fire at once, and positive
    // infinity would never come due, so both become 0. The copy kept in the record is not
    // corrected: use m_fTriggerTime.
    m_fTriggerTime = std::isfinite(rxRecord.m_fTriggerTime) ? rxRecord.m_fTriggerTime : 0.0f;
    if (!std::isfinite(m_xRecord.m_fLoopLength))
        m_xRecord.m_fLoopLength = 0.0f;
    // Zero is a meaningful duration: a secondary animation is not removed by this event, a
    // subtitle gets no limit of its own, and a field of view change does not blend.
    if (!std::isfinite(m_xRecord.m_fDuration))
        m_xRecord.m_fDuration = 0.0f;
    m_uTriggerMask = rxRecord.m_uTriggerMask;
    m_uVariant = rxRecord.m_uVariant;
    m_uFlags = rxRecord.m_uFlags;
    // The reader checked the indices against the cutscene's actors; GetActor answers none past its list.
    m_pxTargetActor = rxRecord.m_iTargetActor >= 0 ? m_pxCutscene->GetActor(static_cast<u32>(rxRecord.m_iTargetActor)) : nullptr;
    m_pxTriggerActor = rxRecord.m_iTriggerActor >= 0 ? m_pxCutscene->GetActor(static_cast<u32>(rxRecord.m_iTriggerActor)) : nullptr;
}

void Tevra_Cutscene_Event::Start()
{
    m_bFired = false;
    m_fNextFireTime = m_fTriggerTime;
    switch (m_iType)
    {
    // Read before this event can change the scale, since Fire overwrites it.
    case TCET_TimeScale:
        m_fSavedScale = Tevra_Timers::GetGameTimeScale();
        break;
    case TCET_SecondaryAnimation:
        m_iHandle = -1;
        break;
    // No blend is under way until Fire clears this. It matters for an event that is passed over:
    // it counts as fired, so AfterFire calls the blend on it, and this flag stops that from
    // touching the cameras.
    case TCET_FieldOfView:
        m_bDone = true;
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Cutscene_Event::Process
//   Once per cutscene update: a passed time fires once, however far the clock jumped.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Cutscene_Event::Process(Tevra_Cutscene* pxCutscene)
{
    if (m_bFired)
    {
        AfterFire(pxCutscene);
        return;
    }
    const f32 fTime = pxCutscene->GetTimer();
    // With a trigger actor the clock is not tested: any shared bit between the actor's animation
    // triggers and the mask is enough. The trigger time then serves as the wait before the event
    // can be triggered again.
    if (m_pxTriggerActor)
    {
        if ((m_pxTriggerActor->GetAnimationTriggers() & m_uTriggerMask) == 0)
            return;
    }
    else
    {
        if (fTime < m_fNextFireTime)
            return;
        // Set before the conditions below, so a timed event that is passed over is used up and
        // does not fire late when the condition changes.
        m_bFired = true;
    }
    const bool bPassedOver = (m_uFlags & FLAG_NOT_WHILE_ADVANCING) && pxCutscene->IsAdvancing();
    // Variant 0 suits any activator; otherwise variant n needs bit n - 1 of the activator value,
    // so variant 3 tests the bit of value 4. Variants above 32 match nothing, and testing that
    // first keeps the shift within 32 bits.
    const bool bOtherActivator = m_uVariant != 0 && (m_uVariant > 32 || !(pxCutscene->GetActivatorValue() & (1u << (m_uVariant - 1))));
    if (!bPassedOver && !bOtherActivator)
    {
        Fire(pxCutscene);
        return;
    }
    // A passed-over trigger also starts the wait, so the same trigger is not tested again on the
    // next update unless the trigger time has already run out.
    m_bFired = true;
    if (m_pxTriggerActor)
        m_fNextFireTime = fTime + m_fTriggerTime;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Cutscene_Event::Fire
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Cutscene_Event::Fire(Tevra_Cutscene* pxCutscene)
{
    // Loop back leaves before the common bookkeeping because it sets its own fired flag and may
    // clear it again by re-arming itself.
    if (m_iType == TCET_LoopBack)
    {
        FireLoopBack(pxCutscene);
        return;
    }
    // A timed event keeps its scheduled time, so one due at 5.0 but processed at 5.03 still hands
    // 5.0 to the actions below. A triggered event hands on the current time plus its trigger time.
    if (m_pxTriggerActor)
        m_fNextFireTime = pxCutscene->GetTimer() + m_fTriggerTime;
    m_bFired = true;
    const Tevra_CutsceneEventRecord& rxRecord = m_xRecord;
    Tevra_Cutscene_Actor* pxTarget = m_pxTargetActor;
    switch (m_iType)
    {
    case TCET_PrimaryAnimation:
        if (pxTarget && pxTarget->IsCamera())
            pxTarget->SetCameraAnimation(rxRecord.m_iAnimationIndex, m_fNextFireTime, rxRecord.m_uAnimationFlags);
        else if (pxTarget && pxTarget->IsHierarchyActor() && rxRecord.m_iAnimationIndex != -1)
        {
            // The top two flag bits are held back from the animation call; bit 30 is used just
            // below to choose the manual clock.
            pxTarget->SetPrimaryAnimationByName(rxRecord.m_iAnimationIndex, m_fNextFireTime,
                                                rxRecord.m_uAnimationFlags & ~0xC0000000u, rxRecord.m_fTween);
            pxTarget->SetManualClock((rxRecord.m_uAnimationFlags & 0x40000000u) != 0);
        }
        break;
    case TCET_SecondaryAnimation:
        if (pxTarget && pxTarget->IsHierarchyActor() && rxRecord.m_iAnimationIndex != -1)
        {
            const s32 iHandle = pxTarget->AddSecondaryAnimation(rxRecord.m_iAnimationIndex, m_fNextFireTime,
                                                                rxRecord.m_uAnimationFlags & ~0xC0000000u, rxRecord.m_fWeight,
                                                                rxRecord.m_fTween, rxRecord.m_fDuration == 0.0f);
            // The handle is kept only when there is a duration to wait for; -1 tells AfterFire
            // there is nothing to remove.
            m_iHandle = rxRecord.m_fDuration == 0.0f ? -1 : iHandle;
        }
        break;
    case TCET_TimeScale:
        Tevra_Timers::SetGameTimeScale(rxRecord.m_fValue);
        break;
    case TCET_FieldOfView:
        // The start value is held in degrees like the record's. With a target camera it is that
        // camera's own value, without a target the current view's.
        if (pxTarget && pxTarget->IsCamera())
            m_fStartValue = pxTarget->GetCurrentFieldOfView() / CUTSCENE_EVENT_DEGREES_TO_RADIANS;
        else if (pxTarget)
            m_fStartValue = rxRecord.m_fValue;
        else
            m_fStartValue = Tevra_Camera::GetHorizontalFOV() / CUTSCENE_EVENT_DEGREES_TO_RADIANS;
        m_bDone = false;
        // Applied at once, since AfterFire does not run until the next update.
        BlendFieldOfView(pxCutscene);
        break;
    case TCET_SendMessages:
        // A low half of 0xFFFF means no message block. Messages go out on the server alone, so
        // clients do not send them a second time.
        if ((rxRecord.m_uMessageBlock & 0xFFFF) != 0xFFFF && Tevra_Network::IsServer())
            if (Tevra_StaticMessage_System* pxMessages = Tevra_StaticMessage_System::GetCurrentHandler())
                pxMessages->SendMessageBlock(static_cast<u16>(rxRecord.m_uMessageBlock), 999);
        break;
    case TCET_ActivateAttachment:
    case TCET_DeactivateAttachment:
    case TCET_RestartAttachment:
        if (pxTarget && pxTarget->IsHierarchyActor() && rxRecord.m_uAttachmentID != 0)
        {
            // Restart passes both tests, so it switches off and then on; the order must stay, or a
            // restart would end switched off.
            if (m_iType != TCET_ActivateAttachment)
                pxTarget->SetAttachmentActive(rxRecord.m_uAttachmentID, false);
            if (m_iType != TCET_DeactivateAttachment)
                pxTarget->SetAttachmentActive(rxRecord.m_uAttachmentID, true);
        }
        break;
    case TCET_Fade:
    {
        // Clamped before scaling so that no component can spill into its neighbour's bits; 0.5
        // gives 127.5, which rounds to 128.
        auto Byte = [](f32 fValue) { return static_cast<u32>(std::lround(std::clamp(fValue, 0.0f, 1.0f) * 255.0f)); };
        const u32 uColour = 0xFF000000u | (Byte(rxRecord.m_afColour[0]) << 16) | (Byte(rxRecord.m_afColour[1]) << 8) |
                            Byte(rxRecord.m_afColour[2]);
        f32 fDuration = rxRecord.m_fDuration;
        // While the cutscene is being advanced, the time already passed is taken off: a 2 second
        // fade due at 10 with the clock at 11.5 has 0.5 left, and at 13 it gets 0 rather than a
        // negative length.
        if (pxCutscene->IsAdvancing())
            fDuration = std::max(0.0f, fDuration - (pxCutscene->GetTimer() - m_fTriggerTime));
        Tevra_FullScreenSFX_System::CancelFade();
        Tevra_FullScreenSFX_System::RequestFade((rxRecord.m_uFadeFlags & 0x1) ? Tevra_FullScreenSFX_System::FADE_OUT
                                                                                : Tevra_FullScreenSFX_System::FADE_IN,
                                                fDuration, uColour);
        break;
    }
    case TCET_TextureAnimation:
        if (pxTarget && TEVRA_VERIFY(pxTarget->IsHierarchyActor(), "m_pxTargetActor->IsHierarchyActor()"))
            pxTarget->SetTextureAnimation(rxRecord.m_uSequence, rxRecord.m_fValue, rxRecord.m_uWhich);
        break;
    case TCET_Subtitle:
        FireSubtitle(pxCutscene);
        break;
    case TCET_CameraCut:
        if (pxTarget && pxTarget->IsCamera())
            pxCutscene->SetCameraActor(pxTarget);
        break;
    case TCET_CameraTarget:
        // An empty name clears the camera's target.
        if (pxTarget && pxTarget->IsCamera())
            pxTarget->SetTarget(rxRecord.m_xName.empty() ? nullptr : pxCutscene->FindActor(rxRecord.m_xName.c_str()));
        break;
    case TCET_DepthOfField:
        // A focus on the event's actor, or fixed planes; both values 0 end it. Only a cutscene that has the
        // camera may blur the view.
        if (!Tevra_InputRefusal::Verify(pxCutscene->ControlsCamera(),
                                        "Depth of field shouldn't be used in cutscenes that don't control the camera!"))
            break;
        if (rxRecord.m_fValue == 0.0f && rxRecord.m_fSecondValue == 0.0f)
            Tevra_DepthOfField_System::Reset();
        else if (pxTarget)
        {
            if (Tevra_InputRefusal::Verify(rxRecord.m_fValue > 0.0f && rxRecord.m_fSecondValue > 0.0f,
                                           "invalid depth of field settings"))
                Tevra_DepthOfField_System::SetFocus(pxTarget->GetGuid(), rxRecord.m_fValue, rxRecord.m_fSecondValue);
        }
        else
        {
            // A focus set by an earlier event is ended before the fixed planes are set.
            Tevra_DepthOfField_System::Reset();
            Tevra_DepthOfField_System::SetNearAndFarPlanes(rxRecord.m_fValue, rxRecord.m_fSecondValue);
        }
        break;
    default:
        // Beams are drawn by an effect this engine does not have yet: they fire and do nothing.
        break;
    }
}

void Tevra_Cutscene_Event::AfterFire(Tevra_Cutscene* pxCutscene)
{
    // Only triggered events become ready again here. With a trigger time of 0.5 and a firing at
    // 3.0, the flag clears on the first update at or after 3.5, and the triggers are looked at on
    // the update after that. A timed event stays fired until a loop back re-arms it.
    const f32 fTime = pxCutscene->GetTimer();
    if (m_pxTriggerActor && fTime >= m_fNextFireTime)
        m_bFired = false;
    if (m_iType == TCET_FieldOfView)
        BlendFieldOfView(pxCutscene);
    else if (m_iType == TCET_SecondaryAnimation && m_iHandle >= 0 && fTime >= m_fNextFireTime + m_xRecord.m_fDuration)
    {
        if (m_pxTargetActor)
            m_pxTargetActor->RemoveSecondaryAnimation(m_iHandle);
        m_iHandle = -1;
    }
}

void Tevra_Cutscene_Event::BlendFieldOfView(Tevra_Cutscene* pxCutscene)
{
    if (m_bDone)
        return;
    const f32 fTarget = m_xRecord.m_fValue;
    const f32 fDuration = m_xRecord.m_fDuration;
    const f32 fTime = pxCutscene->GetTimer();
    f32 fValue = fTarget;
    // Past the end the value is exactly the target, and it is written one last time before the
    // blend stops. From 60 to 40 degrees over 2 seconds starting at 5, the value at 5.5 is 60 - 20
    // * 0.25 = 55.
    if (fTime >= m_fNextFireTime + fDuration)
        m_bDone = true;
    else if (fDuration > 0.0f)
        fValue = m_fStartValue + (fTarget - m_fStartValue) * (fTime - m_fNextFireTime) / fDuration;
    const f32 fRadians = fValue * CUTSCENE_EVENT_DEGREES_TO_RADIANS;
    if (m_pxTargetActor)
    {
        if (TEVRA_VERIFY(m_pxTargetActor->IsCamera(), "Target of FOV event must be a camera actor"))
            m_pxTargetActor->SetCurrentFieldOfView(fRadians);
        return;
    }
    // Without a target every camera actor gets the value, so a camera cut during the blend does
    // not make it jump.
    for (u32 u = 0; u < pxCutscene->GetNumberOfCameraActors(); ++u)
        pxCutscene->GetCameraActor(u)->SetCurrentFieldOfView(fRadians);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Cutscene_Event::FireLoopBack
//   The stretch from the time looped back to up to this event repeats after it: every event at or after that time
//   (of the same target, when this one has one) is re-armed one loop later, with the clock running on.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Cutscene_Event::FireLoopBack(Tevra_Cutscene* pxCutscene)
{
    // Must come before the loop below: this event lies in the repeated stretch too, and setting
    // the flag afterwards would undo its own re-arming.
    m_bFired = true;
    f32 fLoopTo = m_fTriggerTime - m_xRecord.m_fLoopLength;
    const s32 iLoopEvent = m_xRecord.m_iLoopEventIndex;
    // A valid event index takes precedence over the stored loop length, which is then overwritten
    // with the length found.
    if (iLoopEvent >= 0 && static_cast<u32>(iLoopEvent) < pxCutscene->GetNumberOfEvents())
    {
        fLoopTo = pxCutscene->GetEvent(static_cast<u32>(iLoopEvent))->GetTriggerTime();
        m_xRecord.m_fLoopLength = std::max(0.0f, m_fTriggerTime - fLoopTo);
    }
    const f32 fLength = m_fTriggerTime - fLoopTo;
    const f32 fTime = pxCutscene->GetTimer();
    f32 fAt = m_fTriggerTime;
    if (fLength != 0.0f)
    {
        // Finds which pass this is from the original trigger time. For a loop from 10 back to 4,
        // the clock at 10.02 gives 0 loops and fAt 10; at 16.01 it gives 1 loop and fAt 16.
        const f32 fLoops = std::round((fTime - m_fTriggerTime) / fLength);
        fAt = m_fTriggerTime + fLoops * fLength;
        if (fTime >= fAt + fLength)
            fAt += fLength;
        // The times come from the file: a loop that cannot move its events on is reported and they stay fired.
        if (!Tevra_InputRefusal::Verify(m_fTriggerTime + fAt - fLoopTo > fTime,
                                        "Error calculating new trigger time for loop back event"))
            return;
    }
    for (u32 u = 0; u < pxCutscene->GetNumberOfEvents(); ++u)
    {
        Tevra_Cutscene_Event* pxEvent = pxCutscene->GetEvent(u);
        if (pxEvent->GetTriggerTime() < fLoopTo || (m_pxTargetActor && pxEvent->GetTargetActor() != m_pxTargetActor))
            continue;
        // The shift is added to the original time, so no error builds up over the passes. In that
        // example an event at 5 comes again at 11, then at 17. Events after the loop point are
        // moved too: one at 12 goes to 18 and then 24, so it keeps being put off while the loop
        // runs.
        pxEvent->Rearm(pxEvent->GetTriggerTime() + (fAt - fLoopTo));
    }
}

// The subtitle shows until the next subtitle event's time, the cutscene's end, or its own duration.
void Tevra_Cutscene_Event::FireSubtitle(Tevra_Cutscene* pxCutscene)
{
    f32 fEnd = pxCutscene->GetDuration();
    for (u32 u = 0; u < pxCutscene->GetNumberOfEvents(); ++u)
    {
        const Tevra_Cutscene_Event* pxEvent = pxCutscene->GetEvent(u);
        // The first later subtitle in list order ends the search, so the list has to be in time
        // order for this to be the nearest one. The strict comparison also skips this event
        // itself.
        if (pxEvent->GetType() == TCET_Subtitle && pxEvent->GetTriggerTime() > m_fTriggerTime)
        {
            fEnd = pxEvent->GetTriggerTime();
            break;
        }
    }
    // A duration can shorten the display but not extend it: for a subtitle at 5 with the next at
    // 9, a duration of 3 ends it at 8 and one of 6 still at 9.
    if (m_xRecord.m_fDuration != 0.0f)
        fEnd = std::min(fEnd, m_fTriggerTime + m_xRecord.m_fDuration);
    pxCutscene->ShowSubtitle(m_xRecord.m_uTextHash, fEnd);
}

// ---------------------------------------------------------------------------------------------------------------
// The letterbox. Wider than 2.35 the bars would be negative: there are none.
// ---------------------------------------------------------------------------------------------------------------
f32 Tevra_Cutscene_Event::GetLetterboxFraction(f32 fAspect)
{
    // Written as a negated test so that NaN is caught along with zero and negative aspects.
    if (!(fAspect > 0.0f))
        return 0.0f;
    // The share of the screen height each bar takes. At 16:9 it is (1 - 1.778 / 2.35) / 2, about
    // 0.122, which is 131 pixels of 1080.
    return std::max(0.0f, (1.0f - fAspect / LETTERBOX_ASPECT) * 0.5f);
}

f32 Tevra_Cutscene_Event::GetLetterboxFraction()
{
    return GetLetterboxFraction(Tevra_Camera::GetAspectRatio());
}

f32 Tevra_Cutscene_Event::GetLetterboxScale()
{
    // The full height divided by the height left between the bars: about 1.32 at 16:9, and 1 when
    // there are no bars. The fraction stays below one half, so the divisor is above zero.
    return 1.0f / (1.0f - 2.0f * GetLetterboxFraction());
}

void Tevra_Cutscene_Event::DrawLetterbox()
{
    if (!Tevra_Platform_Render::HasDevice())
        return;
    // The bars are placed in whole-screen pixels, so a smaller viewport would misplace them. It is
    // not put back here.
    Tevra_Platform_Render::SetFullScreenViewport();
    const f32 fWidth = static_cast<f32>(Tevra_Render::GetScreenWidth());
    const f32 fHeight = static_cast<f32>(Tevra_Render::GetScreenHeight());
    const f32 fBar = std::round(GetLetterboxFraction() * fHeight);
    if (fBar > 0.0f)
    {
        for (const f32 fTop : {0.0f, fHeight - fBar})
        {
            Tevra_Quad2D xQuad = {};
            xQuad.SetRectangle(0.0f, fTop, fWidth, fBar);
            xQuad.SetTextureRectangle(0.0f, 0.0f, 1.0f, 1.0f);
            xQuad.SetColours(0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u);
            xQuad.m_iTexture = Tevra_Quad2D::TEXTURE_NONE;
            xQuad.m_iBlend = 1;
            xQuad.Render(true);
        }
    }
    Tevra_Platform_Render::FlushPrimitiveBatches();
}
