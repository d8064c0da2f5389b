// The free-AI state machine's top-level states, its coverpoint helpers, and the idle and suspicious states.

#include "Game/Independent/AI/FreeAI/Movement/GLYNT_FreeAI_MovementHelpers.h"
#include "Game/Independent/AI/FreeAI/StateMachine/FreeAIStateMachineTestSupport.h"
#include "Support/InputRefusalCapture.h"

#include <gtest/gtest.h>

using namespace FreeAIStateMachineTestSupport;

namespace
{
constexpr f32 FRAME_SECONDS = 0.033f;
}

class FreeAIStatesTest : public FreeAIStateMachineTest
{
protected:
    void Tick()
    {
        m_xClock.AdvanceMs(33);
        Tevra_Timers::UpdateFrameTime();
        Machine().Update();
    }
    // Back to idle with nothing under way.
    void Restart()
    {
        FreeAI().GetMovementSystem()->Stop();
        Machine().EnterIdle();
    }
    // Idle, then suspicious of a steady threat at the position.
    void MakeSuspicious(const Tevra_Vector_3& xSuspect)
    {
        Restart();
        SetThreat(xSuspect, GLYNT_FreeAI_Threat::TYPE_CONFIRMED);
        Machine().Update();
        ASSERT_EQ(Machine().GetState(), GLYNT_FREEAI_STATE_SUSPICIOUS);
        ASSERT_EQ(Machine().GetSuspiciousState(), GLYNT_FREEAI_SUSPICIOUS_STATE_MOVING_TO_SUSPECT);
    }
};

// A state outside the table is the program's own mistake: it is reported and the NPC goes idle. An NPC that runs
// free AI without an AI system starts idle on its first frame, with nothing reported.
TEST_F(FreeAIStatesTest, AStateOutsideTheTableIsReportedAndTheNPCGoesIdle)
{
    GLYNT_FreeAI_StateMachine_TestAccess::SetState(Machine(), GLYNT_FREEAI_STATE_NONE);
    {
        AssertCapture xCapture;
        Machine().Update();
        EXPECT_TRUE(xCapture.HasMessage("Unkown AI state"));
    }
    EXPECT_EQ(Machine().GetState(), GLYNT_FREEAI_STATE_IDLE);

    FreeAITestSupport::TestNPC& rxFresh = AddNPC(Tevra_Vector_3(20.0f, 0.0f, 0.0f));
    EXPECT_EQ(rxFresh.FreeAI().GetStateMachine()->GetState(), GLYNT_FREEAI_STATE_NONE);
    Frame();
    EXPECT_EQ(rxFresh.FreeAI().GetStateMachine()->GetState(), GLYNT_FREEAI_STATE_IDLE);
}

// The end of a reaction makes an idle NPC alerted with two choices, as on entering (reason 0) and then as after a
// reaction (reason 3): the same sub-state and the same random numbers used as those two choices made by hand. A
// buddy's state machine is left as it is.
TEST_F(FreeAIStatesTest, TheEndOfAReactionChoosesTwiceWhenIdleAndNotAtAllForABuddy)
{
    InstallLine(4);
    m_pxNPC->m_iProfile = 2;
    SetThreat(Tevra_Vector_3(15.0f, 0.0f, 0.0f), GLYNT_FreeAI_Threat::TYPE_HEARD);
    for (u32 uSeed = 1; uSeed <= 8; ++uSeed)
    {
        SCOPED_TRACE(uSeed);
        Restart();
        Tevra_Random::SetState(uSeed * 7919u, uSeed);
        Machine().ResumeAfterReaction();
        EXPECT_EQ(Machine().GetState(), GLYNT_FREEAI_STATE_ALERTED);
        const GLYNT_FreeAI_AlertedState eResumed = Machine().GetAlertedState();
        u32 uX = 0, uY = 0;
        Tevra_Random::GetState(uX, uY);

        Restart();
        Tevra_Random::SetState(uSeed * 7919u, uSeed);
        Machine().EnterAlerted();
        Machine().ChooseAlertedState(GLYNT_FREEAI_CHOICE_AFTER_REACTION);
        EXPECT_EQ(Machine().GetAlertedState(), eResumed);
        u32 uByHandX = 0, uByHandY = 0;
        Tevra_Random::GetState(uByHandX, uByHandY);
        EXPECT_EQ(uByHandX, uX);
        EXPECT_EQ(uByHandY, uY);
    }

    Restart();
    Machine().EnterBuddyState();
    const GLYNT_FreeAI_AlertedState eBefore = Machine().GetAlertedState();
    u32 uX = 0, uY = 0;
    Tevra_Random::GetState(uX, uY);
    Machine().ResumeAfterReaction();
    EXPECT_EQ(Machine().GetState(), GLYNT_FREEAI_STATE_BUDDY);
    EXPECT_EQ(Machine().GetAlertedState(), eBefore);
    u32 uAfterX = 0, uAfterY = 0;
    Tevra_Random::GetState(uAfterX, uAfterY);
    EXPECT_EQ(uAfterX, uX);
    EXPECT_EQ(uAfterY, uY);
}

