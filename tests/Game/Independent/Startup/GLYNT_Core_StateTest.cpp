/*
 * Drives the game's connection state machine from start to joined or terminated as a single
 * player, a host, a client and a dedicated server, and checks the reasons, messages and rule
 * states that come out. The tests share one fixture, which advances the game frame by frame and
 * can stand a fake transport in for the network. A host test starts the game, connects a machine,
 * hands the host a message as if that machine had sent it, runs a frame, and then reads what the
 * transport was given for that machine. The frame must come between the two, since messages are
 * taken and answered inside it. Clearing the transport between steps keeps an earlier answer from
 * being read as a later one.
 */
#include "Game/Independent/Startup/GLYNT_Core_State.h"

#include "GameCoreTestSupport.h"

#include "Game/Independent/Startup/GLYNT_Core.h"
#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/Startup/GLYNT_Game_Core.h"
#include "Game/Independent/Startup/GLYNT_Game_State.h"
#include "Game/Independent/Rules/GLYNT_Mission_Table.h"
#include "Game/Independent/Entity/Actor/Human/GLYNT_PlayerInfo.h"
#include "Game/Independent/Player/Server/GLYNT_ServerEntity_Player.h"
#include "Game/Independent/Network/GLYNT_Server.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Game/Independent/Platform/GLYNT_Platform.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_NetProtocol.h"
#include "Independent/Network/Tevra_Network.h"
#include "Support/AssertCapture.h"
#include "Support/RemoteReportCapture.h"

#include <algorithm>
#include "Independent/Core/Tevra_Random.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{
using State = GLYNT_Core_State;

// Reads the state afresh at each call, so the lambdas given to RunUntil can use it without
// capturing anything.
bool InConnectionState(u32 uState)
{
    return GLYNT_Core_State::GetState() == uState;
}

using Connection = GameCoreTest;
} // namespace

// Samples both state machines after each frame and notes a state only when it differs from the
// last one noted, so a long stay gives one entry. A state entered and left within a single frame
// would not show up in the lists.
TEST_F(Connection, SinglePlayerRunsTheConnectionStatesIntoJoinedAndTheRuleStatesToPlaying)
{
    GLYNT_Core::SetEnvironmentPath("Depot");
    std::vector<u32> xStates;
    std::vector<u32> xRuleStates;
    u32 uFramesToPlaying = 0;
    // The cap of 100 frames turns a start that gets stuck into a failed comparison below instead
    // of an endless loop.
    for (; uFramesToPlaying < 100 && GLYNT_Game_State::GetState() != GLYNT_Game_State::GLYNT_GAME_RULE_STATE_PLAYING;
         ++uFramesToPlaying)
    {
        Frame();
        if (xStates.empty() || xStates.back() != State::GetState())
            xStates.push_back(State::GetState());
        // Rule states count only once the game has started; whatever the rule machine holds during
        // the load stays out of the list.
        if (State::IsGameStarted() && (xRuleStates.empty() || xRuleStates.back() != GLYNT_Game_State::GetState()))
            xRuleStates.push_back(GLYNT_Game_State::GetState());
    }
    EXPECT_EQ(xStates, (std::vector<u32>{State::GLYNT_GAMECONNECTION_GUID, State::GLYNT_GAMECONNECTION_LOADING,
                                         State::GLYNT_GAMECONNECTION_JOINGAME, State::GLYNT_GAMECONNECTION_JOINED}));
    EXPECT_EQ(xRuleStates, (std::vector<u32>{GLYNT_Game_State::GLYNT_GAME_RULE_STATE_LIMBO,
                                             GLYNT_Game_State::GLYNT_GAME_RULE_STATE_STARTING,
                                             GLYNT_Game_State::GLYNT_GAME_RULE_STATE_PLAYING}));
    // Starting lasts 2 s of 100 ms frames; everything before it takes a few frames.
    EXPECT_GE(uFramesToPlaying, 21u);
    // 2 s of Starting are 20 frames, so the lower bound of 21 asks for at least one frame before
    // it, and 32 leaves 12 for the connection states and Limbo.
    EXPECT_LE(uFramesToPlaying, 32u);
    // A lone player is served by its own machine: it counts as the server although no outside
    // network is active.
    EXPECT_TRUE(Tevra_Network::IsServer());
    EXPECT_FALSE(Tevra_Network::IsExternalNetworkActive());
    EXPECT_EQ(GLYNT_Game_Core::GetNumberLocalPlayers(), 1u);
    EXPECT_EQ(State::GetJoinedCount(), 1);
}

