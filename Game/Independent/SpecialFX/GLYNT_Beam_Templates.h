#pragma once
// The game's beam templates: the two bullet tracers the firing effects draw. They differ only in their tile of
// the beam tile file; both are 4 cm wide, travel at 100 m/s at both ends and fade out over one second.

#include "Independent/Core/Tevra_Types.h"
#include "Independent/SpecialFX/Tevra_Beam_System.h"

struct Tevra_BeamTemplate;

class GLYNT_Beam_Templates
{
public:
    static constexpr u32 NUM_TRACERS = 2;
    // The names of the tracers' tiles in "graphics\beams.tvx" (their hashes are the templates' keys).
    static constexpr const char* TRACER_TILE_NAMES[NUM_TRACERS] = {"tracer_bright", "tracer_faint"};

    // The tracer template; null past the count.
    static const Tevra_BeamTemplate* GetTracer(u32 uIndex);
    // The beam system's hook: finds the templates' tiles (once the tile file is in).
    static void InitialiseBeamTemplates();
    static void FillHooks(Tevra_Beam_System::ProjectHooks& rxHooks);
};
