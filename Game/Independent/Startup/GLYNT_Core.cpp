#include "Game/Independent/Startup/GLYNT_Core.h"
#include "Game/Independent/Startup/GLYNT_Console.h"
#include "Game/Independent/Startup/GLYNT_InGame_Saves.h"
#include "Independent/Startup/Tevra_LoadAndSave.h"
#include "Game/Independent/Startup/GLYNT_GameHooks_Intel.h"
#include "Game/Independent/Startup/GLYNT_Cutscene.h"
#include "Game/Independent/Multiplayer/Voice/GLYNT_Multiplayer_Voice_System.h"
#include "Game/Independent/Startup/GLYNT_GameHooks_Voting.h"
#include "Game/Independent/Startup/GLYNT_GameHooks_Scoring.h"

#include "Game/Independent/AI/Senses/GLYNT_AI_SensesSystem.h"
#include "Game/Independent/AI/System/GLYNT_AI_System.h"
#include "Game/Independent/AIDebug/GLYNT_AIDebug_Manager.h"
#include "Game/Independent/Animation/GLYNT_AnimationTemplate_System.h"
#include "Game/Independent/AI/Gamescene/GLYNT_Gamescene_AStar.h"
#include "Game/Independent/ChunkSystem/GLYNT_Chunk_NavigationData.h"
#include "Game/Independent/Player/Server/GLYNT_ServerEntity_Player.h"
#include "Game/Independent/Network/GLYNT_InternetSimulation.h"
#include "Game/Independent/Network/GLYNT_NetworkCommands.h"
#include "Independent/Rendering/Tevra_MousePointer.h"
#include "Game/Independent/Network/GLYNT_Server.h"
#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/Rules/GLYNT_GlobalParameters.h"
#include "Game/Independent/Startup/GLYNT_Core_State.h"
#include "Game/Independent/Startup/GLYNT_GameHooks.h"
#include "Game/Independent/Startup/GLYNT_MPZoneHooks.h"
#include "Game/Independent/Rules/GLYNT_Mission_Table.h"
#include "Game/Independent/Dynamics/GLYNT_BoundingBox_System.h"
#include "Game/Independent/Dynamics/GLYNT_Dynamics_SelfRightingMechanism.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_Entity_System.h"
#include "Game/Independent/Entity/Actor/Human/NPC/GLYNT_Corpse_Management.h"
#include "Game/Independent/HUD/GLYNT_HUD.h"
#include "Game/Independent/Interface/GLYNT_Font_System.h"
#include "Game/Independent/FrontEnd/GLYNT_DevelopmentFrontEnd.h"
#include "Game/Independent/FrontEnd/GLYNT_FE.h"
#include "Game/Independent/FrontEnd/GLYNT_FE_ScreenList.h"
#include "Game/Independent/Interface/GLYNT_Menus.h"
#include "Game/Independent/Interface/GLYNT_Text_System.h"
#include "Game/Independent/LoadAndSave/GLYNT_LoadAndSave.h"
#include "Game/Independent/Multiplayer/GLYNT_Multiplayer_SpawnSystem.h"
#include "Game/Independent/Platform/GLYNT_Platform.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/Core/Tevra_String.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Entity/Tevra_Dynamic_Extents.h"
#include "Independent/Interface/Tevra_LocalisedText.h"
#include "Independent/Multiplayer/Tevra_Multiplayer_Comms_System.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Network/Tevra_Platform_NetSocket.h"
#include "Independent/Rendering/Tevra_Font_System.h"
#include "Independent/Rendering/Tevra_Render.h"
#include "Independent/Rendering/Tevra_TiledTextureManagement.h"
#include "Independent/Shapes/Tevra_Shapes.h"
#include "Independent/Sound/Tevra_Sound_System.h"
#include "Independent/Startup/Tevra_Core.h"
#include "Independent/UI/Tevra_UI_System.h"
#include "Independent/Debugging/Tevra_PlatformDebug.h"

#include <cstdio>
#include <string>

