/*
 * Defines the game's console commands, registers them, and decides in which contexts a command may
 * run. Many commands are a Setting, which bundles help text, a state printer, an apply function
 * and the allowed contexts, run through RunSetting by a thin function; the others do their own
 * checks and printing. The console calls each function with the typed value and flags for a
 * missing parameter and for a help request. GetContext works out whether the machine is in a front
 * end, in game, a server or a client, and CheckContext compares that with what a command allows.
 */
#include "Game/Independent/Startup/GLYNT_Console.h"
#include "Game/Independent/Startup/GLYNT_Console_Handlers.h"

#include "Game/Independent/Camera/GLYNT_GameCamera.h"
#include "Game/Independent/Context/GLYNT_GameContext.h"
#include "Game/Independent/Entity/Actor/Human/GLYNT_PlayerStateProperties.h"
#include "Game/Independent/Entity/Objective/GLYNT_Objective_System.h"
#include "Game/Independent/FrontEnd/GLYNT_FE.h"
#include "Game/Independent/Interface/Tevra_Project_CommandConsole.h"
#include "Game/Independent/Player/Control/GLYNT_ControllerEntity.h"
#include "Game/Independent/Player/Server/GLYNT_ServerEntity_Player.h"
#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/Rules/GLYNT_Core_Data_GameRules.h"
#include "Game/Independent/Rules/GLYNT_Mission_Table.h"
#include "Game/Independent/Startup/GLYNT_Core.h"
#include "Game/Independent/Startup/GLYNT_Game_Core.h"
#include "Game/Independent/Startup/GLYNT_Game_State.h"
#include "Independent/Console/Tevra_CommandConsole.h"
#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Entity/Tevra_NetMsg_System.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/SpecialFX/Tevra_DepthOfField_System.h"

