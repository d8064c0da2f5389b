#include "Game/Independent/Sound/Dialogue/GLYNT_Sound_DialogueController.h"
#include "Game/Independent/Startup/GLYNT_GameHooks_Intel.h"
#include "Game/Independent/Startup/GLYNT_Game_Core.h"
#include "Game/Independent/Startup/GLYNT_InGame_Saves.h"
#include "Game/Independent/Startup/GLYNT_Campaign_Continuity_Data.h"
#include "Game/Independent/Entity/Objective/GLYNT_Objective_System.h"
#include "Game/Independent/Entity/Intangible/GLYNT_ServerEntity_MissionVolume.h"

#include "Game/Independent/AI/BuddyAI/Squad/GLYNT_Squad_Registry.h"
#include "Game/Independent/AI/GLYNT_AI_SoundLists.h"
#include "Game/Independent/AI/Gamescene/GLYNT_Gamescene_AStar.h"
#include "Game/Independent/AI/Movement/GLYNT_AI_Convoy_Manager.h"
#include "Game/Independent/AI/Senses/GLYNT_AI_SenseLink.h"
#include "Game/Independent/AI/Senses/GLYNT_AI_VisionManager.h"
#include "Game/Independent/AI/FreeAI/Navigation/GLYNT_FreeAI_Navigation.h"
#include "Game/Independent/AI/FreeAI/GLYNT_FreeAI_LOSManager.h"
#include "Game/Independent/ChunkSystem/GLYNT_Chunk_NavigationData.h"
#include "Game/Independent/Inventory/GLYNT_NetworkSecurity.h"

#include "Game/Independent/AIDebug/GLYNT_AIDebug_Manager.h"
#include "Game/Independent/HUD/GLYNT_StatisticsOverlay.h"
#include "Game/Independent/Controls/GLYNT_Rumble_System.h"
#include "Game/Independent/FrontEnd/GLYNT_FE.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_GameDesktop.h"
#include "Game/Independent/Interface/GLYNT_HUD_Settings.h"
#include "Game/Independent/HUD/MessageBox/GLYNT_MessageBox_System.h"
#include "Game/Independent/Rules/GLYNT_Core_Data_GameRules.h"
#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/Startup/GLYNT_Game_State.h"
#include "Game/Independent/Rules/GLYNT_Input.h"
#include "Game/Independent/Rules/GLYNT_NetworkRole.h"
#include "Game/Independent/Startup/GLYNT_Pause_States.h"
#include "Game/Independent/Player/Control/GLYNT_ControllerEntity.h"
#include "Game/Independent/Player/Control/GLYNT_LocalPlayer_Weapon.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_Entity_System.h"
#include "Game/Independent/Entity/Actor/Human/NPC/GLYNT_Corpse_Management.h"
#include "Game/Independent/Inventory/GLYNT_Weapon_BulletFiringGun.h"
#include "Game/Independent/Multiplayer/GLYNT_Multiplayer_SpawnSystem.h"
#include "Game/Independent/Multiplayer/Awards/GLYNT_Awards_System.h"
#include "Game/Independent/Multiplayer/Events/GLYNT_Multiplayer_EventSystem.h"
#include "Game/Independent/Multiplayer/Score/GLYNT_Score_System.h"
#include "Game/Independent/Multiplayer/Voting/GLYNT_Multiplayer_Voting_System.h"
#include "Game/Independent/Player/Server/GLYNT_ServerEntity_Player.h"
#include "Game/Independent/FiringEffects/GLYNT_Firing_Effects.h"
#include "Game/Independent/FiringEffects/GLYNT_PFX_SmokeTrail.h"
#include "Game/Independent/Platform/GLYNT_Platform.h"
#include "Independent/Botanicals/Tevra_BotanicalsPlatform.h"
#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Console/Tevra_CommandConsole.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Cutscene/Tevra_Cutscene_System.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Dynamics/Tevra_Dynamics_System.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Input/Tevra_Input.h"
#include "Independent/World/Tevra_Environment_System.h"
#include "Independent/Multiplayer/Tevra_Multiplayer_Comms_System.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Physics/Tevra_Physics_System.h"
#include "Independent/Rendering/Tevra_DebugText.h"
#include "Independent/Rendering/Tevra_Render.h"
#include "Independent/Rendering/Tevra_RenderPlatform.h"
#include "Independent/Sound/Tevra_Sound_System.h"
#include "Independent/World/Tevra_Module_System.h"
#include "Independent/SpecialFX/Tevra_FullScreenSFX_System.h"
#include "Independent/SpecialFX/Tevra_Glow_System.h"
#include "Game/Independent/SpecialFX/GLYNT_Platform_SFX_NightVision.h"
#include "Game/Independent/SpecialFX/GLYNT_SFX_HeatHaze.h"
#include "Game/Independent/SpecialFX/GLYNT_SFX_Underwater.h"
#include "Independent/SpecialFX/Tevra_Skybox.h"
#include "Independent/SpecialFX/Tevra_SpecialFX_System.h"
#include "Independent/Startup/Tevra_Core.h"
#include "PC/Rendering/Tevra_GL.h"
#include "Tevra_Branch/Independent/Ai/Tevra_AI_Navigation.h"

