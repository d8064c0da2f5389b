#pragma once
// The engine's lifecycle hub: four phases start, reset and stop every engine system in a fixed order. Later
// systems use what earlier ones set up, so each list runs in exactly its order.
//   PreInitialise  once at start-up, before the game's pre-initialisation;
//   Initialise     once, after it and before the game's initialisation;
//   ResetLevel     between levels (the game core calls it at the start of every environment load);
//   Shutdown       once, after the game layer has shut down.
// Each system reports its own failures; a phase goes on with the next call.

#include "Independent/Core/Tevra_Types.h"

class Tevra_Core
{
public:
    // The engine's debug render switches; one of them is the wireframe switch.
    static constexpr u32 NUM_DEBUG_SWITCHES = 5;
    enum eDebugSwitch : u32
    {
        DEBUG_SWITCH_WIREFRAME = 0,
    };

    static void PreInitialise();
    static void Initialise();
    static void ResetLevel();
    static void Shutdown();

    static void ResetDebugSwitches();
    static bool GetDebugSwitch(u32 uSwitch);
    static void SetDebugSwitch(u32 uSwitch, bool bOn);

    // Start-up diagnostics: each step of the phases (and of the program's start-up and shut-down, which reports
    // through Trace) is handed to the hook by name as it runs.
    using TraceHook = void (*)(const char* pcStep);
    static void SetTraceHook(TraceHook pfnHook);
    static void Trace(const char* pcStep);
};
