// The buddy state machine: sight from high and low, hold fire, the lean out of cover and the spell of fire from it,
// the cover search's clearances, and a stale cover flag.

#include "Game/Independent/AI/BuddyAI/GLYNT_BuddyAI_StateMachine.h"
#include "Game/Independent/AI/BuddyAI/GLYNT_BuddyAI_System.h"
#include "Game/Independent/AI/BuddyAI/Squad/GLYNT_Squad.h"
#include "Game/Independent/AI/BuddyAI/Squad/GLYNT_Squad_Registry.h"
#include "Game/Independent/AI/FreeAI/GLYNT_FreeAI_LOSManager.h"
#include "Game/Independent/AI/FreeAI/GLYNT_FreeAI_WeaponManager.h"
#include "Game/Independent/AI/FreeAI/Movement/GLYNT_FreeAI_MovementHelpers.h"
#include "Game/Independent/AI/FreeAI/Movement/GLYNT_FreeAI_MovementSystem.h"
#include "Game/Independent/AI/FreeAI/StateMachine/FreeAIStateMachineTestSupport.h"
#include "Game/Independent/Inventory/GLYNT_Attack_Data.h"
#include "Game/Independent/Inventory/GLYNT_ServerInventory_System.h"
#include "Game/Independent/Player/Client/GLYNT_PlayerStateRecord.h"
#include "Game/Independent/Player/Server/GLYNT_ServerEntity_Player.h"
#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/Rules/GLYNT_GameType.h"
#include "Support/AssertCapture.h"
#include "Support/CoreDataGuard.h"

#include <gtest/gtest.h>
#include <memory>

using namespace FreeAIStateMachineTestSupport;

namespace
{
constexpr Tevra_Guid LEADER_GUID = 1000;
// A wall across the line from the origin to +z, 2 m ahead: 1.4 m high (a low eye's line meets it, a high one's
// passes over) or 3 m high (no line passes).
constexpr Tevra_BoundingBox LOW_WALL(-5.0f, 5.0f, -1.4f, 0.0f, 2.0f, 2.5f);
constexpr Tevra_BoundingBox HIGH_WALL(-5.0f, 5.0f, -3.0f, 0.0f, 2.0f, 2.5f);
} // namespace

class BuddyStatesTest : public FreeAIStateMachineTest
{
protected:
    void SetUp() override
    {
        FreeAIStateMachineTest::SetUp();
        GLYNT_Core_Data::Get().SetGameType(GLYNT_GAME_TYPE_SINGLEPLAYER);
        GLYNT_FreeAI_LOSManager::Reset();
        Buddy().SetFlags(GLYNT_BuddyAI_System::FLAG_HOLDING);
        States().EnterGuard(true);
    }
    void TearDown() override
    {
        GLYNT_Squad_Registry::Reset();
        m_pxPlayer.reset();
        FreeAIStateMachineTest::TearDown();
    }
    // The level again with other blocks.
    void Rebuild(std::vector<Tevra_BoundingBox> xBlocks)
    {
        TearDown();
        m_xBlocks = std::move(xBlocks);
        SetUp();
    }
    // A leader at the position whose squad the buddy joins.
    void AddLeader(const Tevra_Vector_3& xPosition)
    {
        GLYNT_PlayerStateInfo xJoin;
        xJoin.Clear();
        xJoin.m_xPlayerInfo.SetTeam(1);
        m_pxPlayer.reset(GLYNT_ServerEntity_Player::CreateFromJoin(LEADER_GUID, xJoin));
        ASSERT_TRUE(m_pxPlayer);
        m_pxPlayer->SetHealth(m_pxPlayer->GetMaxHealth());
        m_pxPlayer->SetPosition(xPosition);
        ASSERT_TRUE(GLYNT_Squad_Registry::ForPlayer(LEADER_GUID));
        Buddy().JoinSquad(m_pxNPC);
        ASSERT_EQ(Buddy().GetSquadLeader(), LEADER_GUID);
    }
    // A frame of the buddy's machine, with the line-of-sight queue's frame start before it.
    void Tick()
    {
        m_xClock.AdvanceMs(33);
        Tevra_Timers::UpdateFrameTime();
        GLYNT_FreeAI_LOSManager::FrameStart();
        States().Update();
    }
    void Ticks(u32 uCount)
    {
        for (u32 u = 0; u < uCount; ++u)
            Tick();
    }

    GLYNT_BuddyAI_System& Buddy() { return *FreeAI().GetBuddyAI(); }
    GLYNT_BuddyAI_StateMachine& States() { return *FreeAI().GetBuddyStateMachine(); }

    struct TrackedDelete
    {
        void operator()(GLYNT_ServerEntity_Player* pxPlayer) const { TEVRA_DELETE(pxPlayer); }
    };
    CoreDataGuard m_xCoreData;
    std::unique_ptr<GLYNT_ServerEntity_Player, TrackedDelete> m_pxPlayer;
};

