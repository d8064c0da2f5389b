#include "Game/Independent/Startup/GLYNT_Console.h"
#include "Game/Independent/Startup/GLYNT_Console_Handlers.h"

#include "Game/Independent/Context/GLYNT_GameContext.h"
#include "Game/Independent/Entity/Objective/GLYNT_Objective_System.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/MPZone/GLYNT_MPHillZone.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/MPZone/GLYNT_MPSpawnZone.h"
#include "Game/Independent/Multiplayer/Awards/GLYNT_Awards_System.h"
#include "Game/Independent/Network/GLYNT_Client.h"
#include "Game/Independent/Player/Control/GLYNT_ControllerEntity.h"
#include "Game/Independent/Rules/GLYNT_AccuracyScale.h"
#include "Game/Independent/Rules/GLYNT_Multiplayer_ItemSettings.h"
#include "Game/Independent/Startup/GLYNT_Core.h"
#include "Game/Independent/Startup/GLYNT_Core_State.h"
#include "Game/Independent/Startup/GLYNT_Game_Core.h"
#include "Independent/Core/Tevra_String.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Cutscene/Tevra_Cutscene.h"
#include "Independent/Cutscene/Tevra_CutsceneController.h"
#include "Independent/Cutscene/Tevra_Cutscene_System.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Entity/Tevra_EntityClass.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Multiplayer/Tevra_Multiplayer_Comms_System.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_NetTransport_System.h"

#include <cmath>
#include <string>

