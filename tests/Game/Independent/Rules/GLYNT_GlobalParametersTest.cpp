// The level's global parameters: the glob chunk of every version, through the game's chunk hook.

#include "Game/Independent/ChunkSystem/GLYNT_Chunk_ProjectHandler.h"
#include "Game/Independent/Rules/GLYNT_GlobalParameters.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/ChunkSystem/Tevra_Chunk_MemoryStream.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"
#include "Independent/FileAccess/Tevra_PlatformFileAccess.h"
#include "Support/AssertCapture.h"
#include "Support/InputRefusalCapture.h"
#include "Support/TempFolder.h"
#include "tools/ContentWriter/GLYNT_ContentChunks.h"

#include <gtest/gtest.h>

namespace
{
using Parameters = GLYNT_ContentChunks::GlobalParameters;

// The four values whose defaults the first test checks all differ from them here (2 against 1, 60
// against 40, 15 against 10, 7 against 5), so a value that was not read cannot pass as one that
// was.
Parameters Distinct()
{
    Parameters xParameters;
    xParameters.fSeaHeight = 12.5f;
    xParameters.fDirectionOffset = 0.25f;
    xParameters.fAIDistanceScale = 2.0f;
    xParameters.fMissionVolumeNear = 60.0f;
    xParameters.fMissionVolumeExtra = 15.0f;
    xParameters.fReserved = 7.0f;
    xParameters.afUnderwaterColour[0] = 0.1f;
    xParameters.afUnderwaterColour[3] = 0.9f;
    xParameters.uSwitches = GLYNT_GlobalParameters::SWITCH_SEA | GLYNT_GlobalParameters::SWITCH_RANGER_SKINS;
    return xParameters;
}

// Reads one glob chunk from memory as the chunk hook does; what ReadChunk answered.
bool ReadGlob(const Tevra_ChunkWriter& rxWriter)
{
    Tevra_Chunk_MemoryStream xStream(static_cast<u32>(rxWriter.GetSize()), rxWriter.GetData().data());
    Tevra_Chunk_Header xHeader;
    // The order is fixed: the chunk's ID, then its header with the extra HEADER_BYTES, then the
    // body, whose layout depends on the version just read.
    EXPECT_TRUE(xStream.GetNewChunkID(xHeader));
    EXPECT_TRUE(xStream.GetNewChunkHeader(xHeader, GLYNT_GlobalParameters::HEADER_BYTES));
    // The answer is kept rather than returned at once, so the chunk is closed even when its body
    // was refused.
    const bool bRead = GLYNT_GlobalParameters::ReadChunk(xStream, xHeader.m_iVersion);
    xStream.EndChunkRead(false);
    return bRead;
}

// Passing false leaves out the magic that starts a level file; the stream in ReadGlob expects the
// chunk header at byte 0.
bool WriteAndRead(const Parameters& rxParameters, s32 iVersion)
{
    Tevra_ChunkWriter xWriter(false);
    EXPECT_TRUE(GLYNT_ContentChunks::WriteGlobalParameters(xWriter, rxParameters, iVersion));
    xWriter.WriteEndMarker();
    return ReadGlob(xWriter);
}

// The parameters are static and outlive a test, so they are reset on both sides: before, to start
// from known defaults, and after, to leave nothing for other tests.
class GlobalParametersTest : public ::testing::Test
{
protected:
    void SetUp() override { GLYNT_GlobalParameters::ResetToDefaults(); }
    void TearDown() override { GLYNT_GlobalParameters::ResetToDefaults(); }
};
} // namespace

