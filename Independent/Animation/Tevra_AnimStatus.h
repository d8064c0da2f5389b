#pragma once
// Tevra_AnimStatus: one running animation of an instance. Its clock runs in normalised time 0..1 (one pass takes
// the status's duration in seconds), through a start delay, a tween in, play, its end or its wraps back to the
// animation's loop start, and a tween out. Each frame it reports the trigger bits it passed, and when the pose is
// built it blends its sampled bones into the pose by its weight and tween progress.
//
// Statuses come from the animation system's pool and are linked into their instance's list.

#include "Independent/Core/Tevra_Quat.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

class Tevra_Hierarchy_Animation;

// The flag word of every animation setter; the values are part of the interface.
enum TevraAnimationFlag : u32
{
    TevraAnimationFlag_Loop = 0x1,
    TevraAnimationFlag_Tween = 0x2,
    TevraAnimationFlag_Reversed = 0x4,
    TevraAnimationFlag_AutoRemove = 0x8,              // secondary only: removed once finished
    TevraAnimationFlag_SyncWithPrimary = 0x10,        // secondary only: the primary's clock every step
    TevraAnimationFlag_TweenOut = 0x20,               // secondary only: tweens out at its end
    TevraAnimationFlag_RootNoTween = 0x40,            // bone 0 takes no part in the tween
    TevraAnimationFlag_AnimatedTween = 0x80,          // primary only: the old primary plays on underneath
    TevraAnimationFlag_AnimatedTween_SyncTimers = 0x100, // as 0x80, on the old primary's clock
    TevraAnimationFlag_Movement = 0x200,              // contributes to the movement queries
    TevraAnimationFlag_Mirrored = 0x400,
};

class Tevra_AnimStatus
{
public:
    // Wrap counts of a frame.
    static constexpr u8 WRAP_NONE = 0;
    static constexpr u8 WRAP_ONCE = 1;
    static constexpr u8 WRAP_MANY = 2; // more than once, or the end of a loop of no length

    // Sets the status up from a flag word (TevraAnimationFlag); the primary bit and the handle are kept.
    void Initialise(Tevra_Hierarchy_Animation* pxAnimation, u32 uFlags, f32 fTweenDuration);

    // One clock step of fStep seconds; pxPrimary is the instance's primary, for statuses that follow its clock.
    void AdvanceTime(f32 fStep, const Tevra_AnimStatus* pxPrimary);
    void SyncWithPrimary(const Tevra_AnimStatus* pxPrimary);
    // The trigger bits passed in this frame.
    u32 GetTriggers() const;
    // True when the clock passed the normalised time in this frame (the test of instant triggers and sound
    // events).
    bool HasPassedTime(f32 fTime) const;
    // Blends the status into the hierarchy system's current pose for bones first..last.
    void ApplyToPose(s32 iFirstBone, s32 iLastBone) const;
    void StartTweenOut(f32 fTweenDuration);

    // The bone's sampled transform, with the bone-length correction for the current skin.
    void SampleBone(s32 iBone, Tevra_Vector_3& rxPosition, Tevra_Quat& rxRotation) const;

    bool IsTweening() const { return m_bTweeningIn || m_bTweeningOut; }
    // A tween during which the clock stands.
    bool IsFrozenTween() const { return IsTweening() && (m_bTweenFromStoredPose || !m_uAnimatedTween); }
    f32 GetEffectiveWeight() const;

    // This status's root motion (movement queries).
    bool GetMovementVelocity(Tevra_Vector_3& rxVelocity) const;
    void GetMovementTurn(Tevra_Vector_3& rxAxis, f32& rfAngle) const;
    bool GetMotionTransform(Tevra_Vector_3& rxPosition, Tevra_Quat& rxRotation) const;

    // Setters of the instance's per-status operations.
    void SetLooping(bool bLoop);
    void SetDuration(f32 fDuration);
    void SetTweenDuration(f32 fTweenDuration);
    // The duration that moves the root at the requested ground speed; nothing when either speed is 0.
    void SetMovementSpeed(f32 fSpeed);
    // Plays the animation at a multiple of its natural speed: a negative one plays it backwards, 0 holds it where
    // it is (in the direction it had). Nothing for an animation of no length.
    void SetSpeed(f32 fSpeed);

    Tevra_Hierarchy_Animation* m_pxAnimation = nullptr;
    f32 m_fTime = 0.0f;
    f32 m_fTweenProgress = 0.0f;
    f32 m_fPreviousTime = 0.0f;
    f32 m_fEndTime = 1.0f;
    f32 m_fTweenDuration = 0.0f;
    f32 m_fStartDelay = 0.0f;
    f32 m_fWeight = 1.0f;
    f32 m_fDuration = 0.0f;
    Tevra_AnimStatus* m_pxNextAnimStatus = nullptr;
    bool m_bLoop = false;
    bool m_bTweeningIn = false;
    bool m_bTweeningOut = false;
    bool m_bReversed = false;
    bool m_bAutoRemove = false;
    bool m_uSyncWithPrimary = false;
    bool m_bTweenOutAtEnd = false;
    bool m_bTweenFromStoredPose = false;
    bool m_uAnimatedTween = false;
    bool m_bRootNoTween = false;
    bool m_bFinished = false;
    bool m_bPrimary = false;
    bool m_bPaused = false;
    bool m_bMovement = false;
    bool m_bMirrored = false;
    u8 m_uWrapCount = WRAP_NONE;
    u8 m_uHandle = 0;
    s8 m_iOneShotAnimPriority = 0; // -8..7
};
