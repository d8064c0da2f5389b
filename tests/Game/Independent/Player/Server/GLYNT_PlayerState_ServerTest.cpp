// The host's player state machine: a whole life over the network front, the client's requests it refuses, the
// respawn handshake and its spawn errors, calling for a medic, and dropping a carried flag.

#include "Game/Independent/Player/Server/GLYNT_PlayerState_Server.h"
#include "Game/Independent/Startup/GLYNT_Core.h"
#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/Rules/GLYNT_Core_Data_GameRules.h"
#include "Game/Independent/Rules/GLYNT_GameType.h"
#include "Game/Independent/Rules/GLYNT_Weapon_Types.h"
#include "Game/Independent/Inventory/GLYNT_Inventory_Messages.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Independent/Core/Tevra_ClassifiedList_System.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_Network.h"

#include "Support/AssertCapture.h"
#include "Support/FakeNetworkTransport.h"
#include "Support/FakeServerPlayer.h"
#include "Support/RemoteReportCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
constexpr Tevra_Guid PLAYER = 1001; // on machine 1

// The player as the state machine sees it. Health is held here, the test chooses whether a respawn
// succeeds, and placements, loadouts and respawn targets are recorded for checking.
class TestOwner : public GLYNT_PlayerState_Owner
{
public:
    Tevra_Guid GetPlayerGuid() const override { return PLAYER; }
    Tevra_Vector_3 GetStatePosition() const override { return m_xPosition; }
    Tevra_Vector_3 GetFacing() const override { return Tevra_Vector_3(0.0f, 0.0f, 1.0f); }
    bool GetVelocity(Tevra_Vector_3& rxVelocity) const override
    {
        rxVelocity = Tevra_Vector_3(0.0f, 0.0f, 0.0f);
        return true;
    }
    f32 GetStateHealth() const override { return m_fHealth; }
    void SetStateHealth(f32 fHealth) override { m_fHealth = fHealth; }
    void ApplyStateProperties(const GLYNT_PlayerStateProperties&) override {}
    void PlaceAtStartPosition() override { ++m_uStartPlacements; }
    Tevra_Message* Respawn(s32 iTarget, s32& riSpawnError, u16 uMessageId, Tevra_Guid) override
    {
        // The target is recorded before the error is looked at, so failed attempts are listed as
        // well and a test can follow the retries.
        m_xTargets.push_back(iTarget);
        riSpawnError = m_iSpawnError;
        // A failed respawn returns no message and leaves the health alone. Only a successful one
        // sets it to 100 and hands the caller a message with the id it asked for.
        if (m_iSpawnError != 0)
            return nullptr;
        m_fHealth = 100.0f;
        return Tevra_Network::CreateMessage(uMessageId, 0, 0);
    }
    u32 GetCommandFlags() const override { return 0; }
    bool IsInMissionArea() const override { return true; }
    bool IsInServerPlayerList() const override { return true; }
    void SetLoadoutFromInfo(const GLYNT_PlayerInfo&) override { ++m_uLoadouts; }
    bool GetInventorySnapshot(GLYNT_InventorySnapshot&) const override { return false; }

    Tevra_Vector_3 m_xPosition{0.0f, 0.0f, 0.0f};
    f32 m_fHealth = 100.0f;
    s32 m_iSpawnError = 0;
    u32 m_uStartPlacements = 0;
    u32 m_uLoadouts = 0;
    std::vector<s32> m_xTargets;
};

