#include "CombatTestWorld.h"

#include "Game/Independent/AI/Behaviour/Combat/GLYNT_AI_Behaviour_Combat_Fire.h"
#include "Independent/Core/Tevra_Timers.h"

#include <bit>
#include <cmath>

using namespace CombatTest;

namespace
{
constexpr u32 PRESSED = GLYNT_WeaponControlData::PRIMARY_PRESSED;
constexpr u32 HELD = GLYNT_WeaponControlData::PRIMARY_HELD;

u32 FramesFor(f32 fSeconds)
{
    return static_cast<u32>(std::ceil(fSeconds / Tevra_Timers::GetGameFrameTime()));
}
} // namespace

// Single and rapid shots: however long the aim stays off, no shot is raised; the timer runs down meanwhile and the
// shot goes on the first aimed frame, after which the next waits out its delay.
TEST_F(CombatBehaviourTest, AttackNeverFiresUnaimedAndFiresOnTheFirstAimedFrameAfterItsTimer)
{
    struct Case
    {
        s32 iFireMode;
        f32 fDelayLow, fDelayHigh;
    };
    const Case axCases[] = {
        {GLYNT_AI_CombatWorld::FIRE_MODE_SINGLE, 0.75f, 1.5f},
        {GLYNT_AI_CombatWorld::FIRE_MODE_RAPID, 0.1f, 0.15f},
        {GLYNT_AI_CombatWorld::FIRE_MODE_RAPID_2, 0.1f, 0.15f},
    };
    for (const Case& xCase : axCases)
    {
        SCOPED_TRACE(xCase.iFireMode);
        m_xWorld.iFireMode = xCase.iFireMode;
        m_xWorld.bAimed = false;
        auto& rxAttack = Choose<GLYNT_AI_Behaviour_Combat_Attack_Target>(GLYNT_AI_BEHAVIOUR_COMBAT_ATTACK_TARGET);
        rxAttack.SetTarget(ENEMY);
        // The timer starts with a pause between bursts.
        EXPECT_FLOAT_EQ(rxAttack.GetFireTimer(), m_xWorld.fBurstOff);

        for (u32 uFrame = 0; uFrame < FramesFor(2.0f); ++uFrame)
        {
            Frame(rxAttack);
            ASSERT_FALSE(m_xWorld.xControls.Has(PRESSED | HELD)) << "frame " << uFrame;
        }
        EXPECT_LT(rxAttack.GetFireTimer(), 0.0f);
        // It looked at the target every frame even without firing.
        ASSERT_FALSE(m_xWorld.xLooks.empty());
        EXPECT_FLOAT_EQ(m_xWorld.xLooks.back().z, 10.0f);

        m_xWorld.bAimed = true;
        Frame(rxAttack);
        EXPECT_TRUE(m_xWorld.xControls.Has(PRESSED));
        EXPECT_FALSE(m_xWorld.xControls.Has(HELD));
        EXPECT_EQ(m_xWorld.xControls.m_uTarget, ENEMY);
        EXPECT_GE(rxAttack.GetFireTimer(), xCase.fDelayLow);
        EXPECT_LT(rxAttack.GetFireTimer(), xCase.fDelayHigh);

        // The next shot waits out the delay, aimed or not.
        u32 uFramesToNext = 0;
        do
        {
            Frame(rxAttack);
            ++uFramesToNext;
        } while (!m_xWorld.xControls.Has(PRESSED) && uFramesToNext < 1000);
        const f32 fFrame = Tevra_Timers::GetGameFrameTime();
        EXPECT_GE(uFramesToNext * fFrame, xCase.fDelayLow);
        EXPECT_LE(uFramesToNext * fFrame, xCase.fDelayHigh + fFrame);
    }
}

