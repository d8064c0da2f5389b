// Tracked allocation beside the C library's. Each benchmark times tracked Alloc/Free pairs and, on the same
// pattern, plain malloc/free pairs, and reports the ratio of the two ("tracked_per_malloc"; the aim is 2 or less,
// whatever the number of live blocks).
//
// BM_TrackedAllocFree/<bytes>: a window of 64 live blocks, one replaced per pair, as a frame's temporary objects
// are.
// BM_TrackedAllocFreeLive/<live>/<order>: <live> blocks of 16 to 256 bytes stay live; each pair frees one of them
// and takes a new block in its place. Order 0 frees the oldest block, order 1 a block picked at random (the same
// picks and sizes for both allocators).
// BM_TrackedAllocFreeShared/<bytes>: the 64-block window once a second thread has allocated too, in a child
// process (so that the sharing stays out of every benchmark after this one). From the second thread's first use
// the manager's lock takes an atomic exchange, until the first thread has taken it often enough alone to have
// its plain entries back; each run of the benchmark goes through both.

#include "Independent/Core/Memory/Tevra_MemoryManagement.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
constexpr int WINDOW = 64;
constexpr int PAIRS_PER_BATCH = 4096;

void* TrackedAlloc(u32 uBytes)
{
    return Tevra_MemoryManagement::Alloc(uBytes, Tevra_MemoryManagement::KIND_ALLOCATE, 0, __FILE__, __LINE__, 0);
}

void TrackedFree(void* pBlock)
{
    Tevra_MemoryManagement::Free(pBlock, Tevra_MemoryManagement::KIND_DEALLOCATE);
}

void* PlainAlloc(u32 uBytes)
{
    return std::malloc(uBytes);
}

void PlainFree(void* pBlock)
{
    std::free(pBlock);
}

void ReportAllocationRatio(benchmark::State& xState, double fTracked, double fPlain, u64 uPairs)
{
    xState.SetItemsProcessed(static_cast<s64>(uPairs));
    xState.counters["malloc_ns_per_pair"] = benchmark::Counter(fPlain * 1e9 / static_cast<double>(uPairs));
    xState.counters["tracked_ns_per_pair"] = benchmark::Counter(fTracked * 1e9 / static_cast<double>(uPairs));
    xState.counters["tracked_per_malloc"] = benchmark::Counter(fPlain > 0.0 ? fTracked / fPlain : 0.0);
}

template <class AllocFn, class FreeFn> double TimeWindowBatch(u32 uSize, AllocFn&& Alloc, FreeFn&& Free)
{
    void* apWindow[WINDOW];
    for (void*& pBlock : apWindow)
        pBlock = Alloc(uSize);
    const auto xStart = std::chrono::steady_clock::now();
    for (int i = 0; i < PAIRS_PER_BATCH; ++i)
    {
        void*& rpBlock = apWindow[(i * 37) & (WINDOW - 1)];
        Free(rpBlock);
        rpBlock = Alloc(uSize);
        benchmark::DoNotOptimize(rpBlock);
    }
    const auto xEnd = std::chrono::steady_clock::now();
    for (void* pBlock : apWindow)
        Free(pBlock);
    return std::chrono::duration<double>(xEnd - xStart).count();
}

void BM_TrackedAllocFree(benchmark::State& xState)
{
    const u32 uSize = static_cast<u32>(xState.range(0));
    double fTracked = 0.0;
    double fPlain = 0.0;
    for (auto _ : xState)
    {
        const double fBatch = TimeWindowBatch(uSize, TrackedAlloc, TrackedFree);
        xState.SetIterationTime(fBatch);
        fTracked += fBatch;
        fPlain += TimeWindowBatch(uSize, PlainAlloc, PlainFree);
    }
    ReportAllocationRatio(xState, fTracked, fPlain, static_cast<u64>(xState.iterations()) * PAIRS_PER_BATCH);
}

// The pairs of one batch: which live block each frees, and the size of the block taken in its place.
struct LivePattern
{
    std::vector<u32> xVictims;
    std::vector<u32> xSizes;
};

LivePattern MakePattern(u32 uLive, bool bRandomOrder, u32 uPairs, std::mt19937& rxRandom)
{
    LivePattern xPattern;
    std::uniform_int_distribution<u32> xVictim(0, uLive - 1);
    std::uniform_int_distribution<u32> xSize(16, 256);
    for (u32 u = 0; u < uPairs; ++u)
    {
        xPattern.xVictims.push_back(bRandomOrder ? xVictim(rxRandom) : u % uLive);
        xPattern.xSizes.push_back(xSize(rxRandom));
    }
    return xPattern;
}

template <class AllocFn, class FreeFn>
double TimeLiveBatch(std::vector<void*>& rxLive, const LivePattern& xPattern, AllocFn&& Alloc, FreeFn&& Free)
{
    const auto xStart = std::chrono::steady_clock::now();
    for (std::size_t u = 0; u < xPattern.xVictims.size(); ++u)
    {
        void*& rpBlock = rxLive[xPattern.xVictims[u]];
        Free(rpBlock);
        rpBlock = Alloc(xPattern.xSizes[u]);
        benchmark::DoNotOptimize(rpBlock);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - xStart).count();
}

