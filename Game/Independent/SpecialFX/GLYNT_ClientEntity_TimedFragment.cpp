/*
 * Keeps two counts, fragments alive and fragments ever made, in step with the building and
 * destruction of the engine's animated shape entity.
 */
#include "Game/Independent/SpecialFX/GLYNT_ClientEntity_TimedFragment.h"

// The base takes the animated shape first and the animation source second, the reverse of the
// order here; both are u32, so a swap would still compile.
GLYNT_ClientEntity_TimedFragment::GLYNT_ClientEntity_TimedFragment(u32 uAnimationSource, u32 uAnimatedShape,
                                                                   const Tevra_Vector_3& xPosition,
                                                                   const Tevra_Matrix& xOrientation)
    : Tevra_ClientEntity_EphemeralAnimatedShape(uAnimatedShape, uAnimationSource, xPosition, xOrientation)
{
    SetFadeTime(FADE_OUT_TIME);
    ++s_uNumAlive;
    ++s_uNumMade;
}

GLYNT_ClientEntity_TimedFragment::~GLYNT_ClientEntity_TimedFragment()
{
    --s_uNumAlive;
}