// A reaction that ends with no threat known chooses nothing: the NPC goes (or stays) idle and starts no walk, neither
// towards the last place a lost threat stood nor towards the world's origin for one never threatened. A dive under
// way still runs to its end.
TEST_F(FreeAIStatesTest, TheEndOfAReactionWithoutAThreatLeavesTheNPCIdle)
{
    InstallLine(4);
    m_pxNPC->m_iProfile = 2; // fights by moving: chase, closer cover, flank, head for cover
    struct Case
    {
        const char* pcName;
        GLYNT_FreeAI_State eState;
        bool bEverThreatened;
    };
    const Case axCases[] = {
        {"idle, never threatened", GLYNT_FREEAI_STATE_IDLE, false},
        {"idle, threat lost", GLYNT_FREEAI_STATE_IDLE, true},
        {"suspicious, threat lost", GLYNT_FREEAI_STATE_SUSPICIOUS, true},
        {"alerted, threat lost", GLYNT_FREEAI_STATE_ALERTED, true},
    };
    for (const Case& rxCase : axCases)
    {
        SCOPED_TRACE(rxCase.pcName);
        Restart();
        ClearThreat();
        if (rxCase.bEverThreatened)
        {
            // The senses lose the threat: the record keeps its last position but is no longer valid.
            SetThreat(Tevra_Vector_3(15.0f, 0.0f, 0.0f), GLYNT_FreeAI_Threat::TYPE_HEARD);
            FreeAI().GetThreat().m_uFlags = 0;
            FreeAI().GetThreat().m_iType = GLYNT_FreeAI_Threat::TYPE_NONE;
            FreeAI().GetThreat().m_uGuid = TEVRA_GUID_UNREGISTERED;
        }
        GLYNT_FreeAI_StateMachine_TestAccess::SetState(Machine(), rxCase.eState);
        for (u32 uSeed = 1; uSeed <= 8; ++uSeed)
        {
            Tevra_Random::SetState(uSeed * 7919u, uSeed);
            Machine().ResumeAfterReaction();
            EXPECT_EQ(Machine().GetState(), GLYNT_FREEAI_STATE_IDLE);
            EXPECT_FALSE(FreeAI().IsGoToUnderWay());
        }
    }

    // Diving, the NPC keeps its state: the dive decides what comes next when it lands.
    Restart();
    ClearThreat();
    GLYNT_FreeAI_StateMachine_TestAccess::SetState(Machine(), GLYNT_FREEAI_STATE_ALERTED);
    FreeAI().SetFlags(GLYNT_FreeAI_System::FLAG_DIVE_A);
    Machine().ResumeAfterReaction();
    EXPECT_EQ(Machine().GetState(), GLYNT_FREEAI_STATE_ALERTED);
    FreeAI().ClearFlags(GLYNT_FreeAI_System::FLAGS_DIVING);
}

