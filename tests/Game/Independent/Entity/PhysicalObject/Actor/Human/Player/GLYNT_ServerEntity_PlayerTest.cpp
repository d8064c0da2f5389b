// The server player: what it takes from its client and relays to it, its armour, hard landings and pickups.

#include "Game/Independent/Entity/PhysicalObject/Actor/Human/Player/GLYNT_ServerEntity_Player.h"
#include "Game/Independent/Core/GLYNT_Core_Data.h"
#include "Game/Independent/Core/GLYNT_Core_Data_GameRules.h"
#include "Game/Independent/Core/GLYNT_Game_State.h"
#include "Game/Independent/Inventory/GLYNT_ServerInventory_System.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_ClassifiedList_System.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_Network.h"

#include "Game/Independent/Dynamics/GLYNT_BoundingBox_System.h"
#include "Independent/Entity/PhysicalObject/Tevra_Dynamic_Extents.h"
#include "Support/AssertCapture.h"
#include "Support/CollisionTestSupport.h"
#include "Support/FakeNetworkTransport.h"
#include "Support/FakeServerPlayer.h"
#include "Support/RemoteReportCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
constexpr Tevra_Guid PLAYER = 1001; // machine 1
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
        m_xRules = rxRules;
        rxRules.m_bMultiplayerRules = 1;
        rxRules.m_bTeamGame = 1;
        rxRules.m_bFriendlyFire = 0;
        GLYNT_PlayerStateInfo xJoin;
        xJoin.Clear();
        xJoin.m_xPlayerInfo.SetTeam(4);
        xJoin.m_xPlayerInfo.SetWeapon(0, GLYNT_WEAPON_M16);
        xJoin.m_xPlayerInfo.SetWeapon(1, GLYNT_WEAPON_COLT45);
        m_pxPlayer.reset(GLYNT_ServerEntity_Player::CreateFromJoin(PLAYER, xJoin));
        ASSERT_TRUE(m_pxPlayer);
        m_pxPlayer->SetHealth(100.0f);
        m_pxPlayer->SetPosition(Tevra_Vector_3(5.0f, -1.0f, 5.0f));
    }
    void TearDown() override
    {
        m_pxPlayer.reset();
        m_xActors.clear();
        GLYNT_Core_Data::Get().GetCurrentGameRules() = m_xRules;
        Tevra_Entity_System::Shutdown();
        m_pxTransport.reset();
        if (Tevra_Network::IsNetworkInitialised())
            Tevra_Network::Stop();
        Tevra_ClassifiedList_System::Shutdown();
        CollisionTest::TearDown();
    }
    void FromMachine(u32 uMachine, u16 uMessageId, const std::vector<u8>& xData)
    {
        FakeReceive(uMachine, uMessageId, PLAYER, PLAYER, xData, true, 0, m_fSentTime += 0.01f);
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

    TestClock m_xClock;
    std::unique_ptr<FakeNetworkTransport> m_pxTransport;
    // Players are made in the engine's tracked memory, and freed there.
    struct TrackedDelete
    {
        void operator()(GLYNT_ServerEntity_Player* pxPlayer) const { TEVRA_DELETE(pxPlayer); }
    };
    std::unique_ptr<GLYNT_ServerEntity_Player, TrackedDelete> m_pxPlayer;
    std::vector<std::unique_ptr<FakeServerActor>> m_xActors;
    GLYNT_Core_Data_GameRules m_xRules;
    f32 m_fSentTime = 0.0f;
};
} // namespace

TEST_F(ServerPlayerTest, AJoinedPlayerHoldsItsLoadoutAndIsFoundAmongTheLivePlayers)
{
    EXPECT_EQ(GLYNT_ServerEntity_Player::FindPlayer(PLAYER), m_pxPlayer.get());
    EXPECT_TRUE(GLYNT_ServerEntity_Player::IsLivePlayer(PLAYER));
    EXPECT_FALSE(GLYNT_ServerEntity_Player::IsLivePlayer(OTHER));
    EXPECT_EQ(GLYNT_ServerEntity_Player::GetLivePlayer(0), PLAYER);
    EXPECT_EQ(GLYNT_ServerEntity_Player::GetLivePlayer(1), TEVRA_GUID_UNREGISTERED);
    s32 iTeam = 0;
    ASSERT_TRUE(GLYNT_ServerEntity_Player::GetLivePlayerTeam(PLAYER, iTeam));
    EXPECT_EQ(iTeam, 4);
    ASSERT_NE(m_pxPlayer->GetInventory(), nullptr);
    EXPECT_EQ(m_pxPlayer->GetInventory()->GetCount(GLYNT_INVENTORY_WEAPON, GLYNT_WEAPON_M16), 1u);
    EXPECT_EQ(m_pxPlayer->GetInventory()->GetCurrentWeapon(), GLYNT_WEAPON_M16);
    EXPECT_EQ(m_pxPlayer->GetPlayerState().GetCurrentState(), GLYNT_PLAYERSTATE_STARTING);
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
    pxMessage->SetTo(PLAYER);
    pxMessage->SetFrom(PLAYER);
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

TEST_F(ServerPlayerTest, PickupsFollowTheRulesOfWhatIsCarried)
{
    GLYNT_Game_State::ChangeState(GLYNT_Game_State::GLYNT_GAME_RULE_STATE_PLAYING, false, true);
    if (!GLYNT_Game_State::HasGameStarted())
        GTEST_SKIP() << "the rules did not start playing";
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
    GLYNT_Game_State::ChangeState(GLYNT_Game_State::GLYNT_GAME_RULE_STATE_LIMBO, false, true);
}
