// The game core's console operations: the server's limits and settings that must reach the clients, the map
// rotation, the missions of the game type and the weapons a developer may give. The game's console commands
// parse their arguments and call these; everything they report goes to the console.

#include "Game/Independent/Startup/GLYNT_Core.h"

#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/Rules/GLYNT_Core_Data_GameRules.h"
#include "Game/Independent/Startup/GLYNT_Core_State.h"
#include "Game/Independent/Startup/GLYNT_Game_Core.h"
#include "Game/Independent/Player/Control/GLYNT_ControllerEntity.h"
#include "Game/Independent/Player/Control/GLYNT_PlayerState_Client.h"
#include "Game/Independent/Entity/Actor/Human/GLYNT_PlayerStateProperties.h"
#include "Game/Independent/Startup/GLYNT_Game_State.h"
#include "Game/Independent/Rules/GLYNT_Mission_Table.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Game/Independent/Inventory/GLYNT_ServerInventory_System.h"
#include "Game/Independent/Rules/GLYNT_Weapon_Types.h"
#include "Game/Independent/Multiplayer/Score/GLYNT_PlayerScore.h"
#include "Game/Independent/Multiplayer/Score/GLYNT_Score_System.h"
#include "Game/Independent/Rules/GLYNT_Teams.h"
#include "Independent/Console/Tevra_CommandConsole.h"
#include "Independent/Core/Tevra_String.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Game/Independent/Interface/GLYNT_Text_Enums.h"
#include "Independent/Interface/Tevra_LocalisedText.h"
#include "Independent/Multiplayer/Tevra_Multiplayer_Comms_System.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_Network.h"

