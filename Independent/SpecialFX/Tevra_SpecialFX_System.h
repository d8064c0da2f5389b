#pragma once
// The one entry point through which the engine core and the game drive the engine's special effects: one
// start-up, one shut-down, one level reset, one update a frame, and the render hooks the game's render step calls
// at fixed places in its frame. It owns no effect data; it fixes the order in which the effect systems start,
// stop, reset, advance and draw, which later steps rely on (the fade is drawn after every other full-screen pass,
// for one). Each system takes its place in these orders as it joins the engine.
//
// It also builds the unit sphere that the render layer draws debug spheres and capsules with.

#include "Independent/Core/Tevra_Types.h"

// One vertex of the unit sphere: position, a colour the drawing code fills in, texture coordinates left at 0.
struct Tevra_UnitSphereVertex
{
    f32 m_fX;
    f32 m_fY;
    f32 m_fZ;
    u32 m_uColour;
    f32 m_fU;
    f32 m_fV;
};
static_assert(sizeof(Tevra_UnitSphereVertex) == 24, "a unit sphere vertex is 24 bytes");

class Tevra_SpecialFX_System
{
public:
    static constexpr u32 UNIT_SPHERE_VERTICES = 38;
    static constexpr u32 UNIT_SPHERE_TRIANGLES = 72;

    // The engine core's second start-up phase; before the post-effect system starts.
    static void Initialise();
    static void Shutdown();
    // Each level change.
    static void Reset();
    // Once a frame, from the game's update (after scores and awards, before the message boxes).
    static void Update();

    // The render hooks, in the order the game's render step places them.
    static void Render3DDecals();        // right after the sky
    static void RenderDecals();          // after the level geometry
    static void Render3DDecalBlends();   // after the entities
    static void RenderPostEffects();     // after the 3D decal blends and the shadows
    static void RenderParticlesLate();   // the late particles, before the local players' HUD
    // The camera-relative particles; offered for a render step that has a place for them.
    static void RenderParticlesCameraRelative();

    // Fills the unit sphere's tables; the first step of Initialise.
    static void BuildUnitSphere();
    // The tables: 38 vertices (the render layer writes their colours) and 72 triangles of 16-bit indices.
    static Tevra_UnitSphereVertex* GetUnitSphereVertices();
    static const u16* GetUnitSphereIndices();

    // The game's hooks at start-up, shut-down, level reset and update (null: nothing).
    struct ProjectHooks
    {
        void (*pfnInitialise)() = nullptr;
        void (*pfnShutdown)() = nullptr;
        void (*pfnReset)() = nullptr;
        void (*pfnUpdate)() = nullptr;
    };
    static void SetProjectHooks(const ProjectHooks& rxHooks);

    // Each step of every order is handed to the hook by name as it runs (tests record the orders with it).
    using TraceHook = void (*)(const char* pcStep);
    static void SetTraceHook(TraceHook pfnHook);
};