// Installs itself as the global world for as long as it lives. As a fixture member it exists
// before SetUp makes the state machine and outlasts the reset in TearDown.
class TestWorld : public GLYNT_PlayerState_World
{
public:
    TestWorld() { GLYNT_PlayerState_World::Set(this); }
    ~TestWorld() override { GLYNT_PlayerState_World::Set(nullptr); }
    f32 GetLatency(Tevra_Guid) const override { return m_fLatency; }
    void DropCarriedItem(Tevra_Guid, s32 iItem, const Tevra_Vector_3&, const Tevra_Vector_3&, f32) override
    {
        m_xDropped.push_back(iItem);
    }
    bool ValidatePlayerInfo(Tevra_Guid, GLYNT_PlayerInfo&) const override { return m_bKitWithinRules; }
    // Low enough for respawn requests to go out; a test raises it to hold them back.
    f32 m_fLatency = 0.05f;
    bool m_bKitWithinRules = true;
    std::vector<s32> m_xDropped;
};

// Runs the real state machine behind a real network front on a fake transport. A client message
// goes from FakeReceive through Update to ServerHandler and on to HandleMessage, while time passes
// only through Run. What the host sends is read back from the transport's record for machine 1.
class PlayerStateServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The network takes plain function pointers, so its handlers reach the running fixture
        // through this static. It must be set before the first message can arrive.
        s_pxTest = this;
        Tevra_ClassifiedList_System::Initialise();
        m_pxTransport = std::make_unique<FakeNetworkTransport>();
        ASSERT_TRUE(Tevra_Network::Start(true, true, &ServerHandler, &ClientHandler, 1, 8, 4, nullptr));
        for (u32 u = 0; u < 2; ++u) // machine 1 holds the player, machine 2 player 1002
        {
            const s32 iMachine = Tevra_Network::TakeMachineHandle(1);
            Tevra_Network::OnMachineConnected(static_cast<u32>(iMachine), 1, 0x7F000001, 4000, nullptr, 0);
        }
        Tevra_Entity_System::Init();
        // Game type and rules are global, so both are saved here before being changed and are put
        // back in TearDown.
        m_eGameType = GLYNT_Core::GetGameTypeID();
        GLYNT_Core::SetGameTypeID(GLYNT_GAME_TYPE_TDM);
        GLYNT_Core_Data_GameRules& rxRules = GLYNT_Core_Data::Get().GetCurrentGameRules();
        m_xRules = rxRules;
        rxRules.m_bMultiplayerRules = 1;
        rxRules.m_bTeamGame = 1;
        rxRules.m_bSpectatingAllowed = 1;
        // Construction already enters Starting: the owner is placed at the start position and its
        // health set to 0 before any update. The rules are therefore set first.
        m_pxState = std::make_unique<GLYNT_PlayerState_Server>(&m_xOwner);
        // Tests rely on team 4: it makes the medic a friend and is the value a refused kit must
        // leave in place.
        m_pxState->GetStateInfo().m_xPlayerInfo.SetTeam(4);
    }
    void TearDown() override
    {
        // The state machine goes first, while the owner, world, entity system and network it works
        // with still exist. The actors follow before the entity system shuts down.
        m_pxState.reset();
        m_xActors.clear();
        GLYNT_Core_Data::Get().GetCurrentGameRules() = m_xRules;
        GLYNT_Core::SetGameTypeID(m_eGameType);
        Tevra_Entity_System::Shutdown();
        m_pxTransport.reset();
        if (Tevra_Network::IsNetworkInitialised())
            Tevra_Network::Stop();
        Tevra_ClassifiedList_System::Shutdown();
        s_pxTest = nullptr;
    }
    static bool ServerHandler(Tevra_Message* pxMessage)
    {
        return s_pxTest->m_pxState->HandleMessage(pxMessage);
    }
    static bool ClientHandler(Tevra_Message*) { return true; }

    // The client on machine 1 sends; the front hands it to the state machine.
    void FromClient(u16 uMessageId, const std::vector<u8>& xData = {})
    {
        // Every message gets a later send time than the one before. Update then delivers it, so
        // the state machine has handled it by the time this returns.
        FakeReceive(1, uMessageId, TEVRA_GUID_SERVER, PLAYER, xData, true, 0, m_fSentTime += 0.01f);
        Tevra_Network::Update();
    }
    void Run(f32 fSeconds, f32 fStep = 0.1f)
    {
        // The small margin keeps float drift from adding a step: 0.2 s gives two updates of 0.1 s,
        // not three. The test clock is not advanced, only the state machine is stepped.
        for (f32 f = 0.0f; f < fSeconds - 0.001f; f += fStep)
            m_pxState->Update(fStep);
    }
    // The states the owning client was told, in order.
    std::vector<u8> StatesSent()
    {
        // Outgoing messages wait until they are flushed, so without this the latest would be
        // missing. The transport's record is not cleared, so the result covers the whole test so
        // far.
        Tevra_Network::FlushPending();
        std::vector<u8> xStates;
        for (const FakeSentMessage& rxMessage : m_pxTransport->MessagesTo(1))
            if (rxMessage.uMessageId == GLYNT_MSG_PLAYER_STATESET)
                xStates.push_back(rxMessage.xData.at(0));
        return xStates;
    }
    // Counts what machine 1 was sent since the test began, so expected values are totals and not
    // the number since the last check.
    u32 Sent(u16 uMessageId)
    {
        Tevra_Network::FlushPending();
        u32 uCount = 0;
        for (const FakeSentMessage& rxMessage : m_pxTransport->MessagesTo(1))
            uCount += rxMessage.uMessageId == uMessageId ? 1 : 0;
        return uCount;
    }
    // The client asks for a kit: the player's info with the weapons and team given.
    void SendKit(s32 ePrimary, s32 eSidearm, s32 eEquipment, s32 iTeam)
    {
        // Starting from a copy of the host's current info means only the weapons and the team
        // differ in the request.
        GLYNT_PlayerInfo xInfo = m_pxState->GetStateInfo().m_xPlayerInfo;
        xInfo.SetWeapon(0, ePrimary);
        xInfo.SetWeapon(1, eSidearm);
        xInfo.SetWeapon(2, eEquipment);
        xInfo.SetTeam(iTeam);
        std::vector<u8> xData(xInfo.GetPackedSize());
        Tevra_RecordWriter xWriter(xData.data(), static_cast<u32>(xData.size()));
        xInfo.Pack(xWriter);
        FromClient(GLYNT_MSG_PLAYER_SPAWNPARAMSREQ, xData);
    }
    // From Starting to Playing through the handshake.
    void SpawnAndPlay()
    {
        // The play request leads to Respawning, where the host places the player and asks the
        // client to confirm. The acknowledgement starts a 0.5 s count to SpawnProtect, which runs
        // out into Playing by itself. A failed ASSERT here leaves only this helper, and the
        // calling test carries on.
        FromClient(GLYNT_MSG_PLAYER_STATEREQ, {GLYNT_PLAYERSTATE_PLAYING, 0});
        Run(0.2f);
        ASSERT_EQ(m_pxState->GetCurrentState(), GLYNT_PLAYERSTATE_RESPAWNING);
        ASSERT_TRUE(m_pxState->IsRespawnRequestSent());
        FromClient(GLYNT_MSG_PLAYER_RESPAWNACK);
        // 0.7 s covers the 0.5 s count with room for whole steps.
        Run(0.7f);
        ASSERT_EQ(m_pxState->GetCurrentState(), GLYNT_PLAYERSTATE_SPAWNPROTECT);
        Run(4.1f);
        ASSERT_EQ(m_pxState->GetCurrentState(), GLYNT_PLAYERSTATE_PLAYING);
    }

    static PlayerStateServerTest* s_pxTest;
    TestClock m_xClock;
    TestWorld m_xWorld;
    TestOwner m_xOwner;
    std::unique_ptr<FakeNetworkTransport> m_pxTransport;
    std::unique_ptr<GLYNT_PlayerState_Server> m_pxState;
    std::vector<std::unique_ptr<FakeServerActor>> m_xActors;
    GLYNT_Core_Data_GameRules m_xRules;
    s32 m_eGameType = 0;
    f32 m_fSentTime = 0.0f;
};
PlayerStateServerTest* PlayerStateServerTest::s_pxTest = nullptr;
} // namespace

