// Votes: how many yes votes a vote needs and who counts, a vote that passes or runs out on the host, the host's
// own player's yes, the requests of other machines (taken as their own player's), a client's copy of the state and
// the state message's layout.

#include "Game/Independent/Interface/GLYNT_Text_Enums.h"
#include "Game/Independent/Multiplayer/Score/GLYNT_Score_System.h"
#include "Game/Independent/Multiplayer/Voting/GLYNT_Multiplayer_Voting_System.h"
#include "Game/Independent/Network/GLYNT_Client.h"
#include "Game/Independent/Network/GLYNT_Server.h"
#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/Rules/GLYNT_Mission_Table.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"
#include "Independent/Interface/Tevra_LocalisedText.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"
#include "Support/CoreDataGuard.h"
#include "Support/FakeNetworkTransport.h"
#include "Support/RemoteReportCapture.h"
#include "Support/TempFolder.h"
#include "tools/ContentWriter/Tevra_ContentChunks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <string>
#include <vector>

namespace
{
using Voting = GLYNT_Multiplayer_Voting_System;

struct VotingTestWorld
{
    std::vector<Tevra_Guid> xServerPlayers;
    std::vector<std::pair<Tevra_Guid, u32>> xDisconnected;
    std::vector<u32> xMissions;

    static VotingTestWorld& Get()
    {
        static VotingTestWorld s_xWorld;
        return s_xWorld;
    }
};

// A host whose own player is 1000, with remote machines 1..3 holding players 1001..1003, over a transport that sends
// nothing; the vote texts loaded; missions 20 (deathmatch) and 21 (single player only).
class VotingTest : public ::testing::Test
{
protected:
    using World = VotingTestWorld;

    void SetUp() override
    {
        World::Get() = World();
        GLYNT_VotingHooks xHooks;
        xHooks.pfnIsServerPlayer = [](Tevra_Guid uPlayer) {
            const std::vector<Tevra_Guid>& rxPlayers = World::Get().xServerPlayers;
            return std::find(rxPlayers.begin(), rxPlayers.end(), uPlayer) != rxPlayers.end();
        };
        xHooks.pfnFormatPlayerName = [](Tevra_Guid uPlayer, char16_t* pwcName, u32 uCapacity) {
            const std::string xName = "P" + std::to_string(uPlayer);
            u32 u = 0;
            for (; u + 1 < uCapacity && u < xName.size(); ++u)
                pwcName[u] = static_cast<char16_t>(xName[u]);
            pwcName[u] = 0;
        };
        xHooks.pfnDisconnectPlayer = [](Tevra_Guid uPlayer, u32 uReason) {
            World::Get().xDisconnected.push_back({uPlayer, uReason});
        };
        xHooks.pfnChangeMission = [](const GLYNT_Mission* pxMission) {
            World::Get().xMissions.push_back(pxMission->m_uMissionID);
        };
        Voting::SetHooks(xHooks);
        GLYNT_Server::Hooks xServer;
        xServer.pfnCastVote = [](s32 iType, Tevra_Guid uVoter) {
            Voting::CastVote(static_cast<u32>(iType), uVoter);
            return true;
        };
        xServer.pfnStartPlayerVote = [](Tevra_Guid uInitiator, Tevra_Guid uTarget) {
            Voting::StartPlayerVote(uInitiator, uTarget);
            return true;
        };
        xServer.pfnStartMapVote = [](Tevra_Guid uInitiator, u32 uMission) {
            Voting::StartMapVote(uInitiator, uMission);
            return true;
        };
        GLYNT_Server::SetHooks(xServer);
        GLYNT_Core_Data::Get().SetGameType(GLYNT_GAME_TYPE_DM);
        AddMission(20, "Yard", 1u << GLYNT_GAME_TYPE_DM);
        AddMission(21, "Range", 1u << GLYNT_GAME_TYPE_SINGLEPLAYER);
        LoadTexts();
        Voting::Reset();
    }

