/*
 * Exercises one aim-assist query from opening to closing. BeginQuery sets the range and filters,
 * InformStickiness and InformTarget feed in candidates, the getters read the best so far, and
 * EndQuery resets the result. The query state is static and outlives a test, and the expected
 * distances hold only for the range given to BeginQuery.
 */
#include "Game/Independent/Controls/GLYNT_AimAssist.h"

#include "Support/AssertCapture.h"

#include <gtest/gtest.h>

namespace
{
// Ends the query however the test's scope is left, so no open query carries over into the next
// test.
struct QueryGuard
{
    ~QueryGuard() { GLYNT_AimAssist::EndQuery(); }
};
} // namespace

TEST(AimAssist, StickinessFallsOffBetweenTheInnerAndOuterRadius)
{
    QueryGuard xGuard;
    GLYNT_AimAssist::BeginQuery(4, 1.0f, 1);
    const struct
    {
        f32 fDistance;
        f32 fStickiness;
        f32 fLookSpeed;
    } axCases[] = {{0.1f, 1.0f, 0.25f}, {0.375f, 0.5f, 0.625f}, {0.55f, 0.0f, 1.0f}, {2.0f, 0.0f, 1.0f}};
    for (const auto& rxCase : axCases)
    {
        // The falloff takes a squared distance, so 0.375 goes in as 0.140625.
        const f32 fStickiness = GLYNT_AimAssist::GetStickinessFalloff(rxCase.fDistance * rxCase.fDistance);
        EXPECT_NEAR(fStickiness, rxCase.fStickiness, 1e-5f) << rxCase.fDistance;
        // The expected speeds follow 1 - 0.75 x stickiness: 0.5 gives 0.625, and full stickiness
        // still leaves a quarter of the speed.
        EXPECT_NEAR(GLYNT_AimAssist::GetLookSpeedScale(fStickiness), rxCase.fLookSpeed, 1e-5f) << rxCase.fDistance;
    }
}

TEST(AimAssist, TheNearestReportWinsAndTheQueryEndsClean)
{
    QueryGuard xGuard;
    GLYNT_AimAssist::BeginQuery(4, 2.5f, 0);
    EXPECT_TRUE(GLYNT_AimAssist::IsInterestedInTeam(5));
    EXPECT_TRUE(GLYNT_AimAssist::IsInterestedInTeam(3));
    EXPECT_FALSE(GLYNT_AimAssist::IsInterestedInTeam(4));
    EXPECT_FALSE(GLYNT_AimAssist::IsInterestedInTeam(0));
    EXPECT_EQ(GLYNT_AimAssist::GetAimAssistRange(), 2.5f);
    // 0.65 x 2.5 = 1.625 m.
    EXPECT_TRUE(GLYNT_AimAssist::IsWithinTargetRange(1.6f * 1.6f));
    EXPECT_FALSE(GLYNT_AimAssist::IsWithinTargetRange(1.65f * 1.65f));

    GLYNT_AimAssist::InformStickiness(0.5f, 20.0f);
    // Stronger but further away: 30 loses to 20, so distance decides and not strength.
    GLYNT_AimAssist::InformStickiness(0.9f, 30.0f);
    GLYNT_AimAssist::InformTarget(1001, 40.0f);
    GLYNT_AimAssist::InformTarget(1002, 10.0f);
    EXPECT_EQ(GLYNT_AimAssist::GetBestStickiness(), 0.5f);
    EXPECT_EQ(GLYNT_AimAssist::GetBestTarget(), 1002u);

    AssertCapture xCapture;
    // Both reports come from distance 1, nearer than any before, so they would win if zero
    // stickiness and the no-target ID 999 were not turned away.
    GLYNT_AimAssist::InformStickiness(0.0f, 1.0f);
    GLYNT_AimAssist::InformTarget(999, 1.0f);
    EXPECT_TRUE(xCapture.HasMessage("Why inform about no stickiness"));
    EXPECT_TRUE(xCapture.HasMessage("No target?"));
    EXPECT_EQ(GLYNT_AimAssist::GetBestStickiness(), 0.5f);
    EXPECT_EQ(GLYNT_AimAssist::GetBestTarget(), 1002u);

    GLYNT_AimAssist::EndQuery();
    EXPECT_FALSE(GLYNT_AimAssist::IsInterestedInTeam(5));
    EXPECT_EQ(GLYNT_AimAssist::GetBestTarget(), 999u);
    // Drops the earlier messages, so the one found below must come from GetAimAssistRange.
    xCapture.Clear();
    EXPECT_EQ(GLYNT_AimAssist::GetAimAssistRange(), 1.0f);
    EXPECT_TRUE(xCapture.HasMessage("Shouldn't be calling this!"));
}
