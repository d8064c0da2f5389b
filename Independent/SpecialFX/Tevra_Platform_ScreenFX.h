#pragma once
// What the full-screen passes ask of the platform: the sun glare, the glow pass and the post-effect passes. Declarations only: the
// platform layer (PC/SpecialFX) implements them.

#include "Independent/Core/Tevra_Types.h"

class Tevra_Platform_WeatherFX
{
public:
    static constexpr u32 MAX_GLARE_LEVELS = 6;

    // The sun target, the halving chain and the disc; made again after a change of the back buffer.
    static void Initialise();
    static void Shutdown();
    static void RenderSunGlare();
    // The chain's length for a back buffer: max(floor(log2 W), floor(log2 H)).
    static u32 GetChainLength(u32 uWidth, u32 uHeight);
    // The levels made now (0 without a device).
    static u32 GetNumLevels();
    // Level i of a chain is (2^floor(log2 W) >> i) x (2^floor(log2 H) >> i), each side at least 1.
    static void GetLevelSize(u32 uWidth, u32 uHeight, u32 uLevel, u32& ruLevelWidth, u32& ruLevelHeight);
};

class Tevra_Platform_Glow_System
{
public:
    static constexpr u32 TARGET_SIZE = 128;

    static void Initialise();
    static void Release();
    static void Restore();
    static void Shutdown();
    static bool IsReady();
    static void Render();
};

// The post-effect components' passes: each redraws the whole picture from a copy of it through a pixel row of the
// shader table, with the given pixel constants (the copy is made when none is current and marked stale after, so
// the next pass sees this one's result).
class Tevra_Platform_FSFX
{
public:
    static constexpr u32 PLATFORM_INDEX = 0;
    static constexpr u32 SCREEN_QUAD_VERTEX_SHADER = 44;
    static constexpr u32 CURVE_VERTEX_SHADER = 43;
    static constexpr s32 CUBIC_PIXEL_SHADER = 22;
    static constexpr s32 SCALE_BIAS_PIXEL_SHADER = 23;
    static constexpr s32 DESATURATE_PIXEL_SHADER = 24;

    static u32 GetPlatformIndex() { return PLATFORM_INDEX; }
    static void DrawFullScreenPass(u32 uVertexShader, s32 iPixelShader, u32 uNumConstants, const f32* pfConstants);
};