    void TearDown() override
    {
        for (Tevra_Guid uPlayer : {1000u, 1001u, 1002u, 1003u, 1005u})
            if (Voting::HasVoter(uPlayer))
                Voting::RemoveVoter(uPlayer);
        Voting::Reset();
        Voting::SetHooks({});
        GLYNT_Server::SetHooks({});
        GLYNT_Score_System::Shutdown();
        if (Tevra_Network::IsNetworkInitialised())
            Tevra_Network::Stop();
        GLYNT_Mission_Table::Shutdown();
        Tevra_LocalisedText::Shutdown();
        Tevra_FileAccess::Shutdown();
    }

    static void AddMission(u32 uID, const char* pcName, u32 uMask)
    {
        GLYNT_Mission* pxMission = GLYNT_Mission::Create();
        pxMission->m_uMissionID = uID;
        pxMission->m_strName = pcName;
        pxMission->m_uCategoryMask = uMask;
        GLYNT_Mission_Table::AddMission(pxMission);
    }

    void LoadTexts()
    {
        std::vector<std::u16string> xTexts(GLYNT_Text_Enums::GLYNT_TEXT_ID_NUM_TAGS, u"");
        xTexts[Voting::TEXT_PLAYER_VOTE_STARTED] = u"%s against %s, %d needed";
        xTexts[Voting::TEXT_PLAYER_VOTE_FAILED] = u"%s stays (%d)";
        xTexts[Voting::TEXT_MAP_VOTE_PASSED] = u"chose %s";
        // A text that asks for more than it is given gets nothing for the rest.
        xTexts[Voting::TEXT_MAP_VOTE_FAILED] = u"not %s %d %s %d%%";
        Tevra_ChunkWriter xWriter;
        Tevra_ContentChunks::WriteLocalText(xWriter, xTexts);
        xWriter.WriteEndMarker();
        ASSERT_TRUE(xWriter.SaveToFile(m_xFolder / "texts.tvx"));
        Tevra_FileAccess::Initialise();
        ASSERT_TRUE(Tevra_LocalisedText::Initialise((m_xFolder / "texts.tvx").c_str(), 6));
    }

    // Players 1001.. on their own machines; every listed player a live server player with a voter record.
    void StartHost(std::initializer_list<Tevra_Guid> xVoters)
    {
        ASSERT_TRUE(Tevra_Network::Start(true, true, GLYNT_Server::HandleMessage, GLYNT_Client::HandleMessage, 1, 8,
                                         4, nullptr));
        for (u32 u = 0; u < 3; ++u)
        {
            const s32 iMachine = Tevra_Network::TakeMachineHandle(1);
            Tevra_Network::OnMachineConnected(static_cast<u32>(iMachine), 1, 0x7F000001, 4000, nullptr, 0);
        }
        ASSERT_EQ(Tevra_Network::GetClientID(), 1000u);
        ASSERT_EQ(Tevra_Network::GetMachinePlayer(1, 0), 1001u);
        for (Tevra_Guid uPlayer : xVoters)
        {
            World::Get().xServerPlayers.push_back(uPlayer);
            Voting::AddVoter(uPlayer);
        }
        m_xTransport.Clear();
    }

    // The lines the host's votes sent to every player, as texts.
    std::vector<std::u16string> Lines()
    {
        Tevra_Network::Update();
        Tevra_Network::FlushPending();
        std::vector<std::u16string> xLines;
        for (const FakeSentMessage& rxSent : m_xTransport.m_xMessages)
        {
            if (rxSent.uMessageId != Voting::MSG_VOTING_MESSAGE || rxSent.uMachine != 1)
                continue;
            EXPECT_EQ(rxSent.xData.size(), Voting::MESSAGE_SIZE);
            std::u16string xLine;
            for (std::size_t u = 0; u + 1 < rxSent.xData.size(); u += 2)
            {
                const char16_t wc = static_cast<char16_t>(rxSent.xData[u] | (rxSent.xData[u + 1] << 8));
                if (wc == 0)
                    break;
                xLine += wc;
            }
            xLines.push_back(xLine);
        }
        m_xTransport.Clear();
        return xLines;
    }

