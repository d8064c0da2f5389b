#pragma once
// Tevra_LOS_Penetration: everything a line passes through, with the stopping power of each. Bullets pass through
// thin walls, glass and bodies, losing force at each; explosions are weakened by what stands between them and
// their target; the AI asks which entities a line crosses.
//
// The level is traced hit by hit (each new test starts 0.01 beyond the last hit), then the entities are offered the
// rest of the line; every hit is kept in distance order (at most 10) with the stopping power the caller's material
// object gives it, and the line ends where the summed stopping power reaches 1 (fTEVRA_MAX_STOPPING_POWER). The
// hits live in static storage until the next penetration test: callers read them first. Main thread only.

#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_LOS.h"
#include "Independent/Core/Tevra_Types.h"

constexpr f32 fTEVRA_MAX_STOPPING_POWER = 1.0f;

// The stopping powers, supplied by the caller (the game's weapons and explosions).
class Tevra_LOS_Penetration_Material
{
public:
    virtual ~Tevra_LOS_Penetration_Material() = default;
    // An entity's, by the hit on it and its classification.
    virtual f32 GetEntityStoppingPower(const Tevra_LOS_Result& rxHit, u16 uClassification) const = 0;
    // A level polygon's, by its material.
    virtual f32 GetMaterialStoppingPower(u16 uMaterial) const = 0;
    // A summed stopping power above which the rest of the line is shortened to the range below.
    virtual f32 GetThreshold() const = 0;
    virtual f32 GetRangeBeyondThreshold() const = 0;
};

class Tevra_LOS_Penetration
{
public:
    static constexpr u32 MAX_HITS = 10;
    static constexpr u32 MAX_LEVEL_HITS = 9;
    static constexpr f32 RESTART_GAP = 0.01f; // each level test starts this far beyond the last hit

    // The level, then the entities.
    static void Test(const Tevra_LOS_Query* pxQuery, const Tevra_LOS_Penetration_Material& rxMaterial);
    // The level alone.
    static void TestEnvironment(const Tevra_LOS_Query* pxQuery, const Tevra_LOS_Penetration_Material& rxMaterial);
    // Files the entity hit just written into the next free record; false when the array is full.
    static bool AddHit(const Tevra_LOS_Penetration_Material& rxMaterial, u16 uClassification);

    static u32 GetNumberOfHits();
    // The i-th hit by distance; none (reported) for an index outside the hits.
    static const Tevra_LOS_Result* GetHit(s32 iIndex);
    // The stopping power of hits 0..i by distance: 0 before the first, 1 from the count on; above 0.9999 reads 1.
    static f32 GetCumulativeWeight(s32 iIndex);
    static bool ContainsEntity(Tevra_Guid uGuid);
    // Where the line is stopped, or its usable end when it is not.
    static f32 GetMaxDistance();
};