// Follows a load that cannot succeed through its retries, the termination and the reset, then on
// to the front end. The later checks look for things the load changes while it runs and has to
// give back.
TEST_F(Connection, AFailedLoadIsRetriedForTwoSecondsThenEndsWithItsReasonAndLeavesNothingHeld)
{
    // Both captures must exist before the load fails, because the assertion's message and the
    // reason's text are looked up in them afterwards.
    AssertCapture xCapture;
    DebugOutputCapture xOutput;
    // Set to true beforehand so that the check at the end means something: if the load switched
    // the pause off and did not restore it, the value would still be false there.
    GLYNT_Platform::SetPauseWhenInactive(true);
    GLYNT_Core::SetEnvironmentPath("Nowhere");
    ASSERT_TRUE(RunUntil([] { return InConnectionState(State::GLYNT_GAMECONNECTION_LOADING); }));
    u32 uFrames = 0;
    // The count begins after RunUntil has seen the loading state, so the frame that entered it is
    // not included; that is why the bounds sit close to the 20 frames of the retry time.
    while (InConnectionState(State::GLYNT_GAMECONNECTION_LOADING) && uFrames < 100)
    {
        Frame();
        ++uFrames;
    }
    EXPECT_GE(uFrames, 20u); // 2 s of 100 ms frames
    EXPECT_LE(uFrames, 22u);
    Frame(); // the terminated state's entry
    EXPECT_EQ(State::GetReason(), State::GLYNT_CONNECTION_PROBLEM_FAILED_TO_LOAD);
    EXPECT_TRUE(xCapture.HasMessage("failed to load env"));
    EXPECT_NE(xOutput.Text().find("Failed to load the level \"Environments\\Nowhere.pc\"."), std::string::npos);
    EXPECT_NE(xOutput.Text().find("Terminated. (GLYNT_CONNECTION_PROBLEM_FAILED_TO_LOAD"), std::string::npos);
    // Nothing of the load stays: no loading flag, the pump's background pause back, the game time running.
    EXPECT_FALSE(GLYNT_Core::IsLevelLoading());
    EXPECT_TRUE(GLYNT_Platform::GetPauseWhenInactive());
    EXPECT_EQ(Tevra_Timers::GetGameTimeScale(), 1.0f);
    // A failed load is not a map change, so the reset is a full one and takes the network down
    // too.
    EXPECT_FALSE(Tevra_Network::IsNetworkInitialised());

    // The box has nobody to dismiss it: idle, then back to the front end.
    ASSERT_TRUE(RunUntil([] { return GLYNT_Core::GetCoreState() == GLYNT_Core::GLYNT_CORE_STATE_FRONTEND; }, 3));
}

// The first termination wins: once one is accepted, a later call returns false and leaves the
// reason alone. "Not disconnected" is no usable reason for an end, so in the Guid state it is
// replaced by the lost server.
TEST_F(Connection, TerminatingInGuidWithoutAReasonMeansTheServerIsLostAndASecondTerminationIsRefused)
{
    GLYNT_Core::SetEnvironmentPath("Depot");
    Frame();
    ASSERT_TRUE(InConnectionState(State::GLYNT_GAMECONNECTION_GUID));
    EXPECT_TRUE(State::TerminateConnection(TEVRA_NDR_NOTDISCONNECTED));
    EXPECT_EQ(State::GetReason(), State::GLYNT_CONNECTION_PROBLEM_SERVER_LOST);
    EXPECT_FALSE(State::TerminateConnection(State::GLYNT_CONNECTION_PROBLEM_QUIT_TO_OS));
    EXPECT_EQ(State::GetReason(), State::GLYNT_CONNECTION_PROBLEM_SERVER_LOST);

    // Entering the in-game state again begins a new connection, which can be terminated anew.
    // Without this the next call would be refused like the one above.
    GLYNT_Core::SetCoreState(GLYNT_Core::GLYNT_CORE_STATE_INGAME);
    Frame();
    // A real reason is stored as given, and the engine's own codes share the one reason value with
    // the game's connection problems.
    EXPECT_TRUE(State::TerminateConnection(TEVRA_NDR_SERVERFULL));
    EXPECT_EQ(State::GetReason(), static_cast<u32>(TEVRA_NDR_SERVERFULL));
}

// Takes a joined game through termination once per row. The first update after it does the report
// and the reset, the second moves on: to Loading for a map change, with network and local players
// kept, or to Idle after a full reset.
TEST_F(Connection, TheTerminatedStateGoesOnByItsReason)
{
    struct Case
    {
        u32 uReason;
        u32 uNextState;
        bool bKeepsNetworkAndPlayers; // a map change: a partial reset
    };
    const Case axCases[] = {
        {State::GLYNT_CONNECTION_PROBLEM_SERVER_NEXTMAP, State::GLYNT_GAMECONNECTION_LOADING, true},
        {State::GLYNT_CONNECTION_PROBLEM_SERVER_WRONG_GAME_MAP, State::GLYNT_GAMECONNECTION_LOADING, true},
        {State::GLYNT_CONNECTION_PROBLEM_CLIENT_WRONG_MAP, State::GLYNT_GAMECONNECTION_LOADING, true},
        {State::GLYNT_CONNECTION_PROBLEM_SERVER_NO_MORE_MAPS, State::GLYNT_GAMECONNECTION_IDLE, false},
        {State::GLYNT_CONNECTION_PROBLEM_CONNECTION_ABORTED, State::GLYNT_GAMECONNECTION_IDLE, false},
        {State::GLYNT_CONNECTION_PROBLEM_QUIT_TO_FRONTEND, State::GLYNT_GAMECONNECTION_IDLE, false},
        {State::GLYNT_CONNECTION_PROBLEM_QUIT_TO_OS, State::GLYNT_GAMECONNECTION_IDLE, false},
        {TEVRA_NDR_SERVERKICK, State::GLYNT_GAMECONNECTION_IDLE, false},
    };
    const GLYNT_Mission* pxDepot = GLYNT_Mission_Table::FindMissionByName("Depot");
    for (const Case& rxCase : axCases)
    {
        // Set again for each row because the wrong-map rows leave the current mission null, and
        // the next row needs one to load.
        GLYNT_Core::SetCurrentMission(pxDepot);
        GLYNT_Core::SetCoreState(GLYNT_Core::GLYNT_CORE_STATE_INGAME);
        ASSERT_TRUE(RunUntil([] { return InConnectionState(State::GLYNT_GAMECONNECTION_JOINED); })) << rxCase.uReason;
        ASSERT_TRUE(State::TerminateConnection(rxCase.uReason));
        ASSERT_TRUE(InConnectionState(State::GLYNT_GAMECONNECTION_TERMINATED)) << rxCase.uReason;
        // Update is called directly rather than through a frame, so that the reset and the step to
        // the next state can be checked apart.
        State::Update(); // the entry: the report and the reset
        EXPECT_EQ(Tevra_Network::IsNetworkInitialised(), rxCase.bKeepsNetworkAndPlayers) << rxCase.uReason;
        EXPECT_EQ(GLYNT_Game_Core::AreLocalPlayersCreated(), rxCase.bKeepsNetworkAndPlayers) << rxCase.uReason;
        State::Update();
        EXPECT_EQ(State::GetState(), rxCase.uNextState) << rxCase.uReason;
        if (rxCase.uNextState == State::GLYNT_GAMECONNECTION_LOADING)
        {
            // The reason must be gone before the new load, or the fresh connection would start
            // with the old one's problem still recorded.
            EXPECT_EQ(State::GetReason(), State::GLYNT_CONNECTION_PROBLEM_NONE) << rxCase.uReason;
        }
        // A refused map leaves the mission to the server's word.
        const bool bWrongMap = rxCase.uReason == State::GLYNT_CONNECTION_PROBLEM_SERVER_WRONG_GAME_MAP ||
                               rxCase.uReason == State::GLYNT_CONNECTION_PROBLEM_CLIENT_WRONG_MAP;
        // Only the two wrong-map reasons clear the mission. The next-map reason also goes back to
        // Loading, but with a mission already set.
        EXPECT_EQ(GLYNT_Core::GetCurrentMission() == nullptr, bWrongMap) << rxCase.uReason;
    }
}

