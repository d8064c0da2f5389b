/*
 * Runs the engine's effect systems in fixed orders. Each order is a table of named steps, and
 * RunSteps walks a table from top to bottom, telling the trace hook a step's name before running
 * it; the public methods mostly just pick a table. The game joins in through four optional project
 * hooks, which have their own steps in the start, stop, reset and update tables. The position of a
 * line in a table is therefore behaviour: moving it changes what is ready, or already drawn, when
 * the next step runs.
 */
#include "Independent/SpecialFX/Tevra_SpecialFX_System.h"

#include "Independent/SpecialFX/PFX/Tevra_PFX_Effect.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_System.h"
#include "Independent/SpecialFX/Tevra_3dDecal_System.h"
#include "Independent/SpecialFX/Tevra_PerlinNoise_System.h"
#include "Independent/SpecialFX/Tevra_Beam_System.h"
#include "Independent/SpecialFX/Tevra_Decal_System.h"
#include "Independent/SpecialFX/Tevra_Corona_System.h"
#include "Independent/SpecialFX/Tevra_DepthOfField_System.h"
#include "Independent/SpecialFX/Tevra_Shard_System.h"
#include "Independent/SpecialFX/Tevra_FSFX.h"
#include "Independent/SpecialFX/Tevra_FullScreenSFX_System.h"
#include "Independent/SpecialFX/Tevra_Skybox.h"
#include "Independent/SpecialFX/Tevra_WeatherFX.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Rendering/Tevra_Water.h"
#include "Independent/SpecialFX/Tevra_Platform_SFX.h"

