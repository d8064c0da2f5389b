#include "PC/Debugging/Tevra_PlatformLogfile.h"

#include "Support/AssertCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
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
