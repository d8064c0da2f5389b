// The weapon table: spot rows, the records types lack and the maxima an inventory may hold.

#include "Game/Independent/Rules/GLYNT_Weapon_Properties.h"

#include "Support/AssertCapture.h"

#include <gtest/gtest.h>

// Looks up single rows of the static weapon table by type and compares them with literal values,
// then checks the edges of the lookup. A row is reached through GetProperties, which gives null
// outside the table, and its sub-records are pointers that may be null themselves. GetMaxHeld
// answers from an inventory kind and an index and reports a bad pair through an assert message.
// The tests share no state and can run in any order.
TEST(GLYNT_Weapon_Properties, SpotRowsHoldTheirValues)
{
    const GLYNT_Weapon_Properties* pxM24 = GLYNT_Weapon_Properties::GetProperties(GLYNT_WEAPON_M24);
    // A fatal check, because the lines below dereference the row: a missing M24 ends the test here
    // instead of crashing it.
    ASSERT_NE(pxM24, nullptr);
    EXPECT_EQ(pxM24->m_eSlot, 1);
    // Only the low eight bits are compared, so the upper bits of the mask may hold anything. 0x28
    // is bits 3 and 5.
    EXPECT_EQ(pxM24->m_uClassMask & 0xFFu, 0x28u);
    EXPECT_FLOAT_EQ(pxM24->m_pxAccuracyProperties->m_fSpreadA, 0.15f);
    EXPECT_FLOAT_EQ(pxM24->m_pxAccuracyProperties->m_fUnzoomedPenalty, 3.0f);
    EXPECT_EQ(pxM24->m_pxFireProperties->m_uMagazineSize, 6u);
    EXPECT_FLOAT_EQ(pxM24->m_pxFireProperties->m_fReloadTime, 4.2f);
    EXPECT_FALSE(pxM24->m_pxFireProperties->m_bAimAssistAllowed);
    EXPECT_FLOAT_EQ(pxM24->m_pxBulletProperties->m_fRange, 350.0f);
    EXPECT_FLOAT_EQ(pxM24->m_pxZoomProperties->m_afZoomFactors[2], 10.0f);

    const GLYNT_Weapon_Properties* pxShotgun = GLYNT_Weapon_Properties::GetProperties(GLYNT_WEAPON_SHOTGUN);
    EXPECT_EQ(pxShotgun->GetAmmoType(), GLYNT_AMMO_PISTOL);
    // The field is a set with one bit per fire mode. Comparing the whole value, not just testing
    // the bit, also proves that the shotgun has no second mode.
    EXPECT_EQ(pxShotgun->m_pxFireProperties->m_uAvailableFireModes, 1u << GLYNT_WEAPON_FIREMODE_SHOTGUN);
    EXPECT_STREQ(pxShotgun->m_pxModelProperties->m_pcPickupModelName, "shotgun_Pickup");
    EXPECT_EQ(pxShotgun->m_pxZoomProperties, nullptr);

    const GLYNT_Weapon_Properties* pxMinigun = GLYNT_Weapon_Properties::GetProperties(GLYNT_WEAPON_MINIGUN);
    EXPECT_EQ(pxMinigun->GetAmmoType(), GLYNT_AMMO_NONE);
    EXPECT_TRUE(pxMinigun->m_pxHandlingProperties->m_bMounted);
    EXPECT_TRUE(pxMinigun->m_pxBulletProperties->m_bArmourPiercing);
    EXPECT_EQ(pxMinigun->m_pxFireProperties->m_uMagazineSize, 300u);
    // 0xFFFFFF3F has every bit set except 6 and 7.
    EXPECT_EQ(pxMinigun->m_uClassMask, 0xFFFFFF3Fu);

    // The medipack wears the satchel's model but is its own weapon.
    const GLYNT_Weapon_Properties* pxMedipack = GLYNT_Weapon_Properties::GetProperties(GLYNT_WEAPON_MEDIPACK);
    EXPECT_STREQ(pxMedipack->m_pxModelProperties->m_pcModelName, "satchel");
    EXPECT_EQ(pxMedipack->m_uMaxHeld, 5u);
}

