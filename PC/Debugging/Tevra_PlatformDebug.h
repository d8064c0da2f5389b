#pragma once
// The platform side of assertions: the modal dialog, the recovery question, the clipboard and the debugger.
// The window layer installs its dialog services when it starts; until then (and on a headless run) no dialog
// can be shown and the assertion report goes to the debugger output only.

class Tevra_PlatformDebug
{
public:
    // What a dialog returned: the button pressed, or NotShown when no dialog could be shown.
    enum class eDialogResult
    {
        Break,
        IgnoreOnce,
        IgnoreAlways,
        DisableAsserts,
        NotShown,
    };

    enum class eYesNo
    {
        Yes,
        No,
        NotShown,
    };

    struct DialogServices
    {
        // The "Assert Fired!" dialog with the given text in its read-only edit box.
        eDialogResult (*pfnShowAssertDialog)(const char* pcText) = nullptr;
        // A question box with Yes and No buttons.
        eYesNo (*pfnAskYesNo)(const char* pcText, const char* pcCaption) = nullptr;
        // Puts text on the clipboard; false when the clipboard could not be opened.
        bool (*pfnSetClipboardText)(const char* pcText) = nullptr;
        // Runs before and after a modal dialog (full-screen mode switch, clearing held input).
        void (*pfnBeforeModalDialog)() = nullptr;
        void (*pfnAfterModalDialog)() = nullptr;
    };

    // Installs the services (copied); null removes them.
    static void SetDialogServices(const DialogServices* pxServices);

    static eDialogResult ShowAssertDialog(const char* pcText);
    static eYesNo AskYesNo(const char* pcText, const char* pcCaption);
    static bool SetClipboardText(const char* pcText);

    // True when a debugger is attached to the process (a tracer is present).
    static bool IsDebuggerPresent();
    // Stops in the debugger (SIGTRAP).
    static void Break();
};
