#pragma once
// The game's answers to what the people ask of it: the host's player state machines remove a player's placed
// devices and drop his pickups on death; the actors get their server inventories and leave their pickups; the
// client humans learn the kind of game (multiplayer rules, ranked), the level's sea, whether their server half is
// deactivated, the interface's colours and the camper timer. Installed with the rest of the game's hooks; each
// table keeps the entries other systems have installed beside these.

namespace GLYNT_GameHooks_Players
{
void Install();
// The entries go again, back to their neutral answers.
void Remove();
} // namespace GLYNT_GameHooks_Players
