// The main of every test executable. An assertion that no test expects fails the running test, a test that leaves
// the engine changed fails, the tracked memory manager must hold no block once all tests have run, and no test may
// run longer than its time limit.

#include "Independent/Core/Memory/Tevra_MemoryManagement.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Support/EngineStateCheck.h"
#include "Support/ProgramProcess.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <thread>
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
// hide which test it was. A watchdog thread gives each test its time: when it runs out, the test's name is written,
// the programs the test started are stopped with their output shown (what they printed says where they stood), and
// the executable ends with the status `timeout` gives. GLYNT_TEST_TIME_LIMIT sets the limit in seconds (0: none).
class TimeLimit : public ::testing::EmptyTestEventListener
{
public:
    explicit TimeLimit(unsigned uSeconds)
        : m_xLimit(uSeconds)
        , m_xWatchdog(&TimeLimit::Watch, this)
    {
    }

    ~TimeLimit() override
    {
        {
            std::lock_guard<std::mutex> xLock(m_xMutex);
            m_bStopping = true;
        }
        m_xChanged.notify_all();
        m_xWatchdog.join();
    }

private:
    static constexpr int TIMED_OUT_STATUS = 124;

    void Watch()
    {
        std::unique_lock<std::mutex> xLock(m_xMutex);
        for (;;)
        {
            if (m_bStopping)
                return;
            if (m_xTest.empty())
            {
                m_xChanged.wait(xLock);
                continue;
            }
            if (m_xChanged.wait_until(xLock, m_xDeadline) == std::cv_status::timeout && !m_xTest.empty() &&
                std::chrono::steady_clock::now() >= m_xDeadline)
            {
                std::fprintf(stderr, "\n%s ran longer than %u s: stopped\n", m_xTest.c_str(),
                             static_cast<unsigned>(m_xLimit.count()));
                ProgramProcess::StopAll(stderr);
                std::fflush(stderr);
                _exit(TIMED_OUT_STATUS);
            }
        }
    }

    void OnTestStart(const ::testing::TestInfo& rxTest) override
    {
        {
            std::lock_guard<std::mutex> xLock(m_xMutex);
            m_xTest = std::string(rxTest.test_suite_name()) + "." + rxTest.name();
            m_xDeadline = std::chrono::steady_clock::now() + m_xLimit;
        }
        m_xChanged.notify_all();
    }

    void OnTestEnd(const ::testing::TestInfo&) override
    {
        {
            std::lock_guard<std::mutex> xLock(m_xMutex);
            m_xTest.clear();
        }
        m_xChanged.notify_all();
    }

    const std::chrono::seconds m_xLimit;
    std::mutex m_xMutex;
    std::condition_variable m_xChanged;
    std::string m_xTest; // the test running, empty between tests
    std::chrono::steady_clock::time_point m_xDeadline;
    bool m_bStopping = false;
    std::thread m_xWatchdog; // last: it starts once the rest is set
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
