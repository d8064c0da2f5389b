/*
 * Serves the game's platform needs on a POSIX system: folder searches, level paths and loading,
 * random seeds, the pause in the background and a few input and device queries. A level load goes
 * through shared state in a fixed order: PrepareLevelLoad stores the path and turns the pause off,
 * LoadLevel or LoadLevelFallback reads the file, and FinishLevelLoad clears the path and restores
 * the pause. A fixed seed has to be set before PreInitHook and InitHook for both to use it.
 */
#include "Game/Independent/Platform/GLYNT_Platform.h"

#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/Rules/GLYNT_Mission_Table.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/Input/Tevra_Input.h"
#include "Independent/Interface/Tevra_LocalisedText.h"
#include "Independent/Core/Tevra_Random.h"
#include "Independent/Core/Tevra_String.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_System.h"
#include "PC/Window/Tevra_SDL_Window.h"
#include "Independent/Debugging/Tevra_PlatformDebug.h"
#include "Independent/FileAccess/Tevra_PlatformFileAccess.h"

#include <cstring>
#include <ctime>
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

namespace
{
constexpr u32 CLICK_KEY_SLOT = 41;

// The level load in progress: a copy of the prepared path (empty when none) with the lengths of its folder and of
// its name and where the name starts, whether a ".tvx" fallback may be tried (built from them when it is asked
// for), and the pause flag to restore when the load ends.
std::string s_xLoadPath;
// For "Environments\A1.pc" the folder length is 12, the name starts at 13 and its length is 2; the
// separator belongs to neither part.
u32 s_uLoadFolderLength = 0;
u32 s_uLoadNameStart = 0;
u32 s_uLoadNameLength = 0;
std::string s_xFallbackPath;
bool s_bFallbackAvailable = false;
bool s_bSavedPauseWhenInactive = true;
bool s_bDeviceFailed = false;
u32 s_uFixedRandomSeed = 0;

// Zero means that no seed is fixed, so zero itself cannot be chosen. The clock counts whole
// seconds, so two starts within one second get the same seed.
u32 StartSeed()
{
    return s_uFixedRandomSeed ? s_uFixedRandomSeed : static_cast<u32>(std::time(nullptr));
}
} // namespace

// Returns how many entries match, folders included, and 0 for a null folder or pattern or a folder
// that cannot be resolved or opened. pfnFound may be null when just the count is wanted. The name
// passed to it belongs to the directory entry, so a callback must copy it to keep it.
u32 GLYNT_Platform::FindFiles(const char* pcFolder, const char* pcPattern, FoundFile pfnFound, void* pUser)
{
    char acFolder[Tevra_PlatformPath::MAX_PATH_CHARS];
    if (!pcFolder || !pcPattern || !Tevra_PlatformPath::Resolve(pcFolder, acFolder, sizeof(acFolder)))
        return 0;
    DIR* pxFolder = opendir(acFolder);
    if (!pxFolder)
        return 0;
    u32 uFound = 0;
    while (const dirent* pxEntry = readdir(pxFolder))
    {
        const char* pcName = pxEntry->d_name;
        if (std::strcmp(pcName, ".") == 0 || std::strcmp(pcName, "..") == 0 ||
            !Tevra_String::MatchWildcard(pcName, pcPattern, true))
            continue;
        char acEntry[Tevra_PlatformPath::MAX_PATH_CHARS];
        struct stat xStat;
        // stat follows symbolic links, so a link to a folder counts as a folder. An entry whose
        // full path does not fit the buffer, or that stat cannot read, is still reported, but not
        // as a folder.
        const bool bFolder =
            Tevra_String::Printf(acEntry, "%s/%s", sizeof(acEntry), false, acFolder, pcName) < sizeof(acEntry) &&
            stat(acEntry, &xStat) == 0 && S_ISDIR(xStat.st_mode);
        ++uFound;
        if (pfnFound)
            pfnFound(pcName, bFolder, pUser);
    }
    closedir(pxFolder);
    return uFound;
}

std::string GLYNT_Platform::GetLevelFilePath(std::string_view xName, eLevelPathSpelling eSpelling)
{
    constexpr std::string_view EXTENSION = ".pc";
    // The spellings differ in case and separator: a level named A1 becomes "environments/A1.pc"
    // for a mission and "Environments\A1.pc" otherwise.
    const std::string_view xFolder = eSpelling == LEVEL_PATH_MISSION ? "environments/" : "Environments\\";
    std::string xPath;
    xPath.reserve(xFolder.size() + xName.size() + EXTENSION.size());
    xPath.append(xFolder).append(xName).append(EXTENSION);
    return xPath;
}

std::string GLYNT_Platform::GetMissionPath(const GLYNT_Mission* pxMission)
{
    if (!TEVRA_VERIFY(pxMission, "NULL mission passed"))
        return std::string();
    return GetLevelFilePath(pxMission->m_strName.GetTextOrEmpty(), LEVEL_PATH_MISSION);
}

