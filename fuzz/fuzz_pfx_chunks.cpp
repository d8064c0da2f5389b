// Particle template chunks: any bytes, loaded as a chunk file whose FXPT, FXST and FXET chunks fill the particle,
// source and effect template tables. Every effect that loaded under the seeds' names is then started and run for
// a few frames (emission, the particle step, volumes, light and sound graphs), its particles queued and drawn on
// the headless particle pass, and stopped; then the level is reset. A malformed chunk must be refused without a
// crash, a read out of bounds, a hang or a leak, and what is accepted must be safe to run.

#include "FuzzSupport.h"

#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/Core/Tevra_HashName.h"
#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_Effect.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_Entity_Effect.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_Services.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_System.h"
#include "Independent/SpecialFX/Tevra_PerlinNoise_System.h"

namespace
{
// The effects of the seeds: the demo level's, and those of the older and newer layouts.
const char* const s_apcEffects[] = {"fx_smoke", "fx_sparks", "fx_dust",  "fx_blood",  "fx_muzzle_puff",
                                    "old_sparks", "old_smoke", "old_glow", "fire", "late_haze"};

void RunEffects()
{
    u32 auIDs[sizeof(s_apcEffects) / sizeof(s_apcEffects[0])] = {};
    u32 uCount = 0;
    for (const char* pcName : s_apcEffects)
        if (Tevra_PFX_System::HasEffectTemplate(Tevra_HashName(pcName)))
            auIDs[uCount++] = Tevra_PFX_Entity_Effect::CreateEffect({0.0f, 0.0f, 8.0f}, Tevra_Matrix::Identity,
                                                                   Tevra_HashName(pcName), nullptr,
                                                                   Tevra_PFX_Effect::FLAG_CAMERA_MASK);
    for (u32 uFrame = 0; uFrame < 6; ++uFrame)
    {
        Tevra_Timers::UpdateFrameTime();
        Tevra_PFX_System::UpdateEffects();
        for (u32 uGroup = 0; uGroup < Tevra_PFX_Effect::NUM_RENDER_GROUPS; ++uGroup)
            Tevra_PFX_System::RenderEffects(uGroup);
        Tevra_PFX_System::RenderHeatHaze();
        if (uFrame == 3)
            for (u32 u = 0; u < uCount; ++u)
                Tevra_PFX_System::SetEffectStopped(auIDs[u], false);
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::Quiet();
    Tevra_Timers::Initialise();
    Tevra_FileAccess::Initialise();
    Tevra_Camera::ResetTable();
    Tevra_Camera::ResetCurrentCamera();
    Tevra_PerlinNoise_System::Initialise();
    Tevra_PFX_System::SetServices(Tevra_PFX_Services());
    Tevra_PFX_System::Initialise();
    // From here on an assertion is a finding: every reader this target reaches refuses bad bytes with a report.
    FuzzSupport::AbortOnAssert();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pucData, size_t uSize)
{
    if (uSize > 0x100000 || !FuzzSupport::WriteScratch(pucData, uSize))
        return 0;
    Tevra_Chunk_Loaders::LoadFile(FuzzSupport::ScratchPath().c_str());
    RunEffects();
    Tevra_PFX_System::ResetLevel();
    return 0;
}
