#pragma once
// Tevra_Animation: the animation instance of one skinned object (a human, a vehicle, a cutscene actor, an
// animated prop). It holds the object's skin, its running animations, its world placement and the storage into
// which the hierarchy system builds its pose.
//
// The running animations form one list, in the order in which they are blended onto the skin's rest pose:
// first the old primaries that are still blending out (oldest first), then the primary (handle 0), then the
// secondary animations in non-decreasing priority (-8..7; at equal priority the newest last), so that later
// statuses win where weights are 1. Every status has a handle 0..255; at most 256 run at once.
//
// Each frame the owner calls Update (or AdvanceTime and SetTransform apart): the clocks advance at most once a
// frame, and the pose is built at most once a frame, only when some camera sees the object.

#include "Independent/Animation/Tevra_AnimStatus.h"
#include "Independent/Animation/Tevra_AnimTweenStorage.h"
#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Core/Tevra_Quat.h"
#include "Independent/Core/Tevra_String.h"
#include "Independent/Core/Tevra_Vector_3.h"

class Tevra_Hierarchy_Animation;
class Tevra_Hierarchy_Skin;

constexpr s32 TEVRA_PRIMARY_ANIMATION_HANDLE = 0;
constexpr s32 TEVRA_MAX_NO_OF_RUNNING_ANIMATIONS = 256;

class Tevra_Animation
{
public:
    // Object flags.
    static constexpr u8 OBJECT_FLAG_GROUND_VALID = 0x1;
    static constexpr u8 OBJECT_FLAG_PASS_TO_ATTACHMENTS = 0x2; // adds render flag bit 30
    static constexpr u8 OBJECT_FLAG_NO_FRUSTUM_TEST = 0x4;     // adds render flag bit 28
    static constexpr u8 OBJECT_FLAG_KEEP_LIGHTING = 0x8;

    explicit Tevra_Animation(u32 uSkinNameHash);
    explicit Tevra_Animation(const char* pcSkinName);
    // An instance on the other's skin with its state, every running status and its attachments.
    Tevra_Animation(const Tevra_Animation& rxOther);
    Tevra_Animation& operator=(const Tevra_Animation&) = delete;
    virtual ~Tevra_Animation();

    // Takes the other's state: its skin (with bCopySkin; otherwise the skins must have the same bone count, or
    // the copy is refused), frames, placement, flags and pose, and either every status or only its primary.
    // False (nothing changed) when refused.
    virtual bool CopyFrom(const Tevra_Animation& rxSource, bool bCopySkin, bool bCopyAllStatuses,
                          bool bCopyAttachments);

    // Back to one primary status without an animation; needs a skin.
    void Initialise();

    // 0 clears the skin; a missing skin is reported and the old one kept.
    void SetSkin(u32 uSkinNameHash);
    void SetSkinByName(const char* pcSkinName);
    const Tevra_Hierarchy_Skin* GetSkin() const { return Skin; }

    // ---- The primary animation (nothing happens without a skin) ----
    // id 0 sets a primary without an animation. AutoRemove, SyncWithPrimary and TweenOut are refused flags.
    void SetPrimaryAnimationWithFlags(u32 uAnimId, u32 uFlags, f32 fTweenDuration, f32 fStartDelay);
    // Loop, tween (0.2 s) and reversed flags; the second form tweens when the duration is above 0.
    void SetPrimaryAnimation(u32 uAnimId, bool bLoop, bool bTween, bool bReversed);
    void SetPrimaryAnimation(u32 uAnimId, bool bLoop, f32 fTweenDuration, bool bReversed, f32 fStartDelay);
    void SetPrimaryAnimationByName(const char* pcName, bool bLoop, bool bTween, bool bReversed);
    void SetPrimaryAnimationByName(const char* pcName, bool bLoop, f32 fTweenDuration, bool bReversed,
                                   f32 fStartDelay);
    // Plays from a start time to an end time (the direction follows them unless looping).
    void SetPrimaryAnimationAtTime(u32 uAnimId, f32 fStartTime, f32 fEndTime, u32 uFlags, f32 fTweenDuration);
    void SetPrimaryAnimationAtTimeByName(const char* pcName, f32 fStartTime, f32 fEndTime, u32 uFlags,
                                         f32 fTweenDuration);
    // Plays on to a time and stops there.
    void SetPrimaryAnimationToTime(u32 uAnimId, f32 fEndTime, f32 fTweenDuration);
    void SetPrimaryAnimationToTimeByName(const char* animName, f32 fEndTime, f32 fTweenDuration);
    u32 GetPrimaryAnimationId() const;