// A termination asked for while the rule states are being updated is held as a pending reason and
// applied once they have finished, so the connection is not torn down underneath them.
TEST_F(Connection, ATerminationWhileTheRuleStatesRunWaitsUntilTheyAreDone)
{
    GLYNT_Core::SetEnvironmentPath("Depot");
    ASSERT_TRUE(RunUntil([] { return GLYNT_Game_State::GetState() == GLYNT_Game_State::GLYNT_GAME_RULE_STATE_PLAYING; }));
    // The failed mission's pause ends the connection from inside the game frame.
    GLYNT_Game_State::EnterFailed();
    // Sampled between frames. It would turn true if a pending reason were carried over into the
    // next frame, which is what must not happen.
    bool bSeenDeferred = false;
    for (u32 u = 0; u < 60 && InConnectionState(State::GLYNT_GAMECONNECTION_JOINED); ++u)
    {
        Frame();
        bSeenDeferred = bSeenDeferred || State::GetPendingReason() != State::GLYNT_CONNECTION_PROBLEM_NONE;
    }
    EXPECT_FALSE(bSeenDeferred); // applied in the same frame, after the rule states
    EXPECT_TRUE(InConnectionState(State::GLYNT_GAMECONNECTION_TERMINATED));
    EXPECT_EQ(State::GetReason(), State::GLYNT_CONNECTION_PROBLEM_QUIT_TO_FRONTEND);
    EXPECT_GT(GLYNT_Game_State::GetGameTimeInState(), 0.0f);
}

// In these rows the text IDs run in blocks: 762 plus the reason for the engine's codes (8 gives
// 770), 776 plus the reason less 100 for the game's (107 gives 783), and 968 plus the reason less
// 121 for the second group (124 gives 971). Reasons 14 and 100 therefore share text 776.
TEST_F(Connection, ReasonsHaveNamesTextsAndTitles)
{
    struct Case
    {
        u32 uReason;
        const char16_t* pwcName;
        s32 iText;
        s32 iTitle;
    };
    // The last two rows are the edge cases. Reason 7 lies inside the engine's block and so has a
    // text, 762 + 7 = 769, but no name of its own; 999 lies outside the blocks and gets the
    // fallback text 1846 as well as the fallback name.
    const Case axCases[] = {
        {0, u"TEVRA_NDR_NOTDISCONNECTED", 762, 797},
        {8, u"TEVRA_NDR_SERVERFULL", 770, 798},
        {14, u"TEVRA_NDR_WRONG_CHALLENGE_RESPONSE", 776, 797},
        {100, u"GLYNT_CONNECTION_PROBLEM_ENGINE", 776, 797},
        {107, u"GLYNT_CONNECTION_PROBLEM_SERVER_WRONG_GAME_MAP", 783, 798},
        {120, u"GLYNT_CONNECTION_PROBLEM_PROFILE_ID_BANNED", 796, 798},
        {121, u"GLYNT_CONNECTION_PROBLEM_START_OF_GROUP2", 968, 797},
        {124, u"GLYNT_CONNECTION_PROBLEM_PLAYER_INACTIVITY", 971, 797},
        {7, u"GLYNT_CONNECTION_UNKNOWNREASON", 769, 797},
        {999, u"GLYNT_CONNECTION_UNKNOWNREASON", 1846, 797},
    };
    for (const Case& rxCase : axCases)
    {
        // Wrapped in a string so that the characters are compared; two bare pointers would be
        // compared by address.
        EXPECT_EQ(std::u16string(State::GetReasonName(rxCase.uReason)), rxCase.pwcName) << rxCase.uReason;
        EXPECT_EQ(State::GetReasonTextID(rxCase.uReason), rxCase.iText) << rxCase.uReason;
        EXPECT_EQ(State::GetReasonTitleID(rxCase.uReason), rxCase.iTitle) << rxCase.uReason;
    }
}

