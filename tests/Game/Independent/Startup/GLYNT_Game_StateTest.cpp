#include "Game/Independent/Startup/GLYNT_Game_State.h"

#include "GameCoreTestSupport.h"

#include "Game/Independent/Startup/GLYNT_Core.h"
#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/Rules/GLYNT_Core_Data_GameRules.h"
#include "Game/Independent/Startup/GLYNT_Core_State.h"
#include "Game/Independent/Startup/GLYNT_Game_Core.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Network/Tevra_Network.h"
#include "Support/AssertCapture.h"
#include "Support/RemoteReportCapture.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{
using Rules = GLYNT_Game_State;
using RuleStates = GameCoreTest;

GLYNT_Core_Data_GameRules& DeathmatchRules()
{
    return GLYNT_Core::GetCoreData().GetGameRules(GLYNT_GAME_TYPE_DM);
}

bool InRuleState(u32 uState)
{
    return GLYNT_Game_State::GetState() == uState;
}

// Playing, with the connection's joined state entered (its per-frame part runs the rule states).
bool PlayingAndJoined()
{
    return InRuleState(GLYNT_Game_State::GLYNT_GAME_RULE_STATE_PLAYING) &&
           GLYNT_Core_State::GetState() == GLYNT_Core_State::GLYNT_GAMECONNECTION_JOINED &&
           GLYNT_Core_State::IsEntryDone();
}

// The rule states told to a machine, in order: reliable changes and unreliable periodic broadcasts apart.
void StatesSent(const std::vector<FakeSentMessage>& rxMessages, std::vector<u32>& rxChanges, u32& ruPeriodic)
{
    for (const FakeSentMessage& rxMessage : GameMessages(rxMessages))
    {
        if (rxMessage.uMessageId != GLYNT_MSG_GAME_STATESET || rxMessage.xData.empty())
            continue;
        if (rxMessage.bGuaranteed)
            rxChanges.push_back(rxMessage.xData[0]);
        else
            ++ruPeriodic;
    }
}
} // namespace

TEST_F(RuleStates, AMultiplayerGamePlaysToItsTimeLimitThenRunsAwardsScoreboardAndEndingToTheNextMap)
{
    DeathmatchRules().SetTimeLimit(1);
    HostGame();
    s32 iMachine = -1;
    ConnectMachine(iMachine);
    ASSERT_TRUE(RunUntil([] { return InRuleState(Rules::GLYNT_GAME_RULE_STATE_PLAYING); }));
    EXPECT_GT(Rules::GetClockStart(), 0.0f);

    // 1 s of game clock a frame (the frame time itself is held to 0.2 s).
    std::vector<u32> xSeen{Rules::GetState()};
    u32 uFrames = 0;
    while (GLYNT_Core_State::GetState() == GLYNT_Core_State::GLYNT_GAMECONNECTION_JOINED && uFrames < 400)
    {
        Frame(1000);
        ++uFrames;
        if (xSeen.back() != Rules::GetState())
            xSeen.push_back(Rules::GetState());
    }
    EXPECT_EQ(xSeen, (std::vector<u32>{Rules::GLYNT_GAME_RULE_STATE_PLAYING, Rules::GLYNT_GAME_RULE_STATE_AWARDS,
                                       Rules::GLYNT_GAME_RULE_STATE_SCOREBOARD, Rules::GLYNT_GAME_RULE_STATE_ENDING,
                                       Rules::GLYNT_GAME_RULE_STATE_LIMBO}));
    // 60 s of play, then 17 + 12 + 2 s of 0.2 s frames.
    EXPECT_GE(uFrames, 60u + 85u + 60u + 10u);
    EXPECT_LE(uFrames, 60u + 85u + 60u + 10u + 6u);
    // The warnings of the last minute, each once.
    for (u32 u = 0; u < Rules::NUM_TIME_WARNINGS; ++u)
        EXPECT_EQ(Rules::GetTimeWarningShown(u), u >= 4) << u;

    // Every change but Ending reached the other machine reliably; the state went out every 3 s as well.
    std::vector<u32> xChanges;
    u32 uPeriodic = 0;
    StatesSent(m_xTransport.MessagesTo(static_cast<u32>(iMachine)), xChanges, uPeriodic);
    EXPECT_EQ(xChanges, (std::vector<u32>{Rules::GLYNT_GAME_RULE_STATE_PLAYING, Rules::GLYNT_GAME_RULE_STATE_AWARDS,
                                          Rules::GLYNT_GAME_RULE_STATE_SCOREBOARD, Rules::GLYNT_GAME_RULE_STATE_LIMBO}));
    EXPECT_GE(uPeriodic, 10u);

    // The next map: told to the clients; with no map to go to, the connection ends.
    EXPECT_EQ(GLYNT_Core_State::GetState(), GLYNT_Core_State::GLYNT_GAMECONNECTION_LOADINGMAP);
    ASSERT_TRUE(RunUntil([] { return GLYNT_Core::GetCoreState() == GLYNT_Core::GLYNT_CORE_STATE_FRONTEND; }, 10));
    EXPECT_EQ(MessageIds(m_xTransport.MessagesTo(static_cast<u32>(iMachine))).back(), GLYNT_MSG_NEW_MISSION);
}