TEST_F(PlayerStateServerTest, AWholeLifeRunsThroughTheHandshakeAndIsToldToTheClient)
{
    // Nothing has been updated yet, so these three checks see what construction alone did.
    EXPECT_EQ(m_pxState->GetCurrentState(), GLYNT_PLAYERSTATE_STARTING);
    EXPECT_EQ(m_xOwner.m_uStartPlacements, 1u);
    EXPECT_EQ(m_xOwner.m_fHealth, 0.0f);
    SpawnAndPlay();
    // One entry means that the single placement succeeded at the first attempt.
    EXPECT_EQ(m_xOwner.m_xTargets, std::vector<s32>{GLYNT_PlayerState_Server::SPAWN_TARGET_ZONE_BASE});
    EXPECT_EQ(m_pxState->GetRespawnCount(), 1);

    m_pxState->RequestState(GLYNT_PLAYERSTATE_DYING, 0); // the human's death
    Run(4.3f);
    EXPECT_EQ(m_pxState->GetCurrentState(), GLYNT_PLAYERSTATE_DEAD);
    FromClient(GLYNT_MSG_PLAYER_STATEREQ, {GLYNT_PLAYERSTATE_PLAYING, 0});
    Run(0.1f);
    EXPECT_EQ(m_pxState->GetCurrentState(), GLYNT_PLAYERSTATE_RESPAWNING);
    // In order: Respawning 2, SpawnProtect 3, Playing 4, Dying 5, Dead 7 and Respawning 2 again.
    // Starting is not among them.
    EXPECT_EQ(StatesSent(), (std::vector<u8>{2, 3, 4, 5, 7, 2}));
    // One request for each of the two placements; the updates in between did not repeat it.
    EXPECT_EQ(Sent(GLYNT_MSG_PLAYER_RESPAWNREQ), 2u);
}

