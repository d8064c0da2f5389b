#include "Game/Independent/Startup/GLYNT_Game_Core.h"

#include "GameCoreTestSupport.h"

#include "Game/Independent/AI/FreeAI/Navigation/GLYNT_FreeAI_Navigation.h"
#include "Game/Independent/Startup/GLYNT_Core.h"
#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/Startup/GLYNT_Core_State.h"
#include "Game/Independent/Startup/GLYNT_Game_State.h"
#include "Game/Independent/Rules/GLYNT_Input.h"
#include "Game/Independent/Camera/GLYNT_Camera_Shake_System.h"
#include "Game/Independent/Damage/GLYNT_ExplosionType.h"
#include "Game/Independent/Player/Control/GLYNT_Explosion_GameWorld.h"
#include "Game/Independent/Damage/GLYNT_Explosion_System.h"
#include "Game/Independent/Player/Control/GLYNT_ControllerEntity.h"
#include "Game/Independent/HUD/GLYNT_HUD.h"
#include "Game/Independent/Player/Server/GLYNT_ServerEntity_Player.h"
#include "Game/Independent/Player/Server/GLYNT_ServerPlayer_Hooks.h"
#include "Independent/Network/Tevra_Network.h"
#include "Game/Independent/Multiplayer/GLYNT_Multiplayer_SpawnSystem.h"
#include "Independent/Console/Tevra_CommandConsole.h"
#include "Independent/Core/Tevra_BoundingBox.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Dynamics/Tevra_Dynamics_System.h"
#include "Independent/World/Tevra_Module_System.h"
#include "Independent/Startup/Tevra_Core.h"
#include "PC/Rendering/Tevra_GL.h"
#include "Support/AssertCapture.h"
#include "Support/RecordingDevice.h"
#include "tools/ContentWriter/Tevra_ContentDescription.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
std::vector<std::string> s_xSteps;

void Record(const char* pcStep)
{
    s_xSteps.emplace_back(pcStep);
}

using GameFrame = GameCoreTest;

bool PlayingJoined()
{
    return GLYNT_Game_State::GetState() == GLYNT_Game_State::GLYNT_GAME_RULE_STATE_PLAYING &&
           GLYNT_Core_State::GetState() == GLYNT_Core_State::GLYNT_GAMECONNECTION_JOINED &&
           GLYNT_Core_State::IsEntryDone();
}
} // namespace

