// The client human's rules apart from the animation instance: the hand's timed states, the gaits with their
// hysteresis, the animation-table rows of the weapons, the per-GUID variations and the head's yaw allowance.

#include "Game/Independent/Entity/Actor/Human/GLYNT_HandItem.h"
#include "Game/Independent/Entity/Actor/Human/GLYNT_HumanAnimRules.h"
#include "Independent/Core/Tevra_Maths.h"

#include <gtest/gtest.h>

namespace
{
namespace Rules = GLYNT_HumanAnimRules;
// Serves both as the time step of the loops and as the usual tolerance of the time checks, because
// a change can only be noticed at a step and so may be seen up to one step away from its nominal
// time.
constexpr f32 ANIM_STEP = 0.05f;

// The shown type at each time a hand action first reaches (steps of 50 ms, the code held for one step).
std::vector<std::pair<f32, s32>> Timeline(u32 uCode, s32 iHeld, f32 fUntil)
{
    GLYNT_HandItem xHand;
    // Shown and server type start equal, so a later change of the shown type comes from the action
    // code and not from a weapon switch still waiting to be shown.
    xHand.m_iShownType = xHand.m_iServerType = iHeld;
    std::vector<std::pair<f32, s32>> xShown;
    s32 iLast = -1;
    // t is the time before the step, so an entry at t is the state after t + 0.05 s of advancing;
    // the checks' tolerance of one step covers that offset.
    for (f32 t = 0.0f; t < fUntil; t += ANIM_STEP)
    {
        // The code goes in on the first step alone, where t is exactly 0; later steps pass 0, so
        // whatever still changes is run by the hand's own timers.
        xHand.Advance(t == 0.0f ? uCode : 0, ANIM_STEP, false, 0.0f);
        // With iLast at -1 the first step adds an entry for the held weapon. The tests therefore
        // look for their first real change at index 1.
        if (xHand.m_iShownType != iLast)
            xShown.push_back({t, iLast = xHand.m_iShownType});
    }
    return xShown;
}
} // namespace

// A grenade shows in the hand from 0.3 s to 0.8 s, then empty hands until 1.1 s, then the weapon again.
TEST(GLYNT_HandItem, ThrowsAndItemUsesShowTheirItemForTheirTimes)
{
    // Code 2 with weapon 1 held gives four entries: 1, the grenade, 0 for the empty hand, and 1
    // again.
    const auto xGrenade = Timeline(2, 1, 2.0f);
    ASSERT_EQ(xGrenade.size(), 4u);
    EXPECT_EQ(xGrenade[1].second, GLYNT_HandItem::WEAPON_GRENADE);
    EXPECT_NEAR(xGrenade[1].first, 0.3f, ANIM_STEP);
    EXPECT_EQ(xGrenade[2].second, 0);
    EXPECT_NEAR(xGrenade[2].first, 0.8f, ANIM_STEP);
    EXPECT_EQ(xGrenade[3].second, 1);
    EXPECT_NEAR(xGrenade[3].first, 1.1f, ANIM_STEP);

    // Code 5 has no empty-handed stage, so there is one entry fewer than for the grenade: 1, then
    // 49 for about a second, then the type that follows it.
    const auto xThrown49 = Timeline(5, 1, 2.0f);
    ASSERT_EQ(xThrown49.size(), 3u);
    EXPECT_EQ(xThrown49[1].second, 49);
    EXPECT_NEAR(xThrown49[1].first, 0.5f, ANIM_STEP);
    EXPECT_NEAR(xThrown49[2].first, 1.5f, ANIM_STEP);

    // Code 7 shows 51 for about 1.45 - 0.25 = 1.2 s.
    const auto xSpecial = Timeline(7, 1, 2.0f);
    ASSERT_EQ(xSpecial.size(), 3u);
    EXPECT_EQ(xSpecial[1].second, 51);
    EXPECT_NEAR(xSpecial[1].first, 0.25f, ANIM_STEP);
    EXPECT_NEAR(xSpecial[2].first, 1.45f, ANIM_STEP);
}

