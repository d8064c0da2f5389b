/*
 * Writes real save files and reads them back, checks how bad, old or missing ones are handled, and
 * feeds checkpoint chunks to the loading hook. The file tests fill one GLYNT_Core_Data and load
 * into a second, fresh one, or put prepared bytes at the save path, then compare whole encoded
 * images so that a stray difference in a field not named still shows. The mission table, the save
 * path and the settings flag are static, so they are prepared before each test. The last test
 * needs no file: it builds a block in memory and steps through its chunks.
 */
#include "Game/Independent/LoadAndSave/GLYNT_LoadAndSave.h"

#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/Rules/GLYNT_Mission_Table.h"
#include "Game/Independent/LoadAndSave/GLYNT_SaveFile.h"
#include "Game/Independent/Platform/GLYNT_Platform.h"
#include "Independent/ChunkSystem/Tevra_ChunkFormat.h"
#include "Independent/ChunkSystem/Tevra_Chunk_MemoryStream.h"
#include "Independent/LoadAndSave/Tevra_Chunk_SaveBlockWriter.h"
#include "Independent/LoadAndSave/Tevra_SaveBlock.h"
#include "Support/AssertCapture.h"
#include "Support/InputRefusalCapture.h"
#include "Support/TemporaryHome.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <vector>

namespace fs = std::filesystem;

namespace
{
class GLYNT_LoadAndSaveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Rotation entries are stored by identity and looked up in this table on loading, so the
        // levels the tests name must be registered first.
        for (u32 uID : {500u, 501u, 502u})
        {
            GLYNT_Mission* pxMission = GLYNT_Mission::Create();
            pxMission->m_uMissionID = uID;
            // One bit for each game type: this marks the level as a deathmatch one.
            pxMission->m_uCategoryMask = 1u << GLYNT_GAME_TYPE_DM;
            GLYNT_Mission_Table::AddMission(pxMission);
        }
        // m_xHome is a member, so it already exists when the path is worked out here.
        GLYNT_Platform::InitSavePath();
        // The flag is static and would otherwise carry over from an earlier test, making
        // SaveIfChanged write when nothing had changed.
        GLYNT_LoadAndSave::SetSettingsChanged(false);
    }
    void TearDown() override { GLYNT_Mission_Table::Shutdown(); }

    static std::vector<u8> FileBytes() { return TempFolder::ReadFile(GLYNT_Platform::GetSavePath()); }
    // Truncates what was there, so a shorter image leaves no tail of a longer one behind it and
    // the file's length is exactly that of the bytes given.
    static void WriteFileBytes(const std::vector<u8>& rxBytes)
    {
        std::ofstream xFile(GLYNT_Platform::GetSavePath(), std::ios::binary | std::ios::trunc);
        xFile.write(reinterpret_cast<const char*>(rxBytes.data()), static_cast<std::streamsize>(rxBytes.size()));
    }
    // The image has a fixed size whatever the data holds, so two sets of data can be compared byte
    // for byte.
    static std::vector<u8> Encoded(const GLYNT_SaveData& rxData)
    {
        std::vector<u8> xBytes(GLYNT_SaveFile::FILE_SIZE);
        EXPECT_EQ(GLYNT_SaveFile::Encode(rxData, xBytes.data(), static_cast<u32>(xBytes.size())),
                  GLYNT_SaveFile::FILE_SIZE);
        return xBytes;
    }
    // What a fresh GLYNT_Core_Data encodes to, and so the yardstick for a load that changed
    // nothing.
    static std::vector<u8> DefaultBytes()
    {
        GLYNT_SaveData xDefaults;
        xDefaults.SetDefaults();
        return Encoded(xDefaults);
    }

    TemporaryHome m_xHome;
};
} // namespace