// ---- The host's side of the join ----

TEST_F(Connection, TheHostAcceptsAJoinOnlyFromTheMachineThatHoldsTheGuidsItNames)
{
    // Two machines are needed so that the second can name a GUID that is registered, but to
    // somebody else.
    HostGame();
    s32 iFirst = -1;
    s32 iSecond = -1;
    const Tevra_Guid uFirst = ConnectMachine(iFirst);
    const Tevra_Guid uSecond = ConnectMachine(iSecond);
    {
        // The capture covers the two refused requests only; the genuine join further down runs
        // without it.
        AssertCapture xCapture;
        // The second machine asks to join as the first machine's player: not taken at all.
        FakeReceive(static_cast<u32>(iSecond), GLYNT_MSG_JOINGAME_CLIENTREQ, TEVRA_GUID_SERVER, uFirst,
                    JoinBlock(uFirst, "Depot"));
        Frame();
        // A From that the sending machine does not hold stops the message before the join looks at
        // it, so there is no refusal to send, and the machine whose player was named hears nothing
        // either.
        EXPECT_TRUE(MessageIds(m_xTransport.MessagesTo(static_cast<u32>(iFirst))).empty());
        EXPECT_TRUE(MessageIds(m_xTransport.MessagesTo(static_cast<u32>(iSecond))).empty());

        // From its own player, but naming the first machine's player in the block: refused as cheating.
        FakeReceive(static_cast<u32>(iSecond), GLYNT_MSG_JOINGAME_CLIENTREQ, TEVRA_GUID_SERVER, uSecond,
                    JoinBlock(uFirst, "Depot"));
        Frame();
        const std::vector<FakeSentMessage> xToSecond = GameMessages(m_xTransport.MessagesTo(static_cast<u32>(iSecond)));
        ASSERT_EQ(MessageIds(xToSecond), std::vector<u16>{GLYNT_MSG_CLIENT_TERMINATED});
        // The terminated message starts with the reason as 32 bits; a value that goes with the
        // reason follows at offset 4.
        EXPECT_EQ(xToSecond[0].ReadU32(0), static_cast<u32>(TEVRA_NDR_CHEATING));
    }

    // The first machine for its own player: the state, the clock and the settings, then the acknowledgement.
    m_xTransport.Clear();
    FakeReceive(static_cast<u32>(iFirst), GLYNT_MSG_JOINGAME_CLIENTREQ, TEVRA_GUID_SERVER, uFirst,
                JoinBlock(uFirst, "Depot"));
    Frame();
    std::vector<FakeSentMessage> xToFirst = GameMessages(m_xTransport.MessagesTo(static_cast<u32>(iFirst)));
    // The host's score table (0x805F) goes to its players every half second and may follow in the same frame.
    xToFirst.erase(std::remove_if(xToFirst.begin(), xToFirst.end(),
                                  [](const FakeSentMessage& rxSent) { return rxSent.uMessageId == 0x805F; }),
                   xToFirst.end());
    // The acknowledgement comes last, so the client already has the state, the clock and the
    // settings when it learns that it has joined.
    const std::vector<u16> xExpected = {GLYNT_MSG_GAME_STATESET, GLYNT_MSG_GAME_CLOCKSET, GLYNT_MSG_GAME_SETTINGSSET,
                                        GLYNT_MSG_JOINGAME_SERVERACK};
    // The removal below starts at the second entry, so the join's own state message stays and only
    // repeats go: state, clock, settings, state, acknowledgement becomes the expected four.
    std::vector<u16> xIds = MessageIds(xToFirst);
    // The periodic state broadcast may fall into the same frame.
    xIds.erase(std::remove(xIds.begin() + 1, xIds.end(), GLYNT_MSG_GAME_STATESET), xIds.end());
    EXPECT_EQ(xIds, xExpected);
    // The score table had to be taken out of the list above, as it could otherwise stand behind
    // the acknowledgement and be picked up here.
    const FakeSentMessage& rxAck = xToFirst.back();
    EXPECT_EQ(rxAck.xData.size(), GLYNT_Core_Data::NETWORK_CHUNK_SIZE + JoinBlock(uFirst, "Depot").size());
    EXPECT_TRUE(rxAck.bGuaranteed);
}