namespace
{
// Read when a project step runs, so a start-up hook has to be set before Initialise to be called
// by it.
Tevra_SpecialFX_System::ProjectHooks s_xProjectHooks;
Tevra_SpecialFX_System::TraceHook s_pfnTraceHook = nullptr;

// One entry of an order. The function takes and returns nothing, so a call that needs an argument
// goes through a small wrapper in this namespace.
struct Step
{
    // The text given to the trace hook. It is a plain literal and does not follow a renamed
    // function or a changed group constant.
    const char* pcName;
    void (*pfnRun)();
};

// The length comes from the table's type, so a step added to a table is run without a count to
// update.
template <std::size_t N> void RunSteps(const Step (&axSteps)[N])
{
    for (const Step& rxStep : axSteps)
    {
        // Checked again for each step, so a hook that a step sets or clears counts from the next
        // step on. The name goes out first, which means that the last name heard belongs to the
        // step that is running.
        if (s_pfnTraceHook)
            s_pfnTraceHook(rxStep.pcName);
        rxStep.pfnRun();
    }
}

void ProjectInitialise()
{
    if (s_xProjectHooks.pfnInitialise)
        s_xProjectHooks.pfnInitialise();
}

void ProjectShutdown()
{
    if (s_xProjectHooks.pfnShutdown)
        s_xProjectHooks.pfnShutdown();
}

void ProjectReset()
{
    if (s_xProjectHooks.pfnReset)
        s_xProjectHooks.pfnReset();
}

void ProjectUpdate()
{
    if (s_xProjectHooks.pfnUpdate)
        s_xProjectHooks.pfnUpdate();
}

// The noise tables are made once and kept for the program's life: a later start of the engine keeps them.
void InitialiseNoise()
{
    // The trace hook hears of this step even when the call is skipped, since RunSteps reports it
    // beforehand.
    if (!Tevra_PerlinNoise_System::IsInitialised())
        Tevra_PerlinNoise_System::Initialise();
}

void RenderWorldParticles()
{
    Tevra_PFX_System::RenderEffects(Tevra_PFX_Effect::RENDER_GROUP_WORLD);
}

void RenderLateParticles()
{
    Tevra_PFX_System::RenderEffects(Tevra_PFX_Effect::RENDER_GROUP_LATE);
}

// Passes the frame time on, so the wave cycle advances by elapsed time and not by a fixed amount
// per call.
void UpdateWater()
{
    Tevra_Water::UpdateWaveCycle(Tevra_Timers::GetFrameTime());
}

void RenderWater()
{
    Tevra_Water::Render();
}

void RenderDepthOfField()
{
    Tevra_DepthOfField_System::Render();
}

void RenderCameraRelativeParticles()
{
    Tevra_PFX_System::RenderEffects(Tevra_PFX_Effect::RENDER_GROUP_CAMERA_RELATIVE);
}

// The orders. The effect systems that are not part of the engine yet have their places marked; each joins its
// order with one line there.
constexpr Step s_axInitialise[] = {
    {"Tevra_SpecialFX_System::BuildUnitSphere", &Tevra_SpecialFX_System::BuildUnitSphere},
    {"Tevra_Shard_System::Initialise", &Tevra_Shard_System::Initialise},
    {"Tevra_Decal_System::Initialise", &Tevra_Decal_System::Initialise},
    {"Tevra_3dDecal_System::Initialise", &Tevra_3dDecal_System::Initialise},
    {"Tevra_Corona_System::Initialise", &Tevra_Corona_System::Initialise},
    {"Tevra_Skybox::Initialise", &Tevra_Skybox::Initialise},
    {"Tevra_WeatherFX::Initialise", &Tevra_WeatherFX::Initialise},
    {"Tevra_PFX_System::Initialise", &Tevra_PFX_System::Initialise},
    {"Tevra_PerlinNoise_System::Initialise", &InitialiseNoise},
    {"Tevra_Beam_System::Initialise", &Tevra_Beam_System::Initialise},
    {"Tevra_FullScreenSFX_System::Initialise", &Tevra_FullScreenSFX_System::Initialise},
    {"Tevra_FSFX_System::Initialise", &Tevra_FSFX_System::Initialise},
    {"Tevra_DepthOfField_System::Initialise", &Tevra_DepthOfField_System::Initialise},
    {"Tevra_Water::Initialise", &Tevra_Water::Initialise},
    {"Tevra_Platform_SFX::Initialise", &Tevra_Platform_SFX::Initialise},
    {"project special effects initialise", &ProjectInitialise},
};

// Largely the start order backwards, with the game's hook first so that its effects stop while the
// engine's systems are still up. Two places differ: the particle system stops last, and the decal
// systems keep their start order. The unit sphere and the noise tables have no step here, so both
// outlast a shut-down.
constexpr Step s_axShutdown[] = {
    {"project special effects shutdown", &ProjectShutdown},
    {"Tevra_Platform_SFX::Shutdown", &Tevra_Platform_SFX::Shutdown},
    {"Tevra_Water::Shutdown", &Tevra_Water::Shutdown},
    {"Tevra_DepthOfField_System::Shutdown", &Tevra_DepthOfField_System::Shutdown},
    {"Tevra_FSFX_System::Shutdown", &Tevra_FSFX_System::Shutdown},
    {"Tevra_FullScreenSFX_System::Shutdown", &Tevra_FullScreenSFX_System::Shutdown},
    {"Tevra_Beam_System::Shutdown", &Tevra_Beam_System::Shutdown},
    {"Tevra_WeatherFX::Shutdown", &Tevra_WeatherFX::Shutdown},
    {"Tevra_Skybox::Shutdown", &Tevra_Skybox::Shutdown},
    {"Tevra_Corona_System::Shutdown", &Tevra_Corona_System::Shutdown},
    {"Tevra_Decal_System::Shutdown", &Tevra_Decal_System::Shutdown},
    {"Tevra_3dDecal_System::Shutdown", &Tevra_3dDecal_System::Shutdown},
    {"Tevra_Shard_System::Shutdown", &Tevra_Shard_System::Shutdown},
    {"Tevra_PFX_System::Shutdown", &Tevra_PFX_System::Shutdown},
};

// Covers the same systems as the shut-down order, but water comes last and the full-screen effects
// go before Tevra_FSFX_System. The game's hook again runs first, before any engine system has
// dropped its level data.
constexpr Step s_axReset[] = {
    {"project special effects reset", &ProjectReset},
    {"Tevra_Platform_SFX::Reset", &Tevra_Platform_SFX::Reset},
    {"Tevra_DepthOfField_System::Reset", &Tevra_DepthOfField_System::Reset},
    {"Tevra_FullScreenSFX_System::Reset", &Tevra_FullScreenSFX_System::Reset},
    {"Tevra_FSFX_System::Reset", &Tevra_FSFX_System::Reset},
    {"Tevra_Beam_System::ResetLevel", &Tevra_Beam_System::ResetLevel},
    {"Tevra_WeatherFX::Reset", &Tevra_WeatherFX::Reset},
    {"Tevra_Skybox::Reset", &Tevra_Skybox::Reset},
    {"Tevra_Corona_System::ResetLevel", &Tevra_Corona_System::ResetLevel},
    {"Tevra_Decal_System::ResetLevel", &Tevra_Decal_System::ResetLevel},
    {"Tevra_3dDecal_System::ResetLevel", &Tevra_3dDecal_System::ResetLevel},
    {"Tevra_Shard_System::ResetLevel", &Tevra_Shard_System::ResetLevel},
    {"Tevra_PFX_System::ResetLevel", &Tevra_PFX_System::ResetLevel},
    {"Tevra_Water::Reset", &Tevra_Water::Reset},
};

// The game's hook comes last and so sees the engine's effects already advanced for this frame. The
// skybox, coronas and flat decals have no step here.
constexpr Step s_axUpdate[] = {
    {"Tevra_Shard_System::Update", &Tevra_Shard_System::Update},
    // the weather's update hook
    {"Tevra_Beam_System::Update", &Tevra_Beam_System::Update},
    {"Tevra_3dDecal_System::Update", &Tevra_3dDecal_System::Update},
    {"Tevra_PFX_System::UpdateEffects", &Tevra_PFX_System::UpdateEffects},
    {"Tevra_FullScreenSFX_System::Update", &Tevra_FullScreenSFX_System::Update},
    {"Tevra_DepthOfField_System::Update", &Tevra_DepthOfField_System::Update},
    {"Tevra_Water::UpdateWaveCycle", &UpdateWater},
    {"Tevra_Platform_SFX::Update", &Tevra_Platform_SFX::Update},
    {"project special effects update", &ProjectUpdate},
};

// The passes drawn over the world once its entities, decals and shadows are in.
constexpr Step s_axRenderPostEffects[] = {
    {"Tevra_Platform_SFX::Render", &Tevra_Platform_SFX::Render},
    {"Tevra_Shard_System::Render", &Tevra_Shard_System::Render},
    {"Tevra_Water::Render", &RenderWater},
    {"Tevra_Corona_System::Render", &Tevra_Corona_System::Render},
    {"Tevra_Beam_System::Render", &Tevra_Beam_System::Render},
    {"Tevra_PFX_System::RenderEffects(0)", &RenderWorldParticles},
    {"Tevra_PFX_System::RenderHeatHaze", &Tevra_PFX_System::RenderHeatHaze},
    {"Tevra_FSFX_System::Render", &Tevra_FSFX_System::Render},
    {"Tevra_DepthOfField_System::Render", &RenderDepthOfField},
    {"Tevra_FullScreenSFX_System::RenderGlow", &Tevra_FullScreenSFX_System::RenderGlow},
    {"Tevra_WeatherFX::Render", &Tevra_WeatherFX::Render},
    {"Tevra_FullScreenSFX_System::Render", &Tevra_FullScreenSFX_System::Render},
    // Tevra_Cutscene_Event::RestoreCamera, when a cutscene changed the camera or viewport
    // the cutscene system's render hook
};

// Heat haze follows the particles here as it does in the other two tables that draw particles, so
// RenderHeatHaze runs once for each of these passes that the frame calls.
constexpr Step s_axRenderParticlesLate[] = {
    {"Tevra_PFX_System::RenderEffects(1)", &RenderLateParticles},
    {"Tevra_PFX_System::RenderHeatHaze", &Tevra_PFX_System::RenderHeatHaze},
};

constexpr Step s_axRenderParticlesCameraRelative[] = {
    {"Tevra_PFX_System::RenderEffects(2)", &RenderCameraRelativeParticles},
    {"Tevra_PFX_System::RenderHeatHaze", &Tevra_PFX_System::RenderHeatHaze},
};
} // namespace

