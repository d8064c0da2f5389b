#include "Independent/Debugging/Tevra_PlatformDebug.h"

#include "Independent/Core/Tevra_NameTree.h"
#include "Independent/Core/Tevra_Printf.h"
#include "Independent/Core/Tevra_String.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/FileAccess/Tevra_PlatformFileAccess.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
Tevra_PlatformLogfile::OutputHook s_pfnOutputHook = nullptr;
void* s_pOutputHookUser = nullptr;

// The log files written during this run: the first timed entry to a path empties it. Paths compare as file
// names (case and separator ignored), as the file system resolves them. Far more room than the
// fixed log names need; freed at program exit.
constexpr u32 TEVRA_MAX_LOGFILES_WRITTEN = 64;

Tevra_NameTree& LogsWritten()
{
    static Tevra_NameTree s_xLogs(TEVRA_MAX_LOGFILES_WRITTEN, Tevra_NameTree::COMPARE_FILENAME);
    return s_xLogs;
}

// Opens a log file; when the file's folder is missing it is made (one level only) and the open is tried again.
// Log paths are written with backslashes and in mixed case ("Logfiles\\Memory.txt", "logfiles\\crash.txt"):
// the file layer's resolver takes both spellings to one folder under the data root.
FILE* OpenWithFolder(const char* pcPath, const char* pcMode, bool bMakeFolder)
{
    char acPath[Tevra_PlatformPath::MAX_PATH_CHARS];
    if (!Tevra_PlatformPath::Resolve(pcPath, acPath, sizeof(acPath)))
        return nullptr;
    FILE* pxFile = std::fopen(acPath, pcMode);
    if (pxFile || !bMakeFolder || errno != ENOENT)
        return pxFile;
    char* pcSlash = std::strrchr(acPath, '/');
    if (!pcSlash || pcSlash == acPath)
        return nullptr;
    *pcSlash = '\0';
    const bool bMade = mkdir(acPath, 0777) == 0 || errno == EEXIST;
    *pcSlash = '/';
    if (!bMade)
        return nullptr;
    return std::fopen(acPath, pcMode);
}

// Formats one entry through the engine's formatter: at most 1023 characters, always terminated.
void FormatEntry(char* pcBuffer, const char* pcFormat, va_list xArgs)
{
    pcBuffer[0] = '\0';
    InternalPrintfToBfr(xArgs, pcBuffer, pcFormat, Tevra_PlatformLogfile::MAX_LINE_CHARS + 1, true);
}
} // namespace

void Tevra_PlatformLogfile::SetOutputHook(OutputHook pfnHook, void* pUser)
{
    s_pfnOutputHook = pfnHook;
    s_pOutputHookUser = pUser;
}

void Tevra_PlatformLogfile::DebugOutput(const char* pcText)
{
    if (s_pfnOutputHook)
    {
        s_pfnOutputHook(pcText, s_pOutputHookUser);
        return;
    }
    // One write per text, so lines from several threads do not interleave within a line.
    std::fputs(pcText, stderr);
    std::fflush(stderr);
}

void Tevra_PlatformLogfile::DebugVPrintf(const char* pcFormat, va_list xArgs)
{
    char acBuffer[MAX_LINE_CHARS + 1];
    FormatEntry(acBuffer, pcFormat, xArgs);
    DebugOutput(acBuffer);
}

void Tevra_PlatformLogfile::DebugPrintf(const char* pcFormat, ...)
{
    va_list xArgs;
    va_start(xArgs, pcFormat);
    DebugVPrintf(pcFormat, xArgs);
    va_end(xArgs);
}

void Tevra_PlatformLogfile::FormatLocalTime(char* pcBuffer, unsigned uSize)
{
    const std::time_t xNow = std::time(nullptr);
    std::tm xLocal{};
    localtime_r(&xNow, &xLocal);
    if (std::strftime(pcBuffer, uSize, "%H:%M:%S", &xLocal) == 0 && uSize > 0)
        pcBuffer[0] = '\0';
}

void Tevra_PlatformLogfile::FormatLocalDate(char* pcBuffer, unsigned uSize)
{
    const std::time_t xNow = std::time(nullptr);
    std::tm xLocal{};
    localtime_r(&xNow, &xLocal);
    if (std::strftime(pcBuffer, uSize, "%A, %B %d, %Y", &xLocal) == 0 && uSize > 0)
        pcBuffer[0] = '\0';
}

bool Tevra_PlatformLogfile::Create(const char* pcPath)
{
    FILE* pxFile = OpenWithFolder(pcPath, "w", true);
    if (!pxFile)
        return false;
    char acDate[100];
    char acTime[100];
    FormatLocalDate(acDate, sizeof(acDate));
    FormatLocalTime(acTime, sizeof(acTime));
    char acHeader[MAX_LINE_CHARS + 1];
    Tevra_String::Printf(acHeader, "Tevra Logfile \"%s\", opened %s %s\n\n", sizeof(acHeader), true, pcPath, acDate,
                         acTime);
    std::fputs(acHeader, pxFile);
    return std::fclose(pxFile) == 0;
}

void Tevra_PlatformLogfile::LogWithTime(const char* pcPath, const char* pcFormat, ...)
{
    if (!TEVRA_VERIFY(pcPath, "Log filename is NULL"))
        return;
    // A path the set has no room for is appended to without being emptied, so no entry is lost.
    s32 iIndex = TEVRA_INVALID_HANDLE;
    const bool bKnown = LogsWritten().Add(pcPath, true, iIndex);
    if (!bKnown && iIndex != TEVRA_INVALID_HANDLE && !Create(pcPath))
        return;

    char acEntry[MAX_LINE_CHARS + 1];
    va_list xArgs;
    va_start(xArgs, pcFormat);
    FormatEntry(acEntry, pcFormat, xArgs);
    va_end(xArgs);

    FILE* pxFile = OpenWithFolder(pcPath, "a", false);
    if (!pxFile)
        return;
    char acDate[100];
    char acTime[100];
    FormatLocalDate(acDate, sizeof(acDate));
    FormatLocalTime(acTime, sizeof(acTime));
    char acLine[MAX_LINE_CHARS + 1 + sizeof(acDate) + sizeof(acTime) + 8];
    Tevra_String::Printf(acLine, "%s\t(%s %s)\n\n", sizeof(acLine), true, acEntry, acDate, acTime);
    std::fputs(acLine, pxFile);
    std::fclose(pxFile);
}

void Tevra_PlatformLogfile::Log(const char* pcPath, const char* pcFormat, ...)
{
    if (!TEVRA_VERIFY(pcPath, "Log filename is NULL"))
        return;
    char acEntry[MAX_LINE_CHARS + 1];
    va_list xArgs;
    va_start(xArgs, pcFormat);
    FormatEntry(acEntry, pcFormat, xArgs);
    va_end(xArgs);
    AppendText(pcPath, acEntry);
}

void Tevra_PlatformLogfile::AppendText(const char* pcPath, const char* pcText)
{
    FILE* pxFile = OpenWithFolder(pcPath, "a", true);
    if (!pxFile)
        return;
    std::fputs(pcText, pxFile);
    std::fclose(pxFile);
}

void Tevra_PlatformLogfile::Reset()
{
    LogsWritten().RemoveAll();
}
