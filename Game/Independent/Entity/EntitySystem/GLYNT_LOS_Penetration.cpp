/*
 * Weighs what a line meets for the engine's penetration test. A caller takes one of the shared
 * constant profiles by weapon type or purpose; the profile then weighs certain entities by their
 * classification and other hits by material, which is turned into a game type and looked up in the
 * profile's table. Smoke needs a second path, because a cloud's weight depends on the line:
 * IntersectSmoke works it out while filling the hit and leaves it in a file-level variable, and
 * the smoke profile takes it from there once. That hand-over works only while TestThroughSmoke has
 * its flag raised.
 */
#include "Game/Independent/Entity/EntitySystem/GLYNT_LOS_Penetration.h"

#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Rules/GLYNT_Weapon_Types.h"
#include "Independent/Debugging/Tevra_Assert.h"

#include <cmath>

namespace
{
// So large a distance that passing the threshold leaves the line uncut in practice.
constexpr f32 NO_LIMIT = 1e30f;
constexpr f32 SMOKE_LENGTH_THAT_STOPS = 6.0f; // metres of smoke that stop a line

// Weights by game material type 0..15.
constexpr f32 s_afRifles[16] = {1, 1, 1, 1, 1, 0.1f, 1, 1, 0.01f, 0.2f, 0.15f, 0.01f, 0.6f, 0.4f, 0.4f, 0.5f};
// Types 0 to 4, 6 and 7 weigh 1 in every table here. Wheeled vehicles and helicopters are weighed
// as type 4, so they count as a full stop in all of these profiles.
constexpr f32 s_afSnipers[16] = {1, 1, 1, 1, 1, 0.1f, 1, 1, 0.01f, 0.1f, 0.05f, 0.01f, 0.3f, 0.2f, 0.2f, 0.25f};
constexpr f32 s_afMachineGuns[16] = {1, 1, 1, 1, 1, 0.1f, 1, 1, 0.01f, 0.2f, 0.15f, 0.01f, 0.7f, 0.5f, 0.5f, 0.6f};
constexpr f32 s_afPistols[16] = {1, 1, 1, 1, 1, 0.1f, 1, 1, 0.01f, 0.2f, 0.15f, 0.01f, 0.9f, 0.7f, 0.7f, 0.8f};
constexpr f32 s_afMounted[16] = {1, 1, 1, 1, 1, 0.1f, 1, 1, 0.01f, 0.15f, 0.1f, 0.01f, 0.3f, 0.2f, 0.2f, 0.3f};
constexpr f32 s_afShotguns[16] = {1, 1, 1, 1, 1, 0.3f, 1, 1, 0.15f, 0.4f, 0.3f, 0.01f, 0.8f, 0.6f, 0.6f, 0.7f};
constexpr f32 s_afKnife[16] = {1, 1, 1, 1, 1, 0.2f, 1, 1, 0.1f, 1, 0.3f, 0.2f, 1, 1, 1, 1};
constexpr f32 s_afExplosionReach[16] = {1, 1, 1, 1, 1, 0.4f, 1, 1, 0.01f, 0.2f, 0.01f, 0.01f, 0.8f, 0.6f, 0.6f, 0.7f};
constexpr f32 s_afExplosionFraction[16] = {1, 1, 1, 1, 1, 0.2f, 1, 1, 1, 1, 0.1f, 0.01f, 1, 1, 1, 1};
constexpr f32 s_afClientHuman[16] = {1, 1, 1, 1, 1, 0.01f, 1, 1, 1, 1, 0.01f, 1, 1, 1, 1, 1};
constexpr f32 s_afSmoke[16] = {1, 1, 1, 1, 1, 0.4f, 1, 1, 1, 1, 0.35f, 0.2f, 1, 1, 1, 1};

const GLYNT_LOS_Penetration s_xDefault;
// Each gun's threshold lies 0.01 above its weight for types 13 and 14, so one such surface leaves
// the range alone and a second cuts it: for rifles 0.4 stays under 0.41, but 0.8 does not. A
// profile keeps a pointer to its table, not a copy, so the table must live as long as the profile.
const GLYNT_LOS_Penetration_Material s_xRifles(s_afRifles, 0.4f, 0.41f, 2.0f);
const GLYNT_LOS_Penetration_Material s_xSnipers(s_afSnipers, 0.1f, 0.21f, 2.0f);
const GLYNT_LOS_Penetration_Material s_xMachineGuns(s_afMachineGuns, 0.6f, 0.51f, 2.0f);
const GLYNT_LOS_Penetration_Material s_xPistols(s_afPistols, 0.5f, 0.71f, 2.0f);
const GLYNT_LOS_Penetration_Material s_xMounted(s_afMounted, 0.2f, 0.21f, 2.0f);
const GLYNT_LOS_Penetration_Material s_xShotguns(s_afShotguns, 0.9f, 0.61f, 2.0f);
const GLYNT_LOS_Penetration_Material s_xKnife(s_afKnife, 1.0f, 1.0f, NO_LIMIT);
const GLYNT_LOS_Penetration_Material s_xExplosionReach(s_afExplosionReach, 1.0f, 1.0f, NO_LIMIT);
const GLYNT_LOS_Penetration_Material s_xExplosionFraction(s_afExplosionFraction, 1.0f, 1.0f, NO_LIMIT);
const GLYNT_LOS_Penetration_Material s_xClientHuman(s_afClientHuman, 1.0f, 1.0f, NO_LIMIT);
const GLYNT_LOS_Penetration_Smoke s_xSmoke(s_afSmoke, 1.0f, 1.0f, NO_LIMIT);

GLYNT_LOS_Penetration::MaterialTypeLookup s_pfLookup = nullptr;
bool s_bSmokeTestRunning = false;
// Carries a cloud's power from IntersectSmoke to the smoke profile; the maximum is its rest value.
f32 s_fSmokeStoppingPower = fTEVRA_MAX_STOPPING_POWER;
} // namespace

