/*
 * Fit turns the end points and tangents into polynomial coefficients, and both getters evaluate
 * whatever the last Fit stored.
 */
#include "Independent/Entity/Tevra_CubicSpline.h"

#include "Independent/Debugging/Tevra_Assert.h"

void Tevra_CubicSpline::Fit(const Tevra_Vector_3& xP0, const Tevra_Vector_3& xP1, const Tevra_Vector_3& xT0,
                            const Tevra_Vector_3& xT1)
{
    // At s = 1 the terms cancel to leave p1, and in the derivative t1.
    m_xA = xP0 * 2.0f - xP1 * 2.0f + xT0 + xT1;
    m_xB = xP1 * 3.0f - xP0 * 3.0f - xT0 * 2.0f - xT1;
    m_xC = xT0;
    m_xD = xP0;
}

Tevra_Vector_3 Tevra_CubicSpline::GetPoint(f32 fS) const
{
    TEVRA_ASSERT(fS >= 0.0f && fS <= 1.0f, "cubic spline parameter out of range");
    // Nested form saves computing powers of s.
    return ((m_xA * fS + m_xB) * fS + m_xC) * fS + m_xD;
}

Tevra_Vector_3 Tevra_CubicSpline::GetDerivative(f32 fS) const
{
    TEVRA_ASSERT(fS >= 0.0f && fS <= 1.0f, "cubic spline parameter out of range");
    return (m_xA * (3.0f * fS) + m_xB * 2.0f) * fS + m_xC;
}
