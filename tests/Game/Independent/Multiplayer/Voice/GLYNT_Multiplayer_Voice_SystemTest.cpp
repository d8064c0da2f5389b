// Voice-chat bookkeeping: which channel a speaker gets and who hears him (teams, play, mutes), a channel held until
// its speaker falls silent, a player who leaves, and the packets and lists of other machines that are refused.

#include "Game/Independent/Multiplayer/Voice/GLYNT_Multiplayer_Voice_Records.h"
#include "Game/Independent/Multiplayer/Voice/GLYNT_Multiplayer_Voice_System.h"
#include "Game/Independent/Network/GLYNT_Client.h"
#include "Game/Independent/Network/GLYNT_Server.h"
#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/Rules/GLYNT_Core_Data_GameRules.h"
#include "Game/Independent/Rules/GLYNT_Teams.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"
#include "Support/CoreDataGuard.h"
#include "Support/FakeNetworkTransport.h"
#include "Support/RemoteReportCapture.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

namespace
{
using Voice = GLYNT_Multiplayer_Voice_System;

struct VoiceTestPlayer
{
    s32 iTeam = GLYNT_TEAM_DEATHMATCH;
    bool bInPlay = true;
};

std::map<Tevra_Guid, VoiceTestPlayer>& VoicePlayers()
{
    static std::map<Tevra_Guid, VoiceTestPlayer> s_xPlayers;
    return s_xPlayers;
}

// A host (player 1000) with remote machines 1..3 (players 1001..1003), all registered with voice chat.
class VoiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VoicePlayers() = {{1000, {}}, {1001, {}}, {1002, {}}, {1003, {}}};
        GLYNT_VoiceHooks xHooks;
        xHooks.pfnGetServerPlayer = [](Tevra_Guid uPlayer, bool& rbInPlay, s32& riTeam) {
            const auto xFound = VoicePlayers().find(uPlayer);
            if (xFound == VoicePlayers().end())
                return false;
            rbInPlay = xFound->second.bInPlay;
            riTeam = xFound->second.iTeam;
            return true;
        };
        Voice::SetHooks(xHooks);
        GLYNT_Server::Hooks xServer;
        xServer.pfnVoiceMessage = [](Tevra_Message* pxMessage) { return Voice::HandleServerMessage(*pxMessage); };
        GLYNT_Server::SetHooks(xServer);
        // A game without teams (free-for-all) unless a test says otherwise.
        SetGame(GLYNT_GAME_TYPE_FFA);
        m_xClock.AdvanceMs(10000);
    }

    void TearDown() override
    {
        Voice::Shutdown();
        Voice::SetHooks({});
        GLYNT_Server::SetHooks({});
        if (Tevra_Network::IsNetworkInitialised())
            Tevra_Network::Stop();
    }

    static void SetGame(s32 eGameType)
    {
        GLYNT_Core_Data::Get().SetGameType(eGameType);
        GLYNT_Core_Data::Get().GetCurrentGameRules().SetDefaults(eGameType);
    }

    void StartHost()
    {
        ASSERT_TRUE(Tevra_Network::Start(true, true, GLYNT_Server::HandleMessage, GLYNT_Client::HandleMessage, 1, 8,
                                         4, nullptr));
        for (u32 u = 0; u < 3; ++u)
        {
            const s32 iMachine = Tevra_Network::TakeMachineHandle(1);
            Tevra_Network::OnMachineConnected(static_cast<u32>(iMachine), 1, 0x7F000001, 4000, nullptr, 0);
        }
        Voice::Initialise(8);
        for (Tevra_Guid uPlayer : {1000u, 1001u, 1002u, 1003u})
            ASSERT_TRUE(Voice::AddPlayer(uPlayer));
        Voice::SetLocalPlayer(1000);
        Voice::Update();
        Flush();
    }

    // What the transport carried since the last call.
    std::vector<FakeSentMessage> Flush()
    {
        Tevra_Network::Update();
        Tevra_Network::FlushPending();
        std::vector<FakeSentMessage> xSent = m_xTransport.m_xMessages;
        m_xTransport.Clear();
        return xSent;
    }

    // Machine uMachine's player talks; the machines the packet reached (0: the host's own client handler is not
    // seen by the transport, so the host's hearing shows in its talkers).
    std::set<u32> Talk(u32 uMachine, Tevra_Guid uPlayer, std::vector<u8> xData = {})
    {
        FakeReceive(uMachine, TEVRA_MSG_VOICEDATA, TEVRA_GUID_SERVER, uPlayer,
                    xData.empty() ? LittleEndian32({uPlayer}) : xData, false);
        std::set<u32> xMachines;
        for (const FakeSentMessage& rxSent : Flush())
            if (rxSent.uMessageId == TEVRA_MSG_VOICEDATA)
                xMachines.insert(rxSent.uMachine);
        return xMachines;
    }

    // The players whose voice the host's own machine heard.
    static std::set<Tevra_Guid> HostTalkers()
    {
        std::set<Tevra_Guid> xTalkers;
        for (s32 i = 0; i < Voice::GetNumTalkers(); ++i)
        {
            s32 iSecond = 0;
            Tevra_Guid uPlayer = 0;
            Voice::GetPlayerByIndex(i, iSecond, uPlayer);
            xTalkers.insert(uPlayer);
        }
        return xTalkers;
    }

    CoreDataGuard m_xCoreData;
    TestClock m_xClock;
    FakeNetworkTransport m_xTransport;
};
} // namespace