namespace
{
using Console = Tevra_CommandConsole;
using Project = Tevra_Project_CommandConsole;
using GLYNT_ConsoleHandlers::AddOnce;
using GLYNT_ConsoleHandlers::ClampS32;
using GLYNT_ConsoleHandlers::IsHost;
using GLYNT_ConsoleHandlers::MayChange;
using GLYNT_ConsoleHandlers::NotifyClients;
using GLYNT_ConsoleHandlers::OnOff;
using GLYNT_ConsoleHandlers::Rules;
using GLYNT_ConsoleHandlers::RunSetting;
using GLYNT_ConsoleHandlers::Setting;

// These flags have no effect in this file beyond their own state lines; other code reads them
// through the getters at the end.
bool s_bDebugPlayerState = false;
bool s_bDebugTimeouts = false;
bool s_bDeveloper = false;
// 0 means that nothing is pinned and GetContext works the context out for itself.
u32 s_uPinnedContext = 0;

// ---- General set ----
const Setting<bool> FRIENDLY_FIRE = {
    u"Allow / disable friendly fire for current game type",
    [] { Console::Printf(u"Friendly Fire : %s", OnOff(Rules().m_bFriendlyFire != 0)); },
    [](bool bOn) { Rules().m_bFriendlyFire = bOn ? 1 : 0; }, Project::FLAGS_FRONTEND_OR_SERVER, true};

// A typed value is pulled into range rather than refused: 15 is stored as 10, and -1 as 0.
const Setting<s32> FLAG_LIMIT = {
    u"Set the amount of flags in each team flag bays.",
    [] { Console::Printf(u"Flag Limit : %d.", Rules().m_iFlagLimit); },
    [](s32 iValue) { Rules().m_iFlagLimit = ClampS32(iValue, 0, 10); }, Project::FLAGS_FRONTEND_OR_SERVER, false};

// Kept in whole seconds from 0 to 30, so 45 is stored as 30.
const Setting<s32> FLAG_PICKUP_DELAY = {
    u"After a player drops a flag, set how long a player has to wait before being able to pickup a flag again",
    [] { Console::Printf(u"Flag Pickup Delay : %d seconds.", Rules().m_iFlagPickupDelay); },
    [](s32 iValue) { Rules().m_iFlagPickupDelay = ClampS32(iValue, 0, 30); }, Project::FLAGS_FRONTEND_OR_SERVER,
    false};

// The rule is a number, not a bool, so it is written as 1 or 0 and compared with 0 for display.
const Setting<bool> SHOW_CAMPERS = {
    u"Show camping players on the HUD of the enemy teams",
    [] { Console::Printf(u"ShowCampers : %s.", OnOff(Rules().m_bShowCampers != 0)); },
    [](bool bOn) { Rules().m_bShowCampers = bOn ? 1 : 0; }, Project::FLAGS_FRONTEND_OR_SERVER, true};

const Setting<bool> SHOW_FLAG_CAMPERS = {
    u"Show camping players with a flag on the HUD of the enemy teams",
    [] { Console::Printf(u"ShowFlagCampers : %s.", OnOff(Rules().m_bShowFlagCampers != 0)); },
    [](bool bOn) { Rules().m_bShowFlagCampers = bOn ? 1 : 0; }, Project::FLAGS_FRONTEND_OR_SERVER, true};

// Typed in whole seconds but stored as a float. The lower bound of 1 means that a typed 0 becomes
// 1.0, so this command can't set a timer of zero.
const Setting<s32> CAMPER_TIMER = {
    u"How long before you are being detected as a camper",
    [] { Console::Printf(u"Camper TImer: %.1f seconds.", static_cast<double>(Rules().m_fCamperTimer)); },
    [](s32 iValue) { Rules().m_fCamperTimer = static_cast<f32>(ClampS32(iValue, 1, 60)); },
    Project::FLAGS_FRONTEND_OR_SERVER, true};

// Separate from the detection time above, though it shares the range of 1 to 60 seconds.
const Setting<s32> HUD_CAMPER_TIMER = {
    u"How long the position of a camper is revealed on the HUD",
    [] { Console::Printf(u"Camper HUD Timer: %.1f seconds.", static_cast<double>(Rules().m_fCamperHUDTimer)); },
    [](s32 iValue) { Rules().m_fCamperHUDTimer = static_cast<f32>(ClampS32(iValue, 1, 60)); },
    Project::FLAGS_FRONTEND_OR_SERVER, true};

// Whole metres from 1 to 20, stored as a float; 0 becomes 1.0.
const Setting<s32> CAMPER_RADIUS = {
    u"How far a player has to move before being flagged as a camper",
    [] { Console::Printf(u"Camper Radius: %.1f meters.", static_cast<double>(Rules().m_fCamperRadius)); },
    [](s32 iValue) { Rules().m_fCamperRadius = static_cast<f32>(ClampS32(iValue, 1, 20)); },
    Project::FLAGS_FRONTEND_OR_SERVER, true};

// Unlike the camper timers this value lives in the core data, not the rules, and it is passed on
// without a clamp here.
const Setting<s32> GPS_CAMPER_TIME = {
    u"Interval of time when tag / ball carriers are automatically revealed",
    [] {
        const f32 fSeconds = GLYNT_Core_Data::Get().GetGPSCamperTime();
        Console::Printf(u"GPSCamperTime: %.1f seconds.", static_cast<double>(fSeconds));
    },
    [](s32 iValue) { GLYNT_Core_Data::Get().SetGPSCamperTime(static_cast<f32>(iValue)); },
    Project::FLAGS_FRONTEND_OR_SERVER, true};

const Setting<bool> SHOW_PLAYER_RANKS = {
    u"Show player ranks (when dispalying player names, and lpayer 3D icons",
    [] { Console::Printf(u"Show player ranks : %s.", OnOff(GLYNT_Core_Data::Get().GetShowPlayerRanks())); },
    [](bool bOn) { GLYNT_Core_Data::Get().SetShowPlayerRanks(bOn); }, Project::FLAGS_FRONTEND_OR_SERVER, true};

// Typed as a percentage and kept as a factor: 150 is stored as 1.5 and shown again as 150.0 %.
const Setting<s32> BULLET_SHOVE_POWER = {
    u"Jolt player if hit by bullet. Default : 100%",
    [] {
        Console::Printf(u"Bullet shove power: %.1f %%",
                        static_cast<double>(GLYNT_Core_Data::Get().GetBulletShovePower() * 100.0f));
    },
    [](s32 iValue) {
        f32 fPower = static_cast<f32>(iValue) / 100.0f;
        // Limits the factor to 0 to 10, which is 0 to 1000 percent: a typed 2000 gives 10, and -5
        // gives 0.
        fPower = fPower < 0.0f ? 0.0f : fPower > 10.0f ? 10.0f : fPower;
        // Flushes tiny factors to exactly 0. The smallest whole percentage above 0 gives 0.01, far
        // over the cut, so no typed value other than 0 or below is lost.
        GLYNT_Core_Data::Get().SetBulletShovePower(fPower < 0.0001f ? 0.0f : fPower);
    },
    Project::FLAGS_FRONTEND_OR_SERVER, true};

const Setting<bool> CCTF_SCORING_RULE = {
    u"Set CCTF scoring style rule (can only score when your flag returned to base).",
    [] { Console::Printf(u"CCTF scoring rule : %s", OnOff(GLYNT_Core_Data::Get().GetCCTFScoringRule())); },
    [](bool bOn) { GLYNT_Core_Data::Get().SetCCTFScoringRule(bOn); }, Project::FLAGS_FRONTEND_OR_SERVER, true};

// The number of seconds goes to the core data as typed; no range is applied here, nor is it
// compared with the maximum idle time below.
const Setting<s32> MIN_IDLE_TIME = {
    u"Set time before idle controller warning pops up on screen (20 seconds or so)",
    [] { Console::Printf(u"Controller Min Idle time: %d secs", GLYNT_Core_Data::Get().GetControllerMinIdleTime()); },
    [](s32 iValue) { GLYNT_Core_Data::Get().SetControllerMinIdleTime(iValue); }, Project::FLAGS_FRONTEND_OR_SERVER,
    true};

const Setting<s32> MAX_IDLE_TIME = {
    u"Set time before a player is kicked for being idle for too long (3 minutes)",
    [] { Console::Printf(u"Controller Max Idle time: %d secs", GLYNT_Core_Data::Get().GetControllerMaxIdleTime()); },
    [](s32 iValue) { GLYNT_Core_Data::Get().SetControllerMaxIdleTime(iValue); }, Project::FLAGS_FRONTEND_OR_SERVER,
    true};

// Changes just the file's own flag, which GetDebugPlayerState hands out.
const Setting<bool> DEBUG_PLAYER_STATE = {
    u"Debug player states.", [] { Console::Printf(u"DebugPlayerState set to '%s'", OnOff(s_bDebugPlayerState)); },
    [](bool bOn) { s_bDebugPlayerState = bOn; }, Project::FLAGS_FRONTEND_OR_SERVER, false};

const Setting<bool> DEBUG_TIMEOUTS = {
    u"Debug timeouts timers.", [] { Console::Printf(u"DebugTimeouts set to '%s'", OnOff(s_bDebugTimeouts)); },
    [](bool bOn) { s_bDebugTimeouts = bOn; }, Project::FLAGS_FRONTEND_OR_SERVER, false};

// The state line reads "off" while the flag is set, as it always has.
const Setting<bool> DEVELOPER = {
    u"Developer mode", [] { Console::Printf(u"Developer mode : %s", OnOff(!s_bDeveloper)); },
    [](bool bOn) { s_bDeveloper = bOn; }, Project::FLAGS_ANYWHERE, false};

// ---- Server set ----
const Setting<bool> GOD_MODE = {
    u"God mode", [] { Console::Printf(u"God mode : %s", OnOff(GLYNT_Core_Data::Get().GetGodMode())); },
    [](bool bOn) { GLYNT_Core_Data::Get().SetGodMode(bOn); }, Project::FLAGS_SERVER, false};

// A switch of its own, independent of GOD_MODE: setting one leaves the other as it was.
const Setting<bool> GOD_FRIENDS = {
    u"God mode for friendlies",
    [] { Console::Printf(u"God mode for friendlies : %s", OnOff(GLYNT_Core_Data::Get().GetGodFriends())); },
    [](bool bOn) { GLYNT_Core_Data::Get().SetGodFriends(bOn); }, Project::FLAGS_SERVER, false};

// A percentage from 0 to 250, so 300 is stored as 250, and 0 stops the game.
const Setting<s32> GAME_SPEED = {
    u"Set the game speed : 0->pause, 100->normal speed, 200->twice the speed",
    [] { Console::Printf(u"Game Speed : %d%%", Rules().m_iGameSpeed); },
    [](s32 iValue) {
        // The game core takes the time scale from the rules each frame.
        Rules().m_iGameSpeed = ClampS32(iValue, 0, 250);
        // The rules above change this machine alone; a host also has to send the new speed to the
        // clients.
        if (IsHost())
            GLYNT_Game_State::SendSpeed(TEVRA_GUID_ALLCLIENTS, true);
    },
    Project::FLAGS_SERVER, false};

const Setting<bool> IS_RANKED = {
    u"Whether the server reports ranking information to GameSpy backend.",
    [] { Console::Printf(u"IsRanked = %d.", GLYNT_Core_Data::Get().GetIsRanked() ? 1 : 0); },
    [](bool bOn) { GLYNT_Core_Data::Get().SetIsRanked(bOn); }, Project::FLAGS_FRONTEND_OR_SERVER, false};

// Indexed by the autoaim mode, so the order must stay off, medium, easy.
const char16_t* const AUTO_AIM_NAMES[3] = {u"targetting off", u"targetting medium", u"targetting easy"};

// The mode is clamped on display as well as on change, since it indexes a table of three names and
// the rules could hold a value set by some other route.
const Setting<s32> AUTO_AIM = {
    u"Set Autoaim mode : (0 = off / 1 = medium  2 = easy)",
    [] { Console::Printf(u"Autoaim : %s", AUTO_AIM_NAMES[ClampS32(Rules().m_iAutoAim, 0, 2)]); },
    [](s32 iValue) { Rules().m_iAutoAim = ClampS32(iValue, 0, 2); }, Project::FLAGS_FRONTEND_OR_SERVER, true};

// ---- Ranks: 1..20 as typed, kept one lower ----
constexpr s32 RANK_LOWEST = 1;
// Both limits are inclusive. They apply to the typed rank; the stored one runs from 0 to 19.
constexpr s32 RANK_HIGHEST = 20;

// Serves both rank commands, with bMin choosing the limit to work on. A help or bare line prints
// the present value and succeeds in any context; a change passes the context, the range and the
// other limit in turn before it is stored, and each refusal returns false with nothing changed.
bool RunRank(s32 iValue, bool bNoParam, bool bHelp, bool bMin)
{
    GLYNT_Core_Data& rxData = GLYNT_Core_Data::Get();
    // Back to the typed scale: a stored 0 is rank 1. The comparisons below use this scale on both
    // sides.
    const s32 iMin = rxData.GetMinRank() + 1;
    const s32 iMax = rxData.GetMaxRank() + 1;
    // No return here: help goes on to print the current value as well.
    if (bHelp)
        Console::Printf(bMin ? u"min rank allowed on server, from 1 to 20." : u"max rank allowed on server, from 1 to 20.");
    if (bHelp || bNoParam)
    {
        Console::Printf(bMin ? u"MinRank = %d." : u"MaxRank = %d.", bMin ? iMin : iMax);
        return true;
    }
    if (!GLYNT_Console::CheckContext(Project::FLAGS_FRONTEND_OR_SERVER, true))
        return false;
    // Out of range is refused, not clamped as the settings above do, so a mistyped rank leaves the
    // limit as it was.
    if (iValue < RANK_LOWEST || iValue > RANK_HIGHEST)
    {
        Console::Printf(bMin ? u"invalid min rank, must be from %d to %d." : u"invalid max rank, must be from %d to %d.",
                        RANK_LOWEST, RANK_HIGHEST);
        return false;
    }
    // Equal limits are allowed, which admits a single rank. To move a range up, the maximum must
    // go first: from 1 to 5 towards 8 to 12, a MinRank of 8 is refused while the maximum is still
    // 5.
    if (bMin && iValue > iMax)
    {
        Console::Printf(u"invalid min rank, must <= MaxRank. MaxRank = %d", iMax);
        return false;
    }
    // The mirror case: to move a range down, the minimum must go first.
    if (!bMin && iValue < iMin)
    {
        Console::Printf(u"invalid max rank, must >= MinRank. MinRank = %d", iMin);
        return false;
    }
    // Stored one lower than typed, so 20 becomes 19, matching the 1 added when the limits are
    // read.
    if (bMin)
        rxData.SetMinRank(iValue - 1);
    else
        rxData.SetMaxRank(iValue - 1);
    Console::Printf(bMin ? u"Set MinRank to %d." : u"Set MaxRank to %d.", iValue);
    return true;
}

bool MinRank(s32 iValue, bool bNoParam, bool bHelp)
{
    return RunRank(iValue, bNoParam, bHelp, true);
}

bool MaxRank(s32 iValue, bool bNoParam, bool bHelp)
{
    return RunRank(iValue, bNoParam, bHelp, false);
}

// ---- The mission's outcome, in campaign games ----
bool RunMissionResult(bool bHelp, bool bSuccess)
{
    // Help is answered before the context check, so it can be read anywhere.
    if (bHelp)
    {
        Console::Printf(bSuccess ? u"Set the objective system as mission success"
                                 : u"Set the objective system as failed mission");
        return true;
    }
    if (!GLYNT_Console::CheckContext(Project::FLAGS_SERVER, true))
        return false;
    // Outside a campaign nothing is set, yet the command still counts as handled and returns true.
    if (GLYNT_GameContext::GetIsCampaign())
        GLYNT_Objective_System::SetMissionResult(bSuccess);
    return true;
}

bool Restart(bool bHelp)
{
    if (bHelp)
    {
        Console::Printf(u"Restart the current game");
        return true;
    }
    if (!GLYNT_Console::CheckContext(Project::FLAGS_SERVER, true))
        return false;
    // The command succeeds or fails as the game state's own restart does.
    return GLYNT_Game_State::Restart();
}

// A player is slain by asking his state machine for Dying while he plays.
bool SlayPlayer(Tevra_Guid uGuid)
{
    GLYNT_ServerEntity_Player* pxPlayer = GLYNT_ServerEntity_Player::FindPlayer(uGuid);
    // False for an unknown GUID and for a player in any other state, so a player who is already
    // dying isn't asked to die again.
    if (!pxPlayer || pxPlayer->GetPlayerStateValue() != GLYNT_PLAYERSTATE_PLAYING)
        return false;
    pxPlayer->RequestPlayerState(GLYNT_PLAYERSTATE_DYING, 0);
    return true;
}

// Taken as a command for everybody before any lookup, so an entity whose GUID is 666 can't be
// named on its own.
constexpr s32 SLAY_EVERYBODY = 666;

// Slays one player by GUID or all live ones. There is no state to show, so a line without a
// parameter prints the help instead.
bool Slay(s32 iGuid, bool bNoParam, bool bHelp)
{
    if (bHelp || bNoParam)
    {
        Console::Printf(u"Slay a player currently playing the game. 666 to slay everybody");
        return true;
    }
    if (!GLYNT_Console::CheckContext(Project::FLAGS_SERVER, true))
        return false;
    // For a single GUID the result tells whether a player was really asked to die.
    if (iGuid != SLAY_EVERYBODY)
        return SlayPlayer(static_cast<Tevra_Guid>(iGuid));
    // Collected first: a slain player's state changes under the walk.
    Tevra_Guid auPlayers[64];
    // Both the index of the next live player and the number stored so far. The bound of 64 is
    // tested before the lookup and the write, so the array can't overflow; the walk ends early at
    // the first unregistered GUID.
    u32 uCount = 0;
    for (Tevra_Guid uGuid; uCount < 64 && (uGuid = GLYNT_ServerEntity_Player::GetLivePlayer(uCount)) !=
                                            TEVRA_GUID_UNREGISTERED;)
        auPlayers[uCount++] = uGuid;
    // Individual results are dropped: slaying everybody succeeds even when nobody was playing.
    for (u32 u = 0; u < uCount; ++u)
        SlayPlayer(auPlayers[u]);
    return true;
}

// The camera owns the flag; this entry reads and sets it through the camera, so the state line
// shows what is in force.
const Setting<bool> HIDE_HUD = {
    u"Hide the HUD", [] { Console::Printf(u"Hide HUD : '%s'", OnOff(GLYNT_GameCamera::IsHUDHideSet())); },
    [](bool bHide) { GLYNT_GameCamera::SetHideHUD(bHide); }, Project::FLAGS_CLIENT, false};

// Has the same shape as the functions that the macro further down produces: the console needs a
// plain function, and the Setting does the work.
bool HideHUD(bool bHide, bool bNoParam, bool bHelp)
{
    return RunSetting(HIDE_HUD, bHide, bNoParam, bHelp);
}

// ---- Network, bots and cameras ----
const Setting<bool> NET_MSG_USE_LOD = {
    u"allows enabling / disabling of network bandwidth optimisation based on each player's position",
    [] { Console::Printf(u"NetMsgUseLOD is %s", OnOff(Tevra_NetMsg_System::GetUseLOD())); },
    [](bool bOn) {
        // A line from a remote console must not trip the update system's own check.
        if (bOn && !Tevra_NetMsg_System::GetLODUpdatesAllowed())
            Console::Printf(u"Network bandwidth optimisation is not available.");
        else
            Tevra_NetMsg_System::SetUseLOD(bOn);
    },
    Project::FLAGS_FRONTEND_OR_SERVER, false};

// When the optimisation isn't allowed, turning it on just prints a notice; turning it off goes
// through in either case.
bool SetNetMsgUseLOD(bool bOn, bool bNoParam, bool bHelp)
{
    return RunSetting(NET_MSG_USE_LOD, bOn, bNoParam, bHelp);
}

// The controller hands out a pointer to its variable, hence the dereference when printing; the
// change goes through its setter.
const Setting<bool> USE_BOT_CONTROLS = {
    u"Debugging - Uses random inputs for player controls.",
    [] { Console::Printf(u"Bot input override : '%s'", OnOff(*GLYNT_ControllerEntity::GetUseBotControlsVariable())); },
    [](bool bOn) { GLYNT_ControllerEntity::SetUseBotControls(bOn); }, Project::FLAGS_FRONTEND_OR_CLIENT, false};

bool UseBotControls(bool bOn, bool bNoParam, bool bHelp)
{
    return RunSetting(USE_BOT_CONTROLS, bOn, bNoParam, bHelp);
}

// Allowed in the front end as well, so it can be set before a game starts.
const Setting<bool> BOT_HUNT_PLAYERS = {
    u"Debugging - bot hunts players as well as bots",
    [] { Console::Printf(u"Bot Hunts Players : '%s'", OnOff(GLYNT_ControllerEntity::GetBotHuntPlayers())); },
    [](bool bOn) { GLYNT_ControllerEntity::SetBotHuntPlayers(bOn); }, Project::FLAGS_FRONTEND_OR_SERVER, false};

bool BotHuntPlayers(bool bOn, bool bNoParam, bool bHelp)
{
    return RunSetting(BOT_HUNT_PLAYERS, bOn, bNoParam, bHelp);
}

const Setting<bool> BOT_TELEPORT = {
    u"Debugging - bot teleports occasionally",
    [] { Console::Printf(u"Bot Teleports : '%s'", OnOff(GLYNT_ControllerEntity::GetBotTeleport())); },
    [](bool bOn) { GLYNT_ControllerEntity::SetBotTeleport(bOn); }, Project::FLAGS_FRONTEND_OR_SERVER, false};

bool BotTeleport(bool bOn, bool bNoParam, bool bHelp)
{
    return RunSetting(BOT_TELEPORT, bOn, bNoParam, bHelp);
}

// Takes an unsigned value, capped at 10 before the cast to s32; cast first, a huge number could
// turn negative and slip under the cap.
const Setting<u32> BOT_SKILL = {
    u"Debugging - bot ability 0-10",
    [] { Console::Printf(u"Bot Skill : '%d'", *GLYNT_ControllerEntity::GetBotSkillVariable()); },
    [](u32 uSkill) { GLYNT_ControllerEntity::SetBotSkill(uSkill > 10u ? 10 : static_cast<s32>(uSkill)); },
    Project::FLAGS_FRONTEND_OR_SERVER, false};

bool BotSkill(u32 uSkill, bool bNoParam, bool bHelp)
{
    return RunSetting(BOT_SKILL, uSkill, bNoParam, bHelp);
}

// The false given as the second argument drops the marketing mode, so FlyCam on while the
// marketing camera runs leaves the plain fly camera.
const Setting<bool> FLY_CAM = {
    u"Enable flycam", [] { Console::Printf(u"Flycam : '%s'", OnOff(GLYNT_GameCamera::IsFlyCamOn())); },
    [](bool bOn) { GLYNT_GameCamera::SetFlyCam(bOn, false); }, Project::FLAGS_CLIENT, false};

bool FlyCam(bool bOn, bool bNoParam, bool bHelp)
{
    return RunSetting(FLY_CAM, bOn, bNoParam, bHelp);
}

// Passes the same value twice, so on starts the fly camera in marketing mode and off ends both.
const Setting<bool> MARKETING_CAM = {
    u"Enable Marketing Cam",
    [] { Console::Printf(u"Marketing Cam : '%s'", OnOff(GLYNT_GameCamera::IsMarketingCamOn())); },
    [](bool bOn) { GLYNT_GameCamera::SetFlyCam(bOn, bOn); }, Project::FLAGS_CLIENT, false};

bool MarketingCam(bool bOn, bool bNoParam, bool bHelp)
{
    return RunSetting(MARKETING_CAM, bOn, bNoParam, bHelp);
}

// The followed entity's GUID and, for a player, his name.
void PrintFollowState(const char16_t* pwcFormat, bool bBehind)
{
    // FollowCam and BehindCam share one followed GUID and a flag for the mode. The command whose
    // mode is not the current one shows no target: while 1001 is followed from behind, BehindCam
    // prints 1001 and FollowCam prints 0.
    const Tevra_Guid uGuid = GLYNT_GameCamera::IsDebugFollowBehind() == bBehind
                                 ? GLYNT_GameCamera::GetDebugFollowGuid()
                                 : TEVRA_GUID_UNREGISTERED;
    const bool bFollowing = uGuid != TEVRA_GUID_UNREGISTERED;
    // Names come from the network, so one is asked for only while it is initialised and something
    // is followed.
    const char16_t* pwcName =
        bFollowing && Tevra_Network::IsNetworkInitialised() ? Tevra_Network::GetPlayerName(uGuid) : nullptr;
    // An entity without a player name gives null, and an empty text is printed in its place.
    Console::Printf(pwcFormat, bFollowing ? static_cast<s32>(uGuid) : 0, pwcName ? pwcName : u"");
}

// Shared by both follow commands. Help returns at once; a bare line skips the change and the
// context check and prints the state, so the target can be queried from any context.
bool RunFollowCam(s32 iGuid, bool bNoParam, bool bHelp, bool bBehind)
{
    // Must keep one integer and one wide string, in that order, to match what PrintFollowState
    // passes.
    const char16_t* pwcFormat = bBehind ? u"BehindCam : [%d - %s]" : u"FollowCam : [%d - %s]";
    if (bHelp)
    {
        Console::Printf(bBehind ? u"Follow an entity around from behind. parameter : entity GUID. 0 disable the "
                                  u"follow cam"
                                : u"Follow an entity around. parameter : entity GUID. 0 disable the follow cam");
        return true;
    }
    if (!bNoParam)
    {
        if (!GLYNT_Console::CheckContext(Project::FLAGS_CLIENT, true))
            return false;
        // Zero and negative numbers all become 0, which turns following off; cast directly, a
        // negative number would become some large GUID.
        GLYNT_GameCamera::SetDebugFollow(iGuid <= 0 ? 0 : static_cast<Tevra_Guid>(iGuid), bBehind);
    }
    PrintFollowState(pwcFormat, bBehind);
    return true;
}

bool FollowCam(s32 iGuid, bool bNoParam, bool bHelp)
{
    return RunFollowCam(iGuid, bNoParam, bHelp, false);
}

bool BehindCam(s32 iGuid, bool bNoParam, bool bHelp)
{
    return RunFollowCam(iGuid, bNoParam, bHelp, true);
}

// ---- Maps and limits, through the game core ----
using WideString = Console::CmdFunctionWideString;


// Prefers the display name in the current language and falls back to the mission's internal name,
// or to an empty text when there is no mission.
void PrintCurrentMap()
{
    const GLYNT_Mission* pxMission = GLYNT_Core_Data::Get().GetCurrentMission();
    const u32 uLanguage = GLYNT_Core_Data::Get().GetLanguage();
    // The language is checked against the table size before it indexes the names; an entry may
    // also be null, which leads to the same fallback.
    const char16_t* pwcName =
        pxMission && uLanguage < GLYNT_NUM_LANGUAGES ? pxMission->m_apwszDisplayNames[uLanguage] : nullptr;
    // The display name is wide and printed with %s; the internal name is narrow and needs %S.
    // Swapping them would misread the text.
    if (pwcName)
        Console::Printf(u"Map set to \"%s\"", pwcName);
    else
        Console::Printf(u"Map set to \"%S\"", pxMission ? pxMission->m_strName.GetTextOrEmpty() : "");
}

// Works in any context and has no check, because it changes nothing.
bool ListMaps(bool bHelp)
{
    if (bHelp)
        Console::Printf(u"list the maps.");
    else
        GLYNT_Core::ListMapsForMode();
    return true;
}

// Ends by printing the current map whether the line asked for help, gave no name, was refused or
// set a map, and returns true in all those cases.
bool Map(const char16_t* pwcName, bool bNoParam, bool bHelp)
{
    if (bHelp)
        Console::Printf(u"Set the current map.");
    if (MayChange(bNoParam, bHelp, Project::FLAGS_FRONTEND_OR_SERVER))
        GLYNT_Core::SetMap(pwcName);
    PrintCurrentMap();
    return true;
}

// A line without a name lists the rotation, this command's nearest thing to a state line. A
// refused change still returns true.
bool AddMap(const char16_t* pwcName, bool bNoParam, bool bHelp)
{
    if (bHelp)
        Console::Printf(u"Add map at the end of the map rotation.");
    else if (bNoParam)
        GLYNT_Core::ListRotation();
    else if (MayChange(bNoParam, bHelp, Project::FLAGS_FRONTEND_OR_SERVER))
        GLYNT_Core::AddToRotation(pwcName);
    return true;
}

bool RemoveMap(s32, bool, bool)
{
    Console::Printf(u"RemoveMap is not implemented.");
    return true;
}

// Prints the same list as AddMap without a name.
bool ListMapRotations(bool bHelp)
{
    if (bHelp)
        Console::Printf(u"Show maps in rotation.");
    else
        GLYNT_Core::ListRotation();
    return true;
}

bool NextMap(bool bHelp)
{
    // Help passes without the context check, since it doesn't change the map.
    if (!bHelp && !GLYNT_Console::CheckContext(Project::FLAGS_FRONTEND_OR_SERVER, true))
        return false;
    // The help flag is handed on, so GLYNT_Core::NextMap tells a help request from a real change;
    // no help text is printed here.
    GLYNT_Core::NextMap(bHelp);
    return true;
}

// Empties the rotation through the core data, entry by entry.
bool RemoveAllMaps(bool bHelp)
{
    if (bHelp)
    {
        Console::Printf(u"Remove all the maps from the rotation.");
        return true;
    }
    if (!GLYNT_Console::CheckContext(Project::FLAGS_FRONTEND_OR_SERVER, true))
        return false;
    GLYNT_Core_Data& rxData = GLYNT_Core_Data::Get();
    // Takes the last entry each time, so no others have to move up. The size is read again on
    // every turn, and the loop relies on each removal lowering it.
    while (rxData.GetRotationSize() > 0)
        rxData.RemoveFromRotation(rxData.GetRotationSize() - 1);
    return true;
}

// Help, a bare line and a change all end with the state line, and the result is true even when the
// change was refused.
bool TimeLimit(s32 iMinutes, bool bNoParam, bool bHelp)
{
    if (bHelp)
        Console::Printf(u"Set the time limit to which the game ends");
    // A game without multiplayer rules has no time limit: a line (perhaps from afar) is told so.
    if (MayChange(bNoParam, bHelp, Project::FLAGS_FRONTEND_OR_SERVER))
    {
        if (Rules().m_bMultiplayerRules)
            GLYNT_Core::SetTimeLimit(iMinutes);
        else
            Console::Printf(u"Can't set a time limit for the current game type.");
    }
    // Read back from the rules, so the line shows the limit in force and not the number typed.
    Console::Printf(u"Time limit set to %d minutes", Rules().m_iTimeLimit);
    return true;
}

// Follows the same pattern as TimeLimit, but without the test for multiplayer rules.
bool RespawnDelay(s32 iSeconds, bool bNoParam, bool bHelp)
{
    if (bHelp)
        Console::Printf(u"Spawn player in waves.");
    if (MayChange(bNoParam, bHelp, Project::FLAGS_FRONTEND_OR_SERVER))
        GLYNT_Core::SetRespawnWave(iSeconds);
    Console::Printf(u"Spawn player in waves every %d seconds", Rules().m_iRespawnWave);
    return true;
}

// This command and the next differ only in the outcome they pass on; RunMissionResult does the
// help, the context check and the campaign test.
bool MissionSuccess(bool bHelp)
{
    return RunMissionResult(bHelp, true);
}

bool MissionFailure(bool bHelp)
{
    return RunMissionResult(bHelp, false);
}

// Each command's function: its setting by the table above.
#define GLYNT_CONSOLE_SETTING(FUNCTION, TYPE, SETTING)                                                              \
    bool FUNCTION(TYPE xValue, bool bNoParam, bool bHelp)                                                          \
    {                                                                                                              \
        return RunSetting(SETTING, xValue, bNoParam, bHelp);                                                       \
    }
// Each line defines a function of the given name that passes its arguments to RunSetting. The type
// must match both the Setting's and the console adder used in RegisterCommands: a bool setting
// goes with AddCmdBool, an s32 one with AddCmdInt.
GLYNT_CONSOLE_SETTING(FriendlyFire, bool, FRIENDLY_FIRE)
GLYNT_CONSOLE_SETTING(SetFlagLimit, s32, FLAG_LIMIT)
GLYNT_CONSOLE_SETTING(SetFlagPickupDelay, s32, FLAG_PICKUP_DELAY)
GLYNT_CONSOLE_SETTING(ShowCampers, bool, SHOW_CAMPERS)
GLYNT_CONSOLE_SETTING(ShowFlagCampers, bool, SHOW_FLAG_CAMPERS)
GLYNT_CONSOLE_SETTING(CamperTimer, s32, CAMPER_TIMER)
GLYNT_CONSOLE_SETTING(HUDCamperTimer, s32, HUD_CAMPER_TIMER)
GLYNT_CONSOLE_SETTING(CamperRadius, s32, CAMPER_RADIUS)
GLYNT_CONSOLE_SETTING(GPSCamperTime, s32, GPS_CAMPER_TIME)
GLYNT_CONSOLE_SETTING(ShowPlayerRanks, bool, SHOW_PLAYER_RANKS)
GLYNT_CONSOLE_SETTING(BulletShovePower, s32, BULLET_SHOVE_POWER)
GLYNT_CONSOLE_SETTING(CCTFScoringRule, bool, CCTF_SCORING_RULE)
GLYNT_CONSOLE_SETTING(ControllerMinIdleTime, s32, MIN_IDLE_TIME)
GLYNT_CONSOLE_SETTING(ControllerMaxIdleTime, s32, MAX_IDLE_TIME)
GLYNT_CONSOLE_SETTING(DebugPlayerState, bool, DEBUG_PLAYER_STATE)
GLYNT_CONSOLE_SETTING(DebugTimeouts, bool, DEBUG_TIMEOUTS)
GLYNT_CONSOLE_SETTING(Developer, bool, DEVELOPER)
GLYNT_CONSOLE_SETTING(GodMode, bool, GOD_MODE)
GLYNT_CONSOLE_SETTING(GodFriends, bool, GOD_FRIENDS)
GLYNT_CONSOLE_SETTING(GameSpeed, s32, GAME_SPEED)
GLYNT_CONSOLE_SETTING(IsRanked, bool, IS_RANKED)
#undef GLYNT_CONSOLE_SETTING

// ---- Depth of field: a followed entity with the distances in front of and behind it, or planes at distances
// from the camera. A followed entity needs both distances above 0 (the system would report them). ----
bool IsFollowingForDepthOfField()
{
    // The focus GUID doubles as the mode switch: NO_FOCUS means planes measured from the camera,
    // anything else a followed entity.
    return Tevra_DepthOfField_System::GetSettings().uFocus != Tevra_DepthOfField_System::NO_FOCUS;
}

// The near and far distances in force: from the followed entity, or the planes' from the camera.
void GetDepthOfFieldDistances(f32& rfNear, f32& rfFar)
{
    // One copy of the settings serves both results. The settings keep two pairs of distances, and
    // the mode decides which pair is returned.
    const Tevra_DepthOfField_System::Settings xSettings = Tevra_DepthOfField_System::GetSettings();
    const bool bFollowing = IsFollowingForDepthOfField();
    rfNear = bFollowing ? xSettings.fDistInFront : xSettings.fNearPlane;
    rfFar = bFollowing ? xSettings.fDistBehind : xSettings.fFarPlane;
}

// Starts, changes or ends following an entity, using the distances already in force, then prints
// the entity that is now followed.
bool DoFEntity(u32 uGuid, bool bNoParam, bool bHelp)
{
    if (bHelp)
        Console::Printf(u"set GUID of entity to focus depth of field on. Use 999 to disable. Use DoFNearZ and DoFFarZ "
                        u"to specify distance in front and behind the entity.");
    if (MayChange(bNoParam, bHelp, Project::FLAGS_FRONTEND_OR_SERVER))
    {
        f32 fNear = 0.0f;
        f32 fFar = 0.0f;
        // With nothing followed yet these are the planes' distances from the camera, and they
        // become the distances round the entity: planes at 3 and 10 turn into 3 in front and 10
        // behind.
        GetDepthOfFieldDistances(fNear, fFar);
        // Turning the focus off passes whatever the distances are, so following can always be
        // ended. For an entity both must be above 0; the negated test also turns away a NaN.
        if (uGuid != Tevra_DepthOfField_System::NO_FOCUS && !(fNear > 0.0f && fFar > 0.0f))
            Console::Printf(u"Set DoFNearZ and DoFFarZ above 0 before following an entity.");
        else
            Tevra_DepthOfField_System::SetFocus(uGuid, fNear, fFar);
    }
    // Read again after the change, so a refused request shows the entity that is still followed.
    const Tevra_Guid uFocus = Tevra_DepthOfField_System::GetSettings().uFocus;
    if (uFocus == Tevra_DepthOfField_System::NO_FOCUS)
        Console::Printf(u"Depth Of Field follow entity: none");
    else
        Console::Printf(u"Depth Of Field follow entity %u", static_cast<unsigned>(uFocus));
    return true;
}

// One of the two distances: from the followed entity while one is followed, else from the camera.
bool RunDepthOfFieldDistance(f32 fDistance, bool bNoParam, bool bHelp, bool bNear)
{
    if (bHelp)
        Console::Printf(bNear ? u"Depth of Field: if following entity, dist from entity to near plane. If not, dist "
                                u"from camera to near plane"
                              : u"Depth of Field: if following entity, dist from entity to far plane. If not, dist "
                                u"from camera to far plane");
    if (MayChange(bNoParam, bHelp, Project::FLAGS_ANYWHERE))
    {
        // The setters take both distances at once, so the one not being changed is passed back
        // from this copy.
        const Tevra_DepthOfField_System::Settings xSettings = Tevra_DepthOfField_System::GetSettings();
        // Also true for a NaN, which a plain test for below 0 would let through. A distance of 0
        // passes here and is good for a plane, but is refused further down when an entity is
        // followed.
        if (!(fDistance >= 0.0f))
            Console::Printf(u"A depth-of-field distance cannot be below 0.");
        else if (!IsFollowingForDepthOfField())
            Tevra_DepthOfField_System::SetNearAndFarPlanes(bNear ? fDistance : xSettings.fNearPlane,
                                                           bNear ? xSettings.fFarPlane : fDistance);
        else if (fDistance > 0.0f)
            Tevra_DepthOfField_System::SetFocus(xSettings.uFocus, bNear ? fDistance : xSettings.fDistInFront,
                                                bNear ? xSettings.fDistBehind : fDistance);
        else
            Console::Printf(u"The distance from a followed entity must be above 0.");
    }
    f32 fNear = 0.0f;
    f32 fFar = 0.0f;
    // Fetched again after the change, so the printed distance is the one in force even when the
    // typed one was refused.
    GetDepthOfFieldDistances(fNear, fFar);
    const bool bFollowing = IsFollowingForDepthOfField();
    const f32 fShown = bNear ? fNear : fFar;
    Console::Printf(bNear ? u"DoF - near plane = %.02f %s" : u"DoF - far plane = %.02f %s", static_cast<double>(fShown),
                    bFollowing ? u"from entity" : u"");
    return true;
}

// DoFNearZ and DoFFarZ differ only in which of the two distances they replace.
bool DoFNearZ(f32 fDistance, bool bNoParam, bool bHelp)
{
    return RunDepthOfFieldDistance(fDistance, bNoParam, bHelp, true);
}

bool DoFFarZ(f32 fDistance, bool bNoParam, bool bHelp)
{
    return RunDepthOfFieldDistance(fDistance, bNoParam, bHelp, false);
}

// Only the server decides its autoaim (or a machine without a network).
bool SetAutoAimOnServer(s32 iValue, bool bNoParam, bool bHelp)
{
    // Needed on top of the setting's own contexts: a networked client sitting in a front end has
    // the front-end context and would pass there. Help and bare lines are let through, so a client
    // can still read the mode.
    if (!bHelp && !bNoParam && Tevra_Network::IsNetworkInitialised() && !Tevra_Network::IsServer())
    {
        Console::Printf(u"Can only run on server.");
        return false;
    }
    return RunSetting(AUTO_AIM, iValue, bNoParam, bHelp);
}

} // namespace

