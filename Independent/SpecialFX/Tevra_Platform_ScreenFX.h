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

    // Pixels of a W x H back buffer: columns [uX0, uX1), rows [uY0, uY1) from the top.
    struct Rectangle
    {
        u32 uX0, uY0, uX1, uY1;
    };
    // The pixels that level i of the chain can change when it is added over the picture read at the scale and
    // offset, for the disc at (x, y) on the screen (0..1 across and down) with radius r (clip units across, r x
    // W / H down): the disc's reach through each halving and the filter's, with a margin for rounding. False
    // when it changes none (the disc lies off the screen).
    static bool GetAddedRectangle(f32 fScreenX, f32 fScreenY, f32 fRadius, u32 uWidth, u32 uHeight, u32 uLevel,
                                  f32 fScale, f32 fOffset, Rectangle& rxOut);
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
    // The copy of the picture is no longer current: the next pass copies it again.
    static void MarkCaptureStale();

    // The two blurs go through the blur buffer in two passes (across into it, down out of it); without the
    // buffer they draw nothing. Gaussian: tap weights (a, 0.5 - a, 0.5 - a, a) with a = strength x 0.2, the
    // taps -0.75, -0.25, 0.25, 0.75 spreads apart. Radial: the picture scaled about a centre (in clip-space
    // units, 0 the middle) by four tap scales and weighted by the strength; see the source.
    static bool DrawGaussianBlur(f32 fStrength, f32 fSpread);
    static bool DrawRadialBlur(f32 fStrength, f32 fLength, f32 fCentreX, f32 fCentreY);
    // The radial blur's tap weights (w0 .. w3, summing to 1) and scales for a blur buffer bh pixels high.
    static void GetRadialWeights(f32 fStrength, f32 (&afWeights)[4]);
    static void GetRadialScales(f32 fLength, f32 fBufferHeight, f32 (&afScales)[4]);
};

// The depth-of-field pass and the half-size blur buffer (A8R8G8B8, half the back buffer's width and height,
// following it through a change of video mode) that it shares with the post-effect blurs.
class Tevra_Platform_DepthOfField
{
public:
    static bool CreateBlurBuffer();
    static void ReleaseBlurBuffer();
    static bool HasBlurBuffer();
    // The Gaussian blur of the picture drawn over what lies at or behind the far plane and in front of the near
    // plane (camera-space distances; 0 leaves that side sharp).
    static void Render(f32 fNearPlane, f32 fFarPlane, f32 fStrength, f32 fSpread);
    // The depth a camera-space distance has after the current camera's projection (0 near .. 1 far).
    static f32 GetProjectedDepth(f32 fDistance);
};
