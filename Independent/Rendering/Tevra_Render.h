#pragma once
// The render core: it starts and stops the rendering side of the engine, brackets every drawn picture
// (BeginFrame ... EndFrame: the game's frame, the loading bar's redraws and every other screen each draw one
// picture between one pair), and keeps the frame's statistics and a few view flags. Its platform half
// (Tevra_Platform_Render) carries these to the device.
//
// The screen's size and offset are the virtual screen's (Tevra_VirtualScreen); the mirror flag is the camera
// table's (Tevra_Camera), which the projections and the culling read.

#include "Independent/Core/Tevra_Types.h"

class Tevra_Render
{
public:
    static constexpr u32 NUM_POLYGON_COUNTERS = 11;
    // The counter the platform mesh renderers add to.
    static constexpr u32 POLYGON_COUNTER_MESHES = 10;

    // Clears the cutscene view and makes the device (the game hears of a failure through its hook); installs
    // the frame pair around the loading bar's redraws and the reader of the render settings. Once, in the
    // engine's first start-up phase.
    static bool Initialise();
    // The per-level reset: the level's render data (the platform renderers' and the sphere map) goes, the device
    // stays.
    static void Shutdown();

    static void BeginFrame();
    static void EndFrame();
    static bool IsInFrame();

    static void SetScreenSize(s32 iWidth, s32 iHeight);
    static s32 GetScreenWidth();
    static s32 GetScreenHeight();
    static f32 GetScreenCentreX();
    static f32 GetScreenCentreY();
    static void SetScreenOffset(f32 fX, f32 fY);

    // Statistics of the frame, cleared at its start. A draw of uCount polygons of uSize adds uCount to its
    // category's counter and uCount x uSize to the frame's total; another category is reported and not counted.
    static void AddPolygons(u32 uCount, u32 uSize, u32 uCategory);
    static u32 GetPolygonCount(u32 uCategory);
    static u32 GetFramePolygonTotal();
    static void AddAnimationDrawn();
    static void AddHierarchyDrawn();
    static u32 GetAnimationsDrawn();
    static u32 GetHierarchiesDrawn();

    static void SetMirror(bool bMirror);
    static bool IsMirror();
    static void SetWidescreen(bool bWidescreen);
    static bool ShouldRenderForWidescreen();
    // Set by the cutscene system while a cutscene with cameras plays.
    static void SetCutsceneView(bool bOn);
    static bool IsCutsceneView();

    // The level's sphere map: the texture named by its render settings (REND), or the default when it names none.
    // The name lives until the level's reset.
    static constexpr const char* DEFAULT_SPHERE_MAP = "\\specialfx\\spheremap1.bmp";
    static void SetSphereMap(const char* pcName);
    static const char* GetSphereMapName();

    // The high-end environment renderer: asked for, it is used when the device has vertex and pixel shaders.
    static bool SetHighEndEnvironment(bool bOn);
    static bool IsHighEndEnvironment();

    // Set by the game while it draws an extra view for the current camera only: queued animated items are then
    // kept for that camera alone.
    static void SetSingleView(bool bOn);
    static bool IsSingleView();

    // The texture-none value that animated items are keyed with.
    static s32 GetInvalidIndex() { return -1; }
};
