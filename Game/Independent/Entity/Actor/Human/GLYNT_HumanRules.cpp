/*
 * Works out a human's team, health, eye height, damage and fall from arguments and fixed tables,
 * and keeps nothing between calls. The skin tables come first for NPCs: the maximum health asks
 * them for the team and picks its formula by it, while players skip that step. The damage rule
 * rewrites a copy of the record in a fixed order, each step starting from the amount the last one
 * left, and returns it with flags the caller has to read. The fall choice turns geometry into a
 * starting direction, then lets the caller's probe accept or reject each candidate.
 */
#include "Game/Independent/Entity/Actor/Human/GLYNT_HumanRules.h"

#include "Game/Independent/DamageRules/GLYNT_Damage_System.h"
#include "Game/Independent/Rules/GLYNT_Teams.h"
#include "Independent/Debugging/Tevra_Assert.h"

#include <algorithm>

namespace
{
// Both ends of a range count, so {20, 20} matches skin 20 alone. The ranges need no order, since
// the scan stops at the first one that holds the skin.
bool InRanges(u32 uSkin, std::initializer_list<std::pair<u32, u32>> xRanges)
{
    for (const auto& [uFirst, uLast] : xRanges)
    {
        if (uSkin >= uFirst && uSkin <= uLast)
            return true;
    }
    return false;
}

constexpr f32 DIFFICULTY_FACTORS[3] = {0.4f, 0.85f, 1.3f};
constexpr u32 HEAD_REGION = 8;
constexpr f32 POSTURE_HEIGHTS[3] = {1.6f, 1.0f, 0.5f};
constexpr f32 CRANE_DROP = 0.6f;
// The cosine of 45 degrees: forward and backward each cover a quarter turn, and the sides share
// the rest.
constexpr f32 FALL_COSINE = 0.7071068f;

// Keeps the value a valid index into the three-entry tables here: -1 becomes 0 and 7 becomes 2. A
// fourth difficulty needs a new upper bound here and a new entry in each of those tables.
s32 ClampDifficulty(s32 iDifficulty)
{
    return std::clamp(iDifficulty, 0, 2);
}
} // namespace

f32 GLYNT_HumanRules::GetDifficultyFactor(s32 iDifficulty)
{
    return DIFFICULTY_FACTORS[ClampDifficulty(iDifficulty)];
}

s32 GLYNT_HumanRules::GetSkinTeam(u32 uSkin)
{
    if (!TEVRA_VERIFY(uSkin < NUM_SKINS, "Team for this skin not yet assigned"))
        return GLYNT_TEAM_NEUTRAL;
    if (InRanges(uSkin, {{0, 0}, {27, 29}, {32, 39}, {50, 61}, {63, 70}, {76, 79}, {85, 88}, {94, 97}, {103, 106},
                         {112, 115}, {121, 124}}))
        return GLYNT_TEAM_USARMY;
    if (InRanges(uSkin, {{20, 20}, {31, 31}, {40, 49}}))
        return GLYNT_TEAM_NEUTRAL;
    // Militia is the fallback for a skin in neither list: 30 and 62 lie in gaps between the ranges
    // and end here. A new skin therefore becomes militia unless it is listed above.
    return GLYNT_TEAM_MILITIA;
}

bool GLYNT_HumanRules::IsSkinMale(u32 uSkin)
{
    if (!TEVRA_VERIFY(uSkin < NUM_SKINS, "Sex for this skin not yet assigned"))
        return true;
    return !(uSkin == 20 || uSkin == 39 || uSkin == 44 || uSkin == 45 || uSkin == 46);
}

