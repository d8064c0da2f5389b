// The entry points of glynt_fuzz, which holds every fuzz target: libFuzzer calls these, and they pass each call on
// to the target chosen at start-up. Each target's own entry points are renamed after it by the build
// (fuzz/CMakeLists.txt); a target without an initialiser has none to call.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#define GLYNT_FUZZ_TARGET(name)                                                                                    \
    extern "C" int GlyntFuzz_##name##_TestOneInput(const uint8_t*, size_t);                                        \
    extern "C" __attribute__((weak)) int GlyntFuzz_##name##_Initialize(int*, char***);
#include "FuzzTargetList.inc"
#undef GLYNT_FUZZ_TARGET

namespace
{
struct FuzzTarget
{
    const char* pcName;
    int (*pfnTestOneInput)(const uint8_t*, size_t);
    int (*pfnInitialise)(int*, char***);
};

#define GLYNT_FUZZ_TARGET(name) {#name, &GlyntFuzz_##name##_TestOneInput, &GlyntFuzz_##name##_Initialize},
const FuzzTarget s_axTargets[] = {
#include "FuzzTargetList.inc"
};
#undef GLYNT_FUZZ_TARGET

const FuzzTarget* s_pxTarget = nullptr;

const FuzzTarget* FindTarget(const char* pcName)
{
    for (const FuzzTarget& rxTarget : s_axTargets)
        if (std::strcmp(rxTarget.pcName, pcName) == 0)
            return &rxTarget;
    return nullptr;
}

[[noreturn]] void ListTargetsAndExit(const char* pcAsked)
{
    std::fprintf(stderr, "No fuzz target named '%s'. Start glynt_fuzz through a link fuzz_<name>, or as "
                         "'glynt_fuzz <name> [libFuzzer options] [corpus folders]'. The targets:\n",
                 pcAsked);
    for (const FuzzTarget& rxTarget : s_axTargets)
        std::fprintf(stderr, "  %s\n", rxTarget.pcName);
    std::exit(2);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* piArgc, char*** pppcArgv)
{
    const char* pcProgram = (*pppcArgv)[0];
    const char* pcSlash = std::strrchr(pcProgram, '/');
    const char* pcBase = pcSlash ? pcSlash + 1 : pcProgram;
    if (std::strncmp(pcBase, "fuzz_", 5) == 0)
    {
        s_pxTarget = FindTarget(pcBase + 5);
        if (!s_pxTarget)
            ListTargetsAndExit(pcBase + 5);
    }
    else
    {
        // The target is the first word; libFuzzer reads the words after it.
        if (*piArgc < 2 || (*pppcArgv)[1][0] == '-')
            ListTargetsAndExit("");
        s_pxTarget = FindTarget((*pppcArgv)[1]);
        if (!s_pxTarget)
            ListTargetsAndExit((*pppcArgv)[1]);
        (*pppcArgv)[1] = (*pppcArgv)[0];
        --*piArgc;
        ++*pppcArgv;
    }
    return s_pxTarget->pfnInitialise ? s_pxTarget->pfnInitialise(piArgc, pppcArgv) : 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pucData, size_t uSize)
{
    return s_pxTarget->pfnTestOneInput(pucData, uSize);
}
