// Strategies: what each kind starts with, the think clock, the behaviour slots, and how the gamescene, gun-turret,
// civilian and little-bird strategies choose their combat behaviour and target from what the squad knows.

#include "Game/Independent/AI/Behaviour/AIBehaviourTestSupport.h"

#include "Support/AssertCapture.h"
#include "Game/Independent/AI/Strategy/GLYNT_AI_Strategy_Civilian.h"
#include "Game/Independent/AI/Strategy/GLYNT_AI_Strategy_Gamescene.h"
#include "Game/Independent/AI/Strategy/GLYNT_AI_Strategy_GunTurret.h"
#include "Game/Independent/AI/Strategy/GLYNT_AI_Strategy_LittleBird.h"
#include "Game/Independent/AI/Strategy/GLYNT_AI_Strategy_Vehicle.h"
#include "Game/Independent/AI/Strategy/GLYNT_AI_StrategyWorld_Game.h"
#include "Game/Independent/AI/System/GLYNT_AI_Message.h"
#include "Game/Independent/Startup/GLYNT_GameLinks.h"
#include "Independent/Core/Memory/Tevra_New.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

using namespace AIBehaviourTestSupport;

namespace
{
// Runs TEVRA_DELETE on what CreateStrategy returned. unique_ptr does not call it for null, so the
// null given for an unknown type needs no special case.
struct StrategyDeleter
{
    void operator()(GLYNT_AI_Strategy* pxStrategy) const { TEVRA_DELETE(pxStrategy); }
};
using StrategyPtr = std::unique_ptr<GLYNT_AI_Strategy, StrategyDeleter>;

class StrategyTest : public ::testing::Test
{
protected:
    // Declared before the kit, which keeps its address. Tests that need a clean world assign to
    // this member, so the address stays the same.
    FakeWorld m_xWorld;
    BehaviourKit m_xKit{&m_xWorld};

    static StrategyPtr Make(u32 uType) { return StrategyPtr(GLYNT_AI_Strategy::CreateStrategy(uType, nullptr)); }
    // The pointer is good only while the behaviour stays in its slot. Fetch it again after a think
    // or a SetBehaviour, which may replace the object.
    static RecordingBehaviour* Combat(const GLYNT_AI_Strategy& rxStrategy)
    {
        return AsTest(rxStrategy.GetBehaviour(GLYNT_AI_BEHAVIOUR_TYPE_COMBAT));
    }
    static u32 CombatID(const GLYNT_AI_Strategy& rxStrategy)
    {
        return rxStrategy.GetBehaviourID(GLYNT_AI_BEHAVIOUR_TYPE_COMBAT);
    }
    // The next value of the secondary stream, leaving the stream as it was.
    static u32 PeekSecondary()
    {
        u32 uX = 0;
        u32 uY = 0;
        Tevra_Random::GetSecondaryState(uX, uY);
        const u32 uValue = Tevra_Random::NextSecondary();
        // Both state words go back, so the next draw made inside Think gives the very value
        // returned here.
        Tevra_Random::SetSecondaryState(uX, uY);
        return uValue;
    }
};

// A vehicle strategy that counts its thinks.
class CountingStrategy : public GLYNT_AI_Strategy_Vehicle
{
public:
    // Built directly and not by CreateStrategy, so it runs Initialise itself to fill its slots and
    // draw its think timer.
    CountingStrategy() : GLYNT_AI_Strategy_Vehicle(nullptr) { Initialise(); }
    // Replaces the vehicle's own think, so nothing changes the behaviours while frames are
    // counted.
    void Think() override { ++m_uThinks; }
    u32 m_uThinks = 0;
};
} // namespace

TEST_F(StrategyTest, EachTypeStartsWithTheGamesceneMovementAndIdleCombatAndAnUnknownTypeGivesNone)
{
    for (u32 uType = 0; uType < GLYNT_AI_NUM_STRATEGY_TYPES; ++uType)
    {
        SCOPED_TRACE(uType);
        StrategyPtr pxStrategy = Make(uType);
        ASSERT_NE(pxStrategy, nullptr);
        EXPECT_EQ(pxStrategy->GetStrategyType(), uType);
        EXPECT_EQ(pxStrategy->GetBehaviourID(GLYNT_AI_BEHAVIOUR_TYPE_MOVEMENT), GLYNT_AI_BEHAVIOUR_MOVEMENT_GAMESCENE);
        EXPECT_EQ(CombatID(*pxStrategy), GLYNT_AI_BEHAVIOUR_COMBAT_IDLE);
        ASSERT_NE(Combat(*pxStrategy), nullptr);
        EXPECT_EQ(pxStrategy->GetState(), 0u);
        EXPECT_EQ(pxStrategy->GetStrategyFlags(), 0u);
        // The first delay is a random draw, so the test can hold it only to its range: from 0 up
        // to, but not including, one interval.
        EXPECT_GE(pxStrategy->GetThinkTimer(), 0.0f);
        EXPECT_LT(pxStrategy->GetThinkTimer(), GLYNT_AI_Strategy::THINK_INTERVAL);
    }
    // Two per strategy, one for each slot. The journal adds up over the whole loop, although each
    // strategy is gone by the end of its pass.
    EXPECT_EQ(GetJournal().m_uStarted, 2u * GLYNT_AI_NUM_STRATEGY_TYPES);

    AssertCapture xAsserts;
    // The number of types is the first value past the last type. The capture must already be in
    // place, as the refusal is reported by an assertion.
    EXPECT_EQ(GLYNT_AI_Strategy::CreateStrategy(GLYNT_AI_NUM_STRATEGY_TYPES, nullptr), nullptr);
    EXPECT_TRUE(xAsserts.HasMessage("Strategy not yet implemented"));
}