// Aimed from the start, the first shot goes on the frame the opening pause runs out, not before.
TEST_F(CombatBehaviourTest, AttackAimedFromTheStartFiresWhenTheOpeningPauseRunsOut)
{
    m_xWorld.bAimed = true;
    m_xWorld.fBurstOff = 0.205f;
    auto& rxAttack = Choose<GLYNT_AI_Behaviour_Combat_Attack_Target>(GLYNT_AI_BEHAVIOUR_COMBAT_ATTACK_TARGET);
    rxAttack.SetTarget(ENEMY);
    const u32 uExpected = FramesFor(0.205f);
    for (u32 uFrame = 1; uFrame <= uExpected; ++uFrame)
    {
        Frame(rxAttack);
        EXPECT_EQ(m_xWorld.xControls.Has(PRESSED), uFrame == uExpected) << "frame " << uFrame;
    }
}

// Bursts: the trigger is held through a burst (never pressed), released through the pause, and held only while
// aimed; each phase asks the weapon for its length.
TEST_F(CombatBehaviourTest, AttackInBurstsHoldsTheTriggerOnlyThroughAnAimedBurst)
{
    m_xWorld.iFireMode = GLYNT_AI_CombatWorld::FIRE_MODE_BURSTS;
    m_xWorld.bAimed = true;
    m_xWorld.fBurstOff = 0.5f;
    m_xWorld.fBurstOn = 0.3f;
    auto& rxAttack = Choose<GLYNT_AI_Behaviour_Combat_Attack_Target>(GLYNT_AI_BEHAVIOUR_COMBAT_ATTACK_TARGET);
    rxAttack.SetTarget(ENEMY);

    std::vector<bool> xHeld;
    for (u32 uFrame = 0; uFrame < FramesFor(1.7f); ++uFrame)
    {
        Frame(rxAttack);
        EXPECT_FALSE(m_xWorld.xControls.Has(PRESSED));
        xHeld.push_back(m_xWorld.xControls.Has(HELD));
        if (m_xWorld.xControls.Has(HELD))
            EXPECT_EQ(m_xWorld.xControls.m_uTarget, ENEMY);
    }
    // Off 0.5 s, on 0.3 s, off 0.5 s, on again: the frames held are those of the two bursts.
    const f32 fFrame = Tevra_Timers::GetGameFrameTime();
    for (u32 uFrame = 0; uFrame < xHeld.size(); ++uFrame)
    {
        const f32 fTime = (uFrame + 1) * fFrame;
        const bool bInBurst = (fTime > 0.55f && fTime < 0.78f) || (fTime > 1.4f && fTime < 1.6f);
        const bool bInPause = fTime < 0.5f || (fTime > 0.85f && fTime < 1.3f);
        if (bInBurst)
            EXPECT_TRUE(xHeld[uFrame]) << "t " << fTime;
        if (bInPause)
            EXPECT_FALSE(xHeld[uFrame]) << "t " << fTime;
    }
    // The opening pause, then burst, pause, burst.
    ASSERT_GE(m_xWorld.xBurstAsks.size(), 4u);
    EXPECT_FALSE(m_xWorld.xBurstAsks[0]);
    EXPECT_TRUE(m_xWorld.xBurstAsks[1]);
    EXPECT_FALSE(m_xWorld.xBurstAsks[2]);
    EXPECT_TRUE(m_xWorld.xBurstAsks[3]);

    // In a burst but aimed off: no trigger.
    while (!rxAttack.IsBurstOn())
        Frame(rxAttack);
    m_xWorld.bAimed = false;
    Frame(rxAttack);
    EXPECT_FALSE(m_xWorld.xControls.Has(HELD | PRESSED));
}

