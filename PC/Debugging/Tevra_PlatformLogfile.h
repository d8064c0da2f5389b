#pragma once
// Diagnostic text: the debugger output (stderr here), always on, and log files under "Logfiles" beside the
// executable, a development facility that no module writes in a normal run.

#include <cstdarg>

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

    static void SetOutputHook(OutputHook pfnHook, void* pUser);

    // The local time and date as the reports print them ("13:05:09", "Monday, December 14, 2026").
    static void FormatLocalTime(char* pcBuffer, unsigned uSize);
    static void FormatLocalDate(char* pcBuffer, unsigned uSize);
};