TEST_F(StrategyTest, UpdateRunsMovementThenCombatEveryFrameAndThinksEveryTenthOfASecond)
{
    CountingStrategy xStrategy;
    const f32 fFirstDelay = xStrategy.GetThinkTimer();
    // From here the journal holds the updates of the frames below and nothing from the
    // construction.
    GetJournal().m_xUpdates.clear();

    // Frames of 1/60 s: the first think comes after the random delay, then one every 0.1 s (6 frames).
    u32 uFrames = 0;
    while (xStrategy.m_uThinks == 0)
    {
        xStrategy.Update(1.0f / 60.0f);
        ++uFrames;
    }
    // With a delay of 0.04 s, for example, 0.04 x 60 is 2.4: two frames leave about 0.007 s, and
    // the third takes the timer below zero, which is floor(2.4) + 1 = 3.
    EXPECT_EQ(uFrames, static_cast<u32>(std::floor(fFirstDelay * 60.0f)) + 1u);
    for (u32 uFrame = 0; uFrame < 60; ++uFrame)
        xStrategy.Update(1.0f / 60.0f);
    // 60 frames are one second, or ten thinks. One more or less is allowed because the timer's
    // phase and rounding can move a think across either end.
    EXPECT_GE(xStrategy.m_uThinks, 9u);
    EXPECT_LE(xStrategy.m_uThinks, 11u);

    const std::vector<u32>& rxUpdates = GetJournal().m_xUpdates;
    // Two entries a frame, over both loops: thinking does not replace or skip the updates of a
    // frame.
    ASSERT_EQ(rxUpdates.size(), 2u * (uFrames + 60u));
    for (std::size_t i = 0; i < rxUpdates.size(); i += 2)
    {
        EXPECT_EQ(rxUpdates[i], GLYNT_AI_BEHAVIOUR_MOVEMENT_GAMESCENE);
        EXPECT_EQ(rxUpdates[i + 1], GLYNT_AI_BEHAVIOUR_COMBAT_IDLE);
    }
}

TEST_F(StrategyTest, SlotsPassOnMessagesAndActionsAndChoosingTheSameBehaviourAgainIsReportedAndRebuilt)
{
    StrategyPtr pxStrategy = Make(GLYNT_AI_STRATEGY_VEHICLE);
    pxStrategy->HandleMessage(GLYNT_AI_Message(GLYNT_AI_MESSAGE_NODE_TRIGGERED, 5));
    EXPECT_EQ(GetJournal().m_xMessages,
              (std::vector<u32>{GLYNT_AI_BEHAVIOUR_MOVEMENT_GAMESCENE, GLYNT_AI_BEHAVIOUR_COMBAT_IDLE}));

    EXPECT_TRUE(pxStrategy->IsActionPermitted(31));
    // One behaviour's refusal is enough to forbid an action, though the movement behaviour still
    // permits it. The ban is for action 31 alone, so 32 passes.
    Combat(*pxStrategy)->m_uForbiddenAction = 31;
    EXPECT_FALSE(pxStrategy->IsActionPermitted(31));
    EXPECT_TRUE(pxStrategy->IsActionPermitted(32));

    // Marks the old behaviour, so that an unfinished one at the end proves the slot holds a new
    // object even though the ID is the same.
    Combat(*pxStrategy)->Finish();
    const u32 uConstructed = GetJournal().m_uConstructed;
    AssertCapture xAsserts;
    pxStrategy->SetBehaviour(GLYNT_AI_BEHAVIOUR_TYPE_COMBAT, GLYNT_AI_BEHAVIOUR_COMBAT_IDLE);
    EXPECT_TRUE(xAsserts.HasMessage("Already using this movement behaviour"));
    EXPECT_EQ(GetJournal().m_uConstructed, uConstructed + 1);
    EXPECT_FALSE(Combat(*pxStrategy)->IsFinished());
}

