/*
 * Carries payloads (child animations and coronas) along with a parent animation's pose. Linking
 * pushes an attachment onto the parent's singly linked list. UpdateTransform then turns a bone
 * pose into a held position and rotation, stamped with the parent's pose frame. Apply pulls that
 * transform back out through GetWorldTransform, which refreshes a stale stamp and converts to
 * world space if needed, and passes it to the kind's SetWorldTransform. Ownership is spread over
 * m_uFlags and the child part's m_bOwnsCopy, so PreDestroy and the destructors have to agree on
 * who destroys a payload. Corona hooks must be installed before a corona is cloned, placed or
 * destroyed through them.
 */
#include "Independent/Animation/Tevra_AnimationAttachment.h"

#include "Independent/Animation/Tevra_Animation.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_HashName.h"
#include "Independent/Core/Tevra_Quat.h"
#include "Independent/Debugging/Tevra_Assert.h"

namespace
{
// One set of hooks serves all corona attachments. The pointers start null and each use tests its
// own pointer first, so a corona call made before SetHooks does nothing to the effects system.
Tevra_AnimationAttachment_Corona::Hooks s_xCoronaHooks;

using Tevra_Maths::Conjugate;
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Linking
// ---------------------------------------------------------------------------------------------------------------
void Tevra_AnimationAttachment::LinkAtFront(Tevra_Animation* pxParentAnimation, bool bDeleteWithParent)
{
    m_pxParentAnimation = pxParentAnimation;
    m_pxNext = pxParentAnimation->m_pxAttachments;
    pxParentAnimation->m_pxAttachments = this;
    // The delete bit is overwritten, not just added: linking with bDeleteWithParent false clears a
    // bit set earlier through AddFlags. Flags of 0x6 become 0x7 with it true and stay 0x6 with it
    // false.
    m_uFlags = bDeleteWithParent ? (m_uFlags | FLAG_DELETE_WHEN_UNLINKED) : (m_uFlags & ~FLAG_DELETE_WHEN_UNLINKED);
}

bool Tevra_AnimationAttachment::Link(Tevra_Animation* pxParentAnimation, u32 uMarkerHash, bool bDeleteWithParent)
{
    // A refusal here returns before anything changes and leaves the attachment alive whatever
    // bDeleteWithParent says; DestroySelf is reached only when the marker search fails.
    if (!TEVRA_VERIFY(pxParentAnimation, "pxParentAnimation") ||
        !TEVRA_VERIFY(uMarkerHash != TEVRA_HASH_ID_UNSET, "uMarkerHash!=TEVRA_HASH_ID_UNSET") ||
        !TEVRA_VERIFY(!m_pxParentAnimation, "Attachment already linked to an animation"))
        return false;
    const Tevra_Hierarchy_Skin* pxSkin = pxParentAnimation->GetSkin();
    // Testing pxSkin in the loop condition makes a parent without a skin behave like one without
    // the marker. With duplicate name hashes the lowest index wins.
    for (s32 i = 0; pxSkin && i < pxSkin->NumberOfMarkerPoints; ++i)
    {
        if (pxSkin->MarkerPoints[i].NameHash != uMarkerHash)
            continue;
        m_iMarkerIndex = i;
        LinkAtFront(pxParentAnimation, bDeleteWithParent);
        return true;
    }
    // After this the object may be gone, so a caller that passed bDeleteWithParent must not use
    // the attachment once this path returns false.
    if (bDeleteWithParent)
        DestroySelf();
    return false;
}

bool Tevra_AnimationAttachment::LinkByMarkerName(Tevra_Animation* pxParentAnimation, const char* pszMarkerName,
                                                 bool bDeleteWithParent)
{
    if (!TEVRA_VERIFY(pszMarkerName, "pszMarkerName"))
        return false;
    // Link is virtual, so a child-animation attachment linked by name still runs its own override
    // and gets its child's parent set.
    return Link(pxParentAnimation, Tevra_HashName(pszMarkerName), bDeleteWithParent);
}

void Tevra_AnimationAttachment::Unlink()
{
    if (!m_pxParentAnimation)
    {
        TEVRA_FAIL("Unlinking attachment that has yet to be linked");
        return;
    }
    // Walks the addresses of the links, not the nodes, so removing the head and removing a later
    // node are the same write. In a list A, B, C, unlinking B stops with ppxLink at A's m_pxNext,
    // which then receives C.
    for (Tevra_AnimationAttachment** ppxLink = &m_pxParentAnimation->m_pxAttachments; *ppxLink;
         ppxLink = &(*ppxLink)->m_pxNext)
    {
        if (*ppxLink != this)
            continue;
        *ppxLink = m_pxNext;
        // Both pointers are cleared before a possible DestroySelf, so the destructor sees a
        // detached attachment. A surviving one can be linked again, because Link requires a null
        // parent.
        m_pxParentAnimation = nullptr;
        m_pxNext = nullptr;
        if (m_uFlags & FLAG_DELETE_WHEN_UNLINKED)
            DestroySelf();
        return;
    }
    TEVRA_FAIL("Failed to find attachment in parent attachment list");
}

bool Tevra_AnimationAttachment::LinkToBone(Tevra_Animation*, const Tevra_Vector_3&, const Tevra_Quat&, s32, bool)
{
    return false;
}

bool Tevra_AnimationAttachment::IntersectRay(const Tevra_Vector_3&, const Tevra_Matrix&, const Tevra_LOS_Query&,
                                             Tevra_LOS_Result&)
{
    return false;
}

void Tevra_AnimationAttachment::SetID(s32 iID)
{
    if (TEVRA_VERIFY(INVALID_ID != iID, "INVALID_ID != iID"))
        m_iID = iID;
}

void Tevra_AnimationAttachment::AddFlags(u32 uFlags)
{
    // The mask drops the other bits: a request of 0x27 sets only 0x3. The ray-test and world-space
    // bits describe the kind and the held transform, so callers cannot set them here. Nothing is
    // ever cleared.
    m_uFlags |= uFlags & (FLAG_DELETE_WHEN_UNLINKED | FLAG_OWNS_PAYLOAD);
}

void Tevra_AnimationAttachment::UnlinkAndDelete(bool bDelete)
{
    // Passing false does not clear the bit, so an attachment linked for deletion with its parent
    // is still destroyed by the Unlink below.
    if (bDelete)
        m_uFlags |= FLAG_DELETE_WHEN_UNLINKED;
    Unlink();
}

void Tevra_AnimationAttachment::DestroySelf()
{
    // The macro gets a local pointer because "this" cannot be assigned to. No member may be
    // touched after this call.
    Tevra_AnimationAttachment* pxSelf = this;
    TEVRA_DELETE(pxSelf);
}

u32 Tevra_AnimationAttachment::GetAttachPoint() const
{
    const Tevra_Hierarchy_Skin* pxSkin = m_pxParentAnimation ? m_pxParentAnimation->GetSkin() : nullptr;
    // SetMarkerIndex stores values unchecked, so the index is tested against the current skin
    // before use. An unlinked attachment, a missing skin and a bad index all give
    // TEVRA_HASH_ID_UNSET.
    if (!pxSkin || m_iMarkerIndex < 0 || m_iMarkerIndex >= pxSkin->NumberOfMarkerPoints)
        return TEVRA_HASH_ID_UNSET;
    return pxSkin->MarkerPoints[m_iMarkerIndex].NameHash;
}

// ---------------------------------------------------------------------------------------------------------------
// Transforms
// ---------------------------------------------------------------------------------------------------------------
void Tevra_AnimationAttachment::MarkRefreshed(bool bWorldSpace)
{
    // The stamp is what GetMarkerTransform compares to decide whether the held transform is
    // current. It must be set only once position and rotation have been written, or a stale
    // transform would pass as fresh.
    m_iRevision = m_pxParentAnimation ? m_pxParentAnimation->GetLastPoseFrame() : NEVER_REFRESHED;
    m_uFlags = bWorldSpace ? (m_uFlags | FLAG_WORLD_SPACE) : (m_uFlags & ~FLAG_WORLD_SPACE);
}

void Tevra_AnimationAttachment::SetFromBone(const Tevra_Hierarchy_BonePose& rxBone, const Tevra_Vector_3& rxOffset,
                                            const Tevra_Quat& rxRotation)
{
    // Turns the offset by the bone's rotation before adding the bone's position. With a bone at
    // (1,0,0) turned 90 degrees so that x points along y, an offset of (1,0,0) ends at (1,1,0).
    // The result is in whatever space the bone pose is in.
    m_xPosition = rxBone.Position + rxBone.Rotation.Rotate(rxOffset);
    m_xRotation = rxBone.Rotation.Multiply(rxRotation);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_AnimationAttachment::UpdateTransform (marker kinds)
//   A marker on no bone is held where the skin puts it, in model space, whatever the pose and whatever space the
//   pose is in.
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_AnimationAttachment::UpdateTransform(const Tevra_Hierarchy_BonePose* pxBoneTransforms,
                                                const Tevra_Hierarchy_Skin& rxSkin, bool bWorldSpace)
{
    // Failing here, or on the bone test further down, leaves the transform and its stamp
    // untouched, which is how GetMarkerTransform later learns that the refresh did not work.
    if (m_iMarkerIndex < 0 || m_iMarkerIndex >= rxSkin.NumberOfMarkerPoints)
    {
        TEVRA_ASSERT_FORMATTED(false, ("Attachment %d on skin %s has marker point index %d - should belong to [0, %d)!",
                                       static_cast<int>(m_iID), rxSkin.Name.GetTextOrEmpty(),
                                       static_cast<int>(m_iMarkerIndex), static_cast<int>(rxSkin.NumberOfMarkerPoints)));
        return false;
    }
    const Tevra_Hierarchy_MarkerPoint& rxMarker = rxSkin.MarkerPoints[m_iMarkerIndex];
    Tevra_Quat xMarkerRotation;
    xMarkerRotation.FromMatrix(rxMarker.Rotation);
    if (rxMarker.BoneIndex < 0)
    {
        m_xPosition = rxMarker.Position;
        m_xRotation = xMarkerRotation;
        // Overrides the caller's space because the marker's position was not taken from the pose.
        // If the world-space bit were set here, GetWorldTransform would return this model-space
        // point without applying the parent's placement.
        bWorldSpace = false;
    }
    else
    {
        // Only the upper bound needs testing, since negative indices took the branch above. It
        // guards the read from pxBoneTransforms, which has to hold an entry for each bone of the
        // skin.
        if (!TEVRA_VERIFY(rxMarker.BoneIndex < rxSkin.NumberOfBones, "Marker point on a bone outside the skin"))
            return false;
        SetFromBone(pxBoneTransforms[rxMarker.BoneIndex], rxMarker.Position, xMarkerRotation);
    }
    MarkRefreshed(bWorldSpace);
    return true;
}

bool Tevra_AnimationAttachment::GetMarkerTransform(Tevra_Vector_3& rxPosition, Tevra_Matrix& rxOrientation)
{
    if (!m_pxParentAnimation)
        return false;
    // Compares for difference, not for age, so NEVER_REFRESHED and a stamp from any other frame
    // both trigger a refresh.
    if (m_iRevision != m_pxParentAnimation->GetLastPoseFrame())
    {
        m_pxParentAnimation->UpdateAttachmentBoneCache();
        // Checked again because UpdateTransform can refuse, and a refusing attachment is never
        // stamped. On false the output parameters have not been written.
        if (m_iRevision != m_pxParentAnimation->GetLastPoseFrame())
            return false;
    }
    rxPosition = m_xPosition;
    m_xRotation.ToMatrix(rxOrientation);
    return true;
}

bool Tevra_AnimationAttachment::GetWorldTransform(Tevra_Vector_3& rxPosition, Tevra_Matrix& rxOrientation)
{
    if (!GetMarkerTransform(rxPosition, rxOrientation))
        return false;
    if (m_uFlags & FLAG_WORLD_SPACE)
        return true;
    const Tevra_Quat& rxParentRotation = m_pxParentAnimation->GetOrientation();
    // Rotates first, then translates: with an unrotated parent at (10,0,0), a held (1,2,0) becomes
    // (11,2,0). This overwrites the model-space values that GetMarkerTransform put in the outputs.
    // The held members stay as they are, so repeated calls do not accumulate.
    rxPosition = rxParentRotation.Rotate(m_xPosition) + m_pxParentAnimation->GetPosition();
    rxParentRotation.Multiply(m_xRotation).ToMatrix(rxOrientation);
    return true;
}

bool Tevra_AnimationAttachment::GetModelTransform(Tevra_Vector_3& rxPosition, Tevra_Matrix& rxOrientation)
{
    if (!GetMarkerTransform(rxPosition, rxOrientation))
        return false;
    if (!(m_uFlags & FLAG_WORLD_SPACE))
        return true;
    // The conjugate is the inverse only for a unit quaternion, so this relies on the parent's
    // orientation being normalised.
    const Tevra_Quat xInverse = Conjugate(m_pxParentAnimation->GetOrientation());
    // Undoes GetWorldTransform's steps in reverse order, subtracting the parent's position before
    // rotating back. With an unrotated parent at (10,0,0), a held (11,2,0) gives (1,2,0).
    rxPosition = xInverse.Rotate(m_xPosition - m_pxParentAnimation->GetPosition());
    xInverse.Multiply(m_xRotation).ToMatrix(rxOrientation);
    return true;
}

void Tevra_AnimationAttachment::Apply(u32 uRenderFlags)
{
    Tevra_Vector_3 xPosition;
    Tevra_Matrix xOrientation;
    // When no current transform can be had, the payload is not placed and keeps its previous
    // placement.
    if (GetWorldTransform(xPosition, xOrientation))
        SetWorldTransform(xPosition, xOrientation, uRenderFlags);
}

// ---------------------------------------------------------------------------------------------------------------
// Copies
// ---------------------------------------------------------------------------------------------------------------
void Tevra_AnimationAttachment::CopyBaseInto(Tevra_AnimationAttachment& rxCopy, Tevra_Animation* pxNewParent) const
{
    rxCopy.m_iMarkerIndex = m_iMarkerIndex;
    rxCopy.m_iID = m_iID;
    rxCopy.m_xPosition = m_xPosition;
    rxCopy.m_xRotation = m_xRotation;
    // The ray-test bit comes from the copy's own constructor, the other three from the source. A
    // source with 0x7 and a fresh copy with 0x4 give 0x7. Bits the constructor set outside the
    // ray-test bit are lost, which matters to the corona's Clone.
    rxCopy.m_uFlags = (rxCopy.m_uFlags & FLAG_TESTS_RAYS) |
                      (m_uFlags & (FLAG_DELETE_WHEN_UNLINKED | FLAG_OWNS_PAYLOAD | FLAG_WORLD_SPACE));
    // The source's stamp counts the old parent's pose frames and could happen to equal the new
    // parent's, so it is not carried over.
    rxCopy.m_iRevision = NEVER_REFRESHED;
    rxCopy.m_pxParentAnimation = pxNewParent;
    // Clones the rest of the list recursively, one nested call per attachment, which keeps the
    // list order. Because of this, it must run exactly once for each copy, or the tail would be
    // cloned again.
    rxCopy.m_pxNext = m_pxNext ? m_pxNext->Clone(pxNewParent) : nullptr;
}

// ---------------------------------------------------------------------------------------------------------------
// The child animation's part
// ---------------------------------------------------------------------------------------------------------------
void Tevra_AnimationAttachment_ChildBase::DestroyChild()
{
    // Does not test ownership itself. Callers check m_bOwnsCopy or FLAG_OWNS_PAYLOAD first.
    if (!m_pxChildAnimation)
        return;
    // Cleared before the delete so that the child is destroyed as a detached animation, with no
    // link back to the parent.
    m_pxChildAnimation->m_pxParentAnimation = nullptr;
    TEVRA_DELETE(m_pxChildAnimation);
    // Keeps the attachment's destructor from destroying the child a second time after PreDestroy
    // has already done so.
    m_bOwnsCopy = false;
}

void Tevra_AnimationAttachment_ChildBase::Release(u32& ruFlags)
{
    // Both claims must go: the destructor looks at m_bOwnsCopy and PreDestroy at the flag. The
    // child pointer stays, so a released child is still advanced and placed while the attachment
    // exists.
    m_bOwnsCopy = false;
    ruFlags &= ~Tevra_AnimationAttachment::FLAG_OWNS_PAYLOAD;
}

// A child with a motion track moves along it from the attachment point.
void Tevra_AnimationAttachment_ChildBase::AddChildMotion(Tevra_Vector_3& rxPosition, Tevra_Quat& rxRotation) const
{
    const Tevra_AnimStatus* pxPrimary = m_pxChildAnimation ? m_pxChildAnimation->GetPrimaryStatus() : nullptr;
    Tevra_Vector_3 xMotionPosition;
    Tevra_Quat xMotionRotation;
    if (!pxPrimary || !pxPrimary->GetMotionTransform(xMotionPosition, xMotionRotation))
        return;
    // The position must be moved before the rotation changes, since the track is measured in the
    // attachment point's frame. From (5,0,0) turned so that x points along y, a motion of (2,0,0)
    // leads to (5,2,0).
    rxPosition += rxRotation.Rotate(xMotionPosition);
    rxRotation = rxRotation.Multiply(xMotionRotation);
}

bool Tevra_AnimationAttachment_ChildBase::IntersectChild(const Tevra_Vector_3& rxPosition,
                                                         const Tevra_Matrix& rxOrientation,
                                                         const Tevra_LOS_Query& rxQuery,
                                                         Tevra_LOS_Result& rxResult) const
{
    return m_pxChildAnimation && m_pxChildAnimation->IntersectRay(rxPosition, rxOrientation, rxQuery, rxResult);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_AnimationAttachment_ChildAnimation
// ---------------------------------------------------------------------------------------------------------------
Tevra_AnimationAttachment_ChildAnimation::Tevra_AnimationAttachment_ChildAnimation(Tevra_Animation* pxAnimation,
                                                                                   bool bOwnsChild)
{
    TEVRA_ASSERT(pxAnimation, "pxAnimation");
    m_xChild.m_pxChildAnimation = pxAnimation;
    // Gives 0x6 for an owned child and 0x4 otherwise. CopyBaseInto keeps the ray-test bit from
    // here when a clone is made.
    m_uFlags = FLAG_TESTS_RAYS | (bOwnsChild ? FLAG_OWNS_PAYLOAD : 0u);
}

// A copy made for a clone of the parent is this attachment's own; any other child goes with the parent
// (PreDestroy) or stays with whoever made it.
Tevra_AnimationAttachment_ChildAnimation::~Tevra_AnimationAttachment_ChildAnimation()
{
    if (m_xChild.m_bOwnsCopy)
        m_xChild.DestroyChild();
}

bool Tevra_AnimationAttachment_ChildAnimation::Link(Tevra_Animation* pxParentAnimation, u32 uMarkerHash,
                                                    bool bDeleteWithParent)
{
    Tevra_Animation* pxChild = m_xChild.m_pxChildAnimation;
    // A failed link may destroy this attachment: nothing of it is touched afterwards.
    if (!Tevra_AnimationAttachment::Link(pxParentAnimation, uMarkerHash, bDeleteWithParent))
        return false;
    // The child learns of its parent only after the base link succeeded, so a refused link leaves
    // the child's parent pointer as it was.
    if (pxChild)
        pxChild->m_pxParentAnimation = pxParentAnimation;
    return true;
}

void Tevra_AnimationAttachment_ChildAnimation::Unlink()
{
    // Has to come before the base Unlink, which may destroy this attachment. The parent test
    // leaves the child's pointer alone when this attachment was not linked.
    if (m_xChild.m_pxChildAnimation && m_pxParentAnimation)
        m_xChild.m_pxChildAnimation->m_pxParentAnimation = nullptr;
    Tevra_AnimationAttachment::Unlink();
}

bool Tevra_AnimationAttachment_ChildAnimation::IntersectRay(const Tevra_Vector_3& rxPosition,
                                                            const Tevra_Matrix& rxOrientation,
                                                            const Tevra_LOS_Query& rxQuery, Tevra_LOS_Result& rxResult)
{
    return m_xChild.IntersectChild(rxPosition, rxOrientation, rxQuery, rxResult);
}

Tevra_AnimationAttachment* Tevra_AnimationAttachment_ChildAnimation::Clone(Tevra_Animation* pxNewParent) const
{
    Tevra_Animation* pxChildCopy = m_xChild.m_pxChildAnimation ? m_xChild.m_pxChildAnimation->CopyConstruct() : nullptr;
    // Without a child copy this attachment is skipped and the clone of the next one takes its
    // place, so the cloned list can be shorter than the source.
    if (!pxChildCopy)
        return m_pxNext ? m_pxNext->Clone(pxNewParent) : nullptr;
    pxChildCopy->m_pxParentAnimation = pxNewParent;
    Tevra_AnimationAttachment_ChildAnimation* pxCopy =
        TEVRA_NEW Tevra_AnimationAttachment_ChildAnimation(pxChildCopy, false);
    // The copied child has no other owner, so the copy claims it here even when the source did not
    // own its child. The payload bit is left to CopyBaseInto, which takes it from the source.
    pxCopy->m_xChild.m_bOwnsCopy = true;
    CopyBaseInto(*pxCopy, pxNewParent);
    return pxCopy;
}

void Tevra_AnimationAttachment_ChildAnimation::ReleaseChildAnimation()
{
    m_xChild.Release(m_uFlags);
}

void Tevra_AnimationAttachment_ChildAnimation::Update(f32 fTime)
{
    if (m_xChild.m_pxChildAnimation)
        m_xChild.m_pxChildAnimation->AdvanceTime(fTime);
}

void Tevra_AnimationAttachment_ChildAnimation::SetWorldTransform(const Tevra_Vector_3& rxPosition,
                                                                 const Tevra_Matrix& rxOrientation, u32 uRenderFlags)
{
    if (m_xChild.m_pxChildAnimation)
        m_xChild.m_pxChildAnimation->SetTransform(rxPosition, rxOrientation, uRenderFlags);
}

void Tevra_AnimationAttachment_ChildAnimation::SetFadeValue(f32 fValue, bool bPassOn)
{
    if (m_xChild.m_pxChildAnimation)
        m_xChild.m_pxChildAnimation->SetFadeValue(fValue, bPassOn);
}

bool Tevra_AnimationAttachment_ChildAnimation::UpdateTransform(const Tevra_Hierarchy_BonePose* pxBoneTransforms,
                                                               const Tevra_Hierarchy_Skin& rxSkin, bool bWorldSpace)
{
    if (!Tevra_AnimationAttachment::UpdateTransform(pxBoneTransforms, rxSkin, bWorldSpace))
        return false;
    // The base call has just rewritten position and rotation from the pose, so the motion is added
    // once per refresh and does not build up. It is applied in the space the transform is held in,
    // so the space flag remains right.
    m_xChild.AddChildMotion(m_xPosition, m_xRotation);
    return true;
}

void Tevra_AnimationAttachment_ChildAnimation::PreDestroy()
{
    // Does not look at m_bOwnsCopy: a copy whose source lacked the payload bit keeps its child
    // until the destructor runs.
    if (m_uFlags & FLAG_OWNS_PAYLOAD)
        m_xChild.DestroyChild();
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_AnimationAttachment_Corona
// ---------------------------------------------------------------------------------------------------------------
void Tevra_AnimationAttachment_Corona::SetHooks(const Hooks& xHooks)
{
    // Replaces all three pointers together, so passing a default Hooks uninstalls them.
    s_xCoronaHooks = xHooks;
}

Tevra_AnimationAttachment_Corona::Tevra_AnimationAttachment_Corona(s32 iCoronaHandle, bool bOwnsCorona)
    : m_iCoronaHandle(iCoronaHandle)
{
    TEVRA_ASSERT(iCoronaHandle != TEVRA_INVALID_HANDLE, "iCoronaHandle != TEVRA_INVALID_HANDLE");
    m_uFlags = bOwnsCorona ? FLAG_OWNS_PAYLOAD : 0u;
}

Tevra_AnimationAttachment_Corona::~Tevra_AnimationAttachment_Corona()
{
    if (m_uFlags & FLAG_OWNS_PAYLOAD)
        DestroyCorona();
}

void Tevra_AnimationAttachment_Corona::DestroyCorona()
{
    if (m_iCoronaHandle != TEVRA_INVALID_HANDLE && s_xCoronaHooks.pfnDestroyCorona)
        s_xCoronaHooks.pfnDestroyCorona(m_iCoronaHandle);
    // Resetting the handle, even when no hook ran, makes a second call harmless. That second call
    // does happen: PreDestroy leaves FLAG_OWNS_PAYLOAD set, and the destructor then comes here
    // again.
    m_iCoronaHandle = TEVRA_INVALID_HANDLE;
}

Tevra_AnimationAttachment* Tevra_AnimationAttachment_Corona::Clone(Tevra_Animation* pxNewParent) const
{
    // A missing hook, an invalid source handle and a clone that fails all end as
    // TEVRA_INVALID_HANDLE. The check below reports it and goes on with the rest of the list.
    const s32 iHandle =
        s_xCoronaHooks.pfnCloneCorona && m_iCoronaHandle != TEVRA_INVALID_HANDLE
            ? s_xCoronaHooks.pfnCloneCorona(m_iCoronaHandle)
            : TEVRA_INVALID_HANDLE;
    if (!TEVRA_VERIFY(iHandle != TEVRA_INVALID_HANDLE, "No corona could be had for the copy of an attachment"))
        return m_pxNext ? m_pxNext->Clone(pxNewParent) : nullptr;
    Tevra_AnimationAttachment_Corona* pxCopy = TEVRA_NEW Tevra_AnimationAttachment_Corona(iHandle, true);
    CopyBaseInto(*pxCopy, pxNewParent);
    // Restores the bit that CopyBaseInto replaced with the source's. For a source with 0x1, the
    // copy starts at 0x2, drops to 0x1 and ends at 0x3. Without this, a corona cloned from an
    // attachment that did not own its corona would never be returned.
    pxCopy->m_uFlags |= FLAG_OWNS_PAYLOAD;
    return pxCopy;
}

void Tevra_AnimationAttachment_Corona::SetWorldTransform(const Tevra_Vector_3& rxPosition,
                                                         const Tevra_Matrix& rxOrientation, u32)
{
    if (s_xCoronaHooks.pfnPlaceCorona && m_iCoronaHandle != TEVRA_INVALID_HANDLE)
        s_xCoronaHooks.pfnPlaceCorona(m_iCoronaHandle, rxPosition,
                                      {rxOrientation.Get(0, 2), rxOrientation.Get(1, 2), rxOrientation.Get(2, 2)});
}

void Tevra_AnimationAttachment_Corona::PreDestroy()
{
    if (m_uFlags & FLAG_OWNS_PAYLOAD)
        DestroyCorona();
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_AnimationAttachment_Bone
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_AnimationAttachment_Bone::LinkToBone(Tevra_Animation* pxParentAnimation,
                                                const Tevra_Vector_3& rxOffsetPosition,
                                                const Tevra_Quat& rxOffsetRotation, s32 iBoneIndex,
                                                bool bDeleteWithParent)
{
    // The bone index is not compared with the skin here; UpdateTransform does that on each
    // refresh. A refusal changes nothing and does not destroy the attachment, even with
    // bDeleteWithParent.
    if (!TEVRA_VERIFY(pxParentAnimation, "Parent animation is NULL") ||
        !TEVRA_VERIFY(!m_pxParentAnimation, "Attachment already linked to an animation"))
        return false;
    m_iBoneIndex = iBoneIndex;
    m_xOffsetPosition = rxOffsetPosition;
    m_xOffsetRotation = rxOffsetRotation;
    LinkAtFront(pxParentAnimation, bDeleteWithParent);
    return true;
}

bool Tevra_AnimationAttachment_Bone::UpdateTransform(const Tevra_Hierarchy_BonePose* pxBoneTransforms,
                                                     const Tevra_Hierarchy_Skin& rxSkin, bool bWorldSpace)
{
    // Replaces the marker version entirely, so m_iMarkerIndex plays no part. The default bone
    // index of -1 fails here, as does an index past the end of the skin, and the transform is then
    // left unstamped.
    if (!TEVRA_VERIFY(m_iBoneIndex >= 0 && m_iBoneIndex < rxSkin.NumberOfBones, "Attachment on a bone outside the skin"))
        return false;
    SetFromBone(pxBoneTransforms[m_iBoneIndex], m_xOffsetPosition, m_xOffsetRotation);
    MarkRefreshed(bWorldSpace);
    return true;
}

void Tevra_AnimationAttachment_Bone::CopyBoneInto(Tevra_AnimationAttachment_Bone& rxCopy,
                                                  Tevra_Animation* pxNewParent) const
{
    rxCopy.m_iBoneIndex = m_iBoneIndex;
    rxCopy.m_xOffsetPosition = m_xOffsetPosition;
    rxCopy.m_xOffsetRotation = m_xOffsetRotation;
    // Calls CopyBaseInto itself, so a derived Clone must call only this function; calling both
    // would clone the remaining attachments twice.
    CopyBaseInto(rxCopy, pxNewParent);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_AnimationAttachment_BoneChildAnimation
// ---------------------------------------------------------------------------------------------------------------
Tevra_AnimationAttachment_BoneChildAnimation::Tevra_AnimationAttachment_BoneChildAnimation(
    Tevra_Animation* pxAnimation, bool bOwnsChild)
{
    TEVRA_ASSERT(pxAnimation, "pxAnimation");
    m_xChild.m_pxChildAnimation = pxAnimation;
    // Unlike the marker kind, this one does not set FLAG_TESTS_RAYS, although it has an
    // IntersectRay that forwards to the child.
    m_uFlags = bOwnsChild ? FLAG_OWNS_PAYLOAD : 0u;
}

Tevra_AnimationAttachment_BoneChildAnimation::~Tevra_AnimationAttachment_BoneChildAnimation()
{
    // Covers only a child copied by Clone. A child passed to the constructor as owned is destroyed
    // in PreDestroy instead, and deleting the attachment alone leaves it alive.
    if (m_xChild.m_bOwnsCopy)
        m_xChild.DestroyChild();
}

bool Tevra_AnimationAttachment_BoneChildAnimation::LinkToBone(Tevra_Animation* pxParentAnimation,
                                                              const Tevra_Vector_3& rxOffsetPosition,
                                                              const Tevra_Quat& rxOffsetRotation, s32 iBoneIndex,
                                                              bool bDeleteWithParent)
{
    if (!Tevra_AnimationAttachment_Bone::LinkToBone(pxParentAnimation, rxOffsetPosition, rxOffsetRotation, iBoneIndex,
                                                    bDeleteWithParent))
        return false;
    if (m_xChild.m_pxChildAnimation)
        m_xChild.m_pxChildAnimation->m_pxParentAnimation = pxParentAnimation;
    return true;
}

void Tevra_AnimationAttachment_BoneChildAnimation::Unlink()
{
    // Done first because the base Unlink may delete this object. Afterwards a surviving child no
    // longer points at the old parent.
    if (m_xChild.m_pxChildAnimation && m_pxParentAnimation)
        m_xChild.m_pxChildAnimation->m_pxParentAnimation = nullptr;
    Tevra_AnimationAttachment_Bone::Unlink();
}

bool Tevra_AnimationAttachment_BoneChildAnimation::IntersectRay(const Tevra_Vector_3& rxPosition,
                                                                const Tevra_Matrix& rxOrientation,
                                                                const Tevra_LOS_Query& rxQuery,
                                                                Tevra_LOS_Result& rxResult)
{
    return m_xChild.IntersectChild(rxPosition, rxOrientation, rxQuery, rxResult);
}

Tevra_AnimationAttachment* Tevra_AnimationAttachment_BoneChildAnimation::Clone(Tevra_Animation* pxNewParent) const
{
    Tevra_Animation* pxChildCopy = m_xChild.m_pxChildAnimation ? m_xChild.m_pxChildAnimation->CopyConstruct() : nullptr;
    // A child that cannot be copied drops just this attachment from the cloned list; those after
    // it are still cloned.
    if (!pxChildCopy)
        return m_pxNext ? m_pxNext->Clone(pxNewParent) : nullptr;
    pxChildCopy->m_pxParentAnimation = pxNewParent;
    Tevra_AnimationAttachment_BoneChildAnimation* pxCopy =
        TEVRA_NEW Tevra_AnimationAttachment_BoneChildAnimation(pxChildCopy, false);
    pxCopy->m_xChild.m_bOwnsCopy = true;
    // Brings over the bone index and offset as well as the base state, then clones the rest of the
    // list behind this copy.
    CopyBoneInto(*pxCopy, pxNewParent);
    return pxCopy;
}

void Tevra_AnimationAttachment_BoneChildAnimation::ReleaseChildAnimation()
{
    m_xChild.Release(m_uFlags);
}

void Tevra_AnimationAttachment_BoneChildAnimation::Update(f32 fTime)
{
    if (m_xChild.m_pxChildAnimation)
        m_xChild.m_pxChildAnimation->AdvanceTime(fTime);
}

void Tevra_AnimationAttachment_BoneChildAnimation::SetWorldTransform(const Tevra_Vector_3& rxPosition,
                                                                     const Tevra_Matrix& rxOrientation,
                                                                     u32 uRenderFlags)
{
    if (m_xChild.m_pxChildAnimation)
        m_xChild.m_pxChildAnimation->SetTransform(rxPosition, rxOrientation, uRenderFlags);
}

void Tevra_AnimationAttachment_BoneChildAnimation::SetFadeValue(f32 fValue, bool bPassOn)
{
    if (m_xChild.m_pxChildAnimation)
        m_xChild.m_pxChildAnimation->SetFadeValue(fValue, bPassOn);
}

bool Tevra_AnimationAttachment_BoneChildAnimation::UpdateTransform(const Tevra_Hierarchy_BonePose* pxBoneTransforms,
                                                                   const Tevra_Hierarchy_Skin& rxSkin,
                                                                   bool bWorldSpace)
{
    if (!Tevra_AnimationAttachment_Bone::UpdateTransform(pxBoneTransforms, rxSkin, bWorldSpace))
        return false;
    // Moves the held point along the child's track after the bone and offset have been applied, so
    // the track starts at the offset point and not at the bone.
    m_xChild.AddChildMotion(m_xPosition, m_xRotation);
    return true;
}

void Tevra_AnimationAttachment_BoneChildAnimation::PreDestroy()
{
    // DestroyChild also clears m_bOwnsCopy, so the destructor that follows leaves the child alone.
    if (m_uFlags & FLAG_OWNS_PAYLOAD)
        m_xChild.DestroyChild();
}