    void Receive(u32 uMachine, u16 uMessageId, Tevra_Guid uFrom, u32 uWord)
    {
        FakeReceive(uMachine, uMessageId, TEVRA_GUID_SERVER, uFrom, LittleEndian32({uWord}));
        Tevra_Network::Update();
    }

    CoreDataGuard m_xCoreData;
    TestClock m_xClock;
    FakeNetworkTransport m_xTransport;
    TempFolder m_xFolder;
};
} // namespace

TEST_F(VotingTest, AVoteNeedsAStrictMajorityOfTheVotersAndAJoinerRaisesIt)
{
    StartHost({});
    const std::pair<u32, u32> axNeeded[] = {{0, 1}, {1, 1}, {2, 2}, {3, 2}, {4, 3}, {5, 3}};
    u32 uVoters = 0;
    for (const auto& [uCount, uNeeded] : axNeeded)
    {
        for (; uVoters < uCount; ++uVoters)
            Voting::AddVoter(2000 + uVoters);
        EXPECT_EQ(Voting::CountVotes(GLYNT_VOTING_TYPE_PLAYER), uNeeded) << uCount << " voters";
    }
    for (u32 u = 0; u < uVoters; ++u)
        Voting::RemoveVoter(2000 + u);
}

TEST_F(VotingTest, APlayerVotePassesOnTheSecondYesOfThreeAndThePlayerIsVotedOff)
{
    // The host's own player is no voter here: the remote players decide.
    StartHost({1001, 1002, 1003});
    Voting::StartPlayerVote(1001, 1003);
    ASSERT_TRUE(Voting::IsVoteInProgress(GLYNT_VOTING_TYPE_PLAYER));
    EXPECT_EQ(Lines(), std::vector<std::u16string>{u"P1001 against P1003, 2 needed"});
    // A second player vote waits for the first to end; a map vote may run beside it.
    Voting::StartPlayerVote(1002, 1001);
    EXPECT_EQ(Voting::GetTarget(), 1003u);
    Voting::Update(1.0f);
    EXPECT_TRUE(Voting::IsVoteInProgress(GLYNT_VOTING_TYPE_PLAYER)) << "the initiator's yes alone is 1 of 2";
    Voting::CastVote(GLYNT_VOTING_TYPE_PLAYER, 1001); // already counted
    Voting::Update(1.0f);
    EXPECT_EQ(Voting::GetYesCount(GLYNT_VOTING_TYPE_PLAYER), 1u);
    Voting::CastVote(GLYNT_VOTING_TYPE_PLAYER, 1002);
    Voting::Update(0.1f);
    EXPECT_FALSE(Voting::IsVoteInProgress(GLYNT_VOTING_TYPE_PLAYER));
    EXPECT_EQ(World::Get().xDisconnected, (std::vector<std::pair<Tevra_Guid, u32>>{{1003, 4}}));
    // Everyone may vote again in the next vote.
    EXPECT_FALSE(Voting::GetPlayerVote(GLYNT_VOTING_TYPE_PLAYER, 1001));
    EXPECT_FALSE(Voting::GetPlayerVote(GLYNT_VOTING_TYPE_PLAYER, 1002));
}

TEST_F(VotingTest, AVoteNobodyElseBacksFailsAfterSixtySeconds)
{
    StartHost({1001, 1002, 1003});
    Voting::StartPlayerVote(1001, 1002);
    Voting::StartMapVote(1002, 20);
    Lines();
    for (u32 u = 0; u < 59; ++u)
        Voting::Update(1.0f);
    EXPECT_TRUE(Voting::IsVoteInProgress(GLYNT_VOTING_TYPE_PLAYER));
    EXPECT_TRUE(Voting::IsVoteInProgress(GLYNT_VOTING_TYPE_MAP));
    Voting::Update(1.0f);
    EXPECT_FALSE(Voting::IsVoteInProgress(Voting::ANY_VOTE_TYPE));
    EXPECT_EQ(Lines(), (std::vector<std::u16string>{u"P1002 stays (2)", u"not Yard 2  %"}));
    EXPECT_TRUE(World::Get().xDisconnected.empty());
    EXPECT_TRUE(World::Get().xMissions.empty());
}