TEST_F(PlayerStateServerTest, SpawnProtectionEndsAtTheFirstAttackOrAPlayRequest)
{
    for (const bool bAttack : {true, false})
    {
        SCOPED_TRACE(bAttack);
        // The host asks directly here, from Starting in the first round and from Dead in the
        // second.
        m_pxState->RequestState(GLYNT_PLAYERSTATE_RESPAWNING, 0);
        Run(0.2f);
        FromClient(GLYNT_MSG_PLAYER_RESPAWNACK);
        Run(0.7f);
        ASSERT_EQ(m_pxState->GetCurrentState(), GLYNT_PLAYERSTATE_SPAWNPROTECT);
        // Protection lasts about 4 s when left alone, so a change to Playing after little more
        // than 1 s cannot be its normal end.
        Run(1.0f);
        if (bAttack)
            FromClient(GLYNT_MSG_INVENTORY_ATTACK_MESSAGE);
        else
            FromClient(GLYNT_MSG_PLAYER_STATEREQ, {GLYNT_PLAYERSTATE_PLAYING, 0});
        Run(0.2f);
        EXPECT_EQ(m_pxState->GetCurrentState(), GLYNT_PLAYERSTATE_PLAYING);
        // Dying and waiting 4.3 s brings the player to Dead, from which the next round can respawn
        // him.
        m_pxState->RequestState(GLYNT_PLAYERSTATE_DYING, 0);
        Run(4.3f);
    }
}

