#pragma once
// What the debugging system asks of the platform: the debugger output and log files, and the platform side of
// assertions. Declarations only: the platform layer (PC/Debugging) implements them.

#include <cstdarg>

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

// Diagnostic text: the debugger output (stderr here), always on, and log files under "Logfiles" beside the
// executable, a development facility that no module writes in a normal run.
class Tevra_PlatformLogfile
{
public:
    static constexpr unsigned MAX_LINE_CHARS = 1023; // one formatted entry, without the terminator

    // Receives every debugger-output text (already formatted and cut); tests capture diagnostics with it.
    using OutputHook = void (*)(const char* pcText, void* pUser);

    // Formats at most 1023 characters and writes them to the debugger output.
    static void DebugPrintf(const char* pcFormat, ...) __attribute__((format(printf, 1, 2)));
    static void DebugVPrintf(const char* pcFormat, va_list xArgs);
    // Writes a text unformatted (and uncut) to the debugger output.
    static void DebugOutput(const char* pcText);

    // Creates or empties the file and writes its header line; false when it cannot be created.
    static bool Create(const char* pcPath);
    // Appends one entry with the date and time; the first entry of a run to a path empties the file first.
    static void LogWithTime(const char* pcPath, const char* pcFormat, ...) __attribute__((format(printf, 2, 3)));
    // Appends formatted text without header or time.
    static void Log(const char* pcPath, const char* pcFormat, ...) __attribute__((format(printf, 2, 3)));
    // Appends a text unformatted.
    static void AppendText(const char* pcPath, const char* pcText);

    // Forgets which files this run has written (they are emptied again on their next timed entry).
    static void Reset();

    // Sends the debugger output to the hook instead of stderr: the seam by which tests capture it and fuzz targets
    // discard it. The program sets it only as a dedicated host, whose lines go to standard output.
    static void SetOutputHook(OutputHook pfnHook, void* pUser);

    // The local time and date as the reports print them ("13:05:09", "Monday, December 14, 2026").
    static void FormatLocalTime(char* pcBuffer, unsigned uSize);
    static void FormatLocalDate(char* pcBuffer, unsigned uSize);
};
