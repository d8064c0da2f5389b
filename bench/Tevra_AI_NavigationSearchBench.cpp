// Waypoint searches on square grids of waypoints (64 x 64 and 250 x 250), beside Boost Graph's astar_search on the
// same connections. Each waypoint connects to its eight neighbours, each connection with a seeded cost at least the
// straight distance between the two centres (so the straight distance, the heuristic of both, never overestimates),
// and a tenth of them blocked: blocked in our graph, left out of Boost's. Our graph is written by the content writer
// as a level's NAV1 chunk and loaded through the chunk loader. Both search the same fixed start and goal pairs, ours
// through SearchToWaypoint; the setup checks that each pair gets a route of the same cost from both. Everything both
// sides need (the loaded graph, Boost's graph and its property maps) is built before the timing, which counts this
// thread's processor time. Reported as the time per search of each and their "ratio" (ours over Boost's; at most 1
// is the aim).

#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_PlatformDebug.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"
#include "Tevra_Branch/Independent/Ai/Tevra_AI_Navigation.h"
#include "Tevra_Branch/Independent/ChunkSystem/Tevra_Chunk_Navigation.h"
#include "tools/ContentWriter/Tevra_NavigationChunks.h"

#include <benchmark/benchmark.h>
#include <boost/graph/astar_search.hpp>
#include <boost/graph/compressed_sparse_row_graph.hpp>
#include <boost/property_map/property_map.hpp>

