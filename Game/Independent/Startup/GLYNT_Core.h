#pragma once
// The top of the game layer. The program's main loop calls PreInit once between the engine's two start-up phases,
// Init once after them, Update once per frame for as long as it returns true, and Shutdown once at the end.
// Update runs the core state machine, which decides each frame whether the development front end, the front end
// or a game runs:
//   0 start-up               chooses the first real state (runs once)
//   1 development front end  the developer's menu of levels and servers
//   2 front end              the "FrontEnd" level, played through the game connection
//   3 in game                the game connection, which runs the game
// The game ends the program by setting quit: Update then returns false in the same frame.

#include "Independent/Core/Tevra_Types.h"

#include <string>

struct GLYNT_CrashInfo;
struct GLYNT_Mission;
class GLYNT_Core_Data;

class GLYNT_Core
{
public:
    enum eCoreState : u32
    {
        GLYNT_CORE_STATE_STARTUP = 0,
        GLYNT_CORE_STATE_DEVELOPMENT_FRONTEND = 1,
        GLYNT_CORE_STATE_FRONTEND = 2,
        GLYNT_CORE_STATE_INGAME = 3,
    };

    static constexpr f32 SETTINGS_SEND_COOLDOWN = 5.0f; // seconds between two settings messages of the server

    static bool PreInit();
    static void Init();
    // False means quit.
    static bool Update();
    static void Shutdown();

    // Runs the entry action of the state and stores it; any other value is reported and stored all the same.
    static void SetCoreState(u32 uState);
    static u32 GetCoreState();
    // The entry action of the front end.
    static void EnterFrontEnd();
    // Starts the network from the core data's start parameters (server or client, external network, local
    // players, player limit, server address); false when it did not start.
    static bool StartNetwork();
    // Stops the game's network and restarts the engine clocks (entering start-up, shutting down, a full reset of
    // the connection).
    static void StopNetwork();

    // ---- Levels ----
    static constexpr f32 GLOBAL_TIMER_RESET_SECONDS = 7200.0f;
    static constexpr u32 LOADING_BAR_TOTAL_BYTES = 80000000;
    // The path of the level to load now: the current mission's, or the environment path while it overrides
    // the mission. Empty when there is none (no mission, or a named level whose load has failed).
    static std::string GetLevelPath();
    // Loads the level file at the path (GetLevelPath's). On failure the reason is reported, the environment
    // path cleared, and nothing stays paused or flagged.
    static bool LoadEnvironment(const std::string& rxPath);
    // Between levels: the core's level state, the engine's level systems and the clock ring.
    static void ResetLevelState();
    // The command line's level: the game starts on it. A level of the mission table becomes the current
    // mission; any other name is loaded from its path, "Environments\<name>.pc", whatever its length.
    static void SetEnvironmentPath(const char* pcLevel);
    // The path of that other level, spelt from its name; empty when there is none.
    static std::string GetEnvironmentPath();
    static void SetEnvironmentPathOverride(bool bOverride);
    static bool GetEnvironmentPathOverride();
    // True while a level loads.
    static bool IsLevelLoading();
    // A console request: the server's global timers restart at the next level load.
    static void RequestGlobalTimerReset();
    static bool GetGlobalTimerResetRequest();

    // ---- The game ----
    static void SetCurrentMission(const GLYNT_Mission* pxMission);
    static const GLYNT_Mission* GetCurrentMission();
    static void SetGameTypeID(s32 eGameType);
    static s32 GetGameTypeID();
    // Single player or co-operative.
    static bool GetIsCampaign();
    // Voice chat runs only over an external network, in co-operative, deathmatch and team deathmatch games.
    static bool GetShouldUseVoiceChat();
    // The options screens' save step as they close: with a current profile, the save file is written when
    // anything changed; without one, a changed profile only reaches the platform's profile store.
    static void SaveSettingsIfChanged();