TEST(GLYNT_Weapon_Properties, OnlyTypesOfTheTableHaveARecord)
{
    // A type read from a message may be anything up to 63: nothing past 51 indexes the table.
    for (s32 i = -1; i < 64; ++i)
        EXPECT_EQ(GLYNT_Weapon_Properties::GetProperties(i) != nullptr, i >= 0 && i <= 51) << i;
    // Binoculars and the pseudo weapons have no fire record; only the pseudo weapons lack a bullet record.
    EXPECT_EQ(GLYNT_Weapon_Properties::GetProperties(GLYNT_WEAPON_BINOCULARS)->m_pxFireProperties, nullptr);
    EXPECT_NE(GLYNT_Weapon_Properties::GetProperties(GLYNT_WEAPON_BINOCULARS)->m_pxBulletProperties, nullptr);
    EXPECT_EQ(GLYNT_Weapon_Properties::GetProperties(GLYNT_WEAPON_SYRINGE_ITEM)->m_pxFireProperties, nullptr);
    EXPECT_EQ(GLYNT_Weapon_Properties::GetProperties(GLYNT_WEAPON_ROCK)->GetAmmoType(), GLYNT_AMMO_NONE);
    // NPC weapons, spare types and the rock are never offered.
    EXPECT_FALSE(GLYNT_Weapon_Properties::GetProperties(GLYNT_WEAPON_AK47)->IsOffered());
    EXPECT_FALSE(GLYNT_Weapon_Properties::GetProperties(GLYNT_WEAPON_SPARE_9)->IsOffered());
    EXPECT_TRUE(GLYNT_Weapon_Properties::GetProperties(GLYNT_WEAPON_M16)->IsOffered());
}

// The first argument decides how the second is read: index 0 is an ammo type under one kind and a
// special item under another.
TEST(GLYNT_Weapon_Properties, MaximaHeldByKindAndIndex)
{
    EXPECT_EQ(GLYNT_Weapon_Properties::GetMaxHeld(GLYNT_INVENTORY_WEAPON, GLYNT_WEAPON_FRAG_GRENADE), 5u);
    EXPECT_EQ(GLYNT_Weapon_Properties::GetMaxHeld(GLYNT_INVENTORY_WEAPON, GLYNT_WEAPON_M16), 1u);
    // The weapon count itself is accepted as an index and gives 1, unlike the rock below, which
    // gives 0 and a message.
    EXPECT_EQ(GLYNT_Weapon_Properties::GetMaxHeld(GLYNT_INVENTORY_WEAPON, GLYNT_NUM_WEAPONS), 1u);
    // Entries stand in the order of the ammo types, so a new type needs its maximum added here or
    // the loop reads past the array.
    const u32 auAmmo[] = {600, 100, 25, 5};
    for (s32 i = 0; i < GLYNT_NUM_AMMOS; ++i)
        EXPECT_EQ(GLYNT_Weapon_Properties::GetMaxHeld(GLYNT_INVENTORY_AMMO, i), auAmmo[i]);
    EXPECT_EQ(GLYNT_Weapon_Properties::GetMaxHeld(GLYNT_INVENTORY_SPECIAL, 0), 1u);

    // Created after the valid queries, so it sees just the refused ones. Each refusal must both
    // return 0 and leave its own message.
    AssertCapture xCapture;
    EXPECT_EQ(GLYNT_Weapon_Properties::GetMaxHeld(GLYNT_INVENTORY_WEAPON, GLYNT_WEAPON_ROCK), 0u);
    EXPECT_TRUE(xCapture.HasMessage("Invalid weapon type"));
    EXPECT_EQ(GLYNT_Weapon_Properties::GetMaxHeld(GLYNT_INVENTORY_AMMO, 4), 0u);
    EXPECT_TRUE(xCapture.HasMessage("Invalid ammo type"));
    EXPECT_EQ(GLYNT_Weapon_Properties::GetMaxHeld(GLYNT_INVENTORY_SPECIAL, 1), 0u);
    EXPECT_TRUE(xCapture.HasMessage("Invalid special item type"));
    EXPECT_EQ(GLYNT_Weapon_Properties::GetMaxHeld(3, 0), 0u);
    EXPECT_TRUE(xCapture.HasMessage("Invalid inventory type"));
}
