#pragma once
// GLYNT_ClientEntity_TimedFragment: what a shape that breaks as a whole leaves behind: the engine's animated
// fragment object (an animated skin that plays its animation once where the object stood, drawn where the entity
// is), which lingers 10 s after its animation has finished, fades over its last second and goes by itself. It
// lives on this machine alone.

#include "Independent/Entity/Tevra_ClientEntity_EphemeralAnimatedShape.h"

class GLYNT_ClientEntity_TimedFragment : public Tevra_ClientEntity_EphemeralAnimatedShape
{
public:
    static constexpr f32 FADE_OUT_TIME = 10.0f;

    // The animated shape (a skin) playing the animation source, at the place.
    GLYNT_ClientEntity_TimedFragment(u32 uAnimationSource, u32 uAnimatedShape, const Tevra_Vector_3& xPosition,
                                     const Tevra_Matrix& xOrientation);
    ~GLYNT_ClientEntity_TimedFragment() override;

    // How many lie about now, and how many have been made since the program started (for the run reports).
    static u32 GetNumAlive() { return s_uNumAlive; }
    static u32 GetNumMade() { return s_uNumMade; }

private:
    static inline u32 s_uNumAlive = 0;
    static inline u32 s_uNumMade = 0;
};