const Tevra_LOS_Penetration_Material& GLYNT_LOS_Penetration::GetPenetrationProfile(s32 eWeaponType)
{
    switch (eWeaponType)
    {
    case GLYNT_WEAPON_M16:
    case GLYNT_WEAPON_M16_M203:
    case GLYNT_WEAPON_CAR15:
    case GLYNT_WEAPON_CAR15_M203:
    case GLYNT_WEAPON_G3:
    case GLYNT_WEAPON_CAG10:
    case GLYNT_WEAPON_AK47:
    case GLYNT_WEAPON_NPC_M16: return s_xRifles;
    case GLYNT_WEAPON_M21:
    case GLYNT_WEAPON_M24:
    case GLYNT_WEAPON_MCRT:
    case GLYNT_WEAPON_BARRET:
    case GLYNT_WEAPON_PSG1:
    case GLYNT_WEAPON_NPC_M21: return s_xSnipers;
    case GLYNT_WEAPON_M249:
    case GLYNT_WEAPON_M60:
    case GLYNT_WEAPON_M240:
    case GLYNT_WEAPON_NPC_M249: return s_xMachineGuns;
    case GLYNT_WEAPON_SHAVOFF7:
    case GLYNT_WEAPON_DASHKOV12:
    case GLYNT_WEAPON_COLT45: return s_xPistols;
    case GLYNT_WEAPON_FIFTYCAL:
    case GLYNT_WEAPON_MINIGUN:
    case GLYNT_WEAPON_TWIN_GUN: return s_xMounted;
    case GLYNT_WEAPON_SHOTGUN:
    case GLYNT_WEAPON_NPC_SHOTGUN: return s_xShotguns;
    case GLYNT_WEAPON_KNIFE: return s_xKnife;
    default: return s_xDefault;
    }
}

const Tevra_LOS_Penetration_Material& GLYNT_LOS_Penetration::GetExplosionReachProfile()
{
    return s_xExplosionReach;
}

const Tevra_LOS_Penetration_Material& GLYNT_LOS_Penetration::GetExplosionFractionProfile()
{
    return s_xExplosionFraction;
}

const Tevra_LOS_Penetration_Material& GLYNT_LOS_Penetration::GetClientHumanProfile()
{
    return s_xClientHuman;
}

void GLYNT_LOS_Penetration::SetMaterialTypeLookup(MaterialTypeLookup pfnLookup)
{
    s_pfLookup = pfnLookup;
}

