#pragma once
// Weapon availability and the weapon-handling modifiers. Outside campaign games the accuracy modifier is one
// global setting, the accuracy scale, which the server sends to its clients with the core data.

#include "Independent/Core/Tevra_Types.h"

class GLYNT_Weapon_Availability
{
public:
    static constexpr f32 MIN_ACCURACY_SCALE = 0.1f;
    static constexpr f32 MAX_ACCURACY_SCALE = 10.0f;
    static constexpr f32 DEFAULT_ACCURACY_SCALE = 0.75f;

    static constexpr f32 MAX_PLAYER_SPEED_MODIFIER = 1.25f;

    // The factor on a player's movement speed: 1 outside campaign games; in campaign games 1 + s / 24 within
    // 1..1.25, s being the speed statistic (campaign statistic 1) of the current profile.
    static f32 GetPlayerSpeedModifier(bool bCampaign, u32 uSpeedStatistic);

    static f32 GetAccuracyScale();
    // Stores the scale clamped to 0.1..10.
    static void SetAccuracyScale(f32 fScale);
};
