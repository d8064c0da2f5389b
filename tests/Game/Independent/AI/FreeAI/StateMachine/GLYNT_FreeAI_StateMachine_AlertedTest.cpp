// The alerted state: the weighted choice of its sub-states and the fallbacks when none starts, the dive that runs to
// its end, and the conditions of the sub-states' enter operations.

#include "Game/Independent/AI/FreeAI/StateMachine/FreeAIStateMachineTestSupport.h"
#include "Game/Independent/AI/FreeAI/GLYNT_FreeAI_WeaponManager.h"
#include "Game/Independent/AI/System/GLYNT_AI_System.h"
#include "Game/Independent/Inventory/GLYNT_ControlledInventory_System.h"
#include "Game/Independent/Rules/GLYNT_Weapon_ControlData.h"
#include "Game/Independent/Rules/GLYNT_Weapon_Types.h"
#include "Support/InputRefusalCapture.h"

#include <gtest/gtest.h>

#include <set>

using namespace FreeAIStateMachineTestSupport;

class FreeAIAlertedTest : public FreeAIStateMachineTest
{
protected:
    void Tick(u32 uMilliseconds = 100)
    {
        m_xClock.AdvanceMs(uMilliseconds);
        Tevra_Timers::UpdateFrameTime();
        Machine().Update();
    }
    // Alerted, in the idle sub-state, with nothing under way.
    void Restart()
    {
        FreeAI().GetMovementSystem()->Stop();
        MakeAlerted();
        ASSERT_TRUE(Enter(GLYNT_FREEAI_ALERTED_STATE_IDLE));
    }
};

// Profile 3 fighting a threat it sees, entering the alerted state, only idles or attacks (both of which always start
// at 20 m), and does both.
TEST_F(FreeAIAlertedTest, ProfileThreeSeeingItsThreatOnlyIdlesOrAttacks)
{
    InstallLine(4);
    m_pxNPC->m_iProfile = 3;
    SetThreat(Tevra_Vector_3(20.0f, 0.0f, 0.0f), GLYNT_FreeAI_Threat::TYPE_SEEN);
    std::set<s32> xChosen;
    for (u32 u = 0; u < 200; ++u)
    {
        Restart();
        EXPECT_TRUE(Machine().ChooseAlertedState(GLYNT_FREEAI_CHOICE_DEFAULT));
        xChosen.insert(Machine().GetAlertedState());
    }
    EXPECT_EQ(xChosen, (std::set<s32>{GLYNT_FREEAI_ALERTED_STATE_IDLE, GLYNT_FREEAI_ALERTED_STATE_BASIC_ATTACK}));
}

// Without cover, a weapon to reload or room to flank, nothing an NPC of profile 2 picks after reaching cover can
// start: after four tries it crouches when it sees its threat, else chases it, or idles when the threat lies outside
// home.
TEST_F(FreeAIAlertedTest, FourFailedTriesCrouchChaseOrIdle)
{
    InstallLine(4);
    m_pxNPC->m_iProfile = 2;
    struct Case
    {
        const char* pcName;
        s32 iType;
        f32 fHomeRadiusSquared;
        GLYNT_FreeAI_AlertedState eState;
    };
    const Case axCases[] = {
        {"seen", GLYNT_FreeAI_Threat::TYPE_SEEN, 2500.0f, GLYNT_FREEAI_ALERTED_STATE_CROUCHED},
        {"heard", GLYNT_FreeAI_Threat::TYPE_HEARD, 2500.0f, GLYNT_FREEAI_ALERTED_STATE_CHASE_ENEMY},
        {"heard, outside home", GLYNT_FreeAI_Threat::TYPE_HEARD, 25.0f, GLYNT_FREEAI_ALERTED_STATE_IDLE},
    };
    for (const Case& rxCase : axCases)
    {
        SCOPED_TRACE(rxCase.pcName);
        FreeAI().SetHomeRadiusSquared(rxCase.fHomeRadiusSquared);
        SetThreat(Tevra_Vector_3(8.0f, 0.0f, 0.0f), rxCase.iType);
        for (u32 u = 0; u < 20; ++u)
        {
            Restart();
            EXPECT_TRUE(Machine().ChooseAlertedState(GLYNT_FREEAI_CHOICE_IN_COVER));
            EXPECT_EQ(Machine().GetAlertedState(), rxCase.eState);
        }
    }
}

