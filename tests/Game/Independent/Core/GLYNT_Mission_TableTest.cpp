/*
 * Checks the static mission table and the spawn category masks. A mission is created, filled in
 * and handed to AddMission, which files it in a list for each game type in its mask; lookups by
 * ID, name, list position or campaign order then return the stored pointer. Those pointers last
 * only until Shutdown, which empties the table after each fixture test. The mask functions are
 * tested without the fixture, as they need no missions.
 */
#include "Game/Independent/Core/GLYNT_Mission_Table.h"

#include "Support/AssertCapture.h"

#include <gtest/gtest.h>

namespace
{
// The table is shared by all tests in the process, so it is shut down after each one; otherwise
// missions left over would change the counts and list positions of the next.
class GLYNT_Mission_TableTest : public ::testing::Test
{
protected:
    void TearDown() override { GLYNT_Mission_Table::Shutdown(); }

    // Fills in a mission and gives it to the table, which owns it from then on.
    static const GLYNT_Mission* Add(u32 uID, const char* pcName, u32 uMask, bool bUnnumbered = false, u32 uOrder = 0)
    {
        GLYNT_Mission* pxMission = GLYNT_Mission::Create();
        pxMission->m_uMissionID = uID;
        pxMission->m_strName = pcName;
        pxMission->m_uCategoryMask = uMask;
        pxMission->m_bUnnumbered = bUnnumbered ? 1 : 0;
        pxMission->m_uCampaignOrder = uOrder;
        GLYNT_Mission_Table::AddMission(pxMission);
        // Looks the mission up again instead of returning pxMission, because AddMission frees a
        // mission it cannot file and the local pointer would then dangle. A rejected mission
        // therefore comes back as null.
        return GLYNT_Mission_Table::FindMission(uID);
    }
};
} // namespace

TEST_F(GLYNT_Mission_TableTest, FilesMissionsIntoEveryModeTheirMaskNames)
{
    // Bit n of the mask stands for game type n: bits 0 and 1 file this mission under single player
    // and co-op.
    const GLYNT_Mission* pxFirst = Add(10, "Dock", (1u << 0) | (1u << 1), false, 0);
    const GLYNT_Mission* pxSecond = Add(11, "Harbour", (1u << 0) | (1u << 4) | (1u << 11), false, 1);
    const GLYNT_Mission* pxSide = Add(12, "Range", 1u << 0, true, 7);
    ASSERT_TRUE(pxFirst && pxSecond && pxSide);

    EXPECT_EQ(GLYNT_Mission_Table::GetNumSPLevels(), 3u);
    EXPECT_EQ(GLYNT_Mission_Table::GetNumMissions(GLYNT_GAME_TYPE_COOP), 1u);
    EXPECT_EQ(GLYNT_Mission_Table::GetNumMissions(GLYNT_GAME_TYPE_CTF), 1u);
    EXPECT_EQ(GLYNT_Mission_Table::GetNumMissions(GLYNT_GAME_TYPE_TTAG), 1u);
    EXPECT_EQ(GLYNT_Mission_Table::GetNumMissions(GLYNT_GAME_TYPE_DM), 0u);
    EXPECT_EQ(GLYNT_Mission_Table::GetNumMissions(GLYNT_GAME_TYPE_INVALID), 0u);
    EXPECT_EQ(GLYNT_Mission_Table::GetMission(GLYNT_GAME_TYPE_CTF, 0), pxSecond);

    // Newest first.
    EXPECT_EQ(GLYNT_Mission_Table::GetMission(GLYNT_GAME_TYPE_SINGLEPLAYER, 0), pxSide);
    EXPECT_EQ(GLYNT_Mission_Table::GetMission(GLYNT_GAME_TYPE_SINGLEPLAYER, 2), pxFirst);
    EXPECT_EQ(GLYNT_Mission_Table::GetMission(GLYNT_GAME_TYPE_SINGLEPLAYER, 3), nullptr);
    // Mission 10 is also the only co-op entry, where its index would be 0; the 2 shows that the
    // index is the one in the single-player list.
    EXPECT_EQ(GLYNT_Mission_Table::GetListIndex(10), 2u);

    // The unnumbered mission counts as single player but is never a campaign mission.
    EXPECT_EQ(GLYNT_Mission_Table::GetCampaignMission(0), pxFirst);
    EXPECT_EQ(GLYNT_Mission_Table::GetCampaignMission(1), pxSecond);
    EXPECT_EQ(GLYNT_Mission_Table::GetCampaignMission(2), nullptr);
    // The order is still stored and readable for an unnumbered mission, even though the campaign
    // lookup skips it.
    EXPECT_EQ(GLYNT_Mission_Table::GetCampaignOrder(pxSide), 7u);
    EXPECT_TRUE(GLYNT_Mission_Table::HasCategory(pxSecond, GLYNT_GAME_TYPE_TTAG));
    EXPECT_FALSE(GLYNT_Mission_Table::HasCategory(nullptr, GLYNT_GAME_TYPE_TTAG));
}

