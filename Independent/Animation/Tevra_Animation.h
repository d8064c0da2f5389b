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
//
// Attachments (Tevra_AnimationAttachment) hang on the skin's marker points or bones: child animations advance,
// move and draw with their parent. The instance also answers where its markers and bones are, how far the ground
// is below it and what a ray meets on it, and carries a texture-animation state for its materials.

#include "Independent/Animation/Tevra_AnimStatus.h"
#include "Independent/Animation/Tevra_AnimTweenStorage.h"
#include "Independent/Animation/Tevra_TextureAnimation.h"
#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Core/Tevra_Quat.h"
#include "Independent/Core/Tevra_String.h"
#include "Independent/Core/Tevra_Vector_3.h"

class Tevra_AnimationAttachment;
class Tevra_Hierarchy_Animation;
class Tevra_Hierarchy_Skin;
struct Tevra_Hierarchy_BonePose;
struct Tevra_Hierarchy_SoundDefn;
class Tevra_Lighting_Solution;
class Tevra_LOS_Query;
class Tevra_LOS_Result;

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

    // The ground material before the ground was probed.
    static constexpr s16 NO_GROUND_MATERIAL = -1;
    // The length of a ground probe asked for with none.
    static constexpr f32 DEFAULT_GROUND_PROBE_LENGTH = 10000.0f;
    // How far above the instance's position the ground probe starts.
    static constexpr f32 GROUND_PROBE_START_HEIGHT = 0.1f;

    explicit Tevra_Animation(u32 uSkinNameHash);
    explicit Tevra_Animation(const char* pcSkinName);
    // An instance on the other's skin with its state, its primary status and copies of its attachments.
    Tevra_Animation(const Tevra_Animation& rxOther);
    Tevra_Animation& operator=(const Tevra_Animation&) = delete;
    virtual ~Tevra_Animation();

    // Takes the other's state: its skin (with bCopySkin; otherwise the skins must have the same bone count, or
    // the copy is refused), frames, placement, flags, texture-animation state and pose, either every status or
    // only its primary, and with bCopyAttachments copies of its attachments (each with its own copy of a child
    // animation, owned by this instance). The attachments held before are removed. False (nothing changed) when
    // refused.
    virtual bool CopyFrom(const Tevra_Animation& rxSource, bool bCopySkin, bool bCopyAllStatuses,
                          bool bCopyAttachments);
    // A new instance of this one's own kind, made as the copy constructor makes it.
    virtual Tevra_Animation* CopyConstruct() const;

    // Back to one primary status without an animation; needs a skin.
    void Initialise();

    // 0 clears the skin; a missing skin is reported and the old one kept. Attachments on markers move to the new
    // skin's markers of the same names (one the new skin lacks is reported and keeps its old index).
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
    // A multiple of the natural speed; negative plays backwards, 0 holds the pose.
    void SetAnimationSpeed(f32 fSpeed, s32 iHandle);
    void StartTweenOut(f32 fTweenDuration, s32 iHandle);
    u32 GetAnimationId(s32 iHandle) const;

    // ---- Per frame ----
    // SetTransform and AdvanceTime in the instance's order, then, on the first advance of a frame, the sound
    // events. A step of -1 is the frame time.
    void Update(const Tevra_Vector_3& rxPosition, const Tevra_Matrix& rxOrientation, f32 fTime, u32 uRenderFlags);
    // Advances every clock once a frame (a second call in the same frame does nothing).
    void AdvanceTime(f32 fTime);
    // Stores the placement, has the hierarchy system place the instance (visibility, pose, drawing), then applies
    // every attachment (the one linked last first) with the same render flags.
    void SetTransform(const Tevra_Vector_3& rxPosition, const Tevra_Matrix& rxOrientation, u32 uRenderFlags);
    // The position alone; a move of 0.01 or more makes the ground offset stale.
    void SetPosition(const Tevra_Vector_3& rxPosition);
    // Plays the sound events that the clocks passed in this frame (a key is looked up in the skin, the child
    // animations' skins and the animation), then those of every child animation.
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
    // The value the character renderer hands its shader; with bPassOn every attachment takes it too.
    void SetFadeValue(f32 fValue, bool bPassOn);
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

    // A posable instance turns its pose after blending (Tevra_PosableAnimation).
    bool IsPosable() const { return m_bPosable; }

    // ---- Children and attachments ----
    // A child animation at a marker, in a new attachment deleted with this instance; bOwnsChild: the attachment
    // destroys the child with itself. False (the attachment gone) when the skin has no such marker.
    bool AttachChildAnimation(Tevra_Animation* pxChildAnimation, u32 uMarkerHash, bool bOwnsChild, s32 iAttachmentID);
    bool AttachChildAnimationByName(Tevra_Animation* pxChildAnimation, const char* pszMarkerName, bool bOwnsChild,
                                    s32 iAttachmentID);
    // A child animation at a bone with an offset in the bone's frame.
    bool AddChildAnimation(Tevra_Animation* pxChildAnimation, const Tevra_Vector_3& rxOffsetPosition,
                           const Tevra_Quat& rxOffsetRotation, s32 iBoneIndex, bool bOwnsChild, s32 iAttachmentID);
    // A child animation at a bone, where it stands now: its present world placement becomes the offset.
    bool AttachChildAnimationAtBone(Tevra_Animation* pxChildAnimation, s32 iBoneIndex, bool bOwnsChild,
                                    s32 iAttachmentID);
    // Unlinks the attachment that carries the child, which lives on; false when there is none.
    bool DetachChildAnimation(Tevra_Animation* pxChildAnimation);
    // The first attachment, in list order and depth first through child animations, on that marker index or with
    // that attachment ID; none when there is none.
    Tevra_AnimationAttachment* FindAttachment(s32 iMarkerIndex) const;
    Tevra_AnimationAttachment* FindAttachmentByID(s32 iAttachmentID) const;
    // Unlinks every attachment, destroying each when bDelete is set (or when it was linked to be).
    void RemoveAllAttachments(bool bDelete);
    Tevra_AnimationAttachment* GetFirstAttachment() const { return m_pxAttachments; }
    // Hands every attachment the bone transforms of the pose built last (nothing before a pose was built).
    void UpdateAttachmentBoneCache();

    // ---- Where things are (nothing, or false, without a skin or before the pose was first built) ----
    // Whether the skin, or a child animation through the attachments, has the marker.
    bool HasMarkerPoint(u32 uMarkerHash) const;
    // A marker in the instance's model space, or with bWorldSpace in the world.
    bool GetMarkerPointByIndex(s32 iMarkerIndex, Tevra_Vector_3& rxPosition, Tevra_Matrix& rxOrientation,
                               bool bWorldSpace) const;
    // The skin's marker of that name, else the first child animation's that has it.
    bool GetMarkerPoint(u32 uMarkerHash, Tevra_Vector_3& rxPosition, Tevra_Matrix& rxOrientation,
                        bool bWorldSpace) const;
    bool GetMarkerPointByName(const char* pcMarkerName, Tevra_Vector_3& rxPosition, Tevra_Matrix& rxOrientation,
                              bool bWorldSpace) const;
    bool GetBoneTransform(s32 iBoneIndex, Tevra_Vector_3& rxPosition, Tevra_Matrix& rxOrientation,
                          bool bWorldSpace) const;
    bool GetRootBonePosition(Tevra_Vector_3& rxPosition) const;
    // A transform in the instance's own space expressed in the frame of a bone of the pose.
    bool GetBoneRelativeTransform(const Tevra_Vector_3& rxPosition, const Tevra_Quat& rxOrientation, s32 iBoneIndex,
                                  Tevra_Vector_3& rxBonePosition, Tevra_Quat& rxBoneOrientation) const;

    // ---- The ground below (on the root of the parent chain) ----
    // The ground's height below the instance: the instance's height plus the offset to the ground, which a line
    // test straight down finds and which is kept until the instance moves by 0.01 or more. A probe length of 0
    // probes 10000.
    f32 UpdateGroundOffset(f32& rfOffset, f32 fProbeLength);
    // The material of the ground below, after the same refresh.
    s16 GetGroundMaterial(f32 fProbeLength = 0.0f);
    // A line test to use in place of the level-and-entities line test of the ground probe (null goes back to
    // that): from the start along the unit direction over the length; true for a hit, with its distance along the
    // line and its material (NO_GROUND_MATERIAL for none).
    using GroundTest = bool (*)(const Tevra_Vector_3& rxStart, const Tevra_Vector_3& rxDirection, f32 fLength,
                                f32& rfDistance, s16& riMaterial);
    static void SetGroundTest(GroundTest pfnTest);

    // ---- Ray test of the skinned object (for its shape instance) ----
    // True for a hit nearer than the result's distance, which it then writes (distance, bone or attachment point,
    // attachment, normal).
    bool IntersectRay(const Tevra_Vector_3& rxPosition, const Tevra_Matrix& rxOrientation,
                      const Tevra_LOS_Query& rxQuery, Tevra_LOS_Result& rxResult);

    // ---- Lighting ----
    // The instance's lighting solution (none before it was first sampled); asking for it marks it for
    // resampling.
    Tevra_Lighting_Solution* GetLightingSolution();
    // Where the lighting is sampled: the centre of the skin's box carried by the root bone of the output pose and
    // by the placement. False without a skin or before the first pose.
    bool GetLightingSamplePoint(Tevra_Vector_3& rxPoint) const;
    // Samples the lighting into the current lighting: the solution is made on first use, and later calls move it
    // to the sample point and resample it, unless OBJECT_FLAG_KEEP_LIGHTING holds an existing one where it was.
    // False, and nothing sampled, before the first pose.
    bool SampleLighting();

    // ---- The level modules the instance stands in, remembered between frames ----
    struct ModuleCache
    {
        static constexpr s32 SIZE = 8;
        // Frames a filled list stays good after the instance has moved.
        static constexpr s32 VALID_FRAMES = 8;
        // Squared distance the instance may move before a stale list is looked up again.
        static constexpr f32 MOVE_LIMIT_SQUARED = 0.010000001f;
        // Module indices, ended by -1 when fewer than SIZE; empty when the first is -1.
        s32 aiModules[SIZE] = {-1, -1, -1, -1, -1, -1, -1, -1};
        s32 iValidUntilFrame = 0;
        Tevra_Vector_3 xPosition;

        bool IsEmpty() const { return aiModules[0] < 0; }
        void Clear() { aiModules[0] = -1; }
    };
    ModuleCache& GetModuleCache() { return m_xModuleCache; }

    Tevra_TextureAnimationState& GetTextureAnimationState() { return m_xTextureAnimation; }
    const Tevra_TextureAnimationState& GetTextureAnimationState() const { return m_xTextureAnimation; }

    // When set, Update advances the clocks before it places the instance.
    bool m_bAdvanceBeforeTransform = false;
    u8 m_uObjectFlags = 0;
    Tevra_Animation* m_pxParentAnimation = nullptr;