// The threat's type decides what an idle NPC becomes; one on its way somewhere does not react until it arrives.
TEST_F(FreeAIStatesTest, TheThreatTypeMakesAnIdleNPCSuspiciousOrAlerted)
{
    InstallLine(4);
    struct Case
    {
        s32 iType;
        GLYNT_FreeAI_State eState;
    };
    const Case axCases[] = {
        {GLYNT_FreeAI_Threat::TYPE_NONE, GLYNT_FREEAI_STATE_IDLE},
        {3, GLYNT_FREEAI_STATE_IDLE},
        {4, GLYNT_FREEAI_STATE_ALERTED},
        {5, GLYNT_FREEAI_STATE_ALERTED},
        {GLYNT_FreeAI_Threat::TYPE_CONFIRMED, GLYNT_FREEAI_STATE_SUSPICIOUS},
        {GLYNT_FreeAI_Threat::TYPE_HEARD, GLYNT_FREEAI_STATE_ALERTED},
        {GLYNT_FreeAI_Threat::TYPE_SEEN, GLYNT_FREEAI_STATE_ALERTED},
    };
    for (const Case& rxCase : axCases)
    {
        SCOPED_TRACE(rxCase.iType);
        Restart();
        SetThreat(Tevra_Vector_3(15.0f, 0.0f, 0.0f), rxCase.iType);
        Machine().Update();
        EXPECT_EQ(Machine().GetState(), rxCase.eState);
    }

    Restart();
    GLYNT_FreeAI_GoToData xWalk;
    xWalk.Initialise(Tevra_Vector_3(20.0f, 0.0f, 0.0f), 2, nullptr, nullptr);
    ASSERT_TRUE(FreeAI().GetMovementSystem()->GoTo(xWalk));
    SetThreat(Tevra_Vector_3(15.0f, 0.0f, 0.0f), GLYNT_FreeAI_Threat::TYPE_SEEN);
    Machine().Update();
    EXPECT_EQ(Machine().GetState(), GLYNT_FREEAI_STATE_IDLE);
}

// The coverpoints are those listed at the threat's waypoint, of the type asked. The nearest is taken, but never one
// the NPC stands on (within 1 m); of two as near the first listed. "Near" is strictly within the radius.
TEST_F(FreeAIStatesTest, CoverpointSearchSkipsTheSpotTheNPCStandsOn)
{
    const Tevra_Vector_3 xThreat(20.0f, 0.0f, 0.0f);
    InstallLine(3, {
                       {0, 0, Tevra_Vector_3(1.2f, 0.0f, 0.0f)}, // the NPC's own waypoint: not the threat's
                       {2, 0, Tevra_Vector_3(0.9f, 0.0f, 0.0f)},
                       {2, 0, Tevra_Vector_3(1.0f, 0.0f, 0.0f)},
                       {2, 0, Tevra_Vector_3(0.0f, 0.0f, 3.0f)},
                       {2, 0, Tevra_Vector_3(3.0f, 0.0f, 0.0f)},
                       {2, 1, Tevra_Vector_3(1.5f, 0.0f, 0.0f)},
                   });
    const Tevra_Vector_3 xNPC;
    Tevra_Vector_3 xFound;
    ASSERT_TRUE(GLYNT_FreeAI_StateMachine::FindCoverpointFrom(xNPC, xThreat, 0, xFound));
    EXPECT_EQ(xFound, Tevra_Vector_3(0.0f, 0.0f, 3.0f));
    ASSERT_TRUE(GLYNT_FreeAI_StateMachine::FindCoverpointFrom(xNPC, xThreat, 1, xFound));
    EXPECT_EQ(xFound, Tevra_Vector_3(1.5f, 0.0f, 0.0f));
    EXPECT_FALSE(GLYNT_FreeAI_StateMachine::FindCoverpointFrom(Tevra_Vector_3(1.5f, 0.0f, 0.0f), xThreat, 1, xFound));

    EXPECT_TRUE(GLYNT_FreeAI_StateMachine::IsCoverpointNear(xNPC, xThreat, 0, 1.0f));
    EXPECT_FALSE(GLYNT_FreeAI_StateMachine::IsCoverpointNear(xNPC, xThreat, 0, 0.9f));
    EXPECT_FALSE(GLYNT_FreeAI_StateMachine::IsCoverpointNear(xNPC, xThreat, 1, 1.5f));
    EXPECT_FALSE(GLYNT_FreeAI_StateMachine::IsCoverpointNear(Tevra_Vector_3(1.2f, 0.0f, 0.0f), xThreat, 0, 0.1f));
    EXPECT_TRUE(GLYNT_FreeAI_StateMachine::IsCoverpointNear(Tevra_Vector_3(1.2f, 0.0f, 0.0f), xNPC, 0, 0.1f));
}

