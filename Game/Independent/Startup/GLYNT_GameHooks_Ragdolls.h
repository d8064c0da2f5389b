#pragma once
// The game's dead bodies joined to the client humans: whether a ragdoll may start now (the game dynamics
// system's word), making the body of a human from its animation, and ending it. Installed with the rest of the
// game's hooks; each table keeps the entries other systems have installed beside these.

namespace GLYNT_GameHooks_Ragdolls
{
void Install();
void Remove();
} // namespace GLYNT_GameHooks_Ragdolls