#include <cmath>
#include <iterator>
#include <memory>

namespace
{
u32 s_uNumLocalPlayers = 0;
bool s_bLocalPlayersCreated = false;
std::unique_ptr<GLYNT_ControllerEntity> s_apxLocalPlayers[GLYNT_Game_Core::MAX_LOCAL_PLAYERS];
bool s_bLeaveGame = false;
GLYNT_Game_Core::TraceHook s_pfnTraceHook = nullptr;

using GLYNT_NetworkRole::IsNetworkRunning;

void SetRulesTimeScale()
{
    Tevra_Timers::SetGameTimeScale(GLYNT_Pause_States::GetRulesTimeScale());
}

// ---- The update's steps ---------------------------------------------------------------------------------------

void PermitInputAndReadKeys()
{
    GLYNT_Input::EnableInputMask(GLYNT_Input::ALL_BITS);
    if (Tevra_Input::IsInitialised())
        Tevra_Input::UpdateKeyStates();
}

// Keys typed into the open console are not the game's.
void UpdateConsole()
{
    if (!Tevra_CommandConsole::IsInitialised())
        return;
    Tevra_CommandConsole::Update();
    if (Tevra_CommandConsole::IsDown())
        GLYNT_Input::DisableInputMask(GLYNT_Input::ALL_BITS);
}

void ReceiveNetwork()
{
    if (IsNetworkRunning())
        Tevra_Network::Update();
}

void UpdateEntities()
{
    // The guns' count of rounds traced this frame starts again (NPCs beyond the first few trace every other).
    GLYNT_Weapon_BulletFiringGun::ResetFrameRoundCount();
    GLYNT_Entity_System::Update();
}

// Who stands in the mission area: the host's judgement.
void UpdateMissionVolumes()
{
    if (Tevra_Network::IsServer())
        GLYNT_ServerEntity_MissionVolume::UpdateVolumes();
}

// The score table outside campaign games, and on the host the awards' statistics (one record for every live server
// player) and their sending.
void UpdateScoring()
{
    if (GLYNT_IsCampaignGameType(GLYNT_Core_Data::Get().GetGameType()))
        return;
    // A client learns its host's game type after its game has started: its table is made then.
    if (!GLYNT_Score_System::IsInitialised())
        GLYNT_Score_System::Reset();
    GLYNT_Score_System::Update();
    if (!Tevra_Network::IsNetworkInitialised() || !Tevra_Network::IsServer())
        return;
    for (u32 u = 0;; ++u)
    {
        const Tevra_Guid uPlayer = GLYNT_ServerEntity_Player::GetLivePlayer(u);
        if (uPlayer == TEVRA_GUID_UNREGISTERED)
            break;
        if (!GLYNT_Awards_System::FindPlayerStats(uPlayer))
            GLYNT_Awards_System::AddPlayer(uPlayer);
    }
    GLYNT_Awards_System::Update();
}

// Who of the AI may look next frame, once the actors have moved: campaign games on the machine that runs the AI.
void UpdateVision()
{
    if (GLYNT_IsCampaignGameType(GLYNT_Core_Data::Get().GetGameType()) &&
        (!IsNetworkRunning() || Tevra_Network::IsServer()))
        GLYNT_AI_VisionManager::Update();
}

// The free AI's line-of-sight queue moves up a place: campaign games on the machine that runs the AI.
void StartFreeAILOSFrame()
{
    if (GLYNT_IsCampaignGameType(GLYNT_Core_Data::Get().GetGameType()) &&
        (!IsNetworkRunning() || Tevra_Network::IsServer()))
        GLYNT_FreeAI_LOSManager::FrameStart();
}

// The bodies move after the local players' controllers have set their drives, by the frame's game time (the
// frame time scaled by the game speed).
void UpdateDynamics()
{
    // A camera cutscene holds the world still: the bodies wait for it with the players' controls.
    if (Tevra_Cutscene_System::IsCameraCutscenePlaying())
        return;
    if (Tevra_Dynamics_System::IsInitialised())
        Tevra_Dynamics_System::Update(Tevra_Timers::GetGameFrameTime());
    // The ragdolls' fixed steps follow the bodies they may lie on.
    Tevra_Physics_System::Update(Tevra_Timers::GetGameFrameTime());
}

// The in-game menus over every view: the screen scale and highlight pulse they draw with, the desktop's update
// (the players' menu keys with it), then its two passes.
void UpdateMenus()
{
    GLYNT_HUD_Settings::Update(Tevra_Timers::GetFrameTime());
    if (GLYNT_HUDItem_GameDesktop::Exists())
        GLYNT_HUDItem_GameDesktop::UpdateDesktop();
}

void DrawMenusFirstPass()
{
    if (GLYNT_HUDItem_GameDesktop::Exists())
        GLYNT_HUDItem_GameDesktop::DrawFirstPass();
}

void DrawMenusSecondPass()
{
    if (GLYNT_HUDItem_GameDesktop::Exists())
        GLYNT_HUDItem_GameDesktop::DrawSecondPass();
}

// The message boxes: counted down with the game frame, drawn over the menus on the whole screen.
void UpdateMessageBoxes()
{
    if (GLYNT_MessageBox_System::Exists())
        GLYNT_MessageBox_System::Update();
}

void DrawMessageBoxes()
{
    if (GLYNT_MessageBox_System::Exists())
        GLYNT_MessageBox_System::Draw();
}

// The front end's screens over everything else while it runs (its fade too, while it fades out).
void DrawFrontEnd()
{
    GLYNT_FE::Draw();
}

// The menu desktop for the local players; a dedicated host has none.
void CreateMenus()
{
    if (s_uNumLocalPlayers > 0 && !GLYNT_HUDItem_GameDesktop::Exists())
        GLYNT_HUDItem_GameDesktop::Initialise(static_cast<s32>(s_uNumLocalPlayers));
}

// The late particles are drawn with the local players' own passes, which a paused game skips.
void RenderParticlesLate()
{
    if (GLYNT_Pause_States::GetPauseState() == GLYNT_Pause_States::GLYNT_PAUSE_STATE_NO_PAUSE)
        Tevra_SpecialFX_System::RenderParticlesLate();
}

// The first-person muzzle flashes follow their weapons, placed by the controllers' updates.
void UpdateLocalPlayerWeapons()
{
    GLYNT_LocalPlayer_Weapon::UpdateAll();
}

void RenderLocalPlayerWeapons()
{
    if (GLYNT_Pause_States::GetPauseState() == GLYNT_Pause_States::GLYNT_PAUSE_STATE_NO_PAUSE &&
        !Tevra_Cutscene_System::IsCutsceneControllingCamera())
        GLYNT_LocalPlayer_Weapon::RenderAll();
}

// Each local player's flash (the explosions' blinding) as white over its view: alpha round(amount x 255).
void RenderScreenFlash()
{
    u32 auAlphas[GLYNT_Game_Core::MAX_LOCAL_PLAYERS] = {};
    u32 uCount = 0;
    for (u32 uPlayer = 0; uPlayer < s_uNumLocalPlayers && uPlayer < GLYNT_Game_Core::MAX_LOCAL_PLAYERS; ++uPlayer)
    {
        const GLYNT_ControllerEntity* pxPlayer = s_apxLocalPlayers[uPlayer].get();
        if (!pxPlayer)
            continue;
        const f32 fFlash = pxPlayer->GetFlash();
        const f32 fAmount = fFlash > 0.0f ? (fFlash < 1.0f ? fFlash : 1.0f) : 0.0f;
        auAlphas[uPlayer] = static_cast<u32>(std::lround(fAmount * 255.0f));
        uCount = uPlayer + 1;
    }
    if (uCount > 0)
        GLYNT_PFX_SmokeTrail::RenderScreenFlash(auAlphas, uCount);
}

// While a player's goggles were on last frame the entities are drawn again into the night-vision capture.
void CaptureEntitiesForNightVision()
{
    if (!GLYNT_Platform_SFX_NightVision::IsActive())
        return;
    GLYNT_Platform_SFX_NightVision::BeginEntityCapture();
    Tevra_Entity_System::RenderEntities();
    GLYNT_Platform_SFX_NightVision::EndEntityCapture();
}

// Each local player's goggles: no glow through them, and the green view with the night-vision effect (or, in a
// dark level, the level's tint for those without).
void RenderViewTint()
{
    bool abGoggles[GLYNT_Game_Core::MAX_LOCAL_PLAYERS] = {};
    u32 uCount = 0;
    for (u32 uPlayer = 0; uPlayer < s_uNumLocalPlayers && uPlayer < GLYNT_Game_Core::MAX_LOCAL_PLAYERS; ++uPlayer)
    {
        const GLYNT_ControllerEntity* pxPlayer = s_apxLocalPlayers[uPlayer].get();
        abGoggles[uPlayer] = pxPlayer && pxPlayer->GetViewFilterFlag();
        if (uPlayer < Tevra_Glow_System::MAX_CAMERAS)
            Tevra_Glow_System::SetCameraGlow(abGoggles[uPlayer] ? 0.0f : 1.0f, uPlayer);
        uCount = uPlayer + 1;
    }
    if (GLYNT_SFX_Underwater::IsViewTintNeeded(abGoggles, uCount))
        GLYNT_SFX_Underwater::RenderViewTint(abGoggles, uCount);
    else
        GLYNT_Platform_SFX_NightVision::Reset();
}

void SwitchWireframeOffWhenLeaving()
{
    if (s_bLeaveGame)
        Tevra_Core::SetDebugSwitch(Tevra_Core::DEBUG_SWITCH_WIREFRAME, false);
}

// The corpse table is the server's: single player runs one too.
void UpdateCorpses()
{
    if (!Tevra_Network::IsNetworkInitialised() || Tevra_Network::IsServer())
        GLYNT_Corpse_Management::Update();
}

void SendNetwork()
{
    if (IsNetworkRunning())
        Tevra_Network::Flush();
}

// The sound follows the local players' cameras; a dedicated server has no listener.
void UpdateSound()
{
    if (s_uNumLocalPlayers > 0)
        Tevra_Sound_System::Update();
}

// The waypoint graph's changes (doors opened or shut this frame) become last frame's.
void EndNavigationFrame()
{
    Tevra_AI_Navigation_System::GetCurrentHandler().EndFrame();
}

void EndFrame()
{
    Tevra_Timers::UpdateFrameTime();
    // A local game holds while the window is in the background; a game with other machines goes on.
    GLYNT_Platform::UpdatePauseWhenInactive(IsNetworkRunning() && Tevra_Network::IsExternalNetworkActive());
    GLYNT_Platform::UpdateHook();
}

// ---- The local players -------------------------------------------------------------------------------------

template <typename Fn> void ForEachLocalPlayer(Fn&& fnRun)
{
    for (u32 u = 0; u < s_uNumLocalPlayers; ++u)
        if (GLYNT_ControllerEntity* pxPlayer = s_apxLocalPlayers[u].get())
            fnRun(*pxPlayer);
}

void CreateLocalPlayers()
{
    // A controller is a player of this machine: it takes the machine's next player GUID, which only a running
    // network hands out (a single-player game runs its own host).
    if (!Tevra_Network::IsNetworkInitialised())
        return;
    for (u32 u = 0; u < s_uNumLocalPlayers; ++u)
        s_apxLocalPlayers[u] = std::make_unique<GLYNT_ControllerEntity>();
}

void DestroyLocalPlayers()
{
    for (std::unique_ptr<GLYNT_ControllerEntity>& rpxPlayer : s_apxLocalPlayers)
        rpxPlayer.reset();
}

// The cameras first, every player's, then the controls: a player's view never lags another's move.
void UpdateLocalPlayerCameras()
{
    if (Tevra_Cutscene_System::IsCameraCutscenePlaying())
        return;
    ForEachLocalPlayer([](GLYNT_ControllerEntity& rxPlayer) { rxPlayer.UpdateCamera(); });
}

void UpdateLocalPlayerControls()
{
    if (Tevra_Cutscene_System::IsCameraCutscenePlaying())
        return;
    ForEachLocalPlayer([](GLYNT_ControllerEntity& rxPlayer) { rxPlayer.Update(); });
}

// The players' own passes (the first-person weapon, then the HUD) are not drawn while the game is paused.
bool ArePlayerPassesDrawn()
{
    if (Tevra_Cutscene_System::IsCutsceneControllingCamera())
        return false;
    return GLYNT_Pause_States::GetPauseState() == GLYNT_Pause_States::GLYNT_PAUSE_STATE_NO_PAUSE;
}

// The player's own passes (the weapon in his hands, the first-person effects) start on a fresh depth buffer, so
// that a wall he stands against never cuts into his rifle.
void ClearForPlayerPasses()
{
    Tevra_Direct3D::SetFullScreenViewport();
    Tevra_Direct3D::ClearBuffers();
    Tevra_Direct3D::SetCameraViewport();
}

void UpdateLocalPlayerCameraModules()
{
    ForEachLocalPlayer([](GLYNT_ControllerEntity& rxPlayer) { rxPlayer.UpdateCameraModule(); });
}

void PreRenderLocalPlayers()
{
    if (ArePlayerPassesDrawn())
        ForEachLocalPlayer([](GLYNT_ControllerEntity& rxPlayer) { rxPlayer.PreRender(); });
}

void PostRenderLocalPlayers()
{
    if (ArePlayerPassesDrawn())
        ForEachLocalPlayer([](GLYNT_ControllerEntity& rxPlayer) { rxPlayer.PostRender(); });
}

void UpdateShotValidation()
{
    GLYNT_NetworkSecurity::Update(Tevra_Timers::GetFrameTime());
}

struct Step
{
    const char* pcName;
    void (*pfnRun)();
};

void RenderLevel()
{
    Tevra_Module_System::RenderEnvironment();
    // The level's placed vegetation (its instanced trees, or its plants as shapes in the modules this view sees),
    // and its ground cover.
    Tevra_Platform_Botanicals_InstanceManager::Render();
    Tevra_Platform_Carpet::Render();
}

// The game frame, in its order. A system joins the frame with one line at its place.
constexpr Step s_axUpdate[] = {
    {"GLYNT_Input::EnableInputMask", &PermitInputAndReadKeys},
    {"GLYNT_InGame_Saves::Update", &GLYNT_InGame_Saves::Update},
    {"GLYNT_NetworkSecurity::Update", &UpdateShotValidation},
    {"Tevra_CommandConsole::Update", &UpdateConsole},
    {"Tevra_Multiplayer_Comms_System::Update", &Tevra_Multiplayer_Comms_System::Update},
    {"GLYNT_Pause_States::Update", &GLYNT_Pause_States::Update},
    {"GLYNT_AIDebug_Manager::Update", &GLYNT_AIDebug_Manager::Update},
    {"Tevra_Network::Update", &ReceiveNetwork},
    {"Tevra_Cutscene_System::Update", &Tevra_Cutscene_System::Update},
    {"Tevra_Entity_System::Update", &UpdateEntities},
    {"GLYNT_ServerEntity_MissionVolume::UpdateVolumes", &UpdateMissionVolumes},
    {"GLYNT_Score_System::Update", &UpdateScoring},
    {"GLYNT_AI_VisionManager::Update", &UpdateVision},
    {"GLYNT_Sound_DialogueController::Update", &GLYNT_Sound_DialogueController::Update},
    {"GLYNT_FreeAI_LOSManager::FrameStart", &StartFreeAILOSFrame},
    {"GLYNT_ControllerEntity::UpdateCamera", &UpdateLocalPlayerCameras},
    {"GLYNT_ControllerEntity::Update", &UpdateLocalPlayerControls},
    {"GLYNT_LocalPlayer_Weapon::UpdateAll", &UpdateLocalPlayerWeapons},
    {"Tevra_Dynamics_System::Update", &UpdateDynamics},
    {"Tevra_SpecialFX_System::Update", &Tevra_SpecialFX_System::Update},
    {"GLYNT_MessageBox_System::Update", &UpdateMessageBoxes},
    {"GLYNT_Firing_Effects::UpdateStoredShots", &GLYNT_Firing_Effects::UpdateStoredShots},
    {"GLYNT_PFX_SmokeTrail::UpdateTrails", &GLYNT_PFX_SmokeTrail::UpdateTrails},
    {"wireframe off when leaving", &SwitchWireframeOffWhenLeaving},
    {"GLYNT_Corpse_Management::Update", &UpdateCorpses},
    {"Tevra_Network::Flush", &SendNetwork},
    {"GLYNT_Game_Core::Render", &GLYNT_Game_Core::Render},
    {"Tevra_Sound_System::Update", &UpdateSound},
    {"Tevra_AI_Navigation_System::EndFrame", &EndNavigationFrame},
    {"Tevra_Timers::UpdateFrameTime", &EndFrame},
};

// What the views need to know before the frame begins.
constexpr Step s_axBeforeFrame[] = {
    {"GLYNT_ControllerEntity::UpdateCameraModule", &UpdateLocalPlayerCameraModules},
};

// The world of a local player's view, in its order. A system that draws joins it with one line at its place.
constexpr Step s_axRenderWorld[] = {
    {"Tevra_Skybox::Render", &Tevra_Skybox::Render},
    {"Tevra_SpecialFX_System::Render3DDecals", &Tevra_SpecialFX_System::Render3DDecals},
    {"Tevra_Module_System::RenderEnvironment", &RenderLevel},
    {"Tevra_Skybox::RenderBehindLevel", &Tevra_Skybox::RenderBehindLevel},
    {"Tevra_SpecialFX_System::RenderDecals", &Tevra_SpecialFX_System::RenderDecals},
    {"Tevra_Entity_System::RenderEntities", &Tevra_Entity_System::RenderEntities},
    {"GLYNT_Platform_SFX_NightVision::CaptureEntities", &CaptureEntitiesForNightVision},
    {"Tevra_SpecialFX_System::Render3DDecalBlends", &Tevra_SpecialFX_System::Render3DDecalBlends},
    {"Tevra_Render::RenderShadowsOntoEnvironment", &Tevra_Render::RenderShadowsOntoEnvironment},
    {"Tevra_Render::RenderDebugDisplay", &Tevra_Render::RenderDebugDisplay},
    {"Tevra_SpecialFX_System::RenderPostEffects", &Tevra_SpecialFX_System::RenderPostEffects},
    {"GLYNT_SFX_HeatHaze::Update", &GLYNT_SFX_HeatHaze::Update},
    {"Tevra_Direct3D::ClearBuffers", &ClearForPlayerPasses},
    {"GLYNT_ControllerEntity::PreRender", &PreRenderLocalPlayers},
    {"Tevra_SpecialFX_System::RenderParticlesLate", &RenderParticlesLate},
    {"GLYNT_LocalPlayer_Weapon::RenderAll", &RenderLocalPlayerWeapons},
    {"GLYNT_SFX_Underwater::UpdateUnderwaterEQ", &GLYNT_SFX_Underwater::UpdateUnderwaterEQ},
    {"GLYNT_SFX_Underwater::RenderViewTint", &RenderViewTint},
    {"GLYNT_PFX_SmokeTrail::RenderScreenFlash", &RenderScreenFlash},
    {"GLYNT_ControllerEntity::PostRender", &PostRenderLocalPlayers},
    // the letterbox and the subtitles of a cutscene that has the camera
    {"Tevra_Cutscene_System::RenderFinalPass", &Tevra_Cutscene_System::RenderFinalPass},
    {"GLYNT_AIDebug_Manager::Render", &GLYNT_AIDebug_Manager::Render},
    // the level's timed debug lines, over the view
    {"Tevra_DebugText_Manager::Update", &Tevra_DebugText_Manager::Update},
    // the in-game menus over everything
    {"GLYNT_HUDItem_GameDesktop::Update", &UpdateMenus},
    {"GLYNT_HUDItem_GameDesktop::Draw", &DrawMenusFirstPass},
    {"GLYNT_HUDItem_GameDesktop::DrawSecondPass", &DrawMenusSecondPass},
    {"GLYNT_MessageBox_System::Draw", &DrawMessageBoxes},
    {"GLYNT_FE::Draw", &DrawFrontEnd},
};

void RunSteps(const Step* pxSteps, std::size_t uCount)
{
    for (std::size_t u = 0; u < uCount; ++u)
    {
        if (s_pfnTraceHook)
            s_pfnTraceHook(pxSteps[u].pcName);
        pxSteps[u].pfnRun();
    }
}
} // namespace

