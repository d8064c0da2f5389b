// A player's life as the whole game runs it: the host's server half of the player and the client half on the
// player's own machine, the host's own player through its local controller and another machine's player over the
// fake transport, from joining through the respawn handshake into play, death and a new life.

#include "GameCoreTestSupport.h"
#include "IdleDesktop.h"

#include "Game/Independent/Startup/GLYNT_Game_Core.h"
#include "Game/Independent/DamageRules/GLYNT_DamageRecord.h"
#include "Game/Independent/Player/Control/GLYNT_ControllerEntity.h"
#include "Game/Independent/Player/Control/GLYNT_PauseDesktop.h"
#include "Game/Independent/Player/Control/GLYNT_Pause_PlayerStates.h"
#include "Game/Independent/Player/Control/GLYNT_PlayerState_Client.h"
#include "Game/Independent/Player/Server/GLYNT_ServerEntity_Player.h"
#include "Game/Independent/Entity/Actor/Human/GLYNT_PlayerInfo.h"
#include "Game/Independent/Inventory/GLYNT_ServerInventory_System.h"
#include "Game/Independent/Rules/GLYNT_Core_Data_GameRules.h"
#include "Game/Independent/Rules/GLYNT_Teams.h"
#include "Game/Independent/Rules/GLYNT_Weapon_Types.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Network/Tevra_Network.h"
#include "Support/AssertCapture.h"
#include "Support/LoopbackPeer.h"
#include "Support/RemoteReportCapture.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace
{
using PlayerLife = GameCoreTest;

GLYNT_ServerEntity_Player* ServerPlayer(Tevra_Guid uPlayer)
{
    return GLYNT_ServerEntity_Player::FindPlayer(uPlayer);
}

s32 ServerState(Tevra_Guid uPlayer)
{
    const GLYNT_ServerEntity_Player* pxPlayer = ServerPlayer(uPlayer);
    return pxPlayer ? pxPlayer->GetPlayerStateValue() : -1;
}

// A burst of rifle fire that no one survives: the first rounds take any armour, the rest the player.
void Shoot(Tevra_Guid uPlayer)
{
    GLYNT_DamageRecord xRecord;
    xRecord.m_fAmount = 500.0f;
    xRecord.m_uDamageType = GLYNT_DAMAGE_TYPE_BULLET;
    xRecord.m_xOrigin = ServerPlayer(uPlayer)->GetNetworkPosition();
    xRecord.m_xOrigin.z += 5.0f;
    for (u32 u = 0; u < 4 && ServerPlayer(uPlayer)->GetHealth() > 0.0f; ++u)
        ServerPlayer(uPlayer)->ApplyDamage(xRecord);
    EXPECT_LE(ServerPlayer(uPlayer)->GetHealth(), 0.0f);
}

// The level's two start positions: the origin and 10 m north.
bool AtAStartPosition(Tevra_Guid uPlayer)
{
    const Tevra_Vector_3 xAt = ServerPlayer(uPlayer)->GetNetworkPosition();
    return std::fabs(xAt.x) < 0.01f && std::fabs(xAt.y) < 0.5f &&
           (std::fabs(xAt.z) < 0.01f || std::fabs(xAt.z - 10.0f) < 0.01f);
}

// The server states a player passes through, each once, and how long (seconds) he stayed in each.
struct StateTrail
{
    std::vector<s32> xStates;
    std::vector<f32> xSeconds;
    void Watch(s32 iState, f32 fFrame)
    {
        if (xStates.empty() || xStates.back() != iState)
        {
            xStates.push_back(iState);
            xSeconds.push_back(0.0f);
        }
        else
            xSeconds.back() += fFrame;
    }
};
} // namespace

