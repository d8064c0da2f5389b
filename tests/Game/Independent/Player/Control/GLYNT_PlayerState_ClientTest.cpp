// A local player's half of the player state machine and its pause pages: the host's messages as bytes drive the
// state, the pages, the sounds, the camera and night vision; the requests the client sends; the idle rule.

#include "Game/Independent/Startup/GLYNT_Core.h"
#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/Startup/GLYNT_Core_State.h"
#include "Game/Independent/Rules/GLYNT_GameType.h"
#include "Game/Independent/Startup/GLYNT_Game_State.h"
#include "Game/Independent/Player/Control/GLYNT_PauseDesktop.h"
#include "Game/Independent/Player/Control/GLYNT_Pause_PlayerStates.h"
#include "Game/Independent/Player/Control/GLYNT_PlayerStateOwner.h"
#include "Game/Independent/Player/Control/GLYNT_PlayerState_Client.h"
#include "Game/Independent/Rules/GLYNT_Teams.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_Network.h"
#include "Support/AssertCapture.h"
#include "Support/CoreDataGuard.h"
#include "Support/FakeNetworkTransport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The owner reports this id and the host messages are described with it, so both sides agree on
// whose state is being driven.
constexpr Tevra_Guid PLAYER = 1000;

// Stands in for the player that owns the state machine. Queries answer with fixed values or with
// public fields a test can change, and commands are counted or stored so that a test can check
// their effects afterwards.
class RecordingOwner : public GLYNT_PlayerStateOwner
{
public:
    Tevra_Guid GetPlayerGuid() const override { return PLAYER; }
    s32 GetLocalPlayerIndex() const override { return 0; }
    bool IsNightVisionOn() const override { return m_bNightVision; }
    void ToggleNightVision() override { m_bNightVision = !m_bNightVision; }
    void ClearFlash() override { ++m_uFlashClears; }
    void PlaySound(s32 iSoundID) override { m_xSounds.push_back(iSoundID); }
    void FollowOwnPlayer() override { ++m_uCameraOnPlayer; }
    bool HasSelectedEntity() const override { return false; }
    bool IsScoreboardHeld() const override { return false; }
    bool IsChatOpen() const override { return false; }
    s32 GetCurrentWeaponValue() const override { return 7; }
    bool HadInputThisFrame() const override { return m_bInput; }
    bool HasClientPlayer() const override { return true; }
    s32 GetCarryState() const override { return m_iCarry; }
    s32 GetTeam() const override { return GLYNT_TEAM_MP_ALPHA; }
    bool HasMedic() const override { return false; }
    bool WasDropFlagKeyPressed() const override { return m_bDropKey; }
    bool ReadInventorySnapshot(const u8* pucData, u32 uSize) override
    {
        // The bytes are copied out, so they can be compared after the message that carried them is
        // gone.
        m_xSnapshots.emplace_back(pucData, pucData + uSize);
        return true;
    }

    bool m_bNightVision = false;
    u32 m_uFlashClears = 0;
    std::vector<s32> m_xSounds;
    u32 m_uCameraOnPlayer = 0;
    bool m_bInput = false;
    s32 m_iCarry = -1;
    bool m_bDropKey = false;
    std::vector<std::vector<u8>> m_xSnapshots;
};

