/*
 * Turns a path in the engine's spelling into one the file system can open, building it component
 * by component in the caller's buffer. Resolve starts from the root folder or from the data root,
 * appends each component as written and, when that does not exist, searches the folder built so
 * far for a name differing only in case. The data root is a shared buffer without a lock, so
 * SetDataRoot must not run while another thread resolves a path.
 */
#include "Independent/FileAccess/Tevra_PlatformFileAccess.h"

#include <cstring>
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

namespace
{
char s_acDataRoot[Tevra_PlatformPath::MAX_PATH_CHARS] = "";

// Appends text to a path being built; false when it would not fit.
bool Append(char* pcOut, u32& ruLength, u32 uOutSize, const char* pcText, u32 uTextLength)
{
    // The extra 1 is the terminator: with 10 characters of room and 6 used, 3 more fit exactly and
    // 4 do not. A refusal leaves the text unchanged.
    if (ruLength + uTextLength + 1 > uOutSize)
        return false;
    std::memcpy(pcOut + ruLength, pcText, uTextLength);
    ruLength += uTextLength;
    pcOut[ruLength] = '\0';
    return true;
}

bool Exists(const char* pcPath)
{
    struct stat xStat;
    return stat(pcPath, &xStat) == 0;
}

// Looks in the folder pcFolder ("" for the current directory) for an entry whose name equals the component
// without case; copies its real name into pcName.
bool FindWithoutCase(const char* pcFolder, const char* pcComponent, u32 uComponentLength, char* pcName,
                     u32 uNameSize)
{
    DIR* pxDir = opendir(pcFolder[0] ? pcFolder : ".");
    if (!pxDir)
        return false;
    bool bFound = false;
    while (dirent* pxEntry = readdir(pxDir))
    {
        const std::size_t uLength = std::strlen(pxEntry->d_name);
        // The component is not terminated, as it lies inside the longer path, so the lengths are
        // compared first. The strict test against uNameSize leaves room for the terminator.
        if (uLength == uComponentLength && strncasecmp(pxEntry->d_name, pcComponent, uLength) == 0 &&
            uLength < uNameSize)
        {
            std::memcpy(pcName, pxEntry->d_name, uLength + 1);
            bFound = true;
            break;
        }
    }
    closedir(pxDir);
    return bFound;
}
} // namespace

void Tevra_PlatformPath::SetDataRoot(const char* pcFolder)
{
    // Cleared first, so a null or overlong folder leaves relative paths under the current
    // directory instead of a previous root.
    s_acDataRoot[0] = '\0';
    if (!pcFolder)
        return;
    const std::size_t uLength = std::strlen(pcFolder);
    if (uLength + 1 > sizeof(s_acDataRoot))
        return;
    std::memcpy(s_acDataRoot, pcFolder, uLength + 1);
    for (char* pc = s_acDataRoot; *pc; ++pc)
        if (*pc == '\\')
            *pc = '/';
}

const char* Tevra_PlatformPath::GetDataRoot()
{
    return s_acDataRoot;
}

bool Tevra_PlatformPath::Resolve(const char* pcPath, char* pcOut, u32 uOutSize)
{
    if (!pcPath || !pcOut || uOutSize == 0)
        return false;
    pcOut[0] = '\0';
    u32 uLength = 0;

    // An absolute path ignores the data root.
    const bool bAbsolute = pcPath[0] == '/' || pcPath[0] == '\\';
    if (bAbsolute)
    {
        if (!Append(pcOut, uLength, uOutSize, "/", 1))
            return false;
    }
    else if (s_acDataRoot[0])
    {
        const u32 uRootLength = static_cast<u32>(std::strlen(s_acDataRoot));
        if (!Append(pcOut, uLength, uOutSize, s_acDataRoot, uRootLength))
            return false;
        if (pcOut[uLength - 1] != '/' && !Append(pcOut, uLength, uOutSize, "/", 1))
            return false;
    }

    // Once a component is missing, nothing below it can exist: the rest is kept as written.
    bool bMatching = true;
    const char* pcCursor = pcPath;
    while (*pcCursor)
    {
        // Runs of separators are skipped, so doubled ones collapse and a trailing one is dropped.
        while (*pcCursor == '/' || *pcCursor == '\\')
            ++pcCursor;
        if (!*pcCursor)
            break;
        const char* pcEnd = pcCursor;
        while (*pcEnd && *pcEnd != '/' && *pcEnd != '\\')
            ++pcEnd;
        const u32 uComponentLength = static_cast<u32>(pcEnd - pcCursor);

        // The length test keeps a relative path without a data root from gaining a leading '/' and
        // becoming absolute.
        if (uLength > 0 && pcOut[uLength - 1] != '/' && !Append(pcOut, uLength, uOutSize, "/", 1))
            return false;
        // Remembers where the component begins, so that it can be cut off for the folder search
        // and replaced.
        const u32 uFolderLength = uLength;
        if (!Append(pcOut, uLength, uOutSize, pcCursor, uComponentLength))
            return false;

        if (bMatching && !Exists(pcOut))
        {
            char acName[256];
            // Cutting here leaves just the folder. For "Logfiles" under "data/", where only
            // "logfiles" exists, "data/Logfiles" becomes "data/" for the search and then
            // "data/logfiles".
            pcOut[uFolderLength] = '\0';
            if (FindWithoutCase(pcOut, pcCursor, uComponentLength, acName, sizeof(acName)))
            {
                uLength = uFolderLength;
                if (!Append(pcOut, uLength, uOutSize, acName, static_cast<u32>(std::strlen(acName))))
                    return false;
            }
            else
            {
                // Only the first character was overwritten by the cut, so putting it back restores
                // the whole component; uLength still counts it.
                pcOut[uFolderLength] = pcCursor[0];
                bMatching = false;
            }
        }
        pcCursor = pcEnd;
    }
    return true;
}
