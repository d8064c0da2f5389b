// The server player: what it takes from its client and relays to it, its armour, hard landings and pickups.

#include "Game/Independent/Entity/PhysicalObject/Actor/Human/Player/GLYNT_ServerEntity_Player.h"
#include "Game/Independent/Core/GLYNT_Core_Data.h"
#include "Game/Independent/Core/GLYNT_Core_Data_GameRules.h"
#include "Game/Independent/Core/GLYNT_Core.h"
#include "Game/Independent/Core/GLYNT_Game_State.h"
#include "Game/Independent/Core/GLYNT_GameType.h"
#include "Game/Independent/Core/GLYNT_GlobalParameters.h"
#include "Game/Independent/Entity/Controller/GLYNT_PlayerCommand.h"
#include "Game/Independent/Entity/PhysicalObject/Actor/Human/GLYNT_HumanMessages.h"
#include "Game/Independent/Entity/PhysicalObject/Actor/Human/Player/GLYNT_ClientUpdateMessage_Player.h"
#include "Game/Independent/Entity/PhysicalObject/Actor/Human/Player/GLYNT_PlayerStateRecord.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/GLYNT_ServerEntity_HoverCam.h"
#include "Game/Independent/Inventory/GLYNT_ServerInventory_System.h"
#include "Independent/ChunkSystem/Tevra_Chunk_MemoryStream.h"
#include "Independent/Dynamics/Tevra_Dynamic_Object.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Network/Tevra_MessageIds.h"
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
#include "tools/ContentWriter/GLYNT_ContentChunks.h"
#include "tools/ContentWriter/Tevra_ChunkWriter.h"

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

