// The game's server and client layers and its transport answers: the table of connected players, the connect
// data check, the session record, what a joining machine may receive, and the claims of other machines.

#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/Startup/GLYNT_Core_State.h"
#include "Game/Independent/Network/GLYNT_Client.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Game/Independent/Network/GLYNT_NetTransport_System.h"
#include "Game/Independent/Network/GLYNT_Server.h"
#include "Game/Independent/Interface/GLYNT_Project_Font.h"
#include "Game/Independent/Interface/GLYNT_Text_Enums.h"
#include "Game/Independent/Network/GLYNT_Project_Network.h"
#include "Independent/Debugging/Tevra_PlatformDebug.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"
#include "Independent/Interface/Tevra_LocalisedText.h"
#include "Support/AssertCapture.h"
#include "Support/CoreDataGuard.h"
#include "Support/TempFolder.h"
#include "tools/ContentWriter/Tevra_ContentChunks.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Multiplayer/Tevra_Multiplayer_CommsMessage.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_NetProtocol.h"
#include "Independent/Network/Tevra_Network.h"
#include "Support/FakeNetworkTransport.h"
#include "Support/RemoteReportCapture.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Turns the null that stands for "no such player" into a visible marker, so a comparison neither
// builds a string from null nor mistakes a missing player for an empty name.
std::u16string NameOf(Tevra_Guid uPlayer)
{
    const char16_t* pwcName = GLYNT_Server::GetPlayerName(uPlayer);
    return pwcName ? std::u16string(pwcName) : std::u16string(u"<none>");
}

// Builds the bytes a joining client would send: a 4-byte rank and 32 two-byte characters, 68 in
// all. Longer names are cut at NAME_SIZE. The rank can be set so that tests can make a client
// claim one.
std::vector<u8> ConnectData(const std::u16string& xName, s32 iRank = 0)
{
    GLYNT_ConnectData xData;
    xData.m_iRank = iRank;
    for (u32 u = 0; u < xName.size() && u < GLYNT_ConnectData::NAME_SIZE; ++u)
        xData.m_awcName[u] = xName[u];
    std::vector<u8> xBytes(GLYNT_ConnectData::SIZE);
    Tevra_RecordWriter xWriter(xBytes.data(), GLYNT_ConnectData::SIZE);
    xData.Write(xWriter);
    return xBytes;
}

// What the server's hooks answer from and write to. They are plain functions without a user
// pointer, so the data sits at file level and SetUp empties it.
struct Recorded
{
    std::vector<std::pair<s32, Tevra_Guid>> xVotes;
    std::vector<Tevra_Guid> xLive;
    std::vector<std::pair<Tevra_Guid, s32>> xTeams;
};
Recorded s_xRecorded;

bool CastVote(s32 iType, Tevra_Guid uVoter)
{
    s_xRecorded.xVotes.emplace_back(iType, uVoter);
    return true;
}

bool IsLive(Tevra_Guid uPlayer)
{
    for (Tevra_Guid uLive : s_xRecorded.xLive)
    {
        if (uLive == uPlayer)
            return true;
    }
    return false;
}

Tevra_Guid LivePlayer(u32 uIndex)
{
    // An index past the end gives the unregistered id instead of reading outside the list.
    return uIndex < s_xRecorded.xLive.size() ? s_xRecorded.xLive[uIndex] : TEVRA_GUID_UNREGISTERED;
}

// riTeam is written only when the player is found, so the caller has to look at the result before
// using it.
bool TeamOf(Tevra_Guid uPlayer, s32& riTeam)
{
    for (const auto& [uGuid, iTeam] : s_xRecorded.xTeams)
    {
        if (uGuid == uPlayer)
        {
            riTeam = iTeam;
            return true;
        }
    }
    return false;
}
} // namespace

