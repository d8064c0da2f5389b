// Tevra_Animation: its children and attachments, and where its markers and bones are.

#include "Independent/Animation/Tevra_Animation.h"

#include "Independent/Animation/Tevra_AnimationAttachment.h"
#include "Independent/Animation/Tevra_Hierarchy_Skin.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_HashName.h"
#include "Independent/Core/Tevra_Quat.h"
#include "Independent/Debugging/Tevra_Assert.h"

namespace
{
using Tevra_Maths::Conjugate;
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Children
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_Animation::AttachChildAnimation(Tevra_Animation* pxChildAnimation, u32 uMarkerHash, bool bOwnsChild,
                                           s32 iAttachmentID)
{
    if (!TEVRA_VERIFY(uMarkerHash != TEVRA_HASH_ID_UNSET, "uMarkerHash != TEVRA_HASH_ID_UNSET") ||
        !TEVRA_VERIFY(pxChildAnimation, "pxChildAnimation"))
        return false;
    Tevra_AnimationAttachment* pxAttachment =
        TEVRA_NEW Tevra_AnimationAttachment_ChildAnimation(pxChildAnimation, bOwnsChild);
    if (!pxAttachment)
        return false;
    pxAttachment->SetID(iAttachmentID);
    return pxAttachment->Link(this, uMarkerHash, true);
}

bool Tevra_Animation::AttachChildAnimationByName(Tevra_Animation* pxChildAnimation, const char* pszMarkerName,
                                                 bool bOwnsChild, s32 iAttachmentID)
{
    if (!TEVRA_VERIFY(pszMarkerName, "pszMarkerName"))
        return false;
    return AttachChildAnimation(pxChildAnimation, Tevra_HashName(pszMarkerName), bOwnsChild, iAttachmentID);
}

bool Tevra_Animation::AddChildAnimation(Tevra_Animation* pxChildAnimation, const Tevra_Vector_3& rxOffsetPosition,
                                        const Tevra_Quat& rxOffsetRotation, s32 iBoneIndex, bool bOwnsChild,
                                        s32 iAttachmentID)
{
    if (!TEVRA_VERIFY(pxChildAnimation, "Null Child Animation"))
        return false;
    Tevra_AnimationAttachment* pxAttachment =
        TEVRA_NEW Tevra_AnimationAttachment_BoneChildAnimation(pxChildAnimation, bOwnsChild);
    if (!pxAttachment)
        return false;
    pxAttachment->SetID(iAttachmentID);
    if (pxAttachment->LinkToBone(this, rxOffsetPosition, rxOffsetRotation, iBoneIndex, true))
        return true;
    TEVRA_DELETE(pxAttachment);
    return false;
}

bool Tevra_Animation::AttachChildAnimationAtBone(Tevra_Animation* pxChildAnimation, s32 iBoneIndex, bool bOwnsChild,
                                                 s32 iAttachmentID)
{
    if (!TEVRA_VERIFY(pxChildAnimation, "Null Child Animation"))
        return false;
    // The child's world placement, first in this instance's own space, then in the bone's frame.
    const Tevra_Quat xInverse = Conjugate(m_xOrientation);
    const Tevra_Vector_3 xPosition = xInverse.Rotate(pxChildAnimation->GetPosition() - m_xPosition);
    const Tevra_Quat xRotation = xInverse.Multiply(pxChildAnimation->GetOrientation());
    Tevra_Vector_3 xOffsetPosition;
    Tevra_Quat xOffsetRotation;
    if (!GetBoneRelativeTransform(xPosition, xRotation, iBoneIndex, xOffsetPosition, xOffsetRotation))
        return false;
    return AddChildAnimation(pxChildAnimation, xOffsetPosition, xOffsetRotation, iBoneIndex, bOwnsChild,
                             iAttachmentID);
}

bool Tevra_Animation::DetachChildAnimation(Tevra_Animation* pxChildAnimation)
{
    if (!TEVRA_VERIFY(pxChildAnimation, "pxChildAnimation"))
        return false;
    for (Tevra_AnimationAttachment* pxAttachment = m_pxAttachments; pxAttachment;
         pxAttachment = pxAttachment->GetNext())
    {
        if (pxAttachment->GetChildAnimation() != pxChildAnimation)
            continue;
        // A detached child lives on, even one the attachment held a copy of.
        pxAttachment->ReleaseChildAnimation();
        pxAttachment->Unlink();
        return true;
    }
    return false;
}

Tevra_AnimationAttachment* Tevra_Animation::FindAttachment(s32 iMarkerIndex) const
{
    for (Tevra_AnimationAttachment* pxAttachment = m_pxAttachments; pxAttachment;
         pxAttachment = pxAttachment->GetNext())
    {
        if (pxAttachment->GetMarkerIndex() == iMarkerIndex)
            return pxAttachment;
        if (const Tevra_Animation* pxChild = pxAttachment->GetChildAnimation())
            if (Tevra_AnimationAttachment* pxFound = pxChild->FindAttachment(iMarkerIndex))
                return pxFound;
    }
    return nullptr;
}

Tevra_AnimationAttachment* Tevra_Animation::FindAttachmentByID(s32 iAttachmentID) const
{
    for (Tevra_AnimationAttachment* pxAttachment = m_pxAttachments; pxAttachment;
         pxAttachment = pxAttachment->GetNext())
    {
        if (pxAttachment->GetID() == iAttachmentID)
            return pxAttachment;
        if (const Tevra_Animation* pxChild = pxAttachment->GetChildAnimation())
            if (Tevra_AnimationAttachment* pxFound = pxChild->FindAttachmentByID(iAttachmentID))
                return pxFound;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Animation::RemoveAllAttachments
//   An attachment that is destroyed here takes what it owns with it, as it would with this instance.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Animation::RemoveAllAttachments(bool bDelete)
{
    while (Tevra_AnimationAttachment* pxAttachment = m_pxAttachments)
    {
        if (bDelete || (pxAttachment->GetFlags() & Tevra_AnimationAttachment::FLAG_DELETE_WHEN_UNLINKED))
            pxAttachment->PreDestroy();
        pxAttachment->UnlinkAndDelete(bDelete);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Animation::CalculateModelBoneTransforms
//   Each bone's transform in model space: its parent's followed by its own pose. A pose that the ragdoll wrote in
//   world space is handed over as it stands.
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_Animation::CalculateModelBoneTransforms(Tevra_Hierarchy_BonePose* pxTransforms) const
{
    const Tevra_AnimTweenStorage& rxStorage = m_xTweenStorage;
    if (!Skin || !rxStorage.m_bPoseValid || !rxStorage.m_pxOutputPose ||
        !TEVRA_VERIFY(Skin->NumberOfBones <= rxStorage.m_iNumberOfBones &&
                          Skin->NumberOfBones <= TEVRA_MAX_NO_OF_BONES_PER_MODEL,
                      "Pose storage smaller than the skin"))
        return false;
    const Tevra_Hierarchy_BonePose* pxPose = rxStorage.m_pxOutputPose;
    for (s32 i = 0; i < Skin->NumberOfBones; ++i)
    {
        const s32 iParentIndex = i == 0 ? -1 : Skin->ParentBone[i];
        if (rxStorage.m_bPositionDataInWorldspace || i == 0 ||
            !TEVRA_VERIFY(iParentIndex >= 0 && iParentIndex < i, "iParentIndex >= 0 && iParentIndex < i"))
        {
            pxTransforms[i] = pxPose[i];
            continue;
        }
        const Tevra_Hierarchy_BonePose& rxParent = pxTransforms[iParentIndex];
        pxTransforms[i].Position = rxParent.Position + rxParent.Rotation.Rotate(pxPose[i].Position);
        pxTransforms[i].Rotation = rxParent.Rotation.Multiply(pxPose[i].Rotation);
    }
    return true;
}

void Tevra_Animation::UpdateAttachmentBoneCache()
{
    if (!m_pxAttachments || !Skin)
        return;
    Tevra_Hierarchy_BonePose axTransforms[TEVRA_MAX_NO_OF_BONES_PER_MODEL];
    if (!CalculateModelBoneTransforms(axTransforms))
        return;
    for (Tevra_AnimationAttachment* pxAttachment = m_pxAttachments; pxAttachment;
         pxAttachment = pxAttachment->GetNext())
        pxAttachment->UpdateTransform(axTransforms, *Skin, m_xTweenStorage.m_bPositionDataInWorldspace);
}

// ---------------------------------------------------------------------------------------------------------------
// Markers and bones
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Animation::CarryUpChain(s32 iBone, Tevra_Vector_3& rxPosition, Tevra_Quat& rxRotation) const
{
    const Tevra_Hierarchy_BonePose* pxPose = m_xTweenStorage.m_pxOutputPose;
    while (iBone >= 0)
    {
        rxPosition = pxPose[iBone].Rotation.Rotate(rxPosition) + pxPose[iBone].Position;
        rxRotation = pxPose[iBone].Rotation.Multiply(rxRotation);
        if (m_xTweenStorage.m_bPositionDataInWorldspace || iBone == 0)
            break;
        const s32 iParent = Skin->ParentBone[iBone];
        if (!TEVRA_VERIFY(iParent >= 0 && iParent < iBone, "Bone parent out of range"))
            break;
        iBone = iParent;
    }
}

bool Tevra_Animation::HasMarkerPoint(u32 uMarkerHash) const
{
    for (s32 i = 0; Skin && i < Skin->NumberOfMarkerPoints; ++i)
        if (Skin->MarkerPoints[i].NameHash == uMarkerHash)
            return true;
    for (const Tevra_AnimationAttachment* pxAttachment = m_pxAttachments; pxAttachment;
         pxAttachment = pxAttachment->GetNext())
        if (const Tevra_Animation* pxChild = pxAttachment->GetChildAnimation())
            if (pxChild->HasMarkerPoint(uMarkerHash))
                return true;
    return false;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Animation::GetMarkerPointByIndex
//   The marker's own transform carried up its bone's chain. With world-space data only its own bone is applied, and
//   that already places it in the world; a marker on no bone stays in model space until the instance places it.
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_Animation::GetMarkerPointByIndex(s32 iMarkerIndex, Tevra_Vector_3& rxPosition, Tevra_Matrix& rxOrientation,
                                            bool bWorldSpace) const
{
    const Tevra_AnimTweenStorage* tweenStorage = &m_xTweenStorage;
    if (!Skin || !tweenStorage->m_bPoseValid || !tweenStorage->m_pxOutputPose)
        return false;
    if (!TEVRA_VERIFY(iMarkerIndex >= 0 && iMarkerIndex < Skin->NumberOfMarkerPoints,
                      "iMarkerIndex >= 0 && iMarkerIndex < Skin->NumberOfMarkerPoints") ||
        !TEVRA_VERIFY(!tweenStorage->m_bPositionDataInWorldspace || bWorldSpace,
                      "!tweenStorage->m_bPositionDataInWorldspace || bWorldSpace"))
        return false;
    const Tevra_Hierarchy_MarkerPoint& rxMarker = Skin->MarkerPoints[iMarkerIndex];
    if (!TEVRA_VERIFY(rxMarker.BoneIndex < Skin->NumberOfBones && rxMarker.BoneIndex < tweenStorage->m_iNumberOfBones,
                      "Marker point on a bone outside the skin"))
        return false;
    Tevra_Vector_3 xPosition = rxMarker.Position;
    Tevra_Quat xRotation;
    xRotation.FromMatrix(rxMarker.Rotation);
    if (rxMarker.BoneIndex >= 0)
        CarryUpChain(rxMarker.BoneIndex, xPosition, xRotation);
    if (bWorldSpace && (!tweenStorage->m_bPositionDataInWorldspace || rxMarker.BoneIndex < 0))
    {
        xPosition = m_xOrientation.Rotate(xPosition) + m_xPosition;
        xRotation = m_xOrientation.Multiply(xRotation);
    }
    rxPosition = xPosition;
    xRotation.ToMatrix(rxOrientation);
    return true;
}

bool Tevra_Animation::GetMarkerPoint(u32 uMarkerHash, Tevra_Vector_3& rxPosition, Tevra_Matrix& rxOrientation,
                                     bool bWorldSpace) const
{
    for (s32 i = 0; Skin && i < Skin->NumberOfMarkerPoints; ++i)
        if (Skin->MarkerPoints[i].NameHash == uMarkerHash)
            return GetMarkerPointByIndex(i, rxPosition, rxOrientation, bWorldSpace);
    return GetChildMarkerPoint(uMarkerHash, rxPosition, rxOrientation, bWorldSpace);
}

bool Tevra_Animation::GetMarkerPointByName(const char* pcMarkerName, Tevra_Vector_3& rxPosition,
                                           Tevra_Matrix& rxOrientation, bool bWorldSpace) const
{
    return GetMarkerPoint(Tevra_HashName(pcMarkerName), rxPosition, rxOrientation, bWorldSpace);
}

// The child's marker in the child's own space, carried by the attachment's transform.
bool Tevra_Animation::GetChildMarkerPoint(u32 uMarkerHash, Tevra_Vector_3& rxPosition, Tevra_Matrix& rxOrientation,
                                          bool bWorldSpace) const
{
    for (Tevra_AnimationAttachment* pxAttachment = m_pxAttachments; pxAttachment;
         pxAttachment = pxAttachment->GetNext())
    {
        const Tevra_Animation* pxChild = pxAttachment->GetChildAnimation();
        if (!pxChild || !pxChild->HasMarkerPoint(uMarkerHash))
            continue;
        Tevra_Vector_3 xChildPosition;
        Tevra_Matrix xChildOrientation;
        Tevra_Vector_3 xAttachPosition;
        Tevra_Matrix xAttachOrientation;
        if (!pxChild->GetMarkerPoint(uMarkerHash, xChildPosition, xChildOrientation, false))
            return false;
        const bool bPlaced = bWorldSpace ? pxAttachment->GetWorldTransform(xAttachPosition, xAttachOrientation)
                                         : pxAttachment->GetModelTransform(xAttachPosition, xAttachOrientation);
        if (!bPlaced)
            return false;
        xChildPosition.MultiplyByMatrix(xAttachOrientation);
        rxPosition = xChildPosition + xAttachPosition;
        xAttachOrientation.Multiply(xChildOrientation, rxOrientation);
        return true;
    }
    return false;
}

bool Tevra_Animation::GetBoneTransform(s32 iBoneIndex, Tevra_Vector_3& rxPosition, Tevra_Matrix& rxOrientation,
                                       bool bWorldSpace) const
{
    const Tevra_AnimTweenStorage& rxStorage = m_xTweenStorage;
    if (!Skin || !rxStorage.m_bPoseValid || !rxStorage.m_pxOutputPose)
        return false;
    if (!TEVRA_VERIFY(iBoneIndex >= 0 && Skin->NumberOfBones > iBoneIndex && iBoneIndex < rxStorage.m_iNumberOfBones,
                      "Invalid bone requested") ||
        !TEVRA_VERIFY(!rxStorage.m_bPositionDataInWorldspace, "!pxTweenStore->m_bPositionDataInWorldspace"))
        return false;
    Tevra_Vector_3 xPosition;
    Tevra_Quat xRotation;
    CarryUpChain(iBoneIndex, xPosition, xRotation);
    if (bWorldSpace)
    {
        xPosition = m_xOrientation.Rotate(xPosition) + m_xPosition;
        xRotation = m_xOrientation.Multiply(xRotation);
    }
    rxPosition = xPosition;
    xRotation.ToMatrix(rxOrientation);
    return true;
}

bool Tevra_Animation::GetRootBonePosition(Tevra_Vector_3& rxPosition) const
{
    const Tevra_AnimTweenStorage* pxTweenStore = &m_xTweenStorage;
    if (!Skin || !pxTweenStore->m_bPoseValid || !pxTweenStore->m_pxOutputPose ||
        !TEVRA_VERIFY(!pxTweenStore->m_bPositionDataInWorldspace, "!pxTweenStore->m_bPositionDataInWorldspace"))
        return false;
    rxPosition = pxTweenStore->m_pxOutputPose[0].Position;
    return true;
}

bool Tevra_Animation::GetBoneRelativeTransform(const Tevra_Vector_3& rxPosition, const Tevra_Quat& rxOrientation,
                                               s32 iBoneIndex, Tevra_Vector_3& rxBonePosition,
                                               Tevra_Quat& rxBoneOrientation) const
{
    if (!TEVRA_VERIFY(Skin, "No Skin") ||
        !TEVRA_VERIFY(iBoneIndex >= 0 && iBoneIndex < Skin->NumberOfBones, "Invalid bone ID"))
        return false;
    const Tevra_AnimTweenStorage& rxStorage = m_xTweenStorage;
    if (!rxStorage.m_bPoseValid || !rxStorage.m_pxOutputPose || iBoneIndex >= rxStorage.m_iNumberOfBones ||
        !TEVRA_VERIFY(!rxStorage.m_bPositionDataInWorldspace, "!pxTweenStore->m_bPositionDataInWorldspace"))
        return false;
    Tevra_Vector_3 xBonePosition;
    Tevra_Quat xBoneRotation;
    CarryUpChain(iBoneIndex, xBonePosition, xBoneRotation);
    const Tevra_Quat xInverse = Conjugate(xBoneRotation);
    rxBonePosition = xInverse.Rotate(rxPosition - xBonePosition);
    rxBoneOrientation = xInverse.Multiply(rxOrientation);
    return true;
}