TEST_F(GlobalParametersTest, EachVersionSetsExactlyTheValuesItCarries)
{
    EXPECT_EQ(GLYNT_GlobalParameters::GetAIDistanceScale(), 1.0f);
    EXPECT_EQ(GLYNT_GlobalParameters::GetMissionVolumeNearDistance(), 40.0f);
    EXPECT_EQ(GLYNT_GlobalParameters::GetMissionVolumeExtraDistance(), 10.0f);
    EXPECT_EQ(GLYNT_GlobalParameters::GetReservedValue(), 5.0f);

    // Version 6 is the fullest layout used here, so every value checked below must come from the
    // chunk and none from the defaults.
    ASSERT_TRUE(WriteAndRead(Distinct(), 6));
    EXPECT_EQ(GLYNT_GlobalParameters::GetSeaHeight(), 12.5f);
    EXPECT_EQ(GLYNT_GlobalParameters::GetDirectionOffset(), 0.25f);
    EXPECT_EQ(GLYNT_GlobalParameters::GetAIDistanceScale(), 2.0f);
    EXPECT_EQ(GLYNT_GlobalParameters::GetMissionVolumeNearDistance(), 60.0f);
    EXPECT_EQ(GLYNT_GlobalParameters::GetMissionVolumeExtraDistance(), 15.0f);
    EXPECT_EQ(GLYNT_GlobalParameters::GetReservedValue(), 7.0f);
    EXPECT_EQ(GLYNT_GlobalParameters::GetUnderwaterColour(3), 0.9f);
    EXPECT_TRUE(GLYNT_GlobalParameters::IsSeaEnabled());
    EXPECT_TRUE(GLYNT_GlobalParameters::UseRangerSkins());
    EXPECT_FALSE(GLYNT_GlobalParameters::UseDeltaSkins());

    // The next level's version 0 chunk: only the sea height and the switches change.
    Parameters xNext;
    xNext.fSeaHeight = -3.0f;
    xNext.uSwitches = GLYNT_GlobalParameters::SWITCH_HEAT_HAZE;
    // There is no reset before this read. The offset 0.25 and the distance 60 are the previous
    // level's values, which a version 0 chunk leaves standing, while the switches word is replaced
    // whole: the sea bit goes because the new word lacks it.
    ASSERT_TRUE(WriteAndRead(xNext, 0));
    EXPECT_EQ(GLYNT_GlobalParameters::GetSeaHeight(), -3.0f);
    EXPECT_EQ(GLYNT_GlobalParameters::GetDirectionOffset(), 0.25f);
    EXPECT_EQ(GLYNT_GlobalParameters::GetMissionVolumeNearDistance(), 60.0f);
    EXPECT_EQ(GLYNT_GlobalParameters::GetUnderwaterColour(0), 0.1f);
    EXPECT_FALSE(GLYNT_GlobalParameters::IsSeaEnabled());
    EXPECT_TRUE(GLYNT_GlobalParameters::IsHeatHazeEnabled());

    // Version 2 carries the colour after the offset; 4 the two distances; 5 the reserved value.
    struct Case
    {
        s32 iVersion;
        f32 fNear;
        f32 fReserved;
        f32 fColour;
    };
    // The level written is the same for each row, near distance 41 and reserved value 8. Version 2
    // leaves both at their defaults, 40 and 5; version 4 brings the 41; version 5 brings the 8
    // too.
    const Case axCases[] = {{2, 40.0f, 5.0f, 0.5f}, {4, 41.0f, 5.0f, 0.5f}, {5, 41.0f, 8.0f, 0.5f}};
    for (const Case& rxCase : axCases)
    {
        // Without the reset the first row would still see the distance 60 from the chunks above,
        // and the version 5 row would pass on the 41 left by version 4.
        GLYNT_GlobalParameters::ResetToDefaults();
        Parameters xLevel;
        xLevel.fMissionVolumeNear = 41.0f;
        xLevel.fReserved = 8.0f;
        xLevel.afUnderwaterColour[1] = 0.5f;
        xLevel.uSwitches = GLYNT_GlobalParameters::SWITCH_DELTA_SKINS;
        ASSERT_TRUE(WriteAndRead(xLevel, rxCase.iVersion)) << rxCase.iVersion;
        EXPECT_EQ(GLYNT_GlobalParameters::GetMissionVolumeNearDistance(), rxCase.fNear) << rxCase.iVersion;
        EXPECT_EQ(GLYNT_GlobalParameters::GetReservedValue(), rxCase.fReserved) << rxCase.iVersion;
        EXPECT_EQ(GLYNT_GlobalParameters::GetUnderwaterColour(1), rxCase.fColour) << rxCase.iVersion;
        EXPECT_TRUE(GLYNT_GlobalParameters::UseDeltaSkins()) << rxCase.iVersion;
    }
}

