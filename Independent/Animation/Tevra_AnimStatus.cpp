/*
 * Plays one animation on a skeleton: keeps a normalised clock from 0 to 1, fades the play in and
 * out, and writes the sampled bones into a shared output pose. Initialise sets the state,
 * AdvanceTime moves the clock and the tween once per update, and the trigger, pose and movement
 * queries then read what that update left behind. The previous time, the time and the wrap count
 * together describe the path covered by the last update, which point triggers are tested against.
 * ApplyToPose blends over what the output pose already holds, so the order in which statuses are
 * applied affects the result.
 */
#include "Independent/Animation/Tevra_AnimStatus.h"

#include "Independent/Animation/Tevra_AnimTweenStorage.h"
#include "Independent/Animation/Tevra_Hierarchy_Animation.h"
#include "Independent/Animation/Tevra_Hierarchy_Skin.h"
#include "Independent/Animation/Tevra_Hierarchy_System.h"
#include "Independent/Debugging/Tevra_Assert.h"

#include <cmath>
#include <limits>

namespace
{
// Whether t lies on the path from fNear to fFar (either direction): the near end always counts, the far end
// only when bIncludeFar is set; a path of no length holds nothing.
bool OnPath(f32 t, f32 fNear, f32 fFar, bool bIncludeFar)
{
    // A clock that stood still covers no path, so a paused play does not report the point it rests
    // on again in each update.
    if (fNear == fFar)
        return false;
    // The range is half open so that two updates in a row share their boundary without both
    // counting it: 0.2 to 0.5 holds 0.2 but not 0.5, and the following path from 0.5 holds it.
    if (fNear < fFar)
        return t >= fNear && (t < fFar || (bIncludeFar && t == fFar));
    return t <= fNear && (t > fFar || (bIncludeFar && t == fFar));
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Tevra_AnimStatus::Initialise
// ---------------------------------------------------------------------------------------------------------------
void Tevra_AnimStatus::Initialise(Tevra_Hierarchy_Animation* pxAnimation, u32 uFlags, f32 fTweenDuration)
{
    m_pxAnimation = pxAnimation;
    m_bLoop = (uFlags & TevraAnimationFlag_Loop) != 0;
    m_bTweeningIn = (uFlags & (TevraAnimationFlag_Tween | TevraAnimationFlag_AnimatedTween |
                               TevraAnimationFlag_AnimatedTween_SyncTimers)) != 0;
    m_bReversed = (uFlags & TevraAnimationFlag_Reversed) != 0;
    m_bAutoRemove = (uFlags & TevraAnimationFlag_AutoRemove) != 0;
    m_uSyncWithPrimary = (uFlags & TevraAnimationFlag_SyncWithPrimary) != 0;
    m_bTweenOutAtEnd = (uFlags & TevraAnimationFlag_TweenOut) != 0;
    m_bRootNoTween = (uFlags & TevraAnimationFlag_RootNoTween) != 0;
    m_uAnimatedTween =
        (uFlags & (TevraAnimationFlag_AnimatedTween | TevraAnimationFlag_AnimatedTween_SyncTimers)) != 0;
    m_bMovement = (uFlags & TevraAnimationFlag_Movement) != 0;
    m_bMirrored = (uFlags & TevraAnimationFlag_Mirrored) != 0;
    // m_bPrimary is read here but not set, so it must already have its right value when Initialise
    // is called. Only a primary status with a plain tween starts from the stored pose; an animated
    // tween fades by weight instead.
    m_bTweenFromStoredPose = m_bTweeningIn && !m_uAnimatedTween && m_bPrimary;
    m_bTweeningOut = false;
    m_bFinished = false;
    m_bPaused = false;
    // Reversed play runs from 1 down to 0. Both times start equal, so the path is empty until the
    // clock first moves.
    m_fTime = m_fPreviousTime = m_bReversed ? 1.0f : 0.0f;
    m_fEndTime = m_bReversed ? 0.0f : 1.0f;
    m_fTweenProgress = 0.0f;
    m_fStartDelay = 0.0f;
    m_fWeight = 1.0f;
    m_fTweenDuration = fTweenDuration;
    // A null animation is accepted and gives a duration of zero; the clock and the pose code test
    // the pointer again before using it.
    m_fDuration = pxAnimation ? pxAnimation->NaturalLength : 0.0f;
    m_uWrapCount = WRAP_NONE;
    m_iOneShotAnimPriority = 0;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_AnimStatus::AdvanceTime
//   In order: pause; the previous time (held during a frozen tween); the start delay; the tween in; the
//   primary's clock for a synchronised status, else the own clock with its end; the wraps back to the loop
//   start; the tween out.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_AnimStatus::AdvanceTime(f32 fStep, const Tevra_AnimStatus* pxPrimary)
{
    f32 dt = m_bPaused ? 0.0f : fStep;
    // This comes before the test for a finished status, so that the update after the end can
    // collapse the path to nothing and an end point reported with the finish is not reported
    // again.
    if (!IsFrozenTween())
        m_fPreviousTime = m_fTime;
    m_uWrapCount = WRAP_NONE;
    if (m_bFinished)
        return;

    if (m_fStartDelay != 0.0f)
    {
        // A step that just uses up the delay also stops here. With a delay of 0.05 and a step of
        // 0.1, the remaining 0.05 goes on to the tween and the clock; with a delay of -0.2 the
        // same step becomes 0.3.
        if (dt <= m_fStartDelay)
        {
            m_fStartDelay -= dt;
            return;
        }
        // A negative delay lengthens the step: the clock catches up with a play that began elsewhere earlier.
        dt -= m_fStartDelay;
        m_fStartDelay = 0.0f;
        if (dt <= 0.0f)
            return;
    }

    if (m_bTweeningIn)
    {
        // A tween of no length is complete at once, which also avoids the division below. The step
        // is left whole, so the clock moves in this same update.
        if (m_fTweenDuration == 0.0f)
        {
            m_bTweeningIn = false;
            m_bTweenFromStoredPose = false;
            m_uAnimatedTween = false;
            m_fTweenProgress = 1.0f;
        }
        else
        {
            m_fTweenProgress += dt / m_fTweenDuration;
            const bool bAnimated = m_uAnimatedTween;
            // A tween that is not animated holds the clock, so the step is taken away from it and
            // spent on the tween alone.
            if (!bAnimated)
                dt = 0.0f;
            if (m_fTweenProgress >= 1.0f)
            {
                // The clock stood while the pose tweened: the part of the step beyond the tween's end moves it.
                if (!bAnimated)
                    dt = (m_fTweenProgress - 1.0f) * m_fTweenDuration;
                // With a tween duration of 0.5, progress at 0.9 and a step of 0.1, progress
                // reaches 1.1 and 0.1 * 0.5 = 0.05 of the step is handed to the clock.
                m_bTweeningIn = false;
                m_bTweenFromStoredPose = false;
                m_uAnimatedTween = false;
                m_fTweenProgress = 1.0f;
            }
        }
    }

    // The start delay and the tween in above still follow this status's own values, as does the
    // tween out below; only the clock is taken over. Its own end is not tested here, so while it
    // follows a primary it finishes only by tweening out.
    if (m_uSyncWithPrimary && pxPrimary)
    {
        SyncWithPrimary(pxPrimary);
    }
    else if (m_pxAnimation && !IsFrozenTween())
    {
        // The clock is normalised, so the step is divided by the duration: 0.1 in a duration of 2
        // moves it by 0.05. A duration of zero crosses the whole range in one update.
        const f32 fDelta = m_fDuration == 0.0f ? 1.0f : dt / m_fDuration;
        m_fTime += m_bReversed ? -fDelta : fDelta;
        // The comparison is strict: a clock that lands exactly on the end has not passed it, and
        // the end is handled when a later step goes beyond.
        const bool bPastEnd = m_bReversed ? m_fTime < m_fEndTime : m_fTime > m_fEndTime;
        if (bPastEnd && !m_bLoop)
        {
            // While a tween is still running the clock is only held at the end. Once a tween in is
            // over, the next step passes the end again and then finishes the status or starts its
            // tween out.
            if (IsTweening())
            {
                TEVRA_ASSERT(m_uAnimatedTween, "Only expecting to get here with animated tweens");
            }
            else if (m_bTweenOutAtEnd)
            {
                // The step becomes the time by which the end was overrun, so the tween out begins
                // at the end itself. With a duration of 2 and the clock at 1.05 against an end of
                // 1, that is 0.1. It must be worked out before the clock is set back to the end
                // below.
                dt = m_fDuration == 0.0f ? 0.0f : m_fDuration * std::fabs(m_fTime - m_fEndTime);
                m_bTweeningOut = true;
                m_fTweenProgress = 1.0f;
            }
            else
            {
                m_bFinished = true;
            }
            m_fTime = m_fEndTime;
        }

        const f32 fLoopStart = m_pxAnimation->LoopStart;
        const f32 fLoopLength = 1.0f - fLoopStart;
        const bool bWrapped = m_bReversed ? m_fTime < fLoopStart : m_fTime > 1.0f;
        // A loop start of 1 leaves a loop of no length, which would divide by zero below; the
        // clock stays at the loop start.
        if (bWrapped && fLoopLength == 0.0f)
        {
            m_fTime = fLoopStart;
            m_uWrapCount = WRAP_MANY;
        }
        else if (bWrapped)
        {
            // With a loop start of 0.2 the loop is 0.8 long. Forwards, 1.3 gives trunc(1.375) = 1
            // wrap and lands on 0.5. Reversed, 0.1 gives trunc(-0.125) = 0, hence 1 - 0 = 1 wrap,
            // and lands on 0.9.
            const f32 fPasses = std::trunc((m_fTime - fLoopStart) / fLoopLength);
            const f32 fWraps = m_bReversed ? 1.0f - fPasses : fPasses;
            if (m_bReversed)
            {
                m_fTime += fWraps * fLoopLength;
                if (!m_bLoop)
                    m_fEndTime += fWraps;
            }
            else
            {
                m_fTime -= fWraps * fLoopLength;
                if (!m_bLoop)
                    m_fEndTime -= fWraps;
            }
            // Rounding in the division and the product can leave the clock just outside the loop,
            // so it is clamped.
            m_fTime = m_fTime < fLoopStart ? fLoopStart : (m_fTime > 1.0f ? 1.0f : m_fTime);
            // More than one wrap means the whole loop was crossed at least once, which
            // HasPassedTime uses to accept any point within it.
            m_uWrapCount = fWraps > 1.0f ? WRAP_MANY : WRAP_ONCE;
        }
    }

    if (m_bTweeningOut)
    {
        const f32 fFall = m_fTweenDuration == 0.0f ? 0.0f : dt / m_fTweenDuration;
        // The status finishes when the fall would take progress below zero; reaching exactly zero
        // leaves the finish to a later step. A tween duration of zero finishes at once.
        if (m_fTweenDuration == 0.0f || m_fTweenProgress - fFall < 0.0f)
        {
            m_fTweenProgress = 0.0f;
            m_bFinished = true;
        }
        else
        {
            m_fTweenProgress -= fFall;
        }
    }
}

// Copies the previous time and the wrap count along with the time, so that this status tests its
// triggers against the same path as the primary. The values are taken as they stand, so the
// primary has to be advanced first for both to show the same moment.
void Tevra_AnimStatus::SyncWithPrimary(const Tevra_AnimStatus* pxPrimary)
{
    const Tevra_AnimStatus* primaryAnimation = pxPrimary;
    if (!TEVRA_VERIFY(primaryAnimation, "No primary to follow"))
        return;
    m_fTime = pxPrimary->m_fTime;
    m_fPreviousTime = pxPrimary->m_fPreviousTime;
    m_uWrapCount = pxPrimary->m_uWrapCount;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_AnimStatus::HasPassedTime
//   The frame's path runs from the previous time to the time; after a wrap, first to the end of the loop (that
//   end included) and then from the loop start. A point exactly at the current time counts in the next frame,
//   unless the status has finished there, so no point is reported twice.
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_AnimStatus::HasPassedTime(f32 fTime) const
{
    const f32 fLoopStart = m_pxAnimation ? m_pxAnimation->LoopStart : 0.0f;
    // Points before the loop start are not covered by the repeated passes; they go on to the tests
    // below, which find them on the stretch that led into the loop.
    if (m_uWrapCount == WRAP_MANY && fTime >= fLoopStart)
        return true;
    if (m_uWrapCount == WRAP_NONE)
        return OnPath(fTime, m_fPreviousTime, m_fTime, m_bFinished);
    const f32 fLoopEnd = m_bReversed ? fLoopStart : 1.0f;
    const f32 fLoopBegin = m_bReversed ? 1.0f : fLoopStart;
    // Forwards with a loop start of 0.2, moving from 0.9 to 0.3 after one wrap holds 0.95, 1.0 and
    // 0.25, but not 0.1, and 0.3 only if the status finished there.
    return OnPath(fTime, m_fPreviousTime, fLoopEnd, true) || OnPath(fTime, fLoopBegin, m_fTime, m_bFinished);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_AnimStatus::GetTriggers
// ---------------------------------------------------------------------------------------------------------------
u32 Tevra_AnimStatus::GetTriggers() const
{
    // During a plain tween in the clock stands still, so no triggers are given until the tween is
    // over.
    if (!m_pxAnimation || !m_pxAnimation->NumberOfTriggers || (m_bTweeningIn && !m_uAnimatedTween))
        return 0;
    u32 uBits = 0;
    for (s32 i = 0; i < m_pxAnimation->NumberOfTriggers; ++i)
    {
        const Tevra_Hierarchy_AnimEvent& rxEvent = m_pxAnimation->Triggers[i];
        // An event with a length is a state: its bits are set in each update whose current time
        // lies within it, both ends included. An event whose start equals its end is a moment,
        // found on the path instead. One that starts after its end sets nothing.
        if (rxEvent.StartTime < rxEvent.EndTime)
        {
            if (rxEvent.StartTime <= m_fTime && m_fTime <= rxEvent.EndTime)
                uBits |= rxEvent.TriggerBits;
        }
        else if (rxEvent.StartTime == rxEvent.EndTime && HasPassedTime(rxEvent.StartTime))
        {
            uBits |= rxEvent.TriggerBits;
        }
    }
    return uBits;
}

// A weight of 0.8 halfway through a tween gives 0.4. A plain tween from the stored pose keeps the
// full weight, because ApplyToPose already blends the sample by the tween progress and scaling
// here too would apply it twice.
f32 Tevra_AnimStatus::GetEffectiveWeight() const
{
    if (IsTweening() && (m_uAnimatedTween || !m_bTweenFromStoredPose))
        return m_fWeight * m_fTweenProgress;
    return m_fWeight;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_AnimStatus::SampleBone
//   An animation made on a skin of other proportions fits this one: the sampled offset is scaled by the ratio of
//   the skin's bone length to the animation's.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_AnimStatus::SampleBone(s32 iBone, Tevra_Vector_3& rxPosition, Tevra_Quat& rxRotation) const
{
    // Needs an animation; the pointer is not tested here, so callers must do so, as ApplyToPose
    // does.
    Tevra_Hierarchy_System::SampleBone(*m_pxAnimation, iBone, m_fTime, &rxPosition, &rxRotation);
    const Tevra_Hierarchy_Skin* pxSkin = Tevra_Hierarchy_System::GetCurrentSkin();
    if (m_pxAnimation->BoneLengths && pxSkin && iBone < pxSkin->NumberOfBones)
    {
        const f32 fLength = m_pxAnimation->BoneLengths[iBone];
        // A bone of length 0.5 in the skin and 0.4 in the animation has its offset scaled by 1.25.
        // Lengths of 0.01 or less are left unscaled, since dividing by them would blow the offset
        // up.
        if (fLength > 0.01f)
            rxPosition *= pxSkin->BoneRestPose[iBone].Position.Magnitude() / fLength;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_AnimStatus::ApplyToPose
// ---------------------------------------------------------------------------------------------------------------
void Tevra_AnimStatus::ApplyToPose(s32 iFirstBone, s32 iLastBone) const
{
    const Tevra_Hierarchy_Skin* pxSkin = Tevra_Hierarchy_System::GetCurrentSkin();
    Tevra_AnimTweenStorage* pxTweenStorage = Tevra_Hierarchy_System::GetCurrentTweenStorage();
    if (!m_pxAnimation || !pxSkin || !pxTweenStorage ||
        !TEVRA_VERIFY(pxTweenStorage->m_iNumberOfBones >= pxSkin->NumberOfBones, "number of bones doesn't match"))
        return;
    // The bones are matched by index, so an animation with more bones than the skin is refused as
    // a whole rather than applied in part.
    if (pxSkin->NumberOfBones < m_pxAnimation->NumberOfBones)
    {
        TEVRA_ASSERT_FORMATTED(false, ("number of bones (%d) in skin %s is less than the number of bones (%d) in anim %s.",
                                       static_cast<int>(pxSkin->NumberOfBones), pxSkin->Name.GetTextOrEmpty(),
                                       static_cast<int>(m_pxAnimation->NumberOfBones),
                                       m_pxAnimation->Name.GetTextOrEmpty()));
        return;
    }
    // The caller may pass a last bone beyond the animation; the range is cut to what both the
    // animation and the storage hold.
    if (iLastBone > m_pxAnimation->NumberOfBones - 1)
        iLastBone = m_pxAnimation->NumberOfBones - 1;
    if (iLastBone > pxTweenStorage->m_iNumberOfBones - 1)
        iLastBone = pxTweenStorage->m_iNumberOfBones - 1;

    const bool bFromStoredPose = IsTweening() && m_bTweenFromStoredPose;
    // Without a valid stored pose there is nothing to blend from, and the sample is used as it is.
    const bool bUseTweenFrom = bFromStoredPose && pxTweenStorage->m_bTweenFromValid;
    const f32 fWeight = GetEffectiveWeight();
    Tevra_Hierarchy_BonePose* pxOutput = pxTweenStorage->m_pxOutputPose;
    for (s32 b = iFirstBone; b <= iLastBone; ++b)
    {
        // When mirrored, bone b of the output takes its motion from its counterpart on the other
        // side.
        const s32 iSource = m_bMirrored ? pxSkin->GetMirrorBone(b) : b;
        // A bone without a counterpart or without keys keeps what the output pose already holds.
        // The range test also keeps the index valid for the stored pose read below.
        if (iSource < 0 || iSource >= m_pxAnimation->NumberOfBones ||
            m_pxAnimation->GetNumberOfKeyFrames(iSource) == 0)
            continue;

        Tevra_Vector_3 xPosition;
        Tevra_Quat xRotation;
        SampleBone(iSource, xPosition, xRotation);
        if (bUseTweenFrom && !(iSource == 0 && m_bRootNoTween))
        {
            // Tweening from the stored pose: the sample is reached from the pose as it stood.
            const Tevra_Hierarchy_BonePose& rxFrom = pxTweenStorage->m_pxTweenFromPose[iSource];
            xRotation.Slerp(rxFrom.Rotation, xRotation, m_fTweenProgress);
            xPosition = rxFrom.Position + (xPosition - rxFrom.Position) * m_fTweenProgress;
        }
        if (m_bMirrored)
            pxSkin->MirrorBoneTransform(b, xRotation, xPosition);

        Tevra_Hierarchy_BonePose& rxOut = pxOutput[b];
        // An additive animation is laid on top of the pose already there, in full: the weight
        // worked out above is not used.
        if (m_pxAnimation->Additive)
        {
            rxOut.Position += xPosition;
            rxOut.Rotation = rxOut.Rotation.Multiply(xRotation);
            continue;
        }
        // The root can be exempt from tweening; it then uses the plain weight, without the tween
        // progress.
        const f32 f = (b == 0 && m_bRootNoTween) ? m_fWeight : fWeight;
        // A partial weight moves the existing pose towards the sample: from 2 to 6 at a weight of
        // 0.25 gives 3. Full weight replaces whatever was applied to this bone before.
        if (f != 1.0f)
        {
            rxOut.Rotation.Slerp(rxOut.Rotation, xRotation, f);
            rxOut.Position += (xPosition - rxOut.Position) * f;
        }
        else
        {
            rxOut.Position = xPosition;
            rxOut.Rotation = xRotation;
        }
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_AnimStatus::StartTweenOut
//   A status tweening in turns round from where its weight stands; any other starts from full weight. The clock
//   runs on during the tween out unless the status had finished.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_AnimStatus::StartTweenOut(f32 fTweenDuration)
{
    // A tween out already under way keeps its progress and its duration; a second call does not
    // restart it.
    if (m_bTweeningOut)
        return;
    m_fTweenDuration = fTweenDuration;
    m_bTweeningOut = true;
    // Reads the finished flag, so it must come before the line that clears it. Clearing it is
    // needed too, because AdvanceTime returns early for a finished status and the tween out would
    // never move.
    m_uAnimatedTween = !m_bFinished;
    m_bFinished = false;
    // Progress is kept when a tween in is cut short: from 0.3 with a duration of 0.5, the fall to
    // zero takes 0.15.
    if (m_bTweeningIn)
        m_bTweeningIn = false;
    else
        m_fTweenProgress = 1.0f;
}

// Switching looping on also revives a finished status, which AdvanceTime would otherwise skip.
void Tevra_AnimStatus::SetLooping(bool bLoop)
{
    m_bLoop = bLoop;
    if (bLoop)
        m_bFinished = false;
}

// The duration is the time for a full pass from 0 to 1. Changing it leaves the clock alone, so the
// play goes on from the same place at a new rate. A negative value is refused and the old one
// stays.
void Tevra_AnimStatus::SetDuration(f32 fDuration)
{
    if (TEVRA_VERIFY(fDuration >= 0.0f, "Negative duration"))
        m_fDuration = fDuration;
}

void Tevra_AnimStatus::SetTweenDuration(f32 fTweenDuration)
{
    if (TEVRA_VERIFY(fTweenDuration >= 0.0f, "Negative tween duration"))
        m_fTweenDuration = fTweenDuration;
}

void Tevra_AnimStatus::SetMovementSpeed(f32 fSpeed)
{
    if (!m_pxAnimation || m_pxAnimation->NaturalMovementSpeed == 0.0f || fSpeed == 0.0f)
        return;
    m_fDuration = m_pxAnimation->NaturalLength * m_pxAnimation->NaturalMovementSpeed / fSpeed;
}

void Tevra_AnimStatus::SetSpeed(f32 fSpeed)
{
    // Written as a negated comparison so that a length that is not a number is turned away along
    // with zero and negative ones.
    if (!m_pxAnimation || !(m_pxAnimation->NaturalLength > 0.0f) || !std::isfinite(fSpeed))
        return;
    if (fSpeed == 0.0f)
    {
        // A duration of zero would mean the whole animation in one update, so standing still is
        // expressed by the largest duration instead, which makes each step vanishingly small. The
        // direction is kept.
        m_fDuration = std::numeric_limits<f32>::max();
        return;
    }
    const bool bReversed = fSpeed < 0.0f;
    // The sign gives only the direction: a speed of -2 on a length of 3 plays backwards in 1.5.
    m_fDuration = m_pxAnimation->NaturalLength / std::fabs(fSpeed);
    // A play that turns round ends at the other end.
    if (bReversed != m_bReversed && !m_bLoop)
        m_fEndTime = bReversed ? 0.0f : 1.0f;
    // Set last, because the test above compares the new direction with the old one.
    m_bReversed = bReversed;
}

// ---------------------------------------------------------------------------------------------------------------
// Movement of one status: the motion track where the animation has one, else its natural speed and heading.
// Reversed play runs the motion backwards; mirrored play reflects it left to right (x).
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_AnimStatus::GetMovementVelocity(Tevra_Vector_3& rxVelocity) const
{
    if (!m_pxAnimation)
        return false;
    if (m_pxAnimation->HasMotionTrack())
    {
        // A velocity from the track needs a duration above or below zero; without one the call
        // fails and the caller has no velocity to use.
        if (m_fDuration == 0.0f ||
            !Tevra_Hierarchy_System::GetMarkerVelocity(*m_pxAnimation, m_fTime, m_fDuration, &rxVelocity))
            return false;
    }
    else
    {
        // An animation of length 1.2 played in 0.6 moves at twice its natural speed. The heading
        // is an angle in radians from the z axis towards x, so zero gives movement along z.
        const f32 fScale = m_fDuration == 0.0f ? 1.0f : m_pxAnimation->NaturalLength / m_fDuration;
        const f32 fSpeed = m_pxAnimation->NaturalMovementSpeed * fScale;
        const f32 fHeading = m_pxAnimation->MovementHeading;
        rxVelocity = {std::sin(fHeading) * fSpeed, 0.0f, std::cos(fHeading) * fSpeed};
    }
    if (m_bReversed)
        rxVelocity *= -1.0f;
    if (m_bMirrored)
        rxVelocity.x = -rxVelocity.x;
    return true;
}

// Without a motion track or a duration the result is a turn of zero about the y axis, so the
// caller has a valid axis in any case.
void Tevra_AnimStatus::GetMovementTurn(Tevra_Vector_3& rxAxis, f32& rfAngle) const
{
    rxAxis = {0.0f, 1.0f, 0.0f};
    rfAngle = 0.0f;
    if (m_pxAnimation && m_pxAnimation->HasMotionTrack() && m_fDuration != 0.0f)
        Tevra_Hierarchy_System::GetMotionTurn(*m_pxAnimation, m_fTime, m_fDuration, &rxAxis, &rfAngle);
    if (m_bReversed)
        rfAngle = -rfAngle;
    // Reflecting x reverses turns about y and z but not about x, so those two parts of the axis
    // change sign while the angle stays.
    if (m_bMirrored)
    {
        rxAxis.y = -rxAxis.y;
        rxAxis.z = -rxAxis.z;
    }
}

// Gives the motion at the current time, not a movement over time, so reversed play needs no change
// of sign here. On failure it returns false before any mirroring.
bool Tevra_AnimStatus::GetMotionTransform(Tevra_Vector_3& rxPosition, Tevra_Quat& rxRotation) const
{
    if (!m_pxAnimation ||
        !Tevra_Hierarchy_System::GetAnimationTransform(*m_pxAnimation, m_fTime, rxPosition, rxRotation))
        return false;
    if (m_bMirrored)
    {
        // The same reflection in x for a position and a quaternion: the position's x, and the
        // quaternion's y and z, change sign.
        rxPosition.x = -rxPosition.x;
        rxRotation.y = -rxRotation.y;
        rxRotation.z = -rxRotation.z;
    }
    return true;
}