namespace
{
using Console = Tevra_CommandConsole;

// The chat line that tells every player the server's settings changed.
constexpr s32 TEXT_SETTINGS_CHANGED = 1502;

constexpr s32 MAX_RESPAWN_WAVE = 60;
// Caps ShowClock's display only while there is a time limit; elapsed time is shown uncapped.
constexpr s32 MAX_CLOCK_SECONDS = 10000;
// Holds the longest mode list: the twelve abbreviations, each with its dash and space, come to 61
// characters, and the terminator makes 62. A new game type with a longer abbreviation needs a
// larger buffer.
constexpr u32 MODE_LIST_SIZE = 64;
// Size of the buffers MissionDisplayName falls back on: 63 characters and the terminator.
constexpr u32 MISSION_NAME_SIZE = 64;
constexpr char16_t SEPARATOR[] = u"-----------------";
constexpr char16_t LONG_SEPARATOR[] = u"------------------------------------";

// The weapons a developer may give, numbered from 1 in the console, with the text of each name.
struct GiveWeaponRow
{
    // Passed to the inventory when the weapon is given, and compared with a player's chosen
    // weapons in FindGiveWeapon.
    GLYNT_Weapon_Type eType;
    // Id of the localised text that WeaponName looks up.
    s32 iTextID;
};
// The order of the rows is the numbering the console user sees: row 0 is weapon 1. A row inserted
// in the middle renumbers those after it, so append new weapons at the end to keep the numbers
// stable.
constexpr GiveWeaponRow GIVE_WEAPON_TABLE[] = {
    {GLYNT_WEAPON_M16, 269},       {GLYNT_WEAPON_DASHKOV12, 273}, {GLYNT_WEAPON_BARRET, 276},
    {GLYNT_WEAPON_M249, 277},      {GLYNT_WEAPON_SATCHEL, 278},   {GLYNT_WEAPON_CLAYMORE, 280},
    {GLYNT_WEAPON_M21, 281},       {GLYNT_WEAPON_M60, 284},       {GLYNT_WEAPON_CAR15, 271},
    {GLYNT_WEAPON_CAR15_M203, 272}, {GLYNT_WEAPON_M16_M203, 270}, {GLYNT_WEAPON_M24, 282},
    {GLYNT_WEAPON_MCRT, 283},      {GLYNT_WEAPON_SHAVOFF7, 275},  {GLYNT_WEAPON_SHOTGUN, 274},
    {GLYNT_WEAPON_COLT45, 286},    {GLYNT_WEAPON_G3, 287},        {GLYNT_WEAPON_CAG10, 288},
    {GLYNT_WEAPON_PSG1, 289},      {GLYNT_WEAPON_M240, 285},      {GLYNT_WEAPON_AT4, 279},
};
// Counted from the table, so a new row extends both the printed list and the accepted index range
// without further edits.
constexpr s32 NUM_GIVE_WEAPONS = static_cast<s32>(sizeof(GIVE_WEAPON_TABLE) / sizeof(GIVE_WEAPON_TABLE[0]));

// The abbreviation of each game type in mode lists.
constexpr const char16_t* MODE_ABBREVIATIONS[GLYNT_NUM_PLAYABLE_GAME_TYPES] = {
    u"CAMP", u"COOP", u"DM", u"TDM", u"CTF", u"KOTH", u"S&D", u"A&D", u"FB", u"DM", u"TAG", u"TTAG",
};

// Both bounds are inclusive and iMin must not exceed iMax. With the range 0 to 60, -5 gives 0, 60
// stays 60 and 75 gives 60.
s32 Clamp(s32 iValue, s32 iMin, s32 iMax)
{
    return iValue < iMin ? iMin : iValue > iMax ? iMax : iValue;
}

GLYNT_Core_Data& CoreData()
{
    return GLYNT_Core::GetCoreData();
}

bool IsNetworkClient()
{
    // A game without a network is not a client here. The server-only commands therefore run in it,
    // and changed limits are shown in it, just as on a server.
    return Tevra_Network::IsNetworkInitialised() && !Tevra_Network::IsServer();
}

bool IsInGame()
{
    return GLYNT_Core::GetCoreState() == GLYNT_Core::GLYNT_CORE_STATE_INGAME;
}

// Map changes wait while a game starts, restarts or ends.
bool RefusedOutsidePlay()
{
    // A true result means the refusal has already been printed, so a caller just returns. Because
    // of that message, call this only where a refusal really applies.
    if (GLYNT_Game_State::IsInPlay())
        return false;
    Console::Printf(u"Can't execute command right now. wait a bit...");
    return true;
}

// Server-only commands say so on a networked client.
bool RefusedOnClient()
{
    // Follows the same convention as RefusedOutsidePlay: true means refused and already reported.
    if (!IsNetworkClient())
        return false;
    Console::Printf(u"commands only runs on server.");
    return true;
}

// The first local player asks his host for a state; a machine without a local player says so.
bool RequestLocalPlayerState(s32 iState)
{
    GLYNT_ControllerEntity* pxPlayer = GLYNT_Game_Core::GetLocalPlayer(0);
    // A missing player and a player without a state object both end as null, so the one test below
    // covers the two cases.
    GLYNT_PlayerState_Client* pxState = pxPlayer ? pxPlayer->GetPlayerState() : nullptr;
    if (!pxState)
    {
        Console::Printf(u"No local player to ask for.");
        return false;
    }
    // The answer of RequestState is passed on unchanged, and it becomes the result of the public
    // Request functions.
    return pxState->RequestState(iState, 0);
}

// Death and respawn are asked for only while the game runs and has not ended.
bool RequestLocalPlayerStateInPlay(s32 iState)
{
    // Both conditions are needed: the game must be running and must not have reached its end.
    // Nothing is sent to the host otherwise, and the caller gets false.
    if (!GLYNT_Game_State::IsRunning() || GLYNT_Game_State::HasGameEnded())
    {
        Console::Printf(u"Can't execute command right now. wait a bit...");
        return false;
    }
    return RequestLocalPlayerState(iState);
}

// A localised text, or none while the texts are not loaded.
const char16_t* LocalisedText(s32 iTextID)
{
    // Callers have to cope with null: SendSettingsRequest then leaves out the chat line, and
    // WeaponName puts an empty string in its place.
    return Tevra_LocalisedText::IsOperational() ? GLYNT_Text_Enums::GetText(iTextID) : nullptr;
}

// Shows a setting through its console command (when the game has registered it).
void ShowSetting(const char16_t* pwcCommand)
{
    if (!Console::CmdExists(pwcCommand))
        return;
    // ExecuteLine needs a place for its result, but the outcome is not used. The line is the bare
    // command name with no value after it.
    bool bResult = false;
    Console::ExecuteLine(pwcCommand, bResult, nullptr);
}

// A limit of the current rules changed: on the server the clients hear of it; the command shows it unless this
// is a networked client.
void LimitChanged(const char16_t* pwcCommand)
{
    if (Tevra_Network::IsServer())
        GLYNT_Core::SendSettingsRequest();
    // On a server this comes after the request to the clients; without a network it is the only
    // effect. A networked client stays silent here.
    if (!IsNetworkClient())
        ShowSetting(pwcCommand);
}

// The mission's name in the current language; its level name when it has none.
const char16_t* MissionDisplayName(const GLYNT_Mission* pxMission, char16_t* pwcBuffer, u32 uSize)
{
    // The result may be a literal, the mission's own text or the caller's buffer. Use the returned
    // pointer, not the buffer, which stays unwritten in the first two cases, and keep the buffer
    // alive as long as the pointer is used.
    if (!pxMission)
        return u"";
    const u32 uLanguage = CoreData().GetLanguage();
    // The range test has to come first, because the language is used as an index into the
    // mission's names. A language out of range or without a name falls through to the level name.
    if (uLanguage < GLYNT_NUM_LANGUAGES && pxMission->m_apwszDisplayNames[uLanguage])
        return pxMission->m_apwszDisplayNames[uLanguage];
    // One place is kept back for the terminator written below, so a buffer of 64 takes at most 63
    // characters. uSize must be at least 1, since uSize - 1 would wrap around at zero.
    Tevra_String::CopyNarrowToWide(uSize - 1, pwcBuffer, pxMission->m_strName.GetTextOrEmpty());
    pwcBuffer[uSize - 1] = 0;
    return pwcBuffer;
}

const GiveWeaponRow* FindGiveWeapon(GLYNT_Weapon_Type eType)
{
    for (const GiveWeaponRow& rxRow : GIVE_WEAPON_TABLE)
        if (rxRow.eType == eType)
            return &rxRow;
    // A weapon outside the table is a normal outcome: GiveWeapon then leaves out the player's
    // weapon load.
    return nullptr;
}

const char16_t* WeaponName(const GiveWeaponRow& rxRow)
{
    const char16_t* pwcName = LocalisedText(rxRow.iTextID);
    // Never null, so the result can go straight into a %s.
    return pwcName ? pwcName : u"";
}
} // namespace

