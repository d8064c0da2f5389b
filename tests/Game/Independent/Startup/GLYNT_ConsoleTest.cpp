// The game's console commands: where each may run, and a few of their changes with their limits.

#include "Game/Independent/Startup/GLYNT_Console.h"

#include "Game/Independent/Camera/GLYNT_GameCamera.h"
#include "Game/Independent/Entity/Objective/GLYNT_Objective_System.h"
#include "Game/Independent/Player/Control/GLYNT_ControllerEntity.h"
#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/Rules/GLYNT_GameType.h"
#include "Game/Independent/Startup/GLYNT_GameHooks_Scoring.h"
#include "Independent/Console/Tevra_CommandConsole.h"
#include "Independent/Entity/Tevra_NetMsg_System.h"
#include "Independent/SpecialFX/Tevra_DepthOfField_System.h"
#include "Support/GameConsoleTest.h"

#include <gtest/gtest.h>
#include <string>

namespace
{
// Runs whole command lines as if typed. The result flag is dropped, so the tests judge a command
// by the state it changes and the last line it prints.
class GameConsoleTest : public GameConsoleTestBase
{
protected:
    static void Run(const char16_t* pwcLine)
    {
        bool bResult = false;
        Tevra_CommandConsole::ExecuteLine(pwcLine, bResult, nullptr);
    }
};
} // namespace

TEST_F(GameConsoleTest, EachCommandRunsOnlyWhereItIsMeantFor)
{
    // The contexts combine bits: HOST is a server with a client of its own, CLIENT has no server
    // bit and DEDICATED has no client bit.
    constexpr u32 FE = GLYNT_Console::CONTEXT_FRONTEND;
    constexpr u32 HOST = GLYNT_Console::CONTEXT_INGAME | GLYNT_Console::CONTEXT_SERVER | GLYNT_Console::CONTEXT_CLIENT;
    constexpr u32 CLIENT = GLYNT_Console::CONTEXT_INGAME | GLYNT_Console::CONTEXT_CLIENT;
    constexpr u32 DEDICATED = GLYNT_Console::CONTEXT_INGAME | GLYNT_Console::CONTEXT_SERVER;
    const struct
    {
        // A mask of places, any of which will do. 18 is 16 + 2: it passes in the front end and on
        // a server but is refused on a pure client. 20 is 16 + 4 and passes in the front end and
        // on a client.
        u32 uAllowed;
        u32 uContext;
        // In the front end, masks 4 and 2 are refused for not being in game, before client or
        // server is considered. For 18 on a client the reply names just the server, though the
        // front end would do as well.
        const char* pcRefusal; // empty: allowed
    } axCases[] = {
        {1, FE, ""},
        {4, FE, "This command can only be executed when In game."},
        {2, FE, "This command can only be executed when In game."},
        {18, FE, ""},
        {20, FE, ""},
        {4, HOST, ""},
        {4, DEDICATED, "This command can only be executed when is a client."},
        {20, CLIENT, ""},
        {2, CLIENT, "This command can only be executed when is the server."},
        {18, CLIENT, "This command can only be executed when is the server."},
        {18, DEDICATED, ""},
        {16, HOST, "This command can only be executed when in front end."},
    };
    for (const auto& rxCase : axCases)
    {
        SCOPED_TRACE(testing::Message() << rxCase.uAllowed << " in " << rxCase.uContext);
        // An allowed check prints nothing and expects an empty last line, so the refusal of the
        // case before has to be cleared first.
        Tevra_CommandConsole::ClearOutput();
        const bool bAllowed = GLYNT_Console::CheckContext(rxCase.uAllowed, true, rxCase.uContext);
        EXPECT_EQ(bAllowed, *rxCase.pcRefusal == 0);
        EXPECT_EQ(ConsoleLastLine(), rxCase.pcRefusal);
    }
    Tevra_CommandConsole::ClearOutput();
    // The second argument picks the wording: true speaks of a command being executed, false of a
    // variable being set.
    EXPECT_FALSE(GLYNT_Console::CheckContext(2, false, CLIENT));
    EXPECT_EQ(ConsoleLastLine(), "This variable can only be set when is the server.");
}

