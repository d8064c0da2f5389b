/*
 * Checks the mission table, which files each mission under the game types in its category mask and
 * finds it again by ID, name, list position or campaign order. One fixture adds missions directly;
 * the other writes level files to a temporary folder and lets Build search it through the chunk
 * hook. The table is static and owns its missions, so both fixtures shut it down after each test.
 * A separate test covers the masks that tie spawn points to teams and modes.
 */
#include "Game/Independent/Rules/GLYNT_Mission_Table.h"

#include "Game/Independent/ChunkSystem/GLYNT_Chunk_ProjectHandler.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"
#include "Independent/FileAccess/Tevra_PlatformFileAccess.h"
#include "Support/AssertCapture.h"
#include "Support/InputRefusalCapture.h"
#include "Support/TempFolder.h"
#include "tools/ContentWriter/GLYNT_ContentChunks.h"

#include <gtest/gtest.h>
#include <string>

namespace
{
class GLYNT_Mission_TableTest : public ::testing::Test
{
protected:
    void TearDown() override { GLYNT_Mission_Table::Shutdown(); }

    // Returns what the table finds under the ID, not the pointer that was added: AddMission takes
    // ownership and frees a mission that fits no game type, so pxMission must not be used after
    // it. A null result means the mission was not kept.
    static const GLYNT_Mission* Add(u32 uID, const char* pcName, u32 uMask, bool bUnnumbered = false, u32 uOrder = 0)
    {
        GLYNT_Mission* pxMission = GLYNT_Mission::Create();
        pxMission->m_uMissionID = uID;
        pxMission->m_strName = pcName;
        pxMission->m_uCategoryMask = uMask;
        pxMission->m_bUnnumbered = bUnnumbered ? 1 : 0;
        pxMission->m_uCampaignOrder = uOrder;
        GLYNT_Mission_Table::AddMission(pxMission);
        return GLYNT_Mission_Table::FindMission(uID);
    }
};
} // namespace

TEST_F(GLYNT_Mission_TableTest, FilesMissionsIntoEveryModeTheirMaskNames)
{
    // Bit n of the mask stands for game type n: bit 0 is single player, 1 co-operative, 4 capture
    // the flag and 11 the last mode, TTAG. The second mission has three bits and so must appear in
    // three lists.
    const GLYNT_Mission* pxFirst = Add(10, "Dock", (1u << 0) | (1u << 1), false, 0);
    const GLYNT_Mission* pxSecond = Add(11, "Harbour", (1u << 0) | (1u << 4) | (1u << 11), false, 1);
    const GLYNT_Mission* pxSide = Add(12, "Range", 1u << 0, true, 7);
    ASSERT_TRUE(pxFirst && pxSecond && pxSide);

    EXPECT_EQ(GLYNT_Mission_Table::GetNumSPLevels(), 3u);
    EXPECT_EQ(GLYNT_Mission_Table::GetNumMissions(GLYNT_GAME_TYPE_COOP), 1u);
    EXPECT_EQ(GLYNT_Mission_Table::GetNumMissions(GLYNT_GAME_TYPE_CTF), 1u);
    EXPECT_EQ(GLYNT_Mission_Table::GetNumMissions(GLYNT_GAME_TYPE_TTAG), 1u);
    EXPECT_EQ(GLYNT_Mission_Table::GetNumMissions(GLYNT_GAME_TYPE_DM), 0u);
    // The invalid mode is answered with an empty list, so a caller may ask without checking first.
    EXPECT_EQ(GLYNT_Mission_Table::GetNumMissions(GLYNT_GAME_TYPE_INVALID), 0u);
    EXPECT_EQ(GLYNT_Mission_Table::GetMission(GLYNT_GAME_TYPE_CTF, 0), pxSecond);

    // Newest first.
    EXPECT_EQ(GLYNT_Mission_Table::GetMission(GLYNT_GAME_TYPE_SINGLEPLAYER, 0), pxSide);
    // Each mission goes in at the front, so the list reads 12, 11, 10. The first one added is at
    // index 2, which GetListIndex confirms below, and index 3 is past the end and gives null.
    EXPECT_EQ(GLYNT_Mission_Table::GetMission(GLYNT_GAME_TYPE_SINGLEPLAYER, 2), pxFirst);
    EXPECT_EQ(GLYNT_Mission_Table::GetMission(GLYNT_GAME_TYPE_SINGLEPLAYER, 3), nullptr);
    EXPECT_EQ(GLYNT_Mission_Table::GetListIndex(10), 2u);

    // The unnumbered mission counts as single player but is never a campaign mission.
    EXPECT_EQ(GLYNT_Mission_Table::GetCampaignMission(0), pxFirst);
    EXPECT_EQ(GLYNT_Mission_Table::GetCampaignMission(1), pxSecond);
    EXPECT_EQ(GLYNT_Mission_Table::GetCampaignMission(2), nullptr);
    // The order number of an unnumbered mission can still be read, though no campaign lookup will
    // return it.
    EXPECT_EQ(GLYNT_Mission_Table::GetCampaignOrder(pxSide), 7u);
    EXPECT_TRUE(GLYNT_Mission_Table::HasCategory(pxSecond, GLYNT_GAME_TYPE_TTAG));
    EXPECT_FALSE(GLYNT_Mission_Table::HasCategory(nullptr, GLYNT_GAME_TYPE_TTAG));
}