// Gives the console each command's name, the adder for its parameter type, its function and its
// contexts. For commands backed by a Setting the contexts stand in that table as well, so a change
// to one must be made in both.
void GLYNT_Console::RegisterCommands()
{
    using Int = Console::CmdFunctionInt;
    using Bool = Console::CmdFunctionBool;
    // The usual contexts for game rules: set up in the front end or changed on the server.
    const u32 uGeneral = Project::FLAGS_FRONTEND_OR_SERVER;
    AddOnce<Bool>(u"FriendlyFire", &Console::AddCmdBool, &FriendlyFire, uGeneral);
    AddOnce<Int>(u"SetFlagLimit", &Console::AddCmdInt, &SetFlagLimit, uGeneral);
    AddOnce<Int>(u"SetFlagPickupDelay", &Console::AddCmdInt, &SetFlagPickupDelay, uGeneral);
    AddOnce<Bool>(u"ShowCampers", &Console::AddCmdBool, &ShowCampers, uGeneral);
    AddOnce<Bool>(u"ShowFlagCampers", &Console::AddCmdBool, &ShowFlagCampers, uGeneral);
    AddOnce<Int>(u"CamperTimer", &Console::AddCmdInt, &CamperTimer, uGeneral);
    AddOnce<Int>(u"HUDCamperTimer", &Console::AddCmdInt, &HUDCamperTimer, uGeneral);
    AddOnce<Int>(u"CamperRadius", &Console::AddCmdInt, &CamperRadius, uGeneral);
    AddOnce<Int>(u"GPSCamperTime", &Console::AddCmdInt, &GPSCamperTime, uGeneral);
    AddOnce<Bool>(u"ShowPlayerRanks", &Console::AddCmdBool, &ShowPlayerRanks, uGeneral);
    AddOnce<Int>(u"BulletShovePower", &Console::AddCmdInt, &BulletShovePower, uGeneral);
    AddOnce<Bool>(u"CCTFScoringRule", &Console::AddCmdBool, &CCTFScoringRule, uGeneral);
    AddOnce<Int>(u"ControllerMinIdleTime", &Console::AddCmdInt, &ControllerMinIdleTime, uGeneral);
    AddOnce<Int>(u"ControllerMaxIdleTime", &Console::AddCmdInt, &ControllerMaxIdleTime, uGeneral);
    AddOnce<Bool>(u"DebugPlayerState", &Console::AddCmdBool, &DebugPlayerState, uGeneral);
    AddOnce<Bool>(u"DebugTimeouts", &Console::AddCmdBool, &DebugTimeouts, uGeneral);
    // Allowed anywhere, as its Setting is, unlike the two debug flags before it.
    AddOnce<Bool>(u"Developer", &Console::AddCmdBool, &Developer, Project::FLAGS_ANYWHERE);
    AddOnce<Bool>(u"GodMode", &Console::AddCmdBool, &GodMode, Project::FLAGS_SERVER);
    AddOnce<Bool>(u"GodFriends", &Console::AddCmdBool, &GodFriends, Project::FLAGS_SERVER);
    AddOnce<Int>(u"GameSpeed", &Console::AddCmdInt, &GameSpeed, Project::FLAGS_SERVER);
    AddOnce<Bool>(u"IsRanked", &Console::AddCmdBool, &IsRanked, uGeneral);
    AddOnce<Int>(u"MinRank", &Console::AddCmdInt, &MinRank, uGeneral);
    AddOnce<Int>(u"MaxRank", &Console::AddCmdInt, &MaxRank, uGeneral);
    // Registers the function with the extra server test, not a plain wrapper round AUTO_AIM, so
    // that test comes first.
    AddOnce<Int>(u"SetAutoAim", &Console::AddCmdInt, &SetAutoAimOnServer, uGeneral);
    AddOnce<Console::CmdFunctionNone>(u"ListMaps", &Console::AddCmdNone, &ListMaps, Project::FLAGS_ANYWHERE);
    AddOnce<Console::CmdFunctionWideString>(u"Map", &Console::AddCmdWideString, &Map, uGeneral);
    AddOnce<Console::CmdFunctionWideString>(u"AddMap", &Console::AddCmdWideString, &AddMap, uGeneral);
    AddOnce<Int>(u"RemoveMap", &Console::AddCmdInt, &RemoveMap, uGeneral);
    AddOnce<Console::CmdFunctionNone>(u"ListMapRotations", &Console::AddCmdNone, &ListMapRotations, uGeneral);
    AddOnce<Console::CmdFunctionNone>(u"NextMap", &Console::AddCmdNone, &NextMap, uGeneral);
    AddOnce<Console::CmdFunctionNone>(u"RemoveAllMaps", &Console::AddCmdNone, &RemoveAllMaps, uGeneral);
    AddOnce<Int>(u"TimeLimit", &Console::AddCmdInt, &TimeLimit, uGeneral);
    AddOnce<Int>(u"RespawnDelay", &Console::AddCmdInt, &RespawnDelay, uGeneral);
    AddOnce<Console::CmdFunctionNone>(u"Restart", &Console::AddCmdNone, &Restart, Project::FLAGS_SERVER);
    AddOnce<Int>(u"Slay", &Console::AddCmdInt, &Slay, Project::FLAGS_SERVER);
    AddOnce<Bool>(u"HideHUD", &Console::AddCmdBool, &HideHUD, Project::FLAGS_CLIENT);
    AddOnce<Bool>(u"SetNetMsgUseLOD", &Console::AddCmdBool, &SetNetMsgUseLOD, uGeneral);
    AddOnce<Bool>(u"UseBotControls", &Console::AddCmdBool, &UseBotControls, Project::FLAGS_FRONTEND_OR_CLIENT);
    AddOnce<Bool>(u"BotHuntPlayers", &Console::AddCmdBool, &BotHuntPlayers, uGeneral);
    AddOnce<Bool>(u"BotTeleport", &Console::AddCmdBool, &BotTeleport, uGeneral);
    // Unsigned to match BotSkill's u32 parameter.
    AddOnce<Console::CmdFunctionUnsigned>(u"BotSkill", &Console::AddCmdUnsigned, &BotSkill, uGeneral);
    AddOnce<Bool>(u"FlyCam", &Console::AddCmdBool, &FlyCam, Project::FLAGS_CLIENT);
    AddOnce<Bool>(u"MarketingCam", &Console::AddCmdBool, &MarketingCam, Project::FLAGS_CLIENT);
    AddOnce<Int>(u"FollowCam", &Console::AddCmdInt, &FollowCam, Project::FLAGS_CLIENT);
    AddOnce<Int>(u"BehindCam", &Console::AddCmdInt, &BehindCam, Project::FLAGS_CLIENT);
    // A variable, not a command: the console gets a pointer to the camera's own bool, so no
    // function runs on a change. The name is looked up first to keep a repeated registration from
    // adding it twice.
    if (!Console::CmdExists(u"3rdPersonCam"))
        Console::AddVarBool(u"3rdPersonCam", GLYNT_GameCamera::GetThirdPersonCameraVariable(), 0,
                            Project::FLAGS_CLIENT);
    if (!Console::CmdExists(u"3rdPersonCamRotates"))
        Console::AddVarBool(u"3rdPersonCamRotates", GLYNT_GameCamera::GetThirdPersonCameraRotatesVariable(), 0,
                            Project::FLAGS_CLIENT);
    AddOnce<Console::CmdFunctionUnsigned>(u"DoFEntity", &Console::AddCmdUnsigned, &DoFEntity, uGeneral);
    // Registered for any context, matching the FLAGS_ANYWHERE that RunDepthOfFieldDistance gives
    // to MayChange.
    AddOnce<Console::CmdFunctionFloat>(u"DoFNearZ", &Console::AddCmdFloat, &DoFNearZ, Project::FLAGS_ANYWHERE);
    AddOnce<Console::CmdFunctionFloat>(u"DoFFarZ", &Console::AddCmdFloat, &DoFFarZ, Project::FLAGS_ANYWHERE);
    AddOnce<Console::CmdFunctionNone>(u"MissionSuccess", &Console::AddCmdNone, &MissionSuccess, Project::FLAGS_SERVER);
    AddOnce<Console::CmdFunctionNone>(u"MissionFailure", &Console::AddCmdNone, &MissionFailure, Project::FLAGS_SERVER);
    RegisterServerCommands();
    RegisterClientCommands();
}

