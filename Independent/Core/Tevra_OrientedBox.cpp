#include "Independent/Core/Tevra_OrientedBox.h"

#include <cmath>

// ---------------------------------------------------------------------------------------------------------------
// Tevra_OrientedBox::Intersects
//   A cross product of two parallel axes is the zero vector: it projects both boxes to a point and separates
//   nothing, so it needs no special case.
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_OrientedBox::Intersects(const Tevra_Vector_3& xHalfA, const Tevra_Vector_3& xCentreB,
                                   const Tevra_Vector_3 (&axAxesB)[3], const Tevra_Vector_3& xHalfB)
{
    const Tevra_Vector_3 axAxesA[3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    const f32 afHalfA[3] = {xHalfA.x, xHalfA.y, xHalfA.z};
    const f32 afHalfB[3] = {xHalfB.x, xHalfB.y, xHalfB.z};
    const auto Separates = [&](const Tevra_Vector_3& xAxis) {
        f32 fRadii = 0.0f;
        for (u32 u = 0; u < 3; ++u)
            fRadii += afHalfA[u] * std::fabs(axAxesA[u].DotProduct(xAxis)) +
                      afHalfB[u] * std::fabs(axAxesB[u].DotProduct(xAxis));
        return std::fabs(xCentreB.DotProduct(xAxis)) > fRadii;
    };
    for (u32 u = 0; u < 3; ++u)
        if (Separates(axAxesA[u]) || Separates(axAxesB[u]))
            return false;
    for (u32 uA = 0; uA < 3; ++uA)
        for (u32 uB = 0; uB < 3; ++uB)
            if (Separates(axAxesA[uA].CrossProduct(axAxesB[uB])))
                return false;
    return true;
}
