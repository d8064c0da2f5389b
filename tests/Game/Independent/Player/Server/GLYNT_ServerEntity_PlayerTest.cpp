// The server player: what it takes from its client and relays to it, when it can be harmed, its armour, hard
// landings, pickups, the mission area, its save data and what it asks of the systems beside it.

#include "Game/Independent/Player/Server/GLYNT_ServerEntity_Player.h"
#include "Game/Independent/AI/BuddyAI/Squad/GLYNT_Message_VoiceCommand.h"
#include "Game/Independent/AI/BuddyAI/Squad/GLYNT_Squad.h"
#include "Game/Independent/AI/BuddyAI/Squad/GLYNT_Squad_Registry.h"
#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/Rules/GLYNT_Core_Data_GameRules.h"
#include "Game/Independent/Startup/GLYNT_Core.h"
#include "Game/Independent/Startup/GLYNT_GameLinks.h"
#include "Game/Independent/Startup/GLYNT_Game_State.h"
#include "Game/Independent/Rules/GLYNT_GameType.h"
#include "Game/Independent/Rules/GLYNT_GlobalParameters.h"
#include "Game/Independent/Player/Movement/GLYNT_PlayerCommand.h"
#include "Game/Independent/Entity/Actor/Human/GLYNT_HumanMessages.h"
#include "Game/Independent/Entity/Actor/Human/NPC/GLYNT_Corpse_Management.h"
#include "Game/Independent/Entity/Actor/Human/NPC/GLYNT_ServerEntity_NPC.h"
#include "Game/Independent/Player/Client/GLYNT_ClientUpdateMessage_Player.h"
#include "Game/Independent/Player/Client/GLYNT_PlayerStateRecord.h"
#include "Game/Independent/Player/Server/GLYNT_ServerPlayer_Hooks.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_Entity_System.h"
#include "Game/Independent/Multiplayer/GLYNT_Multiplayer_SpawnSystem.h"
#include "Game/Independent/Network/GLYNT_Server.h"
#include "Independent/Entity/Spawners/Tevra_StartPositions.h"
#include "Game/Independent/Player/Movement/GLYNT_ServerEntity_HoverCam.h"
#include "Game/Independent/Entity/PhysicalObject/HoverCam/GLYNT_ClientEntity_HoverCam.h"
#include "Independent/Entity/Tevra_Project_Entity.h"
#include "Game/Independent/Player/Server/GLYNT_Projectile_GameHooks.h"
#include "Game/Independent/Entity/PhysicalObject/Projectile/GLYNT_ServerEntity_Projectile.h"
#include "Game/Independent/Inventory/GLYNT_ServerInventory_System.h"
#include "Game/Independent/Rules/GLYNT_Weapon_Properties.h"
#include "Game/Independent/Rules/GLYNT_Multiplayer_ItemSettings.h"
#include "Game/Independent/Rules/GLYNT_Teams.h"
#include "Independent/ChunkSystem/Tevra_Chunk_MemoryStream.h"
#include "Independent/Dynamics/Tevra_Dynamic_Object.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Entity/Tevra_Dynamic_Extents.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_ClassifiedList_System.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_Network.h"

#include "Game/Independent/Dynamics/GLYNT_BoundingBox_System.h"
#include "Support/AssertCapture.h"
#include "Support/InputRefusalCapture.h"
#include "Support/CollisionTestSupport.h"
#include "Support/CoreDataGuard.h"
#include "Support/FakeNetworkTransport.h"
#include "Support/FakeServerPlayer.h"
#include "Support/LevelSea.h"
#include "Support/RemoteReportCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <vector>

namespace
{
constexpr Tevra_Guid PLAYER_GUID = 1001; // machine 1
constexpr Tevra_Guid OTHER = 1002;  // machine 2

bool Ignore(Tevra_Message*)
{
    return true;
}

class ServerPlayerTest : public CollisionTest
{
protected:
    void SetUp() override
    {
        CollisionTest::SetUp();
        Tevra_Dynamic_Extents::SetProjectExtentsHandler(GLYNT_BoundingBox_System::GetBoundingBoxForObject);
        Tevra_ClassifiedList_System::Initialise();
        m_pxTransport = std::make_unique<FakeNetworkTransport>();
        ASSERT_TRUE(Tevra_Network::Start(true, true, Ignore, Ignore, 1, 8, 4, nullptr));
        for (u32 u = 0; u < 2; ++u)
        {
            const s32 iMachine = Tevra_Network::TakeMachineHandle(1);
            Tevra_Network::OnMachineConnected(static_cast<u32>(iMachine), 1, 0x7F000001, 4000, nullptr, 0);
        }
        Tevra_Entity_System::Init();
        GLYNT_Core_Data_GameRules& rxRules = GLYNT_Core_Data::Get().GetCurrentGameRules();
        rxRules.m_bMultiplayerRules = 1;
        rxRules.m_bTeamGame = 1;
        rxRules.m_bFriendlyFire = 0;
        GLYNT_PlayerStateInfo xJoin;
        xJoin.Clear();
        xJoin.m_xPlayerInfo.SetTeam(4);
        xJoin.m_xPlayerInfo.SetWeapon(0, GLYNT_WEAPON_M16);
        xJoin.m_xPlayerInfo.SetWeapon(1, GLYNT_WEAPON_COLT45);
        m_pxPlayer.reset(GLYNT_ServerEntity_Player::CreateFromJoin(PLAYER_GUID, xJoin));
        ASSERT_TRUE(m_pxPlayer);
        m_pxPlayer->SetHealth(100.0f);
        m_pxPlayer->SetPosition(Tevra_Vector_3(5.0f, -1.0f, 5.0f));
    }
    void TearDown() override
    {
        m_pxPlayer.reset();
        m_xActors.clear();
        GLYNT_ServerPlayer_Hooks::SetHooks({});
        GLYNT_Multiplayer_SpawnSystem::Reset();
        GLYNT_Multiplayer_SpawnSystem::SetHooks({});
        Tevra_StartPositions::Reset();
        GLYNT_Game_State::ChangeState(GLYNT_Game_State::GLYNT_GAME_RULE_STATE_LIMBO, false, true);
        (void)GLYNT_Server::TakeCheckpointSaveRequest();
        GLYNT_Entity_System::ResetFrameCounters();
        Tevra_Entity_System::Shutdown();
        m_pxTransport.reset();
        if (Tevra_Network::IsNetworkInitialised())
            Tevra_Network::Stop();
        Tevra_ClassifiedList_System::Shutdown();
        CollisionTest::TearDown();
    }
    void FromMachine(u32 uMachine, u16 uMessageId, const std::vector<u8>& xData)
    {
        FakeReceive(uMachine, uMessageId, PLAYER_GUID, PLAYER_GUID, xData, true, 0, m_fSentTime += 0.01f);
        Tevra_Network::Update();
        Tevra_Network::FlushPending();
    }
    u32 Sent(u32 uMachine, u16 uMessageId) const
    {
        u32 uCount = 0;
        for (const FakeSentMessage& rxMessage : m_pxTransport->MessagesTo(uMachine))
            uCount += rxMessage.uMessageId == uMessageId ? 1 : 0;
        return uCount;
    }
    GLYNT_DamageRecord Blow(f32 fAmount, Tevra_Guid uAttacker) const
    {
        GLYNT_DamageRecord xRecord;
        xRecord.m_fAmount = fAmount;
        xRecord.m_uDamageType = GLYNT_DAMAGE_TYPE_BULLET;
        xRecord.m_uWeaponType = GLYNT_WEAPON_M16;
        xRecord.m_uAttacker = uAttacker;
        xRecord.m_iHitLocation = 10;
        return xRecord;
    }

    // A frame of the player's own (0.2 s by default, on the test clock).
    void Frame(u32 uMs = 200)
    {
        m_xClock.AdvanceMs(uMs);
        Tevra_Timers::UpdateFrameTime();
        GLYNT_Entity_System::IncrementFrameCounter();
        m_pxPlayer->Update();
    }
    // The spawn system sees the live server players; the level has two start positions.
    static bool FindSpawnPlayer(Tevra_Guid uGuid, GLYNT_Multiplayer_SpawnSystem::Player& rxPlayer)
    {
        const GLYNT_ServerEntity_Player* pxPlayer = GLYNT_ServerEntity_Player::FindPlayer(uGuid);
        if (!pxPlayer)
            return false;
        rxPlayer.m_uGuid = uGuid;
        rxPlayer.m_iTeam = pxPlayer->GetTeam();
        rxPlayer.m_bAlive = pxPlayer->GetHealth() > 0.0f;
        return true;
    }
    static void OpenStartPositions()
    {
        GLYNT_Multiplayer_SpawnSystem::Hooks xHooks;
        xHooks.pfnFindPlayer = &FindSpawnPlayer;
        GLYNT_Multiplayer_SpawnSystem::SetHooks(xHooks);
        Tevra_StartPositions::SetEnvironmentPosition(0, {Tevra_Vector_3(5.0f, -1.0f, 5.0f), Tevra_Matrix(), 0});
        Tevra_StartPositions::SetEnvironmentPosition(1, {Tevra_Vector_3(8.0f, -1.0f, 5.0f), Tevra_Matrix(), 0});
        GLYNT_Multiplayer_SpawnSystem::Start();
    }
    // With the rules playing, through the respawn handshake into spawn protection, and on into play.
    void Spawn()
    {
        GLYNT_Game_State::ChangeState(GLYNT_Game_State::GLYNT_GAME_RULE_STATE_PLAYING, false, true);
        OpenStartPositions();
        m_pxPlayer->RequestPlayerState(GLYNT_PLAYERSTATE_PLAYING, 0);
        Frame();
        Frame();
        ASSERT_TRUE(m_pxPlayer->GetPlayerState().IsRespawnRequestSent());
        FromMachine(1, GLYNT_MSG_PLAYER_RESPAWNACK, {});
        for (u32 u = 0; u < 4; ++u)
            Frame();
        ASSERT_EQ(m_pxPlayer->GetPlayerState().GetCurrentState(), GLYNT_PLAYERSTATE_SPAWNPROTECT);
    }
    void Play()
    {
        ASSERT_NO_FATAL_FAILURE(Spawn());
        FromMachine(1, GLYNT_MSG_PLAYER_STATEREQ, {GLYNT_PLAYERSTATE_PLAYING, 0});
        Frame();
        ASSERT_EQ(m_pxPlayer->GetPlayerState().GetCurrentState(), GLYNT_PLAYERSTATE_PLAYING);
        m_pxPlayer->SetArmour(0.0f);
    }