TEST_F(RuleStates, WithoutALimitTheGameStaysInPlayingAndTheTimeLimitWaitsForFiveSecondsOfPlay)
{
    DeathmatchRules().SetTimeLimit(0);
    HostGame();
    ASSERT_TRUE(RunUntil([] { return InRuleState(Rules::GLYNT_GAME_RULE_STATE_PLAYING); }));
    Frames(100, 1000);
    EXPECT_TRUE(InRuleState(Rules::GLYNT_GAME_RULE_STATE_PLAYING));
    EXPECT_NEAR(Rules::GetClockSeconds(), 100.0f, 1.5f); // the seconds played

    // A limit that is long past still lets a game that has just restarted play for 5 s first.
    DeathmatchRules().SetTimeLimit(1);
    EXPECT_TRUE(Rules::Restart());
    ASSERT_TRUE(RunUntil([] { return InRuleState(Rules::GLYNT_GAME_RULE_STATE_PLAYING); }));
    Frame(120000);
    u32 uFrames = 1;
    while (InRuleState(Rules::GLYNT_GAME_RULE_STATE_PLAYING) && uFrames < 100)
    {
        Frame(100);
        ++uFrames;
    }
    EXPECT_TRUE(InRuleState(Rules::GLYNT_GAME_RULE_STATE_AWARDS));
    EXPECT_EQ(Rules::GetClockSeconds(), 0.0f);
    EXPECT_GE(uFrames, 24u); // 5 s of time in state, the long frame counting for 0.2 s
}

TEST_F(RuleStates, TheTenMinuteWarningsComeOnceEachAndARestartedClockClearsThem)
{
    DeathmatchRules().SetTimeLimit(10);
    HostGame();
    ASSERT_TRUE(RunUntil([] { return InRuleState(Rules::GLYNT_GAME_RULE_STATE_PLAYING); }));
    const s32 aiWarnings[] = {599, 299, 179, 119, 59, 29, 9};
    for (u32 u = 0; u < Rules::NUM_TIME_WARNINGS; ++u)
    {
        while (Rules::GetClockSeconds() > static_cast<f32>(aiWarnings[u]) + 1.0f)
        {
            EXPECT_FALSE(Rules::GetTimeWarningShown(u)) << aiWarnings[u];
            Frame(500);
        }
        Frames(2, 500);
        EXPECT_TRUE(Rules::GetTimeWarningShown(u)) << aiWarnings[u];
    }
    Rules::ResetGameClock();
    for (u32 u = 0; u < Rules::NUM_TIME_WARNINGS; ++u)
        EXPECT_FALSE(Rules::GetTimeWarningShown(u));
}