// A dive runs to its end even when the threat is lost meanwhile: the diving flags force the dive sub-state. Here the
// level has no animations to dive by: that is reported and the dive ends at once, with the NPC still alerted. Without
// the flags the lost threat sends the NPC idle.
TEST_F(FreeAIAlertedTest, TheDiveFlagsForceTheDiveWithoutAValidThreat)
{
    InstallLine(4);
    SetThreat(Tevra_Vector_3(8.0f, 0.0f, 0.0f), GLYNT_FreeAI_Threat::TYPE_SEEN);
    Restart();
    ClearThreat();
    FreeAI().SetFlags(GLYNT_FreeAI_System::FLAG_DIVE_A);
    {
        InputRefusalCapture xReports;
        Tick();
        EXPECT_TRUE(xReports.HasMessage("animation table to dive by"));
    }
    EXPECT_EQ(Machine().GetState(), GLYNT_FREEAI_STATE_ALERTED);
    EXPECT_FALSE(FreeAI().IsDiving());

    Restart();
    Tick();
    EXPECT_EQ(Machine().GetState(), GLYNT_FREEAI_STATE_IDLE);
}

// Flank needs more than 10 m; charge and basic attack need less than 100 m (and the attack a seen threat). A refused
// enter leaves the sub-state as it was.
TEST_F(FreeAIAlertedTest, RangeLimitsOfFlankChargeAndAttack)
{
    InstallLine(12);
    FreeAI().SetHomeRadiusSquared(1.0e6f);
    struct Case
    {
        GLYNT_FreeAI_AlertedState eState;
        f32 fDistance;
        s32 iType;
        bool bStarts;
    };
    const Case axCases[] = {
        {GLYNT_FREEAI_ALERTED_STATE_FLANK, 5.0f, GLYNT_FreeAI_Threat::TYPE_HEARD, false},
        {GLYNT_FREEAI_ALERTED_STATE_FLANK, 10.0f, GLYNT_FreeAI_Threat::TYPE_HEARD, false},
        {GLYNT_FREEAI_ALERTED_STATE_CHARGE, 100.0f, GLYNT_FreeAI_Threat::TYPE_HEARD, false},
        {GLYNT_FREEAI_ALERTED_STATE_CHARGE, 99.0f, GLYNT_FreeAI_Threat::TYPE_HEARD, true},
        {GLYNT_FREEAI_ALERTED_STATE_BASIC_ATTACK, 100.0f, GLYNT_FreeAI_Threat::TYPE_SEEN, false},
        {GLYNT_FREEAI_ALERTED_STATE_BASIC_ATTACK, 99.0f, GLYNT_FreeAI_Threat::TYPE_SEEN, true},
        {GLYNT_FREEAI_ALERTED_STATE_BASIC_ATTACK, 50.0f, GLYNT_FreeAI_Threat::TYPE_HEARD, false},
    };
    for (const Case& rxCase : axCases)
    {
        SCOPED_TRACE(testing::Message() << rxCase.eState << " at " << rxCase.fDistance);
        Restart();
        SetThreat(Tevra_Vector_3(rxCase.fDistance, 0.0f, 0.0f), rxCase.iType);
        EXPECT_EQ(Enter(rxCase.eState), rxCase.bStarts);
        EXPECT_EQ(Machine().GetAlertedState(),
                  rxCase.bStarts ? rxCase.eState : GLYNT_FREEAI_ALERTED_STATE_IDLE);
    }
}

// Heading for cover or for a hiding place never picks the spot the NPC stands on (within 1 m); with no other spot
// neither starts.
TEST_F(FreeAIAlertedTest, CoverAndHidingNeverPickTheSpotWithinOneMetre)
{
    const Tevra_Vector_3 xThreat(20.0f, 0.0f, 0.0f);
    struct Case
    {
        GLYNT_FreeAI_AlertedState eState;
        u32 uType;
    };
    for (const Case& rxCase : {Case{GLYNT_FREEAI_ALERTED_STATE_HEAD_FOR_COVER, 0},
                               Case{GLYNT_FREEAI_ALERTED_STATE_HEAD_FOR_HIDING, 1}})
    {
        SCOPED_TRACE(rxCase.eState);
        InstallLine(3, {{2, rxCase.uType, Tevra_Vector_3(0.0f, 0.0f, 0.9f)}});
        SetThreat(xThreat, GLYNT_FreeAI_Threat::TYPE_SEEN);
        Restart();
        EXPECT_FALSE(Enter(rxCase.eState));
        EXPECT_FALSE(FreeAI().IsGoToUnderWay());

        InstallLine(3, {{2, rxCase.uType, Tevra_Vector_3(0.0f, 0.0f, 0.9f)},
                        {2, rxCase.uType, Tevra_Vector_3(4.0f, 0.0f, 0.0f)}});
        Restart();
        ASSERT_TRUE(Enter(rxCase.eState));
        EXPECT_EQ(Machine().GetAlertedState(), rxCase.eState);
        EXPECT_EQ(m_pxNPC->GoTo().m_xDestination, Tevra_Vector_3(4.0f, 0.0f, 0.0f));
    }
}