    CoreDataGuard m_xCoreData; // the tests choose the game type and its rules
    TestClock m_xClock;
    std::unique_ptr<FakeNetworkTransport> m_pxTransport;
    // Players are made in the engine's tracked memory, and freed there.
    struct TrackedDelete
    {
        void operator()(GLYNT_ServerEntity_Player* pxPlayer) const { TEVRA_DELETE(pxPlayer); }
    };
    std::unique_ptr<GLYNT_ServerEntity_Player, TrackedDelete> m_pxPlayer;
    std::vector<std::unique_ptr<FakeServerActor>> m_xActors;
    f32 m_fSentTime = 0.0f;
};
} // namespace

TEST_F(ServerPlayerTest, AJoinedPlayerHoldsItsLoadoutAndIsFoundAmongTheLivePlayers)
{
    EXPECT_EQ(GLYNT_ServerEntity_Player::FindPlayer(PLAYER_GUID), m_pxPlayer.get());
    EXPECT_TRUE(GLYNT_ServerEntity_Player::IsLivePlayer(PLAYER_GUID));
    EXPECT_FALSE(GLYNT_ServerEntity_Player::IsLivePlayer(OTHER));
    EXPECT_EQ(GLYNT_ServerEntity_Player::GetLivePlayer(0), PLAYER_GUID);
    EXPECT_EQ(GLYNT_ServerEntity_Player::GetLivePlayer(1), TEVRA_GUID_UNREGISTERED);
    s32 iTeam = 0;
    ASSERT_TRUE(GLYNT_ServerEntity_Player::GetLivePlayerTeam(PLAYER_GUID, iTeam));
    EXPECT_EQ(iTeam, 4);
    ASSERT_NE(m_pxPlayer->GetInventory(), nullptr);
    EXPECT_EQ(m_pxPlayer->GetInventory()->GetCount(GLYNT_INVENTORY_WEAPON, GLYNT_WEAPON_M16), 1u);
    EXPECT_EQ(m_pxPlayer->GetInventory()->GetCurrentWeapon(), GLYNT_WEAPON_M16);
    EXPECT_EQ(m_pxPlayer->GetPlayerState().GetCurrentState(), GLYNT_PLAYERSTATE_STARTING);
}

// The actor's respawn is the player's: called as an actor, the player answers its respawn message where it stands
// (target -1), while an actor that cannot respawn answers spawn error 1 and nothing.
TEST_F(ServerPlayerTest, RespawnThroughTheActorReachesThePlayer)
{
    GLYNT_ServerEntity_Actor& rxActor = *m_pxPlayer;
    s32 iError = 7;
    Tevra_Message* pxMessage = rxActor.Respawn(-1, iError, GLYNT_MSG_PLAYER_RESPAWNREQ, TEVRA_GUID_PLAYER);
    ASSERT_NE(pxMessage, nullptr);
    EXPECT_EQ(iError, 7);
    EXPECT_EQ(pxMessage->GetMessageId(), GLYNT_MSG_PLAYER_RESPAWNREQ);
    Tevra_RecordReader xReader(static_cast<const u8*>(pxMessage->GetData()), pxMessage->GetDataSize());
    EXPECT_EQ(xReader.ReadF32(), 5.0f);
    EXPECT_EQ(xReader.ReadF32(), -1.0f);
    EXPECT_EQ(xReader.ReadF32(), 5.0f);
    Tevra_Network::FreeMessage(pxMessage);

    m_xActors.push_back(std::make_unique<FakeServerActor>(OTHER, 4));
    GLYNT_ServerEntity_Actor& rxOther = *m_xActors.back();
    iError = 0;
    EXPECT_EQ(rxOther.Respawn(3, iError, GLYNT_MSG_PLAYER_RESPAWNREQ, TEVRA_GUID_PLAYER), nullptr);
    EXPECT_EQ(iError, 1);
}

// The game's corpse table looks out of every server player's dynamics block: a corpse lying unseen for an hour
// goes (while more than 250 lie about) unless some player faces it or stands within 4 m of it.
TEST_F(ServerPlayerTest, TheGamesCorpseTableSeesFromEveryServerPlayer)
{
    static std::map<Tevra_Guid, Tevra_Vector_3> s_xCorpses;
    static std::vector<Tevra_Guid> s_xDestroyed;
    s_xCorpses.clear();
    s_xDestroyed.clear();
    GLYNT_GameLinks::Install();
    GLYNT_Corpse_Management::Hooks xHooks = GLYNT_Corpse_Management::GetHooks();
    ASSERT_NE(xHooks.pfnGetPlayerBlock, nullptr);
    xHooks.pfnFindNPC = [](Tevra_Guid uGuid, f32& rfHealth, Tevra_Vector_3& rxPosition) {
        const auto xFound = s_xCorpses.find(uGuid);
        if (xFound == s_xCorpses.end())
            return false;
        rfHealth = 0.0f;
        rxPosition = xFound->second;
        return true;
    };
    xHooks.pfnDestroyNPC = [](Tevra_Guid uGuid) {
        s_xDestroyed.push_back(uGuid);
        s_xCorpses.erase(uGuid);
    };
    GLYNT_Corpse_Management::SetHooks(xHooks);
    GLYNT_Corpse_Management::RemoveAllCorpses();

    // The player at (5, -1, 5) faces north (+z); another player far to the south faces north too.
    m_pxPlayer->GetDynamicsBlock()->SetOrientation(Tevra_Matrix());
    GLYNT_PlayerStateInfo xJoin;
    xJoin.Clear();
    xJoin.m_xPlayerInfo.SetTeam(4);
    std::unique_ptr<GLYNT_ServerEntity_Player, TrackedDelete> pxOther(
        GLYNT_ServerEntity_Player::CreateFromJoin(OTHER, xJoin));
    ASSERT_TRUE(pxOther);
    pxOther->SetPosition(Tevra_Vector_3(5.0f, -1.0f, -40.0f));
    pxOther->GetDynamicsBlock()->SetOrientation(Tevra_Matrix());

    constexpr Tevra_Guid AHEAD = 200000, CLOSE_BEHIND = 200001, FAR_BEHIND = 200002;
    s_xCorpses[AHEAD] = Tevra_Vector_3(5.0f, 0.0f, 30.0f);
    s_xCorpses[CLOSE_BEHIND] = Tevra_Vector_3(5.0f, 0.0f, 2.5f);
    s_xCorpses[FAR_BEHIND] = Tevra_Vector_3(5.0f, 0.0f, -20.0f); // ahead of the other player only
    for (Tevra_Guid uGuid = 200003; uGuid < 200251; ++uGuid)
        s_xCorpses[uGuid] = Tevra_Vector_3(0.0f, 0.0f, 40.0f);
    for (const auto& [uGuid, xPosition] : s_xCorpses)
        GLYNT_Corpse_Management::AddCorpse(uGuid);
    ASSERT_EQ(GLYNT_Corpse_Management::GetCorpseCount(), 251);

    GLYNT_Corpse_Management::Update(3700.0f);
    EXPECT_TRUE(s_xDestroyed.empty()) << "every corpse is in some player's view";

    pxOther.reset();
    GLYNT_Corpse_Management::Update(3700.0f);
    EXPECT_EQ(s_xDestroyed, std::vector<Tevra_Guid>{FAR_BEHIND});
    EXPECT_EQ(GLYNT_Corpse_Management::GetCorpseCount(), 250);

    GLYNT_Corpse_Management::RemoveAllCorpses();
    GLYNT_GameLinks::Remove();
    EXPECT_EQ(GLYNT_Corpse_Management::GetHooks().pfnGetPlayerBlock, nullptr);
    GLYNT_Corpse_Management::SetHooks({});
}

TEST_F(ServerPlayerTest, TheFloorMaterialMustIndexTheNoiseTable)
{
    FromMachine(1, GLYNT_MSG_HUMAN_FOOTSTEP, {3});
    EXPECT_EQ(m_pxPlayer->GetFloorMaterial(), 3);
    RemoteReportCapture xReports;
    FromMachine(1, GLYNT_MSG_HUMAN_FOOTSTEP, {16});
    FromMachine(1, GLYNT_MSG_HUMAN_FOOTSTEP, {255});
    FromMachine(2, GLYNT_MSG_HUMAN_FOOTSTEP, {7}); // not the player's machine
    EXPECT_EQ(m_pxPlayer->GetFloorMaterial(), 3);
    EXPECT_GE(xReports.Count(), 2u);

    // Running on it raises the noise by the material's factor (0.1 for material 3).
    for (u32 u = 0; u < 3; ++u)
        m_pxPlayer->UpdateNoise(0.3f, 16.0f);
    EXPECT_FLOAT_EQ(m_pxPlayer->GetVisibility().GetNoise(), 0.1f);
}