protected:
    const Tevra_Hierarchy_Skin* Skin = nullptr;
    bool m_bPosable = false;

private:
    friend class Tevra_AnimationAttachment;

    // The bone transforms of the output pose in the instance's model space, for every bone; false before a pose.
    bool CalculateModelBoneTransforms(Tevra_Hierarchy_BonePose* pxTransforms) const;
    // A point and rotation of a bone's frame carried up its chain into model space (only the bone itself with
    // world-space data).
    void CarryUpChain(s32 iBone, Tevra_Vector_3& rxPosition, Tevra_Quat& rxRotation) const;
    // The ray test before the first pose: a sphere of the skin's radius stands in for the bones.
    bool IntersectRestSphere(const Tevra_Vector_3& rxPosition, const Tevra_LOS_Query& rxQuery,
                             Tevra_LOS_Result& rxResult) const;
    // Probes the ground for the root of the parent chain when its probe is stale; the root.
    Tevra_Animation& RefreshGround(f32 fProbeLength);
    // The marker of a child animation, through its attachment, in this instance's model or world space.
    bool GetChildMarkerPoint(u32 uMarkerHash, Tevra_Vector_3& rxPosition, Tevra_Matrix& rxOrientation,
                             bool bWorldSpace) const;
    // Attachments on markers move to the markers of the same names in the new skin.
    void RebindAttachmentMarkers(const Tevra_Hierarchy_Skin& rxOldSkin, const Tevra_Hierarchy_Skin& rxNewSkin);
    // The sound definition of a key in the skins of the child animations, depth first.
    const Tevra_Hierarchy_SoundDefn* FindChildSoundDefn(s32 iKey) const;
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
    Tevra_AnimationAttachment* m_pxAttachments = nullptr;
    Tevra_TextureAnimationState m_xTextureAnimation;
    f32 m_fGroundOffset = 0.0f;
    s16 m_iGroundMaterial = NO_GROUND_MATERIAL;
    Tevra_Lighting_Solution* m_pxLightingSolution = nullptr;
    ModuleCache m_xModuleCache;
};
