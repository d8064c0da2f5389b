// The PHON chunk: phonons written by the content writer in each version's layout, loaded through the chunk loader.

#include "Independent/Sound/Tevra_Chunk_Phonon.h"

#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"
#include "Independent/Sound/Tevra_Phonon.h"
#include "Support/AssertCapture.h"
#include "Support/InputRefusalCapture.h"
#include "Support/TempFolder.h"
#include "tools/ContentWriter/Tevra_SoundContent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
using Tevra_SoundContent::PhononRecord;

// Fixture for the phonon reader: Load writes records in a chosen version's layout and reads them
// back through the loader. Phonons are static and pile up over the loads of one test, so a test
// that needs a clean count calls Tevra_Phonon::Reset() between loads.
class PhononChunkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Tevra_FileAccess::Initialise();
        // The PHON reader is registered by hand, as no sound system is started here that could do
        // it. TearDown drops the phonons first, then the reader, then file access.
        Tevra_Chunk_Phonon::RegisterChunkReader();
    }
    void TearDown() override
    {
        Tevra_Phonon::Shutdown();
        Tevra_Chunk_Phonon::UnregisterChunkReader();
        Tevra_FileAccess::Shutdown();
    }
    // The version picks the record layout to write. iCount lets a test state a record count that
    // differs from the records given, as the bad-chunk test does with 3 for a single record.
    bool Load(const std::vector<PhononRecord>& xPhonons, s32 iVersion, s32 iFlags = 0, s32 iCount = -1)
    {
        Tevra_ChunkWriter xFile;
        Tevra_SoundContent::WritePhonons(xFile, xPhonons, iVersion, iFlags, iCount);
        xFile.WriteEndMarker();
        const std::string xPath = m_xFolder / ("phonons" + std::to_string(m_uFiles++) + ".pc");
        return xFile.SaveToFile(xPath) && Tevra_Chunk_Loaders::LoadFile(xPath.c_str());
    }

    TempFolder m_xFolder;
    u32 m_uFiles = 0;
};

// The values differ from the defaults that older versions fall back on, so a test can tell a field
// that was read from one that was filled in. The outer half extents 2, 3 and 6 are chosen for
// their whole diagonal: the root of 4 + 9 + 36 is 7. No phonon ID is set, which leaves the phonon
// to take an automatic one.
PhononRecord Record(u32 uSoundID, u32 uFlags)
{
    PhononRecord xRecord;
    xRecord.uSoundID = uSoundID;
    xRecord.afPosition[1] = -2.0f;
    xRecord.fOuterRadius = 12.0f;
    xRecord.fMinDelay = 1.5f;
    xRecord.fMaxDelay = 4.0f;
    xRecord.fStartDelay = 2.0f;
    xRecord.uFlags = uFlags;
    xRecord.afInnerHalfExtents[0] = 1.0f;
    xRecord.afOuterHalfExtents[0] = 2.0f;
    xRecord.afOuterHalfExtents[1] = 3.0f;
    xRecord.afOuterHalfExtents[2] = 6.0f;
    xRecord.afOrientation[3] = 0.5f;
    return xRecord;
}
} // namespace

