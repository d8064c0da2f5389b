#pragma once
// The game's decal templates: blood (0), fifteen bullet holes (1..15: cells of a 4 x 4 grid of eighths in the
// top-left quarter of the grey decal texture), a mirrored pair of footprints (16, 17) and a second mirrored pair
// (18, 19). Callers pass IDs 0..21: 20 is the blood again and 21 a bullet hole chosen at random.

#include "Independent/Core/Tevra_Types.h"
#include "Independent/SpecialFX/Tevra_Decal_System.h"

struct Tevra_DecalTemplate;

class GLYNT_Decal_System
{
public:
    static constexpr u32 NUM_DECAL_TEMPLATES = 20;
    static constexpr u32 GLYNT_TOTAL_DECALS_PLUS_SPECIALVALUES = 22;
    static constexpr u32 DECAL_BLOOD_AGAIN = 20;
    static constexpr u32 DECAL_RANDOM_HOLE = 21;
    static constexpr const char* BLOOD_TEXTURE = "\\specialfx\\blood_decal.tga";
    static constexpr const char* GREY_TEXTURE = "\\specialfx\\dec_gry.tga";

    // Fills the templates and has their two textures loaded.
    static void Initialise();
    // The template of an ID; an ID of 22 or more is reported and gives template 0.
    static const Tevra_DecalTemplate* GetDecalTemplate(u32 uDecalTemplateID);
    static void FillHooks(Tevra_Decal_System::ProjectHooks& rxHooks);
};
