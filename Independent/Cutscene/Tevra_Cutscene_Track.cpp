#include "Independent/Cutscene/Tevra_Cutscene_Track.h"

#include "Independent/Debugging/Tevra_Assert.h"

void Tevra_Cutscene_Track::EvaluateCubicSpline(const Tevra_Vector_3* pxPoints, f32 fU, Tevra_Vector_3& rxPoint)
{
    TEVRA_ASSERT(fU >= 0.0f && fU <= 1.0f, "cubic spline parameter out of range");
    const Tevra_Vector_3& xP0 = pxPoints[0];
    const Tevra_Vector_3& xP1 = pxPoints[1];
    const Tevra_Vector_3& xP2 = pxPoints[2];
    const Tevra_Vector_3& xP3 = pxPoints[3];
    const f32 fU2 = fU * fU;
    const f32 fU3 = fU2 * fU;
    const Tevra_Vector_3 xLinear = xP2 - xP0;
    const Tevra_Vector_3 xSquare = xP0 * 2.0f - xP1 * 5.0f + xP2 * 4.0f - xP3;
    const Tevra_Vector_3 xCube = xP1 * 3.0f - xP0 - xP2 * 3.0f + xP3;
    rxPoint = xP1 + (xLinear * fU + xSquare * fU2 + xCube * fU3) * 0.5f;
}

f32 Tevra_Cutscene_Track::GetSegmentLength(const Tevra_Vector_3* pxPoints, bool bStraight)
{
    if (bStraight)
        return (pxPoints[2] - pxPoints[1]).Magnitude();
    f32 fLength = 0.0f;
    Tevra_Vector_3 xPrevious = pxPoints[1];
    for (u32 u = 1; u <= SEGMENT_LENGTH_STEPS; ++u)
    {
        Tevra_Vector_3 xPoint;
        EvaluateCubicSpline(pxPoints, static_cast<f32>(u) / SEGMENT_LENGTH_STEPS, xPoint);
        fLength += (xPoint - xPrevious).Magnitude();
        xPrevious = xPoint;
    }
    return fLength;
}