// Fixes the context that GetContext reports until it is called again; 0 releases it.
void GLYNT_Console::PinContext(u32 uContext)
{
    s_uPinnedContext = uContext;
}

// Builds the context as a set of bits, from the most decisive state down: a pinned value, then a
// front end, then a running game with its network roles.
u32 GLYNT_Console::GetContext()
{
    if (s_uPinnedContext)
        return s_uPinnedContext;
    const u32 uState = GLYNT_Core::GetCoreState();
    // An active front end wins even while the core state is in game, and the result then carries
    // no server or client bit.
    if (uState == GLYNT_Core::GLYNT_CORE_STATE_FRONTEND ||
        uState == GLYNT_Core::GLYNT_CORE_STATE_DEVELOPMENT_FRONTEND || GLYNT_FE::IsActive())
        return CONTEXT_FRONTEND;
    // In the remaining core states there is no context at all, so CheckContext refuses commands
    // that ask for a client or a server, or for the front end alone.
    if (uState != GLYNT_Core::GLYNT_CORE_STATE_INGAME)
        return 0;
    u32 uContext = CONTEXT_INGAME;
    // The roles are added separately: a server with a local player who is also a client gets all
    // three bits, one without local players just in game and server, and a game without a network
    // in game alone.
    if (Tevra_Network::IsNetworkInitialised())
    {
        if (Tevra_Network::IsServer())
            uContext |= CONTEXT_SERVER;
        // Being a client on the network is not enough; without a local player there is nobody for
        // the client commands to act on.
        if (Tevra_Network::IsClient() && GLYNT_Game_Core::GetNumberLocalPlayers() > 0)
            uContext |= CONTEXT_CLIENT;
    }
    return uContext;
}

