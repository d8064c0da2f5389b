// The sorted render queue closing a batch of N shape instances: the sort and the walk that hands each item to its
// draw hook (which only counts). "Opaque" queues N opaque instances of one texture, so every key is equal, as a
// frame full of one kind of crate or soldier is; "Mixed" queues opaque instances over 8 textures interleaved with
// see-through ones at scattered distances. Reported as nanoseconds per item ("ns_per_item"), up to a full batch.

#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Rendering/Tevra_ShapeInstance.h"
#include "Independent/Rendering/Tevra_SortedRender.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <vector>

namespace
{
// What a queued shape says about itself; the queue sees it only through its hooks.
struct alignas(alignof(Tevra_ShapeInstance)) BenchShape
{
    f32 fOpacity;
    s32 iTexture;
    Tevra_Vector_3 xPosition;
};

u64 s_uDrawn = 0;

void SortedRenderQueue(benchmark::State& xState, bool bMixed)
{
    const u32 uItems = static_cast<u32>(xState.range(0));
    std::vector<BenchShape> xShapes(uItems);
    for (u32 u = 0; u < uItems; ++u)
    {
        const bool bSeeThrough = bMixed && (u % 3 == 2);
        xShapes[u].fOpacity = bSeeThrough ? 0.5f : 1.0f;
        xShapes[u].iTexture = bMixed ? static_cast<s32>(u % 8) : 4;
        xShapes[u].xPosition = {static_cast<f32>((u * 7919u) % 997u), 0.0f, static_cast<f32>(u % 31u)};
    }

    Tevra_SortedRender::Hooks xHooks;
    xHooks.pfnDescribeShape = [](const Tevra_ShapeInstance& rxInstance, Tevra_SortedRender::ShapeSort& rxSort) {
        const BenchShape& rxShape = reinterpret_cast<const BenchShape&>(rxInstance);
        rxSort.fOpacity = rxShape.fOpacity;
        rxSort.iTexture = rxShape.iTexture;
        rxSort.xPosition = rxShape.xPosition;
    };
    xHooks.pfnDrawShape = [](Tevra_ShapeInstance&, u32) { ++s_uDrawn; };
    Tevra_SortedRender::SetHooks(xHooks);
    Tevra_Camera::ResetTable();
    Tevra_Camera::SetNumberOfCameras(1);
    Tevra_Camera::SetCurrentCamera(0);

    s_uDrawn = 0;
    double fSeconds = 0.0;
    for (auto _ : xState)
    {
        Tevra_SortedRender::Begin();
        for (BenchShape& rxShape : xShapes)
            Tevra_SortedRender::AddShape(reinterpret_cast<Tevra_ShapeInstance&>(rxShape), 1u);
        const auto xStart = std::chrono::steady_clock::now();
        Tevra_SortedRender::End();
        fSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - xStart).count();
    }
    if (s_uDrawn != static_cast<u64>(uItems) * static_cast<u64>(xState.iterations()))
        xState.SkipWithError("items were not drawn");
    xState.counters["ns_per_item"] =
        fSeconds * 1e9 / (static_cast<double>(uItems) * static_cast<double>(xState.iterations()));

    Tevra_SortedRender::SetHooks({});
    Tevra_Camera::ResetTable();
}

void BM_SortedRenderEnd_Opaque(benchmark::State& xState)
{
    SortedRenderQueue(xState, false);
}
BENCHMARK(BM_SortedRenderEnd_Opaque)->Arg(40)->Arg(80)->Arg(160)->Arg(Tevra_SortedRender::QUEUESIZE);

void BM_SortedRenderEnd_Mixed(benchmark::State& xState)
{
    SortedRenderQueue(xState, true);
}
BENCHMARK(BM_SortedRenderEnd_Mixed)->Arg(40)->Arg(80)->Arg(160)->Arg(Tevra_SortedRender::QUEUESIZE);
} // namespace
