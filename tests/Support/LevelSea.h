#pragma once
// Test support: the level's sea, set the way a level sets it, by reading a glob chunk written by the content
// writer. Only the sea's height and switch are read; the level's other global parameters stay as they are.

#include "Independent/Core/Tevra_Types.h"

// A sea whose surface is at the height (the water lies at larger y), or none without bEnabled.
void SetSea(bool bEnabled, f32 fHeight);