// What stops an attack before it fires: an actor that may not fire, a target that is gone, no weapon.
TEST_F(CombatBehaviourTest, AttackHoldsFireWhenItMayNotFireHasNoTargetOrNoWeapon)
{
    struct Case
    {
        const char* pszName;
        bool bCanFire;
        Tevra_Guid uTarget;
        bool bHasWeapon;
        bool bLooks;
    };
    const Case axCases[] = {
        {"may not fire", false, ENEMY, true, true},
        {"target gone", true, 12345, true, false},
        {"no weapon", true, ENEMY, false, true},
    };
    for (const Case& xCase : axCases)
    {
        SCOPED_TRACE(xCase.pszName);
        m_xWorld.bAimed = true;
        m_xWorld.bCanFire = xCase.bCanFire;
        m_xWorld.bHasWeapon = xCase.bHasWeapon;
        m_xWorld.xLooks.clear();
        auto& rxAttack = Choose<GLYNT_AI_Behaviour_Combat_Attack_Target>(GLYNT_AI_BEHAVIOUR_COMBAT_ATTACK_TARGET);
        rxAttack.SetTarget(xCase.uTarget);
        for (u32 uFrame = 0; uFrame < FramesFor(3.0f); ++uFrame)
        {
            Frame(rxAttack);
            ASSERT_FALSE(m_xWorld.xControls.Has(PRESSED | HELD));
        }
        EXPECT_EQ(!m_xWorld.xLooks.empty(), xCase.bLooks);
        EXPECT_TRUE(m_xWorld.xMessages.empty());
    }
}

// A target within melee reach: one AI message 7 for the life of the behaviour, with the stab's type (8 low, or
// whenever crouched; 9 high), the target's x and z, the firer's eye height and the target; no shot after it.
TEST_F(CombatBehaviourTest, MeleeReachSendsExactlyOneSpecialAttackMessage)
{
    struct Case
    {
        bool bLow, bCrouched;
        u32 uType;
    };
    const Case axCases[] = {{false, false, 9}, {true, false, 8}, {false, true, 8}, {true, true, 8}};
    for (const Case& xCase : axCases)
    {
        SCOPED_TRACE(testing::Message() << "low " << xCase.bLow << " crouched " << xCase.bCrouched);
        m_xWorld.xMessages.clear();
        m_xWorld.bMeleeReach = true;
        m_xWorld.bMeleeLow = xCase.bLow;
        m_xWorld.bCrouched = xCase.bCrouched;
        m_xWorld.bAimed = false;
        auto& rxAttack = Choose<GLYNT_AI_Behaviour_Combat_Attack_Target>(GLYNT_AI_BEHAVIOUR_COMBAT_ATTACK_TARGET);
        rxAttack.SetTarget(ENEMY);

        // Not before it is aimed.
        for (u32 uFrame = 0; uFrame < 10; ++uFrame)
        {
            Frame(rxAttack);
            m_xWorld.xControls.m_xEyePosition = {0.0f, 1.6f, 0.0f};
        }
        EXPECT_TRUE(m_xWorld.xMessages.empty());

        m_xWorld.bAimed = true;
        for (u32 uFrame = 0; uFrame < FramesFor(5.0f); ++uFrame)
        {
            m_xWorld.ResetControls();
            m_xWorld.xControls.m_xEyePosition = {0.0f, 1.6f, 0.0f};
            rxAttack.Update();
            ASSERT_FALSE(m_xWorld.xControls.Has(PRESSED | HELD));
        }
        ASSERT_EQ(m_xWorld.xMessages.size(), 1u);
        const GLYNT_AI_Message& xMessage = m_xWorld.xMessages[0];
        EXPECT_EQ(xMessage.GetID(), static_cast<u32>(GLYNT_AI_MESSAGE_SPECIAL_ATTACK));
        EXPECT_EQ(xMessage.GetWord(1), xCase.uType);
        EXPECT_FLOAT_EQ(xMessage.GetFloat(2), 3.0f);
        EXPECT_FLOAT_EQ(xMessage.GetFloat(3), 1.6f);
        EXPECT_FLOAT_EQ(xMessage.GetFloat(4), 10.0f);
        EXPECT_EQ(xMessage.GetWord(5), ENEMY);
        EXPECT_TRUE(rxAttack.IsSpecialAttackRequested());
    }
}

