#pragma once
// GLYNT_GameLinks: the links between the game's systems that neither side makes itself, installed once as the
// game starts: the firing effects' view of the game, flat bullet holes and footprints into the decal system, the
// humans' footsteps and body falls into the surfaces' sounds and dust, dead NPCs into the corpse table and the
// server players' views out of it, the local player's inventory for the controllers, what the level objects
// and volume triggers ask of the players, whether a human belongs to a network game (his own machine then places
// him by its prediction), the humans' posture boxes for the bodies the players' machines move, and the game's
// rules for the spawn parameters a player's machine sends. Each link keeps the entries other systems have installed
// beside it.

class GLYNT_GameLinks
{
public:
    static void Install();
    // The links go again (the default firing world, the controllers without an inventory maker).
    static void Remove();
};