TEST_F(VoiceTest, InATeamGameOnlyTeamMatesInPlayHearAndOneWhoIsOutOfPlayCanNeitherTalkNorHear)
{
    SetGame(GLYNT_GAME_TYPE_TDM);
    VoicePlayers()[1000] = {GLYNT_TEAM_MP_ALPHA, true};
    VoicePlayers()[1001] = {GLYNT_TEAM_MP_ALPHA, true};
    VoicePlayers()[1002] = {GLYNT_TEAM_MP_BETA, true};
    VoicePlayers()[1003] = {GLYNT_TEAM_MP_ALPHA, false};
    StartHost();
    // 1001 speaks on alpha's channel: his own machine and the host (his team mate) hear him; beta does not, nor
    // his team mate who is out of play.
    EXPECT_EQ(Talk(1, 1001), std::set<u32>{1});
    const GLYNT_Multiplayer_Voice_Channel* pxAlpha = Voice::FindChannel(Voice::CHANNEL_TEAM_ALPHA);
    EXPECT_EQ(pxAlpha->GetSpeaker(), 1001u);
    EXPECT_EQ(pxAlpha->GetNumListeners(), 1);
    EXPECT_TRUE(pxAlpha->IsListener(1000));
    EXPECT_EQ(HostTalkers(), std::set<Tevra_Guid>{1001});
    EXPECT_FALSE(Voice::FindChannel(Voice::CHANNEL_EVERYONE)->HasSpeaker());
    // The player out of play gets no channel at all.
    EXPECT_TRUE(Talk(3, 1003).empty());
    // Beta's speaker has a channel of his own, heard by nobody else.
    EXPECT_EQ(Talk(2, 1002), std::set<u32>{2});
    EXPECT_EQ(Voice::FindChannel(Voice::CHANNEL_TEAM_BETA)->GetNumListeners(), 0);
}

TEST_F(VoiceTest, WithoutTeamsOneSpeakerHoldsTheChannelUntilHeFallsSilentFor650Ms)
{
    StartHost();
    EXPECT_EQ(Talk(1, 1001), (std::set<u32>{1, 2, 3}));
    m_xClock.AdvanceMs(600);
    Voice::Update();
    EXPECT_TRUE(Talk(2, 1002).empty()) << "the channel is 1001's";
    EXPECT_EQ(Talk(1, 1001), (std::set<u32>{1, 2, 3}));
    m_xClock.AdvanceMs(651);
    Voice::Update();
    EXPECT_FALSE(Voice::FindChannel(Voice::CHANNEL_EVERYONE)->HasSpeaker());
    EXPECT_EQ(Talk(2, 1002), (std::set<u32>{1, 2, 3}));
    // The host's own machine heard both; 1001 dropped out at the first update 650 ms after his last packet.
    EXPECT_EQ(HostTalkers(), (std::set<Tevra_Guid>{1002}));
    m_xClock.AdvanceMs(700);
    Voice::Update();
    Voice::Update();
    EXPECT_TRUE(HostTalkers().empty());
}

TEST_F(VoiceTest, AMuteTakesTheListenerOffAtOnceAndALeaverLeavesEveryChannelAndEveryMuteList)
{
    StartHost();
    Talk(1, 1001);
    GLYNT_Multiplayer_Voice_Channel* pxEveryone = Voice::FindChannel(Voice::CHANNEL_EVERYONE);
    ASSERT_TRUE(pxEveryone->IsListener(1002));
    // 1002 mutes 1001 (his machine's list): he stops hearing him at once.
    FakeReceive(2, Voice::MSG_PLAYERMUTE, TEVRA_GUID_SERVER, 1002, LittleEndian32({1001}));
    EXPECT_EQ(Flush().size(), 0u);
    EXPECT_FALSE(pxEveryone->IsListener(1002));
    EXPECT_EQ(Talk(1, 1001), (std::set<u32>{1, 3}));

    // 1003 leaves while he listens; 1001, the speaker, leaves too: 1002 is sent his list without 1001.
    Voice::RemovePlayer(1003);
    EXPECT_FALSE(pxEveryone->IsListener(1003));
    Voice::RemovePlayer(1001);
    EXPECT_FALSE(pxEveryone->HasSpeaker());
    EXPECT_FALSE(Voice::FindPlayer(1002)->IsMuted(1001));
    std::vector<FakeSentMessage> xLists;
    for (const FakeSentMessage& rxSent : Flush())
        if (rxSent.uMessageId == Voice::MSG_PLAYERSTATE)
            xLists.push_back(rxSent);
    ASSERT_EQ(xLists.size(), 1u);
    EXPECT_EQ(xLists[0].uMachine, 2u);
    EXPECT_TRUE(xLists[0].xData.empty());
    EXPECT_TRUE(xLists[0].bGuaranteed);
}

