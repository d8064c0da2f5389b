#pragma once
// GLYNT_Menus: the menus' full-screen drawing that the game uses outside the menus. A screen fade is one plain
// quad over the whole screen in a colour whose alpha is scaled by the fade; drawn into the current viewport, it
// covers exactly the view of the camera whose viewport that is.

#include "Independent/Core/Tevra_Types.h"

namespace GLYNT_Menus
{
// The colour (ARGB) at its alpha times the fraction (rounded, at most 255) over the screen; nothing for a fraction
// of 0 or below, or one that is not a number. Quads waiting to be drawn go first, and this one is drawn at once.
void DrawScreenFade(f32 fFraction, u32 uColour);
// The alpha DrawScreenFade gives the colour at the fraction.
u32 GetScreenFadeAlpha(f32 fFraction, u32 uColour);

// The loading screen of a level: a dark screen, the loading text (game text 1, game font 1) and the progress bar
// (0.1, 0.95 of the screen, 0.8 x 0.02, red), drawn for three frames and then redrawn by the chunk loader each
// time the bar moves by a pixel. Nothing happens without a render device.
void BeginLoadingScreen();
void EndLoadingScreen();
bool IsLoadingScreenUp();
// The progress the bar shows (0..1).
f32 GetLoadingProgress();
} // namespace GLYNT_Menus
