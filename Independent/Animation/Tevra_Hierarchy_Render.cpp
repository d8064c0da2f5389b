#include "Independent/Animation/Tevra_Hierarchy_Render.h"

namespace
{
Tevra_Hierarchy_Render::Hooks s_xHooks;
} // namespace

void Tevra_Hierarchy_Render::SetHooks(const Hooks& xHooks)
{
    s_xHooks = xHooks;
}

const Tevra_Hierarchy_Render::Hooks& Tevra_Hierarchy_Render::GetHooks()
{
    return s_xHooks;
}

void Tevra_Hierarchy_Render::InitialiseHooks()
{
    if (s_xHooks.pfnInitialiseHooks)
        s_xHooks.pfnInitialiseHooks();
}

void Tevra_Hierarchy_Render::ShutdownHooks()
{
    if (s_xHooks.pfnShutdownHooks)
        s_xHooks.pfnShutdownHooks();
}

void Tevra_Hierarchy_Render::ResetHooks()
{
    if (s_xHooks.pfnResetHooks)
        s_xHooks.pfnResetHooks();
}

bool Tevra_Hierarchy_Render::IsSortedRenderCollecting()
{
    return s_xHooks.pfnIsSortedRenderCollecting && s_xHooks.pfnIsSortedRenderCollecting();
}

void Tevra_Hierarchy_Render::AddSortedAnimation(Tevra_Animation& rxAnimation, const Tevra_Vector_3& rxPosition,
                                                const Tevra_Matrix& rxOrientation, u32 uCameraMask, u32 uRenderFlags,
                                                const Tevra_Vector_3& rxCentre, f32 fRadius)
{
    if (s_xHooks.pfnAddSortedAnimation)
        s_xHooks.pfnAddSortedAnimation(rxAnimation, rxPosition, rxOrientation, uCameraMask, uRenderFlags, rxCentre,
                                       fRadius);
}

bool Tevra_Hierarchy_Render::IsInVisibleModule(Tevra_Animation& rxAnimation, const Tevra_Vector_3& rxPosition,
                                               const Tevra_Matrix& rxOrientation)
{
    return !s_xHooks.pfnIsInVisibleModule || s_xHooks.pfnIsInVisibleModule(rxAnimation, rxPosition, rxOrientation);
}

void Tevra_Hierarchy_Render::UpdateLighting(Tevra_Animation& rxAnimation, u32 uRenderFlags)
{
    if (s_xHooks.pfnUpdateLighting)
        s_xHooks.pfnUpdateLighting(rxAnimation, uRenderFlags);
}

void Tevra_Hierarchy_Render::DrawCharacter(Tevra_Animation& rxAnimation, u32 uCameraMask, u32 uRenderFlags,
                                           const Tevra_Vector_3& rxCentre, f32 fRadius, f32 fFadeValue)
{
    if (s_xHooks.pfnDrawCharacter)
        s_xHooks.pfnDrawCharacter(rxAnimation, uCameraMask, uRenderFlags, rxCentre, fRadius, fFadeValue);
}

void Tevra_Hierarchy_Render::DrawObjectHierarchy(Tevra_Animation& rxAnimation, u32 uCameraMask, u32 uRenderFlags,
                                                 const Tevra_Vector_3& rxCentre, f32 fRadius)
{
    if (s_xHooks.pfnDrawObjectHierarchy)
        s_xHooks.pfnDrawObjectHierarchy(rxAnimation, uCameraMask, uRenderFlags, rxCentre, fRadius);
}

void Tevra_Hierarchy_Render::SetCameraViewport()
{
    if (s_xHooks.pfnSetCameraViewport)
        s_xHooks.pfnSetCameraViewport();
}