TEST_F(GLYNT_LoadAndSaveTest, WhatIsWrittenIsReadBack)
{
    GLYNT_Core_Data xWriter;
    ASSERT_TRUE(xWriter.CreateProfile(4, "Delta"));
    ASSERT_TRUE(xWriter.SetCurrentProfile(4));
    xWriter.SetHUDColour(0, 0xFF123456u);
    xWriter.SetTextField1(u"\u00c5sa");
    xWriter.SetWidescreen(true);
    xWriter.SetServerMessage("Welcome");
    // 502 goes in before 500, against the order in which SetUp registered them, so a rotation
    // rebuilt in table order would fail the slot checks below.
    xWriter.AddMapToRotation(GLYNT_Mission_Table::FindMission(502), false);
    xWriter.AddMapToRotation(GLYNT_Mission_Table::FindMission(500), false);
    ASSERT_TRUE(GLYNT_LoadAndSave::WriteSaveFile(xWriter));
    // A successful write clears both flags in the core data it was given.
    EXPECT_FALSE(xWriter.GetSettingsChanged());
    EXPECT_FALSE(xWriter.GetProfileChanged());

    const std::vector<u8> xBytes = FileBytes();
    ASSERT_EQ(xBytes.size(), 15308u);
    EXPECT_EQ(xBytes[0], 28);
    // The rotation is stored as mission identities.
    EXPECT_EQ(xBytes[4 + 13652 + 12], 502 & 0xFF);
    // The identity is stored low byte first: 502 is 0x1F6, so offset 13668 holds 0xF6 and offset
    // 13669 holds 1.
    EXPECT_EQ(xBytes[4 + 13652 + 13], 502 >> 8);

    GLYNT_Core_Data xReader;
    EXPECT_TRUE(GLYNT_LoadAndSave::LoadSaveFile(xReader));
    EXPECT_FALSE(xReader.GetSettingsChanged());
    // Encoding the loaded data again must give the file's own bytes, which covers the text fields
    // and options not checked singly below.
    EXPECT_EQ(Encoded(xReader.GetSaveData()), xBytes);
    EXPECT_EQ(xReader.GetCurrentProfile(), 4u);
    // The colour was set while profile 4 was current, and is found in settings slot 3.
    EXPECT_EQ(xReader.GetPlayerSettings(3).m_uHUDColour, 0xFF123456u);
    EXPECT_EQ(xReader.GetRotationSlot(0), GLYNT_Mission_Table::FindMission(502));
    EXPECT_EQ(xReader.GetRotationSlot(1), GLYNT_Mission_Table::FindMission(500));
}

TEST_F(GLYNT_LoadAndSaveTest, AnotherVersionIsIgnoredAndReplacedOnTheNextWrite)
{
    GLYNT_Core_Data xWriter;
    xWriter.SetWidescreen(true);
    std::vector<u8> xOld = Encoded(xWriter.GetSaveData());
    // Only the version byte changes, from 28 to 27; length and contents stay valid, so the version
    // alone causes the refusal.
    xOld[0] = 27;
    WriteFileBytes(xOld);

    GLYNT_Core_Data xReader;
    InputRefusalCapture xRefusals;
    EXPECT_FALSE(GLYNT_LoadAndSave::LoadSaveFile(xReader));
    EXPECT_EQ(xReader.GetDisplayOptions().m_bWidescreen, 0);
    EXPECT_TRUE(xRefusals.HasMessage("damaged or of another version")) << xRefusals.Last();
    EXPECT_TRUE(GLYNT_LoadAndSave::WasSaveFileRefused());
    // The mark is static and outlives the reader, so it is cleared by hand.
    GLYNT_LoadAndSave::ClearSaveFileRefused();
    // The old file is kept beside the new one, as it was.
    const std::string xAside = std::string(GLYNT_Platform::GetSavePath()) + ".bad";
    std::ifstream xAsideFile(xAside, std::ios::binary);
    const std::vector<u8> xAsideBytes((std::istreambuf_iterator<char>(xAsideFile)), std::istreambuf_iterator<char>());
    EXPECT_EQ(xAsideBytes, xOld);
    // The refused load left xReader at its defaults, so this write gives the default image with no
    // trace of the old widescreen setting.
    ASSERT_TRUE(GLYNT_LoadAndSave::WriteSaveFile(xReader));
    EXPECT_EQ(FileBytes(), DefaultBytes());
    fs::remove(xAside);
}