// Replaces the game's view of votes, live players and teams with the lists in s_xRecorded, so a
// test states who is alive and on which team by filling them. The network is left down unless a
// test calls StartHost, since the name table and record checks work without it.
class GLYNT_ServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_xRecorded = {};
        GLYNT_Server::ClearPlayerTable();
        GLYNT_Server::Hooks xHooks;
        xHooks.pfnCastVote = CastVote;
        xHooks.pfnIsLivePlayer = IsLive;
        xHooks.pfnGetLivePlayer = LivePlayer;
        xHooks.pfnGetPlayerTeam = TeamOf;
        GLYNT_Server::SetHooks(xHooks);
    }
    void TearDown() override
    {
        // Tests that never started a host hold no transport, and resetting an empty pointer does
        // nothing. The network is likewise stopped only if it is running.
        m_pxTransport.reset();
        if (Tevra_Network::IsNetworkInitialised())
            Tevra_Network::Stop();
        // The hooks and the player table are static state, so they are emptied here as well as set
        // in SetUp.
        GLYNT_Server::SetHooks({});
        GLYNT_Server::ClearPlayerTable();
    }

    // A host (player 1000) whose remote machine 1 holds player 1001 and machine 2 player 1002.
    void StartHost()
    {
        // The fake transport is created before the network starts, so it is in place for whatever
        // starting and connecting send.
        m_pxTransport = std::make_unique<FakeNetworkTransport>();
        ASSERT_TRUE(Tevra_Network::Start(true, true, GLYNT_Server::HandleMessage, GLYNT_Client::HandleMessage, 1, 8,
                                         4, nullptr));
        for (u32 u = 0; u < 2; ++u)
        {
            // The host is machine 0, so the two handles taken are 1 and 2. Tests depend on this
            // order when they pair machine 1 with player 1001 and machine 2 with 1002.
            const s32 iMachine = Tevra_Network::TakeMachineHandle(1);
            Tevra_Network::OnMachineConnected(static_cast<u32>(iMachine), 1, 0x7F000001, 4000, nullptr, 0);
        }
    }

    CoreDataGuard m_xCoreData;
    TestClock m_xClock;
    std::unique_ptr<FakeNetworkTransport> m_pxTransport;
};

TEST_F(GLYNT_ServerTest, NamesAreMadeUniqueWithoutRegardToCaseAndAFullTableStoresNoName)
{
    // The comparison ignores case but the stored name keeps its own spelling: "ann" clashes with
    // "Ann" and becomes "ann(1)". The third player finds that suffix taken as well and gets the
    // next number.
    GLYNT_Server::AddPlayer(1000, u"Ann", 0);
    GLYNT_Server::AddPlayer(1001, u"ann", 0);
    GLYNT_Server::AddPlayer(1002, u"Ann", 0);
    EXPECT_EQ(NameOf(1000), u"Ann");
    EXPECT_EQ(NameOf(1001), u"ann(1)");
    EXPECT_EQ(NameOf(1002), u"Ann(2)");

    // A reconnect before the old slot was freed keeps one slot; a freed name may be taken again.
    GLYNT_Server::AddPlayer(1001, u"Bob", 3);
    EXPECT_EQ(NameOf(1001), u"Bob");
    EXPECT_EQ(GLYNT_Server::GetPlayerRank(1001), 3);
    GLYNT_Server::RemovePlayer(1000);
    EXPECT_FALSE(GLYNT_Server::HasPlayer(1000));
    // The slot of "Ann" was freed above, and "Ann(2)" is a different name, so "ANN" is stored
    // without a suffix.
    GLYNT_Server::AddPlayer(1003, u"ANN", 0);
    EXPECT_EQ(NameOf(1003), u"ANN");

    // A name of 40 characters is cut to 31.
    GLYNT_Server::AddPlayer(1004, u"abcdefghijklmnopqrstuvwxyzabcdefghijklmn", 0);
    EXPECT_EQ(NameOf(1004).size(), 31u);

    // Players 1001 to 1004 hold four slots, so 1005 to 1032 fill the other 28 of 32. The first of
    // them is plain "Crowd" and the 27 after it are numbered 1 to 27; 1033 finds the table full.
    for (Tevra_Guid u = 1005; u <= 1033; ++u)
        GLYNT_Server::AddPlayer(u, u"Crowd", 0);
    EXPECT_EQ(NameOf(1032), u"Crowd(27)");
    EXPECT_FALSE(GLYNT_Server::HasPlayer(1033)); // the 33rd: no slot, no name
    // A player without a slot has rank 0, the same as an unranked one, so HasPlayer is what tells
    // them apart.
    EXPECT_EQ(GLYNT_Server::GetPlayerRank(1033), 0);
}