TEST_F(VotingTest, TheHostsOwnYesDecidesAndHisPlayerCannotBeVotedOff)
{
    StartHost({1000, 1001, 1002});
    Voting::StartPlayerVote(1001, 1000);
    EXPECT_FALSE(Voting::IsVoteInProgress(GLYNT_VOTING_TYPE_PLAYER));
    // Votes against a player the host does not have, or by a player without a voter record, do not start.
    Voting::StartPlayerVote(1001, 1009);
    Voting::StartPlayerVote(1003, 1001);
    EXPECT_FALSE(Voting::IsVoteInProgress(GLYNT_VOTING_TYPE_PLAYER));

    Voting::StartMapVote(1000, 20);
    EXPECT_EQ(Voting::CountYesVotes(GLYNT_VOTING_TYPE_MAP), Voting::HOST_YES_COUNT);
    Voting::Update(0.1f);
    EXPECT_EQ(World::Get().xMissions, std::vector<u32>{20});
    EXPECT_EQ(Lines().back(), u"chose Yard");
}

TEST_F(VotingTest, AnotherMachinesRequestsCountOnlyAsItsOwnPlayersVote)
{
    StartHost({1000, 1001, 1002, 1003});
    RemoteReportCapture xReports;
    // Machine 1 starting a vote in the host's player's name is refused; in its own player's name it starts.
    Receive(1, Voting::MSG_STARTPLAYERVOTE, 1000, 1003);
    EXPECT_FALSE(Voting::IsVoteInProgress(GLYNT_VOTING_TYPE_PLAYER));
    EXPECT_EQ(xReports.Count(), 1u);
    Receive(1, Voting::MSG_STARTPLAYERVOTE, 1001, 1003);
    ASSERT_TRUE(Voting::IsVoteInProgress(GLYNT_VOTING_TYPE_PLAYER));
    EXPECT_EQ(Voting::GetInitiator(GLYNT_VOTING_TYPE_PLAYER), 1001u);
    // A yes "from" the host's player is never the host's decision; machine 2's own yes counts once.
    Receive(2, Voting::MSG_CASTVOTE, 1000, GLYNT_VOTING_TYPE_PLAYER);
    EXPECT_FALSE(Voting::GetPlayerVote(GLYNT_VOTING_TYPE_PLAYER, 1000));
    Receive(2, Voting::MSG_CASTVOTE, 1002, GLYNT_VOTING_TYPE_PLAYER);
    Receive(2, Voting::MSG_CASTVOTE, 1002, GLYNT_VOTING_TYPE_PLAYER);
    EXPECT_TRUE(Voting::GetPlayerVote(GLYNT_VOTING_TYPE_PLAYER, 1002));
    EXPECT_EQ(Voting::CountYesVotes(GLYNT_VOTING_TYPE_PLAYER), 2u);
    Voting::Update(0.1f);
    EXPECT_TRUE(Voting::IsVoteInProgress(GLYNT_VOTING_TYPE_PLAYER)) << "2 of the 3 needed";

    // A vote type outside 0..2 and a short request are refused with a report; a mission the host lacks or cannot
    // play in this game type is ignored; nothing changes.
    const u32 uReportsBefore = xReports.Count();
    Receive(3, Voting::MSG_CASTVOTE, 1003, 7);
    FakeReceive(3, Voting::MSG_STARTMAPVOTE, TEVRA_GUID_SERVER, 1003, {20, 0});
    Tevra_Network::Update();
    EXPECT_EQ(xReports.Count(), uReportsBefore + 2);
    Receive(3, Voting::MSG_STARTMAPVOTE, 1003, 99);
    Receive(3, Voting::MSG_STARTMAPVOTE, 1003, 21);
    EXPECT_FALSE(Voting::IsVoteInProgress(GLYNT_VOTING_TYPE_MAP));
    EXPECT_EQ(Voting::CountYesVotes(GLYNT_VOTING_TYPE_PLAYER), 2u);
}

