// Where the save file lives and how its bytes reach the disk.

#include "Game/Independent/Platform/GLYNT_Platform.h"

#include "Independent/Core/Tevra_String.h"
#include "Independent/Debugging/Tevra_PlatformDebug.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
char s_acSavePath[GLYNT_Platform::MAX_PATH_CHARS] = "GLYNT_SaveFile.dat";

// Formats into a path buffer; false when the path does not fit.
bool FormatPath(char* pcBuffer, const char* pcFolder, const char* pcName)
{
    return Tevra_String::Printf(pcBuffer, "%s/%s", GLYNT_Platform::MAX_PATH_CHARS, false, pcFolder, pcName) <
           GLYNT_Platform::MAX_PATH_CHARS;
}

// Makes a folder unless it exists already; an existing folder is fine, anything else in its place is not.
bool MakeFolder(const char* pcPath)
{
    if (mkdir(pcPath, 0755) == 0)
        return true;
    if (errno != EEXIST)
        return false;
    struct stat xStat;
    return stat(pcPath, &xStat) == 0 && S_ISDIR(xStat.st_mode);
}

// The user's documents folder: $XDG_DOCUMENTS_DIR, else "Documents" in the home folder; made when missing.
bool GetDocumentsFolder(char* pcBuffer)
{
    const char* pcDocuments = std::getenv("XDG_DOCUMENTS_DIR");
    if (pcDocuments && pcDocuments[0] != '\0')
    {
        if (Tevra_String::Printf(pcBuffer, "%s", GLYNT_Platform::MAX_PATH_CHARS, false, pcDocuments) >=
            GLYNT_Platform::MAX_PATH_CHARS)
            return false;
    }
    else
    {
        const char* pcHome = std::getenv("HOME");
        if (!pcHome || pcHome[0] == '\0' || !FormatPath(pcBuffer, pcHome, "Documents"))
            return false;
    }
    return MakeFolder(pcBuffer);
}

bool WriteAll(int iFile, const u8* pData, u32 uSize)
{
    while (uSize > 0)
    {
        const ssize_t iWritten = write(iFile, pData, uSize);
        if (iWritten < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        pData += iWritten;
        uSize -= static_cast<u32>(iWritten);
    }
    return true;
}
} // namespace

void GLYNT_Platform::InitSavePath()
{
    Tevra_String::Printf(s_acSavePath, "%s", MAX_PATH_CHARS, true, SAVE_FILE_NAME);

    char acDocuments[MAX_PATH_CHARS];
    char acCompany[MAX_PATH_CHARS];
    char acGame[MAX_PATH_CHARS];
    char acFile[MAX_PATH_CHARS];
    if (!GetDocumentsFolder(acDocuments))
        return;
    if (!FormatPath(acCompany, acDocuments, "Tolvarent") || !MakeFolder(acCompany))
        return;
    if (!FormatPath(acGame, acCompany, "GLYNT") || !MakeFolder(acGame))
        return;
    if (!FormatPath(acFile, acGame, SAVE_FILE_NAME))
        return;
    std::memcpy(s_acSavePath, acFile, sizeof(s_acSavePath));
}

const char* GLYNT_Platform::GetSavePath()
{
    return s_acSavePath;
}

bool GLYNT_Platform::ReadSaveFile(u8* pBuffer, u32 uCapacity, u32& ruSize)
{
    ruSize = 0;
    const int iFile = open(s_acSavePath, O_RDONLY | O_CLOEXEC);
    if (iFile < 0)
        return false;
    bool bSound = true;
    for (;;)
    {
        u8 uProbe;
        u8* pTarget = ruSize < uCapacity ? pBuffer + ruSize : &uProbe;
        const u32 uWanted = ruSize < uCapacity ? uCapacity - ruSize : 1;
        const ssize_t iRead = read(iFile, pTarget, uWanted);
        if (iRead < 0)
        {
            if (errno == EINTR)
                continue;
            bSound = false;
            break;
        }
        if (iRead == 0)
            break;
        if (pTarget == &uProbe)
        {
            // More bytes than any save file holds.
            bSound = false;
            break;
        }
        ruSize += static_cast<u32>(iRead);
    }
    close(iFile);
    return bSound;
}

bool GLYNT_Platform::WriteSaveFile(const u8* pData, u32 uSize)
{
    // Each write goes to a file of its own beside the save file and replaces it whole: bots started from the
    // console share the player's save folder, so two programs may write at once, and neither may cut the other's.
    char acTemporary[MAX_PATH_CHARS];
    if (Tevra_String::Printf(acTemporary, "%s.XXXXXX", MAX_PATH_CHARS, false, s_acSavePath) >= MAX_PATH_CHARS)
        return false;

    const int iFile = mkostemp(acTemporary, O_CLOEXEC);
    if (iFile < 0)
    {
        Tevra_PlatformLogfile::DebugPrintf("Cannot create %s: %s\n", acTemporary, std::strerror(errno));
        return false;
    }
    fchmod(iFile, 0644);
    bool bWritten = WriteAll(iFile, pData, uSize) && fsync(iFile) == 0;
    const int iWriteError = errno;
    if (close(iFile) != 0)
        bWritten = false;
    if (!bWritten || std::rename(acTemporary, s_acSavePath) != 0)
    {
        Tevra_PlatformLogfile::DebugPrintf("Cannot write %s: %s\n", s_acSavePath,
                                           std::strerror(bWritten ? errno : iWriteError));
        unlink(acTemporary);
        return false;
    }
    return true;
}

bool GLYNT_Platform::SetAsideSaveFile()
{
    char acAside[MAX_PATH_CHARS];
    if (Tevra_String::Printf(acAside, "%s.bad", MAX_PATH_CHARS, false, s_acSavePath) >= MAX_PATH_CHARS)
        return false;
    if (std::rename(s_acSavePath, acAside) != 0)
    {
        Tevra_PlatformLogfile::DebugPrintf("Cannot move %s aside: %s\n", s_acSavePath, std::strerror(errno));
        return false;
    }
    return true;
}