namespace
{
u32 s_uCoreState = GLYNT_Core::GLYNT_CORE_STATE_STARTUP;
bool s_bQuitRequest = false;
bool s_bQuit = false;
bool s_bSettingsChangePending = false;
f32 s_fSettingsSendCooldown = 0.0f;
bool s_bUseFrontEnd = true;
// The command line named a level: the first frame starts a game on it.
bool s_bStartOnCommandLineLevel = false;
std::string s_xCommandLineLevel;
// The name of a level that is no mission of the table (empty once a load of it has failed), and whether it
// overrides the current mission's level. Its path, like a mission's, is spelt by the platform when it is asked for.
std::string s_xLevelName;
bool s_bEnvironmentPathOverride = false;
bool s_bLevelLoading = false;
bool s_bGlobalTimerResetRequest = false;

constexpr const char* FRONT_END_MISSION = "FrontEnd";

// The command line's level: a mission of the table, or a level file of that name.
void TakeCommandLineLevel()
{
    const GLYNT_Mission* pxMission = GLYNT_Mission_Table::FindMissionByName(s_xCommandLineLevel.c_str());
    GLYNT_Core::SetCurrentMission(pxMission);
    // No front end chose the local players' campaign loadouts: a player without one carries the weapons of his
    // settings.
    GLYNT_Core_Data& rxCoreData = GLYNT_Core_Data::Get();
    for (u32 u = 0; u < GLYNT_Core_Data::MAX_LOCAL_PLAYERS; ++u)
    {
        GLYNT_LocalPlayerSlot& rxSlot = rxCoreData.GetLocalPlayerSlot(u);
        if (rxSlot.m_iPrimaryWeapon != 0 || rxSlot.m_iSidearmWeapon != 0 || rxSlot.m_iThirdWeapon != 0)
            continue;
        const GLYNT_MPSettings& rxSettings = rxCoreData.GetPlayerSettings(u).m_xMPSettings;
        rxSlot.m_iPrimaryWeapon = rxSettings.m_uPrimaryWeapon;
        rxSlot.m_iSidearmWeapon = rxSettings.m_uSecondaryWeapon;
        rxSlot.m_iThirdWeapon = rxSettings.m_uEquipment;
    }
    GLYNT_Core::SetEnvironmentPathOverride(pxMission == nullptr);
    if (!pxMission)
        s_xLevelName = s_xCommandLineLevel;
}

// The level being played, by name, for the bots the console starts.
const char* CurrentMapName()
{
    const GLYNT_Mission* pxMission = GLYNT_Core::GetCurrentMission();
    if (pxMission && !s_bEnvironmentPathOverride)
        return pxMission->m_strName.GetTextOrEmpty();
    return s_xLevelName.c_str();
}

// Back to the state of a program that has just started, so that the next start-up runs as the first did.
void ResetCoreState()
{
    s_uCoreState = GLYNT_Core::GLYNT_CORE_STATE_STARTUP;
    GLYNT_DevelopmentFrontEnd::ResetState();
    s_bQuitRequest = false;
    s_bQuit = false;
    s_bSettingsChangePending = false;
    s_fSettingsSendCooldown = 0.0f;
    s_bUseFrontEnd = true;
    s_bStartOnCommandLineLevel = false;
    s_xCommandLineLevel.clear();
    s_xLevelName.clear();
    s_bEnvironmentPathOverride = false;
    s_bLevelLoading = false;
    s_bGlobalTimerResetRequest = false;
}

void UpdateStartup()
{
    GLYNT_Core_Data& rxCoreData = GLYNT_Core_Data::Get();
    if (rxCoreData.GetStartRequested() || s_bStartOnCommandLineLevel)
    {
        rxCoreData.ClearStartRequested();
        if (s_bStartOnCommandLineLevel)
            TakeCommandLineLevel();
        s_bStartOnCommandLineLevel = false;
        GLYNT_Core::SetCoreState(GLYNT_Core::GLYNT_CORE_STATE_INGAME);
        return;
    }
    GLYNT_Core::SetCoreState(s_bUseFrontEnd ? GLYNT_Core::GLYNT_CORE_STATE_FRONTEND
                                            : GLYNT_Core::GLYNT_CORE_STATE_DEVELOPMENT_FRONTEND);
}

// The game's sound bank of the current language. It loads before the reset point is set, so it stays for the
// whole run, while the sounds every level loads after it go with the level.
void LoadSoundBank()
{
    const char* pcBank = "sounds\\gamesnds.tvx";
    switch (GLYNT_Core_Data::Get().GetLanguage())
    {
    case Tevra_LocalisedText::LANGUAGE_FRENCH:
        pcBank = "sounds\\gsnds_fr.tvx";
        break;
    case Tevra_LocalisedText::LANGUAGE_GERMAN:
        pcBank = "sounds\\gsnds_ge.tvx";
        break;
    case Tevra_LocalisedText::LANGUAGE_SPANISH:
        pcBank = "sounds\\gsnds_sp.tvx";
        break;
    case Tevra_LocalisedText::LANGUAGE_ITALIAN:
        pcBank = "sounds\\gsnds_it.tvx";
        break;
    default:
        break;
    }
    const bool bIsLoaded = Tevra_Chunk_Loaders::LoadFile(pcBank);
    TEVRA_ASSERT_FORMATTED(bIsLoaded, ("Sound file not loaded: \"%s\"", pcBank));
    Tevra_Sound_System::SetResetPoint();
}

// The developer's menu: its choice starts a game (a local one, a network host, or a join of a game it found), or
// enters the front end; its QUIT, or a quit request (the console's), ends the program.
void UpdateDevelopmentFrontEnd()
{
    Tevra_Timers::UpdateFrameTime();
    Tevra_Sound_System::Update();
    const bool bDone = !s_bQuitRequest && GLYNT_DevelopmentFrontEnd::Update();
    if (s_bQuitRequest || (bDone && GLYNT_DevelopmentFrontEnd::IsQuitChosen()))
    {
        GLYNT_DevelopmentFrontEnd::Shutdown();
        s_bQuit = true;
        return;
    }
    if (!bDone)
        return;
    GLYNT_DevelopmentFrontEnd::Shutdown();
    GLYNT_Core::SetCoreState(GLYNT_DevelopmentFrontEnd::UseRealFrontEnd() ? GLYNT_Core::GLYNT_CORE_STATE_FRONTEND
                                                                          : GLYNT_Core::GLYNT_CORE_STATE_INGAME);
}

// The front end's layouts and screens go when the core leaves it; the game's own layouts stay.
void LeaveFrontEnd()
{
    GLYNT_FE::Reset();
    Tevra_UI_System::UnloadLayouts(true);
}

// The front end has faded out: start the mission it chose, or end the program. Left any other way (its last
// screen popped) it opens again on its menu, so that the player is never left without one.
void TakeFrontEndResult()
{
    switch (GLYNT_FE::GetResult())
    {
    case GLYNT_FE::RESULT_START_MISSION:
    {
        const GLYNT_Mission* pxMission = GLYNT_FE::GetChosenMission();
        GLYNT_Core_State::TerminateConnection(GLYNT_Core_State::GLYNT_CONNECTION_PROBLEM_NONE);
        LeaveFrontEnd();
        GLYNT_Core::SetCurrentMission(pxMission);
        GLYNT_Core::SetGameTypeID(GLYNT_GAME_TYPE_SINGLEPLAYER);
        GLYNT_Core::SetCoreState(GLYNT_Core::GLYNT_CORE_STATE_INGAME);
        break;
    }
    case GLYNT_FE::RESULT_QUIT_PROGRAM:
        LeaveFrontEnd();
        s_bQuit = true;
        break;
    case GLYNT_FE::RESULT_NETWORK_GAME:
        // The front end's own game ends whole (its level, its players, its network) before the developer's menu
        // may look for network games.
        GLYNT_Core_State::TerminateConnection(GLYNT_Core_State::GLYNT_CONNECTION_PROBLEM_NONE);
        LeaveFrontEnd();
        GLYNT_Core_State::ResetConnection(true);
        GLYNT_Core::SetCoreState(GLYNT_Core::GLYNT_CORE_STATE_DEVELOPMENT_FRONTEND);
        break;
    default:
        LeaveFrontEnd();
        GLYNT_FE::Initialise(false);
        break;
    }
}

void UpdateFrontEnd()
{
    GLYNT_Core_State::Update();
    // After the game frame, whose keys the menus act on, and only while the front end's level plays: nothing of
    // the front end is drawn before, and its splash pictures must not run out while the level loads.
    if (GLYNT_Core_State::GetState() == GLYNT_Core_State::GLYNT_GAMECONNECTION_JOINED)
        GLYNT_FE::Update();
    if (GLYNT_Core_State::IsQuitToOS())
        s_bQuit = true;
    else if (GLYNT_FE::ConsumeRequest())
        TakeFrontEndResult();
}

// The end screen's "Website": no page may be opened from a machine kept on the loopback network, and this build
// knows no address for it either way; the choice is reported and the front end goes on as after any click.
void OpenWebPage(const char* pcPath)
{
    if (Tevra_Platform_NetSocket::IsLoopbackOnly())
        std::printf("Website: refused, this machine is kept on the loopback network (%s).\n", pcPath);
    else
        std::printf("Website: no address is known for %s.\n", pcPath);
    std::fflush(stdout);
}

void InstallFrontEndHooks()
{
    GLYNT_FE::Hooks xHooks;
    xHooks.pfnOpenWebPage = &OpenWebPage;
    xHooks.pfnHasCheckpoint = &GLYNT_InGame_Saves::HasCheckpoint;
    xHooks.pfnLoadCheckpoint = &GLYNT_InGame_Saves::LoadCheckpointForFrontEnd;
    xHooks.pfnRestartMission = &GLYNT_Core::RestartMap;
    GLYNT_FE::SetHooks(xHooks);
    GLYNT_FE_ScreenList::Hooks xScreenHooks;
    xScreenHooks.pfnSaveSettingsIfChanged = &GLYNT_Core::SaveSettingsIfChanged;
    xScreenHooks.pfnIsCampaign = &GLYNT_Core::GetIsCampaign;
    GLYNT_FE_ScreenList::SetHooks(xScreenHooks);
}

void UpdateInGame()
{
    // Changed server settings go to the clients, once the cool-down of the last sending has run out.
    if (s_bSettingsChangePending)
        GLYNT_Core::SendSettingsRequest();
    s_fSettingsSendCooldown -= Tevra_Timers::GetFrameTime();
    if (s_fSettingsSendCooldown < 0.0f)
        s_fSettingsSendCooldown = 0.0f;

    GLYNT_Core_State::Update();
    // The pause menu runs over the game while the pause state holds it open.
    if (GLYNT_FE::IsActive() || GLYNT_FE::IsFading())
        GLYNT_FE::Update();
    if (GLYNT_Core_State::IsFinished())
    {
        // The game is over: back to a front end.
        GLYNT_Core_State::TerminateConnection(GLYNT_Core_State::GLYNT_CONNECTION_PROBLEM_NONE);
        GLYNT_Core::SetCoreState(s_bUseFrontEnd ? GLYNT_Core::GLYNT_CORE_STATE_FRONTEND
                                                : GLYNT_Core::GLYNT_CORE_STATE_DEVELOPMENT_FRONTEND);
    }
    else if (GLYNT_Core_State::IsQuitToOS())
    {
        s_bQuit = true;
    }
}

// The spawn system's view of a server player: where it stands, its team, and whether it is in play and alive.
bool DescribeSpawnPlayer(const GLYNT_ServerEntity_Player& rxPlayer, GLYNT_Multiplayer_SpawnSystem::Player& rxOut)
{
    rxOut.m_uGuid = rxPlayer.GetGuid();
    s32 iTeam = 0;
    rxOut.m_iTeam = GLYNT_ServerEntity_Player::GetLivePlayerTeam(rxOut.m_uGuid, iTeam) ? iTeam : 0;
    rxPlayer.GetPosition(rxOut.m_xPosition);
    rxOut.m_bInPlay = rxPlayer.IsPlayerInPlay(false);
    rxOut.m_bAlive = rxPlayer.GetHealth() > 0.0f;
    rxOut.m_iCarriedItem = -1;
    return true;
}

bool FindSpawnPlayer(Tevra_Guid uGuid, GLYNT_Multiplayer_SpawnSystem::Player& rxPlayer)
{
    // A player still being made (its state machine not there yet) is not offered.
    const GLYNT_ServerEntity_Player* pxPlayer = GLYNT_ServerEntity_Player::FindPlayer(uGuid);
    return pxPlayer && pxPlayer->HasPlayerState() && DescribeSpawnPlayer(*pxPlayer, rxPlayer);
}

void ForEachSpawnPlayer(GLYNT_Multiplayer_SpawnSystem::PlayerVisitor pfnVisit, void* pUser)
{
    for (u32 u = 0;; ++u)
    {
        const Tevra_Guid uGuid = GLYNT_ServerEntity_Player::GetLivePlayer(u);
        if (uGuid == TEVRA_GUID_UNREGISTERED)
            return;
        GLYNT_Multiplayer_SpawnSystem::Player xPlayer;
        if (FindSpawnPlayer(uGuid, xPlayer))
            pfnVisit(xPlayer, pUser);
    }
}
// A checkpoint's chunks after the engine's: the players' gathered intelligence and disarmed bombs (read back by
// GLYNT_LoadAndSave::LoadUnknownChunk).
bool SaveGameChunks(Tevra_SaveBlock& rxBlock)
{
    return GLYNT_GameHooks_Intel::WriteSaveChunk(rxBlock);
}

// The spawn overlay's text: at a place in screen fractions, the font's height scaled by the size.
void DrawSpawnOverlayText(const char16_t* pwcText, f32 fX, f32 fY, f32 fSize, u32 uColour)
{
    GLYNT_Font_System::RenderText(pwcText, nullptr, fX, fY, 0.0f, fSize, uColour,
                                  Tevra_Font_System::FLAG_SCREEN_FRACTIONS);
}
} // namespace