TEST_F(VoiceTest, PacketsTooShortToNameTheirSpeakerAreRefusedBeforeTheyAreRead)
{
    StartHost();
    RemoteReportCapture xReports;
    // On the host: 1, 3 and 5 bytes go nowhere and change no channel.
    for (u32 uSize : {1u, 3u, 5u})
    {
        EXPECT_TRUE(Talk(1, 1001, std::vector<u8>(uSize, 0xE9)).empty()) << uSize;
        EXPECT_FALSE(Voice::FindChannel(Voice::CHANNEL_EVERYONE)->HasSpeaker()) << uSize;
    }
    EXPECT_EQ(xReports.Count(), 3u);
    // A longer payload names its speaker in its trailer (4 bytes that begin 6 before its end): heard.
    std::vector<u8> xLong = {1, 2, 3, 4, 0xEA, 0x03, 0, 0, 0, 0}; // 1002 at offset 4
    EXPECT_EQ(Talk(2, 1002, xLong), (std::set<u32>{1, 2, 3}));
    EXPECT_EQ(HostTalkers(), std::set<Tevra_Guid>{1002});
}

TEST_F(VoiceTest, AClientTakesTheHostsPacketsAndListsOnlyWhenWholeAndKeepsAtMostEightTalkers)
{
    ASSERT_TRUE(Tevra_Network::Start(true, false, nullptr, GLYNT_Client::HandleMessage, 1, 8, 1, "127.0.0.1"));
    Tevra_Network::OnConnectAccepted();
    FakeReceive(0, TEVRA_MSG_CLIENTGUID, TEVRA_GUID_CLIENT, 1005, LittleEndian32({1005}));
    Tevra_Network::Update();
    Voice::Initialise(8);
    Voice::SetLocalPlayer(1005);
    // Voice is on once the host says so.
    FakeReceive(0, Voice::MSG_SYSTEMSTATE, TEVRA_GUID_CLIENT, TEVRA_GUID_SERVER, {1}, false);
    Tevra_Network::Update();
    ASSERT_TRUE(Voice::IsVoiceOn());
    RemoteReportCapture xReports;
    auto Hear = [](std::vector<u8> xData) {
        FakeReceive(0, Voice::MSG_VOICEDATA, TEVRA_GUID_CLIENT, 1005, xData, false);
        Tevra_Network::Update();
    };
    Hear({0xEE, 0x03});             // 2 bytes: refused
    Hear(LittleEndian32({500}));    // no player's GUID
    EXPECT_EQ(Voice::GetNumTalkers(), 0);
    EXPECT_EQ(xReports.Count(), 2u);
    for (Tevra_Guid uPlayer = 1010; uPlayer < 1019; ++uPlayer)
        Hear(LittleEndian32({uPlayer}));
    EXPECT_EQ(Voice::GetNumTalkers(), 8) << "a ninth talker waits for one to time out";

    // The host's copy of the player's mute list: more than 32 GUIDs keep the first 32; a list about another player
    // is not this player's.
    std::vector<u32> xMuted;
    for (u32 u = 0; u < 33; ++u)
        xMuted.push_back(2000 + u);
    std::vector<u8> xData;
    for (u32 uGuid : xMuted)
        for (u32 uByte = 0; uByte < 4; ++uByte)
            xData.push_back(static_cast<u8>(uGuid >> (8 * uByte)));
    FakeReceive(0, Voice::MSG_PLAYERSTATE, TEVRA_GUID_CLIENT, 1005, xData);
    Tevra_Network::Update();
    EXPECT_TRUE(Voice::IsPlayerMuted(2031));
    EXPECT_FALSE(Voice::IsPlayerMuted(2032));
    FakeReceive(0, Voice::MSG_PLAYERSTATE, TEVRA_GUID_CLIENT, 1006, {});
    Tevra_Network::Update();
    EXPECT_TRUE(Voice::IsPlayerMuted(2000));
}
