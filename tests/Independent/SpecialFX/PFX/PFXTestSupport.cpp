/*
 * Runs the particle system for tests on a clock that moves only when a test asks. SetUp puts the
 * clock, timers, camera, random stream and services into a known state before the system starts,
 * and TearDown undoes this with the clock last. In between, a test loads templates through real
 * files, creates effects and steps frames; each step advances the shared counter before the timers
 * read it.
 */
#include "Independent/SpecialFX/PFX/PFXTestSupport.h"

#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/Core/Tevra_HashName.h"
#include "Independent/Core/Tevra_Random.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_Entity_Effect.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_Services.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_System.h"
#include "Independent/SpecialFX/Tevra_PerlinNoise_System.h"
#include "Independent/Core/Tevra_Platform.h"
#include "Independent/Rendering/Tevra_Render.h"
#include "Independent/SpecialFX/Tevra_Platform_SFX.h"

namespace
{
u64 s_uCounter = 0;

u64 Counter()
{
    return s_uCounter;
}
} // namespace

void PFXTest::SetUp()
{
    // The counter is set and installed before the timers start, so they never see the real clock.
    s_uCounter = 1000000000u;
    Tevra_PlatformClock::SetCounterOverride(&Counter);
    Tevra_Timers::Initialise();
    Tevra_FileAccess::Initialise();
    Tevra_Camera::ResetTable();
    Tevra_Camera::SetCurrentCamera(0);
    Tevra_Camera::ResetCurrentCamera();
    // The noise tables take numbers from the random stream once per process: reset the stream after them, so
    // that every test sees the same numbers whichever ran before it.
    if (!Tevra_PerlinNoise_System::IsInitialised())
        Tevra_PerlinNoise_System::Initialise();
    Tevra_Random::Reset();
    Tevra_PFX_System::SetServices(Tevra_PFX_Services());
    Tevra_PFX_System::Initialise();
    ClearFrameStatistics();
}

// The particle system goes down while the timers and file access still run. The noise tables stay,
// since they are built once per process.
void PFXTest::TearDown()
{
    Tevra_Platform_PFX::SetBatchObserver(nullptr, nullptr);
    Tevra_PFX_System::Shutdown();
    Tevra_PFX_System::SetServices(Tevra_PFX_Services());
    Tevra_Camera::ResetTable();
    Tevra_Timers::Shutdown();
    Tevra_FileAccess::Shutdown();
    Tevra_PlatformClock::SetCounterOverride(nullptr);
}

// The end marker goes into the caller's writer, so a writer is good for one load. The running
// number gives each load in a test its own file.
bool PFXTest::Load(Tevra_ChunkWriter& rxWriter)
{
    rxWriter.WriteEndMarker();
    const std::string xPath = m_xFolder / ("pfx" + std::to_string(m_uFiles++) + ".tvx");
    EXPECT_TRUE(rxWriter.SaveToFile(xPath));
    return Tevra_Chunk_Loaders::LoadFile(xPath.c_str());
}

bool PFXTest::LoadSet(Tevra_PFXChunks::ParticleTemplate xParticle, Tevra_PFXChunks::SourceTemplate xSource,
                      Tevra_PFXChunks::EffectTemplate xEffect)
{
    // The arguments are copies, so the links can be filled in without touching the caller's
    // templates. A source name that is already set is kept.
    xSource.xParticleTemplate = xParticle.xName;
    if (xEffect.xSources.empty())
        xEffect.xSources.emplace_back();
    for (Tevra_PFXChunks::EffectSource& rxEntry : xEffect.xSources)
        if (rxEntry.xSourceTemplate.empty())
            rxEntry.xSourceTemplate = xSource.xName;
    Tevra_ChunkWriter xWriter;
    // The source goes in before the effect, because reading an effect reports entries whose source
    // template is not there yet.
    Tevra_PFXChunks::WriteParticleTemplate(xWriter, xParticle);
    Tevra_PFXChunks::WriteSourceTemplate(xWriter, xSource);
    Tevra_PFXChunks::WriteEffectTemplate(xWriter, xEffect);
    return Load(xWriter);
}

void PFXTest::TimersFrame(f32 fSeconds)
{
    // One second is 1e9 ticks, and the half rounds to the nearest tick: the default 1/30 s adds
    // 33333335, the float being slightly above the true third. The time must not be negative, as
    // the sum is cast to unsigned.
    s_uCounter += static_cast<u64>(static_cast<f64>(fSeconds) * 1e9 + 0.5);
    Tevra_Timers::UpdateFrameTime();
}

void PFXTest::Frame(f32 fSeconds)
{
    TimersFrame(fSeconds);
    Tevra_PFX_System::UpdateEffects();
}

u32 PFXTest::Create(const char* pcEffect, const Tevra_Vector_3& xPosition, u32 uFlags)
{
    return Tevra_PFX_Entity_Effect::CreateEffect(xPosition, Tevra_Matrix::Identity, Tevra_HashName(pcEffect), nullptr,
                                                 uFlags);
}

Tevra_PFX_Entity_Effect* PFXTest::Find(u32 uEffectID)
{
    return Tevra_PFX_System::GetEntityEffect(uEffectID);
}

void PFXTest::ClearFrameStatistics()
{
    Tevra_Render::BeginFrame();
    Tevra_Render::EndFrame();
}

u32 PFXTest::Triangles()
{
    return Tevra_Render::GetPolygonCount(Tevra_Render::POLYGON_COUNTER_MESHES);
}