// Looks for a reason to refuse; when it finds one it prints it and returns false, so callers can
// simply give up without a message of their own.
bool GLYNT_Console::CheckContext(u32 uAllowed, bool bCommand, u32 uContext)
{
    const char16_t* pwcReason = nullptr;
    // Comes before any look at the context, so these commands run even when the context is 0.
    if (uAllowed == Project::FLAGS_ANYWHERE)
        return true;
    if (uContext & CONTEXT_FRONTEND)
    {
        // In a front end only what is meant for one runs.
        if (!(uAllowed & CONTEXT_FRONTEND))
            pwcReason = u"In game";
    }
    else if (uAllowed & CONTEXT_CLIENT)
    {
        // Tested ahead of the server: once a command allows clients, the client bit alone decides
        // in game.
        if (!(uContext & CONTEXT_CLIENT))
            pwcReason = u"is a client";
    }
    else if (uAllowed & CONTEXT_SERVER)
    {
        // Commands for the front end or the server arrive here during a game: a server passes,
        // while a pure client has no such bit and is refused.
        if (!(uContext & CONTEXT_SERVER))
            pwcReason = u"is the server";
    }
    else if (uAllowed == CONTEXT_FRONTEND)
        pwcReason = u"in front end";
    // No branch found an objection, so the command may run.
    if (!pwcReason)
        return true;
    // bCommand only changes the wording, between executing a command and setting a variable.
    Console::Printf(u"This %s can only be %s when %s.", bCommand ? u"command" : u"variable",
                    bCommand ? u"executed" : u"set", pwcReason);
    return false;
}

bool GLYNT_Console::GetDebugPlayerState()
{
    return s_bDebugPlayerState;
}

bool GLYNT_Console::GetDebugTimeouts()
{
    return s_bDebugTimeouts;
}

// Returns the flag itself, so it is true while the Developer state line reads "off".
bool GLYNT_Console::GetDeveloper()
{
    return s_bDeveloper;
}
