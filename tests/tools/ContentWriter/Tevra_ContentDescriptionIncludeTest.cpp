// The include statement: another file's statements read in place, with errors naming the file and its line.

#include "tools/ContentWriter/Tevra_ContentDescription.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace
{
// Gives each test an empty folder of its own for the files it includes. The process id in the name
// keeps test programs running at the same time apart, and TearDown clears the folder before the
// next test in this process uses the same name.
class ContentIncludeFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_xFolder = std::filesystem::temp_directory_path() / ("glynt_include_" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_xFolder);
    }
    void TearDown() override { std::filesystem::remove_all(m_xFolder); }

    void Write(const char* pcName, const std::string& xText)
    {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // Build reads it.
        std::ofstream(m_xFolder / pcName, std::ios::binary) << xText;
    }

    std::filesystem::path m_xFolder;
};

// Ends with a newline, so the statement put after it in the inline text starts on its own line.
const char* const INCLUDE_START_LINES = "start index=1 at=10,0,-45 yaw=0\nstart index=0 at=0,0,-45 yaw=0\n";
} // namespace

TEST_F(ContentIncludeFolder, AnIncludedFileWritesWhatItsLinesWouldWriteInPlace)
{
    Write("starts.inc", INCLUDE_START_LINES);
    Tevra_ContentDescription xInline;
    ASSERT_TRUE(xInline.Build(std::string("glob switches=0\n") + INCLUDE_START_LINES + "weap\n")) << xInline.xError;
    Tevra_ContentDescription xIncluded;
    // The second argument is the folder in which the include's relative path is looked up.
    ASSERT_TRUE(xIncluded.Build("glob switches=0\ninclude file=\"starts.inc\"\nweap\n", m_xFolder.string()))
        << xIncluded.xError;
    EXPECT_EQ(xInline.xWriter.GetData(), xIncluded.xWriter.GetData());
}

TEST_F(ContentIncludeFolder, ErrorsNameTheIncludedFileAndItsLine)
{
    Write("bad.inc", "start index=0 at=0,0,0\nstart at=0,0,0\n");
    // Includes itself, so only the limit on nesting ends the reading.
    Write("self.inc", "include file=\"self.inc\"\n");
    struct Case
    {
        const char* pcText;
        const char* pcError;
    };
    const Case axCases[] = {
        {"include\n", "line 1: include file=\"path\""},
        {"\ninclude file=\"missing.inc\"\n", "line 2: cannot read"},
        {"include file=\"bad.inc\"\n", "bad.inc, line 2: start: missing or bad index"},
        {"include file=\"self.inc\"\n", "includes nested too deep"},
    };
    for (const Case& rxCase : axCases)
    {
        Tevra_ContentDescription xDescription;
        EXPECT_FALSE(xDescription.Build(rxCase.pcText, m_xFolder.string())) << rxCase.pcText;
        // Searches the whole message, since a path may stand before the included file's name.
        EXPECT_NE(xDescription.xError.find(rxCase.pcError), std::string::npos)
            << rxCase.pcText << " gave: " << xDescription.xError;
    }
}
