#pragma once
// The multiplayer zones' view of the server players (GLYNT_MPZone::Hooks), installed at the game's start.

namespace GLYNT_MPZoneHooks
{
void Install();
} // namespace GLYNT_MPZoneHooks