TEST_F(ServerPlayerTest, OnlyTheHostsOwnNoticesAreRelayedToThePlayersClient)
{
    Tevra_Network::FlushPending();
    m_pxTransport->Clear();
    Tevra_Message* pxMessage = Tevra_Network::CreateMessage(GLYNT_MSG_INVENTORY_COLLECT_ITEM, 4, 0);
    ASSERT_NE(pxMessage, nullptr);
    pxMessage->SetTo(PLAYER_GUID);
    pxMessage->SetFrom(PLAYER_GUID);
    EXPECT_TRUE(m_pxPlayer->HandleMessage(pxMessage));
    Tevra_Network::FreeMessage(pxMessage);
    Tevra_Network::FlushPending();
    EXPECT_EQ(Sent(1, GLYNT_MSG_INVENTORY_COLLECT_ITEM), 1u);

    // Another machine cannot reach the player's client through the host.
    m_pxTransport->Clear();
    RemoteReportCapture xReports;
    for (const u16 uId : {GLYNT_MSG_INVENTORY_COLLECT_WEAPON, GLYNT_MSG_INVENTORY_PICKUP_WEAPON,
                          GLYNT_MSG_HUD_NOTICE})
        FromMachine(2, uId, std::vector<u8>(8, 0));
    EXPECT_EQ(Sent(1, GLYNT_MSG_INVENTORY_COLLECT_WEAPON) + Sent(1, GLYNT_MSG_INVENTORY_PICKUP_WEAPON) +
                  Sent(1, GLYNT_MSG_HUD_NOTICE),
              0u);
    EXPECT_GE(xReports.Count(), 1u);
}

TEST_F(ServerPlayerTest, ArmourTakesTheDamageAndFriendsDoNone)
{
    FakeServerActor* pxEnemy = m_xActors.emplace_back(std::make_unique<FakeServerActor>(OTHER, 5)).get();
    FakeServerActor* pxFriend = m_xActors.emplace_back(std::make_unique<FakeServerActor>(1003, 4)).get();
    m_pxPlayer->ApplyDamage(Blow(50.0f, pxEnemy->GetGuid()));
    EXPECT_EQ(m_pxPlayer->GetHealth(), 100.0f);
    EXPECT_LT(m_pxPlayer->GetArmour(), 1.0f);
    const f32 fArmour = m_pxPlayer->GetArmour();
    m_pxPlayer->ApplyDamage(Blow(50.0f, pxFriend->GetGuid()));
    EXPECT_EQ(m_pxPlayer->GetArmour(), fArmour);
}

TEST_F(ServerPlayerTest, OnlyAHardLandingHurts)
{
    m_pxPlayer->SetArmour(0.0f);
    AssertCapture xAsserts; // the dying human's death steps may ask for a world the test does not have
    m_pxPlayer->UpdateFalling(false, 10.84f);
    m_pxPlayer->UpdateFalling(true, 0.0f);
    EXPECT_EQ(m_pxPlayer->GetHealth(), 100.0f);
    m_pxPlayer->UpdateFalling(false, 12.0f);
    m_pxPlayer->UpdateFalling(true, 0.0f);
    EXPECT_LT(m_pxPlayer->GetHealth(), 100.0f);
    EXPECT_GT(m_pxPlayer->GetHealth(), 0.0f);
    m_pxPlayer->SetHealth(100.0f);
    m_pxPlayer->UpdateFalling(false, 14.14f);
    m_pxPlayer->UpdateFalling(true, 0.0f);
    EXPECT_LE(m_pxPlayer->GetHealth(), 0.0f);
}

namespace
{
std::vector<eGLYNT_PlayerEvent> s_xEvents;
void NoteEvent(Tevra_Guid uPlayer, eGLYNT_PlayerEvent eEvent)
{
    EXPECT_EQ(uPlayer, PLAYER_GUID);
    s_xEvents.push_back(eEvent);
}
} // namespace

TEST_F(ServerPlayerTest, PickupsFollowTheRulesOfWhatIsCarried)
{
    GLYNT_Game_State::ChangeState(GLYNT_Game_State::GLYNT_GAME_RULE_STATE_PLAYING, false, true);
    ASSERT_TRUE(GLYNT_Game_State::HasGameStarted()) << "a forced change of the rules to Playing is taken at once";
    s_xEvents.clear();
    GLYNT_ServerPlayerHooks xHooks;
    xHooks.pfnPlayerEvent = &NoteEvent;
    GLYNT_ServerPlayer_Hooks::SetHooks(xHooks);
    EXPECT_TRUE(m_pxPlayer->PickUp(500000, 4, 0, false)); // the ball
    EXPECT_FALSE(m_pxPlayer->PickUp(500001, 2, 5, true)) << "a flag while carrying the ball";
    EXPECT_EQ(m_pxPlayer->GetPlayerState().GetStateInfo().m_iCarriedItem, 4);

    // A weapon pickup the host sees taken lets the client's swap claim it.
    m_pxPlayer->SetPickupWeapon(GLYNT_WEAPON_SHOTGUN, 8);
    EXPECT_TRUE(m_pxPlayer->PickUp(500002, 7, 0, false));
    Tevra_Network::FlushPending();
    EXPECT_EQ(Sent(1, GLYNT_MSG_INVENTORY_PICKUP_WEAPON), 1u);
    EXPECT_EQ(m_pxPlayer->GetInventory()->GetCount(GLYNT_INVENTORY_WEAPON, GLYNT_WEAPON_SHOTGUN), 1u);

    m_pxPlayer->SetPickupKeycard(7);
    EXPECT_TRUE(m_pxPlayer->PickUp(500003, 6, 0, false));
    EXPECT_TRUE(m_pxPlayer->GetKeycards().HasKeycard(7));
    m_pxPlayer->SetArmour(0.2f);
    EXPECT_TRUE(m_pxPlayer->PickUp(500004, 10, 0, false));
    EXPECT_EQ(m_pxPlayer->GetArmour(), 1.0f);
    EXPECT_TRUE(m_pxPlayer->PickUp(500005, 1, 0, false)); // ammunition
    EXPECT_FALSE(m_pxPlayer->PickUp(500006, 0, 0, false)) << "health at full health";
    m_pxPlayer->SetHealth(50.0f);
    EXPECT_TRUE(m_pxPlayer->PickUp(500006, 0, 0, false));

    // A document stays where it lies until the player has somewhere to keep it.
    EXPECT_FALSE(m_pxPlayer->PickUp(500007, 8, 0, false));
    xHooks.pfnAddIntelDocument = [](Tevra_Guid) { return true; };
    GLYNT_ServerPlayer_Hooks::SetHooks(xHooks);
    EXPECT_TRUE(m_pxPlayer->PickUp(500007, 8, 0, false));
    EXPECT_EQ(s_xEvents, (std::vector<eGLYNT_PlayerEvent>{
                             GLYNT_PLAYER_EVENT_BALL_TAKEN, GLYNT_PLAYER_EVENT_RUNNING_GAME,
                             GLYNT_PLAYER_EVENT_KEYCARD, GLYNT_PLAYER_EVENT_ARMOUR, GLYNT_PLAYER_EVENT_RUNNING_GAME,
                             GLYNT_PLAYER_EVENT_HEALTH, GLYNT_PLAYER_EVENT_DOCUMENT}));
}

// A player brings his team's dropped flag home only while the host lets players return flags.
TEST_F(ServerPlayerTest, AnOwnDroppedFlagGoesHomeOnlyWhileReturningIsAllowed)
{
    GLYNT_Game_State::ChangeState(GLYNT_Game_State::GLYNT_GAME_RULE_STATE_PLAYING, false, true);
    s_xEvents.clear();
    GLYNT_ServerPlayerHooks xHooks;
    xHooks.pfnPlayerEvent = &NoteEvent;
    GLYNT_ServerPlayer_Hooks::SetHooks(xHooks);
    GLYNT_Multiplayer_ItemSettings::SetReturnFlags(false);
    EXPECT_FALSE(m_pxPlayer->PickUp(500010, 2, GLYNT_TEAM_MP_ALPHA, true));
    GLYNT_Multiplayer_ItemSettings::SetReturnFlags(true);
    EXPECT_TRUE(m_pxPlayer->PickUp(500010, 2, GLYNT_TEAM_MP_ALPHA, true));
    EXPECT_EQ(s_xEvents, (std::vector<eGLYNT_PlayerEvent>{GLYNT_PLAYER_EVENT_FLAG_RETURNED}));
}