// The game's hook is the last step, so it can count on every engine system in the table having
// been started.
void Tevra_SpecialFX_System::Initialise()
{
    RunSteps(s_axInitialise);
}

void Tevra_SpecialFX_System::Shutdown()
{
    RunSteps(s_axShutdown);
}

void Tevra_SpecialFX_System::Reset()
{
    RunSteps(s_axReset);
}

void Tevra_SpecialFX_System::Update()
{
    RunSteps(s_axUpdate);
}

void Tevra_SpecialFX_System::Render3DDecals()
{
    Tevra_3dDecal_System::RenderHolesAndCaps();
}

// A single call outside the tables, so it reports its own name to the trace hook in the way
// RunSteps does for a step.
void Tevra_SpecialFX_System::RenderDecals()
{
    if (s_pfnTraceHook)
        s_pfnTraceHook("Tevra_Decal_System::Render");
    Tevra_Decal_System::Render();
}

void Tevra_SpecialFX_System::Render3DDecalBlends()
{
    Tevra_3dDecal_System::RenderBlends();
}

// Order decides what covers what: water, coronas, beams and world particles go in before depth of
// field and glow, weather is drawn after the glow, and Tevra_FullScreenSFX_System::Render closes
// the pass.
void Tevra_SpecialFX_System::RenderPostEffects()
{
    RunSteps(s_axRenderPostEffects);
}

void Tevra_SpecialFX_System::RenderParticlesLate()
{
    RunSteps(s_axRenderParticlesLate);
}

void Tevra_SpecialFX_System::RenderParticlesCameraRelative()
{
    RunSteps(s_axRenderParticlesCameraRelative);
}

// Copies the whole set, so the caller's struct need not outlive the call. All four hooks are
// replaced together: one left null in the new set is switched off, even if it was set before.
void Tevra_SpecialFX_System::SetProjectHooks(const ProjectHooks& rxHooks)
{
    s_xProjectHooks = rxHooks;
}

// Null turns tracing off. The hook is kept until it is replaced; neither Shutdown nor Reset clears
// it.
void Tevra_SpecialFX_System::SetTraceHook(TraceHook pfnHook)
{
    s_pfnTraceHook = pfnHook;
}
