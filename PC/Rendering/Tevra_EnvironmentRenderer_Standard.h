#pragma once
// The standard environment renderer: draws the level's static geometry (the standard store of
// Tevra_EnvironmentGeometry) without per-level classification, in a fixed series of passes over every strip the
// current camera can see (its module seen and its box inside the view), in file order: the pre-lit colour,
// dynamic lights added (each to the strips within its reach and its screen rectangle), the base textures
// multiplied in, detail maps and rain splashes, self-illumination, reflections, flowing water, additive alpha, and
// last the fog. Each pass draws a strip only when its material belongs to it (PassTakes); strips whose material is kept
// out of the environment are never drawn.
//
// Tevra_EnvironmentRenderer (its own file) is the single entry that picks this renderer or the high-end one.

#include "Independent/Core/Tevra_Types.h"

struct Tevra_D3DMatrix;

// The water animation the environment renderers share the shape of: a texture offset that flows (u 0.1525 per
// second), two wave phases (1.2 and 3.0 radians per second) and a second texture scroll (u 0.3 per second).
struct Tevra_EnvironmentWaterAnimation
{
    f32 m_fOffsetU = 0.0f;
    f32 m_fOffsetV = 0.0f;
    f32 m_fPhase1 = 0.0f;
    f32 m_fPhase2 = 0.0f;
    f32 m_fScrollU = 0.0f;
    f32 m_fScrollV = 0.0f;

    // Offsets are kept in 0..1, phases in 0..2 pi.
    void Advance(f32 fFrameTime);
};

class Tevra_EnvironmentRenderer_Standard
{
public:
    enum ePass : u32
    {
        PASS_AMBIENT,
        PASS_DYNAMIC_LIGHTS,
        PASS_BASIC_TEXTURES,
        PASS_DETAIL,
        PASS_SELF_ILLUMINATING,
        PASS_REFLECTIVE,
        PASS_FLOWING_WATER,
        PASS_ADDITIVE,
        PASS_FOG,
        NUM_PASSES,
    };

    static constexpr const char* ATTENUATION_TEXTURE = "\\graphicnovel\\expattenuation.dds";
    static constexpr const char* DETAIL_TEXTURE = "\\graphicnovel\\detail.dds";
    static constexpr const char* SPLASH_TEXTURE = "\\specialfx\\splash.bmp";
    static constexpr f32 DETAIL_SCALE = 32.0f;

    // Whether a pass draws strips of the material (-1: none), before the camera's visibility is asked.
    static bool PassTakes(ePass ePassNumber, s32 iMaterial);

    // How the ambient pass draws a material: its texture on stage 0 (-1 none), texture-stage preset, blend preset
    // and alpha test.
    struct AmbientState
    {
        s32 m_iTexture;
        s32 m_iStagePreset;
        s32 m_iBlend;
        bool m_bAlphaTest;
        s32 m_iAlphaReference;
    };
    static AmbientState GetAmbientState(s32 iMaterial);

    // Draws the environment for every active camera; nothing when no geometry is loaded.
    static void Render();
    // Draws every strip of a module's mesh with the states already set (the shadow buffers).
    static void DrawModuleMesh(u32 uModule);
    // The shadow projection's shader and constants for either environment renderer's DrawModuleMesh: the current
    // camera's clip transform, the shadow matrix (world to a shadow buffer's texture), the height of the caster's
    // top below which the shadow fades by fFalloff per unit, and the darkness of a full shadow.
    static constexpr u32 SHADOW_VERTEX_SHADER = 30;
    static void SetShadowConstants(const Tevra_D3DMatrix& rxShadowMatrix, f32 fHeight, f32 fFalloff, f32 fDarkness);
    // The level's geometry goes, and the water animation starts again.
    static void FreeLevelData();

    // The strips each pass drew in the last Render (every camera together).
    static u32 GetStripsDrawn(ePass ePassNumber);
    static const Tevra_EnvironmentWaterAnimation& GetWaterAnimation();
};