TEST_F(GameFrame, RunsItsStepsInOrderOncePerFrame)
{
    GLYNT_Core::SetEnvironmentPath("Depot");
    ASSERT_TRUE(RunUntil(&PlayingJoined));
    GLYNT_Game_Core::SetTraceHook(&Record);
    Frame();
    GLYNT_Game_Core::SetTraceHook(nullptr);
    const std::vector<std::string> xExpected = {
        "GLYNT_Input::EnableInputMask", "GLYNT_InGame_Saves::Update", "GLYNT_NetworkSecurity::Update",
        "Tevra_CommandConsole::Update", "Tevra_Multiplayer_Comms_System::Update",
        "GLYNT_Pause_States::Update", "GLYNT_AIDebug_Manager::Update", "Tevra_Network::Update",
        "Tevra_Cutscene_System::Update", "Tevra_Entity_System::Update",
        "GLYNT_ServerEntity_MissionVolume::UpdateVolumes", "GLYNT_Score_System::Update",
        "GLYNT_AI_VisionManager::Update", "GLYNT_Sound_DialogueController::Update",
        "GLYNT_FreeAI_LOSManager::FrameStart",
        // the local players: every camera, then every player's controls, then their weapons' muzzles
        "GLYNT_ControllerEntity::UpdateCamera", "GLYNT_ControllerEntity::Update",
        "GLYNT_LocalPlayer_Weapon::UpdateAll",
        "Tevra_Dynamics_System::Update", "Tevra_SpecialFX_System::Update",
        "GLYNT_MessageBox_System::Update", "GLYNT_Firing_Effects::UpdateStoredShots",
        "GLYNT_PFX_SmokeTrail::UpdateTrails", "wireframe off when leaving", "GLYNT_Corpse_Management::Update",
        "Tevra_Network::Flush",
        "GLYNT_Game_Core::Render",
        // the modules the view sees, then the world of the local player's view
        "GLYNT_ControllerEntity::UpdateCameraModule",
        "Tevra_Skybox::Render", "Tevra_SpecialFX_System::Render3DDecals", "Tevra_Module_System::RenderEnvironment",
        "Tevra_Skybox::RenderBehindLevel", "Tevra_SpecialFX_System::RenderDecals", "Tevra_Entity_System::RenderEntities",
        "GLYNT_Platform_SFX_NightVision::CaptureEntities", // again, while goggles are on
        "Tevra_SpecialFX_System::Render3DDecalBlends", "Tevra_Render::RenderShadowsOntoEnvironment",
        "Tevra_Render::RenderDebugDisplay", // what a developer switched on
        "Tevra_SpecialFX_System::RenderPostEffects", "GLYNT_SFX_HeatHaze::Update",
        "Tevra_Direct3D::ClearBuffers", // the player's own passes on a fresh depth buffer
        "GLYNT_ControllerEntity::PreRender", // the first-person weapon
        "Tevra_SpecialFX_System::RenderParticlesLate", "GLYNT_LocalPlayer_Weapon::RenderAll",
        "GLYNT_SFX_Underwater::UpdateUnderwaterEQ", "GLYNT_SFX_Underwater::RenderViewTint",
        "GLYNT_PFX_SmokeTrail::RenderScreenFlash",
        "GLYNT_ControllerEntity::PostRender", // the HUD
        "Tevra_Cutscene_System::RenderFinalPass", // a cutscene's letterbox and subtitles
        "GLYNT_AIDebug_Manager::Render", "Tevra_DebugText_Manager::Update",
        // the in-game menus over the view
        "GLYNT_HUDItem_GameDesktop::Update", "GLYNT_HUDItem_GameDesktop::Draw",
        "GLYNT_HUDItem_GameDesktop::DrawSecondPass",
        // the message boxes over the menus
        "GLYNT_MessageBox_System::Draw",
        // the front end (the pause menu) over everything
        "GLYNT_FE::Draw",
        "Tevra_Sound_System::Update", "Tevra_AI_Navigation_System::EndFrame", "Tevra_Timers::UpdateFrameTime"};
    EXPECT_EQ(s_xSteps, xExpected);
}

TEST_F(GameFrame, ThePlayersViewSeesTheModulesItsCameraStandsIn)
{
    // A walled yard the player's camera stands in, and a block far away that it cannot see; every module sees the
    // others (links=1).
    Tevra_ContentDescription xPlatform;
    ASSERT_TRUE(xPlatform.Build("environment name=\"Depot\" links=1\n    module name=\"Far\" region=0\n"
                                "        box 1000 1001 1000 1001 1000 1001\n    end\n"
                                "    module name=\"Yard\" region=1\n        box -30 30 0 1 -30 30\n"
                                "        box -30 30 -3 0 29 30\n    end\nend\n"
                                "start index=0 at=0,0,0 yaw=0\nstart index=1 at=0,0,10 yaw=180\n"))
        << xPlatform.xError;
    ASSERT_TRUE(xPlatform.xWriter.SaveToFile(m_xData / "Environments/Depot.pc"));
    GLYNT_Core::SetEnvironmentPath("Depot");
    ASSERT_TRUE(RunUntil(&PlayingJoined));
    Frame();
    // Every frame the view finds its modules before it is drawn: the renderers draw what the camera's bit marks.
    Tevra_Camera::SetCurrentCamera(0);
    ASSERT_EQ(Tevra_Module_System::IsPointInModule(Tevra_Camera::GetCurrent().m_xPosition, -1), 1);
    EXPECT_TRUE(Tevra_Module_System::IsCameraInModule(1));
    EXPECT_TRUE(Tevra_Module_System::IsModuleVisible(1));
    // The far block is linked to the yard, as every module of such a level is, but lies outside the view.
    EXPECT_TRUE(Tevra_Module_System::IsCameraInModule(0));
    EXPECT_FALSE(Tevra_Module_System::IsModuleVisible(0));
}

