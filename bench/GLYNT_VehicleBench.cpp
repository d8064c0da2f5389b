// The vehicles' work each frame on the proving ground ("Motorpool", written into the build's data folder by the
// content writer). No peer places vehicle bodies this way, so each stands alone.
//
//   BM_VehicleGroundFit        a humvee-sized body (four wheels) driven round the hill's slopes, 12 m from its
//                              centre, fitted to the ground once an iteration: items per second are fits.
//   BM_VehicleServerFrame/20   20 stand-alone gun turrets on the ground, each taking its server frame (its seat
//                              placement, the actor's frame, the gun's aim) once an iteration: reported as the
//                              time per vehicle ("us_per_vehicle").

#include "Game/Independent/Vehicle/GLYNT_Vehicle_Dynamics.h"
#include "Game/Independent/Vehicle/GunTurret/GLYNT_ServerEntity_GunTurret.h"
#include "Independent/Animation/Tevra_Animation_System.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/Core/Tevra_ClassifiedList_System.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_PlatformDebug.h"
#include "Independent/Dynamics/Tevra_Dynamics_System.h"
#include "Independent/Entity/Tevra_Dynamic_Extents.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"
#include "Independent/Startup/Tevra_EngineLinks.h"
#include "Independent/World/Tevra_Environment_System.h"
#include "Independent/World/Tevra_Module_System.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

namespace
{
// The proving ground's collision (and its models), loaded as the game loads it.
bool VehicleBench_LoadLevel()
{
    Tevra_Assert::SetIgnoreAll(true);
    Tevra_PlatformLogfile::SetOutputHook([](const char*, void*) {}, nullptr);
    Tevra_FileAccess::Initialise();
    Tevra_Module_System::Initialise();
    Tevra_EngineLinks::InstallLevelLinks();
    Tevra_Dynamics_System::Init();
    Tevra_EngineLinks::InstallDynamicsLinks();
    const std::string xLevel = std::string(GLYNT_DATA_DIR) + "/Environments/Motorpool.pc";
    return Tevra_Chunk_Loaders::LoadFile(xLevel.c_str()) && Tevra_Module_System::GetNumberOfModules() == 2;
}

void VehicleBench_Unload()
{
    Tevra_Dynamics_System::Shutdown();
    Tevra_EngineLinks::RemoveDynamicsLinks();
    Tevra_Module_System::Shutdown();
    Tevra_EngineLinks::RemoveLevelLinks();
    Tevra_Environment_System::Shutdown();
    Tevra_FileAccess::Shutdown();
    Tevra_PlatformLogfile::SetOutputHook(nullptr, nullptr);
    Tevra_Assert::SetIgnoreAll(false);
}

void BM_VehicleGroundFit(benchmark::State& rxState)
{
    if (!VehicleBench_LoadLevel())
        rxState.SkipWithError("the proving ground did not load: build the glynt_demo_content target");
    GLYNT_Vehicle_Dynamics xFit(4);
    xFit.SetDimensions(2.5f, 2.5f, 1.4f, 1.4f);
    u64 uFits = 0;
    for (auto _ : rxState)
    {
        // Round the hill at 12 m from its centre (-50, 50), a degree a fit, heading along the way.
        const f32 fAngle = static_cast<f32>(uFits % 360) * 0.0174533f;
        const Tevra_Vector_3 xAt(-50.0f + 12.0f * std::cos(fAngle), -3.0f, 50.0f + 12.0f * std::sin(fAngle));
        xFit.SetPosition(xAt);
        xFit.SetForward(Tevra_Vector_3(-std::sin(fAngle), 0.0f, std::cos(fAngle)));
        xFit.Update(1.0f / 30.0f);
        Tevra_Vector_3 xPosition;
        xFit.GetPosition(xPosition);
        benchmark::DoNotOptimize(xPosition);
        ++uFits;
    }
    rxState.SetItemsProcessed(static_cast<int64_t>(uFits));
    VehicleBench_Unload();
}

void BM_VehicleServerFrame(benchmark::State& rxState)
{
    const u32 uVehicles = static_cast<u32>(rxState.range(0));
    if (!VehicleBench_LoadLevel())
        rxState.SkipWithError("the proving ground did not load: build the glynt_demo_content target");
    Tevra_ClassifiedList_System::Initialise();
    Tevra_Entity_System::Init();
    Tevra_Dynamic_Extents::SetProjectExtentsHandler(
        [](s32, u32, Tevra_Guid) { return Tevra_Entity_System::GetDefaultCollisionObject(); });
    std::vector<GLYNT_ServerEntity_GunTurret*> xTurrets;
    for (u32 u = 0; u < uVehicles; ++u)
        xTurrets.push_back(GLYNT_ServerEntity_GunTurret::CreateAtStartPoint(
            100500 + u, Tevra_Vector_3(-20.0f + static_cast<f32>(u % 10) * 4.0f, 0.0f, -20.0f + (u / 10) * 4.0f), 0.0f,
            static_cast<s32>(u % 3), TEVRA_GUID_UNREGISTERED, TEVRA_GUID_UNREGISTERED, 0x2D2DB4B4u));
    u64 uFrames = 0;
    double fSeconds = 0.0;
    for (auto _ : rxState)
    {
        const auto xStart = std::chrono::steady_clock::now();
        for (GLYNT_ServerEntity_GunTurret* pxTurret : xTurrets)
            if (pxTurret)
                pxTurret->Update();
        fSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - xStart).count();
        ++uFrames;
    }
    rxState.counters["us_per_vehicle"] =
        uFrames && uVehicles ? fSeconds * 1e6 / static_cast<double>(uFrames * uVehicles) : 0.0;
    Tevra_Entity_System::Shutdown();
    Tevra_Dynamic_Extents::SetProjectExtentsHandler(nullptr);
    Tevra_ClassifiedList_System::Shutdown();
    VehicleBench_Unload();
}
} // namespace

BENCHMARK(BM_VehicleGroundFit);
BENCHMARK(BM_VehicleServerFrame)->Arg(20);
