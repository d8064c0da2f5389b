#pragma once
// The game's side of the animation tables: the page of each weapon and vehicle state (GLYNT_AnimationNames.h), for
// the engine's Tevra_Project_AnimTable hook.

#include "Independent/Core/Tevra_Types.h"

class GLYNT_Project_AnimTable
{
public:
    // The page of the first state row with that name hash, or -1 when the hash is no state.
    static s32 ConvertState(u32 uStateHash);
};
