#pragma once
// What particle effects ask of the level around them: which level modules a box overlaps and which of them a
// camera sees (for culling), dynamic lights (photons), the light falling on a point (for lit particles) and the
// level's collision (for sources that fly and bounce). The systems that own these install their part with
// Tevra_PFX_System::SetServices; a part left null answers as written beside it, so effects work in a level
// without modules or lights, in tools and in tests.

#include "Independent/Core/Tevra_BoundingBox.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

struct Tevra_PFX_Services
{
    // Level modules (null: a level without modules, seen whole by every camera).
    // The modules the box overlaps, at most uMax of them into puModules; false when there were more.
    bool (*pfnGetModulesInBox)(const Tevra_BoundingBox& xBox, u16* puModules, u32 uMax, u32& ruCount) = nullptr;
    // Whether camera uCamera sees the module this frame.
    bool (*pfnIsModuleVisible)(u32 uModule, u32 uCamera) = nullptr;
    // Whether the box overlaps a module that camera uCamera sees, starting the search from riLastModule (-1 for
    // none), which it updates to the module found.
    bool (*pfnIsBoxInVisibleModule)(const Tevra_BoundingBox& xBox, u32 uCamera, s32& riLastModule) = nullptr;

    // Dynamic photons (null: effects carry none). A photon is the light system's; the effect only places it.
    void* (*pfnCreatePhoton)() = nullptr;
    void (*pfnSetPhoton)(void* pPhoton, const Tevra_Vector_3& xPosition, f32 fRadius,
                         const Tevra_Vector_3& xColour) = nullptr;
    void (*pfnReleasePhoton)(void* pPhoton) = nullptr;

    // The level's light at a point as three rows of four floats; false when there is none there (null: lit
    // particles keep their own colour).
    bool (*pfnSampleLighting)(const Tevra_Vector_3& xPosition, f32* pfRows) = nullptr;

    // Moves the point by velocity x frame time through the level, bouncing off what it meets with the
    // restitution; true when it touched the level (null: the point moves freely).
    bool (*pfnCastVelocityAgainstEnvironment)(Tevra_Vector_3& rxPoint, Tevra_Vector_3& rxVelocity,
                                              f32 fRestitution) = nullptr;
};
