/*
 * Keeps one shared set of glow settings in file statics and decides whether the platform glow pass
 * runs. Setters overwrite the statics at once and getters read them back, so the latest write
 * wins. Rendering consults only the intensity, so a colour or camera value cannot stop the pass
 * here.
 */
#include "Independent/SpecialFX/Tevra_Glow_System.h"

#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/SpecialFX/Tevra_Platform_ScreenFX.h"

#include <cmath>

namespace
{
f32 s_afColour[3] = {0.5f, 0.5f, 0.5f};
f32 s_fIntensity = Tevra_Glow_System::DEFAULT_INTENSITY;
// The list spells out four ones; if MAX_CAMERAS grew, the extra entries would start at 0 until
// ResetCameraGlows ran.
f32 s_afCameraGlow[Tevra_Glow_System::MAX_CAMERAS] = {1.0f, 1.0f, 1.0f, 1.0f};
} // namespace

void Tevra_Glow_System::SetGlowColour(f32 fRed, f32 fGreen, f32 fBlue, f32)
{
    const f32 afIn[3] = {fRed, fGreen, fBlue};
    // An input of 0.5 becomes 127.5, rounds to 128 in the default rounding mode and is stored as
    // about 0.502, while SetGlowColourRGB keeps 0.5 exactly.
    for (u32 u = 0; u < 3; ++u)
        s_afColour[u] = std::nearbyint(afIn[u] * 255.0f) / 255.0f;
}

void Tevra_Glow_System::SetGlowColourRGB(f32 fRed, f32 fGreen, f32 fBlue)
{
    s_afColour[0] = fRed;
    s_afColour[1] = fGreen;
    s_afColour[2] = fBlue;
}

Tevra_Vector_4 Tevra_Glow_System::GetGlowColour()
{
    return Tevra_Vector_4(s_afColour[0], s_afColour[1], s_afColour[2], 1.0f);
}

void Tevra_Glow_System::SetGlowIntensity(f32 fIntensity)
{
    s_fIntensity = fIntensity;
}

f32 Tevra_Glow_System::GetGlowIntensity()
{
    return s_fIntensity;
}

void Tevra_Glow_System::SetCameraGlow(f32 fValue, u32 uCameraIndex)
{
    if (TEVRA_VERIFY(uCameraIndex < MAX_CAMERAS, "invalid camera index"))
        s_afCameraGlow[uCameraIndex] = fValue;
}

f32 Tevra_Glow_System::GetCameraGlow(u32 uCameraIndex)
{
    if (!TEVRA_VERIFY(uCameraIndex < MAX_CAMERAS, "invalid camera index"))
        return 0.0f;
    return s_afCameraGlow[uCameraIndex];
}

void Tevra_Glow_System::ResetCameraGlows()
{
    for (f32& rfGlow : s_afCameraGlow)
        rfGlow = 1.0f;
}

void Tevra_Glow_System::ResetSettings()
{
    s_afColour[0] = s_afColour[1] = s_afColour[2] = 0.5f;
    s_fIntensity = DEFAULT_INTENSITY;
    ResetCameraGlows();
}

bool Tevra_Glow_System::Render()
{
    // Intensity is stored unclamped, so zero and negative values end here; exactly
    // MINIMUM_INTENSITY still draws.
    if (s_fIntensity < MINIMUM_INTENSITY)
        return false;
    Tevra_Platform_Glow_System::Render();
    return true;
}