bool GLYNT_Core::PreInit()
{
    GLYNT_GameHooks::Install();
    GLYNT_Platform::PreInitHook();
    GLYNT_Mission_Table::Build();
    // The game's fonts and texts in the default language; the HUD's tiles load when the tile system starts.
    GLYNT_Font_System::Initialise();
    if (!Tevra_LocalisedText::IsOperational())
        GLYNT_Text_System::Initialise(0);
    Tevra_TiledTextureManagement::SetProjectHook(&GLYNT_HUD::LoadTextures);

    // From here on every assertion behaves as if "Ignore Always" had been chosen: a running game shows no
    // assertion dialog (a developer console command switches them on again).
    Tevra_Assert::SetIgnoreAll(true);
    return true;
}

void GLYNT_Core::Init()
{
    InstallFrontEndHooks();
    GLYNT_Platform::InitHook();
    GLYNT_Platform::InitSavePath();
    GLYNT_AI_SensesSystem::RegisterConsoleVariables();
    GLYNT_AI_System::RegisterConsoleVariables();
    GLYNT_CutsceneHooks::RegisterConsoleCommands();
    GLYNT_AIDebug_Manager::RegisterConsoleCommands();
    GLYNT_NetworkCommands::Register();
    GLYNT_NetworkCommands::RegisterBotSpawner();
    GLYNT_GameHooks_Scoring::RegisterCommands();
    GLYNT_GameHooks_Voting::RegisterCommands();
    GLYNT_Console::RegisterCommands();
    GLYNT_NetworkCommands::SetMapNameFunction(&CurrentMapName);
    Tevra_MousePointer::Init();
    LoadSoundBank();
    GLYNT_Gamescene_AStar::Initialise();
    GLYNT_AnimationTemplate_System::Initialise();
    Tevra_Multiplayer_Comms_System::Initialise();
    const bool bWordsLoaded = Tevra_Multiplayer_Comms_System::LoadWordList();
    TEVRA_ASSERT(bWordsLoaded, "The word list \"text\\bndwrds.tvx\" could not be loaded");
    GLYNT_Dynamics_SelfRightingMechanism::InitPushPool();
    // The spawn system asks the collision system whether a player fits at a start position.
    GLYNT_Multiplayer_SpawnSystem::Hooks xSpawnHooks = GLYNT_Multiplayer_SpawnSystem::GetHooks();
    xSpawnHooks.pfnCanStandAt = &GLYNT_BoundingBox_System::CanStandAt;
    xSpawnHooks.pfnGetStandingBox = &GLYNT_BoundingBox_System::GetStandingBox;
    // It places the server players.
    xSpawnHooks.pfnFindPlayer = &FindSpawnPlayer;
    xSpawnHooks.pfnForEachPlayer = &ForEachSpawnPlayer;
    // Its debug overlay draws each position's standing box and its scores; a line of text steps down by the
    // font's height as a share of the screen (the overlay divides by this).
    xSpawnHooks.pfnDrawBox = &Tevra_Render::DrawBox;
    xSpawnHooks.pfnDrawText = &DrawSpawnOverlayText;
    const f32 fFontPixels = Tevra_Font_System::GetCurrentFont() ? Tevra_Font_System::GetFontHeight() : 0.0f;
    if (fFontPixels > 0.0f && Tevra_Render::GetScreenHeight() > 0)
        xSpawnHooks.fFontHeight = static_cast<f32>(Tevra_Render::GetScreenHeight()) / fFontPixels;
    GLYNT_Multiplayer_SpawnSystem::SetHooks(xSpawnHooks);
    // The game's server layer counts the live server players.
    GLYNT_Server::Hooks xServerHooks = GLYNT_Server::GetHooks();
    xServerHooks.pfnIsLivePlayer = &GLYNT_ServerEntity_Player::IsLivePlayer;
    xServerHooks.pfnGetPlayerTeam = &GLYNT_ServerEntity_Player::GetLivePlayerTeam;
    xServerHooks.pfnGetPlayerInfoName = &GLYNT_ServerEntity_Player::GetLivePlayerName;
    xServerHooks.pfnGetLivePlayer = &GLYNT_ServerEntity_Player::GetLivePlayer;
    xServerHooks.pfnInternetSimulationMessage = &GLYNT_InternetSimulation::HandleMessage;
    GLYNT_Server::SetHooks(xServerHooks);
    // The multiplayer zones see the server players.
    GLYNT_MPZoneHooks::Install();
    // Level objects collide with their shapes' boxes or the game's predefined ones.
    Tevra_Dynamic_Extents::SetProjectExtentsHandler(&GLYNT_BoundingBox_System::GetBoundingBoxForObject);
    // Checkpoints: the chunks of a save block the engine leaves to the game, and the blocks themselves.
    Tevra_LoadAndSave::ProjectHooks xSaveHooks;
    xSaveHooks.pfnSave = &SaveGameChunks;
    xSaveHooks.pfnLoadUnknownChunk = &GLYNT_LoadAndSave::LoadUnknownChunk;
    Tevra_LoadAndSave::SetProjectHooks(xSaveHooks);
    GLYNT_InGame_Saves::Initialise();
    // Last: the player's settings from the save file.
    GLYNT_LoadAndSave::LoadSaveFile(GetCoreData());
}