// Reload: it asks for the reload until the rounds rise or the magazine is full, looking at its target; a full
// magazine finishes at once; a reload restored from a save is finished; an actor that may not act does nothing.
TEST_F(CombatBehaviourTest, ReloadRequestsUntilTheRoundsRiseAndFinishesAtOnceWhenFull)
{
    m_xWorld.uLoaded = 30;
    auto& rxFull = Choose<GLYNT_AI_Behaviour_Combat_Reload>(GLYNT_AI_BEHAVIOUR_COMBAT_RELOAD);
    Frame(rxFull);
    EXPECT_TRUE(rxFull.IsFinished());
    EXPECT_FALSE(m_xWorld.xControls.Has(GLYNT_WeaponControlData::RELOAD));

    m_xWorld.uLoaded = 0;
    auto& rxReload = Choose<GLYNT_AI_Behaviour_Combat_Reload>(GLYNT_AI_BEHAVIOUR_COMBAT_RELOAD);
    rxReload.SetTarget(ENEMY);
    EXPECT_EQ(rxReload.GetAmmoAtStart(), 0);
    m_xWorld.bReady = false;
    m_xWorld.xLooks.clear();
    Frame(rxReload);
    EXPECT_FALSE(m_xWorld.xControls.Has(GLYNT_WeaponControlData::RELOAD));
    EXPECT_TRUE(m_xWorld.xLooks.empty());

    m_xWorld.bReady = true;
    for (u32 uFrame = 0; uFrame < 5; ++uFrame)
    {
        Frame(rxReload);
        EXPECT_TRUE(m_xWorld.xControls.Has(GLYNT_WeaponControlData::RELOAD));
        EXPECT_FALSE(rxReload.IsFinished());
    }
    EXPECT_EQ(m_xWorld.xLooks.size(), 5u);
    EXPECT_FALSE(rxReload.IsActionPermitted(31));
    m_xWorld.uLoaded = 30;
    Frame(rxReload);
    EXPECT_TRUE(rxReload.IsFinished());
    EXPECT_FALSE(m_xWorld.xControls.Has(GLYNT_WeaponControlData::RELOAD));
    // Finished, it keeps looking at its target.
    m_xWorld.xLooks.clear();
    Frame(rxReload);
    EXPECT_EQ(m_xWorld.xLooks.size(), 1u);
}

// Relentless fire holds the trigger every frame and leaves the gun entries alone without gun markers.
TEST_F(CombatBehaviourTest, RelentlessFireHoldsTheTrigger)
{
    auto& rxFire = Choose<GLYNT_AI_Behaviour_Combat_Relentless_Fire>(GLYNT_AI_BEHAVIOUR_COMBAT_RELENTLESS_FIRE);
    for (u32 uFrame = 0; uFrame < 3; ++uFrame)
    {
        Frame(rxFire);
        EXPECT_TRUE(m_xWorld.xControls.Has(HELD));
        EXPECT_FALSE(m_xWorld.xControls.Has(PRESSED));
    }
}

// The actor owns its control record and may replace it: the attack writes into the record the actor has now, and
// without one it raises nothing.
TEST_F(CombatBehaviourTest, AttackWritesIntoTheRecordTheActorHasNow)
{
    m_xWorld.iFireMode = GLYNT_AI_CombatWorld::FIRE_MODE_BURSTS;
    m_xWorld.bAimed = true;
    m_xWorld.fBurstOff = 0.0f;
    auto& rxAttack = Choose<GLYNT_AI_Behaviour_Combat_Attack_Target>(GLYNT_AI_BEHAVIOUR_COMBAT_ATTACK_TARGET);
    rxAttack.SetTarget(ENEMY);
    m_xWorld.bReplaced = true;
    Frame(rxAttack);
    EXPECT_TRUE(m_xWorld.xReplacedControls.Has(HELD));
    EXPECT_FALSE(m_xWorld.xControls.Has(HELD));
    EXPECT_EQ(rxAttack.GetControls(), &m_xWorld.xReplacedControls);

    m_xWorld.bHasControls = false;
    m_xWorld.xReplacedControls = GLYNT_WeaponControlData();
    Frame(rxAttack);
    EXPECT_EQ(rxAttack.GetControls(), nullptr);
    EXPECT_FALSE(m_xWorld.xReplacedControls.Has(HELD));
}