// Sets up a host with two connected machines and one joined player, who belongs to machine 1. What
// a client sends goes in through FromMachine, and what the host sends is counted with Sent from
// the fake transport.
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
        // The handles are expected to come out as 1 and 2, the numbers FromMachine and Sent are
        // called with.
        for (u32 u = 0; u < 2; ++u)
        {
            const s32 iMachine = Tevra_Network::TakeMachineHandle(1);
            Tevra_Network::OnMachineConnected(static_cast<u32>(iMachine), 1, 0x7F000001, 4000, nullptr, 0);
        }
        Tevra_Entity_System::Init();
        GLYNT_Core_Data_GameRules& rxRules = GLYNT_Core_Data::Get().GetCurrentGameRules();
        // The current rules are global and tests change them, so a copy is kept here for TearDown
        // to put back.
        m_xRules = rxRules;
        rxRules.m_bMultiplayerRules = 1;
        rxRules.m_bTeamGame = 1;
        rxRules.m_bFriendlyFire = 0;
        GLYNT_PlayerStateInfo xJoin;
        xJoin.Clear();
        // Team 4 with friendly fire off: in the damage test an actor of team 4 is a friend and one
        // of team 5 an enemy.
        xJoin.m_xPlayerInfo.SetTeam(4);
        xJoin.m_xPlayerInfo.SetWeapon(0, GLYNT_WEAPON_M16);
        xJoin.m_xPlayerInfo.SetWeapon(1, GLYNT_WEAPON_COLT45);
        m_pxPlayer.reset(GLYNT_ServerEntity_Player::CreateFromJoin(PLAYER, xJoin));
        ASSERT_TRUE(m_pxPlayer);
        m_pxPlayer->SetHealth(100.0f);
        // The hover camera and water tests count on this place: z = 5 faces the wall at 6.5, and y
        // = -1 is a metre above y = 0 because y grows downwards.
        m_pxPlayer->SetPosition(Tevra_Vector_3(5.0f, -1.0f, 5.0f));
    }
    void TearDown() override
    {
        // The entities go first, while the entity system and the classified lists they were made
        // under still stand.
        m_pxPlayer.reset();
        m_xActors.clear();
        GLYNT_Core_Data::Get().GetCurrentGameRules() = m_xRules;
        Tevra_Entity_System::Shutdown();
        m_pxTransport.reset();
        // TearDown also runs after a failed assertion in SetUp, when the network may not have
        // started.
        if (Tevra_Network::IsNetworkInitialised())
            Tevra_Network::Stop();
        Tevra_ClassifiedList_System::Shutdown();
        CollisionTest::TearDown();
    }
    // Delivers a client's message and lets the host answer it. The guids in it are PLAYER
    // whichever machine it came from, so a message from machine 2 claims to be the player's and
    // differs by its source machine.
    void FromMachine(u32 uMachine, u16 uMessageId, const std::vector<u8>& xData)
    {
        // The sent time grows by 0.01 a call, so a later message does not carry an older time than
        // the one before it.
        FakeReceive(uMachine, uMessageId, PLAYER, PLAYER, xData, true, 0, m_fSentTime += 0.01f);
        Tevra_Network::Update();
        // Flushing pushes out what the handling queued, so Sent can be read straight after the
        // call.
        Tevra_Network::FlushPending();
    }
    // Counts what the transport has kept for that machine since its last Clear.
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
    // Held by pointer, so the addresses a test keeps stay valid when the vector grows.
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
    // The list has one entry; asking past its end gives the unregistered guid.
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
    // 16 and 255 are outside the table and are dropped, and the 7 comes from the wrong machine, so
    // the 3 from before has to stand after all three.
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
    // Messages sent since the join are flushed and cleared, so that the count below is of this
    // notice alone.
    Tevra_Network::FlushPending();
    m_pxTransport->Clear();
    // Made on the host itself and handed to the player directly, so it has no remote machine as
    // its source, unlike the ones sent through FromMachine below.
    Tevra_Message* pxMessage = Tevra_Network::CreateMessage(GLYNT_MSG_INVENTORY_COLLECT_ITEM, 4, 0);
    ASSERT_NE(pxMessage, nullptr);
    pxMessage->SetTo(PLAYER);
    pxMessage->SetFrom(PLAYER);
    EXPECT_TRUE(m_pxPlayer->HandleMessage(pxMessage));
    // The caller still owns the message after HandleMessage, and frees it before the flush that
    // sends the relayed one.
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
    // With armour on, a blow of 50 leaves the health at exactly 100 and comes off the armour
    // instead.
    EXPECT_EQ(m_pxPlayer->GetHealth(), 100.0f);
    EXPECT_LT(m_pxPlayer->GetArmour(), 1.0f);
    const f32 fArmour = m_pxPlayer->GetArmour();
    m_pxPlayer->ApplyDamage(Blow(50.0f, pxFriend->GetGuid()));
    // The comparison is exact because a friend's blow must take nothing off at all.
    EXPECT_EQ(m_pxPlayer->GetArmour(), fArmour);
}

TEST_F(ServerPlayerTest, OnlyAHardLandingHurts)
{
    m_pxPlayer->SetArmour(0.0f);
    AssertCapture xAsserts; // the dying human's death steps may ask for a world the test does not have
    // UpdateFalling is called in pairs: in the air with a speed, then on the ground with speed 0.
    // The harm at landing therefore comes from the speed kept from the call before. 10.84 costs
    // nothing, 12 takes part of the health and 14.14 all of it.
    m_pxPlayer->UpdateFalling(false, 10.84f);
    m_pxPlayer->UpdateFalling(true, 0.0f);
    EXPECT_EQ(m_pxPlayer->GetHealth(), 100.0f);
    m_pxPlayer->UpdateFalling(false, 12.0f);
    m_pxPlayer->UpdateFalling(true, 0.0f);
    EXPECT_LT(m_pxPlayer->GetHealth(), 100.0f);
    EXPECT_GT(m_pxPlayer->GetHealth(), 0.0f);
    // Back to full, so that the last fall is shown to kill an unhurt player and not one weakened
    // by the fall before.
    m_pxPlayer->SetHealth(100.0f);
    m_pxPlayer->UpdateFalling(false, 14.14f);
    m_pxPlayer->UpdateFalling(true, 0.0f);
    EXPECT_LE(m_pxPlayer->GetHealth(), 0.0f);
}

