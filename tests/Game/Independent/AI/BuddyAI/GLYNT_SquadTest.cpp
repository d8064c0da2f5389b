// The player's squad: formations on the waypoint graph, the orders and their refusals, the stock buddies bring
// and take, who joins whom, and the checkpoint record.

#include "Game/Independent/AI/BuddyAI/GLYNT_BuddyAI_System.h"
#include "Game/Independent/AI/BuddyAI/Squad/GLYNT_Message_VoiceCommand.h"
#include "Game/Independent/AI/BuddyAI/Squad/GLYNT_Squad.h"
#include "Game/Independent/AI/BuddyAI/Squad/GLYNT_Squad_Registry.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Game/Independent/Player/Client/GLYNT_PlayerStateRecord.h"
#include "Game/Independent/Player/Server/GLYNT_ServerEntity_Player.h"
#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/Rules/GLYNT_GameType.h"
#include "Support/CoreDataGuard.h"
#include "Support/InputRefusalCapture.h"
#include "Support/RemoteReportCapture.h"
#include "Support/AssertCapture.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_Network_State.h"
#include "Independent/ChunkSystem/Tevra_Chunk_MemoryStream.h"
#include "Game/Independent/AI/FreeAI/Movement/FreeAITestSupport.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using FreeAITestSupport::SKIN_USARMY;

namespace
{
constexpr Tevra_Guid PLAYER_GUID = 1000;
constexpr Tevra_Guid SECOND_PLAYER_GUID = 1001;

bool Near(const Tevra_Vector_3& xA, const Tevra_Vector_3& xB, f32 fTolerance = 0.01f)
{
    return (xA - xB).Magnitude() <= fTolerance;
}
} // namespace

class SquadTest : public FreeAIMovementTest
{
protected:
    void SetUp() override
    {
        FreeAIMovementTest::SetUp();
        GLYNT_Core_Data::Get().SetGameType(GLYNT_GAME_TYPE_SINGLEPLAYER);
        m_pxPlayer.reset(MakePlayer(PLAYER_GUID, Tevra_Vector_3(0.0f, 0.0f, 0.0f)));
        ASSERT_TRUE(m_pxPlayer);
    }
    void TearDown() override
    {
        GLYNT_Squad_Registry::Reset();
        m_pxSecond.reset();
        m_pxPlayer.reset();
        FreeAIMovementTest::TearDown();
    }
    static GLYNT_ServerEntity_Player* MakePlayer(Tevra_Guid uGuid, const Tevra_Vector_3& xPosition)
    {
        GLYNT_PlayerStateInfo xJoin;
        xJoin.Clear();
        xJoin.m_xPlayerInfo.SetTeam(1);
        GLYNT_ServerEntity_Player* pxPlayer = GLYNT_ServerEntity_Player::CreateFromJoin(uGuid, xJoin);
        if (pxPlayer)
        {
            pxPlayer->SetHealth(pxPlayer->GetMaxHealth());
            pxPlayer->SetPosition(xPosition);
        }
        return pxPlayer;
    }
    // An open square of waypoints 3 m apart, radius 2, every neighbour linked: formations fit anywhere inside.
    static void BuildField(s32 iHalf)
    {
        std::vector<FreeAITestSupport::WaypointSpec> xWaypoints;
        std::vector<FreeAITestSupport::LinkSpec> xLinks;
        const s32 iSide = 2 * iHalf + 1;
        for (s32 iZ = -iHalf; iZ <= iHalf; ++iZ)
            for (s32 iX = -iHalf; iX <= iHalf; ++iX)
            {
                const u16 usIndex = static_cast<u16>(xWaypoints.size());
                xWaypoints.push_back({Tevra_Vector_3(3.0f * iX, 0.0f, 3.0f * iZ), 2.0f});
                if (iX > -iHalf)
                    xLinks.push_back({static_cast<u16>(usIndex - 1), usIndex});
                if (iZ > -iHalf)
                    xLinks.push_back({static_cast<u16>(usIndex - iSide), usIndex});
            }
        BuildGraph(xWaypoints, xLinks);
    }
    GLYNT_Squad& Squad() { return *GLYNT_Squad_Registry::ForPlayer(PLAYER_GUID); }
    // Buddies behind the player, added to his squad.
    void AddBuddies(u32 uCount)
    {
        for (u32 u = 0; u < uCount; ++u)
        {
            FreeAITestSupport::TestNPC& rxNPC = AddNPC(Tevra_Vector_3(3.0f * u - 3.0f, 0.0f, -6.0f), SKIN_USARMY);
            ASSERT_TRUE(Squad().AddMember(rxNPC.GetGuid()));
        }
    }
    std::vector<Tevra_Vector_3> Targets()
    {
        std::vector<Tevra_Vector_3> xTargets;
        for (u32 u = 0; u < Squad().GetNumberInSquad(); ++u)
            xTargets.push_back(Squad().GetTargetPosition(u));
        return xTargets;
    }

