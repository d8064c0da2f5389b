/*
 * Drives the game's top-level state machine: a test places a request, such as a level, a join or a
 * quit, runs frames and checks which state the core ends up in. Requests are set before the frame
 * that reads them, because startup picks its next state in the first update. Two states move side
 * by side: the core's own and that of the game connection, which reaches "joined" only some frames
 * after the core has changed. Update returns false once the program should end, so tests about
 * quitting call it directly.
 */
#include "Game/Independent/Startup/GLYNT_Core.h"

#include "GameCoreTestSupport.h"

#include "Game/Independent/FrontEnd/GLYNT_DevelopmentFrontEnd.h"
#include "Game/Independent/FrontEnd/GLYNT_FE.h"
#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/Startup/GLYNT_Core_State.h"
#include "Game/Independent/Rules/GLYNT_Mission_Table.h"
#include "Game/Independent/Dynamics/GLYNT_Dynamics_SelfRightingMechanism.h"
#include "Game/Independent/LoadAndSave/GLYNT_LoadAndSave.h"
#include "Game/Independent/Platform/GLYNT_Platform.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Input/Tevra_PC_Input.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Startup/Tevra_Core.h"
#include "Support/AssertCapture.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

// The fixture starts the engine and the game for each test and shuts them down after it: the core's state starts
// fresh.

using GLYNT_CoreStates = GameCoreTest;

TEST_F(GLYNT_CoreStates, StartupGoesToTheFrontEndWhichPlaysTheFrontEndLevel)
{
    ASSERT_EQ(GLYNT_Core::GetCoreState(), GLYNT_Core::GLYNT_CORE_STATE_STARTUP);
    EXPECT_TRUE(GLYNT_Dynamics_SelfRightingMechanism::HasPushPool()); // made when the game starts
    // Set by hand so that the check after the frame shows it being cleared, and not merely never
    // set.
    GLYNT_Core::SetSettingsChangePending(true);
    Frame();
    EXPECT_EQ(GLYNT_Core::GetCoreState(), GLYNT_Core::GLYNT_CORE_STATE_FRONTEND);
    EXPECT_TRUE(GLYNT_Core::GetUseFrontEnd());
    EXPECT_FALSE(GLYNT_Core::GetSettingsChangePending()); // entering the front end clears it
    EXPECT_EQ(GLYNT_Core::GetCurrentMission(), GLYNT_Mission_Table::FindMissionByName("FrontEnd"));
    // The front end runs a level behind its menus with a connection of its own, so that connection
    // reaches "joined" while the core stays in the front-end state.
    EXPECT_TRUE(RunUntil([] { return GLYNT_Core_State::GetState() == GLYNT_Core_State::GLYNT_GAMECONNECTION_JOINED; }));
    EXPECT_EQ(GLYNT_Core::GetCoreState(), GLYNT_Core::GLYNT_CORE_STATE_FRONTEND);
}

TEST_F(GLYNT_CoreStates, WithoutTheFrontEndStartupGoesToTheDevelopmentFrontEndWhereAQuitRequestEndsTheGame)
{
    // Has to come before the first update, which is where startup chooses between the two front
    // ends.
    GLYNT_Core::SetUseFrontEnd(false);
    EXPECT_TRUE(GLYNT_Core::Update());
    EXPECT_EQ(GLYNT_Core::GetCoreState(), GLYNT_Core::GLYNT_CORE_STATE_DEVELOPMENT_FRONTEND);
    EXPECT_TRUE(GLYNT_Core::Update()); // no choice made: it stays
    // Only a request: the next update acts on it, returns false and sets the quit flag checked
    // afterwards.
    GLYNT_Core::SetQuitRequest();
    EXPECT_FALSE(GLYNT_Core::Update());
    EXPECT_TRUE(GLYNT_Core::GetQuit());
}

TEST_F(GLYNT_CoreStates, TheCommandLineLevelStartsAGameAtOnce)
{
    // Lower case on purpose: the name still finds the mission "Depot", so the level comes from the
    // mission table and no path override is set.
    GLYNT_Core::SetEnvironmentPath("depot");
    Frame();
    EXPECT_EQ(GLYNT_Core::GetCoreState(), GLYNT_Core::GLYNT_CORE_STATE_INGAME);
    EXPECT_EQ(GLYNT_Core::GetCurrentMission(), GLYNT_Mission_Table::FindMissionByName("Depot"));
    EXPECT_FALSE(GLYNT_Core::GetEnvironmentPathOverride());
    // One frame only begins the connection; it has not joined yet, which is why other tests wait
    // with RunUntil.
    EXPECT_EQ(GLYNT_Core_State::GetState(), GLYNT_Core_State::GLYNT_GAMECONNECTION_GUID);
}

