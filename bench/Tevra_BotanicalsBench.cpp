// The vegetation's costs.
//   BM_TreesInstanced/<n>:  frames of n demo trees near the camera (the detailed trunk and the crown's leaf cards)
//                           on the OpenGL device (SDL's offscreen driver; llvmpipe where there is no GPU) at 640 x 480,
//                           each level drawn in batches of as many copies as its buffer holds.
//   BM_TreesOneDrawEach/<n>: the peer: the same trees, levels, shaders and constants, one draw per tree and level
//                           (the type's limit of copies a draw set to 1), what drawing them without instancing costs.
//   Each iteration is one whole frame (begin, the trees, end and present, one pixel read back). "trees/s".
//   BM_GroundCoverBlades:   blades generated (positions, colours, styles) into a batch's vertices, "blades/s".

#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/ChunkSystem/Tevra_ChunkFormat.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Core/Tevra_VirtualScreen.h"
#include "Independent/Rendering/Tevra_Render.h"
#include "PC/Botanical/Tevra_Chunk_Trees.h"
#include "PC/Botanical/Tevra_Direct3D_Botanicals_Game_Render_Manager.h"
#include "PC/Carpet/Tevra_GL_Carpet_Blades.h"
#include "PC/Carpet/Tevra_GL_Carpet_Game_Render.h"
#include "PC/ChunkSystem/Tevra_PC_ResourceLoaders.h"
#include "PC/Rendering/Tevra_GL.h"
#include "PC/Window/Tevra_SDL_Window.h"
#include "tools/ContentWriter/Tevra_TreeContent.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <vector>

namespace
{
namespace TC = Tevra_TreeContent;

bool StartTreeDevice(benchmark::State& rxState)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    Tevra_VirtualScreen::Set(640, 480);
    if (!Tevra_Windows::CreateMainWindow(false) || !Tevra_Direct3D::CreateDevice())
    {
        rxState.SkipWithError(Tevra_Direct3D::GetCreateFailure());
        Tevra_Windows::DestroyMainWindow();
        return false;
    }
    return true;
}

void StopTreeDevice()
{
    Tevra_Direct3D_Botanicals_Game_Render_Manager::GetInstance().ReleaseAll();
    Tevra_Direct3D::ReleaseDevice();
    Tevra_Windows::DestroyMainWindow();
    Tevra_VirtualScreen::Set(Tevra_VirtualScreen::DEFAULT_WIDTH, Tevra_VirtualScreen::DEFAULT_HEIGHT);
}

// n trees in rows in front of the camera, all within the first blend (the detailed levels), handed over as a
// level hands them (sets, types, registration) with the type's limit of copies a draw.
void MakeTrees(u32 uTrees, u32 uLimit)
{
    TC::InstanceSet xSet;
    for (u32 u = 0; u < uTrees; ++u)
        xSet.xInstances.push_back(TC::MakeInstance(-12.0f + 0.8f * static_cast<f32>(u % 32), 0.0f,
                                                   4.0f + 0.6f * static_cast<f32>(u / 32), 0.5f, 0.3f * static_cast<f32>(u)));
    TC::TreeType xType = TC::MakeDemoTree(1, 1000.0f, 100.0f);
    xType.uLimit = uLimit;
    // The bodies as the chunk readers get them, past each chunk's header.
    Tevra_ChunkWriter xSets(false), xTypes(false);
    TC::WriteInstanceSets(xSets, {xSet});
    TC::WriteTreeTypes(xTypes, {xType});
    const u32 uHeader = Tevra_GetChunkHeaderBytes(Tevra_Chunk_Trees::GetSetsChunkID());
    const std::vector<u8>& rxSetBytes = xSets.GetData();
    const std::vector<u8>& rxTypeBytes = xTypes.GetData();
    Tevra_Chunk_Trees::ParseInstanceSets(TEVRA_CHUNK_TREE_SETS_VERSION, rxSetBytes.data() + uHeader,
                                         static_cast<u32>(rxSetBytes.size() - uHeader));
    Tevra_Chunk_Trees::ParseTreeTypes(TEVRA_CHUNK_TREE_TYPES_VERSION, rxTypeBytes.data() + uHeader,
                                      static_cast<u32>(rxTypeBytes.size() - uHeader));
    Tevra_Camera::ResetTable();
    Tevra_Camera::SetCurrentCamera(0);
    Tevra_Camera::ResetCurrentCamera();
    Tevra_Camera::SetPosition(Tevra_Vector_3(0.0f, -1.5f, -4.0f));
    Tevra_Matrix xLook;
    xLook.FromDirection(Tevra_Vector_3(0.0f, 0.1f, 1.0f));
    Tevra_Camera::SetOrientation(xLook);
}

