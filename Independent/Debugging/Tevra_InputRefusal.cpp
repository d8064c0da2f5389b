#include "Independent/Debugging/Tevra_InputRefusal.h"

#include "Independent/Core/Tevra_Platform.h"
#include "Independent/Debugging/Tevra_ReportLimiter.h"

#include <cstdarg>

namespace
{
Tevra_ReportLimiter s_xLimiter("input", "refused input", Tevra_InputRefusal::LINES_PER_SECOND);

// Files are read while loading, when no frame advances the frame timers: the seconds are counted on the
// platform's monotonic counter.
u64 NowMSecs()
{
    const u64 uFrequency = Tevra_PlatformClock::GetFrequency();
    if (uFrequency == 0)
        return 0;
    const u64 uCounter = Tevra_PlatformClock::GetCounter();
    return uCounter / uFrequency * 1000 + uCounter % uFrequency * 1000 / uFrequency;
}
} // namespace

void Tevra_InputRefusal::Report(const char* pcFormat, ...)
{
    va_list xArgs;
    va_start(xArgs, pcFormat);
    s_xLimiter.VReport(NowMSecs(), pcFormat, xArgs);
    va_end(xArgs);
}

void Tevra_InputRefusal::EndReportWindow()
{
    s_xLimiter.EndWindow();
}

u32 Tevra_InputRefusal::GetReportCount()
{
    return s_xLimiter.GetReportCount();
}

const char* Tevra_InputRefusal::GetLastReport()
{
    return s_xLimiter.GetLastReport();
}