TEST_F(GLYNT_Mission_TableTest, AMissionForNoGameTypeIsFreedNotKept)
{
    EXPECT_EQ(Add(20, "Nowhere", 0), nullptr);
    // The bit of the invalid mode does not count as a game type, so this mask is as good as empty.
    EXPECT_EQ(Add(21, "Invalid", 1u << GLYNT_GAME_TYPE_INVALID), nullptr);
    // Shutdown frees the rest; the leak check at the end of the run finds nothing of these two.
}

TEST_F(GLYNT_Mission_TableTest, FindsByNameWithoutCaseFolderOrExtension)
{
    const GLYNT_Mission* pxMission = Add(30, "Harbour_Night", 1u << 2);
    // The folder, with either kind of slash, and the extension are dropped before names are
    // compared without case. What remains must match whole, so "Harbour" alone finds nothing.
    EXPECT_EQ(GLYNT_Mission_Table::FindMissionByName("Environments\\HARBOUR_night.lvl"), pxMission);
    EXPECT_EQ(GLYNT_Mission_Table::FindMissionByName("environments/harbour_night"), pxMission);
    EXPECT_EQ(GLYNT_Mission_Table::FindMissionByName(u"Harbour_Night.pc"), pxMission);
    EXPECT_EQ(GLYNT_Mission_Table::FindMissionByName("Harbour"), nullptr);
    EXPECT_EQ(GLYNT_Mission_Table::FindMissionByName(""), nullptr);
    EXPECT_EQ(GLYNT_Mission_Table::FindMission(31), nullptr);

    char acPath[64];
    ASSERT_TRUE(GLYNT_Mission_Table::GetLevelPath(pxMission, acPath, sizeof(acPath)));
    EXPECT_STREQ(acPath, "Environments/Harbour_Night.lvl");
    // The path is 13 + 13 + 4 = 30 characters and a terminator. It fits the 64 bytes above but not
    // 10, and a buffer that is too small gives false.
    EXPECT_FALSE(GLYNT_Mission_Table::GetLevelPath(pxMission, acPath, 10));
}

TEST_F(GLYNT_Mission_TableTest, AWideNameIsMatchedWholeNeverCutShort)
{
    // A console names a mission in wide text; a longer name must not match the mission its first part names.
    const std::string xShort(63, 'D');
    // The lengths lie on both sides of 64. If the wide name were cut to 63 characters, 64 times
    // 'D' would find the short mission, and 100 times 'L' would find nothing.
    const std::string xLong(100, 'L');
    const GLYNT_Mission* pxShort = Add(40, xShort.c_str(), 1u << 2);
    const GLYNT_Mission* pxLong = Add(41, xLong.c_str(), 1u << 2);
    // Copying character by character is enough to widen these names because they are plain ASCII.
    const auto Wide = [](const std::string& rxName) { return std::u16string(rxName.begin(), rxName.end()); };
    EXPECT_EQ(GLYNT_Mission_Table::FindMissionByName(Wide(xShort).c_str()), pxShort);
    EXPECT_EQ(GLYNT_Mission_Table::FindMissionByName(Wide(xShort + "D").c_str()), nullptr);
    EXPECT_EQ(GLYNT_Mission_Table::FindMissionByName(Wide(xLong).c_str()), pxLong);
}