TEST_F(GLYNT_LoadAndSaveTest, ShortOrDamagedFilesAreRefusedWhole)
{
    GLYNT_Core_Data xChanged;
    // Settings unlike the defaults, so that a load which took some fields before refusing would
    // show in the comparison.
    xChanged.SetWidescreen(true);
    xChanged.SetServerName("mine");
    const std::vector<u8> xGood = Encoded(xChanged.GetSaveData());

    // One byte under and one byte over the exact size: 15307 and 15309 for a file of 15308.
    std::vector<u8> xShort(xGood.begin(), xGood.end() - 1);
    std::vector<u8> xLong = xGood;
    xLong.push_back(0);
    std::vector<u8> xDamaged = xGood;
    xDamaged[4 + 13652 + 4] = 17; // a rotation of 17 maps
    for (const std::vector<u8>* pxBytes : {&xShort, &xLong, &xDamaged})
    {
        WriteFileBytes(*pxBytes);
        GLYNT_Core_Data xReader;
        EXPECT_FALSE(GLYNT_LoadAndSave::LoadSaveFile(xReader));
        EXPECT_EQ(Encoded(xReader.GetSaveData()), DefaultBytes());
    }

    // A missing file leaves the defaults too.
    fs::remove(GLYNT_Platform::GetSavePath());
    GLYNT_Core_Data xReader;
    EXPECT_FALSE(GLYNT_LoadAndSave::LoadSaveFile(xReader));
    EXPECT_EQ(Encoded(xReader.GetSaveData()), DefaultBytes());
}

TEST_F(GLYNT_LoadAndSaveTest, RotationEntriesOfMissingLevelsAreLeftOut)
{
    GLYNT_SaveData xData;
    xData.SetDefaults();
    // The load succeeds despite the unknown level, and the list closes up: 501, 777, 500 becomes
    // 501, 500, with the size falling from 3 to 2 and the order kept.
    xData.m_xMPOptions.m_uMapRotationSize = 3;
    xData.m_xMPOptions.m_auMapRotation[0] = 501;
    xData.m_xMPOptions.m_auMapRotation[1] = 777; // no such level here
    xData.m_xMPOptions.m_auMapRotation[2] = 500;
    WriteFileBytes(Encoded(xData));

    GLYNT_Core_Data xReader;
    EXPECT_TRUE(GLYNT_LoadAndSave::LoadSaveFile(xReader));
    ASSERT_EQ(xReader.GetRotationSize(), 2u);
    EXPECT_EQ(xReader.GetRotationSlot(0), GLYNT_Mission_Table::FindMission(501));
    EXPECT_EQ(xReader.GetRotationSlot(1), GLYNT_Mission_Table::FindMission(500));
}

TEST_F(GLYNT_LoadAndSaveTest, AFailedWriteIsReportedAndKeepsTheChangedFlags)
{
    GLYNT_Core_Data xCore;
    ASSERT_TRUE(xCore.CreateProfile(1, "Echo"));
    // With its folder gone the file cannot be created, which makes the write fail.
    fs::remove_all(fs::path(GLYNT_Platform::GetSavePath()).parent_path());

    DebugOutputCapture xOutput;
    EXPECT_FALSE(GLYNT_LoadAndSave::WriteSaveFile(xCore));
    EXPECT_TRUE(xCore.GetSettingsChanged());
    EXPECT_TRUE(xCore.GetProfileChanged());
    EXPECT_TRUE(GLYNT_LoadAndSave::GetSettingsChanged());
    EXPECT_NE(xOutput.Text().find("Failed to write the save file"), std::string::npos);

    // Once the folder is back, the next try writes everything.
    GLYNT_Platform::InitSavePath();
    // Nothing is set again in between: the flags and the data survived the failure, so a plain
    // retry is enough to save the profile.
    EXPECT_TRUE(GLYNT_LoadAndSave::WriteSaveFile(xCore));
    EXPECT_FALSE(xCore.GetSettingsChanged());
    GLYNT_Core_Data xReader;
    ASSERT_TRUE(GLYNT_LoadAndSave::LoadSaveFile(xReader));
    EXPECT_STREQ(xReader.GetProfileName(1), "Echo");
}