TEST_F(GLYNT_ServerTest, ConnectDataIsCheckedAndTheRankIsTheHostsNotTheClients)
{
    GLYNT_NetTransport_System& rxHooks = GLYNT_NetTransport_System::GetInstance();
    GLYNT_Core_Data& rxCoreData = GLYNT_Core_Data::Get();
    struct Case
    {
        bool bRanked;
        s32 iMinRank; // stored, 0-based
        std::vector<u8> xData;
        u32 uReason;
    };
    // With ranks in force, the host counts the joining player as rank 0: a minimum of 0 lets "Ann"
    // in and a minimum of 1 refuses her, even when her data claims 50. The size and name checks
    // fail with the checksum reason, before rank plays a part.
    const Case axCases[] = {
        {false, 0, ConnectData(u"Ann"), 0},
        {false, 0, ConnectData(u""), TEVRA_NDR_CHECKSUM},
        {false, 0, std::vector<u8>(64, 'A'), TEVRA_NDR_CHECKSUM}, // not 68 bytes
        {true, 0, ConnectData(u"Ann"), 0},
        {true, 1, ConnectData(u"Ann"), GLYNT_Core_State::GLYNT_CONNECTION_PROBLEM_RANK_TOO_LOW},
        // The client's own claim of a high rank changes nothing.
        {true, 1, ConnectData(u"Ann", 50), GLYNT_Core_State::GLYNT_CONNECTION_PROBLEM_RANK_TOO_LOW},
    };
    for (const Case& xCase : axCases)
    {
        rxCoreData.SetIsRanked(xCase.bRanked);
        rxCoreData.SetMinRank(xCase.iMinRank);
        // Starts at a value that no case expects, so the comparison below also proves that the
        // reason is written on success, as 0.
        u32 uReason = 99;
        RemoteReportCapture xReports;
        EXPECT_EQ(rxHooks.ValidateConnectData(xCase.xData.data(), static_cast<u32>(xCase.xData.size()), &uReason),
                  xCase.uReason == 0);
        EXPECT_EQ(uReason, xCase.uReason);
    }
    EXPECT_EQ(rxHooks.GetProtocolVersion(), 1000);
    EXPECT_EQ(rxHooks.GetConnectDataSize(), 68u);

    // A name without a terminator in its 32 characters ends at 31.
    std::vector<u8> xLong(GLYNT_ConnectData::SIZE, 'x');
    GLYNT_ConnectData xData;
    ASSERT_TRUE(xData.FromBytes(xLong.data(), static_cast<u32>(xLong.size())));
    EXPECT_EQ(std::u16string(xData.m_awcName).size(), 31u);

    // The player joins the table with rank 0, whatever the data says.
    GLYNT_NetTransport_System::OnPlayerConnected(0, 0, 1001, ConnectData(u"Eve", 9).data(), GLYNT_ConnectData::SIZE);
    EXPECT_EQ(NameOf(1001), u"Eve");
    EXPECT_EQ(GLYNT_Server::GetPlayerRank(1001), 0);
    GLYNT_NetTransport_System::OnPlayerDisconnected(1001);
    EXPECT_FALSE(GLYNT_Server::HasPlayer(1001));
}

TEST_F(GLYNT_ServerTest, TheSessionRecordReadsBackAndARecordOfAnotherSizeReadsGameType13)
{
    GLYNT_NetworkSession xSession;
    xSession.m_uMission = 7;
    xSession.m_uGameType = 4;
    // The buffer is larger than the 12-byte record, so the read of 16 bytes below stays inside it.
    u8 auBytes[16] = {};
    Tevra_RecordWriter xWriter(auBytes, GLYNT_NetworkSession::SIZE);
    xSession.Write(xWriter);
    const GLYNT_NetworkSession xRead = GLYNT_NetworkSession::FromBytes(auBytes, GLYNT_NetworkSession::SIZE);
    EXPECT_EQ(xRead.GetMission(), 7u);
    EXPECT_EQ(xRead.GetGameType(), 4u);

    RemoteReportCapture xReports;
    // Too short, empty and too long are treated alike: no field is taken over, although the buffer
    // still holds mission 7 and game type 4. The fallback is mission 0 and game type 13.
    for (u32 uSize : {0u, 8u, 16u})
    {
        const GLYNT_NetworkSession xOdd = GLYNT_NetworkSession::FromBytes(auBytes, uSize);
        EXPECT_EQ(xOdd.GetMission(), 0u) << uSize;
        EXPECT_EQ(xOdd.GetGameType(), 13u) << uSize;
    }
    EXPECT_TRUE(xReports.LastStartsWith("GLYNT_NetworkSession size differs"));

    u8 auAdvertised[64] = {};
    // The return value is the number of bytes written, not the room offered: 12 of 64. The record
    // also carries its own size, which is checked on the way back.
    EXPECT_EQ(GLYNT_NetTransport_System::GetInstance().GetSessionData(auAdvertised, sizeof(auAdvertised)), 12u);
    EXPECT_EQ(GLYNT_NetworkSession::FromBytes(auAdvertised, 12).m_uSize, 12u);
}