// ---- Gamescene ------------------------------------------------------------------------------------------------

TEST_F(StrategyTest, GamesceneIdleChoosesByTurretSpecialAttackReloadAndWhatTheSquadKnows)
{
    // Each case prepares the world and gives the state and target expected after a single think
    // from idle. The lambdas capture nothing, which lets them convert to the plain function
    // pointer.
    struct Case
    {
        const char* pcName;
        void (*pfnSetUp)(FakeWorld& rxWorld);
        u32 uState;
        u32 uTarget;
    };
    // The rows show which condition wins. The turret and the empty magazine each beat a seen
    // target. A low magazine beats one that was only heard, but not one that is seen: with 7 heard
    // the result is a reload without a target, with 7 seen an attack on 7. A sound draws a look
    // only from an actor on a side, so team 0 stays idle.
    const Case axCases[] = {
        {"nothing known", [](FakeWorld&) {}, 0, TEVRA_GUID_UNREGISTERED},
        {"on a gun turret", [](FakeWorld& w) { w.m_bOnTurret = true; w.See(100100); }, 5, TEVRA_GUID_UNREGISTERED},
        {"empty magazine", [](FakeWorld& w) { w.m_bMagazineEmpty = true; w.See(100100); }, 2, TEVRA_GUID_UNREGISTERED},
        {"low magazine, target only heard", [](FakeWorld& w) { w.m_bMagazineLow = true; w.Hear(7); }, 2,
         TEVRA_GUID_UNREGISTERED},
        {"low magazine, target seen", [](FakeWorld& w) { w.m_bMagazineLow = true; w.See(7); }, 3, 7},
        {"seen", [](FakeWorld& w) { w.See(7); }, 3, 7},
        {"heard, on a side", [](FakeWorld& w) { w.Hear(8); }, 4, 8},
        {"heard, neutral", [](FakeWorld& w) { w.Hear(8); w.m_iTeam = 0; }, 0, TEVRA_GUID_UNREGISTERED},
        {"still for 2.5 s", [](FakeWorld& w) { w.m_fTimeSinceMoved = 2.5f; }, 1, TEVRA_GUID_UNREGISTERED},
    };
    for (const Case& rxCase : axCases)
    {
        SCOPED_TRACE(rxCase.pcName);
        // Rows must not inherit each other's flags and links, and the strategy below is new for
        // each row for the same reason.
        m_xWorld = FakeWorld();
        rxCase.pfnSetUp(m_xWorld);
        StrategyPtr pxStrategy = Make(GLYNT_AI_STRATEGY_GAMESCENE);
        pxStrategy->Think();
        EXPECT_EQ(pxStrategy->GetState(), rxCase.uState);
        EXPECT_EQ(CombatID(*pxStrategy), GLYNT_AI_Strategy_Gamescene::STATE_BEHAVIOURS[rxCase.uState]);
        EXPECT_EQ(pxStrategy->GetTargetGuid(), rxCase.uTarget);
        if (rxCase.uTarget != TEVRA_GUID_UNREGISTERED)
            EXPECT_EQ(Combat(*pxStrategy)->m_uTarget, rxCase.uTarget);
        // An attack is chosen once, on entering state 3, and in none of the other states.
        EXPECT_EQ(m_xWorld.m_uAttacksChosen, rxCase.uState == 3 ? 1u : 0u);
    }
}