// After true, FinishLevelLoad must follow before another prepare, which would otherwise save the
// false set here as the flag to restore. On false the pause flag is untouched and the stored path
// is empty, so LoadLevel fails too.
bool GLYNT_Platform::PrepareLevelLoad(const char* pcPath)
{
    s_bFallbackAvailable = false;
    s_xLoadPath.clear();
    if (!pcPath || pcPath[0] == '\0')
        return false;

    // Split into folder, name and extension at the last separator and the last dot after it.
    const char* pcName = pcPath;
    for (const char* pc = pcPath; *pc; ++pc)
    {
        if (*pc == '/' || *pc == '\\')
            pcName = pc + 1;
    }
    // Searching from the start of the name keeps a dot in a folder's name from being taken for the
    // extension.
    const char* pcDot = std::strrchr(pcName, '.');
    if (std::strlen(pcPath) >= MAX_PATH_CHARS)
        return false;
    s_xLoadPath = pcPath;
    s_uLoadFolderLength = pcName > pcPath ? static_cast<u32>(pcName - pcPath - 1) : 0;
    s_uLoadNameStart = static_cast<u32>(pcName - pcPath);
    s_uLoadNameLength = pcDot ? static_cast<u32>(pcDot - pcName) : static_cast<u32>(std::strlen(pcName));
    // A path that already ends in ".tvx", in any letter case, has no other file to fall back to.
    s_bFallbackAvailable = !(pcDot && strcasecmp(pcDot + 1, "tvx") == 0);

    // Loading goes on while the window is in the background.
    s_bSavedPauseWhenInactive = Tevra_Windows::GetPauseWhenInactive();
    Tevra_Windows::SetPauseWhenInactive(false);
    return true;
}

bool GLYNT_Platform::LoadLevel()
{
    return !s_xLoadPath.empty() && Tevra_Chunk_Loaders::LoadFile(s_xLoadPath.c_str());
}

bool GLYNT_Platform::LoadLevelFallback()
{
    const char* pcFallback = GetLevelFallbackPath();
    return pcFallback && Tevra_Chunk_Loaders::LoadFile(pcFallback);
}

const char* GLYNT_Platform::GetLevelFallbackPath()
{
    if (!s_bFallbackAvailable)
        return nullptr;
    // The fallback is given once per prepared load, and a second call returns null. The returned
    // pointer stays good until the next fallback path is built.
    s_bFallbackAvailable = false;
    // The folder, a backslash, the name and ".tvx".
    const std::string_view xPrepared = s_xLoadPath;
    s_xFallbackPath.assign(xPrepared.substr(0, s_uLoadFolderLength));
    s_xFallbackPath.append(1, '\\');
    s_xFallbackPath.append(xPrepared.substr(s_uLoadNameStart, s_uLoadNameLength));
    s_xFallbackPath.append(".tvx");
    return s_xFallbackPath.c_str();
}

bool GLYNT_Platform::FinishLevelLoad()
{
    s_bFallbackAvailable = false;
    s_xLoadPath.clear();
    Tevra_Windows::SetPauseWhenInactive(s_bSavedPauseWhenInactive);
    return true;
}

void GLYNT_Platform::SetFixedRandomSeed(u32 uSeed)
{
    s_uFixedRandomSeed = uSeed;
}

void GLYNT_Platform::PreInitHook()
{
    Tevra_Random::SeedSecondary(StartSeed());
    GLYNT_Core_Data::Get().SetLanguage(Tevra_LocalisedText::GetLanguage());
}

void GLYNT_Platform::InitHook()
{
    Tevra_Random::SeedSecondary(StartSeed());
    // The placed particle effects draw from a stream of their own, from the same seed.
    Tevra_PFX_System::SeedOwnRandom(StartSeed());
}

bool GLYNT_Platform::GetPauseWhenInactive()
{
    return Tevra_Windows::GetPauseWhenInactive();
}

void GLYNT_Platform::SetPauseWhenInactive(bool bPause)
{
    Tevra_Windows::SetPauseWhenInactive(bPause);
}

void GLYNT_Platform::UpdatePauseWhenInactive(bool bExternalNetworkActive)
{
    Tevra_Windows::SetPauseWhenInactive(!bExternalNetworkActive);
}

bool GLYNT_Platform::IsAnyKeyNewlyPressed()
{
    return Tevra_Input::IsAnyKeyNewlyPressed();
}

// Compares the slot's state with its previous one, so a button held down counts once.
bool GLYNT_Platform::IsClickNewlyPressed()
{
    return Tevra_Input::GetKeyState(CLICK_KEY_SLOT) == Tevra_Input::KEY_DOWN &&
           Tevra_Input::GetPreviousKeyState(CLICK_KEY_SLOT) != Tevra_Input::KEY_DOWN;
}

void GLYNT_Platform::GetMovieSubtitleArea(bool bSecondStyle, bool bWidescreen, f32& rfLeft, f32& rfTop, f32& rfRight,
                                          f32& rfBottom)
{
    // Both styles are 0.85 wide. The first uses the band from 0.85 to 1.0 and ignores bWidescreen.
    rfLeft = 0.075f;
    rfRight = 0.925f;
    if (bSecondStyle)
    {
        rfTop = 0.0f;
        rfBottom = bWidescreen ? 0.925f : 0.8f;
    }
    else
    {
        rfTop = 0.85f;
        rfBottom = 1.0f;
    }
}

void GLYNT_Platform::DeviceFailureHook(const char* pcReason)
{
    s_bDeviceFailed = true;
    Tevra_PlatformLogfile::DebugPrintf("%s\nThe game needs OpenGL 3.3 to draw its picture and cannot run.\n",
                                       pcReason && *pcReason ? pcReason : "The render device could not be made.");
}

bool GLYNT_Platform::HasDeviceFailed()
{
    return s_bDeviceFailed;
}
