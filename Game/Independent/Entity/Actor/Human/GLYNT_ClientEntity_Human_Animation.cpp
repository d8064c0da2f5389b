// The animation model of the client human: the server's action state, posture, weapon and hand action, the
// human's motion and its aim become one primary animation and up to six tracked secondary animations on the body.

#include "Game/Independent/Animation/GLYNT_AnimationTemplate_System.h"
#include "Game/Independent/Animation/GLYNT_HumanPosableAnimation.h"
#include "Game/Independent/Entity/Actor/Human/GLYNT_ClientEntity_Human.h"
#include "Game/Independent/Entity/Actor/Human/GLYNT_ClientHuman_Hooks.h"
#include "Game/Independent/Entity/Actor/Human/GLYNT_HumanAnimRules.h"
#include "Game/Independent/Entity/Actor/Human/GLYNT_HumanRules.h"
#include "Independent/Animation/Tevra_AnimTable.h"
#include "Independent/Animation/Tevra_Hierarchy_Animation.h"
#include "Independent/Animation/Tevra_Hierarchy_System.h"
#include "Independent/Core/Tevra_Maths.h"
#include "Independent/Core/Tevra_Quat.h"
#include "Independent/Core/Tevra_Random.h"
#include "Independent/Debugging/Tevra_Assert.h"

#include <algorithm>
#include <cmath>

