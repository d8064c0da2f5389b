/*
 * Gives the scoring tests a small world in place of the running game. The fixture installs hooks
 * in the score, award and event systems; they answer from one shared ScoringTestWorld, and the
 * event hooks also record there what would have been shown or played. A test sets the game type if
 * it needs another, starts a host or a client if it needs a network, and then adds its players.
 * That order matters, because starting either one resets the score system.
 */
#pragma once
// Test support for the score table, the awards and the events: a host (player 1000) whose remote machines 1 and 2
// hold players 1001 and 1002 over a transport that sends nothing, or a client whose host gave it player 1005; a
// game of a chosen type in a chosen rule state; and the players the hooks answer with (team, client state).

#include "Game/Independent/Multiplayer/Awards/GLYNT_Awards_System.h"
#include "Game/Independent/Multiplayer/Events/GLYNT_Multiplayer_EventSystem.h"
#include "Game/Independent/Multiplayer/Score/GLYNT_Score_System.h"
#include "Game/Independent/Network/GLYNT_Client.h"
#include "Game/Independent/Network/GLYNT_Server.h"
#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/Rules/GLYNT_Core_Data_GameRules.h"
#include "Game/Independent/Rules/GLYNT_Teams.h"
#include "Game/Independent/Startup/GLYNT_Game_State_Record.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"
#include "Support/CoreDataGuard.h"
#include "Support/FakeNetworkTransport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

// What the hooks tell the systems about one player. The state can be left out for a player in
// play.
struct ScoringTestPlayer
{
    Tevra_Guid uGuid;
    s32 iTeam;
    s32 iClientState = 4; // playing; -1 without a client player
};

// The players are the input a test sets up; the lists below them are output, filled by the event
// hooks in call order for the test to inspect.
struct ScoringTestWorld
{
    std::vector<ScoringTestPlayer> xPlayers;
    std::vector<std::pair<u32, u32>> xBroadcasts; // text, parameter
    std::vector<std::u16string> xKillLines;
    std::vector<std::pair<s32, u32>> xAnnouncements;
    std::vector<u32> xSounds;
    f32 fLastStamp = 0.0f;

    // One static instance, because the hooks are plain functions without captures and have no way
    // to reach the fixture object.
    static ScoringTestWorld& Get()
    {
        static ScoringTestWorld s_xWorld;
        return s_xWorld;
    }
    // Returns null for an unknown GUID. The pointer leads into the vector, so adding a player may
    // invalidate it.
    const ScoringTestPlayer* Find(Tevra_Guid uGuid) const
    {
        for (const ScoringTestPlayer& rxPlayer : xPlayers)
            if (rxPlayer.uGuid == uGuid)
                return &rxPlayer;
        return nullptr;
    }
};

class ScoringTest : public ::testing::Test
{
protected:
    using World = ScoringTestWorld;

    void SetUp() override
    {
        // Drops the players and recordings of the test before, since the static world outlives the
        // fixture.
        World::Get() = World();
        SetGame(GLYNT_GAME_TYPE_TDM);
        SetRuleState(3); // Playing
        GLYNT_ScoreHooks xScore;
        xScore.pfnGetServerPlayer = &Player;
        xScore.pfnGetClientPlayer = &Player;
        xScore.pfnGetPlayerTeam = &Team;
        xScore.pfnGetClientPlayerState = [](Tevra_Guid uGuid) {
            const ScoringTestPlayer* pxPlayer = World::Get().Find(uGuid);
            return pxPlayer ? pxPlayer->iClientState : -1;
        };
        // Older than the last accepted: refused; the stamp is the sent time.
        xScore.pfnCheckMessageTimeStamp = [](const Tevra_Message& rxMessage, f32* pfStamp) {
            // Equal times pass, and the stamp is written just on acceptance: after 10, a message
            // sent at 9 is refused and the stamp stays 10.
            if (rxMessage.GetSentTime() < *pfStamp)
                return false;
            *pfStamp = rxMessage.GetSentTime();
            return true;
        };
        GLYNT_Score_System::SetHooks(xScore);
        GLYNT_AwardHooks xAward;
        xAward.pfnGetPlayerTeam = &Team;
        GLYNT_Award::SetHooks(xAward);
        GLYNT_AwardsHooks xAwards;
        // The team is written even for an unknown player, as 0; the return value is what says
        // whether the player exists.
        xAwards.pfnGetServerPlayerTeam = [](Tevra_Guid uGuid, s32& riTeam) {
            riTeam = Team(uGuid);
            return World::Get().Find(uGuid) != nullptr;
        };
        xAwards.pfnHasClientPlayer = [](Tevra_Guid uGuid) { return World::Get().Find(uGuid) != nullptr; };
        GLYNT_Awards_System::SetHooks(xAwards);
        GLYNT_EventHooks xEvents;
        xEvents.pfnGetActorTeam = [](Tevra_Guid uGuid, s32& riTeam) {
            riTeam = Team(uGuid);
            return World::Get().Find(uGuid) != nullptr;
        };
        xEvents.pfnIsServerPlayer = [](Tevra_Guid uGuid) { return World::Get().Find(uGuid) != nullptr; };
        xEvents.pfnBroadcastText = [](u32 uText, u32 uParameter) { World::Get().xBroadcasts.push_back({uText, uParameter}); };
        xEvents.pfnShowKillLine = [](const char16_t* pwcLine) { World::Get().xKillLines.push_back(pwcLine); };
        xEvents.pfnAnnounce = [](s32 iText, u32 uParameter) { World::Get().xAnnouncements.push_back({iText, uParameter}); };
        xEvents.pfnPlaySound = [](u32 uSound) { World::Get().xSounds.push_back(uSound); };
        // The same GUID that StartClient has the host hand out, so the event system and the
        // network agree on who is local.
        xEvents.pfnGetLocalPlayer = []() -> Tevra_Guid { return 1005; };
        xEvents.pfnGetLocalRequestedTeam = []() { return Team(1005); };
        GLYNT_Multiplayer_EventSystem::SetHooks(xEvents);
        GLYNT_Multiplayer_EventSystem::Reset();
        GLYNT_Score_System::Reset();
    }

