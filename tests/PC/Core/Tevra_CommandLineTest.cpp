/*
 * Checks how a command line becomes settings (full screen, level name, ignoring of asserts) and
 * how one line is built from a shell's argument array. The parsed results are static state that
 * outlasts the call, so the fixture clears them before and after each of its tests, and the table
 * test clears them again for every row. A built line is also fed back to the parser, to show that
 * both sides agree on quoting. The last test needs no fixture but changes the process's current
 * directory, which it has to put back.
 */
#include "Independent/Core/Tevra_Platform.h"

#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Support/AssertCapture.h"

#include <climits>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace
{
class CommandLine : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Two resets are needed because -noassert acts on a flag that Tevra_Assert holds, while
        // the level name and full screen belong to the platform.
        Tevra_Platform::ResetCommandLine();
        Tevra_Assert::SetIgnoreAll(false);
    }
    void TearDown() override
    {
        Tevra_Platform::ResetCommandLine();
        Tevra_Assert::SetIgnoreAll(false);
    }
};

// Puts a program name in front as argv[0], which the builder leaves out of its result: Built({})
// gives an empty line, not "glynt".
std::string Built(std::initializer_list<const char*> xArguments)
{
    std::vector<const char*> xArgv{"glynt"};
    xArgv.insert(xArgv.end(), xArguments);
    char* pcLine = Tevra_Platform::BuildCommandLine(static_cast<s32>(xArgv.size()), xArgv.data());
    // A std::string must not be made from a null pointer, and the marker keeps a null result
    // distinct from an empty line. The text is copied before the array, which the caller owns, is
    // deleted.
    std::string xLine = pcLine ? pcLine : "<null>";
    TEVRA_DELETE_ARRAY(pcLine);
    return xLine;
}
} // namespace

TEST_F(CommandLine, WordsAreAcceptedOrRefusedAsTheTableSays)
{
    struct Case
    {
        const char* pcLine;
        // A refused line is not rolled back. The fields below give the state left by the words
        // before the refused one, so "-subwindow \"" fails and still turns full screen off.
        bool bAccepted;
        bool bFullScreen;
        const char* pcLevel;
        bool bNoAssert;
    };
    // -batch and -noassert match as prefixes, so "-batchmode" passes while the shorter "-bat"
    // fails; -subwindow has to match whole. Quotes around a whole word are stripped and the blanks
    // inside them kept. Quotes within a word stay in the name but still hold a blank together, as
    // in a"b c"d.
    const Case axCases[] = {
        {"", true, true, "", false},
        {"   \t ", true, true, "", false},
        {"-subwindow", true, false, "", false},
        {"-SUBWINDOW", true, false, "", false},
        {"-subwindowx", false, true, "", false},
        {"-batch", true, true, "", false},
        {"-batchmode", true, true, "", false},
        {"-BATCH2", true, true, "", false},
        {"-bat", false, true, "", false},
        {"-noassert", true, true, "", true},
        {"-noassertions", true, true, "", true},
        {"-noasser", false, true, "", false},
        {"-", false, true, "", false},
        {"Training", true, true, "Training", false},
        {"  Training  -subwindow ", true, false, "Training", false},
        {"Training Village", false, true, "Training", false}, // a second level name
        {"\"My Level\"", true, true, "My Level", false},
        {"\" My Level \" -subwindow", true, false, "My Level", false},
        {"\"My Level", false, true, "", false}, // an unclosed quote fails the whole line
        {"-subwindow \"", false, false, "", false},
        {"\"\"", true, true, "", false},
        {"a\"b c\"d", true, true, "a\"b c\"d", false},
        {"-unknown Training", false, true, "", false},
        {"Training -unknown -subwindow", false, true, "Training", false}, // stops at the first refused word
    };
    for (const Case& rxCase : axCases)
    {
        Tevra_Platform::ResetCommandLine();
        Tevra_Assert::SetIgnoreAll(false);
        // The brackets in the message make blanks and the empty line visible when a row fails.
        // EXPECT rather than ASSERT lets the remaining rows run.
        EXPECT_EQ(Tevra_Platform::ProcessCommandLine(rxCase.pcLine), rxCase.bAccepted) << "[" << rxCase.pcLine << "]";
        EXPECT_EQ(Tevra_Platform::GetFullScreen(), rxCase.bFullScreen) << "[" << rxCase.pcLine << "]";
        EXPECT_STREQ(Tevra_Platform::GetCommandLineLevel(), rxCase.pcLevel) << "[" << rxCase.pcLine << "]";
        EXPECT_EQ(Tevra_Assert::GetIgnoreAll(), rxCase.bNoAssert) << "[" << rxCase.pcLine << "]";
    }
}

