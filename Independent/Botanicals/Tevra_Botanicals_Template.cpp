/*
 * Owns the level's templates as one heap array with a count, and the key the next added template
 * will get. The array is never resized in place: adding or deleting builds a new array, copies the
 * templates across, and only then frees the old one. Template pointers therefore last only until
 * the next change of the list, and deleting a template moves the later ones down by one index. The
 * chunk loader fills the list through AllocateTemplates, SetNextKey and GetTemplate.
 */
#include "Independent/Botanicals/Tevra_Botanicals_Template.h"

#include "Independent/Botanicals/Tevra_Botanicals_Instance.h"
#include "Independent/Botanicals/Tevra_Botanicals_ShapeManager.h"
#include "Independent/Botanicals/Tevra_Chunk_Botanicals.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Debugging/Tevra_Assert.h"

namespace
{
// The array has room for one template more than the count.
Tevra_Botanicals_Template* s_pxTemplates = nullptr;
s32 s_iTemplateCount = 0;
// Outlives the array: DestroyTemplates leaves it as it is, so keys go on counting until SetNextKey
// is called.
s32 s_iNextKey = 0;

bool IsValidIndex(s32 iIndex)
{
    return s_pxTemplates && iIndex >= 0 && iIndex < s_iTemplateCount;
}
} // namespace

s32 Tevra_Botanicals_TemplateManager::GetTemplateCount()
{
    return s_iTemplateCount;
}

Tevra_Botanicals_Template* Tevra_Botanicals_TemplateManager::GetTemplate(s32 iIndex)
{
    if (!IsValidIndex(iIndex))
    {
        TEVRA_ASSERT(false, "Requested invalid botanicals template!");
        return nullptr;
    }
    // Points into the array, so it must not be kept across AllocateTemplates, AddTemplate,
    // DeleteTemplate or DestroyTemplates.
    return &s_pxTemplates[iIndex];
}

const char* Tevra_Botanicals_TemplateManager::GetTemplateName(s32 iIndex)
{
    const Tevra_Botanicals_Template* pxTemplate = GetTemplate(iIndex);
    return pxTemplate ? pxTemplate->m_xName.GetTextOrEmpty() : "<invalid!>";
}

s32 Tevra_Botanicals_TemplateManager::FindTemplate(u32 uKey)
{
    for (s32 i = 0; s_pxTemplates && i < s_iTemplateCount; ++i)
        if (s_pxTemplates[i].m_uKey == uKey)
            return i;
    return -1;
}

void Tevra_Botanicals_TemplateManager::AllocateTemplates(s32 iCount)
{
    DestroyTemplates();
    // A count of 0 or less leaves the list empty, the old templates being gone already.
    if (iCount <= 0)
        return;
    s_pxTemplates = TEVRA_NEW_ARRAY(Tevra_Botanicals_Template, static_cast<u32>(iCount) + 1);
    // A failed allocation gives count 0, so loops over the count do nothing.
    s_iTemplateCount = s_pxTemplates ? iCount : 0;
}

s32 Tevra_Botanicals_TemplateManager::AddTemplate(u32 uKind)
{
    const s32 iIndex = s_iTemplateCount;
    // With 3 templates this makes 5 elements: indexes 0 to 2 are copied, the new template takes
    // index 3, and one is spare.
    Tevra_Botanicals_Template* pxGrown = TEVRA_NEW_ARRAY(Tevra_Botanicals_Template, static_cast<u32>(iIndex) + 2);
    if (!pxGrown)
        return -1;
    for (s32 i = 0; i < iIndex; ++i)
        pxGrown[i] = s_pxTemplates[i];
    TEVRA_DELETE_ARRAY(s_pxTemplates);
    s_pxTemplates = pxGrown;
    s_iTemplateCount = iIndex + 1;

    Tevra_Botanicals_Template& rxTemplate = s_pxTemplates[iIndex];
    rxTemplate = Tevra_Botanicals_Template();
    rxTemplate.m_uKind = uKind;
    rxTemplate.m_xName = "unnamed";
    // The next key may come from a file: it wraps rather than overflows.
    rxTemplate.m_uKey = static_cast<u32>(s_iNextKey);
    s_iNextKey = static_cast<s32>(static_cast<u32>(s_iNextKey) + 1u);
    rxTemplate.m_abOption[0] = true;
    // P0 0, P1 0, P2 0, P3 360, P4 1, P5 1.
    rxTemplate.m_afPlacement[3] = 360.0f;
    rxTemplate.m_afPlacement[4] = 1.0f;
    rxTemplate.m_afPlacement[5] = 1.0f;
    return iIndex;
}

void Tevra_Botanicals_TemplateManager::DeleteTemplate(s32 iIndex)
{
    if (!IsValidIndex(iIndex))
    {
        TEVRA_ASSERT(false, "Requested invalid botanicals template!");
        return;
    }
    if (s_iTemplateCount < 2)
    {
        DestroyTemplates();
        return;
    }
    // The old count is enough for the kept templates and the spare. Deleting index 1 of 4
    // allocates 4 elements, moves 0, 2 and 3 to 0, 1 and 2, and leaves a count of 3.
    Tevra_Botanicals_Template* pxKept = TEVRA_NEW_ARRAY(Tevra_Botanicals_Template, static_cast<u32>(s_iTemplateCount));
    // Nothing has been changed yet, so on failure the list stays whole with the template still in
    // it.
    if (!pxKept)
        return;
    s32 iKept = 0;
    for (s32 i = 0; i < s_iTemplateCount; ++i)
        if (i != iIndex)
            pxKept[iKept++] = s_pxTemplates[i];
    TEVRA_DELETE_ARRAY(s_pxTemplates);
    s_pxTemplates = pxKept;
    s_iTemplateCount = iKept;
}

void Tevra_Botanicals_TemplateManager::ToggleOption0(s32 iIndex)
{
    Tevra_Botanicals_Template* pxTemplate = GetTemplate(iIndex);
    if (pxTemplate)
        pxTemplate->m_abOption[0] = !pxTemplate->m_abOption[0];
}

bool Tevra_Botanicals_TemplateManager::GetOption0(s32 iIndex)
{
    const Tevra_Botanicals_Template* pxTemplate = GetTemplate(iIndex);
    return pxTemplate && pxTemplate->m_abOption[0];
}

s32 Tevra_Botanicals_TemplateManager::GetNextKey()
{
    return s_iNextKey;
}

void Tevra_Botanicals_TemplateManager::SetNextKey(s32 iKey)
{
    s_iNextKey = iKey;
}

void Tevra_Botanicals_TemplateManager::DestroyTemplates()
{
    TEVRA_DELETE_ARRAY(s_pxTemplates);
    s_iTemplateCount = 0;
}

void Tevra_Botanicals_TemplateManager::Reset()
{
    // Instances name their templates by key and index, not by pointer, so the templates can be
    // freed before them.
    Tevra_Botanicals_ShapeManager::DestroyAllShapes();
    DestroyTemplates();
    Tevra_Botanicals_InstanceManager::DestroyAllInstances();
}

void Tevra_Botanicals_TemplateManager::Shutdown()
{
    Reset();
    Tevra_Chunk_Botanicals::UnregisterChunkReaders();
}
