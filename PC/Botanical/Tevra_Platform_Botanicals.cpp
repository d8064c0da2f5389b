/*
 * Joins the game's tree interface to the Direct3D tree manager. Start-up registers the chunk
 * readers and the device callbacks, through which a lost device releases the buffers and a reset
 * one builds them again from the types and sets still held. Render chooses between the manager's
 * trees and the plain shapes by whether any instance sets are held.
 */
#include "Independent/Botanicals/Tevra_BotanicalsPlatform.h"

#include "Independent/Botanicals/Tevra_Botanicals_Instance.h"
#include "PC/Botanical/Tevra_Botanical_FrameConstants.h"
#include "PC/Botanical/Tevra_Chunk_Trees.h"
#include "PC/Botanical/Tevra_Direct3D_Botanicals_Game_Render_Manager.h"
#include "PC/Rendering/Tevra_GL.h"

namespace
{
bool s_bCallbacksAdded = false;

void OnDeviceLost()
{
    Tevra_Direct3D_Botanicals_Game_Render_Manager::GetInstance().ReleaseBuffers();
}

void OnDeviceReset()
{
    Tevra_Direct3D_Botanicals_Game_Render_Manager::GetInstance().BuildBuffers();
}
} // namespace

void Tevra_Platform_Botanicals_InstanceManager::Initialise()
{
    Tevra_Chunk_Trees::RegisterChunkReaders();
    // The flag keeps a second Initialise without a Shutdown between from adding the callback pair
    // twice.
    if (!s_bCallbacksAdded)
    {
        Tevra_Direct3D::AddDeviceCallbacks(&OnDeviceLost, &OnDeviceReset);
        s_bCallbacksAdded = true;
    }
}

void Tevra_Platform_Botanicals_InstanceManager::Shutdown()
{
    Tevra_Direct3D_Botanicals_Game_Render_Manager::GetInstance().ReleaseAll();
    if (s_bCallbacksAdded)
    {
        Tevra_Direct3D::RemoveDeviceCallbacks(&OnDeviceLost, &OnDeviceReset);
        s_bCallbacksAdded = false;
    }
    Tevra_Chunk_Trees::UnregisterChunkReaders();
}

void Tevra_Platform_Botanicals_InstanceManager::Reset()
{
    // Drops the level's data only; callbacks and chunk readers stay registered for the next level.
    Tevra_Direct3D_Botanicals_Game_Render_Manager::GetInstance().ReleaseAll();
}

void Tevra_Platform_Botanicals_InstanceManager::Render()
{
    Tevra_Direct3D_Botanicals_Game_Render_Manager& rxManager = Tevra_Direct3D_Botanicals_Game_Render_Manager::GetInstance();
    // A machine without a render device (a host in a test, a dedicated host) draws no trees.
    if (rxManager.HasInstanceSets() && !Tevra_Direct3D::D3DDevice)
        return;
    if (rxManager.HasInstanceSets())
    {
        // The manager changes device states as it draws, so they are taken before and put back
        // after.
        const Tevra_Botanical_FrameConstants::SavedStates xStates = Tevra_Botanical_FrameConstants::SavedStates::Take();
        rxManager.Render();
        xStates.PutBack();
        return;
    }
    Tevra_Botanicals_InstanceManager::RenderShapes();
}

void Tevra_Platform_Botanicals_InstanceManager::GetDrawCounts(u64& ruTrees, u64& ruBatches, u64& ruImposterDraws)
{
    const auto& rxCounters = Tevra_Direct3D_Botanicals_Game_Render_Manager::GetInstance().GetCounters();
    // These are running totals, so a count for one stretch of time is the difference between two
    // calls.
    ruTrees = rxCounters.uInstancesDrawn;
    ruBatches = rxCounters.uBatches;
    ruImposterDraws = rxCounters.uImposterDraws;
}
