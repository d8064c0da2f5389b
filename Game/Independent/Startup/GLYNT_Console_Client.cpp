/*
 * Lets a player or developer drive the client from the console: render and HUD switches,
 * screenshots, player requests, the choice of skill, class and team, checkpoints, ammunition and
 * the statistics overlay's variables. RegisterClientCommands ties each console name to a handler
 * here, and the handler answers a help request with text or passes the change on to the system
 * that owns it. Handlers of one kind share a routine fed by constant data: switches go through
 * RunSetting, player requests through RunPlayerRequest, and skill, class and team through
 * RunPlayerChoice. Apart from three view flags, the state lives in the systems being switched, so
 * what is printed is read back from them.
 */
#include "Game/Independent/Startup/GLYNT_Console.h"
#include "Game/Independent/Startup/GLYNT_Console_Handlers.h"

#include "Game/Independent/Camera/GLYNT_GameCamera.h"
#include "Game/Independent/Context/GLYNT_GameContext.h"
#include "Game/Independent/Entity/Actor/Human/GLYNT_ClientEntity_Human.h"
#include "Game/Independent/Entity/Actor/Human/GLYNT_PlayerStateProperties.h"
#include "Game/Independent/HUD/GLYNT_HUD.h"
#include "Game/Independent/HUD/GLYNT_StatisticsOverlay.h"
#include "Game/Independent/Multiplayer/GLYNT_Multiplayer_SpawnSystem.h"
#include "Game/Independent/Network/GLYNT_Server.h"
#include "Game/Independent/Player/Control/GLYNT_ControllerEntity.h"
#include "Game/Independent/Player/Control/GLYNT_PlayerState_Client.h"
#include "Game/Independent/Player/Server/GLYNT_ServerEntity_Player.h"
#include "Game/Independent/Rules/GLYNT_Teams.h"
#include "Game/Independent/Startup/GLYNT_Core.h"
#include "Game/Independent/Startup/GLYNT_Game_Core.h"
#include "Independent/Rendering/Tevra_RenderPlatform.h"
#include "Independent/Startup/Tevra_Core.h"
#include "Independent/World/Tevra_Module_System.h"

#include <climits>
#include <iterator>

