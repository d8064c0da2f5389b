#pragma once
// The profile's graphics settings reach the window and the renderer: the picture's size becomes a video mode, the
// shadows switch every kind of shadow, and the brightness becomes the window's gamma ramp.

class GLYNT_DisplaySettings
{
public:
    // Gives the core data its renderer hooks. With bFollowDisplayMode false the picture keeps the size the program
    // was started with (a size asked for on its command line or in its environment).
    static void Install(bool bFollowDisplayMode);
    static void Remove();
};
