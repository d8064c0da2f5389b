#pragma once
// The graphics (10) and game (12) option screens of the front end. Each shows working values read from the core
// data, steps them with the arrows or clicks on an item's "Left" and "Right" parts, and writes them back on
// "Apply", or on leaving after a yes to the question the page's texts 103 and 104 ask; "Defaults" resets the
// group in the core data first. An applied change is saved with the settings.
//   graphics: Resolution (the display's modes, by size), ShaderQuality (texts 99 on, 101 off; outside a game),
//             Shadows (a tick), Brightness 1..10
//   game:     HUDIntensity 0..10 and HUDColor (the colour selector, screen 23), for local player 0

#include "Independent/Core/Tevra_Types.h"

class GLYNT_FE_Screen;

class GLYNT_FE_OptionScreens
{
public:
    static constexpr s32 SCREEN_GRAPHICS = 10;
    static constexpr s32 SCREEN_GAME = 12;
    static constexpr u32 MAX_MODES = 64;

    struct DisplayMode
    {
        u32 uWidth;
        u32 uHeight;
    };

    // Makes the screen of the ID, or null for another ID.
    static GLYNT_FE_Screen* Make(s32 iID);

    // The graphics screen's modes as it copied them, and the one chosen.
    static u32 GetModeCount(const GLYNT_FE_Screen* pxGraphics);
    static DisplayMode GetMode(const GLYNT_FE_Screen* pxGraphics, u32 uIndex);
    static s32 GetChosenMode(const GLYNT_FE_Screen* pxGraphics);
    // Gives the screen a mode list (tests; the screen copies the display's own when it is made).
    static void SetModes(GLYNT_FE_Screen* pxGraphics, const DisplayMode* pxModes, u32 uCount, u32 uCurrentWidth,
                         u32 uCurrentHeight);
};
