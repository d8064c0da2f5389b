#include "Game/Independent/Inventory/GLYNT_Weapon_Availability.h"

namespace
{
f32 s_fAccuracyScale = GLYNT_Weapon_Availability::DEFAULT_ACCURACY_SCALE;
}

f32 GLYNT_Weapon_Availability::GetAccuracyScale()
{
    return s_fAccuracyScale;
}

void GLYNT_Weapon_Availability::SetAccuracyScale(f32 fScale)
{
    // Written so that a NaN from the wire ends up at the lower bound rather than in the setting.
    if (!(fScale >= MIN_ACCURACY_SCALE))
        fScale = MIN_ACCURACY_SCALE;
    else if (fScale > MAX_ACCURACY_SCALE)
        fScale = MAX_ACCURACY_SCALE;
    s_fAccuracyScale = fScale;
}

f32 GLYNT_Weapon_Availability::GetPlayerSpeedModifier(bool bCampaign, u32 uSpeedStatistic)
{
    if (!bCampaign)
        return 1.0f;
    const f32 fModifier = 1.0f + static_cast<f32>(uSpeedStatistic) / 24.0f;
    return fModifier < 1.0f ? 1.0f : (fModifier > MAX_PLAYER_SPEED_MODIFIER ? MAX_PLAYER_SPEED_MODIFIER : fModifier);
}
