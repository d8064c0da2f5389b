/*
 * Holds the game's one static table of decal templates and gives the engine's decal system access
 * to it through hooks. Initialise must run before the first lookup, because it fills the table and
 * ties each template to its texture. Lookups return pointers into that table, so callers own
 * nothing.
 */
#include "Game/Independent/SpecialFX/GLYNT_Decal_System.h"

#include "Independent/Core/Tevra_Random.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Rendering/Tevra_TextureManagement.h"
#include "Independent/SpecialFX/Tevra_DecalTemplate.h"

namespace
{
Tevra_DecalTemplate s_axDecalTemplates[GLYNT_Decal_System::NUM_DECAL_TEMPLATES];
} // namespace

void GLYNT_Decal_System::Initialise()
{
    bool bBloodNew = false;
    bool bGreyNew = false;
    const s32 iBlood = Tevra_TextureManagement::RequestTexture(BLOOD_TEXTURE, Tevra_TextureManagement::LOAD_GROUP_PERMANENT,
                                                               &bBloodNew);
    const s32 iGrey = Tevra_TextureManagement::RequestTexture(GREY_TEXTURE, Tevra_TextureManagement::LOAD_GROUP_PERMANENT,
                                                              &bGreyNew);
    if (bBloodNew || bGreyNew)
        Tevra_TextureManagement::LoadPendingTextures();

    constexpr s32 RANDOM = Tevra_DecalTemplate::FLAG_RANDOM_ROTATION;
    s_axDecalTemplates[0] = {0.0f, 0.0f, 1.0f, 1.0f, 0.2f, 0.2f, 0.5f, iBlood, RANDOM};
    // The ID less one gives column and row: ID 6 becomes 5, so column 1, row 1, at (0.125, 0.125).
    // ID 15 lands at (0.25, 0.375), which leaves the last cell of the grid unused.
    for (u32 uID = 1; uID <= 15; ++uID)
        s_axDecalTemplates[uID] = {0.125f * static_cast<f32>((uID - 1) % 4),
                                   0.125f * static_cast<f32>((uID - 1) / 4), 0.125f, 0.125f, 0.05f, 0.05f, 0.05f, iGrey,
                                   RANDOM};
    // A negative width covers the same area backwards: 16 runs from 0.75 to 0.5 and 17 from 0.5 to
    // 0.75, so one foot mirrors the other.
    s_axDecalTemplates[16] = {0.75f, 0.0f, -0.25f, 0.45f, 0.2f, 0.1f, 0.2f, iGrey, 0};
    s_axDecalTemplates[17] = {0.5f, 0.0f, 0.25f, 0.45f, 0.2f, 0.1f, 0.2f, iGrey, 0};
    s_axDecalTemplates[18] = {0.75f, 0.0f, 0.2f, 0.45f, 0.2f, 0.1f, 0.2f, iGrey, 0};
    s_axDecalTemplates[19] = {0.95f, 0.0f, -0.2f, 0.45f, 0.2f, 0.1f, 0.2f, iGrey, 0};
}

const Tevra_DecalTemplate* GLYNT_Decal_System::GetDecalTemplate(u32 uDecalTemplateID)
{
    // IDs 20 and 21 lie past the end of the table and must be resolved before the plain lookup.
    // The remainder is 0..14, and the 1 added steps over the blood.
    if (uDecalTemplateID == DECAL_RANDOM_HOLE)
        return &s_axDecalTemplates[1 + ((Tevra_Random::NextSecondary() >> 1) % 15)];
    if (uDecalTemplateID == DECAL_BLOOD_AGAIN)
        return &s_axDecalTemplates[0];
    TEVRA_ASSERT(uDecalTemplateID < GLYNT_TOTAL_DECALS_PLUS_SPECIALVALUES, "Invalid decal ID");
    return &s_axDecalTemplates[uDecalTemplateID < NUM_DECAL_TEMPLATES ? uDecalTemplateID : 0];
}

void GLYNT_Decal_System::FillHooks(Tevra_Decal_System::ProjectHooks& rxHooks)
{
    rxHooks.pfnInitialise = &Initialise;
    rxHooks.pfnGetDecalTemplate = &GetDecalTemplate;
}
