#include "Independent/Animation/Tevra_Animation.h"

#include "Independent/Animation/Tevra_AnimationAttachment.h"
#include "Independent/Animation/Tevra_Hierarchy_Skin.h"
#include "Independent/Core/Tevra_Collision_Object.h"
#include "Independent/Core/Tevra_LOS.h"
#include "Independent/Debugging/Tevra_Assert.h"

// ---------------------------------------------------------------------------------------------------------------
// The ground below an instance and rays against it.
//
// The ground probe is a line test of the level and its entities (the instance's own entity is not ground). A test
// installed in its place answers instead (tests use that to stand an instance on a floor of their own).
// ---------------------------------------------------------------------------------------------------------------

namespace
{
Tevra_Animation::GroundTest s_pfnGroundTest = nullptr;

bool ProbeLevelAndEntities(const Tevra_Vector_3& rxStart, const Tevra_Vector_3& rxDirection, f32 fLength,
                           Tevra_Guid uIgnore, f32& rfDistance, s16& riMaterial)
{
    Tevra_LOS_Query xQuery;
    xQuery.SetWithDistance(rxStart, rxDirection, uIgnore, fLength);
    const Tevra_LOS_Result& rxResult = Tevra_LOS::TestEnvironmentAndEntities(xQuery);
    if (rxResult.m_fDistance >= fLength)
        return false;
    rfDistance = rxResult.m_fDistance;
    riMaterial = rxResult.m_uMaterial == Tevra_LOS_Result::NO_MATERIAL ? Tevra_Animation::NO_GROUND_MATERIAL
                                                                      : static_cast<s16>(rxResult.m_uMaterial);
    return true;
}
} // namespace

