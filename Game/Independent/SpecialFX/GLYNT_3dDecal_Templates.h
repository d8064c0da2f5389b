#pragma once
// The game's three kinds of 3D bullet hole (IDs 0..2), each a hole, a cap and one blend shape from the
// "objects\3ddecals" folder, with no growth and no animation. The 3D decal system looks them up through the
// lookup installed with the game's hooks.

#include "Independent/Core/Tevra_Types.h"

struct Tevra_3dDecalTemplate;

class GLYNT_3dDecal_Templates
{
public:
    static constexpr u32 NUM_TEMPLATES = 3;

    // Fills the table from the shape names.
    static void Initialise();
    // The template of the ID; null (reported) for an ID out of range.
    static const Tevra_3dDecalTemplate* Get3dDecalTemplate(u32 uTemplateID);
};
