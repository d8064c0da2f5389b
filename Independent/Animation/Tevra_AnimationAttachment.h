#pragma once
// Tevra_AnimationAttachment: something hung on an animation instance, on one of its skin's marker points or on one
// of its bones, that follows the instance's pose every frame. The instance keeps its attachments in a list (the one
// linked last at the front); when its pose has been built it hands every attachment the model-space transforms of
// its bones, and after every placement it applies each attachment at its point (Tevra_Animation::SetTransform).
//
// Kinds: a child animation at a marker point, a corona at a marker point (coronas belong to the effects system,
// reached through hooks it installs), and, at a bone with a fixed offset, a child animation. A child animation is
// advanced, placed and drawn with its parent, and a child that carries a motion track moves away from its
// attachment point along that track.
//
// An attachment is made unlinked, linked once (by marker, by marker name or to a bone), and unlinked or destroyed
// with its parent. One linked to be deleted with its parent (FLAG_DELETE_WHEN_UNLINKED) belongs to the parent's
// list: unlinking it, or failing to link it, destroys it. One that owns its payload (FLAG_OWNS_PAYLOAD) destroys
// its child animation or corona when its parent destroys or drops it (PreDestroy); a child detached from its parent
// lives on.

#include "Independent/Animation/Tevra_Hierarchy_Skin.h"
#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Core/Tevra_Quat.h"
#include "Independent/Core/Tevra_Vector_3.h"

class Tevra_Animation;
class Tevra_LOS_Query;
class Tevra_LOS_Result;

class Tevra_AnimationAttachment
{
public:
    static constexpr u32 FLAG_DELETE_WHEN_UNLINKED = 0x1;
    static constexpr u32 FLAG_OWNS_PAYLOAD = 0x2;
    // A child animation at a marker point: its child answers the parent's ray tests.
    static constexpr u32 FLAG_TESTS_RAYS = 0x4;
    // Position and rotation are held in world space (the parent's pose was in world space when they were set).
    static constexpr u32 FLAG_WORLD_SPACE = 0x20;
    static constexpr s32 INVALID_ID = -1;
    // The revision of an attachment whose transform was never refreshed.
    static constexpr s32 NEVER_REFRESHED = -2;

    Tevra_AnimationAttachment() = default;
    virtual ~Tevra_AnimationAttachment() = default;
    Tevra_AnimationAttachment(const Tevra_AnimationAttachment&) = delete;
    Tevra_AnimationAttachment& operator=(const Tevra_AnimationAttachment&) = delete;

    // Links at the first marker of the parent's skin with that name hash; the attachment goes to the front of the
    // parent's list. Without such a marker: false, and an attachment to be deleted with its parent destroys itself.
    virtual bool Link(Tevra_Animation* pxParentAnimation, u32 uMarkerHash, bool bDeleteWithParent);
    // The name's hash, then Link.
    bool LinkByMarkerName(Tevra_Animation* pxParentAnimation, const char* pszMarkerName, bool bDeleteWithParent);
    // Out of the parent's list; an attachment to be deleted with its parent is destroyed. Unlinking one that is not
    // linked, or not in its parent's list, is reported and changes nothing.
    virtual void Unlink();
    // Only the bone kinds link to a bone.
    virtual bool LinkToBone(Tevra_Animation* pxParentAnimation, const Tevra_Vector_3& rxOffsetPosition,
                            const Tevra_Quat& rxOffsetRotation, s32 iBoneIndex, bool bDeleteWithParent);
    // The ray test of what the attachment carries, placed at the attachment's world transform: true for a hit
    // nearer than the result's distance, which it then writes. Only the child-animation kinds test anything.
    virtual bool IntersectRay(const Tevra_Vector_3& rxPosition, const Tevra_Matrix& rxOrientation,
                              const Tevra_LOS_Query& rxQuery, Tevra_LOS_Result& rxResult);
    // A copy of this attachment and, through the next links, of every attachment after it, for another parent
    // (not linked into its list: the copies are chained to each other, the head returned). Each copy is refreshed
    // before it is used.
    virtual Tevra_AnimationAttachment* Clone(Tevra_Animation* pxNewParent) const = 0;
    virtual Tevra_Animation* GetChildAnimation() const { return nullptr; }
    // Gives up any claim on the child animation: it lives on when the attachment goes (a child detached from its
    // parent, or destroyed by its owner).
    virtual void ReleaseChildAnimation() {}
    // Advances what the attachment carries by the time step.
    virtual void Update(f32 fTime) {}
    // Places what the attachment carries.
    virtual void SetWorldTransform(const Tevra_Vector_3& rxPosition, const Tevra_Matrix& rxOrientation,
                                   u32 uRenderFlags)
    {
    }
    virtual void SetFadeValue(f32 fValue, bool bPassOn) {}
    // The marker's name hash (marker kinds) or the bone index (bone kinds).
    virtual u32 GetAttachPoint() const;
    // Refreshes position and rotation from the parent's bone transforms (model space, or world space with
    // bWorldSpace): one entry per bone of the skin. False when the attachment's point does not fit the skin.
    virtual bool UpdateTransform(const Tevra_Hierarchy_BonePose* pxBoneTransforms, const Tevra_Hierarchy_Skin& rxSkin,
                                 bool bWorldSpace);
    // Run for every attachment when its parent is destroyed: an attachment that owns its payload destroys it.
    virtual void PreDestroy() {}

