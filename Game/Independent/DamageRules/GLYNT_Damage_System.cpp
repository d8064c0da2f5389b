/*
 * Works out what share of a damage record gets through an object's resistance and looks up the
 * multipliers for body regions and weapons. The resistance and region rules depend only on their
 * arguments and constant tables. The weapon factors live in one static table, which a reset, a
 * whole-table set, or the first valid single read or write fills. Nothing here multiplies a record
 * by the region or weapon factors; the lookups just return them.
 */
#include "Game/Independent/DamageRules/GLYNT_Damage_System.h"

#include "Independent/Debugging/Tevra_Assert.h"

namespace
{
constexpr f32 DEFAULT_WEAPON_DAMAGE_FACTORS[GLYNT_NUM_WEAPON_DAMAGE_FACTOR_KINDS] = {1.0f, 0.2f, 0.01f};

// Indexed by region, not by skeleton node: node 7 maps to region 8, whose factor is 10.0, and the
// last entry, 1.0, belongs to GLYNT_HIT_REGION_NONE.
constexpr f32 REGION_DAMAGE_FACTORS[GLYNT_NUM_HIT_REGIONS] = {0.5f, 0.5f, 0.75f, 0.75f, 0.9f,
                                                             1.0f, 0.75f, 0.75f, 10.0f, 1.0f};

// The region of each skeleton node 0..33.
constexpr u8 HIT_LOCATION_REGIONS[GLYNT_NUM_HIT_LOCATIONS] = {
    5, 4, 4, 5, 5, 5,                // 0..5
    8, 8, 8, 8, 8, 8, 8, 8, 8,       // 6..14
    6, 6, 6, 6, 6,                   // 15..19
    7, 7, 7, 7, 7, 7,                // 20..25
    2,                               // 26
    0, 0, 0,                         // 27..29
    3,                               // 30
    1, 1, 1,                         // 31..33
};

// Starts as zeros, which would cancel damage if used as factors, so single reads and writes go
// through EnsureWeaponDamageFactors first.
f32 s_aafWeaponDamageFactors[GLYNT_NUM_REAL_WEAPONS][GLYNT_NUM_WEAPON_DAMAGE_FACTOR_KINDS] = {};
bool s_bWeaponDamageFactorsSet = false;

void EnsureWeaponDamageFactors()
{
    if (!s_bWeaponDamageFactorsSet)
        GLYNT_Damage_System::ResetWeaponDamageFactors();
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_Damage_System::GetResistedDamage
// ---------------------------------------------------------------------------------------------------------------
f32 GLYNT_Damage_System::GetResistedDamage(const GLYNT_DamageRecord& rxRecord, s32 iResistance)
{
    const f32 fAll = rxRecord.m_fAmount;
    const u32 uType = rxRecord.m_uDamageType;
    const bool bBullet = uType == GLYNT_DAMAGE_TYPE_BULLET;
    const bool bExplosion = uType == GLYNT_DAMAGE_TYPE_EXPLOSION;
    const bool bKnife = uType == GLYNT_DAMAGE_TYPE_KNIFE;
    switch (iResistance)
    {
    case GLYNT_RESISTANCE_NONE:
        return fAll;
    case GLYNT_RESISTANCE_KNIFEPROOF:
        return bKnife ? 0.0f : fAll;
    case GLYNT_RESISTANCE_EXPLOSIONS_ONLY:
        return bExplosion ? fAll : 0.0f;
    case GLYNT_RESISTANCE_SATCHEL_ONLY:
        // The conditional applies to the whole && test, so an explosion of another subtype gives 0
        // just as a bullet does.
        return bExplosion && rxRecord.m_uSubType == SATCHEL_EXPLOSION_TYPE ? fAll : 0.0f;
    // For an amount of 100, a bullet leaves 45, a knife 0 and an explosion 100.
    case GLYNT_RESISTANCE_ARMOURED:
        if (bBullet)
            return fAll * ARMOURED_BULLET_SHARE;
        return bKnife ? 0.0f : fAll;
    case GLYNT_RESISTANCE_INDESTRUCTIBLE:
        return 0.0f;
    case GLYNT_RESISTANCE_BULLETPROOF:
        return bBullet || bKnife ? 0.0f : fAll;
    default:
        // An unknown resistance falls back to full damage, so a bad value never makes an object
        // immune.
        TEVRA_FAIL("Unknown resistance type");
        return fAll;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Weapon damage factors
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_Damage_System::ResetWeaponDamageFactors()
{
    for (auto& rafRow : s_aafWeaponDamageFactors)
        for (u32 u = 0; u < GLYNT_NUM_WEAPON_DAMAGE_FACTOR_KINDS; ++u)
            rafRow[u] = DEFAULT_WEAPON_DAMAGE_FACTORS[u];
    // From here on EnsureWeaponDamageFactors leaves the table alone, so later single changes last
    // until the next reset or whole-table set.
    s_bWeaponDamageFactorsSet = true;
}

void GLYNT_Damage_System::SetWeaponDamageFactors(
    const f32 (&afFactors)[GLYNT_NUM_REAL_WEAPONS][GLYNT_NUM_WEAPON_DAMAGE_FACTOR_KINDS])
{
    for (u32 uWeapon = 0; uWeapon < GLYNT_NUM_REAL_WEAPONS; ++uWeapon)
        for (u32 u = 0; u < GLYNT_NUM_WEAPON_DAMAGE_FACTOR_KINDS; ++u)
            s_aafWeaponDamageFactors[uWeapon][u] = afFactors[uWeapon][u];
    // Without the flag, the next single read or write would put the defaults over this table.
    s_bWeaponDamageFactorsSet = true;
}

void GLYNT_Damage_System::SetWeaponDamageFactor(GLYNT_Weapon_Type eWeapon, u32 uKind, f32 fFactor)
{
    if (!TEVRA_VERIFY(eWeapon >= 0 && eWeapon < GLYNT_NUM_REAL_WEAPONS && uKind < GLYNT_NUM_WEAPON_DAMAGE_FACTOR_KINDS,
                      "no such weapon damage factor"))
        return;
    // Must come before the write: on an unfilled table the next read would otherwise reset every
    // row and lose the new value.
    EnsureWeaponDamageFactors();
    s_aafWeaponDamageFactors[eWeapon][uKind] = fFactor;
}

f32 GLYNT_GetWeaponDamageFactor(GLYNT_Weapon_Type eWeapon, u32 uKind)
{
    // The neutral factor 1.0 leaves damage unchanged when the weapon or kind is out of range.
    if (!TEVRA_VERIFY(eWeapon >= 0 && eWeapon < GLYNT_NUM_REAL_WEAPONS && uKind < GLYNT_NUM_WEAPON_DAMAGE_FACTOR_KINDS,
                      "no such weapon damage factor"))
        return 1.0f;
    EnsureWeaponDamageFactors();
    return s_aafWeaponDamageFactors[eWeapon][uKind];
}

// ---------------------------------------------------------------------------------------------------------------
// Hit locations and regions
// ---------------------------------------------------------------------------------------------------------------
u32 GLYNT_HitLocationToRegion(s32 iHitLocation)
{
    // Tested while still signed, so -1 gives the no-region value instead of indexing before the
    // table.
    if (iHitLocation < 0 || iHitLocation >= GLYNT_NUM_HIT_LOCATIONS)
        return GLYNT_HIT_REGION_NONE;
    return HIT_LOCATION_REGIONS[iHitLocation];
}

f32 GLYNT_GetRegionDamageFactor(u32 uRegion)
{
    // GLYNT_HIT_REGION_NONE is itself a valid index and gives 1.0, the same as the fallback.
    return uRegion < GLYNT_NUM_HIT_REGIONS ? REGION_DAMAGE_FACTORS[uRegion] : 1.0f;
}
