/*
 * Turns four campaign statistics into gameplay factors and decides which weapon types a player may
 * choose. Each parameterless getter asks GLYNT_GameContext whether this is a campaign game,
 * fetches the statistics from GLYNT_Core_Data if so, and hands both to the overload that holds the
 * formula. Unlocking works in the same two layers: the rule takes a callback, and the current-game
 * form passes one that queries the current profile. Nothing is cached here, so a changed statistic
 * counts from the next call.
 */
#include "Game/Independent/Inventory/GLYNT_Weapon_Availability.h"

#include "Game/Independent/Rules/GLYNT_AccuracyScale.h"
#include "Game/Independent/Context/GLYNT_GameContext.h"
#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Independent/Debugging/Tevra_Assert.h"

namespace
{
// There is one campaign, so every campaign game reads progress slot 0.
constexpr u32 CAMPAIGN = 0;

f32 Clamp(f32 fValue, f32 fLow, f32 fHigh)
{
    return fValue < fLow ? fLow : (fValue > fHigh ? fHigh : fValue);
}

// Converting to f32 before the arithmetic keeps the divisions fractional: a statistic of 3 over 12
// gives 0.25, where u32 division would give 0. The index is not checked and must be 0..3.
f32 S(const GLYNT_CampaignStats& xStats, u32 uIndex)
{
    return static_cast<f32>(xStats.m_auStat[uIndex]);
}

// 1 = may be chosen in campaign games.
constexpr u8 s_auCampaignAvailable[GLYNT_NUM_WEAPONS] = {
    0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, // 0..19
    0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,    // 20..38
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1,                               // 39..48
    0, 1, 1,                                                    // 49..51
};

// Serves as the callback for IsUnlocked. Without an existing profile every item counts as locked,
// so weapons that need one are refused.
bool CurrentProfileHasItem(s32 iItem)
{
    const GLYNT_Core_Data& rxData = GLYNT_Core_Data::Get();
    if (!rxData.DoesProfileExist(rxData.GetCurrentProfile()))
        return false;
    return rxData.IsItemAvailable(CAMPAIGN, static_cast<u32>(iItem), true);
}
} // namespace

f32 GLYNT_Weapon_Availability::GetAccuracyScale()
{
    return GLYNT_AccuracyScale::Get();
}

void GLYNT_Weapon_Availability::SetAccuracyScale(f32 fScale)
{
    GLYNT_AccuracyScale::Set(fScale);
}

f32 GLYNT_Weapon_Availability::GetPlayerSpeedModifier(bool bCampaign, u32 uSpeedStatistic)
{
    if (!bCampaign)
        return 1.0f;
    // A statistic of 3 gives 1.125; from 6 upwards the result stays at 1.25.
    const f32 fModifier = 1.0f + static_cast<f32>(uSpeedStatistic) / 24.0f;
    return Clamp(fModifier, 1.0f, MAX_PLAYER_SPEED_MODIFIER);
}

f32 GLYNT_Weapon_Availability::GetPlayerAccuracyModifier(bool bCampaign, const GLYNT_CampaignStats& xStats)
{
    // With s0 = 3 the factor is 0.75, and from 6 on it stays at 0.5. The accuracy scale of other
    // games bypasses this clamp, so it can exceed 1.
    return bCampaign ? Clamp(1.0f - S(xStats, 0) / 12.0f, 0.5f, 1.0f) : GLYNT_AccuracyScale::Get();
}

f32 GLYNT_Weapon_Availability::GetZoomSpeedModifier(bool bCampaign, const GLYNT_CampaignStats& xStats)
{
    // The two statistics share one budget: s1 = 4 and s0 = 2 give 0.75, and a sum of 12 reaches
    // the floor of 0.5.
    return bCampaign ? Clamp(1.0f - (S(xStats, 1) + S(xStats, 0)) / 24.0f, 0.5f, 1.0f) : 1.0f;
}

