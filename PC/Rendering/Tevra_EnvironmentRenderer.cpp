/*
 * Sends the module system's request to draw the environment to the high-end or the standard
 * renderer, choosing anew on each call. Initialise registers Render as the callback, and Shutdown
 * takes it away once both renderers are emptied.
 */
#include "PC/Rendering/Tevra_EnvironmentRenderer.h"

#include "Independent/World/Tevra_Module_System.h"
#include "Independent/Rendering/Tevra_Render.h"
#include "PC/Rendering/Tevra_EnvironmentRenderer_HighEnd.h"
#include "PC/Rendering/Tevra_EnvironmentRenderer_Standard.h"
#include "PC/Rendering/Tevra_EnvironmentShading.h"

bool Tevra_EnvironmentRenderer::Render()
{
    if (Tevra_Render::IsHighEndEnvironment())
        return Tevra_EnvironmentRenderer_HighEnd::Render();
    Tevra_EnvironmentRenderer_Standard::Render();
    // This path reports true regardless, while the high-end path can return false, for example
    // with no geometry loaded.
    return true;
}

void Tevra_EnvironmentRenderer::Initialise()
{
    Tevra_EnvironmentRenderer_HighEnd::Initialise();
    Tevra_Module_System::SetEnvironmentRenderer(&Tevra_EnvironmentRenderer::Render);
}

void Tevra_EnvironmentRenderer::Reset()
{
    // Unlike Shutdown, this also starts the high-end renderer again.
    Tevra_EnvironmentRenderer_HighEnd::Reset();
    Tevra_EnvironmentRenderer_Standard::FreeLevelData();
    Tevra_EnvironmentShading::ForgetTextures();
}

void Tevra_EnvironmentRenderer::Shutdown()
{
    Tevra_EnvironmentRenderer_HighEnd::FreeLevelData();
    Tevra_EnvironmentRenderer_Standard::FreeLevelData();
    Tevra_EnvironmentShading::ForgetTextures();
    Tevra_Module_System::SetEnvironmentRenderer(nullptr);
}
