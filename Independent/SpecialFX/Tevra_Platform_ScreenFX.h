#pragma once
// What the full-screen passes ask of the platform: the sun glare and the glow pass. Declarations only: the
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
