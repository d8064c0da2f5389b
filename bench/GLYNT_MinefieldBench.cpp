// The minefield's walk beside nanoflann's k-d tree (Debian's libnanoflann-dev): 32 placed players, each tested
// against a field of 10, 100 or 999 mines for a mine closer than the radius, as the minefield does every frame.
// Our side is the minefield's own search (GLYNT_MineIndex: the mines ordered along x, built once like the tree);
// nanoflann's is radiusSearch on a tree of the same points, built once outside the timing. Both answer the
// same question for the same players (the setup checks that they agree on who stands on a mine). Reported as the
// time per player of each and their "ratio" (ours over the tree's; at most 2 at 999 mines is the aim).

#include "Game/Independent/Entity/Intangible/GLYNT_MineIndex.h"

#include <benchmark/benchmark.h>
#include <nanoflann.hpp>

#include <chrono>
#include <random>
#include <vector>

namespace
{
constexpr u32 NUM_PLAYERS = 32;
constexpr f32 MINE_RADIUS = 1.0f;

// The mines as nanoflann's adaptor sees them.
struct MineCloud
{
    std::vector<Tevra_Vector_3> xMines;

    size_t kdtree_get_point_count() const { return xMines.size(); }
    f32 kdtree_get_pt(size_t uIndex, size_t uDimension) const
    {
        const Tevra_Vector_3& rxMine = xMines[uIndex];
        return uDimension == 0 ? rxMine.x : (uDimension == 1 ? rxMine.y : rxMine.z);
    }
    template <class Box> bool kdtree_get_bbox(Box&) const { return false; }
};
using MineTree =
    nanoflann::KDTreeSingleIndexAdaptor<nanoflann::L2_Simple_Adaptor<f32, MineCloud>, MineCloud, 3, u32>;

// A strip of mines 3 m apart in rows 4 m apart (a field laid along a path), and players scattered over it, a
// quarter of them on a mine.
void MakeField(u32 uMines, MineCloud& rxCloud, std::vector<Tevra_Vector_3>& rxPlayers)
{
    std::mt19937 xRandom(1234);
    std::uniform_real_distribution<f32> xJitter(-0.5f, 0.5f);
    const u32 uRows = 3;
    for (u32 u = 0; u < uMines; ++u)
        rxCloud.xMines.push_back(Tevra_Vector_3(static_cast<f32>(u / uRows) * 3.0f + xJitter(xRandom), 0.0f,
                                                static_cast<f32>(u % uRows) * 4.0f + xJitter(xRandom)));
    const f32 fLength = static_cast<f32>((uMines + uRows - 1) / uRows) * 3.0f;
    std::uniform_real_distribution<f32> xAlong(0.0f, fLength);
    std::uniform_real_distribution<f32> xAcross(-1.0f, 9.0f);
    std::uniform_int_distribution<u32> xMine(0, uMines - 1);
    for (u32 u = 0; u < NUM_PLAYERS; ++u)
    {
        if (u % 4 == 0)
            rxPlayers.push_back(rxCloud.xMines[xMine(xRandom)] + Tevra_Vector_3(0.3f, 0.0f, 0.2f));
        else
            rxPlayers.push_back(Tevra_Vector_3(xAlong(xRandom), 0.0f, xAcross(xRandom)));
    }
}

void BM_MinefieldBesideKdTree(benchmark::State& rxState)
{
    const u32 uMines = static_cast<u32>(rxState.range(0));
    MineCloud xCloud;
    std::vector<Tevra_Vector_3> xPlayers;
    MakeField(uMines, xCloud, xPlayers);
    MineTree xTree(3, xCloud, nanoflann::KDTreeSingleIndexAdaptorParams(10));
    xTree.buildIndex();
    GLYNT_MineIndex xIndex;
    xIndex.Build(xCloud.xMines, MINE_RADIUS);
    const f32 fRadiusSquared = MINE_RADIUS * MINE_RADIUS; // nanoflann's L2 measures squared distances
    nanoflann::SearchParams xParams(0, 0.0f, false);
    std::vector<std::pair<u32, f32>> xMatches;

    // Both find the same players on mines (the tree's match is within the radius or on it; the walk's strictly
    // within: the random points never lie exactly on the circle).
    for (const Tevra_Vector_3& rxPlayer : xPlayers)
    {
        const f32 afPoint[3] = {rxPlayer.x, rxPlayer.y, rxPlayer.z};
        const bool bTree = xTree.radiusSearch(afPoint, fRadiusSquared, xMatches, xParams) > 0;
        const bool bWalk = xIndex.Find(rxPlayer) >= 0;
        if (bTree != bWalk)
        {
            rxState.SkipWithError("the walk and the tree disagree");
            return;
        }
    }

    using Clock = std::chrono::steady_clock;
    Clock::duration xOurs{};
    Clock::duration xTrees{};
    for (auto _ : rxState)
    {
        u32 uOnMines = 0;
        const Clock::time_point xStart = Clock::now();
        for (const Tevra_Vector_3& rxPlayer : xPlayers)
            uOnMines += xIndex.Find(rxPlayer) >= 0 ? 1u : 0u;
        const Clock::time_point xMiddle = Clock::now();
        for (const Tevra_Vector_3& rxPlayer : xPlayers)
        {
            const f32 afPoint[3] = {rxPlayer.x, rxPlayer.y, rxPlayer.z};
            uOnMines += xTree.radiusSearch(afPoint, fRadiusSquared, xMatches, xParams) > 0 ? 1u : 0u;
        }
        const Clock::time_point xEnd = Clock::now();
        xOurs += xMiddle - xStart;
        xTrees += xEnd - xMiddle;
        benchmark::DoNotOptimize(uOnMines);
    }
    const double fPlayers = static_cast<double>(rxState.iterations()) * NUM_PLAYERS;
    const double fOursNs = std::chrono::duration<double, std::nano>(xOurs).count();
    const double fTreeNs = std::chrono::duration<double, std::nano>(xTrees).count();
    if (fPlayers > 0.0)
    {
        rxState.counters["ours_ns_per_player"] = fOursNs / fPlayers;
        rxState.counters["tree_ns_per_player"] = fTreeNs / fPlayers;
    }
    rxState.counters["ratio"] = fTreeNs > 0.0 ? fOursNs / fTreeNs : 0.0;
}
BENCHMARK(BM_MinefieldBesideKdTree)->Arg(10)->Arg(100)->Arg(999)->Unit(benchmark::kMicrosecond);
} // namespace
