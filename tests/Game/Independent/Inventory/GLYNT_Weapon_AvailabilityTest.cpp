// The campaign modifiers and the unlocks a profile's progress gives.

#include "Game/Independent/Inventory/GLYNT_Weapon_Availability.h"

#include "Support/AssertCapture.h"

#include <gtest/gtest.h>

TEST(GLYNT_Weapon_Availability, CampaignModifiersFollowTheStatisticsWithinTheirBounds)
{
    using A = GLYNT_Weapon_Availability;
    // With nothing achieved the modifiers are neutral, except that handling starts at 1.125 and
    // the AI modifier, which counts up from nothing, at 0.
    const GLYNT_CampaignStats xZero;
    EXPECT_FLOAT_EQ(A::GetPlayerAccuracyModifier(true, xZero), 1.0f);
    EXPECT_FLOAT_EQ(A::GetZoomSpeedModifier(true, xZero), 1.0f);
    EXPECT_FLOAT_EQ(A::GetHandlingModifier(true, xZero), 1.125f);
    EXPECT_FLOAT_EQ(A::GetPlayerSpeedModifier(true, 0), 1.0f);
    EXPECT_FLOAT_EQ(A::GetAISpeedModifier(true, xZero), 1.0f);
    EXPECT_FLOAT_EQ(A::GetPlayerHealthModifier(true, xZero), 1.0f);
    EXPECT_FLOAT_EQ(A::GetAIHealthModifier(true, xZero), 1.0f);
    EXPECT_FLOAT_EQ(A::GetCameraShakeModifier(true, xZero), 1.0f);
    EXPECT_FLOAT_EQ(A::GetAIModifier(true, xZero), 0.0f);

    GLYNT_CampaignStats xStats;
    xStats.m_auStat[0] = 12;
    EXPECT_FLOAT_EQ(A::GetPlayerAccuracyModifier(true, xStats), 0.5f);
    // Far beyond 12 the result is the same 0.5, so the modifier has reached its lower bound.
    xStats.m_auStat[0] = 40;
    EXPECT_FLOAT_EQ(A::GetPlayerAccuracyModifier(true, xStats), 0.5f);
    // Cleared so that only the statistic set next has an effect.
    xStats = {};
    xStats.m_auStat[1] = 6;
    EXPECT_FLOAT_EQ(A::GetHandlingModifier(true, xStats), 0.875f);
    // This one takes the statistic's value directly and not the whole record.
    EXPECT_FLOAT_EQ(A::GetPlayerSpeedModifier(true, 6), 1.25f);
    EXPECT_FLOAT_EQ(A::GetZoomSpeedModifier(true, xStats), 0.75f);
    // Statistic 1 keeps its 6 from above, so the results below come from all three values
    // together.
    xStats.m_auStat[2] = 3;
    xStats.m_auStat[3] = 3;
    EXPECT_FLOAT_EQ(A::GetAIHealthModifier(true, xStats), 1.5f);
    EXPECT_FLOAT_EQ(A::GetPlayerHealthModifier(true, xStats), 1.5f);
    EXPECT_FLOAT_EQ(A::GetCameraShakeModifier(true, xStats), 0.75f);
    EXPECT_FLOAT_EQ(A::GetAIModifier(true, xStats), 0.5f);
    EXPECT_FLOAT_EQ(A::GetAISpeedModifier(true, xStats), 1.1875f);

    // Outside campaign games only the accuracy modifier moves, with the accuracy scale.
    EXPECT_FLOAT_EQ(A::GetHandlingModifier(false, xStats), 1.0f);
    EXPECT_FLOAT_EQ(A::GetPlayerAccuracyModifier(false, xStats), A::GetAccuracyScale());
    A::SetAccuracyScale(20.0f);
    // 20 is cut to 10, and below 0.05 is raised to 0.1: the scale is limited at both ends when it
    // is set.
    EXPECT_FLOAT_EQ(A::GetPlayerAccuracyModifier(false, xStats), 10.0f);
    A::SetAccuracyScale(0.05f);
    EXPECT_FLOAT_EQ(A::GetAccuracyScale(), 0.1f);
    // The scale is static and outlives this test; the recoil expected in GunTest relies on the
    // default of 0.75.
    A::SetAccuracyScale(A::DEFAULT_ACCURACY_SCALE);

    AssertCapture xCapture;
    // Asking for this outside a campaign is reported, but a usable 0 still comes back.
    EXPECT_FLOAT_EQ(A::GetAIModifier(false, xStats), 0.0f);
    EXPECT_TRUE(xCapture.HasMessage("Shouldn't be checking AI Modifier in MP"));
}

namespace
{
// The callback takes only an item number, so the test steers its answer through this variable. -1
// matches none of the items used here.
s32 s_iUnlockedItem = -1;
bool IsItemUnlocked(s32 iItem)
{
    return iItem == s_iUnlockedItem;
}
} // namespace

TEST(GLYNT_Weapon_Availability, UnlocksApplyInEveryGameAndTheCampaignTableOnlyInCampaigns)
{
    using A = GLYNT_Weapon_Availability;
    // Each weapon is paired with the one item that opens it.
    const struct
    {
        s32 iType;
        s32 iItem;
    } axNeeds[] = {{GLYNT_WEAPON_G3, 0}, {GLYNT_WEAPON_PSG1, 1}, {GLYNT_WEAPON_M60, 2}, {GLYNT_WEAPON_M16_M203, 3}};
    for (const auto& rxNeed : axNeeds)
        for (bool bCampaign : {true, false})
        {
            // Locked first, then opened by its item alone, so each pass shows that this very item
            // makes the difference.
            s_iUnlockedItem = -1;
            EXPECT_FALSE(A::IsUnlocked(bCampaign, rxNeed.iType, &IsItemUnlocked)) << rxNeed.iType;
            s_iUnlockedItem = rxNeed.iItem;
            EXPECT_TRUE(A::IsUnlocked(bCampaign, rxNeed.iType, &IsItemUnlocked)) << rxNeed.iType;
        }
    // The M16 is open without an item of its own; the one still unlocked from the last pass
    // belongs to the M16_M203.
    EXPECT_TRUE(A::IsUnlocked(false, GLYNT_WEAPON_M16, &IsItemUnlocked));
    // The AK47 may not be chosen in a campaign, whatever is unlocked; elsewhere it may.
    EXPECT_FALSE(A::IsUnlocked(true, GLYNT_WEAPON_AK47, &IsItemUnlocked));
    EXPECT_TRUE(A::IsUnlocked(false, GLYNT_WEAPON_AK47, &IsItemUnlocked));
    EXPECT_FALSE(A::IsAvailableInCampaign(true, GLYNT_WEAPON_ROCK));
    EXPECT_TRUE(A::IsAvailableInCampaign(true, GLYNT_WEAPON_AMMO_BAG));
    // Being outside a campaign does not let every number through: 60 is still refused.
    EXPECT_FALSE(A::IsAvailableInCampaign(false, 60));
}
