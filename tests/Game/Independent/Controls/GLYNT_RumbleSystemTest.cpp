/*
 * Checks how a rumble effect ID and the current rumble mode together select a record from the HUD
 * and world tables. The mode is static state that SetRumbleMode changes for every later lookup, so
 * tests that set it must put it back. Lookups return a pointer to a record, or null when the ID or
 * the mode is out of range.
 */
#include "Game/Independent/Controls/GLYNT_Rumble_System.h"

#include "Support/AssertCapture.h"

#include <gtest/gtest.h>

namespace
{
// Puts the mode back to both motors when the test's scope ends, which matters most after the
// invalid mode 5, since the system keeps it.
struct RumbleModeRestore
{
    ~RumbleModeRestore() { GLYNT_Rumble_System::SetRumbleMode(GLYNT_RUMBLE_BOTH_MOTORS); }
};
} // namespace

TEST(RumbleSystem, ModeFollowsTheNumberOfLocalPlayers)
{
    EXPECT_EQ(GLYNT_Rumble_System::GetModeForLocalPlayers(1), GLYNT_RUMBLE_BOTH_MOTORS);
    EXPECT_EQ(GLYNT_Rumble_System::GetModeForLocalPlayers(2), GLYNT_RUMBLE_BOTH_MOTORS);
    EXPECT_EQ(GLYNT_Rumble_System::GetModeForLocalPlayers(3), GLYNT_RUMBLE_SMALL_MOTOR);
    EXPECT_EQ(GLYNT_Rumble_System::GetModeForLocalPlayers(4), GLYNT_RUMBLE_SMALL_MOTOR);
}

TEST(RumbleSystem, RecordsAreChosenByModeAndAreSilent)
{
    RumbleModeRestore xRestore;
    GLYNT_Rumble_System::SetRumbleMode(GLYNT_RUMBLE_BOTH_MOTORS);
    const GLYNT_HUDRumble* pxBoth = GLYNT_Rumble_System::GetHUDRumble(GLYNT_RUMBLE_HUD_HIT);
    GLYNT_Rumble_System::SetRumbleMode(GLYNT_RUMBLE_SMALL_MOTOR);
    const GLYNT_HUDRumble* pxSmall = GLYNT_Rumble_System::GetHUDRumble(GLYNT_RUMBLE_HUD_HIT);
    ASSERT_NE(pxBoth, nullptr);
    ASSERT_NE(pxSmall, nullptr);
    // The second record of the last effect: the last of the table.
    EXPECT_EQ(pxSmall, pxBoth + 1);
    EXPECT_EQ(pxSmall->m_fStrength, 0.0f);
    ASSERT_NE(GLYNT_Rumble_System::GetWorldRumble(GLYNT_RUMBLE_WORLD_EXPLOSION), nullptr);
    EXPECT_EQ(GLYNT_Rumble_System::GetWorldRumble(GLYNT_RUMBLE_WORLD_EXPLOSION)->m_fStrength, 0.0f);
}

TEST(RumbleSystem, IDsOutsideTheTablesAreReportedAndNeverRead)
{
    RumbleModeRestore xRestore;
    AssertCapture xCapture;
    // NUM_GLYNT_RUMBLE_HUD is the first ID past the end, while 0x7FFFFFFF would overflow an s32 if
    // it were doubled to index two records per effect before the range check.
    const s32 aiBadHUD[] = {-1, NUM_GLYNT_RUMBLE_HUD, GLYNT_RUMBLE_HUD_NONE, 0x7FFFFFFF};
    for (s32 iID : aiBadHUD)
        EXPECT_EQ(GLYNT_Rumble_System::GetHUDRumble(iID), nullptr) << iID;
    const s32 aiBadWorld[] = {-1, NUM_GLYNT_RUMBLE_WORLD, -0x7FFFFFFF};
    for (s32 iID : aiBadWorld)
        EXPECT_EQ(GLYNT_Rumble_System::GetWorldRumble(iID), nullptr) << iID;
    // Four HUD IDs and three world IDs, with exactly one report for each.
    EXPECT_EQ(xCapture.Count(), 7u);
    EXPECT_TRUE(xCapture.HasMessage("Invalid effect ID"));

    // A bad mode is reported and kept, but selects no record.
    xCapture.Clear();
    GLYNT_Rumble_System::SetRumbleMode(5);
    EXPECT_TRUE(xCapture.HasMessage("Invalid rumble mode"));
    EXPECT_EQ(GLYNT_Rumble_System::GetRumbleMode(), 5);
    // ID 0 was not among the rejected IDs above, so the null here is due to the mode alone.
    EXPECT_EQ(GLYNT_Rumble_System::GetHUDRumble(0), nullptr);
    EXPECT_EQ(GLYNT_Rumble_System::GetWorldRumble(0), nullptr);
}