#include <cmath>
#include <ctime>
#include <limits>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace
{
constexpr f32 SPACING = 2.0f;
constexpr u32 NUM_PAIRS = 32;
constexpr s32 ROUTE_CAPACITY = 4096;

struct GridConnection
{
    u16 usFrom;
    u16 usTo;
    f32 fCost;
    bool bBlocked;
};

struct BoostEdge
{
    f32 fWeight;
};
using BoostGraph = boost::compressed_sparse_row_graph<boost::directedS, boost::no_property, BoostEdge>;
using BoostVertex = boost::graph_traits<BoostGraph>::vertex_descriptor;

// Boost's search ends when the goal is taken from its queue: the visitor throws, as Boost's documentation shows.
struct FoundGoal
{
};

class GoalVisitor : public boost::default_astar_visitor
{
public:
    explicit GoalVisitor(BoostVertex uGoal) : m_uGoal(uGoal) {}
    void examine_vertex(BoostVertex uVertex, const BoostGraph&) const
    {
        if (uVertex == m_uGoal)
            throw FoundGoal();
    }

private:
    BoostVertex m_uGoal;
};

// The straight distance to the goal, computed as the navigation system computes it.
class DistanceHeuristic : public boost::astar_heuristic<BoostGraph, f32>
{
public:
    DistanceHeuristic(const std::vector<Tevra_Vector_3>* pxPositions, BoostVertex uGoal)
        : m_pxPositions(pxPositions), m_uGoal(uGoal)
    {
    }
    f32 operator()(BoostVertex uVertex) const
    {
        return ((*m_pxPositions)[uVertex] - (*m_pxPositions)[m_uGoal]).Magnitude();
    }

private:
    const std::vector<Tevra_Vector_3>* m_pxPositions;
    BoostVertex m_uGoal;
};

class GridScene
{
public:
    explicit GridScene(u32 uWaypoints)
    {
        Tevra_Assert::SetIgnoreAll(true);
        Tevra_PlatformLogfile::SetOutputHook([](const char*, void*) {}, nullptr);
        Tevra_FileAccess::Initialise();
        Tevra_Chunk_Navigation::RegisterChunkReader();
        u32 uSide = 1;
        while ((uSide + 1) * (uSide + 1) <= uWaypoints)
            ++uSide;
        m_uWaypoints = uSide * uSide;

        std::mt19937 xRandom(4096);
        std::uniform_real_distribution<f32> xJitter(-0.3f, 0.3f);
        std::uniform_real_distribution<f32> xDetour(1.0f, 1.5f);
        std::uniform_int_distribution<u32> xTenth(0, 9);
        for (u32 uZ = 0; uZ < uSide; ++uZ)
            for (u32 uX = 0; uX < uSide; ++uX)
                m_xPositions.emplace_back(static_cast<f32>(uX) * SPACING + xJitter(xRandom), 0.0f,
                                          static_cast<f32>(uZ) * SPACING + xJitter(xRandom));
        for (u32 uZ = 0; uZ < uSide; ++uZ)
        {
            for (u32 uX = 0; uX < uSide; ++uX)
            {
                for (s32 iDZ = -1; iDZ <= 1; ++iDZ)
                {
                    for (s32 iDX = -1; iDX <= 1; ++iDX)
                    {
                        const s32 iX = static_cast<s32>(uX) + iDX, iZ = static_cast<s32>(uZ) + iDZ;
                        if ((iDX == 0 && iDZ == 0) || iX < 0 || iZ < 0 || iX >= static_cast<s32>(uSide) ||
                            iZ >= static_cast<s32>(uSide))
                            continue;
                        GridConnection xConnection;
                        xConnection.usFrom = static_cast<u16>(uZ * uSide + uX);
                        xConnection.usTo = static_cast<u16>(static_cast<u32>(iZ) * uSide + static_cast<u32>(iX));
                        const f32 fDistance =
                            (m_xPositions[xConnection.usTo] - m_xPositions[xConnection.usFrom]).Magnitude();
                        xConnection.fCost = fDistance * xDetour(xRandom);
                        if (xConnection.fCost < fDistance)
                            xConnection.fCost = fDistance;
                        xConnection.bBlocked = xTenth(xRandom) == 0;
                        m_xConnections.push_back(xConnection);
                    }
                }
            }
        }
        m_xFirstConnection.assign(m_uWaypoints + 1, m_xConnections.size());
        for (size_t u = m_xConnections.size(); u > 0; --u)
            m_xFirstConnection[m_xConnections[u - 1].usFrom] = u - 1;
        m_bLoaded = LoadOurs();
        BuildBoost();

        // Pairs with a route between them (a blocked tenth may cut a corner waypoint off).
        m_xRoute.resize(ROUTE_CAPACITY);
        std::uniform_int_distribution<u32> xPick(0, m_uWaypoints - 1);
        for (u32 uTries = 0; m_bLoaded && m_xPairs.size() < NUM_PAIRS && uTries < NUM_PAIRS * 100; ++uTries)
        {
            const u16 usStart = static_cast<u16>(xPick(xRandom)), usGoal = static_cast<u16>(xPick(xRandom));
            if (usStart != usGoal && Ours(usStart, usGoal) > 1)
                m_xPairs.emplace_back(usStart, usGoal);
        }
    }

    ~GridScene()
    {
        Tevra_AI_Navigation_System::GetCurrentHandler().Clear();
        Tevra_Chunk_Navigation::UnregisterChunkReader();
        Tevra_FileAccess::Shutdown();
        Tevra_PlatformLogfile::SetOutputHook(nullptr, nullptr);
        Tevra_Assert::SetIgnoreAll(false);
    }

    // Our search; the route's length.
    s32 Ours(u16 usStart, u16 usGoal)
    {
        s32 iLength = 0;
        Tevra_AI_Navigation_System::GetCurrentHandler().SearchToWaypoint(m_xRoute.data(), &iLength, ROUTE_CAPACITY,
                                                                         usStart, usGoal, 0);
        return iLength;
    }

    // Boost's search; whether it reached the goal.
    bool Boosts(u16 usStart, u16 usGoal)
    {
        const auto xIndex = boost::get(boost::vertex_index, m_xBoostGraph);
        try
        {
            boost::astar_search(
                m_xBoostGraph, usStart, DistanceHeuristic(&m_xPositions, usGoal),
                boost::visitor(GoalVisitor(usGoal))
                    .weight_map(boost::get(&BoostEdge::fWeight, m_xBoostGraph))
                    .predecessor_map(boost::make_iterator_property_map(m_xBoostPredecessors.begin(), xIndex))
                    .distance_map(boost::make_iterator_property_map(m_xBoostDistances.begin(), xIndex))
                    .rank_map(boost::make_iterator_property_map(m_xBoostRanks.begin(), xIndex))
                    .color_map(boost::make_iterator_property_map(m_xBoostColours.begin(), xIndex))
                    .distance_inf(std::numeric_limits<f32>::infinity())
                    .distance_zero(0.0f));
        }
        catch (const FoundGoal&)
        {
            return true;
        }
        return false;
    }

    // Both find a route for every pair, of the same cost (to a hundred-thousandth, as equal routes may add their
    // costs in another order).
    bool Agree()
    {
        if (!m_bLoaded || m_xPairs.size() != NUM_PAIRS)
            return false;
        for (const auto& rxPair : m_xPairs)
        {
            const s32 iLength = Ours(rxPair.first, rxPair.second);
            if (iLength < 2 || !Boosts(rxPair.first, rxPair.second))
                return false;
            f32 fOurs = 0.0f;
            for (s32 i = 0; i + 1 < iLength; ++i)
                fOurs += CostBetween(m_xRoute[static_cast<size_t>(i)], m_xRoute[static_cast<size_t>(i) + 1]);
            const f32 fBoosts = m_xBoostDistances[rxPair.second];
            if (!(std::fabs(fOurs - fBoosts) <= 1e-5f * fBoosts))
                return false;
        }
        return true;
    }

    std::vector<std::pair<u16, u16>> m_xPairs;

private:
    // Writes the grid as a level's NAV1 chunk with the content writer and loads it through the chunk loader.
    bool LoadOurs()
    {
        Tevra_NavigationChunks::Graph xGraph;
        for (const Tevra_Vector_3& rxPosition : m_xPositions)
        {
            Tevra_NavigationChunks::Waypoint xWaypoint;
            xWaypoint.xPosition = rxPosition;
            xWaypoint.fRadius = 0.5f;
            xGraph.xWaypoints.push_back(xWaypoint);
        }
        for (const GridConnection& rxConnection : m_xConnections)
        {
            Tevra_NavigationChunks::Connection xConnection;
            xConnection.usFrom = rxConnection.usFrom;
            xConnection.usTo = rxConnection.usTo;
            xConnection.fCost = rxConnection.fCost;
            xConnection.usFlags = rxConnection.bBlocked ? Tevra_AI_Navigation_Connection::FLAG_BLOCKED : 0;
            xGraph.xConnections.push_back(xConnection);
        }
        Tevra_ChunkWriter xFile;
        Tevra_NavigationChunks::WriteNavigation(xFile, xGraph);
        xFile.WriteEndMarker();
        const std::string xPath =
            (std::filesystem::temp_directory_path() / ("glynt_waypoint_bench_" + std::to_string(getpid()) + ".pc"))
                .string();
        Tevra_AI_Navigation_System::GetCurrentHandler().Clear();
        const bool bLoaded = xFile.SaveToFile(xPath) && Tevra_Chunk_Loaders::LoadFile(xPath.c_str());
        std::filesystem::remove(xPath);
        return bLoaded && Tevra_AI_Navigation_System::GetCurrentHandler().GetNumberOfWaypoints() == m_uWaypoints;
    }

    void BuildBoost()
    {
        std::vector<std::pair<u32, u32>> xEdges;
        std::vector<BoostEdge> xWeights;
        for (const GridConnection& rxConnection : m_xConnections)
        {
            if (rxConnection.bBlocked)
                continue;
            xEdges.emplace_back(rxConnection.usFrom, rxConnection.usTo);
            xWeights.push_back({rxConnection.fCost});
        }
        m_xBoostGraph =
            BoostGraph(boost::edges_are_sorted, xEdges.begin(), xEdges.end(), xWeights.begin(), m_uWaypoints);
        m_xBoostPredecessors.resize(m_uWaypoints);
        m_xBoostDistances.resize(m_uWaypoints);
        m_xBoostRanks.resize(m_uWaypoints);
        m_xBoostColours.resize(m_uWaypoints);
    }

    // The grid's connections are listed by the waypoint they leave, eight at most each.
    f32 CostBetween(u16 usFrom, u16 usTo) const
    {
        for (size_t u = m_xFirstConnection[usFrom]; u < m_xFirstConnection[usFrom + 1]; ++u)
            if (m_xConnections[u].usTo == usTo && !m_xConnections[u].bBlocked)
                return m_xConnections[u].fCost;
        return std::numeric_limits<f32>::infinity();
    }

    u32 m_uWaypoints = 0;
    std::vector<Tevra_Vector_3> m_xPositions;
    std::vector<GridConnection> m_xConnections;
    std::vector<size_t> m_xFirstConnection; // per waypoint, and one past the last
    std::vector<u16> m_xRoute;
    bool m_bLoaded = false;

    BoostGraph m_xBoostGraph;
    std::vector<BoostVertex> m_xBoostPredecessors;
    std::vector<f32> m_xBoostDistances;
    std::vector<f32> m_xBoostRanks;
    std::vector<boost::default_color_type> m_xBoostColours;
};

// The processor time of this thread, in seconds: what a search costs, whatever else the shared machine runs.
double ThreadCpuSeconds()
{
    timespec xTime;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &xTime);
    return static_cast<double>(xTime.tv_sec) + static_cast<double>(xTime.tv_nsec) * 1e-9;
}