bool GLYNT_Core::Update()
{
    switch (s_uCoreState)
    {
    case GLYNT_CORE_STATE_STARTUP:
        UpdateStartup();
        break;
    case GLYNT_CORE_STATE_DEVELOPMENT_FRONTEND:
        UpdateDevelopmentFrontEnd();
        break;
    case GLYNT_CORE_STATE_FRONTEND:
        UpdateFrontEnd();
        break;
    case GLYNT_CORE_STATE_INGAME:
        UpdateInGame();
        break;
    default:
        TEVRA_FAIL("unhandled game state");
        break;
    }
    GLYNT_Platform::UpdateHook();
    return !s_bQuit;
}

void GLYNT_Core::Shutdown()
{
    GLYNT_DevelopmentFrontEnd::Shutdown();
    LeaveFrontEnd();
    Tevra_UI_System::Shutdown();
    Tevra_Multiplayer_Comms_System::Shutdown();
    GLYNT_LoadAndSave::SaveIfChanged(GetCoreData());
    StopNetwork();
    // No frame follows to run the terminated state's reset: the game frame stops here.
    GLYNT_Core_State::TerminateConnection(GLYNT_Core_State::GLYNT_CONNECTION_PROBLEM_NONE);
    GLYNT_Core_State::ResetConnection(true);
    GLYNT_Core_State::Shutdown();
    Tevra_LocalisedText::Shutdown();
    GLYNT_Font_System::Shutdown();
    GLYNT_Dynamics_SelfRightingMechanism::ShutdownPushPool();
    Tevra_Dynamic_Extents::SetProjectExtentsHandler(nullptr);
    GLYNT_Gamescene_AStar::Shutdown();
    GLYNT_AnimationTemplate_System::Shutdown();
    GetCoreData().SetCurrentMission(nullptr);
    GLYNT_Mission_Table::Shutdown();
    // The tile system loads the HUD's tiles only while the game stands.
    Tevra_TiledTextureManagement::SetProjectHook(nullptr);
    GLYNT_Entity_System::ResetFrameCounters();
    GLYNT_InGame_Saves::Shutdown();
    Tevra_LoadAndSave::SetProjectHooks({});
    ResetCoreState();
}

