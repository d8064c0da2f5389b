// Material effects: the cap on live hit effects, what a hit, a footstep and a body fall make on each kind of
// surface (sounds, decals, dust), water, and the distances beyond which nothing happens.

#include "Game/Independent/SpecialFX/GameFXTestSupport.h"

#include "Game/Independent/Startup/GLYNT_GameLinks.h"
#include "Game/Independent/Rules/GLYNT_GlobalParameters.h"
#include "Game/Independent/SpecialFX/GLYNT_Material_System.h"
#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_System.h"
#include "Independent/SpecialFX/Tevra_Decal_System.h"
#include "Support/AssertCapture.h"
#include "Support/LevelSea.h"

#include <gtest/gtest.h>
#include <optional>

namespace
{
// Calls the material effect functions directly and reads the outcome from return values, from the
// sounds and decals recorded in s_xSounds and s_xDecals, and from the live effects counted by
// CountEffects. An effect has to be loaded before the call, because a hit whose effect is missing
// makes no sound or decal either. The records build up within a test, so later counts include
// earlier calls unless the test clears them. Height runs along negative y with the floor at 0, so
// y = -0.4 is 0.4 m above it.
const Tevra_Vector_3 UP(0.0f, -1.0f, 0.0f);

using GLYNT_Material_SystemTest = GameFXTest;
} // namespace

TEST(GLYNT_Material_SystemCap, HalfTheLimitIsAlwaysGrantedAndTheChanceThenFallsToNothing)
{
    struct Case
    {
        u32 uLive;
        u32 uLimit;
        f64 fChance;
    };
    // Above half the limit the expected chance is (limit - live) / (limit / 2 + 1): 15 of 20 gives
    // 5 / 11 and 8 of 10 gives 2 / 6. At exactly half, that fraction would be 10 / 11, but the
    // grant is certain there. A live count beyond the limit, 25 of 20, must give zero and not wrap
    // round in unsigned arithmetic.
    const Case axCases[] = {{0, 20, 1.0}, {10, 20, 1.0}, {15, 20, 5.0 / 11.0}, {19, 20, 1.0 / 11.0},
                            {20, 20, 0.0}, {25, 20, 0.0}, {5, 10, 1.0}, {8, 10, 2.0 / 6.0}};
    // The grant is random, so it is measured as a rate. With 4400 trials the standard deviation is
    // at most about 0.0075, which puts the 0.03 tolerance four deviations out, yet still tells 10
    // / 11 from 1.
    constexpr u32 TRIALS = 4400;
    for (const Case& rxCase : axCases)
    {
        u32 uGranted = 0;
        for (u32 u = 0; u < TRIALS; ++u)
            uGranted += GLYNT_Material_System::ShouldCreateHitEffect(rxCase.uLive, rxCase.uLimit) ? 1 : 0;
        EXPECT_NEAR(static_cast<f64>(uGranted) / TRIALS, rxCase.fChance, 0.03)
            << rxCase.uLive << " of " << rxCase.uLimit;
    }
}