void GLYNT_Game_Core::Init()
{
    s_bLeaveGame = false;
    GLYNT_Pause_States::Init();
    const u32 uConfigured = GLYNT_Core_Data::Get().GetNumLocalPlayers();
    s_uNumLocalPlayers = uConfigured < MAX_LOCAL_PLAYERS ? uConfigured : MAX_LOCAL_PLAYERS;
    s_bLocalPlayersCreated = true;
    CreateLocalPlayers();
    CreateMenus();
    GLYNT_Rumble_System::SetRumbleMode(GLYNT_Rumble_System::GetModeForLocalPlayers(s_uNumLocalPlayers));
    // A view per local player (at least one), and as many listeners.
    const u32 uNumCameras = s_uNumLocalPlayers > 0 ? s_uNumLocalPlayers : 1;
    Tevra_Camera::SetNumberOfCameras(uNumCameras);
    Tevra_Sound_System::SetUseAutomaticSoundCentre(false);
    Tevra_Sound_System::SetNumSplitScreens(static_cast<s32>(uNumCameras));
    Tevra_Sound_System::SetUseAutomaticSoundCentre(true);
    GLYNT_Input::ClearInput();
    SetRulesTimeScale();
    GLYNT_NetworkSecurity::Initialise();
}

// The free AI's navigation layer, made for the graph the level load has just read, with the level's indirect cover
// when its navigation data block came with it (a refused block leaves the level without indirect cover).
static void StartNavigationLayer()
{
    GLYNT_AI_Navigation* pxNavigation = GLYNT_AI_Navigation::Recreate();
    if (pxNavigation && GLYNT_Chunk_NavigationData::GetBlock())
    {
        Tevra_RecordReader xReader(GLYNT_Chunk_NavigationData::GetBlock(), GLYNT_Chunk_NavigationData::GetBlockSize());
        pxNavigation->ReadData(xReader);
    }
}