TEST_F(PlayerStateServerTest, AClientCannotReviveItselfOrSkipThePlacement)
{
    SpawnAndPlay();
    m_pxState->RequestState(GLYNT_PLAYERSTATE_DYING, 0);
    Run(4.3f);
    ASSERT_EQ(m_pxState->GetCurrentState(), GLYNT_PLAYERSTATE_DEAD);
    // The test owner keeps its 100 health through death, so it is cleared by hand. Any revive
    // would then show as a value other than 0.
    m_xOwner.m_fHealth = 0.0f;

    // Asking for protection, respawning, dying or the end, or for a revive in place, changes nothing.
    {
        RemoteReportCapture xReports;
        // The last entry is one past the final state, so a number that names no state is tried as
        // well.
        for (const s32 uState : {GLYNT_PLAYERSTATE_SPAWNPROTECT, GLYNT_PLAYERSTATE_RESPAWNING,
                                 GLYNT_PLAYERSTATE_DYING, GLYNT_PLAYERSTATE_ENDING, GLYNT_NUM_PLAYERSTATES})
        {
            FromClient(GLYNT_MSG_PLAYER_STATEREQ, {static_cast<u8>(uState), 0});
            Run(0.1f);
            EXPECT_EQ(m_pxState->GetCurrentState(), GLYNT_PLAYERSTATE_DEAD) << int(uState);
        }
        // Five requests, five reports: each refusal is reported exactly once.
        EXPECT_EQ(xReports.Count(), 5u);
        EXPECT_EQ(m_xOwner.m_fHealth, 0.0f);
    }

    // Playing from Dead goes through Respawning, and the revive parameter is not the client's to give.
    m_xWorld.m_fLatency = 5.0f; // no request goes out while the client lags
    FromClient(GLYNT_MSG_PLAYER_STATEREQ, {GLYNT_PLAYERSTATE_PLAYING, GLYNT_PlayerState_Server::SPAWN_TARGET_REVIVE});
    Run(0.1f);
    ASSERT_EQ(m_pxState->GetCurrentState(), GLYNT_PLAYERSTATE_RESPAWNING);
    // The revive target the client sent was dropped and replaced by 0, although the request to
    // play was itself accepted.
    EXPECT_EQ(m_pxState->GetRequestParameter(), 0);
    // An acknowledgement of a request never sent moves nothing on.
    FromClient(GLYNT_MSG_PLAYER_RESPAWNACK);
    // Two seconds is far longer than the 0.5 s count, so the player would have left Respawning if
    // the early acknowledgement had been taken.
    Run(2.0f);
    EXPECT_EQ(m_pxState->GetCurrentState(), GLYNT_PLAYERSTATE_RESPAWNING);
    EXPECT_FALSE(m_pxState->IsRespawnRequestSent());

    // Once the client recovers the host places the player; the 0.5 s count starts from the acknowledgement.
    m_xWorld.m_fLatency = 0.1f;
    Run(0.1f);
    ASSERT_TRUE(m_pxState->IsRespawnRequestSent());
    // The request is out but unanswered. Six times the count passes without a change, so sending
    // the request does not start it.
    Run(3.0f);
    EXPECT_EQ(m_pxState->GetCurrentState(), GLYNT_PLAYERSTATE_RESPAWNING);
    FromClient(GLYNT_MSG_PLAYER_RESPAWNACK);
    // 0.4 s after the acknowledgement is still short of 0.5 s; the 0.3 s that follow take it past.
    Run(0.4f);
    EXPECT_EQ(m_pxState->GetCurrentState(), GLYNT_PLAYERSTATE_RESPAWNING);
    Run(0.3f);
    EXPECT_EQ(m_pxState->GetCurrentState(), GLYNT_PLAYERSTATE_SPAWNPROTECT);
    EXPECT_EQ(m_xOwner.m_fHealth, 100.0f);

    // Another machine cannot speak for the player.
    RemoteReportCapture xReports;
    // The message names the right player but comes from machine 2. Its send time of 99 is later
    // than any used before, so it cannot be turned away merely as old.
    FakeReceive(2, GLYNT_MSG_PLAYER_STATEREQ, TEVRA_GUID_SERVER, PLAYER, {GLYNT_PLAYERSTATE_DEAD, 0}, true, 0, 99.0f);
    Tevra_Network::Update();
    Run(0.1f);
    EXPECT_EQ(m_pxState->GetCurrentState(), GLYNT_PLAYERSTATE_SPAWNPROTECT);
    EXPECT_GE(xReports.Count(), 1u);
}

