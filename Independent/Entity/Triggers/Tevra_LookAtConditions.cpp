/*
 * Holds the small geometric tests for lookers and passes line-of-sight questions to one installed
 * function.
 */
#include "Independent/Entity/Triggers/Tevra_LookAtConditions.h"

namespace
{
Tevra_LookAtConditions::LineTest s_pfnLineTest = nullptr;
} // namespace

namespace Tevra_LookAtConditions
{
void SetLineTest(LineTest pfnTest)
{
    s_pfnLineTest = pfnTest;
}

bool IsLineBlocked(const Tevra_Vector_3& xStart, const Tevra_Vector_3& xDirection, f32 fDistance)
{
    return s_pfnLineTest && s_pfnLineTest(xStart, xDirection, fDistance);
}

void ToPoint(const Tevra_Vector_3& xEye, const Tevra_Vector_3& xPoint, Tevra_Vector_3& rxDirection, f32& rfDistance)
{
    rxDirection = xPoint - xEye;
    rfDistance = rxDirection.Normalise();
}

bool IsOnFacingSide(f32 fFacingCosine, const Tevra_Vector_3& xDirection, const Tevra_Vector_3& xFacingDirection)
{
    // The direction runs towards the point, so a looker straight in front gives a dot product of
    // -1. With a facing cosine of 0.5 it passes (0.5 <= 1), and one straight behind fails (0.5 >
    // -1).
    return fFacingCosine >= 1.0f || fFacingCosine <= -xDirection.DotProduct(xFacingDirection);
}
} // namespace Tevra_LookAtConditions