void GLYNT_Game_Core::StartGame(bool bStartPlaying)
{
    if (!s_bLocalPlayersCreated)
        Init();

    // The level start.
    s_bLeaveGame = false;
    GLYNT_InGame_Saves::ResetForLevel();
    // A level that starts has had whatever the last one's end left for it.
    GLYNT_Campaign_Continuity_Data::FinishedWithData();
    GLYNT_Campaign_Continuity_Data::ResetCounters();
    GLYNT_Pause_States::Start();
    Tevra_Multiplayer_Comms_System::LoadWordList();
    SetRulesTimeScale();
    GLYNT_Input::ClearInput();
    GLYNT_NetworkSecurity::Reset();
    GLYNT_AI_SoundLists::Reset();
    GLYNT_AI_Convoy_Manager::Reset();
    GLYNT_AI_VisionManager::Reset();
    if (GLYNT_IsCampaignGameType(GLYNT_Core_Data::Get().GetGameType()))
        GLYNT_FreeAI_LOSManager::Reset();
    GLYNT_Squad_Registry::Reset();
    GLYNT_GameHooks_Intel::Reset();
    // Spoken lines: fresh takes and timers for the level.
    GLYNT_Sound_DialogueController::ResetForLevel();
    GLYNT_Sound_DialogueController::Initialise();
    GLYNT_Sound_DialogueController::ResetRepeatTimers();
    if (!GLYNT_AI_SenseLink::IsInitialised())
        GLYNT_AI_SenseLink::Initialise();
    StartNavigationLayer();
    // The level's glow is drawn in every game.
    Tevra_FullScreenSFX_System::SetGlowEnabled(true);
    // The underwater sound's filter (a game started again lets the last one's go first).
    GLYNT_SFX_Underwater::DestroyUnderwaterEQ();
    GLYNT_SFX_Underwater::CreateUnderwaterEQ();
    CreateMenus();
    GLYNT_MessageBox_System::Create(static_cast<u32>(GLYNT_GetCurrentGameRules().m_iMessageBoxCapacity));
    // A game started again without its end first lets the last level's HUD and inventory go.
    ForEachLocalPlayer([](GLYNT_ControllerEntity& rxPlayer) {
        if (rxPlayer.GetInventory() || rxPlayer.GetHUD())
            rxPlayer.ShutdownForLevel();
        rxPlayer.InitialiseForLevel();
    });

    GLYNT_Firing_Effects::Reset();
    GLYNT_PFX_SmokeTrail::Reset();
    // The level's conditions are in: an outcome they carry decides the mission again.
    GLYNT_Objective_System::Restart();
    GLYNT_Game_State::Reset(bStartPlaying);
    // A multiplayer game keeps score from its start; the last game's result goes.
    GLYNT_Awards_System::Reset();
    GLYNT_Awards_System::ClearAll();
    GLYNT_Multiplayer_EventSystem::Reset();
    if (!GLYNT_IsCampaignGameType(GLYNT_Core_Data::Get().GetGameType()))
        GLYNT_Score_System::Reset();
    GLYNT_Multiplayer_Voting_System::Reset();
}