TEST_F(PlayerStateServerTest, SpawnErrorsClearABadZoneAndARevivePlaceIsGivenUp)
{
    m_pxState->GetStateInfo().m_xPlayerInfo.SetSpawnZone(3);
    // Any value but 0 makes every Respawn of the test owner fail until it is changed, so the
    // player stays in Respawning and the host keeps trying.
    m_xOwner.m_iSpawnError = 4;
    m_pxState->RequestState(GLYNT_PLAYERSTATE_RESPAWNING, 0);
    Run(0.2f);
    EXPECT_EQ(m_pxState->GetStateInfo().m_xPlayerInfo.GetSpawnZone(), GLYNT_PlayerInfo::SPAWN_ZONE_NONE);
    // Zone 3 is asked for as the zone base plus 3. Only the first attempt is checked, since the
    // zone is cleared after it fails.
    EXPECT_EQ(m_xOwner.m_xTargets.front(), 3 + GLYNT_PlayerState_Server::SPAWN_TARGET_ZONE_BASE);
    EXPECT_EQ(Sent(GLYNT_MSG_PLAYER_SPAWNERRORSET), 1u) << "told once, not every retry";

    // A medic's revive that finds no place where the player lies falls back to a zone after 5 s.
    m_xOwner.m_iSpawnError = 2;
    // Emptying the list makes front() the first attempt of the revive and not one left from the
    // zone above.
    m_xOwner.m_xTargets.clear();
    m_pxState->RequestState(GLYNT_PLAYERSTATE_DEAD, 0);
    Run(0.1f);
    m_pxState->RequestState(GLYNT_PLAYERSTATE_RESPAWNING, GLYNT_PlayerState_Server::SPAWN_TARGET_REVIVE);
    // Every attempt in these 5.2 s fails, so the first and last targets show the switch from the
    // revive place to a zone.
    Run(5.2f);
    EXPECT_EQ(m_xOwner.m_xTargets.front(), GLYNT_PlayerState_Server::SPAWN_TARGET_REVIVE);
    EXPECT_NE(m_xOwner.m_xTargets.back(), GLYNT_PlayerState_Server::SPAWN_TARGET_REVIVE);
}

TEST_F(PlayerStateServerTest, ADyingPlayerCallsANearbyMedicForAMinute)
{
    // Player 1002 belongs to machine 2 and stands 30 m from the dying player, who is at the
    // origin, on the same team.
    FakeServerActor* pxMedic = m_xActors.emplace_back(std::make_unique<FakeServerActor>(
        1002, 4, GLYNTEntityClass_Player, Tevra_Vector_3(30.0f, 0.0f, 0.0f))).get();
    pxMedic->m_iSkill = 0;
    SpawnAndPlay();
    // With parameter 1 and a friendly medic near, Dying ends in CallMedic rather than in Dead.
    m_pxState->RequestState(GLYNT_PLAYERSTATE_DYING, 1);
    Run(4.3f);
    ASSERT_EQ(m_pxState->GetCurrentState(), GLYNT_PLAYERSTATE_CALLMEDIC);
    // 118 updates of 0.5 s stay just under the minute, and the next 1.5 s pass it.
    Run(59.0f, 0.5f);
    EXPECT_EQ(m_pxState->GetCurrentState(), GLYNT_PLAYERSTATE_CALLMEDIC);
    Run(1.5f, 0.5f);
    EXPECT_EQ(m_pxState->GetCurrentState(), GLYNT_PLAYERSTATE_DEAD);

    // An enemy medic, or one 50 m away, is no help.
    for (const auto& [iTeam, fDistance] : {std::make_pair(5, 30.0f), std::make_pair(4, 50.0f)})
    {
        // Each pass spoils one condition: first the team, at the 30 m that worked above, then the
        // distance, with the right team. The query is asked directly, so the player being dead by
        // now does not matter.
        pxMedic->m_iTeam = iTeam;
        pxMedic->SetPosition(Tevra_Vector_3(fDistance, 0.0f, 0.0f));
        EXPECT_FALSE(m_pxState->IsFriendlyMedicNearby());
    }
}

