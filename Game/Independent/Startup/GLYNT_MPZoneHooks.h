#pragma once
// The multiplayer zones' view of the server players (GLYNT_MPZone::Hooks), and the spawn system's view of the
// zones, installed at the game's start.

namespace GLYNT_MPZoneHooks
{
void Install();
} // namespace GLYNT_MPZoneHooks