TEST_F(GLYNT_ServerTest, AJoiningMachineGetsNoEntityTrafficUntilItsPlayerExists)
{
    // Player 1002 is connected but not among the live players, the state of a machine that is
    // still joining.
    s_xRecorded.xLive = {1000, 1001};
    Tevra_Message xMessage;
    for (const u16 uMessageId : {u16(TEVRA_MSG_CLIENTUPDATE_PACKAGE), u16(GLYNT_MSG_CLIENTCREATE),
                                 u16(GLYNT_MSG_GAME_SETTINGSSET), u16(0x8063)})
    {
        // The message is described without any data, so the answer can depend on its id and the
        // receiving player but not on its content. Both players are asked about the same message,
        // which leaves the player as the sole difference.
        xMessage.Describe(uMessageId, 0, 1, 0, 0.0f, nullptr, 0, true);
        EXPECT_TRUE(GLYNT_Client::MayReceiveMessage(&xMessage, 1001)) << uMessageId;
        EXPECT_FALSE(GLYNT_Client::MayReceiveMessage(&xMessage, 1002)) << uMessageId;
    }
    for (const u16 uMessageId : {u16(GLYNT_MSG_JOINGAME_SERVERACK), u16(GLYNT_MSG_GAME_STATESET),
                                 u16(TEVRA_MSG_MULTIPLAYERCOMMS_TEAMTALK)})
    {
        // What a machine needs while it joins, and chat, has to pass before its player exists; if
        // these were held back too, joining could not complete.
        xMessage.Describe(uMessageId, 0, 1, 0, 0.0f, nullptr, 0, true);
        EXPECT_TRUE(GLYNT_Client::MayReceiveMessage(&xMessage, 1002)) << uMessageId;
    }
}

TEST_F(GLYNT_ServerTest, OtherMachinesSpeakOnlyForTheirOwnPlayerAndNeverAskForACheckpointSave)
{
    StartHost();
    // Machine 1 (player 1001) casts a vote claiming to be player 1002: refused; as itself, counted.
    RemoteReportCapture xClaims;
    // The machine number comes from the transport and the player from the message itself. Machine
    // 1 holds 1001, so a message from it in the name of 1002 contradicts the connection and is
    // dropped before the vote hook is called.
    FakeReceive(1, GLYNT_MSG_VOTING_CASTVOTE, TEVRA_GUID_SERVER, 1002, LittleEndian32({1}));
    Tevra_Network::Update();
    EXPECT_TRUE(s_xRecorded.xVotes.empty());
    EXPECT_EQ(xClaims.Count(), 1u);
    FakeReceive(1, GLYNT_MSG_VOTING_CASTVOTE, TEVRA_GUID_SERVER, 1001, LittleEndian32({1}));
    Tevra_Network::Update();
    // Stops the test if no vote arrived, because the next line reads the first entry.
    ASSERT_EQ(s_xRecorded.xVotes.size(), 1u);
    EXPECT_EQ(s_xRecorded.xVotes[0], std::make_pair(s32(1), Tevra_Guid(1001)));

    // A vote without its word is refused.
    RemoteReportCapture xReports;
    // The sender is right this time but the vote's 4-byte type is missing. The count stays at 1,
    // which shows that no vote was cast from absent data.
    FakeReceive(1, GLYNT_MSG_VOTING_CASTVOTE, TEVRA_GUID_SERVER, 1001, {});
    Tevra_Network::Update();
    EXPECT_EQ(s_xRecorded.xVotes.size(), 1u);

    // Sent under the machine's own player, so the sender check has nothing against it; the refusal
    // has to come from the message being one that other machines may not use.
    FakeReceive(1, GLYNT_MSG_CHECKPOINT_SAVE, TEVRA_GUID_SERVER, 1001, {});
    Tevra_Network::Update();
    EXPECT_FALSE(GLYNT_Server::TakeCheckpointSaveRequest());

    Tevra_Message* pxSave = Tevra_Network::CreateMessage(GLYNT_MSG_CHECKPOINT_SAVE, 0, 0);
    ASSERT_NE(pxSave, nullptr);
    pxSave->SetTo(TEVRA_GUID_SERVER);
    // The host's own message to the server is handled within this call, so no Update is needed
    // before the request can be seen.
    Tevra_Network::SendToServer(pxSave, true, true);
    EXPECT_TRUE(GLYNT_Server::TakeCheckpointSaveRequest());
    // Taking the request clears it, so one message leads to one save.
    EXPECT_FALSE(GLYNT_Server::TakeCheckpointSaveRequest());
}

