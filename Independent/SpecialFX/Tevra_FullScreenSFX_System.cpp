/*
 * Runs one full-screen colour fade at a time and switches the glow pass on or off. RequestFade
 * stores the type, length and colour, Update counts the time down and rewrites the colour's alpha,
 * and Render draws that colour over the whole virtual screen. Update should run between a request
 * and the next Render, because until then the colour carries its full requested alpha. A finished
 * fade-in ends by itself, while a finished fade-out keeps covering the screen until it is
 * cancelled, reset or faded back in.
 */
#include "Independent/SpecialFX/Tevra_FullScreenSFX_System.h"

#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Core/Tevra_VirtualScreen.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Rendering/Tevra_Quad2D.h"
#include "Independent/SpecialFX/Tevra_Glow_System.h"
#include "Independent/SpecialFX/Tevra_Platform_ScreenFX.h"

#include <cmath>

namespace
{
Tevra_FullScreenSFX_System::eFadeType s_eFadeType = Tevra_FullScreenSFX_System::FADE_NONE;
f32 g_fFadeDuration = 0.0f;
f32 g_fRemainingFadeTime = 0.0f;
// Kept apart from s_uCurrentColour, whose alpha Update overwrites, so each frame scales the
// original value and rounding does not build up.
f32 s_fRequestedAlpha = 0.0f;
u32 s_uCurrentColour = 0;
// Independent of the fade: Initialise, Reset and Shutdown leave it as it is.
bool s_bGlowEnabled = false;

void DrawFade(u32 uColour)
{
    Tevra_Quad2D xQuad = {};
    xQuad.SetRectangle(0.0f, 0.0f, static_cast<f32>(Tevra_VirtualScreen::GetWidth()),
                       static_cast<f32>(Tevra_VirtualScreen::GetHeight()));
    xQuad.SetTextureRectangle(0.0f, 0.0f, 1.0f, 1.0f);
    xQuad.SetColours(uColour, uColour, uColour, uColour);
    xQuad.m_iTexture = Tevra_Quad2D::TEXTURE_NONE;
    xQuad.m_iBlend = 1;
    xQuad.Render(true);
}
} // namespace

void Tevra_FullScreenSFX_System::Initialise()
{
    s_eFadeType = FADE_NONE;
    Tevra_Glow_System::ResetCameraGlows();
    Tevra_Platform_Glow_System::Initialise();
}

void Tevra_FullScreenSFX_System::Reset()
{
    // Clearing the type is enough to drop a fade, since RequestFade sets the other fade values
    // anew.
    s_eFadeType = FADE_NONE;
    Tevra_Glow_System::ResetCameraGlows();
}

void Tevra_FullScreenSFX_System::Shutdown()
{
    s_eFadeType = FADE_NONE;
    Tevra_Glow_System::ResetCameraGlows();
    Tevra_Platform_Glow_System::Shutdown();
}

void Tevra_FullScreenSFX_System::RequestFade(eFadeType eRequestedType, f32 fDuration, u32 uColour)
{
    TEVRA_ASSERT(FADE_NONE != eRequestedType, "Invalid fade type requested.");
    TEVRA_ASSERT(uColour >> 24, "Alpha is 0 in specified colour.");
    // Fading back in from a completed fade-out of the same colour is the accepted way back.
    const bool bFadeBack = s_eFadeType == FADE_OUT && eRequestedType == FADE_IN && uColour == s_uCurrentColour;
    TEVRA_ASSERT(s_eFadeType == FADE_NONE || bFadeBack,
                 "Fade already active. Call CancelFade() before requesting a new one.");
    s_eFadeType = eRequestedType;
    g_fFadeDuration = g_fRemainingFadeTime = fDuration;
    s_fRequestedAlpha = static_cast<f32>(uColour >> 24);
    s_uCurrentColour = uColour;
}

void Tevra_FullScreenSFX_System::CancelFade()
{
    // Takes the cover away at once; GetFadeColour still returns the last colour.
    s_eFadeType = FADE_NONE;
}

bool Tevra_FullScreenSFX_System::IsFadeFinished()
{
    switch (s_eFadeType)
    {
    case FADE_NONE:
        return true;
    case FADE_OUT:
        // The exact comparison works because Update clamps the remaining time to 0. A fade-out
        // requested with length 0 counts as finished immediately.
        return g_fRemainingFadeTime == 0.0f;
    case FADE_IN:
        // A fade-in still set is still running, as Update changes it to FADE_NONE when its time is
        // up.
        return false;
    }
    TEVRA_FAIL("Invalid fade type.");
    return true;
}

Tevra_FullScreenSFX_System::eFadeType Tevra_FullScreenSFX_System::GetFadeType()
{
    return s_eFadeType;
}

u32 Tevra_FullScreenSFX_System::GetFadeColour()
{
    return s_uCurrentColour;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_FullScreenSFX_System::Update
//   The alpha is the requested one x the share of the fade done (out) or still to do (in), rounded to even.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_FullScreenSFX_System::Update()
{
    if (s_eFadeType == FADE_NONE)
        return;
    g_fRemainingFadeTime -= Tevra_Timers::GetGameFrameTime();
    if (g_fRemainingFadeTime <= 0.0f)
    {
        if (s_eFadeType == FADE_IN)
        {
            s_eFadeType = FADE_NONE;
            return;
        }
        g_fRemainingFadeTime = 0.0f;
    }
    f32 fShare = 1.0f;
    // A zero-length fade-out takes its full share here, which avoids dividing 0 by 0.
    if (g_fFadeDuration == 0.0f)
    {
        TEVRA_ASSERT(g_fRemainingFadeTime == 0.0f, "Would expect g_fRemainingFadeTime to be 0 if g_fFadeDuration is 0");
        fShare = s_eFadeType == FADE_IN ? 0.0f : 1.0f;
    }
    else
    {
        // With 0.5 s left of 2 s the remaining share is 0.25, so a requested alpha of 200 gives 50
        // fading in and 150 fading out.
        const f32 fRemaining = g_fRemainingFadeTime / g_fFadeDuration;
        fShare = s_eFadeType == FADE_IN ? fRemaining : 1.0f - fRemaining;
    }
    const u32 uAlpha = static_cast<u32>(std::nearbyint(s_fRequestedAlpha * fShare)) & 0xFFu;
    // Only the top byte changes: 0xC8102030 at alpha 150 becomes 0x96102030.
    s_uCurrentColour = (s_uCurrentColour & 0x00FFFFFFu) | uAlpha << 24;
}

void Tevra_FullScreenSFX_System::Render()
{
    if (s_eFadeType != FADE_NONE)
        DrawFade(s_uCurrentColour);
}

void Tevra_FullScreenSFX_System::SetGlowEnabled(bool bEnabled)
{
    s_bGlowEnabled = bEnabled;
}

bool Tevra_FullScreenSFX_System::IsGlowEnabled()
{
    return s_bGlowEnabled;
}

void Tevra_FullScreenSFX_System::RenderGlow()
{
    if (s_bGlowEnabled)
        Tevra_Glow_System::Render();
}
