/*
 * Plays a movie over the whole screen and returns only when it has ended, been skipped or failed.
 * Play opens the decoder, makes one texture that is refilled for each frame, works out the
 * picture's rectangle and starts the sound. Its loop then waits until a frame is due, decodes it
 * into a texel buffer and has DrawMovieFrame upload and show it. Frame times are measured from one
 * start count, taken after the sound has started.
 */
#include "Independent/Rendering/Tevra_MoviePlayer.h"

#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Core/Tevra_Platform.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/FileAccess/Tevra_PlatformFileAccess.h"
#include "Independent/Input/Tevra_Input.h"
#include "Independent/Rendering/Tevra_Render.h"
#include "PC/Rendering/Tevra_GL.h"
#include "PC/Rendering/Tevra_GL_Shaders.h"
#include "PC/Rendering/Tevra_MovieDecoder.h"
#include "PC/Rendering/Tevra_Render_States.h"
#include "PC/Sound/Tevra_PlatformStreamSound.h"
#include "PC/Window/Tevra_SDL_Window.h"

#include <chrono>
#include <thread>
#include <vector>

namespace
{
// Already in screen space, so no transform applies. The field order has to match MOVIE_SCREEN_FVF:
// position with RHW, colour, then one texture pair, 28 bytes in all.
struct MovieScreenVertex
{
    f32 fX, fY, fZ, fRHW;
    u32 uColour;
    f32 fU, fV;
};
constexpr u32 MOVIE_SCREEN_FVF = Tevra_D3DFVF::XYZRHW | Tevra_D3DFVF::DIFFUSE | Tevra_D3DFVF::Tex(1);
constexpr s32 MOVIE_TEXTURE_STAGE_PRESET = 8;
// The sound track plays at 0x6000 of full volume, under the music volume the player chose.
constexpr f32 MOVIE_SOUND_VOLUME = static_cast<f32>(0x6000) / 0x8000;
constexpr s32 MOVIE_SOUND_CATEGORY = 1;

// One frame over the screen: the texels into the texture, then the picture on black.
bool DrawMovieFrame(Tevra_D3DHandle uTexture, const std::vector<u32>& xTexels, u32 uWidth,
                    const MovieScreenVertex (&axQuad)[4], Tevra_Platform_MoviePlayer::FrameCallback pfnFrame,
                    f32 fMovieSeconds)
{
    Tevra_Direct3D_Device* pxDevice = Tevra_Direct3D::D3DDevice;
    // Uploaded before BeginFrame, so a failure leaves no frame open.
    if (!pxDevice || !pxDevice->UpdateTexture(uTexture, reinterpret_cast<const u8*>(xTexels.data()), uWidth * 4))
        return false;
    Tevra_Render::BeginFrame();
    // The black left around the picture becomes the bars when its shape differs from the screen's.
    pxDevice->Clear(true, false, false, 0xFF000000u, 1.0f, 0);
    Tevra_Render_States& rxStates = Tevra_Render_States::Get();
    rxStates.RequestAlphaTest(false, 10);
    rxStates.RequestCullMode(0);
    rxStates.RequestTextureStageMode(MOVIE_TEXTURE_STAGE_PRESET);
    rxStates.RequestAlphaBlendEnable(false);
    rxStates.RequestBlendMode(Tevra_Render_States::BLEND_OPAQUE);
    rxStates.RequestZEnable(false);
    rxStates.RequestZWriteEnable(false);
    Tevra_Direct3D_Shaders::SetFixedFunction(MOVIE_SCREEN_FVF);
    // Clamping stops the linear filter from mixing in texels of the opposite edge at the picture's
    // border. Mip filtering is off because only the top level is filled.
    pxDevice->SetSamplerState(0, Tevra_D3DSampler{eTevra_D3DFilter::Linear, eTevra_D3DFilter::Linear,
                                                  eTevra_D3DFilter::None, eTevra_D3DAddress::Clamp,
                                                  eTevra_D3DAddress::Clamp, 1});
    pxDevice->SetTexture(0, uTexture);
    pxDevice->DrawPrimitiveUP(eTevra_D3DPrimitive::TriangleFan, 2, axQuad, sizeof(MovieScreenVertex));
    // Puts wrapping and mip filtering back on stage 0 for the drawing that follows the movie.
    pxDevice->SetSamplerState(0, Tevra_D3DSampler{eTevra_D3DFilter::Linear, eTevra_D3DFilter::Linear,
                                                  eTevra_D3DFilter::Linear, eTevra_D3DAddress::Wrap,
                                                  eTevra_D3DAddress::Wrap, 1});
    // The stage's texture is no longer what the cache believes.
    rxStates.MarkTextureStale(0);
    rxStates.RequestZEnable(true);
    rxStates.RequestZWriteEnable(true);
    // Called before EndFrame, so whatever it draws lands on top of the picture in the same frame.
    if (pfnFrame)
        pfnFrame(fMovieSeconds);
    Tevra_Render::EndFrame();
    return true;
}
} // namespace