bool GLYNT_Core::ApplyServerSetting()
{
    // Without a network, or with one that is not external, there are no remote clients to tell, so
    // this returns quietly with no assertion.
    if (!Tevra_Network::IsNetworkInitialised() || !Tevra_Network::IsExternalNetworkActive())
        return false;
    if (!TEVRA_VERIFY(Tevra_Network::IsServer(), "Can only be executed on server."))
        return false;
    // Only marks the change; no message leaves from here. SendSettingsRequest clears the mark once
    // it has sent one.
    SetSettingsChangePending(true);
    return true;
}

bool GLYNT_Core::SendSettingsRequest()
{
    // Refusing here leaves the pending mark as it is, so a marked change stays marked through the
    // cool-down.
    if (GetSettingsSendCooldown() > 0.0f)
        return false;
    Tevra_Message* pxMessage = Tevra_Network::CreateMessage(GLYNT_MSG_GAME_SETTINGSREQ, 0, 0);
    if (!pxMessage)
        return false;
    // The answer goes to every client machine when the server itself, or a machine without players, asks.
    const Tevra_Guid uClient = Tevra_Network::GetClientID();
    const bool bEveryone = Tevra_Network::IsServer() || uClient == TEVRA_GUID_UNREGISTERED;
    pxMessage->SetTo(TEVRA_GUID_SERVER);
    // The sender field decides who gets the answer, so it does not always name this machine. The
    // server puts all remote clients there; a registered client puts its own id and is answered
    // alone.
    pxMessage->SetFrom(bEveryone ? static_cast<Tevra_Guid>(TEVRA_GUID_ALLREMOTECLIENTS) : uClient);
    pxMessage->SetGuaranteed(true);
    Tevra_Network::SendToServer(pxMessage, true, true);
    if (const char16_t* pwcLine = LocalisedText(TEXT_SETTINGS_CHANGED))
        Tevra_Multiplayer_Comms_System::SendServerText(pwcLine);
    // Done only after the message has been handed over. Both early returns above leave the mark
    // and the cool-down untouched, so a failed attempt does not use up the five seconds.
    SetSettingsChangePending(false);
    SetSettingsSendCooldown(SETTINGS_SEND_COOLDOWN);
    return true;
}

void GLYNT_Core::SetScoreLimit(s32 iLimit)
{
    // The clamped value is stored before LimitChanged runs, so the value shown is the one in
    // force: an input of 70000 is stored and shown as 65535.
    CoreData().GetCurrentGameRules().SetScoreLimit(Clamp(iLimit, 0, GLYNT_MAX_SCORE_LIMIT));
    LimitChanged(u"ScoreLimit");
}

void GLYNT_Core::SetTimeLimit(s32 iMinutes)
{
    CoreData().GetCurrentGameRules().SetTimeLimit(Clamp(iMinutes, 0, GLYNT_MAX_TIME_LIMIT));
    LimitChanged(u"TimeLimit");
}

