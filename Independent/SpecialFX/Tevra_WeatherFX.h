#pragma once
// The level's weather (its WTHR chunk, Tevra_Chunk_WeatherSystem): a flags word that switches the weather passes
// on, the sun's world position and the colour of its glare; the chunk also hands the level's glow colour and
// intensity to the glow pass. On the PC the only pass that draws is sun glare: a soft disc at the sun's place on
// the screen, hidden by whatever stands in front of the sky, halved step by step and added over the picture.

#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

class Tevra_WeatherFX
{
public:
    static constexpr u32 FLAG_SUN_GLARE = 0x1;
    static constexpr u32 FLAG_PASS_1 = 0x2; // draws nothing on the PC
    static constexpr u32 FLAG_PASS_2 = 0x4; // draws nothing on the PC
    // The sun is seen within this many times the camera's half view angle of the view axis.
    static constexpr f32 SUN_CONE_SCALE = 1.69f;
    static constexpr f32 SUN_INTENSITY_SCALE = 1.3671875f;

    static void Initialise();
    static void Reset();
    static void Shutdown();

    static bool IsSunGlareEnabled();
    static bool IsWeatherPass1Enabled();
    static bool IsWeatherPass2Enabled();
    static u32 GetFlags();
    static void SetFlags(u32 uFlags);
    static const Tevra_Vector_3& GetSunPosition();
    static void SetSunPosition(const Tevra_Vector_3& xPosition);
    static const Tevra_Vector_3& GetGlareColour();
    static void SetGlareColour(const Tevra_Vector_3& xColour);

    // The weather passes, after the glow pass and before the fade.
    static void Render();

    // Where the sun shows for the current camera: false when it lies outside the cone of view; otherwise its
    // intensity (1.3671875 on the view axis, 0 at the cone's edge) and its place on the screen (0..1 each way).
    static bool GetSunScreenPosition(f32& rfIntensity, f32& rfScreenX, f32& rfScreenY);
};