TEST_F(GlobalParametersTest, AVersionSixChunkWithAnEmptyTextReadsFourBytesForIt)
{
    Parameters xParameters = Distinct();
    xParameters.pcText = "";
    Tevra_ChunkWriter xWriter(false);
    ASSERT_TRUE(GLYNT_ContentChunks::WriteGlobalParameters(xWriter, xParameters, 6));
    // header 16, seven floats, the colour, 4 bytes of text, the switches
    EXPECT_EQ(xWriter.GetSize(), 16u + 4u * 6u + 16u + 4u + 4u);
    // The marker follows the size check, so the 16 + 24 + 16 + 4 + 4 = 64 bytes counted above are
    // the chunk alone.
    xWriter.WriteEndMarker();
    ASSERT_TRUE(ReadGlob(xWriter));
    // The switches come straight after the text, so a reader that took a wrong length for the
    // empty text would get a different word here.
    EXPECT_EQ(GLYNT_GlobalParameters::GetSwitches(), xParameters.uSwitches);
}

TEST_F(GlobalParametersTest, AnUnknownVersionOrACutChunkChangesNothing)
{
    // Known values are loaded first, so that a refused chunk has something it could wrongly
    // overwrite.
    ASSERT_TRUE(WriteAndRead(Distinct(), 6));
    Parameters xOther;
    xOther.fSeaHeight = 99.0f;
    xOther.uSwitches = 0;

    InputRefusalCapture xCapture;
    // The writer accepts version 7, as WriteAndRead expects it to, so the false answer comes from
    // the reader.
    EXPECT_FALSE(WriteAndRead(xOther, 7));
    EXPECT_TRUE(xCapture.HasMessage("glob chunk of an unknown version"));

    // The chunk claims one word less than the switches need.
    Tevra_ChunkWriter xWriter(false);
    GLYNT_ContentChunks::WriteGlobalParameters(xWriter, xOther, 6);
    // Offset 4 is the size word of the chunk header. It is patched before the bytes are cut
    // because both lines subtract from the current size; the other way round the claim would be 8
    // bytes short instead of 4.
    xWriter.PatchU32(4, static_cast<u32>(xWriter.GetSize() - 4));
    xWriter.GetData().resize(xWriter.GetSize() - 4);
    // The marker now lies where the switches would have been, so a reader that ignored the chunk's
    // size would find bytes there and take them for switches.
    xWriter.WriteEndMarker();
    EXPECT_FALSE(ReadGlob(xWriter));
    EXPECT_TRUE(xCapture.HasMessage("glob chunk cut short"));

    // Both refused chunks carried 99 and no switches. The sea height lies ahead of the cut, yet it
    // is unchanged too: a chunk is taken whole or not at all.
    EXPECT_EQ(GLYNT_GlobalParameters::GetSeaHeight(), 12.5f);
    EXPECT_TRUE(GLYNT_GlobalParameters::IsSeaEnabled());
}

TEST_F(GlobalParametersTest, TheGamesChunkHookReadsGlobFromALevelFile)
{
    TempFolder xData;
    Tevra_FileAccess::Initialise();
    Tevra_PlatformPath::SetDataRoot(xData.Path().c_str());
    Tevra_Chunk_Loaders::SetUnknownChunkHandler(&GLYNT_Chunk_ProcessProjectChunk);
    // Unlike the chunks read from memory, this writer keeps the default argument, so the file
    // starts with the magic that LoadFile needs.
    Tevra_ChunkWriter xWriter;
    GLYNT_ContentChunks::WriteGlobalParameters(xWriter, Distinct(), 3);
    xWriter.WriteEndMarker();
    ASSERT_TRUE(xWriter.SaveToFile(xData / "Level.pc"));
    EXPECT_TRUE(Tevra_Chunk_Loaders::LoadFile("Level.pc"));
    EXPECT_EQ(GLYNT_GlobalParameters::GetSeaHeight(), 12.5f);
    EXPECT_EQ(GLYNT_GlobalParameters::GetAIDistanceScale(), 2.0f);
    // Version 3 carries the distance scale but not the two mission volume distances, so the 60
    // that was asked for is not stored and the default 40 stays.
    EXPECT_EQ(GLYNT_GlobalParameters::GetMissionVolumeNearDistance(), 40.0f);
    // The hook and the data root are process-wide, so they are cleared before file access shuts
    // down and the temporary folder goes.
    Tevra_Chunk_Loaders::SetUnknownChunkHandler(nullptr);
    Tevra_PlatformPath::SetDataRoot(nullptr);
    Tevra_FileAccess::Shutdown();
}
