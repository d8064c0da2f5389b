#pragma once
// Weapon availability and the campaign modifiers. In campaign games the modifiers grow out of four campaign
// statistics of the current profile (s0..s3); in every other game they are neutral, except the accuracy modifier,
// which is one global setting there, the accuracy scale, that the server sends to its clients with the core data.
//
// Each modifier comes in two forms: one over given statistics (the rule itself), and one that reads the current
// game (campaign or not) and profile.

#include "Game/Independent/Rules/GLYNT_AccuracyScale.h"
#include "Game/Independent/Rules/GLYNT_Weapon_Types.h"

struct GLYNT_CampaignStats
{
    u32 m_auStat[4] = {0, 0, 0, 0};
};

class GLYNT_Weapon_Availability
{
public:
    static constexpr f32 MIN_ACCURACY_SCALE = GLYNT_AccuracyScale::MIN;
    static constexpr f32 MAX_ACCURACY_SCALE = GLYNT_AccuracyScale::MAX;
    static constexpr f32 DEFAULT_ACCURACY_SCALE = GLYNT_AccuracyScale::DEFAULT;
    static constexpr f32 MAX_PLAYER_SPEED_MODIFIER = 1.25f;
    static constexpr s32 NO_UNLOCK_ITEM = 99;

    // The factor on a player's movement speed: 1 outside campaign games; in campaign games 1 + s / 24 within
    // 1..1.25, s being the speed statistic (campaign statistic 1) of the current profile.
    static f32 GetPlayerSpeedModifier(bool bCampaign, u32 uSpeedStatistic);

    // The modifiers over given statistics; the campaign formula is evaluated in floating point, then clamped.
    static f32 GetPlayerAccuracyModifier(bool bCampaign, const GLYNT_CampaignStats& xStats); // 1 - s0/12, 0.5..1
    static f32 GetZoomSpeedModifier(bool bCampaign, const GLYNT_CampaignStats& xStats);      // 1 - (s1+s0)/24
    static f32 GetHandlingModifier(bool bCampaign, const GLYNT_CampaignStats& xStats);       // 1.125 - s1/24
    static f32 GetAISpeedModifier(bool bCampaign, const GLYNT_CampaignStats& xStats);        // 1 + (s3+s1)/48
    static f32 GetPlayerHealthModifier(bool bCampaign, const GLYNT_CampaignStats& xStats);   // 1 + s2/6
    static f32 GetAIHealthModifier(bool bCampaign, const GLYNT_CampaignStats& xStats);       // 1 + (s3+s2)/12
    static f32 GetCameraShakeModifier(bool bCampaign, const GLYNT_CampaignStats& xStats);    // 1 - s2/12
    static f32 GetAIModifier(bool bCampaign, const GLYNT_CampaignStats& xStats);             // s3/6, 0..1

    // The same for the current game and profile (neutral statistics without a profile, as on a dedicated host).
    static GLYNT_CampaignStats GetCurrentStats();
    static f32 GetPlayerAccuracyModifier();
    static f32 GetZoomSpeedModifier();
    static f32 GetHandlingModifier();
    static f32 GetPlayerSpeedModifier();
    static f32 GetAISpeedModifier();
    static f32 GetPlayerHealthModifier();
    static f32 GetAIHealthModifier();
    static f32 GetCameraShakeModifier();
    static f32 GetAIModifier();

    static f32 GetAccuracyScale();
    // Stores the scale clamped to 0.1..10.
    static void SetAccuracyScale(f32 fScale);

    // Whether a weapon type 0..51 may be chosen. In campaign games only those of the campaign table; a type
    // that needs a campaign item needs the current profile to have unlocked it, in every game type. Any other
    // value is not available.
    static bool IsAvailableInCampaign(bool bCampaign, GLYNT_Weapon_Type eType);
    static bool IsAvailableInCampaign(GLYNT_Weapon_Type eType);
    // The campaign item (0..19) a type needs, or NO_UNLOCK_ITEM.
    static s32 GetUnlockItem(GLYNT_Weapon_Type eType);
    // pfnItemUnlocked answers whether the profile has that campaign item unlocked.
    static bool IsUnlocked(bool bCampaign, GLYNT_Weapon_Type eType, bool (*pfnItemUnlocked)(s32 iItem));
    static bool IsUnlocked(GLYNT_Weapon_Type eType);

    // Fixed answers asked by the controller entity and the player's squad.
    static u32 GetZero() { return 0; }
    static bool AlwaysTrue() { return true; }
    static bool AlwaysFalseA() { return false; }
    static bool AlwaysFalseB() { return false; }
};
