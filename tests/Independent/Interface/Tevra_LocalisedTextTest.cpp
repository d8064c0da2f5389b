/*
 * Checks the localised text stores by writing chunk files to a temporary folder and loading them
 * back: project texts by ID, page texts by page and ID, hashed texts by hash value. Initialise
 * reads the project file for one language, and further files go through the chunk loader into the
 * same static stores. Requests or chunks that do not fit the loaded data are expected as refusals,
 * and mistakes by the caller as asserts, so the tests hold a separate capture for each. The stores
 * outlive a test, so the fixture shuts them down afterwards.
 */
#include "Independent/Interface/Tevra_HashedLocalisedText.h"
#include "Independent/Interface/Tevra_LocalisedText.h"

#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/Core/Tevra_HashName.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"
#include "Support/AssertCapture.h"
#include "Support/InputRefusalCapture.h"
#include "Support/TempFolder.h"
#include "tools/ContentWriter/Tevra_ContentChunks.h"

#include <gtest/gtest.h>
#include <string>

namespace
{
class Tevra_LocalisedTextTest : public ::testing::Test
{
protected:
    void SetUp() override { Tevra_FileAccess::Initialise(); }
    void TearDown() override
    {
        Tevra_LocalisedText::Shutdown();
        Tevra_HashedLocalisedText::Shutdown();
        // A test may have left the permanent group selected, and pages loaded by later tests would
        // then survive a level reset.
        Tevra_LocalisedText::SetPageResetGroup(Tevra_LocalisedText::PAGERESETGROUP_LEVEL);
        Tevra_FileAccess::Shutdown();
    }

    // Ends the chunk stream, writes it to the temporary folder and returns the path. The end
    // marker goes into the caller's own writer, so a writer is saved once and nothing may be added
    // to it afterwards. A failed save marks the test as failed but still returns the path.
    std::string Save(const std::string& xName, Tevra_ChunkWriter& rxWriter)
    {
        rxWriter.WriteEndMarker();
        EXPECT_TRUE(rxWriter.SaveToFile(m_xFolder / xName));
        return m_xFolder / xName;
    }

    // A project text file with two texts, then a page in each of the 8 languages (page 40 + language).
    std::string ProjectFile(const std::vector<std::u16string>& xTexts)
    {
        Tevra_ChunkWriter xWriter;
        Tevra_ContentChunks::WriteLocalText(xWriter, xTexts);
        for (u32 uLanguage = 0; uLanguage < TEVRA_LT_L_NUM_LANGUAGES; ++uLanguage)
            Tevra_ContentChunks::WriteTextPage(xWriter, 40, uLanguage, "Menu",
                                               {u"page " + std::u16string(1, u'0' + uLanguage), u"second"});
        return Save("project.tvx", xWriter);
    }

    TempFolder m_xFolder;
};

// Turns a null result into "(none)", so that a missing text gives a failed comparison and not a
// read through a null pointer, and stays distinct from an empty text.
std::u16string Text(const char16_t* pwcText)
{
    return pwcText ? std::u16string(pwcText) : std::u16string(u"(none)");
}
} // namespace

