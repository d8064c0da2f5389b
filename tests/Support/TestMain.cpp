// The main of every test executable. An assertion that no test expects fails the running test, and the
// tracked memory manager must hold no block once all tests have run.

#include "Independent/Core/Memory/Tevra_MemoryManagement.h"
#include "Independent/Debugging/Tevra_Assert.h"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace
{
Tevra_Assert::eChoice FailUnexpectedAssert(const Tevra_Assert::Report& xReport, void*)
{
    ADD_FAILURE_AT(xReport.pcFile ? xReport.pcFile : "?", xReport.iLine)
        << "unexpected assertion: " << (xReport.pcExpression ? xReport.pcExpression : "") << ": "
        << (xReport.pcMessage ? xReport.pcMessage : "");
    return Tevra_Assert::eChoice::IgnoreOnce;
}

void PrintLeak(const Tevra_MemoryManagement::BlockInfo& xBlock, void*)
{
    std::fprintf(stderr, "  leaked %u bytes (kind %u) from %s:%d\n", xBlock.uSize, xBlock.uKind, xBlock.pcFile,
                 xBlock.iLine);
}

class LeakCheck : public ::testing::EmptyTestEventListener
{
    u32 m_uBlocksAtStart = 0;

    void OnTestProgramStart(const ::testing::UnitTest&) override
    {
        m_uBlocksAtStart = Tevra_MemoryManagement::GetLiveBlockCount();
    }

    void OnTestProgramEnd(const ::testing::UnitTest&) override
    {
        const u32 uBlocks = Tevra_MemoryManagement::GetLiveBlockCount();
        if (uBlocks > m_uBlocksAtStart)
        {
            std::fprintf(stderr, "tracked memory: %u blocks still allocated after the tests\n",
                         uBlocks - m_uBlocksAtStart);
            Tevra_MemoryManagement::ForEachLiveBlock(&PrintLeak, nullptr);
            std::fflush(stderr);
            std::_Exit(1);
        }
    }
};

// Tests run headless: no window, no sound card, software GL, and nothing sent off the machine. A variable the
// caller set already is kept.
void SetHeadlessEnvironment()
{
    const std::string xShaderCache = std::string(GLYNT_TEST_BINARY_DIR) + "/mesa_cache";
    const char* const apcSettings[][2] = {
        {"SDL_VIDEODRIVER", "offscreen"},
        {"SDL_AUDIODRIVER", "dummy"},
        {"ALSOFT_DRIVERS", "null"},
        {"LIBGL_ALWAYS_SOFTWARE", "1"},
        {"MESA_SHADER_CACHE_DIR", xShaderCache.c_str()},
        {"GLYNT_LOOPBACK_ONLY", "1"},
        {"GLYNT_SOURCE_DIR", GLYNT_TEST_SOURCE_DIR},
    };
    for (const auto& apcSetting : apcSettings)
        setenv(apcSetting[0], apcSetting[1], 0);
}
} // namespace

int main(int iArgc, char** ppcArgv)
{
    SetHeadlessEnvironment();
    ::testing::InitGoogleTest(&iArgc, ppcArgv);
    Tevra_Assert::SetReportHook(&FailUnexpectedAssert, nullptr);
    ::testing::UnitTest::GetInstance()->listeners().Append(new LeakCheck);
    return RUN_ALL_TESTS();
}
