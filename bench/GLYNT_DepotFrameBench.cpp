// Frames per second of the whole drawn frame on the demo level ("Depot", written into the build's data folder by
// the content writer) on the real OpenGL device (SDL's offscreen driver unless the caller chose another video
// driver): the program's window at the benchmark's size, the engine and the game started as the program starts
// them, a single-player game joined at start position 3 with a fixed random seed and a fixed frame time of 1/30 s,
// the level's intro skipped as it starts (as a player skips it), the player kept alive (GodMode), the player brought to a view by keyboard and mouse events as a player gives them (frames counted from the first
// the game plays, as an input script counts them), then per iteration one pass of the program's main loop - the
// window's events, the game frame and its whole picture (level, objects, the player's arms and rifle, effects,
// HUD) shown. Every repetition starts the game afresh and plays the same frames.
//
// Views (the first argument):
//   0 start   start position 3, looking west along the partition, standing;
//   1 crates  the same spot turned towards the two wooden crates;
//   2 pane    the glass pane seen from the north (the walk of the reference picture), firing at the floor in
//             front of it.
// The second argument is the picture's width (the height is three quarters of it).
// Reported: "fps" (wall-clock frames a second, as llvmpipe draws on threads of its own), "cpu_ms" (processor time a
// frame, every thread of the process counted: the figure to compare while others share the machine), and per frame
// the device's "draw_calls", "state_changes" and "passes".

#include "GameBenchSupport.h"

#include "Game/Independent/Multiplayer/GLYNT_Multiplayer_SpawnSystem.h"
#include "Game/Independent/Platform/GLYNT_Platform.h"
#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/Startup/GLYNT_Core.h"
#include "Game/Independent/Startup/GLYNT_Core_State.h"
#include "Game/Independent/Startup/GLYNT_Cutscene.h"
#include "Game/Independent/Startup/GLYNT_Game_State.h"
#include "Independent/Core/Tevra_Platform.h"
#include "Independent/Core/Tevra_VirtualScreen.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/FileAccess/Tevra_PlatformFileAccess.h"
#include "Independent/Rendering/Tevra_RenderPlatform.h"
#include "Independent/Startup/Tevra_Core.h"
#include "PC/Rendering/Tevra_GL.h"
#include "PC/Window/Tevra_SDL_Window.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <ctime>