// The program has no game desktop yet, so the player asks to play by himself when he waits to join and when dead.
TEST_F(PlayerLife, TheHostsOwnPlayerIsPlacedDiesAndComesBackAtAStartPosition)
{
    HostGame();
    const Tevra_Guid uPlayer = Tevra_Network::GetClientID();
    GLYNT_ControllerEntity* pxController = GLYNT_Game_Core::GetLocalPlayer(0);
    ASSERT_NE(pxController, nullptr);
    GLYNT_PlayerState_Client* pxClient = pxController->GetPlayerState();
    ASSERT_NE(pxClient, nullptr) << "the client half runs by default";
    ASSERT_NE(ServerPlayer(uPlayer), nullptr);

    StateTrail xTrail;
    auto Live = [&](u32 uFrames, s32 iUntil) {
        for (u32 u = 0; u < uFrames && ServerState(uPlayer) != iUntil; ++u)
        {
            Frame(100);
            xTrail.Watch(ServerState(uPlayer), 0.1f);
        }
        return ServerState(uPlayer) == iUntil;
    };
    ASSERT_TRUE(Live(80, GLYNT_PLAYERSTATE_PLAYING));
    xTrail.xStates.erase(xTrail.xStates.begin(), xTrail.xStates.end() - 3);
    xTrail.xSeconds.erase(xTrail.xSeconds.begin(), xTrail.xSeconds.end() - 3);
    EXPECT_EQ(xTrail.xStates, (std::vector<s32>{GLYNT_PLAYERSTATE_RESPAWNING, GLYNT_PLAYERSTATE_SPAWNPROTECT,
                                                GLYNT_PLAYERSTATE_PLAYING}));
    // Placed as soon as the spawn system finds a free start position, answered at once; protected for 4 s.
    EXPECT_LE(xTrail.xSeconds[0], 3.0f);
    EXPECT_NEAR(xTrail.xSeconds[1], 4.0f, 0.25f);
    EXPECT_TRUE(AtAStartPosition(uPlayer));
    EXPECT_EQ(ServerPlayer(uPlayer)->GetHealth(), 100.0f);
    Frame();
    EXPECT_EQ(pxClient->GetState(), GLYNT_PLAYERSTATE_PLAYING);
    EXPECT_TRUE(pxClient->CanAct());

    // Shot dead: dying for 4 s, dead, and back through the handshake at a start position.
    xTrail = StateTrail();
    Shoot(uPlayer);
    ASSERT_TRUE(Live(60, GLYNT_PLAYERSTATE_DEAD));
    EXPECT_FALSE(pxClient->CanAct());
    ASSERT_TRUE(Live(80, GLYNT_PLAYERSTATE_PLAYING));
    EXPECT_EQ(xTrail.xStates, (std::vector<s32>{GLYNT_PLAYERSTATE_DYING, GLYNT_PLAYERSTATE_DEAD,
                                                GLYNT_PLAYERSTATE_RESPAWNING, GLYNT_PLAYERSTATE_SPAWNPROTECT,
                                                GLYNT_PLAYERSTATE_PLAYING}));
    EXPECT_NEAR(xTrail.xSeconds[0], 4.0f, 0.25f);
    EXPECT_TRUE(AtAStartPosition(uPlayer));
    EXPECT_EQ(ServerPlayer(uPlayer)->GetHealth(), 100.0f);
}

