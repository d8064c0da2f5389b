/*
 * Builds the tracer templates from one recipe and passes them to the beam system. FillHooks only
 * installs the function; the templates are built when that hook is called, and GetTracer then
 * gives out pointers to the same array.
 */
#include "Game/Independent/SpecialFX/GLYNT_Beam_Templates.h"

#include "Independent/Core/Tevra_HashName.h"
#include "Independent/SpecialFX/Tevra_BeamTemplate.h"

namespace
{
Tevra_BeamTemplate MakeTracer(const char* pcTile)
{
    Tevra_BeamTemplate xTemplate;
    xTemplate.m_fWidthFullLife = 0.04f;
    xTemplate.m_fWidthEndOfLife = 0.04f;
    xTemplate.m_fStartSpeed = 100.0f;
    xTemplate.m_fEndSpeed = 100.0f;
    xTemplate.m_fFadeRate = 1.0f;
    xTemplate.m_uTileKey = Tevra_HashName(pcTile);
    // Drops any tile found earlier; the key set above is what identifies the tile.
    xTemplate.iTileHandle = Tevra_BeamTemplate::INVALID_TILE;
    // The ends differ only in the fourth component, 0.2 against 0.4. Full life and end of life get
    // equal values, so age does not change the colours.
    const f32 afStart[4] = {0.8f, 0.8f, 0.3f, 0.2f};
    const f32 afEnd[4] = {0.8f, 0.8f, 0.3f, 0.4f};
    for (u32 u = 0; u < 4; ++u)
    {
        xTemplate.m_afStartColourFullLife[u] = xTemplate.m_afStartColourEndOfLife[u] = afStart[u];
        xTemplate.m_afEndColourFullLife[u] = xTemplate.m_afEndColourEndOfLife[u] = afEnd[u];
    }
    return xTemplate;
}

Tevra_BeamTemplate s_axTracers[GLYNT_Beam_Templates::NUM_TRACERS];
} // namespace

const Tevra_BeamTemplate* GLYNT_Beam_Templates::GetTracer(u32 uIndex)
{
    // Before the hook has run, this points to a default-constructed template.
    return uIndex < NUM_TRACERS ? &s_axTracers[uIndex] : nullptr;
}

// Made afresh each time, so that a second start of the engine resolves the tiles of its own tile file.
void GLYNT_Beam_Templates::InitialiseBeamTemplates()
{
    for (u32 u = 0; u < NUM_TRACERS; ++u)
        s_axTracers[u] = MakeTracer(TRACER_TILE_NAMES[u]);
    Tevra_Beam_System::InitialiseTemplates(s_axTracers, NUM_TRACERS);
}

void GLYNT_Beam_Templates::FillHooks(Tevra_Beam_System::ProjectHooks& rxHooks)
{
    rxHooks.pfnInitialiseBeamTemplates = &InitialiseBeamTemplates;
}