// A join block names the sending machine's own players and nothing else: not 999, not the host's player, not a
// GUID past the machine's own. Each is refused with a report, never an assertion, and makes no server player;
// a join request From 999 is the host's own and never reaches the game. A machine joins with its true block.
TEST_F(Connection, AJoinBlockNamingAnyoneButTheSendersPlayersIsRefused)
{
    HostGame();
    struct Case
    {
        const char* pcName;
        bool bFromOwnPlayer; // From the machine's player, or From 999
        Tevra_Guid uFirstGuid; // 0: the machine's player
        s32 iPlayers;
        bool bTerminated; // refused by the join itself, which tells the machine why
    };
    // Each row spoils one thing in an otherwise good request. In the third the block starts at the
    // machine's own player but claims two, so the second GUID is one past what the machine holds.
    const Case axCases[] = {
        {"block naming 999", true, TEVRA_GUID_UNREGISTERED, 1, true},
        {"block naming the host's player", true, TEVRA_GUID_FIRST_PLAYER, 1, true},
        {"block running past the machine's player", true, 0, 2, true},
        {"request From 999", false, 0, 1, false},
    };
    for (const Case& rxCase : axCases)
    {
        // Each row connects a machine of its own, so it does not depend on what the previous
        // refusal did to that machine.
        s32 iMachine = -1;
        const Tevra_Guid uPlayer = ConnectMachine(iMachine);
        const Tevra_Guid uFirst = rxCase.uFirstGuid ? rxCase.uFirstGuid : uPlayer;
        // Made after the machine has connected, so that the count covers this request and not the
        // connecting.
        RemoteReportCapture xReports;
        FakeReceive(static_cast<u32>(iMachine), GLYNT_MSG_JOINGAME_CLIENTREQ, TEVRA_GUID_SERVER,
                    rxCase.bFromOwnPlayer ? uPlayer : TEVRA_GUID_UNREGISTERED,
                    JoinBlock(uFirst, "Depot", rxCase.iPlayers));
        Frame();
        EXPECT_NE(xReports.Count(), 0u) << rxCase.pcName;
        const std::vector<FakeSentMessage> xAnswers = GameMessages(m_xTransport.MessagesTo(static_cast<u32>(iMachine)));
        if (rxCase.bTerminated)
        {
            ASSERT_EQ(MessageIds(xAnswers), std::vector<u16>{GLYNT_MSG_CLIENT_TERMINATED}) << rxCase.pcName;
            EXPECT_EQ(xAnswers[0].ReadU32(0), static_cast<u32>(TEVRA_NDR_CHEATING)) << rxCase.pcName;
        }
        else
        {
            EXPECT_TRUE(xAnswers.empty()) << rxCase.pcName;
        }
        EXPECT_EQ(GLYNT_ServerEntity_Player::FindPlayer(TEVRA_GUID_UNREGISTERED), nullptr) << rxCase.pcName;
        EXPECT_EQ(GLYNT_ServerEntity_Player::FindPlayer(uPlayer), nullptr) << rxCase.pcName;
        m_xTransport.Clear();
    }

    // The same request with nothing spoiled, on the same host: it shows that the refusals above
    // come from the changed field and not from the setup.
    s32 iMachine = -1;
    const Tevra_Guid uPlayer = ConnectMachine(iMachine);
    FakeReceive(static_cast<u32>(iMachine), GLYNT_MSG_JOINGAME_CLIENTREQ, TEVRA_GUID_SERVER, uPlayer,
                JoinBlock(uPlayer, "Depot"));
    Frame();
    // The acknowledgement; the score table the host sends its players may follow it in the same frame.
    const std::vector<u16> xIds = MessageIds(m_xTransport.MessagesTo(static_cast<u32>(iMachine)));
    EXPECT_NE(std::find(xIds.begin(), xIds.end(), GLYNT_MSG_JOINGAME_SERVERACK), xIds.end());
    EXPECT_EQ(std::find(xIds.begin(), xIds.end(), GLYNT_MSG_CLIENT_TERMINATED), xIds.end());
    EXPECT_NE(GLYNT_ServerEntity_Player::FindPlayer(uPlayer), nullptr);
}

// A create request is answered with one create message to the machine that asked, never to every machine: a
// request From 999, From the entity it asks about, or From another machine's player is refused with a report.
TEST_F(Connection, ACreateRequestIsAnsweredToTheAskingMachineAlone)
{
    HostGame();
    const Tevra_Guid uHostsPlayer = TEVRA_GUID_FIRST_PLAYER;
    // The entity asked about must exist; otherwise the refusals below would pass simply because
    // there was nothing to create.
    ASSERT_NE(GLYNT_ServerEntity_Player::FindPlayer(uHostsPlayer), nullptr);
    s32 iAsker = -1;
    s32 iOther = -1;
    const Tevra_Guid uAsker = ConnectMachine(iAsker);
    const Tevra_Guid uOther = ConnectMachine(iOther);
    // Entity messages go to machines that have joined.
    for (const auto& [iMachine, uPlayer] : {std::pair{iAsker, uAsker}, std::pair{iOther, uOther}})
    {
        FakeReceive(static_cast<u32>(iMachine), GLYNT_MSG_JOINGAME_CLIENTREQ, TEVRA_GUID_SERVER, uPlayer,
                    JoinBlock(uPlayer, "Depot"));
        // Two frames lie between the joins because the host answers a join within a tenth of a
        // second of another with a retry request, which would leave the second machine outside the
        // game.
        Frames(2);
    }
    // Counts only create messages that come From the host's player, so those for other entities,
    // such as the newly joined players, do not disturb the result.
    const auto Creates = [&](s32 iMachine) {
        u32 uCount = 0;
        for (const FakeSentMessage& rxSent : m_xTransport.MessagesTo(static_cast<u32>(iMachine)))
            uCount += rxSent.uMessageId == GLYNT_MSG_CLIENTCREATE && rxSent.uFrom == uHostsPlayer ? 1 : 0;
        return uCount;
    };
    for (Tevra_Guid uFrom : {TEVRA_GUID_UNREGISTERED, uHostsPlayer, uOther})
    {
        // Drops what the joins, or the previous round, sent; a create message left over from there
        // would be counted as an answer.
        m_xTransport.Clear();
        RemoteReportCapture xReports;
        FakeReceive(static_cast<u32>(iAsker), TEVRA_MSG_REQUESTCREATE, uHostsPlayer, uFrom, {});
        Frame();
        EXPECT_NE(xReports.Count(), 0u) << uFrom;
        // Both machines are added up, since a wrongly accepted request could be answered to either
        // of them.
        EXPECT_EQ(Creates(iAsker) + Creates(iOther), 0u) << uFrom;
    }

    m_xTransport.Clear();
    FakeReceive(static_cast<u32>(iAsker), TEVRA_MSG_REQUESTCREATE, uHostsPlayer, uAsker, {});
    Frame();
    EXPECT_EQ(Creates(iAsker), 1u);
    EXPECT_EQ(Creates(iOther), 0u);

}

