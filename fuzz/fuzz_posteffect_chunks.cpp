// Post-effect chunks: any bytes, loaded as a chunk file whose FSX2 chunks add templates. A malformed chunk or
// block must be refused or skipped without a crash, a read past its body, a hang or a leak; every template loaded
// is then made active by its ID and drawn (no device: nothing is drawn), and the level reset deletes them all.
//
// Seeds (fuzz/corpus/posteffect_chunks): files the content writer made from descriptions: Depot's cold tint, and a
// template of gamma alone.

#include "FuzzSupport.h"

#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"
#include "Independent/SpecialFX/Tevra_FSFX.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::Quiet();
    Tevra_FileAccess::Initialise();
    Tevra_FSFX_System::Initialise();
    FuzzSupport::AbortOnAssert();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pucData, size_t uSize)
{
    if (uSize > 0x10000 || !FuzzSupport::WriteScratch(pucData, uSize))
        return 0;
    Tevra_Chunk_Loaders::LoadFile(FuzzSupport::ScratchPath().c_str());
    Tevra_FSFX_System* pxSystem = Tevra_FSFX_System::GetInstance();
    for (Tevra_FSFX_Template* pxTemplate = pxSystem->GetFirstTemplate(); pxTemplate; pxTemplate = pxTemplate->m_pxNext)
    {
        if (!pxSystem->FindTemplate(pxTemplate->m_uID))
            std::abort();
        pxSystem->SetActiveTemplate(pxTemplate);
        Tevra_FSFX_System::Render();
    }
    Tevra_FSFX_System::Reset();
    return 0;
}
