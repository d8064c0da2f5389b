/*
 * Checks the text log files and the debug output of the platform layer, working in a temporary
 * current directory so that relative paths land there. Timed entries depend on a remembered set of
 * files: the first one for a path empties the file and writes a header, later ones append. Plain
 * entries bypass that set and simply append. Reset forgets the set, so tests that write timed
 * entries call it before they end.
 */
#include "Independent/Debugging/Tevra_PlatformDebug.h"

#include "Support/AssertCapture.h"
#include "Support/TempCurrentDirectory.h"
#include "Support/TextShape.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace
{
// The clock differs from run to run, so entries are compared by shape instead of by exact text.
const std::string DATE_AND_TIME = "~, ~ ##, #### ##:##:##";
}

TEST(Tevra_PlatformLogfile, FirstTimedEntryEmptiesTheFileAndWritesTheHeader)
{
    TempCurrentDirectory xDirectory;
    std::filesystem::create_directory("Logfiles");
    // Old content that must be gone afterwards, which shows that the first timed entry truncates
    // instead of appending.
    std::ofstream("Logfiles/Entities.txt") << "left over from an earlier run\n";

    Tevra_PlatformLogfile::LogWithTime("Logfiles\\Entities.txt", "first %d", 1);
    Tevra_PlatformLogfile::LogWithTime("Logfiles\\Entities.txt", "second %s", "entry");
    const std::string xText = xDirectory.ReadFile("Logfiles/Entities.txt");
    EXPECT_TRUE(MatchesShape(xText, "Tevra Logfile \"Logfiles\\Entities.txt\", opened " + DATE_AND_TIME +
                                        "\n\nfirst 1\t(" + DATE_AND_TIME + ")\n\nsecond entry\t(" + DATE_AND_TIME +
                                        ")\n\n"))
        << xText;

    // Plain entries append without header or time.
    Tevra_PlatformLogfile::Log("Logfiles\\Entities.txt", "plain %c", 'x');
    // AppendText writes its text as it stands, so the %d reaches the file unexpanded.
    Tevra_PlatformLogfile::AppendText("Logfiles\\Entities.txt", "%d unformatted");
    EXPECT_EQ(xDirectory.ReadFile("Logfiles/Entities.txt"), xText + "plain x%d unformatted");

    // A new run (the set forgotten) starts the file afresh.
    Tevra_PlatformLogfile::Reset();
    Tevra_PlatformLogfile::LogWithTime("Logfiles\\Entities.txt", "third");
    const std::string xRestarted = xDirectory.ReadFile("Logfiles/Entities.txt");
    // Searching backwards from position 0 can only match at the very start, so this is a "starts
    // with" check.
    EXPECT_EQ(xRestarted.rfind("Tevra Logfile \"Logfiles\\Entities.txt\", opened ", 0), 0u);
    EXPECT_EQ(xRestarted.find("first 1"), std::string::npos);
    EXPECT_NE(xRestarted.find("\n\nthird\t("), std::string::npos);

    Tevra_PlatformLogfile::Reset(); // the set's names are tracked blocks
}

TEST(Tevra_PlatformLogfile, MakesTheFolderOneLevelDeepOnly)
{
    TempCurrentDirectory xDirectory;
    // The directory starts without a Logfiles folder; the entry itself brings it into being.
    Tevra_PlatformLogfile::Log("Logfiles\\Memory.txt", "%s", "made");
    EXPECT_EQ(xDirectory.ReadFile("Logfiles/Memory.txt"), "made");

    // A path written in another case reaches the same folder.
    Tevra_PlatformLogfile::AppendText("logfiles\\Memory.txt", " again");
    EXPECT_EQ(xDirectory.ReadFile("Logfiles/Memory.txt"), "made again");

    // With two folders missing, nothing is made, not even the outer one, and the entry is dropped.
    Tevra_PlatformLogfile::Log("Deep\\Deeper\\Memory.txt", "%s", "lost");
    EXPECT_FALSE(std::filesystem::exists("Deep"));
    EXPECT_FALSE(Tevra_PlatformLogfile::Create("Missing\\Inner\\x.txt"));
    EXPECT_FALSE(std::filesystem::exists("Missing"));

    // A timed entry whose file cannot be created is lost without a trace.
    Tevra_PlatformLogfile::LogWithTime("Gone\\Away\\Entities.txt", "%s", "lost");
    EXPECT_FALSE(std::filesystem::exists("Gone"));
    Tevra_PlatformLogfile::Reset();
}

TEST(Tevra_PlatformLogfile, EntriesAreCutTo1023Characters)
{
    TempCurrentDirectory xDirectory;
    const std::string xLong(1500, 'w');
    Tevra_PlatformLogfile::Log("Logfiles\\Long.txt", "%s", xLong.c_str());
    EXPECT_EQ(xDirectory.ReadFile("Logfiles/Long.txt"), std::string(1023, 'w'));

    DebugOutputCapture xOutput;
    Tevra_PlatformLogfile::DebugPrintf("%s!", xLong.c_str());
    // The limit applies to the formatted text: 1500 characters and the "!" come to 1501, of which
    // the first 1023 remain, so the "!" is gone.
    EXPECT_EQ(xOutput.Text(), std::string(1023, 'w'));
    xOutput.Clear();
    Tevra_PlatformLogfile::DebugPrintf("Loading %s\n", "FrontEnd");
    EXPECT_EQ(xOutput.Text(), "Loading FrontEnd\n");
}

TEST(Tevra_PlatformLogfile, NullPathIsReported)
{
    TempCurrentDirectory xDirectory;
    AssertCapture xCapture;
    Tevra_PlatformLogfile::LogWithTime(nullptr, "%s", "x");
    Tevra_PlatformLogfile::Log(nullptr, "%s", "x");
    // One assert from each call, and neither leaves a file behind.
    EXPECT_EQ(xCapture.Count(), 2u);
    EXPECT_TRUE(xCapture.HasMessage("Log filename is NULL"));
    EXPECT_TRUE(std::filesystem::is_empty(xDirectory.Path()));
}

TEST(Tevra_PlatformLogfile, DebugPrintfUsesTheEngineFormatter)
{
    // Volatile keeps the compiler from seeing a constant null behind %s, which it could warn about
    // or optimise on. The engine's formatter prints [NULL] for it.
    static const char* volatile s_pcNull = nullptr;
    DebugOutputCapture xOutput;
    Tevra_PlatformLogfile::DebugPrintf("%s|%-5s|%d\n", s_pcNull, "ab", 42);
    EXPECT_EQ(xOutput.Text(), "[NULL]|ab   |42\n");
}