f32 GLYNT_Weapon_Availability::GetHandlingModifier(bool bCampaign, const GLYNT_CampaignStats& xStats)
{
    // Zero statistics are not neutral here: a campaign starts at 1.125, s1 = 3 gives 1, and s1 = 6
    // reaches the lower limit of 0.875.
    return bCampaign ? Clamp(1.125f - S(xStats, 1) / 24.0f, 0.875f, 1.125f) : 1.0f;
}

f32 GLYNT_Weapon_Availability::GetAISpeedModifier(bool bCampaign, const GLYNT_CampaignStats& xStats)
{
    if (!bCampaign)
    {
        TEVRA_FAIL("Shouldn't be checking AI speed Modifier in MP");
        return 1.0f;
    }
    // s3 = 4 and s1 = 2 give 1.125; a sum of 12 reaches the limit of 1.25.
    return Clamp(1.0f + (S(xStats, 3) + S(xStats, 1)) / 48.0f, 1.0f, 1.25f);
}

f32 GLYNT_Weapon_Availability::GetPlayerHealthModifier(bool bCampaign, const GLYNT_CampaignStats& xStats)
{
    return bCampaign ? Clamp(1.0f + S(xStats, 2) / 6.0f, 1.0f, 2.0f) : 1.0f;
}

f32 GLYNT_Weapon_Availability::GetAIHealthModifier(bool bCampaign, const GLYNT_CampaignStats& xStats)
{
    if (!bCampaign)
    {
        TEVRA_FAIL("Shouldn't be checking AI health Modifier in MP");
        return 1.0f;
    }
    // s3 = 2 and s2 = 4 give 1.5; a sum of 12 or more gives 2.
    return Clamp(1.0f + (S(xStats, 3) + S(xStats, 2)) / 12.0f, 1.0f, 2.0f);
}

f32 GLYNT_Weapon_Availability::GetCameraShakeModifier(bool bCampaign, const GLYNT_CampaignStats& xStats)
{
    return bCampaign ? Clamp(1.0f - S(xStats, 2) / 12.0f, 0.5f, 1.0f) : 1.0f;
}

f32 GLYNT_Weapon_Availability::GetAIModifier(bool bCampaign, const GLYNT_CampaignStats& xStats)
{
    if (!bCampaign)
    {
        TEVRA_FAIL("Shouldn't be checking AI Modifier in MP");
        // The neutral value is 0, not 1, because this result is a weight from 0 to 1 that callers
        // blend into their own factors.
        return 0.0f;
    }
    return Clamp(S(xStats, 3) / 6.0f, 0.0f, 1.0f);
}

GLYNT_CampaignStats GLYNT_Weapon_Availability::GetCurrentStats()
{
    // The member initialisers zero all four statistics, so the early return below yields valid
    // values when no profile exists.
    GLYNT_CampaignStats xStats;
    const GLYNT_Core_Data& rxData = GLYNT_Core_Data::Get();
    if (!rxData.DoesProfileExist(rxData.GetCurrentProfile()))
        return xStats;
    for (u32 u = 0; u < 4; ++u)
        xStats.m_auStat[u] = rxData.GetCampaignStat(CAMPAIGN, u, true);
    return xStats;
}

f32 GLYNT_Weapon_Availability::GetPlayerAccuracyModifier()
{
    // The flag is read once so that the statistics and the formula are chosen for the same kind of
    // game.
    const bool bCampaign = GLYNT_GameContext::GetIsCampaign();
    return GetPlayerAccuracyModifier(bCampaign, bCampaign ? GetCurrentStats() : GLYNT_CampaignStats{});
}

f32 GLYNT_Weapon_Availability::GetZoomSpeedModifier()
{
    const bool bCampaign = GLYNT_GameContext::GetIsCampaign();
    return GetZoomSpeedModifier(bCampaign, bCampaign ? GetCurrentStats() : GLYNT_CampaignStats{});
}

f32 GLYNT_Weapon_Availability::GetHandlingModifier()
{
    const bool bCampaign = GLYNT_GameContext::GetIsCampaign();
    return GetHandlingModifier(bCampaign, bCampaign ? GetCurrentStats() : GLYNT_CampaignStats{});
}