namespace
{
std::vector<u16> s_xSimulationMessages;
// Notes the id of each message that gets as far as the simulation hook. SetUp does not empty the
// list, so a test that uses it has to.
bool RecordSimulation(Tevra_Message* pxMessage)
{
    s_xSimulationMessages.push_back(pxMessage->GetMessageId());
    return true;
}

// pUser must be the std::vector<std::string> given to SetOutputHook; the cast cannot check this.
void CollectDebugLine(const char* pcText, void* pUser)
{
    static_cast<std::vector<std::string>*>(pUser)->push_back(pcText);
}
} // namespace

// Voice messages while no voice system runs: a client's stream of them leaves only the rate-limited report of
// remote input in the output, never a line for each.
TEST_F(GLYNT_ServerTest, VoiceMessagesWithoutAVoiceSystemAreRefusedQuietly)
{
    StartHost();
    AssertCapture xAsserts;
    RemoteReportCapture xReports;
    std::vector<std::string> xLines;
    // The hook keeps a pointer to xLines, so it is removed below before the vector goes out of
    // scope. Removing it ahead of the checks also keeps later output from being counted.
    Tevra_PlatformLogfile::SetOutputHook(CollectDebugLine, &xLines);
    const u16 auVoice[] = {TEVRA_MSG_VOICEDATA,         GLYNT_MSG_VOICE_SYSTEMSTATE,    GLYNT_MSG_VOICE_RESERVED_807B,
                           GLYNT_MSG_VOICE_PLAYERSTATE, GLYNT_MSG_VOICE_FIRST_DATA,     GLYNT_MSG_VOICE_FIRST_DATA + 1,
                           GLYNT_MSG_VOICE_FIRST_DATA + 2, GLYNT_MSG_VOICE_FIRST_DATA + 3, GLYNT_MSG_VOICE_LAST_DATA};
    constexpr u32 COPIES = 30;
    for (const u16 uMessageId : auVoice)
    {
        // Thirty copies of nine ids make 270 messages, enough for one line per message to stand
        // out clearly against the limit of 34 checked below.
        for (u32 u = 0; u < COPIES; ++u)
            FakeReceive(1, uMessageId, TEVRA_GUID_SERVER, 1001, LittleEndian32({u}), false);
        Tevra_Network::Update();
    }
    Tevra_PlatformLogfile::SetOutputHook(nullptr, nullptr);
    EXPECT_EQ(xAsserts.Count(), 0u);
    // The capture counts every refusal, including those whose line the rate limit keeps out of the
    // output, so all 270 are expected here.
    EXPECT_EQ(xReports.Count(), COPIES * std::size(auVoice));
    EXPECT_TRUE(xReports.LastStartsWith("voice message while no voice system runs"));
    // At most the report's lines of two seconds and the count of those it left out.
    EXPECT_LE(xLines.size(), 34u);
    for (const std::string& xLine : xLines)
        EXPECT_EQ(xLine.rfind("network: ", 0), 0u) << xLine;
}