// Each iteration searches every pair with ours, then every pair with Boost's, timing the two apart.
void BM_WaypointAStarBesideBoost(benchmark::State& rxState)
{
    GridScene xScene(static_cast<u32>(rxState.range(0)));
    if (!xScene.Agree())
        rxState.SkipWithError("the graph did not load, or the two disagree on a route");
    double fOurs = 0.0;
    double fBoosts = 0.0;
    for (auto _ : rxState)
    {
        const double fStart = ThreadCpuSeconds();
        for (const auto& rxPair : xScene.m_xPairs)
            benchmark::DoNotOptimize(xScene.Ours(rxPair.first, rxPair.second));
        const double fMiddle = ThreadCpuSeconds();
        for (const auto& rxPair : xScene.m_xPairs)
            benchmark::DoNotOptimize(xScene.Boosts(rxPair.first, rxPair.second));
        fBoosts += ThreadCpuSeconds() - fMiddle;
        fOurs += fMiddle - fStart;
    }
    const double fSearches = static_cast<double>(rxState.iterations()) * NUM_PAIRS;
    if (fSearches > 0.0)
    {
        rxState.counters["ours_us_per_search"] = fOurs * 1e6 / fSearches;
        rxState.counters["boost_us_per_search"] = fBoosts * 1e6 / fSearches;
    }
    rxState.counters["ratio"] = fBoosts > 0.0 ? fOurs / fBoosts : 0.0;
}
BENCHMARK(BM_WaypointAStarBesideBoost)->Arg(4096)->Arg(62500)->Unit(benchmark::kMillisecond);
} // namespace