// A dive lands on the arc round the threat; it is refused when the waypoint there lies more than 0.3 higher or lower
// than the NPC's.
TEST_F(FreeAIAlertedTest, ADiveToAWaypointOfAnotherHeightIsRefused)
{
    for (const f32 fHeight : {0.2f, -0.2f, 0.35f, -0.35f})
    {
        SCOPED_TRACE(fHeight);
        // The NPC's waypoint, and on either side of it across the line to the threat a waypoint round the landing
        // and one beyond it (the straight walk goes on through the landing's waypoint).
        m_pxGraph = std::make_unique<WaypointGraphBuilder>();
        m_pxGraph->AddWaypoint(Tevra_Vector_3(), 1.0f);
        m_pxGraph->AddWaypoint(Tevra_Vector_3(10.0f, 0.0f, 0.0f), 2.0f);
        for (const f32 fSide : {1.0f, -1.0f})
        {
            const u16 usLanding = m_pxGraph->AddWaypoint(Tevra_Vector_3(0.3f, fHeight, 2.5f * fSide), 3.0f);
            const u16 usBeyond = m_pxGraph->AddWaypoint(Tevra_Vector_3(0.8f, fHeight, 6.0f * fSide), 2.0f);
            m_pxGraph->ConnectBoth(0, usLanding);
            m_pxGraph->ConnectBoth(usLanding, usBeyond);
        }
        Install();
        SetThreat(Tevra_Vector_3(10.0f, 0.0f, 0.0f), GLYNT_FreeAI_Threat::TYPE_SEEN);
        const bool bSameLevel = fHeight > -0.3f && fHeight < 0.3f;
        for (u32 u = 0; u < 8; ++u)
        {
            Restart();
            EXPECT_EQ(Enter(GLYNT_FREEAI_ALERTED_STATE_DIVE), bSameLevel);
            EXPECT_EQ(FreeAI().IsDiving(), bSameLevel);
            FreeAI().ClearFlags(GLYNT_FreeAI_System::FLAGS_DIVING);
        }
    }
}

// A hidden NPC stays hidden while it was alerted less than 3 s ago; after that its timer runs out and it chooses
// again.
TEST_F(FreeAIAlertedTest, HidingHoldsWhileAlertedUnderThreeSecondsAgo)
{
    InstallLine(3, {{2, 1, Tevra_Vector_3(0.5f, 0.0f, 0.0f)}});
    m_pxNPC->SetAI(new GLYNT_AI_System(m_pxNPC->GetGuid(), TEVRA_GUID_UNREGISTERED, TEVRA_GUID_UNREGISTERED));
    GLYNT_AI_System& rxAI = *GLYNT_AI_System::Of(*m_pxNPC);
    m_pxNPC->m_iProfile = 2; // whose choice after hiding never hides again
    SetThreat(Tevra_Vector_3(20.0f, 0.0f, 0.0f), GLYNT_FreeAI_Threat::TYPE_HEARD);
    Restart();
    ASSERT_TRUE(Enter(GLYNT_FREEAI_ALERTED_STATE_IN_HIDING));
    rxAI.SetTimeSinceAlerted(2.9f);
    for (u32 u = 0; u < 100; ++u)
    {
        Tick();
        ASSERT_EQ(Machine().GetAlertedState(), GLYNT_FREEAI_ALERTED_STATE_IN_HIDING) << "after " << u << " ticks";
    }
    rxAI.SetTimeSinceAlerted(3.0f);
    for (u32 u = 0; u < 60 && Machine().GetAlertedState() == GLYNT_FREEAI_ALERTED_STATE_IN_HIDING; ++u)
        Tick();
    EXPECT_NE(Machine().GetAlertedState(), GLYNT_FREEAI_ALERTED_STATE_IN_HIDING);
}

