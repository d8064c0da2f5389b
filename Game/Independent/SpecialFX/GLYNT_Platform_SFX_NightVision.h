#pragma once
// The night-vision view on this platform: the picture blurred and sharpening over two seconds after the goggles
// go on, the characters and objects (drawn a second time into a capture target) glowing over it, and three
// overlay images, one of them a scan band that grows and scrolls.

#include "Independent/Core/Tevra_Types.h"

class GLYNT_Platform_SFX_NightVision
{
public:
    static constexpr u32 BLUR_TARGET_SIZE = 256;
    static constexpr f32 BLUR_FADE_TIME = 2.0f;
    static constexpr f32 SCAN_SPEED = -0.0625f; // texture heights per second
    static constexpr f32 SCAN_GROWTH = 2.0f;    // per second
    static constexpr f32 SCAN_MAX_HEIGHT = 2.0f;
    static constexpr u32 BLURRED_GLOW_PASSES = 4;

    // Blur fade 1, not active, scan height 0 (the scan offset goes on).
    static void Reset();
    static void Initialise();
    // The targets given back; the scan band starts again from the top.
    static void Release();
    static bool IsReady();
    // True in frames where the effect ran: the next frame's entities are captured.
    static bool IsActive();
    static f32 GetBlurFade();
    static f32 GetScanOffset();
    static f32 GetScanHeight();

    // Around the second drawing of the entities: into the capture target over black, hidden by the scene.
    static void BeginEntityCapture();
    static void EndEntityCapture();
    static void RenderEffect();
    // The scan band's step by a frame time (offset, then height), as the overlay pass does it.
    static void StepScan(f32 fFrameTime);
};