f32 GLYNT_HumanRules::GetMaxHealthFor(u32 uSkin, Tevra_Guid uGuid, s32 iFlag, const HealthInputs& rxInputs)
{
    TEVRA_ASSERT(uGuid != TEVRA_GUID_UNREGISTERED, "invalid guid");
    // Only GUIDs of the player range are players: 999 and the run-time GUIDs of NPCs take the NPC rule.
    if (IsPlayerGuid(uGuid))
    {
        f32 fFactor = 1.0f;
        // Each point of the statistic adds a sixth, up to double: 3 gives 1.5 and so 150 health, 6
        // or more gives 200, and a negative value counts as 0. Outside a campaign the factor stays
        // 1 and iFlag alone chooses between 100 and 125.
        if (rxInputs.bCampaign)
            fFactor = std::clamp(1.0f + static_cast<f32>(rxInputs.iCampaignStatistic2) / 6.0f, 1.0f, 2.0f);
        return (rxInputs.bCampaign || iFlag != 0 ? 100.0f : 125.0f) * fFactor;
    }
    const s32 iTeam = GetSkinTeam(uSkin);
    if (iTeam == GLYNT_TEAM_USARMY)
    {
        f32 fFactor = 1.0f;
        // Outside a campaign this reports and keeps the factor at 1, giving 150. In a campaign
        // both statistics count together: a sum of 6 gives 1.5 and so 225 health, and 12 or more
        // gives the ceiling of 300.
        if (TEVRA_VERIFY(rxInputs.bCampaign, "Shouldn't be checking AI health Modifier in MP"))
            fFactor = std::clamp(
                1.0f + static_cast<f32>(rxInputs.iCampaignStatistic3 + rxInputs.iCampaignStatistic2) / 12.0f, 1.0f,
                2.0f);
        return 150.0f * fFactor;
    }
    if (iTeam == GLYNT_TEAM_NEUTRAL)
        return 100.0f;
    static constexpr f32 LOW[3] = {10.0f, 20.0f, 25.0f};
    static constexpr f32 HIGH[3] = {25.0f, 35.0f, 45.0f};
    const s32 iDifficulty = ClampDifficulty(rxInputs.iDifficulty);
    // The GUID stands in for a random number, so the same human gets the same health on every
    // call. The remainder 0..10 becomes a blend of 0 to 1 from HIGH to LOW: at difficulty 1,
    // remainder 0 gives 1.2 * 35 = 42, 5 gives 33 and 10 gives 24.
    const f32 fD = static_cast<f32>(uGuid % 11) * 0.1f;
    return 1.2f * ((1.0f - fD) * HIGH[iDifficulty] + fD * LOW[iDifficulty]);
}

f32 GLYNT_HumanRules::GetEyeHeight(u32 uPosture, f32 fCrane)
{
    if (!TEVRA_VERIFY(uPosture < 3, "Invalid posture"))
        uPosture = 0;
    f32 fHeight = POSTURE_HEIGHTS[uPosture];
    // Crane counts only while crouching and fills the gap to standing: 0.5 gives 1.3 and 1 gives
    // 1.6. Zero skips the range check because it means no crane at all.
    if (uPosture == 1 && fCrane != 0.0f)
    {
        TEVRA_ASSERT(fCrane > 0.0f && fCrane <= 1.0f, "Invalid crane amount");
        fHeight += CRANE_DROP * fCrane;
    }
    return fHeight;
}

