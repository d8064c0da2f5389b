/*
 * Owns the single graphics device and what hangs on it: its creation, release and reset, the
 * display's video modes, the start and end of a frame, the camera's matrices and viewport, and a
 * copy of the back buffer. Both creation paths set D3DDevice and then run the same FinishCreation;
 * ResetDevice later takes down and rebuilds what depends on the back buffer. A frame runs from
 * BeginScene, which clears, to EndScene, which presents, with SetCameraViewport giving the device
 * the current camera in between. The state is static and unlocked, and most entry points return
 * early while D3DDevice is null.
 */
#include "PC/Rendering/Tevra_GL.h"

#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_VirtualScreen.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "PC/Window/Tevra_SDL_Window.h"
#include "Independent/Rendering/Tevra_RenderPlatform.h"
#include "PC/Rendering/Tevra_GL_RenderTargetManager.h"
#include "PC/Rendering/Tevra_GL_Shaders.h"
#include "PC/Rendering/Tevra_GL_Device.h"
#include "PC/Rendering/Tevra_Render_States.h"

#include <SDL.h>
#include <cmath>
#include <cstdio>

// Null means there is no device. Both creators refuse to run while it is set, so ReleaseDevice has
// to come before a second creation.
Tevra_Direct3D_Device* Tevra_Direct3D::D3DDevice = nullptr;