TEST_F(StrategyTest, GamesceneAttackFollowsItsTargetReloadsAgainstItAndGivesUpWhenItIsNoLongerSeen)
{
    StrategyPtr pxStrategy = Make(GLYNT_AI_STRATEGY_GAMESCENE);
    m_xWorld.See(7);
    pxStrategy->Think();
    ASSERT_EQ(pxStrategy->GetState(), 3u);

    // Out of ammunition: reload, aimed at the same target; once reloaded it thinks again at once and attacks.
    m_xWorld.m_bMagazineEmpty = true;
    pxStrategy->Think();
    EXPECT_EQ(pxStrategy->GetState(), 2u);
    EXPECT_EQ(Combat(*pxStrategy)->m_uTarget, 7u);
    // Thinking again while the reload is unfinished changes nothing.
    pxStrategy->Think();
    EXPECT_EQ(pxStrategy->GetState(), 2u);
    // Filled before the think because that think runs on through idle, where an empty magazine
    // would lead straight back to state 2.
    m_xWorld.m_bMagazineEmpty = false;
    Combat(*pxStrategy)->Finish();
    pxStrategy->Think();
    EXPECT_EQ(pxStrategy->GetState(), 3u);
    EXPECT_EQ(pxStrategy->GetTargetGuid(), 7u);

    // Only heard now: the attack ends; the next think looks at it.
    m_xWorld.Hear(7);
    // Hearing the target is not enough to go on attacking. This think stops at idle, unlike the
    // end of a reload, so the look-at needs another one.
    pxStrategy->Think();
    EXPECT_EQ(pxStrategy->GetState(), 0u);
    EXPECT_EQ(pxStrategy->GetTargetGuid(), TEVRA_GUID_UNREGISTERED);
    pxStrategy->Think();
    EXPECT_EQ(pxStrategy->GetState(), 4u);
    EXPECT_EQ(Combat(*pxStrategy)->m_uTarget, 7u);

    // Seen again from the look-at: attack; forgotten: the look-at thinks again at once and idles.
    m_xWorld.See(7);
    pxStrategy->Think();
    EXPECT_EQ(pxStrategy->GetState(), 3u);
    m_xWorld.Forget(7);
    pxStrategy->Think();
    EXPECT_EQ(pxStrategy->GetState(), 0u);
    m_xWorld.Hear(9);
    pxStrategy->Think();
    ASSERT_EQ(pxStrategy->GetState(), 4u);
    m_xWorld.Forget(9);
    // Idle alone looks the same whether it thought or not. Two queries within one call of Think
    // prove that the look-at gave way and idle then made its own choice.
    const u32 uQueries = m_xWorld.m_uBestTargetQueries;
    pxStrategy->Think();
    EXPECT_EQ(pxStrategy->GetState(), 0u);
    EXPECT_EQ(m_xWorld.m_uBestTargetQueries, uQueries + 2); // the look-at's and the idle's
}

TEST_F(StrategyTest, GamesceneSeenTargetChangesOnlyOnTheOneIn51DrawAndOnlyToAnotherLink)
{
    StrategyPtr pxStrategy = Make(GLYNT_AI_STRATEGY_GAMESCENE);
    m_xWorld.See(200);
    pxStrategy->Think();
    ASSERT_EQ(pxStrategy->GetTargetGuid(), 200u);

    // While the best link is the target itself, no draw changes anything.
    for (int i = 0; i < 200; ++i)
    {
        // At one chance in 51, 200 draws would hold about four zeros, so the loop is long enough
        // to meet the draw that could change the target.
        pxStrategy->Think();
        ASSERT_EQ(pxStrategy->GetTargetGuid(), 200u);
    }

    // A better seen link (guid 100): the target moves to it exactly on the first think whose draw is 0 of 0..50.
    m_xWorld.See(100);
    u32 uThinks = 0;
    for (;;)
    {
        // Ends the loop if the change is never drawn. Missing a chance of 1 in 51 two thousand
        // times running is practically impossible.
        ASSERT_LT(uThinks, 2000u);
        // Looked at before the think, which uses up the draw. The test relies on the retarget draw
        // being the first that this think takes from the secondary stream.
        const bool bDraw = PeekSecondary() % GLYNT_AI_Strategy::RETARGET_DRAW_RANGE == 0;
        pxStrategy->Think();
        ++uThinks;
        if (!bDraw)
        {
            ASSERT_EQ(pxStrategy->GetTargetGuid(), 200u);
            continue;
        }
        EXPECT_EQ(pxStrategy->GetTargetGuid(), 100u);
        EXPECT_EQ(Combat(*pxStrategy)->m_uTarget, 100u);
        break;
    }
    EXPECT_EQ(pxStrategy->GetState(), 3u);
    EXPECT_GT(uThinks, 1u); // seed 1234 does not draw 0 at once: the change waited for its draw
}