// Ammo packs and medipacks reach the player through the projectiles' hooks: a pack refills him from his loadout and
// tells his client (in the campaign also with the data-less refill notice); a kit is a health pickup, refused at full health, and a medic in a network game keeps it.
TEST_F(ServerPlayerTest, AnAmmoPackRefillsTheLoadoutAndAKitHealsByThePlayersRule)
{
    GLYNT_Projectile_GameHooks::Install();
    const GLYNT_ServerEntity_Projectile::Hooks& rxHooks = GLYNT_ServerEntity_Projectile::GetHooks();
    ASSERT_TRUE(rxHooks.pfnCollectAmmoPack && rxHooks.pfnCanCollectMedipack && rxHooks.pfnUseMedipack);
    struct GameTypeKept
    {
        s32 iType = GLYNT_Core::GetGameTypeID();
        ~GameTypeKept() { GLYNT_Core::SetGameTypeID(iType); }
    } xKept;
    GLYNT_Core::SetGameTypeID(GLYNT_GAME_TYPE_SINGLEPLAYER);
    GLYNT_ServerInventory_System* pxInventory = m_pxPlayer->GetInventory();
    const u32 uAmmo = pxInventory->GetAmmoForCurrentWeapon();
    Tevra_Network::FlushPending();
    m_pxTransport->Clear();
    rxHooks.pfnCollectAmmoPack(PLAYER_GUID);
    rxHooks.pfnCollectAmmoPack(OTHER); // nobody: nothing happens
    Tevra_Network::FlushPending();
    EXPECT_GT(pxInventory->GetAmmoForCurrentWeapon(), uAmmo);
    EXPECT_EQ(Sent(1, GLYNT_MSG_INVENTORY_RESET), 1u);
    EXPECT_EQ(Sent(1, GLYNT_MSG_PLAYER_SOUND_8055), 1u) << "the campaign's refill notice, which has no data";

    GLYNT_Game_State::ChangeState(GLYNT_Game_State::GLYNT_GAME_RULE_STATE_PLAYING, false, true);
    ASSERT_TRUE(GLYNT_Game_State::HasGameStarted()) << "a forced change of the rules to Playing is taken at once";
    const f32 fMax = m_pxPlayer->GetMaxHealth();
    m_pxPlayer->SetHealth(fMax);
    EXPECT_TRUE(rxHooks.pfnCanCollectMedipack(PLAYER_GUID));
    EXPECT_FALSE(rxHooks.pfnUseMedipack(PLAYER_GUID, 500000)) << "nothing to heal";
    EXPECT_FALSE(rxHooks.pfnCanCollectMedipack(OTHER));
    EXPECT_FALSE(rxHooks.pfnUseMedipack(OTHER, 500000));

    m_pxPlayer->SetHealth(30.0f);
    EXPECT_TRUE(rxHooks.pfnUseMedipack(PLAYER_GUID, 500001));
    EXPECT_EQ(m_pxPlayer->GetHealth(), fMax);

    // A medic in the campaign heals himself; in a network game he keeps the kit for his patients while he has
    // room for it.
    ASSERT_TRUE(m_pxPlayer->GetPlayerState().GetStateInfo().m_xPlayerInfo.SetSkill(0));
    const f32 fMedicMax = m_pxPlayer->GetMaxHealth();
    m_pxPlayer->SetHealth(30.0f);
    EXPECT_TRUE(rxHooks.pfnUseMedipack(PLAYER_GUID, 500001));
    EXPECT_EQ(m_pxPlayer->GetHealth(), fMedicMax);
    GLYNT_Core::SetGameTypeID(GLYNT_GAME_TYPE_DM);
    m_pxPlayer->SetHealth(30.0f);
    const GLYNT_Weapon_Properties* pxMedipack = GLYNT_Weapon_Properties::GetProperties(GLYNT_WEAPON_MEDIPACK);
    const u32 uRoom = pxMedipack ? pxMedipack->m_uMaxHeld : 0u;
    for (u32 u = 0; u < uRoom; ++u)
        EXPECT_TRUE(rxHooks.pfnUseMedipack(PLAYER_GUID, 500002 + u));
    EXPECT_EQ(m_pxPlayer->GetHealth(), 30.0f);
    EXPECT_EQ(pxInventory->GetCount(GLYNT_INVENTORY_WEAPON, GLYNT_WEAPON_MEDIPACK), uRoom);
    EXPECT_TRUE(rxHooks.pfnUseMedipack(PLAYER_GUID, 500100));
    EXPECT_EQ(m_pxPlayer->GetHealth(), fMedicMax);

    // A dead player takes nothing.
    m_pxPlayer->SetHealth(0.0f);
    EXPECT_FALSE(rxHooks.pfnCanCollectMedipack(PLAYER_GUID));
    EXPECT_FALSE(rxHooks.pfnUseMedipack(PLAYER_GUID, 500101));
    GLYNT_Game_State::ChangeState(GLYNT_Game_State::GLYNT_GAME_RULE_STATE_LIMBO, false, true);
    GLYNT_ServerEntity_Projectile::SetHooks(GLYNT_ServerEntity_Projectile::Hooks());
    GLYNT_ServerInventory_World::Set(nullptr);
}

namespace
{
std::vector<u8> CommandBytes(u16 uButtons, s8 iWalk, s8 iStrafe)
{
    GLYNT_PlayerCommand xCommand;
    xCommand.m_uFrameTime = 33;
    xCommand.m_iWalk = iWalk;
    xCommand.m_iStrafe = iStrafe;
    xCommand.m_uButtons = uButtons;
    std::vector<u8> xBytes(GLYNT_PlayerCommand::SIZE);
    Tevra_RecordWriter xWriter(xBytes.data(), GLYNT_PlayerCommand::SIZE);
    xCommand.Write(xWriter);
    return xBytes;
}

// What the state machine's world hears of a death.
class DropWorld : public GLYNT_PlayerState_World
{
public:
    DropWorld() { GLYNT_PlayerState_World::Set(this); }
    ~DropWorld() override { GLYNT_PlayerState_World::Set(nullptr); }
    void DropDeathPickup(Tevra_Guid, s32 iKind, const Tevra_Vector_3&, const Tevra_Vector_3& xThrow, f32) override
    {
        m_xKinds.push_back(iKind);
        m_xThrow = xThrow;
    }
    void LoseCarriedItem(Tevra_Guid, s32 iItem, const Tevra_Vector_3&, const Tevra_Vector_3& xThrow, f32,
                         bool bMakePickup) override
    {
        m_iLost = iItem;
        m_bLostAsPickup = bMakePickup;
        m_xItemThrow = xThrow;
    }
    std::vector<s32> m_xKinds;
    Tevra_Vector_3 m_xThrow;
    Tevra_Vector_3 m_xItemThrow;
    s32 m_iLost = -1;
    bool m_bLostAsPickup = true;
};
} // namespace

TEST_F(ServerPlayerTest, MovementCommandsComeOnlyFromThePlayersOwnMachine)
{
    // Leaning: the strafe axis leans, the walk axis cranes forward; the buttons become the command flags.
    FromMachine(1, TEVRA_MSG_CLIENTUPDATE, CommandBytes(GLYNT_PlayerCommand::BUTTON_LEAN, 64, -127));
    EXPECT_EQ(m_pxPlayer->GetLeanAction(), GLYNT_ServerEntity_Player::LEAN_ACTION_LEANING);
    EXPECT_FLOAT_EQ(m_pxPlayer->GetLeanAmount(), -1.0f);
    EXPECT_NEAR(m_pxPlayer->GetLeanForward(), 64.0f / 127.0f, 1e-6f);
    EXPECT_EQ(m_pxPlayer->GetCommandFlags(), GLYNT_PlayerCommand::BUTTON_LEAN);

    // Crouching where the box fits; the posture hides the player better.
    FromMachine(1, TEVRA_MSG_CLIENTUPDATE, CommandBytes(GLYNT_PlayerCommand::BUTTON_CROUCH, 0, 0));
    EXPECT_EQ(m_pxPlayer->GetPosture(), 1u);
    EXPECT_EQ(m_pxPlayer->GetLeanAction(), GLYNT_ServerEntity_Player::LEAN_ACTION_NONE);
    EXPECT_EQ(m_pxPlayer->GetLeanAmount(), 0.0f);
    EXPECT_FLOAT_EQ(m_pxPlayer->GetVisibility().GetPostureFactor(), 0.25f);

    // Another machine's command for this player changes nothing, and is reported without an assertion.
    RemoteReportCapture xRefused;
    FromMachine(2, TEVRA_MSG_CLIENTUPDATE, CommandBytes(GLYNT_PlayerCommand::BUTTON_PRONE, 0, 0));
    EXPECT_EQ(m_pxPlayer->GetPosture(), 1u);
    EXPECT_EQ(xRefused.Count(), 1u);
}

// The player's own machine cannot destroy it: the player would vanish while its join stays taken, so that the
// machine could never join again.
TEST_F(ServerPlayerTest, ThePlayersOwnMachineCannotDestroyIt)
{
    RemoteReportCapture xReports;
    FromMachine(1, TEVRA_MSG_DESTRUCT, {});
    EXPECT_FALSE(m_pxPlayer->IsDestroyPending());
    EXPECT_EQ(xReports.Count(), 1u);
    EXPECT_TRUE(xReports.LastStartsWith("message reserved to the host"));
}