TEST_F(ServerPlayerTest, PickupsFollowTheRulesOfWhatIsCarried)
{
    // The pickups are tried in a started game, which is global state; the test ends by going back
    // to limbo.
    GLYNT_Game_State::ChangeState(GLYNT_Game_State::GLYNT_GAME_RULE_STATE_PLAYING, false, true);
    if (!GLYNT_Game_State::HasGameStarted())
        GTEST_SKIP() << "the rules did not start playing";
    // The second argument chooses the kind of pickup: in this test 4 is the ball, 2 a flag, 7 a
    // weapon, 6 a keycard, 10 armour and 1 ammunition. A carried ball shows as item 4 in the
    // player's state.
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

    // Ammunition in a campaign: the refilled inventory and the take cue (a message without data) go to the
    // player's machine, and nothing is reported.
    const s32 eGameType = GLYNT_Core::GetGameTypeID();
    GLYNT_Core::SetGameTypeID(GLYNT_GAME_TYPE_SINGLEPLAYER);
    // The pickups above have sent messages too; clearing leaves the counts below to the
    // ammunition.
    m_pxTransport->Clear();
    {
        AssertCapture xAsserts;
        EXPECT_TRUE(m_pxPlayer->PickUp(500005, 1, 0, false));
        Tevra_Network::FlushPending();
        EXPECT_FALSE(xAsserts.HasMessage("non-const ptr to data"));
    }
    EXPECT_EQ(Sent(1, GLYNT_MSG_INVENTORY_RESET), 1u);
    EXPECT_EQ(Sent(1, GLYNT_MSG_PLAYER_SOUND_8055), 1u);
    GLYNT_Core::SetGameTypeID(eGameType);
    GLYNT_Game_State::ChangeState(GLYNT_Game_State::GLYNT_GAME_RULE_STATE_LIMBO, false, true);
}

namespace
{
// Packs a movement command with the game's own writer, so the tests follow its layout. The axes
// are signed bytes with 127 as the full deflection.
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
    // Registers itself as the current world for as long as it lives; leaving the test's scope
    // takes it out again, so no pointer to a dead object stays behind.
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
    // This and the flag below start at something other than what the test expects (2 and false),
    // so a call that did not come would fail it.
    s32 m_iLost = -1;
    bool m_bLostAsPickup = true;
};
} // namespace