TEST_F(Tevra_LocalisedTextTest, TextsResolveByIdPageAndHashInEveryLanguage)
{
    // The second text mixes accented letters, the euro sign and a character beyond U+FFFF, which
    // takes two char16_t units, so a loader that treated units as whole characters or narrowed
    // them would show here.
    const std::string xProject = ProjectFile({u"Hello", u"\u00c9t\u00e9 \u20ac \U0001F600"});
    Tevra_ChunkWriter xHashed;
    Tevra_ContentChunks::WriteHashedText(xHashed, {{Tevra_HashName("GREETING"), u"Hi"}, {7, u"seven"}});
    const std::string xHashFile = Save("hashed.tvx", xHashed);

    // Indexed by language number, so the order must follow the language constants.
    const char* const apcCodes[] = {"en", "fr", "ge", "it", "sp", "ru", "am", "jp"};
    for (u32 uLanguage = 0; uLanguage < TEVRA_LT_L_NUM_LANGUAGES; ++uLanguage)
    {
        ASSERT_TRUE(Tevra_LocalisedText::Initialise(xProject.c_str(), uLanguage));
        EXPECT_TRUE(Tevra_LocalisedText::IsOperational());
        EXPECT_EQ(Tevra_LocalisedText::GetLanguage(), uLanguage);
        EXPECT_STREQ(Tevra_LocalisedText::GetLanguageCode(), apcCodes[uLanguage]);
        EXPECT_EQ(Text(Tevra_LocalisedText::GetText(0)), u"Hello");
        EXPECT_EQ(Text(Tevra_LocalisedText::GetText(1)), u"\u00c9t\u00e9 \u20ac \U0001F600");
        // Only the page of the chosen language is loaded.
        EXPECT_EQ(Text(Tevra_LocalisedText::GetPageText(0, 40)), u"page " + std::u16string(1, u'0' + uLanguage));
        EXPECT_EQ(Text(Tevra_LocalisedText::GetPageText(1, 40)), u"second");
        ASSERT_TRUE(Tevra_Chunk_Loaders::LoadFile(xHashFile.c_str()));
        // Stored under the hash of "GREETING" and asked for as "greeting": the hash must not
        // depend on letter case.
        EXPECT_EQ(Text(Tevra_HashedLocalisedText::GetText(Tevra_HashName("greeting"))), u"Hi");
        EXPECT_EQ(Text(Tevra_HashedLocalisedText::GetText(7)), u"seven");
        EXPECT_TRUE(Tevra_HashedLocalisedText::Exists(7));
        EXPECT_FALSE(Tevra_HashedLocalisedText::Exists(8));
        // Needed before the next pass, because project texts loaded over ones still held are
        // refused with "Already allocated."
        Tevra_LocalisedText::Shutdown();
    }
    // Read after the last Shutdown: the chosen language, 7, outlives the texts.
    EXPECT_STREQ(Tevra_LocalisedText::GetLanguageName(), "japanese");
}

TEST_F(Tevra_LocalisedTextTest, MissingTextsAreReportedAndGiveNothing)
{
    Tevra_ChunkWriter xWriter;
    Tevra_ContentChunks::WriteLocalText(xWriter, {u"zero", u"one"});
    // Built by hand because the page needs an entry of length 0. The header gives page 9 and a
    // count of 2; the language word 6 follows and has to match the language passed to Initialise
    // below, or the page would be skipped.
    xWriter.BeginChunk(TEVRA_CHUNK_PTXT, 5, 0, {9, 2});
    xWriter.WriteU32(6);
    xWriter.WriteString("page");
    xWriter.WriteTextEntry(u"a");
    xWriter.WriteU32(0); // an entry without even a terminator: text ID 1 has no text
    xWriter.EndChunk();
    ASSERT_TRUE(Tevra_LocalisedText::Initialise(Save("texts.tvx", xWriter).c_str(), 6));

    // What the files lack is refused with a report; a negative ID is the caller's mistake and asserted on.
    AssertCapture xCapture;
    InputRefusalCapture xRefusals;
    EXPECT_EQ(Tevra_LocalisedText::GetText(2), nullptr);
    EXPECT_TRUE(xRefusals.HasMessage("Invalid text ID requested or executable out of date."));
    EXPECT_EQ(xCapture.Count(), 0u);
    // The message is the same as for ID 2 but comes through the assert; the count of 0 just before
    // shows that ID 2 did not take that route.
    EXPECT_EQ(Tevra_LocalisedText::GetText(-1), nullptr);
    EXPECT_TRUE(xCapture.HasMessage("Invalid text ID requested or executable out of date."));
    EXPECT_EQ(Text(Tevra_LocalisedText::GetPageText(0, 9)), u"a");
    // ID 1 is within the page's count of 2 but its entry is empty, so it has a message of its own.
    // ID 5 is past the count and draws the index message.
    EXPECT_EQ(Tevra_LocalisedText::GetPageText(1, 9), nullptr);
    EXPECT_TRUE(xRefusals.HasMessage("No text loaded for this ID in this page."));
    EXPECT_EQ(Tevra_LocalisedText::GetPageText(5, 9), nullptr);
    EXPECT_TRUE(xRefusals.HasMessage("bad localised text index 5"));
    EXPECT_EQ(Tevra_LocalisedText::GetPageText(-1, 9), nullptr);
    EXPECT_TRUE(xCapture.HasMessage("bad localised text index"));
    // A missing page gives an empty string, unlike a missing text in a page that is loaded, which
    // gives null.
    EXPECT_EQ(Text(Tevra_LocalisedText::GetPageText(0, 10)), u"");
    EXPECT_TRUE(xRefusals.HasMessage("Localised text requested from missing or invalid page."));
    EXPECT_EQ(Tevra_HashedLocalisedText::GetText(1), nullptr);
    EXPECT_TRUE(xRefusals.HasMessage("No strings loaded"));

    // Cleared so that both messages must come from the next call. Language 8 is one past the last
    // of the eight, numbered 0 to 7.
    xCapture.Clear();
    EXPECT_FALSE(Tevra_LocalisedText::Initialise("anything", 8));
    EXPECT_TRUE(xCapture.HasMessage("This is likely to cause serious memory fragmentation."));
    EXPECT_TRUE(xCapture.HasMessage("uLanguage < TEVRA_LT_L_NUM_LANGUAGES"));
}

