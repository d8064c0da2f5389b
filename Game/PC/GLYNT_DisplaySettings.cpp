/*
 * Carries the display choices held by the core data to the renderer through function pointers,
 * which Install hands over and Remove replaces with a default-constructed set. After applying a
 * value, the functions report what the renderer then holds: the picture's size through the
 * references, shadows and brightness as the return value.
 */
#include "Game/PC/GLYNT_DisplaySettings.h"

#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Independent/Rendering/Tevra_RenderPlatform.h"
#include "PC/Rendering/Tevra_GL.h"

namespace
{
void SetDisplayMode(u32& ruWidth, u32& ruHeight)
{
    // A mode the display cannot show falls back to one it can; either way the picture is now the back buffer's.
    Tevra_Direct3D::ChangeVideoMode(static_cast<s32>(ruWidth), static_cast<s32>(ruHeight));
    // Without a device there is no back buffer to ask, so the requested size stays in the
    // references.
    if (Tevra_Direct3D::D3DDevice)
    {
        ruWidth = Tevra_Direct3D::GetBackBufferWidth();
        ruHeight = Tevra_Direct3D::GetBackBufferHeight();
    }
}

bool SetShadows(bool bShadows)
{
    const s32 iSetting = bShadows ? 1 : 0;
    Tevra_Direct3D_UserOptions::SetObjectShadows(iSetting);
    Tevra_Direct3D_UserOptions::SetSmoothSkinShadows(iSetting);
    Tevra_Direct3D_UserOptions::SetObjectHierarchyShadows(iSetting);
    // The three settings are given the same value, and the object setting is read back to answer
    // for them.
    return Tevra_Direct3D_UserOptions::GetObjectShadows() != 0;
}

f32 SetBrightness(f32 fBrightness)
{
    Tevra_Direct3D_UserOptions::SetGamma(fBrightness);
    return Tevra_Direct3D_UserOptions::GetGamma();
}
} // namespace

void GLYNT_DisplaySettings::Install(bool bFollowDisplayMode)
{
    GLYNT_Core_Data::RendererHooks xHooks;
    xHooks.pfnSetDisplayMode = bFollowDisplayMode ? &SetDisplayMode : nullptr;
    xHooks.pfnSetShadows = &SetShadows;
    xHooks.pfnSetBrightness = &SetBrightness;
    GLYNT_Core_Data::SetRendererHooks(xHooks);
}

void GLYNT_DisplaySettings::Remove()
{
    GLYNT_Core_Data::SetRendererHooks(GLYNT_Core_Data::RendererHooks());
}
