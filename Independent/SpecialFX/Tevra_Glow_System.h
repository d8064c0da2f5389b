#pragma once
// The glow pass's settings: a soft bloom of the picture's bright parts, added over the finished view. The level's
// weather (Tevra_WeatherFX) sets its colour and intensity; the game sets each camera's value (0 while the
// player's night-vision goggles are on). The PC pass reads only the intensity; the colour and the per-camera
// values are kept and read back.

#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_4.h"

class Tevra_Glow_System
{
public:
    static constexpr f32 DEFAULT_INTENSITY = 0.605f;
    static constexpr f32 MINIMUM_INTENSITY = 0.0001f; // below it nothing is drawn
    static constexpr u32 MAX_CAMERAS = 4;

    // Each channel rounded to the nearest 1/255; alpha is ignored.
    static void SetGlowColour(f32 fRed, f32 fGreen, f32 fBlue, f32 fAlpha);
    static void SetGlowColourRGB(f32 fRed, f32 fGreen, f32 fBlue);
    // (red, green, blue, 1).
    static Tevra_Vector_4 GetGlowColour();
    static void SetGlowIntensity(f32 fIntensity);
    static f32 GetGlowIntensity();
    // A camera index of 4 or more is reported and changes nothing (reads give 0).
    static void SetCameraGlow(f32 fValue, u32 uCameraIndex);
    static f32 GetCameraGlow(u32 uCameraIndex);
    static void ResetCameraGlows();
    // Every setting back to its first value.
    static void ResetSettings();

    // The PC pass, unless the intensity is below MINIMUM_INTENSITY. True when it was asked to draw.
    static bool Render();
};
