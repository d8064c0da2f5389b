// The engine's bounded formatter beside the C library's snprintf on the same formats and arguments. Each
// benchmark's time is the engine's; the counters give snprintf's time per call measured the same way and the
// ratio engine / snprintf (above 1: the engine is slower).

#include "Independent/Core/Tevra_String.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

namespace
{
// Times pairs of formatting calls that should do equal work, one through the engine and one
// through snprintf. Each benchmark passes two lambdas with the same format and values to one
// shared routine, which runs the engine's inside the benchmark loop and then snprintf's in a plain
// loop of the same length. Both write to one stack buffer of this size.
constexpr u32 BUFFER_CHARS = 256;

// The second loop runs after the benchmark loop has ended and stopped its timer, so snprintf's
// cost does not enter the reported time. Each callable takes the buffer and returns the call's
// result.
template <class EngineFn, class LibraryFn>
void CompareWithSnprintf(benchmark::State& xState, EngineFn fnEngine, LibraryFn fnLibrary)
{
    char acBuffer[BUFFER_CHARS];
    const auto xEngineStart = std::chrono::steady_clock::now();
    for (auto _ : xState)
    {
        benchmark::DoNotOptimize(fnEngine(acBuffer));
        // Makes the compiler assume the buffer is read, so the writes cannot be dropped; the
        // snprintf loop does the same to stay comparable.
        benchmark::ClobberMemory();
    }
    const double fEngineNs =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - xEngineStart).count();

    const auto uIterations = xState.iterations();
    const auto xLibraryStart = std::chrono::steady_clock::now();
    for (benchmark::IterationCount u = 0; u < uIterations; ++u)
    {
        benchmark::DoNotOptimize(fnLibrary(acBuffer));
        benchmark::ClobberMemory();
    }
    const double fLibraryNs =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - xLibraryStart).count();

    // Avoids dividing by zero if no iteration ran.
    const double fCalls = uIterations > 0 ? static_cast<double>(uIterations) : 1.0;
    xState.counters["snprintf_ns"] = fLibraryNs / fCalls;
    // Totals can be divided directly because both loops make the same number of calls: 300 ns over
    // 200 ns gives 1.5.
    xState.counters["ratio"] = fLibraryNs > 0.0 ? fEngineNs / fLibraryNs : 0.0;
}

void BM_StringFormat_Integers(benchmark::State& xState)
{
    // The engine takes the format before the size and a bool ahead of the values, so the two
    // argument lists must be kept in step by hand. 4000000000 needs its u suffix to match %u, and
    // %5d pads 42 with three spaces.
    CompareWithSnprintf(
        xState,
        [](char* pcBuffer) {
            return Tevra_String::Printf(pcBuffer, "%d %u %x %5d", BUFFER_CHARS, true, -12345, 4000000000u, 0xBEEF,
                                        42);
        },
        [](char* pcBuffer) {
            return std::snprintf(pcBuffer, BUFFER_CHARS, "%d %u %x %5d", -12345, 4000000000u, 0xBEEF, 42);
        });
}

void BM_StringFormat_Floats(benchmark::State& xState)
{
    // 1e-5 makes %g choose the exponent form, as its exponent is below -4: snprintf writes 1e-05.
    CompareWithSnprintf(
        xState,
        [](char* pcBuffer) {
            return Tevra_String::Printf(pcBuffer, "%f %.3f %g", BUFFER_CHARS, true, 3.14159, 2.5, 1e-5);
        },
        [](char* pcBuffer) { return std::snprintf(pcBuffer, BUFFER_CHARS, "%f %.3f %g", 3.14159, 2.5, 1e-5); });
}

// The other double forms: exponents, flags and widths, no fraction, and seventeen significant digits.
void BM_StringFormat_FloatForms(benchmark::State& xState)
{
    // %#.0f keeps the point, so 99.5 becomes "100."; %.17g shows 0.1 as 0.10000000000000001.
    CompareWithSnprintf(
        xState,
        [](char* pcBuffer) {
            return Tevra_String::Printf(pcBuffer, "%e %+.2E %12.4g %#.0f %.17g", BUFFER_CHARS, true, 6.02214076e23,
                                        -0.000123456, 1234.5678, 99.5, 0.1);
        },
        [](char* pcBuffer) {
            return std::snprintf(pcBuffer, BUFFER_CHARS, "%e %+.2E %12.4g %#.0f %.17g", 6.02214076e23, -0.000123456,
                                 1234.5678, 99.5, 0.1);
        });
}

void BM_StringFormat_Strings(benchmark::State& xState)
{
    // Covers a plain copy, padding on the right (name and eight spaces) and a precision that cuts
    // truncate to trun.
    CompareWithSnprintf(
        xState,
        [](char* pcBuffer) {
            return Tevra_String::Printf(pcBuffer, "%s %-12s %.4s", BUFFER_CHARS, true, "player", "name", "truncate");
        },
        [](char* pcBuffer) {
            return std::snprintf(pcBuffer, BUFFER_CHARS, "%s %-12s %.4s", "player", "name", "truncate");
        });
}

void BM_StringFormat_Mixed(benchmark::State& xState)
{
    // Literal text between the conversions, %% which takes no argument, and zero padding: 0xC0FFEE
    // prints as 00C0FFEE.
    CompareWithSnprintf(
        xState,
        [](char* pcBuffer) {
            return Tevra_String::Printf(pcBuffer, "Player %s scored %d points (%.1f%%) at %08X", BUFFER_CHARS, true,
                                        "Ragnar", 1500, 87.5, 0xC0FFEEu);
        },
        [](char* pcBuffer) {
            return std::snprintf(pcBuffer, BUFFER_CHARS, "Player %s scored %d points (%.1f%%) at %08X", "Ragnar",
                                 1500, 87.5, 0xC0FFEEu);
        });
}
} // namespace

// No iteration count is fixed, so the library picks one for each benchmark and the snprintf loop
// follows it.
BENCHMARK(BM_StringFormat_Integers);
BENCHMARK(BM_StringFormat_Floats);
BENCHMARK(BM_StringFormat_FloatForms);
BENCHMARK(BM_StringFormat_Strings);
BENCHMARK(BM_StringFormat_Mixed);