// The knife holds the firing hand for 0.75 s; every other weapon leaves it after one frame.
TEST(GLYNT_HandItem, OnlyTheKnifeHoldsTheFiringHand)
{
    for (s32 iWeapon : {GLYNT_HandItem::WEAPON_KNIFE, 1})
    {
        GLYNT_HandItem xHand;
        xHand.ShowShot(iWeapon, true);
        f32 fHeld = 0.0f;
        // The 5 s limit ends the loop if the hand never leaves the firing state; the time checks
        // below then fail instead of the test hanging.
        while (xHand.m_eState == GLYNT_HandItem::STATE_FIRING && fHeld < 5.0f)
        {
            xHand.Advance(0, ANIM_STEP, false, 0.0f);
            fHeld += ANIM_STEP;
        }
        if (iWeapon == GLYNT_HandItem::WEAPON_KNIFE)
        {
            // 0.8 s is sixteen steps. The tolerance is half a step here, so fifteen or seventeen
            // steps would fail, which the usual full step would let through.
            EXPECT_NEAR(fHeld, 0.8f, ANIM_STEP / 2) << "the first step past 0.75 s";
        }
        else
        {
            // The loop also counts the step that leaves the state: the first Advance still ends in
            // firing and the second leaves it, hence two steps for one frame of holding.
            EXPECT_NEAR(fHeld, 2 * ANIM_STEP, ANIM_STEP / 2);
        }
        EXPECT_EQ(xHand.m_iRaised, 1) << "firing raises the weapon";
    }
}

// A dropped aim lowers the weapon after 3 s, never while throwing.
TEST(GLYNT_HandItem, ARaisedWeaponIsLoweredThreeSecondsAfterTheAimDrops)
{
    GLYNT_HandItem xHand;
    // The request is only an input: m_iRaised follows it in Advance, so one step has to run before
    // the weapon counts as raised.
    xHand.m_iRaiseRequest = 1;
    xHand.Advance(0, ANIM_STEP, false, 0.0f);
    ASSERT_EQ(xHand.m_iRaised, 1);
    xHand.m_iRaiseRequest = 0;
    f32 t = 0.0f;
    // t counts from the first step without the request; the 10 s limit keeps a weapon that is
    // never lowered from looping for ever.
    while (xHand.m_iRaised && t < 10.0f)
    {
        xHand.Advance(0, ANIM_STEP, false, 0.0f);
        t += ANIM_STEP;
    }
    EXPECT_NEAR(t, 3.0f, ANIM_STEP);

    GLYNT_HandItem xThrow;
    xThrow.m_iRaised = 1;
    xThrow.Advance(2, ANIM_STEP, false, 0.0f);
    // Together with the first step this makes 0.05 + 10 x 0.1 = 1.05 s, just inside the roughly
    // 1.1 s that the grenade's sequence takes until the weapon is back in the hand.
    for (u32 u = 0; u < 10; ++u)
        xThrow.Advance(0, 0.1f, false, 0.0f);
    EXPECT_EQ(xThrow.m_iRaised, 1) << "not lowered during the throw";
}

