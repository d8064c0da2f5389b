#pragma once
// What the hierarchy system asks of the renderer and of the level's render data while it places animated
// objects: the renderer's own start, shut-down and reset hooks for hierarchies, the sorted-render queue (which
// collects instances while it is open and draws them later through Tevra_Hierarchy_System::RenderAnimation),
// whether an instance lies in a level module that is visible to the current camera, the instance's lighting
// update before it is drawn, the character and object-hierarchy renderers that the game's drawing hooks call, and
// the device's viewport of the current camera. They are installed as the renderer starts (the queue's by the
// renderer, the rest by the start-up, Tevra_EngineLinks); a hook left null gives the answer written beside it.

#include "Independent/Core/Tevra_Types.h"

class Tevra_Animation;
class Tevra_Matrix;
class Tevra_Vector_3;

class Tevra_Hierarchy_Render
{
public:
    struct Hooks
    {
        // Default: nothing.
        void (*pfnInitialiseHooks)() = nullptr;
        void (*pfnShutdownHooks)() = nullptr;
        void (*pfnResetHooks)() = nullptr;
        // True while the sorted-render queue collects. Default: false.
        bool (*pfnIsSortedRenderCollecting)() = nullptr;
        // Queues an instance with its placement. Default: nothing.
        void (*pfnAddSortedAnimation)(Tevra_Animation& rxAnimation, const Tevra_Vector_3& rxPosition,
                                      const Tevra_Matrix& rxOrientation, u32 uCameraMask, u32 uRenderFlags,
                                      const Tevra_Vector_3& rxCentre, f32 fRadius) = nullptr;
        // True when the instance, placed so, lies in a level module the current camera sees. Default: true.
        bool (*pfnIsInVisibleModule)(Tevra_Animation& rxAnimation, const Tevra_Vector_3& rxPosition,
                                     const Tevra_Matrix& rxOrientation) = nullptr;
        // Updates the instance's lighting for the render flags. Default: nothing.
        void (*pfnUpdateLighting)(Tevra_Animation& rxAnimation, u32 uRenderFlags) = nullptr;
        // Draw the hierarchy system's current instance for the cameras of the mask: a character skin (with the
        // instance's fade value) or any other. Default: nothing drawn.
        void (*pfnDrawCharacter)(Tevra_Animation& rxAnimation, u32 uCameraMask, u32 uRenderFlags,
                                 const Tevra_Vector_3& rxCentre, f32 fRadius, f32 fFadeValue) = nullptr;
        void (*pfnDrawObjectHierarchy)(Tevra_Animation& rxAnimation, u32 uCameraMask, u32 uRenderFlags,
                                       const Tevra_Vector_3& rxCentre, f32 fRadius) = nullptr;
        // Makes the current camera's viewport the one drawn into. Default: nothing.
        void (*pfnSetCameraViewport)() = nullptr;
    };

    // The hooks are copied.
    static void SetHooks(const Hooks& xHooks);
    static const Hooks& GetHooks();

    static void InitialiseHooks();
    static void ShutdownHooks();
    static void ResetHooks();
    static bool IsSortedRenderCollecting();
    static void AddSortedAnimation(Tevra_Animation& rxAnimation, const Tevra_Vector_3& rxPosition,
                                   const Tevra_Matrix& rxOrientation, u32 uCameraMask, u32 uRenderFlags,
                                   const Tevra_Vector_3& rxCentre, f32 fRadius);
    static bool IsInVisibleModule(Tevra_Animation& rxAnimation, const Tevra_Vector_3& rxPosition,
                                  const Tevra_Matrix& rxOrientation);
    static void UpdateLighting(Tevra_Animation& rxAnimation, u32 uRenderFlags);
    static void DrawCharacter(Tevra_Animation& rxAnimation, u32 uCameraMask, u32 uRenderFlags,
                              const Tevra_Vector_3& rxCentre, f32 fRadius, f32 fFadeValue);
    static void DrawObjectHierarchy(Tevra_Animation& rxAnimation, u32 uCameraMask, u32 uRenderFlags,
                                    const Tevra_Vector_3& rxCentre, f32 fRadius);
    static void SetCameraViewport();
};
