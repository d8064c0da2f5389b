/*
 * Keeps the pool of coronas, lends its records out by handle and draws them for the cameras that
 * see them. Initialise makes the pool and must come before CreateCorona can succeed; it also
 * starts the static coronas and gives the animation attachments their hooks into the pool. Render
 * walks the pool, asks FindCameras for a camera mask and passes each visible corona to
 * Tevra_Platform_Corona. ComputeBrightness works out the brightness for one given viewpoint and
 * changes no state.
 */
#include "Independent/SpecialFX/Tevra_Corona_System.h"

#include "Independent/Animation/Tevra_AnimationAttachment.h"
#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_HandlePool.h"
#include "Independent/SpecialFX/Tevra_Chunk_Corona.h"
#include "Independent/SpecialFX/Tevra_Platform_Corona.h"
#include "Independent/SpecialFX/Tevra_StaticCorona_System.h"

#include <cmath>

namespace
{
using CoronaPool = Tevra_MempoolFactory_Template<Tevra_Corona>;
// Null before Initialise and after Shutdown. The functions that use it test for that, so a call
// outside that span gives an invalid handle, null or 0, or does nothing.
CoronaPool* s_pxPool = nullptr;
} // namespace

void Tevra_Corona_System::Initialise()
{
    // A repeated call keeps the pool, and with it the coronas and handles in use.
    if (!s_pxPool)
        s_pxPool = TEVRA_NEW CoronaPool(static_cast<s32>(BLOCK_SIZE));
    Tevra_StaticCorona_System::Initialise();
    Tevra_Chunk_Corona::RegisterChunkReader();
    // Coronas carried on an animation's markers are made, copied and placed here.
    Tevra_AnimationAttachment_Corona::Hooks xHooks;
    xHooks.pfnCloneCorona = &Tevra_Corona_System::CloneCorona;
    xHooks.pfnDestroyCorona = &Tevra_Corona_System::DestroyCorona;
    // A handle with no corona behind it is ignored. Setting FLAG_REFRESHED lets a corona with
    // FLAG_NEEDS_REFRESH through the next Render, so one that is no longer placed stops being
    // drawn.
    xHooks.pfnPlaceCorona = [](s32 iHandle, const Tevra_Vector_3& rxPosition, const Tevra_Vector_3& rxDirection) {
        if (Tevra_Corona* pxCorona = GetCorona(iHandle))
        {
            pxCorona->m_xPosition = rxPosition;
            pxCorona->m_xDirection = rxDirection;
            pxCorona->m_uFlags |= Tevra_Corona::FLAG_REFRESHED;
        }
    };
    Tevra_AnimationAttachment_Corona::SetHooks(xHooks);
}

// The level's static coronas give their handles back first, while the pool still holds them.
void Tevra_Corona_System::ResetLevel()
{
    Tevra_StaticCorona_System::ResetLevel();
    if (s_pxPool)
        s_pxPool->DestroyAll();
}

void Tevra_Corona_System::Shutdown()
{
    // The hooks go first, so that no attachment can call into a pool being torn down. The static
    // coronas follow while the pool still exists, as in ResetLevel.
    Tevra_AnimationAttachment_Corona::SetHooks({});
    Tevra_StaticCorona_System::Shutdown();
    TEVRA_DELETE(s_pxPool);
    s_pxPool = nullptr;
}

bool Tevra_Corona_System::IsInitialised()
{
    return s_pxPool != nullptr;
}

// The new record starts cleared, not with what the slot last held.
s32 Tevra_Corona_System::CreateCorona()
{
    return s_pxPool ? s_pxPool->Create() : TEVRA_INVALID_HANDLE;
}

s32 Tevra_Corona_System::CloneCorona(s32 iHandle)
{
    const Tevra_Corona* pxSource = GetCorona(iHandle);
    if (!pxSource || !s_pxPool)
        return TEVRA_INVALID_HANDLE;
    // Copied to the stack first, so that Create does not read from a record inside the pool it is
    // changing.
    const Tevra_Corona xCopy = *pxSource;
    return s_pxPool->Create(xCopy);
}

void Tevra_Corona_System::DestroyCorona(s32& riHandle)
{
    if (riHandle == TEVRA_INVALID_HANDLE)
        return;
    if (s_pxPool)
        s_pxPool->Destroy(riHandle);
    // Cleared even when the pool is gone, so the owner never keeps an old handle and a second call
    // does nothing.
    riHandle = TEVRA_INVALID_HANDLE;
}

Tevra_Corona* Tevra_Corona_System::GetCorona(s32 iHandle)
{
    return s_pxPool ? s_pxPool->Get(iHandle) : nullptr;
}