// Fits the movie inside the screen with its shape kept, centred between bars. The screen's shape
// comes from the flag, not the pixel counts. A 640x480 movie on a 1280x720 screen with the flag
// set is 960 wide with its left edge at 160; a 1280x720 movie on 640x480 without it is 360 high,
// starting at 60. A movie height of 0 fills the screen.
Tevra_Platform_MoviePlayer::Rect Tevra_Platform_MoviePlayer::GetPictureRect(u32 uScreenWidth, u32 uScreenHeight,
                                                                            bool bSixteenByNine, u32 uMovieWidth,
                                                                            u32 uMovieHeight)
{
    const f32 fW = static_cast<f32>(uScreenWidth);
    const f32 fH = static_cast<f32>(uScreenHeight);
    const f32 fScreen = bSixteenByNine ? 16.0f / 9.0f : 4.0f / 3.0f;
    const f32 fMovie = uMovieHeight > 0 ? static_cast<f32>(uMovieWidth) / static_cast<f32>(uMovieHeight) : fScreen;
    if (fScreen < fMovie)
    {
        const f32 fHeight = fH * fScreen / fMovie;
        return Rect{0.0f, (fH - fHeight) * 0.5f, fW, fHeight};
    }
    const f32 fWidth = fW * fMovie / fScreen;
    return Rect{(fW - fWidth) * 0.5f, 0.0f, fWidth, fH};
}