void GLYNT_Core::SetRespawnWave(s32 iSeconds)
{
    // Written straight to the field rather than through a setter as for the other two limits, so
    // this clamp is the bound that applies here: 75 becomes 60 and -1 becomes 0.
    CoreData().GetCurrentGameRules().m_iRespawnWave = Clamp(iSeconds, 0, MAX_RESPAWN_WAVE);
    LimitChanged(u"RespawnDelay");
}

void GLYNT_Core::SetMaxPlayers(s32 iPlayers)
{
    // Clamping is done on signed numbers and the cast comes last. A negative input therefore
    // becomes the minimum of 2; cast first, it would turn into a huge unsigned number and end at
    // the maximum of 32.
    CoreData().SetMaxPlayers(static_cast<u32>(Clamp(iPlayers, static_cast<s32>(GLYNT_Core_Data::MIN_PLAYERS),
                                                    static_cast<s32>(GLYNT_Core_Data::MAX_PLAYERS))));
    if (!IsNetworkClient())
        ShowSetting(u"LocalPlayers");
}

void GLYNT_Core::Connect()
{
    if (GetCoreState() == GLYNT_CORE_STATE_INGAME)
    {
        Console::Printf(u"Already in game. Disconnect first");
        return;
    }
    // Entering the game clears the pending settings and their cool-down and starts the connection.
    SetCoreState(GLYNT_CORE_STATE_INGAME);
}

void GLYNT_Core::Disconnect()
{
    if (!IsInGame())
    {
        Console::Printf(u"fail to disconnect. Not in game.");
        return;
    }
    // Leaving goes through the termination of the connection, with a reason that names the return
    // to the front end, instead of setting the core state directly.
    GLYNT_Core_State::TerminateConnection(GLYNT_Core_State::GLYNT_CONNECTION_PROBLEM_QUIT_TO_FRONTEND);
}

void GLYNT_Core::RestartMap()
{
    if (RefusedOutsidePlay())
        return;
    // A restart is a map change whose next mission is the current one.
    if (Tevra_Network::IsNetworkInitialised())
        GLYNT_Core_State::SetNextMission(CoreData().GetCurrentMission());
}

void GLYNT_Core::SetMap(const char16_t* pwcMissionName)
{
    // The in-game test comes first so that a map can be chosen from the front ends. The order also
    // keeps the "wait a bit" line from being printed there, since RefusedOutsidePlay prints as
    // soon as it refuses.
    if (IsInGame() && RefusedOutsidePlay())
        return;
    const GLYNT_Mission* pxMission = GLYNT_Mission_Table::FindMissionByName(pwcMissionName);
    if (!GLYNT_Mission_Table::HasCategory(pxMission, CoreData().GetGameType()))
    {
        Console::Printf(u"Map \"%s\" not available for this game mode.", pwcMissionName ? pwcMissionName : u"");
        return;
    }
    // With a network the change goes through the connection as the next mission; without one the
    // choice is simply stored as the current mission.
    if (Tevra_Network::IsNetworkInitialised())
        GLYNT_Core_State::SetNextMission(pxMission);
    else
        CoreData().SetCurrentMission(pxMission);
}

void GLYNT_Core::NextMap(bool bShowOnly)
{
    if (RefusedOnClient())
        return;
    GLYNT_Core_Data& rxData = CoreData();
    if (rxData.GetRotationSize() == 0)
    {
        Console::Printf(u"No maps in rotation.");
        return;
    }
    if (bShowOnly)
    {
        // Starts as null and the call's result is not tested: if no map comes back,
        // MissionDisplayName turns the null into an empty name.
        const GLYNT_Mission* pxNext = nullptr;
        rxData.GetNextRotationMap(pxNext, false);
        char16_t awcName[MISSION_NAME_SIZE];
        Console::Printf(u"Next Map : %s", MissionDisplayName(pxNext, awcName, MISSION_NAME_SIZE));
        return;
    }
    // Placed after the show-only branch, so the next map can still be named while a game starts,
    // restarts or ends; only the change itself has to wait.
    if (IsInGame() && RefusedOutsidePlay())
        return;
    // No mission named: the rotation decides.
    if (Tevra_Network::IsNetworkInitialised())
        GLYNT_Core_State::SetNextMission(nullptr);
}