TEST_F(GLYNT_LoadAndSaveTest, TheSaveStepWritesOnlyWhatChangedAndOnlyWhileSavingIsEnabled)
{
    GLYNT_Core_Data xCore;
    // True means that nothing went wrong, not that a file was written; here there was nothing to
    // save.
    EXPECT_TRUE(GLYNT_LoadAndSave::SaveIfChanged(xCore));
    EXPECT_FALSE(fs::exists(GLYNT_Platform::GetSavePath()));

    // The options screens' flag alone is enough.
    GLYNT_LoadAndSave::SetSettingsChanged(true);
    EXPECT_TRUE(GLYNT_LoadAndSave::SaveIfChanged(xCore));
    EXPECT_FALSE(GLYNT_LoadAndSave::GetSettingsChanged());
    // The core data was untouched, so the flag alone caused a write of plain defaults.
    EXPECT_EQ(FileBytes(), DefaultBytes());

    // So is a change in the core data (a console command, a campaign result).
    xCore.SetBrightness(0.9f);
    EXPECT_TRUE(GLYNT_LoadAndSave::SaveIfChanged(xCore));
    EXPECT_FALSE(xCore.GetSettingsChanged());
    EXPECT_NE(FileBytes(), DefaultBytes());

    // With saving disabled the file is left alone; a changed profile only reaches the profile store.
    const std::vector<u8> xBefore = FileBytes();
    xCore.SetSavingEnabled(false);
    ASSERT_TRUE(xCore.CreateProfile(3, "Foxtrot"));
    // Still true with saving disabled. The profile's flag is cleared because the profile store
    // took the change, though the file did not.
    EXPECT_TRUE(GLYNT_LoadAndSave::SaveIfChanged(xCore));
    EXPECT_FALSE(xCore.GetProfileChanged());
    EXPECT_EQ(FileBytes(), xBefore);
}

// A checkpoint block as the game writes it: the music state, then a chunk of no one's, then the end marker. The
// music chunk is passed over whole, read or not; the stranger is reported and refused; so is a music chunk whose
// size runs past the block.
TEST_F(GLYNT_LoadAndSaveTest, TheCheckpointHookTakesTheMusicStateAndRefusesOtherChunks)
{
    constexpr u32 MUSIC = Tevra_MakeChunkID("MMUG");
    Tevra_GrowingSaveBlock xBlock;
    Tevra_Chunk_SaveBlockWriter xWriter(&xBlock);
    xWriter.BeginWriteChunk(MUSIC, 1, 0);
    xWriter << 7u << 8u << 9u;
    ASSERT_TRUE(xWriter.EndWriteChunk());
    xWriter.BeginWriteChunk(Tevra_MakeChunkID("GAME"), 0, 0);
    xWriter << 1u;
    ASSERT_TRUE(xWriter.EndWriteChunk());
    ASSERT_TRUE(xBlock.WriteEndMarker());

    // The stream starts past the block's leading magic bytes, where the first chunk header lies.
    Tevra_Chunk_MemoryStream xStream(xBlock.GetUsed() - TEVRA_CHUNK_MAGIC_BYTES,
                                     static_cast<const void*>(xBlock.GetStart() + TEVRA_CHUNK_MAGIC_BYTES));
    Tevra_Chunk_Header xHeader;
    ASSERT_TRUE(xStream.GetNewChunkID(xHeader));
    EXPECT_TRUE(GLYNT_LoadAndSave::LoadUnknownChunk(xHeader, xStream));
    // A header of 16 bytes and three u32 values of 4 bytes each: the hook must leave the stream at
    // 28, exactly where the next header begins.
    EXPECT_EQ(xStream.Tell(), 16 + 12);

    ASSERT_TRUE(xStream.GetNewChunkID(xHeader));
    {
        InputRefusalCapture xCapture;
        EXPECT_FALSE(GLYNT_LoadAndSave::LoadUnknownChunk(xHeader, xStream));
        EXPECT_TRUE(xCapture.HasMessage("Unhandled chunk type GAME"));
    }
    xStream.Abandon(); // as the engine's reader gives up on a refused chunk

    // The music chunk claims more than the block holds.
    std::vector<u8> xBytes(xBlock.GetStart() + TEVRA_CHUNK_MAGIC_BYTES, xBlock.GetStart() + 16 + 12 + 8);
    // Low byte of the chunk's size. The copy ends no later than 36 bytes into the block, so a size
    // of 200 runs well past it.
    xBytes[4] = 200;
    Tevra_Chunk_MemoryStream xCut(static_cast<u32>(xBytes.size()), static_cast<const void*>(xBytes.data()));
    ASSERT_TRUE(xCut.GetNewChunkID(xHeader));
    AssertCapture xCapture;
    // The header itself is whole and reads normally; the overrun is met only when the hook passes
    // over the chunk, which fails and leaves the stream in its error state.
    EXPECT_FALSE(GLYNT_LoadAndSave::LoadUnknownChunk(xHeader, xCut));
    EXPECT_EQ(xCut.GetState(), Tevra_Chunk_Stream::STREAM_ERROR);
}
