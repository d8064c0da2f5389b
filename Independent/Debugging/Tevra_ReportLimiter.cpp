/*
 * Formats each report into a kept buffer, then prints it only while the current window has lines
 * left; a report that comes once the window has run out closes the old one before opening its own.
 */
#include "Independent/Debugging/Tevra_ReportLimiter.h"

#include "Independent/Core/Tevra_String.h"
#include "Independent/Debugging/Tevra_PlatformDebug.h"

Tevra_ReportLimiter::Tevra_ReportLimiter(const char* pcPrefix, const char* pcSubject, u32 uLinesPerSecond)
    : m_pcPrefix(pcPrefix), m_pcSubject(pcSubject), m_uLinesPerSecond(uLinesPerSecond)
{
}

void Tevra_ReportLimiter::VReport(u64 uNowMs, const char* pcFormat, va_list xArgs)
{
    ++m_uReports;
    Tevra_String::VPrintf(m_acLastReport, pcFormat, xArgs, sizeof(m_acLastReport), true);
    // The subtraction is unsigned, so a clock that steps backwards looks like a huge gap and opens
    // a new window instead of holding the old one.
    if (!m_bWindowOpen || uNowMs - m_uWindowStart >= WINDOW_MSECS)
    {
        EndWindow();
        m_uWindowStart = uNowMs;
        m_bWindowOpen = true;
    }
    if (m_uLinesInWindow >= m_uLinesPerSecond)
    {
        ++m_uLinesHeldBack;
        return;
    }
    ++m_uLinesInWindow;
    Tevra_PlatformLogfile::DebugPrintf("%s: %s\n", m_pcPrefix, m_acLastReport);
}

void Tevra_ReportLimiter::EndWindow()
{
    if (m_uLinesHeldBack)
        Tevra_PlatformLogfile::DebugPrintf("%s: %u more lines about %s suppressed\n", m_pcPrefix, m_uLinesHeldBack,
                                           m_pcSubject);
    m_bWindowOpen = false;
    m_uLinesInWindow = 0;
    m_uLinesHeldBack = 0;
}