TEST_F(RuleStates, StartingToPlayJoinsIntoPlayingAndPassesAwardsAndScoreboardAtOnce)
{
    // A level the mission table does not hold is loaded by its path, and the game starts playing at once.
    m_xData.WriteFile("Environments/Loose.pc", TempFolder::ReadFile(m_xData / "Environments/Depot.pc"));
    GLYNT_Core::SetEnvironmentPath("Loose");
    std::vector<u32> xSeen;
    ASSERT_TRUE(RunUntil(
        [&xSeen] {
            if (GLYNT_Core_State::IsGameStarted() && (xSeen.empty() || xSeen.back() != Rules::GetState()))
                xSeen.push_back(Rules::GetState());
            return PlayingAndJoined();
        },
        20));
    EXPECT_EQ(xSeen, (std::vector<u32>{Rules::GLYNT_GAME_RULE_STATE_LIMBO, Rules::GLYNT_GAME_RULE_STATE_PLAYING}));
    EXPECT_TRUE(Rules::GetStartPlaying());

    Rules::ChangeState(Rules::GLYNT_GAME_RULE_STATE_AWARDS, false, true);
    Frame();
    EXPECT_TRUE(InRuleState(Rules::GLYNT_GAME_RULE_STATE_ENDING));
    Rules::ChangeState(Rules::GLYNT_GAME_RULE_STATE_SCOREBOARD, false, true);
    Frame();
    EXPECT_TRUE(InRuleState(Rules::GLYNT_GAME_RULE_STATE_ENDING));
    Frame();
    // A single-player game without a next mission goes back to the front end.
    EXPECT_TRUE(Rules::GetNextMapRequest() || GLYNT_Core_State::GetState() != GLYNT_Core_State::GLYNT_GAMECONNECTION_JOINED);
    ASSERT_TRUE(RunUntil([] { return GLYNT_Core::GetCoreState() == GLYNT_Core::GLYNT_CORE_STATE_FRONTEND; }, 5));
    EXPECT_EQ(GLYNT_Core_State::GetReason(), GLYNT_Core_State::GLYNT_CONNECTION_PROBLEM_NONE);
}

TEST_F(RuleStates, LeavingTheGameRunsEndingAndThenAsksForTheFrontEnd)
{
    GLYNT_Core::SetEnvironmentPath("Depot");
    ASSERT_TRUE(RunUntil([] { return InRuleState(Rules::GLYNT_GAME_RULE_STATE_PLAYING); }));
    GLYNT_Game_Core::SetLeaveGame(true);
    Frame();
    EXPECT_TRUE(InRuleState(Rules::GLYNT_GAME_RULE_STATE_ENDING));
    Frame();
    EXPECT_TRUE(Rules::GetQuitToFrontEndRequest());
    EXPECT_EQ(GLYNT_Core_State::GetState(), GLYNT_Core_State::GLYNT_GAMECONNECTION_TERMINATED);
    EXPECT_EQ(GLYNT_Core_State::GetReason(), GLYNT_Core_State::GLYNT_CONNECTION_PROBLEM_QUIT_TO_FRONTEND);
}

// A client still waiting for its join (the host's answer to it, or a busy host's retry) hears the host's state but
// does not enter it: its first joined frame does, after the join's settings, and prints the change there.
TEST_F(RuleStates, AClientThatHasNotJoinedTakesTheServersStateOnlyOnceJoined)
{
    ClientUpToJoinRequest();
    DebugOutputCapture xOutput;
    FakeReceive(0, GLYNT_MSG_GAME_STATESET, TEVRA_GUID_CLIENT, 0, {Rules::GLYNT_GAME_RULE_STATE_PLAYING}, false, 0, 1.0f);
    Frame();
    EXPECT_TRUE(InRuleState(Rules::GLYNT_GAME_RULE_STATE_LIMBO));
    EXPECT_EQ(xOutput.Text().find("Playing the game"), std::string::npos) << xOutput.Text();

    FakeReceive(0, GLYNT_MSG_JOINGAME_SERVERACK, TEVRA_GUID_CLIENT, 1005, Acknowledgement(), true, 0, 2.0f);
    ASSERT_TRUE(RunUntil([] { return PlayingAndJoined(); }, 5));
    const std::size_t uJoined = xOutput.Text().find("Game joined.");
    ASSERT_NE(uJoined, std::string::npos) << xOutput.Text();
    EXPECT_NE(xOutput.Text().find("Playing the game", uJoined), std::string::npos) << xOutput.Text();
}