    // The owner's identifier of the attachment; -1 is refused.
    void SetID(s32 iID);
    s32 GetID() const { return m_iID; }
    // Unlink, destroying the attachment when bDelete is set.
    void UnlinkAndDelete(bool bDelete);
    // Sets the delete-with-parent and owns-payload bits given (the parent's copies of another's attachments).
    void AddFlags(u32 uFlags);

    // The attachment point in the space in which it is held (model space, or world space with FLAG_WORLD_SPACE),
    // refreshed first when the parent's pose is newer. False when it cannot be refreshed.
    bool GetMarkerTransform(Tevra_Vector_3& rxPosition, Tevra_Matrix& rxOrientation);
    // The attachment point in world space, or in the parent's model space.
    bool GetWorldTransform(Tevra_Vector_3& rxPosition, Tevra_Matrix& rxOrientation);
    bool GetModelTransform(Tevra_Vector_3& rxPosition, Tevra_Matrix& rxOrientation);
    // Places what the attachment carries at its world transform (after every placement of the parent).
    void Apply(u32 uRenderFlags);

    Tevra_Animation* GetParentAnimation() const { return m_pxParentAnimation; }
    Tevra_AnimationAttachment* GetNext() const { return m_pxNext; }
    s32 GetMarkerIndex() const { return m_iMarkerIndex; }
    void SetMarkerIndex(s32 iMarkerIndex) { m_iMarkerIndex = iMarkerIndex; }
    s32 GetRevision() const { return m_iRevision; }
    u32 GetFlags() const { return m_uFlags; }
    const Tevra_Vector_3& GetPosition() const { return m_xPosition; }
    const Tevra_Quat& GetRotation() const { return m_xRotation; }

protected:
    // The base's link at a marker index: parent, front of its list, the delete bit.
    void LinkAtFront(Tevra_Animation* pxParentAnimation, bool bDeleteWithParent);
    // What every kind's copy takes over: marker index, ID, transform, the ownership and space bits, no parent's
    // list but the new parent, the refresh pending; then the rest of the list is copied behind it.
    void CopyBaseInto(Tevra_AnimationAttachment& rxCopy, Tevra_Animation* pxNewParent) const;
    // The held transform from a bone's transform and an offset from it (the offset in the bone's frame).
    void SetFromBone(const Tevra_Hierarchy_BonePose& rxBone, const Tevra_Vector_3& rxOffset,
                     const Tevra_Quat& rxRotation);
    // Stores the refresh: the parent's pose frame and the space of the transform.
    void MarkRefreshed(bool bWorldSpace);
    // Destroys the attachment (it was made with TEVRA_NEW).
    void DestroySelf();

    Tevra_Animation* m_pxParentAnimation = nullptr;
    Tevra_AnimationAttachment* m_pxNext = nullptr;
    s32 m_iMarkerIndex = -1;
    s32 m_iID = 0;
    Tevra_Vector_3 m_xPosition;
    Tevra_Quat m_xRotation;
    s32 m_iRevision = NEVER_REFRESHED;
    u32 m_uFlags = 0;
};

// What the two child-animation kinds share: the child, whether this attachment owns a copy of it, and what they
// do with it.
class Tevra_AnimationAttachment_ChildBase
{
public:
    Tevra_Animation* m_pxChildAnimation = nullptr;
    bool m_bOwnsCopy = false;

    // Destroys the child (after clearing its parent) when it is owned.
    void DestroyChild();
    // The child stays whoever else's it is.
    void Release(u32& ruFlags);
    // Adds the child's motion to a transform held at the attachment point.
    void AddChildMotion(Tevra_Vector_3& rxPosition, Tevra_Quat& rxRotation) const;
    // The child's ray test at the attachment's world transform.
    bool IntersectChild(const Tevra_Vector_3& rxPosition, const Tevra_Matrix& rxOrientation,
                        const Tevra_LOS_Query& rxQuery, Tevra_LOS_Result& rxResult) const;
};

// A child animation at a marker point.
class Tevra_AnimationAttachment_ChildAnimation : public Tevra_AnimationAttachment
{
public:
    Tevra_AnimationAttachment_ChildAnimation(Tevra_Animation* pxAnimation, bool bOwnsChild);
    ~Tevra_AnimationAttachment_ChildAnimation() override;