TEST_F(GLYNT_Material_SystemTest, AHitMakesItsRowsEffectSoundAndFlatHole)
{
    ASSERT_TRUE(LoadEffect(0x5E0B1286));
    ASSERT_TRUE(LoadEffect(0xFB065160));
    const Tevra_Vector_3 xHit(1.0f, -1.0f, 5.0f);
    const Tevra_Vector_3 xNormal(0.0f, 0.0f, -1.0f);

    // The shot direction and the surface normal are opposite here, so the decal check below shows
    // that the hole is laid along the normal and not along the shot.
    GLYNT_Material_System::CreateHitParticles(12, xHit, Tevra_Vector_3(0.0f, 0.0f, 1.0f), xNormal);
    EXPECT_EQ(CountEffects(0x5E0B1286), 1u);
    ASSERT_EQ(s_xSounds.size(), 1u);
    const Sound& rxSound = s_xSounds[0];
    // The sound ID, volume and pitch vary from hit to hit, so they are checked as ranges; position
    // and radii are fixed and compared exactly.
    EXPECT_GE(rxSound.iSoundID, 1500);
    EXPECT_LE(rxSound.iSoundID, 1502);
    EXPECT_EQ(rxSound.xPosition, xHit);
    EXPECT_EQ(rxSound.fOuterRadius, 40.0f);
    EXPECT_EQ(rxSound.fInnerRadius, 4.0f);
    EXPECT_GE(rxSound.fVolume, 2.0f);
    EXPECT_LT(rxSound.fVolume, 3.0f);
    EXPECT_GE(rxSound.fPitch, 0.9f);
    EXPECT_LT(rxSound.fPitch, 1.1f);
    ASSERT_EQ(s_xDecals.size(), 1u);
    EXPECT_EQ(s_xDecals[0].uTemplate, GLYNT_Material_System::FLAT_BULLET_HOLE_DECAL);
    EXPECT_EQ(s_xDecals[0].xNormal, xNormal);

    // Row 10 has its effect and hole but no sound.
    GLYNT_Material_System::CreateHitParticles(10, xHit, xNormal, xNormal);
    EXPECT_EQ(CountEffects(0xFB065160), 1u);
    EXPECT_EQ(s_xSounds.size(), 1u);
    EXPECT_EQ(s_xDecals.size(), 2u);
}

// The game's decal link sets its own entry: the sound entries installed before it stay, through its removal too.
TEST_F(GLYNT_Material_SystemTest, TheGamesDecalLinkKeepsTheEntriesInstalledBesideIt)
{
    const GLYNT_Material_System::Hooks xBefore = GLYNT_Material_System::GetHooks();
    // Without this check the later comparisons could pass by matching null with null.
    ASSERT_NE(xBefore.pfnPlaySound3D, nullptr);
    GLYNT_GameLinks::Install();
    EXPECT_EQ(GLYNT_Material_System::GetHooks().pfnCreateDecal, &Tevra_Decal_System::CreateDecal);
    EXPECT_EQ(GLYNT_Material_System::GetHooks().pfnPlaySound3D, xBefore.pfnPlaySound3D);
    EXPECT_EQ(GLYNT_Material_System::GetHooks().pfnPlaySound2D, xBefore.pfnPlaySound2D);
    GLYNT_GameLinks::Remove();
    EXPECT_EQ(GLYNT_Material_System::GetHooks().pfnCreateDecal, nullptr);
    EXPECT_EQ(GLYNT_Material_System::GetHooks().pfnPlaySound3D, xBefore.pfnPlaySound3D);
    EXPECT_EQ(GLYNT_Material_System::GetHooks().pfnPlaySound2D, xBefore.pfnPlaySound2D);
}

TEST_F(GLYNT_Material_SystemTest, AnUnloadedEffectOrAnUnknownTypeMakesNothing)
{
    // This test loads no effect, so even the valid type 0 stops before its sound and hole.
    GLYNT_Material_System::CreateHitParticles(0, Tevra_Vector_3(0.0f, 0.0f, 5.0f), UP, UP);
    EXPECT_TRUE(s_xSounds.empty()) << "no template: no sound and no hole either";
    EXPECT_TRUE(s_xDecals.empty());

    // A type from a peer's shot record beyond the table is refused before it indexes anything.
    AssertCapture xCapture;
    // 16 is the first value past the last valid type, 15, and 0xFFFFFFFF is the largest the
    // parameter can hold. Each call must raise one assert, hence the count of two.
    GLYNT_Material_System::CreateHitParticles(16, Tevra_Vector_3(0.0f, 0.0f, 5.0f), UP, UP);
    GLYNT_Material_System::CreateHitParticles(0xFFFFFFFFu, Tevra_Vector_3(0.0f, 0.0f, 5.0f), UP, UP);
    EXPECT_EQ(xCapture.Count(), 2u);
    EXPECT_TRUE(s_xSounds.empty());
    EXPECT_TRUE(s_xDecals.empty());
}