// Puts page openings, score refreshes and announcements into one list of strings, so a test can
// check their order across kinds as well as their number.
class RecordingDesktop : public GLYNT_PauseDesktop
{
public:
    void OpenJoinGamePage(s32) override { m_xCalls.push_back("JoinGame"); }
    void OpenSpectatePage(s32) override { m_xCalls.push_back("Spectate"); }
    void OpenRespawningPage(s32) override { m_xCalls.push_back("Respawning"); }
    void OpenPlayingPage(s32) override { m_xCalls.push_back("Playing"); }
    void OpenDyingPage(s32) override { m_xCalls.push_back("Dying"); }
    void OpenCallMedicPage(s32) override { m_xCalls.push_back("CallMedic"); }
    void OpenDeadPage(s32) override { m_xCalls.push_back("Dead"); }
    void OpenAwardsPage(s32) override { m_xCalls.push_back("Awards"); }
    // Leaves no entry, as do the other empty overrides below, so calls to them never show up in
    // the expected lists.
    void RefreshPlayingPage(s32) override {}
    void RefreshScoreItem(s32) override { m_xCalls.push_back("Score"); }
    // Only the text id is kept; the other two arguments are not checked by these tests.
    void PostAnnouncement(s32 iText, s32, s32) override { m_xCalls.push_back("Text " + std::to_string(iText)); }
    void OpenScoreboardPage(s32) override {}
    void OpenGamePage(s32) override {}
    void OpenStateInterruptPage(s32) override {}
    void SetSharedPageOpen(bool, s32) override {}
    bool IsPausePageOpen(s32) override { return m_bPauseOpen; }

    std::vector<std::string> m_xCalls;
    bool m_bPauseOpen = false;
};

// Accepts everything. The tests hand host messages straight to HandleMessage, so this only fills
// the handler argument of Tevra_Network::Start.
bool Handler(Tevra_Message*)
{
    return true;
}

// A message from the host, sent at a time on the client's clock.
struct HostMessage
{
    // The bytes are moved into xData, which is declared before xMessage and so is ready when the
    // body describes the message. Keeping both in one object makes the bytes live as long as the
    // message that refers to them.
    HostMessage(u16 uMessageId, std::vector<u8> xBytes, f32 fSent) : xData(std::move(xBytes))
    {
        // An empty payload is passed as a null pointer with size 0, which is how the tests build
        // an empty message.
        xMessage.Describe(uMessageId, 0, PLAYER, PLAYER, fSent, xData.empty() ? nullptr : xData.data(),
                          static_cast<u32>(xData.size()), true);
    }
    std::vector<u8> xData;
    Tevra_Message xMessage;
};

// Runs a client state machine against a fake transport, a recording owner and a recording desktop.
// Receive plays the host, Update lets the machine act on what arrived, and Sent shows what the
// client answered.
class PlayerStateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Tevra_Network::Start(true, false, nullptr, Handler, 1, 8, 1, "127.0.0.1"));
        Tevra_Network::OnConnectAccepted();
        // The same 100 is the starting value of m_fClock, from which the sent times of the host
        // messages count up.
        Tevra_Timers::AddFrameTimeSample(100.0f, 1.0f, true);
        GLYNT_Core::SetGameTypeID(GLYNT_GAME_TYPE_TDM);
        // Multiplayer and team rules are the default for these tests; the join page and the
        // automatic play request depend on the multiplayer flag.
        GLYNT_Core_Data::Get().GetCurrentGameRules().m_bMultiplayerRules = 1;
        GLYNT_Core_Data::Get().GetCurrentGameRules().m_bTeamGame = 1;
        GLYNT_Pause_PlayerStates::SetDesktop(&m_xDesktop);
        m_pxState = std::make_unique<GLYNT_PlayerState_Client>(m_xOwner);
    }

    void TearDown() override
    {
        // The machine goes first, while the owner it refers to and the desktop its menu calls are
        // still in place.
        m_pxState.reset();
        // The desktop pointer is static and points at a member of this fixture, so it would dangle
        // in the next test if it stayed set.
        GLYNT_Pause_PlayerStates::SetDesktop(nullptr);
        // An idle player's machine ends its connection.
        GLYNT_Core_State::Shutdown();
        Tevra_Network::Stop();
        Tevra_Timers::Shutdown();
    }

    bool Receive(u16 uMessageId, std::vector<u8> xData)
    {
        // Each message must be newer than the last one, because a request with an older sent time
        // is dropped. Stepping by 0.01 s keeps that order without any work in the tests.
        m_fClock += 0.01f;
        HostMessage xMessage(uMessageId, std::move(xData), m_fClock);
        return m_pxState->HandleMessage(&xMessage.xMessage);
    }

    // The messages of a kind the client sent since the last call.
    std::vector<std::vector<u8>> Sent(u16 uMessageId)
    {
        // Pending messages reach the transport only when flushed, so without this the list could
        // miss what the client has just sent.
        Tevra_Network::FlushPending();
        std::vector<std::vector<u8>> xSent;
        for (const FakeSentMessage& rxSent : m_xTransport.m_xMessages)
        {
            if (rxSent.uMessageId == uMessageId)
                xSent.push_back(rxSent.xData);
        }
        // This clears messages of every kind, not just the one asked for. A test that needs two
        // kinds from the same step cannot get them with two calls.
        m_xTransport.Clear();
        return xSent;
    }

    // Sends a state set with no parameter byte and runs one Update, since receiving only stores
    // the state and Update enters it. A failed ASSERT here leaves this helper but not the test
    // that called it.
    void EnterState(s32 iState)
    {
        ASSERT_TRUE(Receive(GLYNT_MSG_PLAYER_STATESET, {static_cast<u8>(iState)}));
        m_pxState->Update();
        ASSERT_EQ(m_pxState->GetState(), iState);
    }

    CoreDataGuard m_xCoreData;
    FakeNetworkTransport m_xTransport;
    RecordingOwner m_xOwner;
    RecordingDesktop m_xDesktop;
    // Declared after the owner and the desktop, so it would be destroyed before them even if
    // TearDown did not reset it.
    std::unique_ptr<GLYNT_PlayerState_Client> m_pxState;
    f32 m_fClock = 100.0f;
};
} // namespace

