#pragma once
// The platform's clocks: a 64-bit monotonic counter for measuring frames, and the calendar (local time, the
// time-zone bias and the breakdown of universal time) for the time system's dates.
//
// Tests replace both with fakes through the overrides below, so that frame timing and dates can be driven
// exactly.

#include "Independent/Core/Tevra_Types.h"

class Tevra_PlatformClock
{
public:
    // Monotonic ticks since an arbitrary start, and ticks per second. Never goes back.
    static u64 GetCounter();
    static u64 GetFrequency();

    // Calendar fields: month 0 to 11, day of month 1 to 31, day of week 0 (Sunday) to 6.
    struct CalendarTime
    {
        s32 iYear;
        s32 iMonth;
        s32 iDay;
        s32 iDayOfWeek;
        s32 iHour;
        s32 iMinute;
        s32 iSecond;
    };

    // The local date and time now. False when the system cannot give it.
    static bool GetLocalCalendarTime(CalendarTime& xTime);

    // Minutes to add to local time to get universal time, daylight saving included (negative east of Greenwich).
    static s32 GetTimeZoneBiasMinutes();

    // Universal calendar fields of a count of seconds since 1 January 1970 00:00 UTC. False when out of range.
    static bool UniversalCalendarFromSeconds(s64 iSecondsSince1970, CalendarTime& xTime);

    // Test seams. A counter function replaces the monotonic counter (null restores it). The calendar override
    // makes "now" the given universal second with the given bias (local = universal - bias).
    using CounterFunction = u64 (*)();
    static void SetCounterOverride(CounterFunction pfnCounter);
    static void SetCalendarOverride(bool bActive, s64 iUniversalSecondsSince1970, s32 iBiasMinutes);
};