TEST_F(PlayerStateServerTest, AFlagIsDroppedOnlyAfterItWasCarriedAWhile)
{
    SpawnAndPlay();
    m_pxState->SetCarriedItem(2);
    // The two waits put the limit between 1.4 s, when the request is ignored, and 1.6 s, when the
    // item is dropped.
    Run(1.4f);
    FromClient(GLYNT_MSG_PLAYER_DROPFLAGREQ);
    EXPECT_TRUE(m_xWorld.m_xDropped.empty());
    Run(0.2f);
    FromClient(GLYNT_MSG_PLAYER_DROPFLAGREQ);
    EXPECT_EQ(m_xWorld.m_xDropped, std::vector<s32>{2});
    // -1 stands for carrying nothing.
    EXPECT_EQ(m_pxState->GetStateInfo().m_iCarriedItem, -1);
}

TEST_F(PlayerStateServerTest, TeamSwapsCountOnlyAfterTheFirstRespawn)
{
    // The player moves from team 4 to 5 before he has ever respawned. The change is applied and
    // answered, but the swap count stays at 0.
    SendKit(GLYNT_WEAPON_M16, GLYNT_WEAPON_COLT45, GLYNT_WEAPON_SATCHEL, 5);
    EXPECT_EQ(m_pxState->GetTeamSwapCount(), 0);
    EXPECT_EQ(m_pxState->GetTeam(), 5);
    EXPECT_EQ(Sent(GLYNT_MSG_PLAYER_SPAWNPARAMSSET), 1u);
    SpawnAndPlay();
    m_pxState->RequestState(GLYNT_PLAYERSTATE_DYING, 0);
    Run(4.3f);
    ASSERT_EQ(m_pxState->GetCurrentState(), GLYNT_PLAYERSTATE_DEAD);
    // The same kind of change, now from 5 back to 4 after a respawn, is counted.
    SendKit(GLYNT_WEAPON_M16, GLYNT_WEAPON_COLT45, GLYNT_WEAPON_SATCHEL, 4);
    EXPECT_EQ(m_pxState->GetTeamSwapCount(), 1);
    // One loadout for each accepted kit, whether or not its team change was counted.
    EXPECT_EQ(m_xOwner.m_uLoadouts, 2u);
}