void Tevra_Animation::SetGroundTest(GroundTest pfnTest)
{
    s_pfnGroundTest = pfnTest;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Animation::RefreshGround
//   A child stands on its parent's ground: the probe is made for the root of the parent chain and kept there
//   until the root moves by 0.01 or more (SetPosition clears the flag). The line starts a little above the root
//   so that ground level with its feet is still met.
// ---------------------------------------------------------------------------------------------------------------
Tevra_Animation& Tevra_Animation::RefreshGround(f32 fProbeLength)
{
    Tevra_Animation* pxRoot = this;
    while (pxRoot->m_pxParentAnimation)
        pxRoot = pxRoot->m_pxParentAnimation;
    if (pxRoot->m_uObjectFlags & OBJECT_FLAG_GROUND_VALID)
        return *pxRoot;

    const f32 fLength = fProbeLength == 0.0f ? DEFAULT_GROUND_PROBE_LENGTH : fProbeLength;
    const Tevra_Vector_3 xStart(pxRoot->m_xPosition.x, pxRoot->m_xPosition.y - GROUND_PROBE_START_HEIGHT,
                                pxRoot->m_xPosition.z);
    const Tevra_Vector_3 xDown(0.0f, 1.0f, 0.0f); // y points down
    f32 fDistance = fLength;
    s16 iMaterial = NO_GROUND_MATERIAL;
    const bool bHit = s_pfnGroundTest
                          ? s_pfnGroundTest(xStart, xDown, fLength, fDistance, iMaterial)
                          : ProbeLevelAndEntities(xStart, xDown, fLength, pxRoot->m_uOwnerGuid, fDistance, iMaterial);
    if (!bHit)
    {
        fDistance = fLength;
        iMaterial = NO_GROUND_MATERIAL;
    }
    pxRoot->m_fGroundOffset = fDistance - GROUND_PROBE_START_HEIGHT;
    pxRoot->m_iGroundMaterial = iMaterial;
    pxRoot->m_uObjectFlags |= OBJECT_FLAG_GROUND_VALID;
    return *pxRoot;
}

f32 Tevra_Animation::UpdateGroundOffset(f32& rfOffset, f32 fProbeLength)
{
    const Tevra_Animation& rxRoot = RefreshGround(fProbeLength);
    rfOffset = rxRoot.m_fGroundOffset;
    return rxRoot.m_xPosition.y + rxRoot.m_fGroundOffset;
}

s16 Tevra_Animation::GetGroundMaterial(f32 fProbeLength)
{
    return RefreshGround(fProbeLength).m_iGroundMaterial;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Animation::IntersectRay
//   The skinned object's answer to a line test through its shape instance. The sphere the transform step stored
//   is tried first; then every bone, through its own collision shape or its active section box, with the line
//   carried into the bone's frame; then the children hung at markers. Before the first pose a sphere of the
//   skin's radius stands in for the bones.
// ---------------------------------------------------------------------------------------------------------------
namespace
{
// The line in the frame of a bone placed at the position with the orientation.
struct BoneFrameLine
{
    Tevra_Vector_3 xStart;
    Tevra_Vector_3 xDirection;
};

BoneFrameLine IntoBoneFrame(const Tevra_LOS_Query& rxQuery, const Tevra_Vector_3& rxBonePosition,
                            const Tevra_Matrix& rxBoneOrientation)
{
    return {rxBoneOrientation.TransformTransposed(rxQuery.m_xStart - rxBonePosition),
            rxBoneOrientation.TransformTransposed(rxQuery.m_xDirection)};
}
} // namespace

bool Tevra_Animation::IntersectRay(const Tevra_Vector_3& rxPosition, const Tevra_Matrix& rxOrientation,
                                   const Tevra_LOS_Query& rxQuery, Tevra_LOS_Result& rxResult)
{
    if (!Skin)
        return false;
    if (!Skin->m_pxSectionBoundingBoxData)
    {
        TEVRA_ASSERT_FORMATTED(false, ("no bounding box data for skin '%s'", Skin->Name.GetTextOrEmpty()));
        return false;
    }

    const Tevra_AnimTweenStorage& rxStorage = m_xTweenStorage;
    if (!rxStorage.m_bPoseValid || !rxStorage.m_pxOutputPose)
        return IntersectRestSphere(rxPosition, rxQuery, rxResult);

    f32 fSphereDistance = 0.0f;
    if (!Tevra_LOS::RayIntersectsSphere(rxQuery.m_xStart, rxQuery.m_xDirection, m_xBoundingSphereCentre,
                                        m_fBoundingSphereRadius, &fSphereDistance) ||
        fSphereDistance >= rxResult.m_fDistance)
        return false;

    if (!TEVRA_VERIFY(!rxStorage.m_bPositionDataInWorldspace, "!pxTweenStore->m_bPositionDataInWorldspace"))
        return false;
    Tevra_Hierarchy_BonePose axTransforms[TEVRA_MAX_NO_OF_BONES_PER_MODEL];
    if (!CalculateModelBoneTransforms(axTransforms))
        return false;

    bool bHit = false;
    for (s32 i = 0; i < Skin->NumberOfBones; ++i)
    {
        Tevra_Matrix xBoneOrientation;
        axTransforms[i].Rotation.ToMatrix(xBoneOrientation);
        rxOrientation.Multiply(xBoneOrientation, xBoneOrientation);
        const Tevra_Vector_3 xBonePosition = rxOrientation.Transform(axTransforms[i].Position) + rxPosition;

        const Tevra_Collision_Object* pxShape =
            Skin->m_ppxBoneCollisionMeshes ? Skin->m_ppxBoneCollisionMeshes[i] : nullptr;
        if (pxShape)
        {
            if (pxShape->TestRay(rxQuery, rxResult, xBonePosition, xBoneOrientation))
            {
                rxResult.m_iBone = i;
                rxResult.m_iAttachment = -1;
                bHit = true;
            }
            continue;
        }

        const Tevra_Hierarchy_SectionBoundingBox& rxSection = Skin->m_pxSectionBoundingBoxData[i];
        if (!(rxSection.Flags & Tevra_Hierarchy_SectionBoundingBox::FLAG_ACTIVE))
            continue;
        Tevra_BoundingBox xBox = rxSection.Box;
        if (rxQuery.m_bUseBoxScale)
            xBox.Scale(rxQuery.m_xBoxScale);
        const BoneFrameLine xLine = IntoBoneFrame(rxQuery, xBonePosition, xBoneOrientation);
        f32 fDistance = 0.0f;
        bool bStartedInside = false;
        Tevra_Vector_3 xNormal;
        if (!Tevra_LOS::SegmentIntersectsBox(xLine.xStart, xLine.xDirection, xBox, &fDistance, nullptr,
                                             &bStartedInside, &xNormal) ||
            fDistance >= rxResult.m_fDistance)
            continue;
        rxResult.m_fDistance = fDistance;
        rxResult.m_iBone = i;
        rxResult.m_iAttachment = -1;
        rxResult.m_xNormal = xBoneOrientation.Transform(xNormal);
        rxResult.m_bStartedInside = bStartedInside;
        bHit = true;
    }

    for (Tevra_AnimationAttachment* pxAttachment = m_pxAttachments; pxAttachment;
         pxAttachment = pxAttachment->GetNext())
    {
        if (!(pxAttachment->GetFlags() & Tevra_AnimationAttachment::FLAG_TESTS_RAYS))
            continue;
        Tevra_Vector_3 xModelPosition;
        Tevra_Matrix xModelOrientation;
        if (!pxAttachment->GetModelTransform(xModelPosition, xModelOrientation))
            continue;
        Tevra_Matrix xChildOrientation;
        rxOrientation.Multiply(xModelOrientation, xChildOrientation);
        const Tevra_Vector_3 xChildPosition = rxOrientation.Transform(xModelPosition) + rxPosition;
        if (!pxAttachment->IntersectRay(xChildPosition, xChildOrientation, rxQuery, rxResult))
            continue;
        rxResult.m_iBone = static_cast<s32>(pxAttachment->GetAttachPoint());
        if (rxResult.m_iAttachment == -1)
            rxResult.m_iAttachment = pxAttachment->GetID();
        bHit = true;
    }
    return bHit;
}

// Before the first pose: a sphere of the skin's radius, raised from the position by the height of the first
// section box (by the radius when that box is not active).
bool Tevra_Animation::IntersectRestSphere(const Tevra_Vector_3& rxPosition, const Tevra_LOS_Query& rxQuery,
                                          Tevra_LOS_Result& rxResult) const
{
    const Tevra_Hierarchy_SectionBoundingBox& rxFirst = Skin->m_pxSectionBoundingBoxData[0];
    const f32 fRaise = (rxFirst.Flags & Tevra_Hierarchy_SectionBoundingBox::FLAG_ACTIVE)
                           ? rxFirst.Box.MaxY - rxFirst.Box.MinY
                           : Skin->m_fBoundingRadius;
    const Tevra_Vector_3 xCentre(rxPosition.x, rxPosition.y - fRaise, rxPosition.z); // y points down
    f32 fDistance = 0.0f;
    if (!Tevra_LOS::RayIntersectsSphere(rxQuery.m_xStart, rxQuery.m_xDirection, xCentre, Skin->m_fBoundingRadius,
                                        &fDistance) ||
        fDistance >= rxResult.m_fDistance)
        return false;
    rxResult.m_fDistance = fDistance;
    rxResult.m_iBone = -1;
    rxResult.m_iAttachment = -1;
    Tevra_Vector_3 xNormal = rxQuery.m_xStart + rxQuery.m_xDirection * fDistance - xCentre;
    if (xNormal.DotProduct(xNormal) > 0.0f)
        xNormal.Normalise();
    rxResult.m_xNormal = xNormal;
    return true;
}