// A level that is no mission is loaded from the path of its whole name, however long the name.
TEST_F(GLYNT_CoreStates, ALongCommandLineLevelKeepsItsWholeNameInItsPath)
{
    // The name has 4 + 240 = 244 characters. With the 13 of the folder and separator and the 3 of
    // the extension the path comes to 260, so a short fixed buffer would cut it.
    const std::string xName = "Long" + std::string(240, 'x');
    GLYNT_Core::SetEnvironmentPath(xName.c_str());
    Frame();
    EXPECT_EQ(GLYNT_Core::GetCoreState(), GLYNT_Core::GLYNT_CORE_STATE_INGAME);
    EXPECT_TRUE(GLYNT_Core::GetEnvironmentPathOverride());
    EXPECT_EQ(GLYNT_Core::GetEnvironmentPath(), "Environments\\" + xName + ".pc");
    EXPECT_EQ(GLYNT_Core::GetLevelPath(), GLYNT_Core::GetEnvironmentPath());
}

// A game shut down and started again in the same process (as a benchmark repeats it) plays its level as the
// first start did, even when its join comes right after the last one.
TEST_F(GLYNT_CoreStates, AStartAfterAShutDownPlaysLikeTheFirst)
{
    const auto Joined = [] { return GLYNT_Core_State::GetState() == GLYNT_Core_State::GLYNT_GAMECONNECTION_JOINED; };
    // The first pass uses the start made by the fixture; the second shuts everything down and
    // starts it again by hand.
    for (int iStart = 0; iStart < 2; ++iStart)
    {
        SCOPED_TRACE(iStart);
        if (iStart > 0)
        {
            // The game goes down before the engine it runs on. On the way up each early step comes
            // before the full ones, engine first: PreInitialise, PreInit, Initialise, Init.
            GLYNT_Core::Shutdown();
            Tevra_Core::Shutdown();
            Tevra_Core::PreInitialise();
            GLYNT_Core::PreInit();
            // GLYNT_Core::PreInit switches assertions to ignored, so they are switched on again
            // before the rest of the start runs.
            Tevra_Assert::SetIgnoreAll(false);
            Tevra_Core::Initialise();
            GLYNT_Core::Init();
        }
        EXPECT_EQ(GLYNT_Core::GetCoreState(), GLYNT_Core::GLYNT_CORE_STATE_STARTUP);
        GLYNT_Core::SetEnvironmentPath("Depot");
        ASSERT_TRUE(RunUntil(Joined, 400, 1));
        EXPECT_EQ(GLYNT_Core::GetCurrentMission(), GLYNT_Mission_Table::FindMissionByName("Depot"));
    }
}

TEST_F(GLYNT_CoreStates, TheStartInGameRequestWinsOverTheFrontEndAndIsCleared)
{
    GLYNT_Core::GetCoreData().RequestJoin("127.0.0.1:1");
    // Put in place before the frame that acts on the join request.
    UseFakeTransport();
    Frame();
    EXPECT_EQ(GLYNT_Core::GetCoreState(), GLYNT_Core::GLYNT_CORE_STATE_INGAME);
    // Cleared once it has been acted on, so that one request starts one game.
    EXPECT_FALSE(GLYNT_Core::GetCoreData().GetStartRequested());
}

TEST_F(GLYNT_CoreStates, QuitEndsTheLoopInTheSameFrameInEveryState)
{
    GLYNT_Core::SetCoreState(GLYNT_Core::GLYNT_CORE_STATE_INGAME);
    EXPECT_TRUE(GLYNT_Core::Update());
    GLYNT_Core::SetQuit();
    EXPECT_FALSE(GLYNT_Core::Update());
    EXPECT_EQ(GLYNT_Core::GetCoreState(), GLYNT_Core::GLYNT_CORE_STATE_INGAME);
}

