/*
 * Formats refusals through one shared rate limiter and passes the text of each to an optional
 * hook. Report() always logs, while Verify() does so only when its condition is false. The
 * file-driven state is separate: a depth counter moved by scope objects.
 */
#include "Independent/Debugging/Tevra_InputRefusal.h"

#include "Independent/Core/Tevra_Platform.h"
#include "Independent/Debugging/Tevra_ReportLimiter.h"

#include <cstdarg>

namespace
{
Tevra_ReportLimiter s_xLimiter("input", "refused input", Tevra_InputRefusal::LINES_PER_SECOND);
Tevra_InputRefusal::Hook s_pfnHook = nullptr;
void* s_pHookUser = nullptr;
// A counter rather than a flag, so that the end of an inner scope does not end the outer one.
u32 s_uFileDrivenDepth = 0;

// Files are read while loading, when no frame advances the frame timers: the seconds are counted on the
// platform's monotonic counter.
u64 NowMSecs()
{
    const u64 uFrequency = Tevra_PlatformClock::GetFrequency();
    if (uFrequency == 0)
        return 0;
    const u64 uCounter = Tevra_PlatformClock::GetCounter();
    // Whole seconds and the remainder are converted apart, because multiplying the full counter by
    // 1000 could overflow. At 1000000000 ticks a second, 2500000000 ticks give 2000 + 500 = 2500.
    return uCounter / uFrequency * 1000 + uCounter % uFrequency * 1000 / uFrequency;
}
} // namespace

Tevra_InputRefusal::FileDrivenScope::FileDrivenScope()
{
    ++s_uFileDrivenDepth;
}

Tevra_InputRefusal::FileDrivenScope::~FileDrivenScope()
{
    --s_uFileDrivenDepth;
}

bool Tevra_InputRefusal::IsFileDriven()
{
    return s_uFileDrivenDepth > 0;
}

void Tevra_InputRefusal::Report(const char* pcFormat, ...)
{
    va_list xArgs;
    va_start(xArgs, pcFormat);
    s_xLimiter.VReport(NowMSecs(), pcFormat, xArgs);
    va_end(xArgs);
    // The hook runs after VReport(), since it is given the limiter's last report.
    if (s_pfnHook)
        s_pfnHook(s_xLimiter.GetLastReport(), s_pHookUser);
}

bool Tevra_InputRefusal::Verify(bool bCondition, const char* pcFormat, ...)
{
    if (bCondition)
        return true;
    va_list xArgs;
    va_start(xArgs, pcFormat);
    s_xLimiter.VReport(NowMSecs(), pcFormat, xArgs);
    va_end(xArgs);
    if (s_pfnHook)
        s_pfnHook(s_xLimiter.GetLastReport(), s_pHookUser);
    return false;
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

void Tevra_InputRefusal::SetHook(Hook pfnHook, void* pUser)
{
    s_pfnHook = pfnHook;
    s_pHookUser = pUser;
}

Tevra_InputRefusal::Hook Tevra_InputRefusal::GetHook(void** ppUser)
{
    if (ppUser)
        *ppUser = s_pHookUser;
    return s_pfnHook;
}