// The host takes at most one join per tenth of a second. Both requests wait for the same frame, so
// the first is accepted and the second meets the limit.
TEST_F(Connection, ASecondJoinWithinATenthOfASecondIsAskedToRetry)
{
    HostGame();
    s32 iFirst = -1;
    s32 iSecond = -1;
    const Tevra_Guid uFirst = ConnectMachine(iFirst);
    const Tevra_Guid uSecond = ConnectMachine(iSecond);
    FakeReceive(static_cast<u32>(iFirst), GLYNT_MSG_JOINGAME_CLIENTREQ, TEVRA_GUID_SERVER, uFirst,
                JoinBlock(uFirst, "Depot"));
    FakeReceive(static_cast<u32>(iSecond), GLYNT_MSG_JOINGAME_CLIENTREQ, TEVRA_GUID_SERVER, uSecond,
                JoinBlock(uSecond, "Depot"));
    Frame(10);
    const std::vector<FakeSentMessage> xToSecond = GameMessages(m_xTransport.MessagesTo(static_cast<u32>(iSecond)));
    ASSERT_EQ(MessageIds(xToSecond), std::vector<u16>{GLYNT_MSG_JOINGAME_RETRYREQ});
    ASSERT_EQ(xToSecond[0].xData.size(), 1u);
    // The retry request's whole content is one byte, the reason for asking the machine to wait.
    EXPECT_EQ(xToSecond[0].xData[0], State::GLYNT_CONNECTION_PROBLEM_SERVER_BUSY);

    m_xTransport.Clear();
    // This frame and the 10 ms one that takes the new request put it 110 ms after the accepted
    // join, just past the limit.
    Frame(100);
    FakeReceive(static_cast<u32>(iSecond), GLYNT_MSG_JOINGAME_CLIENTREQ, TEVRA_GUID_SERVER, uSecond,
                JoinBlock(uSecond, "Depot"));
    Frame(10);
    EXPECT_EQ(MessageIds(m_xTransport.MessagesTo(static_cast<u32>(iSecond))).back(), GLYNT_MSG_JOINGAME_SERVERACK);
}

// Being connected and being in the game are separate: a machine has a GUID as soon as it connects,
// but its server-side player exists only from the accepted join until the machine is removed.
TEST_F(Connection, AJoinMakesThePlayersServerHalfWhichGoesWithItsMachine)
{
    HostGame();
    // The host's own player joined first, and plays on the host.
    const Tevra_Guid uHostPlayer = Tevra_Network::GetClientID();
    ASSERT_NE(GLYNT_ServerEntity_Player::FindPlayer(uHostPlayer), nullptr);
    EXPECT_TRUE(GLYNT_Server::IsLivePlayer(uHostPlayer));

    // A machine that has only connected has no player in the game yet; once it joins it has.
    s32 iMachine = -1;
    const Tevra_Guid uPlayer = ConnectMachine(iMachine);
    EXPECT_FALSE(GLYNT_Server::IsLivePlayer(uPlayer));
    FakeReceive(static_cast<u32>(iMachine), GLYNT_MSG_JOINGAME_CLIENTREQ, TEVRA_GUID_SERVER, uPlayer,
                JoinBlock(uPlayer, "Depot"));
    Frame();
    // Not to be used once the machine has been removed, as the player goes with it; the checks
    // after that look the player up again by GUID.
    const GLYNT_ServerEntity_Player* pxPlayer = GLYNT_ServerEntity_Player::FindPlayer(uPlayer);
    ASSERT_NE(pxPlayer, nullptr);
    EXPECT_TRUE(GLYNT_Server::IsLivePlayer(uPlayer));
    EXPECT_NE(pxPlayer->GetInventory(), nullptr);

    // The machine leaves: its player goes, the host's stays.
    ASSERT_TRUE(Tevra_Network::RemoveMachine(iMachine));
    Frames(2);
    EXPECT_EQ(GLYNT_ServerEntity_Player::FindPlayer(uPlayer), nullptr);
    EXPECT_FALSE(GLYNT_Server::IsLivePlayer(uPlayer));
    EXPECT_NE(GLYNT_ServerEntity_Player::FindPlayer(uHostPlayer), nullptr);
}