TEST_F(PlayerStateTest, RequestsAskForTheStatesTheHostGrants)
{
    // Indexed by the state requested, giving the state byte sent. States 2 and 3 go out as 4 and
    // state 5 goes out as 7; the other six are sent unchanged.
    const u8 auAsked[GLYNT_NUM_PLAYERSTATES] = {0, 1, 4, 4, 4, 7, 6, 7, 8};
    for (s32 iState = 0; iState < GLYNT_NUM_PLAYERSTATES; ++iState)
    {
        EXPECT_TRUE(m_pxState->RequestState(iState, 3));
        const std::vector<std::vector<u8>> xSent = Sent(GLYNT_MSG_PLAYER_STATEREQ);
        ASSERT_EQ(xSent.size(), 1u);
        // The request is two bytes: the state, then the parameter.
        EXPECT_EQ(xSent[0], (std::vector<u8>{auAsked[iState], 3})) << iState;
    }
    AssertCapture xCapture;
    // 9 is the first value past the last state. It is refused before anything is sent, unlike the
    // oversized parameter below.
    EXPECT_FALSE(m_pxState->RequestState(9, 0));
    EXPECT_TRUE(xCapture.HasMessage("Invalid actor state requested."));
    EXPECT_TRUE(Sent(GLYNT_MSG_PLAYER_STATEREQ).empty());
    EXPECT_TRUE(m_pxState->RequestState(GLYNT_PLAYERSTATE_DEAD, 300));
    EXPECT_TRUE(xCapture.HasMessage("value too big"));
    // The parameter travels as one byte, so 300 is reported but still sent as its low byte, 300 -
    // 256 = 44.
    EXPECT_EQ(Sent(GLYNT_MSG_PLAYER_STATEREQ), (std::vector<std::vector<u8>>{{7, 300 & 0xFF}}));
}