    struct TrackedDelete
    {
        void operator()(GLYNT_ServerEntity_Player* pxPlayer) const { TEVRA_DELETE(pxPlayer); }
    };
    CoreDataGuard m_xCoreData;
    std::unique_ptr<GLYNT_ServerEntity_Player, TrackedDelete> m_pxPlayer;
    std::unique_ptr<GLYNT_ServerEntity_Player, TrackedDelete> m_pxSecond;
};

TEST(SquadFormationTest, OffsetTablesAndTheirBounds)
{
    struct Case
    {
        s32 eFormation;
        s32 eType;
        u32 uSlot;
        f32 fX;
        f32 fZ;
    };
    const Case axCases[] = {
        {GLYNT_BUDDYAI_FORMATION_LINE, GLYNT_BUDDYAI_STATE_FOLLOW, 0, -2.1f, 0.0f},
        {GLYNT_BUDDYAI_FORMATION_LINE, GLYNT_BUDDYAI_STATE_FOLLOW, 1, 2.31f, 0.0f},
        {GLYNT_BUDDYAI_FORMATION_LINE, GLYNT_BUDDYAI_STATE_FOLLOW, 2, -4.2f, 0.0f},
        {GLYNT_BUDDYAI_FORMATION_LINE, GLYNT_BUDDYAI_STATE_FOLLOW, 3, 4.41f, 0.0f},
        {GLYNT_BUDDYAI_FORMATION_FILE, GLYNT_BUDDYAI_STATE_FOLLOW, 3, 1.0f, 8.4f},
        {GLYNT_BUDDYAI_FORMATION_WEDGE, GLYNT_BUDDYAI_STATE_GOTO_POSITION, 2, -2.31f, 2.1f},
        {GLYNT_BUDDYAI_FORMATION_LINE, GLYNT_BUDDYAI_STATE_GOTO_POSITION, 0, 0.0f, 0.0f},
    };
    for (const Case& rxCase : axCases)
    {
        f32 fX = -1.0f;
        f32 fZ = -1.0f;
        GLYNT_Squad::GetFormationOffset(rxCase.eFormation, rxCase.eType, rxCase.uSlot, fX, fZ);
        EXPECT_FLOAT_EQ(fX, rxCase.fX) << rxCase.eFormation << "/" << rxCase.uSlot;
        EXPECT_FLOAT_EQ(fZ, rxCase.fZ) << rxCase.eFormation << "/" << rxCase.uSlot;
    }
    // Out of range: reported, and the nearest sound answer (file, slot 3).
    AssertCapture xAsserts;
    f32 fX = 0.0f;
    f32 fZ = 0.0f;
    GLYNT_Squad::GetFormationOffset(7, GLYNT_BUDDYAI_STATE_FOLLOW, 9, fX, fZ);
    EXPECT_FLOAT_EQ(fX, 1.0f);
    EXPECT_FLOAT_EQ(fZ, 8.4f);
    EXPECT_EQ(xAsserts.Count(), 2u);
}