TEST_F(ServerPlayerTest, TheCreateRecordReadsBackAsTheClientHalfReadsIt)
{
    m_pxPlayer->SetArmour(0.5f);
    m_pxPlayer->GetPlayerState().SetCarriedItem(4);
    Tevra_Network::FlushPending();
    m_pxTransport->Clear();
    // The host's own machine has no client halves here to take what goes to every machine.
    AssertCapture xNoClientHalves;
    m_pxPlayer->SetAttachedVehicle(100077);
    m_pxPlayer->SetAttachedVehicle(100077); // no change, no message
    Tevra_Network::FlushPending();
    EXPECT_EQ(Sent(1, GLYNT_MSG_PLAYER_ATTACH_VEHICLE), 1u);

    std::vector<u8> xRecord(GLYNT_ServerEntity_Player::CREATE_SIZE);
    ASSERT_TRUE(m_pxPlayer->FillCreateRecord(xRecord.data(), static_cast<u32>(xRecord.size())));
    Tevra_RecordReader xReader(xRecord.data(), static_cast<u32>(xRecord.size()));
    GLYNT_ClientUpdateMessage_Player xUpdate;
    GLYNT_HumanCreateRecord xCreate;
    GLYNT_PlayerStateInfo xInfo;
    xInfo.Clear();
    xUpdate.Read(xReader);
    xCreate.Read(xReader);
    GLYNT_PlayerStateRecord::Read(xReader, xInfo);
    const u32 uVehicle = xReader.ReadU32();
    ASSERT_FALSE(xReader.Failed());
    EXPECT_TRUE(xReader.IsAtEnd());
    EXPECT_EQ(xUpdate.m_fArmour, 0.5f);
    GLYNT_PlayerBits xBits;
    ASSERT_TRUE(xBits.Decode(xUpdate.m_uPlayerBits));
    EXPECT_EQ(xBits.m_iCarriedItem, 4);
    EXPECT_EQ(xBits.m_iState, GLYNT_PLAYERSTATE_STARTING);
    EXPECT_EQ(xInfo.m_xPlayerInfo.GetTeam(), 4);
    EXPECT_EQ(xInfo.m_xPlayerInfo.GetWeapon(0), GLYNT_WEAPON_M16);
    EXPECT_EQ(uVehicle, 100077u);

    // A placed player shows itself to the machine that asks.
    m_pxPlayer->SetCampaignSpawnState(GLYNT_ServerEntity_Player::CAMPAIGN_SPAWNED);
    m_pxTransport->Clear();
    m_pxPlayer->WriteCreateMessage(OTHER);
    Tevra_Network::FlushPending();
    const std::vector<FakeSentMessage> xToOther = m_pxTransport->MessagesTo(2);
    ASSERT_EQ(Sent(2, GLYNT_MSG_CLIENTCREATE), 1u);
    for (const FakeSentMessage& rxMessage : xToOther)
    {
        if (rxMessage.uMessageId == GLYNT_MSG_CLIENTCREATE)
        {
            EXPECT_EQ(rxMessage.xData, xRecord);
        }
    }
}

TEST_F(ServerPlayerTest, SavedPlayersComeBackWithWhatTheyCarried)
{
    GLYNT_ServerInventory_System* pxInventory = m_pxPlayer->GetInventory();
    ASSERT_TRUE(pxInventory->AddWeapon(GLYNT_WEAPON_SHOTGUN, 3, false));
    pxInventory->SetCurrentWeapon(GLYNT_WEAPON_SHOTGUN);
    {
        AssertCapture xNoClientHalves;
        m_pxPlayer->SetAttachedVehicle(100077);
        Tevra_Network::FlushPending();
    }
    FromMachine(1, GLYNT_MSG_NIGHT_VISION, {1});
    std::vector<u8> xSaved(m_pxPlayer->GetChunkBufferSize());
    {
        Tevra_Chunk_MemoryStream xStream(static_cast<u32>(xSaved.size()), xSaved.data());
        m_pxPlayer->WriteChunkBuffer(xStream);
        ASSERT_EQ(static_cast<u32>(xStream.Tell()), xSaved.size());
    }
    m_pxPlayer.reset();

    Tevra_Chunk_MemoryStream xRead(static_cast<u32>(xSaved.size()), static_cast<const void*>(xSaved.data()));
    m_pxPlayer.reset(
        dynamic_cast<GLYNT_ServerEntity_Player*>(GLYNT_ServerEntity_Player::CreateFromLevel(PLAYER_GUID, xRead)));
    ASSERT_TRUE(m_pxPlayer);
    EXPECT_EQ(m_pxPlayer->GetInventory()->GetCount(GLYNT_INVENTORY_WEAPON, GLYNT_WEAPON_SHOTGUN), 1u);
    EXPECT_EQ(m_pxPlayer->GetInventory()->GetCurrentWeapon(), GLYNT_WEAPON_SHOTGUN);
    EXPECT_EQ(m_pxPlayer->GetAttachedVehicle(), 100077u);
    EXPECT_EQ(m_pxPlayer->GetPlayerFlags(), GLYNT_ServerEntity_Player::FLAG_CLIENT);
    EXPECT_EQ(m_pxPlayer->GetPlayerState().GetStateInfo().m_xPlayerInfo.GetTeam(), 4);
    EXPECT_EQ(m_pxPlayer->GetCampaignSpawnState(), GLYNT_ServerEntity_Player::CAMPAIGN_RESTORED);
    m_pxPlayer.reset();

    // Cut short, or with air beyond full: refused, and no player is left behind.
    for (const u32 uBadByte : {0u, 1u})
    {
        std::vector<u8> xBad = xSaved;
        if (uBadByte == 0)
            xBad.resize(100);
        else
            xBad[124 + 72 + 4 + 3] = 0x7F; // after the state and squad records, the air word's top byte: far above 1
        InputRefusalCapture xRefused;
        Tevra_Chunk_MemoryStream xBadStream(static_cast<u32>(xBad.size()), static_cast<const void*>(xBad.data()));
        EXPECT_EQ(GLYNT_ServerEntity_Player::CreateFromLevel(PLAYER_GUID, xBadStream), nullptr) << uBadByte;
        Tevra_Entity_System::Update();
        EXPECT_EQ(GLYNT_ServerEntity_Player::FindPlayer(PLAYER_GUID), nullptr) << uBadByte;
        EXPECT_TRUE(xRefused.HasMessage("Bad record for entity type " + std::to_string(GLYNTEntityClass_Player) +
                                        " (Guid " + std::to_string(PLAYER_GUID) + ") - refused"))
            << uBadByte;
    }
}

TEST_F(ServerPlayerTest, ADeathLeavesWhatTheRulesAskAndTheCarriedItem)
{
    DropWorld xWorld;
    GLYNT_Core_Data_GameRules& rxRules = GLYNT_Core_Data::Get().GetCurrentGameRules();
    rxRules.m_bOptionFlag31 = 1; // health
    rxRules.m_bOptionFlag32 = 1; // ammunition
    m_pxPlayer->GetPlayerState().SetCarriedItem(2);
    m_pxPlayer->SetMissionAreaState(1); // outside: the flag makes no pickup, but is lost
    GLYNT_PlayerStateProperties xDying = m_pxPlayer->GetPlayerState().GetProperties();
    xDying.m_bDropsItems = true;
    m_pxPlayer->ApplyStateProperties(xDying);
    EXPECT_EQ(xWorld.m_xKinds, (std::vector<s32>{0, 1}));
    EXPECT_EQ(xWorld.m_iLost, 2);
    EXPECT_FALSE(xWorld.m_bLostAsPickup);
    // The pickups fly the other way from the carried item.
    EXPECT_FLOAT_EQ(xWorld.m_xThrow.x, -xWorld.m_xItemThrow.x);
    EXPECT_FLOAT_EQ(xWorld.m_xThrow.z, -xWorld.m_xItemThrow.z);
    EXPECT_EQ(m_pxPlayer->GetPlayerState().GetStateInfo().m_iCarriedItem, -1);

    // Without the options nothing but the carried item goes.
    xWorld.m_xKinds.clear();
    rxRules.m_bOptionFlag31 = 0;
    rxRules.m_bOptionFlag32 = 0;
    m_pxPlayer->ApplyStateProperties(xDying);
    EXPECT_TRUE(xWorld.m_xKinds.empty());
}

TEST_F(ServerPlayerTest, AHoverCameraGoesUpOnlyWithRoomInFrontAndComesBackOnTheSecondToggle)
{
    // This machine's client side builds the camera's client half from the create message.
    const Tevra_Project_Entity::Hooks xPrevious = Tevra_Project_Entity::GetHooks();
    Tevra_Project_Entity::Hooks xHooks = xPrevious;
    xHooks.pfnHandleUntargetedMessage = [](Tevra_Message* pxMessage) {
        if (pxMessage->GetMessageId() == GLYNT_MSG_CLIENTCREATE)
            GLYNT_ClientEntity_HoverCam::CreateFromMessage(pxMessage);
        return pxMessage->GetMessageId() != TEVRA_MSG_DESTRUCT;
    };
    Tevra_Project_Entity::SetHooks(xHooks);

    ASSERT_TRUE(m_pxPlayer->ToggleHoverCamera());
    const Tevra_Guid uCamera = m_pxPlayer->GetHoverCamera();
    const auto* pxCamera =
        dynamic_cast<GLYNT_ServerEntity_HoverCam*>(Tevra_Entity_System::FindServerEntity(uCamera));
    ASSERT_NE(pxCamera, nullptr);
    EXPECT_EQ(pxCamera->GetOperator(), PLAYER_GUID);
    ASSERT_NE(pxCamera->GetDynamicObject(), nullptr);
    EXPECT_FLOAT_EQ(pxCamera->GetDynamicObject()->GetPosition().z, 6.0f); // a metre along the facing
    for (u32 u = 0; u < 9; ++u)
        EXPECT_FLOAT_EQ(pxCamera->GetOrientation().m[u], m_pxPlayer->GetOrientation().m[u]) << u;
    EXPECT_EQ(pxCamera->GetCameraView().m_uTarget, uCamera);
    EXPECT_TRUE(pxCamera->GetCameraView().IsModeOne());
    EXPECT_NE(GLYNT_ClientEntity_HoverCam::FindEntity(uCamera), nullptr);

    EXPECT_TRUE(m_pxPlayer->ToggleHoverCamera());
    Tevra_Entity_System::Update();
    EXPECT_EQ(Tevra_Entity_System::FindServerEntity(uCamera), nullptr);
    EXPECT_EQ(GLYNT_ClientEntity_HoverCam::FindEntity(uCamera), nullptr);
    EXPECT_EQ(m_pxPlayer->GetHoverCamera(), TEVRA_GUID_UNREGISTERED);

    // A wall a metre and a half ahead leaves no room.
    ASSERT_TRUE(LoadEnvironment(MakeLevel({Tevra_BoundingBox(3.0f, 7.0f, -4.0f, 1.0f, 6.5f, 7.0f)})));
    EXPECT_FALSE(m_pxPlayer->ToggleHoverCamera());
    EXPECT_EQ(m_pxPlayer->GetHoverCamera(), TEVRA_GUID_UNREGISTERED);
    Tevra_Project_Entity::SetHooks(xPrevious);
}

