/*
 * Hands out render targets from a static array and rebuilds their device objects when the back
 * buffer changes. AllocateRenderTarget stores the asked size and formats in a slot, and
 * CreateObjects turns them into a texture and optional depth surface. DeviceReset runs
 * CreateObjects again from those stored values, so an owner's pointer stays good while the handles
 * behind it change. DeviceLost has to come before DeviceReset, because CreateObjects overwrites
 * handles without releasing them. Two callback lists let other code follow the same two events.
 */
#include "PC/Rendering/Tevra_GL_RenderTargetManager.h"

#include "Independent/Core/Tevra_LinkList.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "PC/Rendering/Tevra_GL.h"

namespace
{
using Callback = void (*)();

// Static storage starts zeroed, so bInUse is false in every slot and the whole pool is free before
// any set-up.
Tevra_Direct3D_RenderTarget s_axTargets[Tevra_Direct3D_RenderTargetManager::MAX_RENDER_TARGETS];
Tevra_LinkList<Callback> s_xLostCallbacks;
Tevra_LinkList<Callback> s_xResetCallbacks;

// Zeroing both handles marks the target as empty, even when there is no device left to release
// them. DeviceLost also passes free slots, so the device's release calls can receive 0.
void ReleaseObjects(Tevra_Direct3D_RenderTarget& rxTarget)
{
    Tevra_Direct3D_Device* pxDevice = Tevra_Direct3D::D3DDevice;
    if (pxDevice)
    {
        pxDevice->ReleaseDepthStencilSurface(rxTarget.uDepthSurface);
        pxDevice->ReleaseTexture(rxTarget.uTexture);
    }
    rxTarget.uDepthSurface = 0;
    rxTarget.uTexture = 0;
}

// ---------------------------------------------------------------------------------------------------------------
// CreateObjects
//   A relative size is a fraction of the back buffer, cut to whole pixels.
// ---------------------------------------------------------------------------------------------------------------
bool CreateObjects(Tevra_Direct3D_RenderTarget& rxTarget)
{
    Tevra_Direct3D_Device* pxDevice = Tevra_Direct3D::D3DDevice;
    if (!TEVRA_VERIFY(pxDevice != nullptr, "No Direct3D Device!"))
        return false;
    // The back buffer is measured on each call, which is how a relative target follows a mode
    // change: 0.5 x 0.25 of 1280 x 720 gives 640 x 180.
    if (rxTarget.bRelative)
    {
        rxTarget.iWidth = static_cast<s32>(rxTarget.fWidthAsked * static_cast<f32>(pxDevice->GetBackBufferWidth()));
        rxTarget.iHeight = static_cast<s32>(rxTarget.fHeightAsked * static_cast<f32>(pxDevice->GetBackBufferHeight()));
    }
    else
    {
        rxTarget.iWidth = static_cast<s32>(rxTarget.fWidthAsked);
        rxTarget.iHeight = static_cast<s32>(rxTarget.fHeightAsked);
    }
    // A small fraction can cut to nothing (0.0005 x 1280 = 0.64, so 0). Failing here, before
    // anything is created, also keeps a negative size out of the unsigned casts below.
    if (rxTarget.iWidth <= 0 || rxTarget.iHeight <= 0)
        return false;
    const u32 uWidth = static_cast<u32>(rxTarget.iWidth);
    const u32 uHeight = static_cast<u32>(rxTarget.iHeight);
    rxTarget.uTexture = pxDevice->CreateTexture(uWidth, uHeight, rxTarget.eFormat, true);
    if (!rxTarget.uTexture)
        return false;
    if (rxTarget.eDepthFormat != eTevra_D3DFormat::Unknown)
    {
        rxTarget.uDepthSurface = pxDevice->CreateDepthStencilSurface(uWidth, uHeight, rxTarget.eDepthFormat);
        if (!rxTarget.uDepthSurface)
        {
            // The texture already exists at this point; releasing it means a failed call leaves
            // both handles 0.
            ReleaseObjects(rxTarget);
            return false;
        }
    }
    return true;
}

// The next element is taken first: a callback may take itself off its list.
void RunCallbacks(Tevra_LinkList<Callback>& rxList)
{
    for (auto* pxElement = rxList.GetFront(); pxElement;)
    {
        auto* pxNext = pxElement->GetNext();
        pxElement->GetValue()();
        pxElement = pxNext;
    }
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Direct3D_RenderTargetManager::AllocateRenderTarget
//   A target that cannot be made goes back to the pool and the caller gets none, rather than a target with
//   nothing to draw into.
// ---------------------------------------------------------------------------------------------------------------
Tevra_Direct3D_RenderTarget* Tevra_Direct3D_RenderTargetManager::AllocateRenderTarget(f32 fWidthAsked, f32 fHeightAsked,
                                                                                      eTevra_D3DFormat eFormat,
                                                                                      eTevra_D3DFormat eDepthFormat,
                                                                                      bool bRelative)
{
    for (Tevra_Direct3D_RenderTarget& rxTarget : s_axTargets)
    {
        if (rxTarget.bInUse)
            continue;
        // Overwrites whatever the slot's last user left. The values follow the field order of the
        // struct: two handles and two pixel sizes at 0, then the request, then bInUse.
        rxTarget = Tevra_Direct3D_RenderTarget{0, 0, 0, 0, fWidthAsked, fHeightAsked, eFormat, eDepthFormat, bRelative,
                                               true};
        if (!CreateObjects(rxTarget))
        {
            TEVRA_ASSERT_FORMATTED(false, ("Render target resource creation failed (%g x %g%s)",
                                           static_cast<f64>(fWidthAsked), static_cast<f64>(fHeightAsked),
                                           bRelative ? " of the back buffer" : " pixels"));
            rxTarget.bInUse = false;
            return nullptr;
        }
        return &rxTarget;
    }
    TEVRA_FAIL("We appear to have run out of render targets!");
    return nullptr;
}

// Only the handles and the in-use flag are cleared; the old sizes and formats stay until the slot
// is allocated again.
void Tevra_Direct3D_RenderTargetManager::ReleaseRenderTarget(Tevra_Direct3D_RenderTarget* pxTarget)
{
    if (!pxTarget)
        return;
    ReleaseObjects(*pxTarget);
    pxTarget->bInUse = false;
}

// bInUse is left alone, since DeviceReset uses it to tell which targets to make again. The
// callbacks run last and so find the pool's handles already 0.
void Tevra_Direct3D_RenderTargetManager::DeviceLost()
{
    for (Tevra_Direct3D_RenderTarget& rxTarget : s_axTargets)
        ReleaseObjects(rxTarget);
    RunCallbacks(s_xLostCallbacks);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Direct3D_RenderTargetManager::DeviceReset
//   A target that cannot be made again stays with its owner, empty, and is reported.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Direct3D_RenderTargetManager::DeviceReset()
{
    // A target that fails keeps bInUse set, so the next DeviceReset tries it again.
    for (Tevra_Direct3D_RenderTarget& rxTarget : s_axTargets)
        if (rxTarget.bInUse && !CreateObjects(rxTarget))
            TEVRA_FAIL("A render target could not be made again after the back buffer changed");
    // Run after the loop so that a callback can pick up the new handles and sizes.
    RunCallbacks(s_xResetCallbacks);
}

// The lost callbacks run one final time here, so the lists are emptied only after DeviceLost.
// Pointers still held by owners now refer to free slots.
void Tevra_Direct3D_RenderTargetManager::Shutdown()
{
    DeviceLost();
    for (Tevra_Direct3D_RenderTarget& rxTarget : s_axTargets)
        rxTarget.bInUse = false;
    s_xLostCallbacks.RemoveAll();
    s_xResetCallbacks.RemoveAll();
}

// Includes targets left empty by a failed DeviceReset, as they still belong to an owner.
u32 Tevra_Direct3D_RenderTargetManager::GetNumInUse()
{
    u32 uCount = 0;
    for (const Tevra_Direct3D_RenderTarget& rxTarget : s_axTargets)
        uCount += rxTarget.bInUse ? 1 : 0;
    return uCount;
}

// Both lists grow at the back and are walked from the front, so callbacks run in the order they
// were added, for reset as well as for loss.
void Tevra_Direct3D_RenderTargetManager::AddCallbacks(void (*pfnLost)(), void (*pfnReset)())
{
    s_xLostCallbacks.AddBack(pfnLost);
    s_xResetCallbacks.AddBack(pfnReset);
}

// Each list is searched separately by function pointer, so pass the same pair that was given to
// AddCallbacks.
void Tevra_Direct3D_RenderTargetManager::RemoveCallbacks(void (*pfnLost)(), void (*pfnReset)())
{
    s_xLostCallbacks.Remove(s_xLostCallbacks.Find(pfnLost));
    s_xResetCallbacks.Remove(s_xResetCallbacks.Find(pfnReset));
}

void Tevra_Direct3D::AddDeviceCallbacks(DeviceCallback pfnLost, DeviceCallback pfnReset)
{
    Tevra_Direct3D_RenderTargetManager::AddCallbacks(pfnLost, pfnReset);
}

void Tevra_Direct3D::RemoveDeviceCallbacks(DeviceCallback pfnLost, DeviceCallback pfnReset)
{
    Tevra_Direct3D_RenderTargetManager::RemoveCallbacks(pfnLost, pfnReset);
}