TEST_F(GLYNT_Material_SystemTest, TheMaterialTypeComesFromTheSurfaceTypeWord)
{
    struct Case
    {
        u32 uWord;
        u32 uType;
    };
    // The type is taken from the low byte: 0x107 gives 7. Values above 15 fall back to 0, as 16
    // and 200 do, and 9 is folded into 8.
    for (const Case& rxCase : {Case{1, 1}, Case{9, 8}, Case{15, 15}, Case{0x107, 7}, Case{16, 0}, Case{200, 0}})
    {
        SetFloorType(rxCase.uWord);
        // 99 is not a result of any case, so a call that returned true without writing the type
        // would be caught.
        u32 uType = 99;
        EXPECT_TRUE(GLYNT_Material_System::GetMaterialTypeBelow(Tevra_Vector_3(0.0f, -0.4f, 0.0f), uType));
        EXPECT_EQ(uType, rxCase.uType) << rxCase.uWord;
    }
    u32 uType = 99;
    EXPECT_FALSE(GLYNT_Material_System::GetMaterialTypeBelow(Tevra_Vector_3(0.0f, -0.6f, 0.0f), uType))
        << "the surface is looked for at most 0.5 m down";
    // An index that names no surface gives type 0 instead of being used for a lookup.
    EXPECT_EQ(GLYNT_Material_System::GetMaterialType(-1), 0u);
}

TEST_F(GLYNT_Material_SystemTest, FootstepsSoundPrintAndRaiseDustByDistanceSurfaceAndWater)
{
    ASSERT_TRUE(LoadEffect(GLYNT_Material_System::DUST_EFFECT));
    struct Case
    {
        const char* pcName;
        Tevra_Vector_3 xPosition;
        u32 uFloorType;
        std::optional<f32> fSea;
        bool bQuiet;
        bool b2D;
        u32 uReturned;
        s32 iFirstSound; // 0: none
        s32 iLastSound;
        f32 fVolume;
        s32 iDecal; // -1: none
        u32 uDust;
    };
    // With the foot at y = -0.1, a sea at -0.4 stands 0.3 m above it and one at -0.6 stands 0.5 m
    // above it, which selects different sound ranges. Both return 5 although the floor is type 1,
    // so water overrides the surface and suppresses its print and dust. A return of 0 is
    // ambiguous: it comes from a step that did nothing and from a type 0 floor that did sound, so
    // the sound columns tell them apart. The last case is 1 m up, out of reach of the floor.
    const Case axCases[] = {
        {"31 m from the camera", {31.0f, -0.1f, 0.0f}, 1, {}, false, false, 0, 0, 0, 0.0f, -1, 0},
        {"shallow water", {2.0f, -0.1f, 0.0f}, 1, -0.4f, false, false, 5, 1740, 1743, 1.0f, -1, 0},
        {"deep water", {2.0f, -0.1f, 0.0f}, 1, -0.6f, false, false, 5, 1724, 1727, 1.0f, -1, 0},
        {"mud, left foot", {2.0f, -0.1f, 0.0f}, 1, {}, false, false, 1, 1700, 1704, 1.0f, 16, 1},
        {"type 3, quiet, 2D", {2.0f, -0.1f, 0.0f}, 3, {}, true, true, 3, 1712, 1716, 0.7f, -1, 0},
        {"type 0 at 25 m", {25.0f, -0.1f, 0.0f}, 0, {}, false, false, 0, 1700, 1704, 1.0f, -1, 0},
        {"nothing below", {2.0f, -1.0f, 0.0f}, 1, {}, false, false, 0, 0, 0, 0.0f, -1, 0},
    };
    for (const Case& rxCase : axCases)
    {
        SCOPED_TRACE(rxCase.pcName);
        // Effects left by the previous case would be added to this one's dust count.
        Tevra_PFX_System::DestroyAllEffects();
        // Has to come before SetSea: it clears the sea of an earlier case, so that the dry cases
        // after the two water ones are really dry.
        GLYNT_GlobalParameters::ResetToDefaults();
        if (rxCase.fSea)
            SetSea(true, *rxCase.fSea);
        SetFloorType(rxCase.uFloorType);
        s_xSounds.clear();
        s_xDecals.clear();

        EXPECT_EQ(GLYNT_Material_System::CreateFootstepParticles(rxCase.xPosition, true, 0.5f, 0, rxCase.bQuiet,
                                                                 rxCase.b2D),
                  rxCase.uReturned);
        if (rxCase.iFirstSound == 0)
        {
            EXPECT_TRUE(s_xSounds.empty());
        }
        else
        {
            // Stops the test here if nothing was recorded, since the next lines index the first
            // entry.
            ASSERT_EQ(s_xSounds.size(), 1u);
            EXPECT_GE(s_xSounds[0].iSoundID, rxCase.iFirstSound);
            EXPECT_LE(s_xSounds[0].iSoundID, rxCase.iLastSound);
            EXPECT_EQ(s_xSounds[0].fVolume, rxCase.fVolume);
            EXPECT_EQ(s_xSounds[0].b2D, rxCase.b2D);
        }
        if (rxCase.iDecal < 0)
        {
            EXPECT_TRUE(s_xDecals.empty());
        }
        else
        {
            ASSERT_EQ(s_xDecals.size(), 1u);
            EXPECT_EQ(s_xDecals[0].uTemplate, static_cast<u32>(rxCase.iDecal));
            EXPECT_EQ(s_xDecals[0].fAngle, 0.5f);
        }
        EXPECT_EQ(CountEffects(GLYNT_Material_System::DUST_EFFECT), rxCase.uDust);
    }
}