// A seen threat 6 m ahead: over open ground the buddy sees it from both heights and stays on guard; behind a wall
// that only the high eye sees over, it ducks and hides (crouched).
TEST_F(BuddyStatesTest, SeenOnlyFromHighTheBuddyDucksAndHides)
{
    struct Case
    {
        std::vector<Tevra_BoundingBox> xBlocks;
        bool bHigh;
        bool bLow;
        s32 eState;
    };
    const Case axCases[] = {
        {{}, true, true, GLYNT_BUDDYAI_STATE_GUARD},
        {{LOW_WALL}, true, false, GLYNT_BUDDYAI_DUCK_AND_HIDE},
    };
    for (const Case& rxCase : axCases)
    {
        Rebuild(rxCase.xBlocks);
        SetThreat(Tevra_Vector_3(0.0f, 0.0f, 6.0f), GLYNT_FreeAI_Threat::TYPE_SEEN);
        EXPECT_EQ(States().CanSeeThreat(GLYNT_BuddyAI_StateMachine::HIGH_SIGHT), rxCase.bHigh);
        EXPECT_EQ(States().CanSeeThreat(GLYNT_BuddyAI_StateMachine::LOW_SIGHT), rxCase.bLow);
        Ticks(3);
        EXPECT_EQ(States().GetState(), rxCase.eState) << rxCase.xBlocks.size();
        if (rxCase.eState == GLYNT_BUDDYAI_DUCK_AND_HIDE)
            EXPECT_EQ(m_pxNPC->GetPosture(), 1u);
    }
}

// Under a hold-fire order a buddy that cannot see its threat at all keeps guard and never fires, though the threat
// is of the seen kind.
TEST_F(BuddyStatesTest, UnderHoldFireABuddyThatSeesNothingGuardsWithoutFiring)
{
    Rebuild({HIGH_WALL});
    InstallLine(3);
    AddLeader(Tevra_Vector_3(0.0f, 0.0f, -3.0f));
    GLYNT_Squad& rxSquad = *GLYNT_Squad_Registry::ForPlayer(LEADER_GUID);
    GLYNT_BuddyAI_Command xOrder;
    xOrder.m_eFormation = GLYNT_BUDDYAI_FORMATION_LINE;
    xOrder.m_eRulesOfEngagement = GLYNT_BUDDYAI_RULESOFENGAGEMENT_HOLDFIRE;
    xOrder.m_eCommandType = GLYNT_BUDDYAI_STATE_FOLLOW;
    ASSERT_GE(rxSquad.IssueOrder(xOrder, false), 0);
    Buddy().SetFlags(GLYNT_BuddyAI_System::FLAG_HOLDING);
    States().EnterGuard(true);
    SetThreat(Tevra_Vector_3(0.0f, 0.0f, 6.0f), GLYNT_FreeAI_Threat::TYPE_SEEN);
    Ticks(60);
    EXPECT_TRUE(States().IsHoldingFire());
    EXPECT_EQ(States().GetState(), GLYNT_BUDDYAI_STATE_GUARD);
    EXPECT_EQ(FreeAI().GetWeaponManager()->GetFireTime(), 0.0f);

    // Weapons ready again: the same buddy fires at the seen threat it faces.
    xOrder.m_eRulesOfEngagement = GLYNT_BUDDYAI_RULESOFENGAGEMENT_WEAPONSREADY;
    ASSERT_GE(rxSquad.IssueOrder(xOrder, false), 0);
    Buddy().SetFlags(GLYNT_BuddyAI_System::FLAG_HOLDING);
    States().EnterGuard(true);
    Ticks(30);
    EXPECT_FALSE(States().IsHoldingFire());
    EXPECT_GT(FreeAI().GetWeaponManager()->GetFireTime(), 0.0f);
}