void GLYNT_Game_Core::EndGame()
{
    // How a campaign level went, read before the objectives forget it; once a level (the game may be ended again
    // before the next level starts). Only a game on this machine alone has it: a client whose server ends the game
    // (or a co-operative game over the network) has no whole picture to gather.
    if (GLYNT_IsCampaignGameType(GLYNT_Core_Data::Get().GetGameType()) &&
        !GLYNT_NetworkRole::IsExternalNetworkActive() &&
        !GLYNT_Campaign_Continuity_Data::IsDataValid())
        GLYNT_Campaign_Continuity_Data::GatherData();
    GLYNT_InGame_Saves::ResetForLevel();
    GLYNT_Objective_System::Reset();
    GLYNT_MessageBox_System::Destroy();
    GLYNT_HUDItem_GameDesktop::Destroy();
    ForEachLocalPlayer([](GLYNT_ControllerEntity& rxPlayer) { rxPlayer.ShutdownForLevel(); });
    GLYNT_Firing_Effects::Reset();
    GLYNT_PFX_SmokeTrail::Reset();
    Tevra_Multiplayer_Comms_System::Shutdown();
    GLYNT_Score_System::Shutdown();
    GLYNT_Awards_System::Reset();
    GLYNT_Awards_System::ClearAll();
    GLYNT_AI_Convoy_Manager::Reset();
    GLYNT_Gamescene_AStar::Reset();
    GLYNT_AI_Navigation::Shutdown();
    GLYNT_Sound_DialogueController::Shutdown();
    GLYNT_SFX_Underwater::DestroyUnderwaterEQ();
}