// A suspect within 5 m is walked to without hurry (urgency 0), a farther one at urgency 2; the walk is watched by
// the suspicion check and ends in the search. One outside home is only faced.
TEST_F(FreeAIStatesTest, TheSuspectIsApproachedByDistanceAndOnlyFacedOutsideHome)
{
    InstallLine(4);
    struct Case
    {
        f32 fDistance;
        s32 eUrgency;
    };
    for (const Case& rxCase : {Case{4.9f, 0}, Case{5.0f, 0}, Case{5.1f, 2}})
    {
        SCOPED_TRACE(rxCase.fDistance);
        const Tevra_Vector_3 xSuspect(0.0f, 0.0f, rxCase.fDistance); // straight ahead
        MakeSuspicious(xSuspect);
        Machine().Update();
        ASSERT_TRUE(FreeAI().IsGoToUnderWay());
        EXPECT_EQ(m_pxNPC->GoTo().m_xDestination, xSuspect);
        EXPECT_EQ(m_pxNPC->GoTo().m_eUrgency, rxCase.eUrgency);
        EXPECT_EQ(m_pxNPC->GoTo().m_pfnContinueCheck, &GLYNT_FreeAI_StateMachine::SuspicionCheck);
        EXPECT_EQ(m_pxNPC->GoTo().m_pfnOnReached, &GLYNT_FreeAI_StateMachine::ReachedSuspectCallback);
    }

    // To the side, outside a home of 10 m: the NPC turns to it and stays.
    const Tevra_Vector_3 xOutside(20.0f, 0.0f, 0.0f);
    FreeAI().SetHomeRadiusSquared(100.0f);
    MakeSuspicious(xOutside);
    for (f32 fTime = 0.0f; fTime < 2.0f; fTime += FRAME_SECONDS)
    {
        Tick();
        ASSERT_FALSE(FreeAI().IsGoToUnderWay());
    }
    EXPECT_GT(GLYNT_FreeAI_MovementHelpers::ForwardOf(m_pxNPC->GetOrientation()).x, 0.99f);
    EXPECT_EQ(Machine().GetState(), GLYNT_FREEAI_STATE_SUSPICIOUS);
}

