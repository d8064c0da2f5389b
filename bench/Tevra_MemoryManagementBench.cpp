// Tracked allocation beside the C library's: Alloc/Free pairs of 16 to 256 bytes. Each benchmark times the
// tracked pairs and, on the same pattern, plain malloc/free pairs, and reports the ratio of the two
// ("tracked_per_malloc"; the aim is 2 or less).
//
// The pattern keeps a window of 64 live blocks and replaces one per pair, as a frame's temporary objects do.

#include "Independent/Core/Memory/Tevra_MemoryManagement.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>

namespace
{
constexpr int WINDOW = 64;
constexpr int PAIRS_PER_BATCH = 4096;

template <class AllocFn, class FreeFn> double TimeBatch(u32 uSize, AllocFn&& Alloc, FreeFn&& Free)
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
    auto TrackedAlloc = [](u32 uBytes) {
        return Tevra_MemoryManagement::Alloc(uBytes, Tevra_MemoryManagement::KIND_ALLOCATE, 0, __FILE__, __LINE__, 0);
    };
    auto TrackedFree = [](void* pBlock) {
        Tevra_MemoryManagement::Free(pBlock, Tevra_MemoryManagement::KIND_DEALLOCATE);
    };
    auto PlainAlloc = [](u32 uBytes) { return std::malloc(uBytes); };
    auto PlainFree = [](void* pBlock) { std::free(pBlock); };

    double fTracked = 0.0;
    double fPlain = 0.0;
    for (auto _ : xState)
    {
        const double fBatch = TimeBatch(uSize, TrackedAlloc, TrackedFree);
        xState.SetIterationTime(fBatch);
        fTracked += fBatch;
        fPlain += TimeBatch(uSize, PlainAlloc, PlainFree);
    }
    xState.SetItemsProcessed(xState.iterations() * PAIRS_PER_BATCH);
    xState.counters["malloc_ns_per_pair"] =
        benchmark::Counter(fPlain * 1e9 / (static_cast<double>(xState.iterations()) * PAIRS_PER_BATCH));
    xState.counters["tracked_per_malloc"] = benchmark::Counter(fPlain > 0.0 ? fTracked / fPlain : 0.0);
}
} // namespace

BENCHMARK(BM_TrackedAllocFree)->RangeMultiplier(2)->Range(16, 256)->UseManualTime();