// The network-condition settings are the host's: a client's are refused with a report and never reach the
// simulation; the host's own are taken.
TEST_F(GLYNT_ServerTest, NetworkConditionSettingsAreTheHostsOwn)
{
    // Starts from the hooks that SetUp installed and adds one, because SetHooks replaces the whole
    // set.
    GLYNT_Server::Hooks xHooks = GLYNT_Server::GetHooks();
    xHooks.pfnInternetSimulationMessage = RecordSimulation;
    GLYNT_Server::SetHooks(xHooks);
    s_xSimulationMessages.clear();
    StartHost();
    AssertCapture xAsserts;
    RemoteReportCapture xReports;
    // A client asks for the settings in its own player's name; other names are refused at the front.
    for (const Tevra_Guid uFrom : {Tevra_Guid(1000), TEVRA_GUID_UNREGISTERED, Tevra_Guid(1001)})
        FakeReceive(1, GLYNT_MSG_NETSIM_REQUEST, TEVRA_GUID_SERVER, uFrom, {});
    Tevra_Network::Update();
    // Three requests were received but a single one got through, the one from 1001 on machine 1.
    // The host's number 1000 and the unregistered id do not belong to that machine.
    EXPECT_EQ(s_xSimulationMessages, std::vector<u16>{GLYNT_MSG_NETSIM_REQUEST});
    s_xSimulationMessages.clear();
    for (const u16 uMessageId : {u16(GLYNT_MSG_NETSIM_FIRST), u16(GLYNT_MSG_NETSIM_LAST)})
    {
        // The settings themselves: another player's name and 999 are refused at the front, the machine's own
        // player's by the handler.
        if (uMessageId == GLYNT_MSG_NETSIM_SETTINGS)
        {
            for (const Tevra_Guid uFrom : {Tevra_Guid(1000), TEVRA_GUID_UNREGISTERED, Tevra_Guid(1001)})
                FakeReceive(1, uMessageId, TEVRA_GUID_SERVER, uFrom, LittleEndian32({1, 2, 3}));
            Tevra_Network::Update();
            EXPECT_TRUE(s_xSimulationMessages.empty()) << uMessageId;
            // Player 1001 is last in the list of senders, so the last report belongs to the
            // message that passed the sender check and was refused by the handler.
            EXPECT_TRUE(xReports.LastStartsWith("message reserved to the host")) << uMessageId;
        }

        // Twelve bytes, the same length as the three 32-bit values the client sent, so the size
        // cannot be what sets the two apart.
        Tevra_Message* pxOwn = Tevra_Network::CreateMessage(uMessageId, 12, 0);
        ASSERT_NE(pxOwn, nullptr);
        pxOwn->SetTo(TEVRA_GUID_SERVER);
        pxOwn->SetFrom(1000);
        Tevra_Network::SendToServer(pxOwn, true, true);
        // The hook has run by the time SendToServer returns, with no Update in between. The list
        // is then emptied so the next id is compared alone.
        EXPECT_EQ(s_xSimulationMessages, std::vector<u16>{uMessageId});
        s_xSimulationMessages.clear();
    }
    EXPECT_EQ(xAsserts.Count(), 0u);
}

TEST_F(GLYNT_ServerTest, TeamChatReachesTheSendersTeamSenderIncluded)
{
    // TearDown does not touch the chat hooks, so the end of this test removes them itself.
    Tevra_Network::SetChatHooks(Tevra_Multiplayer_CommsMessage::GetNetworkHooks());
    StartHost();
    s_xRecorded.xLive = {1000, 1001, 1002};
    // Players 1000 and 1001 share team 4 and 1002 is on team 5, so machine 2 must get nothing
    // while machine 1 gets back its own player's line.
    s_xRecorded.xTeams = {{1000, 4}, {1001, 4}, {1002, 5}};
    // Drops what starting the host and connecting the machines sent, so the list holds the chat
    // alone.
    m_pxTransport->m_xMessages.clear();
    std::vector<u8> xData(TEVRA_MPCOMMS_TALK_DATA_SIZE, 0);
    FakeReceive(1, TEVRA_MSG_MULTIPLAYERCOMMS_TEAMTALK, TEVRA_GUID_SERVER, 1001, xData);
    // The update handles the received talk message, and the flush hands the resulting sends to the
    // fake transport. Without the flush, the list below could still lack them.
    Tevra_Network::Update();
    Tevra_Network::FlushPending();
    std::vector<u32> xMachines;
    for (const FakeSentMessage& rxSent : m_pxTransport->m_xMessages)
    {
        if (rxSent.uMessageId == TEVRA_MSG_MULTIPLAYERCOMMS_TEAMTALK)
            xMachines.push_back(rxSent.uMachine);
    }
    EXPECT_EQ(xMachines, std::vector<u32>({1u})); // player 1001's machine; the host's own player hears it here
    Tevra_Network::SetChatHooks({});
}