    // The quit request (the console's quit command, the development front end's quit entry) is read in the
    // development front end; quit itself ends the main loop (the front end's Quit entry sets it directly).
    static void SetQuitRequest();
    static bool GetQuitRequest();
    static void SetQuit();
    static bool GetQuit();

    // Where a finished game and the start-up go: the front end (true) or the development front end (false).
    static void SetUseFrontEnd(bool bUseFrontEnd);
    static bool GetUseFrontEnd();

    // The server has changed game settings to send to the clients, at most one message per 5 s.
    static void SetSettingsChangePending(bool bPending);
    static bool GetSettingsChangePending();
    static f32 GetSettingsSendCooldown();
    static void SetSettingsSendCooldown(f32 fSeconds);

    // ---- Console operations: what the game's console commands do to the running game ----
    // Server settings that must reach the clients. ApplyServerSetting marks the change on a networked server
    // (false elsewhere); SendSettingsRequest asks the server to send the settings, at most once per cool-down.
    static bool ApplyServerSetting();
    static bool SendSettingsRequest();
    // Limits of the current rules, clamped: score 0..65535, time 0..65535 minutes, respawn wave 0..60 s; the
    // maximum players 2..32. Each then shows the setting through its console command.
    static void SetScoreLimit(s32 iLimit);
    static void SetTimeLimit(s32 iMinutes);
    static void SetRespawnWave(s32 iSeconds);
    static void SetMaxPlayers(s32 iPlayers);
    // Enters the game from the front ends; refused while in game. Disconnect leaves it for the front end.
    static void Connect();
    static void Disconnect();
    // Map changes on the server, refused while a game starts, restarts or ends: the current map again, a named
    // map of the current game type, or the rotation's next one (NextMap with bShowOnly only names it).
    static void RestartMap();
    static void SetMap(const char16_t* pwcMissionName);
    static void NextMap(bool bShowOnly);
    // The time left (with a time limit, at most 2:46:40) or the time since the game started.
    static void ShowClock();
    // The players' status table: the host's settings, then a row per score entry (more columns on the server).
    static void ListPlayers();
    // The server's map rotation and the missions of the current game type.
    static void ListRotation();
    static void AddToRotation(const char16_t* pwcMissionName);
    static void RemoveFromRotation(s32 iSlot);
    static void ClearRotation();
    static void ListMapsForMode();
    // "-CAMP -COOP " and so on: the abbreviations of the game types the mission offers (at most 63 characters).
    static void GetModeListText(const GLYNT_Mission* pxMission, char16_t* pwcText, u32 uSize);
    // Lists the weapons that can be given, or gives one (1-based index) to a local player.
    static void GiveWeapon(u32 uLocalPlayer, s32 iWeaponIndex, bool bList);
    // The first local player asks the host for a state: spectating, playing, dead (a suicide) or respawning. The
    // last two only while the game runs and has not ended; false when nothing was asked.
    static bool RequestSpectate();
    static bool RequestPlay();
    static bool RequestSuicide();
    static bool RequestRespawn();

    // The one core-data object: game type, current mission, rules, the save record.
    static GLYNT_Core_Data& GetCoreData();

    // The project's name.
    static const char16_t* GetGameNameText();

    // The crash report: installed by the program's start-up, it writes a report of a fatal signal with a stack
    // trace to the crash file beside the program ("logfiles\crash.txt") and lets the signal end the program.
    static constexpr const char* CRASH_FILE = "logfiles\\crash.txt";
    static void InstallCrashHandler();
    // Writes the report of the crash to the crash file; true when it was written.
    static bool WriteCrashDump(const GLYNT_CrashInfo& rxCrash);
    static bool WriteMiniDump(const char* pcFileName, const GLYNT_CrashInfo& rxCrash);
    // The handler of a call to a pure virtual function: notes the reason for the crash report, then throws the
    // text "purevirtualcaught"; nothing catches it, so the program ends through the report.
    [[noreturn]] static void OnPureVirtualCall();
};