TEST_F(GLYNT_Material_SystemTest, ABodyFallIsHeardTo30MetresAndRaisesDustTo20)
{
    ASSERT_TRUE(LoadEffect(GLYNT_Material_System::DUST_EFFECT));
    SetFloorType(2);
    EXPECT_EQ(GLYNT_Material_System::CreateBodyFallParticles(Tevra_Vector_3(31.0f, -0.1f, 0.0f)), 0u);
    EXPECT_TRUE(s_xSounds.empty());

    // At 25 m the fall is heard but too far off for dust. The return is 0 all the same, so a zero
    // does not mean silence.
    EXPECT_EQ(GLYNT_Material_System::CreateBodyFallParticles(Tevra_Vector_3(25.0f, -0.1f, 0.0f)), 0u);
    ASSERT_EQ(s_xSounds.size(), 1u);
    EXPECT_GE(s_xSounds[0].iSoundID, 1746);
    EXPECT_LE(s_xSounds[0].iSoundID, 1749);
    // 1748 lies inside the range just checked, so it has to be excluded separately on a dry floor.
    EXPECT_NE(s_xSounds[0].iSoundID, 1748) << "only a fall into water gets the splash";
    EXPECT_EQ(CountEffects(GLYNT_Material_System::DUST_EFFECT), 0u);

    SetFloorType(GLYNT_Material_System::MATERIAL_TYPE_WATER);
    EXPECT_NE(GLYNT_Material_System::CreateBodyFallParticles(Tevra_Vector_3(3.0f, -0.1f, 0.0f)), 0u);
    // The list was not cleared, so the splash is the second entry, after the sound of the fall at
    // 25 m.
    ASSERT_EQ(s_xSounds.size(), 2u);
    EXPECT_EQ(s_xSounds[1].iSoundID, 1748);
    // The total is one because neither earlier fall raised dust; a fall on water at 3 m does.
    EXPECT_EQ(CountEffects(GLYNT_Material_System::DUST_EFFECT), 1u);
}