namespace
{
constexpr u32 MEASURED_FRAMES = 60;
constexpr u32 START_POSITION = 3;

u64 s_uClockTicks = 0;

// Processor time of the whole process (llvmpipe's threads with the main one), in seconds.
double ProcessSeconds()
{
    timespec xNow{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &xNow);
    return static_cast<double>(xNow.tv_sec) + static_cast<double>(xNow.tv_nsec) * 1e-9;
}
u64 FixedClock()
{
    return s_uClockTicks;
}

// One input of a view's script, given at its frame (counted from the first frame of the joined game).
struct Input
{
    u32 uFrame;
    enum class eKind : u8
    {
        Move,
        KeyW,
        Fire,
    } eWhat;
    s32 iValue; // counts to the right for a move, 1 down / 0 up for a key or the button
    s32 iDown;  // counts down for a move
};

struct View
{
    const Input* pxInputs;
    u32 uInputs;
    u32 uFramesBefore; // frames played before the measured ones
};

// Start position 3 faces west; 301 counts turn the view 0.59 rad to the right, onto the crates.
constexpr Input CRATES[] = {{2, Input::eKind::Move, 301, 0}};
// North along the east wall, west along the north side, south towards the pane; then the view lowered (180 counts) so
// that the rounds strike the floor in front of the pane (which they would break) and the trigger held.
constexpr Input PANE[] = {{2, Input::eKind::Move, 805, 0},   {10, Input::eKind::KeyW, 1, 0},
                          {102, Input::eKind::KeyW, 0, 0},   {122, Input::eKind::Move, -805, 0},
                          {130, Input::eKind::KeyW, 1, 0},   {227, Input::eKind::KeyW, 0, 0},
                          {247, Input::eKind::Move, -805, 0}, {260, Input::eKind::Move, 0, 180},
                          {265, Input::eKind::Fire, 1, 0}};
constexpr View VIEWS[] = {{nullptr, 0, 40}, {CRATES, 1, 40}, {PANE, 9, 266}};

void Give(const Input& rxInput)
{
    SDL_Event xEvent{};
    switch (rxInput.eWhat)
    {
    case Input::eKind::Move:
        xEvent.type = SDL_MOUSEMOTION;
        xEvent.motion.xrel = rxInput.iValue;
        xEvent.motion.yrel = rxInput.iDown;
        break;
    case Input::eKind::KeyW:
        xEvent.type = rxInput.iValue ? SDL_KEYDOWN : SDL_KEYUP;
        xEvent.key.state = rxInput.iValue ? SDL_PRESSED : SDL_RELEASED;
        xEvent.key.keysym.scancode = SDL_SCANCODE_W;
        xEvent.key.keysym.sym = SDL_GetKeyFromScancode(SDL_SCANCODE_W);
        break;
    case Input::eKind::Fire:
        xEvent.type = rxInput.iValue ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        xEvent.button.button = SDL_BUTTON_LEFT;
        xEvent.button.state = rxInput.iValue ? SDL_PRESSED : SDL_RELEASED;
        xEvent.button.clicks = 1;
        break;
    }
    Tevra_Windows::HandleEvent(xEvent);
}

// One pass of the program's main loop at the fixed frame time, with the view's inputs of that frame.
bool PlayFrame(const View& rxView, u32 uFrame)
{
    s_uClockTicks += Tevra_PlatformClock::GetFrequency() / 30;
    Tevra_Windows::PumpMessages();
    for (u32 u = 0; u < rxView.uInputs; ++u)
        if (rxView.pxInputs[u].uFrame == uFrame)
            Give(rxView.pxInputs[u]);
    return GLYNT_Core::Update();
}

void BM_DepotFrame(benchmark::State& rxState)
{
    const View& rxView = VIEWS[rxState.range(0)];
    const s32 iWidth = static_cast<s32>(rxState.range(1));
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    Tevra_PlatformPath::SetDataRoot(GLYNT_DATA_DIR);
    Tevra_VirtualScreen::Set(iWidth, iWidth * 3 / 4);
    const s32 aiStarts[] = {START_POSITION};
    GLYNT_Multiplayer_SpawnSystem::SetFirstStarts(aiStarts, 1);
    GLYNT_Platform::SetFixedRandomSeed(1);
    s_uClockTicks = Tevra_PlatformClock::GetFrequency() / 30;
    Tevra_PlatformClock::SetCounterOverride(&FixedClock);
    if (!Tevra_Windows::CreateMainWindow(false))
    {
        rxState.SkipWithError("no window could be opened");
        Tevra_PlatformClock::SetCounterOverride(nullptr);
        Tevra_PlatformPath::SetDataRoot(nullptr);
        return;
    }
    BenchSupport::StartGame();
    GLYNT_CutsceneHooks::SetSkipAsTheyStart(true);
    // The level's patrol hunts the player; a view measured after he fell would be his death and the front end, so
    // he cannot die (the console's GodMode). The soldiers still come and fire as they would.
    GLYNT_Core_Data::Get().SetGodMode(true);
    GLYNT_Core::SetEnvironmentPath("Depot");
    for (u32 u = 0; u < 1000 && GLYNT_Core_State::GetState() != GLYNT_Core_State::GLYNT_GAMECONNECTION_JOINED; ++u)
        PlayFrame(rxView, ~0u);
    // The views' frames count from the first one the game plays, as a player's input script does.
    for (u32 u = 0; u < 1000 && GLYNT_Game_State::GetState() != GLYNT_Game_State::GLYNT_GAME_RULE_STATE_PLAYING; ++u)
        PlayFrame(rxView, ~0u);
    u32 uFrame = 0;
    for (; uFrame < rxView.uFramesBefore; ++uFrame)
        PlayFrame(rxView, uFrame);

    if (!Tevra_Platform_Render::HasDevice() || !Tevra_Direct3D_Current::Device())
        rxState.SkipWithError("no OpenGL device");
    else if (GLYNT_Core_State::GetState() != GLYNT_Core_State::GLYNT_GAMECONNECTION_JOINED)
        rxState.SkipWithError("the demo level did not load: build the glynt_demo_content target");

    const Tevra_D3DCounters xBefore =
        Tevra_Direct3D_Current::Device() ? Tevra_Direct3D_Current::Device()->GetCounters() : Tevra_D3DCounters{};
    u64 uFrames = 0;
    const auto xStart = std::chrono::steady_clock::now();
    const double dProcessStart = ProcessSeconds();
    for (auto _ : rxState)
    {
        benchmark::DoNotOptimize(PlayFrame(rxView, uFrame++));
        ++uFrames;
    }
    const std::chrono::duration<double> xElapsed = std::chrono::steady_clock::now() - xStart;
    const double dProcessElapsed = ProcessSeconds() - dProcessStart;
    if (uFrames && Tevra_Direct3D_Current::Device())
    {
        const Tevra_D3DCounters& rxAfter = Tevra_Direct3D_Current::Device()->GetCounters();
        const double dFrames = static_cast<double>(uFrames);
        rxState.counters["fps"] = dFrames / xElapsed.count();
        rxState.counters["cpu_ms"] = dProcessElapsed * 1000.0 / dFrames;
        rxState.counters["draw_calls"] = static_cast<double>(rxAfter.uDrawCalls - xBefore.uDrawCalls) / dFrames;
        rxState.counters["state_changes"] =
            static_cast<double>(rxAfter.uStateChanges - xBefore.uStateChanges) / dFrames;
        rxState.counters["passes"] = static_cast<double>(rxAfter.uPasses - xBefore.uPasses) / dFrames;
    }

    GLYNT_CutsceneHooks::SetSkipAsTheyStart(false);
    GLYNT_Core_Data::Get().SetGodMode(false);
    BenchSupport::StopGame();
    Tevra_Windows::DestroyMainWindow();
    Tevra_PlatformClock::SetCounterOverride(nullptr);
    GLYNT_Multiplayer_SpawnSystem::SetFirstStarts(nullptr, 0);
    Tevra_VirtualScreen::Set(Tevra_VirtualScreen::DEFAULT_WIDTH, Tevra_VirtualScreen::DEFAULT_HEIGHT);
    Tevra_Assert::SetIgnoreAll(false);
    Tevra_PlatformPath::SetDataRoot(nullptr);
}
BENCHMARK(BM_DepotFrame)
    ->ArgNames({"view", "width"})
    ->ArgsProduct({{0, 1, 2}, {640, 1024}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(MEASURED_FRAMES);
} // namespace
