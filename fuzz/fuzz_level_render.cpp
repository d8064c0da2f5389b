// A level's render data: any bytes, loaded as a chunk file whose EMOD and LBAB chunks build the modules, MLIN
// chunks link them, LITE and LVIS chunks bring lights, GISN chunks GI samples, "FOG " chunks the fog, SHAP, SHPD
// and SHSN chunks shapes and PHON chunks phonons. Whatever loaded is then asked what the renderers ask (visibility
// from a camera, photons and lighting at points, fog amounts), and the level is reset. Malformed data must be refused without a
// crash, a read out of bounds, a hang or a leak.

#include "FuzzSupport.h"

#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"
#include "Independent/Light/Tevra_GI_Solution.h"
#include "Independent/Light/Tevra_Light.h"
#include "Independent/Light/Tevra_Photon.h"
#include "Independent/World/Tevra_Environment_System.h"
#include "Independent/Rendering/Tevra_Fog.h"
#include "Independent/World/Tevra_Module_System.h"
#include "Independent/Shapes/Tevra_Shapes.h"
#include "Independent/Sound/Tevra_Chunk_Phonon.h"
#include "Independent/Sound/Tevra_Phonon.h"
#include "Independent/Startup/Tevra_EngineLinks.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::Quiet();
    Tevra_FileAccess::Initialise();
    Tevra_Module_System::Initialise();
    Tevra_EngineLinks::InstallLevelLinks();
    Tevra_Photon::Initialise();
    Tevra_GI_Solution::Initialise();
    Tevra_Light::RegisterChunkReaders();
    Tevra_Fog::Initialise();
    Tevra_Shapes::Initialise();
    Tevra_Chunk_Phonon::RegisterChunkReader();
    Tevra_Camera::ResetTable();
    Tevra_Camera::SetCurrentCamera(0);
    Tevra_Camera::SetActive(true);
    // From here on an assertion is a finding: every reader this target reaches refuses bad bytes with a report.
    FuzzSupport::AbortOnAssert();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pucData, size_t uSize)
{
    if (uSize > 0x40000 || !FuzzSupport::WriteScratch(pucData, uSize))
        return 0;
    Tevra_Chunk_Loaders::LoadFile(FuzzSupport::ScratchPath().c_str());

    for (const Tevra_Vector_3& xPoint : {Tevra_Vector_3(0.0f, -1.0f, 0.0f), Tevra_Vector_3(12.0f, -1.0f, 5.0f)})
    {
        Tevra_Camera::SetPosition(xPoint);
        Tevra_Module_System::UpdateModuleIndex(nullptr, nullptr);
        s32 iModule = Tevra_Module_System::IsPointInModule(xPoint, -1);
        Tevra_Module_System::UpdateModuleIndex(nullptr, &iModule);
        for (s32 i = 0; i < Tevra_Module_System::GetNumberOfModules(); ++i)
            Tevra_Module_System::IsModuleLinked(i, iModule >= 0 ? iModule : 0);
        const Tevra_BoundingBox xBox(xPoint.x - 5, xPoint.x + 5, xPoint.y - 5, xPoint.y + 5, xPoint.z - 5,
                                     xPoint.z + 5);
        Tevra_Photon::FindPhotons(xBox, xPoint, true, true, 32, true);
        Tevra_Vector_3 xColour, xDominant;
        Tevra_Photon::GetColourAtPoint(xPoint, xColour, xDominant);
        if (Tevra_GI_Solution::GetNumberOfSamples() > 1)
            Tevra_GI_Solution::GetLighting(xPoint, Tevra_Vector_3(0.0f, -1.0f, 0.0f), true);
        Tevra_GI_Solution::GetPhotonLighting(xPoint);
        Tevra_Fog::GetFogAmount(xPoint.x);
    }
    Tevra_Shapes::ApplyRenderData();

    Tevra_Fog::Shutdown();
    Tevra_Phonon::Reset();
    Tevra_Shapes::Reset();
    Tevra_Shapes::ClearShapeSounds();
    Tevra_GI_Solution::Reset();
    Tevra_Light::Reset();
    Tevra_Module_System::Reset();
    Tevra_Environment_System::ResetLevel();
    return 0;
}
