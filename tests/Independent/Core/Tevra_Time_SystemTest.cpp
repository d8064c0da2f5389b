/*
 * Checks turning a calendar record into day numbers, weekdays, local time and UTF-16 text. Months,
 * days and weekdays count from 0 in the record, with Sunday as weekday 0, so the cases are built
 * through a helper that takes human numbering. The fixture installs name and format hooks before a
 * test and takes them out after it, together with the calendar override. The hooks read two
 * file-level variables, which lets a test switch format between calls; their values outlast a
 * test, so a test sets the format it depends on.
 */
#include "Independent/Core/Tevra_Time_System.h"

#include "Independent/Core/Tevra_Platform.h"

#include "Support/AssertCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using Record = Tevra_Time_System::DateAndTime;

// Year, month from 1 and day from 1, as people write them.
Record Date(u16 uYear, u8 uMonth, u8 uDay, u8 uHour = 0, u8 uMinute = 0)
{
    Record xRecord = {uYear, static_cast<u8>(uMonth - 1), static_cast<u8>(uDay - 1), 0, uHour, uMinute, 0};
    // The weekday is worked out from year, month and day, so those must be in the record first;
    // the 0 put there above is a placeholder.
    xRecord.m_uDayOfWeek = static_cast<u8>(Tevra_Time_System::GetDayOfWeek(xRecord));
    return xRecord;
}

// Widens one char at a time, which gives the right UTF-16 only for ASCII text such as the expected
// strings here.
std::u16string Wide(const char* pcText)
{
    return std::u16string(pcText, pcText + std::char_traits<char>::length(pcText));
}

u32 s_uTimeFormat = 1;
u32 s_uDateFormat = 1;
u32 TimeFormat() { return s_uTimeFormat; }
u32 DateFormat() { return s_uDateFormat; }
// The name hooks know just the day and month the date cases use, Thursday (4) and February (1). A
// wrong index therefore shows up as "?" in the text.
const char16_t* ShortDay(u32 uDay) { return uDay == 4 ? u"Thu" : u"?"; }
const char16_t* LongDay(u32 uDay) { return uDay == 4 ? u"Thursday" : u"?"; }
const char16_t* Month(u32 uMonth) { return uMonth == 1 ? u"February" : u"?"; }

class Tevra_Time_SystemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const Tevra_Time_System::ProjectHooks xHooks = {ShortDay, LongDay, Month, TimeFormat, DateFormat};
        Tevra_Time_System::SetProjectHooks(&xHooks);
    }
    void TearDown() override
    {
        // Null brings back the built-in defaults, which the last test in this file relies on.
        Tevra_Time_System::SetProjectHooks(nullptr);
        Tevra_PlatformClock::SetCalendarOverride(false, 0, 0);
    }

    static std::u16string Time(const Record& xRecord)
    {
        // The return builds a string up to the terminator, so the formatter must terminate the
        // buffer even when it reports an error and writes nothing else.
        char16_t acBuffer[Tevra_Time_System::TIME_STRING_SIZE];
        Tevra_Time_System::GetTimeString(xRecord, acBuffer, Tevra_Time_System::TIME_STRING_SIZE);
        return acBuffer;
    }
    static std::u16string DateText(const Record& xRecord, u32 uStyle)
    {
        char16_t acBuffer[Tevra_Time_System::DATE_STRING_SIZE];
        Tevra_Time_System::GetDateString(xRecord, uStyle, acBuffer, Tevra_Time_System::DATE_STRING_SIZE);
        return acBuffer;
    }
};
} // namespace

