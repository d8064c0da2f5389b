/*
 * Splits a command line into words at blanks outside double quotes and records what they ask for
 * in file-level variables, which the getters read back. ProcessCommandLine finds the words,
 * HandWordOn strips them and ProcessCommandLineArgument acts on them, stopping at the first one
 * refused. What earlier words set stays in force after a refusal and across calls until
 * ResetCommandLine. BuildCommandLine goes the other way, joining an argument array into one line.
 * The last two functions find the running program's path and make a program's folder the working
 * folder.
 */
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_Platform.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_PlatformDebug.h"

#include <climits>
#include <cstring>
#include <strings.h>
#include <unistd.h>

namespace
{
bool s_bFullScreenRequested = true;
char s_acLevelName[Tevra_Platform::MAX_LEVEL_NAME_CHARS] = {};
bool s_bLevelNameCut = false;


// Wider than the blanks ProcessCommandLine splits at: a line break is trimmed from a word's ends
// but does not separate two words.
bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Trims white space from both ends of [rpcStart, rpcEnd).
void Trim(const char*& rpcStart, const char*& rpcEnd)
{
    while (rpcStart < rpcEnd && IsSpace(*rpcStart))
        ++rpcStart;
    while (rpcEnd > rpcStart && IsSpace(rpcEnd[-1]))
        --rpcEnd;
}

// Cuts a word out of the line, trims it, takes off one pair of enclosing double quotes when it holds no other,
// trims again and hands a word that is still not empty on. False when the word is refused.
bool HandWordOn(const char* pcStart, const char* pcEnd)
{
    Trim(pcStart, pcEnd);
    // The length test keeps a lone quote from counting as both ends. For example "my level" in
    // quotes loses them, while "a""b" keeps its quotes because others lie between the outer pair.
    if (pcEnd - pcStart >= 2 && pcStart[0] == '"' && pcEnd[-1] == '"' &&
        !std::memchr(pcStart + 1, '"', static_cast<std::size_t>(pcEnd - pcStart - 2)))
    {
        ++pcStart;
        --pcEnd;
        Trim(pcStart, pcEnd);
    }
    // An empty word is skipped, not refused, so doubled blanks or a pair of quotes around nothing
    // do not end the line.
    if (pcStart == pcEnd)
        return true;

    const std::size_t uLength = static_cast<std::size_t>(pcEnd - pcStart);
    char* pcWord = TEVRA_NEW_ARRAY(char, uLength + 1);
    if (!pcWord)
        return false;
    std::memcpy(pcWord, pcStart, uLength);
    pcWord[uLength] = '\0';
    const bool bAccepted = Tevra_Platform::ProcessCommandLineArgument(pcWord);
    TEVRA_DELETE_ARRAY(pcWord);
    return bAccepted;
}
} // namespace

bool Tevra_Platform::ProcessCommandLine(const char* pcCommandLine)
{
    if (!pcCommandLine)
        return true;
    const std::size_t uLength = std::strlen(pcCommandLine);
    char* pcCopy = TEVRA_NEW_ARRAY(char, uLength + 1);
    if (!pcCopy)
        return false;
    std::memcpy(pcCopy, pcCommandLine, uLength + 1);

    bool bInQuotes = false;
    bool bAccepted = true;
    const char* pcWordStart = pcCopy;
    for (const char* pc = pcCopy;; ++pc)
    {
        // Quotes only switch the state here and stay in the word; HandWordOn takes them off. In
        // -batch "my level" the first blank splits and the second does not.
        if (*pc == '"')
        {
            bInQuotes = !bInQuotes;
            continue;
        }
        if (*pc == '\0')
        {
            // A quote left open refuses the whole line.
            bAccepted = !bInQuotes && HandWordOn(pcWordStart, pc);
            break;
        }
        if (!bInQuotes && (*pc == ' ' || *pc == '\t'))
        {
            if (!HandWordOn(pcWordStart, pc))
            {
                bAccepted = false;
                break;
            }
            pcWordStart = pc + 1;
        }
    }
    TEVRA_DELETE_ARRAY(pcCopy);
    return bAccepted;
}