void BM_TrackedAllocFreeLive(benchmark::State& xState)
{
    const u32 uLive = static_cast<u32>(xState.range(0));
    const bool bRandomOrder = xState.range(1) != 0;
    std::mt19937 xRandom(uLive);
    std::vector<void*> xTrackedLive(uLive);
    std::vector<void*> xPlainLive(uLive);
    for (u32 u = 0; u < uLive; ++u)
    {
        const u32 uSize = 16 + static_cast<u32>(xRandom() % 241);
        xTrackedLive[u] = TrackedAlloc(uSize);
        xPlainLive[u] = PlainAlloc(uSize);
    }
    // The oldest-first order needs a whole round of the live blocks per batch to keep freeing the oldest.
    const u32 uPairs = bRandomOrder ? 16384 : uLive > 16384 ? uLive : 16384;
    const LivePattern xPattern = MakePattern(uLive, bRandomOrder, uPairs, xRandom);

    double fTracked = 0.0;
    double fPlain = 0.0;
    for (auto _ : xState)
    {
        const double fBatch = TimeLiveBatch(xTrackedLive, xPattern, TrackedAlloc, TrackedFree);
        xState.SetIterationTime(fBatch);
        fTracked += fBatch;
        fPlain += TimeLiveBatch(xPlainLive, xPattern, PlainAlloc, PlainFree);
    }
    ReportAllocationRatio(xState, fTracked, fPlain, static_cast<u64>(xState.iterations()) * uPairs);

    for (u32 u = 0; u < uLive; ++u)
    {
        TrackedFree(xTrackedLive[u]);
        PlainFree(xPlainLive[u]);
    }
}
[[noreturn]] void RunWindowBatchesShared(u32 uSize, int iCommands, int iAnswers)
{
    int aiIdle[2];
    if (pipe(aiIdle) != 0)
        _exit(1);
    // The second thread allocates once, then waits.
    std::thread xIdle([iIdle = aiIdle[0]] {
        TrackedFree(TrackedAlloc(16));
        char c;
        while (read(iIdle, &c, 1) < 0)
        {
        }
    });
    char cCommand = 0;
    while (read(iCommands, &cCommand, 1) == 1 && cCommand == 'b')
    {
        const double afSeconds[2] = {TimeWindowBatch(uSize, TrackedAlloc, TrackedFree),
                                     TimeWindowBatch(uSize, PlainAlloc, PlainFree)};
        if (write(iAnswers, afSeconds, sizeof(afSeconds)) != static_cast<ssize_t>(sizeof(afSeconds)))
            break;
    }
    if (write(aiIdle[1], "q", 1) != 1)
        _exit(1);
    xIdle.join();
    _exit(0);
}

void BM_TrackedAllocFreeShared(benchmark::State& xState)
{
    const u32 uSize = static_cast<u32>(xState.range(0));
    int aiCommands[2];
    int aiAnswers[2];
    if (pipe(aiCommands) != 0 || pipe(aiAnswers) != 0)
    {
        xState.SkipWithError("no pipe");
        return;
    }
    const pid_t iChild = fork();
    if (iChild == 0)
    {
        close(aiCommands[1]);
        close(aiAnswers[0]);
        RunWindowBatchesShared(uSize, aiCommands[0], aiAnswers[1]);
    }
    close(aiCommands[0]);
    close(aiAnswers[1]);

    double fTracked = 0.0;
    double fPlain = 0.0;
    for (auto _ : xState)
    {
        double afSeconds[2] = {0.0, 0.0};
        if (iChild < 0 || write(aiCommands[1], "b", 1) != 1 ||
            read(aiAnswers[0], afSeconds, sizeof(afSeconds)) != static_cast<ssize_t>(sizeof(afSeconds)))
        {
            xState.SkipWithError("the child process stopped");
            break;
        }
        xState.SetIterationTime(afSeconds[0]);
        fTracked += afSeconds[0];
        fPlain += afSeconds[1];
    }
    ReportAllocationRatio(xState, fTracked, fPlain, static_cast<u64>(xState.iterations()) * PAIRS_PER_BATCH);

    close(aiCommands[1]);
    close(aiAnswers[0]);
    if (iChild > 0)
        waitpid(iChild, nullptr, 0);
}
} // namespace

BENCHMARK(BM_TrackedAllocFree)->RangeMultiplier(2)->Range(16, 256)->UseManualTime();
BENCHMARK(BM_TrackedAllocFreeShared)->Arg(64)->UseManualTime();
BENCHMARK(BM_TrackedAllocFreeLive)
    ->ArgsProduct({{64, 100000}, {0, 1}})
    ->ArgNames({"live", "random"})
    ->UseManualTime();
