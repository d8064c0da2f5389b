#pragma once
// Holds back a flood of diagnostic lines: at most a set number of lines a second reach the debugger output, and
// the lines left out of a second are counted out in one line when the next second starts (or when the owner ends
// the window). Every report is counted and its text kept, shown or not, so that callers and tests can tell that
// it was made. The owner gives the clock, so that each user keeps the clock its own timers run on.

#include "Independent/Core/Tevra_Types.h"

#include <cstdarg>

class Tevra_ReportLimiter
{
public:
    static constexpr u32 MAX_REPORT_CHARS = 511; // one report's text, without the terminator
    static constexpr u64 WINDOW_MSECS = 1000;

    // pcPrefix starts every line ("network"); pcSubject names what the left-out lines were about ("remote input").
    // Both must outlive the limiter (string literals).
    Tevra_ReportLimiter(const char* pcPrefix, const char* pcSubject, u32 uLinesPerSecond);

    // Formats a report and shows it unless the current second has had its lines; uNowMs is the owner's clock.
    void VReport(u64 uNowMs, const char* pcFormat, va_list xArgs);
    // Counts out the lines left out of the current second; the next report starts a second of its own.
    void EndWindow();

    // Every report so far, the held-back ones included, and the text of the last one.
    u32 GetReportCount() const { return m_uReports; }
    const char* GetLastReport() const { return m_acLastReport; }

private:
    const char* m_pcPrefix;
    const char* m_pcSubject;
    u32 m_uLinesPerSecond;
    u32 m_uReports = 0;
    char m_acLastReport[MAX_REPORT_CHARS + 1] = {};
    // The second now running: its start (owner's clock, ms), the lines shown in it and those held back.
    u64 m_uWindowStart = 0;
    u32 m_uLinesInWindow = 0;
    u32 m_uLinesHeldBack = 0;
    bool m_bWindowOpen = false;
};