namespace
{
// What the device is made with and reset to.
struct Settings
{
    // The size asked for until ResetDevice has run; when a resize is refused, ResetDevice
    // overwrites it with the size the back buffer really has.
    u32 uWidth;
    u32 uHeight;
    // Read once per CreateDevice, where it decides whether the window's client area is resized to
    // the picture.
    bool bWindowed;
};

Settings s_xSettings = {static_cast<u32>(Tevra_VirtualScreen::DEFAULT_WIDTH),
                        static_cast<u32>(Tevra_VirtualScreen::DEFAULT_HEIGHT), true};
// Set by CreateDevice alone. A device handed to CreateDeviceOn is not recorded here, so its owner
// remains the caller and ReleaseDevice does not delete it.
Tevra_GL_Device* s_pxOwnedDevice = nullptr;
bool s_bDeviceCreated = false;
bool s_bInScene = false;
// Raised by BeginScene and consumed by the next ClearBuffers, so one clear per scene takes the
// colour as well.
bool s_bClearTargetRequest = false;
bool s_bWireframeView = false;
// Zero when there is none; CreateDefaultTexture puts it back to zero if the texture cannot be
// filled.
Tevra_D3DHandle s_uDefaultTexture = 0;
// The text GetCreateFailure returns: emptied at the start of a creation attempt, filled when no
// OpenGL context could be made.
char s_acCreateFailure[256] = {};

// The back-buffer copy.
Tevra_D3DHandle s_uCaptureTexture = 0;
// The size the copy was made at. CaptureBackBuffer compares it with the back buffer to decide
// whether the texture can be used again.
u32 s_uCaptureWidth = 0;
u32 s_uCaptureHeight = 0;
// Lowered at each BeginScene through ClearPassState and raised once a copy succeeds, so it speaks
// of the current frame while the texture itself lives on.
bool s_bCapturedThisFrame = false;
bool s_bCaptureInvalid = true;

// Trilinear filtering is the mesh renderers' choice; the default samplers keep point mips.
constexpr bool TRILINEAR_OPTION = false;

// The near and far planes of every camera's projection: depth = 1.00005 - 0.100005 / view depth, 0 at 0.1 and 1
// at about 2000.
constexpr f32 PROJECTION_Z_SCALE = 1.00005f;
constexpr f32 PROJECTION_Z_OFFSET = -0.100005f;

// Must run while D3DDevice is still set: with a null device the handle is forgotten without the
// texture being released. Calling it with no copy present does no harm, since the handle is then
// zero.
void ReleaseCapture()
{
    if (Tevra_Direct3D::D3DDevice && s_uCaptureTexture)
        Tevra_Direct3D::D3DDevice->ReleaseTexture(s_uCaptureTexture);
    // Zeroing the handle and both sizes makes the next CaptureBackBuffer build a new texture.
    s_uCaptureTexture = 0;
    s_uCaptureWidth = 0;
    s_uCaptureHeight = 0;
}

// Makes a small texture with every byte 255. The value is the same in all four channels, so the
// byte order of the format does not matter, and a colour multiplied by it comes out unchanged. On
// failure the handle is left at zero.
bool CreateDefaultTexture()
{
    Tevra_Direct3D_Device* pxDevice = Tevra_Direct3D::D3DDevice;
    const u32 uSize = Tevra_Direct3D::DEFAULT_TEXTURE_SIZE;
    s_uDefaultTexture = pxDevice->CreateTexture(uSize, uSize, eTevra_D3DFormat::A8R8G8B8, false);
    if (!TEVRA_VERIFY(s_uDefaultTexture != 0, "Failed to create default texture for untextured polygons"))
        return false;
    u8 aucWhite[Tevra_Direct3D::DEFAULT_TEXTURE_SIZE * Tevra_Direct3D::DEFAULT_TEXTURE_SIZE * 4];
    for (u8& ruByte : aucWhite)
        ruByte = 255;
    // The last argument is the length of a row in bytes: four bytes a pixel, rows packed with no
    // padding, matching the size of aucWhite.
    if (!TEVRA_VERIFY(pxDevice->UpdateTexture(s_uDefaultTexture, aucWhite, uSize * 4),
                      "Failed to lock the texture surface"))
    {
        // A texture that could not be filled is given back, so nobody binds undefined contents.
        pxDevice->ReleaseTexture(s_uDefaultTexture);
        s_uDefaultTexture = 0;
        return false;
    }
    return true;
}

// The rest of the device's making, once there is a device.
bool FinishCreation()
{
    // D3DDevice must already be set here, because the steps below reach the device through it
    // rather than through a parameter.
    s_bDeviceCreated = true;
    Tevra_Direct3D_Caps::ReadCaps();
    Tevra_Direct3D::CreateQuadBuffers();
    Tevra_Direct3D_Shaders::Initialise();
    Tevra_Direct3D::SetupDefaultStates();
    // Comes after SetupDefaultStates, whose cache reset has already bound the stages; the loop
    // below binds them again so that they pick up the new handle.
    CreateDefaultTexture();
    // The cache bound the stages before the default texture existed.
    for (u32 uStage = 0; uStage < Tevra_Render_States::MAX_TEXTURES_PER_POLYGON; ++uStage)
        Tevra_Render_States::Get().SetTexture(uStage, Tevra_Render_States::TEXTURE_NONE);
    // A new device holds no copy of its back buffer, whatever an earlier device had captured.
    s_bCaptureInvalid = true;
    s_bCapturedThisFrame = false;
    return true;
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Direct3D::CreateDevice
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_Direct3D::CreateDevice()
{
    // An existing device counts as success here, whereas CreateDeviceOn answers false in the same
    // case.
    if (!TEVRA_VERIFY(!D3DDevice, "The device already exists"))
        return true;
    s_acCreateFailure[0] = '\0';
    // The virtual screen decides the size, so a size stored earlier by SetVideoMode is replaced.
    s_xSettings.uWidth = static_cast<u32>(Tevra_VirtualScreen::GetWidth());
    s_xSettings.uHeight = static_cast<u32>(Tevra_VirtualScreen::GetHeight());
    s_xSettings.bWindowed = !Tevra_Windows::IsFullScreen();
    // A window shows the picture pixel for pixel, as after a change of video mode: the device then draws straight
    // into it.
    if (s_xSettings.bWindowed)
        Tevra_Windows::SetClientSize(static_cast<s32>(s_xSettings.uWidth), static_cast<s32>(s_xSettings.uHeight));
    // Sized to fit the message: at most 199 characters of reason after a 37-character prefix make
    // 236, within the 256 of s_acCreateFailure.
    char acReason[200];
    acReason[0] = '\0';
    s_pxOwnedDevice = Tevra_GL_Device::Create(Tevra_Windows::GetWindowHandle(), s_xSettings.uWidth,
                                              s_xSettings.uHeight, acReason, sizeof(acReason));
    if (!s_pxOwnedDevice)
    {
        std::snprintf(s_acCreateFailure, sizeof(s_acCreateFailure), "No OpenGL 3.3 context could be made: %s",
                      acReason);
        return false;
    }
    // Published only after creation succeeded, so a failure leaves D3DDevice null and CreateDevice
    // can be tried again.
    D3DDevice = s_pxOwnedDevice;
    return FinishCreation();
}

// Adopts a device made elsewhere. The settings take their size from its back buffer, not from the
// virtual screen, and the window is not touched. A null device, or one already in place, gives
// false and changes nothing.
bool Tevra_Direct3D::CreateDeviceOn(Tevra_Direct3D_Device* pxDevice)
{
    if (!TEVRA_VERIFY(!D3DDevice, "The device already exists") || !pxDevice)
        return false;
    s_acCreateFailure[0] = '\0';
    s_xSettings.uWidth = pxDevice->GetBackBufferWidth();
    s_xSettings.uHeight = pxDevice->GetBackBufferHeight();
    D3DDevice = pxDevice;
    return FinishCreation();
}

// Points into a static buffer that the next creation attempt rewrites; an empty string means no
// context failure was recorded.
const char* Tevra_Direct3D::GetCreateFailure()
{
    return s_acCreateFailure;
}

// Releases resources in turn while D3DDevice is still set, then clears the pointer, and deletes
// the device last. A second call returns at once.
void Tevra_Direct3D::ReleaseDevice()
{
    if (!D3DDevice)
        return;
    if (s_uDefaultTexture)
        D3DDevice->ReleaseTexture(s_uDefaultTexture);
    s_uDefaultTexture = 0;
    Tevra_Direct3D_RenderTargetManager::Shutdown();
    if (Tevra_Direct3D_Shaders::IsInitialised())
        Tevra_Direct3D_Shaders::Shutdown();
    ReleaseQuadBuffers();
    // Has to precede the clearing of D3DDevice, or the copy's texture would be dropped without
    // being released.
    ReleaseCapture();
    D3DDevice = nullptr;
    TEVRA_DELETE(s_pxOwnedDevice);
    s_bDeviceCreated = false;
    s_bInScene = false;
}

bool Tevra_Direct3D::IsFullScreen()
{
    return s_bDeviceCreated;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Direct3D::ResetDevice
//   Everything tied to the back buffer goes first and comes back after, in the same order each time. A size the
//   device refuses falls back to the mode nearest 640 x 480; with no such mode the back buffer keeps the size it
//   had. Either way the caller hears false and the settings hold the size in use.
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_Direct3D::ResetDevice(bool bChangeMode)
{
    if (!D3DDevice)
        return false;
    // These three steps come before the resize so that nothing made for the old back-buffer size
    // survives into the new one.
    ReleaseQuadBuffers();
    ReleaseCapture();
    Tevra_Direct3D_RenderTargetManager::DeviceLost();

    bool bResult = true;
    // With bChangeMode false the resize is not attempted: the dependent resources are simply
    // rebuilt at the current size and the result is true.
    if (bChangeMode && !D3DDevice->ResizeBackBuffer(s_xSettings.uWidth, s_xSettings.uHeight))
    {
        bResult = false;
        VideoMode axModes[64];
        u32 uCount = GetAdapterModeCount();
        // Only the first 64 modes are candidates, which is what the array holds; later ones are
        // not considered.
        uCount = uCount < 64 ? uCount : 64;
        for (u32 uMode = 0; uMode < uCount; ++uMode)
            axModes[uMode] = GetVideoMode(uMode);
        const u32 uFallback = ChooseFallbackMode(axModes, uCount);
        // ChooseFallbackMode returns uCount when no mode is usable, so this test must come before
        // the array is indexed.
        if (uFallback < uCount && D3DDevice->ResizeBackBuffer(axModes[uFallback].uWidth, axModes[uFallback].uHeight))
        {
            TEVRA_ASSERT_FORMATTED(false, ("The video mode %u x %u cannot be set; %u x %u is used instead",
                                           s_xSettings.uWidth, s_xSettings.uHeight, axModes[uFallback].uWidth,
                                           axModes[uFallback].uHeight));
        }
        else
        {
            TEVRA_ASSERT_FORMATTED(false, ("Fatal error - could not find any valid mode: the picture stays at %u x %u",
                                           D3DDevice->GetBackBufferWidth(), D3DDevice->GetBackBufferHeight()));
        }
        // Read back from the device rather than copied from the chosen mode, so the settings are
        // right whether the fallback was taken or the old size stayed.
        s_xSettings.uWidth = D3DDevice->GetBackBufferWidth();
        s_xSettings.uHeight = D3DDevice->GetBackBufferHeight();
    }

    // By now the back buffer has its final size, so what is rebuilt from here on can rely on it.
    Tevra_Direct3D_RenderTargetManager::DeviceReset();
    SetupDefaultStates();
    CreateQuadBuffers();
    return bResult;
}

// Stores the size and resets to it. Zero and negative values become 0, since a cast of a negative
// number would give a huge unsigned size. Without a device the size is stored but the result is
// false.
bool Tevra_Direct3D::SetVideoMode(s32 iWidth, s32 iHeight)
{
    s_xSettings.uWidth = iWidth > 0 ? static_cast<u32>(iWidth) : 0;
    s_xSettings.uHeight = iHeight > 0 ? static_cast<u32>(iHeight) : 0;
    return ResetDevice(true);
}

// SetVideoMode plus what surrounds the device: the virtual screen and the window follow. False
// means the requested size was refused, yet the picture may still have changed to a fallback size.
bool Tevra_Direct3D::ChangeVideoMode(s32 iWidth, s32 iHeight)
{
    const bool bResult = SetVideoMode(iWidth, iHeight);
    if (!D3DDevice)
        return bResult;
    // Taken from the device, not from the arguments: if 1000 x 700 is refused and 640 x 480 used
    // instead, the virtual screen and window must become 640 x 480 too.
    const s32 iNewWidth = static_cast<s32>(D3DDevice->GetBackBufferWidth());
    const s32 iNewHeight = static_cast<s32>(D3DDevice->GetBackBufferHeight());
    Tevra_VirtualScreen::Set(iNewWidth, iNewHeight);
    Tevra_Windows::SetClientSize(iNewWidth, iNewHeight);
    return bResult;
}

u32 Tevra_Direct3D::GetBackBufferWidth()
{
    return D3DDevice ? D3DDevice->GetBackBufferWidth() : 0;
}

u32 Tevra_Direct3D::GetBackBufferHeight()
{
    return D3DDevice ? D3DDevice->GetBackBufferHeight() : 0;
}

// ---------------------------------------------------------------------------------------------------------------
// Video modes: the display's modes with 24 bits of colour in 32-bit pixels, as SDL lists them.
// ---------------------------------------------------------------------------------------------------------------
namespace
{
// Both tests are needed: a packed 24-bit format has the depth but only three bytes a pixel, and a
// 16-bit one has neither. A 32-bit format with an unused byte reports 24 bits and passes.
bool IsTrueColourMode(const SDL_DisplayMode& rxMode)
{
    return SDL_BYTESPERPIXEL(rxMode.format) == 4 && SDL_BITSPERPIXEL(rxMode.format) >= 24;
}
} // namespace

// Counts the modes of display 0 that pass IsTrueColourMode. Before SDL's video is started it gives
// 0, which also makes GetVideoMode reject every index.
u32 Tevra_Direct3D::GetAdapterModeCount()
{
    const s32 iModes = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetNumDisplayModes(0) : 0;
    u32 uCount = 0;
    for (s32 iMode = 0; iMode < iModes; ++iMode)
    {
        SDL_DisplayMode xMode;
        if (SDL_GetDisplayMode(0, iMode, &xMode) == 0 && IsTrueColourMode(xMode))
            ++uCount;
    }
    return uCount;
}

// uMode counts true-colour modes only, in SDL's order, so it is not SDL's own index. An index out
// of range gives a mode of zeros with format Unknown, which ChooseFallbackMode skips.
Tevra_Direct3D::VideoMode Tevra_Direct3D::GetVideoMode(u32 uMode)
{
    const VideoMode xNone = {0, 0, 0, eTevra_D3DFormat::Unknown};
    if (!TEVRA_VERIFY(uMode < GetAdapterModeCount(), "invalid video mode requested"))
        return xNone;
    const s32 iModes = SDL_GetNumDisplayModes(0);
    u32 uSeen = 0;
    for (s32 iMode = 0; iMode < iModes; ++iMode)
    {
        SDL_DisplayMode xMode;
        if (SDL_GetDisplayMode(0, iMode, &xMode) != 0 || !IsTrueColourMode(xMode))
            continue;
        // The count goes up for each accepted mode. If SDL lists one 16-bit mode and then two
        // 32-bit ones, uMode 1 passes over the first, counts the second as 0 and returns the
        // third.
        if (uSeen++ == uMode)
            return VideoMode{static_cast<u32>(xMode.w), static_cast<u32>(xMode.h), static_cast<u32>(xMode.refresh_rate),
                             eTevra_D3DFormat::X8R8G8B8};
    }
    TEVRA_FAIL("Error getting adapter mode");
    return xNone;
}

// Picks the mode with the smallest relative distance from 640 x 480, or uCount if none has both
// sides above zero. For example 800 x 600 scores 160/640 + 120/480 = 0.5 and 720 x 480 scores
// 80/640 = 0.125, so the latter wins.
u32 Tevra_Direct3D::ChooseFallbackMode(const VideoMode* pxModes, u32 uCount)
{
    u32 uBest = uCount;
    f32 fBestDistance = 0.0f;
    for (u32 uMode = 0; uMode < uCount; ++uMode)
    {
        if (pxModes[uMode].uWidth == 0 || pxModes[uMode].uHeight == 0)
            continue;
        const f32 fDistance = std::fabs(static_cast<f32>(pxModes[uMode].uWidth) - 640.0f) / 640.0f +
                              std::fabs(static_cast<f32>(pxModes[uMode].uHeight) - 480.0f) / 480.0f;
        // uBest equal to uCount means nothing was chosen yet, so the first usable mode is taken
        // whatever its distance. The strict comparison keeps the earlier of two equals, such as
        // one size at two refresh rates.
        if (uBest == uCount || fDistance < fBestDistance)
        {
            uBest = uMode;
            fBestDistance = fDistance;
        }
    }
    return uBest;
}

// ---------------------------------------------------------------------------------------------------------------
// Frame
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Direct3D::BeginScene()
{
    if (!D3DDevice)
        return;
    // The whole back buffer, so that a camera viewport left from the previous frame does not carry
    // over into this one.
    D3DDevice->SetViewport(
        Tevra_D3DViewport{0, 0, D3DDevice->GetBackBufferWidth(), D3DDevice->GetBackBufferHeight(), 0.0f, 1.0f});
    // Must be raised before ClearBuffers below, which is the call that uses it up.
    s_bClearTargetRequest = true;
    const bool bBegun = D3DDevice->BeginScene();
    TEVRA_ASSERT(bBegun, "BeginScene returned error");
    s_bInScene = true;
    ClearPassState();
    ClearBuffers();
}

// Also shows the picture: Present follows the end of the scene, so drawing meant for this frame
// has to come before this call.
void Tevra_Direct3D::EndScene()
{
    if (!D3DDevice)
        return;
    const bool bEnded = D3DDevice->EndScene();
    TEVRA_ASSERT(bEnded, "EndScene returned error");
    s_bInScene = false;
    D3DDevice->Present();
}

bool Tevra_Direct3D::IsInScene()
{
    return s_bInScene;
}

// Later calls within a scene leave the colour alone, so a pass can start with fresh depth over the
// picture drawn so far.
void Tevra_Direct3D::ClearBuffers()
{
    if (!D3DDevice)
        return;
    // The scene's first clear takes the colour too: where the world draws nothing (a level without a sky) the view
    // is black rather than what the frame before left there.
    const bool bColour = s_bClearTargetRequest;
    s_bClearTargetRequest = false;
    D3DDevice->Clear(bColour, true, true, 0xFF000000, 1.0f, 0);
}

void Tevra_Direct3D::SetWireframeView(bool bOn)
{
    s_bWireframeView = bOn;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Direct3D::SetupDefaultStates
//   Sampler 0 wraps, sampler 1 clamps; both filter linearly (anisotropically when the option asks for it).
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Direct3D::SetupDefaultStates()
{
    if (!D3DDevice)
        return;
    Tevra_Render_States& rxStates = Tevra_Render_States::Get();
    D3DDevice->SetClipping(true);
    rxStates.RequestCullMode(0);
    D3DDevice->SetSpecularEnable(false);
    rxStates.Reset();

    // Options 0 and 1 both mean plain linear filtering with an anisotropy of 1; from 2 upwards the
    // option is passed on as it is, so 8 gives the anisotropic filter at 8.
    const u32 uAnisotropyOption = Tevra_Direct3D_UserOptions::GetAnisotropy();
    const bool bAnisotropic = uAnisotropyOption >= 2;
    const eTevra_D3DFilter eFilter = bAnisotropic ? eTevra_D3DFilter::Anisotropic : eTevra_D3DFilter::Linear;
    const eTevra_D3DFilter eMip = TRILINEAR_OPTION ? eTevra_D3DFilter::Linear : eTevra_D3DFilter::Point;
    const u32 uAnisotropy = bAnisotropic ? uAnisotropyOption : 1;
    D3DDevice->SetSamplerState(
        0, Tevra_D3DSampler{eFilter, eFilter, eMip, eTevra_D3DAddress::Wrap, eTevra_D3DAddress::Wrap, uAnisotropy});
    D3DDevice->SetSamplerState(
        1, Tevra_D3DSampler{eFilter, eFilter, eMip, eTevra_D3DAddress::Clamp, eTevra_D3DAddress::Clamp, uAnisotropy});
}

// Covers the virtual screen, where BeginScene covers the back buffer; ChangeVideoMode keeps the
// two sizes equal.
void Tevra_Direct3D::SetFullScreenViewport()
{
    if (!D3DDevice)
        return;
    D3DDevice->SetViewport(Tevra_D3DViewport{0, 0, static_cast<u32>(Tevra_VirtualScreen::GetWidth()),
                                             static_cast<u32>(Tevra_VirtualScreen::GetHeight()), 0.0f, 1.0f});
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Direct3D::BuildViewMatrix
//   Row vectors: translate by minus the eye, then the orientation's columns (right, up, forward) as view axes.
//   The up column points down the world (its y runs down), so it is negated: view space has y up.
// ---------------------------------------------------------------------------------------------------------------
Tevra_D3DMatrix Tevra_Direct3D::BuildViewMatrix()
{
    const Tevra_Camera::Record& rxCamera = Tevra_Camera::GetCurrent();
    const f32* const m = rxCamera.m_xOrientation.m;
    Tevra_D3DMatrix xTranslate = Tevra_D3DMatrix::Identity();
    // For a camera at (0, 0, -5) with an identity orientation, the point (1, 2, 3) moves to (1, 2,
    // 8) and then, its y negated, to (1, -2, 8) in view space.
    xTranslate.m[3][0] = -rxCamera.m_xPosition.x;
    xTranslate.m[3][1] = -rxCamera.m_xPosition.y;
    xTranslate.m[3][2] = -rxCamera.m_xPosition.z;
    Tevra_D3DMatrix xRotate = Tevra_D3DMatrix::Identity();
    for (u32 uRow = 0; uRow < 3; ++uRow)
    {
        xRotate.m[uRow][0] = m[uRow * 3 + 0];
        xRotate.m[uRow][1] = -m[uRow * 3 + 1];
        xRotate.m[uRow][2] = m[uRow * 3 + 2];
    }
    // With row vectors the left matrix acts first: the point is moved relative to the eye before
    // it is turned. Swapped, the eye's position would be taken along the wrong axes.
    return xTranslate.Multiply(xRotate);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Direct3D::BuildProjectionMatrix
//   x scale: the camera's horizontal projection scale (negated when mirrored); y scale: the same x the
//   viewport's shape x the camera's aspect; depth 0 at the near plane (0.1) and 1 at the far one (about 2000);
//   then the whole picture moves by the screen offset.
// ---------------------------------------------------------------------------------------------------------------
Tevra_D3DMatrix Tevra_Direct3D::BuildProjectionMatrix()
{
    const Tevra_Camera::Record& rxCamera = Tevra_Camera::GetCurrent();
    const f32 fScale = rxCamera.m_fCotHalfHorizontal;
    const Tevra_Camera::Viewport& rxViewport = rxCamera.m_xViewport;
    // Width and height are fractions of the screen, so a full-width, half-height view gives 2. A
    // height of almost nothing falls back to 1 instead of dividing by it.
    const f32 fShape = rxViewport.fHeight > 0.0001f ? rxViewport.fWidth / rxViewport.fHeight : 1.0f;
    Tevra_D3DMatrix xProjection = {};
    xProjection.m[0][0] = Tevra_Camera::IsMirrored() ? -fScale : fScale;
    xProjection.m[1][1] = fScale * fShape * rxCamera.m_fAspect;
    xProjection.m[2][2] = PROJECTION_Z_SCALE;
    // Copies the view depth into w. The perspective divide rests on this, and so does
    // FindScreenRectangle, which compares w with a distance.
    xProjection.m[2][3] = 1.0f;
    xProjection.m[3][2] = PROJECTION_Z_OFFSET;
    Tevra_D3DMatrix xOffset = Tevra_D3DMatrix::Identity();
    // Half the screen is one unit after the divide: an offset of 32 on a 640-wide screen is 32 /
    // 320 = 0.1. The y offset is negated because screen y runs down and clip y runs up.
    xOffset.m[3][0] = Tevra_VirtualScreen::GetOffsetX() / (static_cast<f32>(Tevra_VirtualScreen::GetWidth()) * 0.5f);
    xOffset.m[3][1] = -Tevra_VirtualScreen::GetOffsetY() / (static_cast<f32>(Tevra_VirtualScreen::GetHeight()) * 0.5f);
    return xProjection.Multiply(xOffset);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Direct3D::SetCameraViewport
//   With several views the quads queued for one must be drawn before the next view's viewport is set.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Direct3D::SetCameraViewport()
{
    SetCameraViewport(0.0f, 1.0f);
}

// Gives the device the current camera's viewport, view and projection, with depths mapped to
// fMinZ..fMaxZ, and resets the world transform. Call it again after changing camera, as the device
// keeps the last matrices it was given.
void Tevra_Direct3D::SetCameraViewport(f32 fMinZ, f32 fMaxZ)
{
    if (!D3DDevice)
        return;
    if (Tevra_Camera::GetNumberOfCameras() > 1)
        FlushPrimitiveBatches();
    TEVRA_ASSERT(Tevra_Camera::GetCurrent().m_xViewport.fHeight > 0.0001f, "Height of a viewport is 0.0f");
    D3DDevice->SetViewport(BuildCameraViewport(fMinZ, fMaxZ));
    D3DDevice->SetTransform(eTevra_D3DTransform::View, BuildViewMatrix());
    D3DDevice->SetTransform(eTevra_D3DTransform::Projection, BuildProjectionMatrix());
    D3DDevice->SetTransform(eTevra_D3DTransform::World, Tevra_D3DMatrix::Identity());
    // Cleared only after the transforms are set; without a device the early return leaves the
    // change pending.
    Tevra_Camera::ClearCameraChanged();
}

// Turns the camera's fractional viewport into pixels: on a 640 x 480 screen a lower half view (top
// 0.5, height 0.5) starts at y 240 and is 240 high. It reads no device state.
Tevra_D3DViewport Tevra_Direct3D::BuildCameraViewport(f32 fMinZ, f32 fMaxZ)
{
    const Tevra_Camera::Viewport& rxViewport = Tevra_Camera::GetCurrent().m_xViewport;
    const f32 fScreenWidth = static_cast<f32>(Tevra_VirtualScreen::GetWidth());
    const f32 fScreenHeight = static_cast<f32>(Tevra_VirtualScreen::GetHeight());
    // Zero and negative values give 0 before the conversion to unsigned; others go to the nearest
    // pixel, halves upwards.
    const auto Round = [](f32 f) { return f > 0.0f ? static_cast<u32>(std::lround(f)) : 0u; };
    return Tevra_D3DViewport{Round(fScreenWidth * rxViewport.fLeft), Round(fScreenHeight * rxViewport.fTop),
                             Round(fScreenWidth * rxViewport.fWidth), Round(fScreenHeight * rxViewport.fHeight), fMinZ,
                             fMaxZ};
}

// Projects a box's eight corners and gives the pixels they span, widened by fMargin and cut to the
// camera's viewport. Bits 0, 1 and 2 of a corner's index must each select one side of the box,
// because edges are found by flipping a bit. On false, when nothing shows, rxRectangle is left as
// it was.
bool Tevra_Direct3D::FindScreenRectangle(const f32 (&aafCorners)[8][3], f32 fMargin, Tevra_D3DViewport& rxRectangle)
{
    // The camera's near plane, a little nearer, so that rounding never moves a corner behind it.
    constexpr f32 NEAREST_SIGHT = 0.099f;
    const Tevra_D3DMatrix xViewProjection = BuildViewMatrix().Multiply(BuildProjectionMatrix());
    f32 aafClip[8][4];
    for (u32 uCorner = 0; uCorner < 8; ++uCorner)
    {
        const f32 afPoint[4] = {aafCorners[uCorner][0], aafCorners[uCorner][1], aafCorners[uCorner][2], 1.0f};
        xViewProjection.Transform(afPoint, aafClip[uCorner]);
    }
    const Tevra_D3DViewport xViewport = BuildCameraViewport();
    f32 fLeft = 0.0f, fRight = 0.0f, fTop = 0.0f, fBottom = 0.0f;
    bool bAny = false;
    // Needs a positive w, which both callers below ensure. In a 640 x 480 view at the origin, x/w
    // = 0.25 gives 1.25 x 0.5 x 640 = 400 and y/w = 0.25 gives 0.75 x 0.5 x 480 = 180.
    const auto Add = [&](const f32* pfClip) {
        const f32 fX = static_cast<f32>(xViewport.uX) + (pfClip[0] / pfClip[3] + 1.0f) * 0.5f * xViewport.uWidth;
        const f32 fY = static_cast<f32>(xViewport.uY) + (1.0f - pfClip[1] / pfClip[3]) * 0.5f * xViewport.uHeight;
        fLeft = bAny ? std::fmin(fLeft, fX) : fX;
        fRight = bAny ? std::fmax(fRight, fX) : fX;
        fTop = bAny ? std::fmin(fTop, fY) : fY;
        fBottom = bAny ? std::fmax(fBottom, fY) : fY;
        bAny = true;
    };
    for (u32 uCorner = 0; uCorner < 8; ++uCorner)
    {
        const f32* pfA = aafClip[uCorner];
        // Corners nearer than this, or behind the eye, are left out: dividing by their w would
        // throw them far off or mirror them. The edge cuts below stand in for them.
        if (pfA[3] >= NEAREST_SIGHT)
            Add(pfA);
        // Each edge once, from its corner with the lower index.
        for (u32 uBit = 1; uBit < 8; uBit <<= 1)
        {
            if (uCorner & uBit)
                continue;
            const f32* pfB = aafClip[uCorner | uBit];
            // Only an edge with one end on each side is cut, which also keeps the divisor below
            // from being zero.
            if ((pfA[3] >= NEAREST_SIGHT) == (pfB[3] >= NEAREST_SIGHT))
                continue;
            // The share of the way from A to B at which w reaches the limit: from w = -1 to w = 1
            // it is 1.099 / 2 = 0.5495.
            const f32 fT = (NEAREST_SIGHT - pfA[3]) / (pfB[3] - pfA[3]);
            const f32 afCut[4] = {pfA[0] + (pfB[0] - pfA[0]) * fT, pfA[1] + (pfB[1] - pfA[1]) * fT,
                                  pfA[2] + (pfB[2] - pfA[2]) * fT, NEAREST_SIGHT};
            Add(afCut);
        }
    }
    // No corner in front also means no edge crossing, so the whole box is behind the near limit.
    if (!bAny)
        return false;
    const f32 fViewLeft = static_cast<f32>(xViewport.uX);
    const f32 fViewTop = static_cast<f32>(xViewport.uY);
    const f32 fViewRight = fViewLeft + static_cast<f32>(xViewport.uWidth);
    const f32 fViewBottom = fViewTop + static_cast<f32>(xViewport.uHeight);
    // Rounded outwards after the margin, then held to the view: with a margin of 1, a span of
    // 100.3 to 200.3 becomes 99 to 202. The right and bottom edges are exclusive, so the width is
    // 103.
    fLeft = std::fmax(std::floor(fLeft - fMargin), fViewLeft);
    fTop = std::fmax(std::floor(fTop - fMargin), fViewTop);
    fRight = std::fmin(std::ceil(fRight + fMargin), fViewRight);
    fBottom = std::fmin(std::ceil(fBottom + fMargin), fViewBottom);
    // A box wholly to one side ends up with its edges crossed or equal after the clamping, and
    // must be refused before the unsigned casts.
    if (!(fLeft < fRight && fTop < fBottom))
        return false;
    rxRectangle = Tevra_D3DViewport{static_cast<u32>(fLeft), static_cast<u32>(fTop), static_cast<u32>(fRight - fLeft),
                                    static_cast<u32>(fBottom - fTop), 0.0f, 1.0f};
    return true;
}

Tevra_D3DHandle Tevra_Direct3D::GetDefaultTexture()
{
    return s_uDefaultTexture;
}

// ---------------------------------------------------------------------------------------------------------------
// The back-buffer copy
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_Direct3D::CaptureBackBuffer()
{
    // Set first, so that each early return below leaves the copy marked as out of date.
    s_bCaptureInvalid = true;
    if (!TEVRA_VERIFY(D3DDevice, "Tried to create the BackBufferCapture when there's no D3DDevice!"))
        return false;
    const u32 uWidth = D3DDevice->GetBackBufferWidth();
    const u32 uHeight = D3DDevice->GetBackBufferHeight();
    // The texture is kept from frame to frame and remade only when missing or when the back buffer
    // has changed size.
    if (!s_uCaptureTexture || uWidth != s_uCaptureWidth || uHeight != s_uCaptureHeight)
    {
        ReleaseCapture();
        s_uCaptureTexture = D3DDevice->CreateTexture(uWidth, uHeight, eTevra_D3DFormat::X8R8G8B8, true);
        // If this fails the handle and sizes are already zero from ReleaseCapture, so the next
        // call tries again.
        if (!TEVRA_VERIFY(s_uCaptureTexture != 0, "Failed to create BackBufferCapture texture"))
            return false;
        s_uCaptureWidth = uWidth;
        s_uCaptureHeight = uHeight;
    }
    if (!D3DDevice->StretchBackBuffer(s_uCaptureTexture))
        return false;
    s_bCapturedThisFrame = true;
    s_bCaptureInvalid = false;
    return true;
}

// Zero until a copy has been made. The handle outlives the frame, so before this frame's capture
// it can still show an earlier picture; HasCaptureTexture tells whether a copy was made this
// frame.
Tevra_D3DHandle Tevra_Direct3D::GetCaptureTexture()
{
    return s_uCaptureTexture;
}

bool Tevra_Direct3D::HasCaptureTexture()
{
    return s_bCapturedThisFrame;
}

bool Tevra_Direct3D::IsBackBufferCaptured()
{
    return s_bCaptureInvalid;
}

// Forgets only that a copy was made; the texture stays for the next capture. BeginScene calls it,
// so the flag does not carry over from one frame to the next.
void Tevra_Direct3D::ClearPassState()
{
    s_bCapturedThisFrame = false;
}