// The handlers live in the handlers' namespace, so that the batch this file is compiled in sees none of their names.
namespace GLYNT_ConsoleHandlers
{
namespace
{
namespace ServerSet
{
constexpr u32 GENERAL = Project::FLAGS_FRONTEND_OR_SERVER;

// A machine that is not a network client decides the server's settings (a host, or a game without a network).
bool DecidesServerSettings()
{
    return !Tevra_Network::IsNetworkInitialised() || Tevra_Network::IsServer();
}

// ---- The server's name, password and connection time-outs ----
constexpr u32 MIN_SERVER_NAME_LENGTH = 4;

bool ServerName(const char16_t* pwcName, bool bNoParam, bool bHelp)
{
    if (bHelp)
        Console::Printf(u"Set the server name");
    if (MayChange(bNoParam, bHelp, GENERAL))
    {
        if (std::char_traits<char16_t>::length(pwcName) < MIN_SERVER_NAME_LENGTH)
        {
            Console::Printf(u"Server Name too short.");
            return false;
        }
        Tevra_Network::SetHostName(pwcName);
        char acName[GLYNT_SERVER_NAME_SIZE];
        Tevra_String::CopyNarrow(GLYNT_SERVER_NAME_SIZE - 1, acName, pwcName);
        acName[GLYNT_SERVER_NAME_SIZE - 1] = 0;
        GLYNT_Core_Data::Get().SetServerName(acName);
    }
    // A game on this machine alone has no name to show.
    const bool bLocalOnly = Tevra_Network::IsNetworkInitialised() && !Tevra_Network::IsExternalNetworkActive();
    Console::Printf(u"Server Name : \"%S\"", bLocalOnly ? "" : GLYNT_Core_Data::Get().GetServerName());
    return true;
}

// The password is never shown: only whether there is one.
bool Password(const char* pcPassword, bool bNoParam, bool bHelp)
{
    if (bHelp)
        Console::Printf(u"sets the password required to join the server. Use \"\" to clear it. ");
    if (MayChange(bNoParam, bHelp, GENERAL))
    {
        const bool bClear = pcPassword[0] == 0 || (pcPassword[0] == '"' && pcPassword[1] == '"' && !pcPassword[2]);
        Tevra_NetTransport_System::SetPassword(bClear ? "" : pcPassword);
    }
    Console::Printf(Tevra_NetTransport_System::HasPassword() ? u"password is set" : u"No password");
    return true;
}

constexpr s32 MAX_TIMEOUT_SECONDS = 24 * 60 * 60;

bool SetTimeouts(s32 iSeconds, bool bNoParam, bool bHelp)
{
    if (bHelp)
        Console::Printf(u"Set connection time outs (0 == infinity)");
    if (MayChange(bNoParam, bHelp, Project::FLAGS_ANYWHERE))
    {
        const s32 iKept = ClampS32(iSeconds, 0, MAX_TIMEOUT_SECONDS);
        GLYNT_Core_State::SetClientTimeoutSetting(iKept);
        GLYNT_Client::SetConnectionTimeout(iKept > 0 ? static_cast<f32>(iKept) : GLYNT_Core_State::UNLIMITED_TIMEOUT);
        if (iKept > 0)
            Tevra_NetTransport_System::SetTimeout(static_cast<u32>(iKept) * 1000u);
        Tevra_NetTransport_System::SetTimeoutsEnabled(iKept > 0);
    }
    const s32 iSetting = GLYNT_Core_State::GetClientTimeoutSetting();
    if (iSetting > 0)
        Console::Printf(u"Connection time outs : %d seconds.", iSetting);
    else
        Console::Printf(u"Connections set to not time out.");
    return true;
}

// ---- Network statistics ----
bool NetStatsReset(bool bHelp)
{
    if (bHelp)
    {
        Console::Printf(u"Shows network statistics");
        return true;
    }
    if (!GLYNT_Console::CheckContext(GENERAL, true))
        return false;
    Tevra_NetTransport_System::ResetMaxStatistics();
    return true;
}

// The worst loss this machine sees: of the host on a client, of the clients' machines on a host.
u32 GetLossPercent()
{
    if (!Tevra_NetTransport_System::IsStarted())
        return 0;
    if (!Tevra_NetTransport_System::IsServer())
        return Tevra_NetTransport_System::IsMachineValid(0) ? Tevra_NetTransport_System::GetPacketLossPercent(0) : 0;
    u32 uWorst = 0;
    for (u32 u = 1; u < Tevra_NetTransport_System::GetMaxNumberOfMachines(); ++u)
    {
        if (Tevra_NetTransport_System::IsMachineValid(u))
        {
            const u32 uLoss = Tevra_NetTransport_System::GetPacketLossPercent(u);
            uWorst = uLoss > uWorst ? uLoss : uWorst;
        }
    }
    return uWorst;
}

constexpr char16_t NETSTATS_RULE[] = u"-----------------------------------------------";

bool NetStats(bool bHelp)
{
    if (bHelp)
    {
        Console::Printf(u"Shows network statistics");
        return true;
    }
    const bool bNetwork = Tevra_Network::IsNetworkInitialised();
    Console::Printf(u"%s", NETSTATS_RULE);
    Console::Printf(u"- NETSTATS                                    -");
    Console::Printf(u"%s", NETSTATS_RULE);
    Console::Printf(u"- Time      : %.1f s", static_cast<double>(Tevra_Timers::GetGameTime()));
    Console::Printf(u"- FPS       : %.1f", static_cast<double>(Tevra_Timers::GetAverageFrameRate()));
    Console::Printf(u"- Players   : %u", bNetwork ? Tevra_Network::GetNumberOfPlayers() : 0u);
    const f32 fLatency = bNetwork ? Tevra_Network::GetPingSeconds() * 1000.0f : 0.0f;
    Console::Printf(u"- Latency   : %.0f ms", static_cast<double>(fLatency));
    Console::Printf(u"- Loss      : %u %%", GetLossPercent());
    Console::Printf(u"- Sending   : %u bytes/sec (max %u)", Tevra_NetTransport_System::GetBytesPerSecondSent(),
                    Tevra_NetTransport_System::GetMaxBytesPerSecondSent());
    Console::Printf(u"- Receiving : %u bytes/sec (max %u)", Tevra_NetTransport_System::GetBytesPerSecondReceived(),
                    Tevra_NetTransport_System::GetMaxBytesPerSecondReceived());
    Console::Printf(u"%s", NETSTATS_RULE);
    return true;
}

bool PrintFPS(bool bHelp)
{
    if (!bHelp)
        Console::Printf(u"Average FPS: %.1f.", static_cast<double>(Tevra_Timers::GetAverageFrameRate()));
    return true;
}

// ---- Assertion dialogs ----
const Setting<bool> ASSERTS = {
    u"set asserts On/Off.", [] { Console::Printf(u"Asserts : %s", OnOff(!Tevra_Assert::GetIgnoreAll())); },
    [](bool bOn) { Tevra_Assert::SetIgnoreAll(!bOn); }, Project::FLAGS_ANYWHERE, false};

// ---- Zones: speeds as whole percentages of at least 1 ----
s32 ToPercent(f32 fFactor)
{
    return static_cast<s32>(std::lround(fFactor * 100.0f));
}

f32 ToFactor(s32 iPercent)
{
    return static_cast<f32>(iPercent < 1 ? 1 : iPercent) / 100.0f;
}

const Setting<s32> PSP_CAP_SPEED = {
    u"speed up / down the time it takes to capture PSP (as a percentage of the set PSP times)",
    [] { Console::Printf(u"PSP Cap Speed : %d%%", ToPercent(GLYNT_ServerEntity_MPSpawnZone::GetCaptureSpeed())); },
    [](s32 iPercent) { GLYNT_ServerEntity_MPSpawnZone::SetCaptureSpeed(ToFactor(iPercent)); }, GENERAL, false};

const Setting<s32> ZONE_CAP_SPEED = {
    u"speed up / down the time it takes to capture Zones (as a percentage of the set Zone times)",
    [] { Console::Printf(u"Zone Cap Speed : %d%%", ToPercent(GLYNT_ServerEntity_MPHillZone::GetCaptureRate())); },
    [](s32 iPercent) { GLYNT_ServerEntity_MPHillZone::SetCaptureRate(ToFactor(iPercent)); }, GENERAL, false};

const Setting<s32> ZONE_LOOSE_SPEED = {
    u"speed up / down the speed at which we loose points when not in a zone",
    [] { Console::Printf(u"Zone Loose Speed : %d%%", ToPercent(GLYNT_ServerEntity_MPHillZone::GetDrainRate())); },
    [](s32 iPercent) { GLYNT_ServerEntity_MPHillZone::SetDrainRate(ToFactor(iPercent)); }, GENERAL, false};

// ---- Flags, balls and tags ----
// The help's second line is the setting's own; the first goes before it.
const Setting<bool> FLAG_LIMIT_WITH_SCORE = {
    u"e.g. 2 points left => only create 2 flag pickup",
    [] { Console::Printf(u"FlagLimitWithScore : %s.", OnOff(Rules().m_bFlagLimitWithScore != 0)); },
    [](bool bOn) { Rules().m_bFlagLimitWithScore = bOn ? 1 : 0; }, GENERAL, false};

bool SetFlagLimitWithScore(bool bOn, bool bNoParam, bool bHelp)
{
    if (bHelp)
        Console::Printf(u"Restrict the amount of flags in flag bays depending on the score.");
    return RunSetting(FLAG_LIMIT_WITH_SCORE, bOn, bNoParam, bHelp);
}

using Items = GLYNT_Multiplayer_ItemSettings;

// All three lifetimes report with the flag's line.
void PrintPickupLifetime(s32 iSeconds)
{
    Console::Printf(u"Flag Pickup Lifetime : %d seconds.", iSeconds);
}

const Setting<s32> FLAG_PICKUP_LIFETIME = {
    u"How long a flag stays as a pickup before being reset back to its flag bay.",
    [] { PrintPickupLifetime(Items::GetFlagPickupLifetime()); }, &Items::SetFlagPickupLifetime, GENERAL, false};

const Setting<s32> TAG_PICKUP_LIFETIME = {
    u"How long a Tag stays as a pickup before being reset back to its Tag bay.",
    [] { PrintPickupLifetime(Items::GetTagPickupLifetime()); }, &Items::SetTagPickupLifetime, GENERAL, false};

const Setting<s32> BALL_PICKUP_LIFETIME = {
    u"How long a Ball stays as a pickup before being reset back to its Ball bay.",
    [] { PrintPickupLifetime(Items::GetBallPickupLifetime()); }, &Items::SetBallPickupLifetime, GENERAL, false};

const Setting<bool> RETURN_FLAGS = {
    u"Allows players to return the flags. Else, they have to defend it.",
    [] { Console::Printf(u"Returning Flags : %s.", OnOff(Items::GetReturnFlags())); }, &Items::SetReturnFlags,
    GENERAL, false};

const Setting<bool> SEE_THROUGH_BALL_TAGS = {
    u"Allows to see through walls the dropped tags and balls",
    [] { Console::Printf(u"See Through balls & tags : %s", OnOff(Items::GetSeeThroughBallTags())); },
    &Items::SetSeeThroughBallTags, GENERAL, false};

const Setting<s32> MAX_TEAM_SWAPS = {
    u"Number of times a player can swap teams per games",
    [] {
        const s32 iSwaps = GLYNT_Game_State::GetMaxTeamSwaps();
        if (iSwaps > 0)
            Console::Printf(u"Max team swaps: %d times", iSwaps);
        else
            Console::Printf(u"Max team swaps: no limit");
    },
    &GLYNT_Game_State::SetMaxTeamSwaps, GENERAL, false};

// ---- Accuracy: typed as a percentage (10..1000), kept as its inverse ----
constexpr s32 MIN_ACCURACY_PERCENT = 10;
constexpr s32 MAX_ACCURACY_PERCENT = 1000;

const Setting<s32> MP_ACCURACY = {
    u"Set the multiplayer accuracy (min 10%, max 1000% accuracy). Default : 133%",
    [] { Console::Printf(u"MP Accuracy: %.1f %%", static_cast<double>(100.0f / GLYNT_AccuracyScale::Get())); },
    [](s32 iPercent) {
        const s32 iKept = ClampS32(iPercent, MIN_ACCURACY_PERCENT, MAX_ACCURACY_PERCENT);
        GLYNT_AccuracyScale::Set(100.0f / static_cast<f32>(iKept));
    },
    GENERAL, true};

// ---- The local player's look ----
constexpr f32 MAX_LOOK_SENSITIVITY = 3.0f;

const Setting<f32> LOOK_SENSITIVITY = {
    u"Set the sensitivity of the joystick look.",
    [] {
        const f32 fSensitivity = GLYNT_Core_Data::Get().GetPlayerSettings(0).m_fLookSensitivity;
        Console::Printf(u"Player Look Sensitivity : %1.3f", static_cast<double>(fSensitivity));
    },
    [](f32 fSensitivity) {
        const f32 fKept = !(fSensitivity > 0.0f) ? 0.0f : fSensitivity > MAX_LOOK_SENSITIVITY ? MAX_LOOK_SENSITIVITY
                                                                                             : fSensitivity;
        GLYNT_Core_Data::Get().SetLookSensitivity(0, fKept);
    },
    Project::FLAGS_FRONTEND_OR_CLIENT, false};

const Setting<bool> LOOK_ACCELERATION = {
    u"Set the acceleration of the joystick look.",
    [] {
        const bool bOn = *GLYNT_ControllerEntity::GetLookAccelerationVariable();
        Console::Printf(u"Player Look acceleration : '%s'", OnOff(bOn));
    },
    &GLYNT_ControllerEntity::SetLookAcceleration, Project::FLAGS_FRONTEND_OR_CLIENT, false};

// ---- Giving a weapon to local player 0 ----
bool GiveWeapon(s32 iWeapon, bool bNoParam, bool bHelp)
{
    if (bHelp)
        Console::Printf(u"Give a weapon to a player");
    if (bHelp || bNoParam)
    {
        GLYNT_Core::GiveWeapon(0, 0, true);
        return true;
    }
    if (!GLYNT_Console::CheckContext(GENERAL, true))
        return false;
    GLYNT_Core::GiveWeapon(0, iWeapon, false);
    return true;
}

// ---- The game type ----
void PrintGameTypes()
{
    Console::Printf(u"Game types available :");
    Console::Printf(u"\"FFA\"  (FreeForAll)");
    Console::Printf(u"\"TDM\"  (TeamDeathmatch)");
    Console::Printf(u"\"TKOTH\"(TeamKingOfTheHill)");
    Console::Printf(u"\"CTF\"  (CaptureTheFlag)");
    Console::Printf(u"\"FB\"   (Flagball)");
    Console::Printf(u"\"TAG\"  (TagMatch)");
    Console::Printf(u"\"TTAG\" (TeamTagMatch)");
}

bool EqualsNoCase(const char16_t* pwcText, const char* pcName)
{
    for (; *pcName; ++pwcText, ++pcName)
    {
        const char16_t wc = *pwcText >= u'A' && *pwcText <= u'Z' ? static_cast<char16_t>(*pwcText + 32) : *pwcText;
        const char c = *pcName >= 'A' && *pcName <= 'Z' ? static_cast<char>(*pcName + 32) : *pcName;
        if (wc != static_cast<char16_t>(c))
            return false;
    }
    return *pwcText == 0;
}

// A campaign is never chosen by name: a text naming one is an invalid game type here.
bool NamesCampaign(const char16_t* pwcText)
{
    for (s32 eType = GLYNT_GAME_TYPE_SINGLEPLAYER; eType <= GLYNT_GAME_TYPE_COOP; ++eType)
    {
        if (EqualsNoCase(pwcText, GLYNT_GetGameTypeName(eType)) ||
            EqualsNoCase(pwcText, GLYNT_GetGameTypeShortName(eType)))
            return true;
    }
    return false;
}

bool GameType(const char16_t* pwcText, bool bNoParam, bool bHelp)
{
    if (bHelp || bNoParam)
    {
        const char* pcMode = GLYNT_Core_Data::Get().GetModeName();
        Console::Printf(u"GameType set to '%S'", pcMode ? pcMode : "");
        PrintGameTypes();
        return true;
    }
    if (!GLYNT_Console::CheckContext(GENERAL, true))
        return false;
    const s32 eType = NamesCampaign(pwcText) ? GLYNT_NUM_GAME_TYPES : GLYNT_Core_Data::ParseGameType(pwcText);
    if (eType == GLYNT_GAME_TYPE_INVALID || eType == GLYNT_NUM_GAME_TYPES)
    {
        Console::Printf(u"\"%s\" is an Invalid game type.", pwcText);
        PrintGameTypes();
        return false;
    }
    if (Tevra_Network::IsNetworkInitialised())
        GLYNT_Core_State::SetNextGameMode(eType);
    else
        GLYNT_Core_Data::Get().SetGameType(eType);
    return true;
}

// ---- Restrictions of weapons and skills, per game type ----
// The game types by the names the restriction commands know; "notagametype" names none.
struct GameTypeWord
{
    const char* pcWord;
    s32 eType;
};
constexpr GameTypeWord GAME_TYPE_WORDS[] = {
    {"single", GLYNT_GAME_TYPE_SINGLEPLAYER}, {"coop", GLYNT_GAME_TYPE_COOP}, {"tdm", GLYNT_GAME_TYPE_TDM},
    {"ctf", GLYNT_GAME_TYPE_CTF},           {"tkoth", GLYNT_GAME_TYPE_TKOTH}, {"sad", GLYNT_GAME_TYPE_SAD},
    {"aad", GLYNT_GAME_TYPE_AAD},           {"fb", GLYNT_GAME_TYPE_FB},       {"ffa", GLYNT_GAME_TYPE_FFA},
    {"tag", GLYNT_GAME_TYPE_TAG},           {"ttag", GLYNT_GAME_TYPE_TTAG},   {"notagametype", GLYNT_GAME_TYPE_INVALID},
};
constexpr const char* SKILL_WORDS[GLYNT_NUM_SKILLS] = {"medic", "assault", "gunner", "sniper"};
constexpr u32 ALL_GAME_TYPES = (1u << GLYNT_NUM_PLAYABLE_GAME_TYPES) - 1u;
constexpr u32 ALL_WEAPONS = (1u << GLYNT_NUM_RESTRICTED_WEAPONS) - 1u;
constexpr u32 ALL_SKILLS = (1u << GLYNT_NUM_SKILLS) - 1u;
constexpr s32 MAX_NUMBER_DIGITS = 6;

bool IsWordBreak(char16_t wc)
{
    return wc == 0 || wc == u' ' || wc == u'\t' || wc == u',' || wc == u'.';
}

// Whether the word stands in the text on its own (letter case aside): from the text's start or a break, to a
// break or the text's end.
bool HasWord(const char16_t* pwcText, const char* pcWord)
{
    for (const char16_t* pwcAt = pwcText; *pwcAt; ++pwcAt)
    {
        if (pwcAt != pwcText && !IsWordBreak(pwcAt[-1]))
            continue;
        u32 u = 0;
        for (; pcWord[u]; ++u)
        {
            const char16_t wc = pwcAt[u] >= u'A' && pwcAt[u] <= u'Z' ? static_cast<char16_t>(pwcAt[u] + 32) : pwcAt[u];
            if (wc != static_cast<char16_t>(pcWord[u]))
                break;
        }
        if (!pcWord[u] && IsWordBreak(pwcAt[u]))
            return true;
    }
    return false;
}

// What a restriction line names: a number (its first thing, when it is one), weapons, skills and game types.
struct RestrictionLine
{
    bool bHasNumber = false;
    s32 iNumber = 0;
    u32 uWeapons = 0;
    u32 uSkills = 0;
    u32 uGameTypes = 0;
    bool bAllGameTypes = false;
};

RestrictionLine ReadRestrictionLine(const char16_t* pwcText)
{
    RestrictionLine xLine;
    const char16_t* pwc = pwcText;
    while (*pwc == u' ' || *pwc == u'\t')
        ++pwc;
    const bool bNegative = *pwc == u'-';
    if (*pwc == u'-' || *pwc == u'+')
        ++pwc;
    for (s32 iDigits = 0; *pwc >= u'0' && *pwc <= u'9'; ++pwc, ++iDigits)
    {
        if (iDigits < MAX_NUMBER_DIGITS)
            xLine.iNumber = xLine.iNumber * 10 + (*pwc - u'0');
        xLine.bHasNumber = true;
    }
    xLine.iNumber = bNegative ? -xLine.iNumber : xLine.iNumber;
    for (s32 i = 0; i < GLYNT_NUM_RESTRICTED_WEAPONS; ++i)
    {
        const char* pcName = GLYNT_Core_Data_GameRules::GetRestrictedWeaponConsoleName(i);
        if (pcName && pcName[0] && HasWord(pwcText, pcName))
            xLine.uWeapons |= 1u << i;
    }
    for (s32 i = 0; i < GLYNT_NUM_SKILLS; ++i)
        if (HasWord(pwcText, SKILL_WORDS[i]))
            xLine.uSkills |= 1u << i;
    for (const GameTypeWord& rxWord : GAME_TYPE_WORDS)
        if (rxWord.eType < GLYNT_NUM_PLAYABLE_GAME_TYPES && HasWord(pwcText, rxWord.pcWord))
            xLine.uGameTypes |= 1u << rxWord.eType;
    xLine.bAllGameTypes = HasWord(pwcText, "allgametypes");
    if (xLine.bAllGameTypes)
        xLine.uGameTypes = ALL_GAME_TYPES;
    if (HasWord(pwcText, "allweapons"))
        xLine.uWeapons = ALL_WEAPONS;
    if (HasWord(pwcText, "allskills"))
        xLine.uSkills = ALL_SKILLS;
    return xLine;
}

// The game types a listing shows: those named, or the current one when none is.
u32 ListedGameTypes(const RestrictionLine& rxLine)
{
    return rxLine.uGameTypes ? rxLine.uGameTypes : 1u << GLYNT_Core_Data::Get().GetGameType();
}

// A game type's name in the listings: its word, lower case.
void PrintGameTypeHeading(s32 eType)
{
    const char* pcName = GLYNT_GetGameTypeShortName(eType);
    char acName[16] = {};
    for (u32 u = 0; pcName && pcName[u] && u + 1 < sizeof(acName); ++u)
        acName[u] = pcName[u] >= 'A' && pcName[u] <= 'Z' ? static_cast<char>(pcName[u] + 32) : pcName[u];
    Console::Printf(u"------%S", acName);
}

void PrintWeaponListing(const RestrictionLine& rxLine)
{
    const u32 uTypes = ListedGameTypes(rxLine);
    const u32 uWeapons = rxLine.uWeapons ? rxLine.uWeapons : ALL_WEAPONS;
    Console::Printf(u"<< Weapons Restriction >>");
    for (s32 eType = GLYNT_GAME_TYPE_SINGLEPLAYER; eType < GLYNT_NUM_PLAYABLE_GAME_TYPES; ++eType)
    {
        if (!(uTypes & (1u << eType)))
            continue;
        PrintGameTypeHeading(eType);
        const GLYNT_Core_Data_GameRules& rxRules = GLYNT_Core_Data::Get().GetGameRules(eType);
        for (s32 i = 1; i < GLYNT_NUM_RESTRICTED_WEAPONS; ++i)
            if (uWeapons & (1u << i))
                Console::Printf(u"%S is %s", GLYNT_Core_Data_GameRules::GetRestrictedWeaponConsoleName(i),
                                rxRules.IsWeaponRestricted(i) ? u"restricted" : u"available");
    }
    Console::Printf(u"<< End Weapon Restriction >>");
}

void PrintSkillListing(const RestrictionLine& rxLine)
{
    const u32 uTypes = ListedGameTypes(rxLine);
    Console::Printf(u"<< Skills Restriction >>");
    for (s32 eType = GLYNT_GAME_TYPE_SINGLEPLAYER; eType < GLYNT_NUM_PLAYABLE_GAME_TYPES; ++eType)
    {
        if (!(uTypes & (1u << eType)))
            continue;
        PrintGameTypeHeading(eType);
        const GLYNT_Core_Data_GameRules& rxRules = GLYNT_Core_Data::Get().GetGameRules(eType);
        for (s32 i = 0; i < GLYNT_NUM_SKILLS; ++i)
            Console::Printf(u"- %S : (%s) - (%i) players.", SKILL_WORDS[i],
                            rxRules.IsSkillRestricted(i) ? u"restricted" : u"available",
                            rxRules.GetSkillEntry(i).m_iLimit);
    }
    Console::Printf(u"<< End Skills Restriction >>");
}

// Whether a restriction line changes the rules: it gave a number, on the machine that decides the settings.
// The game types it changes: those named, or the current one.
bool AppliesChange(const RestrictionLine& rxLine, u32& ruGameTypes)
{
    if (!rxLine.bHasNumber || !DecidesServerSettings())
        return false;
    ruGameTypes = rxLine.uGameTypes ? rxLine.uGameTypes : 1u << GLYNT_Core_Data::Get().GetGameType();
    return true;
}

// A restriction command: its help lines, or its listing, or the change read from the line (on the server, with a
// number) followed by the listing and the clients' notice.
struct RestrictionCommand
{
    const char16_t* pwcName;
    const char16_t* apwcHelp[4]; // the usage and example lines take the command's name
    void (*pfnApply)(u32 uGameTypes, const RestrictionLine& rxLine);
    void (*pfnList)(const RestrictionLine& rxLine);
};

bool RunRestriction(const RestrictionCommand& rxCommand, const char16_t* pwcText, bool bNoParam, bool bHelp)
{
    if (bHelp)
    {
        for (const char16_t* pwcLine : rxCommand.apwcHelp)
            Console::Printf(pwcLine, rxCommand.pwcName);
        return true;
    }
    if (bNoParam)
    {
        rxCommand.pfnList(RestrictionLine());
        return true;
    }
    if (!GLYNT_Console::CheckContext(GENERAL, true))
        return false;
    const RestrictionLine xLine = ReadRestrictionLine(pwcText);
    u32 uGameTypes = 0;
    const bool bChange = AppliesChange(xLine, uGameTypes);
    if (bChange)
        rxCommand.pfnApply(uGameTypes, xLine);
    rxCommand.pfnList(xLine);
    if (bChange)
        NotifyClients();
    return true;
}

const RestrictionCommand WEAPON_AVAILABLE = {
    u"WeaponAvailable",
    {u"Set Weapons Availability :",
     u"Usage   : \"%s [0/1] [\"allweapons\"] [\"allgametypes\"] [weap0] [weap1] [weap..] [gametype0] [gametype1] "
     u"[gametype...]\"",
     u"Example : \"%s [0/1] m16 shavoff7 car15_m203 ctf ffa\"",
     u"- restricts the m16, shavoff7, car15_m203 for gametypes ctf and deathmatch"},
    [](u32 uGameTypes, const RestrictionLine& rxLine) {
        GLYNT_Core_Data::Get().SetWeaponsRestricted(uGameTypes, rxLine.uWeapons, rxLine.iNumber == 0);
    },
    &PrintWeaponListing};

const RestrictionCommand SKILL_AVAILABLE = {
    u"SkillAvailable",
    {u"Set Skill Availability :",
     u"Usage   : \"%s [0/1] [\"allskills\"][\"allgametypes\"] [skill0] [skill1] [skill..] [gametype0] [gametype1] "
     u"[gametype...]\"",
     u"Example : \"&s 0 medic assault ctf ffa\"",
     u"- restricts the assault and medic classes for gametypes ctf and deathmatch"},
    [](u32 uGameTypes, const RestrictionLine& rxLine) {
        GLYNT_Core_Data::Get().SetSkillsRestricted(uGameTypes, rxLine.uSkills, rxLine.iNumber == 0);
    },
    &PrintSkillListing};

const RestrictionCommand SKILL_PLAYERS = {
    u"SkillPlayers",
    {u"Set max number of skilled players per team :",
     u"Usage   : \"%s [players] [\"allweapons\"] [\"allgametypes\"] [skill0] [skill1] [skill..] [gametype0] "
     u"[gametype1] [gametype...]\"",
     u"Example : \"%s 6 medic cqb ctf ffa\"",
     u"- set max number of medics and cqb players to 6 for gametypes ctf and deathmatch"},
    [](u32 uGameTypes, const RestrictionLine& rxLine) {
        GLYNT_Core_Data::Get().SetSkillLimits(uGameTypes, rxLine.uSkills, rxLine.iNumber);
    },
    &PrintSkillListing};

bool WeaponAvailable(const char16_t* pwcText, bool bNoParam, bool bHelp)
{
    return RunRestriction(WEAPON_AVAILABLE, pwcText, bNoParam, bHelp);
}

bool SkillAvailable(const char16_t* pwcText, bool bNoParam, bool bHelp)
{
    return RunRestriction(SKILL_AVAILABLE, pwcText, bNoParam, bHelp);
}

bool SkillPlayers(const char16_t* pwcText, bool bNoParam, bool bHelp)
{
    return RunRestriction(SKILL_PLAYERS, pwcText, bNoParam, bHelp);
}

// ---- Players, the clock and the chat ----
bool ListPlayers(bool bHelp)
{
    if (bHelp)
    {
        Console::Printf(u"Listplayer in the game.");
        return true;
    }
    GLYNT_Core::ListPlayers();
    return true;
}

bool Time(bool bHelp)
{
    if (bHelp)
        Console::Printf(u"Show the time of the game (time left in time-limited games)");
    else
        GLYNT_Core::ShowClock();
    return true;
}

bool Say(const char16_t* pwcText, bool bNoParam, bool bHelp)
{
    if (bHelp)
    {
        Console::Printf(u"Send message to every player's console. i.e. Say Hello!");
        return true;
    }
    if (bNoParam)
        return true;
    // The first local player speaks; a host without one speaks for nobody.
    const bool bLocalPlayer = GLYNT_Game_Core::GetNumberLocalPlayers() > 0 && Tevra_Network::IsNetworkInitialised();
    Tevra_Multiplayer_Comms_System::SetSender(bLocalPlayer ? Tevra_Network::GetClientID() : TEVRA_GUID_UNREGISTERED);
    return Tevra_Multiplayer_Comms_System::SendServerText(pwcText);
}

// ---- The server set ----
// Every playing cutscene's controllers are activated, which takes them to their end.
struct CutsceneSkip
{
    const char* pcName;
};

bool NamesMatchNoCase(const char* pcA, const char* pcB)
{
    for (; *pcA && *pcB; ++pcA, ++pcB)
    {
        const char cA = *pcA >= 'A' && *pcA <= 'Z' ? static_cast<char>(*pcA + 32) : *pcA;
        const char cB = *pcB >= 'A' && *pcB <= 'Z' ? static_cast<char>(*pcB + 32) : *pcB;
        if (cA != cB)
            return false;
    }
    return *pcA == *pcB;
}

void ActivateController(Tevra_Entity_Server* pxEntity, void* pUser)
{
    if (pxEntity->IsDestroyPending() || pxEntity->GetClassification() != TevraEntityClass_CutsceneController)
        return;
    auto* pxController = dynamic_cast<Tevra_ServerEntity_CutsceneController*>(pxEntity);
    const char* pcName = static_cast<const CutsceneSkip*>(pUser)->pcName;
    if (!pxController || !NamesMatchNoCase(pxController->GetCutsceneName().GetTextOrEmpty(), pcName))
        return;
    Tevra_Message* pxMessage = Tevra_Network::CreateMessage(TEVRA_MSG_ACTIVATE, 0, pxEntity->GetClassification());
    if (!pxMessage)
        return;
    pxMessage->SetGuaranteed(true);
    pxEntity->SendMessage(pxMessage, pxEntity->GetGuid());
}

bool SkipPlayingCutscene(u32, Tevra_Cutscene* pxCutscene, void*)
{
    if (pxCutscene && pxCutscene->IsPlaying())
    {
        CutsceneSkip xSkip{pxCutscene->GetName().c_str()};
        Tevra_Entity_System::ForEachServerEntity(&ActivateController, &xSkip);
    }
    return true;
}

bool MissionCutscene(bool bHelp)
{
    if (bHelp)
    {
        Console::Printf(u"Skip to the end of mission cutscene. Should end level afterwards too");
        return true;
    }
    if (!GLYNT_Console::CheckContext(Project::FLAGS_SERVER, true))
        return false;
    if (GLYNT_GameContext::GetIsCampaign() && !GLYNT_Objective_System::IsCutscenePlaying())
        Tevra_Cutscene_System::CallCallbackForEach(&SkipPlayingCutscene, nullptr);
    return true;
}

bool RemovePlayer(const char16_t* pwcPlayer, bool bNoParam, bool bHelp)
{
    if (!bHelp && !GLYNT_Console::CheckContext(Project::FLAGS_SERVER, true))
        return false;
    return Tevra_Network::RemovePlayerCommand(pwcPlayer, bNoParam, bHelp);
}

bool SendPlayerAwards(bool bRandomised, bool bNoParam, bool bHelp)
{
    if (bHelp || bNoParam)
    {
        Console::Printf(u"Send player awards to clients. Set to 1 to send randomised awards.");
        return true;
    }
    if (!GLYNT_Console::CheckContext(Project::FLAGS_SERVER, true))
        return false;
    if (!IsHost())
    {
        Console::Printf(u"Command can only run on server");
        return false;
    }
    if (!GLYNT_Game_State::HasGameStarted())
    {
        Console::Printf(u"Game not started");
        return false;
    }
    if (bRandomised)
    {
        GLYNT_Awards_System::DestroyStatistics();
        GLYNT_Awards_System::StartSending(true);
    }
    return true;
}

bool ForceResetTimers(bool bHelp)
{
    if (bHelp)
    {
        Console::Printf(u"Force a reset of global timer on next map load");
        return true;
    }
    if (!GLYNT_Console::CheckContext(Project::FLAGS_SERVER, true))
        return false;
    if (!IsHost())
    {
        Console::Printf(u"Command can only run on server");
        return false;
    }
    GLYNT_Core::RequestGlobalTimerReset();
    Console::Printf(u"Global timers will be reset on next map load");
    return true;
}

#define GLYNT_CONSOLE_SERVER_SETTING(FUNCTION, TYPE, SETTING)                                                       \
    bool FUNCTION(TYPE xValue, bool bNoParam, bool bHelp)                                                          \
    {                                                                                                              \
        return RunSetting(SETTING, xValue, bNoParam, bHelp);                                                       \
    }
GLYNT_CONSOLE_SERVER_SETTING(Assert, bool, ASSERTS)
GLYNT_CONSOLE_SERVER_SETTING(PSPCapSpeed, s32, PSP_CAP_SPEED)
GLYNT_CONSOLE_SERVER_SETTING(ZoneCapSpeed, s32, ZONE_CAP_SPEED)
GLYNT_CONSOLE_SERVER_SETTING(ZoneLooseSpeed, s32, ZONE_LOOSE_SPEED)
GLYNT_CONSOLE_SERVER_SETTING(SetFlagPickupLifetime, s32, FLAG_PICKUP_LIFETIME)
GLYNT_CONSOLE_SERVER_SETTING(SetTagPickupLifetime, s32, TAG_PICKUP_LIFETIME)
GLYNT_CONSOLE_SERVER_SETTING(SetBallPickupLifetime, s32, BALL_PICKUP_LIFETIME)
GLYNT_CONSOLE_SERVER_SETTING(SetReturnFlags, bool, RETURN_FLAGS)
GLYNT_CONSOLE_SERVER_SETTING(SeeThroughBallTags, bool, SEE_THROUGH_BALL_TAGS)
GLYNT_CONSOLE_SERVER_SETTING(MaxTeamSwaps, s32, MAX_TEAM_SWAPS)
GLYNT_CONSOLE_SERVER_SETTING(MPAccuracy, s32, MP_ACCURACY)
GLYNT_CONSOLE_SERVER_SETTING(LookSensitivity, f32, LOOK_SENSITIVITY)
GLYNT_CONSOLE_SERVER_SETTING(LookAcceleration, bool, LOOK_ACCELERATION)
#undef GLYNT_CONSOLE_SERVER_SETTING
} // namespace ServerSet
} // namespace
} // namespace GLYNT_ConsoleHandlers

