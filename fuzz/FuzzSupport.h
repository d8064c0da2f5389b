#pragma once
// Shared by the fuzz targets: assertions are reported once per site and then passed over (a malformed input is
// expected to raise them), the debugger output goes nowhere, and inputs that must come from a file are written to
// one scratch file per process.

#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_PlatformDebug.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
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

inline void Quiet()
{
    Tevra_Assert::SetIgnoreAll(true);
    Tevra_PlatformLogfile::SetOutputHook([](const char*, void*) {}, nullptr);
}

// For targets that feed another machine's input: remote input must never raise an assertion (it gets the
// rate-limited report instead), so any assertion ends the run as a finding; the debugger output goes nowhere.
inline void AbortOnAssert()
{
    Tevra_Assert::SetReportHook(
        [](const Tevra_Assert::Report& xReport, void*) -> Tevra_Assert::eChoice {
            std::fprintf(stderr, "assertion on remote input: %s:%d: %s: %s\n", xReport.pcFile, xReport.iLine,
                         xReport.pcExpression, xReport.pcMessage);
            std::abort();
        },
        nullptr);
    Tevra_PlatformLogfile::SetOutputHook([](const char*, void*) {}, nullptr);
}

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
