// The game's text files by language and the checked lookup of game text IDs.

#include "Game/Independent/Interface/GLYNT_Text_Enums.h"
#include "Game/Independent/Interface/GLYNT_Text_System.h"

#include "Independent/FileAccess/Tevra_FileAccess.h"
#include "Independent/Interface/Tevra_LocalisedText.h"
#include "Support/AssertCapture.h"
#include "Support/InputRefusalCapture.h"
#include "Support/TempCurrentDirectory.h"
#include "tools/ContentWriter/Tevra_ChunkWriter.h"
#include "tools/ContentWriter/Tevra_ContentChunks.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
namespace CC = Tevra_ContentChunks;

// The folder is a member, so it exists before SetUp opens the file access and goes only after
// TearDown has closed it. Each test therefore sees just the text files it wrote itself.
class GameText : public ::testing::Test
{
protected:
    void SetUp() override { Tevra_FileAccess::Initialise(); }
    void TearDown() override
    {
        // The texts go before the file access, the reverse of the order they came up in.
        Tevra_LocalisedText::Shutdown();
        Tevra_FileAccess::Shutdown();
    }
    // Takes a path relative to the test's folder and makes the directories it needs. It adds the
    // end marker itself, so a writer should arrive with only its chunks and be saved once.
    void Save(const std::string& xPath, Tevra_ChunkWriter& rxWriter)
    {
        std::filesystem::create_directories((m_xFolder.Path() / xPath).parent_path());
        rxWriter.WriteEndMarker();
        rxWriter.SaveToFile((m_xFolder.Path() / xPath).string());
    }
    // The American texts: every game text ID, a front-end page and the Japanese cutscene page only.
    void WriteAmerican()
    {
        // One text for every ID, with the last marked, so that a lookup at the very end of the
        // table can be told from any other.
        std::vector<std::u16string> xTexts(GLYNT_Text_Enums::GLYNT_TEXT_ID_NUM_TAGS, u"text");
        xTexts.back() = u"last";
        Tevra_ChunkWriter xGame;
        CC::WriteLocalText(xGame, xTexts);
        Save("Text/American.tvx", xGame);
        Tevra_ChunkWriter xFrontEnd;
        // The tests look the pages up by number: 40 stands for the front-end file and 41 for the
        // cutscene file.
        CC::WriteTextPage(xFrontEnd, 40, 7, "frontend", {u"Start"});
        Save("Text/GLYNT_FE_American.tvx", xFrontEnd);
        Tevra_ChunkWriter xCutscene;
        CC::WriteTextPage(xCutscene, 41, 7, "cutscene", {u"Intro"});
        Save("Text/CSText/CS_Jp.tvx", xCutscene);
    }

    TempCurrentDirectory m_xFolder;
};
} // namespace

TEST_F(GameText, LanguageSevenLoadsTheAmericanTextsAndTheJapaneseCutscenesAsPermanentPages)
{
    WriteAmerican();
    AssertCapture xAsserts;
    ASSERT_TRUE(GLYNT_Text_System::Initialise(7));
    // No assert at all means that every file language 7 asks for was among the three written.
    EXPECT_EQ(xAsserts.Count(), 0u);
    EXPECT_STREQ(GLYNT_Text_System::GetFiles(7).pcCutscene, "Text\\CSText\\CS_Jp.tvx");
    ASSERT_NE(Tevra_LocalisedText::FindPage(40), nullptr);
    ASSERT_NE(Tevra_LocalisedText::FindPage(41), nullptr);
    // A level reset drops the pages of the level group. Page 41 survives, so Initialise must have
    // loaded it under another group, and the check below shows that the current group is the level
    // one again afterwards.
    Tevra_LocalisedText::ResetPages(Tevra_LocalisedText::PAGERESETGROUP_LEVEL);
    EXPECT_NE(Tevra_LocalisedText::FindPage(41), nullptr) << "the pages outlive a level reset";
    EXPECT_EQ(Tevra_LocalisedText::GetPageResetGroup(), static_cast<u32>(Tevra_LocalisedText::PAGERESETGROUP_LEVEL));
}

TEST_F(GameText, IdsOutsideTheTableAreReportedAndGiveNull)
{
    WriteAmerican();
    {
        // The missing cutscene file is reported here; the capture takes the report, and Initialise
        // still answers true.
        AssertCapture xAsserts; // no cutscene text for language 6 here
        ASSERT_TRUE(GLYNT_Text_System::Initialise(6));
    }
    // 1513 is the last ID of a table of 1514. The text is copied into a string so that characters
    // are compared and not pointers.
    EXPECT_EQ(std::u16string(GLYNT_Text_Enums::GetText(1513)), u"last");
    // 1514 is the first ID past the end, and -1 checks that a negative ID is caught before it is
    // used as an index.
    for (s32 iID : {1514, -1})
    {
        AssertCapture xAsserts;
        EXPECT_EQ(GLYNT_Text_Enums::GetText(iID), nullptr) << iID;
        EXPECT_TRUE(xAsserts.HasMessage("Invalid text index")) << iID;
    }
}

TEST_F(GameText, MissingFilesAreReportedAndStartUpGoesOn)
{
    WriteAmerican();
    {
        AssertCapture xAsserts; // language 5 has no cutscene file here
        EXPECT_TRUE(GLYNT_Text_System::Initialise(5));
        // A missing cutscene file is only an assert and start-up still succeeds. A missing project
        // text file makes Initialise answer false, as the second half shows.
        EXPECT_TRUE(xAsserts.HasMessage("Failed to load cutscene text"));
    }
    // The American texts are dropped before the second start, so nothing loaded earlier is left
    // for it.
    Tevra_LocalisedText::Shutdown();
    AssertCapture xAsserts; // nothing at all in English
    InputRefusalCapture xRefusals;
    // No file was written for language 0. Both messages come from this one call, so the failed
    // project text does not stop it from going on to the cutscene text. They arrive by different
    // routes, hence the two captures.
    EXPECT_FALSE(GLYNT_Text_System::Initialise(0));
    EXPECT_TRUE(xRefusals.HasMessage("Unable to load project text file"));
    EXPECT_TRUE(xAsserts.HasMessage("Failed to load cutscene text"));
}
