/*
 * Forwards the hierarchy system's requests to the game through one static table of function
 * pointers, testing each pointer for null right before its call. Start-up, shut-down, reset and
 * drawing do nothing without their hook, while skin creation falls back to the engine's own class.
 */
#include "Independent/Animation/Tevra_Project_Hierarchy.h"

#include "Independent/Animation/Tevra_Hierarchy_Skin.h"
#include "Independent/Core/Memory/Tevra_New.h"

namespace
{
Tevra_Project_Hierarchy::Hooks s_xHooks;
} // namespace

void Tevra_Project_Hierarchy::SetHooks(const Hooks& xHooks)
{
    // Replaces the whole table: a pointer left null in a second call drops the hook set earlier.
    s_xHooks = xHooks;
}

const Tevra_Project_Hierarchy::Hooks& Tevra_Project_Hierarchy::GetHooks()
{
    return s_xHooks;
}

Tevra_Hierarchy_Skin* Tevra_Project_Hierarchy::CreateSkin()
{
    // No pointer to the new skin is kept here, so the caller must hold on to it. A hook's answer
    // is passed on unchecked.
    return s_xHooks.pfnCreateSkin ? s_xHooks.pfnCreateSkin() : TEVRA_NEW Tevra_Hierarchy_Skin();
}

void Tevra_Project_Hierarchy::InitialiseHooks()
{
    if (s_xHooks.pfnInitialiseHooks)
        s_xHooks.pfnInitialiseHooks();
}

void Tevra_Project_Hierarchy::ShutdownHooks()
{
    if (s_xHooks.pfnShutdownHooks)
        s_xHooks.pfnShutdownHooks();
}

void Tevra_Project_Hierarchy::ResetHooks()
{
    if (s_xHooks.pfnResetHooks)
        s_xHooks.pfnResetHooks();
}

void Tevra_Project_Hierarchy::RenderCharacter(Tevra_Animation& rxAnimation, u32 uCameraMask, u32 uRenderFlags,
                                              const Tevra_Vector_3& rxCentre, f32 fRadius)
{
    if (s_xHooks.pfnRenderCharacter)
        s_xHooks.pfnRenderCharacter(rxAnimation, uCameraMask, uRenderFlags, rxCentre, fRadius);
}

void Tevra_Project_Hierarchy::RenderObjectHierarchy(Tevra_Animation& rxAnimation, u32 uCameraMask, u32 uRenderFlags,
                                                    const Tevra_Vector_3& rxCentre, f32 fRadius)
{
    if (s_xHooks.pfnRenderObjectHierarchy)
        s_xHooks.pfnRenderObjectHierarchy(rxAnimation, uCameraMask, uRenderFlags, rxCentre, fRadius);
}