TEST_F(StrategyTest, GamesceneSpecialAttackTheSecondMessageReplacesTheFirstAndIsHandedOverOnce)
{
    StrategyPtr pxStrategy = Make(GLYNT_AI_STRATEGY_GAMESCENE);
    auto& rxGamescene = static_cast<GLYNT_AI_Strategy_Gamescene&>(*pxStrategy);
    // The constructor's second argument is the attack type, words 2 to 4 are the position and word
    // 5 is the target's guid.
    GLYNT_AI_Message xFirst(GLYNT_AI_MESSAGE_SPECIAL_ATTACK, 3);
    xFirst.SetFloat(2, 1.0f);
    xFirst.SetFloat(3, 2.0f);
    xFirst.SetFloat(4, 3.0f);
    xFirst.SetWord(5, 100123);
    GLYNT_AI_Message xSecond(GLYNT_AI_MESSAGE_SPECIAL_ATTACK, 8);
    xSecond.SetFloat(2, -4.0f);
    xSecond.SetFloat(3, 5.0f);
    xSecond.SetFloat(4, 6.5f);
    xSecond.SetWord(5, 42);

    {
        // The first message must pass without a report, so the one found after the second belongs
        // to the replacement. The inner scope ends this capture before the last one starts.
        AssertCapture xAsserts;
        pxStrategy->HandleMessage(xFirst);
        EXPECT_EQ(xAsserts.Count(), 0u);
        pxStrategy->HandleMessage(xSecond);
        EXPECT_TRUE(xAsserts.HasMessage("Multiple special attacks queued"));
    }
    // All of the second request is kept, not a mix of the two: type 8 comes with guid 42.
    EXPECT_EQ(rxGamescene.GetPendingSpecialAttack(), 8u);
    EXPECT_EQ(rxGamescene.GetPendingGuid(), 42u);

    // The next think enters the special attack and hands it over at once; the pending request is cleared.
    pxStrategy->Think();
    EXPECT_EQ(pxStrategy->GetState(), 6u);
    // Fetched after the think, since it was that think which put the special attack in the slot.
    RecordingBehaviour* pxSpecial = Combat(*pxStrategy);
    ASSERT_EQ(pxSpecial->m_uID, GLYNT_AI_BEHAVIOUR_COMBAT_SPECIAL_ATTACK);
    EXPECT_EQ(pxSpecial->m_uSpecialType, 8u);
    EXPECT_EQ(pxSpecial->m_uTarget, 42u);
    EXPECT_FLOAT_EQ(pxSpecial->m_xSpecialPosition.x, -4.0f);
    EXPECT_FLOAT_EQ(pxSpecial->m_xSpecialPosition.z, 6.5f);
    // Type 0 stands for no request. Without this clearing, the return to idle would start the same
    // attack again.
    EXPECT_EQ(rxGamescene.GetPendingSpecialAttack(), 0u);
    EXPECT_EQ(rxGamescene.GetPendingGuid(), TEVRA_GUID_UNREGISTERED);

    // Done: back to idle.
    pxSpecial->Finish();
    pxStrategy->Think();
    EXPECT_EQ(pxStrategy->GetState(), 0u);

    // A type beyond the table is discarded with a report.
    AssertCapture xAsserts;
    // 10 is the first type past the table. It must leave the pending type at 0 and not queue an
    // attack that cannot be carried out.
    pxStrategy->HandleMessage(GLYNT_AI_Message(GLYNT_AI_MESSAGE_SPECIAL_ATTACK, 10));
    EXPECT_EQ(xAsserts.Count(), 1u);
    EXPECT_EQ(rxGamescene.GetPendingSpecialAttack(), 0u);
}

TEST_F(StrategyTest, GamesceneWithoutASpecialAttackBehaviourDropsTheRequestInsteadOfLooping)
{
    // With no constructor the slot gets no behaviour, although the strategy still enters the
    // state.
    GLYNT_AI_BehaviourAllocator::SetConstructor(GLYNT_AI_BEHAVIOUR_COMBAT_SPECIAL_ATTACK, nullptr);
    StrategyPtr pxStrategy = Make(GLYNT_AI_STRATEGY_GAMESCENE);
    auto& rxGamescene = static_cast<GLYNT_AI_Strategy_Gamescene&>(*pxStrategy);
    pxStrategy->HandleMessage(GLYNT_AI_Message(GLYNT_AI_MESSAGE_SPECIAL_ATTACK, 3));
    // The think enters the special attack, finds nothing to carry it out and ends idle, the request dropped.
    pxStrategy->Think();
    EXPECT_EQ(pxStrategy->GetState(), 0u);
    EXPECT_EQ(rxGamescene.GetPendingSpecialAttack(), 0u);
    // A second think shows that the request was dropped and not put off.
    pxStrategy->Think();
    EXPECT_EQ(pxStrategy->GetState(), 0u);
}

TEST_F(StrategyTest, GamesceneUsesAGunTurretUntilItLeavesIt)
{
    StrategyPtr pxStrategy = Make(GLYNT_AI_STRATEGY_GAMESCENE);
    m_xWorld.See(7);
    pxStrategy->Think();
    ASSERT_EQ(pxStrategy->GetState(), 3u);
    // Target 7 stays seen throughout, so the turret is shown to break off a running attack.
    m_xWorld.m_bOnTurret = true;
    pxStrategy->Think();
    EXPECT_EQ(pxStrategy->GetState(), 5u);
    pxStrategy->Think();
    EXPECT_EQ(pxStrategy->GetState(), 5u);
    m_xWorld.m_bOnTurret = false;
    // Leaving the turret ends in idle even though 7 is still seen; returning to the attack is left
    // to a later think.
    pxStrategy->Think();
    EXPECT_EQ(pxStrategy->GetState(), 0u);
}

// ---- Gun turret ---------------------------------------------------------------------------------------------