TEST_F(GameFrame, TheBodiesMoveByTheFramesGameTime)
{
    GLYNT_Core::SetEnvironmentPath("Depot");
    ASSERT_TRUE(RunUntil(&PlayingJoined));
    Tevra_Dynamic_Object* pxBody = nullptr;
    Tevra_Dynamics_System::AllocateBlock(pxBody, TEVRA_DYNAMIC_BLOCK_DYNAMIC);
    ASSERT_TRUE(pxBody);
    // Far from the joined player, who stands at the level's start.
    pxBody->SetPosition(Tevra_Vector_3(1000.0f, 0.0f, 1000.0f));
    // At half the game speed a frame moves the world by half its time: a falling body gains half as much speed.
    GLYNT_Core_Data_GameRules& rxRules = GLYNT_Core::GetCoreData().GetCurrentGameRules();
    const s32 iSpeed = rxRules.m_iGameSpeed;
    rxRules.m_iGameSpeed = 50;
    Tevra_Timers::SetGameTimeScale(0.5f);
    Frame(100);
    const f32 fGameTime = Tevra_Timers::GetGameFrameTime();
    EXPECT_FLOAT_EQ(fGameTime, Tevra_Timers::GetFrameTime() * 0.5f);
    const f32 fBefore = pxBody->GetVelocity().y;
    Frame(100);
    EXPECT_NEAR(pxBody->GetVelocity().y - fBefore, Tevra_Dynamics_System::GRAVITY * fGameTime, 1e-4f);
    Tevra_Dynamics_System::FreeBlock(pxBody);
    rxRules.m_iGameSpeed = iSpeed;
    Tevra_Timers::SetGameTimeScale(1.0f);
}

TEST_F(GameFrame, TheSpawnSystemAsksTheLevelWhetherAPlayerFits)
{
    // Depot's collision: a floor whose top is at y = 0 and a crate on it, with room above for the camera.
    Tevra_ContentDescription xPlatform;
    ASSERT_TRUE(xPlatform.Build("environment name=\"Depot\"\n    module name=\"Yard\" region=0\n"
                                "        box -20 20 0 1 -20 20\n        box -12 -10 -1 0 8 10\n"
                                "        box -20 -19 -10 -9 -20 -19\n    end\nend\n"))
        << xPlatform.xError;
    ASSERT_TRUE(xPlatform.xWriter.SaveToFile(m_xData / "Environments/Depot.pc"));
    GLYNT_Core::SetEnvironmentPath("Depot");
    ASSERT_TRUE(RunUntil(&PlayingJoined));
    const GLYNT_Multiplayer_SpawnSystem::Hooks& rxHooks = GLYNT_Multiplayer_SpawnSystem::GetHooks();
    ASSERT_TRUE(rxHooks.pfnCanStandAt && rxHooks.pfnGetStandingBox);
    // Just above the floor a player fits; inside the crate it does not.
    EXPECT_TRUE(rxHooks.pfnCanStandAt(Tevra_Vector_3(0.0f, -0.05f, 0.0f)));
    EXPECT_FALSE(rxHooks.pfnCanStandAt(Tevra_Vector_3(-11.0f, -0.05f, 9.0f)));
    Tevra_BoundingBox xBox;
    ASSERT_TRUE(rxHooks.pfnGetStandingBox(xBox));
    EXPECT_EQ(xBox.MinY, -2.0f);
}

TEST_F(GameFrame, TheLocalPlayersComeFromTheCoreDataAndOnlyOneIsDrawn)
{
    struct Case
    {
        u32 uConfigured;
        u32 uPlayers;
        bool bReported; // rendering more than one player is reported
    };
    const Case axCases[] = {{6, 4, true}, {4, 4, true}, {2, 2, true}, {1, 1, false}, {0, 0, false}};
    for (const Case& rxCase : axCases)
    {
        GLYNT_Core::GetCoreData().SetNumLocalPlayers(rxCase.uConfigured);
        GLYNT_Game_Core::Init();
        EXPECT_TRUE(GLYNT_Game_Core::AreLocalPlayersCreated());
        EXPECT_EQ(GLYNT_Game_Core::GetNumberLocalPlayers(), rxCase.uPlayers) << rxCase.uConfigured;
        AssertCapture xCapture;
        // With no local player (a dedicated server) there is no view: nothing is drawn and nothing reported.
        GLYNT_Game_Core::Render();
        EXPECT_EQ(xCapture.HasMessage("we can only support 1 player!"), rxCase.bReported) << rxCase.uConfigured;
        GLYNT_Game_Core::Shutdown();
        EXPECT_FALSE(GLYNT_Game_Core::AreLocalPlayersCreated());
        EXPECT_EQ(GLYNT_Game_Core::GetNumberLocalPlayers(), 0u);
    }
    GLYNT_Core::GetCoreData().SetNumLocalPlayers(1);
}

