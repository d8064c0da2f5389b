/*
 * Reads the system's monotonic and calendar clocks, or the values set through the two overrides.
 * The overrides are plain shared variables without a lock, looked at afresh on each call.
 */
#include "Independent/Core/Tevra_Platform.h"

#include <ctime>
#include <time.h>

namespace
{
constexpr u64 NANOSECONDS_PER_SECOND = 1000000000u;

Tevra_PlatformClock::CounterFunction s_pfnCounterOverride = nullptr;

bool s_bCalendarOverride = false;
s64 s_iOverrideSeconds = 0;
s32 s_iOverrideBiasMinutes = 0;

void FromBrokenDown(const struct tm& xTm, Tevra_PlatformClock::CalendarTime& xTime)
{
    // struct tm counts years from 1900, while its months already run from 0 as CalendarTime wants
    // them.
    xTime.iYear = xTm.tm_year + 1900;
    xTime.iMonth = xTm.tm_mon;
    xTime.iDay = xTm.tm_mday;
    xTime.iDayOfWeek = xTm.tm_wday;
    xTime.iHour = xTm.tm_hour;
    xTime.iMinute = xTm.tm_min;
    // A leap second reads as the last second of its minute.
    xTime.iSecond = xTm.tm_sec > 59 ? 59 : xTm.tm_sec;
}
} // namespace

u64 Tevra_PlatformClock::GetCounter()
{
    if (s_pfnCounterOverride)
        return s_pfnCounterOverride();
    struct timespec xNow;
    clock_gettime(CLOCK_MONOTONIC, &xNow);
    return static_cast<u64>(xNow.tv_sec) * NANOSECONDS_PER_SECOND + static_cast<u64>(xNow.tv_nsec);
}

// The frequency does not change under a counter override, so a replacement counter has to tick in
// nanoseconds for times to come out right.
u64 Tevra_PlatformClock::GetFrequency()
{
    return NANOSECONDS_PER_SECOND;
}

bool Tevra_PlatformClock::GetLocalCalendarTime(CalendarTime& xTime)
{
    // Shifting the universal second by the bias lets the UTC breakdown give local fields: second 0
    // with bias -60 becomes 3600, which reads 01:00.
    if (s_bCalendarOverride)
        return UniversalCalendarFromSeconds(s_iOverrideSeconds - static_cast<s64>(s_iOverrideBiasMinutes) * 60, xTime);
    const time_t iNow = time(nullptr);
    struct tm xTm;
    if (localtime_r(&iNow, &xTm) == nullptr)
        return false;
    FromBrokenDown(xTm, xTime);
    return true;
}

s32 Tevra_PlatformClock::GetTimeZoneBiasMinutes()
{
    if (s_bCalendarOverride)
        return s_iOverrideBiasMinutes;
    const time_t iNow = time(nullptr);
    struct tm xTm;
    if (localtime_r(&iNow, &xTm) == nullptr)
        return 0;
    // tm_gmtoff is seconds east of UTC, the opposite sign to the bias: 3600 gives -60.
    return static_cast<s32>(-xTm.tm_gmtoff / 60);
}

bool Tevra_PlatformClock::UniversalCalendarFromSeconds(s64 iSecondsSince1970, CalendarTime& xTime)
{
    const time_t iSeconds = static_cast<time_t>(iSecondsSince1970);
    struct tm xTm;
    if (gmtime_r(&iSeconds, &xTm) == nullptr)
        return false;
    FromBrokenDown(xTm, xTime);
    return true;
}

void Tevra_PlatformClock::SetCounterOverride(CounterFunction pfnCounter)
{
    s_pfnCounterOverride = pfnCounter;
}

// Passing false brings the system calendar back, whatever the other two values are.
void Tevra_PlatformClock::SetCalendarOverride(bool bActive, s64 iUniversalSecondsSince1970, s32 iBiasMinutes)
{
    s_bCalendarOverride = bActive;
    s_iOverrideSeconds = iUniversalSecondsSince1970;
    s_iOverrideBiasMinutes = iBiasMinutes;
}