void GLYNT_Console::RegisterServerCommands()
{
    using namespace GLYNT_ConsoleHandlers;
    namespace S = GLYNT_ConsoleHandlers::ServerSet;
    using None = Console::CmdFunctionNone;
    using Bool = Console::CmdFunctionBool;
    using Int = Console::CmdFunctionInt;
    using Wide = Console::CmdFunctionWideString;
    const u32 uGeneral = S::GENERAL;
    // General set.
    AddOnce<Wide>(u"ServerName", &Console::AddCmdWideString, &S::ServerName, uGeneral);
    AddOnce<Int>(u"SetTimeouts", &Console::AddCmdInt, &S::SetTimeouts, Project::FLAGS_ANYWHERE);
    AddOnce<None>(u"NetStatsReset", &Console::AddCmdNone, &S::NetStatsReset, uGeneral);
    AddOnce<Bool>(u"Assert", &Console::AddCmdBool, &S::Assert, Project::FLAGS_ANYWHERE);
    AddOnce<Int>(u"PSPCapSpeed", &Console::AddCmdInt, &S::PSPCapSpeed, uGeneral);
    AddOnce<Int>(u"ZoneCapSpeed", &Console::AddCmdInt, &S::ZoneCapSpeed, uGeneral);
    AddOnce<Int>(u"ZoneLooseSpeed", &Console::AddCmdInt, &S::ZoneLooseSpeed, uGeneral);
    AddOnce<Wide>(u"GameType", &Console::AddCmdWideString, &S::GameType, uGeneral);
    AddOnce<Int>(u"GiveWeapon", &Console::AddCmdInt, &S::GiveWeapon, uGeneral);
    AddOnce<Console::CmdFunctionFloat>(u"LookSensitivity", &Console::AddCmdFloat, &S::LookSensitivity,
                                       Project::FLAGS_FRONTEND_OR_CLIENT);
    AddOnce<Bool>(u"LookAcceleration", &Console::AddCmdBool, &S::LookAcceleration, Project::FLAGS_FRONTEND_OR_CLIENT);
    AddOnce<Wide>(u"WeaponAvailable", &Console::AddCmdWideString, &S::WeaponAvailable, uGeneral);
    AddOnce<Wide>(u"SkillAvailable", &Console::AddCmdWideString, &S::SkillAvailable, uGeneral);
    AddOnce<Wide>(u"SkillPlayers", &Console::AddCmdWideString, &S::SkillPlayers, uGeneral);
    AddOnce<Bool>(u"SetFlagLimitWithScore", &Console::AddCmdBool, &S::SetFlagLimitWithScore, uGeneral);
    AddOnce<Int>(u"SetFlagPickupLifetime", &Console::AddCmdInt, &S::SetFlagPickupLifetime, uGeneral);
    AddOnce<Int>(u"SetTagPickupLifetime", &Console::AddCmdInt, &S::SetTagPickupLifetime, uGeneral);
    AddOnce<Int>(u"SetBallPickupLifetime", &Console::AddCmdInt, &S::SetBallPickupLifetime, uGeneral);
    AddOnce<Bool>(u"SetReturnFlags", &Console::AddCmdBool, &S::SetReturnFlags, uGeneral);
    AddOnce<Bool>(u"SeeThroughBallTags", &Console::AddCmdBool, &S::SeeThroughBallTags, uGeneral);
    AddOnce<Int>(u"MaxTeamSwaps", &Console::AddCmdInt, &S::MaxTeamSwaps, uGeneral);
    if (!Console::CmdExists(u"Password"))
    {
        Console::AddCmdString(u"Password", &S::Password, 0, uGeneral);
        Console::SetCmdSecret(u"Password");
    }
    AddOnce<Int>(u"MPAccuracy", &Console::AddCmdInt, &S::MPAccuracy, uGeneral);
    // In-game set.
    AddOnce<None>(u"NetStats", &Console::AddCmdNone, &S::NetStats, Project::FLAGS_ANYWHERE);
    AddOnce<None>(u"PrintFPS", &Console::AddCmdNone, &S::PrintFPS, Project::FLAGS_ANYWHERE);
    AddOnce<None>(u"ListPlayers", &Console::AddCmdNone, &S::ListPlayers, Project::FLAGS_ANYWHERE);
    AddOnce<None>(u"Time", &Console::AddCmdNone, &S::Time, Project::FLAGS_ANYWHERE);
    AddOnce<Wide>(u"Say", &Console::AddCmdWideString, &S::Say, Project::FLAGS_ANYWHERE);
    // Server set.
    AddOnce<None>(u"MissionCutscene", &Console::AddCmdNone, &S::MissionCutscene, Project::FLAGS_SERVER);
    AddOnce<Wide>(u"RemovePlayer", &Console::AddCmdWideString, &S::RemovePlayer, Project::FLAGS_SERVER);
    AddOnce<Bool>(u"SendPlayerAwards", &Console::AddCmdBool, &S::SendPlayerAwards, Project::FLAGS_SERVER);
    AddOnce<None>(u"ForceResetTimers", &Console::AddCmdNone, &S::ForceResetTimers, Project::FLAGS_SERVER);
}