TEST_F(GameConsoleTest, SettingsAreClampedAndShowTheirState)
{
    GLYNT_Core_Data_GameRules& rxRules = GLYNT_Core_Data::Get().GetCurrentGameRules();
    // On a client the server's settings stay as they are.
    GLYNT_Console::PinContext(GLYNT_Console::CONTEXT_INGAME | GLYNT_Console::CONTEXT_CLIENT);
    // Kept from before the command, since the test does not know the starting limit; a refused
    // command must leave exactly this value.
    const s32 iLimit = rxRules.m_iFlagLimit;
    Run(u"SetFlagLimit 15");
    EXPECT_EQ(rxRules.m_iFlagLimit, iLimit);
    EXPECT_EQ(ConsoleLastLine(), "This command can only be executed when is the server.");
    GLYNT_Console::PinContext(GLYNT_Console::CONTEXT_INGAME | GLYNT_Console::CONTEXT_SERVER);
    // The same line as on the client, now accepted: 15 is cut to the upper limit of 10, and the
    // reply shows the stored value and not the typed one.
    Run(u"SetFlagLimit 15");
    EXPECT_EQ(rxRules.m_iFlagLimit, 10);
    EXPECT_EQ(ConsoleLastLine(), "Flag Limit : 10.");
    // Zero is raised to the lower limit of 1 here, whereas BulletShovePower below accepts 0 as it
    // is.
    Run(u"CamperRadius 0");
    EXPECT_FLOAT_EQ(rxRules.m_fCamperRadius, 1.0f);
    Run(u"BulletShovePower 2000");
    EXPECT_FLOAT_EQ(GLYNT_Core_Data::Get().GetBulletShovePower(), 10.0f);
    Run(u"BulletShovePower 0");
    EXPECT_FLOAT_EQ(GLYNT_Core_Data::Get().GetBulletShovePower(), 0.0f);
    Run(u"FriendlyFire 1");
    EXPECT_EQ(rxRules.m_bFriendlyFire, 1);
    EXPECT_EQ(ConsoleLastLine(), "Friendly Fire : on");
}

// Ranks are typed and printed from 1 to 20 but stored from 0, so MaxRank 3 is stored as 2.
TEST_F(GameConsoleTest, RanksStayWithinOneToTwentyAndInOrder)
{
    GLYNT_Console::PinContext(GLYNT_Console::CONTEXT_INGAME | GLYNT_Console::CONTEXT_SERVER);
    GLYNT_Core_Data& rxData = GLYNT_Core_Data::Get();
    Run(u"MaxRank 3");
    // Asserted because the cases below build on it: the refusals, the stored values and the
    // printed MaxRank = 3 all assume this maximum.
    ASSERT_EQ(rxData.GetMaxRank(), 2);
    Run(u"MinRank 1");
    const struct
    {
        const char16_t* pwcLine;
        const char* pcLast;
    } axCases[] = {
        {u"MinRank 21", "invalid min rank, must be from 1 to 20."},
        {u"MinRank 5", "invalid min rank, must <= MaxRank. MaxRank = 3"},
        {u"MaxRank 0", "invalid max rank, must be from 1 to 20."},
    };
    for (const auto& rxCase : axCases)
    {
        Run(rxCase.pwcLine);
        EXPECT_EQ(ConsoleLastLine(), rxCase.pcLast);
        // A refused command changes neither end: the minimum stays at 0 (rank 1) and the maximum
        // at 2 (rank 3).
        EXPECT_EQ(rxData.GetMinRank(), 0);
        EXPECT_EQ(rxData.GetMaxRank(), 2);
    }
    // Equal ranks are allowed, so the minimum may rise to the maximum. After that MaxRank 2 would
    // be stored as 1, below the minimum's 2, and is refused.
    Run(u"MinRank 3");
    EXPECT_EQ(rxData.GetMinRank(), 2);
    EXPECT_EQ(ConsoleLastLine(), "Set MinRank to 3.");
    Run(u"MaxRank 2");
    EXPECT_EQ(ConsoleLastLine(), "invalid max rank, must >= MinRank. MinRank = 3");

    // Values above the last mode are cut to it, so 7 becomes 2, and the reply describes the mode
    // that was stored.
    Run(u"SetAutoAim 7");
    EXPECT_EQ(rxData.GetCurrentGameRules().m_iAutoAim, 2);
    EXPECT_EQ(ConsoleLastLine(), "Autoaim : targetting easy");
}

