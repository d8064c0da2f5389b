#pragma once
// GLYNT_GameHooks_Hazards: the level's hazards (minefields, mortar fields, explosion entities, damage volumes) set
// off their explosions through the explosion system and announce incoming shells with the smoke-trail message.
// Installed with the rest of the game's hooks.

class GLYNT_GameHooks_Hazards
{
public:
    static void Install();
    // The hazards go quiet: they still deal their own damage records, but no blast or effect.
    static void Remove();
};
