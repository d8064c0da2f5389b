// The damage rules: what each resistance lets through of each damage type, hit locations as body regions, and the
// weapon damage factors.

#include "Game/Independent/DamageRules/GLYNT_Damage_System.h"

#include "Support/AssertCapture.h"

#include <gtest/gtest.h>

namespace
{
// Fields not set here keep the record's own defaults, so a case differs only by amount, type and
// subtype.
GLYNT_DamageRecord Record(f32 fAmount, u32 uType, u32 uSubType = 0)
{
    GLYNT_DamageRecord xRecord;
    xRecord.m_fAmount = fAmount;
    xRecord.m_uDamageType = uType;
    xRecord.m_uSubType = uSubType;
    return xRecord;
}
} // namespace

TEST(GLYNT_Damage_System, EachResistanceLetsThroughItsShareOfEachType)
{
    // Columns: bullet (1), armour bullet (2), explosion of type 8, another explosion, knife (6), environment (8).
    const struct
    {
        // Each cell is what remains of a hit of 20. Resistance 3, for example, stops everything
        // but the explosion of subtype 8, while 5 stops that too.
        s32 iResistance;
        f32 afThrough[6];
    } axRows[] = {
        {0, {20.0f, 20.0f, 20.0f, 20.0f, 20.0f, 20.0f}},
        {1, {20.0f, 20.0f, 20.0f, 20.0f, 0.0f, 20.0f}},
        {2, {0.0f, 0.0f, 20.0f, 20.0f, 0.0f, 0.0f}},
        {3, {0.0f, 0.0f, 20.0f, 0.0f, 0.0f, 0.0f}},
        {4, {9.0f, 20.0f, 20.0f, 20.0f, 0.0f, 20.0f}}, // a type-1 bullet of 20 takes 9
        {5, {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
        {6, {0.0f, 20.0f, 20.0f, 20.0f, 0.0f, 20.0f}},
    };
    // The order must match the columns of afThrough, because one index picks both the record and
    // the expected value.
    const GLYNT_DamageRecord axRecords[] = {
        Record(20.0f, GLYNT_DAMAGE_TYPE_BULLET),        Record(20.0f, GLYNT_DAMAGE_TYPE_ARMOUR_BULLET),
        Record(20.0f, GLYNT_DAMAGE_TYPE_EXPLOSION, 8),  Record(20.0f, GLYNT_DAMAGE_TYPE_EXPLOSION, 3),
        Record(20.0f, GLYNT_DAMAGE_TYPE_KNIFE),         Record(20.0f, GLYNT_DAMAGE_TYPE_ENVIRONMENT),
    };
    for (const auto& rxRow : axRows)
        for (u32 u = 0; u < 6; ++u)
            EXPECT_FLOAT_EQ(GLYNT_Damage_System::GetResistedDamage(axRecords[u], rxRow.iResistance), rxRow.afThrough[u])
                << "resistance " << rxRow.iResistance << ", column " << u;

    // Resistance 7 is one past the last row: it raises an assertion and the damage comes back
    // unreduced, 20 of 20.
    AssertCapture xCapture;
    EXPECT_FLOAT_EQ(GLYNT_Damage_System::GetResistedDamage(axRecords[0], 7), 20.0f);
    EXPECT_TRUE(xCapture.HasMessage("Unknown resistance type"));
}

TEST(GLYNT_Damage_System, HitLocationsFallIntoTheirRegions)
{
    // The cases sit mostly on the edges of each range: 6 and 14 both give region 8, while 15
    // already gives 6. Locations outside the known ones, such as -1, 34 and 1000, give region 9,
    // whose factor of 1 leaves damage unchanged.
    const struct
    {
        s32 iLocation;
        u32 uRegion;
    } axCases[] = {{0, 5}, {1, 4}, {2, 4}, {3, 5}, {5, 5}, {6, 8}, {14, 8}, {15, 6}, {19, 6}, {20, 7}, {25, 7},
                   {26, 2}, {27, 0}, {29, 0}, {30, 3}, {31, 1}, {33, 1}, {34, 9}, {-1, 9}, {1000, 9}};
    for (const auto& rxCase : axCases)
        EXPECT_EQ(GLYNT_HitLocationToRegion(rxCase.iLocation), rxCase.uRegion) << rxCase.iLocation;
    EXPECT_FLOAT_EQ(GLYNT_GetRegionDamageFactor(8), 10.0f);
    EXPECT_FLOAT_EQ(GLYNT_GetRegionDamageFactor(9), 1.0f);
}

TEST(GLYNT_Damage_System, WeaponDamageFactorsStartAtTheirDefaultsAndTakeTheMissionsValues)
{
    // The factors are shared by the whole process, so the test starts from a reset rather than
    // from whatever ran before it.
    GLYNT_Damage_System::ResetWeaponDamageFactors();
    EXPECT_FLOAT_EQ(GLYNT_GetWeaponDamageFactor(GLYNT_WEAPON_M16, 0), 1.0f);
    EXPECT_FLOAT_EQ(GLYNT_GetWeaponDamageFactor(GLYNT_WEAPON_SPARE_9, 1), 0.2f);
    EXPECT_FLOAT_EQ(GLYNT_GetWeaponDamageFactor(GLYNT_WEAPON_KNIFE, 2), 0.01f);

    f32 aafTable[GLYNT_NUM_REAL_WEAPONS][GLYNT_NUM_WEAPON_DAMAGE_FACTOR_KINDS];
    // Every cell gets its own number, so a swapped row or column would show. The M16 is row 1, so
    // its kind 2 holds 1 * 3 + 2 = 5.
    for (u32 uWeapon = 0; uWeapon < GLYNT_NUM_REAL_WEAPONS; ++uWeapon)
        for (u32 u = 0; u < GLYNT_NUM_WEAPON_DAMAGE_FACTOR_KINDS; ++u)
            aafTable[uWeapon][u] = static_cast<f32>(uWeapon * 3 + u);
    GLYNT_Damage_System::SetWeaponDamageFactors(aafTable);
    // Set after the table, since loading the table would overwrite this single value.
    GLYNT_Damage_System::SetWeaponDamageFactor(GLYNT_WEAPON_AK47, 1, 0.5f);
    EXPECT_FLOAT_EQ(GLYNT_GetWeaponDamageFactor(GLYNT_WEAPON_M16, 2), 5.0f);
    EXPECT_FLOAT_EQ(GLYNT_GetWeaponDamageFactor(GLYNT_WEAPON_AK47, 1), 0.5f);

    // A weapon or a kind just past its end asserts once and yields the neutral factor 1, hence two
    // assertions for the two calls.
    AssertCapture xCapture;
    EXPECT_FLOAT_EQ(GLYNT_GetWeaponDamageFactor(GLYNT_NUM_REAL_WEAPONS, 0), 1.0f);
    EXPECT_FLOAT_EQ(GLYNT_GetWeaponDamageFactor(GLYNT_WEAPON_M16, 3), 1.0f);
    EXPECT_EQ(xCapture.Count(), 2u);
    // Puts the defaults back so that later tests do not see this table.
    GLYNT_Damage_System::ResetWeaponDamageFactors();
}