void GLYNT_Core::ShowClock()
{
    if (!GLYNT_Game_State::IsRunning())
    {
        Console::Printf(u"Can't execute command. Game not running.");
        return;
    }
    const bool bTimeLimit = GLYNT_Game_State::HasTimeLimit();
    // The cast drops the fraction, so 59.9 seconds count as 59.
    s32 iSeconds = static_cast<s32>(GLYNT_Game_State::GetClockSeconds());
    // With a time limit the clock counts what is left, and a value below zero is shown as 0:00:00.
    if (bTimeLimit)
        iSeconds = Clamp(iSeconds, 0, MAX_CLOCK_SECONDS);
    // For example, 3725 seconds give 1 hour, (3725 / 60) % 60 = 2 minutes and 3725 % 60 = 5
    // seconds, printed as 1:02:05.
    const s32 iHours = iSeconds / 3600;
    const s32 iMinutes = (iSeconds / 60) % 60;
    Console::Printf(bTimeLimit ? u"Time left in the game : %d:%02d:%02d"
                               : u"Time elapsed since start of the game : %d:%02d:%02d",
                    iHours, iMinutes, iSeconds % 60);
}

namespace
{
// The table's short team names; a value that names no side shows empty.
const char* StatusTeamName(s32 iTeam)
{
    switch (iTeam)
    {
    case GLYNT_TEAM_USARMY: return "US";
    case GLYNT_TEAM_MILITIA: return "MIL";
    case GLYNT_TEAM_DEATHMATCH: return "DM";
    case GLYNT_TEAM_MP_ALPHA: return "A";
    case GLYNT_TEAM_MP_BETA: return "B";
    default: return "";
    }
}

void PrintStatusDashes(u32 uCount)
{
    char16_t acLine[128];
    // The buffer takes 127 dashes and the terminator; a longer request is cut to that length.
    const u32 uKept = uCount < 127 ? uCount : 127;
    for (u32 u = 0; u < uKept; ++u)
        acLine[u] = u'-';
    acLine[uKept] = 0;
    Console::Printf(u"%s", acLine);
}
} // namespace