TEST_F(CommandLine, LevelNameIsCutToItsBuffer)
{
    const std::string xLong(400, 'L');
    EXPECT_TRUE(Tevra_Platform::ProcessCommandLine(xLong.c_str()));
    // The cut is no refusal: of 400 characters the first 259 are kept and the line is still
    // accepted.
    EXPECT_EQ(std::string(Tevra_Platform::GetCommandLineLevel()), xLong.substr(0, 259));
}

TEST_F(CommandLine, ALevelNameCutToItsBufferIsReportedAndForgottenByTheReset)
{
    // The longest name that fits. It must pass silently, and one more character, 260 in all, must
    // set the flag and print the message.
    const std::string xLongest(259, 'L');
    DebugOutputCapture xOutput;
    EXPECT_TRUE(Tevra_Platform::ProcessCommandLine(xLongest.c_str()));
    EXPECT_FALSE(Tevra_Platform::WasCommandLineLevelCut());
    // Has to be checked before the second call, because the same capture goes on collecting its
    // output.
    EXPECT_EQ(xOutput.Text(), "");

    Tevra_Platform::ResetCommandLine();
    EXPECT_TRUE(Tevra_Platform::ProcessCommandLine((xLongest + "X").c_str()));
    EXPECT_TRUE(Tevra_Platform::WasCommandLineLevelCut());
    EXPECT_NE(xOutput.Text().find("is longer than 259 characters"), std::string::npos) << xOutput.Text();

    Tevra_Platform::ResetCommandLine();
    EXPECT_FALSE(Tevra_Platform::WasCommandLineLevelCut());
}

TEST_F(CommandLine, ArgumentsFromTheShellKeepTheirWords)
{
    // No arguments give an empty line, not a null one. A space or a tab makes the builder add
    // quotes, and an empty argument becomes a pair of quotes so that it isn't lost.
    EXPECT_EQ(Built({}), "");
    EXPECT_EQ(Built({"-subwindow", "Training"}), "-subwindow Training");
    EXPECT_EQ(Built({"My Level", "-noassert"}), "\"My Level\" -noassert");
    EXPECT_EQ(Built({"tab\there", ""}), "\"tab\there\" \"\"");

    // The quoted argument reaches the level name whole.
    const std::string xLine = Built({"My Level", "-subwindow"});
    EXPECT_TRUE(Tevra_Platform::ProcessCommandLine(xLine.c_str()));
    EXPECT_STREQ(Tevra_Platform::GetCommandLineLevel(), "My Level");
    EXPECT_FALSE(Tevra_Platform::GetFullScreen());
}

TEST(WorkingFolder, BecomesTheProgramsFolder)
{
    char acStart[PATH_MAX];
    ASSERT_NE(getcwd(acStart, sizeof(acStart)), nullptr);
    char acTemplate[] = "/tmp/glynt_folder_XXXXXX";
    ASSERT_NE(mkdtemp(acTemplate), nullptr);
    const std::string xFolder = acTemplate;

    // Only the folder part matters: the new folder is empty, so no program of that name exists
    // there. The comparison below relies on /tmp not being a symbolic link, since getcwd returns
    // the resolved path.
    Tevra_Platform::SetWorkingFolderFromCommandLine((xFolder + "/glynt").c_str());
    char acNow[PATH_MAX];
    ASSERT_NE(getcwd(acNow, sizeof(acNow)), nullptr);
    EXPECT_EQ(std::string(acNow), xFolder);

    // No folder in the path, or only the root's separator: the current directory stays.
    Tevra_Platform::SetWorkingFolderFromCommandLine("glynt");
    Tevra_Platform::SetWorkingFolderFromCommandLine("/glynt");
    Tevra_Platform::SetWorkingFolderFromCommandLine("");
    ASSERT_NE(getcwd(acNow, sizeof(acNow)), nullptr);
    EXPECT_EQ(std::string(acNow), xFolder);

    // Go back before the folder is removed, or later tests would run in a directory that no longer
    // exists.
    ASSERT_EQ(chdir(acStart), 0);
    rmdir(xFolder.c_str());

    char acProgram[PATH_MAX];
    ASSERT_TRUE(Tevra_Platform::GetProgramPath(acProgram, sizeof(acProgram)));
    // Ties the test to the name of the test binary: its path has to contain this text.
    EXPECT_NE(std::string(acProgram).find("foundation_tests"), std::string::npos);
    // Four bytes cannot hold the path, and the call reports failure instead of success with a
    // shortened one.
    EXPECT_FALSE(Tevra_Platform::GetProgramPath(acProgram, 4));
}