TEST_F(GameFrame, ThePlayersViewIsOnePictureAFrameAndADedicatedServerDrawsNone)
{
    RecordingDevice xDevice;
    ASSERT_TRUE(Tevra_Direct3D::CreateDeviceOn(&xDevice));
    for (const u32 uPlayers : {1u, 0u})
    {
        GLYNT_Core::GetCoreData().SetNumLocalPlayers(uPlayers);
        GLYNT_Game_Core::Init();
        xDevice.Clear();
        GLYNT_Game_Core::Render();
        EXPECT_EQ(xDevice.Count("BeginScene"), uPlayers) << uPlayers;
        EXPECT_EQ(xDevice.Count("Present"), uPlayers) << uPlayers;
        GLYNT_Game_Core::Shutdown();
    }
    Tevra_Direct3D::ReleaseDevice();
    GLYNT_Core::GetCoreData().SetNumLocalPlayers(1);
}

TEST_F(GameFrame, LeavingTheGameEndsTheFrameWithTheWireframeOffAndTheNextGameClearsIt)
{
    GLYNT_Core::SetEnvironmentPath("Depot");
    ASSERT_TRUE(RunUntil(&PlayingJoined));
    Tevra_Core::SetDebugSwitch(Tevra_Core::DEBUG_SWITCH_WIREFRAME, true);
    GLYNT_Input::DisableInputMask(GLYNT_Input::ALL_BITS);
    EXPECT_TRUE(GLYNT_Game_Core::Update());
    EXPECT_EQ(GLYNT_Input::GetInputMask(), GLYNT_Input::ALL_BITS); // the frame ends with every input permitted
    EXPECT_TRUE(Tevra_Core::GetDebugSwitch(Tevra_Core::DEBUG_SWITCH_WIREFRAME));

    GLYNT_Game_Core::SetLeaveGame(true);
    EXPECT_FALSE(GLYNT_Game_Core::Update());
    EXPECT_FALSE(Tevra_Core::GetDebugSwitch(Tevra_Core::DEBUG_SWITCH_WIREFRAME));
    ASSERT_TRUE(GLYNT_Multiplayer_SpawnSystem::IsActive());
    GLYNT_Game_Core::StartGame(false);
    EXPECT_FALSE(GLYNT_Game_Core::GetLeaveGame());
    EXPECT_EQ(GLYNT_Game_State::GetState(), GLYNT_Game_State::GLYNT_GAME_RULE_STATE_LIMBO);
    // The last level's spawn positions went with its game.
    EXPECT_FALSE(GLYNT_Multiplayer_SpawnSystem::IsActive());
    EXPECT_EQ(GLYNT_Multiplayer_SpawnSystem::GetNumberOfPositions(), 0u);
}

namespace
{
std::vector<u32> s_xMasks; // the game-input mask as each step after the console's begins
void RecordMask(const char* pcStep)
{
    const std::string xStep(pcStep);
    if (xStep != "GLYNT_Input::EnableInputMask" && xStep != "GLYNT_InGame_Saves::Update" &&
        xStep != "GLYNT_NetworkSecurity::Update" &&
        xStep != "Tevra_CommandConsole::Update")
        s_xMasks.push_back(GLYNT_Input::GetInputMask());
}
} // namespace

TEST_F(GameFrame, TheOpenConsoleTakesTheGameInputForTheRestOfTheFrame)
{
    GLYNT_Core::SetEnvironmentPath("Depot");
    ASSERT_TRUE(RunUntil(&PlayingJoined));
    Tevra_CommandConsole::BringDown();
    GLYNT_Game_Core::SetTraceHook(&RecordMask);
    Frame();
    GLYNT_Game_Core::SetTraceHook(nullptr);
    ASSERT_FALSE(s_xMasks.empty());
    for (u32 uMask : s_xMasks)
        EXPECT_EQ(uMask, 0u);
    EXPECT_EQ(GLYNT_Input::GetInputMask(), GLYNT_Input::ALL_BITS);

    Tevra_CommandConsole::ForceUp(true, true);
    s_xMasks.clear();
    GLYNT_Game_Core::SetTraceHook(&RecordMask);
    Frame();
    GLYNT_Game_Core::SetTraceHook(nullptr);
    for (u32 uMask : s_xMasks)
        EXPECT_EQ(uMask, GLYNT_Input::ALL_BITS);
}

