/*
 * Ties the ground cover to the game's platform calls and to the life of the Direct3D device.
 * Initialise adds callbacks that release the buffers when the device is lost and make them again
 * on reset; s_bCallbacksAdded keeps them from being added twice. Shutdown destroys the meshes and
 * removes the callbacks, while Reset destroys the meshes and leaves the callbacks in place.
 */
#include "Independent/Botanicals/Tevra_BotanicalsPlatform.h"

#include "PC/Botanical/Tevra_Botanical_FrameConstants.h"
#include "PC/Carpet/Tevra_GL_Carpet_Game_Render.h"
#include "PC/Rendering/Tevra_GL.h"

namespace
{
bool s_bCallbacksAdded = false;

void OnDeviceLost()
{
    Tevra_Direct3D_Carpet_Game_Render::ReleaseBuffers();
}

// Batches become resident again when next drawn.
void OnDeviceReset()
{
    Tevra_Direct3D_Carpet_Game_Render::CreateBuffers();
}
} // namespace

void Tevra_Platform_Carpet::Initialise()
{
    if (!s_bCallbacksAdded)
    {
        Tevra_Direct3D::AddDeviceCallbacks(&OnDeviceLost, &OnDeviceReset);
        s_bCallbacksAdded = true;
    }
}

void Tevra_Platform_Carpet::Shutdown()
{
    Tevra_Direct3D_Carpet_Game_Render::DestroyMeshes();
    if (s_bCallbacksAdded)
    {
        Tevra_Direct3D::RemoveDeviceCallbacks(&OnDeviceLost, &OnDeviceReset);
        s_bCallbacksAdded = false;
    }
}

void Tevra_Platform_Carpet::Reset()
{
    Tevra_Direct3D_Carpet_Game_Render::DestroyMeshes();
}

void Tevra_Platform_Carpet::Render()
{
    if (Tevra_Direct3D_Carpet_Game_Render::s_uMeshesCount == 0 || !Tevra_Direct3D::D3DDevice)
        return;
    // Taken before Render changes cull, blend and depth-write states, since Render itself puts
    // back just some of what it sets.
    const Tevra_Botanical_FrameConstants::SavedStates xStates = Tevra_Botanical_FrameConstants::SavedStates::Take();
    Tevra_Direct3D_Carpet_Game_Render::Render();
    xStates.PutBack();
}

void Tevra_Platform_Carpet::GetDrawCounts(u64& ruBlades, u64& ruDraws)
{
    ruBlades = Tevra_Direct3D_Carpet_Game_Render::GetBladesGenerated();
    ruDraws = Tevra_Direct3D_Carpet_Game_Render::GetDrawCount();
}