TEST_F(Tevra_Time_SystemTest, CalendarArithmetic)
{
    EXPECT_TRUE(Tevra_Time_System::IsLeapYear(2000));
    EXPECT_TRUE(Tevra_Time_System::IsLeapYear(2004));
    EXPECT_FALSE(Tevra_Time_System::IsLeapYear(1900));
    EXPECT_FALSE(Tevra_Time_System::IsLeapYear(2003));

    struct Case
    {
        Record xDate;
        s32 iDaysSince1970;
        u32 uDayOfWeek;
    };
    // Weekday is (days + 4) mod 7, because day 0 was a Thursday: 12414 leaves 3, and 3 + 4 gives
    // 0, a Sunday. 2000 has a 29 February between 11016 and 11017, while 2100 has none. Dates
    // before 1970 give negative day numbers and must still wrap to a weekday from 0 to 6: -1 gives
    // 3.
    const Case axCases[] = {
        {Date(1970, 1, 1), 0, 4},      {Date(2004, 1, 1), 12418, 4},  {Date(2000, 2, 29), 11016, 2},
        {Date(2000, 3, 1), 11017, 3},  {Date(2003, 12, 28), 12414, 0}, {Date(2038, 1, 19), 24855, 2},
        {Date(2100, 3, 1), 47541, 1},  {Date(1969, 12, 31), -1, 3},    {Date(1968, 2, 1), -700, 4},
    };
    for (const Case& xCase : axCases)
    {
        EXPECT_EQ(Tevra_Time_System::GetDaysSince1970(xCase.xDate), xCase.iDaysSince1970) << xCase.xDate.m_uYear;
        EXPECT_EQ(Tevra_Time_System::GetDayOfWeek(xCase.xDate), xCase.uDayOfWeek) << xCase.xDate.m_uYear;
    }
}

TEST_F(Tevra_Time_SystemTest, LocalTimeComesFromThePlatformCalendar)
{
    // 2004-02-29 23:30:15 UTC, an hour east of Greenwich: 1 March, 00:30:15 local.
    Tevra_PlatformClock::SetCalendarOverride(true, 12477 * 86400LL + 23 * 3600 + 30 * 60 + 15, -60);
    // Day 12477 is 29 February 2004: 12418 for 1 January plus 59. The bias is in minutes and is
    // subtracted from UTC, so -60 moves 23:30 on to 00:30 and the date into March, month 2 and day
    // 0.
    const Record& xLocal = Tevra_Time_System::GetLocalTime();
    EXPECT_EQ(xLocal.m_uYear, 2004);
    EXPECT_EQ(xLocal.m_uMonth, 2);
    EXPECT_EQ(xLocal.m_uDay, 0);
    EXPECT_EQ(xLocal.m_uDayOfWeek, 1);
    EXPECT_EQ(xLocal.m_uHour, 0);
    EXPECT_EQ(xLocal.m_uMinute, 30);
    EXPECT_EQ(xLocal.m_uSecond, 15);

    // A universal record to local time: the minutes move by the bias, the seconds are dropped.
    Record xRecord = Date(2004, 2, 29, 23, 30);
    // Set to a nonzero value so that the drop to 0 can be seen.
    xRecord.m_uSecond = 40;
    Tevra_Time_System::ToLocalTime(xRecord);
    EXPECT_EQ(xRecord.m_uMonth, 2);
    EXPECT_EQ(xRecord.m_uDay, 0);
    EXPECT_EQ(xRecord.m_uHour, 0);
    EXPECT_EQ(xRecord.m_uMinute, 30);
    EXPECT_EQ(xRecord.m_uSecond, 0);
    EXPECT_EQ(xRecord.m_uDayOfWeek, 1);

    // West of Greenwich goes back across the year.
    Tevra_PlatformClock::SetCalendarOverride(true, 0, 300);
    // 300 minutes off 02:00 gives 21:00 on 31 December 2004, stored as month 11 and day 30.
    xRecord = Date(2005, 1, 1, 2, 0);
    Tevra_Time_System::ToLocalTime(xRecord);
    EXPECT_EQ(xRecord.m_uYear, 2004);
    EXPECT_EQ(xRecord.m_uMonth, 11);
    EXPECT_EQ(xRecord.m_uDay, 30);
    EXPECT_EQ(xRecord.m_uHour, 21);
}

