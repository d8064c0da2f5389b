#include "Independent/Core/Tevra_Time_System.h"

#include "Independent/Core/Tevra_Platform.h"
#include "Independent/Debugging/Tevra_Assert.h"

namespace
{
constexpr u8 DAYS_IN_MONTH[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr u32 MONTH_MARCH = 2;

const char16_t* EmptyName(u32)
{
    return u"";
}

u32 DefaultFormat()
{
    return 1;
}

constexpr Tevra_Time_System::ProjectHooks DEFAULT_HOOKS = {EmptyName, EmptyName, EmptyName, DefaultFormat,
                                                           DefaultFormat};
Tevra_Time_System::ProjectHooks s_xHooks = DEFAULT_HOOKS;

Tevra_Time_System::DateAndTime s_xLocalTime = {};

Tevra_Time_System::DateAndTime RecordOf(const Tevra_PlatformClock::CalendarTime& xTime)
{
    Tevra_Time_System::DateAndTime xRecord;
    xRecord.m_uYear = static_cast<u16>(xTime.iYear);
    xRecord.m_uMonth = static_cast<u8>(xTime.iMonth);
    xRecord.m_uDay = static_cast<u8>(xTime.iDay - 1);
    xRecord.m_uDayOfWeek = static_cast<u8>(xTime.iDayOfWeek);
    xRecord.m_uHour = static_cast<u8>(xTime.iHour);
    xRecord.m_uMinute = static_cast<u8>(xTime.iMinute);
    xRecord.m_uSecond = static_cast<u8>(xTime.iSecond);
    return xRecord;
}

// Appends to a wide buffer; text that does not fit is cut, and the buffer always ends in a terminator.
class WideWriter
{
public:
    WideWriter(char16_t* pcBuffer, u32 uSize) : m_pcBuffer(pcBuffer), m_uSize(uSize), m_uLength(0)
    {
        if (m_pcBuffer && m_uSize > 0)
            m_pcBuffer[0] = 0;
    }

    void Char(char16_t c)
    {
        if (!m_pcBuffer || m_uLength + 1 >= m_uSize)
            return;
        m_pcBuffer[m_uLength++] = c;
        m_pcBuffer[m_uLength] = 0;
    }

    void Text(const char16_t* pcText)
    {
        for (; pcText && *pcText; ++pcText)
            Char(*pcText);
    }

    void Ascii(const char* pcText)
    {
        for (; *pcText; ++pcText)
            Char(static_cast<char16_t>(*pcText));
    }

    // A number with at least uMinDigits digits, zeros in front ("%.2d").
    void Number(u32 uValue, u32 uMinDigits)
    {
        char16_t acDigits[10];
        u32 uCount = 0;
        do
        {
            acDigits[uCount++] = static_cast<char16_t>(u'0' + uValue % 10);
            uValue /= 10;
        } while (uValue != 0);
        for (; uMinDigits > uCount; --uMinDigits)
            Char(u'0');
        while (uCount > 0)
            Char(acDigits[--uCount]);
    }

private:
    char16_t* m_pcBuffer;
    u32 m_uSize;
    u32 m_uLength;
};

void WriteTime(const Tevra_Time_System::DateAndTime& xRecord, WideWriter& xWriter)
{
    switch (s_xHooks.pfnGetTimeFormat())
    {
    case 0:
        xWriter.Number(xRecord.m_uHour, 2);
        xWriter.Char(u':');
        xWriter.Number(xRecord.m_uMinute, 2);
        break;
    case 1:
        xWriter.Number((xRecord.m_uHour + 11u) % 12u + 1u, 1);
        xWriter.Char(u':');
        xWriter.Number(xRecord.m_uMinute, 2);
        xWriter.Ascii(xRecord.m_uHour < 12 ? "am" : "pm");
        break;
    default:
        TEVRA_FAIL("Unrecognised time format");
        break;
    }
}

void WriteDate(const Tevra_Time_System::DateAndTime& xRecord, u32 uStyle, WideWriter& xWriter)
{
    const u32 uDay = xRecord.m_uDay + 1u;
    const u32 uMonth = xRecord.m_uMonth + 1u;
    const u32 uYear = xRecord.m_uYear;

    if (uStyle == 2)
    {
        xWriter.Text(s_xHooks.pfnGetLongDayName(xRecord.m_uDayOfWeek));
        xWriter.Char(u' ');
        xWriter.Number(uDay, 2);
        xWriter.Char(u' ');
        xWriter.Text(s_xHooks.pfnGetMonthName(xRecord.m_uMonth));
        xWriter.Ascii(", ");
        xWriter.Number(uYear, 4);
        return;
    }
    if (uStyle > 2)
    {
        TEVRA_FAIL("Unrecognised date string format");
        return;
    }

    // The three fields in the order of the format, each with its digit count.
    u32 auValue[3];
    u32 auDigits[3] = {2, 2, 2};
    const u32 uFormat = s_xHooks.pfnGetDateFormat();
    switch (uFormat)
    {
    case 0: // day/month/yy
    case 1: // day/month/year
        auValue[0] = uDay;
        auValue[1] = uMonth;
        auValue[2] = uYear;
        break;
    case 2: // month/day/yy
    case 3: // month/day/year
        auValue[0] = uMonth;
        auValue[1] = uDay;
        auValue[2] = uYear;
        break;
    case 4: // yy/month/day
    case 5: // year/month/day
        auValue[0] = uYear;
        auValue[1] = uMonth;
        auValue[2] = uDay;
        break;
    default:
        TEVRA_FAIL("Unrecognised date format");
        return;
    }
    // Even formats write the year in two digits (the year mod 100), odd ones in four.
    const u32 uYearField = uFormat >= 4 ? 0 : 2;
    if (uFormat % 2 == 0)
        auValue[uYearField] %= 100;
    else
        auDigits[uYearField] = 4;

    if (uStyle == 1)
    {
        xWriter.Text(s_xHooks.pfnGetShortDayName(xRecord.m_uDayOfWeek));
        xWriter.Char(u' ');
    }
    for (u32 u = 0; u < 3; ++u)
    {
        if (u > 0)
            xWriter.Char(u'/');
        xWriter.Number(auValue[u], auDigits[u]);
    }
}

// Leap years from the date's year to 1969, the date's own year counting when the date is before 1 March: what a
// date before 1970 is short of the plain count of 365 days a year.
s32 LeapDaysBefore1970(u32 uYear, u32 uMonth)
{
    s32 iCount = 0;
    for (u32 uLeap = uYear; uLeap < 1970; ++uLeap)
    {
        if (Tevra_Time_System::IsLeapYear(uLeap) && (uLeap != uYear || uMonth < MONTH_MARCH))
            ++iCount;
    }
    return iCount;
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Time_System::GetLocalTime
// ---------------------------------------------------------------------------------------------------------------
const Tevra_Time_System::DateAndTime& Tevra_Time_System::GetLocalTime()
{
    Tevra_PlatformClock::CalendarTime xTime;
    if (TEVRA_VERIFY(Tevra_PlatformClock::GetLocalCalendarTime(xTime), "Local time unavailable"))
        s_xLocalTime = RecordOf(xTime);
    return s_xLocalTime;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Time_System::ToLocalTime
//   The record's minutes since 1970 less the time-zone bias, broken down again. The day of the week is filled
//   from the new date.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Time_System::ToLocalTime(DateAndTime& xRecord)
{
    const s64 iMinutes = static_cast<s64>(GetDaysSince1970(xRecord)) * 1440 + xRecord.m_uHour * 60 +
                         xRecord.m_uMinute - Tevra_PlatformClock::GetTimeZoneBiasMinutes();
    Tevra_PlatformClock::CalendarTime xTime;
    if (!TEVRA_VERIFY(Tevra_PlatformClock::UniversalCalendarFromSeconds(iMinutes * 60, xTime),
                      "Time out of range"))
        return;
    xRecord = RecordOf(xTime);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Time_System::GetDayOfWeek
//   Counted from Thursday 1 January 2004.
// ---------------------------------------------------------------------------------------------------------------
u32 Tevra_Time_System::GetDayOfWeek(const DateAndTime& xRecord)
{
    static constexpr DateAndTime REFERENCE = {2004, 0, 0, 4, 0, 0, 0};
    const s32 iDifference = GetDaysSince1970(xRecord) - GetDaysSince1970(REFERENCE);
    if (iDifference >= 0)
        return static_cast<u32>((iDifference + 4) % 7);
    return static_cast<u32>((7 - ((-iDifference + 3) % 7)) % 7);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Time_System::GetDaysSince1970
//   365 days a year, the days of the months before the date's month (February of 28), the day, and a day for each
//   leap year up to the date (the date's own year counting from 1 March on). Dates before 1970 are negative.
// ---------------------------------------------------------------------------------------------------------------
s32 Tevra_Time_System::GetDaysSince1970(const DateAndTime& xRecord)
{
    const u32 uYear = xRecord.m_uYear;
    const u32 uMonths = xRecord.m_uMonth < 11 ? xRecord.m_uMonth : 11;
    s32 iDays = (static_cast<s32>(uYear) - 1970) * 365;
    for (u32 u = 0; u < uMonths; ++u)
        iDays += DAYS_IN_MONTH[u];
    iDays += xRecord.m_uDay;

    if (uYear < 1970)
        return iDays - LeapDaysBefore1970(uYear, uMonths);
    // Leap years from 1970 up to the date: closed forms of the counts below the year, plus the year itself.
    auto LeapYearsBefore = [](s32 iYear) { return (iYear - 1) / 4 - (iYear - 1) / 100 + (iYear - 1) / 400; };
    iDays += LeapYearsBefore(static_cast<s32>(uYear)) - LeapYearsBefore(1970);
    if (IsLeapYear(uYear) && uMonths >= MONTH_MARCH)
        ++iDays;
    return iDays;
}

bool Tevra_Time_System::IsLeapYear(u32 uYear)
{
    return uYear % 4 == 0 && (uYear % 100 != 0 || uYear % 400 == 0);
}

// ---------------------------------------------------------------------------------------------------------------
// The strings
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Time_System::GetTimeString(const DateAndTime& xRecord, char16_t* pcBuffer, u32 uBufferSize)
{
    WideWriter xWriter(pcBuffer, uBufferSize);
    WriteTime(xRecord, xWriter);
}

void Tevra_Time_System::GetDateString(const DateAndTime& xRecord, u32 uStyle, char16_t* pcBuffer, u32 uBufferSize)
{
    WideWriter xWriter(pcBuffer, uBufferSize);
    WriteDate(xRecord, uStyle, xWriter);
}

void Tevra_Time_System::GetTimeAndDateString(const DateAndTime& xRecord, u32 uStyle, char16_t* pcBuffer,
                                             u32 uBufferSize)
{
    WideWriter xWriter(pcBuffer, uBufferSize);
    WriteTime(xRecord, xWriter);
    xWriter.Char(u' ');
    WriteDate(xRecord, uStyle, xWriter);
}

void Tevra_Time_System::SetProjectHooks(const ProjectHooks* pxHooks)
{
    s_xHooks = DEFAULT_HOOKS;
    if (!pxHooks)
        return;
    if (pxHooks->pfnGetShortDayName)
        s_xHooks.pfnGetShortDayName = pxHooks->pfnGetShortDayName;
    if (pxHooks->pfnGetLongDayName)
        s_xHooks.pfnGetLongDayName = pxHooks->pfnGetLongDayName;
    if (pxHooks->pfnGetMonthName)
        s_xHooks.pfnGetMonthName = pxHooks->pfnGetMonthName;
    if (pxHooks->pfnGetTimeFormat)
        s_xHooks.pfnGetTimeFormat = pxHooks->pfnGetTimeFormat;
    if (pxHooks->pfnGetDateFormat)
        s_xHooks.pfnGetDateFormat = pxHooks->pfnGetDateFormat;
}
