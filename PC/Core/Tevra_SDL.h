#pragma once
// Starting and stopping SDL's subsystems. Every part of the platform layer starts SDL through here, so that SDL
// is always set up the same way: it installs no handler for SIGINT and SIGTERM (they end the program as usual
// instead of becoming a quit event that the main loop does not act on).

#include "Independent/Core/Tevra_Types.h"

class Tevra_SDL
{
public:
    // Starts the subsystems (SDL_INIT_* flags); false with SDL's error reported to the debugger output.
    static bool InitSubSystem(u32 uFlags);
    static void QuitSubSystem(u32 uFlags);
    // Whether SDL's video (windows, GL contexts) or audio subsystem runs now.
    static bool IsVideoStarted();
    static bool IsAudioStarted();

    // True when no dialog can be shown: the video driver is a headless one ("offscreen", "dummy") or there is no
    // display to show it on. SDL would otherwise look for a display of its own when no window exists.
    static bool IsHeadless();

    // Sanitizer builds only: every library loaded so far stays loaded until the program ends. The video drivers
    // load OpenGL drivers and unload them again when SDL stops; what they still hold would then be reported
    // as leaked from code no longer there, which hides nothing of ours but names nothing either. Kept loaded,
    // their memory is seen for what it is. Elsewhere this does nothing.
    static void KeepLoadedLibraries();
};