TEST_F(PlayerStateTest, TheLastStateSetOfAFrameIsEnteredWithItsPageSoundsAndNightVision)
{
    // Two sets in one frame: only the last is entered.
    EXPECT_TRUE(Receive(GLYNT_MSG_PLAYER_STATESET, {GLYNT_PLAYERSTATE_SPECTATING}));
    EXPECT_TRUE(Receive(GLYNT_MSG_PLAYER_STATESET, {GLYNT_PLAYERSTATE_PLAYING, 2}));
    // Switched on before Update so that entering the state has something to keep or to turn off.
    m_xOwner.m_bNightVision = true;
    m_pxState->Update();
    EXPECT_EQ(m_pxState->GetState(), GLYNT_PLAYERSTATE_PLAYING);
    EXPECT_EQ(m_pxState->GetStateParameter(), 2);
    EXPECT_TRUE(m_pxState->HasPlayed());
    EXPECT_TRUE(m_xOwner.m_bNightVision) << "Playing keeps night vision";
    // The menu's first update in a multiplayer game opens the join page; then the state's own page.
    EXPECT_EQ(m_xDesktop.m_xCalls, (std::vector<std::string>{"JoinGame", "Playing", "Text 1291", "Text 1289"}));

    // The same state again changes nothing; a team-spawn value while playing is ignored.
    m_xDesktop.m_xCalls.clear();
    EXPECT_TRUE(Receive(GLYNT_MSG_PLAYER_STATESET, {GLYNT_PLAYERSTATE_PLAYING}));
    EXPECT_TRUE(Receive(GLYNT_MSG_PLAYER_TEAMSPAWNALLOWED, {9}));
    m_pxState->Update();
    // The repeated set carried no parameter, so the earlier 2 becomes 0, and the ignored
    // team-spawn value 9 has not replaced it.
    EXPECT_EQ(m_pxState->GetStateParameter(), 0);
    EXPECT_TRUE(m_xDesktop.m_xCalls.empty());

    // This state adds no entry to the page list checked at the end, which begins with Dying.
    EnterState(GLYNT_PLAYERSTATE_SPAWNPROTECT);
    EXPECT_FALSE(m_xOwner.m_bNightVision) << "SpawnProtect turns it off";
    EnterState(GLYNT_PLAYERSTATE_DYING);
    EnterState(GLYNT_PLAYERSTATE_DEAD);
    EXPECT_TRUE(Receive(GLYNT_MSG_PLAYER_TEAMSPAWNALLOWED, {5}));
    // In the dead state the value takes effect as soon as the message is handled, without an
    // Update.
    EXPECT_EQ(m_pxState->GetStateParameter(), 5);
    EnterState(GLYNT_PLAYERSTATE_RESPAWNING);
    // The error has to arrive while respawning and be followed by an Update for the countdown page
    // to open. Entering play afterwards resets it to 0.
    EXPECT_TRUE(Receive(GLYNT_MSG_PLAYER_SPAWNERRORSET, {3}));
    m_pxState->Update();
    EnterState(GLYNT_PLAYERSTATE_PLAYING);
    EXPECT_EQ(m_pxState->GetSpawnError(), 0);
    // The sounds belong to leaving a state: one for Dying to Dead and one for Respawning to
    // Playing. The other changes in this test are silent.
    EXPECT_EQ(m_xOwner.m_xSounds, (std::vector<s32>{GLYNT_PlayerState_Client::SOUND_LEFT_DYING,
                                                    GLYNT_PlayerState_Client::SOUND_LEFT_RESPAWNING}));
    // Respawning shows the play page until a spawn error turns it into the countdown.
    EXPECT_EQ(m_xDesktop.m_xCalls, (std::vector<std::string>{"Dying", "Dead", "Playing", "Text 1291", "Text 1289",
                                                             "Respawning", "Playing", "Text 1291", "Text 1289"}));
}