    // ---- Secondary animations: the new handle, or -1 ----
    s32 AddSecondaryAnimation(Tevra_Hierarchy_Animation* pxAnimation, f32 fWeight, u32 uFlags, f32 fStartDelay);
    s32 AddSecondaryAnimationById(u32 uAnimId, f32 fWeight, u32 uFlags, f32 fStartDelay);
    s32 AddSecondaryAnimationByName(const char* szAnimName, f32 fWeight, u32 uFlags, f32 fStartDelay);
    s32 AddSecondaryAnimationByName(const char* szAnimName, f32 fWeight, bool bLoop, bool bAutoRemove,
                                    f32 fStartDelay);
    s32 AddSecondaryAnimationAtTime(u32 uAnimId, f32 fWeight, f32 fStartTime, f32 fEndTime, u32 uFlags);
    s32 AddSecondaryAnimationAtTimeByName(const char* szAnimName, f32 fWeight, f32 fStartTime, f32 fEndTime,
                                          u32 uFlags);
    void RemoveSecondaryAnimation(s32 iHandle);
    // Every status but the primary, old primaries still blending out included.
    void RemoveAllSecondaryAnimations();
    void ChangeOneShotAnimPriority(s32 iHandle, s32 iPriority);

    // ---- Per status, by handle (0 the primary); an unknown handle is reported and does nothing ----
    void SetWeight(f32 fWeight, s32 iHandle);
    f32 GetWeight(s32 iHandle) const;
    f32 GetNormalisedTime(s32 iHandle) const;
    void SetNormalisedTime(f32 fTimer, s32 iHandle);
    void SetLooping(bool bLoop, s32 iHandle);
    bool IsLooping(s32 iHandle) const;
    void SetAutoRemove(bool bAutoRemove, s32 iHandle);
    void SetSyncWithPrimary(bool bSync, s32 iHandle);
    void SetTweenOutAtEnd(bool bTweenOut, s32 iHandle);
    void SetPaused(bool bPaused, s32 iHandle);
    bool IsPaused(s32 iHandle) const;
    void SetMovementContributor(bool bMovement, s32 iHandle);
    bool IsMovementContributor(s32 iHandle) const;
    void SetDuration(f32 fDuration, s32 iHandle);
    void SetTweenDuration(f32 fTweenDuration, s32 iHandle);
    void SetStartDelay(f32 fStartDelay, s32 iHandle);
    void SetAnimationMovementSpeed(f32 fSpeed, s32 iHandle);
    void StartTweenOut(f32 fTweenDuration, s32 iHandle);
    u32 GetAnimationId(s32 iHandle) const;

    // ---- Per frame ----
    // SetTransform and AdvanceTime in the instance's order, then, on the first advance of a frame, the sound
    // events. A step of -1 is the frame time.
    void Update(const Tevra_Vector_3& rxPosition, const Tevra_Matrix& rxOrientation, f32 fTime, u32 uRenderFlags);
    // Advances every clock once a frame (a second call in the same frame does nothing).
    void AdvanceTime(f32 fTime);
    // Stores the placement and has the hierarchy system place the instance (visibility, pose, drawing).
    void SetTransform(const Tevra_Vector_3& rxPosition, const Tevra_Matrix& rxOrientation, u32 uRenderFlags);
    void SetPosition(const Tevra_Vector_3& rxPosition);
    // Plays the sound events that the clocks passed in this frame.
    void PlaySoundEvents();
    u32 GetAnimationTriggers(s32 iHandle) const;
    u32 GetAllAnimationTriggers() const;

