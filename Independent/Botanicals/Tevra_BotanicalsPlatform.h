#pragma once
// What the botanicals and the ground cover ask of the platform, implemented in PC/: the instanced tree renderer
// and the ground-cover renderer live on the device.
//
//   Tevra_Platform_Botanicals_InstanceManager  the level's plants for the current camera: the tree renderer's
//                                              frame when it holds instance sets, else each plant as a shape
//   Tevra_Platform_Carpet                      the level's ground cover

#include "Independent/Core/Tevra_Types.h"

class Tevra_Platform_Botanicals_InstanceManager
{
public:
    // The tree chunks' readers and the tree buffers' device hooks (start-up), and their end.
    static void Initialise();
    static void Shutdown();
    // The level's trees go.
    static void Reset();
    // Once per frame and camera, after the level's modules.
    static void Render();
    // What the tree renderer has drawn so far: copies of levels, their batches, imposter draws.
    static void GetDrawCounts(u64& ruTrees, u64& ruBatches, u64& ruImposterDraws);
};

class Tevra_Platform_Carpet
{
public:
    static void Initialise();
    static void Shutdown();
    // The level's meshes go.
    static void Reset();
    // Once per frame and camera, after the level's modules: every mesh in view.
    static void Render();
    // What the ground cover has drawn so far: blades generated and draws made.
    static void GetDrawCounts(u64& ruBlades, u64& ruDraws);
};