TEST_F(GLYNT_ServerTest, JoinAndLeaveLinesCarryTheDisplayNameAsPlainText)
{
    // Texts 528 and 529 with one name placeholder; the rest of a text is copied as it stands.
    TempFolder xFolder;
    // The table has an entry for each text id, so the two texts can be placed by their index; the
    // rest stay empty.
    std::vector<std::u16string> xTexts(GLYNT_Text_Enums::GLYNT_TEXT_ID_NUM_TAGS, u"");
    // The name replaces %s, %% becomes a single percent sign, and %d stays as it is, since there
    // is no value for it.
    xTexts[GLYNT_Server::TEXT_PLAYER_JOINED] = u"%s joined (100%% %d)";
    xTexts[GLYNT_Server::TEXT_PLAYER_LEFT] = u"%ls left";
    Tevra_ChunkWriter xWriter;
    Tevra_ContentChunks::WriteLocalText(xWriter, xTexts);
    xWriter.WriteEndMarker();
    ASSERT_TRUE(xWriter.SaveToFile(xFolder / "texts.tvx"));
    Tevra_FileAccess::Initialise();
    ASSERT_TRUE(Tevra_LocalisedText::Initialise((xFolder / "texts.tvx").c_str(), 6));
    // Register below changes the project hooks, and TearDown does not restore them, so they are
    // saved here and put back at the end.
    const Tevra_Network_ProjectHooks xSavedHooks = Tevra_Network::GetProjectHooks();
    GLYNT_Project_Network::Register();
    Tevra_Network::SetChatHooks(Tevra_Multiplayer_CommsMessage::GetNetworkHooks());
    StartHost();

    // The lines every client is sent (here: what reaches machine 2).
    auto LinesSent = [this] {
        Tevra_Network::Update();
        Tevra_Network::FlushPending();
        std::vector<std::u16string> xLines;
        for (const FakeSentMessage& rxSent : m_pxTransport->m_xMessages)
        {
            if (rxSent.uMessageId != TEVRA_MSG_MULTIPLAYERCOMMS_TALK || rxSent.uMachine != 2)
                continue;
            Tevra_Message xMessage;
            // Rebuilds a message from the recorded bytes, so the lines are read by the same reader
            // that a client would use.
            xMessage.Describe(rxSent.uMessageId, 0, rxSent.uTo, rxSent.uFrom, 0.0f, rxSent.xData.data(),
                              static_cast<u32>(rxSent.xData.size()), false);
            Tevra_Multiplayer_CommsLine xLine;
            if (Tevra_Multiplayer_CommsMessage::Read(xMessage, xLine))
                xLines.emplace_back(xLine.m_acText);
        }
        m_pxTransport->m_xMessages.clear();
        return xLines;
    };
    // The result is thrown away on purpose: it clears whatever the two machines' connecting caused
    // to be sent.
    LinesSent();

    // A name that looks like a format is only ever a name.
    const std::u16string xColoured = std::u16string(1, GLYNT_Project_Font::END_COLOUR);
    // If the name were put into the text first and the result formatted again, its %s, %n and %x
    // would be taken as placeholders. The expected line holds them unchanged.
    GLYNT_Server::AddPlayer(1001, u"%s%n%x", 0);
    EXPECT_EQ(LinesSent(), std::vector<std::u16string>{xColoured + u"%s%n%x" + xColoured + u" joined (100% %d)"});
    GLYNT_Server::RemovePlayer(1001);
    EXPECT_EQ(LinesSent(), std::vector<std::u16string>{xColoured + u"%s%n%x" + xColoured + u" left"});

    // Without the text nothing is sent, and the table still changes.
    Tevra_LocalisedText::Shutdown();
    Tevra_FileAccess::Shutdown();
    GLYNT_Server::AddPlayer(1002, u"Bob", 0);
    EXPECT_TRUE(LinesSent().empty());
    EXPECT_EQ(NameOf(1002), u"Bob");

    Tevra_Network::SetChatHooks({});
    Tevra_Network::SetProjectHooks(xSavedHooks);
}