// Accelerating through 2.1 and 4.2 m/s gives walk, jog, run; slowing stays in the run above 3.8, the jog above 1.7.
TEST(GLYNT_HumanAnimRules, GaitsChangeWithHysteresis)
{
    struct Step
    {
        f32 fSpeed;
        u32 uType;
    };
    Rules::LocomotionInput xInput;
    // The last digit of the GUID can swap a gait for a personal one. A GUID ending in 0 gets the
    // plain numbers here: 1 for walk, 3 for jog, 5 for run.
    xInput.uGuid = 200000;
    xInput.uCurrentPrimary = 0;
    // The order of the steps matters, as each result becomes the next step's current gait. Between
    // 3.8 and 4.2 the speed alone doesn't decide: 4.1 reached from the jog stays 3, while 3.9
    // reached from the run stays 5. The lower limits belong to the faster gait: 3.8 and 1.7 keep
    // it, 3.79 and 1.69 drop it.
    for (const Step& rxStep : {Step{2.0f, 1}, Step{2.1f, 3}, Step{4.1f, 3}, Step{4.2f, 5}, Step{3.9f, 5},
                               Step{3.8f, 5}, Step{3.79f, 3}, Step{1.8f, 3}, Step{1.7f, 3}, Step{1.69f, 1}})
    {
        bool bSameRow = false;
        xInput.fSpeed = rxStep.fSpeed;
        xInput.uCurrentPrimary = Rules::ChooseLocomotion(xInput, bSameRow);
        EXPECT_EQ(xInput.uCurrentPrimary, rxStep.uType) << rxStep.fSpeed;
    }
    // Crouched: 3 up, 2.6 down; backwards: 2.1 without hysteresis; prone crawls.
    struct Case
    {
        s32 iPosture;
        bool bBackwards;
        u32 uCurrent;
        f32 fSpeed;
        u32 uType;
    };
    // Crouched, 2.9 from 8 stays 8 but 2.7 from 10 stays 10, so the current gait decides between
    // 2.6 and 3. Standing backwards, 2.0 drops from 4 to 2 at once. Prone gives 13 forwards even
    // at 5 m/s, and 14 backwards.
    for (const Case& rxCase : {Case{1, false, 8, 2.9f, 8}, Case{1, false, 8, 3.0f, 10}, Case{1, false, 10, 2.7f, 10},
                               Case{1, false, 10, 2.5f, 8}, Case{1, true, 11, 2.7f, 11}, Case{0, true, 4, 2.0f, 2},
                               Case{0, true, 2, 2.1f, 4}, Case{2, false, 0, 5.0f, 13}, Case{2, true, 0, 1.0f, 14}})
    {
        // Each case starts from a fresh input with its own current gait, so unlike the steps above
        // the cases don't depend on their order.
        Rules::LocomotionInput xCase;
        xCase.uGuid = 200000;
        xCase.iPosture = rxCase.iPosture;
        xCase.bBackwards = rxCase.bBackwards;
        xCase.uCurrentPrimary = rxCase.uCurrent;
        xCase.fSpeed = rxCase.fSpeed;
        bool bSameRow = false;
        EXPECT_EQ(Rules::ChooseLocomotion(xCase, bSameRow), rxCase.uType)
            << rxCase.iPosture << " " << rxCase.bBackwards << " " << rxCase.fSpeed;
    }
}

// The alternate run is left when the gait ends; the plain run stays whatever the gait says.
TEST(GLYNT_HumanAnimRules, TheAlternateRunEndsWithItsGait)
{
    Rules::LocomotionInput xInput;
    xInput.uGuid = 200000;
    xInput.fSpeed = 5.0f;
    bool bSameRow = false;
    xInput.bAlternateGait = true;
    // At 5 m/s, above the 4.2 limit, a walking human with the alternate gait set goes into run 134
    // and not the plain run 5.
    xInput.uCurrentPrimary = 1;
    EXPECT_EQ(Rules::ChooseLocomotion(xInput, bSameRow), 134u);
    EXPECT_TRUE(bSameRow);
    // The alternate gait is still set here: it affects entering the run, and a human already in 5
    // isn't switched over.
    xInput.uCurrentPrimary = 5;
    EXPECT_EQ(Rules::ChooseLocomotion(xInput, bSameRow), 5u);
    xInput.bAlternateGait = false;
    xInput.uCurrentPrimary = 134;
    EXPECT_EQ(Rules::ChooseLocomotion(xInput, bSameRow), 5u);
    // The current gait is still 134 and the alternate gait is off, as in the check before; only
    // the GUID differs, which turns the 5 into 108.
    xInput.uGuid = 200006;
    EXPECT_EQ(Rules::ChooseLocomotion(xInput, bSameRow), 108u) << "GUID % 10 = 6 runs its own way";
}