u32 Tevra_Corona_System::GetNumCoronas()
{
    return s_pxPool ? s_pxPool->GetNumInUse() : 0;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Corona_System::ComputeBrightness
//   255, or for a directional corona 64 + 191 x the cosine of the angle it is seen at (64 when seen from behind);
//   then faded from 60 m to nothing at 75 m, and faded in proportion where its size exceeds its depth in front of
//   the camera.
// ---------------------------------------------------------------------------------------------------------------
f32 Tevra_Corona_System::ComputeBrightness(const Tevra_Corona& rxCorona, const Tevra_Vector_3& xCamera,
                                           const Tevra_Vector_3& xForward)
{
    const Tevra_Vector_3 xToCamera = xCamera - rxCorona.m_xPosition;
    const f32 fDistance = std::sqrt(xToCamera.MagnitudeSquared());
    f32 fBrightness = 255.0f;
    if (rxCorona.m_uFlags & Tevra_Corona::FLAG_DIRECTIONAL)
    {
        // With the camera exactly on the corona there is no direction to normalise; this avoids
        // the division by zero and gives no glow.
        if (fDistance == 0.0f)
            fBrightness = 0.0f;
        else
        {
            const f32 fFacing = rxCorona.m_xDirection.DotProduct(xToCamera * (1.0f / fDistance));
            // The cosine holds only if m_xDirection is a unit vector. Seen head-on it gives 64 +
            // 191 = 255, at 60 degrees 64 + 95.5 = 159.5, and edge-on 64, which meets the value
            // used from behind without a jump.
            fBrightness = fFacing < 0.0f ? DIRECTIONAL_MINIMUM : DIRECTIONAL_MINIMUM + 191.0f * fFacing;
        }
    }
    // At 67.5 m the factor is 1 - 7.5 / 15 = 0.5. It reaches zero at 75 m, the distance at which
    // FindCameras drops the corona.
    if (!(rxCorona.m_uFlags & Tevra_Corona::FLAG_NO_DISTANCE_LIMIT) && fDistance > FADE_START)
        fBrightness *= 1.0f - (fDistance - FADE_START) * FADE_RATE;
    // A size of 0 is left out because the fade divides by it.
    if (!(rxCorona.m_uFlags & Tevra_Corona::FLAG_NO_NEAR_FADE) && rxCorona.m_fSize != 0.0f)
    {
        const f32 fDepth = xForward.DotProduct(rxCorona.m_xPosition - xCamera);
        // Depth is measured along the view axis, not as the straight distance. A corona of size 2
        // at depth 0.5 keeps a quarter of its brightness; behind the camera the depth is negative,
        // and the clamp below turns the result into 0.
        if (rxCorona.m_fSize > fDepth)
            fBrightness = fBrightness * fDepth / rxCorona.m_fSize;
        if (fBrightness < 0.0f)
            fBrightness = 0.0f;
    }
    return fBrightness;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Corona_System::FindCameras
//   A camera sees the corona when the sphere of its size touches the view frustum (which has no far plane), and
//   unless the corona has no distance limit, when it is nearer than 75 m.
// ---------------------------------------------------------------------------------------------------------------
u32 Tevra_Corona_System::FindCameras(const Tevra_Corona& rxCorona)
{
    u32 uMask = 0;
    for (u32 uCamera = 0; uCamera < Tevra_Camera::GetNumberOfCameras(); ++uCamera)
    {
        // The axis getters below answer for the current camera, so it has to be switched before
        // they are called. Callers must restore their own camera, as Render does.
        Tevra_Camera::SetCurrentCamera(uCamera);
        const Tevra_Camera::Record& rxCamera = Tevra_Camera::GetCurrent();
        const Tevra_Vector_3 xOffset = rxCorona.m_xPosition - rxCamera.m_xPosition;
        // Comparing squares saves a root: 5625 is 75 x 75, and a corona at exactly 75 m is already
        // out.
        if (!(rxCorona.m_uFlags & Tevra_Corona::FLAG_NO_DISTANCE_LIMIT) &&
            xOffset.MagnitudeSquared() >= CULL_DISTANCE_SQUARED)
            continue;
        const f32 fX = xOffset.DotProduct(Tevra_Camera::GetRightVector(false));
        const f32 fY = xOffset.DotProduct(Tevra_Camera::GetUpVector());
        const f32 fZ = xOffset.DotProduct(Tevra_Camera::GetForwardVector(false));
        const f32 fSize = rxCorona.m_fSize;
        // The first test drops spheres wholly behind the camera. The others push each side plane
        // out by the radius, which measured across the view is size / cos of the half angle, hence
        // the secant. At a half angle of 45 degrees, depth 10 and size 1, the limit is 10 + 1.414
        // = 11.414.
        if (fZ + fSize >= 0.0f &&
            std::fabs(fX) <= rxCamera.m_fTanHalfHorizontal * fZ + rxCamera.m_fSecHalfHorizontal * fSize &&
            std::fabs(fY) <= rxCamera.m_fTanHalfVertical * fZ + rxCamera.m_fSecHalfVertical * fSize)
            uMask |= 1u << uCamera;
    }
    return uMask;
}

void Tevra_Corona_System::Render()
{
    if (!s_pxPool || s_pxPool->GetNumInUse() == 0)
        return;
    // Saved because FindCameras leaves another camera current.
    const u32 uPreviousCamera = Tevra_Camera::GetCurrentCameraIndex();
    Tevra_Platform_Corona::BeginCoronas();
    s_pxPool->ForEach([](s32, Tevra_Corona* pxCorona) {
        if ((pxCorona->m_uFlags & Tevra_Corona::FLAG_NEEDS_REFRESH) && !(pxCorona->m_uFlags & Tevra_Corona::FLAG_REFRESHED))
            return;
        // Cleared before the hidden test, so a hidden corona uses up its refresh too and does not
        // appear on an old one when it is shown again.
        pxCorona->m_uFlags &= ~Tevra_Corona::FLAG_REFRESHED;
        if (pxCorona->m_uFlags & Tevra_Corona::FLAG_HIDDEN)
            return;
        const u32 uMask = FindCameras(*pxCorona);
        // A corona no camera sees never reaches the platform code.
        if (uMask)
            Tevra_Platform_Corona::DrawCorona(*pxCorona, uMask);
    });
    Tevra_Platform_Corona::EndCoronas();
    // Restored only if the saved index lies within the camera table and the current camera did
    // change.
    if (uPreviousCamera < TEVRA_MAX_NO_OF_CAMERAS && Tevra_Camera::GetCurrentCameraIndex() != uPreviousCamera)
        Tevra_Camera::SetCurrentCamera(uPreviousCamera);
}
