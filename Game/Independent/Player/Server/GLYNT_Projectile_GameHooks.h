#pragma once
// Where the projectiles meet the rest of the game: the host's server inventories throw, launch and place through
// the projectile factory, detonate the owner's satchel charges, and learn the level's sea and, for the damage rules,
// the NPCs' combat skill and flags and who is a civilian; the players' inventories answer the satchel charge's threat
// question; the server players take ammo packs (a refill from the loadout) and medipacks (a health pickup: refused
// at full health, a medic in a network game keeps it). Installed once with the game's hooks.

namespace GLYNT_Projectile_GameHooks
{
void Install();
// The links go again: the neutral inventory world, and the projectiles ask the players nothing.
void Remove();
} // namespace GLYNT_Projectile_GameHooks