TEST_F(GLYNT_CoreStates, AConnectionThatQuitsToTheSystemEndsTheProgramAndAFinishedGameReturnsToTheFrontEnd)
{
    GLYNT_Core::SetEnvironmentPath("Depot");
    ASSERT_TRUE(RunUntil([] { return GLYNT_Core_State::GetState() == GLYNT_Core_State::GLYNT_GAMECONNECTION_JOINED; }));
    // Ends the connection, not the core state. The core notices in its following updates and goes
    // back to the front end, hence the short wait.
    GLYNT_Core_State::TerminateConnection(GLYNT_Core_State::GLYNT_CONNECTION_PROBLEM_QUIT_TO_FRONTEND);
    ASSERT_TRUE(RunUntil([] { return GLYNT_Core::GetCoreState() == GLYNT_Core::GLYNT_CORE_STATE_FRONTEND; }, 5));
    EXPECT_EQ(GLYNT_Core::GetCurrentMission(), GLYNT_Mission_Table::FindMissionByName("FrontEnd"));

    // The front end's own level has to join first, so that there is a running connection for the
    // second termination to end.
    ASSERT_TRUE(RunUntil([] { return GLYNT_Core_State::GetState() == GLYNT_Core_State::GLYNT_GAMECONNECTION_JOINED; }));
    GLYNT_Core_State::TerminateConnection(GLYNT_Core_State::GLYNT_CONNECTION_PROBLEM_QUIT_TO_OS);
    EXPECT_TRUE(GLYNT_Core::Update()); // the terminated state's entry
    EXPECT_FALSE(GLYNT_Core::Update()); // idle with "quit to the system"
    EXPECT_TRUE(GLYNT_Core_State::IsQuitToOS());
}

TEST_F(GLYNT_CoreStates, AnUnknownStateIsReportedAndKept)
{
    // Made before the state is set, since the first message is raised inside SetCoreState.
    AssertCapture xCapture;
    GLYNT_Core::SetCoreState(7);
    EXPECT_TRUE(xCapture.HasMessage("unhandled GLYNT_Core state"));
    EXPECT_EQ(GLYNT_Core::GetCoreState(), 7u);
    // An unknown state is reported again by the update but does not end the loop.
    EXPECT_TRUE(GLYNT_Core::Update());
    EXPECT_TRUE(xCapture.HasMessage("unhandled game state"));
}

TEST_F(GLYNT_CoreStates, EnteringAGameClearsThePendingSettings)
{
    GLYNT_Core::SetSettingsChangePending(true);
    GLYNT_Core::SetCoreState(GLYNT_Core::GLYNT_CORE_STATE_INGAME);
    EXPECT_FALSE(GLYNT_Core::GetSettingsChangePending());
    EXPECT_EQ(GLYNT_Core::GetSettingsSendCooldown(), 0.0f);
}

TEST_F(GLYNT_CoreStates, PreInitSilencesAssertionDialogs)
{
    // Set to false first, so that the true found after PreInit must come from PreInit. It is set
    // back to false below so that later assertions are not ignored.
    Tevra_Assert::SetIgnoreAll(false);
    EXPECT_TRUE(GLYNT_Core::PreInit());
    EXPECT_TRUE(Tevra_Assert::GetIgnoreAll());
    Tevra_Assert::SetIgnoreAll(false);
    EXPECT_EQ(std::u16string(GLYNT_Core::GetGameNameText()), u"GLYNT");
}

TEST_F(GLYNT_CoreStates, VoiceChatRunsOnlyOverAnExternalNetworkInItsModes)
{
    // The loop includes the invalid type at the end, which must give no voice chat either. Each
    // type is tried without a network game and then with one, so both conditions are seen to be
    // needed.
    for (s32 eType = GLYNT_GAME_TYPE_SINGLEPLAYER; eType <= GLYNT_GAME_TYPE_INVALID; ++eType)
    {
        const bool bVoiceMode = eType == GLYNT_GAME_TYPE_COOP || eType == GLYNT_GAME_TYPE_DM || eType == GLYNT_GAME_TYPE_TDM;
        GLYNT_Core::SetGameTypeID(eType);
        GLYNT_Core::GetCoreData().SetNetworkGame(false);
        EXPECT_FALSE(GLYNT_Core::GetShouldUseVoiceChat()) << eType;
        GLYNT_Core::GetCoreData().SetNetworkGame(true);
        EXPECT_EQ(GLYNT_Core::GetShouldUseVoiceChat(), bVoiceMode) << eType;
    }
}

