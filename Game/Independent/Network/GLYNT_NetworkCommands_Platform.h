#pragma once
// What the network console commands need of the platform: starting a program beside this one, the working
// directory, the program's folder and a debugger break. The PC layer (Game/PC) implements it.

#include "Independent/Core/Tevra_Types.h"

class GLYNT_NetworkCommands_Platform
{
public:
    // Starts the program at the path (under the program's folder) without waiting for it, with one argument per
    // entry of the null-terminated list (the first is the program's own name) and no shell between. Its
    // environment is this program's, with only the settings a bot may share (the loopback addresses, the
    // loopback guard, the headless drivers). 0 when it started, otherwise the error number.
    static s32 Spawn(const char* pcProgram, const char* const* ppcArguments);
    static bool SetWorkingDirectory(const char* pcPath);
    // False when it cannot be read or does not fit.
    static bool GetWorkingDirectory(char* pcBuffer, u32 uSize);
    // The folder the program was started from, without a trailing '/'.
    static const char* GetProgramFolder();
    // Stops in an attached debugger; without one nothing happens and the program runs on.
    static void Break();

    // The error numbers Spawn reports by name.
    static constexpr s32 SPAWN_NOT_FOUND = 2;        // ENOENT
    static constexpr s32 SPAWN_ARGUMENTS_TOO_LONG = 7; // E2BIG
    static constexpr s32 SPAWN_NOT_EXECUTABLE = 8;   // ENOEXEC
    static constexpr s32 SPAWN_NO_MEMORY = 12;       // ENOMEM
    static constexpr s32 SPAWN_INVALID = 22;         // EINVAL
};