s32 Tevra_Platform_MoviePlayer::Play(const char* pcPath, f32 fMinimumSecondsBeforeSkip, FrameCallback pfnFrame,
                                     SkipCallback pfnSkip, s32 iSoundTrack)
{
    char acResolved[Tevra_PlatformPath::MAX_PATH_CHARS];
    Tevra_MovieDecoder xDecoder;
    if (!pcPath || !Tevra_PlatformPath::Resolve(pcPath, acResolved, sizeof(acResolved)) || !xDecoder.Open(acResolved))
    {
        Tevra_InputRefusal::Report("failed to open bink file %s\n", pcPath ? pcPath : "");
        return RESULT_FAILED;
    }
    Tevra_Direct3D_Device* pxDevice = Tevra_Direct3D::D3DDevice;
    const u32 uWidth = xDecoder.GetWidth();
    const u32 uHeight = xDecoder.GetHeight();
    const Tevra_D3DHandle uTexture = pxDevice ? pxDevice->CreateTexture(uWidth, uHeight, eTevra_D3DFormat::A8R8G8B8, false) : 0;
    // No device also ends here, so pxDevice is not null below. The sound is not open yet and needs
    // no closing.
    if (!uTexture)
        return RESULT_FAILED;
    const Rect xRect = GetPictureRect(static_cast<u32>(Tevra_Render::GetScreenWidth()),
                                      static_cast<u32>(Tevra_Render::GetScreenHeight()),
                                      Tevra_Camera::IsSixteenByNine(), uWidth, uHeight);
    const f32 fRight = xRect.fLeft + xRect.fWidth;
    const f32 fBottom = xRect.fTop + xRect.fHeight;
    // The corners run round the rectangle from the bottom left, as the triangle fan needs; v is 0
    // at the top.
    const MovieScreenVertex axQuad[4] = {{xRect.fLeft, fBottom, 0.0f, 1000.0f, 0xFFFFFFFFu, 0.0f, 1.0f},
                                         {xRect.fLeft, xRect.fTop, 0.0f, 1000.0f, 0xFFFFFFFFu, 0.0f, 0.0f},
                                         {fRight, xRect.fTop, 0.0f, 1000.0f, 0xFFFFFFFFu, 1.0f, 0.0f},
                                         {fRight, fBottom, 0.0f, 1000.0f, 0xFFFFFFFFu, 1.0f, 1.0f}};
    // The sound track asked for, when the movie has it (a movie without one plays silent).
    const bool bSound = Tevra_PlatformStreamSound::OpenMovieSound(acResolved, iSoundTrack, MOVIE_SOUND_CATEGORY);
    if (bSound)
    {
        Tevra_PlatformStreamSound::SetVolume(Tevra_PlatformStreamSound::MOVIE_SLOT, MOVIE_SOUND_VOLUME);
        Tevra_PlatformStreamSound::Play(Tevra_PlatformStreamSound::MOVIE_SLOT, false);
    }
    std::vector<u32> xTexels(static_cast<size_t>(uWidth) * uHeight, 0xFF000000u);
    // Seconds per frame, divided as f64: a divisor of 1 and a rate of 25 give 0.04.
    const f64 dFrameTime = static_cast<f64>(xDecoder.GetFrameRateDivisor()) / xDecoder.GetFrameRate();
    const u64 uStart = Tevra_PlatformClock::GetCounter();
    const f64 dTicks = static_cast<f64>(Tevra_PlatformClock::GetFrequency());
    s32 iResult = RESULT_PLAYED;
    for (u32 uFrame = 0;; ++uFrame)
    {
        // Each frame waits for its time, the window and the input kept alive meanwhile; the skip callback is asked
        // once each time round.
        bool bSkip = false;
        for (;;)
        {
            Tevra_Windows::PumpMessages();
            Tevra_Input::UpdateKeyStates();
            if (bSound)
                Tevra_PlatformStreamSound::UpdateMovieSound();
            const f64 dMovieTime = uFrame * dFrameTime;
            // The minimum is compared with movie time: at 25 frames a second and 2 seconds, frame
            // 50 is the first that can be skipped. Earlier answers from the callback are dropped.
            if (pfnSkip && pfnSkip() && dMovieTime >= fMinimumSecondsBeforeSkip)
            {
                bSkip = true;
                break;
            }
            // Due times count from uStart, so oversleeping does not add up. A late frame is shown
            // at once rather than dropped, until the picture has caught up.
            if (static_cast<f64>(Tevra_PlatformClock::GetCounter() - uStart) / dTicks >= dMovieTime)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (bSkip)
            break;
        // No further frame ends the movie with RESULT_PLAYED, the same result as a skip.
        if (!xDecoder.DecodeNext(xTexels.data()))
            break;
        if (!DrawMovieFrame(uTexture, xTexels, uWidth, axQuad, pfnFrame, static_cast<f32>(uFrame * dFrameTime)))
        {
            iResult = RESULT_FAILED;
            break;
        }
    }
    // Every way out of the loop passes here, so the sound slot and the texture are given back
    // after a failure too.
    if (bSound)
        Tevra_PlatformStreamSound::Close(Tevra_PlatformStreamSound::MOVIE_SLOT);
    pxDevice->ReleaseTexture(uTexture);
    return iResult;
}