// The options screens' save step writes the save file only for a current profile; without one, the changes wait
// (for a profile, or for the shut-down) and a changed profile reaches only the profile store.
TEST_F(GLYNT_CoreStates, TheOptionsSaveStepWritesOnlyWithACurrentProfile)
{
    GLYNT_Core_Data& rxCoreData = GLYNT_Core::GetCoreData();
    const std::filesystem::path xSaveFile = GLYNT_Platform::GetSavePath();
    // A file left by an earlier run would make the first check fail and the second one prove
    // nothing. Removing a file that is not there is no error.
    std::filesystem::remove(xSaveFile);
    ASSERT_TRUE(rxCoreData.CreateProfile(2, "Echo"));
    // Valid profile indices end one below this, so it stands for "no current profile", although
    // profile 2 exists.
    rxCoreData.SetCurrentProfile(GLYNT_MAX_NUM_PROFILES);
    GLYNT_LoadAndSave::SetSettingsChanged(true);

    GLYNT_Core::SaveSettingsIfChanged();
    EXPECT_FALSE(std::filesystem::exists(xSaveFile));
    // The change stays marked, so the later call with a profile still has something to write.
    EXPECT_TRUE(GLYNT_LoadAndSave::GetSettingsChanged());
    EXPECT_FALSE(rxCoreData.GetProfileChanged());

    rxCoreData.SetCurrentProfile(2);
    GLYNT_Core::SaveSettingsIfChanged();
    EXPECT_TRUE(std::filesystem::exists(xSaveFile));
    EXPECT_FALSE(GLYNT_LoadAndSave::GetSettingsChanged());
    EXPECT_FALSE(rxCoreData.GetSettingsChanged());
}

// "Network game" leaves the front end whole (its game and its network end) for the development front end, whose
// PLAY starts the chosen game and whose Escape ends the program.
TEST_F(GLYNT_CoreStates, TheDemoMenusNetworkGameLeadsToTheDevelopmentFrontEndWhosePlayStartsTheGame)
{
    // The front end is left only after its level has joined, so the exit has a running game and
    // network to take down.
    ASSERT_TRUE(RunUntil([] { return GLYNT_Core_State::GetState() == GLYNT_Core_State::GLYNT_GAMECONNECTION_JOINED; }));
    ASSERT_EQ(GLYNT_Core::GetCoreState(), GLYNT_Core::GLYNT_CORE_STATE_FRONTEND);
    GLYNT_FE::Exit(GLYNT_FE::RESULT_NETWORK_GAME, true);
    ASSERT_TRUE(RunUntil(
        [] { return GLYNT_Core::GetCoreState() == GLYNT_Core::GLYNT_CORE_STATE_DEVELOPMENT_FRONTEND; }, 40));
    EXPECT_FALSE(Tevra_Network::IsNetworkInitialised());
    EXPECT_FALSE(GLYNT_FE::IsActive());

    // Each press is a frame with the key down and a frame with it up. Without the second, the
    // three equal presses below would look like one held key and not three steps.
    const auto Press = [this](u32 uKey) {
        Tevra_PC_Input::KeyDown(uKey);
        Frame();
        Tevra_PC_Input::KeyUp(uKey);
        Frame();
    };
    // Mode 0 (a game of one player here): down to the mode row, the level row and PLAY.
    for (u32 uKey : {296u, 296u, 296u})
        Press(uKey);
    // Checked before the next key, which would act on another row if the selection were not on
    // PLAY.
    ASSERT_EQ(GLYNT_DevelopmentFrontEnd::GetSelectedRow(), GLYNT_DevelopmentFrontEnd::ROW_PLAY);
    Press(13u);
    EXPECT_EQ(GLYNT_Core::GetCoreState(), GLYNT_Core::GLYNT_CORE_STATE_INGAME);
    EXPECT_EQ(GLYNT_Core::GetCurrentMission(), GLYNT_Mission_Table::FindMissionByName("Depot"));
    EXPECT_FALSE(GLYNT_Core::GetCoreData().GetNetworkGame());
    EXPECT_TRUE(RunUntil([] { return GLYNT_Core_State::GetState() == GLYNT_Core_State::GLYNT_GAMECONNECTION_JOINED; }));

    // The state is set directly to come back from the game, so the Escape part does not depend on
    // how a game ends.
    GLYNT_Core::SetCoreState(GLYNT_Core::GLYNT_CORE_STATE_DEVELOPMENT_FRONTEND);
    Tevra_PC_Input::KeyDown(27u);
    // Called directly because the return value is what counts. The key is released afterwards so
    // that it does not stay down in the input state.
    EXPECT_FALSE(GLYNT_Core::Update());
    Tevra_PC_Input::KeyUp(27u);
    EXPECT_TRUE(GLYNT_Core::GetQuit());
}