void GLYNT_Core::SetCoreState(u32 uState)
{
    switch (uState)
    {
    case GLYNT_CORE_STATE_STARTUP:
        StopNetwork();
        break;
    case GLYNT_CORE_STATE_DEVELOPMENT_FRONTEND:
        SetEnvironmentPathOverride(false);
        GLYNT_DevelopmentFrontEnd::Initialise();
        break;
    case GLYNT_CORE_STATE_FRONTEND:
        EnterFrontEnd();
        break;
    case GLYNT_CORE_STATE_INGAME:
        s_bSettingsChangePending = false;
        s_fSettingsSendCooldown = 0.0f;
        GLYNT_Core_State::StartConnection();
        break;
    default:
        TEVRA_FAIL("unhandled GLYNT_Core state");
        break;
    }
    s_uCoreState = uState;
}

u32 GLYNT_Core::GetCoreState()
{
    return s_uCoreState;
}

void GLYNT_Core::EnterFrontEnd()
{
    s_bUseFrontEnd = true;
    SetEnvironmentPathOverride(false);
    SetCurrentMission(GLYNT_Mission_Table::FindMissionByName(FRONT_END_MISSION));
    SetGameTypeID(GLYNT_GAME_TYPE_SINGLEPLAYER);
    s_bSettingsChangePending = false;
    s_fSettingsSendCooldown = 0.0f;
    GLYNT_Core_State::StartConnection();
    GLYNT_FE::Initialise(false);
}