void GLYNT_Core::ListPlayers()
{
    // The score table is brought up to date every frame; a game without one lists no rows.
    GLYNT_Core_Data& rxData = GLYNT_Core_Data::Get();
    const GLYNT_Core_Data_GameRules& rxRules = rxData.GetCurrentGameRules();
    const char16_t* pwcHost = Tevra_Network::GetHostName();
    const char* pcMessage = rxData.GetServerMessage();
    const char* pcMode = rxData.GetModeName();
    const s32 iClock = static_cast<s32>(GLYNT_Game_State::GetClockSeconds());
    // Unlike ShowClock, this table does not ask whether a game runs, so a negative clock is raised
    // to zero here; there is no upper cap.
    const s32 iSeconds = iClock < 0 ? 0 : iClock;
    PrintStatusDashes(49);
    Console::Printf(u"Host Name    : %s", pwcHost ? pwcHost : u"");
    // In these wide format strings %S takes narrow text and %s takes char16_t text. Each argument
    // must match its letter, so changing the type of a text means changing the format too.
    Console::Printf(u"Host Message : %S", pcMessage ? pcMessage : "");
    Console::Printf(u"Game Type    : %S", pcMode ? pcMode : "");
    Console::Printf(u"Score Limit  : %d", rxRules.m_iScoreLimit);
    Console::Printf(u"Time  Limit  : %d", rxRules.m_iTimeLimit);
    Console::Printf(u"Time  Out    : %d", GLYNT_Core_State::GetClientTimeoutSetting());
    Console::Printf(u"Time         : %d:%02d:%02d", iSeconds / 3600, (iSeconds / 60) % 60, iSeconds % 60);
    Console::Printf(u"Num Players  : %d/%d", static_cast<s32>(Tevra_Network::GetNumberOfPlayers()),
                    static_cast<s32>(Tevra_Network::GetMaxNumberOfPlayers()));
    PrintStatusDashes(49);

    // A machine without a network gets the server's table, with the machine and idle columns. This
    // flag picks both the heading and the row format, so change the two together.
    const bool bServer = !Tevra_Network::IsNetworkInitialised() || Tevra_Network::IsServer();
    const GLYNT_ScoreHooks& rxHooks = GLYNT_Score_System::GetHooks();
    if (bServer)
    {
        // The line is as wide as a server row: the eleven columns take 74 characters and the bars
        // and spaces 34, together 108. A changed column width changes this number as well.
        PrintStatusDashes(108);
        Console::Printf(u"|    |   guid |               name | machine | ping | idle |     state | team | deaths |   kills "
                        u"|   score |");
        PrintStatusDashes(108);
    }
    else
    {
        // Without the machine and idle columns, nine columns of 63 characters and 28 for bars and
        // spaces give 91.
        PrintStatusDashes(91);
        Console::Printf(u"|    |   guid |               name | ping |     state | team | deaths |   kills |   score |");
        PrintStatusDashes(91);
    }
    const s32 iScores = GLYNT_Score_System::IsInitialised() ? GLYNT_Score_System::GetNumPlayerScores() : 0;
    for (s32 i = 0; i < iScores; ++i)
    {
        const GLYNT_PlayerScore* pxScore = GLYNT_Score_System::GetPlayerScoreByIndex(i);
        // A skipped entry still uses up its number, because the rows are numbered by i + 1 and not
        // by the lines printed.
        if (!pxScore)
            continue;
        const Tevra_Guid uPlayer = pxScore->m_uPlayerGuid;
        const char16_t* pwcName = Tevra_Network::GetPlayerName(uPlayer);
        // The buffer may hold more than is shown: %18.18S pads a short name to 18 and cuts a
        // longer one at 18, which keeps the columns aligned.
        char acName[64];
        Tevra_String::WideToUTF8(pwcName ? pwcName : u"", acName, sizeof(acName));
        // The score system's hooks may be unset. The state, and likewise the team below, is then
        // -1, and the row is still printed.
        const s32 iState = rxHooks.pfnGetClientPlayerState ? rxHooks.pfnGetClientPlayerState(uPlayer) : -1;
        char acState[32];
        Tevra_String::WideToUTF8(GLYNT_PlayerStateProperties::GetStateName(iState), acState, sizeof(acState));
        const char* pcTeam = StatusTeamName(rxHooks.pfnGetPlayerTeam ? rxHooks.pfnGetPlayerTeam(uPlayer) : -1);
        // Adding a half before the cast rounds a positive score to the nearest whole number: 12.4
        // shows as 12 and 12.5 as 13.
        const s32 iScore = static_cast<s32>(pxScore->m_fScore + 0.5f);
        if (bServer)
        {
            // The idle column is the player's latency in whole seconds.
            const s32 iIdle = static_cast<s32>(Tevra_Network::GetPing(uPlayer) / 1000u);
            Console::Printf(u"| %2d | %6d | %18.18S | %7d | %4d | %4d | %9.9S | %4.4S | %6d | %7d | %7d |", i + 1,
                            static_cast<s32>(uPlayer), acName, Tevra_Network::FindMachineOfPlayer(uPlayer, true),
                            pxScore->m_iPing, iIdle, acState, pcTeam, pxScore->m_iDeaths, pxScore->m_iKills, iScore);
        }
        else
            Console::Printf(u"| %2d | %6d | %18.18S | %4d | %9.9S | %4.4S | %6d | %7d | %7d |", i + 1,
                            static_cast<s32>(uPlayer), acName, pxScore->m_iPing, acState, pcTeam, pxScore->m_iDeaths,
                            pxScore->m_iKills, iScore);
    }
    PrintStatusDashes(bServer ? 98 : 91);
    Console::Printf(u" ");
}

void GLYNT_Core::ListRotation()
{
    if (RefusedOnClient())
        return;
    GLYNT_Core_Data& rxData = CoreData();
    const u32 uSize = rxData.GetRotationSize();
    if (uSize == 0)
    {
        Console::Printf(u"No maps in rotation.");
        return;
    }
    char16_t awcName[MISSION_NAME_SIZE];
    Console::Printf(u"%s", SEPARATOR);
    Console::Printf(u"Maps in rotation.");
    Console::Printf(u"%s", SEPARATOR);
    // Slots count from 0 inside the core data and from 1 on the console, so slot 0 is listed as 1;
    // the current slot below is shifted the same way.
    for (u32 u = 0; u < uSize; ++u)
        Console::Printf(u"%2d - %s", static_cast<s32>(u + 1),
                        MissionDisplayName(rxData.GetRotationSlot(u), awcName, MISSION_NAME_SIZE));
    Console::Printf(u"%s", SEPARATOR);
    const u32 uCurrent = rxData.GetCurrentRotationSlot();
    Console::Printf(u"Current slot : %2d - %s", static_cast<s32>(uCurrent + 1),
                    MissionDisplayName(rxData.GetRotationSlot(uCurrent), awcName, MISSION_NAME_SIZE));
    Console::Printf(u"%s", SEPARATOR);
}