TEST_F(PlayerLife, AJoiningMachinesPlayerPlaysOnlyAfterItsMachineAnswersThePlacement)
{
    IdleDesktop xDesktop;
    HostGame();
    s32 iMachine = -1;
    const Tevra_Guid uPlayer = ConnectMachine(iMachine);
    const u32 uMachine = static_cast<u32>(iMachine);
    FakeReceive(uMachine, GLYNT_MSG_JOINGAME_CLIENTREQ, TEVRA_GUID_SERVER, uPlayer, JoinBlock(uPlayer, "Depot"));
    Frame();
    ASSERT_NE(ServerPlayer(uPlayer), nullptr);
    EXPECT_EQ(ServerState(uPlayer), GLYNT_PLAYERSTATE_STARTING);

    // What the player's own machine sends, as its client half sends it: To and From the player.
    f32 fSent = Tevra_Timers::GetGlobalTime();
    auto FromPlayer = [&](u16 uMessageId, const std::vector<u8>& xData) {
        FakeReceive(uMachine, uMessageId, uPlayer, uPlayer, xData, true, 0, fSent += 0.01f);
    };
    auto Acknowledge = [&] {
        std::vector<u8> xTime(4);
        Tevra_RecordWriter xWriter(xTime.data(), 4);
        xWriter.WriteF32(fSent);
        FromPlayer(GLYNT_MSG_PLAYER_RESPAWNACK, xTime);
    };
    auto Sent = [&](u16 uMessageId) {
        std::vector<FakeSentMessage> xFound;
        for (const FakeSentMessage& rxMessage : m_xTransport.MessagesTo(uMachine))
            if (rxMessage.uMessageId == uMessageId)
                xFound.push_back(rxMessage);
        return xFound;
    };
    auto StatesTold = [&] {
        std::vector<s32> xStates;
        for (const FakeSentMessage& rxMessage : Sent(GLYNT_MSG_PLAYER_STATESET))
            xStates.push_back(rxMessage.xData.at(0));
        return xStates;
    };
    auto Until = [&](s32 iState, u32 uFrames) { return RunUntil([&] { return ServerState(uPlayer) == iState; }, uFrames); };

    for (u32 uLife = 0; uLife < 2; ++uLife)
    {
        SCOPED_TRACE(uLife);
        m_xTransport.Clear();
        FromPlayer(GLYNT_MSG_PLAYER_STATEREQ, {GLYNT_PLAYERSTATE_PLAYING, 0});
        ASSERT_TRUE(Until(GLYNT_PLAYERSTATE_RESPAWNING, 3));
        ASSERT_TRUE(RunUntil([&] { return ServerPlayer(uPlayer)->GetPlayerState().IsRespawnRequestSent(); }, 30));
        Frame();
        // The placement goes to the player's machine, guaranteed, with its position and orientation.
        const std::vector<FakeSentMessage> xRequests = Sent(GLYNT_MSG_PLAYER_RESPAWNREQ);
        ASSERT_EQ(xRequests.size(), 1u);
        EXPECT_TRUE(xRequests[0].bGuaranteed);
        EXPECT_EQ(xRequests[0].uFrom, uPlayer);
        EXPECT_GE(xRequests[0].xData.size(), 32u);
        EXPECT_TRUE(AtAStartPosition(uPlayer));

        // Unanswered (as when the machine had no player yet to take it), the player stays out of play and is
        // asked again after 5 s.
        Frames(45);
        EXPECT_EQ(ServerState(uPlayer), GLYNT_PLAYERSTATE_RESPAWNING);
        EXPECT_EQ(Sent(GLYNT_MSG_PLAYER_RESPAWNREQ).size(), 1u);
        Frames(10);
        EXPECT_EQ(ServerState(uPlayer), GLYNT_PLAYERSTATE_RESPAWNING);
        const std::vector<FakeSentMessage> xAgain = Sent(GLYNT_MSG_PLAYER_RESPAWNREQ);
        ASSERT_EQ(xAgain.size(), 2u);
        EXPECT_EQ(xAgain[1].xData, xAgain[0].xData) << "the same placement, told again";
        Acknowledge();
        Frames(4);
        EXPECT_EQ(ServerState(uPlayer), GLYNT_PLAYERSTATE_RESPAWNING) << "half a second after the answer";
        ASSERT_TRUE(Until(GLYNT_PLAYERSTATE_SPAWNPROTECT, 3));
        Frames(38);
        EXPECT_EQ(ServerState(uPlayer), GLYNT_PLAYERSTATE_SPAWNPROTECT);
        ASSERT_TRUE(Until(GLYNT_PLAYERSTATE_PLAYING, 4));
        EXPECT_EQ(ServerPlayer(uPlayer)->GetHealth(), 100.0f);

        Shoot(uPlayer);
        ASSERT_TRUE(Until(GLYNT_PLAYERSTATE_DEAD, 50));
        Frame();
        EXPECT_EQ(StatesTold(), (std::vector<s32>{GLYNT_PLAYERSTATE_RESPAWNING, GLYNT_PLAYERSTATE_SPAWNPROTECT,
                                                  GLYNT_PLAYERSTATE_PLAYING, GLYNT_PLAYERSTATE_DYING,
                                                  GLYNT_PLAYERSTATE_DEAD}));
    }
}

