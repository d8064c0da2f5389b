/*
 * Reads the back buffer into memory and turns it into padded bitmap rows or adds it to a
 * floating-point buffer. Both CaptureScreen forms get a temporary RGBA copy from CopyFrame, which
 * fills it through ReadFrame, then flip the rows, reverse the colour order and free the copy.
 * BeginHiResShot and EndHiResShot bracket the drawing of high-resolution tiles, and the frame hook
 * is the state kept here between calls.
 */
#include "Independent/Rendering/Tevra_RenderPlatform.h"

#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/FileAccess/Tevra_PlatformFileAccess.h"
#include "PC/Rendering/Tevra_GL.h"

#include <cerrno>
#include <sys/stat.h>

namespace
{
Tevra_Platform_ScreenShot_System::FrameHook s_pfnFrameHook = nullptr;

// The frame as RGBA rows from the top, in a buffer the caller frees; null without a device or on failure.
u8* CopyFrame(u32 uWidth, u32 uHeight)
{
    u8* pucRGBA = TEVRA_NEW_ARRAY(u8, static_cast<std::size_t>(uWidth) * uHeight * 4);
    // ReadFrame checks the size only after the allocation, so a refused read must free the buffer
    // here; callers free only a non-null result.
    if (pucRGBA && !Tevra_Platform_ScreenShot_System::ReadFrame(pucRGBA, uWidth, uHeight))
    {
        TEVRA_DELETE_ARRAY(pucRGBA);
        return nullptr;
    }
    return pucRGBA;
}
} // namespace

void Tevra_Platform_ScreenShot_System::PreScreenShot()
{
    if (s_pfnFrameHook)
        s_pfnFrameHook();
}

void Tevra_Platform_ScreenShot_System::SetFrameHook(FrameHook pfnHook)
{
    s_pfnFrameHook = pfnHook;
}

bool Tevra_Platform_ScreenShot_System::ReadFrame(u8* pucRGBA, u32 uWidth, u32 uHeight)
{
    Tevra_Direct3D_Device* pxDevice = Tevra_Direct3D::D3DDevice;
    // A request smaller than the back buffer is allowed and reads its top-left part; a larger one
    // is refused before the device is touched.
    if (!pxDevice || !pucRGBA || uWidth == 0 || uHeight == 0 || uWidth > pxDevice->GetBackBufferWidth() ||
        uHeight > pxDevice->GetBackBufferHeight())
        return false;
    Tevra_Direct3D::FlushPrimitiveBatches();
    if (!TEVRA_VERIFY(pxDevice->ReadPixels(0, 0, uWidth, uHeight, pucRGBA), "Failed to lock back-buffer for screenshot."))
        return false;
    // The window shows no alpha: what blending left in the back buffer's alpha (under water, say) is not part of
    // the picture.
    const std::size_t uBytes = static_cast<std::size_t>(uWidth) * uHeight * 4;
    for (std::size_t u = 3; u < uBytes; u += 4)
        pucRGBA[u] = 0xFF;
    return true;
}

void Tevra_Platform_ScreenShot_System::GetScreenDimensions(u32* puX, u32* puY, u32* puWidth, u32* puHeight)
{
    if (puX)
        *puX = 0;
    if (puY)
        *puY = 0;
    if (puWidth)
        *puWidth = Tevra_Direct3D::GetBackBufferWidth();
    if (puHeight)
        *puHeight = Tevra_Direct3D::GetBackBufferHeight();
}

u32 Tevra_Platform_ScreenShot_System::GetRowBytes(u32 uWidth)
{
    // Adding 3 and clearing the low two bits rounds up to a multiple of 4: width 5 gives 15 + 3 =
    // 18, then 16; width 4 stays at 12.
    return (uWidth * 3 + 3) & ~3u;
}

bool Tevra_Platform_ScreenShot_System::CaptureScreen(u8* pucRows, u32 uWidth, u32 uHeight)
{
    u8* pucRGBA = CopyFrame(uWidth, uHeight);
    if (!pucRGBA)
        return false;
    const u32 uRowBytes = GetRowBytes(uWidth);
    for (u32 uRow = 0; uRow < uHeight; ++uRow)
    {
        // Target row 0 takes the last source row: with a height of 480 it reads source row 479.
        const u8* pucSource = pucRGBA + static_cast<std::size_t>(uHeight - 1 - uRow) * uWidth * 4;
        u8* pucTarget = pucRows + static_cast<std::size_t>(uRow) * uRowBytes;
        for (u32 uX = 0; uX < uWidth; ++uX)
        {
            pucTarget[uX * 3 + 0] = pucSource[uX * 4 + 2];
            pucTarget[uX * 3 + 1] = pucSource[uX * 4 + 1];
            pucTarget[uX * 3 + 2] = pucSource[uX * 4 + 0];
        }
        // At width 5 this clears byte 15 alone; at width 4 there is no padding and the loop does
        // not run.
        for (u32 u = uWidth * 3; u < uRowBytes; ++u)
            pucTarget[u] = 0;
    }
    TEVRA_DELETE_ARRAY(pucRGBA);
    return true;
}

bool Tevra_Platform_ScreenShot_System::CaptureScreen(u32 uWidth, u32 uHeight, f32* pfBuffer)
{
    u8* pucRGBA = CopyFrame(uWidth, uHeight);
    if (!pucRGBA)
        return false;
    for (u32 uRow = 0; uRow < uHeight; ++uRow)
    {
        const u8* pucSource = pucRGBA + static_cast<std::size_t>(uHeight - 1 - uRow) * uWidth * 4;
        // Rows here are packed, width x 3 floats without padding, so GetRowBytes does not apply.
        f32* pfTarget = pfBuffer + static_cast<std::size_t>(uRow) * uWidth * 3;
        // Values are added, so the caller must zero the buffer before the first capture. Channel 0
        // reads source byte 2 (blue), channel 2 reads byte 0 (red).
        for (u32 uX = 0; uX < uWidth; ++uX)
            for (u32 uChannel = 0; uChannel < 3; ++uChannel)
                pfTarget[uX * 3 + uChannel] += static_cast<f32>(pucSource[uX * 4 + 2 - uChannel]);
    }
    TEVRA_DELETE_ARRAY(pucRGBA);
    return true;
}

void Tevra_Platform_ScreenShot_System::BeginHiResShot()
{
    if (!Tevra_Direct3D::D3DDevice)
        return;
    const Tevra_D3DSampler xSampler = {eTevra_D3DFilter::Linear, eTevra_D3DFilter::Linear, eTevra_D3DFilter::None,
                                       eTevra_D3DAddress::Wrap, eTevra_D3DAddress::Wrap, 1};
    for (u32 uStage = 0; uStage < 2; ++uStage)
        Tevra_Direct3D::D3DDevice->SetSamplerState(uStage, xSampler);
}

void Tevra_Platform_ScreenShot_System::EndHiResShot()
{
    // BeginHiResShot saves no samplers, so this asks for the default states instead of putting
    // back what was set before.
    if (Tevra_Direct3D::D3DDevice)
        Tevra_Direct3D::SetupDefaultStates();
}

bool Tevra_Platform_ScreenShot_System::CreateFolder(const char* pcPath)
{
    char acPath[Tevra_PlatformPath::MAX_PATH_CHARS];
    if (!Tevra_PlatformPath::Resolve(pcPath, acPath, sizeof(acPath)))
        return false;
    // errno is read only when mkdir has failed. One level is made per call, so parent folders must
    // already exist.
    return mkdir(acPath, 0777) == 0 || errno == EEXIST;
}