// A standing player who has just fired with the buddy ahead of him (his aim within the near cone): the buddy
// crouches on that very frame. The same shot with the buddy behind him, or the aim without a shot, leaves it up.
TEST_F(BuddyStatesTest, ABuddyInFrontOfAFiringPlayerCrouchesAtOnce)
{
    struct Case
    {
        const char* pcWhat;
        Tevra_Vector_3 xPlayer; // the player faces +z
        bool bFires;
        bool bCrouches;
    };
    const Case axCases[] = {
        {"fires with the buddy 5 m ahead", Tevra_Vector_3(0.0f, 0.0f, -5.0f), true, true},
        {"fires with the buddy behind", Tevra_Vector_3(0.0f, 0.0f, 5.0f), true, false},
        {"fires with the buddy well off his aim", Tevra_Vector_3(-3.0f, 0.0f, -3.0f), true, false},
        {"aims without firing", Tevra_Vector_3(0.0f, 0.0f, -5.0f), false, false},
    };
    for (const Case& rxCase : axCases)
    {
        SCOPED_TRACE(rxCase.pcWhat);
        Rebuild({});
        AddLeader(rxCase.xPlayer);
        m_pxPlayer->SetPosture(0);
        m_pxNPC->SetPosture(0);
        Tick();
        ASSERT_EQ(m_pxNPC->GetPosture(), 0u);
        if (rxCase.bFires)
        {
            GLYNT_ServerInventory_System* pxInventory = m_pxPlayer->GetInventory();
            ASSERT_NE(pxInventory, nullptr);
            pxInventory->SetCurrentWeapon(GLYNT_WEAPON_M16);
            GLYNT_Attack_Hit xMiss;
            xMiss.m_xPosition = rxCase.xPlayer + Tevra_Vector_3(0.0f, 0.0f, 30.0f);
            pxInventory->ApplyBullet(xMiss, true);
        }
        Tick();
        EXPECT_EQ(m_pxNPC->GetPosture(), rxCase.bCrouches ? 1u : 0u);
    }
}

// Leaning out runs 0.8 s at 1 m/s along the buddy's right (its left for side 1), in cover; then it fires from cover
// for 3 to 6 s and leans back the way it came, and the cover flags clear once it has settled.
TEST_F(BuddyStatesTest, ALeanOutLastsEightTenthsOfASecondAndTheSpellOfFireThreeToSix)
{
    SetThreat(Tevra_Vector_3(0.0f, 0.0f, 6.0f), GLYNT_FreeAI_Threat::TYPE_SEEN);
    for (const bool bSide1 : {false, true})
    {
        FreeAI().ClearFlags(GLYNT_FreeAI_System::FLAG_IN_COVER | GLYNT_FreeAI_System::FLAG_LEAN_SIDE_0 |
                            GLYNT_FreeAI_System::FLAG_LEAN_SIDE_1);
        FreeAI().SetFlags(bSide1 ? GLYNT_FreeAI_System::FLAG_LEAN_SIDE_1 : GLYNT_FreeAI_System::FLAG_LEAN_SIDE_0);
        States().EnterLeanOut();
        EXPECT_TRUE(FreeAI().HasFlags(GLYNT_FreeAI_System::FLAG_IN_COVER));
        Tick();
        // Facing +z, the right axis is +x.
        const Tevra_Vector_3 xVelocity = m_pxNPC->Tevra_ServerEntity_PhysicalObject::GetVelocity();
        EXPECT_NEAR(xVelocity.x, bSide1 ? -1.0f : 1.0f, 1e-3f) << bSide1;
        u32 uFrames = 1;
        while (States().GetState() == GLYNT_BUDDYAI_STATE_LEAN_OUT && uFrames < 100)
        {
            Tick();
            ++uFrames;
        }
        EXPECT_EQ(States().GetState(), GLYNT_BUDDYAI_STATE_FIRE_FROM_COVER);
        EXPECT_NEAR(uFrames * 0.033, 0.8, 0.04); // the frame that would pass 0.8 s ends the lean
        EXPECT_FLOAT_EQ(States().GetLeanTime(), GLYNT_BuddyAI_StateMachine::LEAN_SECONDS);
        EXPECT_GE(States().GetStateTimeLimit(), 3.0f);
        EXPECT_LT(States().GetStateTimeLimit(), 6.0f);

        States().EnterLeanBack();
        Tick();
        EXPECT_NEAR(m_pxNPC->Tevra_ServerEntity_PhysicalObject::GetVelocity().x, bSide1 ? 1.0f : -1.0f, 1e-3f);
        // 0.8 s back, then 0.5 s to settle.
        for (uFrames = 1; States().GetState() == GLYNT_BUDDYAI_STATE_LEAN_BACK && uFrames < 100; ++uFrames)
            Tick();
        EXPECT_NEAR(uFrames * 0.033, 1.3, 0.07);
        EXPECT_EQ(States().GetState(), GLYNT_BUDDYAI_STATE_IN_COVER);
        EXPECT_FALSE(FreeAI().HasFlags(GLYNT_FreeAI_System::FLAG_IN_COVER | GLYNT_FreeAI_System::FLAG_LEAN_SIDE_0 |
                                       GLYNT_FreeAI_System::FLAG_LEAN_SIDE_1));
        Buddy().SetFlags(GLYNT_BuddyAI_System::FLAG_HOLDING);
    }
}