TEST_F(PlayerStateTest, ARespawnRequestIsAnsweredWithItsOwnSentTime)
{
    // This request is valid with no payload; the reply is built from its sent time alone.
    EXPECT_TRUE(Receive(GLYNT_MSG_PLAYER_RESPAWNREQ, {}));
    EXPECT_TRUE(m_pxState->IsRespawnRequested());
    EXPECT_TRUE(m_pxState->IsRespawnAcknowledged());
    const std::vector<std::vector<u8>> xSent = Sent(GLYNT_MSG_PLAYER_RESPAWNACK);
    ASSERT_EQ(xSent.size(), 1u);
    Tevra_RecordReader xReader(xSent[0].data(), static_cast<u32>(xSent[0].size()));
    // Exact comparison is right here, as the time is sent back as the same f32 with no arithmetic
    // on it.
    EXPECT_EQ(xReader.ReadF32(), m_fClock);
    // A request sent before the last one is dropped and not answered.
    HostMessage xOld(GLYNT_MSG_PLAYER_RESPAWNREQ, {}, m_fClock - 0.001f);
    EXPECT_FALSE(m_pxState->HandleMessage(&xOld.xMessage));
    EXPECT_TRUE(Sent(GLYNT_MSG_PLAYER_RESPAWNACK).empty());
}

TEST_F(PlayerStateTest, SpawnParametersMustAddUpBeforeTheSnapshotIsRead)
{
    GLYNT_PlayerInfo xInfo;
    xInfo.Clear();
    xInfo.SetTeam(GLYNT_TEAM_MP_BETA);
    xInfo.SetSpawnZone(4);
    // Builds the packed player info, a two-byte snapshot length and then the snapshot. The length
    // is passed separately from the real number of bytes so the two can disagree. The buffer
    // starts as all 0xAB and the writer covers only the front, so the snapshot is whatever
    // remains.
    auto xMake = [&](u16 uCount, u32 uSnapshot) {
        std::vector<u8> xData(xInfo.GetPackedSize() + 2 + uSnapshot, 0xAB);
        Tevra_RecordWriter xWriter(xData.data(), static_cast<u32>(xData.size()));
        xInfo.Pack(xWriter);
        xWriter.WriteU16(uCount);
        return xData;
    };
    m_pxState->RequestSpawnParams(xInfo);
    {
        AssertCapture xCapture;
        // In order: a length one byte too long for the data, one byte too short, a length with no
        // snapshot behind it, and a single byte that cannot hold even the length field.
        const std::vector<u8> axBad[] = {xMake(6, 5), xMake(5, 6), xMake(5, 0), {0x01}};
        for (const std::vector<u8>& rxBad : axBad)
        {
            // A bad payload still counts as handled and returns true; the refusal shows only in
            // the accepted flag. An empty message is different and returns false.
            EXPECT_TRUE(Receive(GLYNT_MSG_PLAYER_SPAWNPARAMSSET, rxBad));
            EXPECT_FALSE(m_pxState->AreSpawnParametersAccepted());
        }
        EXPECT_FALSE(Receive(GLYNT_MSG_PLAYER_SPAWNPARAMSSET, {}));
        EXPECT_TRUE(xCapture.HasMessage("Invalid message data."));
        EXPECT_TRUE(xCapture.HasMessage("Empty Message."));
        EXPECT_TRUE(m_xOwner.m_xSnapshots.empty()) << "nothing reached the inventory";
        // -1 means no spawn choice yet, and a refused answer must not set one.
        EXPECT_EQ(m_pxState->GetSpawnChoice(), -1);
    }
    m_pxState->RequestSpawnParams(xInfo);
    EXPECT_TRUE(Receive(GLYNT_MSG_PLAYER_SPAWNPARAMSSET, xMake(5, 5)));
    EXPECT_TRUE(m_pxState->AreSpawnParametersAccepted());
    ASSERT_EQ(m_xOwner.m_xSnapshots.size(), 1u);
    // Just the five snapshot bytes reach the inventory, without the info or the length in front of
    // them.
    EXPECT_EQ(m_xOwner.m_xSnapshots[0], std::vector<u8>(5, 0xAB));
    // The choice is the spawn zone packed into the info above.
    EXPECT_EQ(m_pxState->GetSpawnChoice(), 4);
    EXPECT_EQ(m_pxState->GetStateParameter(), 2);
}