    // ---- Movement: the blend of the statuses that contribute to it; false when none does ----
    bool GetMovementVelocity(Tevra_Vector_3& rxVelocity) const;
    bool GetMovementTurn(Tevra_Vector_3& rxAxis, f32& rfAngle) const;
    bool GetMotionTransform(Tevra_Vector_3& rxPosition, Tevra_Quat& rxRotation) const;

    // The entity the object belongs to (TEVRA_GUID_UNREGISTERED for none); a camera that ignores that entity does
    // not draw it.
    void SetOwnerGuid(Tevra_Guid uGuid) { m_uOwnerGuid = uGuid; }
    // The owner, found through the parents for a child without one of its own.
    Tevra_Guid GetOwnerGuid() const;
    void SetFadeValue(f32 fValue, bool bPassOn) { m_fFadeValue = fValue; }
    f32 GetFadeValue() const { return m_fFadeValue; }

    const Tevra_Vector_3& GetPosition() const { return m_xPosition; }
    const Tevra_Quat& GetOrientation() const { return m_xOrientation; }
    const Tevra_Vector_3& GetBoundingSphereCentre() const { return m_xBoundingSphereCentre; }
    f32 GetBoundingSphereRadius() const { return m_fBoundingSphereRadius; }
    void SetBoundingSphere(const Tevra_Vector_3& rxCentre, f32 fRadius)
    {
        m_xBoundingSphereCentre = rxCentre;
        m_fBoundingSphereRadius = fRadius;
    }

    Tevra_AnimTweenStorage& GetTweenStorage() { return m_xTweenStorage; }
    const Tevra_AnimTweenStorage& GetTweenStorage() const { return m_xTweenStorage; }
    const Tevra_AnimStatus* GetFirstStatus() const { return m_pxFirstAnimation; }
    const Tevra_AnimStatus* GetPrimaryStatus() const { return m_pxPrimaryAnimation; }
    // The status of a handle, or none.
    Tevra_AnimStatus* FindStatus(s32 iHandle) const;

    s32 GetLastPoseFrame() const { return m_iLastPoseFrame; }
    void SetLastPoseFrame(s32 iFrame) { m_iLastPoseFrame = iFrame; }

    // When set, Update advances the clocks before it places the instance.
    bool m_bAdvanceBeforeTransform = false;
    u8 m_uObjectFlags = 0;
    Tevra_Animation* m_pxParentAnimation = nullptr;

protected:
    const Tevra_Hierarchy_Skin* Skin = nullptr;

private:
    // A handle that no status uses, or -1 (reported) when all 256 are taken.
    s32 AllocateHandle() const;
    // A status of the handle, with the "Invalid secondary animation handle" report when there is none.
    Tevra_AnimStatus* GetStatusChecked(s32 iHandle) const;
    Tevra_Hierarchy_Animation* FindAnimationReported(u32 uAnimId, const char* pcName) const;
    bool CheckBoneCount(const Tevra_Hierarchy_Animation* pxAnimation) const;
    void ChangePrimary(Tevra_Hierarchy_Animation* pxAnimation, u32 uFlags, f32 fTweenDuration, f32 fStartDelay);
    // Unlinks a status and returns it to the pool.
    void RemoveStatus(Tevra_AnimStatus* pxStatus);
    // Links a secondary status behind every status of its priority or lower.
    void InsertByPriority(Tevra_AnimStatus* pxStatus);
    void FreeAllStatuses();
    void PlaySoundEventsOf(const Tevra_AnimStatus& rxStatus);

    Tevra_AnimTweenStorage m_xTweenStorage;
    s32 m_iLastAdvanceFrame = -1;
    s32 m_iLastPoseFrame = -1;
    Tevra_AnimStatus* m_pxFirstAnimation = nullptr;
    Tevra_AnimStatus* m_pxPrimaryAnimation = nullptr;
    Tevra_Guid m_uOwnerGuid = TEVRA_GUID_UNREGISTERED;
    f32 m_fFadeValue = 1.0f;
    s32 m_iFurtherValue = -1; // kept and copied for the renderer; nothing here reads it
    Tevra_Vector_3 m_xPosition;
    Tevra_Quat m_xOrientation;
    Tevra_Vector_3 m_xBoundingSphereCentre;
    f32 m_fBoundingSphereRadius = 0.0f;
};