TEST_F(Tevra_LocalisedTextTest, PagesFillElevenSlotsAndResetByGroup)
{
    Tevra_ChunkWriter xProject;
    Tevra_ContentChunks::WriteLocalText(xProject, {u"x"});
    // A page takes the group that is selected when it is loaded, so the group has to be set before
    // the load and not after it.
    Tevra_LocalisedText::SetPageResetGroup(Tevra_LocalisedText::PAGERESETGROUP_PERMANENT);
    ASSERT_TRUE(Tevra_LocalisedText::Initialise(Save("project.tvx", xProject).c_str(), 0));

    // Pages 3 and 14 share a home slot; with 12 and 25 the storage is permanent for four pages.
    Tevra_ChunkWriter xPermanent;
    // The text ends in a letter made from the page number, 14 giving 'o' and 25 giving 'z', so a
    // lookup that stops at the wrong page shows up as the wrong text.
    for (u32 uPage : {3u, 14u, 12u, 25u})
        Tevra_ContentChunks::WriteTextPage(xPermanent, uPage, 0, "p", {u"page " + std::u16string(1, u'a' + uPage % 26)});
    ASSERT_TRUE(Tevra_Chunk_Loaders::LoadFile(Save("permanent.tvx", xPermanent).c_str()));
    Tevra_LocalisedText::SetPageResetGroup(Tevra_LocalisedText::PAGERESETGROUP_LEVEL);

    // Seven level pages fill the storage; the eighth has no room.
    Tevra_ChunkWriter xLevel;
    // Eleven slots less the four permanent pages leave seven, and 100 to 107 is eight pages.
    for (u32 uPage = 100; uPage < 108; ++uPage)
        Tevra_ContentChunks::WriteTextPage(xLevel, uPage, 0, "l", {u"level"});
    {
        InputRefusalCapture xCapture;
        // Running out of slots does not fail the load: LoadFile still returns true, and the one
        // refusal is for page 107.
        ASSERT_TRUE(Tevra_Chunk_Loaders::LoadFile(Save("level.tvx", xLevel).c_str()));
        EXPECT_TRUE(xCapture.HasMessage("Out of storage space for localised text pages. You need to increase "
                                        "TEVRA_LOCALISEDTEXT_PAGE_STORAGE_SIZE."));
        EXPECT_EQ(xCapture.Count(), 1u);
    }
    for (u32 uPage = 100; uPage < 107; ++uPage)
        EXPECT_NE(Tevra_LocalisedText::FindPage(uPage), nullptr) << uPage;
    EXPECT_EQ(Tevra_LocalisedText::FindPage(107), nullptr);
    // With the storage full, page 14 must still be found although page 3 took their shared home
    // slot first.
    EXPECT_EQ(Text(Tevra_LocalisedText::GetPageText(0, 14)), u"page o");

    // A level reset drops the level pages and keeps the permanent ones.
    Tevra_LocalisedText::ResetPages(Tevra_LocalisedText::PAGERESETGROUP_LEVEL);
    EXPECT_EQ(Tevra_LocalisedText::FindPage(100), nullptr);
    // Taking out seven pages must not cut off a kept page that lies away from its home slot.
    for (u32 uPage : {3u, 14u, 12u, 25u})
        EXPECT_NE(Tevra_LocalisedText::FindPage(uPage), nullptr) << uPage;
    EXPECT_EQ(Text(Tevra_LocalisedText::GetPageText(0, 25)), u"page z");
}