void GLYNT_Game_Core::Shutdown()
{
    s_bLocalPlayersCreated = false;
    GLYNT_MessageBox_System::Destroy();
    GLYNT_HUDItem_GameDesktop::Destroy();
    SetRulesTimeScale();
    DestroyLocalPlayers();
    s_uNumLocalPlayers = 0;
    GLYNT_NetworkSecurity::Shutdown();
    GLYNT_AI_Navigation::Shutdown();
    GLYNT_AIDebug_Manager::Reset();
    if (GLYNT_AI_SenseLink::IsInitialised())
        GLYNT_AI_SenseLink::Shutdown();
}

bool GLYNT_Game_Core::Update()
{
    RunSteps(s_axUpdate, std::size(s_axUpdate));
    GLYNT_Input::EnableInputMask(GLYNT_Input::ALL_BITS);
    return !s_bLeaveGame;
}

void GLYNT_Game_Core::Render()
{
    // The views drawn this frame mark the regions they need afresh.
    Tevra_Environment_System::ClearFrameWords();
    // A dedicated server has no view to draw.
    if (s_uNumLocalPlayers == 0)
        return;
    TEVRA_ASSERT(s_uNumLocalPlayers == GLYNT_Core_Data::MAX_DRAWN_LOCAL_PLAYERS, "we can only support 1 player!");
    RunSteps(s_axBeforeFrame, std::size(s_axBeforeFrame));
    Tevra_Render::BeginFrame();
    // The developer's wireframe view: the world, the HUD and the menus as edges; the statistics and the console
    // stay solid.
    const bool bWireframe = Tevra_Core::GetDebugSwitch(Tevra_Core::DEBUG_SWITCH_WIREFRAME);
    if (bWireframe)
        Tevra_Platform_Render::SetWireframeFill(true);
    RunSteps(s_axRenderWorld, std::size(s_axRenderWorld));
    if (GLYNT_Multiplayer_SpawnSystem::IsRenderingSpawnPoints())
        GLYNT_Multiplayer_SpawnSystem::RenderSpawnPoints();
    if (bWireframe)
        Tevra_Platform_Render::SetWireframeFill(false);
    GLYNT_StatisticsOverlay::Render();
    // Last, over everything else.
    if (Tevra_CommandConsole::IsInitialised())
        Tevra_CommandConsole::Draw();
    Tevra_Render::EndFrame();
}

