// The network console commands' platform side on Linux: bots started with posix_spawn (no shell), the working
// directory, the program's folder and a break that traps only under a tracer.

#include "Game/Independent/Network/GLYNT_NetworkCommands_Platform.h"

#include "Independent/Core/Tevra_Platform.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

static_assert(GLYNT_NetworkCommands_Platform::SPAWN_NOT_FOUND == ENOENT &&
                  GLYNT_NetworkCommands_Platform::SPAWN_ARGUMENTS_TOO_LONG == E2BIG &&
                  GLYNT_NetworkCommands_Platform::SPAWN_NOT_EXECUTABLE == ENOEXEC &&
                  GLYNT_NetworkCommands_Platform::SPAWN_NO_MEMORY == ENOMEM &&
                  GLYNT_NetworkCommands_Platform::SPAWN_INVALID == EINVAL,
              "the spawn errors are the system's error numbers");

namespace
{
// A bot shares this program's settings that keep it on the loopback network and headless; the rest of the
// program's own settings (what it hosts, its port, its script, where it writes) are not the bot's.
constexpr const char* SHARED_SETTINGS[] = {
    "GLYNT_BIND_ADDRESS=", "GLYNT_BROADCAST_ADDRESS=", "GLYNT_LOOPBACK_ONLY=", "GLYNT_FRAME_RATE=",
    "GLYNT_QUIT_AFTER_SECONDS=", "GLYNT_SCREEN_SIZE=",
};

bool IsSharedSetting(const char* pcEntry)
{
    if (std::strncmp(pcEntry, "GLYNT_", 6) != 0)
        return true;
    for (const char* pcShared : SHARED_SETTINGS)
    {
        if (std::strncmp(pcEntry, pcShared, std::strlen(pcShared)) == 0)
            return true;
    }
    return false;
}

// Bots that have ended are reaped, so that none stays behind as a zombie while the game runs.
std::vector<pid_t> s_xBots;

void ReapEndedBots()
{
    for (std::size_t u = 0; u < s_xBots.size();)
    {
        int iStatus = 0;
        if (::waitpid(s_xBots[u], &iStatus, WNOHANG) != 0)
            s_xBots.erase(s_xBots.begin() + static_cast<std::ptrdiff_t>(u));
        else
            ++u;
    }
}

bool IsTraced()
{
    std::FILE* pxStatus = std::fopen("/proc/self/status", "r");
    if (!pxStatus)
        return false;
    char acLine[256];
    bool bTraced = false;
    while (std::fgets(acLine, sizeof(acLine), pxStatus))
    {
        if (std::strncmp(acLine, "TracerPid:", 10) == 0)
        {
            bTraced = std::atoi(acLine + 10) != 0;
            break;
        }
    }
    std::fclose(pxStatus);
    return bTraced;
}
} // namespace

s32 GLYNT_NetworkCommands_Platform::Spawn(const char* pcProgram, const char* const* ppcArguments)
{
    ReapEndedBots();
    std::vector<char*> xEnvironment;
    for (char** ppcEntry = environ; ppcEntry && *ppcEntry; ++ppcEntry)
    {
        if (IsSharedSetting(*ppcEntry))
            xEnvironment.push_back(*ppcEntry);
    }
    xEnvironment.push_back(nullptr);
    pid_t iBot = 0;
    const int iError = ::posix_spawn(&iBot, pcProgram, nullptr, nullptr, const_cast<char* const*>(ppcArguments),
                                     xEnvironment.data());
    // A file without the right to run it is no executable for the bot spawner either.
    if (iError != 0)
        return iError == EACCES ? SPAWN_NOT_EXECUTABLE : iError;
    s_xBots.push_back(iBot);
    return 0;
}

bool GLYNT_NetworkCommands_Platform::SetWorkingDirectory(const char* pcPath)
{
    return pcPath && ::chdir(pcPath) == 0;
}

bool GLYNT_NetworkCommands_Platform::GetWorkingDirectory(char* pcBuffer, u32 uSize)
{
    return ::getcwd(pcBuffer, uSize) != nullptr;
}

const char* GLYNT_NetworkCommands_Platform::GetProgramFolder()
{
    static std::string s_xFolder;
    if (s_xFolder.empty())
    {
        char acPath[PATH_MAX];
        if (Tevra_Platform::GetProgramPath(acPath, sizeof(acPath)))
        {
            s_xFolder = acPath;
            const std::size_t uSlash = s_xFolder.find_last_of('/');
            s_xFolder = uSlash == std::string::npos ? std::string(".") : s_xFolder.substr(0, uSlash);
        }
        else
        {
            s_xFolder = ".";
        }
    }
    return s_xFolder.c_str();
}

void GLYNT_NetworkCommands_Platform::Break()
{
    // Without a debugger a trap would end the program: it runs on instead.
    if (IsTraced())
        std::raise(SIGTRAP);
}
