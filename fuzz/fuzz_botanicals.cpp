// The level's vegetation: any bytes, loaded as a chunk file whose BOTT chunks make the templates and whose BOTI
// chunks place instances of them (BOTD is refused). Every instance loaded must name a template that was there
// when it was read; the templates are looked up by key and the level is reset. Malformed data must be refused
// without a crash, a read out of bounds, a hang or a leak.

#include "FuzzSupport.h"

#include "Independent/Botanicals/Tevra_Botanicals_Instance.h"
#include "Independent/Botanicals/Tevra_Botanicals_ShapeManager.h"
#include "Independent/Botanicals/Tevra_Botanicals_Template.h"
#include "Independent/Botanicals/Tevra_Chunk_Botanicals.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::Quiet();
    Tevra_FileAccess::Initialise();
    Tevra_Botanicals_ShapeManager::Initialise();
    Tevra_Chunk_Botanicals::RegisterChunkReaders();
    // From here on an assertion is a finding: every reader this target reaches refuses bad bytes with a report.
    FuzzSupport::AbortOnAssert();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pucData, size_t uSize)
{
    if (uSize > 0x40000 || !FuzzSupport::WriteScratch(pucData, uSize))
        return 0;
    Tevra_Chunk_Loaders::LoadFile(FuzzSupport::ScratchPath().c_str());
    const s32 iTemplates = Tevra_Botanicals_TemplateManager::GetTemplateCount();
    for (s32 i = 0; i < iTemplates; ++i)
    {
        const Tevra_Botanicals_Template* pxTemplate = Tevra_Botanicals_TemplateManager::GetTemplate(i);
        FuzzSupport::Check(pxTemplate != nullptr);
        FuzzSupport::Check(Tevra_Botanicals_TemplateManager::FindTemplate(pxTemplate->m_uKey) <= i);
        Tevra_Botanicals_TemplateManager::GetTemplateName(i);
    }
    for (auto* pxElement = Tevra_Botanicals_InstanceManager::GetInstanceList().GetFront(); pxElement;
         pxElement = pxElement->GetNext())
    {
        const Tevra_Botanicals_Instance& rxInstance = *pxElement->GetValue();
        FuzzSupport::Check(rxInstance.m_iTemplateIndex >= 0 &&
                           !(rxInstance.m_uFlags & Tevra_Botanicals_Instance::FLAG_NOT_LOADED));
    }
    Tevra_Botanicals_TemplateManager::Reset();
    FuzzSupport::Check(Tevra_Botanicals_InstanceManager::GetInstanceCount() == 0 &&
                       Tevra_Botanicals_TemplateManager::GetTemplateCount() == 0);
    return 0;
}