s32 GLYNT_LOS_Penetration::GetMaterialType(u16 uMaterial)
{
    // Tested before the lookup, so an installed lookup is never asked about the pseudo material.
    if (uMaterial == Tevra_LOS_Result::NO_MATERIAL)
        return SMOKE_MATERIAL;
    if (s_pfLookup)
        return s_pfLookup(uMaterial);
    // Without a lookup, index 7 is type 7 and index 40 becomes type 0.
    return uMaterial < NUM_MATERIAL_TYPES ? static_cast<s32>(uMaterial) : 0;
}

// ---------------------------------------------------------------------------------------------------------------
// Material profiles
// ---------------------------------------------------------------------------------------------------------------
f32 GLYNT_LOS_Penetration_Material::GetEntityStoppingPower(const Tevra_LOS_Result& rxHit, u16 uClassification) const
{
    // For the classes named here the material that was actually hit does not count: a rifle line
    // is charged 0.4 for a human, 1 for a helicopter and 0.4 for a boat.
    switch (uClassification)
    {
    case GLYNTEntityClass_NPC:
    case GLYNTEntityClass_Player: return m_fHumanWeight;
    case GLYNTEntityClass_WheeledVehicle:
    case GLYNTEntityClass_Helicopter: return GetMaterialTypeWeight(4);
    case GLYNTEntityClass_GunTurret:
    case GLYNTEntityClass_Boat:
        // This reads the table directly, so it needs its own null check; without a table the
        // material path below answers 1.
        if (m_pfMaterialWeights)
            return m_pfMaterialWeights[13];
        break;
    default: break;
    }
    return GetMaterialStoppingPower(rxHit.m_uMaterial);
}

f32 GLYNT_LOS_Penetration_Material::GetMaterialStoppingPower(u16 uMaterial) const
{
    return GetMaterialTypeWeight(GetMaterialType(uMaterial));
}

f32 GLYNT_LOS_Penetration_Material::GetMaterialTypeWeight(s32 iMaterialType) const
{
    // A hit without a material (an entity that names none) stops as a wall does.
    if (!m_pfMaterialWeights || iMaterialType == SMOKE_MATERIAL)
        return 1.0f;
    // The type may come from an installed lookup, so it is checked before it indexes the 16
    // weights.
    if (!TEVRA_VERIFY(iMaterialType >= 0 && iMaterialType < NUM_MATERIAL_TYPES, "Unknown material type"))
        return 1.0f;
    return m_pfMaterialWeights[iMaterialType];
}

f32 GLYNT_LOS_Penetration_Smoke::GetMaterialTypeWeight(s32 iMaterialType) const
{
    if (iMaterialType == SMOKE_MATERIAL && s_bSmokeTestRunning)
    {
        // Each cloud's power is read once, by the hit it belongs to.
        const f32 fPower = s_fSmokeStoppingPower;
        // Back to the rest value, which TestThroughSmoke expects once the test is over. A second
        // read without a new cloud hit would get the maximum.
        s_fSmokeStoppingPower = fTEVRA_MAX_STOPPING_POWER;
        return fPower;
    }
    return GLYNT_LOS_Penetration_Material::GetMaterialTypeWeight(iMaterialType);
}

// ---------------------------------------------------------------------------------------------------------------
// Smoke
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_LOS_Penetration::TestThroughSmoke(const Tevra_LOS_Query* pxQuery)
{
    // The flag must be up before the test starts, since the smoke profile hands out a cloud's
    // power only while it is set.
    s_bSmokeTestRunning = true;
    s_fSmokeStoppingPower = fTEVRA_MAX_STOPPING_POWER;
    Tevra_LOS_Penetration::Test(pxQuery, s_xSmoke);
    s_bSmokeTestRunning = false;
    TEVRA_ASSERT(s_fSmokeStoppingPower == fTEVRA_MAX_STOPPING_POWER, "Smoke stopping power wasn't reset");
    // Repeats the reset so that a power nobody read cannot leak into the next test.
    s_fSmokeStoppingPower = fTEVRA_MAX_STOPPING_POWER;
}

bool GLYNT_LOS_Penetration::IsSmokeTestRunning()
{
    return s_bSmokeTestRunning;
}

f32 GLYNT_LOS_Penetration::GetSmokeStoppingPower()
{
    return s_fSmokeStoppingPower;
}