// A machine's kit over the whole host: chosen while its player waits to join, kept whatever the machine asks while
// he plays (an M16 does not become an M60 and an AT4 with fresh ammunition), chosen again once he is dead, and only
// within the game's rules.
TEST_F(PlayerLife, AMachinesPlayerChoosesHisKitOnlyWhileWaitingAndWithinTheRules)
{
    IdleDesktop xDesktop;
    HostGame();
    s32 iMachine = -1;
    const Tevra_Guid uPlayer = ConnectMachine(iMachine);
    const u32 uMachine = static_cast<u32>(iMachine);
    FakeReceive(uMachine, GLYNT_MSG_JOINGAME_CLIENTREQ, TEVRA_GUID_SERVER, uPlayer, JoinBlock(uPlayer, "Depot"));
    Frame();
    ASSERT_NE(ServerPlayer(uPlayer), nullptr);
    const bool bTeamGame = GLYNT_GetCurrentGameRules().m_bTeamGame != 0;
    ASSERT_TRUE(GLYNT_GetCurrentGameRules().m_bMultiplayerRules);

    f32 fSent = Tevra_Timers::GetGlobalTime();
    auto FromPlayer = [&](u16 uMessageId, const std::vector<u8>& xData) {
        FakeReceive(uMachine, uMessageId, uPlayer, uPlayer, xData, true, 0, fSent += 0.01f);
    };
    // Skill 1 (assault) or 2 (gunner), the three weapons, on the first team where there are teams.
    auto SendKit = [&](s32 iSkill, s32 ePrimary, s32 eSidearm, s32 eEquipment) {
        GLYNT_PlayerInfo xInfo;
        xInfo.SetSkill(iSkill);
        xInfo.SetWeapon(0, ePrimary);
        xInfo.SetWeapon(1, eSidearm);
        xInfo.SetWeapon(2, eEquipment);
        xInfo.SetTeam(bTeamGame ? GLYNT_TEAM_MP_ALPHA : GLYNT_TEAM_DEATHMATCH);
        std::vector<u8> xData(xInfo.GetPackedSize());
        Tevra_RecordWriter xWriter(xData.data(), static_cast<u32>(xData.size()));
        xInfo.Pack(xWriter);
        FromPlayer(GLYNT_MSG_PLAYER_SPAWNPARAMSREQ, xData);
        Frame();
    };
    auto Held = [&](s32 eWeapon) {
        return ServerPlayer(uPlayer)->GetInventory()->GetCount(GLYNT_INVENTORY_WEAPON, eWeapon);
    };
    auto Until = [&](s32 iState, u32 uFrames) {
        return RunUntil([&] { return ServerState(uPlayer) == iState; }, uFrames);
    };

    SendKit(1, GLYNT_WEAPON_M16, GLYNT_WEAPON_COLT45, GLYNT_WEAPON_SATCHEL);
    ASSERT_EQ(Held(GLYNT_WEAPON_M16), 1u);
    FromPlayer(GLYNT_MSG_PLAYER_STATEREQ, {GLYNT_PLAYERSTATE_PLAYING, 0});
    ASSERT_TRUE(Until(GLYNT_PLAYERSTATE_RESPAWNING, 3));
    ASSERT_TRUE(RunUntil([&] { return ServerPlayer(uPlayer)->GetPlayerState().IsRespawnRequestSent(); }, 30));
    FromPlayer(GLYNT_MSG_PLAYER_RESPAWNACK, {0, 0, 0, 0});
    ASSERT_TRUE(Until(GLYNT_PLAYERSTATE_PLAYING, 60));

    // Playing, the machine asks for another kit: nothing changes, and the refusal is reported.
    const u32 uRifleRounds = ServerPlayer(uPlayer)->GetInventory()->GetAmmo(GLYNT_AMMO_RIFLE);
    {
        RemoteReportCapture xReports;
        SendKit(2, GLYNT_WEAPON_M60, GLYNT_WEAPON_COLT45, GLYNT_WEAPON_AT4);
        EXPECT_EQ(xReports.Count(), 1u);
    }
    EXPECT_EQ(Held(GLYNT_WEAPON_M16), 1u);
    EXPECT_EQ(Held(GLYNT_WEAPON_M60), 0u);
    EXPECT_EQ(Held(GLYNT_WEAPON_AT4), 0u);
    EXPECT_EQ(ServerPlayer(uPlayer)->GetInventory()->GetAmmo(GLYNT_AMMO_RIFLE), uRifleRounds);
    EXPECT_EQ(ServerPlayer(uPlayer)->GetPlayerSkill(), 1);
    EXPECT_EQ(ServerState(uPlayer), GLYNT_PLAYERSTATE_PLAYING);

    // Dead, he chooses again: an assault man's machine gun is outside the rules, a gunner's is his.
    Shoot(uPlayer);
    ASSERT_TRUE(Until(GLYNT_PLAYERSTATE_DEAD, 60));
    {
        RemoteReportCapture xReports;
        SendKit(1, GLYNT_WEAPON_M60, GLYNT_WEAPON_COLT45, GLYNT_WEAPON_AT4);
        EXPECT_EQ(xReports.Count(), 1u);
    }
    EXPECT_EQ(ServerPlayer(uPlayer)->GetPlayerState().GetStateInfo().m_xPlayerInfo.GetWeapon(0), GLYNT_WEAPON_M16);
    SendKit(2, GLYNT_WEAPON_M60, GLYNT_WEAPON_COLT45, GLYNT_WEAPON_AT4);
    EXPECT_EQ(Held(GLYNT_WEAPON_M60), 1u);
    EXPECT_EQ(Held(GLYNT_WEAPON_AT4), 1u);
    EXPECT_EQ(Held(GLYNT_WEAPON_M16), 0u);
    EXPECT_EQ(ServerPlayer(uPlayer)->GetPlayerSkill(), 2);
}

