// Frame time of the environment renderers over the demo level ("Depot", written into the build's data folder by
// the content writer) on the real OpenGL device (SDL's offscreen driver unless the caller chose another video
// driver): the program's window, the engine and the game started as the program starts them and a single-player
// game joined, then per iteration one picture of the level alone from the player's view - the modules the camera
// sees, the frame's start, the camera's viewport, the environment renderer and the frame's end (which shows the
// picture and so waits for it).
// The argument picks the renderer: 0 the standard one, 1 the high-end one. Reported as "frame_ms" (wall-clock time,
// as llvmpipe draws on threads of its own) with the polygons one picture drew ("polygons").

#include "GameBenchSupport.h"

#include "Game/Independent/Startup/GLYNT_Core.h"
#include "Game/Independent/Startup/GLYNT_Core_State.h"
#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Core/Tevra_VirtualScreen.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/FileAccess/Tevra_PlatformFileAccess.h"
#include "Independent/Rendering/Tevra_Render.h"
#include "Independent/Rendering/Tevra_RenderPlatform.h"
#include "Independent/Startup/Tevra_Core.h"
#include "Independent/World/Tevra_Module_System.h"
#include "PC/Window/Tevra_SDL_Window.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>

namespace
{
constexpr s32 PICTURE_WIDTH = 640;
constexpr s32 PICTURE_HEIGHT = 480;

void BM_EnvironmentRenderersOnTheDemoLevel(benchmark::State& rxState)
{
    const bool bHighEnd = rxState.range(0) != 0;
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    Tevra_PlatformPath::SetDataRoot(GLYNT_DATA_DIR);
    Tevra_VirtualScreen::Set(PICTURE_WIDTH, PICTURE_HEIGHT);
    if (!Tevra_Windows::CreateMainWindow(false))
    {
        rxState.SkipWithError("no window could be opened");
        Tevra_PlatformPath::SetDataRoot(nullptr);
        return;
    }
    BenchSupport::StartGame();
    // The level's geometry is loaded for the renderer in use, so the renderer is chosen before the level loads.
    Tevra_Render::SetHighEndEnvironment(bHighEnd);
    GLYNT_Core::SetEnvironmentPath("Depot");
    for (u32 u = 0; u < 1000 && GLYNT_Core_State::GetState() != GLYNT_Core_State::GLYNT_GAMECONNECTION_JOINED; ++u)
        GLYNT_Core::Update();

    if (!Tevra_Platform_Render::HasDevice())
        rxState.SkipWithError("no OpenGL device");
    else if (GLYNT_Core_State::GetState() != GLYNT_Core_State::GLYNT_GAMECONNECTION_JOINED)
        rxState.SkipWithError("the demo level did not load: build the glynt_demo_content target");
    else if (Tevra_Render::IsHighEndEnvironment() != bHighEnd)
        rxState.SkipWithError("the device cannot run the high-end environment renderer");

    u64 uFrames = 0;
    const auto xStart = std::chrono::steady_clock::now();
    for (auto _ : rxState)
    {
        // The modules the player's camera sees, as the game marks them before each frame.
        Tevra_Camera::SetCurrentCamera(0);
        Tevra_Module_System::UpdateModuleIndex(nullptr, nullptr);
        Tevra_Render::BeginFrame();
        Tevra_Platform_Render::SetCameraViewport();
        benchmark::DoNotOptimize(Tevra_Module_System::RenderEnvironment());
        Tevra_Render::EndFrame();
        ++uFrames;
    }
    const std::chrono::duration<double, std::milli> xElapsed = std::chrono::steady_clock::now() - xStart;
    rxState.counters["frame_ms"] = uFrames ? xElapsed.count() / static_cast<double>(uFrames) : 0.0;
    // What one picture drew (the frame's counters live until the next frame starts).
    rxState.counters["polygons"] = static_cast<double>(Tevra_Render::GetFramePolygonTotal());

    BenchSupport::StopGame();
    Tevra_Windows::DestroyMainWindow();
    Tevra_VirtualScreen::Set(Tevra_VirtualScreen::DEFAULT_WIDTH, Tevra_VirtualScreen::DEFAULT_HEIGHT);
    Tevra_Assert::SetIgnoreAll(false);
    Tevra_PlatformPath::SetDataRoot(nullptr);
}
// Each repetition starts the game afresh and draws a fixed number of pictures.
BENCHMARK(BM_EnvironmentRenderersOnTheDemoLevel)
    ->ArgName("highend")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(200);
} // namespace