// The walks of the alerted sub-states and other walks: a flight from a grenade is not cut short by a sub-state that
// ends meanwhile; a sub-state whose walk was stopped short chooses again instead of waiting for it for ever; a walk
// that ends after the NPC has left the alerted state changes nothing.
TEST_F(FreeAIAlertedTest, WalksThatEndElsewhereNeitherStrandNorStirTheNPC)
{
    InstallLine(4);
    m_pxNPC->m_iProfile = 2; // whose first choices never charge
    SetThreat(Tevra_Vector_3(20.0f, 0.0f, 0.0f), GLYNT_FreeAI_Threat::TYPE_HEARD);

    Restart();
    GLYNT_FreeAI_GoToData xFlight;
    xFlight.Initialise(Tevra_Vector_3(-2.0f, 0.0f, 0.0f), GLYNT_FreeAI_System::FLEE_URGENCY, nullptr, nullptr);
    xFlight.m_eRouteKind = GLYNT_FREEAI_ROUTE_AWAY;
    xFlight.m_fFleeDistance = GLYNT_FreeAI_System::FLEE_DISTANCE;
    xFlight.SetFlags(GLYNT_FreeAI_GoToData::FLAG_GRENADE);
    ASSERT_TRUE(FreeAI().GetMovementSystem()->GoTo(xFlight));
    for (u32 u = 0; u < 40; ++u) // 4 s: the idle sub-state's timer runs out within 3
        Tick();
    EXPECT_TRUE(FreeAI().IsGoToUnderWay());
    EXPECT_TRUE(m_pxNPC->GoTo().HasFlags(GLYNT_FreeAI_GoToData::FLAG_GRENADE));
    EXPECT_EQ(Machine().GetAlertedState(), GLYNT_FREEAI_ALERTED_STATE_IDLE);

    Restart();
    ASSERT_TRUE(Enter(GLYNT_FREEAI_ALERTED_STATE_CHARGE));
    FreeAI().GetMovementSystem()->Stop();
    Tick();
    EXPECT_NE(Machine().GetAlertedState(), GLYNT_FREEAI_ALERTED_STATE_CHARGE);

    Restart();
    ASSERT_TRUE(Enter(GLYNT_FREEAI_ALERTED_STATE_CHASE_ENEMY));
    Machine().EnterIdle();
    GLYNT_FreeAI_StateMachine::EnterSuspiciousCallback(*m_pxNPC);
    GLYNT_FreeAI_StateMachine::CrouchAndChooseCallback(*m_pxNPC);
    EXPECT_EQ(Machine().GetState(), GLYNT_FREEAI_STATE_IDLE);
    EXPECT_EQ(Machine().GetAlertedState(), GLYNT_FREEAI_ALERTED_STATE_CHASE_ENEMY);
}

// Peeking out of cover (decrease cover) over open ground: a standing NPC always steps half a metre aside, across the
// line to the threat; a crouching one may instead stand up where it is. Stepping back into cover needs the view to be
// blocked, which it is not here.
TEST_F(FreeAIAlertedTest, PeekingOutStepsAsideWhenStandingAndMayStandUpWhenCrouched)
{
    InstallLine(3, {{2, 0, Tevra_Vector_3(0.0f, 0.0f, 0.5f)}});
    SetThreat(Tevra_Vector_3(20.0f, 0.0f, 0.0f), GLYNT_FreeAI_Threat::TYPE_SEEN);
    for (const u32 uPosture : {0u, 1u})
    {
        SCOPED_TRACE(uPosture);
        u32 uStays = 0;
        for (u32 u = 0; u < 40; ++u)
        {
            Restart();
            m_pxNPC->SetPosture(uPosture);
            EXPECT_FALSE(Enter(GLYNT_FREEAI_ALERTED_STATE_INCREASE_COVER));
            ASSERT_TRUE(Enter(GLYNT_FREEAI_ALERTED_STATE_DECREASE_COVER));
            EXPECT_EQ(Machine().GetAlertedState(), GLYNT_FREEAI_ALERTED_STATE_DECREASE_COVER);
            if (!FreeAI().IsGoToUnderWay())
            {
                ++uStays;
                continue;
            }
            const Tevra_Vector_3& xStep = m_pxNPC->GoTo().m_xDestination;
            EXPECT_NEAR(xStep.x, 0.0f, 1.0e-4f);
            EXPECT_NEAR(std::fabs(xStep.z), 0.5f, 1.0e-4f);
        }
        if (uPosture == 0)
            EXPECT_EQ(uStays, 0u);
        else
            EXPECT_GT(uStays, 0u);
    }
}

