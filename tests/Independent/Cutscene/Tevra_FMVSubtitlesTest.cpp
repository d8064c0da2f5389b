// Movie subtitles: the SUBT table and the subtitle showing at a movie time, with its fade.

#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/Cutscene/Tevra_FMVSubtitles.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"
#include "Independent/Interface/Tevra_HashedLocalisedText.h"
#include "Support/InputRefusalCapture.h"
#include "Support/TempFolder.h"
#include "tools/ContentWriter/Tevra_CutsceneChunks.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using Entries = std::vector<Tevra_FMVSubtitles::Entry>;

class FMVSubtitlesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Tevra_FileAccess::Initialise();
        Tevra_FMVSubtitles::RegisterReader(true);
    }

    void TearDown() override
    {
        Tevra_FMVSubtitles::Clear();
        Tevra_FMVSubtitles::RegisterReader(false);
        Tevra_FileAccess::Shutdown();
    }

    void Load(Tevra_ChunkWriter& rxWriter)
    {
        rxWriter.WriteEndMarker();
        const std::string xPath = m_xFolder / ("subtitles" + std::to_string(m_iFiles++) + ".tvx");
        ASSERT_TRUE(rxWriter.SaveToFile(xPath));
        Tevra_Chunk_Loaders::LoadFile(xPath.c_str());
    }

    void Load(const Entries& xEntries, s32 iVersion = TEVRA_CHUNK_FMVSUBTITLES_VERSION)
    {
        Tevra_ChunkWriter xWriter;
        Tevra_CutsceneChunks::WriteSubtitles(xWriter, xEntries, iVersion);
        Load(xWriter);
    }

    TempFolder m_xFolder;
    s32 m_iFiles = 0;
};
} // namespace

// The first entry in table order that covers the time shows, from its start up to (not at) its end, fading in and
// out over a quarter of a second.
TEST_F(FMVSubtitlesTest, TheFirstCoveringEntryShowsWithItsFade)
{
    Load({{1.0f, 3.0f, 0x11}, {2.0f, 5.0f, 0x22}, {4.9f, 6.0f, 0x33}});
    ASSERT_EQ(Tevra_FMVSubtitles::GetNumberOfEntries(), 3u);
    const struct
    {
        f32 fTime;
        s32 iEntry;
        f32 fFade;
    } axCases[] = {
        {0.5f, -1, 0.0f}, {1.0f, 0, 0.0f}, {1.1f, 0, 0.4f}, {2.0f, 0, 1.0f},  {2.9f, 0, 0.4f},
        {3.0f, 1, 1.0f},  {4.95f, 1, 0.2f}, {5.0f, 2, 0.4f}, {6.0f, -1, 0.0f},
    };
    for (const auto& rxCase : axCases)
    {
        SCOPED_TRACE(rxCase.fTime);
        f32 fFade = -1.0f;
        EXPECT_EQ(Tevra_FMVSubtitles::FindEntry(rxCase.fTime, fFade), rxCase.iEntry);
        EXPECT_NEAR(fFade, rxCase.fFade, 1.0e-5f);
    }
}

// The text is the hashed localised text of the entry; an entry without a text hash shows nothing.
TEST_F(FMVSubtitlesTest, TheTextComesFromItsHash)
{
    ASSERT_TRUE(Tevra_HashedLocalisedText::Initialise(4, 64));
    ASSERT_TRUE(Tevra_HashedLocalisedText::AddText(0x11, u"Over the wall"));
    Load({{0.0f, 1.0f, 0x11}, {1.0f, 2.0f, 0}});
    f32 fFade = 0.0f;
    const char16_t* pwcText = Tevra_FMVSubtitles::GetSubtitle(0.5f, fFade);
    ASSERT_NE(pwcText, nullptr);
    EXPECT_EQ(std::u16string(pwcText), u"Over the wall");
    EXPECT_EQ(fFade, 1.0f);
    EXPECT_EQ(Tevra_FMVSubtitles::GetSubtitle(1.5f, fFade), nullptr);
    Tevra_HashedLocalisedText::Shutdown();
}

// A new table replaces the old one (an empty one empties it); a chunk of an unknown version or whose count does
// not fit it is refused and the table stays.
TEST_F(FMVSubtitlesTest, ANewTableReplacesTheOldAndABadOneIsRefused)
{
    Load({{0.0f, 1.0f, 0x11}, {1.0f, 2.0f, 0x22}});
    InputRefusalCapture xRefusals;
    Load({{5.0f, 6.0f, 0x33}}, 1);
    EXPECT_TRUE(xRefusals.HasMessage("Unsupported chunk version."));
    Tevra_ChunkWriter xWriter;
    xWriter.BeginChunk(TEVRA_CHUNK_SUBT, TEVRA_CHUNK_FMVSUBTITLES_VERSION);
    xWriter.WriteU32(0x10000000);
    xWriter.WriteF32(0.0f);
    xWriter.EndChunk();
    Load(xWriter);
    EXPECT_TRUE(xRefusals.HasMessage("does not fit"));
    EXPECT_EQ(Tevra_FMVSubtitles::GetNumberOfEntries(), 2u);

    Load({});
    EXPECT_EQ(Tevra_FMVSubtitles::GetNumberOfEntries(), 0u);
    f32 fFade = 0.0f;
    EXPECT_EQ(Tevra_FMVSubtitles::FindEntry(0.5f, fFade), -1);
}