TEST_F(StrategyTest, GunTurretScansOnlyWithACountingGunnerAndAttacksOrLooksAtWhatTheSquadKnows)
{
    StrategyPtr pxStrategy = Make(GLYNT_AI_STRATEGY_GUNTURRET);
    // Without a gunner the turret stays idle, whatever else is known.
    m_xWorld.m_bGunner = false;
    pxStrategy->Think();
    EXPECT_EQ(pxStrategy->GetState(), 0u);
    m_xWorld.m_bGunner = true;
    pxStrategy->Think();
    EXPECT_EQ(pxStrategy->GetState(), 1u);
    EXPECT_EQ(CombatID(*pxStrategy), GLYNT_AI_BEHAVIOUR_COMBAT_TURRET_SCAN);
    pxStrategy->Think();
    EXPECT_EQ(pxStrategy->GetState(), 1u); // nothing known: it keeps scanning

    m_xWorld.See(7);
    pxStrategy->Think();
    EXPECT_EQ(pxStrategy->GetState(), 2u);
    EXPECT_EQ(Combat(*pxStrategy)->m_uTarget, 7u);
    // Turns the seen link into one that is only heard. The turret goes from attack to look-at in
    // one think, where the gamescene strategy passes through idle and needs two.
    m_xWorld.Hear(7);
    pxStrategy->Think();
    EXPECT_EQ(pxStrategy->GetState(), 3u);
    EXPECT_EQ(Combat(*pxStrategy)->m_uTarget, 7u);
    m_xWorld.See(7);
    pxStrategy->Think();
    EXPECT_EQ(pxStrategy->GetState(), 2u);
    // With the target forgotten the turret falls back to scanning, not to idle, because the gunner
    // is still there.
    m_xWorld.Forget(7);
    pxStrategy->Think();
    EXPECT_EQ(pxStrategy->GetState(), 1u);

    m_xWorld.See(7);
    pxStrategy->Think();
    ASSERT_EQ(pxStrategy->GetState(), 2u);
    // Losing the gunner outranks the target: 7 is still seen, yet the attack ends in idle.
    m_xWorld.m_bGunner = false;
    pxStrategy->Think();
    EXPECT_EQ(pxStrategy->GetState(), 0u);

    // The look-at that loses its link thinks again at once: with a gunner it is scanning within the same think.
    m_xWorld.m_bGunner = true;
    m_xWorld.Hear(7);
    // Two thinks, as idle can only lead to scanning, and it is scanning that takes up the sound.
    pxStrategy->Think();
    pxStrategy->Think();
    ASSERT_EQ(pxStrategy->GetState(), 3u);
    m_xWorld.Forget(7);
    pxStrategy->Think();
    EXPECT_EQ(pxStrategy->GetState(), 1u);
}

// ---- Civilian -----------------------------------------------------------------------------------------------

TEST_F(StrategyTest, CivilianScansEvery10To30SecondsAndDrawsAfterEveryScan)
{
    StrategyPtr pxStrategy = Make(GLYNT_AI_STRATEGY_CIVILIAN);
    auto& rxCivilian = static_cast<GLYNT_AI_Strategy_Civilian&>(*pxStrategy);
    // Repeated because the wait is random. Each pass starts with the wait at 0, so its first think
    // must scan.
    for (int iScan = 0; iScan < 5; ++iScan)
    {
        const u32 uScans = m_xWorld.m_uPlayerScans;
        pxStrategy->Think();
        EXPECT_EQ(m_xWorld.m_uPlayerScans, uScans + 1);
        // The wait counts thinks, not seconds: at one think every 0.1 s, 100 to 300 of them are 10
        // to 30 s.
        const s32 iWait = rxCivilian.GetThinksUntilScan();
        EXPECT_GE(iWait, 100);
        EXPECT_LE(iWait, 300);
        // Exactly iWait thinks bring the count to 0 without a scan; the scan belongs to the think
        // after them.
        for (s32 i = 0; i < iWait; ++i)
            pxStrategy->Think();
        EXPECT_EQ(m_xWorld.m_uPlayerScans, uScans + 1);
        EXPECT_EQ(rxCivilian.GetThinksUntilScan(), 0);
    }
    // An alarmed civilian (behaviour not 0) still draws its next wait, without scanning.
    m_xWorld.m_iCivilianBehaviour = 1;
    // The last pass left the wait at 0, so a calm civilian would scan now and only the changed
    // behaviour prevents it.
    const u32 uScans = m_xWorld.m_uPlayerScans;
    pxStrategy->Think();
    EXPECT_EQ(m_xWorld.m_uPlayerScans, uScans);
    EXPECT_GE(rxCivilian.GetThinksUntilScan(), 100);
}