// Each refusal lacks a single condition: first a server outside a campaign, then a campaign on a
// client. The last run meets both, so either check going missing would show.
TEST_F(GameConsoleTest, TheMissionsOutcomeIsSetOnlyInACampaignsServer)
{
    // The mission's result is shared state that outlives a test, so it is reset both here and at
    // the end. Otherwise an earlier result would fail the first check, and this failure would
    // reach later tests.
    GLYNT_Objective_System::Reset();
    GLYNT_Core_Data::Get().SetGameType(GLYNT_GAME_TYPE_DM);
    GLYNT_Console::PinContext(GLYNT_Console::CONTEXT_INGAME | GLYNT_Console::CONTEXT_SERVER);
    Run(u"MissionSuccess");
    EXPECT_FALSE(GLYNT_Objective_System::IsMissionOver());
    GLYNT_Core_Data::Get().SetGameType(GLYNT_GAME_TYPE_SINGLEPLAYER);
    GLYNT_Console::PinContext(GLYNT_Console::CONTEXT_INGAME | GLYNT_Console::CONTEXT_CLIENT);
    Run(u"MissionFailure");
    EXPECT_FALSE(GLYNT_Objective_System::IsMissionOver());
    GLYNT_Console::PinContext(GLYNT_Console::CONTEXT_INGAME | GLYNT_Console::CONTEXT_SERVER);
    Run(u"MissionFailure");
    EXPECT_TRUE(GLYNT_Objective_System::IsMissionFailed());
    GLYNT_Objective_System::Reset();
}

TEST_F(GameConsoleTest, HideHUDHidesTheMenusOnAClientWithLocalPlayers)
{
    // In game but without the client bit, so the command must leave the HUD as it is.
    GLYNT_Console::PinContext(GLYNT_Console::CONTEXT_INGAME | GLYNT_Console::CONTEXT_SERVER);
    Run(u"HideHUD 1");
    EXPECT_FALSE(GLYNT_GameCamera::IsHUDHideSet());
    GLYNT_Console::PinContext(GLYNT_Console::CONTEXT_INGAME | GLYNT_Console::CONTEXT_CLIENT);
    Run(u"HideHUD 1");
    EXPECT_TRUE(GLYNT_GameCamera::IsHUDHideSet());
    EXPECT_EQ(ConsoleLastLine(), "Hide HUD : 'on'");
    // Checks the way back and also leaves the shared camera switch off for later tests.
    Run(u"HideHUD 0");
    EXPECT_FALSE(GLYNT_GameCamera::IsHUDHideSet());
}