// The cover search round a threat at waypoint 1: the last spot in list order within reach wins, but never one within
// 2 m of a living player or of where another soldier of the buddy's side is heading.
TEST_F(BuddyStatesTest, TheCoverSearchKeepsClearOfThePlayerAndOfSpotsOthersHeadFor)
{
    const Tevra_Vector_3 xA(5.0f, 0.0f, 2.0f);
    const Tevra_Vector_3 xB(5.0f, 0.0f, -2.0f);
    const Tevra_Vector_3 xC(3.0f, 0.0f, 0.0f);
    InstallLine(3, {{1, 0, xA}, {1, 0, xB}, {1, 0, xC}});
    AddLeader(Tevra_Vector_3(0.0f, 0.0f, -8.0f));
    SetThreat(Tevra_Vector_3(12.0f, 0.0f, 0.0f), GLYNT_FreeAI_Threat::TYPE_SEEN);
    Tevra_Vector_3 xSpot;
    ASSERT_TRUE(States().FindCoverForBuddy(xSpot));
    EXPECT_LT((xSpot - xC).Magnitude(), 1e-3f);

    m_pxPlayer->SetPosition(Tevra_Vector_3(3.0f, 0.0f, 1.5f)); // the leader stands by C
    ASSERT_TRUE(States().FindCoverForBuddy(xSpot));
    EXPECT_LT((xSpot - xB).Magnitude(), 1e-3f);

    FreeAITestSupport::TestNPC& rxOther = AddNPC(Tevra_Vector_3(-3.0f, 0.0f, 0.0f));
    GLYNT_FreeAI_GoToData xRequest;
    xRequest.Initialise(xB + Tevra_Vector_3(0.5f, 0.0f, 0.0f), 2, nullptr, nullptr);
    ASSERT_TRUE(rxOther.Movement().GoTo(xRequest));
    ASSERT_TRUE(States().FindCoverForBuddy(xSpot));
    EXPECT_LT((xSpot - xA).Magnitude(), 1e-3f);

    // With the threat within 2 m of the last spot left, nothing qualifies.
    SetThreat(xA + Tevra_Vector_3(1.0f, 0.0f, 0.0f), GLYNT_FreeAI_Threat::TYPE_SEEN);
    EXPECT_FALSE(States().FindCoverForBuddy(xSpot));
}

// A cover or lean flag left set outside the lean's three states sends the buddy back to waiting in cover, the flags
// cleared so that it does not hold still for ever.
TEST_F(BuddyStatesTest, AStaleCoverFlagReturnsTheBuddyToCover)
{
    SetThreat(Tevra_Vector_3(0.0f, 0.0f, 6.0f), GLYNT_FreeAI_Threat::TYPE_SEEN);
    FreeAI().SetFlags(GLYNT_FreeAI_System::FLAG_IN_COVER | GLYNT_FreeAI_System::FLAG_LEAN_SIDE_1);
    AssertCapture xAsserts;
    Tick();
    EXPECT_TRUE(xAsserts.HasMessage("Buddy still has cover flag set but not in cover!"));
    EXPECT_EQ(States().GetState(), GLYNT_BUDDYAI_STATE_IN_COVER);
    EXPECT_FALSE(FreeAI().HasFlags(GLYNT_FreeAI_System::FLAG_IN_COVER | GLYNT_FreeAI_System::FLAG_LEAN_SIDE_1));
    EXPECT_GE(States().GetStateTimeLimit(), 3.0f);
}

// Without a threat a standing buddy looks at a player close by, and at where a hit came from when it was hurt
// lately, turning its body there within a second or two; a look straight along an axis is a look like any other.
TEST_F(BuddyStatesTest, WithoutAThreatTheBuddyLooksAtACloseLeaderOrWhereAHitCameFrom)
{
    struct Case
    {
        Tevra_Vector_3 xLeader;
        bool bHit;
        Tevra_Vector_3 xExpected; // the way it ends up facing
    };
    const Case axCases[] = {
        {Tevra_Vector_3(2.0f, 0.0f, 0.0f), false, Tevra_Vector_3(1.0f, 0.0f, 0.0f)},
        {Tevra_Vector_3(0.0f, 0.0f, -20.0f), true, Tevra_Vector_3(-0.981f, 0.0f, -0.196f)},
    };
    for (const Case& rxCase : axCases)
    {
        Rebuild({});
        InstallLine(3);
        AddLeader(rxCase.xLeader);
        ClearThreat();
        if (rxCase.bHit)
            FreeAI().OnDamaged(Tevra_Vector_3(-5.0f, 0.0f, -1.0f));
        for (u32 u = 0; u < 60; ++u)
        {
            m_xClock.AdvanceMs(33);
            Tevra_Timers::UpdateFrameTime();
            Buddy().UpdateLook();
        }
        const Tevra_Vector_3 xForward = GLYNT_FreeAI_MovementHelpers::ForwardOf(m_pxNPC->GetOrientation());
        EXPECT_GT(xForward.DotProduct(rxCase.xExpected), 0.9f) << rxCase.bHit;
    }
}
