#pragma once
// Process-wide platform services of the engine core: the critical section, the program's command line and its
// working folder.

#include "Independent/Core/Tevra_Types.h"

class Tevra_Platform
{
public:
    // The one process-wide critical section: it serialises the network's message pool. It is recursive. (The
    // tracked memory manager has a lock of its own, taken inside this one when the pool allocates.)
    static void EnterCriticalSection();
    static void LeaveCriticalSection();

    // A full memory barrier on every running thread of the process at once (the system's process-wide barrier):
    // a thread that pays for it lets another order its memory accesses with compiler barriers only.
    // EnableProcessBarrier prepares it and says whether the system has it; ProcessBarrier returns false when it
    // could not be made.
    static bool EnableProcessBarrier();
    static bool ProcessBarrier();

    // Text is drawn at the size its font was made for, whatever the screen.
    static f32 GetFontScale() { return 1.0f; }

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