TEST_F(PlayerStateTest, MalformedHostMessagesChangeNothing)
{
    AssertCapture xCapture;
    // 9 is one past the last state, so this tests the edge of the range.
    EXPECT_FALSE(Receive(GLYNT_MSG_PLAYER_STATESET, {9}));
    EXPECT_FALSE(Receive(GLYNT_MSG_PLAYER_STATESET, {}));
    EXPECT_FALSE(Receive(GLYNT_MSG_PLAYER_SPAWNERRORSET, {}));
    EXPECT_FALSE(Receive(GLYNT_MSG_PLAYER_DROPFLAGREQ, {}));
    // Runs the step that would enter a stored state, so a refused set that had been kept would
    // show up here.
    m_pxState->Update();
    EXPECT_EQ(m_pxState->GetState(), GLYNT_PLAYERSTATE_STARTING);
    EXPECT_EQ(m_pxState->GetSpawnError(), 0);
    EXPECT_TRUE(xCapture.HasMessage("Invalid player state."));
    EXPECT_TRUE(xCapture.HasMessage("No timestamp for that type of message."));
    // A good state set still passes afterwards: no refused time was stored.
    EXPECT_TRUE(Receive(GLYNT_MSG_PLAYER_STATESET, {GLYNT_PLAYERSTATE_SPECTATING}));
}

// The host tells a dead player which teams he may change to; the kit page's team row offers only those.
TEST_F(PlayerStateTest, TheTeamsTheHostPermitsAreKeptFromItsDeadStateAndTeamSpawnMessages)
{
    EXPECT_EQ(m_pxState->GetTeamPermission(), GLYNT_PlayerState_Client::ALL_TEAMS) << "until the host says";
    // The second byte of a dead state set is the team mask, the same value that other states treat
    // as their parameter.
    ASSERT_TRUE(Receive(GLYNT_MSG_PLAYER_STATESET, {GLYNT_PLAYERSTATE_DEAD, 2}));
    m_pxState->Update();
    EXPECT_EQ(m_pxState->GetTeamPermission(), 2);
    EXPECT_TRUE(Receive(GLYNT_MSG_PLAYER_TEAMSPAWNALLOWED, {4}));
    EXPECT_EQ(m_pxState->GetTeamPermission(), 4);
    // A mask beyond the three team bits is reported and keeps the last one.
    AssertCapture xCapture;
    // 0x41 has bit 6 set as well as bit 0. The whole mask is refused instead of being trimmed to
    // its low bits, which would have given 1.
    Receive(GLYNT_MSG_PLAYER_TEAMSPAWNALLOWED, {0x41});
    EXPECT_TRUE(xCapture.HasMessage("Invalid team permission."));
    EXPECT_EQ(m_pxState->GetTeamPermission(), 4);
    // Out of the dead state the host's word stands until it speaks again.
    EnterState(GLYNT_PLAYERSTATE_RESPAWNING);
    EXPECT_EQ(m_pxState->GetTeamPermission(), 4);
}

