#pragma once
// Tevra_Project_Hierarchy: what the hierarchy system asks of the game. The game installs its answers once at
// start-up (SetHooks); a hook left null gives the answer written beside it, so the engine runs with none
// installed (a tool, a test, a server without drawing).

#include "Independent/Core/Tevra_Types.h"

class Tevra_Animation;
class Tevra_Hierarchy_Skin;
class Tevra_Vector_3;

class Tevra_Project_Hierarchy
{
public:
    struct Hooks
    {
        // A new empty skin of the game's own class (levels of detail are made through it). Default: the engine's.
        Tevra_Hierarchy_Skin* (*pfnCreateSkin)() = nullptr;
        // Called by the animation system's start-up, shut-down and level reset. Default: nothing.
        void (*pfnInitialiseHooks)() = nullptr;
        void (*pfnShutdownHooks)() = nullptr;
        void (*pfnResetHooks)() = nullptr;
        // Draws the current instance of the hierarchy system for the cameras of the mask: a character skin, or
        // any other. Default: nothing drawn.
        void (*pfnRenderCharacter)(Tevra_Animation& rxAnimation, u32 uCameraMask, u32 uRenderFlags,
                                   const Tevra_Vector_3& rxCentre, f32 fRadius) = nullptr;
        void (*pfnRenderObjectHierarchy)(Tevra_Animation& rxAnimation, u32 uCameraMask, u32 uRenderFlags,
                                         const Tevra_Vector_3& rxCentre, f32 fRadius) = nullptr;
    };

    // The hooks are copied.
    static void SetHooks(const Hooks& xHooks);
    static const Hooks& GetHooks();

    static Tevra_Hierarchy_Skin* CreateSkin();
    static void InitialiseHooks();
    static void ShutdownHooks();
    static void ResetHooks();
    static void RenderCharacter(Tevra_Animation& rxAnimation, u32 uCameraMask, u32 uRenderFlags,
                                const Tevra_Vector_3& rxCentre, f32 fRadius);
    static void RenderObjectHierarchy(Tevra_Animation& rxAnimation, u32 uCameraMask, u32 uRenderFlags,
                                      const Tevra_Vector_3& rxCentre, f32 fRadius);
};