// A join for another mission is refused by a termination message that also tells the client which
// game type the server runs, so that it can load again to match. The refusal ends nothing on the
// host itself.
TEST_F(Connection, APlayerOnAnotherMissionIsRefusedWithTheServersGameType)
{
    HostGame();
    s32 iMachine = -1;
    const Tevra_Guid uPlayer = ConnectMachine(iMachine);
    DebugOutputCapture xOutput;
    FakeReceive(static_cast<u32>(iMachine), GLYNT_MSG_JOINGAME_CLIENTREQ, TEVRA_GUID_SERVER, uPlayer,
                JoinBlock(uPlayer, "Yard"));
    Frame();
    const std::vector<FakeSentMessage> xSent = GameMessages(m_xTransport.MessagesTo(static_cast<u32>(iMachine)));
    ASSERT_EQ(MessageIds(xSent), std::vector<u16>{GLYNT_MSG_CLIENT_TERMINATED});
    EXPECT_EQ(xSent[0].ReadU32(0), static_cast<u32>(State::GLYNT_CONNECTION_PROBLEM_SERVER_WRONG_GAME_MAP));
    // The game type sits in the upper 16 bits of the value and the lower 16 are zero. The client's
    // side of this is tested further down, where 4 << 16, or 0x00040000, is read back as capture
    // the flag.
    EXPECT_EQ(xSent[0].ReadU32(4), static_cast<u32>(GLYNT_GAME_TYPE_DM) << 16);
    EXPECT_NE(xOutput.Text().find("is playing the wrong mission."), std::string::npos);
    EXPECT_TRUE(InConnectionState(State::GLYNT_GAMECONNECTION_JOINED)); // the host plays on
}

TEST_F(Connection, AMachineThatJoinsBeforeTheHostsOwnPlayersIsToldTheServerIsBusy)
{
    // Set up by hand because HostGame returns with the host's own player already joined, and this
    // case needs the moment before that.
    GLYNT_Core::GetCoreData().RequestHost();
    GLYNT_Core::SetEnvironmentPath("Depot");
    UseFakeTransport();
    ASSERT_TRUE(RunUntil([] { return InConnectionState(State::GLYNT_GAMECONNECTION_JOINGAME); }));
    s32 iMachine = -1;
    const Tevra_Guid uPlayer = ConnectMachine(iMachine);
    FakeReceive(static_cast<u32>(iMachine), GLYNT_MSG_JOINGAME_CLIENTREQ, TEVRA_GUID_SERVER, uPlayer,
                JoinBlock(uPlayer, "Depot"));
    Frame();
    const std::vector<FakeSentMessage> xSent = GameMessages(m_xTransport.MessagesTo(static_cast<u32>(iMachine)));
    ASSERT_FALSE(xSent.empty());
    EXPECT_EQ(xSent[0].uMessageId, GLYNT_MSG_CLIENT_TERMINATED);
    // Here busy ends the attempt with a termination message, unlike the one-byte retry request for
    // a join that follows another too closely.
    EXPECT_EQ(xSent[0].ReadU32(0), static_cast<u32>(State::GLYNT_CONNECTION_PROBLEM_SERVER_BUSY));
}

// ---- The client's side ----

TEST_F(Connection, AClientAsksAgainAfterABusyAnswerAndJoinsOnTheAcknowledgementWithTheServersClock)
{
    ClientUpToJoinRequest();
    // Seen from a client, machine 0 is the server.
    std::vector<FakeSentMessage> xSent = m_xTransport.MessagesTo(0);
    ASSERT_FALSE(xSent.empty());
    const FakeSentMessage& rxRequest = xSent.back();
    EXPECT_EQ(rxRequest.uMessageId, GLYNT_MSG_JOINGAME_CLIENTREQ);
    EXPECT_EQ(rxRequest.uFrom, 1005u);
    EXPECT_EQ(rxRequest.ReadU32(0), 1u);    // one player
    EXPECT_EQ(rxRequest.ReadU32(4), 1005u); // from the client's GUID
    // The block begins with 8 bytes, the player count and the first GUID; the mission's ID lies 4
    // bytes into what follows, at offset 12.
    EXPECT_EQ(rxRequest.ReadU32(8 + 4), GLYNT_Mission_Table::FindMissionByName("Depot")->m_uMissionID);

    DebugOutputCapture xOutput;
    // The retry's delay is drawn at random: from a known stream, whatever the level start drew before it.
    Tevra_Random::Reset();
    FakeReceive(0, GLYNT_MSG_JOINGAME_RETRYREQ, TEVRA_GUID_CLIENT, 1005,
                {static_cast<u8>(State::GLYNT_CONNECTION_PROBLEM_SERVER_BUSY)});
    Frame();
    ASSERT_EQ(State::GetReason(), State::GLYNT_CONNECTION_PROBLEM_SERVER_BUSY);
    m_xTransport.Clear();
    u32 uFrames = 0;
    while (m_xTransport.MessagesTo(0).empty() && uFrames < 30)
    {
        Frame(100);
        ++uFrames;
    }
    // Asked again after 0.5 to 1 s, once.
    EXPECT_GE(uFrames, 6u);
    // A delay of 0.5 to 1 s is 5 to 10 of these frames, and the bounds allow one more below and
    // two more above. A client that did not ask again would stop at the loop's cap of 30 and fail
    // here.
    EXPECT_LE(uFrames, 12u);
    EXPECT_NE(xOutput.Text().find("Join the game attempt failed. (GLYNT_CONNECTION_PROBLEM_SERVER_BUSY"),
              std::string::npos);
    EXPECT_NE(xOutput.Text().find("Retrying to join the game."), std::string::npos);

    FakeReceive(0, GLYNT_MSG_JOINGAME_SERVERACK, TEVRA_GUID_CLIENT, 1005, Acknowledgement(), true, 0, 345.5f);
    ASSERT_TRUE(RunUntil([] { return InConnectionState(State::GLYNT_GAMECONNECTION_JOINED); }, 3));
    // The acknowledgement is stamped 345.5 and the client takes its global time from that stamp.
    // Up to three frames of 0.1 s may pass before the check, which the tolerance of 0.5 covers.
    EXPECT_NEAR(Tevra_Timers::GetGlobalTime(), 345.5f, 0.5f);
    EXPECT_NE(xOutput.Text().find("Synched Global Timers"), std::string::npos);
    // A client follows the server's rule state rather than starting by itself.
    EXPECT_EQ(GLYNT_Game_State::GetState(), GLYNT_Game_State::GLYNT_GAME_RULE_STATE_LIMBO);
}