TEST_F(ServerPlayerTest, MovementCommandsComeOnlyFromThePlayersOwnMachine)
{
    // Leaning: the strafe axis leans, the walk axis cranes forward; the buttons become the command flags.
    FromMachine(1, TEVRA_MSG_CLIENTUPDATE, CommandBytes(GLYNT_PlayerCommand::BUTTON_LEAN, 64, -127));
    EXPECT_EQ(m_pxPlayer->GetLeanAction(), GLYNT_ServerEntity_Player::LEAN_ACTION_LEANING);
    // The strafe byte -127 over 127 gives -1; the walk byte 64 gives 64 / 127, about 0.504.
    EXPECT_FLOAT_EQ(m_pxPlayer->GetLeanAmount(), -1.0f);
    EXPECT_NEAR(m_pxPlayer->GetLeanForward(), 64.0f / 127.0f, 1e-6f);
    EXPECT_EQ(m_pxPlayer->GetCommandFlags(), GLYNT_PlayerCommand::BUTTON_LEAN);

    // Crouching where the box fits; the posture hides the player better.
    FromMachine(1, TEVRA_MSG_CLIENTUPDATE, CommandBytes(GLYNT_PlayerCommand::BUTTON_CROUCH, 0, 0));
    EXPECT_EQ(m_pxPlayer->GetPosture(), 1u);
    // A command without the lean button ends the lean and brings its amount back to 0.
    EXPECT_EQ(m_pxPlayer->GetLeanAction(), GLYNT_ServerEntity_Player::LEAN_ACTION_NONE);
    EXPECT_EQ(m_pxPlayer->GetLeanAmount(), 0.0f);
    EXPECT_FLOAT_EQ(m_pxPlayer->GetVisibility().GetPostureFactor(), 0.25f);

    // Another machine's command for this player changes nothing.
    AssertCapture xRefused;
    // The command names PLAYER like the ones before it, so its source machine is what gets it
    // refused, and the posture stays at 1.
    FromMachine(2, TEVRA_MSG_CLIENTUPDATE, CommandBytes(GLYNT_PlayerCommand::BUTTON_PRONE, 0, 0));
    EXPECT_EQ(m_pxPlayer->GetPosture(), 1u);
    EXPECT_GE(xRefused.Count(), 1u);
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
    // The record has four parts without a gap: the update, the human create data, the player state
    // and the vehicle's guid. The reader moves forward through them, so the order here must be the
    // order in which FillCreateRecord writes, and a change to one side needs the same change on
    // the other.
    xUpdate.Read(xReader);
    xCreate.Read(xReader);
    GLYNT_PlayerStateRecord::Read(xReader, xInfo);
    const u32 uVehicle = xReader.ReadU32();
    // Not failed and at the end together mean that CREATE_SIZE is exactly what the four parts take
    // up: reading too much fails the first check, reading too little the second.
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
            // Byte for byte the record filled above: the spawn state set in between leaves no mark
            // in it.
            EXPECT_EQ(rxMessage.xData, xRecord);
        }
    }
}

TEST_F(ServerPlayerTest, SavedPlayersComeBackWithWhatTheyCarried)
{
    GLYNT_ServerInventory_System* pxInventory = m_pxPlayer->GetInventory();
    // The shotgun is not in the joined loadout, so finding it in hand after the load shows that
    // the saved inventory was read.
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
        // The write must fill exactly the size the player announced, which is also the size the
        // load is given.
        ASSERT_EQ(static_cast<u32>(xStream.Tell()), xSaved.size());
    }
    // The loaded player takes the same guid, so the old one has to be gone first.
    m_pxPlayer.reset();

    Tevra_Chunk_MemoryStream xRead(static_cast<u32>(xSaved.size()), static_cast<const void*>(xSaved.data()));
    m_pxPlayer.reset(dynamic_cast<GLYNT_ServerEntity_Player*>(GLYNT_ServerEntity_Player::CreateFromLevel(PLAYER, xRead)));
    ASSERT_TRUE(m_pxPlayer);
    EXPECT_EQ(m_pxPlayer->GetInventory()->GetCount(GLYNT_INVENTORY_WEAPON, GLYNT_WEAPON_SHOTGUN), 1u);
    EXPECT_EQ(m_pxPlayer->GetInventory()->GetCurrentWeapon(), GLYNT_WEAPON_SHOTGUN);
    EXPECT_EQ(m_pxPlayer->GetAttachedVehicle(), 100077u);
    EXPECT_EQ(m_pxPlayer->GetPlayerFlags(), GLYNT_ServerEntity_Player::FLAG_CLIENT);
    EXPECT_EQ(m_pxPlayer->GetPlayerState().GetStateInfo().m_xPlayerInfo.GetTeam(), 4);
    // A loaded player is marked as restored, which sets it apart from one in the spawned state.
    EXPECT_EQ(m_pxPlayer->GetCampaignSpawnState(), GLYNT_ServerEntity_Player::CAMPAIGN_RESTORED);
    m_pxPlayer.reset();

    // Cut short, or with air beyond full: refused, and no player is left behind.
    for (const u32 uBadByte : {0u, 1u})
    {
        std::vector<u8> xBad = xSaved;
        if (uBadByte == 0)
            xBad.resize(100);
        else
            xBad[124 + 4 + 3] = 0x7F; // the air word's top byte: far above 1
        AssertCapture xRefused;
        Tevra_Chunk_MemoryStream xBadStream(static_cast<u32>(xBad.size()), static_cast<const void*>(xBad.data()));
        EXPECT_EQ(GLYNT_ServerEntity_Player::CreateFromLevel(PLAYER, xBadStream), nullptr) << uBadByte;
        // The update comes before the lookup, so a removal put off to the next frame has been
        // carried out by then.
        Tevra_Entity_System::Update();
        EXPECT_EQ(GLYNT_ServerEntity_Player::FindPlayer(PLAYER), nullptr) << uBadByte;
        EXPECT_GE(xRefused.Count(), 1u);
    }
}

