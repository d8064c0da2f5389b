// The hashed list beside std::unordered_map on the same GUID-like keys: lookups of listed GUIDs, and filling a
// list (insert every object, then empty it). Each benchmark times both containers and reports the hashed list's
// time per operation over the map's as the counter "ratio" (below 1: the hashed list is faster). The lists have
// the bucket count the entity system gives its own, whatever the number of objects, as the engine uses them.

#include "Independent/Core/Tevra_HashedList.h"
#include "Independent/Entity/Tevra_Entity_System.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <random>
#include <unordered_map>
#include <vector>

namespace
{
struct BenchEntity
{
    u32 m_uGuid;
    u32 GetGuid() const { return m_uGuid; }
};

// Distinct GUIDs from the level and run-time ranges (100000 and up), in a shuffled order.
std::vector<BenchEntity> MakeEntities(u32 uCount)
{
    std::mt19937 xRandom(uCount);
    std::vector<u32> xGuids(uCount * 4);
    for (u32 u = 0; u < xGuids.size(); ++u)
        xGuids[u] = 100000 + u * 3;
    std::shuffle(xGuids.begin(), xGuids.end(), xRandom);
    std::vector<BenchEntity> xEntities(uCount);
    for (u32 u = 0; u < uCount; ++u)
        xEntities[u].m_uGuid = xGuids[u];
    return xEntities;
}

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration xDuration)
{
    return std::chrono::duration<double>(xDuration).count();
}

void ReportRatio(benchmark::State& xState, double fHashedSeconds, double fMapSeconds, u64 uOperations)
{
    xState.counters["hashed_ns"] = fHashedSeconds * 1e9 / static_cast<double>(uOperations);
    xState.counters["map_ns"] = fMapSeconds * 1e9 / static_cast<double>(uOperations);
    xState.counters["ratio"] = fMapSeconds > 0 ? fHashedSeconds / fMapSeconds : 0;
}

void BM_HashedListLookup(benchmark::State& xState)
{
    const u32 uCount = static_cast<u32>(xState.range(0));
    std::vector<BenchEntity> xEntities = MakeEntities(uCount);
    Tevra_HashedList<BenchEntity> xList(Tevra_Entity_System::HASH_LOG2_BUCKETS);
    std::unordered_map<u32, BenchEntity*> xMap;
    for (BenchEntity& xEntity : xEntities)
    {
        xList.Add(&xEntity);
        xMap.emplace(xEntity.m_uGuid, &xEntity);
    }
    // Look the GUIDs up in another order than they were added.
    std::vector<u32> xKeys;
    for (const BenchEntity& xEntity : xEntities)
        xKeys.push_back(xEntity.m_uGuid);
    std::shuffle(xKeys.begin(), xKeys.end(), std::mt19937(7));

    double fHashed = 0;
    double fMap = 0;
    for (auto _ : xState)
    {
        const Clock::time_point xStart = Clock::now();
        for (u32 uKey : xKeys)
            benchmark::DoNotOptimize(xList.FindObject(uKey));
        const Clock::time_point xMiddle = Clock::now();
        for (u32 uKey : xKeys)
            benchmark::DoNotOptimize(xMap.find(uKey)->second);
        const Clock::time_point xEnd = Clock::now();
        fHashed += Seconds(xMiddle - xStart);
        fMap += Seconds(xEnd - xMiddle);
    }
    ReportRatio(xState, fHashed, fMap, static_cast<u64>(xState.iterations()) * uCount);
}

void BM_HashedListInsert(benchmark::State& xState)
{
    const u32 uCount = static_cast<u32>(xState.range(0));
    std::vector<BenchEntity> xEntities = MakeEntities(uCount);
    Tevra_HashedList<BenchEntity> xList(Tevra_Entity_System::HASH_LOG2_BUCKETS);
    std::unordered_map<u32, BenchEntity*> xMap;
    xMap.reserve(uCount);

    double fHashed = 0;
    double fMap = 0;
    for (auto _ : xState)
    {
        const Clock::time_point xStart = Clock::now();
        for (BenchEntity& xEntity : xEntities)
            xList.Add(&xEntity);
        for (BenchEntity& xEntity : xEntities)
            xList.Remove(&xEntity);
        const Clock::time_point xMiddle = Clock::now();
        for (BenchEntity& xEntity : xEntities)
            xMap.emplace(xEntity.m_uGuid, &xEntity);
        for (BenchEntity& xEntity : xEntities)
            xMap.erase(xEntity.m_uGuid);
        const Clock::time_point xEnd = Clock::now();
        fHashed += Seconds(xMiddle - xStart);
        fMap += Seconds(xEnd - xMiddle);
    }
    ReportRatio(xState, fHashed, fMap, static_cast<u64>(xState.iterations()) * uCount);
}
} // namespace

BENCHMARK(BM_HashedListLookup)->Arg(32)->Arg(1024)->Arg(16384);
BENCHMARK(BM_HashedListInsert)->Arg(32)->Arg(1024)->Arg(16384);
