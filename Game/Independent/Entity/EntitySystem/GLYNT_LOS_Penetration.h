#pragma once
// How much each thing a line meets stops it: the stopping-power profiles the game hands the engine's penetration
// test (Tevra_LOS_Penetration). One profile per weapon group, one for the knife, two for explosions, one for the
// client human's own tests and one for smoke; weapon types without a profile use the default, which stops a line at
// its first hit. The running sum of the weights along a line becomes each hit's damage factor.
//
// A profile holds 16 weights by game material type, a human weight and a limit: once the surface hits' sum passes
// the threshold, the rest of the line is cut to the limit distance. Wheeled vehicles and helicopters weigh as
// material 4; gun turrets and boats as material 13.
//
// Smoke: a smoke cloud blocks sight, never bullets. Its cloud answers a line test only while TestThroughSmoke runs
// (IsSmokeTestRunning), with a pseudo material (-1) whose weight is the share of the line's 6 m of smoke it
// crosses; the core of the cloud stops a line. Main thread only; the smoke test is not re-entrant.

#include "Independent/Core/Tevra_LOS_Penetration.h"
#include "Independent/Core/Tevra_Vector_3.h"

class GLYNT_LOS_Penetration : public Tevra_LOS_Penetration_Material
{
public:
    // The default: every hit stops the line.
    f32 GetEntityStoppingPower(const Tevra_LOS_Result& rxHit, u16 uClassification) const override { return 1.0f; }
    f32 GetMaterialStoppingPower(u16 uMaterial) const override { return 1.0f; }
    f32 GetThreshold() const override { return 1.0f; }
    f32 GetRangeBeyondThreshold() const override { return 1e9f; }

    static constexpr s32 NUM_MATERIAL_TYPES = 16;
    static constexpr s32 SMOKE_MATERIAL = -1;

    // The profile of a weapon type (the default for types without one).
    static const Tevra_LOS_Penetration_Material& GetPenetrationProfile(s32 eWeaponType);
    static const Tevra_LOS_Penetration_Material& GetExplosionReachProfile();
    static const Tevra_LOS_Penetration_Material& GetExplosionFractionProfile();
    static const Tevra_LOS_Penetration_Material& GetClientHumanProfile();

    // Turns an engine material index into a game material type (0..15); the effects' material system installs
    // it. Without one the index is taken as the type (indices of 16 and more as 0).
    using MaterialTypeLookup = s32 (*)(u16 uMaterial);
    static void SetMaterialTypeLookup(MaterialTypeLookup pfnLookup);
    // The game type of a hit's material: -1 for the smoke cloud's pseudo material (the engine's "no material").
    static s32 GetMaterialType(u16 uMaterial);

    // AI sight through smoke: the penetration test with the smoke profile.
    static void TestThroughSmoke(const Tevra_LOS_Query* pxQuery);
    static bool IsSmokeTestRunning();
    // The smoke cloud's line test (the smoke grenade calls it from its own): whether the line (unit direction)
    // meets the cloud of that age nearer than the record's distance; fills the hit and sets the cloud's stopping
    // power for the line.
    static bool IntersectSmoke(const Tevra_LOS_Query& xLine, Tevra_LOS_Result& rxHit, const Tevra_Vector_3& xCentre,
                               f32 fAgeSeconds);
    // The cloud's inner and outer radii at an age: (0.2, 0.5) up to 2 s, (2.2, 4.2) from 20 s, linear between.
    static void GetSmokeRadii(f32 fAgeSeconds, f32& rfInner, f32& rfOuter);
    static f32 GetSmokeStoppingPower();
};

// A profile of weights by material.
class GLYNT_LOS_Penetration_Material : public GLYNT_LOS_Penetration
{
public:
    GLYNT_LOS_Penetration_Material(const f32* pfMaterialWeights, f32 fHumanWeight, f32 fThreshold, f32 fDistance)
        : m_pfMaterialWeights(pfMaterialWeights), m_fHumanWeight(fHumanWeight), m_fLimitThreshold(fThreshold),
          m_fLimitDistance(fDistance)
    {
    }

    f32 GetEntityStoppingPower(const Tevra_LOS_Result& rxHit, u16 uClassification) const override;
    f32 GetMaterialStoppingPower(u16 uMaterial) const override;
    f32 GetThreshold() const override { return m_fLimitThreshold; }
    f32 GetRangeBeyondThreshold() const override { return m_fLimitDistance; }

    // By game material type: the table's weight (1 without a table); another type is reported and weighs 1.
    virtual f32 GetMaterialTypeWeight(s32 iMaterialType) const;

protected:
    const f32* m_pfMaterialWeights;
    f32 m_fHumanWeight;
    f32 m_fLimitThreshold;
    f32 m_fLimitDistance;
};

// The smoke profile: the smoke cloud's pseudo material weighs what the cloud's line test found.
class GLYNT_LOS_Penetration_Smoke : public GLYNT_LOS_Penetration_Material
{
public:
    using GLYNT_LOS_Penetration_Material::GLYNT_LOS_Penetration_Material;
    f32 GetMaterialTypeWeight(s32 iMaterialType) const override;
};