TEST_F(ServerPlayerTest, ADeathLeavesWhatTheRulesAskAndTheCarriedItem)
{
    DropWorld xWorld;
    GLYNT_Core_Data_GameRules& rxRules = GLYNT_Core_Data::Get().GetCurrentGameRules();
    // TearDown puts the rules back, so the options can be changed here without a copy.
    rxRules.m_bOptionFlag31 = 1; // health
    rxRules.m_bOptionFlag32 = 1; // ammunition
    m_pxPlayer->GetPlayerState().SetCarriedItem(2);
    m_pxPlayer->SetMissionAreaState(1); // outside: the flag makes no pickup, but is lost
    // Applies the properties of a dying state directly, without harming the player or running the
    // state machine up to it.
    GLYNT_PlayerStateProperties xDying = m_pxPlayer->GetPlayerState().GetProperties();
    xDying.m_bDropsItems = true;
    m_pxPlayer->ApplyStateProperties(xDying);
    // Kind 0 is the health pickup and kind 1 the ammunition, one for each option set above.
    EXPECT_EQ(xWorld.m_xKinds, (std::vector<s32>{0, 1}));
    EXPECT_EQ(xWorld.m_iLost, 2);
    EXPECT_FALSE(xWorld.m_bLostAsPickup);
    // The pickups fly the other way from the carried item.
    EXPECT_FLOAT_EQ(xWorld.m_xThrow.x, -xWorld.m_xItemThrow.x);
    EXPECT_FLOAT_EQ(xWorld.m_xThrow.z, -xWorld.m_xItemThrow.z);
    // The item is cleared once lost, so the second pass below starts with none carried.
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
    ASSERT_TRUE(m_pxPlayer->ToggleHoverCamera());
    const Tevra_Guid uCamera = m_pxPlayer->GetHoverCamera();
    const auto* pxCamera =
        dynamic_cast<GLYNT_ServerEntity_HoverCam*>(Tevra_Entity_System::FindServerEntity(uCamera));
    ASSERT_NE(pxCamera, nullptr);
    EXPECT_EQ(pxCamera->GetOperator(), PLAYER);
    ASSERT_NE(pxCamera->GetDynamicObject(), nullptr);
    EXPECT_FLOAT_EQ(pxCamera->GetDynamicObject()->GetPosition().z, 6.0f); // a metre along the facing

    // Taking the camera back also returns true; false is kept for a camera that could not go up.
    EXPECT_TRUE(m_pxPlayer->ToggleHoverCamera());
    Tevra_Entity_System::Update();
    EXPECT_EQ(Tevra_Entity_System::FindServerEntity(uCamera), nullptr);
    EXPECT_EQ(m_pxPlayer->GetHoverCamera(), TEVRA_GUID_UNREGISTERED);

    // A wall a metre and a half ahead leaves no room.
    ASSERT_TRUE(LoadEnvironment(MakeLevel({Tevra_BoundingBox(3.0f, 7.0f, -4.0f, 1.0f, 6.5f, 7.0f)})));
    EXPECT_FALSE(m_pxPlayer->ToggleHoverCamera());
    EXPECT_EQ(m_pxPlayer->GetHoverCamera(), TEVRA_GUID_UNREGISTERED);
}

