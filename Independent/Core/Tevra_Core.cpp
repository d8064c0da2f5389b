/*
 * Runs the engine's start and shutdown phases as tables of named steps, and holds the debug
 * switches. Each phase function hands its table to RunPhase, which reports a step to the trace
 * hook and then runs it. Initialise clears the switches, so one set earlier does not survive it.
 */
#include "Independent/Core/Tevra_Core.h"

#include "Independent/Interface/Tevra_Input.h"

namespace
{
bool s_abDebugSwitches[Tevra_Core::NUM_DEBUG_SWITCHES] = {};
Tevra_Core::TraceHook s_pfnTraceHook = nullptr;

struct Step
{
    const char* pcName;
    void (*pfnRun)();
};

// The phases. A system joins its phase's list when it becomes part of the engine.
constexpr Step s_axPreInitialise[] = {
    {"Tevra_Input::Initialise", &Tevra_Input::Initialise},
};

constexpr Step s_axInitialise[] = {
    {"Tevra_Core::ResetDebugSwitches", &Tevra_Core::ResetDebugSwitches},
};

constexpr Step s_axShutdown[] = {
    {"Tevra_Input::Shutdown", &Tevra_Input::Shutdown},
};

// Steps run in table order, so a step must stand after those it depends on.
template <std::size_t N> void RunPhase(const Step (&axSteps)[N])
{
    for (const Step& rxStep : axSteps)
    {
        // Traced before the call, so a step that never returns is the last one named.
        Tevra_Core::Trace(rxStep.pcName);
        rxStep.pfnRun();
    }
}
} // namespace

void Tevra_Core::PreInitialise()
{
    RunPhase(s_axPreInitialise);
}

void Tevra_Core::Initialise()
{
    RunPhase(s_axInitialise);
}

void Tevra_Core::ResetLevel()
{
}

void Tevra_Core::Shutdown()
{
    RunPhase(s_axShutdown);
}

void Tevra_Core::ResetDebugSwitches()
{
    for (bool& rbSwitch : s_abDebugSwitches)
        rbSwitch = false;
}

bool Tevra_Core::GetDebugSwitch(u32 uSwitch)
{
    // The range test comes first, so an unknown switch reads as off without touching the array.
    return uSwitch < NUM_DEBUG_SWITCHES && s_abDebugSwitches[uSwitch];
}

void Tevra_Core::SetDebugSwitch(u32 uSwitch, bool bOn)
{
    if (uSwitch < NUM_DEBUG_SWITCHES)
        s_abDebugSwitches[uSwitch] = bOn;
}

void Tevra_Core::SetTraceHook(TraceHook pfnHook)
{
    s_pfnTraceHook = pfnHook;
}

void Tevra_Core::Trace(const char* pcStep)
{
    if (s_pfnTraceHook)
        s_pfnTraceHook(pcStep);
}