u32 GLYNT_Game_Core::GetNumberLocalPlayers()
{
    return s_uNumLocalPlayers;
}

GLYNT_ControllerEntity* GLYNT_Game_Core::GetLocalPlayer(u32 uIndex)
{
    return uIndex < s_uNumLocalPlayers ? s_apxLocalPlayers[uIndex].get() : nullptr;
}

s32 GLYNT_Game_Core::GetLocalPlayerIndex(Tevra_Guid uPlayer)
{
    for (u32 u = 0; u < s_uNumLocalPlayers; ++u)
        if (s_apxLocalPlayers[u] && s_apxLocalPlayers[u]->GetGuid() == uPlayer && uPlayer != TEVRA_GUID_UNREGISTERED)
            return static_cast<s32>(u);
    return -1;
}

GLYNT_ControllerEntity* GLYNT_Game_Core::GetLocalPlayerForEntity(Tevra_Guid uPlayer)
{
    const s32 iIndex = GetLocalPlayerIndex(uPlayer);
    return iIndex >= 0 ? s_apxLocalPlayers[iIndex].get() : nullptr;
}

bool GLYNT_Game_Core::AreLocalPlayersCreated()
{
    return s_bLocalPlayersCreated;
}

void GLYNT_Game_Core::SetLeaveGame(bool bLeave)
{
    s_bLeaveGame = bLeave;
}

bool GLYNT_Game_Core::GetLeaveGame()
{
    return s_bLeaveGame;
}

bool GLYNT_Game_Core::IsScreenEffectActive()
{
    return GLYNT_Pause_States::GetPauseState() != GLYNT_Pause_States::GLYNT_PAUSE_STATE_NO_PAUSE;
}

void GLYNT_Game_Core::SetTraceHook(TraceHook pfnHook)
{
    s_pfnTraceHook = pfnHook;
}
