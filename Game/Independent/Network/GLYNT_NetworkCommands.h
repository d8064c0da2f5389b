#pragma once
// The network console commands: the network's address, port, adapter and server message, the working directory,
// a debugger break, and the bot spawner, which starts bot programs that join the current game.
//
// The spawner starts only a program in this program's own folder: the executable is a bare file name (no '/' or
// '\', not "." or ".."), the bot path and configuration file are relative paths without ".." that stay inside
// that folder, and each value reaches the bot as an argument of its own, with no shell between. The commands that
// start programs, change the bot settings or the working directory, or break into a debugger run from this
// machine's console only, never from a remote administrator's line.

#include "Independent/Core/Tevra_Types.h"

class GLYNT_NetworkCommands
{
public:
    static constexpr u32 EXECUTABLE_SIZE = 64;  // characters, terminator included
    static constexpr u32 PATH_SIZE = 256;       // characters, terminator included
    static constexpr u32 CONFIG_FILE_SIZE = 64; // characters, terminator included
    static constexpr u32 ARGUMENT_SIZE = 128;   // bytes of the program path and of each argument, terminator included
    static constexpr const char* DEFAULT_EXECUTABLE = "glynt_bot";
    static constexpr const char* DEFAULT_PATH = ".";

    // How the commands reach the platform; tests put a fake launcher in its place.
    struct Launcher
    {
        s32 (*pfnSpawn)(const char* pcProgram, const char* const* ppcArguments);
        bool (*pfnSetWorkingDirectory)(const char* pcPath);
        bool (*pfnGetWorkingDirectory)(char* pcBuffer, u32 uSize);
        const char* (*pfnGetProgramFolder)();
        void (*pfnBreak)();
    };
    static void SetLauncher(const Launcher& xLauncher);
    // The platform's own.
    static Launcher GetPlatformLauncher();

    // The name of the level being played (the bots' -Map); the game core installs it. None: an empty name.
    using MapNameFunction = const char* (*)();
    static void SetMapNameFunction(MapNameFunction pfnMapName);

    // Every command but the two spawn commands.
    static void Register();
    // "BotSpawner.Spawn" and "AddBot".
    static void RegisterBotSpawner();
    // The bot settings, adapter and port back to their first values.
    static void Reset();

    // The bot settings, as the commands keep them (UTF-8).
    static const char* GetBotExecutable();
    static const char* GetBotPath();
    static const char* GetBotConfigFile();
    // Starts n bots as "AddBot n" does; the number started.
    static u32 SpawnBots(s32 iCount);
};