// The handlers live in the handlers' namespace, so that the batch this file is compiled in sees none of their names.
namespace GLYNT_ConsoleHandlers
{
namespace
{
// Switches kept for tools that read them; nothing in this engine draws from them yet.
bool s_bHiResScreenShots = false;
// This flag and the next are registered as console variables by address, so they have no handler
// or Setting of their own, unlike the hi-res flag above, which a command switches.
bool s_bViewCollisionMeshesForVehicles = false;
bool s_bViewSmokeGrenade = false;

// ---- Render switches ----
bool IsWireframeOn()
{
    // Read from the core at each call instead of from a local copy, so the printed state stays
    // right when something other than this command flips the switch.
    return Tevra_Core::GetDebugSwitch(Tevra_Core::DEBUG_SWITCH_WIREFRAME);
}

// A switch is plain data: its help text, a lambda that prints the state, a lambda that applies a
// value, and the machines it is meant for. A new switch needs such a constant, a
// GLYNT_CLIENT_SETTING line and a registration.
const Setting<bool> WIREFRAME = {
    u"wireframe mode", [] { Console::Printf(u"wireframe mode : %s", OnOff(IsWireframeOn())); },
    [](bool bOn) { Tevra_Core::SetDebugSwitch(Tevra_Core::DEBUG_SWITCH_WIREFRAME, bOn); }, Project::FLAGS_CLIENT,
    false};

const Setting<bool> MODULE_LINKING = {
    u"module linking", [] { Console::Printf(u"module linking : %s", OnOff(Tevra_Module_System::GetModuleLinking())); },
    [](bool bOn) { Tevra_Module_System::SetModuleLinking(bOn); }, Project::FLAGS_CLIENT, false};

// Marked for the server although it sits among client switches, as is SPECULAR_MAPS. The flag word
// is given here and again in RegisterClientCommands, so change both together.
const Setting<bool> Z_PASS = {
    u"Z Pass", [] { Console::Printf(u"Z Pass : %s", OnOff(Tevra_Platform_Render::GetZPass())); },
    [](bool bOn) { Tevra_Platform_Render::SetZPass(bOn); }, Project::FLAGS_SERVER, false};

const Setting<bool> SPECULAR_MAPS = {
    u"Specular Maps", [] { Console::Printf(u"Specular Maps : %s", OnOff(Tevra_Platform_Render::GetSpecularMaps())); },
    [](bool bOn) { Tevra_Platform_Render::SetSpecularMaps(bOn); }, Project::FLAGS_SERVER, false};

// Three separate user options make up "shadows", and one non-zero option is enough to report them
// as on. With object shadows 0, smooth skin 1 and hierarchy 0 the console prints on.
bool AreShadowsOn()
{
    return Tevra_Direct3D_UserOptions::GetObjectShadows() != 0 ||
           Tevra_Direct3D_UserOptions::GetSmoothSkinShadows() != 0 ||
           Tevra_Direct3D_UserOptions::GetObjectHierarchyShadows() != 0;
}

// One switch drives all three shadow options, so after a change they agree even if they differed
// before.
const Setting<bool> SHADOWS = {
    u"Turn shadows on/off", [] { Console::Printf(u"Shadows : '%s'", OnOff(AreShadowsOn())); },
    [](bool bOn) {
        // The options are integers while the command carries a bool. Turning shadows off and on
        // again therefore asks for 1 in each: an option that stood at 2 does not get its 2 back.
        const s32 iSetting = bOn ? 1 : 0;
        Tevra_Direct3D_UserOptions::SetObjectShadows(iSetting);
        Tevra_Direct3D_UserOptions::SetSmoothSkinShadows(iSetting);
        Tevra_Direct3D_UserOptions::SetObjectHierarchyShadows(iSetting);
    },
    Project::FLAGS_CLIENT, false};

// ---- The HUD ----
const Setting<bool> HIDE_HUD_2D = {
    u"Hide the 2D HUD", [] { Console::Printf(u"Hide 2D HUD : '%s'", OnOff(GLYNT_HUD::s_bHideHUD2D)); },
    [](bool bHide) { GLYNT_HUD::s_bHideHUD2D = bHide; }, Project::FLAGS_CLIENT, false};

const Setting<bool> HIDE_HUD_WEAPON = {
    u"Hide the 2D HUD", [] { Console::Printf(u"Hide Weapon HUD : '%s'", OnOff(GLYNT_HUD::s_bHideHUDWeapon)); },
    [](bool bHide) { GLYNT_HUD::s_bHideHUDWeapon = bHide; }, Project::FLAGS_CLIENT, false};

// Takes no value, so each run flips the flag: off becomes on, and the next run turns it off again.
// Asking for help prints the current state without flipping it.
bool OutlineHUD(bool bHelp)
{
    if (!bHelp)
    {
        if (!GLYNT_Console::CheckContext(Project::FLAGS_CLIENT, true))
            return false;
        GLYNT_HUD::s_bOutlineHUD = !GLYNT_HUD::s_bOutlineHUD;
    }
    // Reached by both paths, so after a flip it reports the new state, and for help the untouched
    // one.
    Console::Printf(u"Outline HUD item rectangle placement. (cl_bOutlineHUD = '%s')", OnOff(GLYNT_HUD::s_bOutlineHUD));
    return true;
}

// ---- Screenshots of the marketing camera ----
const Setting<bool> HI_RES_3D_SCREENSHOTS = {
    u"Sets the 3D screen shot system to use the settings from hi-res screenshots to increase resolution.",
    [] {
        // The first %s takes either nothing or "not " with its trailing space, so the off state
        // reads "3D screen shot system is not using hi-res screenshots".
        Console::Printf(u"3D screen shot system is %susing hi-res screenshots", s_bHiResScreenShots ? u"" : u"not ");
    },
    [](bool bOn) { s_bHiResScreenShots = bOn; }, Project::FLAGS_CLIENT, false};

// Without a number there is nothing to set, so that case prints the usage and counts as success,
// before the context is checked. Help therefore works on a machine where the command itself would
// be refused.
bool Take3DScreenShots(s32 iCount, bool bNoParam, bool bHelp)
{
    if (bHelp || bNoParam)
    {
        Console::Printf(u"Take a 3D screen shot (if in marketing cam). parameter : number of screenshots (use -ve "
                        u"values to reverse direction)");
        return true;
    }
    if (!GLYNT_Console::CheckContext(Project::FLAGS_CLIENT, true))
        return false;
    // The count goes on unchanged, sign included, because a negative number carries the direction:
    // -8 asks for eight shots in reverse.
    GLYNT_GameCamera::SetScreenShotCount(iCount);
    return true;
}

// ---- The spawn points' overlay, on the server ----
bool RenderSpawnPoints(bool bOn, bool bNoParam, bool bHelp)
{
    // Only a real change has to pass the context check. Help and a bare command skip it and go to
    // the spawn system with their flags, which is why all three arguments are forwarded.
    if (!bHelp && !bNoParam && !GLYNT_Console::CheckContext(Project::FLAGS_SERVER, true))
        return false;
    return GLYNT_Multiplayer_SpawnSystem::RenderSpawnPointsCommand(bOn, bNoParam, bHelp);
}

// ---- The local player's requests, through the game core ----
struct PlayerRequest
{
    // The text is printed through "%s" and not used as the format itself, so a percent sign in it
    // would be harmless.
    const char16_t* pwcHelp;
    bool (*pfnRequest)();
};

// Shared path of the requests without a parameter: help prints and stops, a wrong context refuses,
// and otherwise the result of the request becomes the result of the command.
bool RunPlayerRequest(const PlayerRequest& rxRequest, bool bHelp)
{
    if (bHelp)
    {
        Console::Printf(u"%s", rxRequest.pwcHelp);
        return true;
    }
    if (!GLYNT_Console::CheckContext(Project::FLAGS_CLIENT, true))
        return false;
    return rxRequest.pfnRequest();
}

bool Spectate(bool bHelp)
{
    return RunPlayerRequest({u"Request to spectate a game.", &GLYNT_Core::RequestSpectate}, bHelp);
}

bool Play(bool bHelp)
{
    return RunPlayerRequest({u"Request to play a game.", &GLYNT_Core::RequestPlay}, bHelp);
}

bool Suicide(bool bHelp)
{
    return RunPlayerRequest({u"Commit suicide.", &GLYNT_Core::RequestSuicide}, bHelp);
}

bool Respawn(bool bHelp)
{
    return RunPlayerRequest({u"Respawn the player.", &GLYNT_Core::RequestRespawn}, bHelp);
}

// Gives GLYNT_Core::Disconnect the bool() shape that PlayerRequest needs. It returns true once the
// call has been made, which says nothing about how the disconnect went; ConnectToGame does the
// same for Connect.
bool DisconnectFromGame()
{
    GLYNT_Core::Disconnect();
    return true;
}

bool ConnectToGame()
{
    GLYNT_Core::Connect();
    return true;
}

bool Disconnect(bool bHelp)
{
    return RunPlayerRequest({u"Closes network connection.", &DisconnectFromGame}, bHelp);
}

bool Reconnect(bool bHelp)
{
    return RunPlayerRequest({u"Restarts the network connection.", &ConnectToGame}, bHelp);
}

// ---- The local player's skill, class and team: stored for local player 0, then a new spawn asked for ----
struct ChoiceName
{
    const char* pcName;
    s32 iValue;
};

// Names in these tables must be lower case, because FindChoice folds the typed text and not the
// table. The number beside a name is the value that gets stored, and the order of rows is the
// order in which the console lists them.
constexpr ChoiceName PLAYER_SKILL_NAMES[] = {{"medic", 0}, {"assault", 1}, {"gunner", 2}, {"sniper", 3}};
constexpr ChoiceName PLAYER_CLASS_NAMES[] = {{"veteran", 0}, {"regular", 1}};
constexpr ChoiceName PLAYER_TEAM_NAMES[] = {
    {"rangers", GLYNT_TEAM_MP_ALPHA}, {"militia", GLYNT_TEAM_MP_BETA}, {"auto", GLYNT_TEAM_MP_AUTOASSIGN}};

// Describes one choice so that RunPlayerChoice and PrintChoice need no case for skill, class or
// team. pMember is where the current value is read and pfnStore is how a new one is written; both
// must refer to the same setting, or the console would print something other than what it stored.
struct PlayerChoice
{
    const char16_t* pwcHelp; // null: the state is the help
    // Used as a format string by PrintChoice, so it must hold exactly one %S, which takes the
    // narrow name from the table.
    const char16_t* pwcState;
    const char16_t* pwcAvailable;
    const char16_t* pwcNoun;
    const ChoiceName* pxNames;
    u32 uNumNames;
    s32 GLYNT_MPSettings::*pMember;
    void (GLYNT_Core_Data::*pfnStore)(u32, s32);
    bool bTeamGamesOnly;
};

// The count comes from std::size, so a row added to the name table is found and listed without a
// change here.
const PlayerChoice SKILL_CHOICE = {.pwcHelp = nullptr,
                                   .pwcState = u"player skill: %S",
                                   .pwcAvailable = u"Available skills",
                                   .pwcNoun = u"skill",
                                   .pxNames = PLAYER_SKILL_NAMES,
                                   .uNumNames = static_cast<u32>(std::size(PLAYER_SKILL_NAMES)),
                                   .pMember = &GLYNT_MPSettings::m_uSkill,
                                   .pfnStore = &GLYNT_Core_Data::SetSkill,
                                   .bTeamGamesOnly = false};
const PlayerChoice CLASS_CHOICE = {.pwcHelp = nullptr,
                                   .pwcState = u"player Class: %S",
                                   .pwcAvailable = u"Available Classs",
                                   .pwcNoun = u"class",
                                   .pxNames = PLAYER_CLASS_NAMES,
                                   .uNumNames = static_cast<u32>(std::size(PLAYER_CLASS_NAMES)),
                                   .pMember = &GLYNT_MPSettings::m_uClass,
                                   .pfnStore = &GLYNT_Core_Data::SetClass,
                                   .bTeamGamesOnly = false};
// The one choice with its own help line, and the one limited to team games.
const PlayerChoice TEAM_CHOICE = {.pwcHelp = u"Request to join a team",
                                  .pwcState = u"player Team: %S",
                                  .pwcAvailable = u"Available teams",
                                  .pwcNoun = u"team",
                                  .pxNames = PLAYER_TEAM_NAMES,
                                  .uNumNames = static_cast<u32>(std::size(PLAYER_TEAM_NAMES)),
                                  .pMember = &GLYNT_MPSettings::m_uTeam,
                                  .pfnStore = &GLYNT_Core_Data::SetTeam,
                                  .bTeamGamesOnly = true};

// Folds A to Z and leaves other characters alone, independent of the locale; the names it is
// compared with are plain ASCII.
char FoldChoiceCase(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Finds the row whose whole name equals the text, ignoring the case of the text; returns null when
// there is none. The text must not be null, and an empty one matches no row because every name has
// at least one letter.
const ChoiceName* FindChoice(const PlayerChoice& rxChoice, const char* pcText)
{
    for (u32 u = 0; u < rxChoice.uNumNames; ++u)
    {
        const char* pcName = rxChoice.pxNames[u].pcName;
        const char* pc = pcText;
        while (*pc && *pcName && FoldChoiceCase(*pc) == *pcName)
            ++pc, ++pcName;
        // Both strings must have ended together, so neither a prefix nor a longer word passes:
        // "med" stops with "ic" left in the name, and "medics" stops with "s" left in the text,
        // while "Medic" matches.
        if (!*pc && !*pcName)
            return &rxChoice.pxNames[u];
    }
    return nullptr;
}

// Prints the stored choice of local player 0 and then the names that can be typed. It shows the
// setting, which is not proof that the player has already spawned with it.
void PrintChoice(const PlayerChoice& rxChoice)
{
    const s32 iCurrent = GLYNT_Core_Data::Get().GetPlayerSettings(0).m_xMPSettings.*rxChoice.pMember;
    // Stays "none" when the stored value is in no row of the table.
    const char* pcCurrent = "none";
    for (u32 u = 0; u < rxChoice.uNumNames; ++u)
        if (rxChoice.pxNames[u].iValue == iCurrent)
            pcCurrent = rxChoice.pxNames[u].pcName;
    Console::Printf(rxChoice.pwcState, pcCurrent);
    Console::Printf(u"%s", rxChoice.pwcAvailable);
    for (u32 u = 0; u < rxChoice.uNumNames; ++u)
        Console::Printf(u"- (%S)", rxChoice.pxNames[u].pcName);
}

// Runs a choice in a fixed order: help or state, permission, game mode, name, local player, and
// only then the store. Each failure returns before anything is written, so a refused command
// leaves the setting as it was. Typing "Team MILITIA" in a team game folds to "militia", stores
// GLYNT_TEAM_MP_BETA for player 0 and asks for a respawn.
bool RunPlayerChoice(const PlayerChoice& rxChoice, const char* pcText, bool bNoParam, bool bHelp)
{
    if (bHelp && rxChoice.pwcHelp)
        Console::Printf(u"%s", rxChoice.pwcHelp);
    if (!MayChange(bNoParam, bHelp, Project::FLAGS_CLIENT))
    {
        if (bHelp || bNoParam)
            PrintChoice(rxChoice);
        // Two cases leave here: a question, which has been answered and succeeds, and a refused
        // change, which returns false.
        return bHelp || bNoParam;
    }
    if (rxChoice.bTeamGamesOnly && !Rules().m_bTeamGame)
    {
        Console::Printf(u"Teams can only be chosen in team games.");
        return false;
    }
    // A null text is treated as an empty one, which matches no name and so ends in the "not a
    // known" message.
    const ChoiceName* pxName = FindChoice(rxChoice, pcText ? pcText : "");
    if (!pxName)
    {
        Console::Printf(u"\"%S\" is not a known %s.", pcText ? pcText : "", rxChoice.pwcNoun);
        PrintChoice(rxChoice);
        return false;
    }
    // Only the first local player is served; others on the same machine keep their choices. Both
    // the controller and its player state can be absent, and this is tested before the store so
    // that no choice is saved without a respawn request.
    GLYNT_ControllerEntity* pxPlayer = GLYNT_Game_Core::GetLocalPlayer(0);
    GLYNT_PlayerState_Client* pxState = pxPlayer ? pxPlayer->GetPlayerState() : nullptr;
    if (!pxState)
    {
        Console::Printf(u"No local player to choose for.");
        return false;
    }
    (GLYNT_Core_Data::Get().*rxChoice.pfnStore)(0, pxName->iValue);
    // Comes after the store so that the new value is already in the settings when the respawn is
    // requested.
    pxState->RequestState(GLYNT_PLAYERSTATE_RESPAWNING, 0);
    PrintChoice(rxChoice);
    return true;
}

bool PlayerSkill(const char* pcText, bool bNoParam, bool bHelp)
{
    return RunPlayerChoice(SKILL_CHOICE, pcText, bNoParam, bHelp);
}

bool PlayerClass(const char* pcText, bool bNoParam, bool bHelp)
{
    return RunPlayerChoice(CLASS_CHOICE, pcText, bNoParam, bHelp);
}

bool Team(const char* pcText, bool bNoParam, bool bHelp)
{
    return RunPlayerChoice(TEAM_CHOICE, pcText, bNoParam, bHelp);
}

// ---- Campaign checkpoints and ammunition, on the machine that runs the game ----
bool RunsTheGame()
{
    // True without a network, where this machine is alone, and true on the server of a network
    // game. It is false only on a machine that has joined another's game.
    return !Tevra_Network::IsNetworkInitialised() || Tevra_Network::IsServer();
}

// Three tests guard the save: the context, then the campaign mode, then whether this machine runs
// the game. The last is separate because being in a campaign does not say which machine runs it.
// Success means that the save was requested, not that it has finished.
bool Checkpoint(bool bHelp)
{
    if (bHelp)
    {
        Console::Printf(u"Trigger a checkpoint save.");
        return true;
    }
    if (!GLYNT_Console::CheckContext(Project::FLAGS_CLIENT, true))
        return false;
    if (!GLYNT_GameContext::GetIsCampaign())
    {
        Console::Printf(u"Can only save in single-player and coop modes.");
        return false;
    }
    if (!RunsTheGame())
    {
        Console::Printf(u"Only the machine that runs the game saves checkpoints.");
        return false;
    }
    GLYNT_Server::RequestCheckpointSave(false);
    return true;
}

bool GiveAmmo(bool bHelp)
{
    if (bHelp)
    {
        Console::Printf(u"Will max out ammo for all players on this machine.");
        return true;
    }
    if (!GLYNT_Console::CheckContext(Project::FLAGS_CLIENT, true))
        return false;
    // Counts the players actually refilled, because some may have no server entity here. With two
    // local players and one entity found, the count is 1 and the command succeeds; with none found
    // it prints a message and fails.
    u32 uRefilled = 0;
    for (u32 u = 0; u < GLYNT_Game_Core::GetNumberLocalPlayers(); ++u)
    {
        const GLYNT_ControllerEntity* pxPlayer = GLYNT_Game_Core::GetLocalPlayer(u);
        // The server entity is looked up only where the game runs, since that entity holds the
        // ammunition to refill. On a joined client the result is null for each player, so the loop
        // changes nothing.
        GLYNT_ServerEntity_Player* pxServerPlayer =
            pxPlayer && RunsTheGame() ? GLYNT_ServerEntity_Player::FindPlayer(pxPlayer->GetGuid()) : nullptr;
        if (pxServerPlayer)
        {
            pxServerPlayer->RefillAmmo();
            ++uRefilled;
        }
    }
    if (uRefilled == 0)
        Console::Printf(u"No player of this machine has an inventory here to refill.");
    return uRefilled > 0;
}

// The console takes a plain function with no room for an extra argument, so each switch needs its
// own function that names its Setting. The macro writes these one-line functions and is undefined
// after the last one.
#define GLYNT_CLIENT_SETTING(FUNCTION, SETTING)                                                                    \
    bool FUNCTION(bool bValue, bool bNoParam, bool bHelp)                                                          \
    {                                                                                                              \
        return RunSetting(SETTING, bValue, bNoParam, bHelp);                                                       \
    }
GLYNT_CLIENT_SETTING(Wireframe, WIREFRAME)
GLYNT_CLIENT_SETTING(ModLink, MODULE_LINKING)
GLYNT_CLIENT_SETTING(ZPass, Z_PASS)
GLYNT_CLIENT_SETTING(SpecularMaps, SPECULAR_MAPS)
GLYNT_CLIENT_SETTING(Shadows, SHADOWS)
GLYNT_CLIENT_SETTING(HideHUD2D, HIDE_HUD_2D)
GLYNT_CLIENT_SETTING(HideHUDWeapon, HIDE_HUD_WEAPON)
GLYNT_CLIENT_SETTING(HiRes3dScreenShots, HI_RES_3D_SCREENSHOTS)
#undef GLYNT_CLIENT_SETTING

void AddClientBool(const char16_t* pwcName, bool* pbStorage)
{
    // The lookup makes a repeated registration harmless. The console is given a pointer to the
    // flag, so pass variables that last as long as the program, as the static ones below do.
    if (!Console::FindVar(pwcName))
        Console::AddVarBool(pwcName, pbStorage, 0, Project::FLAGS_CLIENT);
}
} // namespace
} // namespace GLYNT_ConsoleHandlers

// The explicit type given to AddOnce is the handler's signature, and it must fit the Add function
// beside it: None for commands without a value, Bool for switches, Text for names, and an integer
// for the screenshot count.
void GLYNT_Console::RegisterClientCommands()
{
    namespace H = GLYNT_ConsoleHandlers;
    using Cmd = Tevra_CommandConsole;
    using None = Cmd::CmdFunctionNone;
    using Bool = Cmd::CmdFunctionBool;
    using Text = Cmd::CmdFunctionString;
    const u32 uClient = Tevra_Project_CommandConsole::FLAGS_CLIENT;
    const u32 uServer = Tevra_Project_CommandConsole::FLAGS_SERVER;
    // The word given here should match the one the handler checks; RenderSpawnPoints, ZPass and
    // SpecularMaps are the three server entries in this set.
    H::AddOnce<Bool>(u"RenderSpawnPoints", &Cmd::AddCmdBool, &H::RenderSpawnPoints, uServer);
    H::AddOnce<Bool>(u"Wireframe", &Cmd::AddCmdBool, &H::Wireframe, uClient);
    H::AddOnce<Bool>(u"ModLink", &Cmd::AddCmdBool, &H::ModLink, uClient);
    H::AddOnce<Bool>(u"ZPass", &Cmd::AddCmdBool, &H::ZPass, uServer);
    H::AddOnce<Bool>(u"SpecularMaps", &Cmd::AddCmdBool, &H::SpecularMaps, uServer);
    H::AddOnce<None>(u"Spectate", &Cmd::AddCmdNone, &H::Spectate, uClient);
    H::AddOnce<None>(u"Play", &Cmd::AddCmdNone, &H::Play, uClient);
    H::AddOnce<None>(u"Suicide", &Cmd::AddCmdNone, &H::Suicide, uClient);
    H::AddOnce<None>(u"Respawn", &Cmd::AddCmdNone, &H::Respawn, uClient);
    H::AddOnce<Bool>(u"HideHUD2D", &Cmd::AddCmdBool, &H::HideHUD2D, uClient);
    H::AddOnce<Bool>(u"HideHUDWeapon", &Cmd::AddCmdBool, &H::HideHUDWeapon, uClient);
    H::AddOnce<Bool>(u"Shadows", &Cmd::AddCmdBool, &H::Shadows, uClient);
    H::AddOnce<Cmd::CmdFunctionInt>(u"Take3DScreenShots", &Cmd::AddCmdInt, &H::Take3DScreenShots, uClient);
    H::AddOnce<Bool>(u"HiRes3dScreenShots", &Cmd::AddCmdBool, &H::HiRes3dScreenShots, uClient);
    H::AddOnce<Text>(u"PlayerSkill", &Cmd::AddCmdString, &H::PlayerSkill, uClient);
    H::AddOnce<Text>(u"PlayerClass", &Cmd::AddCmdString, &H::PlayerClass, uClient);
    H::AddOnce<Text>(u"Team", &Cmd::AddCmdString, &H::Team, uClient);
    H::AddOnce<None>(u"cl_bOutlineHUD", &Cmd::AddCmdNone, &H::OutlineHUD, uClient);
    H::AddOnce<None>(u"Checkpoint", &Cmd::AddCmdNone, &H::Checkpoint, uClient);
    H::AddOnce<None>(u"GiveAmmo", &Cmd::AddCmdNone, &H::GiveAmmo, uClient);
    H::AddOnce<None>(u"Disconnect", &Cmd::AddCmdNone, &H::Disconnect, uClient);
    H::AddOnce<None>(u"Reconnect", &Cmd::AddCmdNone, &H::Reconnect, uClient);

    // The overlay's flags are registered as variables, so setting one runs no handler from this
    // file and no CheckContext call made here; the client flag word goes to the console with the
    // variable.
    H::AddClientBool(u"cl_bShowFPS", &GLYNT_StatisticsOverlay::s_bShowFPS);
    H::AddClientBool(u"cl_bShowNetLatency", &GLYNT_StatisticsOverlay::s_bShowNetLatency);
    H::AddClientBool(u"cl_bShowNetBandwidth", &GLYNT_StatisticsOverlay::s_bShowNetBandwidth);
    H::AddClientBool(u"cl_bShowCameraPos", &GLYNT_StatisticsOverlay::s_bShowCameraPos);
    H::AddClientBool(u"cl_bShowCameraOri", &GLYNT_StatisticsOverlay::s_bShowCameraOri);
    H::AddClientBool(u"ViewCollisionMeshesForVehicles", &H::s_bViewCollisionMeshesForVehicles);
    H::AddClientBool(u"ViewSmokeGrenade", &H::s_bViewSmokeGrenade);
    // Guarded by the same lookup as AddClientBool, but written out because this variable is an
    // integer. The limits span the whole int range, so they exclude no value.
    if (!Cmd::FindVar(u"TestWeapon"))
        Cmd::AddVarInt(u"TestWeapon", GLYNT_ClientEntity_Human::GetWeaponOverrideVariable(), INT_MIN, INT_MAX, 0,
                       uClient);
}