GLYNT_HumanRules::DamageOutcome GLYNT_HumanRules::ApplyDamageRule(const GLYNT_DamageRecord& rxRecord,
                                                                  const DamageInputs& rxInputs)
{
    DamageOutcome xOut;
    xOut.xRecord = rxRecord;
    GLYNT_DamageRecord& rxR = xOut.xRecord;

    xOut.bGodMode = rxInputs.bRulesGodMode && rxInputs.iTeam == GLYNT_TEAM_USARMY &&
                    ((rxInputs.bGodModeVariable && rxInputs.bLocalPlayerEntity) || rxInputs.bGodFriendsVariable);

    const u32 uRegion = GLYNT_HitLocationToRegion(rxR.m_iHitLocation);
    // The two branches exclude each other: a local player in a campaign never gets the region
    // factor, and nobody else gets the difficulty factor. At difficulty 2 a head hit of 10 with a
    // type not listed below becomes 10 * 2 * 1.3 = 26.
    if (rxInputs.bLocalPlayerEntity && rxInputs.bCampaign)
    {
        if (uRegion == HEAD_REGION)
            rxR.m_fAmount *= 2.0f;
        switch (rxR.m_uDamageType)
        {
        case GLYNT_DAMAGE_TYPE_UNUSED_0:
        case GLYNT_DAMAGE_TYPE_UNUSED_4:
        case GLYNT_DAMAGE_TYPE_IMPACT:
        case GLYNT_DAMAGE_TYPE_SELF:
        case GLYNT_DAMAGE_TYPE_ENVIRONMENT:
        case GLYNT_DAMAGE_TYPE_FIXED_HIT:
        case GLYNT_DAMAGE_TYPE_SCRIPTED:
            break;
        default:
            rxR.m_fAmount *= DIFFICULTY_FACTORS[ClampDifficulty(rxInputs.iDifficulty)];
            break;
        }
    }
    else
    {
        rxR.m_fAmount *= GLYNT_GetRegionDamageFactor(uRegion);
    }
    if (rxInputs.bHasAI)
        rxR.m_fAmount *= rxInputs.fAIDamageFactor;

    // Judged on the health before this hit, so the hit that kills still raises the reaction, while
    // hits on a body do not.
    xOut.bWasDead = rxInputs.fHealth <= 0.0f;
    xOut.bRaiseReaction = !xOut.bWasDead;

    // Compares the amount as scaled so far: at health 50, 48 or more enters, and a spared human's
    // amount becomes 48.
    if (rxR.m_fAmount >= rxInputs.fHealth - 2.0f)
    {
        // The GUID has to lie above the player range, so players and GUIDs up to 999 do not count
        // as the attacker here.
        const bool bSpared = rxInputs.bCampaign && rxInputs.iTeam != GLYNT_TEAM_MILITIA &&
                             rxR.m_uAttacker > LAST_PLAYER_GUID && rxR.m_uAttacker != TEVRA_GUID_UNREGISTERED &&
                             rxInputs.bInConversation;
        if (xOut.bGodMode || bSpared)
            rxR.m_fAmount = rxInputs.fHealth - 2.0f;
    }

    if (rxR.m_uDamageType == GLYNT_DAMAGE_TYPE_BULLET || rxR.m_uDamageType == GLYNT_DAMAGE_TYPE_ARMOUR_BULLET ||
        rxR.m_uDamageType == GLYNT_DAMAGE_TYPE_KNIFE)
    {
        // An attacker that no longer exists leaves the amount as it is.
        f32 fFactor = 1.0f;
        if (rxInputs.bAttackerIsActor)
        {
            const GLYNT_Weapon_Type eWeapon = static_cast<GLYNT_Weapon_Type>(rxR.m_uWeaponType);
            // Tested before the teams, so a local player on the US Army side uses set 0 rather
            // than 1 against anyone but a local player's entity. An attacker of any other team
            // keeps the factor 1.
            if (!rxInputs.bLocalPlayerEntity && rxInputs.bAttackerIsLocalPlayer)
                fFactor = GLYNT_GetWeaponDamageFactor(eWeapon, 0);
            else if (rxInputs.iAttackerTeam == GLYNT_TEAM_USARMY)
                fFactor = GLYNT_GetWeaponDamageFactor(eWeapon, 1);
            else if (rxInputs.iAttackerTeam == GLYNT_TEAM_MILITIA)
                fFactor = GLYNT_GetWeaponDamageFactor(eWeapon, 2);
        }
        rxR.m_fAmount *= fFactor;
    }

    // The only place that clears bApply. The record still holds the scaled amount, so the caller
    // must test the flag. A human's hit on itself gets through because bAttackerIsOther is then
    // false.
    if (!rxInputs.bFriendlyFire && rxInputs.bAttackerIsActor && rxInputs.bAttackerIsOther &&
        GLYNT_Teams::AreFriendly(rxInputs.iTeam, rxInputs.iAttackerTeam))
        xOut.bApply = false;
    return xOut;
}

u32 GLYNT_HumanRules::GetFallDirectionClass(const Tevra_Vector_3& xForward, const Tevra_Vector_3& xToHuman)
{
    const f32 fDot = xForward.x * xToHuman.x + xForward.y * xToHuman.y + xForward.z * xToHuman.z;
    if (fDot >= FALL_COSINE)
        return 2;
    if (fDot < -FALL_COSINE)
        return 3;
    // Sign of the dot product with the right axis (f.z, 0, -f.x), height ignored: facing +z with
    // the human towards +x gives 1, right. Zero falls to left, so a zero vector gives 0.
    return xForward.z * xToHuman.x - xForward.x * xToHuman.z > 0.0f ? 1 : 0;
}

u32 GLYNT_HumanRules::ChooseFallState(const Tevra_Vector_3& xForward, const Tevra_Vector_3& xToHuman,
                                      bool (*pfnFits)(u32 uDirection, void* pUser), void* pUser)
{
    const u32 uFirst = GetFallDirectionClass(xForward, xToHuman);
    for (u32 u = 0; u < 4; ++u)
    {
        // Wraps round the four directions: from class 2 the order is 2, 3, 0, 1, giving states 7,
        // 8, 5, 6. The first fit ends the search, and a null probe fits nothing and gives 9.
        const u32 uDirection = (uFirst + u) % 4;
        if (pfnFits && pfnFits(uDirection, pUser))
            return 5 + uDirection;
    }
    return 9;
}