// A kit is a fresh, full inventory: it is chosen only while the player waits to come into play (Starting,
// Spectating, CallMedic, Dead). Asked for while he is placed, protected, playing or dying, and asked for outside the
// game's rules, it changes nothing: no loadout, no answer, the info kept, one report each.
TEST_F(PlayerStateServerTest, AKitIsChosenOnlyWhileWaitingAndWithinTheRules)
{
    // Checks that the first kit is still in force. The caller passes running totals, because the
    // loadout, answer and report counts grow through the whole test. Weapon 1 is left out, since
    // both kits carry the same one.
    const auto Unchanged = [&](const char* pcWhen, u32 uLoadouts, u32 uAnswers, u32 uReports,
                               const RemoteReportCapture& rxReports) {
        const GLYNT_PlayerInfo& rxInfo = m_pxState->GetStateInfo().m_xPlayerInfo;
        EXPECT_EQ(rxInfo.GetWeapon(0), GLYNT_WEAPON_M16) << pcWhen;
        EXPECT_EQ(rxInfo.GetWeapon(2), GLYNT_WEAPON_SATCHEL) << pcWhen;
        EXPECT_EQ(rxInfo.GetTeam(), 4) << pcWhen;
        EXPECT_EQ(m_xOwner.m_uLoadouts, uLoadouts) << pcWhen;
        EXPECT_EQ(Sent(GLYNT_MSG_PLAYER_SPAWNPARAMSSET), uAnswers) << pcWhen;
        EXPECT_EQ(rxReports.Count(), uReports) << pcWhen;
        EXPECT_TRUE(rxReports.LastStartsWith("spawn parameters outside")) << pcWhen;
    };
    SendKit(GLYNT_WEAPON_M16, GLYNT_WEAPON_COLT45, GLYNT_WEAPON_SATCHEL, 4);
    ASSERT_EQ(m_xOwner.m_uLoadouts, 1u);

    // The capture starts after the accepted kit, so its count covers refusals alone.
    RemoteReportCapture xReports;
    u32 uReports = 0;
    // Asks for a kit with another primary, equipment and team, so a request accepted even in part
    // would be noticed. Loadouts and answers must stay at 1 while the reports rise by exactly one.
    const auto Rearm = [&](const char* pcWhen) {
        SendKit(GLYNT_WEAPON_M60, GLYNT_WEAPON_COLT45, GLYNT_WEAPON_AT4, 5);
        Unchanged(pcWhen, 1u, 1u, ++uReports, xReports);
    };
    // The life is stepped by hand instead of through SpawnAndPlay, because a kit has to be asked
    // for inside each state on the way.
    FromClient(GLYNT_MSG_PLAYER_STATEREQ, {GLYNT_PLAYERSTATE_PLAYING, 0});
    Run(0.2f);
    ASSERT_EQ(m_pxState->GetCurrentState(), GLYNT_PLAYERSTATE_RESPAWNING);
    Rearm("respawning");
    FromClient(GLYNT_MSG_PLAYER_RESPAWNACK);
    Run(0.7f);
    ASSERT_EQ(m_pxState->GetCurrentState(), GLYNT_PLAYERSTATE_SPAWNPROTECT);
    Rearm("spawn protect");
    Run(4.1f);
    ASSERT_EQ(m_pxState->GetCurrentState(), GLYNT_PLAYERSTATE_PLAYING);
    Rearm("playing");
    m_pxState->RequestState(GLYNT_PLAYERSTATE_DYING, 0);
    // 0.2 s stops well inside Dying; the 4.1 s after the refused kit complete the way to Dead.
    Run(0.2f);
    ASSERT_EQ(m_pxState->GetCurrentState(), GLYNT_PLAYERSTATE_DYING);
    Rearm("dying");
    Run(4.1f);
    ASSERT_EQ(m_pxState->GetCurrentState(), GLYNT_PLAYERSTATE_DEAD);

    // Dead, he chooses again; a kit the rules refuse is refused there too.
    m_xWorld.m_bKitWithinRules = false;
    SendKit(GLYNT_WEAPON_M60, GLYNT_WEAPON_COLT45, GLYNT_WEAPON_AT4, 5);
    // The state now allows a choice, so this refusal comes from the world's rules alone.
    Unchanged("outside the rules", 1u, 1u, ++uReports, xReports);
    m_xWorld.m_bKitWithinRules = true;
    // The identical kit is sent again with only the rules' answer changed, and this time it is
    // taken whole.
    SendKit(GLYNT_WEAPON_M60, GLYNT_WEAPON_COLT45, GLYNT_WEAPON_AT4, 5);
    EXPECT_EQ(m_pxState->GetStateInfo().m_xPlayerInfo.GetWeapon(0), GLYNT_WEAPON_M60);
    EXPECT_EQ(m_pxState->GetTeam(), 5);
    EXPECT_EQ(m_xOwner.m_uLoadouts, 2u);
    EXPECT_EQ(Sent(GLYNT_MSG_PLAYER_SPAWNPARAMSSET), 2u);
    // The accepted kit adds no report.
    EXPECT_EQ(xReports.Count(), uReports);
}
