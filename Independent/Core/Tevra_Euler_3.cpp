/*
 * Converts between Euler angles and rotation matrices in both directions. ToMatrix writes out the
 * product of the three rotations, and SetFromMatrix reads the angles back from the same elements,
 * so the two must change together. MatrixOf and AnglesOf wrap them to return values.
 */
#include "Independent/Core/Tevra_Euler_3.h"

#include "Independent/Core/Tevra_Maths.h"
#include "Independent/Core/Tevra_Matrix.h"

#include <cmath>

namespace
{
using Tevra_Maths::HALF_PI;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Euler_3::SetFromMatrix
//   The matrix's middle row, third column is -sin(pitch).
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Euler_3::SetFromMatrix(const Tevra_Matrix& xMatrix)
{
    const f32* const m = xMatrix.m;
    const f32 fSinPitch = -m[5];
    // At a pole cos(pitch) is 0, so the elements used in the general case vanish. The test also
    // catches a sine rounded past 1, for which asin has no result.
    if (fSinPitch >= 1.0f)
    {
        x = HALF_PI;
        // Here m[1] is sin(y - z) and m[7] is cos(y - z): yaw 1.0 with roll 0.25 comes back as yaw
        // 0.75 and roll 0.
        y = std::atan2(m[1], m[7]);
        z = 0.0f;
    }
    else if (fSinPitch <= -1.0f)
    {
        x = -HALF_PI;
        // At this pole the turns add up instead: the same angles give yaw 1.25.
        y = std::atan2(-m[6], m[0]);
        z = 0.0f;
    }
    else
    {
        // asin stays within +-pi/2, so cos(pitch) is positive and cancels inside both atan2 calls.
        // A pitch of 2.0 returns as about 1.14, with yaw and roll changed to give the same
        // rotation.
        x = std::asin(fSinPitch);
        y = std::atan2(m[2], m[8]);
        z = std::atan2(m[3], m[4]);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Euler_3::ToMatrix
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Euler_3::ToMatrix(Tevra_Matrix& xMatrix) const
{
    const f32 fSX = std::sin(x);
    const f32 fCX = std::cos(x);
    const f32 fSY = std::sin(y);
    const f32 fCY = std::cos(y);
    const f32 fSZ = std::sin(z);
    const f32 fCZ = std::cos(z);
    f32* const m = xMatrix.m;
    m[0] = fSZ * fSY * fSX + fCZ * fCY;
    m[1] = fCZ * fSY * fSX - fSZ * fCY;
    m[2] = fSY * fCX;
    m[3] = fSZ * fCX;
    m[4] = fCZ * fCX;
    m[5] = -fSX;
    m[6] = fSZ * fCY * fSX - fCZ * fSY;
    m[7] = fCZ * fCY * fSX + fSZ * fSY;
    m[8] = fCY * fCX;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Maths::MatrixOf
// ---------------------------------------------------------------------------------------------------------------
Tevra_Matrix Tevra_Maths::MatrixOf(const Tevra_Euler_3& xAngles)
{
    Tevra_Matrix xMatrix;
    xAngles.ToMatrix(xMatrix);
    return xMatrix;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Maths::AnglesOf
// ---------------------------------------------------------------------------------------------------------------
Tevra_Euler_3 Tevra_Maths::AnglesOf(const Tevra_Matrix& xMatrix)
{
    Tevra_Euler_3 xAngles;
    xAngles.SetFromMatrix(xMatrix);
    return xAngles;
}
