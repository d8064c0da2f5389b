#pragma once
// Sound definitions: the sound that a skin or an animation plays for a key of a sound event. A skin and an
// animation each hold theirs sorted by ascending key (several may share a key), so that a key is found by
// bisection; among definitions of the same key one is chosen at random, which varies footsteps and the like.

#include "Independent/Core/Tevra_Types.h"

struct Tevra_Hierarchy_SoundDefn
{
    s32 Key = 0;
    u32 SoundNameHash = 0;
    f32 Volume = 1.0f;
    f32 InnerRadius = 1.0f;
    f32 OuterRadius = 10.0f;
    f32 Pitch = 1.0f;
};

// The definition of a key among iCount sorted ones, or none: a random one of several with that key.
const Tevra_Hierarchy_SoundDefn* Tevra_Hierarchy_FindSoundDefn(const Tevra_Hierarchy_SoundDefn* pxDefns, s32 iCount,
                                                              s32 iKey);