    void TearDown() override
    {
        GLYNT_Score_System::Shutdown();
        GLYNT_Awards_System::Reset();
        GLYNT_Awards_System::ClearAll();
        GLYNT_Multiplayer_EventSystem::Reset();
        // The hooks are cleared after the systems have been shut down and reset, so a question
        // asked during that work still gets an answer.
        GLYNT_Score_System::SetHooks({});
        GLYNT_Award::SetHooks({});
        GLYNT_Awards_System::SetHooks({});
        GLYNT_Multiplayer_EventSystem::SetHooks({});
        // Many tests never start the network, so it is stopped just when it is running.
        if (Tevra_Network::IsNetworkInitialised())
            Tevra_Network::Stop();
        // The rule state is a global, so it is put back for whatever test runs next.
        SetRuleState(0);
    }

    // Indexes follow the order of AddPlayers. The unregistered GUID marks an index past the end,
    // so players can be walked from 0 until it appears.
    static Tevra_Guid Player(u32 uIndex)
    {
        const std::vector<ScoringTestPlayer>& rxPlayers = World::Get().xPlayers;
        return uIndex < rxPlayers.size() ? rxPlayers[uIndex].uGuid : TEVRA_GUID_UNREGISTERED;
    }
    static s32 Team(Tevra_Guid uGuid)
    {
        const ScoringTestPlayer* pxPlayer = World::Get().Find(uGuid);
        return pxPlayer ? pxPlayer->iTeam : 0;
    }

    // SetDefaults rewrites the rules for the type, so a score limit has to be set after this call,
    // not before.
    static void SetGame(s32 eGameType)
    {
        GLYNT_Core_Data::Get().SetGameType(eGameType);
        GLYNT_Core_Data::Get().GetCurrentGameRules().SetDefaults(eGameType);
    }
    static void SetRuleState(u32 uState) { g_xGameState.m_eCurrentState = uState; }
    static void SetScoreLimit(s32 iLimit) { GLYNT_Core_Data::Get().GetCurrentGameRules().m_iScoreLimit = iLimit; }

    void AddPlayers(std::initializer_list<ScoringTestPlayer> xPlayers)
    {
        for (const ScoringTestPlayer& rxPlayer : xPlayers)
        {
            // The player enters the world first, so the hooks already know it if adding the score
            // or award record asks about it. The result of AddPlayerScore is ignored; a refused
            // player would still be in the world.
            World::Get().xPlayers.push_back(rxPlayer);
            GLYNT_Score_System::AddPlayerScore(rxPlayer.uGuid);
            GLYNT_Awards_System::AddPlayer(rxPlayer.uGuid);
        }
    }

    void StartHost()
    {
        // A failed ASSERT leaves this method but not the test that called it, so the test runs on,
        // already marked as failed.
        ASSERT_TRUE(Tevra_Network::Start(true, true, GLYNT_Server::HandleMessage, GLYNT_Client::HandleMessage, 1, 8,
                                         4, nullptr));
        for (u32 u = 0; u < 2; ++u)
        {
            const s32 iMachine = Tevra_Network::TakeMachineHandle(1);
            Tevra_Network::OnMachineConnected(static_cast<u32>(iMachine), 1, 0x7F000001, 4000, nullptr, 0);
        }
        // Discards what was sent while the machines connected, so a test counts its own messages
        // from zero.
        m_xTransport.Clear();
        GLYNT_Score_System::Reset();
    }
    void StartClient()
    {
        ASSERT_TRUE(Tevra_Network::Start(true, false, nullptr, GLYNT_Client::HandleMessage, 1, 8, 1, "127.0.0.1"));
        Tevra_Network::OnConnectAccepted();
        // The host's message carries 1005 as four little-endian bytes. It takes effect when Update
        // handles it, which is why the ID is checked after that call.
        FakeReceive(0, TEVRA_MSG_CLIENTGUID, TEVRA_GUID_CLIENT, 1005, LittleEndian32({1005}));
        Tevra_Network::Update();
        ASSERT_EQ(Tevra_Network::GetClientID(), 1005u);
        m_xTransport.Clear();
        GLYNT_Score_System::Reset();
    }

    // The messages of an ID the transport carried.
    std::vector<FakeSentMessage> Sent(u16 uMessageId) const
    {
        // Copies, in the order sent, so the result outlives a later Clear. A message sent to two
        // machines appears twice, once for each destination.
        std::vector<FakeSentMessage> xFound;
        for (const FakeSentMessage& rxMessage : m_xTransport.m_xMessages)
            if (rxMessage.uMessageId == uMessageId)
                xFound.push_back(rxMessage);
        return xFound;
    }

    // Members are built before SetUp and destroyed after TearDown, so the transport and the clock
    // still exist when the network is stopped.
    CoreDataGuard m_xCoreData;
    TestClock m_xClock;
    FakeNetworkTransport m_xTransport;
};