void GLYNT_Core::SetQuitRequest()
{
    s_bQuitRequest = true;
}

bool GLYNT_Core::GetQuitRequest()
{
    return s_bQuitRequest;
}

void GLYNT_Core::SetQuit()
{
    s_bQuit = true;
}

bool GLYNT_Core::GetQuit()
{
    return s_bQuit;
}

void GLYNT_Core::SetUseFrontEnd(bool bUseFrontEnd)
{
    s_bUseFrontEnd = bUseFrontEnd;
}

bool GLYNT_Core::GetUseFrontEnd()
{
    return s_bUseFrontEnd;
}

void GLYNT_Core::SetSettingsChangePending(bool bPending)
{
    s_bSettingsChangePending = bPending;
}

bool GLYNT_Core::GetSettingsChangePending()
{
    return s_bSettingsChangePending;
}

f32 GLYNT_Core::GetSettingsSendCooldown()
{
    return s_fSettingsSendCooldown;
}

void GLYNT_Core::SetSettingsSendCooldown(f32 fSeconds)
{
    s_fSettingsSendCooldown = fSeconds;
}

void GLYNT_Core::SetCurrentMission(const GLYNT_Mission* pxMission)
{
    GLYNT_Core_Data::Get().SetCurrentMission(pxMission);
}