TEST_F(RuleStates, AClientFollowsTheServersStateClockSettingsAndSpeedAndDropsWhatIsStale)
{
    JoinAsClient(10.0f);
    ASSERT_TRUE(Tevra_Network::IsExternalNetworkActive());
    auto xSend = [](u16 uMessageId, const std::vector<u8>& xData, f32 fSentTime) {
        FakeReceive(0, uMessageId, TEVRA_GUID_CLIENT, 0, xData, true, 0, fSentTime);
    };

    xSend(GLYNT_MSG_GAME_STATESET, {Rules::GLYNT_GAME_RULE_STATE_STARTING}, 11.0f);
    Frame();
    EXPECT_TRUE(InRuleState(Rules::GLYNT_GAME_RULE_STATE_STARTING));
    // Starting is left by the clock, not by word from the server.
    xSend(GLYNT_MSG_GAME_STATESET, {Rules::GLYNT_GAME_RULE_STATE_PLAYING}, 12.0f);
    Frame();
    EXPECT_TRUE(InRuleState(Rules::GLYNT_GAME_RULE_STATE_STARTING));
    ASSERT_TRUE(RunUntil([] { return InRuleState(Rules::GLYNT_GAME_RULE_STATE_PLAYING); }, 30));

    xSend(GLYNT_MSG_GAME_STATESET, {Rules::GLYNT_GAME_RULE_STATE_CUTSCENE}, 20.0f);
    Frame();
    EXPECT_TRUE(InRuleState(Rules::GLYNT_GAME_RULE_STATE_CUTSCENE));
    // A periodic broadcast sent before the change arrives late: dropped.
    xSend(GLYNT_MSG_GAME_STATESET, {Rules::GLYNT_GAME_RULE_STATE_PLAYING}, 19.5f);
    Frame();
    EXPECT_TRUE(InRuleState(Rules::GLYNT_GAME_RULE_STATE_CUTSCENE));
    {
        AssertCapture xCapture;
        RemoteReportCapture xReports;
        // Debriefing carries the mission's outcome; without it, or with a state that is none, nothing changes: the
        // server's message is refused with the remote report.
        xSend(GLYNT_MSG_GAME_STATESET, {Rules::GLYNT_GAME_RULE_STATE_DEBRIEFING}, 21.0f);
        xSend(GLYNT_MSG_GAME_STATESET, {42}, 21.5f);
        Frame();
        EXPECT_TRUE(InRuleState(Rules::GLYNT_GAME_RULE_STATE_CUTSCENE));
        EXPECT_EQ(xReports.Count(), 2u);
        EXPECT_TRUE(xReports.LastStartsWith("Invalid game rule state."));
        EXPECT_EQ(xCapture.Count(), 0u);
    }
    xSend(GLYNT_MSG_GAME_STATESET, {Rules::GLYNT_GAME_RULE_STATE_DEBRIEFING, 0, 0, 2, 0}, 22.0f);
    Frame();
    EXPECT_TRUE(InRuleState(Rules::GLYNT_GAME_RULE_STATE_DEBRIEFING));

    GLYNT_Core_Data_GameRules& rxRules = GLYNT_Core::GetCoreData().GetCurrentGameRules();
    const s32 iTimeLimit = rxRules.m_iTimeLimit;
    rxRules.SetTimeLimit(7);
    std::vector<u8> xSettings(GLYNT_Core_Data::NETWORK_CHUNK_SIZE);
    GLYNT_Core::GetCoreData().WriteNetworkChunk(xSettings.data(), GLYNT_Core_Data::NETWORK_CHUNK_SIZE, 1000);
    rxRules.SetTimeLimit(iTimeLimit);
    xSend(GLYNT_MSG_GAME_SETTINGSSET, xSettings, 23.0f);
    xSend(GLYNT_MSG_GAME_CLOCKSET, LittleEndian32({0x422A0000u}), 23.0f); // 42.5
    xSend(GLYNT_MSG_GAME_SPEEDSET, {50}, 23.0f);
    Frame();
    Frame();
    EXPECT_EQ(Rules::GetClockStart(), 42.5f);
    EXPECT_EQ(GLYNT_Core::GetCoreData().GetCurrentGameRules().m_iGameSpeed, 50);
    EXPECT_EQ(GLYNT_Core::GetCoreData().GetCurrentGameRules().m_iTimeLimit, 7);
    EXPECT_FLOAT_EQ(Tevra_Timers::GetGameTimeScale(), 0.5f);
}

