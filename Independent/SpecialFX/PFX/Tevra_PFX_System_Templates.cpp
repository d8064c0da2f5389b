// The particle system's three template tables: each an array of owned templates in insertion order, and a name
// tree that gives a name hash's index in it. The tree numbers its nodes in creation order, so it must hand out
// exactly the table's next index.

#include "Independent/SpecialFX/PFX/Tevra_PFX_System.h"

#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_HashTree.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_Templates.h"

namespace
{
// The index the name tree gives must be the template's position in the array, and only positions
// below m_uCount hold a template. Every change has to keep array, count and names in step.
template <class T> struct TemplateTable
{
    T** m_ppxTemplates = nullptr;
    u32 m_uCount = 0;
    Tevra_HashTree<void> m_xNames;

    T* Find(u32 uNameHash) const
    {
        // The index is used only when it is below the count, so null comes back for an unknown
        // name, for a name whose template is not stored yet, and while there is no array.
        const s32 iIndex = m_xNames.FindHandle(uNameHash);
        return iIndex >= 0 && static_cast<u32>(iIndex) < m_uCount && m_ppxTemplates ? m_ppxTemplates[iIndex] : nullptr;
    }

    // Frees the templates, last first, and empties the names.
    void DestroyAll()
    {
        // Counting from one above the index lets an unsigned counter stop at 0: with three
        // templates, positions 2, 1 and 0 are freed.
        for (u32 u = m_uCount; u > 0; --u)
            if (m_ppxTemplates)
                TEVRA_DELETE(m_ppxTemplates[u - 1]);
        // Count and names are emptied together, because the next add compares the tree's index
        // with this count. The array itself stays, so the table can be filled again without a new
        // allocation.
        m_uCount = 0;
        m_xNames.RemoveAll();
    }
};

// Until AllocateTemplateTables has run the array pointers are null: adds return -1 and lookups
// return null.
TemplateTable<Tevra_PFX_ParticleTemplate> s_xParticleTemps;
TemplateTable<Tevra_PFX_SourceTemplate> s_xSourceTemps;
TemplateTable<Tevra_PFX_EffectTemplate> s_xEffectTemps;
} // namespace

bool Tevra_PFX_System::AllocateTemplateTables()
{
    // Starting from freed tables keeps a repeated call from losing the arrays and templates of the
    // one before.
    FreeTemplateTables();
    s_xParticleTemps.m_ppxTemplates = TEVRA_NEW_ARRAY(Tevra_PFX_ParticleTemplate*, TEVRA_PFX_MAX_PARTICLE_TEMPS);
    s_xSourceTemps.m_ppxTemplates = TEVRA_NEW_ARRAY(Tevra_PFX_SourceTemplate*, TEVRA_PFX_MAX_SOURCE_TEMPS);
    s_xEffectTemps.m_ppxTemplates = TEVRA_NEW_ARRAY(Tevra_PFX_EffectTemplate*, TEVRA_PFX_MAX_EFFECT_TEMPS);
    // One failed allocation makes the whole call fail, but arrays that were made stay until
    // FreeTemplateTables.
    return s_xParticleTemps.m_ppxTemplates && s_xSourceTemps.m_ppxTemplates && s_xEffectTemps.m_ppxTemplates;
}

