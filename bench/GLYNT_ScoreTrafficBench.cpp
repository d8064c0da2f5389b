// The score traffic a host sends each client: 32 players, a kill a second, 20 s of 30 frames a second. Every byte
// of the score messages and the frag events that reach one client's machine is counted; the figure is bytes a
// second a client (the aim: under 1,000). No peer library does this; the bytes are the measure.

#include "BenchSupport.h"

#include "Game/Independent/Multiplayer/Events/GLYNT_Multiplayer_EventSystem.h"
#include "Game/Independent/Multiplayer/Score/GLYNT_Score_System.h"
#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/Rules/GLYNT_Core_Data_GameRules.h"
#include "Game/Independent/Rules/GLYNT_GameType.h"
#include "Game/Independent/Startup/GLYNT_Game_State_Record.h"
#include "Independent/Core/Tevra_Platform.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_PlatformDebug.h"
#include "Independent/Network/Tevra_Network.h"
#include "tests/Support/NullNetworkTransport.h"

#include <benchmark/benchmark.h>

namespace
{
// Plays a scripted game on a clock that moves only when the benchmark moves it, and reads the
// traffic from the transport's own byte counter. The rules, hooks and clock override are set once;
// each iteration then starts a host with one machine, plays 600 frames of kill, score update and
// flush, and takes the network down again. The bytes add up over the iterations and are averaged
// at the end.
constexpr u32 SCORE_PLAYERS = 32;
constexpr u32 SCORE_FRAMES_PER_SECOND = 30;
constexpr u32 SCORE_SECONDS = 20;
// At namespace scope because the clock override is a plain function and can carry no state of its
// own.
u64 s_uScoreTicks = 0;

u64 ScoreBenchCounter()
{
    return s_uScoreTicks;
}

// Indices 0 to 31 give GUIDs 1000 to 1031; from 32 on there is no player.
Tevra_Guid ScorePlayer(u32 uIndex)
{
    return uIndex < SCORE_PLAYERS ? 1000u + uIndex : TEVRA_GUID_UNREGISTERED;
}
} // namespace

static void BM_ScoreTrafficPerClient(benchmark::State& xState)
{
    Tevra_Assert::SetIgnoreAll(true);
    Tevra_PlatformLogfile::SetOutputHook([](const char*, void*) {}, nullptr);
    Tevra_PlatformClock::SetCounterOverride(&ScoreBenchCounter);
    const u64 uTicksPerFrame = Tevra_PlatformClock::GetFrequency() / SCORE_FRAMES_PER_SECOND;
    GLYNT_Core_Data::Get().SetGameType(GLYNT_GAME_TYPE_FFA);
    GLYNT_Core_Data::Get().GetCurrentGameRules().SetDefaults(GLYNT_GAME_TYPE_FFA);
    // Set after SetDefaults, which could otherwise put its own limit back.
    GLYNT_Core_Data::Get().GetCurrentGameRules().m_iScoreLimit = 0;
    g_xGameState.m_eCurrentState = GLYNT_GAME_RULE_STATE_PLAYING;
    GLYNT_ScoreHooks xScore;
    xScore.pfnGetServerPlayer = &ScorePlayer;
    GLYNT_Score_System::SetHooks(xScore);
    GLYNT_EventHooks xEvents;
    xEvents.pfnGetActorTeam = [](Tevra_Guid, s32& riTeam) {
        riTeam = 3;
        return true;
    };
    xEvents.pfnIsServerPlayer = [](Tevra_Guid) { return true; };
    GLYNT_Multiplayer_EventSystem::SetHooks(xEvents);

    f64 fBytes = 0.0;
    for (auto _ : xState)
    {
        // The same start time before the timers start, so that iterations do not differ by their
        // clock.
        s_uScoreTicks = 1000000000ull;
        Tevra_Timers::Initialise();
        NullNetworkTransport xTransport;
        StartHostWithOneMachine(xTransport);
        GLYNT_Score_System::Reset();
        GLYNT_Multiplayer_EventSystem::Reset();
        // Taken after the host has started and both systems are reset, so that bytes sent while
        // connecting stay out of the figure.
        const u64 uStart = xTransport.m_uBytesSent;
        for (u32 uFrame = 0; uFrame < SCORE_SECONDS * SCORE_FRAMES_PER_SECOND; ++uFrame)
        {
            s_uScoreTicks += uTicksPerFrame;
            Tevra_Timers::UpdateFrameTime();
            if (uFrame % SCORE_FRAMES_PER_SECOND == 0)
            {
                // Kills fall on frames 0, 30 and so on to 570, 20 in all. Kill 5 pairs players 5
                // and 38 % 32 = 6; the two indices never meet, as 6k + 3 is odd and so no multiple
                // of 32.
                const u32 uKill = uFrame / SCORE_FRAMES_PER_SECOND;
                GLYNT_Multiplayer_EventSystem::OnPlayerKilled(ScorePlayer(uKill % SCORE_PLAYERS),
                                                              ScorePlayer((uKill * 7 + 3) % SCORE_PLAYERS), 5, 1, 1);
            }
            GLYNT_Score_System::Update();
            Tevra_Network::Flush();
        }
        fBytes += static_cast<f64>(xTransport.m_uBytesSent - uStart);
        GLYNT_Score_System::Shutdown();
        Tevra_Network::Stop();
        // The transport lives only for this iteration, so the network must let go of it before the
        // scope ends.
        Tevra_Network::SetTransport(nullptr);
        Tevra_Timers::Shutdown();
    }
    g_xGameState.m_eCurrentState = GLYNT_GAME_RULE_STATE_LIMBO;
    GLYNT_Score_System::SetHooks({});
    GLYNT_Multiplayer_EventSystem::SetHooks({});
    Tevra_PlatformClock::SetCounterOverride(nullptr);
    // With one machine the total is already per client: 20,000 bytes over 2 iterations give 20,000
    // / (2 * 20) = 500.
    xState.counters["bytes_per_client_s"] = fBytes / (static_cast<f64>(xState.iterations()) * SCORE_SECONDS);
}
BENCHMARK(BM_ScoreTrafficPerClient)->Unit(benchmark::kMillisecond);
