// The animation-template chunk (antm): any body is read into the templates or refused, without reading past the
// chunk; every template read is then asked for its entries over time, a fidget, its motion and its markers, and
// the templates are freed.

#include "FuzzSupport.h"

#include "Game/Independent/Animation/GLYNT_AnimationTemplate_System.h"
#include "Game/Independent/Rules/GLYNT_ChunkFormat.h"
#include "Game/Independent/ChunkSystem/GLYNT_Chunk_AnimTemplates.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::Quiet();
    // From here on an assertion is a finding: every reader this target reaches refuses bad bytes with a report.
    FuzzSupport::AbortOnAssert();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pucData, size_t uSize)
{
    if (uSize > 0x100000)
        return 0;
    Tevra_Chunk_Header xHeader;
    xHeader.m_uType = GLYNT_CHUNK_ANTM;
    xHeader.m_iSize = static_cast<s32>(GLYNT_CHUNK_ANTM_HEADER_BYTES + uSize);
    xHeader.m_uHeaderBytes = GLYNT_CHUNK_ANTM_HEADER_BYTES;
    GLYNT_Chunk_AnimTemplates::Process(xHeader, pucData, static_cast<u32>(uSize));
    for (u32 u = 0; u < GLYNT_AnimationTemplate_System::GetNumberOfTemplates(); ++u)
    {
        const GLYNT_AnimationTemplate* pxTemplate = GLYNT_AnimationTemplate_System::GetTemplate(u);
        if (!pxTemplate)
            continue;
        for (f32 fTime : {-1.0f, 0.0f, 0.1f, 0.7f, 3.5f, 1e30f})
        {
            pxTemplate->GetEntryAtTime(fTime);
            Tevra_Vector_3 xPosition;
            Tevra_Matrix xOrientation;
            pxTemplate->GetMotionTransform(fTime, xPosition, xOrientation);
            pxTemplate->IsMarkerReached(fTime);
        }
        for (f32 fDraw : {0.0f, 0.5f, 0.999f})
            pxTemplate->ChooseFidgetForDraw(fDraw);
        GLYNT_AnimationTemplate_System::FindTemplateIndex(pxTemplate->m_iTemplateID);
    }
    GLYNT_AnimationTemplate_System::Clear();
    return 0;
}
