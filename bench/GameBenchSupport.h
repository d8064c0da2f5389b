#pragma once
// The game's start and stop as the program makes them, for the benchmarks that run the whole game.

#include "Game/Independent/Startup/GLYNT_Core.h"
#include "Game/Independent/Startup/GLYNT_GameHooks.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Startup/Tevra_Core.h"

namespace BenchSupport
{
// The engine's and the game's start-up phases, in the program's order.
inline void StartGame()
{
    Tevra_Core::PreInitialise();
    GLYNT_Core::PreInit();
    Tevra_Core::Initialise();
    GLYNT_Core::Init();
}

// The shut-down in the program's order: every entity first, then the game and the engine; the hooks the game
// installed go with them, so that the next benchmark starts from a bare engine.
inline void StopGame()
{
    Tevra_Entity_System::Shutdown();
    GLYNT_Core::Shutdown();
    Tevra_Core::Shutdown();
    GLYNT_GameHooks::Remove();
}
} // namespace BenchSupport
