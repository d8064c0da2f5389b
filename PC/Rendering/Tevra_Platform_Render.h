#pragma once
// The render core's platform half: it carries the core's start-up, level reset, frame and shut-down to the
// device layer and the platform renderers, in a fixed order. The forwards at the end are what other systems
// call directly.

#include "Independent/Core/Tevra_Types.h"

class Tevra_Platform_Render
{
public:
    // Makes the device. When it cannot be made the game's device-failure hook hears why; start-up goes on
    // without a device (nothing draws). True.
    static bool Initialise();
    // The level's resources of the platform renderers go; the device stays.
    static void Reset();
    static void BeginShutdown();
    // The platform renderers shut down, then the device is released.
    static void Shutdown();

    // The frame: the cache's frame defaults (blend 0, depth function 0, depth writes on) and the scene's start;
    // at the end the quads still queued are drawn, the scene ends and the picture is shown.
    static void BeginFrame();
    static void EndFrame();
    // The shadow buffers collected this frame, projected onto the level.
    static void RenderShadowsOntoEnvironment();
    // Stores the texture quality and limits the level textures already loaded; returns the quality in force.
    static u32 SetTextureQuality(u32 uQuality);

    static void ClearBuffers();
    static void FlushPrimitiveBatches();

    // The game's device-failure hook, told why the device could not be made. Installed after a failure, it hears
    // of it at once.
    using DeviceFailureHook = void (*)(const char* pcReason);
    static void SetDeviceFailureHook(DeviceFailureHook pfnHook);
};