TEST(GLYNT_Mission_Table, SpawnCategoryMasks)
{
    // A raw mask with bit 2 and the first team's flag becomes a category mask for team 4.
    const u32 uRaw = (1u << 2) | 0x10000u;
    // A category mask is known by 0x55 in its top byte; a raw mask lacks it and is converted
    // first. MaskHasTeam does that itself, as it takes uRaw directly below.
    EXPECT_FALSE(GLYNT_Mission_Table::IsCategoryMask(uRaw));
    EXPECT_EQ(GLYNT_Mission_Table::NormaliseCategoryMask(uRaw), 0x55000002u);
    EXPECT_TRUE(GLYNT_Mission_Table::MaskHasTeam(uRaw, 4));
    EXPECT_FALSE(GLYNT_Mission_Table::MaskHasTeam(uRaw, 5));
    EXPECT_EQ(GLYNT_Mission_Table::NormaliseCategoryMask((1u << 3) | 0x20000u), 0x55000004u);
    // Team flags without a mode bit name no spawn category, so only the marker byte is left.
    EXPECT_EQ(GLYNT_Mission_Table::NormaliseCategoryMask(0x30000u), 0x55000000u);

    // Some bits exclude each other, and normalising keeps one of a pair: 0x6 becomes 0x2, 0x18
    // becomes 0x8, but 0x60 becomes 0x40, so it is not simply the lowest bit that wins.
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

    // From here on the arguments are out of range. They raise an assertion and answer false, so
    // the capture has to exist before the calls.
    AssertCapture xCapture;
    EXPECT_FALSE(GLYNT_Mission_Table::MaskHasGameMode(0x55000002u, GLYNT_GAME_TYPE_INVALID));
    EXPECT_TRUE(xCapture.HasMessage("Invalid Game Type"));
    EXPECT_FALSE(GLYNT_Mission_Table::MaskHasTeam(0x55000002u, 6));
    EXPECT_TRUE(xCapture.HasMessage("Invalid Team."));
}

namespace
{
// A data folder with an "Environments" folder of level files, for the level search.
class GLYNT_Mission_TableBuildTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Tevra_FileAccess::Initialise();
        Tevra_PlatformPath::SetDataRoot(m_xData.Path().c_str());
        Tevra_Chunk_Loaders::SetUnknownChunkHandler(&GLYNT_Chunk_ProcessProjectChunk);
    }
    // The table goes first, while file access is still up; the rest is undone in the reverse order
    // of SetUp.
    void TearDown() override
    {
        GLYNT_Mission_Table::Shutdown();
        Tevra_Chunk_Loaders::SetUnknownChunkHandler(nullptr);
        Tevra_PlatformPath::SetDataRoot(nullptr);
        Tevra_FileAccess::Shutdown();
    }

    // A failed ASSERT in here leaves only this helper, not the test that called it; the test is
    // still marked as failed.
    void WriteLevel(const std::string& xFileName, const GLYNT_ContentChunks::MissionData& rxMission)
    {
        Tevra_ChunkWriter xWriter;
        ASSERT_TRUE(GLYNT_ContentChunks::WriteMissionData(xWriter, rxMission));
        xWriter.WriteEndMarker();
        m_xData.MakeFolder("Environments");
        ASSERT_TRUE(xWriter.SaveToFile(m_xData / ("Environments/" + xFileName)));
    }
    // The file holds an end marker and no chunks: for the search it matters that the file is
    // there, not what is in it.
    void WritePlatformFile(const std::string& xFileName)
    {
        Tevra_ChunkWriter xWriter;
        xWriter.WriteEndMarker();
        m_xData.MakeFolder("Environments");
        ASSERT_TRUE(xWriter.SaveToFile(m_xData / ("Environments/" + xFileName)));
    }
    static GLYNT_ContentChunks::MissionData Mission(u32 uID, const char* pcName, u32 uMask)
    {
        GLYNT_ContentChunks::MissionData xMission;
        xMission.uMissionID = uID;
        xMission.pcName = pcName;
        xMission.uCategoryMask = uMask;
        return xMission;
    }

    // As a member, the folder exists before SetUp names it as data root and is removed only after
    // TearDown has let go of it.
    TempFolder m_xData;
};
} // namespace

