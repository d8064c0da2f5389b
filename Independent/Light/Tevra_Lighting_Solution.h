#pragma once
// Tevra_Lighting_Solution: the lighting of one lit point, embedded in its owner (an animation, a shape instance,
// a particle source). It combines the level's GI samples (static) and the dynamic photons, and may keep either
// half so that it is recomputed only after the point has moved more than 0.1 units.

#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"
#include "Independent/Light/Tevra_LightingCoefficients.h"

class Tevra_Lighting_Solution
{
public:
    static constexpr u32 FLAG_KEEP_STATIC = 1u << 0;
    static constexpr u32 FLAG_KEEP_DYNAMIC = 1u << 1;
    static constexpr u32 FLAG_STATIC_VALID = 1u << 2;
    static constexpr u32 FLAG_DYNAMIC_VALID = 1u << 3;
    // Squared distance a point may move before the caches are recomputed.
    static constexpr f32 MOVE_LIMIT_SQUARED = 0.0100000007f;

    // The result of the last update; shape instances and animations also write it directly.
    static Tevra_LightingCoefficients s_xCurrentLighting;

    Tevra_Lighting_Solution() = default;
    ~Tevra_Lighting_Solution() { Release(); }
    Tevra_Lighting_Solution(const Tevra_Lighting_Solution&) = delete;
    Tevra_Lighting_Solution& operator=(const Tevra_Lighting_Solution&) = delete;

    void Initialise(bool bKeepStatic, bool bKeepDynamic);
    void Release();
    void InvalidateLighting() { m_uFlags &= ~(FLAG_STATIC_VALID | FLAG_DYNAMIC_VALID); }
    void SetPosition(const Tevra_Vector_3& xPoint);
    // bStatic / bDynamic: which halves are asked for. The result goes to s_xCurrentLighting.
    void Update(bool bStatic, bool bDynamic);
    void GetCachedLighting() const;

    const Tevra_Vector_3& GetPosition() const { return m_xPos; }
    u32 GetFlags() const { return m_uFlags; }

private:
    Tevra_LightingCoefficients* m_pxStaticCache = nullptr;
    Tevra_LightingCoefficients* m_pxDynamicCache = nullptr;
    Tevra_Vector_3 m_xPos;
    u32 m_uFlags = 0;
};
