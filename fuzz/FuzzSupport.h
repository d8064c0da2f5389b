#pragma once
// Shared by the fuzz targets: assertions are passed over (a malformed file is expected to raise them) or, for
// another machine's input, end the run; the debugger output goes nowhere, and inputs that must come from a file are
// written to one scratch file per process.

#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_PlatformDebug.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace FuzzSupport
{
// A property the target checks: a broken one ends the run as a finding.
inline void Check(bool bCondition)
{
    if (!bCondition)
        std::abort();
}

namespace Detail
{
// Assertions reported while the quiet set-up ran: each silenced its own site for the rest of the run.
inline unsigned g_uQuietAssertions = 0;
inline std::string g_xFirstQuietAssertion;
// How many trusted deliveries are running (see Trusted).
inline unsigned g_uTrustedDepth = 0;
} // namespace Detail

inline void Quiet()
{
    Tevra_Assert::SetIgnoreAll(true);
    Tevra_PlatformLogfile::SetOutputHook(
        [](const char* pcText, void*) {
            if (std::strncmp(pcText, "Assertion failed:", 17) == 0 && Detail::g_uQuietAssertions++ == 0)
                Detail::g_xFirstQuietAssertion = pcText;
        },
        nullptr);
}

// For targets that feed another machine's input: remote input must never raise an assertion (it gets the
// rate-limited report instead), so from here on any assertion ends the run as a finding, except inside a Trusted
// delivery; the debugger output goes nowhere. The ignore-all switch of Quiet() is turned off, or no assertion would
// reach the hook. A site that asserted during a quiet set-up stays silenced for good, so such a set-up ends the run
// at once: the harness must build its world without assertions. At exit no input is being read: the reports of the
// process's end (what the world the harness kept still holds) are passed over.
inline void AbortOnAssert()
{
    if (Detail::g_uQuietAssertions != 0)
    {
        std::fprintf(stderr, "the set-up raised %u assertion(s); their sites would stay silenced. The first:\n%s\n",
                     Detail::g_uQuietAssertions, Detail::g_xFirstQuietAssertion.c_str());
        std::abort();
    }
    Tevra_Assert::SetIgnoreAll(false);
    Tevra_Assert::SetReportHook(
        [](const Tevra_Assert::Report& xReport, void*) -> Tevra_Assert::eChoice {
            if (Detail::g_uTrustedDepth != 0)
                return Tevra_Assert::eChoice::IgnoreOnce;
            std::fprintf(stderr, "assertion on remote input: %s:%d: %s: %s\n", xReport.pcFile, xReport.iLine,
                         xReport.pcExpression, xReport.pcMessage);
            std::abort();
        },
        nullptr);
    Tevra_PlatformLogfile::SetOutputHook([](const char*, void*) {}, nullptr);
    // The run's end is no input: the shut-down's own checks (the memory manager's report of what the set-up left
    // allocated) are passed over rather than taken for findings.
    std::atexit([] {
        Tevra_Assert::SetReportHook(nullptr, nullptr);
        Tevra_Assert::SetIgnoreAll(true);
    });
}

// While one lives, the target delivers data the code may trust (the host's own player, or the host's data to its
// client): an assertion there is passed over once, never silenced, so that the same site still ends the run when
// another machine's input reaches it.
class Trusted
{
public:
    Trusted() { ++Detail::g_uTrustedDepth; }
    ~Trusted() { --Detail::g_uTrustedDepth; }
    Trusted(const Trusted&) = delete;
    Trusted& operator=(const Trusted&) = delete;
};

// The scratch file's path, made on first use and removed at exit.
inline const std::string& ScratchPath()
{
    static std::string s_xPath = [] {
        const char* pcBase = std::getenv("TMPDIR");
        std::string xTemplate = std::string(pcBase && *pcBase ? pcBase : "/tmp") + "/glynt_fuzz_XXXXXX";
        const int iDescriptor = mkstemp(xTemplate.data());
        if (iDescriptor >= 0)
            close(iDescriptor);
        static std::string s_xRemove = xTemplate;
        std::atexit([] { unlink(s_xRemove.c_str()); });
        return xTemplate;
    }();
    return s_xPath;
}

// Writes the bytes to the scratch file; false when it cannot be written.
inline bool WriteScratch(const uint8_t* pucData, size_t uSize)
{
    FILE* pxFile = std::fopen(ScratchPath().c_str(), "wb");
    if (!pxFile)
        return false;
    const bool bWritten = std::fwrite(pucData, 1, uSize, pxFile) == uSize;
    return std::fclose(pxFile) == 0 && bWritten;
}
} // namespace FuzzSupport
