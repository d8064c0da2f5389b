#pragma once
// Tevra_ShapeSound_System: the sound a level attaches to a shape. When a physical object whose shape carries one is
// hit or broken, it plays once at the object with a pitch drawn from [0.9, 1.1), so that repeated hits do not all
// sound alike. The records (shape key, a value not used here, sound ID; 0 no sound) are the level's SHSN chunk,
// kept by Tevra_Shapes, which reads it and frees it with the level.

#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

class Tevra_ShapeSound_System
{
public:
    static constexpr f32 MIN_PITCH = 0.9f;
    static constexpr f32 MAX_PITCH = 1.1f;

    // Plays the shape's sound at the position; nothing for a shape without one (or with sound ID 0).
    static void PlayShapeSound(u32 uShapeKey, const Tevra_Vector_3& xPosition);
    // A fire-and-forget positioned sound at its own default radii; false when no sound could be made.
    static bool PlaySoundAtPosition(s32 eSoundID, const Tevra_Vector_3& xPosition);
};