TEST_F(VotingTest, AClientAsksTheHostAndKeepsTheHostsStateAndItsOwnYesUntilTheVoteEnds)
{
    ASSERT_TRUE(Tevra_Network::Start(true, false, nullptr, GLYNT_Client::HandleMessage, 1, 8, 1, "127.0.0.1"));
    Tevra_Network::OnConnectAccepted();
    FakeReceive(0, TEVRA_MSG_CLIENTGUID, TEVRA_GUID_CLIENT, 1005, LittleEndian32({1005}));
    Tevra_Network::Update();
    Voting::AddVoter(1005);
    m_xTransport.Clear();

    Voting::StartMapVote(1005, 20);
    EXPECT_TRUE(Voting::GetPlayerVote(GLYNT_VOTING_TYPE_MAP, 1005));
    Tevra_Network::FlushPending();
    const std::vector<FakeSentMessage> xSent = m_xTransport.MessagesTo(0);
    ASSERT_EQ(xSent.size(), 1u);
    EXPECT_EQ(xSent[0].uMessageId, Voting::MSG_STARTMAPVOTE);
    EXPECT_EQ(xSent[0].ReadU32(0), 20u);
    EXPECT_EQ(xSent[0].uFrom, 1005u);

    // The host's state: the map vote runs (its initiator, yes votes and time), then a state without it clears the
    // client's own yes.
    GLYNT_VotingState xState;
    xState.m_auInitiator[GLYNT_VOTING_TYPE_MAP] = 1005;
    xState.m_auYesCount[GLYNT_VOTING_TYPE_MAP] = 1;
    xState.m_afSecondsLeft[GLYNT_VOTING_TYPE_MAP] = 42.5f;
    xState.m_aucFlags[0] = 1;
    xState.m_uMission = 20;
    std::vector<u8> xData(GLYNT_VotingState::SIZE);
    Tevra_RecordWriter xWriter(xData.data(), GLYNT_VotingState::SIZE);
    xState.Write(xWriter);
    // The layout: initiators at 0, yes votes at 12, seconds at 24, flags at 36, target at 40, mission at 44.
    EXPECT_EQ(Tevra_ReadLE32(xData.data() + 4), 1005u);
    EXPECT_EQ(Tevra_ReadLE32(xData.data() + 16), 1u);
    EXPECT_EQ(Tevra_ReadLE32(xData.data() + 28), std::bit_cast<u32>(42.5f));
    EXPECT_EQ(xData[36], 1u);
    EXPECT_EQ(Tevra_ReadLE32(xData.data() + 40), TEVRA_GUID_UNREGISTERED);
    EXPECT_EQ(Tevra_ReadLE32(xData.data() + 44), 20u);
    FakeReceive(0, Voting::MSG_VOTING_STATE, TEVRA_GUID_CLIENT, TEVRA_GUID_UNREGISTERED, xData);
    Tevra_Network::Update();
    EXPECT_EQ(Voting::GetSecondsLeft(GLYNT_VOTING_TYPE_MAP), 42.5f);
    EXPECT_TRUE(Voting::GetPlayerVote(GLYNT_VOTING_TYPE_MAP, 1005));

    // A short state is refused whole.
    RemoteReportCapture xReports;
    FakeReceive(0, Voting::MSG_VOTING_STATE, TEVRA_GUID_CLIENT, TEVRA_GUID_UNREGISTERED,
                std::vector<u8>(xData.begin(), xData.begin() + 40));
    Tevra_Network::Update();
    EXPECT_EQ(Voting::GetSecondsLeft(GLYNT_VOTING_TYPE_MAP), 42.5f);

    const GLYNT_VotingState xEnded;
    Tevra_RecordWriter xEndWriter(xData.data(), GLYNT_VotingState::SIZE);
    xEnded.Write(xEndWriter);
    FakeReceive(0, Voting::MSG_VOTING_STATE, TEVRA_GUID_CLIENT, TEVRA_GUID_UNREGISTERED, xData);
    Tevra_Network::Update();
    EXPECT_FALSE(Voting::IsVoteInProgress(GLYNT_VOTING_TYPE_MAP));
    EXPECT_FALSE(Voting::GetPlayerVote(GLYNT_VOTING_TYPE_MAP, 1005));
}
