// Swept moves per second over the demo level ("Depot", its collision written into the build's data folder by the
// content writer): 32 walking bodies (human-sized boxes that step up ledges and keep to the ground) go round the
// yard, its steps, its ramp and its crate, turning every second, and bump into the walls and into one another.
// One iteration is one frame of the dynamics world (1/30 s): every body gathers the polygons around its path and is
// swept through them. Reported as items per second: swept bodies.

#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/Core/Tevra_Collision_Object.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_PlatformDebug.h"
#include "Independent/Dynamics/Tevra_Dynamics_System.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"
#include "Independent/World/Tevra_Environment_System.h"
#include "Independent/World/Tevra_Module_System.h"
#include "Independent/Startup/Tevra_EngineLinks.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <string>
#include <vector>

namespace
{
constexpr u32 NUM_BODIES = 32;
constexpr f32 TIME_STEP = 1.0f / 30.0f;

void BM_SweptMovesOverTheDemoLevel(benchmark::State& rxState)
{
    Tevra_Assert::SetIgnoreAll(true);
    Tevra_PlatformLogfile::SetOutputHook([](const char*, void*) {}, nullptr);
    Tevra_FileAccess::Initialise();
    Tevra_Module_System::Initialise();
    Tevra_EngineLinks::InstallLevelLinks();
    Tevra_Dynamics_System::Init();
    Tevra_EngineLinks::InstallDynamicsLinks();
    const std::string xLevel = std::string(GLYNT_DATA_DIR) + "/Environments/Depot.pc";
    if (!Tevra_Chunk_Loaders::LoadFile(xLevel.c_str()) || Tevra_Module_System::GetNumberOfModules() != 3)
        rxState.SkipWithError("the demo level did not load: build the glynt_demo_content target");

    Tevra_Collision_Box xHuman(-0.3f, 0.3f, -1.8f, 0.0f, -0.3f, 0.3f);
    std::vector<Tevra_Dynamic_Object*> xBodies(NUM_BODIES, nullptr);
    for (Tevra_Dynamic_Object*& rpxBody : xBodies)
    {
        Tevra_Dynamics_System::AllocateBlock(rpxBody, TEVRA_DYNAMIC_BLOCK_DYNAMIC);
        rpxBody->SetCollisionObject(&xHuman);
        rpxBody->SetFlag(Tevra_Dynamic_Object::FLAG_STEP_UP, true);
    }
    // Every run starts from the same places, walking the same ways.
    auto Place = [&]() {
        for (u32 u = 0; u < NUM_BODIES; ++u)
        {
            const f32 fX = -14.0f + static_cast<f32>(u % 8) * 4.0f;
            const f32 fZ = -12.0f + static_cast<f32>(u / 8) * 6.0f;
            xBodies[u]->SetPosition(Tevra_Vector_3(fX, -0.01f, fZ));
            xBodies[u]->ClearMotion();
        }
    };
    Place();

    u64 uFrames = 0;
    for (auto _ : rxState)
    {
        if (uFrames % 30 == 0)
        {
            // A new heading for every body each second.
            const f32 fTurn = static_cast<f32>(uFrames / 30) * 0.7f;
            for (u32 u = 0; u < NUM_BODIES; ++u)
            {
                const f32 fAngle = fTurn + static_cast<f32>(u) * 0.39f;
                xBodies[u]->SetDriveVelocity(Tevra_Vector_3(std::cos(fAngle) * 4.0f, 0.0f, std::sin(fAngle) * 4.0f));
            }
        }
        Tevra_Dynamics_System::Update(TIME_STEP);
        benchmark::DoNotOptimize(xBodies[0]->GetPosition());
        ++uFrames;
    }
    rxState.SetItemsProcessed(static_cast<int64_t>(uFrames) * NUM_BODIES);

    for (Tevra_Dynamic_Object*& rpxBody : xBodies)
        Tevra_Dynamics_System::FreeBlock(rpxBody);
    Tevra_Dynamics_System::Shutdown();
    Tevra_EngineLinks::RemoveDynamicsLinks();
    Tevra_Module_System::Shutdown();
    Tevra_EngineLinks::RemoveLevelLinks();
    Tevra_Environment_System::Shutdown();
    Tevra_FileAccess::Shutdown();
    Tevra_PlatformLogfile::SetOutputHook(nullptr, nullptr);
    Tevra_Assert::SetIgnoreAll(false);
}
BENCHMARK(BM_SweptMovesOverTheDemoLevel)->Unit(benchmark::kMicrosecond)->Iterations(3000);
} // namespace