void GLYNT_Core::AddToRotation(const char16_t* pwcMissionName)
{
    if (RefusedOnClient())
        return;
    // The command without a name lists the rotation instead of reporting an error.
    if (!pwcMissionName || !pwcMissionName[0])
    {
        ListRotation();
        return;
    }
    GLYNT_Core_Data& rxData = CoreData();
    const GLYNT_Mission* pxMission = GLYNT_Mission_Table::FindMissionByName(pwcMissionName);
    // Tested apart from the category check below, so an unknown name and a map of another game
    // type get different messages.
    if (!pxMission)
    {
        Console::Printf(u"Mission \"%s\" unknown.", pwcMissionName);
        return;
    }
    if (!GLYNT_Mission_Table::HasCategory(pxMission, rxData.GetGameType()))
    {
        Console::Printf(u"Map \"%s\" not available for this game mode.", pwcMissionName);
        return;
    }
    // Read before the map is added, because it serves twice: for the free-slot test here and,
    // after the add, to tell whether the rotation was empty. Reading the size again at that point
    // would give the wrong answer.
    const u32 uSizeBefore = rxData.GetRotationSize();
    if (uSizeBefore >= GLYNT_MAX_ROTATION)
    {
        Console::Printf(u"No free map rotation slots.");
        return;
    }
    rxData.AddMapToRotation(pxMission, false);
    // Without a network the first map of a new rotation is the one played next.
    if (!Tevra_Network::IsNetworkInitialised() && uSizeBefore == 0)
    {
        const GLYNT_Mission* pxFirst = nullptr;
        // The current mission is replaced only when the rotation really delivers one.
        if (rxData.GetNextRotationMap(pxFirst, false))
            rxData.SetCurrentMission(pxFirst);
    }
    Console::Printf(u"Mission %s added to rotation.", pwcMissionName);
}

void GLYNT_Core::RemoveFromRotation(s32 iSlot)
{
    if (RefusedOnClient())
        return;
    if (iSlot < 1)
    {
        ListRotation();
        return;
    }
    TEVRA_FAIL("Not implemented yet.");
}

void GLYNT_Core::ClearRotation()
{
    CoreData().ClearRotation();
}

void GLYNT_Core::ListMapsForMode()
{
    const s32 eGameType = CoreData().GetGameType();
    Console::Printf(u"%s", LONG_SEPARATOR);
    Console::Printf(u" ");
    Console::Printf(u"Maps available for current game mode");
    Console::Printf(u"%s", LONG_SEPARATOR);
    for (u32 u = 0; u < GLYNT_Mission_Table::GetNumMissions(eGameType); ++u)
    {
        const GLYNT_Mission* pxMission = GLYNT_Mission_Table::GetMission(eGameType, u);
        // Prints the level name, not the translated name that the rotation lists prefer.
        if (GLYNT_Mission_Table::HasCategory(pxMission, eGameType))
            Console::Printf(u"%S", pxMission->m_strName.GetTextOrEmpty());
    }
    Console::Printf(u"%s", LONG_SEPARATOR);
    Console::Printf(u" ");
}

void GLYNT_Core::GetModeListText(const GLYNT_Mission* pxMission, char16_t* pwcText, u32 uSize)
{
    // With no buffer, or one of size zero, nothing is written, not even a terminator.
    if (!pwcText || uSize == 0)
        return;
    // The list is built here at full size and copied to the caller once at the end, so a small
    // caller buffer limits only that last copy. It starts empty, so a mission without any of the
    // game types gives an empty text.
    char16_t awcText[MODE_LIST_SIZE] = {};
    // The game type is also the index into MODE_ABBREVIATIONS, so that table has to follow the
    // numbering of the game types.
    for (s32 eGameType = 0; eGameType < GLYNT_NUM_PLAYABLE_GAME_TYPES; ++eGameType)
    {
        if (!GLYNT_Mission_Table::HasCategory(pxMission, eGameType))
            continue;
        // The text so far is copied first because it is both an input and the target of the next
        // print, and formatting a buffer into itself would overwrite what is still being read.
        char16_t awcSoFar[MODE_LIST_SIZE];
        Tevra_String::PrintfWide(awcSoFar, u"%s", MODE_LIST_SIZE, true, awcText);
        // For a mission with the first two types the text grows from empty to "-CAMP " and then to
        // "-CAMP -COOP ".
        Tevra_String::PrintfWide(awcText, u"%s-%s ", MODE_LIST_SIZE, true, awcSoFar, MODE_ABBREVIATIONS[eGameType]);
    }
    Tevra_String::PrintfWide(pwcText, u"%s", uSize, true, awcText);
}