TEST_F(GLYNT_Mission_TableTest, AMissionForNoGameTypeIsFreedNotKept)
{
    EXPECT_EQ(Add(20, "Nowhere", 0), nullptr);
    // The bit of the invalid game type counts as no game type, so this mask is not empty and yet
    // files the mission nowhere.
    EXPECT_EQ(Add(21, "Invalid", 1u << GLYNT_GAME_TYPE_INVALID), nullptr);
    // Shutdown frees the rest; the leak check at the end of the run finds nothing of these two.
}

TEST_F(GLYNT_Mission_TableTest, FindsByNameWithoutCaseFolderOrExtension)
{
    const GLYNT_Mission* pxMission = Add(30, "Harbour_Night", 1u << 2);
    EXPECT_EQ(GLYNT_Mission_Table::FindMissionByName("Environments\\HARBOUR_night.lvl"), pxMission);
    EXPECT_EQ(GLYNT_Mission_Table::FindMissionByName("environments/harbour_night"), pxMission);
    EXPECT_EQ(GLYNT_Mission_Table::FindMissionByName(u"Harbour_Night.pc"), pxMission);
    // The whole name must match; a leading part of it is not enough.
    EXPECT_EQ(GLYNT_Mission_Table::FindMissionByName("Harbour"), nullptr);
    EXPECT_EQ(GLYNT_Mission_Table::FindMissionByName(""), nullptr);
    EXPECT_EQ(GLYNT_Mission_Table::FindMission(31), nullptr);

    char acPath[64];
    ASSERT_TRUE(GLYNT_Mission_Table::GetLevelPath(pxMission, acPath, sizeof(acPath)));
    EXPECT_STREQ(acPath, "Environments/Harbour_Night.lvl");
    // The path has 30 characters and needs 31 bytes with its terminator, so it fits the 64-byte
    // buffer, while a size of 10 makes the call fail.
    EXPECT_FALSE(GLYNT_Mission_Table::GetLevelPath(pxMission, acPath, 10));
}

TEST(GLYNT_Mission_Table, SpawnCategoryMasks)
{
    // A raw mask with bit 2 and the first team's flag becomes a category mask for team 4.
    const u32 uRaw = (1u << 2) | 0x10000u;
    EXPECT_FALSE(GLYNT_Mission_Table::IsCategoryMask(uRaw));
    EXPECT_EQ(GLYNT_Mission_Table::NormaliseCategoryMask(uRaw), 0x55000002u);
    // MaskHasTeam accepts a raw mask as it is, so callers need not normalise it first.
    EXPECT_TRUE(GLYNT_Mission_Table::MaskHasTeam(uRaw, 4));
    EXPECT_FALSE(GLYNT_Mission_Table::MaskHasTeam(uRaw, 5));
    EXPECT_EQ(GLYNT_Mission_Table::NormaliseCategoryMask((1u << 3) | 0x20000u), 0x55000004u);
    // With both team flags set, neither team is chosen and only the 0x55 top byte remains.
    EXPECT_EQ(GLYNT_Mission_Table::NormaliseCategoryMask(0x30000u), 0x55000000u);

    // Of two neighbouring bits that are both set, one is dropped, but not always the same one:
    // 0x06 keeps the lower bit as 0x02, 0x18 keeps the lower as 0x08, and 0x60 keeps the upper as
    // 0x40.
    EXPECT_EQ(GLYNT_Mission_Table::NormaliseCategoryMask(0x55000006u), 0x55000002u);
    EXPECT_EQ(GLYNT_Mission_Table::NormaliseCategoryMask(0x55000018u), 0x55000008u);
    EXPECT_EQ(GLYNT_Mission_Table::NormaliseCategoryMask(0x55000060u), 0x55000040u);

    EXPECT_TRUE(GLYNT_Mission_Table::MaskHasTeam(0x55000001u, 3));
    EXPECT_FALSE(GLYNT_Mission_Table::MaskHasTeam(0x55000001u, 2));
    EXPECT_TRUE(GLYNT_Mission_Table::MaskHasGameMode(0x55000080u, GLYNT_GAME_TYPE_COOP));
    EXPECT_FALSE(GLYNT_Mission_Table::MaskHasGameMode(0x55000080u, GLYNT_GAME_TYPE_DM));
    // Every multiplayer mode uses the multiplayer spawn points, capture the flag as much as deathmatch.
    EXPECT_TRUE(GLYNT_Mission_Table::MaskHasGameMode(0x55000004u, GLYNT_GAME_TYPE_CTF));
    EXPECT_TRUE(GLYNT_Mission_Table::MaskHasGameMode(0x55000002u, GLYNT_GAME_TYPE_TTAG));

    // Captured only from here on, because an invalid game type or team is reported as well as
    // answered with false.
    AssertCapture xCapture;
    EXPECT_FALSE(GLYNT_Mission_Table::MaskHasGameMode(0x55000002u, GLYNT_GAME_TYPE_INVALID));
    EXPECT_TRUE(xCapture.HasMessage("Invalid Game Type"));
    EXPECT_FALSE(GLYNT_Mission_Table::MaskHasTeam(0x55000002u, 6));
    EXPECT_TRUE(xCapture.HasMessage("Invalid Team."));
}
