// The weapon table and the campaign modifiers: spot rows, the records types lack, the maxima an inventory may
// hold, and the modifiers and unlocks a profile's progress gives.

#include "Game/Independent/Inventory/GLYNT_Weapon_Availability.h"
#include "Game/Independent/Rules/GLYNT_Weapon_Properties.h"

#include "Support/AssertCapture.h"

#include <gtest/gtest.h>


TEST(GLYNT_Weapon_Properties, SpotRowsHoldTheirValues)
{
    const GLYNT_Weapon_Properties* pxM24 = GLYNT_Weapon_Properties::GetProperties(GLYNT_WEAPON_M24);
    ASSERT_NE(pxM24, nullptr);
    EXPECT_EQ(pxM24->m_eSlot, 1);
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
    EXPECT_EQ(pxShotgun->m_pxFireProperties->m_uAvailableFireModes, 1u << GLYNT_WEAPON_FIREMODE_SHOTGUN);
    EXPECT_STREQ(pxShotgun->m_pxModelProperties->m_pcPickupModelName, "shotgun_Pickup");
    EXPECT_EQ(pxShotgun->m_pxZoomProperties, nullptr);

    const GLYNT_Weapon_Properties* pxMinigun = GLYNT_Weapon_Properties::GetProperties(GLYNT_WEAPON_MINIGUN);
    EXPECT_EQ(pxMinigun->GetAmmoType(), GLYNT_AMMO_NONE);
    EXPECT_TRUE(pxMinigun->m_pxHandlingProperties->m_bMounted);
    EXPECT_TRUE(pxMinigun->m_pxBulletProperties->m_bArmourPiercing);
    EXPECT_EQ(pxMinigun->m_pxFireProperties->m_uMagazineSize, 300u);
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

TEST(GLYNT_Weapon_Properties, MaximaHeldByKindAndIndex)
{
    EXPECT_EQ(GLYNT_Weapon_Properties::GetMaxHeld(GLYNT_INVENTORY_WEAPON, GLYNT_WEAPON_FRAG_GRENADE), 5u);
    EXPECT_EQ(GLYNT_Weapon_Properties::GetMaxHeld(GLYNT_INVENTORY_WEAPON, GLYNT_WEAPON_M16), 1u);
    EXPECT_EQ(GLYNT_Weapon_Properties::GetMaxHeld(GLYNT_INVENTORY_WEAPON, GLYNT_NUM_WEAPONS), 1u);
    const u32 auAmmo[] = {600, 100, 25, 5};
    for (s32 i = 0; i < GLYNT_NUM_AMMOS; ++i)
        EXPECT_EQ(GLYNT_Weapon_Properties::GetMaxHeld(GLYNT_INVENTORY_AMMO, i), auAmmo[i]);
    EXPECT_EQ(GLYNT_Weapon_Properties::GetMaxHeld(GLYNT_INVENTORY_SPECIAL, 0), 1u);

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

TEST(GLYNT_Weapon_Availability, CampaignModifiersFollowTheStatisticsWithinTheirBounds)
{
    using A = GLYNT_Weapon_Availability;
    const GLYNT_CampaignStats xZero;
    EXPECT_FLOAT_EQ(A::GetPlayerAccuracyModifier(true, xZero), 1.0f);
    EXPECT_FLOAT_EQ(A::GetZoomSpeedModifier(true, xZero), 1.0f);
    EXPECT_FLOAT_EQ(A::GetHandlingModifier(true, xZero), 1.125f);
    EXPECT_FLOAT_EQ(A::GetPlayerSpeedModifier(true, 0), 1.0f);
    EXPECT_FLOAT_EQ(A::GetAISpeedModifier(true, xZero), 1.0f);
    EXPECT_FLOAT_EQ(A::GetPlayerHealthModifier(true, xZero), 1.0f);
    EXPECT_FLOAT_EQ(A::GetAIHealthModifier(true, xZero), 1.0f);
    EXPECT_FLOAT_EQ(A::GetCameraShakeModifier(true, xZero), 1.0f);
    EXPECT_FLOAT_EQ(A::GetAIModifier(true, xZero), 0.0f);

    GLYNT_CampaignStats xStats;
    xStats.m_auStat[0] = 12;
    EXPECT_FLOAT_EQ(A::GetPlayerAccuracyModifier(true, xStats), 0.5f);
    xStats.m_auStat[0] = 40;
    EXPECT_FLOAT_EQ(A::GetPlayerAccuracyModifier(true, xStats), 0.5f);
    xStats = {};
    xStats.m_auStat[1] = 6;
    EXPECT_FLOAT_EQ(A::GetHandlingModifier(true, xStats), 0.875f);
    EXPECT_FLOAT_EQ(A::GetPlayerSpeedModifier(true, 6), 1.25f);
    EXPECT_FLOAT_EQ(A::GetZoomSpeedModifier(true, xStats), 0.75f);
    xStats.m_auStat[2] = 3;
    xStats.m_auStat[3] = 3;
    EXPECT_FLOAT_EQ(A::GetAIHealthModifier(true, xStats), 1.5f);
    EXPECT_FLOAT_EQ(A::GetPlayerHealthModifier(true, xStats), 1.5f);
    EXPECT_FLOAT_EQ(A::GetCameraShakeModifier(true, xStats), 0.75f);
    EXPECT_FLOAT_EQ(A::GetAIModifier(true, xStats), 0.5f);
    EXPECT_FLOAT_EQ(A::GetAISpeedModifier(true, xStats), 1.1875f);

    // Outside campaign games only the accuracy modifier moves, with the accuracy scale.
    EXPECT_FLOAT_EQ(A::GetHandlingModifier(false, xStats), 1.0f);
    EXPECT_FLOAT_EQ(A::GetPlayerAccuracyModifier(false, xStats), A::GetAccuracyScale());
    A::SetAccuracyScale(20.0f);
    EXPECT_FLOAT_EQ(A::GetPlayerAccuracyModifier(false, xStats), 10.0f);
    A::SetAccuracyScale(0.05f);
    EXPECT_FLOAT_EQ(A::GetAccuracyScale(), 0.1f);
    A::SetAccuracyScale(A::DEFAULT_ACCURACY_SCALE);

    AssertCapture xCapture;
    EXPECT_FLOAT_EQ(A::GetAIModifier(false, xStats), 0.0f);
    EXPECT_TRUE(xCapture.HasMessage("Shouldn't be checking AI Modifier in MP"));
}

namespace
{
s32 s_iUnlockedItem = -1;
bool IsItemUnlocked(s32 iItem)
{
    return iItem == s_iUnlockedItem;
}
} // namespace

TEST(GLYNT_Weapon_Availability, UnlocksApplyInEveryGameAndTheCampaignTableOnlyInCampaigns)
{
    using A = GLYNT_Weapon_Availability;
    const struct
    {
        s32 iType;
        s32 iItem;
    } axNeeds[] = {{GLYNT_WEAPON_G3, 0}, {GLYNT_WEAPON_PSG1, 1}, {GLYNT_WEAPON_M60, 2}, {GLYNT_WEAPON_M16_M203, 3}};
    for (const auto& rxNeed : axNeeds)
        for (bool bCampaign : {true, false})
        {
            s_iUnlockedItem = -1;
            EXPECT_FALSE(A::IsUnlocked(bCampaign, rxNeed.iType, &IsItemUnlocked)) << rxNeed.iType;
            s_iUnlockedItem = rxNeed.iItem;
            EXPECT_TRUE(A::IsUnlocked(bCampaign, rxNeed.iType, &IsItemUnlocked)) << rxNeed.iType;
        }
    EXPECT_TRUE(A::IsUnlocked(false, GLYNT_WEAPON_M16, &IsItemUnlocked));
    // The AK47 may not be chosen in a campaign, whatever is unlocked; elsewhere it may.
    EXPECT_FALSE(A::IsUnlocked(true, GLYNT_WEAPON_AK47, &IsItemUnlocked));
    EXPECT_TRUE(A::IsUnlocked(false, GLYNT_WEAPON_AK47, &IsItemUnlocked));
    EXPECT_FALSE(A::IsAvailableInCampaign(true, GLYNT_WEAPON_ROCK));
    EXPECT_TRUE(A::IsAvailableInCampaign(true, GLYNT_WEAPON_AMMO_BAG));
    EXPECT_FALSE(A::IsAvailableInCampaign(false, 60));
}