TEST_F(ServerPlayerTest, CampaignWaterDrownsAPlayerWhoseHeadStaysUnderForThirtySeconds)
{
    ASSERT_NO_FATAL_FAILURE(Play());
    GLYNT_Core::SetGameTypeID(GLYNT_GAME_TYPE_SINGLEPLAYER);
    // The player stands at y = -1 (y grows downwards): a surface at y = -3 leaves its head 2 m under.
    SetSea(true, -3.0f);
    AssertCapture xAsserts; // the dying human's death steps may ask for a world the test does not have
    for (u32 u = 0; u < 75; ++u) // 15 s
        Frame();
    EXPECT_LT(m_pxPlayer->GetAir(), 1.0f);
    EXPECT_GT(m_pxPlayer->GetHealth(), 0.0f);
    for (u32 u = 0; u < 80 && m_pxPlayer->GetHealth() > 0.0f; ++u) // up to 16 s more
        Frame();
    EXPECT_LE(m_pxPlayer->GetHealth(), 0.0f);

    // A surface a metre below the feet: the player breathes.
    m_pxPlayer->SetHealth(100.0f);
    SetSea(true, 0.0f);
    Frame();
    EXPECT_EQ(m_pxPlayer->GetAir(), 1.0f);

    // Outside the campaign nobody drowns.
    GLYNT_Core::SetGameTypeID(GLYNT_GAME_TYPE_DM);
    SetSea(true, -3.0f);
    for (u32 u = 0; u < 10; ++u)
        Frame();
    EXPECT_EQ(m_pxPlayer->GetAir(), 1.0f);
    SetSea(false, 0.0f);
}

// Harm lands only while the player plays: spawn protection, dying and the time between lives spare body and armour
// alike. The player's own out-of-play death lands in any state, through armour, and leaves the flag as it was.
TEST_F(ServerPlayerTest, OnlyAPlayingPlayerCanBeHarmed)
{
    FakeServerActor* pxEnemy = m_xActors.emplace_back(std::make_unique<FakeServerActor>(OTHER, 5)).get();
    struct Case
    {
        s32 iState;
        bool bHarmed;
    };
    const Case axCases[] = {
        {GLYNT_PLAYERSTATE_STARTING, false}, {GLYNT_PLAYERSTATE_RESPAWNING, false},
        {GLYNT_PLAYERSTATE_SPAWNPROTECT, false}, {GLYNT_PLAYERSTATE_PLAYING, true},
        {GLYNT_PLAYERSTATE_CALLMEDIC, false}, {GLYNT_PLAYERSTATE_DEAD, false},
    };
    for (const Case& rxCase : axCases)
    {
        SCOPED_TRACE(rxCase.iState);
        m_pxPlayer->ApplyStateProperties(GLYNT_PlayerStateProperties(rxCase.iState, true, true, true));
        m_pxPlayer->SetHealth(100.0f);
        m_pxPlayer->SetArmour(0.5f);
        m_pxPlayer->ApplyDamage(Blow(20.0f, pxEnemy->GetGuid()));
        EXPECT_EQ(m_pxPlayer->GetArmour() < 0.5f, rxCase.bHarmed);
        m_pxPlayer->SetArmour(0.0f);
        m_pxPlayer->ApplyDamage(Blow(20.0f, pxEnemy->GetGuid()));
        EXPECT_EQ(m_pxPlayer->GetHealth() < 100.0f, rxCase.bHarmed);
    }

    // Spawn protection: the player's own harm still lands, and protection stays.
    m_pxPlayer->ApplyStateProperties(GLYNT_PlayerStateProperties(GLYNT_PLAYERSTATE_SPAWNPROTECT, true, true, true));
    m_pxPlayer->SetHealth(100.0f);
    GLYNT_DamageRecord xOwn = Blow(30.0f, PLAYER_GUID);
    xOwn.m_uDamageType = GLYNT_DAMAGE_TYPE_IMPACT;
    AssertCapture xAsserts; // the dying human's death steps may ask for a world the test does not have
    m_pxPlayer->ApplyDamage(xOwn);
    EXPECT_LT(m_pxPlayer->GetHealth(), 100.0f);
    EXPECT_FALSE(m_pxPlayer->IsDamageable());

    // Taken out of play while dying with health and armour left: dead all the same.
    m_pxPlayer->SetArmour(1.0f);
    m_pxPlayer->ApplyStateProperties(GLYNT_PlayerStateProperties(GLYNT_PLAYERSTATE_DYING, true, true, true));
    EXPECT_LE(m_pxPlayer->GetHealth(), 0.0f);
}

// Through the real handshake: protected for 4 s after the placement, hit only once playing.
TEST_F(ServerPlayerTest, SpawnProtectionSparesTheNewcomerUntilItPlays)
{
    FakeServerActor* pxEnemy = m_xActors.emplace_back(std::make_unique<FakeServerActor>(OTHER, 5)).get();
    ASSERT_NO_FATAL_FAILURE(Spawn());
    m_pxPlayer->SetArmour(0.0f);
    m_pxPlayer->ApplyDamage(Blow(20.0f, pxEnemy->GetGuid()));
    EXPECT_EQ(m_pxPlayer->GetHealth(), m_pxPlayer->GetMaxHealth());
    for (u32 u = 0; u < 21; ++u) // 4.2 s
        Frame();
    ASSERT_EQ(m_pxPlayer->GetPlayerState().GetCurrentState(), GLYNT_PLAYERSTATE_PLAYING);
    m_pxPlayer->ApplyDamage(Blow(20.0f, pxEnemy->GetGuid()));
    EXPECT_LT(m_pxPlayer->GetHealth(), m_pxPlayer->GetMaxHealth());
}

// A life ends and the next begins as the first did: after a death spent his armour, the respawned player is placed
// with full health and his body armour whole again.
TEST_F(ServerPlayerTest, ARespawnedPlayerStartsWithFullHealthAndArmour)
{
    FakeServerActor* pxEnemy = m_xActors.emplace_back(std::make_unique<FakeServerActor>(OTHER, 5)).get();
    ASSERT_NO_FATAL_FAILURE(Play());
    m_pxPlayer->SetArmour(0.1f);
    m_pxPlayer->ApplyDamage(Blow(30.0f, pxEnemy->GetGuid()));
    ASSERT_LE(m_pxPlayer->GetArmour(), 0.0f);
    {
        AssertCapture xAsserts; // the dying human's death steps may ask for a world the test does not have
        m_pxPlayer->ApplyDamage(Blow(200.0f, pxEnemy->GetGuid()));
        ASSERT_LE(m_pxPlayer->GetHealth(), 0.0f);
        for (u32 u = 0; u < 22; ++u) // past the 4 s of dying
            Frame();
    }
    ASSERT_EQ(m_pxPlayer->GetPlayerState().GetCurrentState(), GLYNT_PLAYERSTATE_DEAD);

    FromMachine(1, GLYNT_MSG_PLAYER_STATEREQ, {GLYNT_PLAYERSTATE_PLAYING, 0}); // as the dead page asks
    Frame();
    Frame();
    ASSERT_TRUE(m_pxPlayer->GetPlayerState().IsRespawnRequestSent());
    FromMachine(1, GLYNT_MSG_PLAYER_RESPAWNACK, {});
    for (u32 u = 0; u < 4; ++u)
        Frame();
    ASSERT_EQ(m_pxPlayer->GetPlayerState().GetCurrentState(), GLYNT_PLAYERSTATE_SPAWNPROTECT);
    EXPECT_EQ(m_pxPlayer->GetHealth(), m_pxPlayer->GetMaxHealth());
    EXPECT_EQ(m_pxPlayer->GetArmour(), 1.0f);
}