bool Tevra_Platform::ProcessCommandLineArgument(const char* pcWord)
{
    if (!pcWord)
        return false;
    if (pcWord[0] != '-')
    {
        // The stored name doubles as the mark that one was given, so a second name is refused
        // until ResetCommandLine empties it.
        if (s_acLevelName[0])
        {
            Tevra_PlatformLogfile::DebugPrintf("Command line: a second level name \"%s\" after \"%s\"\n", pcWord,
                                               s_acLevelName);
            return false;
        }
        if (std::strlen(pcWord) >= MAX_LEVEL_NAME_CHARS)
        {
            Tevra_PlatformLogfile::DebugPrintf("Command line: the level name \"%s\" is longer than %u characters\n",
                                               pcWord, MAX_LEVEL_NAME_CHARS - 1);
            // A name that is too long is still accepted in its shortened form; this flag is how a
            // caller learns of it.
            s_bLevelNameCut = true;
        }
        std::strncpy(s_acLevelName, pcWord, MAX_LEVEL_NAME_CHARS - 1);
        // strncpy writes no terminator when the source fills the count, so the last place is set
        // by hand.
        s_acLevelName[MAX_LEVEL_NAME_CHARS - 1] = '\0';
        return true;
    }
    if (strcasecmp(pcWord, "-subwindow") == 0)
    {
        s_bFullScreenRequested = false;
        return true;
    }
    // Only the first six characters are compared, so anything may follow them; the word is
    // accepted and changes nothing here.
    if (strncasecmp(pcWord, "-batch", 6) == 0)
        return true;
    if (strncasecmp(pcWord, "-noassert", 9) == 0)
    {
        Tevra_Assert::SetIgnoreAll(true);
        return true;
    }
    Tevra_PlatformLogfile::DebugPrintf("Command line: unknown option \"%s\"\n", pcWord);
    return false;
}

void Tevra_Platform::ResetCommandLine()
{
    s_bFullScreenRequested = true;
    s_acLevelName[0] = '\0';
    s_bLevelNameCut = false;
}

bool Tevra_Platform::GetFullScreen()
{
    return s_bFullScreenRequested;
}

const char* Tevra_Platform::GetCommandLineLevel()
{
    return s_acLevelName;
}

bool Tevra_Platform::WasCommandLineLevelCut()
{
    return s_bLevelNameCut;
}

// The caller owns the returned array. Word 0, the program's name, is left out, so a count of one
// or less gives an empty line.
char* Tevra_Platform::BuildCommandLine(s32 iArgc, const char* const* ppcArgv)
{
    // An upper bound, starting with the terminator. For the words "a b" and "c" it reserves 1 + 6
    // + 4 = 11 characters, of which 8 are used.
    std::size_t uSize = 1;
    for (s32 i = 1; i < iArgc; ++i)
        uSize += std::strlen(ppcArgv[i]) + 3; // the word, its quotes and a separator
    char* pcLine = TEVRA_NEW_ARRAY(char, uSize);
    if (!pcLine)
        return nullptr;
    char* pcOut = pcLine;
    for (s32 i = 1; i < iArgc; ++i)
    {
        const char* pcWord = ppcArgv[i];
        // These are the two blanks ProcessCommandLine splits at, so a quoted word comes back
        // whole.
        const bool bQuote = !*pcWord || std::strpbrk(pcWord, " \t");
        if (i > 1)
            *pcOut++ = ' ';
        if (bQuote)
            *pcOut++ = '"';
        const std::size_t uLength = std::strlen(pcWord);
        std::memcpy(pcOut, pcWord, uLength);
        pcOut += uLength;
        if (bQuote)
            *pcOut++ = '"';
    }
    *pcOut = '\0';
    return pcLine;
}

bool Tevra_Platform::GetProgramPath(char* pcBuffer, u32 uSize)
{
    if (!pcBuffer || uSize == 0)
        return false;
    const ssize_t iLength = readlink("/proc/self/exe", pcBuffer, uSize - 1);
    // readlink cuts a long path without an error and adds no terminator. A result that fills the
    // space may therefore be a cut one and is refused: with uSize 16, 14 characters pass and 15 do
    // not.
    if (iLength <= 0 || static_cast<u32>(iLength) >= uSize - 1)
    {
        pcBuffer[0] = '\0';
        return false;
    }
    pcBuffer[iLength] = '\0';
    return true;
}

void Tevra_Platform::SetWorkingFolderFromCommandLine(const char* pcProgramPath)
{
    if (!pcProgramPath || !*pcProgramPath)
        return;
    const std::size_t uLength = std::strlen(pcProgramPath);
    char acFolder[PATH_MAX];
    if (uLength >= sizeof(acFolder))
    {
        Tevra_PlatformLogfile::DebugPrintf("The program path is too long to take its folder: \"%s\"\n", pcProgramPath);
        return;
    }
    std::memcpy(acFolder, pcProgramPath, uLength + 1);
    // A forward slash is looked for only when the path holds no backslash.
    char* pcSeparator = std::strrchr(acFolder, '\\');
    if (!pcSeparator)
        pcSeparator = std::strrchr(acFolder, '/');
    // Cutting at the first character would leave an empty folder name, so the working folder then
    // stays as it is.
    if (!pcSeparator || pcSeparator == acFolder)
        return;
    *pcSeparator = '\0';
    if (chdir(acFolder) != 0)
        Tevra_PlatformLogfile::DebugPrintf("Could not make \"%s\" the working folder\n", acFolder);
}
