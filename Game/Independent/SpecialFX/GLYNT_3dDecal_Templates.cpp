/*
 * Turns a fixed table of shape names into decal templates that hold the hashes of those names. The
 * table is filled by Initialise or, failing that, by the first valid lookup, and lookups hand out
 * pointers into it.
 */
#include "Game/Independent/SpecialFX/GLYNT_3dDecal_Templates.h"

#include "Independent/Core/Tevra_HashName.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/SpecialFX/Tevra_3dDecal.h"

namespace
{
struct Names
{
    const char* pcHole;
    const char* pcCap;
    const char* pcBlend;
};

// The row number is the template ID, so reordering rows changes which hole an ID gives. The
// columns follow the member order of Names.
constexpr Names s_axNames[GLYNT_3dDecal_Templates::NUM_TEMPLATES] = {
    {"objects\\3ddecals\\3d_decal_hole.TVX", "objects\\3ddecals\\3d_decal_cap.TVX",
     "objects\\3ddecals\\3d_decal_blend_08.TVX"},
    {"objects\\3ddecals\\3d_decal_hole_b.TVX", "objects\\3ddecals\\3d_decal_cap_b.TVX",
     "objects\\3ddecals\\3d_decal_blend_b.TVX"},
    {"objects\\3ddecals\\3d_decal_hole_c.TVX", "objects\\3ddecals\\3d_decal_cap_c.TVX",
     "objects\\3ddecals\\3d_decal_blend_c.TVX"},
};

Tevra_3dDecalTemplate s_ax3dTemplates[GLYNT_3dDecal_Templates::NUM_TEMPLATES];
bool s_bFilled = false;
} // namespace

void GLYNT_3dDecal_Templates::Initialise()
{
    for (u32 uTemplate = 0; uTemplate < NUM_TEMPLATES; ++uTemplate)
    {
        Tevra_3dDecalTemplate& rxTemplate = s_ax3dTemplates[uTemplate];
        // Starts from the defaults, so a second Initialise leaves nothing behind from the first.
        rxTemplate = Tevra_3dDecalTemplate();
        rxTemplate.m_uHoleShapeID = Tevra_HashName(s_axNames[uTemplate].pcHole);
        rxTemplate.m_uCapShapeID = Tevra_HashName(s_axNames[uTemplate].pcCap);
        rxTemplate.m_auBlendShapeIDs[0] = Tevra_HashName(s_axNames[uTemplate].pcBlend);
    }
    s_bFilled = true;
}

const Tevra_3dDecalTemplate* GLYNT_3dDecal_Templates::Get3dDecalTemplate(u32 uTemplateID)
{
    if (!TEVRA_VERIFY(uTemplateID < NUM_TEMPLATES, "3d decal template ID out of range"))
        return nullptr;
    if (!s_bFilled)
        Initialise();
    // Points into static storage: the address stays valid, and a later Initialise rewrites the
    // entry in place.
    return &s_ax3dTemplates[uTemplateID];
}