// The alerted state fires only from the sub-states that hold still facing the threat (basic attack, in cover,
// crouched, prone), only at a threat it sees, and never with a friend in the line of fire; a full magazine's first
// frame there fires at the threat. The sub-state counted is the one after the frame's update.
TEST_F(FreeAIAlertedTest, TheNPCFiresOnlyFromTheHoldingSubStatesAtASeenThreatWithNoFriendInTheWay)
{
    InstallLine(4);
    auto* pxInventory = new GLYNT_AIInventory_System(m_pxNPC->GetGuid(), nullptr);
    {
        // The inventory tells its owner of the weapon change, which this bare NPC does not take.
        AssertCapture xUnhandled;
        pxInventory->AddWeapon(GLYNT_WEAPON_M16, -1, false);
    }
    m_pxNPC->SetAIInventory(pxInventory);
    m_pxNPC->SetControlRecord(new GLYNT_WeaponControlData());
    const FreeAITestSupport::TestNPC& rxEnemy =
        AddNPC(Tevra_Vector_3(20.0f, 0.0f, 0.0f), FreeAITestSupport::SKIN_USARMY);
    constexpr u32 FIRE_BITS = GLYNT_WeaponControlData::PRIMARY_HELD | GLYNT_WeaponControlData::PRIMARY_PRESSED;

    struct Case
    {
        GLYNT_FreeAI_AlertedState eState;
        bool bFires; // at a seen threat with the line clear
    };
    const Case axCases[] = {
        {GLYNT_FREEAI_ALERTED_STATE_IDLE, false},
        {GLYNT_FREEAI_ALERTED_STATE_BASIC_ATTACK, true},
        {GLYNT_FREEAI_ALERTED_STATE_IN_COVER, true},
        {GLYNT_FREEAI_ALERTED_STATE_INCREASE_COVER, false},
        {GLYNT_FREEAI_ALERTED_STATE_DECREASE_COVER, false},
        {GLYNT_FREEAI_ALERTED_STATE_IN_HIDING, false},
        {GLYNT_FREEAI_ALERTED_STATE_CROUCHED, true},
        {GLYNT_FREEAI_ALERTED_STATE_PRONE, true},
    };
    enum Scene
    {
        SCENE_SEEN,
        SCENE_HEARD,
        SCENE_FRIEND_IN_THE_WAY,
        SCENE_COUNT
    };
    for (u32 uScene = SCENE_SEEN; uScene < SCENE_COUNT; ++uScene)
        for (const Case& rxCase : axCases)
        {
            SCOPED_TRACE(testing::Message() << "scene " << uScene << " sub-state " << rxCase.eState);
            SetThreat(rxEnemy.Position(), uScene == SCENE_HEARD ? GLYNT_FreeAI_Threat::TYPE_HEARD
                                                                : GLYNT_FreeAI_Threat::TYPE_SEEN);
            FreeAI().GetThreat().m_uGuid = rxEnemy.GetGuid();
            if (uScene == SCENE_FRIEND_IN_THE_WAY)
                AddNPC(Tevra_Vector_3(5.0f, 0.0f, 0.5f), FreeAITestSupport::SKIN_MILITIA);
            Restart();
            GLYNT_FreeAI_StateMachine_TestAccess::SetAlertedState(Machine(), rxCase.eState);
            FreeAI().SetSubStateTimer(10.0f); // no timed sub-state ends within the frame
            FreeAI().GetWeaponManager()->RestartFireTimers();
            *m_pxNPC->GetControlRecord() = GLYNT_WeaponControlData();

            Tick();
            ASSERT_EQ(Machine().GetState(), GLYNT_FREEAI_STATE_ALERTED);
            ASSERT_EQ(Machine().GetAlertedState(), rxCase.eState);
            const bool bFired = (m_pxNPC->GetControlRecord()->m_uFlags & FIRE_BITS) != 0;
            EXPECT_EQ(bFired, rxCase.bFires && uScene == SCENE_SEEN);
            if (bFired)
                EXPECT_EQ(m_pxNPC->GetControlRecord()->m_uTarget, rxEnemy.GetGuid());
            if (uScene == SCENE_FRIEND_IN_THE_WAY)
                m_xNPCs.pop_back();
        }
}