void GLYNT_LOS_Penetration::GetSmokeRadii(f32 fAgeSeconds, f32& rfInner, f32& rfOuter)
{
    // Growth runs from 2 s to 20 s. At 11 s the fraction is 0.5, which gives radii of 1.2 and
    // 2.35.
    f32 fFraction = (fAgeSeconds - 2.0f) / 18.0f;
    fFraction = fFraction < 0.0f ? 0.0f : (fFraction > 1.0f ? 1.0f : fFraction);
    rfInner = 0.2f + (2.2f - 0.2f) * fFraction;
    rfOuter = 0.5f + (4.2f - 0.5f) * fFraction;
}

// Treats the cloud as two spheres around one centre: a core that stops the line and a shell that
// weighs by the length crossed. At 20 s, with the centre 10 m along the line and 3 m off it, the
// line misses the core (2.2) and crosses the shell from about 7.06 to 12.94; 5.88 m of smoke gives
// a power of 0.98. On a miss neither the hit nor the stored power is changed.
bool GLYNT_LOS_Penetration::IntersectSmoke(const Tevra_LOS_Query& xLine, Tevra_LOS_Result& rxHit,
                                           const Tevra_Vector_3& xCentre, f32 fAgeSeconds)
{
    f32 fInner, fOuter;
    GetSmokeRadii(fAgeSeconds, fInner, fOuter);
    const Tevra_Vector_3& xDirection = xLine.m_xDirection;
    const Tevra_Vector_3 xToCentre = xCentre - xLine.m_xStart;
    const f32 fAlong = xToCentre.DotProduct(xDirection);
    const f32 fCentreSquared = xToCentre.MagnitudeSquared();
    // Squared distance from the centre to the line by Pythagoras; it holds only for a unit
    // direction.
    const f32 fOffSquared = fCentreSquared - fAlong * fAlong;
    const f32 fOuterSquared = fOuter * fOuter;
    const f32 fInnerSquared = fInner * fInner;
    if ((fAlong <= 0.0f && fCentreSquared > fOuterSquared) || fOffSquared > fOuterSquared)
        return false;

    f32 fEntry;
    bool bCore;
    f32 fChord = 0.0f;
    // Shell only: the line passes outside the core, or it starts outside the core with the centre
    // behind it.
    if (fOffSquared > fInnerSquared || (fAlong <= 0.0f && fCentreSquared > fInnerSquared))
    {
        const f32 fHalf = std::sqrt(fOuterSquared - fOffSquared);
        // Smoke behind the nearest hit so far is not counted. With a hit at 10 m in the example
        // above, the length is 2.94 m and the power 0.49.
        const f32 fExit = fAlong + fHalf < rxHit.m_fDistance ? fAlong + fHalf : rxHit.m_fDistance;
        if (fCentreSquared > fOuterSquared)
        {
            fEntry = fAlong - fHalf;
            fChord = fExit - fEntry;
            // Negative when the nearest hit lies before the cloud; the distance test below then
            // refuses the cloud.
            if (fChord < 0.0f)
                fChord = 0.0f;
        }
        else
        {
            fEntry = 0.0f;
            fChord = fExit;
        }
        bCore = false;
    }
    else
    {
        // The entry is measured to the core, not the shell: head-on at 10 m with a core of 2.2 it
        // is 7.8. A start inside the core gives 0.
        fEntry = fCentreSquared > fInnerSquared ? fAlong - std::sqrt(fInnerSquared - fOffSquared) : 0.0f;
        bCore = true;
    }
    if (!(fEntry < rxHit.m_fDistance))
        return false;
    TEVRA_ASSERT(fEntry >= 0.0f, "Negative LOS intersection distance!");
    rxHit.m_fDistance = fEntry;
    rxHit.m_uEntity = 0;
    rxHit.m_iBone = -1;
    rxHit.m_iAttachment = -1;
    // GetMaterialType maps this value to SMOKE_MATERIAL, which leads the smoke profile to the
    // power stored below.
    rxHit.m_uMaterial = Tevra_LOS_Result::NO_MATERIAL;
    rxHit.m_xNormal = xDirection * -1.0f;
    rxHit.m_bLevelHit = true;
    rxHit.m_bStartedInside = fEntry == 0.0f;
    if (bCore)
    {
        s_fSmokeStoppingPower = fTEVRA_MAX_STOPPING_POWER;
    }
    else
    {
        const f32 fPower = fChord / SMOKE_LENGTH_THAT_STOPS;
        s_fSmokeStoppingPower = fPower < 0.0f ? 0.0f : (fPower > 1.0f ? 1.0f : fPower);
    }
    return true;
}