TEST_F(StrategyTest, CivilianCallsOutAndThrowsAtAConfirmedPlayerWithin15Metres)
{
    StrategyPtr pxStrategy = Make(GLYNT_AI_STRATEGY_CIVILIAN);
    m_xWorld.m_xOwnPosition = Tevra_Vector_3(0.0f, 0.0f, 0.0f);
    m_xWorld.m_xPlayers[1] = Tevra_Vector_3(20.0f, 0.0f, 0.0f); // too far
    m_xWorld.m_xPlayers[2] = Tevra_Vector_3(10.0f, 0.0f, 0.0f); // near, only heard
    // Each player fails one condition: 1 is confirmed but 20 m away, 2 is 10 m away but not
    // confirmed. A strategy that checked just one of the two would throw here.
    m_xWorld.Hear(1, true);
    m_xWorld.Hear(2, false);
    pxStrategy->Think();
    EXPECT_EQ(pxStrategy->GetState(), 0u);
    EXPECT_TRUE(m_xWorld.m_xDialogue.empty());

    // The scan above drew a wait of at least 100 thinks, and the next think would otherwise just
    // count it down.
    static_cast<GLYNT_AI_Strategy_Civilian&>(*pxStrategy).Initialise(); // the wait back to 0
    m_xWorld.Hear(2, true);
    pxStrategy->Think();
    EXPECT_EQ(pxStrategy->GetState(), 1u);
    EXPECT_EQ(pxStrategy->GetTargetGuid(), 2u);
    EXPECT_EQ(m_xWorld.m_xDialogue, (std::vector<u32>{200}));
    RecordingBehaviour* pxSpecial = Combat(*pxStrategy);
    ASSERT_EQ(pxSpecial->m_uID, GLYNT_AI_BEHAVIOUR_COMBAT_SPECIAL_ATTACK);
    EXPECT_EQ(pxSpecial->m_uSpecialType, GLYNT_AI_Strategy_Civilian::THROW_SPECIAL_ATTACK);
    EXPECT_EQ(pxSpecial->m_uTarget, 2u);
    // A level throw over 10 m at 30 m/s: the aim point rises by tan(elevation) x 10 (y points down).
    const f32 fElevation = GLYNT_AI_Strategy_Civilian::GetThrowElevation(10.0f, 0.0f, 30.0f);
    EXPECT_NEAR(pxSpecial->m_xSpecialPosition.y, -std::tan(fElevation) * 10.0f, 1e-4f);
    EXPECT_FLOAT_EQ(pxSpecial->m_xSpecialPosition.x, 10.0f);

    // The player leaves the game mid-throw: the civilian calms down, without an assertion.
    {
        AssertCapture xAsserts;
        // From here the player's position can no longer be looked up, while the strategy still
        // holds guid 2 as its target.
        m_xWorld.m_xPlayers.erase(2);
        pxStrategy->Think();
        EXPECT_EQ(xAsserts.Count(), 0u);
        EXPECT_EQ(pxStrategy->GetState(), 0u);
        EXPECT_EQ(pxStrategy->GetTargetGuid(), TEVRA_GUID_UNREGISTERED);
    }
}

TEST_F(StrategyTest, CivilianThinksNothingOnAVehicleAndRefusesAnOwnerThatIsNoCivilian)
{
    StrategyPtr pxStrategy = Make(GLYNT_AI_STRATEGY_CIVILIAN);
    // The wait is 0, so this think would scan if the civilian were not attached.
    m_xWorld.m_bAttached = true;
    pxStrategy->Think();
    EXPECT_EQ(m_xWorld.m_uPlayerScans, 0u);
    m_xWorld.m_bAttached = false;

    AssertCapture xAsserts;
    m_xWorld.m_bCivilian = false;
    pxStrategy->Think();
    EXPECT_TRUE(xAsserts.HasMessage("Not a civilian?"));
    // The owner is now neither a civilian nor an NPC, and the report must name the second failure
    // too.
    m_xWorld.m_bNPC = false;
    pxStrategy->Think();
    EXPECT_TRUE(xAsserts.HasMessage("Assumed civilian is an NPC"));
    // Covers all three thinks: the one on the vehicle and the two with a refused owner.
    EXPECT_EQ(m_xWorld.m_uPlayerScans, 0u);
}