// With weapon 0 the row depends on who holds it: 0 for a soldier, 12 for a male civilian, 14 for a
// female one and 15 if she panics. With weapon 1 it depends on whether it is raised: row 3 raised,
// row 2 lowered.
TEST(GLYNT_HumanAnimRules, WeaponsPickTheirTableRows)
{
    struct Case
    {
        s32 iWeapon;
        // The cases fill these four by position, so a changed order would still compile and
        // quietly test other combinations.
        bool bRaised, bSoldier, bMale, bPanicking;
        s32 iRow;
    };
    for (const Case& rxCase : {Case{0, false, true, true, false, 0}, Case{0, false, false, true, false, 12},
                               Case{0, false, false, false, false, 14}, Case{0, false, false, false, true, 15},
                               Case{1, true, true, true, false, 3}, Case{1, false, true, true, false, 2},
                               Case{13, true, true, true, false, 8}, Case{16, true, true, true, false, 1},
                               Case{22, false, true, true, false, 11}, Case{29, true, true, true, false, 16},
                               Case{31, false, true, true, false, 7}, Case{36, true, true, true, false, 4},
                               Case{37, false, true, true, false, 9}})
    {
        // Starts at the opposite of the expected value, so the check below proves that the call
        // itself cleared it.
        bool bUnhandled = true;
        EXPECT_EQ(Rules::GetWeaponState(rxCase.iWeapon, rxCase.bRaised, rxCase.bSoldier, rxCase.bMale,
                                        rxCase.bPanicking, bUnhandled),
                  rxCase.iRow)
            << rxCase.iWeapon;
        EXPECT_FALSE(bUnhandled);
    }
    // These weapons have no row of their own: they fall back to row 0, which is also a valid row,
    // so only the flag tells the two apart.
    for (s32 iWeapon : {34, 39, 48})
    {
        bool bUnhandled = false;
        EXPECT_EQ(Rules::GetWeaponState(iWeapon, true, true, true, false, bUnhandled), 0);
        EXPECT_TRUE(bUnhandled) << iWeapon;
    }
}

// The last digit of the GUID picks the replacement: type 0 becomes 110 for digit 1 and 111 for
// digit 2. GUID 1001 also ends in 1, yet keeps type 1; it lies in the range that the health rule
// treats as players.
TEST(GLYNT_HumanAnimRules, VariationsFollowTheGuid)
{
    bool bUnexpected = false;
    EXPECT_EQ(Rules::Variation(0, 200001, bUnexpected), 110u);
    EXPECT_EQ(Rules::Variation(0, 200002, bUnexpected), 111u);
    EXPECT_EQ(Rules::Variation(5, 200008, bUnexpected), 109u);
    EXPECT_EQ(Rules::Variation(4, 200005, bUnexpected), 113u);
    for (Tevra_Guid uGuid : {200000u, 200003u, 200004u, 200007u, 200009u, 1001u})
        EXPECT_EQ(Rules::Variation(1, uGuid, bUnexpected), 1u) << uGuid;
    EXPECT_FALSE(bUnexpected);
    // Type 6 has no variation for this GUID: it comes back unchanged and the flag reports it.
    EXPECT_EQ(Rules::Variation(6, 200001, bUnexpected), 6u);
    EXPECT_TRUE(bUnexpected);
}

// The head's allowance stays 0.3 pi until about 1.69 s of still aim and reaches 0.06 pi at about 1.94 s.
TEST(GLYNT_HumanAnimRules, TheHeadsYawAllowanceShrinksAfterTheAimStaysStill)
{
    using Tevra_Maths::PI;
    EXPECT_FLOAT_EQ(Rules::StillAimTolerance(0.0f), 0.3f * PI);
    EXPECT_FLOAT_EQ(Rules::StillAimTolerance(1.68f), 0.3f * PI);
    // Between the two times the allowance is on its way down, by 0.24 pi in about a quarter of a
    // second, so these two checks give bounds and no exact value.
    EXPECT_LT(Rules::StillAimTolerance(1.75f), 0.3f * PI);
    EXPECT_GT(Rules::StillAimTolerance(1.93f), 0.06f * PI);
    EXPECT_FLOAT_EQ(Rules::StillAimTolerance(1.95f), 0.06f * PI);
    EXPECT_FLOAT_EQ(Rules::StillAimTolerance(10.0f), 0.06f * PI);
}

// The sign of the turn picks the side: standing, 0.5 gives 16 and -0.5 gives 15. Prone, -1 gives
// 19 and no turn gives 12.
TEST(GLYNT_HumanAnimRules, IdlesTurnWithTheBody)
{
    EXPECT_EQ(Rules::ChooseIdle(0, 0.5f, false, 200000), 16u);
    EXPECT_EQ(Rules::ChooseIdle(0, -0.5f, false, 200000), 15u);
    EXPECT_EQ(Rules::ChooseIdle(0, 0.0f, true, 200000), 107u);
    EXPECT_EQ(Rules::ChooseIdle(1, 0.0f, false, 200002), 116u);
    EXPECT_EQ(Rules::ChooseIdle(2, -1.0f, false, 200000), 19u);
    EXPECT_EQ(Rules::ChooseIdle(2, 0.0f, false, 200000), 12u);
}
