// The full-screen passes and the coronas on the OpenGL device (SDL's offscreen driver; Mesa's llvmpipe where there
// is no GPU), at 640 x 480; each iteration is one whole frame (begin, the passes, end and present, one pixel read
// back so that the frame is finished before the next begins). No peer library draws these passes, so each is
// compared with what it is built from in the same run:
//   BM_FullScreenCopy:  the peer: one copy of the picture drawn back over it (the capture and one screen pass).
//   BM_PostEffects:     a post-effect chain (desaturate and tint, brightness and contrast, gamma), the glow pass and
//                       the sun glare with the sun on the view axis: the ratio to BM_FullScreenCopy is the cost in
//                       full-screen copies.
//   BM_Coronas/<n>:     n coronas spread in front of the camera, drawn in their pass; reported as "coronas/s".

#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Core/Tevra_VirtualScreen.h"
#include "Independent/Rendering/Tevra_Render.h"
#include "Independent/SpecialFX/Tevra_Corona_System.h"
#include "Independent/SpecialFX/Tevra_FSFX_Components.h"
#include "Independent/SpecialFX/Tevra_Glow_System.h"
#include "Independent/SpecialFX/Tevra_Platform_ScreenFX.h"
#include "Independent/SpecialFX/Tevra_WeatherFX.h"
#include "PC/Rendering/Tevra_GL.h"
#include "PC/Window/Tevra_SDL_Window.h"

#include <benchmark/benchmark.h>
#include <cstdlib>

namespace
{
constexpr s32 SCREEN_WIDTH = 640;
constexpr s32 SCREEN_HEIGHT = 480;

bool StartDevice(benchmark::State& rxState)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    Tevra_VirtualScreen::Set(SCREEN_WIDTH, SCREEN_HEIGHT);
    if (!Tevra_Windows::CreateMainWindow(false) || !Tevra_Direct3D::CreateDevice())
    {
        rxState.SkipWithError(Tevra_Direct3D::GetCreateFailure());
        Tevra_Windows::DestroyMainWindow();
        return false;
    }
    Tevra_Camera::ResetTable();
    Tevra_Camera::SetProjectionVertical(Tevra_Camera::DEFAULT_VERTICAL_FOV, 1.0f);
    return true;
}

void StopDevice()
{
    Tevra_Platform_Glow_System::Shutdown();
    Tevra_Platform_WeatherFX::Shutdown();
    Tevra_Direct3D::ReleaseDevice();
    Tevra_Windows::DestroyMainWindow();
    Tevra_Camera::ResetTable();
    Tevra_VirtualScreen::Set(Tevra_VirtualScreen::DEFAULT_WIDTH, Tevra_VirtualScreen::DEFAULT_HEIGHT);
}

void FinishFrame()
{
    Tevra_Render::EndFrame();
    u8 aucPixel[4];
    Tevra_Direct3D::D3DDevice->SetRenderTarget(0);
    benchmark::DoNotOptimize(Tevra_Direct3D::D3DDevice->ReadPixels(0, 0, 1, 1, aucPixel));
}

void BeginFrame()
{
    Tevra_Render::BeginFrame();
    Tevra_Direct3D::ClearBuffers();
    Tevra_Direct3D::SetCameraViewport();
}

void BM_FullScreenCopy(benchmark::State& rxState)
{
    if (!StartDevice(rxState))
        return;
    // Desaturation by nothing: the copy drawn back as it was.
    Tevra_FSFX_Component_DesaturateAndTint xCopy;
    xCopy.m_fAmount = 0.0f;
    for (auto _ : rxState)
    {
        BeginFrame();
        xCopy.Render();
        FinishFrame();
    }
    StopDevice();
}

void BM_PostEffects(benchmark::State& rxState)
{
    if (!StartDevice(rxState))
        return;
    Tevra_FSFX_Component_DesaturateAndTint xTint;
    Tevra_FSFX_Component_BrightnessAndContrast xContrast;
    xContrast.m_fContrast = 20.0f;
    Tevra_FSFX_Component_Gamma xGamma;
    xGamma.m_fGamma = 1.5f;
    Tevra_Glow_System::SetGlowIntensity(0.5f);
    Tevra_WeatherFX::SetFlags(Tevra_WeatherFX::FLAG_SUN_GLARE);
    Tevra_WeatherFX::SetSunPosition({0.0f, 0.0f, 500.0f});
    Tevra_WeatherFX::SetGlareColour({0.1f, 0.1f, 0.1f});
    for (auto _ : rxState)
    {
        BeginFrame();
        xTint.Render();
        xContrast.Render();
        xGamma.Render();
        Tevra_Glow_System::Render();
        Tevra_WeatherFX::Render();
        FinishFrame();
    }
    Tevra_WeatherFX::SetFlags(0);
    Tevra_Glow_System::ResetSettings();
    StopDevice();
}

void BM_Coronas(benchmark::State& rxState)
{
    if (!StartDevice(rxState))
        return;
    Tevra_Corona_System::Initialise();
    const s32 iCount = static_cast<s32>(rxState.range(0));
    for (s32 i = 0; i < iCount; ++i)
    {
        Tevra_Corona* pxCorona = Tevra_Corona_System::GetCorona(Tevra_Corona_System::CreateCorona());
        pxCorona->m_xPosition = Tevra_Vector_3(static_cast<f32>(i % 17) - 8.0f, static_cast<f32>(i % 11) - 5.0f,
                                               10.0f + static_cast<f32>(i % 23));
        pxCorona->m_fSize = 0.5f;
        pxCorona->m_iTexture = -1;
        pxCorona->m_afColour[0] = pxCorona->m_afColour[1] = pxCorona->m_afColour[2] = 0.5f;
    }
    for (auto _ : rxState)
    {
        BeginFrame();
        Tevra_Corona_System::Render();
        FinishFrame();
    }
    rxState.counters["coronas/s"] = benchmark::Counter(static_cast<double>(rxState.iterations()) * iCount,
                                                       benchmark::Counter::kIsRate);
    Tevra_Corona_System::Shutdown();
    StopDevice();
}

BENCHMARK(BM_FullScreenCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PostEffects)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Coronas)->Arg(16)->Arg(256)->Arg(2048)->Unit(benchmark::kMillisecond);
} // namespace