TEST(AIStrategyCivilianThrow, ElevationIsTheLowSolutionHeldBetweenLevelAndAQuarterTurn)
{
    const f32 fQuarter = std::numbers::pi_v<f32> / 4.0f;
    struct Case
    {
        f32 fDistance;
        f32 fHeight;
        f32 fExpected;
    };
    // The first row works the formula with v squared = 900 and gravity 10: (900 - sqrt(770000)) /
    // 200 is about 0.1125, an angle of about 0.112 rad. At 200 m the root's argument is 810000 -
    // 4000000, so no angle reaches. At 60 m and 40 m up it is 810000 - 1080000, negative again.
    // With no solution the throw is held at a quarter of pi.
    const Case axCases[] = {
        {20.0f, 0.0f, std::atan((900.0f - std::sqrt(900.0f * 900.0f - 10.0f * 10.0f * 400.0f)) / 200.0f)},
        {0.0f, 5.0f, fQuarter},     // straight above: no throw reaches it at an angle
        {200.0f, 0.0f, fQuarter},   // beyond the reach of 30 m/s
        {5.0f, -30.0f, 0.0f},       // far below: the low solution points down, held level
        {60.0f, 40.0f, fQuarter},   // high and far: none
    };
    for (const Case& rxCase : axCases)
    {
        // The distance is enough to name a row, since no two rows share one.
        SCOPED_TRACE(rxCase.fDistance);
        EXPECT_NEAR(GLYNT_AI_Strategy_Civilian::GetThrowElevation(rxCase.fDistance, rxCase.fHeight, 30.0f),
                    rxCase.fExpected, 1e-5f);
    }
}

// ---- Little bird --------------------------------------------------------------------------------------------

TEST_F(StrategyTest, LittleBirdFiresRelentlesslyWhileMessage8AllowsIt)
{
    StrategyPtr pxStrategy = Make(GLYNT_AI_STRATEGY_LITTLEBIRD);
    pxStrategy->Think();
    EXPECT_EQ(pxStrategy->GetState(), 0u);
    // 0x101 allows firing and 0x100 forbids it, so the answer hangs on the low part of the word
    // and not on its being non-zero.
    pxStrategy->HandleMessage(GLYNT_AI_Message(GLYNT_AI_MESSAGE_HELICOPTER_SWITCH, 0x101));
    pxStrategy->Think();
    EXPECT_EQ(pxStrategy->GetState(), 1u);
    EXPECT_EQ(CombatID(*pxStrategy), GLYNT_AI_BEHAVIOUR_COMBAT_RELENTLESS_FIRE);
    pxStrategy->HandleMessage(GLYNT_AI_Message(GLYNT_AI_MESSAGE_HELICOPTER_SWITCH, 0x100));
    // The relentless fire is not left to finish: the first think after the ban puts the idle
    // behaviour back.
    pxStrategy->Think();
    EXPECT_EQ(pxStrategy->GetState(), 0u);
    EXPECT_EQ(CombatID(*pxStrategy), GLYNT_AI_BEHAVIOUR_COMBAT_IDLE);
}

// ---- The game's world ---------------------------------------------------------------------------------------

TEST(AIStrategyGameWorld, TheGameInstallsItsWorldAndAStrategyWithoutAnActorGetsNeutralAnswers)
{
    // Some other world answers before the installation, so the equality below can only come from
    // Install.
    EXPECT_NE(&GLYNT_AI_StrategyWorld::Get(), &GLYNT_AI_StrategyWorld_Game::Instance());
    GLYNT_GameLinks::Install();
    EXPECT_EQ(&GLYNT_AI_StrategyWorld::Get(), &GLYNT_AI_StrategyWorld_Game::Instance());

    // A strategy made without an AI system (as in a test) asks about no actor: it stays idle.
    StrategyPtr pxStrategy(GLYNT_AI_Strategy::CreateStrategy(GLYNT_AI_STRATEGY_GAMESCENE, nullptr));
    GLYNT_AI_StrategyWorld& rxWorld = GLYNT_AI_StrategyWorld::Get();
    Tevra_Vector_3 xPosition;
    Tevra_Guid auPlayers[4];
    EXPECT_FALSE(rxWorld.IsAttachedToVehicle(*pxStrategy));
    EXPECT_FALSE(rxWorld.IsOnGunTurret(*pxStrategy));
    EXPECT_FALSE(rxWorld.IsNPC(*pxStrategy));
    EXPECT_FALSE(rxWorld.GetPosition(*pxStrategy, xPosition));
    // The radius of a thousand kilometres rules out distance as the reason for finding no one. The
    // last argument matches the array's four places.
    EXPECT_EQ(rxWorld.FindLivingPlayersNear(*pxStrategy, 1.0e6f, auPlayers, 4), 0u);
    EXPECT_FALSE(rxWorld.GetPlayerPosition(12345, xPosition));
    pxStrategy->Think();
    EXPECT_EQ(pxStrategy->GetState(), 0u);
    // Destroyed before the links are removed, so the strategy does not outlive the world it was
    // using.
    pxStrategy.reset();

    // The installed world is shared by the whole process, so it is taken out again for the tests
    // that follow.
    GLYNT_GameLinks::Remove();
    EXPECT_NE(&GLYNT_AI_StrategyWorld::Get(), &GLYNT_AI_StrategyWorld_Game::Instance());
}