// While suspicious a threat that stays put and unseen lets the walk go on; the slightest move, or being seen, alerts
// the NPC, and a lost threat sends it idle. When the alerted NPC starts a move of its own, that move goes on.
TEST_F(FreeAIStatesTest, AnyMoveOfTheThreatAlertsASuspiciousNPC)
{
    InstallLine(4);
    const Tevra_Vector_3 xSuspect(0.0f, 0.0f, 8.0f);
    struct Case
    {
        const char* pcName;
        Tevra_Vector_3 xMove;
        s32 iType;
        bool bValid;
        bool bGoesOn;
        GLYNT_FreeAI_State eState;
    };
    const Case axCases[] = {
        {"steady", Tevra_Vector_3(), GLYNT_FreeAI_Threat::TYPE_CONFIRMED, true, true, GLYNT_FREEAI_STATE_SUSPICIOUS},
        {"1 mm aside", Tevra_Vector_3(0.001f, 0.0f, 0.0f), GLYNT_FreeAI_Threat::TYPE_CONFIRMED, true, false,
         GLYNT_FREEAI_STATE_ALERTED},
        {"1 mm up", Tevra_Vector_3(0.0f, -0.001f, 0.0f), GLYNT_FreeAI_Threat::TYPE_HEARD, true, false,
         GLYNT_FREEAI_STATE_ALERTED},
        {"seen", Tevra_Vector_3(), GLYNT_FreeAI_Threat::TYPE_SEEN, true, false, GLYNT_FREEAI_STATE_ALERTED},
        {"lost", Tevra_Vector_3(), GLYNT_FreeAI_Threat::TYPE_NONE, false, false, GLYNT_FREEAI_STATE_IDLE},
    };
    for (const Case& rxCase : axCases)
    {
        SCOPED_TRACE(rxCase.pcName);
        MakeSuspicious(xSuspect);
        SetThreat(xSuspect, rxCase.iType);
        FreeAI().GetThreat().m_xPosition = xSuspect + rxCase.xMove;
        if (!rxCase.bValid)
            ClearThreat();
        EXPECT_EQ(GLYNT_FreeAI_StateMachine::SuspicionCheck(*m_pxNPC), rxCase.bGoesOn);
        EXPECT_EQ(Machine().GetState(), rxCase.eState);
    }

    // On the walk: the threat moves within 10 m of an NPC of profile 2 without cover, whose only choice is to chase
    // it. The suspicious walk is replaced by the chase, which the check lets go on.
    m_pxNPC->m_iProfile = 2;
    MakeSuspicious(xSuspect);
    Machine().Update();
    ASSERT_TRUE(FreeAI().IsGoToUnderWay());
    SetThreat(xSuspect, GLYNT_FreeAI_Threat::TYPE_HEARD);
    FreeAI().GetThreat().m_xPosition = xSuspect + Tevra_Vector_3(1.0f, 0.0f, 0.0f);
    EXPECT_TRUE(GLYNT_FreeAI_StateMachine::SuspicionCheck(*m_pxNPC));
    EXPECT_EQ(Machine().GetState(), GLYNT_FREEAI_STATE_ALERTED);
    EXPECT_EQ(Machine().GetAlertedState(), GLYNT_FREEAI_ALERTED_STATE_CHASE_ENEMY);
    ASSERT_TRUE(FreeAI().IsGoToUnderWay());
    EXPECT_EQ(m_pxNPC->GoTo().m_pfnOnReached, &GLYNT_FreeAI_StateMachine::EnterSuspiciousCallback);
}

// A search from a waypoint without exits and without coverpoints is the level's gap: it is reported, not asserted,
// and the NPC keeps watching its threat.
TEST_F(FreeAIStatesTest, ASearchFromAWaypointWithoutExitsIsReported)
{
    InstallLine(1);
    MakeSuspicious(Tevra_Vector_3(0.0f, 0.0f, 3.0f));
    GLYNT_FreeAI_StateMachine::ReachedSuspectCallback(*m_pxNPC);
    ASSERT_EQ(Machine().GetSuspiciousState(), GLYNT_FREEAI_SUSPICIOUS_STATE_SEARCHING);
    InputRefusalCapture xReports;
    Machine().Update();
    EXPECT_TRUE(xReports.HasMessage("no exit connections"));
    EXPECT_FALSE(FreeAI().IsGoToUnderWay());
    EXPECT_EQ(Machine().GetState(), GLYNT_FREEAI_STATE_SUSPICIOUS);
}

// Reaching a pulsing attractor takes the NPC out of every free-AI state.
TEST_F(FreeAIStatesTest, ReachingAPulsingAttractorLeavesEveryState)
{
    InstallLine(4);
    SetThreat(Tevra_Vector_3(15.0f, 0.0f, 0.0f), GLYNT_FreeAI_Threat::TYPE_HEARD);
    Machine().EnterAlerted();
    GLYNT_FreeAI_StateMachine::ReachedPulsingAttractor(*m_pxNPC);
    EXPECT_EQ(Machine().GetState(), GLYNT_FREEAI_STATE_NONE);
    EXPECT_EQ(Machine().GetSuspiciousState(), GLYNT_FREEAI_SUSPICIOUS_STATE_NONE);
    EXPECT_EQ(Machine().GetAlertedState(), GLYNT_FREEAI_ALERTED_STATE_NONE);
}