void GLYNT_Core::GiveWeapon(u32 uLocalPlayer, s32 iWeaponIndex, bool bList)
{
    // The number selects the player's settings and is added to the client id further down, so it
    // has to be in range before either use.
    if (!TEVRA_VERIFY(uLocalPlayer < GLYNT_Core_Data::MAX_LOCAL_PLAYERS, "Invalid local player."))
        return;
    // Listing comes before the index and game checks: it ignores iWeaponIndex and works before a
    // game has started.
    if (bList)
    {
        Console::Printf(u"%s", SEPARATOR);
        Console::Printf(u"Weapon list");
        Console::Printf(u"%s", SEPARATOR);
        for (s32 i = 0; i < NUM_GIVE_WEAPONS; ++i)
            Console::Printf(u"%2d - %s", i + 1, WeaponName(GIVE_WEAPON_TABLE[i]));
        const GLYNT_PlayerSettings& rxSettings = CoreData().GetPlayerSettings(uLocalPlayer);
        const GiveWeaponRow* pxPrimary = FindGiveWeapon(rxSettings.m_xMPSettings.m_uPrimaryWeapon);
        const GiveWeaponRow* pxSidearm = FindGiveWeapon(rxSettings.m_xMPSettings.m_uSecondaryWeapon);
        // The load is printed only when both weapons are in the table; with one of them unknown,
        // neither is shown.
        if (pxPrimary && pxSidearm)
        {
            Console::Printf(u"Weapon load for player %d", static_cast<s32>(uLocalPlayer));
            Console::Printf(u"Primary : %s", WeaponName(*pxPrimary));
            Console::Printf(u"Sidearm : %s", WeaponName(*pxSidearm));
        }
        return;
    }
    // Valid numbers are 1 to 21. This check protects the table access at the end, which subtracts
    // 1 from the number.
    if (iWeaponIndex < 1 || iWeaponIndex > NUM_GIVE_WEAPONS)
    {
        Console::Printf(u"Invalid weapon index");
        return;
    }
    if (!GLYNT_Game_State::HasGameStarted())
    {
        Console::Printf(u"Failed to give weapon. the game hasn't started yet.");
        return;
    }
    // The host gives: the player's server inventory takes the weapon and tells the player's client (the collect
    // message), as for any weapon the host hands out.
    const Tevra_Guid uPlayer = Tevra_Network::IsNetworkInitialised() && Tevra_Network::IsServer()
                                   ? Tevra_Network::GetClientID() + uLocalPlayer
                                   : TEVRA_GUID_UNREGISTERED;
    // On a networked server the id is the client id plus the local player's number: player 0 has
    // the client id itself, player 1 the one after it. Elsewhere the lookup is made with the
    // unregistered id.
    const GLYNT_ServerEntity_Actor* pxPlayer = GLYNT_ServerEntity_Actor::FindActor(uPlayer);
    GLYNT_ServerInventory_System* pxInventory =
        pxPlayer ? dynamic_cast<GLYNT_ServerInventory_System*>(pxPlayer->GetServerInventory()) : nullptr;
    // Covers three cases at once: no actor, an actor without an inventory, and an inventory of
    // another type, since dynamic_cast gives null for the last two.
    if (!pxInventory)
    {
        Console::Printf(u"Failed to give weapon. Players have no inventory yet.");
        return;
    }
    // Back from the console's numbering to the table's: 1 is row 0, the M16, and 21 is row 20, the
    // AT4.
    pxInventory->AddWeapon(GIVE_WEAPON_TABLE[iWeaponIndex - 1].eType, -1, true);
}

bool GLYNT_Core::RequestSpectate()
{
    // Spectating and playing skip the test for a running game, so they can also be asked for
    // before a game runs or after it has ended.
    return RequestLocalPlayerState(GLYNT_PLAYERSTATE_SPECTATING);
}

bool GLYNT_Core::RequestPlay()
{
    return RequestLocalPlayerState(GLYNT_PLAYERSTATE_PLAYING);
}

bool GLYNT_Core::RequestSuicide()
{
    // Goes through the gated variant, as the respawn request does: before the game runs or after
    // its end the user gets the "wait a bit" line and the caller false.
    return RequestLocalPlayerStateInPlay(GLYNT_PLAYERSTATE_DEAD);
}

bool GLYNT_Core::RequestRespawn()
{
    return RequestLocalPlayerStateInPlay(GLYNT_PLAYERSTATE_RESPAWNING);
}
