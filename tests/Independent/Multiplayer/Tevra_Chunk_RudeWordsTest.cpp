/*
 * Feeds lists of words to the chat filter in two ways, as chunk files written and loaded by the
 * test and as raw bytes handed straight to the parser. Both end in the comms system's static word
 * list, which the tests then query. The fixture clears that list before a test, since the counts
 * depend on it starting empty.
 */
#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"
#include "Independent/Multiplayer/Tevra_Chunk_RudeWords.h"
#include "Independent/Multiplayer/Tevra_Multiplayer_Comms_System.h"
#include "Support/InputRefusalCapture.h"
#include "Support/TempFolder.h"
#include "tools/ContentWriter/Tevra_ChunkWriter.h"
#include "tools/ContentWriter/Tevra_StreamContent.h"

#include <gtest/gtest.h>

namespace
{
class RudeWordsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // File access comes up first and goes down last, so it is there for as long as the comms
        // system is.
        Tevra_FileAccess::Initialise();
        Tevra_Multiplayer_Comms_System::Initialise();
        Tevra_Multiplayer_Comms_System::ClearWordList();
    }
    void TearDown() override
    {
        Tevra_Multiplayer_Comms_System::Shutdown();
        Tevra_FileAccess::Shutdown();
    }

    bool Load(const std::vector<std::string>& xWords)
    {
        Tevra_ChunkWriter xWriter;
        Tevra_StreamContent::WriteRudeWords(xWriter, xWords);
        xWriter.WriteEndMarker();
        // Numbered so that a second Load in the same test gets a file of its own.
        const std::string xPath = m_xFolder / ("words" + std::to_string(m_uFiles++) + ".tvx");
        return xWriter.SaveToFile(xPath) && Tevra_Chunk_Loaders::LoadFile(xPath.c_str());
    }

    TempFolder m_xFolder;
    u32 m_uFiles = 0;
};
} // namespace

// Words are kept by their name hash: each once, whatever its capitals or however many chunks bring it, and the
// chat finds it in any capitals.
TEST_F(RudeWordsTest, WordsAreStoredOnceAndMatchInAnyCapitals)
{
    // Frak and FRAK share a hash and the empty word adds nothing, so this brings two words. The
    // next load adds only Gorram, making three.
    ASSERT_TRUE(Load({"Frak", "smeg", "FRAK", ""}));
    ASSERT_TRUE(Load({"smeg", "Gorram"}));
    ASSERT_TRUE(Load({}));
    EXPECT_EQ(Tevra_Multiplayer_Comms_System::GetNumberOfWords(), 3u);
    for (const char16_t* pcWord : {u"frak", u"FrAk", u"SMEG", u"gorram"})
        EXPECT_EQ(Tevra_Multiplayer_Comms_System::IsListedWord(pcWord), 2u);
    EXPECT_EQ(Tevra_Multiplayer_Comms_System::IsListedWord(u"frack"), 0u);
    char16_t acLine[] = u"what the FRAK";
    EXPECT_TRUE(Tevra_Multiplayer_Comms_System::FilterProfanity(acLine));
}

// A count past the body, or a word without its end, is refused with a report; the words before stay.
TEST_F(RudeWordsTest, ADamagedListIsRefused)
{
    InputRefusalCapture xRefusals;
    const u8 aucTwoWords[] = {'a', 'b', 'c', 0, 'd', 'e', 'f', 'g'};
    // Refused before anything is stored: the count stays 0 although "abc" is complete.
    EXPECT_FALSE(Tevra_Chunk_RudeWords::Parse(3, aucTwoWords, sizeof(aucTwoWords)));
    EXPECT_EQ(Tevra_Multiplayer_Comms_System::GetNumberOfWords(), 0u);
    // Here "abc" is stored first; then "defg" runs to the end of the bytes without a zero, and the
    // parse fails.
    EXPECT_FALSE(Tevra_Chunk_RudeWords::Parse(2, aucTwoWords, sizeof(aucTwoWords)));
    EXPECT_EQ(Tevra_Multiplayer_Comms_System::IsListedWord(u"abc"), 2u);
    EXPECT_EQ(Tevra_Multiplayer_Comms_System::GetNumberOfWords(), 1u);
    EXPECT_EQ(xRefusals.Count(), 2u);
}