TEST_F(GLYNT_Mission_TableBuildTest, FindsLevelsWithAPlatformFileAndReadsTheirMissionData)
{
    GLYNT_ContentChunks::MissionData xDock = Mission(1, "Dock", (1u << 0) | (1u << 1));
    xDock.uCampaignOrder = 0;
    xDock.axDisplayNames[0] = u"The Dock";
    xDock.axDisplayNames[1] = u"Le Quai";
    WriteLevel("Dock.lvl", xDock);
    WritePlatformFile("Dock.pc");
    // Letter case differs between the two files and from the folder's own spelling: still one level.
    WriteLevel("Harbour.LVL", Mission(2, "Harbour", (1u << GLYNT_GAME_TYPE_DM) | (1u << GLYNT_GAME_TYPE_CTF)));
    WritePlatformFile("harbour.pc");
    // No platform file: not a mission.
    WriteLevel("Orphan.lvl", Mission(3, "Orphan", 1u << 2));
    // Playable with no game type: not kept.
    WriteLevel("Nowhere.lvl", Mission(4, "Nowhere", 0));
    WritePlatformFile("Nowhere.pc");
    // A folder named like a level file is passed over.
    m_xData.MakeFolder("Environments/Folder.lvl");

    GLYNT_Mission_Table::Build();
    EXPECT_EQ(GLYNT_Mission_Table::GetNumSPLevels(), 1u);
    EXPECT_EQ(GLYNT_Mission_Table::GetNumMissions(GLYNT_GAME_TYPE_COOP), 1u);
    EXPECT_EQ(GLYNT_Mission_Table::GetNumMissions(GLYNT_GAME_TYPE_DM), 1u);
    EXPECT_EQ(GLYNT_Mission_Table::GetNumMissions(GLYNT_GAME_TYPE_CTF), 1u);
    EXPECT_EQ(GLYNT_Mission_Table::GetNumMissions(GLYNT_GAME_TYPE_TDM), 0u);
    // Orphan and Nowhere fail for different reasons, the first for its missing platform file, the
    // second for its empty mask, and neither can be found even by ID.
    EXPECT_EQ(GLYNT_Mission_Table::FindMission(3), nullptr);
    EXPECT_EQ(GLYNT_Mission_Table::FindMission(4), nullptr);

    const GLYNT_Mission* pxDock = GLYNT_Mission_Table::FindMissionByName("environments\\DOCK.lvl");
    ASSERT_NE(pxDock, nullptr);
    EXPECT_EQ(pxDock->m_uMissionID, 1u);
    EXPECT_EQ(GLYNT_Mission_Table::GetCampaignMission(0), pxDock);
    ASSERT_NE(pxDock->m_apwszDisplayNames[1], nullptr);
    // The name is copied into a string so that the text is compared and not the pointer. A
    // language the level gives no name for stays null, as the next line checks.
    EXPECT_EQ(std::u16string(pxDock->m_apwszDisplayNames[1]), u"Le Quai");
    EXPECT_EQ(pxDock->m_apwszDisplayNames[2], nullptr);
    EXPECT_EQ(GLYNT_Mission_Table::GetMission(GLYNT_GAME_TYPE_CTF, 0), GLYNT_Mission_Table::FindMission(2));

    // Building again gives the same table, not every level twice.
    GLYNT_Mission_Table::Build();
    EXPECT_EQ(GLYNT_Mission_Table::GetNumMissions(GLYNT_GAME_TYPE_DM), 1u);
}

