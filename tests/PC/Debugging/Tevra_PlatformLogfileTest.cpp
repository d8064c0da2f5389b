#include "PC/Debugging/Tevra_PlatformLogfile.h"

#include "Support/AssertCapture.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <sstream>
#include <string>

namespace
{
std::string ReadAll(const std::filesystem::path& xPath)
{
    std::ifstream xFile(xPath);
    std::stringstream xText;
    xText << xFile.rdbuf();
    return xText.str();
}

std::size_t CountOf(const std::string& xText, const std::string& xPiece)
{
    std::size_t uCount = 0;
    for (std::size_t u = xText.find(xPiece); u != std::string::npos; u = xText.find(xPiece, u + 1))
        ++uCount;
    return uCount;
}

const char* NullText()
{
    static const char* volatile s_pcNull = nullptr;
    return s_pcNull;
}
} // namespace

TEST(Tevra_PlatformLogfile, DebugPrintfUsesTheEngineFormatterAndItsLimit)
{
    DebugOutputCapture xOutput;
    Tevra_PlatformLogfile::DebugPrintf("%s|%-5s|%d\n", NullText(), "ab", 42);
    EXPECT_EQ(xOutput.Text(), "[NULL]|ab   |42\n");

    xOutput.Clear();
    const std::string xLong(3000, 'x');
    Tevra_PlatformLogfile::DebugPrintf("%s", xLong.c_str());
    EXPECT_EQ(xOutput.Text(), std::string(Tevra_PlatformLogfile::MAX_LINE_CHARS, 'x'));
}

// The first timed entry of a run to a path empties the file and writes its header; later entries append.
TEST(Tevra_PlatformLogfile, FirstTimedEntryOfARunEmptiesTheFile)
{
    const std::filesystem::path xPath =
        std::filesystem::temp_directory_path() / ("glynt_logfile_" + std::to_string(std::random_device{}()) + ".txt");
    const std::string xName = xPath.string();
    std::ofstream(xPath) << "left from an earlier run\n";

    Tevra_PlatformLogfile::LogWithTime(xName.c_str(), "first %d", 1);
    Tevra_PlatformLogfile::LogWithTime(xName.c_str(), "second %d", 2);
    std::string xText = ReadAll(xPath);
    EXPECT_EQ(xText.find("left from an earlier run"), std::string::npos);
    EXPECT_EQ(xText.rfind("Tevra Logfile \"" + xName + "\", opened ", 0), 0u);
    EXPECT_NE(xText.find("first 1\t("), std::string::npos);
    EXPECT_NE(xText.find("second 2\t("), std::string::npos);

    // A new run (the set forgotten) starts the file afresh.
    Tevra_PlatformLogfile::Reset();
    Tevra_PlatformLogfile::LogWithTime(xName.c_str(), "third");
    xText = ReadAll(xPath);
    EXPECT_EQ(CountOf(xText, "Tevra Logfile"), 1u);
    EXPECT_EQ(xText.find("first 1"), std::string::npos);
    EXPECT_NE(xText.find("third\t("), std::string::npos);

    Tevra_PlatformLogfile::Reset(); // the set's names are tracked blocks
    std::filesystem::remove(xPath);
}