f32 GLYNT_Weapon_Availability::GetPlayerSpeedModifier()
{
    const bool bCampaign = GLYNT_GameContext::GetIsCampaign();
    return GetPlayerSpeedModifier(bCampaign, bCampaign ? GetCurrentStats().m_auStat[1] : 0);
}

f32 GLYNT_Weapon_Availability::GetAISpeedModifier()
{
    const bool bCampaign = GLYNT_GameContext::GetIsCampaign();
    return GetAISpeedModifier(bCampaign, bCampaign ? GetCurrentStats() : GLYNT_CampaignStats{});
}

f32 GLYNT_Weapon_Availability::GetPlayerHealthModifier()
{
    const bool bCampaign = GLYNT_GameContext::GetIsCampaign();
    return GetPlayerHealthModifier(bCampaign, bCampaign ? GetCurrentStats() : GLYNT_CampaignStats{});
}

f32 GLYNT_Weapon_Availability::GetAIHealthModifier()
{
    const bool bCampaign = GLYNT_GameContext::GetIsCampaign();
    return GetAIHealthModifier(bCampaign, bCampaign ? GetCurrentStats() : GLYNT_CampaignStats{});
}

f32 GLYNT_Weapon_Availability::GetCameraShakeModifier()
{
    const bool bCampaign = GLYNT_GameContext::GetIsCampaign();
    return GetCameraShakeModifier(bCampaign, bCampaign ? GetCurrentStats() : GLYNT_CampaignStats{});
}

f32 GLYNT_Weapon_Availability::GetAIModifier()
{
    const bool bCampaign = GLYNT_GameContext::GetIsCampaign();
    return GetAIModifier(bCampaign, bCampaign ? GetCurrentStats() : GLYNT_CampaignStats{});
}

bool GLYNT_Weapon_Availability::IsAvailableInCampaign(bool bCampaign, GLYNT_Weapon_Type eType)
{
    // This check must come before the table lookup, because the type is used directly as an index.
    if (!GLYNT_IsWeaponType(eType))
        return false;
    return !bCampaign || s_auCampaignAvailable[eType] != 0;
}

bool GLYNT_Weapon_Availability::IsAvailableInCampaign(GLYNT_Weapon_Type eType)
{
    return IsAvailableInCampaign(GLYNT_GameContext::GetIsCampaign(), eType);
}

s32 GLYNT_Weapon_Availability::GetUnlockItem(GLYNT_Weapon_Type eType)
{
    switch (eType)
    {
    case GLYNT_WEAPON_M16_M203: return 3;
    case GLYNT_WEAPON_CAR15_M203: return 8;
    // Item 0 is a real item, shared with the rock, ammo bag and syringe below, which is why "no
    // item needed" has its own value, 99.
    case GLYNT_WEAPON_G3: return 0;
    case GLYNT_WEAPON_CAG10: return 5;
    case GLYNT_WEAPON_BARRET: return 6;
    case GLYNT_WEAPON_PSG1: return 1;
    case GLYNT_WEAPON_M249: return 7;
    case GLYNT_WEAPON_M60: return 2;
    case GLYNT_WEAPON_ROCK:
    case GLYNT_WEAPON_AMMO_BAG:
    case GLYNT_WEAPON_SYRINGE_ITEM: return 0;
    default: return NO_UNLOCK_ITEM;
    }
}

bool GLYNT_Weapon_Availability::IsUnlocked(bool bCampaign, GLYNT_Weapon_Type eType,
                                           bool (*pfnItemUnlocked)(s32 iItem))
{
    // The campaign table comes first: a type it excludes stays locked even if the profile owns the
    // item.
    if (!IsAvailableInCampaign(bCampaign, eType))
        return false;
    const s32 iItem = GetUnlockItem(eType);
    if (iItem == NO_UNLOCK_ITEM)
        return true;
    // A null callback counts as locked, but types without an item have already returned true and
    // never need it.
    return pfnItemUnlocked && pfnItemUnlocked(iItem);
}

bool GLYNT_Weapon_Availability::IsUnlocked(GLYNT_Weapon_Type eType)
{
    return IsUnlocked(GLYNT_GameContext::GetIsCampaign(), eType, &CurrentProfileHasItem);
}
