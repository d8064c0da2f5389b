#pragma once
// Tevra_DetailLevel: the program's detail level, 1 at start; higher values ask for less work per frame (the game
// refuses ragdolls above 2).

#include "Independent/Core/Tevra_Types.h"

inline s32 Tevra_DetailLevel = 1;