// A body squeezed into the lower standing box stands up to full height every 16th frame, where that fits.
TEST_F(ServerPlayerTest, ASqueezedBodyStandsUpWhereThereIsRoom)
{
    Tevra_Dynamic_Object* pxBody = m_pxPlayer->GetDynamicObject();
    ASSERT_NE(pxBody, nullptr);
    Tevra_Collision_Object* pxLow = GLYNT_BoundingBox_System::GetBoundingBox(4);
    Tevra_Collision_Object* pxFull = GLYNT_BoundingBox_System::GetBoundingBox(0);

    // A ceiling 1.8 m over the feet (y = -1, y grows downwards): no room for 2 m.
    ASSERT_TRUE(LoadEnvironment(MakeLevel({Tevra_BoundingBox(3.0f, 7.0f, -3.5f, -2.8f, 3.0f, 7.0f)})));
    pxBody->SetCollisionObject(pxLow);
    for (u32 u = 0; u < 32; ++u)
        Frame(33);
    EXPECT_EQ(pxBody->GetCollisionObject(), pxLow);

    // Out from under it.
    m_pxPlayer->SetPosition(Tevra_Vector_3(12.0f, -1.0f, 12.0f));
    u32 uFrames = 0;
    while (pxBody->GetCollisionObject() == pxLow && uFrames < 32)
    {
        Frame(33);
        ++uFrames;
    }
    EXPECT_EQ(pxBody->GetCollisionObject(), pxFull);
    EXPECT_LE(uFrames, 16u);
}

// The player turns within the vehicle it is shown in; a vehicle that is gone leaves the player's own turn.
TEST_F(ServerPlayerTest, TheOverallOrientationTurnsWithTheVehicle)
{
    Tevra_Matrix xQuarterTurn;
    xQuarterTurn.FromDirection(Tevra_Vector_3(1.0f, 0.0f, 0.0f));
    FakeServerActor* pxVehicle =
        m_xActors.emplace_back(std::make_unique<FakeServerActor>(100077, 1, GLYNTEntityClass_WheeledVehicle)).get();
    pxVehicle->SetOrientation(xQuarterTurn);
    m_pxPlayer->SetOrientation(xQuarterTurn);
    EXPECT_TRUE(m_pxPlayer->GetOverallOrientation().IsApproximatelyEqual(xQuarterTurn, 1e-6f)) << "on foot";
    {
        AssertCapture xNoClientHalves;
        m_pxPlayer->SetAttachedVehicle(100077);
    }
    // Two quarter turns about the vertical: facing back the way the level's z axis runs.
    const Tevra_Matrix xOverall = m_pxPlayer->GetOverallOrientation();
    EXPECT_NEAR(xOverall.Get(0, 2), 0.0f, 1e-6f);
    EXPECT_NEAR(xOverall.Get(1, 2), 0.0f, 1e-6f);
    EXPECT_NEAR(xOverall.Get(2, 2), -1.0f, 1e-6f);

    m_xActors.clear();
    AssertCapture xMissing;
    EXPECT_TRUE(m_pxPlayer->GetOverallOrientation().IsApproximatelyEqual(xQuarterTurn, 1e-6f));
    EXPECT_EQ(xMissing.Count(), 1u);
}

namespace
{
std::vector<std::pair<Tevra_Guid, bool>> s_xAreaFailures;
void NoteAreaFailure(Tevra_Guid uPlayer, bool bCoop)
{
    s_xAreaFailures.emplace_back(uPlayer, bCoop);
}
} // namespace

// Ten seconds outside the mission area (or none, when the volume says so) fail a campaign's mission, the
// co-operative area a co-operative game's; elsewhere the player dies where it stands.
TEST_F(ServerPlayerTest, StayingOutOfTheMissionAreaFailsTheMissionOrKills)
{
    ASSERT_NO_FATAL_FAILURE(Play());
    s_xAreaFailures.clear();
    GLYNT_ServerPlayerHooks xHooks;
    xHooks.pfnMissionAreaFailed = &NoteAreaFailure;
    GLYNT_ServerPlayer_Hooks::SetHooks(xHooks);
    using Failures = std::vector<std::pair<Tevra_Guid, bool>>;

    GLYNT_Core::SetGameTypeID(GLYNT_GAME_TYPE_SINGLEPLAYER);
    m_pxPlayer->SetMissionAreaState(1);
    for (u32 u = 0; u < 48; ++u) // 9.6 s
        Frame();
    EXPECT_TRUE(s_xAreaFailures.empty());
    for (u32 u = 0; u < 4; ++u)
        Frame();
    ASSERT_FALSE(s_xAreaFailures.empty());
    EXPECT_EQ(s_xAreaFailures.front(), std::make_pair(PLAYER_GUID, false));
    m_pxPlayer->SetMissionAreaState(0);
    Frame();
    s_xAreaFailures.clear();
    m_pxPlayer->SetMissionAreaState(2);
    Frame();
    EXPECT_EQ(s_xAreaFailures, (Failures{{PLAYER_GUID, false}}));
    m_pxPlayer->SetMissionAreaState(0);

    s_xAreaFailures.clear();
    GLYNT_Core::SetGameTypeID(GLYNT_GAME_TYPE_COOP);
    m_pxPlayer->SetCoopMissionAreaState(2);
    Frame();
    EXPECT_EQ(s_xAreaFailures, (Failures{{PLAYER_GUID, true}}));
    m_pxPlayer->SetCoopMissionAreaState(0);
    // Only a co-operative game has a co-operative area.
    GLYNT_Core::SetGameTypeID(GLYNT_GAME_TYPE_SINGLEPLAYER);
    {
        AssertCapture xRefused;
        m_pxPlayer->SetCoopMissionAreaState(2);
        EXPECT_EQ(xRefused.Count(), 1u);
    }
    s_xAreaFailures.clear();
    Frame();
    EXPECT_TRUE(s_xAreaFailures.empty());
    EXPECT_GT(m_pxPlayer->GetHealth(), 0.0f);

    GLYNT_Core::SetGameTypeID(GLYNT_GAME_TYPE_DM);
    m_pxPlayer->SetMissionAreaState(2);
    AssertCapture xAsserts; // the dying human's death steps may ask for a world the test does not have
    Frame();
    EXPECT_LE(m_pxPlayer->GetHealth(), 0.0f);
    EXPECT_TRUE(s_xAreaFailures.empty());
}

// The campaign is saved when this machine's players have all been placed for the first time, not on later
// placements and not in a campaign over the network.
TEST_F(ServerPlayerTest, ACampaignIsSavedWhenItsPlayersAreFirstPlaced)
{
    GLYNT_Core_Data::Get().GetCurrentGameRules().m_bMultiplayerRules = 0;
    GLYNT_Core::SetGameTypeID(GLYNT_GAME_TYPE_COOP);
    OpenStartPositions();
    (void)GLYNT_Server::TakeCheckpointSaveRequest();
    GLYNT_PlayerStateInfo xJoin;
    xJoin.Clear();
    auto Place = [](GLYNT_ServerEntity_Player& rxPlayer) {
        s32 iError = -1;
        rxPlayer.Respawn(0, iError, 0, TEVRA_GUID_PLAYER);
        EXPECT_EQ(iError, 0);
        EXPECT_EQ(rxPlayer.GetCampaignSpawnState(), GLYNT_ServerEntity_Player::CAMPAIGN_SPAWNED);
    };
    {
        // A co-operative game over the network goes on unsaved, and without an assertion on the host.
        AssertCapture xNetworkGame;
        m_pxPlayer.reset(GLYNT_ServerEntity_Player::CreateFromJoin(1000, xJoin));
        ASSERT_TRUE(m_pxPlayer);
        Place(*m_pxPlayer);
        EXPECT_EQ(xNetworkGame.Count(), 0u);
        EXPECT_FALSE(GLYNT_Server::TakeCheckpointSaveRequest());
    }

    // Two players on this machine: the save waits for the second.
    m_pxPlayer.reset();
    Tevra_Network::Stop();
    ASSERT_TRUE(Tevra_Network::Start(false, true, Ignore, Ignore, 2, 8, 4, nullptr));
    m_pxPlayer.reset(GLYNT_ServerEntity_Player::CreateFromJoin(1000, xJoin));
    std::unique_ptr<GLYNT_ServerEntity_Player, TrackedDelete> pxSecond(
        GLYNT_ServerEntity_Player::CreateFromJoin(1001, xJoin));
    ASSERT_TRUE(m_pxPlayer && pxSecond);
    Place(*m_pxPlayer);
    // Each starts at its own start position of the level.
    EXPECT_EQ(m_pxPlayer->GetNetworkPosition(), Tevra_Vector_3(5.0f, -1.0f, 5.0f));
    EXPECT_FALSE(GLYNT_Server::TakeCheckpointSaveRequest());
    Place(*pxSecond);
    EXPECT_EQ(pxSecond->GetNetworkPosition(), Tevra_Vector_3(8.0f, -1.0f, 5.0f));
    EXPECT_TRUE(GLYNT_Server::TakeCheckpointSaveRequest());
    Place(*m_pxPlayer);
    EXPECT_FALSE(GLYNT_Server::TakeCheckpointSaveRequest()) << "a later placement";
}