TEST_F(PlayerStateTest, AnIdlePlayerIsWarnedThenDisconnected)
{
    // Limits of 1 s and 2 s let a few simulated frames reach both; the usual ones are put back at
    // the end because the core data outlives the test.
    GLYNT_Core_Data::Get().SetControllerMinIdleTime(1);
    GLYNT_Core_Data::Get().SetControllerMaxIdleTime(2);
    GLYNT_Game_State::ChangeState(GLYNT_Game_State::GLYNT_GAME_RULE_STATE_PLAYING, false, true);
    ASSERT_TRUE(GLYNT_Game_State::HasGameStarted());
    TestClock xClock;
    // The order matters: the clock moves, the timers take the new frame time from it, and only
    // then does the machine measure how long the player has been idle.
    auto xFrames = [&](u32 uCount) {
        for (u32 u = 0; u < uCount; ++u)
        {
            xClock.AdvanceMs(100);
            Tevra_Timers::UpdateFrameTime();
            m_pxState->Update();
        }
    };
    // 12 frames of 100 ms are 1.2 s, past the warning at 1 s but short of the disconnect at 2 s.
    xFrames(12);
    EXPECT_TRUE(m_pxState->GetMenu().GetMenuInputs().bIdleWarning);
    EXPECT_NE(GLYNT_Core_State::GetReason(), static_cast<u32>(GLYNT_Core_State::GLYNT_CONNECTION_PROBLEM_PLAYER_INACTIVITY));
    m_xOwner.m_bInput = true;
    xFrames(1);
    EXPECT_FALSE(m_pxState->GetMenu().GetMenuInputs().bIdleWarning) << "input restarts the count";
    m_xOwner.m_bInput = false;
    // The count restarted with the input frame, so these 2.5 s alone must pass the 2 s limit.
    xFrames(25);
    // The reason may still be pending or already be current, and either one shows that the idle
    // rule ended the connection.
    EXPECT_TRUE(GLYNT_Core_State::GetReason() == GLYNT_Core_State::GLYNT_CONNECTION_PROBLEM_PLAYER_INACTIVITY ||
                GLYNT_Core_State::GetPendingReason() == GLYNT_Core_State::GLYNT_CONNECTION_PROBLEM_PLAYER_INACTIVITY);
    GLYNT_Game_State::ChangeState(GLYNT_Game_State::GLYNT_GAME_RULE_STATE_LIMBO, false, true);
    GLYNT_Core_Data::Get().SetControllerMinIdleTime(120);
    GLYNT_Core_Data::Get().SetControllerMaxIdleTime(240);
}

// ---------------------------------------------------------------------------------------------------------------
// The pause pages on their own
// ---------------------------------------------------------------------------------------------------------------
namespace
{
// The score hooks below are lambdas without captures, so they read their answers from these flags
// instead of from locals of the test.
bool s_bTeamScores = false;
bool s_bInHill = false;
} // namespace

TEST_F(PlayerStateTest, TheMenuHoldsAMomentAndTheHillIsAnnouncedOnlyOnceScoresExist)
{
    GLYNT_Pause_PlayerStates& rxMenu = m_pxState->GetMenu();
    EXPECT_EQ(rxMenu.GetPlayerIndex(), 0);
    // Puts the menu in the state first; its calls are then cleared so that only a second opening
    // could leave an entry.
    rxMenu.SetState(GLYNT_Pause_PlayerStates::STATE_PLAYING);
    m_xDesktop.m_xCalls.clear();
    EXPECT_TRUE(rxMenu.EnterState(GLYNT_Pause_PlayerStates::STATE_PLAYING));
    EXPECT_TRUE(m_xDesktop.m_xCalls.empty()) << "the state held is not opened again";

    TestClock xClock;
    // Updates the menu directly and not through the player state machine, so only the menu's own
    // timing and announcements are tested.
    auto xFrame = [&](u32 uMs) {
        xClock.AdvanceMs(uMs);
        Tevra_Timers::UpdateFrameTime();
        rxMenu.Update();
    };
    m_xDesktop.m_bPauseOpen = true;
    xFrame(16);
    EXPECT_TRUE(rxMenu.IsMenuShowing());
    m_xDesktop.m_bPauseOpen = false;
    xFrame(200);
    EXPECT_TRUE(rxMenu.IsMenuShowing()) << "still counted 0.2 s after closing";
    // Now 0.35 s after closing, so the hold ends somewhere between 0.2 s and 0.35 s.
    xFrame(150);
    EXPECT_FALSE(rxMenu.IsMenuShowing());

    // Team king of the hill: nothing until both teams' scores exist, then each step in or out is posted once.
    GLYNT_Core::SetGameTypeID(GLYNT_GAME_TYPE_TKOTH);
    GLYNT_Pause_PlayerStates::ScoreHooks xHooks;
    xHooks.pfnHasTeamScores = [](s32, s32) { return s_bTeamScores; };
    xHooks.pfnIsPlayerInHillZone = [](Tevra_Guid) { return s_bInHill; };
    GLYNT_Pause_PlayerStates::SetScoreHooks(xHooks);
    m_xDesktop.m_xCalls.clear();
    // The player is inside before any scores exist. The silent frame must not use up the
    // announcement, which is expected once the scores appear.
    s_bInHill = true;
    xFrame(16);
    EXPECT_TRUE(m_xDesktop.m_xCalls.empty());
    s_bTeamScores = true;
    xFrame(16);
    xFrame(16);
    s_bInHill = false;
    xFrame(16);
    // The first frame with scores gives the entry text and a refresh, the second only a refresh,
    // and the third the exit text and a refresh. The score item is therefore refreshed every
    // frame, but the text is posted only on a change.
    EXPECT_EQ(m_xDesktop.m_xCalls, (std::vector<std::string>{"Text 1316", "Score", "Score", "Text 1317", "Score"}));
    // Hooks and flags are static, so they are reset here to keep later tests from seeing them;
    // s_bInHill is already false.
    GLYNT_Pause_PlayerStates::SetScoreHooks({});
    s_bTeamScores = false;
}

