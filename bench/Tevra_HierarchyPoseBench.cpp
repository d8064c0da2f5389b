// Posing a 34-bone figure as a frame does: the clocks advance, the placement tests the camera, the pose is built
// from the rest pose by sampling and blending a primary and two secondary animations, and the bone transforms are
// worked out in world space. Once with plain key tracks, once with compressed ones (packed rotations and times).
// Reports bones posed per second.

#include "Independent/Animation/Tevra_Animation.h"
#include "Independent/Animation/Tevra_Animation_System.h"
#include "Independent/Animation/Tevra_Hierarchy_System.h"
#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"
#include "tools/ContentWriter/Tevra_HierarchyChunks.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace
{
namespace HC = Tevra_HierarchyChunks;

// The figure and three animations of 12, 8 and 5 keys a track, plain or compressed, in a scratch file.
std::string WriteFigureFile(bool bCompressed)
{
    const HC::Skin xSkin = HC::MakeFigureSkin("figure");
    Tevra_ChunkWriter xWriter;
    HC::WriteSkin(xWriter, xSkin);
    HC::WriteSectionBoxes(xWriter, "figure", HC::MakeSectionBoxes(xSkin));
    const HC::Animation axAnimations[] = {HC::MakeSwayAnimation("walk", xSkin, 12, 0.4f, 1.1f),
                                          HC::MakeSwayAnimation("aim", xSkin, 8, 0.2f, 0.7f),
                                          HC::MakeSwayAnimation("breathe", xSkin, 5, 0.05f, 3.0f)};
    for (const HC::Animation& rxAnimation : axAnimations)
    {
        if (bCompressed)
            HC::WriteCompressedAnimation(xWriter, HC::Compress(rxAnimation));
        else
            HC::WriteAnimation(xWriter, rxAnimation);
    }
    xWriter.WriteEndMarker();
    const char* pcBase = std::getenv("TMPDIR");
    const std::string xPath = std::string(pcBase && *pcBase ? pcBase : "/tmp") + "/glynt_bench_figure_" +
                              std::to_string(getpid()) + ".tvx";
    xWriter.SaveToFile(xPath);
    return xPath;
}

void PoseBenchmark(benchmark::State& rxState, bool bCompressed)
{
    const std::string xPath = WriteFigureFile(bCompressed);
    Tevra_FileAccess::Initialise();
    Tevra_Timers::Initialise();
    Tevra_Camera::ResetTable();
    Tevra_Camera::ResetCurrentCamera();
    Tevra_Animation_System::Initialise();
    if (!Tevra_Chunk_Loaders::LoadFile(xPath.c_str()))
        rxState.SkipWithError("the figure did not load");
    s32 iBones = 0;
    {
        Tevra_Animation xAnimation("figure");
        xAnimation.SetPrimaryAnimationByName("walk", true, false, false);
        xAnimation.AddSecondaryAnimationByName("aim", 0.6f, TevraAnimationFlag_Loop, 0.0f);
        xAnimation.AddSecondaryAnimationByName("breathe", 0.3f, TevraAnimationFlag_Loop, 0.0f);
        iBones = xAnimation.GetSkin() ? xAnimation.GetSkin()->NumberOfBones : 0;
        const Tevra_Vector_3 xPosition(0.0f, 0.0f, 6.0f);
        const Tevra_Matrix xOrientation;
        for (auto _ : rxState)
        {
            Tevra_Timers::UpdateFrameTime();
            xAnimation.Update(xPosition, xOrientation, 1.0f / 60.0f,
                              Tevra_Hierarchy_System::RENDER_ALWAYS_BUILD | Tevra_Hierarchy_System::RENDER_BUILD_ONLY);
            Tevra_Hierarchy_System::CalculateBoneTransforms();
            benchmark::DoNotOptimize(Tevra_Hierarchy_System::GetBonePosition(iBones - 1));
        }
    }
    Tevra_Animation_System::Shutdown();
    Tevra_FileAccess::Shutdown();
    std::remove(xPath.c_str());
    rxState.SetItemsProcessed(static_cast<int64_t>(rxState.iterations()) * iBones);
}

void BM_PoseFigurePlainTracks(benchmark::State& rxState)
{
    PoseBenchmark(rxState, false);
}
BENCHMARK(BM_PoseFigurePlainTracks);

void BM_PoseFigureCompressedTracks(benchmark::State& rxState)
{
    PoseBenchmark(rxState, true);
}
BENCHMARK(BM_PoseFigureCompressedTracks);
} // namespace
