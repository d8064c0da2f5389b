#include "Game/Independent/Rules/GLYNT_AccuracyScale.h"

namespace
{
f32 s_fAccuracyScale = GLYNT_AccuracyScale::DEFAULT;
} // namespace

f32 GLYNT_AccuracyScale::Get()
{
    return s_fAccuracyScale;
}

void GLYNT_AccuracyScale::Set(f32 fScale)
{
    // Written so that a NaN from the wire ends up at the lower bound rather than in the setting.
    if (!(fScale >= MIN))
        fScale = MIN;
    else if (fScale > MAX)
        fScale = MAX;
    s_fAccuracyScale = fScale;
}