// The machine's player is a controller made with the connection under the machine's first player GUID; each level
// gives it a HUD, which the level's end takes away, and the connection's end frees the controller.
TEST_F(GameFrame, TheLocalPlayerHasAControllerWithAHUDForEachLevel)
{
    GLYNT_Core::SetEnvironmentPath("Depot");
    ASSERT_TRUE(RunUntil(&PlayingJoined));
    GLYNT_ControllerEntity* pxPlayer = GLYNT_Game_Core::GetLocalPlayer(0);
    ASSERT_NE(pxPlayer, nullptr);
    EXPECT_EQ(GLYNT_Game_Core::GetLocalPlayer(1), nullptr);
    EXPECT_EQ(pxPlayer->GetGuid(), Tevra_Network::GetClientID());
    EXPECT_EQ(GLYNT_Game_Core::GetLocalPlayerForEntity(pxPlayer->GetGuid()), pxPlayer);
    ASSERT_NE(pxPlayer->GetHUD(), nullptr);
    Frame(10);
    GLYNT_Game_Core::EndGame();
    EXPECT_EQ(pxPlayer->GetHUD(), nullptr);
    GLYNT_Game_Core::StartGame(false);
    EXPECT_NE(pxPlayer->GetHUD(), nullptr);
    GLYNT_Game_Core::EndGame();
    GLYNT_Game_Core::Shutdown();
    EXPECT_EQ(GLYNT_Game_Core::GetLocalPlayer(0), nullptr);
}

// On the host the HUD reads from the player's server half how visible the player is and its timed work.
TEST_F(GameFrame, TheHUDReadsVisibilityAndTimedWorkFromThePlayersServerHalf)
{
    GLYNT_Core::SetEnvironmentPath("Depot");
    ASSERT_TRUE(RunUntil(&PlayingJoined));
    Frame(5);
    GLYNT_ControllerEntity* pxController = GLYNT_Game_Core::GetLocalPlayer(0);
    ASSERT_NE(pxController, nullptr);
    GLYNT_ServerEntity_Player* pxServer = GLYNT_ServerEntity_Player::FindPlayer(pxController->GetGuid());
    ASSERT_NE(pxServer, nullptr);
    GLYNT_ServerPlayerHooks xHooks;
    xHooks.pfnGetTasks = [](Tevra_Guid, GLYNT_PlayerTasks& rxTasks) {
        rxTasks.m_uIntelPoints = 130;
        rxTasks.m_bScanning = true;
        rxTasks.m_fIntelProgress = 0.25f;
        rxTasks.m_bDisarming = true;
        rxTasks.m_fDisarmProgress = 0.5f;
    };
    GLYNT_ServerPlayer_Hooks::SetHooks(xHooks);
    Frame(1);
    GLYNT_ServerPlayer_Hooks::SetHooks({});
    ASSERT_NE(pxController->GetHUD(), nullptr);
    const GLYNT_HUD_Player xPlayer = pxController->GetHUD()->Player();
    EXPECT_TRUE(xPlayer.bServerFound);
    EXPECT_GT(xPlayer.fDetectability, 0.0f) << "a standing player is half seen";
    EXPECT_EQ(xPlayer.fDetectability, pxServer->GetVisibility().GetDetectability());
    EXPECT_EQ(xPlayer.uIntel, 130u);
    EXPECT_FALSE(xPlayer.bLeaching);
    EXPECT_TRUE(xPlayer.bUpdating) << "a body being scanned";
    EXPECT_EQ(xPlayer.fUpdateProgress, 0.25f);
    EXPECT_TRUE(xPlayer.bDisarming);
    EXPECT_EQ(xPlayer.fDisarmProgress, 0.5f);
    GLYNT_Game_Core::EndGame();
    GLYNT_Game_Core::Shutdown();
}

