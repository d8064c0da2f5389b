#pragma once
// What the engine core asks of the platform: the process-wide critical section and memory barrier, the program's
// command line and working folder, the clocks and unpredictable random bytes. Declarations only: the platform
// layer (PC/Core) implements them.

#include "Independent/Core/Tevra_Types.h"

class Tevra_Platform
{
public:
    // The one process-wide critical section: it serialises the network's message pool. It is recursive, and the
    // thread that uses it alone enters it without an atomic exchange (Tevra_SoleThreadLock). (The tracked memory
    // manager has a lock of its own, taken inside this one when the pool allocates.)
    static void EnterCriticalSection();
    static void LeaveCriticalSection();

    // A full memory barrier on every running thread of the process at once (the system's process-wide barrier):
    // a thread that pays for it lets another order its memory accesses with compiler barriers only.
    // EnableProcessBarrier prepares it and says whether the system has it; ProcessBarrier returns false when it
    // could not be made.
    static bool EnableProcessBarrier();
    static bool ProcessBarrier();

    // Text is drawn at the size its font was made for, whatever the screen.
    static f32 GetFontScale();

    // The command line. Words are separated by spaces and tabs outside double quotes; a word in double quotes
    // may hold spaces. "-subwindow" (the whole word, case ignored) runs in a framed window instead of full screen;
    // words beginning "-batch" are accepted and ignored; words beginning "-noassert" switch assertion dialogs off;
    // one word without a dash names the level to load. A second level name, any other word beginning with a
    // dash, or an unclosed quote refuses the command line.
    static constexpr u32 MAX_LEVEL_NAME_CHARS = 260; // including the terminator
    static constexpr const char* COMMAND_LINE_ERROR =
        "Failed to process Command Line correctly.\nCheck the Log files for details.\n";

    // Splits the text (without the program path) into words and hands each to ProcessCommandLineArgument; false
    // when a word is refused or a quote is left open.
    static bool ProcessCommandLine(const char* pcCommandLine);
    // True when the word is accepted.
    static bool ProcessCommandLineArgument(const char* pcWord);
    // Back to the state before any command line: full screen, no level name.
    static void ResetCommandLine();
    static bool GetFullScreen();
    // The level the command line named, empty when none; cut to MAX_LEVEL_NAME_CHARS - 1 characters.
    static const char* GetCommandLineLevel();
    // True when the level name was longer and has been cut (and reported): the cut name names another level.
    static bool WasCommandLineLevelCut();

    // The command-line text of the program's arguments as the shell handed them over: each argument that holds
    // a space or a tab, or is empty, is put in double quotes so that it stays one word. A tracked array, freed
    // with TEVRA_DELETE_ARRAY; null when it cannot be made.
    static char* BuildCommandLine(s32 iArgc, const char* const* ppcArgv);

    // The path of the running program file; false when it cannot be found.
    static bool GetProgramPath(char* pcBuffer, u32 uSize);
    // Makes the folder of the program file the current directory. A path without a folder, or whose only
    // separator is its first character, leaves the current directory as it is.
    static void SetWorkingFolderFromCommandLine(const char* pcProgramPath);
};

// Holds the process-wide critical section for the lifetime of a scope.
class Tevra_CriticalSectionLock
{
public:
    Tevra_CriticalSectionLock() { Tevra_Platform::EnterCriticalSection(); }
    ~Tevra_CriticalSectionLock() { Tevra_Platform::LeaveCriticalSection(); }
    Tevra_CriticalSectionLock(const Tevra_CriticalSectionLock&) = delete;
    Tevra_CriticalSectionLock& operator=(const Tevra_CriticalSectionLock&) = delete;
};

// The platform's clocks: a 64-bit monotonic counter for measuring frames, and the calendar (local time, the
// time-zone bias and the breakdown of universal time) for the time system's dates.
//
// Tests replace both with fakes through the overrides below, so that frame timing and dates can be driven
// exactly.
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

// Unpredictable random bytes from the operating system, for values an outsider must not guess (challenges that
// a digest of a shared password answers). The game's random streams are repeatable by design and never serve
// here.
class Tevra_PlatformRandom
{
public:
    // Fills the buffer; false (the buffer zeroed) when the system could not give enough bytes.
    static bool GetSecureBytes(void* pBuffer, u32 uNumBytes);
    // Four such bytes as one value; false when the system failed.
    static bool GetSecureU32(u32& ruValue);

    // Where the bytes come from: the system's source unless replaced (tests stand in a failing one); null puts
    // the system's source back. A replacement returns false when it gave nothing.
    using Source = bool (*)(void* pBuffer, u32 uNumBytes);
    static void SetSource(Source pfnSource);
};
