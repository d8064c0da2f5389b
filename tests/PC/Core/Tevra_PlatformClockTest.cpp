/*
 * Checks the platform clock: a nanosecond counter, the breakdown of seconds since 1970 into UTC
 * calendar fields, and the system's local time and zone bias. Exact values are compared only for
 * fixed inputs; the local readings are held to ranges, because they depend on the machine.
 */
#include "Independent/Core/Tevra_Platform.h"

#include <gtest/gtest.h>

#include <thread>

TEST(Tevra_PlatformClock, CounterIsMonotonicNanoseconds)
{
    EXPECT_EQ(Tevra_PlatformClock::GetFrequency(), 1000000000u);
    const u64 uFirst = Tevra_PlatformClock::GetCounter();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    const u64 uSecond = Tevra_PlatformClock::GetCounter();
    // sleep_for waits at least the time asked, so 2 ms gives a lower bound of 2,000,000 ns and no
    // upper one.
    EXPECT_GE(uSecond - uFirst, 2000000u);
}

TEST(Tevra_PlatformClock, UniversalBreakdownAndLocalTimeAgree)
{
    Tevra_PlatformClock::CalendarTime xTime;
    ASSERT_TRUE(Tevra_PlatformClock::UniversalCalendarFromSeconds(0, xTime));
    EXPECT_EQ(xTime.iYear, 1970);
    // Months count from 0 but days from 1, and weekday 4 is Thursday with Sunday as 0.
    EXPECT_EQ(xTime.iMonth, 0);
    EXPECT_EQ(xTime.iDay, 1);
    EXPECT_EQ(xTime.iDayOfWeek, 4);

    // 951782400 is midnight on 29 February 2000, a leap day; the added 11045 seconds make it
    // 03:04:05.
    ASSERT_TRUE(Tevra_PlatformClock::UniversalCalendarFromSeconds(951782400 + 3 * 3600 + 4 * 60 + 5, xTime));
    EXPECT_EQ(xTime.iYear, 2000);
    EXPECT_EQ(xTime.iMonth, 1);
    EXPECT_EQ(xTime.iDay, 29);
    EXPECT_EQ(xTime.iHour, 3);
    EXPECT_EQ(xTime.iMinute, 4);
    EXPECT_EQ(xTime.iSecond, 5);

    // The system's own local time is a real date, and the bias is within a day.
    ASSERT_TRUE(Tevra_PlatformClock::GetLocalCalendarTime(xTime));
    EXPECT_GE(xTime.iYear, 2020);
    EXPECT_LT(xTime.iMonth, 12);
    const s32 iBias = Tevra_PlatformClock::GetTimeZoneBiasMinutes();
    EXPECT_GT(iBias, -24 * 60);
    EXPECT_LT(iBias, 24 * 60);
}