TEST(SquadFormationTest, TargetsArePermutedToTheLeastSum)
{
    // Members stand on the far side of their own targets: the best assignment crosses them over.
    const Tevra_Vector_3 axMembers[3] = {{10.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {-10.0f, 0.0f, 0.0f}};
    Tevra_Vector_3 axTargets[3] = {{-9.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {9.0f, 0.0f, 0.0f}};
    GLYNT_Squad::AssignTargets(axMembers, axTargets, 3);
    EXPECT_TRUE(Near(axTargets[0], {9.0f, 0.0f, 0.0f}));
    EXPECT_TRUE(Near(axTargets[1], {1.0f, 0.0f, 0.0f}));
    EXPECT_TRUE(Near(axTargets[2], {-9.0f, 0.0f, 0.0f}));
    // Height counts four times over: a target one floor up is worth a long walk on the level.
    const Tevra_Vector_3 axTwo[2] = {{0.0f, 0.0f, 0.0f}, {0.0f, -3.0f, 0.0f}};
    Tevra_Vector_3 axTwoTargets[2] = {{0.0f, -3.0f, 10.0f}, {0.0f, 0.0f, 10.0f}};
    GLYNT_Squad::AssignTargets(axTwo, axTwoTargets, 2);
    EXPECT_FLOAT_EQ(axTwoTargets[0].y, 0.0f);
    EXPECT_FLOAT_EQ(axTwoTargets[1].y, -3.0f);
    // One member keeps its slot.
    const Tevra_Vector_3 xOne(5.0f, 0.0f, 5.0f);
    Tevra_Vector_3 xOneTarget(-5.0f, 0.0f, 0.0f);
    GLYNT_Squad::AssignTargets(&xOne, &xOneTarget, 1);
    EXPECT_TRUE(Near(xOneTarget, {-5.0f, 0.0f, 0.0f}));
}

TEST_F(SquadTest, AFollowInLinePlacesTheSlotsBesideThePlayer)
{
    BuildField(5);
    AddBuddies(4);
    ASSERT_EQ(Squad().IssueOrder({GLYNT_BUDDYAI_FORMATION_LINE, GLYNT_BUDDYAI_RULESOFENGAGEMENT_WEAPONSREADY,
                                  GLYNT_BUDDYAI_STATE_FOLLOW},
                                 true),
              GLYNT_Squad::RESULT_OK);
    // The heading is +z: side axis S = (1, 0, 0), a slot lies at anchor - x S.
    const Tevra_Vector_3 xHeading = Squad().GetLeaderHeading();
    const Tevra_Vector_3 xSide(xHeading.z, 0.0f, -xHeading.x);
    std::vector<Tevra_Vector_3> xExpected;
    for (const f32 fX : {-2.1f, 2.31f, -4.2f, 4.41f})
        xExpected.push_back(xSide * -fX);
    std::vector<Tevra_Vector_3> xTargets = Targets();
    ASSERT_EQ(xTargets.size(), 4u);
    for (const Tevra_Vector_3& rxWanted : xExpected)
        EXPECT_EQ(std::count_if(xTargets.begin(), xTargets.end(),
                                [&](const Tevra_Vector_3& rxTarget) { return Near(rxTarget, rxWanted); }),
                  1)
            << rxWanted.x << ", " << rxWanted.z;
    EXPECT_TRUE(Squad().HasFlags(GLYNT_Squad::FLAG_PLACED_EXACTLY));
    // Every buddy walks to its slot.
    for (const auto& rpxNPC : m_xNPCs)
        EXPECT_TRUE(rpxNPC->FreeAI().IsGoToUnderWay());
    EXPECT_EQ(Squad().GetLastMoveOrder().m_eCommandType, GLYNT_BUDDYAI_STATE_FOLLOW);
}

TEST_F(SquadTest, SlotsOffTheGraphSwitchTheSquadToFile)
{
    // A corridor along z, one waypoint wide: a line across it does not fit, a file along it does.
    std::vector<FreeAITestSupport::WaypointSpec> xWaypoints;
    std::vector<FreeAITestSupport::LinkSpec> xLinks;
    for (u16 u = 0; u < 12; ++u)
    {
        xWaypoints.push_back({Tevra_Vector_3(0.0f, 0.0f, 6.0f - 2.0f * u), 1.5f});
        if (u > 0)
            xLinks.push_back({static_cast<u16>(u - 1), u});
    }
    BuildGraph(xWaypoints, xLinks);
    AddBuddies(2);
    for (const auto& rpxNPC : m_xNPCs)
        rpxNPC->SetPosition(Tevra_Vector_3(0.0f, 0.0f, rpxNPC->Position().z));
    const s32 iResult = Squad().IssueOrder(
        {GLYNT_BUDDYAI_FORMATION_LINE, GLYNT_BUDDYAI_RULESOFENGAGEMENT_WEAPONSREADY, GLYNT_BUDDYAI_STATE_FOLLOW}, true);
    EXPECT_LE(iResult, GLYNT_Squad::RESULT_APPROXIMATE);
    // File slots behind the player: 2.1 and 4.2 m back, a quarter and half a metre aside.
    std::vector<Tevra_Vector_3> xTargets = Targets();
    std::sort(xTargets.begin(), xTargets.end(),
              [](const Tevra_Vector_3& rxA, const Tevra_Vector_3& rxB) { return rxA.z > rxB.z; });
    ASSERT_EQ(xTargets.size(), 2u);
    EXPECT_NEAR(xTargets[0].z, -2.1f, 0.01f);
    EXPECT_NEAR(xTargets[1].z, -4.2f, 0.01f);
    EXPECT_NEAR(std::fabs(xTargets[0].x), 0.25f, 0.01f);
}

TEST_F(SquadTest, HoldFireOnlyChangesTheRulesOfEngagement)
{
    BuildField(5);
    AddBuddies(2);
    ASSERT_EQ(Squad().HandleVoiceCommand(9, Tevra_Vector_3()), GLYNT_Squad::RESULT_OK);
    const std::vector<Tevra_Vector_3> xBefore = Targets();
    m_pxPlayer->SetPosition(Tevra_Vector_3(6.0f, 0.0f, 6.0f)); // a re-plan would move the slots
    EXPECT_EQ(Squad().HandleVoiceCommand(1, Tevra_Vector_3()), GLYNT_Squad::RESULT_OK);
    EXPECT_EQ(Squad().GetCurrentOrder().m_eRulesOfEngagement, GLYNT_BUDDYAI_RULESOFENGAGEMENT_HOLDFIRE);
    EXPECT_EQ(Squad().GetCurrentOrder().m_eCommandType, GLYNT_BUDDYAI_STATE_FOLLOW);
    const std::vector<Tevra_Vector_3> xAfter = Targets();
    for (u32 u = 0; u < xBefore.size(); ++u)
        EXPECT_TRUE(Near(xBefore[u], xAfter[u]));
}

TEST_F(SquadTest, RefusalsComeInTheirOrder)
{
    BuildField(5);
    AddBuddies(2);
    ASSERT_EQ(Squad().HandleVoiceCommand(9, Tevra_Vector_3()), GLYNT_Squad::RESULT_OK);
    m_pxPlayer->SetHealth(40.0f);
    // The two buddies brought one medipack and one clip each; use them up.
    while (Squad().GetMediPacks() > 0)
        Squad().UseMediPack();
    while (Squad().GetAmmoClips() > 0)
        Squad().GiveAmmoClip();
    EXPECT_EQ(Squad().HandleVoiceCommand(11, Tevra_Vector_3()), GLYNT_Squad::RESULT_NO_MEDIPACKS);
    EXPECT_EQ(Squad().HandleVoiceCommand(12, Tevra_Vector_3()), GLYNT_Squad::RESULT_NO_MEDIPACKS);
    EXPECT_EQ(Squad().HandleVoiceCommand(13, Tevra_Vector_3()), GLYNT_Squad::RESULT_NO_CLIPS);
    EXPECT_EQ(Squad().GetFailedOrders(), 3u);
    // A refused go-to (its point lies on no waypoint) puts the squad back on its last movement order.
    EXPECT_EQ(Squad().HandleVoiceCommand(6, Tevra_Vector_3(500.0f, 0.0f, 500.0f)), GLYNT_Squad::RESULT_NO_WAYPOINT);
    EXPECT_EQ(Squad().GetCurrentOrder().m_eCommandType, GLYNT_BUDDYAI_STATE_FOLLOW);
    // A point that is not a number is refused before it is planned.
    EXPECT_EQ(Squad().HandleVoiceCommand(6, Tevra_Vector_3(NAN, 0.0f, 0.0f)), -1);
    EXPECT_EQ(Squad().GetCurrentOrder().m_eCommandType, GLYNT_BUDDYAI_STATE_FOLLOW);
    // A good go-to is taken.
    EXPECT_LE(Squad().HandleVoiceCommand(6, Tevra_Vector_3(9.0f, 0.0f, 9.0f)), GLYNT_Squad::RESULT_APPROXIMATE);
    EXPECT_EQ(Squad().GetCurrentOrder().m_eCommandType, GLYNT_BUDDYAI_STATE_GOTO_POSITION);
    EXPECT_TRUE(Near(Squad().GetTargetPosition(0), {9.0f, 0.0f, 9.0f}) ||
                Near(Squad().GetTargetPosition(1), {9.0f, 0.0f, 9.0f}));
}

// An order from the player's machine that is the wrong size, names a command the squad does not take, or a
// point that is not a finite point of the world is refused with the rate-limited report before anything is read
// into the squad: a squad with buddies keeps its order and its slots. A good order in the same form is taken.
TEST_F(SquadTest, AMalformedOrderFromThePlayersMachineChangesNothing)
{
    BuildField(5);
    AddBuddies(2);
    ASSERT_EQ(Squad().HandleVoiceCommand(9, Tevra_Vector_3()), GLYNT_Squad::RESULT_OK);
    const GLYNT_BuddyAI_Command xOrder = Squad().GetCurrentOrder();
    const std::vector<Tevra_Vector_3> xTargets = Targets();
    const auto Order = [](u32 uCommand, const Tevra_Vector_3& xPoint, u32 uSize)
    {
        GLYNT_Message_VoiceCommand xCommand;
        xCommand.m_uCommand = uCommand;
        xCommand.m_xPoint = xPoint;
        std::vector<u8> xBytes(GLYNT_Message_VoiceCommand::SIZE);
        xCommand.Write(xBytes.data());
        xBytes.resize(uSize, 0);
        return xBytes;
    };
    const auto FromPlayersMachine = [](Tevra_Message& rxMessage, const std::vector<u8>& rxData)
    {
        rxMessage.Describe(GLYNT_MSG_ACTION_COMMAND, 0, PLAYER_GUID, PLAYER_GUID, 0.0f, rxData.data(),
                           static_cast<u32>(rxData.size()), true);
        Tevra_MessageAccess::SetSourceMachine(&rxMessage, 1);
    };
    const Tevra_Vector_3 xGood(9.0f, 0.0f, 9.0f);
    struct Case
    {
        const char* pcWhat;
        std::vector<u8> xData;
    };
    const Case axCases[] = {
        {"short", Order(6, xGood, GLYNT_Message_VoiceCommand::SIZE - 1)},
        {"long", Order(6, xGood, GLYNT_Message_VoiceCommand::SIZE + 4)},
        {"empty", {}},
        {"command 3", Order(3, xGood, GLYNT_Message_VoiceCommand::SIZE)},
        {"command 0xFFFFFFFF", Order(0xFFFFFFFFu, xGood, GLYNT_Message_VoiceCommand::SIZE)},
        {"a point that is not a number", Order(6, Tevra_Vector_3(NAN, 0.0f, 9.0f), GLYNT_Message_VoiceCommand::SIZE)},
        {"an infinite point", Order(6, Tevra_Vector_3(9.0f, INFINITY, 9.0f), GLYNT_Message_VoiceCommand::SIZE)},
        {"a point outside every level", Order(6, Tevra_Vector_3(3.0e7f, 0.0f, 9.0f), GLYNT_Message_VoiceCommand::SIZE)},
    };
    AssertCapture xAsserts;
    for (const Case& rxCase : axCases)
    {
        SCOPED_TRACE(rxCase.pcWhat);
        RemoteReportCapture xReports;
        Tevra_Message xMessage;
        FromPlayersMachine(xMessage, rxCase.xData);
        EXPECT_FALSE(Squad().HandleActionCommand(xMessage));
        EXPECT_EQ(xReports.Count(), 1u);
        EXPECT_EQ(Squad().GetCurrentOrder(), xOrder);
        const std::vector<Tevra_Vector_3> xAfter = Targets();
        ASSERT_EQ(xAfter.size(), xTargets.size());
        for (u32 u = 0; u < xAfter.size(); ++u)
            EXPECT_TRUE(Near(xAfter[u], xTargets[u])) << u;
    }
    EXPECT_EQ(xAsserts.Count(), 0u) << "another machine never raises an assertion";
    const std::vector<u8> xGoodOrder = Order(6, xGood, GLYNT_Message_VoiceCommand::SIZE);
    Tevra_Message xTaken;
    FromPlayersMachine(xTaken, xGoodOrder);
    EXPECT_TRUE(Squad().HandleActionCommand(xTaken));
    EXPECT_EQ(Squad().GetCurrentOrder().m_eCommandType, GLYNT_BUDDYAI_STATE_GOTO_POSITION);
}

TEST_F(SquadTest, WithNoBuddyAbleToStartAMoveIsRefused)
{
    BuildField(5);
    AddBuddies(2);
    // Both buddies ride a vehicle (one the test does not build: its absence is reported): nobody takes part in a
    // movement order.
    {
        AssertCapture xNoVehicle;
        for (const auto& rpxNPC : m_xNPCs)
            rpxNPC->SetVehicleAttachedTo(777777);
    }
    EXPECT_EQ(Squad().IssueOrder({GLYNT_BUDDYAI_FORMATION_LINE, GLYNT_BUDDYAI_RULESOFENGAGEMENT_WEAPONSREADY,
                                  GLYNT_BUDDYAI_STATE_FOLLOW},
                                 true),
              GLYNT_Squad::RESULT_CANNOT_START);
}

TEST_F(SquadTest, BuddiesBringTheirQuotaAndTakeItBack)
{
    struct Case
    {
        s32 eGameType;
        u32 uQuota;
    };
    for (const Case& rxCase : {Case{GLYNT_GAME_TYPE_SINGLEPLAYER, 1}, Case{GLYNT_GAME_TYPE_COOP, 2}})
    {
        GLYNT_Core_Data::Get().SetGameType(rxCase.eGameType);
        GLYNT_Squad_Registry::Reset();
        m_xNPCs.clear();
        AddBuddies(3);
        EXPECT_EQ(Squad().GetMediPacks(), 3 * rxCase.uQuota);
        EXPECT_EQ(Squad().GetAmmoClips(), 3 * rxCase.uQuota);
        // A buddy already counted brings nothing twice.
        EXPECT_TRUE(Squad().AddMember(m_xNPCs[0]->GetGuid()));
        EXPECT_EQ(Squad().GetMediPacks(), 3 * rxCase.uQuota);
        // Leaving, a buddy takes what it brought; the others keep theirs in order.
        const Tevra_Guid uThird = Squad().GetSquadMemberGuid(2);
        EXPECT_TRUE(Squad().RemoveMember(m_xNPCs[0]->GetGuid()));
        EXPECT_EQ(Squad().GetNumberInSquad(), 2u);
        EXPECT_EQ(Squad().GetSquadMemberGuid(1), uThird);
        EXPECT_EQ(Squad().GetMediPacks(), 2 * rxCase.uQuota);
        EXPECT_EQ(Squad().GetAmmoClips(), 2 * rxCase.uQuota);
        // Stock already used stays used: a buddy leaving then takes only what is left beyond the others' share.
        Squad().UseMediPack();
        EXPECT_TRUE(Squad().RemoveMember(m_xNPCs[1]->GetGuid()));
        EXPECT_EQ(Squad().GetMediPacks(), rxCase.uQuota);
    }
}

TEST_F(SquadTest, AFifthBuddyJoinsNoSquadWhileEveryPlayerHasFour)
{
    BuildField(5);
    m_pxSecond.reset(MakePlayer(SECOND_PLAYER_GUID, Tevra_Vector_3(6.0f, 0.0f, 0.0f)));
    ASSERT_TRUE(m_pxSecond);
    // Nine buddies join in turn: each goes to the player with the smaller squad, so they split four and four.
    for (u32 u = 0; u < 9; ++u)
    {
        FreeAITestSupport::TestNPC& rxNPC = AddNPC(Tevra_Vector_3(-9.0f + 2.0f * u, 0.0f, -9.0f), SKIN_USARMY);
        rxNPC.FreeAI().GetBuddyAI()->JoinSquad(&rxNPC);
    }
    EXPECT_EQ(GLYNT_Squad_Registry::Find(PLAYER_GUID)->GetNumberInSquad(), 4u);
    EXPECT_EQ(GLYNT_Squad_Registry::Find(SECOND_PLAYER_GUID)->GetNumberInSquad(), 4u);
    EXPECT_FALSE(m_xNPCs.back()->FreeAI().GetBuddyAI()->HasSquadLeader());
    EXPECT_EQ(m_xNPCs[0]->FreeAI().GetBuddyAI()->GetSquadLeader(), PLAYER_GUID);
    EXPECT_EQ(m_xNPCs[1]->FreeAI().GetBuddyAI()->GetSquadLeader(), SECOND_PLAYER_GUID);
    // One leaves: the ninth now finds room.
    m_xNPCs[0]->FreeAI().GetBuddyAI()->LeaveSquad(m_xNPCs[0].get());
    m_xNPCs.back()->FreeAI().GetBuddyAI()->JoinSquad(m_xNPCs.back().get());
    EXPECT_EQ(m_xNPCs.back()->FreeAI().GetBuddyAI()->GetSquadLeader(), PLAYER_GUID);
}

TEST_F(SquadTest, MemberIndicesStayInsideTheFourSlots)
{
    AddBuddies(1);
    AssertCapture xAsserts;
    EXPECT_NE(Squad().GetSquadMemberGuid(0), TEVRA_GUID_UNREGISTERED);
    EXPECT_EQ(Squad().GetSquadMemberGuid(3), TEVRA_GUID_UNREGISTERED);
    EXPECT_EQ(xAsserts.Count(), 0u);
    EXPECT_EQ(Squad().GetSquadMemberGuid(4), TEVRA_GUID_UNREGISTERED);
    EXPECT_EQ(Squad().GetSquadMemberGuid(-1), TEVRA_GUID_UNREGISTERED);
    EXPECT_EQ(xAsserts.Count(), 2u);
}

TEST(SquadRecordTest, TheCheckpointRecordIsSeventyTwoBytesAndRefusesNonsense)
{
    GLYNT_Squad_Record xRecord;
    xRecord.m_xOrder = {GLYNT_BUDDYAI_FORMATION_WEDGE, GLYNT_BUDDYAI_RULESOFENGAGEMENT_HOLDFIRE,
                        GLYNT_BUDDYAI_STATE_GOTO_POSITION};
    xRecord.m_xOrderPosition = Tevra_Vector_3(1.0f, -2.0f, 3.5f);
    xRecord.m_uMediPacks = 3;
    xRecord.m_uAmmoClipsGiven = 5;
    u8 aucBytes[GLYNT_Squad_Record::SIZE] = {};
    xRecord.Write(aucBytes);
    EXPECT_EQ(aucBytes[0], 2u); // formation, little-endian
    GLYNT_Squad_Record xRead;
    ASSERT_TRUE(xRead.Read(aucBytes, sizeof(aucBytes)));
    EXPECT_EQ(xRead.m_xOrder, xRecord.m_xOrder);
    EXPECT_TRUE(Near(xRead.m_xOrderPosition, xRecord.m_xOrderPosition));
    EXPECT_EQ(xRead.m_uMediPacks, 3u);
    EXPECT_EQ(xRead.m_uAmmoClipsGiven, 5u);

    EXPECT_FALSE(xRead.Read(aucBytes, GLYNT_Squad_Record::SIZE - 1));
    u8 aucBad[GLYNT_Squad_Record::SIZE];
    std::copy(aucBytes, aucBytes + sizeof(aucBytes), aucBad);
    aucBad[8] = 42; // command type 42
    EXPECT_FALSE(xRead.Read(aucBad, sizeof(aucBad)));
    std::copy(aucBytes, aucBytes + sizeof(aucBytes), aucBad);
    aucBad[52] = 200; // two hundred medipacks
    EXPECT_FALSE(xRead.Read(aucBad, sizeof(aucBad)));
    EXPECT_EQ(xRead.m_uMediPacks, 3u) << "a refused record leaves the last good one";
}

// The player's save data carries his squad's record: a player read back has a squad of his own (not the one his
// guid led before) holding the saved order as its previous one and the saved stock, and takes the order up again
// once restored. A squad record out of range refuses the player's record.
TEST_F(SquadTest, ThePlayersSaveCarriesHisSquadsOrderAndStock)
{
    BuildField(4);
    struct InstalledHooks
    {
        InstalledHooks() { GLYNT_Squad_Registry::InstallHooks(); }
        ~InstalledHooks() { GLYNT_Squad_Registry::RemoveHooks(); }
    } xHooks;
    AddBuddies(2);
    const GLYNT_BuddyAI_Command xOrder{GLYNT_BUDDYAI_FORMATION_WEDGE, GLYNT_BUDDYAI_RULESOFENGAGEMENT_HOLDFIRE,
                                       GLYNT_BUDDYAI_STATE_FOLLOW};
    ASSERT_LE(Squad().IssueOrder(xOrder, true), 1);
    Squad().UseMediPack();
    ASSERT_EQ(Squad().GetMediPacks(), 1u);
    const GLYNT_Squad* pxOld = &Squad();

    std::vector<u8> xSaved(m_pxPlayer->GetChunkBufferSize());
    {
        Tevra_Chunk_MemoryStream xStream(static_cast<u32>(xSaved.size()), xSaved.data());
        m_pxPlayer->WriteChunkBuffer(xStream);
        ASSERT_EQ(static_cast<u32>(xStream.Tell()), xSaved.size());
    }
    m_pxPlayer.reset();
    const auto Restore = [](const std::vector<u8>& rxBytes) {
        Tevra_Chunk_MemoryStream xRead(static_cast<u32>(rxBytes.size()), static_cast<const void*>(rxBytes.data()));
        return dynamic_cast<GLYNT_ServerEntity_Player*>(GLYNT_ServerEntity_Player::CreateFromLevel(PLAYER_GUID, xRead));
    };
    m_pxPlayer.reset(Restore(xSaved));
    ASSERT_TRUE(m_pxPlayer);
    GLYNT_Squad* pxSquad = GLYNT_Squad_Registry::Find(PLAYER_GUID);
    ASSERT_TRUE(pxSquad);
    EXPECT_NE(pxSquad, pxOld);
    EXPECT_EQ(pxSquad->GetNumberInSquad(), 0u);
    EXPECT_EQ(pxSquad->GetPreviousOrder(), xOrder);
    EXPECT_EQ(pxSquad->GetMediPacks(), 1u);
    EXPECT_EQ(pxSquad->GetAmmoClips(), 2u);
    m_pxPlayer->OnLoadedFromSave();
    EXPECT_EQ(pxSquad->GetCurrentOrder(), xOrder);

    // The record follows the 124-byte state record; its third word is the order's type.
    std::vector<u8> xBad = xSaved;
    xBad[GLYNT_PlayerStateRecord::SIZE + 8] = 42;
    m_pxPlayer.reset();
    {
        InputRefusalCapture xRefused;
        EXPECT_EQ(Restore(xBad), nullptr);
        EXPECT_TRUE(xRefused.HasMessage("squad")) << xRefused.Last();
    }
}

TEST(VoiceCommandTest, TheMessageIsSixteenBytesWithASoundPoint)
{
    GLYNT_Message_VoiceCommand xCommand;
    xCommand.m_uCommand = 6;
    xCommand.m_xPoint = Tevra_Vector_3(1.0f, 2.0f, 3.0f);
    u8 aucBytes[GLYNT_Message_VoiceCommand::SIZE];
    xCommand.Write(aucBytes);
    GLYNT_Message_VoiceCommand xRead;
    EXPECT_FALSE(xRead.Read(aucBytes, 15));
    EXPECT_FALSE(xRead.Read(aucBytes, 17));
    ASSERT_TRUE(xRead.Read(aucBytes, 16));
    EXPECT_EQ(xRead.m_uCommand, 6u);
    EXPECT_TRUE(xRead.IsPointSound());
    for (const f32 fBad : {INFINITY, -INFINITY, NAN, 1.0e6f})
    {
        xRead.m_xPoint = Tevra_Vector_3(0.0f, fBad, 0.0f);
        EXPECT_FALSE(xRead.IsPointSound()) << fBad;
    }
}

// The player's weapon is up while he aims (with anything but binoculars) and down again when he lowers it; a
// player who has not fired and does not aim has it down.
TEST_F(SquadTest, ThePlayersWeaponIsUpWhileHeAims)
{
    BuildField(3);
    Squad().Update();
    EXPECT_FALSE(Squad().HasFlags(GLYNT_Squad::FLAG_WEAPON_UP));
    m_pxPlayer->SetAimFlag(1);
    Squad().Update();
    EXPECT_TRUE(Squad().HasFlags(GLYNT_Squad::FLAG_WEAPON_UP));
    m_pxPlayer->SetAimFlag(0);
    Squad().Update();
    EXPECT_FALSE(Squad().HasFlags(GLYNT_Squad::FLAG_WEAPON_UP));
}

// The squad asks its player's machine what his crosshair rests on each frame: the same entity frame after frame
// adds to the time it has stayed there, another starts the count again, and without a machine to ask nothing is.
namespace
{
Tevra_Guid s_uSquadTestCrosshair = TEVRA_GUID_UNREGISTERED;
Tevra_Guid SquadTestCrosshair(Tevra_Guid uPlayer)
{
    return uPlayer == PLAYER_GUID ? s_uSquadTestCrosshair : TEVRA_GUID_UNREGISTERED;
}
} // namespace

TEST_F(SquadTest, TheCrosshairsTimeOnOneEntityGrowsAndRestartsOnAnother)
{
    BuildField(3);
    GLYNT_Squad::SetCrosshairFinder(&SquadTestCrosshair);
    s_uSquadTestCrosshair = 100010;
    Frame(100);
    Squad().Update();
    EXPECT_EQ(Squad().GetCrosshairTarget(), 100010u);
    EXPECT_EQ(Squad().GetCrosshairTime(), 0.0f);
    Squad().Update();
    Squad().Update();
    ASSERT_GT(Tevra_Timers::GetGameFrameTime(), 0.0f);
    EXPECT_NEAR(Squad().GetCrosshairTime(), 2.0f * Tevra_Timers::GetGameFrameTime(), 1e-5f);
    s_uSquadTestCrosshair = 100011;
    Squad().Update();
    EXPECT_EQ(Squad().GetCrosshairTarget(), 100011u);
    EXPECT_EQ(Squad().GetCrosshairTime(), 0.0f);
    GLYNT_Squad::SetCrosshairFinder(nullptr);
    Squad().Update();
    EXPECT_EQ(Squad().GetCrosshairTarget(), TEVRA_GUID_UNREGISTERED);
}
