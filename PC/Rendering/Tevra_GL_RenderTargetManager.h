#pragma once
// Off-screen render targets from a fixed pool of 20: a render-target texture and, on request, a depth-stencil
// surface. A target's size is given in pixels, or as a fraction of the back buffer's size when it is relative;
// a relative target follows the back buffer through a change of video mode. Before the back buffer changes every
// pooled target's device objects are released (DeviceLost), after it every target in use is made again with the
// size and formats it was allocated with (DeviceReset).
//
// The same module keeps the lost and reset callbacks of Tevra_Direct3D::AddDeviceCallbacks, run after the
// pool's own release and re-creation.

#include "PC/Rendering/Tevra_RenderDevice.h"

struct Tevra_Direct3D_RenderTarget
{
    Tevra_D3DHandle uTexture;      // drawn into, and read as a texture
    Tevra_D3DHandle uDepthSurface; // 0 unless a depth format was asked for
    s32 iWidth;
    s32 iHeight;
    f32 fWidthAsked;
    f32 fHeightAsked;
    eTevra_D3DFormat eFormat;
    eTevra_D3DFormat eDepthFormat; // Unknown for none
    bool bRelative;
    bool bInUse;
};

class Tevra_Direct3D_RenderTargetManager
{
public:
    static constexpr u32 MAX_RENDER_TARGETS = 20;

    // The first free target, made to the size and formats asked; null when all are in use or it cannot be made (both
    // reported).
    static Tevra_Direct3D_RenderTarget* AllocateRenderTarget(f32 fWidthAsked, f32 fHeightAsked,
                                                             eTevra_D3DFormat eFormat, eTevra_D3DFormat eDepthFormat,
                                                             bool bRelative);
    // Releases the target's device objects and frees it; null is ignored.
    static void ReleaseRenderTarget(Tevra_Direct3D_RenderTarget* pxTarget);

    static void DeviceLost();
    static void DeviceReset();
    // DeviceLost, then every target free and both callback lists emptied.
    static void Shutdown();

    static u32 GetNumInUse();

    static void AddCallbacks(void (*pfnLost)(), void (*pfnReset)());
    static void RemoveCallbacks(void (*pfnLost)(), void (*pfnReset)());
};
