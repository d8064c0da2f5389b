#pragma once
// The game's platform functions on the PC: where the save file lives and how its bytes reach the disk, the
// level file paths, the pause-while-inactive flag, and the small hooks the engine and the game core call.

#include "Independent/Core/Tevra_Types.h"

#include <string>
#include <string_view>

struct GLYNT_Mission;

class GLYNT_Platform
{
public:
    static constexpr u32 MAX_PATH_CHARS = 4096; // including the terminator
    static constexpr const char* SAVE_FILE_NAME = "GLYNT_SaveFile.dat";

    // ---- The save file ----
    // Places the save file in "Tolvarent/GLYNT" under the user's documents folder ($XDG_DOCUMENTS_DIR, else
    // ~/Documents), making the folders that are missing. Without a documents folder, or when a folder cannot be
    // made, the file stays "GLYNT_SaveFile.dat" in the current directory.
    static void InitSavePath();
    static const char* GetSavePath();
    // Reads the whole save file into pBuffer. False when the file is missing or unreadable, or holds more than
    // uCapacity bytes; else true with its size in ruSize.
    static bool ReadSaveFile(u8* pBuffer, u32 uCapacity, u32& ruSize);
    // Writes the bytes to a temporary file beside the save file, flushes it to the disk and renames it into
    // place, so that the old file stays whole until the new one is complete. False on any failure.
    static bool WriteSaveFile(const u8* pData, u32 uSize);
    // Moves a save file the game could not use aside, to the same name with ".bad" added (replacing an older
    // one), so that the next save does not overwrite what the player may want back. False when it failed.
    static bool SetAsideSaveFile();

    // ---- Levels ----
    // Calls pfnFound for each entry of a folder (a path as the engine writes it, under the data root) whose name
    // matches the pattern ('*' and '?') without regard to case, in the order the system lists them. Returns the
    // number of matches; 0 when the folder cannot be read.
    using FoundFile = void (*)(const char* pcName, bool bFolder, void* pUser);
    static u32 FindFiles(const char* pcFolder, const char* pcPattern, FoundFile pfnFound, void* pUser);
    // How a level's platform file is spelt. A mission of the table is named as the platform names its files,
    // "environments/<name>.pc"; a level named by the developer (the command line) as the tools name it,
    // "Environments\<name>.pc". Both name the same file (the file layer maps '\' to '/' and ignores case); the
    // log shows each as it is spelt.
    enum eLevelPathSpelling : u32
    {
        LEVEL_PATH_MISSION = 0,
        LEVEL_PATH_NAMED = 1,
    };
    // The one place that spells the path of a level's platform file from the level's base name. No length limit:
    // a name too long for the file system fails where the file is opened, never as another, shorter name.
    static std::string GetLevelFilePath(std::string_view xName, eLevelPathSpelling eSpelling);
    // The path of a mission's platform file; empty for no mission.
    static std::string GetMissionPath(const GLYNT_Mission* pxMission);
    // Level-load preparation: keeps a copy of the path with whether its extension differs from "tvx", and lets
    // the program keep loading while its window is inactive. False without a path or with one of MAX_PATH_CHARS
    // characters or more. LoadLevel and LoadLevelFallback load what was prepared, until FinishLevelLoad.
    static bool PrepareLevelLoad(const char* pcPath);
    // Loads the prepared path as a chunk file.
    static bool LoadLevel();
    // Loads the fallback path instead (see below); false when there is none or it does not load.
    static bool LoadLevelFallback();
    // The path to try when the prepared one cannot be loaded: its folder, a backslash, its name and ".tvx".
    // Given once per preparation and only when the extension differed; null otherwise.
    static const char* GetLevelFallbackPath();
    // Ends the level load: the pause-while-inactive flag is restored.
    static bool FinishLevelLoad();

    // ---- The pause-while-inactive flag of the main window's message pump ----
    static bool GetPauseWhenInactive();
    static void SetPauseWhenInactive(bool bPause);
    // Every game frame: a local game holds while the window is inactive, an external network game runs on.
    static void UpdatePauseWhenInactive(bool bExternalNetworkActive);

    // ---- Start-up hooks ----
    // A seed for the secondary random stream in place of the clock, for runs that must repeat (0: the clock).
    static void SetFixedRandomSeed(u32 uSeed);
    // The game's pre-initialisation: seeds the secondary random stream, which drives repeatable game logic, from
    // the current time in seconds (or the fixed seed), and gives the core data the engine's current language.
    static void PreInitHook();
    // The game's start: seeds the secondary random stream again.
    static void InitHook();
    // The sound device could not be started: the game runs on without sound (the sound system has said so).
    static void SoundDeviceFailed() {}

    // ---- The render device ----
    // The engine's device-failure hook: the reason goes to the debugger output and the log, and the failure is
    // kept; the program ends once the engine's first phase is over (a game without a picture cannot be played).
    static void DeviceFailureHook(const char* pcReason);
    static bool HasDeviceFailed();

    // ---- Small hooks ----
    static bool IsFeatureEnabled() { return false; }
    static bool IsDevFeatureEnabled() { return false; }
    static const char16_t* GetPressAnyKeyText() { return u"Press any key to continue"; }
    static bool UpdateHook() { return true; }
    // The loading screen's "press any key".
    static bool IsAnyKeyNewlyPressed();
    // The front-end controls' click: the click key went down this frame.
    static bool IsClickNewlyPressed();

    // Movie subtitles: the game font, the text scale and the text area in screen fractions.
    static s32 GetMovieSubtitleFont() { return 0; }
    static f32 GetMovieSubtitleScale() { return 0.5f; }
    static void GetMovieSubtitleArea(bool bSecondStyle, bool bWidescreen, f32& rfLeft, f32& rfTop, f32& rfRight,
                                     f32& rfBottom);
};
