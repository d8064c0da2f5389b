#pragma once
// The dialogs of the platform layer over SDL: the "Assert Fired!" dialog, the assertion-recovery question, the
// error box of program start-up, and the clipboard. The window installs them as the assertion's dialog services
// when it is created. Where no dialog can be shown (a headless video driver, no display) each box returns "not
// shown" at once, and the text has already gone to the debugger output.

class Tevra_PlatformDialogs
{
public:
    static void Install();
    static void Remove();

    // A box with one OK button; false when it could not be shown.
    static bool ShowErrorBox(const char* pcText, const char* pcCaption);
};