    bool Link(Tevra_Animation* pxParentAnimation, u32 uMarkerHash, bool bDeleteWithParent) override;
    void Unlink() override;
    bool IntersectRay(const Tevra_Vector_3& rxPosition, const Tevra_Matrix& rxOrientation,
                      const Tevra_LOS_Query& rxQuery, Tevra_LOS_Result& rxResult) override;
    Tevra_AnimationAttachment* Clone(Tevra_Animation* pxNewParent) const override;
    Tevra_Animation* GetChildAnimation() const override { return m_xChild.m_pxChildAnimation; }
    void ReleaseChildAnimation() override;
    void Update(f32 fTime) override;
    void SetWorldTransform(const Tevra_Vector_3& rxPosition, const Tevra_Matrix& rxOrientation,
                           u32 uRenderFlags) override;
    void SetFadeValue(f32 fValue, bool bPassOn) override;
    bool UpdateTransform(const Tevra_Hierarchy_BonePose* pxBoneTransforms, const Tevra_Hierarchy_Skin& rxSkin,
                         bool bWorldSpace) override;
    void PreDestroy() override;

private:
    Tevra_AnimationAttachment_ChildBase m_xChild;
};

// A corona (a light glow of the effects system) at a marker point, facing along the marker's third axis.
class Tevra_AnimationAttachment_Corona : public Tevra_AnimationAttachment
{
public:
    // The corona system's side, installed when it starts. With none installed no corona can be made, copied or
    // placed.
    struct Hooks
    {
        // A new corona with the parameters of an existing one; -1 when none can be had.
        s32 (*pfnCloneCorona)(s32 iHandle) = nullptr;
        // Returns the corona to its pool and sets the handle to -1.
        void (*pfnDestroyCorona)(s32& riHandle) = nullptr;
        // Writes the corona's position (marking it placed) and direction.
        void (*pfnPlaceCorona)(s32 iHandle, const Tevra_Vector_3& rxPosition, const Tevra_Vector_3& rxDirection) =
            nullptr;
    };
    static void SetHooks(const Hooks& xHooks);

    Tevra_AnimationAttachment_Corona(s32 iCoronaHandle, bool bOwnsCorona);
    ~Tevra_AnimationAttachment_Corona() override;

    Tevra_AnimationAttachment* Clone(Tevra_Animation* pxNewParent) const override;
    void SetWorldTransform(const Tevra_Vector_3& rxPosition, const Tevra_Matrix& rxOrientation,
                           u32 uRenderFlags) override;
    void PreDestroy() override;

    s32 GetCoronaHandle() const { return m_iCoronaHandle; }

private:
    void DestroyCorona();

    s32 m_iCoronaHandle;
};

// An attachment at a bone with a fixed offset from it; the base of the bone kinds.
class Tevra_AnimationAttachment_Bone : public Tevra_AnimationAttachment
{
public:
    bool LinkToBone(Tevra_Animation* pxParentAnimation, const Tevra_Vector_3& rxOffsetPosition,
                    const Tevra_Quat& rxOffsetRotation, s32 iBoneIndex, bool bDeleteWithParent) override;
    u32 GetAttachPoint() const override { return static_cast<u32>(m_iBoneIndex); }
    bool UpdateTransform(const Tevra_Hierarchy_BonePose* pxBoneTransforms, const Tevra_Hierarchy_Skin& rxSkin,
                         bool bWorldSpace) override;

    virtual const Tevra_Vector_3& GetOffsetPosition() const { return m_xOffsetPosition; }
    virtual const Tevra_Quat& GetOffsetRotation() const { return m_xOffsetRotation; }
    s32 GetBoneIndex() const { return m_iBoneIndex; }

protected:
    void CopyBoneInto(Tevra_AnimationAttachment_Bone& rxCopy, Tevra_Animation* pxNewParent) const;

    s32 m_iBoneIndex = -1;
    Tevra_Vector_3 m_xOffsetPosition;
    Tevra_Quat m_xOffsetRotation;
};

// A child animation at a bone.
class Tevra_AnimationAttachment_BoneChildAnimation : public Tevra_AnimationAttachment_Bone
{
public:
    Tevra_AnimationAttachment_BoneChildAnimation(Tevra_Animation* pxAnimation, bool bOwnsChild);
    ~Tevra_AnimationAttachment_BoneChildAnimation() override;

    bool LinkToBone(Tevra_Animation* pxParentAnimation, const Tevra_Vector_3& rxOffsetPosition,
                    const Tevra_Quat& rxOffsetRotation, s32 iBoneIndex, bool bDeleteWithParent) override;
    void Unlink() override;
    bool IntersectRay(const Tevra_Vector_3& rxPosition, const Tevra_Matrix& rxOrientation,
                      const Tevra_LOS_Query& rxQuery, Tevra_LOS_Result& rxResult) override;
    Tevra_AnimationAttachment* Clone(Tevra_Animation* pxNewParent) const override;
    Tevra_Animation* GetChildAnimation() const override { return m_xChild.m_pxChildAnimation; }
    void ReleaseChildAnimation() override;
    void Update(f32 fTime) override;
    void SetWorldTransform(const Tevra_Vector_3& rxPosition, const Tevra_Matrix& rxOrientation,
                           u32 uRenderFlags) override;
    void SetFadeValue(f32 fValue, bool bPassOn) override;
    bool UpdateTransform(const Tevra_Hierarchy_BonePose* pxBoneTransforms, const Tevra_Hierarchy_Skin& rxSkin,
                         bool bWorldSpace) override;
    void PreDestroy() override;

private:
    Tevra_AnimationAttachment_ChildBase m_xChild;
};
