/*
 * Sends the hierarchy code's calls to the renderer through one static set of function pointers.
 * Each wrapper tests its own pointer before calling, so callers need no checks and hooks can be
 * installed in part. The arguments are passed through unchanged, and nothing is kept here but the
 * hooks.
 */
#include "Independent/Animation/Tevra_Hierarchy_Render.h"

namespace
{
Tevra_Hierarchy_Render::Hooks s_xRenderHooks;
} // namespace

void Tevra_Hierarchy_Render::SetHooks(const Hooks& xHooks)
{
    // Replaces the whole set: a hook left null in xHooks removes the one installed before. To add
    // some hooks and keep the others, copy GetHooks, change the copy and pass it back.
    s_xRenderHooks = xHooks;
}

const Tevra_Hierarchy_Render::Hooks& Tevra_Hierarchy_Render::GetHooks()
{
    // A reference to the live set, so a later SetHooks shows through it.
    return s_xRenderHooks;
}

void Tevra_Hierarchy_Render::InitialiseHooks()
{
    if (s_xRenderHooks.pfnInitialiseHooks)
        s_xRenderHooks.pfnInitialiseHooks();
}

void Tevra_Hierarchy_Render::ShutdownHooks()
{
    if (s_xRenderHooks.pfnShutdownHooks)
        s_xRenderHooks.pfnShutdownHooks();
}

void Tevra_Hierarchy_Render::ResetHooks()
{
    if (s_xRenderHooks.pfnResetHooks)
        s_xRenderHooks.pfnResetHooks();
}

bool Tevra_Hierarchy_Render::IsSortedRenderCollecting()
{
    // The pointer is tested first, so without a hook the queue counts as closed.
    return s_xRenderHooks.pfnIsSortedRenderCollecting && s_xRenderHooks.pfnIsSortedRenderCollecting();
}

void Tevra_Hierarchy_Render::AddSortedAnimation(Tevra_Animation& rxAnimation, const Tevra_Vector_3& rxPosition,
                                                const Tevra_Matrix& rxOrientation, u32 uCameraMask, u32 uRenderFlags,
                                                const Tevra_Vector_3& rxCentre, f32 fRadius)
{
    if (s_xRenderHooks.pfnAddSortedAnimation)
        s_xRenderHooks.pfnAddSortedAnimation(rxAnimation, rxPosition, rxOrientation, uCameraMask, uRenderFlags,
                                             rxCentre, fRadius);
}

bool Tevra_Hierarchy_Render::IsInVisibleModule(Tevra_Animation& rxAnimation, const Tevra_Vector_3& rxPosition,
                                               const Tevra_Matrix& rxOrientation)
{
    // The one test that is inverted: without a hook the instance counts as visible, so a missing
    // visibility test does not hide it.
    return !s_xRenderHooks.pfnIsInVisibleModule ||
           s_xRenderHooks.pfnIsInVisibleModule(rxAnimation, rxPosition, rxOrientation);
}

void Tevra_Hierarchy_Render::UpdateLighting(Tevra_Animation& rxAnimation, u32 uRenderFlags)
{
    if (s_xRenderHooks.pfnUpdateLighting)
        s_xRenderHooks.pfnUpdateLighting(rxAnimation, uRenderFlags);
}

void Tevra_Hierarchy_Render::DrawCharacter(Tevra_Animation& rxAnimation, u32 uCameraMask, u32 uRenderFlags,
                                           const Tevra_Vector_3& rxCentre, f32 fRadius, f32 fFadeValue)
{
    if (s_xRenderHooks.pfnDrawCharacter)
        s_xRenderHooks.pfnDrawCharacter(rxAnimation, uCameraMask, uRenderFlags, rxCentre, fRadius, fFadeValue);
}

void Tevra_Hierarchy_Render::DrawObjectHierarchy(Tevra_Animation& rxAnimation, u32 uCameraMask, u32 uRenderFlags,
                                                 const Tevra_Vector_3& rxCentre, f32 fRadius)
{
    if (s_xRenderHooks.pfnDrawObjectHierarchy)
        s_xRenderHooks.pfnDrawObjectHierarchy(rxAnimation, uCameraMask, uRenderFlags, rxCentre, fRadius);
}

void Tevra_Hierarchy_Render::SetCameraViewport()
{
    if (s_xRenderHooks.pfnSetCameraViewport)
        s_xRenderHooks.pfnSetCameraViewport();
}