TEST_F(ServerPlayerTest, CampaignWaterDrownsAPlayerWhoseHeadStaysUnderForThirtySeconds)
{
    // Sets the sea through a global parameters chunk, written and read back as level data would
    // be. The reads follow the chunk's order: the id, then the header, then the body, which needs
    // the version from the header.
    auto SetSea = [](bool bEnabled, f32 fHeight) {
        GLYNT_ContentChunks::GlobalParameters xParameters;
        xParameters.fSeaHeight = fHeight;
        xParameters.uSwitches = bEnabled ? static_cast<u32>(GLYNT_GlobalParameters::SWITCH_SEA) : 0u;
        Tevra_ChunkWriter xWriter(false);
        GLYNT_ContentChunks::WriteGlobalParameters(xWriter, xParameters, 0);
        xWriter.WriteEndMarker();
        Tevra_Chunk_MemoryStream xStream(static_cast<u32>(xWriter.GetSize()), xWriter.GetData().data());
        Tevra_Chunk_Header xHeader;
        ASSERT_TRUE(xStream.GetNewChunkID(xHeader));
        ASSERT_TRUE(xStream.GetNewChunkHeader(xHeader, GLYNT_GlobalParameters::HEADER_BYTES));
        ASSERT_TRUE(GLYNT_GlobalParameters::ReadChunk(xStream, xHeader.m_iVersion));
        xStream.EndChunkRead(false);
    };
    // Frames of 0.2 s on the test clock.
    auto Frame = [this] {
        // The clock moves before the frame time is taken and the player updates last, so that
        // Update sees this frame's 0.2 s; in another order it would run on an older time.
        m_xClock.AdvanceMs(200);
        Tevra_Timers::UpdateFrameTime();
        m_pxPlayer->Update();
    };
    const s32 eGameType = GLYNT_Core::GetGameTypeID();
    GLYNT_Core::SetGameTypeID(GLYNT_GAME_TYPE_SINGLEPLAYER);
    m_pxPlayer->SetArmour(0.0f);
    // The player stands at y = -1 (y grows downwards): a surface at y = -3 leaves its head 2 m under.
    SetSea(true, -3.0f);
    AssertCapture xAsserts; // the dying human's death steps may ask for a world the test does not have
    // Half of the thirty seconds: some air is gone, but the player lives.
    for (u32 u = 0; u < 75; ++u) // 15 s
        Frame();
    EXPECT_LT(m_pxPlayer->GetAir(), 1.0f);
    EXPECT_GT(m_pxPlayer->GetHealth(), 0.0f);
    // 80 frames of 0.2 s bring the total to 31 s, one past the limit; the loop ends as soon as the
    // health is gone.
    for (u32 u = 0; u < 80 && m_pxPlayer->GetHealth() > 0.0f; ++u) // up to 16 s more
        Frame();
    EXPECT_LE(m_pxPlayer->GetHealth(), 0.0f);

    // A surface a metre below the feet: the player breathes.
    m_pxPlayer->SetHealth(100.0f);
    // y = 0 is below the feet at y = -1, and a single frame out of the water brings the air back
    // to 1.
    SetSea(true, 0.0f);
    Frame();
    EXPECT_EQ(m_pxPlayer->GetAir(), 1.0f);

    // Outside the campaign nobody drowns.
    GLYNT_Core::SetGameTypeID(GLYNT_GAME_TYPE_DM);
    SetSea(true, -3.0f);
    // Two seconds under the same surface that drowned the player before; here the air does not
    // move from 1.
    for (u32 u = 0; u < 10; ++u)
        Frame();
    EXPECT_EQ(m_pxPlayer->GetAir(), 1.0f);
    // The sea and the game type are global, so the sea is switched off and the type put back for
    // the tests that follow.
    SetSea(false, 0.0f);
    GLYNT_Core::SetGameTypeID(eGameType);
}