TEST_F(GLYNT_Mission_TableBuildTest, DamagedMissionDataDropsTheLevel)
{
    // The chunk is written by hand to hold a length that does not fit. The fields before it are
    // sound and the platform file exists, so the display name is the one reason left to drop the
    // level.
    Tevra_ChunkWriter xWriter;
    xWriter.BeginChunk(GLYNT_CHUNK_MISD, GLYNT_CHUNK_MISD_VERSION);
    xWriter.WriteU32(9);
    xWriter.WriteString("Broken");
    xWriter.WriteU32(1u << GLYNT_GAME_TYPE_DM);
    xWriter.WriteU8(0);
    xWriter.WriteU32(0);
    xWriter.WriteU32(0x40000000u); // a display name far longer than the chunk
    xWriter.WriteU16(u'x');
    xWriter.EndChunk();
    xWriter.WriteEndMarker();
    m_xData.MakeFolder("Environments");
    ASSERT_TRUE(xWriter.SaveToFile(m_xData / "Environments/Broken.lvl"));
    WritePlatformFile("Broken.pc");

    InputRefusalCapture xCapture;
    GLYNT_Mission_Table::Build();
    EXPECT_TRUE(xCapture.HasMessage("Mission display name runs past the end of its chunk"));
    // The ID and the mask came before the bad length and had a mode to file under, yet no
    // half-read mission is kept.
    EXPECT_EQ(GLYNT_Mission_Table::FindMission(9), nullptr);
    EXPECT_EQ(GLYNT_Mission_Table::GetNumMissions(GLYNT_GAME_TYPE_DM), 0u);
}

TEST_F(GLYNT_Mission_TableBuildTest, MissionDataOfAnotherVersionIsRefusedByNameWithoutAnAssertion)
{
    WriteLevel("Dock.lvl", Mission(1, "Dock", 1u << GLYNT_GAME_TYPE_TDM));
    WritePlatformFile("Dock.pc");
    // The second level is sound, to show that one refused file does not end the search.
    WriteLevel("Quay.lvl", Mission(2, "Quay", 1u << GLYNT_GAME_TYPE_TDM));
    WritePlatformFile("Quay.pc");
    // Patch the version word of Dock's chunk (after the 8-byte magic: type, size, version).
    std::vector<unsigned char> xBytes = TempFolder::ReadFile(m_xData / "Environments/Dock.lvl");
    // Byte 16 is the low byte of the version word: 8 bytes of magic, then 4 each for type and
    // size. The rest of the chunk still has the layout of the current version.
    xBytes[8 + 8] = 2;
    m_xData.WriteFile("Environments/Dock.lvl", xBytes);

    AssertCapture xCapture;
    DebugOutputCapture xOutput;
    GLYNT_Mission_Table::Build();
    // A level from another version is bad data, not a program error, so it must be reported as
    // output that names the file and raise no assertion.
    EXPECT_EQ(xCapture.Count(), 0u) << (xCapture.Count() ? xCapture.Entries()[0].xMessage : "");
    EXPECT_NE(xOutput.Text().find("Environments\\Dock.lvl: mission data chunk 'misd' of version 2 refused"),
              std::string::npos)
        << xOutput.Text();
    // The level is left out rather than read by a layout that is not its own; the other level stays.
    EXPECT_EQ(GLYNT_Mission_Table::FindMission(1), nullptr);
    EXPECT_EQ(GLYNT_Mission_Table::FindMissionByName("Dock"), nullptr);
    EXPECT_NE(GLYNT_Mission_Table::FindMission(2), nullptr);
    EXPECT_EQ(GLYNT_Mission_Table::GetNumMissions(GLYNT_GAME_TYPE_TDM), 1u);
}

TEST_F(GLYNT_Mission_TableBuildTest, AnEmptyOrMissingFolderGivesAnEmptyTable)
{
    // The folder does not exist yet at this first Build; the second one finds it empty. Both must
    // end with empty lists and not fail.
    GLYNT_Mission_Table::Build();
    EXPECT_EQ(GLYNT_Mission_Table::GetNumSPLevels(), 0u);
    m_xData.MakeFolder("Environments");
    GLYNT_Mission_Table::Build();
    EXPECT_EQ(GLYNT_Mission_Table::GetNumMissions(GLYNT_GAME_TYPE_DM), 0u);
}