TEST_F(PhononChunkTest, OldRecordsTakeTheDefaultsOfTheFieldsTheyLack)
{
    // Every flag set: a version-4 record knows only the repeat, panning and gate-inside bits.
    ASSERT_TRUE(Load({Record(31, 0xFF)}, 4));
    ASSERT_EQ(Tevra_Phonon::GetNumberOfPhonons(), 1u);
    const Tevra_Phonon* pxPhonon = Tevra_Phonon::Find(Tevra_Phonon::FIRST_AUTOMATIC_ID);
    ASSERT_NE(pxPhonon, nullptr);
    EXPECT_EQ(pxPhonon->m_iSoundID, 31);
    EXPECT_EQ(pxPhonon->m_xPosition.y, -2.0f);
    // The record says 1 here, 6 for the outer z below and 0.5 for the orientation. The 5, 10 and 1
    // expected instead are defaults, as version 4 does not read those fields.
    EXPECT_EQ(pxPhonon->m_xInnerHalfExtents.x, 5.0f);
    EXPECT_EQ(pxPhonon->m_xOuterHalfExtents.z, 10.0f);
    EXPECT_EQ(pxPhonon->m_afOrientation[3], 1.0f);
    EXPECT_TRUE(pxPhonon->m_bRepeat);
    EXPECT_TRUE(pxPhonon->m_bUse3DPanning);
    EXPECT_TRUE(pxPhonon->m_bGateExcludesInside);
    EXPECT_FALSE(pxPhonon->m_bUseBoxRadii);
    EXPECT_FALSE(pxPhonon->m_bRandomStartDelay);
    EXPECT_FALSE(pxPhonon->m_bUseGateBox);
    EXPECT_FALSE(pxPhonon->m_bUseOrientation);
    // On at the start before version 6, whatever bit 4 says; ready to be set up, first play after both delays.
    EXPECT_TRUE(pxPhonon->m_bStartEnabled);
    EXPECT_TRUE(pxPhonon->m_bEnabled);
    EXPECT_TRUE(pxPhonon->m_bNeedsSetup);
    // Start delay 2.0 plus minimum delay 1.5. The maximum of 4.0 plays no part.
    EXPECT_EQ(pxPhonon->m_fTimer, 3.5f);
    // With box radii off, the plain outer radius decides how far the phonon is heard.
    EXPECT_EQ(pxPhonon->m_fAudibleRadius, 12.0f);
    EXPECT_EQ(pxPhonon->m_iHandle, -1);
}

TEST_F(PhononChunkTest, EachVersionReadsTheFlagsAndFieldsItHas)
{
    // What the same record should give in each version: box radii are read from version 5 on in
    // these cases, orientation by version 8 and the random start delay by version 9.
    struct Case
    {
        s32 iVersion;
        bool bRandomStart;
        bool bOrientation;
        bool bStartEnabled;
    };
    // Bit 4 (on at start) clear: off from version 6.
    for (const Case& rxCase : {Case{5, false, false, true}, Case{8, false, true, false}, Case{9, true, true, false},
                               Case{10, true, true, false}})
    {
        SCOPED_TRACE(rxCase.iVersion);
        // 0x6F sets bits 0 to 3, 5 and 6 and leaves bit 4 clear.
        PhononRecord xRecord = Record(40, 0x6F);
        xRecord.uPhononID = 70;
        ASSERT_TRUE(Load({xRecord}, rxCase.iVersion));
        // ID 70 is in the record for each case, but version 5 does not read it and hands out an
        // automatic ID instead.
        const Tevra_Phonon* pxPhonon =
            Tevra_Phonon::Find(rxCase.iVersion >= 6 ? 70 : Tevra_Phonon::FIRST_AUTOMATIC_ID);
        ASSERT_NE(pxPhonon, nullptr);
        EXPECT_TRUE(pxPhonon->m_bUseBoxRadii);
        EXPECT_EQ(pxPhonon->m_bRandomStartDelay, rxCase.bRandomStart);
        EXPECT_EQ(pxPhonon->m_bUseOrientation, rxCase.bOrientation);
        EXPECT_EQ(pxPhonon->m_afOrientation[3], rxCase.bOrientation ? 0.5f : 1.0f);
        EXPECT_EQ(pxPhonon->m_bStartEnabled, rxCase.bStartEnabled);
        EXPECT_EQ(pxPhonon->m_bEnabled, rxCase.bStartEnabled);
        // A box phonon is heard out to its outer corner.
        EXPECT_FLOAT_EQ(pxPhonon->m_fAudibleRadius, 7.0f);
        // Versions 8, 9 and 10 all load ID 70, which would be refused as taken if the previous
        // phonon were still there.
        Tevra_Phonon::Reset();
    }
}

// Names of 18 and 3 characters, then none, make the gaps between records uneven. A wrong skip
// would shift every later field, which the second record's position and the third's sound ID would
// show.
TEST_F(PhononChunkTest, NamesAfterRecordsAreSkipped)
{
    PhononRecord xFirst = Record(1, 0x10);
    xFirst.xName = "a long phonon name";
    PhononRecord xSecond = Record(2, 0x10);
    xSecond.xName = "abc";
    xSecond.afPosition[0] = 9.0f;
    PhononRecord xThird = Record(3, 0x10);
    ASSERT_TRUE(Load({xFirst, xSecond, xThird}, 10, Tevra_Chunk_Phonon::FLAG_NAMED));
    ASSERT_EQ(Tevra_Phonon::GetNumberOfPhonons(), 3u);
    const Tevra_Phonon* pxSecond = Tevra_Phonon::Find(Tevra_Phonon::FIRST_AUTOMATIC_ID + 1);
    ASSERT_NE(pxSecond, nullptr);
    EXPECT_EQ(pxSecond->m_iSoundID, 2);
    EXPECT_EQ(pxSecond->m_xPosition.x, 9.0f);
    EXPECT_EQ(Tevra_Phonon::Find(Tevra_Phonon::FIRST_AUTOMATIC_ID + 2)->m_iSoundID, 3);
}

