// Sky and weather chunks: any bytes, loaded as a chunk file whose SKYB and WTHR chunks set the sky box and the
// weather. A malformed chunk must be refused without a crash, a read past its body, a hang or a leak, and what was
// taken must be usable: every name slot a text, the sun's place and the glow's values read back.
//
// Seeds (fuzz/corpus/sky_chunks): files the content writer made from descriptions: a sky with a weather chunk
// after it, and a weather chunk before a sky.

#include "FuzzSupport.h"

#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"
#include "Independent/Rendering/Tevra_Fog.h"
#include "Independent/SpecialFX/Tevra_Glow_System.h"
#include "Independent/SpecialFX/Tevra_Skybox.h"
#include "Independent/SpecialFX/Tevra_WeatherFX.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::Quiet();
    Tevra_FileAccess::Initialise();
    Tevra_Fog::Initialise();
    Tevra_Skybox::Initialise();
    Tevra_WeatherFX::Initialise();
    FuzzSupport::AbortOnAssert();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pucData, size_t uSize)
{
    if (uSize > 0x10000 || !FuzzSupport::WriteScratch(pucData, uSize))
        return 0;
    Tevra_Chunk_Loaders::LoadFile(FuzzSupport::ScratchPath().c_str());
    std::size_t uNames = 0;
    for (u32 uSlot = 0; uSlot < Tevra_Skybox::NUM_SLOTS; ++uSlot)
        uNames += std::strlen(Tevra_Skybox::GetLayerName(uSlot));
    u32 uObjects = 0;
    for (const Tevra_Skybox::Object* pxObject = Tevra_Skybox::GetFirstObject(); pxObject; pxObject = pxObject->m_pxNext)
        if (pxObject->m_uShapeID == 0 || ++uObjects > 0x10000)
            std::abort();
    const Tevra_Vector_3 xSun = Tevra_WeatherFX::GetSunPosition();
    const f32 fGlow = Tevra_Glow_System::GetGlowIntensity() + Tevra_Glow_System::GetGlowColour().x;
    (void)xSun, (void)fGlow, (void)uNames;
    Tevra_Skybox::Reset();
    Tevra_WeatherFX::Reset();
    return 0;
}
