#pragma once
// Tevra_Photon: a point light source at run time. Static photons are made once per level from the prelights
// (Tevra_Light) and kept in a box tree; dynamic photons belong to entities (light entities, effects, game
// objects), which take and release them through a handle pool that grows in blocks of 16 and never moves a
// photon. A range query keeps the 32 most important photons around a point; the lighting solutions and the
// mesh renderers read its result.

#include "Independent/Core/Tevra_BoundingBox.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"
#include "Independent/Light/Tevra_LightingCoefficients.h"

struct Tevra_Photon
{
    static constexpr u32 FLAG_ACTIVE = 1u << 0;
    static constexpr u32 FLAG_CLIP_BOX = 1u << 3;
    static constexpr u32 FLAG_DARKENING = 1u << 4;
    static constexpr u32 FLAG_MULTIPLIED = 1u << 5;     // colour scaled by the light multiplier
    static constexpr u32 FLAG_SKIP_WITHOUT_STATIC = 1u << 6; // dynamic: left out by queries without static photons
    static constexpr u32 MAX_FOUND_PHOTONS = 32;
    static constexpr s32 DYNAMIC_PHOTONS_PER_BLOCK = 16;

    Tevra_Vector_3 m_xPos;
    f32 m_fRange = 0.0f; // 0 or less: inactive
    f32 m_fRed = 0.0f;
    f32 m_fGreen = 0.0f;
    f32 m_fBlue = 0.0f;
    s32 m_iHandle = -1;
    Tevra_BoundingBox m_xClipBox;
    u32 m_uFlags = 0;

    struct Found
    {
        Tevra_Photon* m_pxPhoton;
        f32 m_fImportance;
    };

    static Found s_axFoundPhotons[MAX_FOUND_PHOTONS];
    static u32 s_uNumberOfFoundPhotons;
    static f32 s_fTotalImportance;
    static f32 s_fLightMultiplier;

    static void Initialise();
    static void Reset();
    static void Shutdown();

    // A photon from the dynamic pool, active with every other flag clear; null when none can be had.
    static Tevra_Photon* CreateDynamicPhoton();
    static void ReleaseDynamicPhoton(Tevra_Photon* pxPhoton);
    static Tevra_Photon* GetDynamicPhoton(s32 iHandle);
    static u32 GetNumberOfDynamicPhotons();

    // Replaces the static photons with a copy of these (none for a count of 0) and builds their tree.
    static bool SetStaticPhotons(const Tevra_Photon* pxPhotons, u32 uCount);
    static void FreeStaticPhotons();
    static u32 GetNumberOfStaticPhotons();
    static bool HasStaticPhotonTree();

    static void FindPhotons(const Tevra_BoundingBox& xBox, const Tevra_Vector_3& xPoint, bool bIncludeStaticPhotons,
                            bool bIncludeDynamicPhotons, u32 uMaximum, bool bReset);
    using PhotonFunction = void (*)(Tevra_Photon& rxPhoton, void* pUser);
    static void ForEachPhoton(PhotonFunction pfnPhoton, void* pUser, bool bIncludeStatic, bool bIncludeDynamic);

    static Tevra_Vector_3 GetWeightedCentre();
    // Over the last query's photons in range: the summed colour, and the colour of the most important one.
    static void GetColourAtPoint(const Tevra_Vector_3& xPoint, Tevra_Vector_3& rxColour, Tevra_Vector_3& rxDominant);
    static Tevra_LightingCoefficients GetDynamicLighting(const Tevra_Vector_3& xPoint);
};