// The same life for a machine that speaks the transport over UDP on 127.0.0.1, as another program would.
TEST_F(PlayerLife, APlayerOverLoopbackLivesDiesAndRespawns)
{
    IdleDesktop xDesktop;
    HostGameOnLoopback();
    TransportPeer xPeer(LoopbackAddress(0, 9, 1));
    ASSERT_TRUE(ConnectPeer(xPeer));
    const Tevra_Guid uPlayer = xPeer.GetPlayerGuid();
    auto Step = [&](u32 uFrames) {
        for (u32 u = 0; u < uFrames; ++u)
        {
            Frame(100);
            xPeer.Poll();
        }
    };
    auto StepUntil = [&](auto xDone, u32 uFrames) {
        for (u32 u = 0; u < uFrames && !xDone(); ++u)
            Step(1);
        return xDone();
    };
    ASSERT_TRUE(xPeer.SendMessage(GLYNT_MSG_JOINGAME_CLIENTREQ, TEVRA_GUID_SERVER, uPlayer, JoinBlock(uPlayer, "Depot"),
                                  true));
    ASSERT_TRUE(StepUntil([&] { return !xPeer.MessagesWithId(GLYNT_MSG_JOINGAME_SERVERACK).empty(); }, 20));
    ASSERT_NE(ServerPlayer(uPlayer), nullptr);

    std::vector<s32> xStates;
    auto Watch = [&](u32 uFrames, s32 iUntil) {
        for (u32 u = 0; u < uFrames && ServerState(uPlayer) != iUntil; ++u)
        {
            Step(1);
            if (xStates.empty() || xStates.back() != ServerState(uPlayer))
                xStates.push_back(ServerState(uPlayer));
        }
        return ServerState(uPlayer) == iUntil;
    };
    auto Answer = [&](std::size_t uRequests) {
        if (!StepUntil([&] { return xPeer.MessagesWithId(GLYNT_MSG_PLAYER_RESPAWNREQ).size() >= uRequests; }, 30))
            return false;
        return xPeer.SendMessage(GLYNT_MSG_PLAYER_RESPAWNACK, uPlayer, uPlayer, {0, 0, 0, 0}, true);
    };
    auto StatesTold = [&] {
        std::vector<s32> xTold;
        for (const PeerMessage& rxMessage : xPeer.MessagesWithId(GLYNT_MSG_PLAYER_STATESET))
            xTold.push_back(rxMessage.xData.at(0));
        return xTold;
    };

    xStates.push_back(ServerState(uPlayer));
    ASSERT_TRUE(xPeer.SendMessage(GLYNT_MSG_PLAYER_STATEREQ, uPlayer, uPlayer, {GLYNT_PLAYERSTATE_PLAYING, 0}, true));
    ASSERT_TRUE(Answer(1));
    ASSERT_TRUE(Watch(60, GLYNT_PLAYERSTATE_PLAYING));
    Shoot(uPlayer);
    ASSERT_TRUE(Watch(60, GLYNT_PLAYERSTATE_DEAD));
    ASSERT_TRUE(xPeer.SendMessage(GLYNT_MSG_PLAYER_STATEREQ, uPlayer, uPlayer, {GLYNT_PLAYERSTATE_PLAYING, 0}, true));
    ASSERT_TRUE(Answer(2));
    // This time the player fires at once: the protection ends with the first attack, not after 4 s (the inventory
    // refuses this empty one; it still counts as his attack).
    ASSERT_TRUE(Watch(20, GLYNT_PLAYERSTATE_SPAWNPROTECT));
    {
        AssertCapture xRefused;
        ASSERT_TRUE(xPeer.SendMessage(GLYNT_MSG_INVENTORY_ATTACK_MESSAGE, uPlayer, uPlayer, {}, true));
        ASSERT_TRUE(Watch(3, GLYNT_PLAYERSTATE_PLAYING));
        EXPECT_TRUE(xRefused.HasMessage("Empty message."));
    }
    EXPECT_EQ(xStates, (std::vector<s32>{GLYNT_PLAYERSTATE_STARTING, GLYNT_PLAYERSTATE_RESPAWNING,
                                         GLYNT_PLAYERSTATE_SPAWNPROTECT, GLYNT_PLAYERSTATE_PLAYING,
                                         GLYNT_PLAYERSTATE_DYING, GLYNT_PLAYERSTATE_DEAD, GLYNT_PLAYERSTATE_RESPAWNING,
                                         GLYNT_PLAYERSTATE_SPAWNPROTECT, GLYNT_PLAYERSTATE_PLAYING}));
    EXPECT_TRUE(AtAStartPosition(uPlayer));
    Step(2);
    const std::vector<s32> xTold = StatesTold();
    EXPECT_EQ(std::vector<s32>(xTold.end() - 8, xTold.end()),
              (std::vector<s32>{GLYNT_PLAYERSTATE_RESPAWNING, GLYNT_PLAYERSTATE_SPAWNPROTECT, GLYNT_PLAYERSTATE_PLAYING,
                                GLYNT_PLAYERSTATE_DYING, GLYNT_PLAYERSTATE_DEAD, GLYNT_PLAYERSTATE_RESPAWNING,
                                GLYNT_PLAYERSTATE_SPAWNPROTECT, GLYNT_PLAYERSTATE_PLAYING}));
}