// A campaign player restored from saved data keeps at least the health of the profile's difficulty.
TEST_F(ServerPlayerTest, ARestoredCampaignPlayerGetsTheDifficultysMinimumHealth)
{
    const u32 uDifficulty = GLYNT_Core_Data::Get().GetDifficulty();
    GLYNT_Core_Data::Get().SetDifficulty(2);
    struct Case
    {
        s32 eGameType;
        bool bHook;
        f32 fSaved;
        f32 fRestored;
    };
    const Case axCases[] = {
        {GLYNT_GAME_TYPE_SINGLEPLAYER, true, 20.0f, 60.0f},
        {GLYNT_GAME_TYPE_SINGLEPLAYER, true, 80.0f, 80.0f},
        {GLYNT_GAME_TYPE_SINGLEPLAYER, false, 20.0f, 20.0f},
        {GLYNT_GAME_TYPE_DM, true, 20.0f, 20.0f},
    };
    for (const Case& rxCase : axCases)
    {
        SCOPED_TRACE(rxCase.fSaved);
        GLYNT_ServerPlayerHooks xHooks;
        if (rxCase.bHook)
            xHooks.pfnGetMinimumHealth = [](s32 iDifficulty) { return 20.0f * static_cast<f32>(iDifficulty + 1); };
        GLYNT_ServerPlayer_Hooks::SetHooks(xHooks);
        GLYNT_Core::SetGameTypeID(rxCase.eGameType);
        m_pxPlayer->SetHealth(rxCase.fSaved);
        std::vector<u8> xSaved(m_pxPlayer->GetChunkBufferSize());
        Tevra_Chunk_MemoryStream xStream(static_cast<u32>(xSaved.size()), xSaved.data());
        m_pxPlayer->WriteChunkBuffer(xStream);
        m_pxPlayer.reset();
        Tevra_Chunk_MemoryStream xRead(static_cast<u32>(xSaved.size()), static_cast<const void*>(xSaved.data()));
        m_pxPlayer.reset(
            dynamic_cast<GLYNT_ServerEntity_Player*>(GLYNT_ServerEntity_Player::CreateFromLevel(PLAYER_GUID, xRead)));
        ASSERT_TRUE(m_pxPlayer);
        EXPECT_EQ(m_pxPlayer->GetHealth(), rxCase.fRestored);
    }
    GLYNT_Core_Data::Get().SetDifficulty(uDifficulty);
}

// Orders to the squad come only from the player's own machine, and need a squad to take them.
TEST_F(ServerPlayerTest, SquadOrdersReachTheSquadOnlyFromThePlayersMachine)
{
    static u32 s_uOrders = 0;
    s_uOrders = 0;
    GLYNT_ServerPlayerHooks xHooks;
    xHooks.pfnSquadCommand = [](Tevra_Guid uPlayer, const Tevra_Message&) {
        s_uOrders += uPlayer == PLAYER_GUID ? 1u : 0u;
        return true;
    };
    GLYNT_ServerPlayer_Hooks::SetHooks(xHooks);
    const std::vector<u8> xOrder = {3, 0, 0, 0};
    FromMachine(1, GLYNT_MSG_ACTION_COMMAND, xOrder);
    EXPECT_EQ(s_uOrders, 1u);
    RemoteReportCapture xReports;
    FromMachine(2, GLYNT_MSG_ACTION_COMMAND, xOrder);
    EXPECT_EQ(s_uOrders, 1u);
    EXPECT_EQ(xReports.Count(), 1u);

    GLYNT_ServerPlayer_Hooks::SetHooks({});
    FromMachine(1, GLYNT_MSG_ACTION_COMMAND, xOrder);
    EXPECT_EQ(xReports.Count(), 2u) << "a player without a squad";
}

TEST_F(ServerPlayerTest, AnOrderToTheSquadIsCheckedBeforeItIsRead)
{
    GLYNT_Squad_Registry::InstallHooks();
    const auto Order = [](u32 uCommand, f32 fX, u32 uSize)
    {
        GLYNT_Message_VoiceCommand xCommand;
        xCommand.m_uCommand = uCommand;
        xCommand.m_xPoint = Tevra_Vector_3(fX, 0.0f, 0.0f);
        std::vector<u8> xBytes(GLYNT_Message_VoiceCommand::SIZE);
        xCommand.Write(xBytes.data());
        xBytes.resize(uSize, 0);
        return xBytes;
    };
    {
        RemoteReportCapture xReports;
        FromMachine(1, GLYNT_MSG_ACTION_COMMAND, Order(9, 0.0f, 16));
        FromMachine(1, GLYNT_MSG_ACTION_COMMAND, Order(1, 0.0f, 16));
        EXPECT_EQ(xReports.Count(), 0u) << "the player's own machine orders his squad";
    }
    ASSERT_NE(GLYNT_Squad_Registry::Find(PLAYER_GUID), nullptr);
    struct Case
    {
        u32 uMachine;
        std::vector<u8> xData;
        const char* pcWhat;
    };
    const Case axCases[] = {
        {2, Order(9, 0.0f, 16), "another machine naming this player"},
        {1, Order(9, 0.0f, 15), "short"},
        {1, Order(9, 0.0f, 20), "long"},
        {1, Order(3, 0.0f, 16), "a command the squad does not handle"},
        {1, Order(0, 0.0f, 16), "command 0"},
        {1, Order(0xFFFFFFFFu, 0.0f, 16), "a huge command"},
        {1, Order(6, NAN, 16), "a point that is not a number"},
        {1, Order(6, INFINITY, 16), "an infinite point"},
        {1, Order(6, 3.0e7f, 16), "a point outside every level"},
    };
    AssertCapture xAsserts;
    for (const Case& rxCase : axCases)
    {
        RemoteReportCapture xReports;
        FromMachine(rxCase.uMachine, GLYNT_MSG_ACTION_COMMAND, rxCase.xData);
        EXPECT_EQ(xReports.Count(), 1u) << rxCase.pcWhat;
    }
    EXPECT_EQ(xAsserts.Count(), 0u) << "another machine never raises an assertion";
    const GLYNT_Squad& rxSquad = *GLYNT_Squad_Registry::Find(PLAYER_GUID);
    EXPECT_EQ(rxSquad.GetCurrentOrder(), GLYNT_BuddyAI_Command()) << "a squad without buddies takes no order";
    GLYNT_Squad_Registry::RemoveHooks();
}

// A body is searched only by a machine's own player, standing within 3 m of a militiaman the knife killed and not
// searched yet; each other request is refused with a report and starts nothing.
namespace
{
class SearchedNPC : public GLYNT_ServerEntity_NPC
{
public:
    explicit SearchedNPC(Tevra_Guid uGuid) : Tevra_Entity_Server(uGuid, GLYNTEntityClass_NPC), GLYNT_ServerEntity_NPC(uGuid)
    {
        SetSkin(1); // the militia's
        SetHealth(100.0f);
    }
};
std::vector<std::pair<Tevra_Guid, Tevra_Guid>> s_xSearches;
} // namespace

TEST_F(ServerPlayerTest, ABodyIsSearchedOnlyByItsOwnPlayerCloseByAfterAKnifeKill)
{
    s_xSearches.clear();
    GLYNT_ServerEntity_NPC::SetSearchHandler([](Tevra_Guid uPlayer, Tevra_Guid uNPC) {
        s_xSearches.emplace_back(uPlayer, uNPC);
        return true;
    });
    SearchedNPC xKnifed(100301);
    SearchedNPC xShot(100302);
    xKnifed.SetPosition(Tevra_Vector_3(6.0f, -1.0f, 6.0f));
    xShot.SetPosition(Tevra_Vector_3(6.0f, -1.0f, 4.0f));
    const auto Kill = [](SearchedNPC& rxNPC, u32 uDamageType) {
        GLYNT_DamageRecord xRecord;
        xRecord.m_fAmount = 500.0f;
        xRecord.m_uDamageType = uDamageType;
        xRecord.m_uAttacker = PLAYER_GUID;
        xRecord.m_iHitLocation = 3;
        rxNPC.ApplyDamage(xRecord);
    };
    const auto Search = [this](u32 uMachine, Tevra_Guid uNPC, const std::vector<u8>& xData = {}) {
        FakeReceive(uMachine, GLYNT_MSG_USE_REQUEST, uNPC, PLAYER_GUID, xData, true, 0, m_fSentTime += 0.01f);
        Tevra_Network::Update();
        Tevra_Network::FlushPending();
    };
    RemoteReportCapture xReports;
    Search(1, xKnifed.GetGuid());
    EXPECT_TRUE(s_xSearches.empty()) << "alive";
    Kill(xKnifed, GLYNT_DAMAGE_TYPE_KNIFE);
    Kill(xShot, GLYNT_DAMAGE_TYPE_BULLET);
    Search(1, xShot.GetGuid());
    Search(2, xKnifed.GetGuid());
    Search(1, xKnifed.GetGuid(), {0, 0, 0, 0});
    EXPECT_TRUE(s_xSearches.empty()) << "shot, another machine's, with data";
    m_pxPlayer->SetPosition(Tevra_Vector_3(5.0f, -1.0f, 9.5f));
    Search(1, xKnifed.GetGuid());
    EXPECT_TRUE(s_xSearches.empty()) << "beyond 3 m";
    m_pxPlayer->SetPosition(Tevra_Vector_3(5.0f, -1.0f, 5.0f));
    Search(1, xKnifed.GetGuid());
    EXPECT_EQ(s_xSearches, (std::vector<std::pair<Tevra_Guid, Tevra_Guid>>{{PLAYER_GUID, xKnifed.GetGuid()}}));
    EXPECT_EQ(xReports.Count(), 5u);
    // Searched once, it offers no more.
    xKnifed.ClearScanMark();
    Search(1, xKnifed.GetGuid());
    EXPECT_EQ(s_xSearches.size(), 1u);
    GLYNT_ServerEntity_NPC::SetSearchHandler(nullptr);
}