// The developer's switches of the bots, the cameras and the entity updates reach their systems where they may run.
TEST_F(GameConsoleTest, BotCameraAndUpdateSwitchesReachTheirSystems)
{
    constexpr u32 SERVER = GLYNT_Console::CONTEXT_INGAME | GLYNT_Console::CONTEXT_SERVER;
    constexpr u32 CLIENT = GLYNT_Console::CONTEXT_INGAME | GLYNT_Console::CONTEXT_CLIENT;
    // Allowed for the SetNetMsgUseLOD cases at the end of the table and withdrawn again at the end
    // of the test.
    Tevra_NetMsg_System::SetLODUpdatesAllowed(true);
    const struct
    {
        const char16_t* pwcLine;
        u32 uContext;
        // Reads the switch from the system that owns it, so a case proves that the command arrived
        // and not just that it replied. The lambdas adapt the getter that returns a pointer to its
        // variable.
        bool (*pfnIsOn)();
        bool bOn;
        const char* pcLine;
    } axCases[] = {
        {u"UseBotControls 1", SERVER, [] { return *GLYNT_ControllerEntity::GetUseBotControlsVariable(); }, false,
         "This command can only be executed when is a client."},
        {u"UseBotControls 1", CLIENT, [] { return *GLYNT_ControllerEntity::GetUseBotControlsVariable(); }, true,
         "Bot input override : 'on'"},
        {u"UseBotControls 0", CLIENT, [] { return *GLYNT_ControllerEntity::GetUseBotControlsVariable(); }, false,
         "Bot input override : 'off'"},
        {u"BotHuntPlayers 1", SERVER, &GLYNT_ControllerEntity::GetBotHuntPlayers, true, "Bot Hunts Players : 'on'"},
        {u"BotHuntPlayers 0", SERVER, &GLYNT_ControllerEntity::GetBotHuntPlayers, false, "Bot Hunts Players : 'off'"},
        {u"BotTeleport 1", SERVER, &GLYNT_ControllerEntity::GetBotTeleport, true, "Bot Teleports : 'on'"},
        {u"BotTeleport 0", SERVER, &GLYNT_ControllerEntity::GetBotTeleport, false, "Bot Teleports : 'off'"},
        {u"FlyCam 1", SERVER, &GLYNT_GameCamera::IsFlyCamOn, false, "This command can only be executed when is a client."},
        {u"FlyCam 1", CLIENT, &GLYNT_GameCamera::IsFlyCamOn, true, "Flycam : 'on'"},
        {u"FlyCam 0", CLIENT, &GLYNT_GameCamera::IsFlyCamOn, false, "Flycam : 'off'"},
        {u"MarketingCam 1", CLIENT, &GLYNT_GameCamera::IsMarketingCamOn, true, "Marketing Cam : 'on'"},
        {u"MarketingCam 0", CLIENT, &GLYNT_GameCamera::IsMarketingCamOn, false, "Marketing Cam : 'off'"},
        {u"SetNetMsgUseLOD 1", SERVER, &Tevra_NetMsg_System::GetUseLOD, true, "NetMsgUseLOD is on"},
        {u"SetNetMsgUseLOD 0", SERVER, &Tevra_NetMsg_System::GetUseLOD, false, "NetMsgUseLOD is off"},
    };
    // The cases share state and run in order. The refused UseBotControls relies on the switch
    // still being off, and each accepted 1 is followed by a 0, so the table leaves its switches
    // off.
    for (const auto& rxCase : axCases)
    {
        SCOPED_TRACE(ConsoleText(rxCase.pwcLine));
        GLYNT_Console::PinContext(rxCase.uContext);
        Run(rxCase.pwcLine);
        EXPECT_EQ(rxCase.pfnIsOn(), rxCase.bOn);
        EXPECT_EQ(ConsoleLastLine(), rxCase.pcLine);
    }
    // The skill stops at 10; the cameras' followed entity must exist (none here), and 0 lets go.
    GLYNT_Console::PinContext(SERVER);
    // Sent on the server, as the other bot commands here except UseBotControls; the reply shows
    // the limited 10 and not the typed 25.
    Run(u"BotSkill 25");
    EXPECT_EQ(*GLYNT_ControllerEntity::GetBotSkillVariable(), 10);
    EXPECT_EQ(ConsoleLastLine(), "Bot Skill : '10'");
    GLYNT_Console::PinContext(CLIENT);
    // Entity 1234 does not exist, so nothing is followed and the reply shows 0 with an empty name
    // in place of the number typed.
    Run(u"FollowCam 1234");
    EXPECT_EQ(GLYNT_GameCamera::GetDebugFollowGuid(), TEVRA_GUID_UNREGISTERED);
    EXPECT_EQ(ConsoleLastLine(), "FollowCam : [0 - ]");
    Run(u"3rdPersonCam 1");
    EXPECT_TRUE(*GLYNT_GameCamera::GetThirdPersonCameraVariable());
    Run(u"3rdPersonCam 0");
    EXPECT_FALSE(*GLYNT_GameCamera::GetThirdPersonCameraVariable());
    // The skill is shared state and would otherwise stay at 10 for the tests that follow.
    GLYNT_ControllerEntity::SetBotSkill(0);
    Tevra_NetMsg_System::SetLODUpdatesAllowed(false);
}