// An explosion in front of the local player shakes his camera and, a flash grenade, whites out his view.
TEST_F(GameFrame, ExplosionsShakeAndFlashTheLocalPlayer)
{
    GLYNT_Core::SetEnvironmentPath("Depot");
    ASSERT_TRUE(RunUntil(&PlayingJoined));
    GLYNT_ControllerEntity* pxPlayer = GLYNT_Game_Core::GetLocalPlayer(0);
    ASSERT_NE(pxPlayer, nullptr);
    GLYNT_Explosion_GameWorld& rxWorld = GLYNT_Explosion_GameWorld::GetInstance();
    ASSERT_EQ(rxWorld.GetNumLocalPlayers(), 1u);
    GLYNT_Explosion_World::LocalPlayerView xView;
    ASSERT_TRUE(rxWorld.GetLocalPlayerView(0, xView));
    ASSERT_NE(xView.m_pxShakes, nullptr);
    EXPECT_EQ(xView.m_pxShakes, pxPlayer->GetCameraShakeSystem());
    EXPECT_EQ(xView.m_uBody, pxPlayer->GetGuid());
    EXPECT_TRUE(xView.m_bMayBeFlashed);

    GLYNT_Explosion_World::Install(&rxWorld);
    const u32 uShakes = xView.m_pxShakes->GetNumShakes();
    // 3 ahead of the eyes, and 1 below them: the flash is measured from 1 above the blast.
    Tevra_Vector_3 xBlast = xView.m_xCameraPosition + xView.m_xViewAxis * 3.0f;
    xBlast.y += 1.0f;
    pxPlayer->SetFlash(0.0f);
    GLYNT_Explosion_System::PlayExplosionEffects(xBlast, Tevra_Vector_3(0.0f, -1.0f, 0.0f),
                                                 GLYNT_EXPLOSION_FLASH_GRENADE);
    EXPECT_FLOAT_EQ(pxPlayer->GetFlash(), 1.0f);
    EXPECT_EQ(xView.m_pxShakes->GetNumShakes(), uShakes + 3u); // a rumble, a shudder and a kick
    GLYNT_Explosion_World::Install(nullptr);
}

// Depot with a waypoint graph: three waypoints on the floor, two coverpoints with their indirect cover.
class GameFrameNavigation : public GameCoreTest
{
protected:
    void SetUp() override
    {
        m_xDepotPlatformExtra = "navigation\n"
                                "    waypoint at=0,0,0 radius=2\n"
                                "    waypoint at=0,0,4 radius=2\n"
                                "    waypoint at=0,0,8 radius=2\n"
                                "    link from=0 to=1\n"
                                "    link from=1 to=2\n"
                                "    cover waypoint=0 at=1,0,0 indirect=2\n"
                                "    cover waypoint=1 at=1,0,4 indirect=0,2\n"
                                "end\n";
        GameCoreTest::SetUp();
    }
};

// Each game on a level has the free AI's navigation layer, sized for the level's waypoint graph and holding the
// indirect cover of the level's navigation data; the game's end frees it, and a game started again on the same
// level reads the level's block again.
TEST_F(GameFrameNavigation, EachGameHasANavigationLayerWithTheLevelsIndirectCover)
{
    GLYNT_Core::SetEnvironmentPath("Depot");
    ASSERT_TRUE(RunUntil(&PlayingJoined));
    for (s32 iGame = 0; iGame < 2; ++iGame)
    {
        const GLYNT_AI_Navigation* pxLayer = GLYNT_AI_Navigation::FindInstance();
        ASSERT_NE(pxLayer, nullptr);
        EXPECT_TRUE(pxLayer->IsValid());
        EXPECT_EQ(pxLayer->GetNumWaypoints(), 3);
        ASSERT_EQ(pxLayer->GetNumCoverpoints(), 2);
        EXPECT_EQ(pxLayer->GetIndirectCover(0)->m_usNumWaypoints, 1u);
        EXPECT_EQ(pxLayer->GetIndirectCover(0)->m_ausWaypoints[0], 2u);
        EXPECT_EQ(pxLayer->GetIndirectCover(1)->m_usNumWaypoints, 2u);
        EXPECT_TRUE(pxLayer->IsIndirectCoverFor(2, 1));
        GLYNT_Game_Core::EndGame();
        EXPECT_EQ(GLYNT_AI_Navigation::FindInstance(), nullptr);
        GLYNT_Game_Core::StartGame(false);
    }
    GLYNT_Game_Core::EndGame();
}
