#pragma once
// The local date and time, calendar arithmetic, and the date and time strings shown to the player. How a time
// or a date is written (12- or 24-hour clock; day, month and year order) and the names of days and months are
// the project's choice, asked through the hooks below.

#include "Independent/Core/Tevra_Types.h"

class Tevra_Time_System
{
public:
    struct DateAndTime
    {
        u16 m_uYear;
        u8 m_uMonth;      // 0 to 11
        u8 m_uDay;        // day of the month, 0 to 30
        u8 m_uDayOfWeek;  // 0 Sunday to 6
        u8 m_uHour;       // 0 to 23
        u8 m_uMinute;
        u8 m_uSecond;
    };

    // Fills the shared record from the system's local time and returns it.
    static const DateAndTime& GetLocalTime();

    // Turns a universal-time record into local time in place (the seconds become 0).
    static void ToLocalTime(DateAndTime& xRecord);

    static u32 GetDayOfWeek(const DateAndTime& xRecord);
    // Days from 1 January 1970 to the date (dates from 1970 on).
    static s32 GetDaysSince1970(const DateAndTime& xRecord);
    static bool IsLeapYear(u32 uYear);

    // Buffer sizes, terminator included, that always hold the whole text.
    static constexpr u32 TIME_STRING_SIZE = 16;
    static constexpr u32 DATE_STRING_SIZE = 64;
    static constexpr u32 TIME_AND_DATE_STRING_SIZE = TIME_STRING_SIZE + DATE_STRING_SIZE;

    // The time by the project's time format: 0 "13:05", 1 "1:05pm".
    static void GetTimeString(const DateAndTime& xRecord, char16_t* pcBuffer, u32 uBufferSize);
    // The date by style (0 numbers, 1 short day name first, 2 long day name, day, month name, year) and the
    // project's date format (0 dd/mm/yy, 1 dd/mm/yyyy, 2 mm/dd/yy, 3 mm/dd/yyyy, 4 yy/mm/dd, 5 yyyy/mm/dd).
    static void GetDateString(const DateAndTime& xRecord, u32 uStyle, char16_t* pcBuffer, u32 uBufferSize);
    // The time, a space, the date.
    static void GetTimeAndDateString(const DateAndTime& xRecord, u32 uStyle, char16_t* pcBuffer, u32 uBufferSize);

    // The project's side of date and time formatting. Until a project sets them the names are empty and both
    // formats are 1.
    struct ProjectHooks
    {
        const char16_t* (*pfnGetShortDayName)(u32 uDayOfWeek);
        const char16_t* (*pfnGetLongDayName)(u32 uDayOfWeek);
        const char16_t* (*pfnGetMonthName)(u32 uMonth);
        u32 (*pfnGetTimeFormat)();
        u32 (*pfnGetDateFormat)();
    };
    // Null restores the defaults. A null member keeps that default.
    static void SetProjectHooks(const ProjectHooks* pxHooks);
};