TEST_F(Tevra_Time_SystemTest, TimeStrings)
{
    struct Case
    {
        u32 uFormat;
        u8 uHour;
        u8 uMinute;
        const char* pcExpected;
    };
    // Format 0 is the 24-hour clock with a padded hour. Format 1 leaves the hour unpadded and
    // shows both 0 and 12 as 12, so only the suffix tells midnight from noon.
    const Case axCases[] = {
        {0, 0, 5, "00:05"},   {0, 13, 45, "13:45"},  {1, 0, 5, "12:05am"}, {1, 11, 59, "11:59am"},
        {1, 12, 0, "12:00pm"}, {1, 13, 7, "1:07pm"}, {1, 23, 59, "11:59pm"},
    };
    for (const Case& xCase : axCases)
    {
        s_uTimeFormat = xCase.uFormat;
        EXPECT_EQ(Time(Date(2004, 1, 1, xCase.uHour, xCase.uMinute)), Wide(xCase.pcExpected)) << xCase.pcExpected;
    }

    AssertCapture xCapture;
    // 2 is the first format past the known two; the text comes back empty and the error is
    // reported.
    s_uTimeFormat = 2;
    EXPECT_EQ(Time(Date(2004, 1, 1, 10, 0)), u"");
    EXPECT_TRUE(xCapture.HasMessage("Unrecognised time format"));
}

TEST_F(Tevra_Time_SystemTest, DateStringsByFormatAndStyle)
{
    const Record xDate = Date(2004, 2, 5); // a Thursday
    struct Case
    {
        u32 uFormat;
        u32 uStyle;
        const char* pcExpected;
    };
    // Formats pair up by order: day first (0, 1), month first (2, 3), year first (4, 5), the odd
    // one of each pair with a four-digit year. Style 1 puts the short day name in front. Style 2
    // spells out day and month, and puts the day before the month even under month-first format 3.
    const Case axCases[] = {
        {0, 0, "05/02/04"},       {1, 0, "05/02/2004"},     {2, 0, "02/05/04"},     {3, 0, "02/05/2004"},
        {4, 0, "04/02/05"},       {5, 0, "2004/02/05"},     {1, 1, "Thu 05/02/2004"}, {5, 1, "Thu 2004/02/05"},
        {3, 2, "Thursday 05 February, 2004"},
    };
    for (const Case& xCase : axCases)
    {
        s_uDateFormat = xCase.uFormat;
        EXPECT_EQ(DateText(xDate, xCase.uStyle), Wide(xCase.pcExpected)) << xCase.pcExpected;
    }

    // Time first, then the date.
    s_uDateFormat = 1;
    s_uTimeFormat = 0;
    char16_t acBoth[Tevra_Time_System::TIME_AND_DATE_STRING_SIZE];
    Tevra_Time_System::GetTimeAndDateString(Date(2004, 2, 5, 9, 3), 0, acBoth, Tevra_Time_System::TIME_AND_DATE_STRING_SIZE);
    EXPECT_EQ(std::u16string(acBoth), u"09:03 05/02/2004");

    // A small buffer gets as much as fits, terminated.
    char16_t acSmall[6];
    // The size counts the terminator: 6 elements hold the five characters "05/02" and the null.
    Tevra_Time_System::GetDateString(xDate, 0, acSmall, 6);
    EXPECT_EQ(std::u16string(acSmall), u"05/02");

    AssertCapture xCapture;
    // The date format is still 1 here, so the style alone is at fault; below, style 0 is good and
    // the format is the bad one.
    EXPECT_EQ(DateText(xDate, 3), u"");
    EXPECT_TRUE(xCapture.HasMessage("Unrecognised date string format"));
    s_uDateFormat = 6;
    EXPECT_EQ(DateText(xDate, 0), u"");
    EXPECT_TRUE(xCapture.HasMessage("Unrecognised date format"));
}

TEST(Tevra_Time_System, ProjectDefaultsAreFormatOneWithEmptyNames)
{
    const Record xRecord = Date(2004, 2, 5, 13, 7);
    char16_t acBuffer[Tevra_Time_System::TIME_AND_DATE_STRING_SIZE];
    Tevra_Time_System::GetTimeAndDateString(xRecord, 1, acBuffer, Tevra_Time_System::TIME_AND_DATE_STRING_SIZE);
    // Two spaces: one parts time from date, the other follows the day name, which is empty without
    // hooks.
    EXPECT_EQ(std::u16string(acBuffer), u"1:07pm  05/02/2004");
}