void RunTrees(benchmark::State& rxState, u32 uLimit)
{
    if (!StartTreeDevice(rxState))
        return;
    const u32 uTrees = static_cast<u32>(rxState.range(0));
    MakeTrees(uTrees, uLimit);
    Tevra_Direct3D_Botanicals_Game_Render_Manager& rxManager =
        Tevra_Direct3D_Botanicals_Game_Render_Manager::GetInstance();
    const u64 uBatchesBefore = rxManager.GetCounters().uBatches;
    for (auto _ : rxState)
    {
        Tevra_Render::BeginFrame();
        Tevra_Direct3D::SetCameraViewport();
        rxManager.Render();
        Tevra_Render::EndFrame();
        u8 aucPixel[4];
        Tevra_Direct3D::D3DDevice->SetRenderTarget(0);
        benchmark::DoNotOptimize(Tevra_Direct3D::D3DDevice->ReadPixels(0, 0, 1, 1, aucPixel));
    }
    rxState.counters["trees/s"] = benchmark::Counter(static_cast<double>(rxState.iterations()) * uTrees,
                                                     benchmark::Counter::kIsRate);
    rxState.counters["draws/frame"] = static_cast<double>(rxManager.GetCounters().uBatches - uBatchesBefore) /
                                      static_cast<double>(rxState.iterations() ? rxState.iterations() : 1);
    StopTreeDevice();
}

void BM_TreesInstanced(benchmark::State& rxState)
{
    RunTrees(rxState, 256);
}

void BM_TreesOneDrawEach(benchmark::State& rxState)
{
    RunTrees(rxState, 1);
}

void BM_GroundCoverBlades(benchmark::State& rxState)
{
    const std::vector<u8> xData = Tevra_PCResourceChunks::MakeCarpetData(
        {TC::MakeGroundCover(0.0f, 0.0f, 2.0f, 2.0f, 0.0f, 2000, 5, 20.0f, "\\depot\\grass.tga")});
    Tevra_RecordReader xReader(xData.data(), static_cast<u32>(xData.size()));
    Tevra_PC_ResourceLoaders::ReadCarpet(xReader);
    const CGRMesh& rxMesh = Tevra_Direct3D_Carpet_Game_Render::s_pxMeshes[0];
    const CGRBatch& rxBatch = rxMesh.m_pxBatches[0];
    std::vector<CGRBladeVertex> xVertices(Tevra_Carpet_Blades::GetBatchVertexNeed(rxMesh, rxBatch));
    for (auto _ : rxState)
    {
        const u32 uWritten = Tevra_Carpet_Blades::FillBatch(rxMesh, rxBatch, xVertices.data(),
                                                            static_cast<u32>(xVertices.size()));
        benchmark::DoNotOptimize(uWritten);
        benchmark::ClobberMemory();
    }
    rxState.counters["blades/s"] = benchmark::Counter(
        static_cast<double>(rxState.iterations()) * static_cast<double>(xVertices.size() / 4), benchmark::Counter::kIsRate);
    Tevra_Direct3D_Carpet_Game_Render::DestroyMeshes();
}

BENCHMARK(BM_TreesInstanced)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TreesOneDrawEach)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GroundCoverBlades)->Unit(benchmark::kMicrosecond);
} // namespace