namespace
{
namespace Rules = GLYNT_HumanAnimRules;

using Tevra_Maths::PI;
// The furthest the aim may swing sideways from the body, 54 degrees either way. UpdateAim uses it
// both as the head tolerance while the aim is moving and as the clamp when the body is not turned.
constexpr f32 MAX_HEAD_YAW = 0.3f * PI;
constexpr u32 FLAGS_LOOP_ANIMATED = TevraAnimationFlag_Loop | TevraAnimationFlag_AnimatedTween;       // 0x81
constexpr u32 FLAGS_LOOP_SYNCHRONISED = TevraAnimationFlag_Loop | TevraAnimationFlag_AnimatedTween_SyncTimers; // 0x101
constexpr u32 FLAGS_ONE_SHOT = TevraAnimationFlag_AnimatedTween;                                      // 0x80
// Each of these flags asks for a blend, so each needs a tween time above zero;
// SetPrimaryAnimationSpan strips them all when it is given none.
constexpr u32 TWEEN_FLAGS =
    TevraAnimationFlag_Tween | TevraAnimationFlag_AnimatedTween | TevraAnimationFlag_AnimatedTween_SyncTimers;

// The facial secondaries bypass the table.
constexpr u32 FACIAL_HASHES[8] = {3032212797u, 3802698289u, 2012456798u, 1648263891u,
                                  3975707689u, 2983510062u, 3976001999u, 948623714u};
// Expression n plays this secondary type; its timer.
constexpr u32 EXPRESSION_TYPES[7] = {0, 18, 19, 20, 21, 23, 22};
// Indexed by expression like EXPRESSION_TYPES, so both tables must keep seven entries to match the
// range 0 to 6 that SetExpression accepts.
constexpr f32 EXPRESSION_SECONDS[7] = {0.0f, 5.0f, 5.0f, 8.0f, 8.0f, 1.0f, 8.0f};

using GLYNT_HumanAnimRules::IsIn;

// Brings an angle difference back to the short way round: 3.0 - (-3.0) = 6.0 becomes about -0.28.
// It corrects by one turn only, so the input must lie within three PI of zero, as the difference
// of two angles in -PI to PI does.
f32 WrapAngle(f32 fAngle)
{
    if (fAngle > PI)
        fAngle -= 2.0f * PI;
    else if (fAngle < -PI)
        fAngle += 2.0f * PI;
    return fAngle;
}

// Goes through a quaternion to get angles; UpdateAim reads x of the result as pitch and y as yaw.
Tevra_Vector_3 EulerOf(const Tevra_Matrix& xMatrix)
{
    Tevra_Quat xQuat;
    xQuat.FromMatrix(xMatrix);
    return Tevra_Quat::ToEuler(xQuat);
}

// Gives 0 to uCount - 1. uCount must not be zero, because it is the divisor.
u32 RandomBelow(u32 uCount)
{
    return Tevra_Random::NextSecondary() % uCount;
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Names and the primary animation
// ---------------------------------------------------------------------------------------------------------------
u32 GLYNT_ClientEntity_Human::LookUpName(u32 uType, u32 uPrimary, u32 uSecondary) const
{
    // Tested before the table, so facial animations have a name even without a table or a page for
    // the weapon. Types 16 to 23 map to entries 0 to 7 of the hash list, which therefore has to
    // follow the order of the enum.
    if (uSecondary >= SECONDARY_BLINK_RARE && uSecondary <= SECONDARY_EXPRESSION_LAST)
        return FACIAL_HASHES[uSecondary - SECONDARY_BLINK_RARE];
    if (!m_pxAnimTable)
        return 0;
    (void)uType;
    // The sign is tested first because the page number is cast to unsigned; a negative state would
    // otherwise become a huge page number.
    if (m_iWeaponState < 0 || !m_pxAnimTable->HasPage(static_cast<u32>(m_iWeaponState)) ||
        uPrimary >= m_pxAnimTable->GetNumberOfPrimaryStates() ||
        uSecondary >= m_pxAnimTable->GetNumberOfSecondaryStates())
        return 0;
    return m_pxAnimTable->GetAnimation(static_cast<u32>(m_iWeaponState), uPrimary, uSecondary);
}

u32 GLYNT_ClientEntity_Human::Variation(u32 uType) const
{
    bool bUnexpected = false;
    const u32 uVaried = Rules::Variation(uType, GetGuid(), bUnexpected);
    TEVRA_ASSERT(!bUnexpected, "Unexpected human animation asking for a variation.");
    return uVaried;
}

// Asks only whether the table names an animation for the current weapon state. The named animation
// may still not be loaded, in which case SetPrimaryAnimationSpan returns false.
bool GLYNT_ClientEntity_Human::AnimationExists(u32 uType) const
{
    const u32 uName = LookUpName(uType, uType, 0);
    return uName != 0 && uName != Rules::ANIMATION_NOT_APPLICABLE;
}

Tevra_AnimStatus* GLYNT_ClientEntity_Human::GetPrimaryStatus() const
{
    return m_pxBody ? m_pxBody->FindStatus(TEVRA_PRIMARY_ANIMATION_HANDLE) : nullptr;
}

// A missing status or animation counts as finished, so that a state waiting for its animation to
// end moves on instead of waiting for ever.
bool GLYNT_ClientEntity_Human::PrimaryFinished() const
{
    const Tevra_AnimStatus* pxStatus = GetPrimaryStatus();
    return !pxStatus || !pxStatus->m_pxAnimation || pxStatus->m_bFinished;
}

bool GLYNT_ClientEntity_Human::SetPrimaryAnimation(u32 uType, u32 uFlags, f32 fTween, f32 fStartTime, bool bTypeIsHash)
{
    const bool bReversed = (uFlags & TevraAnimationFlag_Reversed) != 0;
    return SetPrimaryAnimationSpan(uType, uFlags, fTween, bReversed && fStartTime == 0.0f ? 1.0f : fStartTime,
                                   bReversed ? 0.0f : 1.0f, bTypeIsHash);
}

// The type becomes the primary type even when its animation is missing (the body then keeps its pose), so that
// the handlers do not ask again every frame.
bool GLYNT_ClientEntity_Human::SetPrimaryAnimationSpan(u32 uType, u32 uFlags, f32 fTween, f32 fStartTime, f32 fEndTime,
                                                       bool bTypeIsHash)
{
    // Without a body the type is not recorded either, so the handlers ask again once there is one.
    if (!m_pxBody)
        return false;
    // A hash has no row in the animation table, so a primary started by hash is recorded as
    // PRIMARY_DEAD. The death state relies on this to see that its animation has already been
    // started.
    m_uPrimaryAnimType = bTypeIsHash ? Rules::PRIMARY_DEAD : uType;
    const u32 uName = bTypeIsHash ? uType : LookUpName(uType, uType, 0);
    if (uName == 0 || uName == Rules::ANIMATION_NOT_APPLICABLE)
        return false;
    if (!Tevra_Hierarchy_System::FindAnimation(uName))
        return false;
    if (fTween <= 0.0f && (uFlags & TWEEN_FLAGS))
    {
        TEVRA_FAIL("Tween flags are set but tween duration is zero!");
        uFlags &= ~TWEEN_FLAGS;
    }
    m_pxBody->SetPrimaryAnimationAtTime(uName, fStartTime, fEndTime, uFlags, fTween);
    return true;
}

// Uses an animation as a track of poses: the primary is moved to a normalised time and held there.
// It is meant to be called every frame, since a new target is taken up only after the current move
// has ended.
void GLYNT_ClientEntity_Human::DrivePrimaryToTime(u32 uType, f32 fTarget)
{
    if (!IsAlive())
        return;
    // Coming from another type there is no earlier pose on this track to move from, so the span
    // has no length: the body tweens to the target pose over 0.2 s and stays there.
    if (uType != m_uPrimaryAnimType)
    {
        SetPrimaryAnimationSpan(uType, TevraAnimationFlag_Tween, TWEEN, fTarget, fTarget, false);
        m_fPrimaryTargetTime = fTarget;
        return;
    }
    // While a move is running, the new target is neither used nor stored, so a later call still
    // sees the difference and starts the next move. The equality test also keeps the division
    // below from dividing by zero.
    if (fTarget == m_fPrimaryTargetTime || !PrimaryFinished())
        return;
    SetPrimaryAnimationSpan(uType, 0, 0.0f, m_fPrimaryTargetTime, fTarget, false);
    // Works out the duration from the size of the step. A step of 0.25 gives 0.45 / 0.25 = 1.8,
    // times 0.2222 = 0.4 s; any step of 0.45 or more is held at the lower clamp and gets 0.22 s.
    const f32 fDuration = std::clamp(0.45f / std::fabs(m_fPrimaryTargetTime - fTarget), 1.0f, 1999.9f) * 0.2222222f;
    if (GetPrimaryStatus())
        m_pxBody->SetDuration(fDuration, TEVRA_PRIMARY_ANIMATION_HANDLE);
    m_fPrimaryTargetTime = fTarget;
}

// ---------------------------------------------------------------------------------------------------------------
// Secondary animations: six tracked slots
// ---------------------------------------------------------------------------------------------------------------
GLYNT_ClientEntity_Human::SecondarySlot* GLYNT_ClientEntity_Human::FindSlot(u32 uType)
{
    for (SecondarySlot& rxSlot : m_axSecondary)
    {
        // The handle has to be tested as well as the type, because a free slot keeps type 0 and
        // would otherwise match a search for type 0.
        if (rxSlot.m_iHandle >= 0 && rxSlot.m_uType == uType)
            return &rxSlot;
    }
    return nullptr;
}

const GLYNT_ClientEntity_Human::SecondarySlot* GLYNT_ClientEntity_Human::FindSlot(u32 uType) const
{
    // The non-const search only reads the slots, so casting away const here changes nothing in the
    // object.
    return const_cast<GLYNT_ClientEntity_Human*>(this)->FindSlot(uType);
}

// The animation is looked up under the current primary type, so one secondary type can mean
// different animations at different times. Asking again for one that is already playing returns
// its handle and ignores the new speed, loop and priority; if the name has changed, the old one is
// stopped and the new one started.
s32 GLYNT_ClientEntity_Human::PlaySecondary(u32 uType, f32 fSpeed, bool bLoop, bool bTween, bool bTweenOut, s32 iPriority)
{
    if (!m_pxBody)
        return -1;
    const u32 uName = LookUpName(uType, m_uPrimaryAnimType, uType);
    if (uName == 0 || uName == Rules::ANIMATION_NOT_APPLICABLE || !Tevra_Hierarchy_System::FindAnimation(uName))
        return -1;
    if (SecondarySlot* pxPlaying = FindSlot(uType))
    {
        // The body may have dropped the animation while the slot still holds its handle, so the
        // status is checked before the handle is trusted.
        if (m_pxBody->FindStatus(pxPlaying->m_iHandle) && m_pxBody->GetAnimationId(pxPlaying->m_iHandle) == uName)
            return pxPlaying->m_iHandle;
        StopSecondary(uType, false);
    }
    // Searched only after the stop above, so a restart can reuse the slot it has just given up
    // even when all six were taken.
    SecondarySlot* pxFree = nullptr;
    for (SecondarySlot& rxSlot : m_axSecondary)
    {
        if (rxSlot.m_iHandle < 0)
        {
            pxFree = &rxSlot;
            break;
        }
    }
    // An animation that could not be tracked could never be stopped (a looping one would play for ever): it is
    // not started.
    if (!TEVRA_VERIFY(pxFree, "ERROR! Not enough secondary anim storage space!"))
        return -1;
    const u32 uFlags = (bLoop ? TevraAnimationFlag_Loop : 0u) | (bTween ? TevraAnimationFlag_Tween : 0u) |
                       (bTweenOut ? TevraAnimationFlag_TweenOut : 0u);
    const s32 iHandle = m_pxBody->AddSecondaryAnimationById(uName, 1.0f, uFlags, 0.0f);
    if (iHandle < 0)
        return -1;
    // The body takes durations, not speeds: an animation of 1.5 s at speed 2 is set to 0.75 s. A
    // speed of zero or less leaves the duration it started with. FindAnimation was already checked
    // above, so the pointer is not null here.
    if (fSpeed > 0.0f && fSpeed != 1.0f)
    {
        const Tevra_Hierarchy_Animation* pxAnimation = Tevra_Hierarchy_System::FindAnimation(uName);
        m_pxBody->SetDuration(pxAnimation->NaturalLength / fSpeed, iHandle);
    }
    if (iPriority != 0)
        m_pxBody->ChangeOneShotAnimPriority(iHandle, iPriority);
    // The slot is filled only once the body has returned a handle, so a failed start leaves it
    // free.
    pxFree->m_iHandle = iHandle;
    pxFree->m_uType = uType;
    return iHandle;
}

// Plays a secondary once from fTimeA to fTimeB, without looping or tweening. Equal times hold a
// single pose, which DriveSecondaryToTime uses.
s32 GLYNT_ClientEntity_Human::PlaySecondaryAtTime(u32 uType, f32 fSpeed, f32 fTimeA, f32 fTimeB)
{
    if (!m_pxBody)
        return -1;
    const u32 uName = LookUpName(uType, m_uPrimaryAnimType, uType);
    if (uName == 0 || uName == Rules::ANIMATION_NOT_APPLICABLE || !Tevra_Hierarchy_System::FindAnimation(uName))
        return -1;
    // Stopped even when the same animation is playing, unlike in PlaySecondary, because the wanted
    // span may be a different one.
    StopSecondary(uType, false);
    SecondarySlot* pxFree = nullptr;
    for (SecondarySlot& rxSlot : m_axSecondary)
    {
        if (rxSlot.m_iHandle < 0)
        {
            pxFree = &rxSlot;
            break;
        }
    }
    if (!TEVRA_VERIFY(pxFree, "ERROR! Not enough secondary anim storage space!"))
        return -1;
    const s32 iHandle = m_pxBody->AddSecondaryAnimationAtTime(uName, fSpeed, fTimeA, fTimeB, 0);
    if (iHandle < 0)
        return -1;
    pxFree->m_iHandle = iHandle;
    pxFree->m_uType = uType;
    return iHandle;
}

// Frees the slot of a type and returns false if the type was not tracked. With bLetFinish the
// animation is handed to the body to play out; it is untracked from then on, so the type can be
// started again while the old one is still ending.
bool GLYNT_ClientEntity_Human::StopSecondary(u32 uType, bool bLetFinish)
{
    SecondarySlot* pxSlot = FindSlot(uType);
    if (!pxSlot)
        return false;
    const Tevra_AnimStatus* pxStatus = m_pxBody ? m_pxBody->FindStatus(pxSlot->m_iHandle) : nullptr;
    if (pxStatus)
    {
        // Looping goes off so that the animation reaches an end, and auto-remove lets the body
        // delete it there, since no slot remembers the handle afterwards. One that has already
        // finished is removed directly.
        if (bLetFinish && !pxStatus->m_bFinished)
        {
            m_pxBody->SetLooping(false, pxSlot->m_iHandle);
            m_pxBody->SetAutoRemove(true, pxSlot->m_iHandle);
        }
        else
        {
            m_pxBody->RemoveSecondaryAnimation(pxSlot->m_iHandle);
        }
    }
    *pxSlot = SecondarySlot();
    return true;
}

// Means tracked, not moving: an animation that has reached its end still counts until its slot is
// cleared by StopSecondary or RefreshSecondaries.
bool GLYNT_ClientEntity_Human::IsSecondaryPlaying(u32 uType) const
{
    return FindSlot(uType) != nullptr;
}

// A type that is not tracked, or that the body no longer knows, counts as finished.
bool GLYNT_ClientEntity_Human::IsSecondaryFinished(u32 uType) const
{
    const SecondarySlot* pxSlot = FindSlot(uType);
    const Tevra_AnimStatus* pxStatus = pxSlot && m_pxBody ? m_pxBody->FindStatus(pxSlot->m_iHandle) : nullptr;
    return !pxStatus || pxStatus->m_bFinished;
}

f32 GLYNT_ClientEntity_Human::GetSecondaryTime(u32 uType) const
{
    const SecondarySlot* pxSlot = FindSlot(uType);
    const Tevra_AnimStatus* pxStatus = pxSlot && m_pxBody ? m_pxBody->FindStatus(pxSlot->m_iHandle) : nullptr;
    return pxStatus ? pxStatus->m_fTime : 0.0f;
}

s32 GLYNT_ClientEntity_Human::GetSecondaryHandle(u32 uType) const
{
    const SecondarySlot* pxSlot = FindSlot(uType);
    return pxSlot ? pxSlot->m_iHandle : -1;
}

// The slots are cleared even without a body, so that no handle outlives the animation it named.
void GLYNT_ClientEntity_Human::RemoveAllSecondaries()
{
    if (m_pxBody)
        m_pxBody->RemoveAllSecondaryAnimations();
    for (SecondarySlot& rxSlot : m_axSecondary)
        rxSlot = SecondarySlot();
}

// Flinch starts nothing while one of these types is tracked, so a human hit repeatedly does not
// restart the reaction with each hit.
bool GLYNT_ClientEntity_Human::IsFlinching() const
{
    return IsSecondaryPlaying(SECONDARY_FLINCH_A) || IsSecondaryPlaying(SECONDARY_FLINCH_B) ||
           IsSecondaryPlaying(SECONDARY_SHOCK) || IsSecondaryPlaying(SECONDARY_SHOT_AT_B);
}

// The secondary counterpart of DrivePrimaryToTime for type 8. The first call holds the target
// pose, since there is nothing to move from; a later one plays from the stored target to the new
// one, for example 0.5 to 0.8.
void GLYNT_ClientEntity_Human::DriveSecondaryToTime(f32 fTarget)
{
    if (fTarget == m_fSecondary8Target)
        return;
    const SecondarySlot* pxSlot = FindSlot(SECONDARY_DRIVEN);
    // A move under way is not replaced, only given a new duration: 0.1 over the remaining
    // difference, so 0.05 gives 2 s and 0.1 or more gives 1 s. The target is left unstored so that
    // a call after the end starts the next move.
    if (pxSlot && !IsSecondaryFinished(SECONDARY_DRIVEN))
    {
        const f32 fDuration = std::clamp(0.1f / std::fabs(m_fSecondary8Target - fTarget), 1.0f, 1999.9f);
        m_pxBody->SetDuration(fDuration, pxSlot->m_iHandle);
        return;
    }
    const f32 fFrom = pxSlot ? m_fSecondary8Target : fTarget;
    if (pxSlot)
        StopSecondary(SECONDARY_DRIVEN, false);
    const s32 iHandle = PlaySecondaryAtTime(SECONDARY_DRIVEN, 1.0f, fFrom, fTarget);
    m_fSecondary8Target = fTarget;
    if (iHandle >= 0)
        m_pxBody->SetDuration(1.0f, iHandle);
}

// ---------------------------------------------------------------------------------------------------------------
// Aim, facing and locomotion
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ClientEntity_Human::ZeroPosableBones()
{
    if (!m_pxBody)
        return;
    // These four angles are what UpdateAim adds to the pose, so a state that wants its animation
    // unbent has to clear them after calling UpdateAim, as the first turret state and the dead
    // state do.
    m_pxBody->m_fSpinePitch = m_pxBody->m_fSpineYaw = 0.0f;
    m_pxBody->m_fHeadPitch = m_pxBody->m_fHeadYaw = 0.0f;
}

// Splits the gap between aim and body into a turn of the whole body and a bend of spine and head.
// bAllowShunt lets the body turn once the yaw exceeds a tolerance; bLocked shrinks that tolerance
// to nothing; bLevel measures the aim from zero angles instead of from the body. It also sets
// m_fBodyTurnRate, which Idle reads, so it has to run before Idle.
void GLYNT_ClientEntity_Human::UpdateAim(bool bLocked, bool bAllowShunt, bool bLevel, f32 fFrameTime)
{
    PreAimUpdate();
    // With bLevel the yaw is measured from zero, while the turn below is applied to the body
    // alignment. The gap would never close, and the body would go on turning every frame.
    TEVRA_ASSERT(!(bLevel && bAllowShunt), "This will break!");
    Tevra_Vector_3 xBody = EulerOf(m_xBodyAlignment);
    if (bLevel)
        xBody = Tevra_Vector_3(0.0f, 0.0f, 0.0f);
    const Tevra_Vector_3 xAim = EulerOf(GetOrientation());

    // The tolerance: how far, in radians of yaw, the aim may stand off the body before the body
    // has to follow.
    f32 e = 0.0f;
    if (bLocked)
    {
        m_fAimStillTime = 0.0f;
        // Shrinks at 3 radians a second, so the full 54 degrees is used up in about 0.3 s. The
        // body then stands square to the aim, which is what a locked state asks for.
        m_fHeadTolerance -= 3.0f * fFrameTime;
        m_fLastAimYaw = xAim.y;
        e = std::max(m_fHeadTolerance, 0.0f);
    }
    else if (xAim.y != m_fLastAimYaw)
    {
        // While the aim is moving the tolerance is wide open, so small sweeps turn only spine and
        // head, and the feet stay put until the aim is 54 degrees off.
        m_fAimStillTime = 0.0f;
        e = MAX_HEAD_YAW;
        m_fLastAimYaw = xAim.y;
    }
    else
    {
        m_fAimStillTime += fFrameTime;
        e = Rules::StillAimTolerance(m_fAimStillTime);
    }
    m_fHeadTolerance = e;

    const f32 d = WrapAngle(xAim.y - xBody.y);
    f32 g = WrapAngle(xAim.x - xBody.x);
    m_fBodyTurnRate = 0.0f;
    f32 h = 0.0f;
    // The body takes only the part of the yaw beyond the tolerance, and head and spine bend by the
    // rest. With a gap d of 1.2 and a tolerance e of 0.94, the body turns 0.26 and h is 0.94.
    if (bAllowShunt || (bLocked && !bLevel))
    {
        f32 fTurn = 0.0f;
        if (d > e)
        {
            fTurn = d - e;
            h = e;
        }
        else if (d < -e)
        {
            fTurn = d + e;
            h = -e;
        }
        else
        {
            h = d;
        }
        if (std::fabs(fTurn) > 1e-5f)
        {
            Tevra_Matrix xTurn;
            Tevra_Quat::FromEuler(0.0f, fTurn, 0.0f).ToMatrix(xTurn);
            xTurn.Multiply(m_xBodyAlignment, m_xBodyAlignment);
            // A step of zero length would divide by zero, so the turn rate then stays at the 0 set
            // above.
            if (fFrameTime > 0.0f)
                m_fBodyTurnRate = fTurn / fFrameTime;
        }
    }
    else if (!bLocked)
    {
        // The body is not turned in this mode, so aim beyond 54 degrees to either side is simply
        // not shown.
        h = std::clamp(d, -MAX_HEAD_YAW, MAX_HEAD_YAW);
    }
    else
    {
        h = 0.0f;
        g = 0.0f;
    }

    // The share of the bend carried by the head: 0.7 with the weapon lowered, none with it raised,
    // when the spine alone carries the aim and the arms follow it. It moves at 2 PI a second, so
    // the change takes about 0.11 s instead of jumping.
    const f32 fShareTarget = m_xHandItem.IsRaisedForAnimation() ? 0.0f : 0.7f;
    const f32 fStep = 2.0f * PI * fFrameTime;
    if (m_fHeadAimShare < fShareTarget)
        m_fHeadAimShare = std::min(m_fHeadAimShare + fStep, fShareTarget);
    else
        m_fHeadAimShare = std::max(m_fHeadAimShare - fStep, fShareTarget);

    // Posture 2 is prone, where the pitch is limited to between -18 and 63 degrees. With the
    // weapon raised the negative side narrows to 0.1 radian, about 6 degrees.
    if (m_iPosture == 2)
        g = std::clamp(g, m_xHandItem.IsRaisedForAnimation() ? -0.1f : -PI / 10.0f, 0.35f * PI);

    // The two shares add up to one, so spine and head together give the whole angle: a pitch of
    // 0.4 at share 0.7 puts 0.28 on the head and 0.12 on the spine.
    m_pxBody->m_fHeadPitch = m_fHeadAimShare * g;
    m_pxBody->m_fHeadYaw = m_fHeadAimShare * h;
    m_pxBody->m_fSpinePitch = (1.0f - m_fHeadAimShare) * g;
    m_pxBody->m_fSpineYaw = (1.0f - m_fHeadAimShare) * h;
}

// Turns the body part of the way towards a direction of movement, which must have unit length. It
// is called every frame and closes in gradually.
void GLYNT_ClientEntity_Human::FaceDirection(const Tevra_Vector_3& xDirection, f32 fFrameTime)
{
    Tevra_Vector_3 xWanted = xDirection;
    if (!TEVRA_VERIFY(std::fabs(xWanted.Magnitude() - 1.0f) < 0.01f, "Direction not normalised"))
        return;
    const Tevra_Vector_3 xForward = m_xBodyAlignment.Transform({0.0f, 0.0f, 1.0f});
    // A direction more than about 101 degrees from the body's front is reversed, so that a human
    // moving backwards keeps facing forwards instead of spinning round.
    if (xWanted.DotProduct(xForward) <= -0.2f)
        xWanted = xWanted * -1.0f;
    Tevra_Matrix xTarget;
    xTarget.FromDirection(xWanted);
    Tevra_Quat xFrom, xTo, xBlend;
    xFrom.FromMatrix(m_xBodyAlignment);
    xTo.FromMatrix(xTarget);
    // The blend covers 8 times the frame time of the remaining angle, about 13 percent at 60
    // frames a second. The cap at 1 keeps a frame longer than 0.125 s from overshooting.
    xBlend.Slerp(xFrom, xTo, std::min(8.0f * fFrameTime, 1.0f));
    xBlend.ToMatrix(m_xBodyAlignment);
}

void GLYNT_ClientEntity_Human::UpdateSmoothedVelocity()
{
    // Types 125 to 128 are the primaries of the four ONE_SHOT action states. Clearing the velocity
    // while they play means that walking afterwards builds up from rest.
    if (m_uPrimaryAnimType >= 125 && m_uPrimaryAnimType <= 128)
    {
        m_xSmoothedVelocity = Tevra_Vector_3(0.0f, 0.0f, 0.0f);
        return;
    }
    const Tevra_Vector_3 v = GetMovementVelocity();
    // Moves 40 percent of the way on each call, whatever the frame time: from 0 towards 5 it goes
    // 2, 3.2, 3.92. Call it once per update, or the smoothing gets faster.
    m_xSmoothedVelocity.x += (v.x - m_xSmoothedVelocity.x) * 0.4f;
    m_xSmoothedVelocity.z += (v.z - m_xSmoothedVelocity.z) * 0.4f;
    // The vertical part is always drawn towards zero, so slopes and falls do not count as walking
    // speed.
    m_xSmoothedVelocity.y += (0.0f - m_xSmoothedVelocity.y) * 0.4f;
}

void GLYNT_ClientEntity_Human::Locomote(const Tevra_Vector_3& xVelocity)
{
    // A standing human is turned away here because the speed is used as a divisor below.
    const f32 s = xVelocity.Magnitude();
    if (s <= 0.0f)
        return;
    const Tevra_Vector_3 xDirection = xVelocity * (1.0f / s);
    const Tevra_Matrix& rxOrientation = GetOrientation();
    // The third column of the orientation is the forward axis. Backwards is judged against the aim
    // here, whereas FaceDirection uses the same -0.2 limit against the body.
    const Tevra_Vector_3 xForward(rxOrientation.Get(0, 2), rxOrientation.Get(1, 2), rxOrientation.Get(2, 2));
    Rules::LocomotionInput xInput;
    xInput.fSpeed = s;
    xInput.bBackwards = xDirection.DotProduct(xForward) <= -0.2f;
    xInput.iPosture = m_iPosture;
    xInput.uCurrentPrimary = m_uPrimaryAnimType;
    xInput.bAlternateGait = UsesAlternateGait();
    xInput.uGuid = GetGuid();
    bool bSameRow = false;
    const u32 uWanted = Rules::ChooseLocomotion(xInput, bSameRow);
    if (uWanted != m_uPrimaryAnimType)
    {
        // Between animations of one row, except when prone, the timers are synchronised and the
        // tween halved to 0.1 s, so the new cycle continues at the phase of the old one and the
        // feet do not skip.
        if (bSameRow && m_iPosture != 2)
            SetPrimaryAnimation(uWanted, FLAGS_LOOP_SYNCHRONISED, 0.1f, 0.0f, false);
        else
            SetPrimaryAnimation(uWanted, FLAGS_LOOP_ANIMATED, TWEEN, 0.0f, false);
    }
    // Repeated every frame, not only on a change, because the speed varies. A cycle with a natural
    // length of 1.2 s plays in 0.4 s at speed 3, so its pace follows the ground covered.
    const Tevra_AnimStatus* pxStatus = GetPrimaryStatus();
    if (pxStatus && pxStatus->m_pxAnimation && pxStatus->m_pxAnimation->NaturalLength > 0.0f)
        m_pxBody->SetDuration(pxStatus->m_pxAnimation->NaturalLength / s, TEVRA_PRIMARY_ANIMATION_HANDLE);
    Tevra_Vector_3 xFlat(xDirection.x, 0.0f, xDirection.z);
    // Locomote is given no frame time, so it uses the step that UpdateActionStateAnimation stored
    // at the start of the update.
    if (xFlat.Normalise() > 0.0f)
        FaceDirection(xFlat, m_fStepTime);
}

void GLYNT_ClientEntity_Human::Idle()
{
    const u32 uWanted = Rules::ChooseIdle(m_iPosture, m_fBodyTurnRate, UsesAlternateGait(), GetGuid());
    if (uWanted == m_uPrimaryAnimType)
        return;
    // Turning on the spot, types 15 to 20, may cut a fidget short, since otherwise the body would
    // rotate while the feet stand still.
    const bool bTurning = uWanted >= 15 && uWanted <= 20;
    // A fidget or an idle variation plays to its end before a still idle replaces it.
    if (!bTurning && IsIn(m_uPrimaryAnimType, {71, 72, 94, 95, 96, 97, 98, 99, 100}) && !PrimaryFinished())
        return;
    SetPrimaryAnimation(uWanted, FLAGS_LOOP_ANIMATED, TWEEN, 0.0f, false);
}

// The state handlers call this every frame. The type stays the primary after its animation has
// ended, so the one-shot is not started again and the body keeps its last pose.
void GLYNT_ClientEntity_Human::PlayOneShot(u32 uType)
{
    if (uType != m_uPrimaryAnimType)
        SetPrimaryAnimation(uType, FLAGS_ONE_SHOT, TWEEN, 0.0f, false);
}

// A human made in a final state shows the state's last frame at once.
void GLYNT_ClientEntity_Human::PlayFinalPose(u32 uType)
{
    if (m_bFirstUpdate)
        SetPrimaryAnimationSpan(uType, 0, 0.0f, 1.0f, 1.0f, false);
    else
        PlayOneShot(uType);
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ClientEntity_Human::UpdateActionStateAnimation
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ClientEntity_Human::UpdateActionStateAnimation(f32 fFrameTime)
{
    m_fStepTime = fFrameTime;
    // The hand item goes first, because the weapon state chosen below depends on what it shows as
    // held and raised. The time of the change animation tells it how far a weapon change has got.
    m_xHandItem.Advance(m_uHandAction, fFrameTime, IsSecondaryPlaying(SECONDARY_CHANGE),
                        GetSecondaryTime(SECONDARY_CHANGE));

    bool bWeaponStateChanged = false;
    // A dead human keeps the last weapon state, so the animation page does not change under a body
    // that is already falling.
    if (IsAlive())
    {
        bool bUnhandled = false;
        const s32 iState = Rules::GetWeaponState(
            m_xHandItem.m_iServerType, m_xHandItem.IsRaisedForAnimation(), GetTeam() != 0,
            GLYNT_HumanRules::IsSkinMale(static_cast<u32>(m_iSkin)), IsCivilianPanicking(), bUnhandled);
        TEVRA_ASSERT(!bUnhandled, "unhandled weapon");
        bWeaponStateChanged = iState != m_iWeaponState;
        m_iWeaponState = iState;
    }
    // Starts again at every change of weapon state; RefreshSecondaries uses it to fade the base
    // pose over 0.2 s.
    m_fTimeSinceWeaponStateChange = bWeaponStateChanged ? 0.0f : m_fTimeSinceWeaponStateChange + fFrameTime;

    // The order matters: the hand states are started or stopped first, then the refresh exchanges
    // whatever has another name on the current weapon page. Both still see the primary type left
    // by the previous update.
    if (IsAlive())
        UpdateHandSecondaries();
    RefreshSecondaries();
    UpdateWeaponModel();

    // A scripted sequence takes over the whole body, so the aim angles and every layered animation
    // are cleared first to keep them from bending it. The dead do not take this path.
    if (IsAlive() && HasCurrentSequence())
    {
        ZeroPosableBones();
        RemoveAllSecondaries();
        UpdateSequenceAnimation(*m_pxBody, GLYNT_AnimationTemplate_System::GetAnimationTime(), fFrameTime);
    }
    else
    {
        RunActionState(m_uActionState, bWeaponStateChanged, fFrameTime);
        TEVRA_ASSERT(!m_pxAnimTable || m_uPrimaryAnimType != Rules::PRIMARY_UNSET,
                     "Animation should have been set by now.");
    }
    // Cleared only after the action state has run, because PlayFinalPose and the dead state read
    // it to show a newly made human already lying in place.
    m_bFirstUpdate = false;

    // Comes last so that it overrides whatever the action state chose. The hook may be unset, and
    // then nothing is overridden.
    const auto pfnInactive = GLYNT_ClientHuman_Hooks::Get().pfnIsServerHumanInactive;
    if (IsAlive() && pfnInactive && pfnInactive(GetGuid()) && m_uPrimaryAnimType != 71)
        SetPrimaryAnimation(71, FLAGS_LOOP_ANIMATED, TWEEN, 0.0f, false);
}

void GLYNT_ClientEntity_Human::RunActionState(u32 uState, bool bWeaponStateChanged, f32 fFrameTime)
{
    const bool bCrouching = m_iPosture == 1;
    const bool bProne = m_iPosture == 2;
    // The same type has another animation on the new weapon page, but the handlers only compare
    // types. Forgetting the type makes them start it again. Only these states are reset; in a
    // one-shot state the reaction would play a second time.
    if (bWeaponStateChanged && IsIn(uState, {GLYNT_HUMAN_ACTION_ON_FOOT, GLYNT_HUMAN_ACTION_HELICOPTER,
                                              GLYNT_HUMAN_ACTION_VEHICLE, GLYNT_HUMAN_ACTION_LEAN,
                                              GLYNT_HUMAN_ACTION_OFF_THE_GROUND}))
        m_uPrimaryAnimType = Rules::PRIMARY_UNSET;

    // Stand / crouch one-shots: the row's types, either of which satisfies the state.
    const auto OneShotOf = [&](std::initializer_list<u32> xStanding, std::initializer_list<u32> xCrouching) {
        // A type from either posture is accepted, so standing up or crouching in the middle of the
        // reaction does not start another one.
        if (IsIn(m_uPrimaryAnimType, xStanding) || IsIn(m_uPrimaryAnimType, xCrouching))
            return;
        const std::initializer_list<u32>& rxChoice = bCrouching ? xCrouching : xStanding;
        PlayOneShot(*(rxChoice.begin() + RandomBelow(static_cast<u32>(rxChoice.size()))));
    };

    switch (uState)
    {
    case GLYNT_HUMAN_ACTION_ON_FOOT:
    {
        UpdateAim(false, true, false, fFrameTime);
        UpdateSmoothedVelocity();
        const f32 fSpeedSquared = m_xSmoothedVelocity.x * m_xSmoothedVelocity.x +
                                  m_xSmoothedVelocity.z * m_xSmoothedVelocity.z;
        // The value is squared, so this means a speed below 2. A human who was off the ground,
        // type 92, then plays 93 to its end before anything else; a faster one goes straight on
        // into locomotion.
        if (fSpeedSquared < 4.0f)
        {
            if (m_uPrimaryAnimType == 92)
            {
                PlayOneShot(93);
                return;
            }
            if (m_uPrimaryAnimType == 93 && !PrimaryFinished())
                return;
        }
        // Also squared: movement begins at speed 0.1 standing and about 0.32 crouching.
        if (fSpeedSquared >= (bCrouching ? 0.1f : 0.01f))
        {
            // A moving human does not count as holding his aim still, so the time starts from zero
            // when he stops.
            m_fAimStillTime = 0.0f;
            Locomote(Tevra_Vector_3(m_xSmoothedVelocity.x, 0.0f, m_xSmoothedVelocity.z));
        }
        else
        {
            Idle();
        }
        return;
    }
    case GLYNT_HUMAN_ACTION_HELICOPTER:
        UpdateAim(false, false, true, fFrameTime);
        if (m_uPrimaryAnimType != 21)
            SetPrimaryAnimation(21, FLAGS_LOOP_ANIMATED, TWEEN, 0.0f, false);
        return;
    case GLYNT_HUMAN_ACTION_TURRET_0:
    {
        UpdateAim(true, false, true, fFrameTime);
        ZeroPosableBones();
        const f32 w = GetAngularVelocity().y;
        u32 uWanted = 22;
        // Type 22 is the still pose, 23 turns in the positive direction and 24 in the negative.
        // After the last turn the current animation is held for up to a second, so a brief pause
        // does not make it flicker to 22.
        if (w > 0.001f || w < -0.001f)
        {
            uWanted = w > 0.0f ? 23 : 24;
            m_fTurnHoldTimer = 1.0f;
        }
        else
        {
            m_fTurnHoldTimer -= fFrameTime;
            if (m_fTurnHoldTimer > 0.0f && IsIn(m_uPrimaryAnimType, {22, 23, 24}))
                uWanted = m_uPrimaryAnimType;
        }
        if (uWanted != m_uPrimaryAnimType)
            SetPrimaryAnimation(uWanted, FLAGS_LOOP_ANIMATED, TWEEN, 0.0f, false);
        // A faster turn gives a shorter cycle: at w = 0.5 it lasts 0.6 s. During the hold w is
        // almost zero, so the duration comes to at least 300 s and the animation practically
        // stands still.
        if (uWanted != 22 && GetPrimaryStatus())
            m_pxBody->SetDuration((w > 0.0f ? 0.3f : 0.45f) / std::max(std::fabs(w), 1e-5f),
                                  TEVRA_PRIMARY_ANIMATION_HANDLE);
        return;
    }
    case GLYNT_HUMAN_ACTION_TURRET_2:
        UpdateAim(true, false, true, fFrameTime);
        if (m_uPrimaryAnimType != 25)
            SetPrimaryAnimation(25, FLAGS_LOOP_ANIMATED, TWEEN, 0.0f, false);
        return;
    case GLYNT_HUMAN_ACTION_VEHICLE:
    {
        UpdateAim(false, false, true, fFrameTime);
        if (m_iPosture == 0)
        {
            // Each of the three types satisfies the state, so once one is playing, the variation
            // is not asked for again every frame.
            if (!IsIn(m_uPrimaryAnimType, {0, 110, 111}))
                SetPrimaryAnimation(Variation(0), FLAGS_LOOP_ANIMATED, TWEEN, 0.0f, false);
            return;
        }
        TEVRA_ASSERT(bCrouching, "Unhandled posture");
        if (!IsIn(m_uPrimaryAnimType, {7, 116}))
            SetPrimaryAnimation(Variation(7), FLAGS_LOOP_ANIMATED, TWEEN, 0.0f, false);
        return;
    }
    case GLYNT_HUMAN_ACTION_FALL_LEFT:
    case GLYNT_HUMAN_ACTION_FALL_RIGHT:
    case GLYNT_HUMAN_ACTION_FALL_FORWARD:
    case GLYNT_HUMAN_ACTION_FALL_BACKWARD:
    case GLYNT_HUMAN_ACTION_DEATH_NO_ROOM:
    {
        UpdateAim(true, false, false, fFrameTime);
        // Rows follow the order of the five states and columns hold the variants. The zeros only
        // pad the rows; the count tables keep them from being chosen.
        static constexpr u32 STANDING[5][3] = {{26, 27, 0}, {28, 29, 0}, {30, 31, 0}, {32, 33, 34}, {35, 36, 0}};
        static constexpr u32 STANDING_COUNT[5] = {2, 2, 2, 3, 2};
        static constexpr u32 CROUCHING[5][2] = {{37, 0}, {38, 0}, {39, 0}, {40, 41}, {42, 0}};
        static constexpr u32 CROUCHING_COUNT[5] = {1, 1, 1, 2, 1};
        // Works only while the five states have consecutive values in the order of the rows.
        const u32 u = uState - GLYNT_HUMAN_ACTION_FALL_LEFT;
        // All variants of all postures are checked before choosing, so a fall that has begun is
        // never replaced, even if the posture changes on the way down.
        if (IsIn(m_uPrimaryAnimType, {43, 44}))
            return;
        for (u32 i = 0; i < STANDING_COUNT[u]; ++i)
            if (m_uPrimaryAnimType == STANDING[u][i])
                return;
        for (u32 i = 0; i < CROUCHING_COUNT[u]; ++i)
            if (m_uPrimaryAnimType == CROUCHING[u][i])
                return;
        u32 uChoice = 0;
        // A prone human has no direction to fall in, so the row is ignored and one of 43 and 44 is
        // taken.
        if (bProne)
            uChoice = 43 + (Tevra_Random::NextSecondary() & 1);
        else if (bCrouching)
            uChoice = CROUCHING[u][RandomBelow(CROUCHING_COUNT[u])];
        else
            uChoice = STANDING[u][RandomBelow(STANDING_COUNT[u])];
        PlayFinalPose(uChoice);
        return;
    }
    case GLYNT_HUMAN_ACTION_DEATH_HELICOPTER:
        UpdateAim(true, false, true, fFrameTime);
        PlayFinalPose(45);
        return;
    case GLYNT_HUMAN_ACTION_DEATH_TURRET_2:
        UpdateAim(true, false, true, fFrameTime);
        PlayFinalPose(129);
        return;
    case GLYNT_HUMAN_ACTION_DEATH_SWIMMING:
        UpdateAim(true, false, false, fFrameTime);
        PlayFinalPose(136);
        return;
    case GLYNT_HUMAN_ACTION_HIT_REGION_0:
        UpdateAim(true, false, false, fFrameTime);
        // The first list is for standing and the second for crouching; a prone human uses the
        // standing list too, because only posture 1 counts as crouching here.
        OneShotOf({46}, {60});
        return;
    case GLYNT_HUMAN_ACTION_HIT_REGION_1:
        UpdateAim(true, false, false, fFrameTime);
        OneShotOf({47}, {61});
        return;
    case GLYNT_HUMAN_ACTION_HIT_REGION_2:
        UpdateAim(true, false, false, fFrameTime);
        OneShotOf({48}, {62});
        return;
    case GLYNT_HUMAN_ACTION_HIT_REGION_3:
        UpdateAim(true, false, false, fFrameTime);
        OneShotOf({49}, {63});
        return;
    case GLYNT_HUMAN_ACTION_HIT_REGION_4_FRONT:
        UpdateAim(true, false, false, fFrameTime);
        OneShotOf({50}, {64});
        return;
    case GLYNT_HUMAN_ACTION_HIT_REGION_4_BEHIND:
        UpdateAim(true, false, false, fFrameTime);
        OneShotOf({51}, {65});
        return;
    case GLYNT_HUMAN_ACTION_HIT_REGION_5_FRONT:
        UpdateAim(true, false, false, fFrameTime);
        // With several types in a list one is drawn at random, here one of three when standing.
        OneShotOf({52, 53, 54}, {66});
        return;
    case GLYNT_HUMAN_ACTION_HIT_REGION_5_BEHIND:
        UpdateAim(true, false, false, fFrameTime);
        OneShotOf({55}, {67});
        return;
    case GLYNT_HUMAN_ACTION_HIT_REGION_6:
        UpdateAim(true, false, false, fFrameTime);
        OneShotOf({56, 57}, {68});
        return;
    case GLYNT_HUMAN_ACTION_HIT_REGION_7:
        UpdateAim(true, false, false, fFrameTime);
        OneShotOf({58, 59}, {69});
        return;
    case GLYNT_HUMAN_ACTION_SHELL_SHOCK:
        UpdateAim(true, false, false, fFrameTime);
        PlayOneShot(70);
        return;
    case GLYNT_HUMAN_ACTION_WEAPON_JAM:
        UpdateAim(true, false, false, fFrameTime);
        PlayOneShot(121);
        return;
    case GLYNT_HUMAN_ACTION_BLAST_FRONT:
        UpdateAim(true, false, false, fFrameTime);
        OneShotOf({130}, {132});
        return;
    case GLYNT_HUMAN_ACTION_BLAST_BEHIND:
        UpdateAim(true, false, false, fFrameTime);
        OneShotOf({131}, {133});
        return;
    case GLYNT_HUMAN_ACTION_STARTLED:
        UpdateAim(true, false, false, fFrameTime);
        PlayOneShot(135);
        return;
    case GLYNT_HUMAN_ACTION_FIDGET:
    {
        // Any fidget satisfies the state, so one that has played out is not followed by another
        // while the state lasts.
        if (m_uPrimaryAnimType >= 94 && m_uPrimaryAnimType <= 100)
            return;
        if (bProne)
            return;
        // Gives 99 or 100 when crouching and 94 to 98 when standing.
        const u32 uChoice = bCrouching ? 99 + RandomBelow(2) : 94 + RandomBelow(5);
        // Checked first because starting a type without an animation would still record it as the
        // primary. This way nothing changes, and the next update draws again.
        if (AnimationExists(uChoice))
            PlayOneShot(uChoice);
        return;
    }
    case GLYNT_HUMAN_ACTION_GESTURE_A:
    case GLYNT_HUMAN_ACTION_GESTURE_B:
    {
        const u32 uType = uState == GLYNT_HUMAN_ACTION_GESTURE_A ? 71 : 72;
        if (m_uPrimaryAnimType != uType)
            SetPrimaryAnimation(uType, FLAGS_LOOP_ANIMATED, TWEEN, 0.0f, false);
        return;
    }
    case GLYNT_HUMAN_ACTION_HOLD_0_START:
    case GLYNT_HUMAN_ACTION_HOLD_1_START:
    case GLYNT_HUMAN_ACTION_HOLD_2_START:
    {
        UpdateAim(true, true, false, fFrameTime);
        // Each hold has three consecutive types: start, loop and leave. The crouching set lies 7
        // above the standing one. The formulas depend on the numeric values of the action states,
        // so renumbering the states breaks them.
        const u32 uStart = bCrouching ? 3 * uState - 12 : 3 * uState - 19;
        // When the start animation ends, the loop after it takes over and lasts until the server
        // changes the state.
        if (m_uPrimaryAnimType == uStart)
        {
            if (PrimaryFinished())
                SetPrimaryAnimation(uStart + 1, FLAGS_LOOP_ANIMATED, TWEEN, 0.0f, false);
            return;
        }
        if (m_uPrimaryAnimType != uStart + 1)
            PlayOneShot(uStart);
        return;
    }
    case GLYNT_HUMAN_ACTION_HOLD_0_LEAVE:
    case GLYNT_HUMAN_ACTION_HOLD_1_LEAVE:
    case GLYNT_HUMAN_ACTION_HOLD_2_LEAVE:
    {
        UpdateAim(true, true, false, fFrameTime);
        // Matches the start formula when each leave state is 3 above its start state s: 3(s + 3) -
        // 26 = 3s - 17, which is 2 above the start type 3s - 19.
        const u32 uLeave = bCrouching ? 3 * uState - 19 : 3 * uState - 26;
        const u32 uSettle = bCrouching ? 80 : 73;
        if (m_uPrimaryAnimType == uLeave - 2)
        {
            // Left while still starting, the hold is undone from where it had got to: with the
            // start at 0.3, the leave animation begins at 0.7 instead of jumping to the full hold.
            const Tevra_AnimStatus* pxStatus = GetPrimaryStatus();
            const f32 fFrom = pxStatus ? 1.0f - pxStatus->m_fTime : 0.0f;
            SetPrimaryAnimationSpan(uLeave, FLAGS_ONE_SHOT, TWEEN, fFrom, 1.0f, false);
            return;
        }
        if (m_uPrimaryAnimType == uLeave - 1)
        {
            PlayOneShot(uLeave);
            return;
        }
        // Once the leave animation has ended, the human settles into the loop 73 or 80. One who
        // comes from an unrelated animation goes there directly.
        if (m_uPrimaryAnimType == uLeave && !PrimaryFinished())
            return;
        if (m_uPrimaryAnimType != uSettle)
            SetPrimaryAnimation(uSettle, FLAGS_LOOP_ANIMATED, TWEEN, 0.0f, false);
        return;
    }
    case GLYNT_HUMAN_ACTION_LEAN:
        UpdateLean();
        return;
    case GLYNT_HUMAN_ACTION_OFF_THE_GROUND:
    {
        UpdateAim(false, true, false, fFrameTime);
        m_fAimStillTime = 0.0f;
        UpdateSmoothedVelocity();
        // The two sounds belong to the moment of leaving the ground. Type 92 is recorded just
        // after them, so the following updates do not play them again.
        if (m_uPrimaryAnimType != 92)
        {
            const Tevra_Vector_3 xPosition = GetPosition();
            GLYNT_ClientHuman_Hooks::PlaySound(1904, &xPosition, 1.0f, true);
            GLYNT_ClientHuman_Hooks::PlaySound(1906, &xPosition, 1.0f, true);
            SetPrimaryAnimation(92, FLAGS_LOOP_ANIMATED, TWEEN, 0.0f, false);
        }
        Tevra_Vector_3 xFlat(m_xSmoothedVelocity.x, 0.0f, m_xSmoothedVelocity.z);
        // Below a speed of 0.1 the direction is mostly noise, so the body keeps its facing.
        if (xFlat.Magnitude() > 0.1f && xFlat.Normalise() > 0.0f)
            FaceDirection(xFlat, fFrameTime);
        return;
    }
    case GLYNT_HUMAN_ACTION_USING_ITEM:
        UpdateAim(true, false, false, fFrameTime);
        PlayOneShot(104);
        return;
    case GLYNT_HUMAN_ACTION_SWIMMING:
        UpdateAim(true, true, false, fFrameTime);
        UpdateSwimming();
        return;
    case GLYNT_HUMAN_ACTION_TURRET_1:
        UpdateAim(true, false, true, fFrameTime);
        // Holds type 102 at the middle of its animation until one of the three types is in place.
        if (!IsIn(m_uPrimaryAnimType, {101, 102, 103}))
            DrivePrimaryToTime(102, 0.5f);
        return;
    case GLYNT_HUMAN_ACTION_WEAPON_ACTION_8:
        UpdateAim(true, true, false, fFrameTime);
        OneShotOf({122}, {124});
        return;
    case GLYNT_HUMAN_ACTION_WEAPON_ACTION_9:
        UpdateAim(true, true, false, fFrameTime);
        PlayOneShot(123);
        return;
    case GLYNT_HUMAN_ACTION_ONE_SHOT_0:
    case GLYNT_HUMAN_ACTION_ONE_SHOT_1:
    case GLYNT_HUMAN_ACTION_ONE_SHOT_2:
    case GLYNT_HUMAN_ACTION_ONE_SHOT_3:
    {
        UpdateAim(true, true, false, fFrameTime);
        // The four states must have consecutive values to give types 125 to 128, the same range
        // for which UpdateSmoothedVelocity clears the velocity.
        const u32 uType = 125 + (uState - GLYNT_HUMAN_ACTION_ONE_SHOT_0);
        if (m_uPrimaryAnimType != uType)
        {
            // Counted only when the animation really starts, so a missing one does not add to the
            // count.
            if (SetPrimaryAnimation(uType, FLAGS_ONE_SHOT, TWEEN, 0.0f, false))
                ++m_uDivesShown;
        }
        else if (PrimaryFinished())
            m_uActionState = GLYNT_HUMAN_ACTION_ON_FOOT; // the client's own return to the standing state
        return;
    }
    case GLYNT_HUMAN_ACTION_DEAD:
    {
        UpdateAim(true, false, false, fFrameTime);
        ZeroPosableBones();
        RemoveAllSecondaries();
        if (m_uPrimaryAnimType == Rules::PRIMARY_DEAD)
            return;
        // m_uDeathAnimation is the hash of an animation, not a type, hence the last argument. A
        // human who is already dead when first shown gets the last frame; one who dies in view
        // plays the whole animation.
        if (m_bFirstUpdate)
            SetPrimaryAnimationSpan(m_uDeathAnimation, 0, 0.0f, 1.0f, 1.0f, true);
        else
            SetPrimaryAnimationSpan(m_uDeathAnimation, TevraAnimationFlag_Tween, TWEEN, 0.0f, 1.0f, true);
        m_uPrimaryAnimType = Rules::PRIMARY_DEAD;
        return;
    }
    default:
        TEVRA_FAIL("Animation state not handled");
        return;
    }
}

void GLYNT_ClientEntity_Human::UpdateSwimming()
{
    f32 fSea = 0.0f;
    const auto pfnSea = GLYNT_ClientHuman_Hooks::Get().pfnGetSeaLevel;
    if (!TEVRA_VERIFY(pfnSea && pfnSea(fSea), "Swimming with no sea? Client and server export out of sync?"))
        return;
    const f32 y = GetPosition().y;
    u32 uWanted = m_uPrimaryAnimType;
    // Two heights with a gap between them stop the animation from flickering at the surface: 105
    // changes to 106 above sea level + 1.4, and 106 changes back below + 1.3. At + 1.35 whichever
    // is playing stays.
    if (m_uPrimaryAnimType == 105)
        uWanted = y > fSea + 1.4f ? 106 : 105;
    else if (m_uPrimaryAnimType == 106)
        uWanted = y < fSea + 1.3f ? 105 : 106;
    else
        uWanted = y >= fSea + 1.4f ? 106 : 105;
    if (uWanted != m_uPrimaryAnimType)
        SetPrimaryAnimation(uWanted, FLAGS_LOOP_ANIMATED, TWEEN, 0.0f, false);
    m_bSwimBubbles = uWanted == 106;
}

// ---------------------------------------------------------------------------------------------------------------
// The upper body: hand states, the base pose, talking, and the refresh of every tracked secondary
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ClientEntity_Human::UpdateHandSecondaries()
{
    const u32 uCurrent = static_cast<u32>(m_xHandItem.m_eState);
    // The number of a hand state is also its secondary type, so the two enums must stay in step.
    // Animations of past states are left to finish instead of being cut off.
    for (u32 uState = 1; uState < GLYNT_HandItem::NUM_STATES; ++uState)
    {
        if (uState != uCurrent && IsSecondaryPlaying(uState))
            StopSecondary(uState, true);
    }
    // States 1 and 2 loop and the others play once; state 1 starts without a tween. From state 5
    // on the priority is 2, above the ordinary layers.
    if (uCurrent != 0 && !IsSecondaryPlaying(uCurrent))
        PlaySecondary(uCurrent, 1.0f, uCurrent <= 2, uCurrent != 1, true, uCurrent <= 4 ? 0 : 2);
    // The base pose runs all the time at priority -2, beneath the other secondaries started here.
    if (!IsSecondaryPlaying(SECONDARY_UPPER_BODY))
        PlaySecondary(SECONDARY_UPPER_BODY, 1.0f, true, true, true, -2);
    if (GetSpeechHandle() >= 0)
    {
        if (!IsSecondaryPlaying(SECONDARY_TALK))
            PlaySecondary(SECONDARY_TALK, 1.0f, true, true, true, 0);
    }
    else if (IsSecondaryPlaying(SECONDARY_TALK))
    {
        StopSecondary(SECONDARY_TALK, false);
    }
}

void GLYNT_ClientEntity_Human::RefreshSecondaries()
{
    if (!m_pxBody)
        return;
    for (SecondarySlot& rxSlot : m_axSecondary)
    {
        if (rxSlot.m_iHandle < 0)
            continue;
        // The removals below would otherwise take away the primary animation through a bad slot.
        if (!TEVRA_VERIFY(rxSlot.m_iHandle != TEVRA_PRIMARY_ANIMATION_HANDLE,
                          "m_axCurrentSecondaryAnims[u].m_iHandle != TEVRA_PRIMARY_ANIMATION_HANDLE"))
        {
            rxSlot = SecondarySlot();
            continue;
        }
        // The name depends on the weapon state and the primary type, and both can change while a
        // secondary plays, so it is looked up again on every update.
        const u32 uName = LookUpName(rxSlot.m_uType, m_uPrimaryAnimType, rxSlot.m_uType);
        const Tevra_AnimStatus* pxStatus = m_pxBody->FindStatus(rxSlot.m_iHandle);
        const bool bRunning = pxStatus && !pxStatus->m_bFinished;
        const bool bNotApplicable = uName == 0 || uName == Rules::ANIMATION_NOT_APPLICABLE;
        // A finished animation gives its slot back here. The driven type is left out, because it
        // is expected to stand at its end and hold the pose until the next target.
        if (!bRunning && rxSlot.m_uType != SECONDARY_DRIVEN && !bNotApplicable)
        {
            if (pxStatus)
                m_pxBody->RemoveSecondaryAnimation(rxSlot.m_iHandle);
            rxSlot = SecondarySlot();
            continue;
        }
        if (bNotApplicable)
        {
            // The base pose fades out over 0.2 s after a weapon change; anything else goes at once.
            if (rxSlot.m_uType == SECONDARY_UPPER_BODY && m_fTimeSinceWeaponStateChange < 0.2f && pxStatus)
            {
                // The weight falls from 1 to 0 over the 0.2 s: 0.05 s after the change it is 0.75.
                m_pxBody->SetWeight((0.2f - m_fTimeSinceWeaponStateChange) * 5.0f, rxSlot.m_iHandle);
                continue;
            }
            if (pxStatus)
                m_pxBody->RemoveSecondaryAnimation(rxSlot.m_iHandle);
            rxSlot = SecondarySlot();
            continue;
        }
        if (!pxStatus || m_pxBody->GetAnimationId(rxSlot.m_iHandle) == uName)
            continue;
        // Replaced in place: the new animation keeps the old one's duration, looping and tween.
        const f32 fDuration = pxStatus->m_fDuration;
        // These values are copied before the old animation is removed, since the status belongs to
        // it.
        const bool bLoop = pxStatus->m_bLoop;
        const bool bTweenOut = pxStatus->m_bTweenOutAtEnd;
        const bool bLetFinish = pxStatus->m_uAnimatedTween;
        const u32 uFlags = (bLoop ? TevraAnimationFlag_Loop : 0u) | TevraAnimationFlag_Tween |
                           (bTweenOut || bLetFinish ? TevraAnimationFlag_TweenOut : 0u);
        if (bLetFinish)
        {
            m_pxBody->SetLooping(false, rxSlot.m_iHandle);
            m_pxBody->SetAutoRemove(true, rxSlot.m_iHandle);
        }
        else
        {
            m_pxBody->RemoveSecondaryAnimation(rxSlot.m_iHandle);
        }
        const s32 iHandle = Tevra_Hierarchy_System::FindAnimation(uName)
                                ? m_pxBody->AddSecondaryAnimationById(uName, 1.0f, uFlags, 0.0f)
                                : -1;
        if (!TEVRA_VERIFY(iHandle >= 0, "Failed to start secondary anim"))
        {
            rxSlot = SecondarySlot();
            continue;
        }
        m_pxBody->SetDuration(fDuration, iHandle);
        // The slot keeps its type and only the handle changes, so callers go on finding the
        // secondary by type.
        rxSlot.m_iHandle = iHandle;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Flinches, shock, expressions and blinks
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ClientEntity_Human::Flinch(f32 fNewHealth)
{
    // Has to be called before the new health is stored, since it compares the two. Healing, an
    // unchanged value and team 2 cause no flinch.
    if (GetTeam() == 2 || fNewHealth >= GetHealth() || IsFlinching())
        return;
    PlaySecondary((Tevra_Random::Next() & 1) ? SECONDARY_FLINCH_B : SECONDARY_FLINCH_A, 1.0f, false, true, true, 1);
}

void GLYNT_ClientEntity_Human::UpdateShock(f32 fFrameTime)
{
    // The time counts up, and the layer is on while it is below 8 s. Death ends the layer early
    // through the other branch.
    if (m_fShockTime < 8.0f && IsAlive())
    {
        m_fShockTime += fFrameTime;
        // Checked on every update, so the layer comes back if something else has cleared the
        // secondaries meanwhile.
        if (!IsSecondaryPlaying(SECONDARY_SHOCK))
            PlaySecondary(SECONDARY_SHOCK, 1.0f, true, true, true, 2);
    }
    else if (IsSecondaryPlaying(SECONDARY_SHOCK))
    {
        StopSecondary(SECONDARY_SHOCK, false);
    }
}

void GLYNT_ClientEntity_Human::SetShock(bool bOn)
{
    if (bOn)
    {
        // A shock already running is not lengthened by another one; its 8 s continue.
        if (m_fShockTime >= 8.0f)
            m_fShockTime = 0.0f;
        return;
    }
    // Any value of 8 or more means off; this one is far beyond it, and the same as in a newly made
    // human.
    m_fShockTime = 1e30f;
    StopSecondary(SECONDARY_SHOCK, false);
}

void GLYNT_ClientEntity_Human::SetExpression(s32 iExpression)
{
    // At most one expression plays at a time, so the search ends at the first one stopped.
    if (m_iExpression != 0)
    {
        for (u32 uType = SECONDARY_EXPRESSION_FIRST; uType <= SECONDARY_EXPRESSION_LAST; ++uType)
        {
            if (StopSecondary(uType, false))
                break;
        }
    }
    // Has to come before the tables are indexed. The old expression is already stopped by then, so
    // a bad value leaves a neutral face.
    if (!TEVRA_VERIFY(iExpression >= 0 && iExpression <= 6, "New facial expression?!"))
    {
        m_iExpression = 0;
        m_fExpressionTimer = 0.0f;
        return;
    }
    if (iExpression > 0)
    {
        // Expressions 1 and 5 play once; the others loop until SetExpression stops them.
        const bool bLoop = iExpression == 2 || iExpression == 3 || iExpression == 4 || iExpression == 6;
        PlaySecondary(EXPRESSION_TYPES[iExpression], 1.0f, bLoop, true, true, 0);
        if (iExpression == 6)
            PlayPainSound(true);
    }
    m_iExpression = iExpression;
    m_fExpressionTimer = EXPRESSION_SECONDS[iExpression];
}

// Starts blinks at random intervals. One blink has to end before the next is timed, because the
// function returns while either type is tracked.
void GLYNT_ClientEntity_Human::UpdateFacial(f32 fFrameTime)
{
    for (u32 uType : {static_cast<u32>(SECONDARY_BLINK_RARE), static_cast<u32>(SECONDARY_BLINK)})
    {
        if (IsSecondaryPlaying(uType))
        {
            if (IsSecondaryFinished(uType))
                StopSecondary(uType, false);
            return;
        }
    }
    // Placed after the clean-up above, so a blink under way at death is still cleared, but no new
    // one starts.
    if (!IsAlive())
        return;
    const f32 r = Tevra_Random::GetFloatInRange(2.2f, 3.4f);
    if (m_xHandItem.m_eState != GLYNT_HandItem::STATE_IDLE)
    {
        // Keeps resetting the timer while the hands are busy, so the next blink comes 6.6 to 10.2
        // s after they become idle.
        m_fBlinkTimer = 3.0f * r;
        return;
    }
    if (m_iExpression != 0)
    {
        // A blink would play over the expression, so the wait begins anew, 2.2 to 3.4 s, once the
        // expression is gone.
        m_fBlinkTimer = r;
        return;
    }
    m_fBlinkTimer -= fFrameTime;
    if (m_fBlinkTimer > 0.0f)
        return;
    m_fBlinkTimer = r;
    // About one blink in five is the rare kind.
    PlaySecondary(Tevra_Random::GetFloat() < 0.2f ? SECONDARY_BLINK_RARE : SECONDARY_BLINK, 1.0f, false, true, true, 0);
}
