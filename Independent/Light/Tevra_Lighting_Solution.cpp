/*
 * Works out the light at one stored point and leaves it in the shared s_xCurrentLighting, which
 * the next update of another solution overwrites. SetPosition decides whether the kept halves
 * still hold, Update takes each requested half from its cache or computes it afresh, and
 * GetCachedLighting sums the caches that are valid. Initialise comes first, as it chooses which
 * halves may be kept.
 */
#include "Independent/Light/Tevra_Lighting_Solution.h"

#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Light/Tevra_GI_Solution.h"
#include "Independent/Light/Tevra_Photon.h"

Tevra_LightingCoefficients Tevra_Lighting_Solution::s_xCurrentLighting;

void Tevra_Lighting_Solution::Initialise(bool bKeepStatic, bool bKeepDynamic)
{
    // Caches from an earlier Initialise would otherwise leak. The assignment to m_uFlags below
    // then starts with both valid bits clear.
    Release();
    m_xPos = Tevra_Vector_3();
    m_uFlags = (bKeepStatic ? FLAG_KEEP_STATIC : 0u) | (bKeepDynamic ? FLAG_KEEP_DYNAMIC : 0u);
    if (bKeepStatic)
        m_pxStaticCache = TEVRA_NEW Tevra_LightingCoefficients;
    if (bKeepDynamic)
        m_pxDynamicCache = TEVRA_NEW Tevra_LightingCoefficients;
}

void Tevra_Lighting_Solution::Release()
{
    TEVRA_DELETE(m_pxStaticCache);
    TEVRA_DELETE(m_pxDynamicCache);
    // The valid bits must go with the caches: Update reads a cache on the strength of its bit
    // alone, without testing the pointer.
    m_uFlags &= ~(FLAG_STATIC_VALID | FLAG_DYNAMIC_VALID);
}

void Tevra_Lighting_Solution::SetPosition(const Tevra_Vector_3& xPoint)
{
    // The distance is taken from the last accepted position, so small steps add up: two steps of
    // 0.06 give 0.0036, which is ignored, then 0.0144, which passes the limit of 0.01. With no
    // valid cache the point is taken at once.
    if ((m_uFlags & (FLAG_STATIC_VALID | FLAG_DYNAMIC_VALID)) &&
        (xPoint - m_xPos).MagnitudeSquared() < MOVE_LIMIT_SQUARED)
        return;
    InvalidateLighting();
    m_xPos = xPoint;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Lighting_Solution::Update
//   A half is kept only when the owner asked for its cache (and the cache could be had).
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Lighting_Solution::Update(bool bStatic, bool bDynamic)
{
    const bool bStaticValid = (m_uFlags & FLAG_STATIC_VALID) != 0;
    const bool bDynamicValid = (m_uFlags & FLAG_DYNAMIC_VALID) != 0;
    // The shortcut needs an exact match, since GetCachedLighting adds every valid half. With both
    // valid and only the static one asked for, the code below adds just that cache.
    if (bStatic == bStaticValid && bDynamic == bDynamicValid)
    {
        GetCachedLighting();
        return;
    }
    Tevra_LightingCoefficients xResult;
    if (bStatic)
    {
        if (bStaticValid)
            xResult.Add(*m_pxStaticCache);
        else
        {
            const Tevra_LightingCoefficients xStatic = Tevra_GI_Solution::GetCoefficients(m_xPos);
            if ((m_uFlags & FLAG_KEEP_STATIC) && m_pxStaticCache)
            {
                *m_pxStaticCache = xStatic;
                m_uFlags |= FLAG_STATIC_VALID;
            }
            xResult.Add(xStatic);
        }
    }
    if (bDynamic)
    {
        if (bDynamicValid)
            xResult.Add(*m_pxDynamicCache);
        else
        {
            const Tevra_LightingCoefficients xDynamic = Tevra_Photon::GetDynamicLighting(m_xPos);
            if ((m_uFlags & FLAG_KEEP_DYNAMIC) && m_pxDynamicCache)
            {
                *m_pxDynamicCache = xDynamic;
                m_uFlags |= FLAG_DYNAMIC_VALID;
            }
            xResult.Add(xDynamic);
        }
    }
    s_xCurrentLighting = xResult;
}

void Tevra_Lighting_Solution::GetCachedLighting() const
{
    s_xCurrentLighting.Clear();
    if ((m_uFlags & FLAG_STATIC_VALID) && m_pxStaticCache)
        s_xCurrentLighting.Add(*m_pxStaticCache);
    if ((m_uFlags & FLAG_DYNAMIC_VALID) && m_pxDynamicCache)
        s_xCurrentLighting.Add(*m_pxDynamicCache);
}
