#pragma once
// The full-screen fade: one at a time, to a colour (FADE_OUT, held once complete) or back from it (FADE_IN, gone
// once complete), advanced by the game's frame time and drawn as a screen-sized quad after every other full-screen
// pass. The same system holds the glow-in-effects flag (the game switches glow on as each game starts) and, at
// its start-up, level reset and shut-down, resets the cameras' glow values and makes or releases the PC glow
// pass's resources.

#include "Independent/Core/Tevra_Types.h"

class Tevra_FullScreenSFX_System
{
public:
    enum eFadeType : u32
    {
        FADE_NONE = 0,
        FADE_OUT = 1,
        FADE_IN = 2,
    };

    static void Initialise();
    static void Reset();
    static void Shutdown();

    static void RequestFade(eFadeType eRequestedType, f32 fDuration, u32 uColour);
    static void CancelFade();
    static bool IsFadeFinished();
    static eFadeType GetFadeType();
    // The colour the fade quad is drawn in (its alpha rewritten each update).
    static u32 GetFadeColour();

    static void Update();
    // The fade quad, when a fade is on.
    static void Render();

    static void SetGlowEnabled(bool bEnabled);
    static bool IsGlowEnabled();
    // The glow pass while the flag is on.
    static void RenderGlow();
};
