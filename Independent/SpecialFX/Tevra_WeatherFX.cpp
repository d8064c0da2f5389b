#include "Independent/SpecialFX/Tevra_WeatherFX.h"

#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Rendering/Tevra_Fog.h"
#include "Independent/SpecialFX/Tevra_Chunk_WeatherSystem.h"
#include "Independent/SpecialFX/Tevra_Platform_ScreenFX.h"

#include <cmath>

namespace
{
u32 s_uFlags = 0;
Tevra_Vector_3 s_xSunPosition;
Tevra_Vector_3 s_xGlareColour;

// The unit vector, or the vector as it is when its length is 0.
Tevra_Vector_3 Unit(Tevra_Vector_3 xVector)
{
    if (xVector.MagnitudeSquared() > 0.0f)
        xVector.Normalise();
    return xVector;
}
} // namespace

void Tevra_WeatherFX::Initialise()
{
    s_uFlags = 0;
    Tevra_Fog::Shutdown();
    Tevra_Platform_WeatherFX::Initialise();
    Tevra_Chunk_WeatherSystem::RegisterChunkReader();
}

void Tevra_WeatherFX::Reset()
{
    Tevra_Fog::Shutdown();
}

void Tevra_WeatherFX::Shutdown()
{
    Tevra_Platform_WeatherFX::Shutdown();
    Tevra_Fog::Shutdown();
}

bool Tevra_WeatherFX::IsSunGlareEnabled()
{
    return (s_uFlags & FLAG_SUN_GLARE) != 0;
}

bool Tevra_WeatherFX::IsWeatherPass1Enabled()
{
    return (s_uFlags & FLAG_PASS_1) != 0;
}

bool Tevra_WeatherFX::IsWeatherPass2Enabled()
{
    return (s_uFlags & FLAG_PASS_2) != 0;
}

u32 Tevra_WeatherFX::GetFlags()
{
    return s_uFlags;
}

void Tevra_WeatherFX::SetFlags(u32 uFlags)
{
    s_uFlags = uFlags;
}

const Tevra_Vector_3& Tevra_WeatherFX::GetSunPosition()
{
    return s_xSunPosition;
}

void Tevra_WeatherFX::SetSunPosition(const Tevra_Vector_3& xPosition)
{
    s_xSunPosition = xPosition;
}

const Tevra_Vector_3& Tevra_WeatherFX::GetGlareColour()
{
    return s_xGlareColour;
}

void Tevra_WeatherFX::SetGlareColour(const Tevra_Vector_3& xColour)
{
    s_xGlareColour = xColour;
}

// The two further passes draw nothing on the PC: only the glare is drawn.
void Tevra_WeatherFX::Render()
{
    if (IsSunGlareEnabled())
        Tevra_Platform_WeatherFX::RenderSunGlare();
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_WeatherFX::GetSunScreenPosition
//   c = cos(half view angle x 1.69); the sun shows while d . f >= c, at intensity (d . f - c) / (1 - c) x
//   1.3671875, with d the direction to the sun and f the view axis.
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_WeatherFX::GetSunScreenPosition(f32& rfIntensity, f32& rfScreenX, f32& rfScreenY)
{
    const Tevra_Camera::Record& rxCamera = Tevra_Camera::GetCurrent();
    const Tevra_Vector_3 xToSun = Unit(s_xSunPosition - rxCamera.m_xPosition);
    const Tevra_Vector_3 xForward = Unit(Tevra_Camera::GetForwardVector(false));
    const f32 fCos = std::cos(rxCamera.m_fHalfVerticalAngle * SUN_CONE_SCALE);
    const f32 fDot = xToSun.DotProduct(xForward);
    if (fCos > fDot)
        return false;
    rfIntensity = fCos < 1.0f ? (fDot - fCos) / (1.0f - fCos) * SUN_INTENSITY_SCALE : SUN_INTENSITY_SCALE;
    Tevra_Vector_3 xScreen = s_xSunPosition;
    Tevra_Camera::ProjectToScreen(xScreen, false);
    rfScreenX = xScreen.x;
    rfScreenY = xScreen.y;
    return true;
}
