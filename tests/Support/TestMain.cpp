// The main of every test executable. An assertion that no test expects fails the running test, a test that leaves
// the engine changed fails, the tracked memory manager must hold no block once all tests have run, and no test may
// run longer than its time limit.

#include "Independent/Core/Memory/Tevra_MemoryManagement.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Support/EngineStateCheck.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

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

// CI runs each test executable whole, so a test that hangs would hold the whole run until the outer limit and
// hide which test it was. Each test gets an alarm: when it rings, the test's name is written and the executable
// ends with the status `timeout` gives. GLYNT_TEST_TIME_LIMIT sets the limit in seconds (0: none).
class TimeLimit : public ::testing::EmptyTestEventListener
{
public:
    explicit TimeLimit(unsigned uSeconds)
        : m_uSeconds(uSeconds)
    {
        std::signal(SIGALRM, &Ring);
    }

private:
    static constexpr int TIMED_OUT_STATUS = 124;
    // Written before each test and read by the handler: the handler may only use what is async-signal-safe.
    static inline char s_acMessage[512] = {};
    static inline size_t s_uMessageLength = 0;

    static void Ring(int)
    {
        const ssize_t iWritten = write(STDERR_FILENO, s_acMessage, s_uMessageLength);
        (void)iWritten;
        _exit(TIMED_OUT_STATUS);
    }

    void OnTestStart(const ::testing::TestInfo& rxTest) override
    {
        const int iLength = std::snprintf(s_acMessage, sizeof(s_acMessage), "\n%s.%s ran longer than %u s: stopped\n",
                                          rxTest.test_suite_name(), rxTest.name(), m_uSeconds);
        s_uMessageLength = iLength < 0 ? 0 : std::min<size_t>(static_cast<size_t>(iLength), sizeof(s_acMessage) - 1);
        alarm(m_uSeconds);
    }

    void OnTestEnd(const ::testing::TestInfo&) override { alarm(0); }

    unsigned m_uSeconds;
};

unsigned TestTimeLimit()
{
    constexpr unsigned DEFAULT_SECONDS = 300;
    const char* pcLimit = std::getenv("GLYNT_TEST_TIME_LIMIT");
    if (!pcLimit || !*pcLimit)
        return DEFAULT_SECONDS;
    char* pcEnd = nullptr;
    const unsigned long uLimit = std::strtoul(pcLimit, &pcEnd, 10);
    if (*pcEnd != '\0' || uLimit > 24ul * 3600ul)
    {
        std::fprintf(stderr, "GLYNT_TEST_TIME_LIMIT '%s' is not a number of seconds; the limit stays %u s\n", pcLimit,
                     DEFAULT_SECONDS);
        return DEFAULT_SECONDS;
    }
    return static_cast<unsigned>(uLimit);
}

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
    ::testing::UnitTest::GetInstance()->listeners().Append(new EngineStateCheck);
    if (const unsigned uSeconds = TestTimeLimit())
        ::testing::UnitTest::GetInstance()->listeners().Append(new TimeLimit(uSeconds));
    return RUN_ALL_TESTS();
}