TEST_F(GLYNT_ServerTest, PlayerLatencyIsWholeSecondsOfTheMachinesSilence)
{
    StartHost();
    // One entry per machine, in milliseconds, with the host at index 0. 2900 gives 2 and 700 gives
    // 0, so the value is cut to whole seconds and not rounded.
    m_pxTransport->m_xSilenceMs = {0, 2900, 700};
    EXPECT_EQ(GLYNT_Client::GetPlayerLatency(1001), 2.0f);
    EXPECT_EQ(GLYNT_Client::GetPlayerLatency(1002), 0.0f);
    EXPECT_EQ(GLYNT_Client::GetPlayerLatency(1000), 0.0f); // the host's own player
    EXPECT_EQ(GLYNT_Client::GetLatencyToServer(), 0.0f);   // this is the server
    {
        AssertCapture xAsserts;
        // An unknown player gives the invalid value together with one assertion. The capture is
        // scoped to this call, so the count of 1 belongs to it.
        EXPECT_EQ(GLYNT_Client::GetPlayerLatency(5000), GLYNT_Client::INVALID_MACHINE_LATENCY);
        ASSERT_EQ(xAsserts.Count(), 1u);
        EXPECT_EQ(xAsserts.Entries()[0].xMessage, "Invalid machine.");
    }
    Tevra_Network::Stop();
    // With the network stopped, a player who was known a moment ago reads as 0 and not as invalid.
    EXPECT_EQ(GLYNT_Client::GetPlayerLatency(1001), 0.0f);

    // A dedicated host has a machine more than it has players: its last machine's index equals the player
    // maximum, and that machine's player is heard like any other.
    ASSERT_TRUE(Tevra_Network::Start(true, true, GLYNT_Server::HandleMessage, GLYNT_Client::HandleMessage, 0, 2, 2,
                                     nullptr));
    for (u32 u = 0; u < 2; ++u)
    {
        const s32 iMachine = Tevra_Network::TakeMachineHandle(1);
        Tevra_Network::OnMachineConnected(static_cast<u32>(iMachine), 1, 0x7F000001, 4000, nullptr, 0);
    }
    // This machine has index 2, equal to the maximum of two players given to Start, so a bounds
    // check of the index against the player maximum would turn it away. The player id is asked
    // for, since numbering without a player on the host is not assumed.
    const Tevra_Guid uLast = Tevra_Network::GetMachinePlayer(2, 0);
    ASSERT_NE(uLast, TEVRA_GUID_UNREGISTERED);
    m_pxTransport->m_xSilenceMs = {0, 1500, 3200};
    {
        AssertCapture xAsserts;
        EXPECT_EQ(GLYNT_Client::GetPlayerLatency(uLast), 3.0f);
        EXPECT_EQ(GLYNT_Client::GetPlayerLatency(Tevra_Network::GetMachinePlayer(1, 0)), 1.0f);
        // The right numbers are not enough: a lookup that asserted on index 2 and still answered
        // would fail here.
        EXPECT_EQ(xAsserts.Count(), 0u);
    }
    Tevra_Network::Stop();

    // A client counts the host's silence.
    ASSERT_TRUE(Tevra_Network::Start(true, false, nullptr, GLYNT_Client::HandleMessage, 1, 8, 1, "127.0.0.1"));
    // Index 0 still holds the 0 set for the dedicated host above. On a client that entry stands
    // for the server, so 7999 below reads as 7 whole seconds.
    EXPECT_EQ(GLYNT_Client::GetLatencyToServer(), 0.0f);
    m_pxTransport->m_xSilenceMs = {7999};
    EXPECT_EQ(GLYNT_Client::GetLatencyToServer(), 7.0f);
}