TEST_F(Tevra_LocalisedTextTest, PageVersionsAndLanguages)
{
    Tevra_ChunkWriter xProject;
    Tevra_ContentChunks::WriteLocalText(xProject, {u"x"});
    const std::string xProjectPath = Save("project.tvx", xProject);

    Tevra_ChunkWriter xPages;
    Tevra_ContentChunks::WriteTextPage(xPages, 1, 0, "v4", {u"version 4"}, 4);     // no language word: English
    Tevra_ContentChunks::WriteTextPage(xPages, 2, 0, "v3", {u"version 3"}, 3);     // no name either
    Tevra_ContentChunks::WriteTextPage(xPages, 3, 2, "german", {u"Deutsch"}, 5);   // German only
    const std::string xPagesPath = Save("pages.tvx", xPages);

    for (u32 uLanguage : {0u, 2u})
    {
        ASSERT_TRUE(Tevra_LocalisedText::Initialise(xProjectPath.c_str(), uLanguage));
        AssertCapture xCapture; // none expected: pages of other languages are skipped silently
        ASSERT_TRUE(Tevra_Chunk_Loaders::LoadFile(xPagesPath.c_str()));
        EXPECT_EQ(xCapture.Count(), 0u);
        // Comparing presence with the language checks both directions: pages 1 and 2 must be there
        // for language 0 and absent for 2, and page 3 the other way round.
        EXPECT_EQ(Tevra_LocalisedText::FindPage(1) != nullptr, uLanguage == 0);
        EXPECT_EQ(Tevra_LocalisedText::FindPage(2) != nullptr, uLanguage == 0);
        EXPECT_EQ(Tevra_LocalisedText::FindPage(3) != nullptr, uLanguage == 2);
        if (uLanguage == 0)
        {
            EXPECT_EQ(Text(Tevra_LocalisedText::GetPageText(0, 1)), u"version 4");
            EXPECT_EQ(Text(Tevra_LocalisedText::GetPageText(0, 2)), u"version 3");
        }
        // Lets the next pass load the same project file again in the other language.
        Tevra_LocalisedText::Shutdown();
    }
}

TEST_F(Tevra_LocalisedTextTest, DuplicatesKeepTheFirst)
{
    Tevra_ChunkWriter xProject;
    Tevra_ContentChunks::WriteLocalText(xProject, {u"x"});
    Tevra_ContentChunks::WriteTextPage(xProject, 5, 6, "first", {u"first"});
    // The same page again, with more texts than the first had room for.
    Tevra_ContentChunks::WriteTextPage(xProject, 5, 6, "again", {u"a much longer second text", u"and another"});
    // Hash 11 comes twice. "one" stays and "uno" is dropped, so the three entries written count as
    // two.
    Tevra_ContentChunks::WriteHashedText(xProject, {{11, u"one"}, {11, u"uno"}, {12, u"two"}});
    // Set up before Initialise, because the duplicates are in the project file and are met inside
    // that call.
    InputRefusalCapture xCapture;
    ASSERT_TRUE(Tevra_LocalisedText::Initialise(Save("dupes.tvx", xProject).c_str(), 6));
    EXPECT_TRUE(xCapture.HasMessage("Text already loaded for this ID in this page."));
    EXPECT_TRUE(xCapture.HasMessage("Entry for this hash value already exists"));
    EXPECT_EQ(Text(Tevra_LocalisedText::GetPageText(0, 5)), u"first");
    // The refused page has two texts; a count of 1 shows that it did not widen the page already
    // there.
    EXPECT_EQ(Tevra_LocalisedText::FindPage(5)->GetNumStrings(), 1u);
    EXPECT_EQ(Text(Tevra_HashedLocalisedText::GetText(11)), u"one");
    EXPECT_EQ(Text(Tevra_HashedLocalisedText::GetText(12)), u"two");
    EXPECT_EQ(Tevra_HashedLocalisedText::GetCount(), 2u);
}

