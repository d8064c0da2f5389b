#pragma once
// Tevra_CubicSpline: a cubic curve p(s) = a s^3 + b s^2 + c s + d for s in [0, 1], per axis, fitted from a start
// and an end point with their tangents (a Hermite curve). The interpolator blends a client's shown motion into the
// reported one along it.

#include "Independent/Core/Tevra_Vector_3.h"

class Tevra_CubicSpline
{
public:
    // From p0 (s = 0) to p1 (s = 1) with the tangents t0 and t1 there.
    void Fit(const Tevra_Vector_3& xP0, const Tevra_Vector_3& xP1, const Tevra_Vector_3& xT0,
             const Tevra_Vector_3& xT1);
    // The point and the derivative dp/ds at s; s outside [0, 1] is reported ("cubic spline parameter out of
    // range") and used as it is.
    Tevra_Vector_3 GetPoint(f32 fS) const;
    Tevra_Vector_3 GetDerivative(f32 fS) const;

private:
    Tevra_Vector_3 m_xA;
    Tevra_Vector_3 m_xB;
    Tevra_Vector_3 m_xC;
    Tevra_Vector_3 m_xD;
};