const GLYNT_Mission* GLYNT_Core::GetCurrentMission()
{
    return GLYNT_Core_Data::Get().GetCurrentMission();
}

void GLYNT_Core::SetGameTypeID(s32 eGameType)
{
    GLYNT_Core_Data::Get().SetGameType(eGameType);
}

s32 GLYNT_Core::GetGameTypeID()
{
    return GLYNT_Core_Data::Get().GetGameType();
}

bool GLYNT_Core::GetIsCampaign()
{
    return GLYNT_IsCampaignGameType(GetGameTypeID());
}

bool GLYNT_Core::GetShouldUseVoiceChat()
{
    const s32 eGameType = GetGameTypeID();
    const bool bVoiceMode =
        eGameType == GLYNT_GAME_TYPE_COOP || eGameType == GLYNT_GAME_TYPE_DM || eGameType == GLYNT_GAME_TYPE_TDM;
    return bVoiceMode && GetCoreData().GetNetworkGame();
}

void GLYNT_Core::SaveSettingsIfChanged()
{
    GLYNT_Core_Data& rxCoreData = GetCoreData();
    if (rxCoreData.GetCurrentProfile() < GLYNT_MAX_NUM_PROFILES)
        GLYNT_LoadAndSave::SaveIfChanged(rxCoreData);
    else if (rxCoreData.GetProfileChanged())
        GLYNT_LoadAndSave::WriteProfileStore(rxCoreData);
}

GLYNT_Core_Data& GLYNT_Core::GetCoreData()
{
    return GLYNT_Core_Data::Get();
}

const char16_t* GLYNT_Core::GetGameNameText()
{
    return u"GLYNT";
}

// ---------------------------------------------------------------------------------------------------------------
// Levels
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_Core::SetEnvironmentPath(const char* pcLevel)
{
    s_xCommandLineLevel = pcLevel ? pcLevel : "";
    s_bStartOnCommandLineLevel = !s_xCommandLineLevel.empty();
}

std::string GLYNT_Core::GetEnvironmentPath()
{
    if (s_xLevelName.empty())
        return std::string();
    return GLYNT_Platform::GetLevelFilePath(s_xLevelName, GLYNT_Platform::LEVEL_PATH_NAMED);
}