TEST_F(Tevra_LocalisedTextTest, MalformedTextChunksAreRefused)
{
    struct Case
    {
        const char* pcName;
        u32 uType;
        s32 iVersion;
        std::vector<u32> xHeader;
        std::vector<u8> xBody;
        const char* pcMessage;
    };
    // Writes each entry as a length word followed by its 16-bit units, without a file header. The
    // length is given apart from the text so that the two can disagree.
    auto Entries = [](std::initializer_list<std::pair<u32, std::u16string>> xEntries) {
        Tevra_ChunkWriter xBody(false);
        for (const auto& rxEntry : xEntries)
        {
            xBody.WriteU32(rxEntry.first);
            for (char16_t wc : rxEntry.second)
                xBody.WriteU16(wc);
        }
        return xBody.GetData();
    };
    // The first entry claims 500 units and holds two. The second case claims 1000 entries and
    // holds one. The odd case has three bytes after its two words, which is not a whole number of
    // 16-bit units. {2, "ab\0"} claims two units where three follow, so one is left over. The
    // explicit length of 3 keeps the zero, which a plain literal would lose.
    const Case axCases[] = {
        {"length past the chunk", TEVRA_CHUNK_PTXT, 3, {1, 1}, Entries({{500, u"ab"}}),
         "Localised text entry runs past the end of its chunk."},
        {"count past the chunk", TEVRA_CHUNK_PTXT, 3, {1, 1000}, Entries({{3, std::u16string(u"ab\0", 3)}}),
         "Localised text chunk sizes do not add up."},
        {"odd text bytes", TEVRA_CHUNK_HTXT, 0, {1}, {1, 0, 0, 0, 1, 0, 0, 0, 'a', 0, 0}, "Localised text chunk sizes do not add up."},
        {"lengths leave bytes over", TEVRA_CHUNK_PTXT, 3, {1, 1}, Entries({{2, std::u16string(u"ab\0", 3)}}), "string allocation bug"},
        {"page version too new", TEVRA_CHUNK_PTXT, 6, {1, 0}, {}, "Chunk version is greater than highest supported!"},
        {"hashed version too new", TEVRA_CHUNK_HTXT, 1, {0}, {}, "Chunk version is greater than highest supported!"},
        {"project texts outdated", TEVRA_CHUNK_LTXT, 2, {0}, {}, "Outdated Tevra_Chunk_LocalText version. Re-export your level."},
        {"project texts twice", TEVRA_CHUNK_LTXT, 3, {0}, {}, "Already allocated."},
    };
    Tevra_ChunkWriter xProject;
    Tevra_ContentChunks::WriteLocalText(xProject, {u"x"});
    // The project texts must be in place before the loop, since the case "project texts twice" is
    // refused only because of them.
    ASSERT_TRUE(Tevra_LocalisedText::Initialise(Save("project.tvx", xProject).c_str(), 0));
    for (const Case& rxCase : axCases)
    {
        Tevra_ChunkWriter xWriter;
        xWriter.BeginChunk(rxCase.uType, rxCase.iVersion, 0, rxCase.xHeader);
        xWriter.WriteBytes(rxCase.xBody.data(), rxCase.xBody.size());
        xWriter.EndChunk();
        Tevra_ContentChunks::WriteTextPage(xWriter, 77, 0, "after", {u"after"});
        AssertCapture xAsserts;
        InputRefusalCapture xCapture;
        // A refused chunk does not fail its file, so the result is true here as well; only the
        // message tells the cases apart.
        EXPECT_TRUE(Tevra_Chunk_Loaders::LoadFile(Save("bad.tvx", xWriter).c_str())) << rxCase.pcName;
        EXPECT_EQ(xAsserts.Count(), 0u) << rxCase.pcName;
        EXPECT_TRUE(xCapture.HasMessage(rxCase.pcMessage)) << rxCase.pcName;
        // The chunk after the bad one still loads.
        EXPECT_EQ(Text(Tevra_LocalisedText::GetPageText(0, 77)), u"after") << rxCase.pcName;
        // Each case loads page 77 again. Left in place, it would make the next one a duplicate and
        // add a refusal of its own.
        Tevra_LocalisedText::ResetPages(Tevra_LocalisedText::PAGERESETGROUP_LEVEL);
    }
}

TEST_F(Tevra_LocalisedTextTest, ALargeHashedStoreInHashOrderLoadsInGoodTime)
{
    // Hashes in rising order are the worst case for a tree built one key at a time; the store copes with them.
    std::vector<std::pair<u32, std::u16string>> xTexts;
    // The hashes are multiples of 3 from 0 to 299997, so they are distinct and leave gaps; 1 is in
    // a gap and must not be found.
    for (u32 u = 0; u < 100000; ++u)
        xTexts.emplace_back(u * 3, std::u16string(1, static_cast<char16_t>(u'a' + u % 26)));
    Tevra_ChunkWriter xWriter;
    Tevra_ContentChunks::WriteHashedText(xWriter, xTexts);
    // No project file is loaded first: the hashed store does not depend on
    // Tevra_LocalisedText::Initialise.
    ASSERT_TRUE(Tevra_Chunk_Loaders::LoadFile(Save("many.tvx", xWriter).c_str()));
    EXPECT_EQ(Tevra_HashedLocalisedText::GetCount(), 100000u);
    // 99999 % 26 is 3, so the last text is "d".
    EXPECT_EQ(Text(Tevra_HashedLocalisedText::GetText(3 * 99999)), std::u16string(1, u'a' + 99999 % 26));
    EXPECT_FALSE(Tevra_HashedLocalisedText::Exists(1));
}