TEST_F(GameConsoleTest, LimitsGoThroughTheGameCoreOnTheServerOnly)
{
    // A campaign has no time or score limit to set.
    GLYNT_Console::PinContext(GLYNT_Console::CONTEXT_INGAME | GLYNT_Console::CONTEXT_SERVER);
    // The command itself is allowed on the server, but the reply reports the limit that resulted,
    // 0 in a campaign, and not the 30 asked for.
    Run(u"TimeLimit 30");
    EXPECT_EQ(ConsoleLastLine(), "Time limit set to 0 minutes");
    // ScoreLimit belongs to the scoring hooks, so their commands are registered here before it is
    // run.
    GLYNT_GameHooks_Scoring::RegisterCommands();
    Run(u"ScoreLimit 5");
    EXPECT_EQ(ConsoleLastLine(), "Can't set a score limit for the current game type.");
    GLYNT_Core_Data::Get().SetGameType(GLYNT_GAME_TYPE_DM);
    // Taken after the game type is set, so the checks below read the rules that are current for
    // that type.
    GLYNT_Core_Data_GameRules& rxRules = GLYNT_Core_Data::Get().GetCurrentGameRules();
    // A known start that differs from 30: still reading 10 proves the client's command was
    // refused, and 30 afterwards that the server's was carried out.
    rxRules.m_iTimeLimit = 10;
    GLYNT_Console::PinContext(GLYNT_Console::CONTEXT_INGAME | GLYNT_Console::CONTEXT_CLIENT);
    Run(u"TimeLimit 30");
    EXPECT_EQ(rxRules.m_iTimeLimit, 10);
    GLYNT_Console::PinContext(GLYNT_Console::CONTEXT_INGAME | GLYNT_Console::CONTEXT_SERVER);
    Run(u"TimeLimit 30");
    EXPECT_EQ(rxRules.m_iTimeLimit, 30);
    EXPECT_EQ(ConsoleLastLine(), "Time limit set to 30 minutes");
    Run(u"RespawnDelay 15");
    EXPECT_EQ(rxRules.m_iRespawnWave, 15);
    EXPECT_EQ(ConsoleLastLine(), "Spawn player in waves every 15 seconds");
    // The command is known to the console but answers just with this line; the test fixes the
    // reply.
    Run(u"RemoveMap 2");
    EXPECT_EQ(ConsoleLastLine(), "RemoveMap is not implemented.");
}

// Depth of field: the distances are planes from the camera until an entity is followed (which needs both above 0),
// then distances in front of and behind it; 999 lets the entity go.
TEST_F(GameConsoleTest, DepthOfFieldSetsPlanesFromTheCameraOrFollowsAnEntity)
{
    // The settings are shared state. Starting from cleared distances is what makes the first
    // DoFEntity fail.
    Tevra_DepthOfField_System::Reset();
    GLYNT_Console::PinContext(GLYNT_Console::CONTEXT_INGAME | GLYNT_Console::CONTEXT_SERVER);
    Run(u"DoFEntity 100005");
    EXPECT_EQ(Tevra_DepthOfField_System::GetSettings().uFocus, Tevra_DepthOfField_System::NO_FOCUS)
        << "no distances to follow it with";
    EXPECT_EQ(ConsoleLastLine(), "Depth Of Field follow entity: none");
    Run(u"DoFNearZ 2");
    EXPECT_EQ(ConsoleLastLine(), "DoF - near plane = 2.00");
    // Without a followed entity a negative distance is raised to 0, unlike the zero further down,
    // which is refused while an entity is followed.
    Run(u"DoFFarZ -1");
    EXPECT_EQ(Tevra_DepthOfField_System::GetFarPlane(), 0.0f);
    Run(u"DoFFarZ 9");
    EXPECT_EQ(Tevra_DepthOfField_System::GetNearPlane(), 2.0f);
    EXPECT_EQ(Tevra_DepthOfField_System::GetFarPlane(), 9.0f);

    // The same command now succeeds because both distances are above 0. The planes at 2 and 9 turn
    // into 2 in front of the entity and 9 behind it.
    Run(u"DoFEntity 100005");
    // A copy, so it does not show later commands; the checks after the next ones fetch the
    // settings again.
    Tevra_DepthOfField_System::Settings xSettings = Tevra_DepthOfField_System::GetSettings();
    EXPECT_EQ(xSettings.uFocus, 100005u);
    EXPECT_EQ(xSettings.fDistInFront, 2.0f);
    EXPECT_EQ(xSettings.fDistBehind, 9.0f);
    EXPECT_EQ(ConsoleLastLine(), "Depth Of Field follow entity 100005");
    // While an entity is followed both distances must stay above 0, so this is ignored and the 9
    // remains. The 4 below is valid and replaces it, and its reply adds that it is measured from
    // the entity.
    Run(u"DoFFarZ 0");
    EXPECT_EQ(Tevra_DepthOfField_System::GetSettings().fDistBehind, 9.0f);
    Run(u"DoFFarZ 4");
    EXPECT_EQ(Tevra_DepthOfField_System::GetSettings().fDistBehind, 4.0f);
    EXPECT_EQ(ConsoleLastLine(), "DoF - far plane = 4.00 from entity");

    Run(u"DoFEntity 999");
    EXPECT_EQ(Tevra_DepthOfField_System::GetSettings().uFocus, Tevra_DepthOfField_System::NO_FOCUS);
    Tevra_DepthOfField_System::Reset();
}
