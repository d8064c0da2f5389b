// Frames per second of the headless game loop on the demo level ("Depot", written into the build's data folder by
// the content writer): the engine and the game started as the program starts them, a single-player game joined,
// then one game-core update per iteration - the connection, the rule states and the game frame with every system
// the program has. Reported as "fps", with the number of server entities the frame holds ("server_entities").
// Every repetition starts the game afresh and plays the same level.
//
// BM_GameLoopOnTheDemoLevel/lights:<0,1> plays the same frames without and with the level's lamps (the two lamps
// and the lift's beacon, with their photons, coronas and updates): lights:0 takes the lamps out of the level as it
// starts. The cost of the dynamic lights is the ratio of the two "fps".

#include "GameBenchSupport.h"

#include "Game/Independent/Startup/GLYNT_Core.h"
#include "Game/Independent/Startup/GLYNT_Core_State.h"
#include "Game/Independent/Startup/GLYNT_Cutscene.h"
#include "Game/Independent/Rules/GLYNT_Mission_Table.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Entity/Tevra_EntityClass.h"
#include "Independent/Entity/Tevra_Entity_Server.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/FileAccess/Tevra_PlatformFileAccess.h"
#include "Independent/Startup/Tevra_Core.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <string>
#include <vector>

namespace
{
bool PlaysTheDemoLevel()
{
    if (GLYNT_Core::GetEnvironmentPathOverride())
        return GLYNT_Core::GetEnvironmentPath().find("Depot") != std::string::npos;
    const GLYNT_Mission* pxDepot = GLYNT_Mission_Table::FindMissionByName("Depot");
    return pxDepot && GLYNT_Core::GetCurrentMission() == pxDepot;
}

// The level's lamps go, on every machine, as a destroyed entity goes.
void TakeOutTheLamps()
{
    std::vector<Tevra_Entity_Server*> xLamps;
    Tevra_Entity_System::ForEachServerEntity(
        [](Tevra_Entity_Server* pxEntity, void* pUser) {
            const u16 uClass = pxEntity->GetClassification();
            if (!pxEntity->IsDestroyPending() &&
                (uClass == TevraEntityClass_DestructibleLight || uClass == TevraEntityClass_AdvancedLight))
                static_cast<std::vector<Tevra_Entity_Server*>*>(pUser)->push_back(pxEntity);
        },
        &xLamps);
    for (Tevra_Entity_Server* pxLamp : xLamps)
        pxLamp->DestroyAndNotifyClients();
    for (u32 u = 0; u < 10; ++u)
        GLYNT_Core::Update();
}

void PlayTheDemoLevel(benchmark::State& rxState, bool bLights)
{
    Tevra_PlatformPath::SetDataRoot(GLYNT_DATA_DIR);
    BenchSupport::StartGame();
    // The level's intro is skipped as it starts, whatever frame that is, so that the frames measured are the game's
    // with and without the lamps alike (a skip asked for in the frame the intro starts does not reach it, and the
    // measured frames then played the intro).
    GLYNT_CutsceneHooks::SetSkipAsTheyStart(true);
    GLYNT_Core::SetEnvironmentPath("Depot");
    for (u32 u = 0; u < 1000 && GLYNT_Core_State::GetState() != GLYNT_Core_State::GLYNT_GAMECONNECTION_JOINED; ++u)
        GLYNT_Core::Update();
    if (GLYNT_Core_State::GetState() != GLYNT_Core_State::GLYNT_GAMECONNECTION_JOINED)
        rxState.SkipWithError("the demo level did not load: build the glynt_demo_content target");
    else if (!PlaysTheDemoLevel())
        rxState.SkipWithError("another level than the demo level was loaded");
    else if (!bLights)
        TakeOutTheLamps();
    // The intro starts a few frames into play and goes at once; the frames measured come after it.
    for (u32 u = 0; u < 120; ++u)
        GLYNT_Core::Update();

    u64 uFrames = 0;
    for (auto _ : rxState)
    {
        benchmark::DoNotOptimize(GLYNT_Core::Update());
        ++uFrames;
    }
    rxState.counters["fps"] = benchmark::Counter(static_cast<double>(uFrames), benchmark::Counter::kIsRate);
    const u32 uEntities =
        Tevra_Entity_System::IsInitialised() ? Tevra_Entity_System::GetNumberOfServerEntities() : 0;
    rxState.counters["server_entities"] = static_cast<double>(uEntities);

    GLYNT_CutsceneHooks::SetSkipAsTheyStart(false);
    BenchSupport::StopGame();
    Tevra_Assert::SetIgnoreAll(false);
    Tevra_PlatformPath::SetDataRoot(nullptr);
}
void BM_GameLoopOnTheDemoLevel(benchmark::State& rxState)
{
    PlayTheDemoLevel(rxState, true);
}

void BM_GameLoopWithAndWithoutLights(benchmark::State& rxState)
{
    PlayTheDemoLevel(rxState, rxState.range(0) != 0);
}

// Each repetition starts the game and plays a fixed number of frames.
BENCHMARK(BM_GameLoopOnTheDemoLevel)->Unit(benchmark::kMicrosecond)->Iterations(20000);
BENCHMARK(BM_GameLoopWithAndWithoutLights)
    ->Name("BM_GameLoopOnTheDemoLevel")
    ->ArgName("lights")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(20000);
} // namespace