void Tevra_PFX_System::FreeTemplateTables()
{
    // The templates must go before the arrays, which hold the pointers they are deleted through.
    DestroyAllTemplates();
    TEVRA_DELETE_ARRAY(s_xParticleTemps.m_ppxTemplates);
    TEVRA_DELETE_ARRAY(s_xSourceTemps.m_ppxTemplates);
    TEVRA_DELETE_ARRAY(s_xEffectTemps.m_ppxTemplates);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_PFX_System::AddParticleTemplate (and the source and effect forms)
//   A full table or a name already present leaves the table as it was; the caller keeps the template.
// ---------------------------------------------------------------------------------------------------------------
s32 Tevra_PFX_System::AddParticleTemplate(u32 uNameHash, Tevra_PFX_ParticleTemplate* pxTemplate)
{
    // A local value despite its prefix: the count before the add, which is also the index the new
    // template must receive.
    const u32 s_uNumParticleTemps = s_xParticleTemps.m_uCount;
    // These tests come before the tree is touched, so a refusal here leaves no name behind. With
    // 1024 templates stored, even a name already present is refused as one too many.
    if (!pxTemplate || !s_xParticleTemps.m_ppxTemplates ||
        !Tevra_InputRefusal::Verify(s_uNumParticleTemps < TEVRA_PFX_MAX_PARTICLE_TEMPS, "Too many particle templates"))
        return -1;
    s32 iIndex = -1;
    const bool bFound = s_xParticleTemps.m_xNames.FindOrAdd(uNameHash, true, iIndex);
    // The duplicate test must come first: a name already present yields the older template's
    // index, which would fail the index test too. With five templates stored, a new name has to
    // come back as 5.
    if (!Tevra_InputRefusal::Verify(!bFound,
                                    "A particle template with this name has been added already. Keeping old one.") ||
        !TEVRA_VERIFY(static_cast<u32>(iIndex) == s_uNumParticleTemps, "Wrong index returned"))
        return -1;
    // Find starts to return the template only here, once the count has passed its index.
    s_xParticleTemps.m_ppxTemplates[s_xParticleTemps.m_uCount++] = pxTemplate;
    return iIndex;
}

s32 Tevra_PFX_System::AddSourceTemplate(u32 uNameHash, Tevra_PFX_SourceTemplate* pxTemplate)
{
    // Same sequence as for particle templates: capacity, then name, then index, and the slot is
    // filled last.
    const u32 s_uNumSourceTemps = s_xSourceTemps.m_uCount;
    if (!pxTemplate || !s_xSourceTemps.m_ppxTemplates ||
        !Tevra_InputRefusal::Verify(s_uNumSourceTemps < TEVRA_PFX_MAX_SOURCE_TEMPS, "Too many source templates"))
        return -1;
    s32 iIndex = -1;
    const bool bFound = s_xSourceTemps.m_xNames.FindOrAdd(uNameHash, true, iIndex);
    if (!Tevra_InputRefusal::Verify(!bFound,
                                    "A source template with this name has been added already. Keeping old one.") ||
        !TEVRA_VERIFY(static_cast<u32>(iIndex) == s_uNumSourceTemps, "Wrong index returned"))
        return -1;
    s_xSourceTemps.m_ppxTemplates[s_xSourceTemps.m_uCount++] = pxTemplate;
    return iIndex;
}

s32 Tevra_PFX_System::AddEffectTemplate(u32 uNameHash, Tevra_PFX_EffectTemplate* pxTemplate)
{
    // The limit here is 512, so valid indices run from 0 to 511.
    const u32 s_uNumEffectTemps = s_xEffectTemps.m_uCount;
    if (!pxTemplate || !s_xEffectTemps.m_ppxTemplates ||
        !Tevra_InputRefusal::Verify(s_uNumEffectTemps < TEVRA_PFX_MAX_EFFECT_TEMPS, "Too many effect templates"))
        return -1;
    s32 iIndex = -1;
    const bool bFound = s_xEffectTemps.m_xNames.FindOrAdd(uNameHash, true, iIndex);
    if (!Tevra_InputRefusal::Verify(!bFound,
                                    "An effect template with this name has been added already. Keeping old one.") ||
        !TEVRA_VERIFY(static_cast<u32>(iIndex) == s_uNumEffectTemps, "Wrong index returned"))
        return -1;
    s_xEffectTemps.m_ppxTemplates[s_xEffectTemps.m_uCount++] = pxTemplate;
    return iIndex;
}

Tevra_PFX_ParticleTemplate* Tevra_PFX_System::GetParticleTemplate(u32 uNameHash)
{
    return s_xParticleTemps.Find(uNameHash);
}

Tevra_PFX_SourceTemplate* Tevra_PFX_System::GetSourceTemplate(u32 uNameHash)
{
    return s_xSourceTemps.Find(uNameHash);
}

Tevra_PFX_EffectTemplate* Tevra_PFX_System::GetEffectTemplate(u32 uNameHash)
{
    return s_xEffectTemps.Find(uNameHash);
}

bool Tevra_PFX_System::HasParticleTemplate(u32 uNameHash)
{
    // Asks for the template and not just the name, so true means GetParticleTemplate will return
    // one.
    return s_xParticleTemps.Find(uNameHash) != nullptr;
}

bool Tevra_PFX_System::HasSourceTemplate(u32 uNameHash)
{
    return s_xSourceTemps.Find(uNameHash) != nullptr;
}

bool Tevra_PFX_System::HasEffectTemplate(u32 uNameHash)
{
    return s_xEffectTemps.Find(uNameHash) != nullptr;
}

u32 Tevra_PFX_System::GetNumParticleTemplates()
{
    return s_xParticleTemps.m_uCount;
}

u32 Tevra_PFX_System::GetNumSourceTemplates()
{
    return s_xSourceTemps.m_uCount;
}

u32 Tevra_PFX_System::GetNumEffectTemplates()
{
    return s_xEffectTemps.m_uCount;
}

Tevra_PFX_ParticleTemplate* Tevra_PFX_System::GetParticleTemplateAt(u32 uIndex)
{
    // The array needs no null test, since the count rises above 0 only after a template has been
    // stored in it.
    return uIndex < s_xParticleTemps.m_uCount ? s_xParticleTemps.m_ppxTemplates[uIndex] : nullptr;
}

void Tevra_PFX_System::DestroyAllTemplates()
{
    // Source and effect templates refer to other templates by number, not by pointer, so freeing
    // the particle table first leaves no dangling pointer inside them.
    s_xParticleTemps.DestroyAll();
    s_xSourceTemps.DestroyAll();
    s_xEffectTemps.DestroyAll();
}