TEST_F(RuleStates, TheServerAnswersARequestOnlyForTheSendersOwnPlayer)
{
    HostGame();
    s32 iFirst = -1;
    s32 iSecond = -1;
    const Tevra_Guid uFirst = ConnectMachine(iFirst);
    ConnectMachine(iSecond);
    FakeReceive(static_cast<u32>(iFirst), GLYNT_MSG_GAME_STATEREQ, TEVRA_GUID_SERVER, uFirst, {});
    FakeReceive(static_cast<u32>(iFirst), GLYNT_MSG_GAME_SPEEDREQ, TEVRA_GUID_SERVER, uFirst, {});
    Frame(10);
    EXPECT_EQ(MessageIds(m_xTransport.MessagesTo(static_cast<u32>(iFirst))),
              (std::vector<u16>{GLYNT_MSG_GAME_STATESET, GLYNT_MSG_GAME_SPEEDSET}));

    // A request in another machine's player's name, or in 999's (the host's own), is answered to no one.
    for (Tevra_Guid uFrom : {uFirst, TEVRA_GUID_UNREGISTERED})
    {
        m_xTransport.Clear();
        RemoteReportCapture xReports;
        FakeReceive(static_cast<u32>(iSecond), GLYNT_MSG_GAME_SETTINGSREQ, TEVRA_GUID_SERVER, uFrom, {});
        Frame(10);
        EXPECT_NE(xReports.Count(), 0u) << uFrom;
        EXPECT_TRUE(MessageIds(m_xTransport.MessagesTo(static_cast<u32>(iFirst))).empty()) << uFrom;
        EXPECT_TRUE(MessageIds(m_xTransport.MessagesTo(static_cast<u32>(iSecond))).empty()) << uFrom;
    }
}

TEST_F(RuleStates, AGameSpeedBeyondOneByteIsSentAsTheFastestTheByteHolds)
{
    HostGame();
    s32 iMachine = -1;
    const Tevra_Guid uPlayer = ConnectMachine(iMachine);
    DeathmatchRules().m_iGameSpeed = 300;
    AssertCapture xCapture;
    EXPECT_TRUE(Rules::SendSpeed(uPlayer, true));
    EXPECT_TRUE(xCapture.HasMessage("Game speed > 255%."));
    Frame(10);
    const std::vector<FakeSentMessage> xSent = GameMessages(m_xTransport.MessagesTo(static_cast<u32>(iMachine)));
    ASSERT_FALSE(xSent.empty());
    EXPECT_EQ(xSent.back().uMessageId, GLYNT_MSG_GAME_SPEEDSET);
    EXPECT_EQ(xSent.back().xData, std::vector<u8>{255});
    EXPECT_EQ(Rules::GetLastSentGameSpeed(), 300);
}

TEST(GLYNT_Game_State, NamesTheStates)
{
    EXPECT_EQ(std::u16string(Rules::GetStateName(Rules::GLYNT_GAME_RULE_STATE_LIMBO)), u"Limbo");
    EXPECT_EQ(std::u16string(Rules::GetStateName(Rules::GLYNT_GAME_RULE_STATE_SCOREBOARD)), u"Scoreboard");
    EXPECT_EQ(std::u16string(Rules::GetStateName(Rules::GLYNT_GAME_RULE_STATE_ENDING)), u"Ending");
    EXPECT_EQ(std::u16string(Rules::GetStateName(10)), u"Unknown");
}