TEST_F(PhononChunkTest, IdsCountersAndBadChunks)
{
    // An explicit ID moves the automatic count past it; a taken ID is reported and makes no phonon.
    PhononRecord xExplicit = Record(1, 0x10);
    // Takes the first automatic ID plus 5, so the automatic record loaded after it must get plus
    // 6.
    xExplicit.uPhononID = Tevra_Phonon::FIRST_AUTOMATIC_ID + 5;
    PhononRecord xAutomatic = Record(2, 0x10);
    {
        InputRefusalCapture xRefusals;
        // The third record repeats the first one's ID. It is dropped on its own: the load still
        // succeeds and the other two phonons stay.
        ASSERT_TRUE(Load({xExplicit, xAutomatic, xExplicit}, 10));
        EXPECT_TRUE(xRefusals.HasMessage("Phonon ID is taken."));
    }
    EXPECT_EQ(Tevra_Phonon::GetNumberOfPhonons(), 2u);
    EXPECT_EQ(Tevra_Phonon::Find(Tevra_Phonon::FIRST_AUTOMATIC_ID + 6)->m_iSoundID, 2);
    Tevra_Phonon::Reset();

    // More records than the chunk holds: nothing is made. Unknown versions are reported and read.
    {
        InputRefusalCapture xRefusals;
        // The count says 3 but the body holds one record. Even that whole record is not made, yet
        // the load itself succeeds.
        ASSERT_TRUE(Load({Record(1, 0)}, 10, 0, 3));
        EXPECT_TRUE(xRefusals.HasMessage("more records than its body"));
        EXPECT_EQ(Tevra_Phonon::GetNumberOfPhonons(), 0u);
    }
    // One version below the known range and one above. Each load still makes its phonon, which
    // gives the count of 2 that the last check also relies on.
    for (s32 iVersion : {3, 11})
    {
        InputRefusalCapture xRefusals;
        ASSERT_TRUE(Load({Record(1, 0)}, iVersion));
        EXPECT_TRUE(xRefusals.HasMessage(iVersion < 4 ? "incompatible phonon chunk version"
                                                     : "unknown phonon chunk version, please abort"));
    }
    EXPECT_EQ(Tevra_Phonon::GetNumberOfPhonons(), 2u);
    // A name that runs past the chunk ends the reading.
    {
        InputRefusalCapture xRefusals;
        Tevra_ChunkWriter xFile;
        PhononRecord xNamed = Record(5, 0x10);
        xNamed.xName = "abcdefg";
        Tevra_SoundContent::WritePhonons(xFile, {xNamed}, 10, Tevra_Chunk_Phonon::FLAG_NAMED);
        // Takes the last 4 bytes off, so the 7-character name is no longer whole.
        xFile.GetData().resize(xFile.GetSize() - 4);
        // The chunk starts 8 bytes into this writer, with its size field 4 bytes further on, and
        // its size leaves those first 8 bytes out. It is patched before the end marker is added,
        // which would otherwise be counted in.
        xFile.PatchU32(8 + 4, static_cast<u32>(xFile.GetSize() - 8));
        xFile.WriteEndMarker();
        ASSERT_TRUE(xFile.SaveToFile(m_xFolder / "short.pc"));
        Tevra_Chunk_Loaders::LoadFile((m_xFolder / "short.pc").c_str());
        EXPECT_TRUE(xRefusals.HasMessage("Phonon record runs past the chunk."));
    }
    // Still the two phonons from versions 3 and 11: the record whose name is cut short makes none.
    EXPECT_EQ(Tevra_Phonon::GetNumberOfPhonons(), 2u);
}
