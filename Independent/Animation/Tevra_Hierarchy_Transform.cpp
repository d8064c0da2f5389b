// Tevra_Hierarchy_System::TransformAnimation: an instance's placement for the frame. Its bounding sphere is
// tested against every camera; the pose is built at most once a frame, and only when some camera sees the
// sphere or the render flags ask for it.

#include "Independent/Animation/Tevra_Animation.h"
#include "Independent/Animation/Tevra_Hierarchy_Animation.h"
#include "Independent/Animation/Tevra_Hierarchy_Render.h"
#include "Independent/Animation/Tevra_Hierarchy_Skin.h"
#include "Independent/Animation/Tevra_Hierarchy_System.h"
#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"

namespace
{
// Whether the current camera sees the instance, the tests that the render flags waive left out.
bool IsSeenByCurrentCamera(Tevra_Animation& rxAnimation, const Tevra_Vector_3& rxPosition,
                           const Tevra_Matrix& rxOrientation, const Tevra_Vector_3& rxCentre, f32 fRadius,
                           u32 uRenderFlags)
{
    const Tevra_Camera::Record& rxCamera = Tevra_Camera::GetCurrent();
    if (!rxCamera.m_bActive || rxCamera.m_uEntityToIgnore == rxAnimation.GetOwnerGuid())
        return false;
    if (!(uRenderFlags & Tevra_Hierarchy_System::RENDER_NO_FRUSTUM_TEST) &&
        !Tevra_Camera::IsSphereInFrustum(rxCentre, fRadius))
        return false;
    return (uRenderFlags & Tevra_Hierarchy_System::RENDER_NO_MODULE_TEST) ||
           Tevra_Hierarchy_Render::IsInVisibleModule(rxAnimation, rxPosition, rxOrientation);
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Hierarchy_System::TransformAnimation
//   The sphere comes from the primary animation's box when it has one; otherwise from the skin's rest box carried
//   by the root bone as it is posed now, which needs the root built first (alone: the other bones wait for the
//   visibility answer). Bit c of the camera mask says that camera c sees the instance.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Hierarchy_System::TransformAnimation(Tevra_Animation& rxAnimation, const Tevra_Vector_3& rxPosition,
                                                const Tevra_Matrix& rxOrientation, u32 uRenderFlags)
{
    const Tevra_Hierarchy_Skin* pxSkin = rxAnimation.GetSkin();
    if (!pxSkin || !rxAnimation.GetTweenStorage().m_pxOutputPose)
        return;
    MakeCurrent(rxAnimation, rxPosition, rxOrientation);
    // The skin is a file's: one without section boxes is reported; the line tests pass such a skin over.
    Tevra_InputRefusal::Verify(s_pxSkin->m_pxSectionBoundingBoxData != nullptr, "Skin has no section boxes");

    const s32 iFrame = static_cast<s32>(Tevra_Timers::GetFrameCount());
    const bool bPoseBuilt = rxAnimation.GetLastPoseFrame() == iFrame;
    const Tevra_AnimStatus* pxPrimary = rxAnimation.GetPrimaryStatus();
    const Tevra_Hierarchy_Animation* pxPrimaryAnimation = pxPrimary ? pxPrimary->m_pxAnimation : nullptr;
    Tevra_AnimTweenStorage& rxStorage = rxAnimation.GetTweenStorage();
    Tevra_Vector_3 xCentre;
    f32 fRadius;
    bool bRootBuilt = false;
    // A posable instance is posed as its other bones are built, after its root.
    if (rxAnimation.IsPosable() && !bPoseBuilt)
    {
        BuildPose(rxAnimation, 0, 0);
        bRootBuilt = true;
    }
    if (pxPrimaryAnimation && pxPrimaryAnimation->BoundingBox)
    {
        xCentre = pxPrimaryAnimation->BoundingBox->GetCentre();
        fRadius = pxPrimaryAnimation->BoundingRadius;
    }
    else
    {
        if (!bPoseBuilt && !bRootBuilt)
            BuildPose(rxAnimation, 0, 0);
        // The skin's box centre in the root's rest frame, then out again through the root's current pose.
        xCentre = pxSkin->m_xBoundingBox.GetCentre() - pxSkin->BoneRestPosition[0];
        xCentre.MultiplyByMatrix(pxSkin->BoneRestOrientation[0]);
        const Tevra_Hierarchy_BonePose& rxRoot = rxStorage.m_pxOutputPose[0];
        xCentre = rxRoot.Rotation.Rotate(xCentre) + rxRoot.Position;
        fRadius = pxSkin->m_fBoundingRadius;
        bRootBuilt = true;
    }
    Tevra_Vector_3 xWorldCentre = xCentre;
    xWorldCentre.MultiplyByMatrix(rxOrientation);
    xWorldCentre += rxPosition;
    rxAnimation.SetBoundingSphere(xWorldCentre, fRadius);

    if (s_bDrawAlways)
        uRenderFlags |= RENDER_NO_FRUSTUM_TEST | RENDER_NO_MODULE_TEST;

    u32 uCameraMask = 0;
    const u32 uCurrentCamera = Tevra_Camera::GetCurrentCameraIndex();
    for (s32 iCamera = static_cast<s32>(Tevra_Camera::GetNumberOfCameras()) - 1; iCamera >= 0; --iCamera)
    {
        uCameraMask <<= 1;
        if (s_bCurrentCameraOnly)
        {
            if (static_cast<u32>(iCamera) != uCurrentCamera)
                continue;
        }
        else
        {
            Tevra_Camera::SetCurrentCamera(static_cast<u32>(iCamera));
        }
        if (IsSeenByCurrentCamera(rxAnimation, rxPosition, rxOrientation, xWorldCentre, fRadius, uRenderFlags))
            uCameraMask |= 1;
    }
    if (uCameraMask == 0 && !(uRenderFlags & RENDER_ALWAYS_BUILD))
        return;

    if (!bPoseBuilt)
    {
        if (!(bRootBuilt && pxSkin->NumberOfBones == 1))
            BuildPose(rxAnimation, bRootBuilt ? 1 : 0, pxSkin->NumberOfBones - 1);
        rxAnimation.SetLastPoseFrame(iFrame);
    }
    rxStorage.m_bPoseValid = true;
    rxStorage.m_bPositionDataInWorldspace = false;

    if (uRenderFlags & RENDER_BUILD_ONLY)
        return;
    if (uCameraMask != 0)
        RenderAnimation(rxAnimation, rxPosition, rxOrientation, uCameraMask, uRenderFlags, xWorldCentre, fRadius,
                        false);
}
