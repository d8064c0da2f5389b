#pragma once
// The high-end environment renderer: draws the level's static geometry (the high-end store of
// Tevra_EnvironmentGeometry, 32-byte vertices) with vertex and pixel shaders in up to eight passes per camera: an
// optional depth-only pass, the ambient pass, one additive pass per dynamic photon, sphere-map reflections,
// flowing water, additive alpha, and the alpha-blended versions of the ambient and dynamic passes.
//
// Strips are classified once per level into shaded strips (pass, shader combination type 1..32, alpha) and each
// pass's array is sorted by type, so that consecutive strips mostly share their shaders; each frame only the
// strips of modules the camera is in whose boxes lie in the view are drawn, and a photon's light only on those
// within its reach and its screen rectangle. Types 3..32 come in threes that differ by fog only: fog off,
// linear fog, the fog curve.

#include "Independent/Core/Tevra_Types.h"

class Tevra_EnvironmentRenderer_HighEnd
{
public:
    static constexpr u32 NUM_PASSES = 8;
    static constexpr u32 PASS_NONE = NUM_PASSES;
    enum ePass : u32
    {
        PASS_DEPTH,
        PASS_AMBIENT,
        PASS_DYNAMIC,
        PASS_REFLECTIVE,
        PASS_FLOWING_WATER,
        PASS_ADDITIVE_ALPHA,
        PASS_AMBIENT_ALPHA,
        PASS_DYNAMIC_ALPHA,
    };

    struct ShadedStrip
    {
        u32 m_uStrip;
        u32 m_uShaderType;
        bool m_bAlpha;
    };

    // The device test: true when it has vertex and pixel shaders; per-pixel specular needs version 2.0 pixel
    // shaders and is switched off without them.
    static bool IsSupported();
    static void Initialise();
    static void Reset();
    static void FreeLevelData();

    static void BuildShadedStrips();
    static void FreeShadedStrips();
    static bool AreShadedStripsBuilt();
    static u32 GetShadedStripCount(u32 uPass);
    static const ShadedStrip& GetShadedStrip(u32 uPass, u32 uIndex);

    static void SetZPass(bool bOn);
    static bool GetZPass();
    // Rebuilds the shaded strips when they exist.
    static void SetPerPixelSpecular(bool bOn);
    static bool GetPerPixelSpecular();

    // Draws the environment for every active camera; false when no geometry is loaded.
    static bool Render();
    // Every strip of a module's mesh with the current shaders and states (the shadow buffers).
    static void DrawModuleMesh(u32 uModule);

    // The strips each pass drew in the last Render (every camera and photon together).
    static u32 GetStripsDrawn(u32 uPass);
};