// The client's answer to a wrong-map refusal: it keeps the connection, takes the game type out of
// the value that came with the reason, drops its mission and returns to Loading.
TEST_F(Connection, AClientRefusedForTheWrongMapTakesTheServersGameTypeAndLoadsAgain)
{
    ClientUpToJoinRequest();
    FakeReceive(0, GLYNT_MSG_CLIENT_TERMINATED, TEVRA_GUID_CLIENT, 1005,
                LittleEndian32({State::GLYNT_CONNECTION_PROBLEM_SERVER_WRONG_GAME_MAP, 4u << 16}), true, 0, 1.0f);
    Frame();
    EXPECT_TRUE(InConnectionState(State::GLYNT_GAMECONNECTION_TERMINATED));
    EXPECT_EQ(State::GetTerminatedValue(), 4u << 16);
    // Two frames, as the terminated state does its report and reset in its first update and moves
    // on in the next.
    Frame();
    Frame();
    EXPECT_TRUE(InConnectionState(State::GLYNT_GAMECONNECTION_LOADING));
    EXPECT_EQ(GLYNT_Core::GetGameTypeID(), GLYNT_GAME_TYPE_CTF);
    EXPECT_EQ(GLYNT_Core::GetCurrentMission(), nullptr);
    EXPECT_TRUE(Tevra_Network::IsNetworkInitialised()); // still connected to the server
}

TEST_F(Connection, AClientWhoseServerIsNeverReachedGivesUpAfterOneAndAQuarterTimeOuts)
{
    GLYNT_Core::GetCoreData().RequestJoin("127.0.0.1:5");
    GLYNT_Core::SetEnvironmentPath("Depot");
    // No server is ever connected on the fake transport, so nothing can take the client out of the
    // Guid state but the time-out.
    UseFakeTransport();
    Frame();
    Frame(5000); // a long stall counts for 0.2 s only
    EXPECT_FLOAT_EQ(State::GetTimeInState(), 0.2f);
    // The connecting time-out is 10 s: 12.5 s of frames.
    u32 uFrames = 0;
    // The stall has already counted for 0.2 s of the 12.5 s, so 12.3 s are left, or about 123
    // frames of 100 ms; the bounds allow for rounding and for the frame that notices the end.
    while (InConnectionState(State::GLYNT_GAMECONNECTION_GUID) && uFrames < 200)
    {
        Frame(100);
        ++uFrames;
    }
    EXPECT_EQ(State::GetReason(), State::GLYNT_CONNECTION_PROBLEM_SERVER_LOST);
    EXPECT_GE(uFrames, 122u);
    EXPECT_LE(uFrames, 125u);
}

// With no local players the server has nobody to send a join request for, so it reaches Joined
// without one and starts the rule states by itself.
TEST_F(Connection, ADedicatedServerJoinsNobodyAndStartsTheGameItself)
{
    GLYNT_Core::GetCoreData().SetNumLocalPlayers(0);
    GLYNT_Core::GetCoreData().RequestHost();
    GLYNT_Core::SetEnvironmentPath("Depot");
    UseFakeTransport();
    ASSERT_TRUE(RunUntil([] { return InConnectionState(State::GLYNT_GAMECONNECTION_JOINED); }));
    EXPECT_TRUE(Tevra_Network::IsDedicatedServer());
    EXPECT_EQ(GLYNT_Game_Core::GetNumberLocalPlayers(), 0u);
    EXPECT_FALSE(State::IsJoinRequestSent());
    // Already Starting when Joined is first seen, whereas a client that has just joined is still
    // in Limbo, waiting for the server's rule state.
    EXPECT_EQ(GLYNT_Game_State::GetState(), GLYNT_Game_State::GLYNT_GAME_RULE_STATE_STARTING);
    // No view, no pause, no player: the frames run on to Playing.
    EXPECT_TRUE(RunUntil([] { return GLYNT_Game_State::GetState() == GLYNT_Game_State::GLYNT_GAME_RULE_STATE_PLAYING; }));

    // A machine joins the dedicated server.
    s32 iMachine = -1;
    const Tevra_Guid uPlayer = ConnectMachine(iMachine);
    // The server is Joined although no player of its own ever joined, so the request is accepted
    // and not answered as busy, as a host still in its JoinGame state would do.
    FakeReceive(static_cast<u32>(iMachine), GLYNT_MSG_JOINGAME_CLIENTREQ, TEVRA_GUID_SERVER, uPlayer,
                JoinBlock(uPlayer, "Depot"));
    Frame();
    EXPECT_EQ(MessageIds(m_xTransport.MessagesTo(static_cast<u32>(iMachine))).back(), GLYNT_MSG_JOINGAME_SERVERACK);
}
