// A cutscene actor's track evaluated as playback does: the position at a time, on a 20-pivot curved track,
// swept over its whole time range in small steps. Plain, and at an even speed through the distance table.
// No library evaluates these tracks, so there is no peer; the two forms are measured against each other.
// Reports positions per second.

#include "Independent/Cutscene/Tevra_Cutscene_Track.h"
#include "Independent/Cutscene/Tevra_CutsceneRecords.h"

#include <benchmark/benchmark.h>
#include <cmath>

namespace
{
constexpr u32 PIVOTS = 20;
constexpr u32 STEPS = 1000;

void BM_CutsceneTrack(benchmark::State& rxState)
{
    Tevra_CutsceneTrackRecord xRecord;
    for (u32 u = 0; u < PIVOTS; ++u)
    {
        const f32 fAngle = 0.7f * static_cast<f32>(u);
        xRecord.m_axPositions.push_back({10.0f * std::cos(fAngle) + static_cast<f32>(u), 1.0f + 0.1f * static_cast<f32>(u % 3),
                                         10.0f * std::sin(fAngle)});
        xRecord.m_afTimes.push_back(0.6f * static_cast<f32>(u));
        xRecord.m_auPivotFlags.push_back(0);
        xRecord.m_axRotations.push_back({});
    }
    xRecord.m_uTrackFlags = rxState.range(0) ? Tevra_Cutscene_Track::FLAG_EVEN_SPEED : 0;
    Tevra_Cutscene_Track xTrack;
    if (!xTrack.SetFromRecord(xRecord))
        rxState.SkipWithError("the track was refused");
    const f32 fEnd = xTrack.GetEndTime();
    for (auto _ : rxState)
    {
        Tevra_Vector_3 xSum;
        for (u32 u = 0; u < STEPS; ++u)
        {
            Tevra_Vector_3 xPosition;
            xTrack.GetPosition(fEnd * static_cast<f32>(u) / STEPS, xPosition);
            xSum = xSum + xPosition;
        }
        benchmark::DoNotOptimize(xSum);
    }
    rxState.SetItemsProcessed(static_cast<s64>(rxState.iterations()) * STEPS);
    rxState.SetLabel(rxState.range(0) ? "even speed (0x40)" : "plain");
}
} // namespace

BENCHMARK(BM_CutsceneTrack)->Arg(0)->Arg(1);