std::string GLYNT_Core::GetLevelPath()
{
    return s_bEnvironmentPathOverride ? GetEnvironmentPath() : GLYNT_Platform::GetMissionPath(GetCurrentMission());
}

void GLYNT_Core::SetEnvironmentPathOverride(bool bOverride)
{
    s_bEnvironmentPathOverride = bOverride;
}

bool GLYNT_Core::GetEnvironmentPathOverride()
{
    return s_bEnvironmentPathOverride;
}

bool GLYNT_Core::IsLevelLoading()
{
    return s_bLevelLoading;
}

void GLYNT_Core::RequestGlobalTimerReset()
{
    s_bGlobalTimerResetRequest = true;
}

bool GLYNT_Core::GetGlobalTimerResetRequest()
{
    return s_bGlobalTimerResetRequest;
}

bool GLYNT_Core::LoadEnvironment(const std::string& rxPath)
{
    GLYNT_Multiplayer_Voice_System::Reset();
    const char* pcPath = rxPath.c_str();

    // The server's clock restarts now and then, so that float time keeps its precision over a long session.
    f32 fKeptTime = Tevra_Timers::GetGlobalTime();
    if (Tevra_Network::IsNetworkInitialised() && Tevra_Network::IsServer() &&
        (fKeptTime > GLOBAL_TIMER_RESET_SECONDS || s_bGlobalTimerResetRequest))
    {
        Tevra_PlatformLogfile::DebugPrintf("Reseting Global game timers to 0.\n");
        fKeptTime = 0.0f;
        s_bGlobalTimerResetRequest = false;
    }

    GLYNT_Corpse_Management::RemoveAllCorpses();
    Tevra_Core::ResetLevel();
    GLYNT_Chunk_NavigationData::Reset();
    // A level without its own global parameters (sea, switches, mission-volume distances) takes the defaults, not
    // those of the level before it.
    GLYNT_GlobalParameters::ResetToDefaults();
    Tevra_Timers::AddFrameTimeSample(fKeptTime, 1.0f, true);
    Tevra_Chunk_Loaders::SetLoadTotalSize(LOADING_BAR_TOTAL_BYTES);
    s_bLevelLoading = true;
    // The level's own sound sources (phonons, ambience) stay quiet while it loads.
    Tevra_Sound_System::SetSoundSourcesSuspended(true);

    bool bLoaded = false;
    // Levels other than the front end's own load behind the loading screen.
    const bool bLoadingScreen = GetCurrentMission() != GLYNT_Mission_Table::FindMissionByName(FRONT_END_MISSION);
    if (bLoadingScreen)
        GLYNT_Menus::BeginLoadingScreen();
    if (GLYNT_Platform::PrepareLevelLoad(pcPath))
    {
        Tevra_PlatformLogfile::DebugPrintf("Loading %s\n", pcPath);
        bLoaded = GLYNT_Platform::LoadLevel() || GLYNT_Platform::LoadLevelFallback();
        GLYNT_Platform::FinishLevelLoad();
        // The level's shapes and their drawable objects are all in: each shape's mesh takes its object's material.
        if (bLoaded)
            Tevra_Shapes::ApplyRenderData();
        // The level's entities are all in: their after-load pass (server halves only; a client has none).
        if (bLoaded)
            GLYNT_Entity_System::AfterLoad();
    }
    // Loaded or not, the load is over: nothing it held stays held.
    GLYNT_Menus::EndLoadingScreen();
    s_bLevelLoading = false;
    Tevra_Sound_System::SetSoundSourcesSuspended(false);
    if (!bLoaded)
    {
        // The path is cleared, so the retries that follow report nothing more.
        if (pcPath[0] != '\0')
            Tevra_PlatformLogfile::DebugPrintf("Failed to load the level \"%s\".\n", pcPath);
        TEVRA_FAIL("failed to load env");
        s_xLevelName.clear();
    }
    return bLoaded;
}

void GLYNT_Core::ResetLevelState()
{
    s_bSettingsChangePending = false;
    s_fSettingsSendCooldown = 0.0f;
    const f32 fGameTime = Tevra_Timers::GetGlobalTime();
    GLYNT_Corpse_Management::RemoveAllCorpses();
    Tevra_Core::ResetLevel();
    Tevra_Timers::AddFrameTimeSample(fGameTime, 1.0f, true);
}