TEST_F(PlayerStateTest, WithoutADesktopAMultiplayerPlayerAsksToPlayOnceWhenWaitingToJoinOrDead)
{
    // With the desktop its pages ask: nothing goes out by itself.
    m_pxState->Update();
    EnterState(GLYNT_PLAYERSTATE_DEAD);
    m_pxState->Update();
    EXPECT_TRUE(Sent(GLYNT_MSG_PLAYER_STATEREQ).empty());

    GLYNT_Pause_PlayerStates::SetDesktop(nullptr);
    struct Case
    {
        s32 iState;
        bool bMultiplayer;
        std::size_t uRequests;
    };
    // The last case repeats Dead without multiplayer rules, to show that the request depends on
    // the rules as well as on the state.
    const Case axCases[] = {
        {GLYNT_PLAYERSTATE_STARTING, true, 1}, {GLYNT_PLAYERSTATE_DEAD, true, 1},
        {GLYNT_PLAYERSTATE_SPECTATING, true, 0}, {GLYNT_PLAYERSTATE_DYING, true, 0},
        {GLYNT_PLAYERSTATE_DEAD, false, 0},
    };
    for (const Case& rxCase : axCases)
    {
        SCOPED_TRACE(rxCase.iState);
        GLYNT_Core_Data::Get().GetCurrentGameRules().m_bMultiplayerRules = rxCase.bMultiplayer ? 1 : 0;
        // Each case starts from Playing, so the state under test is really entered; setting a
        // state already held changes nothing, and two cases use Dead.
        EnterState(GLYNT_PLAYERSTATE_PLAYING);
        // Called for its side effect: it throws away whatever was sent on the way into Playing.
        Sent(GLYNT_MSG_PLAYER_STATEREQ);
        EnterState(rxCase.iState);
        // Five further updates would expose a request that is repeated each frame instead of being
        // sent once.
        for (u32 u = 0; u < 5; ++u)
            m_pxState->Update();
        const std::vector<std::vector<u8>> xSent = Sent(GLYNT_MSG_PLAYER_STATEREQ);
        ASSERT_EQ(xSent.size(), rxCase.uRequests);
        // With no request expected the list is empty, and xSent[0] must not be touched.
        if (rxCase.uRequests)
        {
            EXPECT_EQ(xSent[0], (std::vector<u8>{GLYNT_PLAYERSTATE_PLAYING, 0}));
        }
    }
}
