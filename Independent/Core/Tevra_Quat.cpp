#include "Independent/Core/Tevra_Quat.h"

#include "Independent/Core/Tevra_Maths.h"
#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Debugging/Tevra_Assert.h"

#include <cmath>

namespace
{
// The compact form's scale: the float nearest 1 / sqrt(2), the largest magnitude any of the three smaller
// components of a unit quaternion can have.
constexpr f32 COMPRESSION_SCALE = 0.70710677f;
// 2 / 1022: the step between two stored values, so that 0 decodes to -scale and 1022 to +scale.
constexpr f32 COMPRESSION_STEP = 0.0019569471f;

// 1022 / (2 x scale): a component in [-scale, +scale] is stored as the nearest whole number in 0..1022.
constexpr f32 COMPRESSION_RANGE = 722.66315f;
// The squared length a quaternion must keep to be packed without a report.
constexpr f32 NORMALISED_EPSILON = 0.01f;

f32 DecodeComponent(u32 uStored)
{
    return static_cast<f32>(uStored) * COMPRESSION_SCALE * COMPRESSION_STEP - COMPRESSION_SCALE;
}

// A component of a unit quaternion's smaller three as its 10-bit value. Out-of-range input (a quaternion that
// was not of unit length) is held to the field, so that it cannot spill into its neighbours.
u32 EncodeComponent(f32 fComponent)
{
    const f32 fScaled = std::nearbyint((fComponent + COMPRESSION_SCALE) * COMPRESSION_RANGE);
    if (!(fScaled > 0.0f))
        return 0;
    return fScaled >= 1023.0f ? 1023u : static_cast<u32>(fScaled);
}

// The older form's angles: 9 bits of pi / 512 steps, held to a quarter turn.
constexpr f32 OLD_FORM_ANGLE_STEP = 0.0061359233f;
constexpr f32 OLD_FORM_MAX_ANGLE = 1.5708f;

f32 DecodeOldFormAngle(u32 uStored)
{
    const f32 fAngle = static_cast<f32>(uStored) * OLD_FORM_ANGLE_STEP;
    return fAngle > OLD_FORM_MAX_ANGLE ? OLD_FORM_MAX_ANGLE : fAngle;
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Quat::Normalise
// ---------------------------------------------------------------------------------------------------------------
f32 Tevra_Quat::Normalise()
{
    const f32 fLength = std::sqrt(Dot(*this));
    if (fLength != 0.0f)
    {
        const f32 fInverse = 1.0f / fLength;
        x *= fInverse;
        y *= fInverse;
        z *= fInverse;
        w *= fInverse;
    }
    return fLength;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Quat::Multiply
// ---------------------------------------------------------------------------------------------------------------
Tevra_Quat Tevra_Quat::Multiply(const Tevra_Quat& xOther) const
{
    const Tevra_Quat& a = *this;
    const Tevra_Quat& b = xOther;
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
            a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x,
            a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Quat::FromAxisAngle
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Quat::FromAxisAngle(f32 fAngle, const Tevra_Vector_3& xAxis)
{
    const f32 fHalf = fAngle * 0.5f;
    const f32 fSin = std::sin(fHalf);
    x = xAxis.x * fSin;
    y = xAxis.y * fSin;
    z = xAxis.z * fSin;
    w = std::cos(fHalf);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Quat::Rotate
//   v' = 2 ((w^2 - 1/2) v + (q . v) q + w (q x v)), q the vector part.
// ---------------------------------------------------------------------------------------------------------------
Tevra_Vector_3 Tevra_Quat::Rotate(const Tevra_Vector_3& xVector) const
{
    const Tevra_Vector_3 xQ(x, y, z);
    const f32 fScaleV = w * w - 0.5f;
    const f32 fScaleQ = xQ.DotProduct(xVector);
    const Tevra_Vector_3 xCross = xQ.CrossProduct(xVector);
    return {2.0f * (fScaleV * xVector.x + fScaleQ * xQ.x + w * xCross.x),
            2.0f * (fScaleV * xVector.y + fScaleQ * xQ.y + w * xCross.y),
            2.0f * (fScaleV * xVector.z + fScaleQ * xQ.z + w * xCross.z)};
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Quat::ToMatrix
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Quat::ToMatrix(Tevra_Matrix& xMatrix) const
{
    f32* const m = xMatrix.m;
    m[0] = 1.0f - 2.0f * (y * y + z * z);
    m[1] = 2.0f * (x * y - w * z);
    m[2] = 2.0f * (x * z + w * y);
    m[3] = 2.0f * (x * y + w * z);
    m[4] = 1.0f - 2.0f * (x * x + z * z);
    m[5] = 2.0f * (y * z - w * x);
    m[6] = 2.0f * (x * z - w * y);
    m[7] = 2.0f * (y * z + w * x);
    m[8] = 1.0f - 2.0f * (x * x + y * y);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Quat::FromMatrix
//   With a positive trace w is the largest component and is found first; otherwise the component of the
//   largest diagonal element is, which keeps the square root away from 0.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Quat::FromMatrix(const Tevra_Matrix& xMatrix)
{
    const f32* const m = xMatrix.m;
    const f32 fTrace = m[0] + m[4] + m[8];
    if (fTrace > 0.0f)
    {
        const f32 fS = std::sqrt(fTrace + 1.0f);
        w = fS * 0.5f;
        const f32 fF = 0.5f / fS;
        x = (m[7] - m[5]) * fF;
        y = (m[2] - m[6]) * fF;
        z = (m[3] - m[1]) * fF;
        return;
    }

    u32 i = m[4] > m[0] ? 1 : 0;
    if (m[8] > m[i * 4])
        i = 2;
    const u32 j = (i + 1) % 3;
    const u32 k = (j + 1) % 3;
    auto M = [m](u32 uRow, u32 uColumn) { return m[uRow * 3 + uColumn]; };

    const f32 fS = std::sqrt(M(i, i) - (M(k, k) + M(j, j)) + 1.0f);
    f32 afQ[3];
    afQ[i] = fS * 0.5f;
    const f32 fF = 0.5f / fS;
    w = (M(k, j) - M(j, k)) * fF;
    afQ[j] = (M(i, j) + M(j, i)) * fF;
    afQ[k] = (M(i, k) + M(k, i)) * fF;
    x = afQ[0];
    y = afQ[1];
    z = afQ[2];
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Quat::Slerp
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Quat::Slerp(const Tevra_Quat& xFrom, const Tevra_Quat& xTo, f32 fT)
{
    const f32 fCos = xFrom.Dot(xTo);
    const f32 fAbsCos = std::fabs(fCos);
    f32 fK0;
    f32 fK1;
    if (fAbsCos < SLERP_LINEAR_THRESHOLD)
    {
        const f32 fAngle = std::acos(fAbsCos);
        const f32 fSin = std::sin(fAngle);
        fK0 = std::sin((1.0f - fT) * fAngle) / fSin;
        fK1 = std::sin(fT * fAngle) / fSin;
    }
    else
    {
        fK0 = 1.0f - fT;
        fK1 = fT;
    }
    // q and -q are the same rotation: blending towards the nearer of the two takes the shorter arc.
    if (!(fCos > 0.0f))
        fK1 = -fK1;

    *this = xFrom * fK0 + xTo * fK1;
    Normalise();
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Quat::Compress32
//   The largest component (by size; the first of equals in the order x, y, z, w) is left out: with m its index
//   the word keeps k = (m + 1) mod 4 and components k, k + 1, k + 2. When the largest is negative the three kept
//   are negated, which packs -q, the same rotation, so that the rebuilt component is positive.
// ---------------------------------------------------------------------------------------------------------------
u32 Tevra_Quat::Compress32() const
{
    const f32 fMagnitude = Dot(*this);
    const f32 fEpsilon = NORMALISED_EPSILON;
    TEVRA_ASSERT((1.f - fEpsilon) < fMagnitude && fMagnitude < (1.f + fEpsilon), "Quat must be normalised");

    const f32 afQ[4] = {x, y, z, w};
    u32 uLargest = 0;
    for (u32 u = 1; u < 4; ++u)
        if (std::fabs(afQ[u]) > std::fabs(afQ[uLargest]))
            uLargest = u;
    const u32 k = (uLargest + 1) & 3u;
    const f32 fSign = afQ[uLargest] < 0.0f ? -1.0f : 1.0f;
    return k | EncodeComponent(afQ[k] * fSign) << 22 | EncodeComponent(afQ[(k + 1) & 3u] * fSign) << 12 |
           EncodeComponent(afQ[(k + 2) & 3u] * fSign) << 2;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Quat::Decompress32
//   The compact form keeps three components of a unit quaternion and rebuilds the fourth from the unit length
//   (one little-endian word):
//     bits 0-1    k
//     bits 22-31  component k
//     bits 12-21  component (k + 1) mod 4
//     bits 2-11   component (k + 2) mod 4
//   Component (k + 3) mod 4 is not stored; it is the largest and taken as positive. Each stored 10-bit value q
//   decodes to q x scale x 2 / 1022 - scale; the rebuilt component is 0 when rounding leaves no length for it.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Quat::Decompress32(u32 uPacked)
{
    const u32 k = uPacked & 3u;
    f32 afQ[4];
    const f32 fA = DecodeComponent((uPacked >> 22) & 0x3FFu);
    const f32 fB = DecodeComponent((uPacked >> 12) & 0x3FFu);
    const f32 fC = DecodeComponent((uPacked >> 2) & 0x3FFu);
    afQ[k] = fA;
    afQ[(k + 1) & 3u] = fB;
    afQ[(k + 2) & 3u] = fC;
    const f32 fRest = 1.0f - fA * fA - fB * fB - fC * fC;
    afQ[(k + 3) & 3u] = fRest > 0.0f ? std::sqrt(fRest) : 0.0f;
    x = afQ[0];
    y = afQ[1];
    z = afQ[2];
    w = afQ[3];
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Quat::Decompress
//   The older form (one little-endian word):
//     bits 0-10   w x 1024; 1024 or more stands for the identity
//     bits 11-19  angle B, bits 20-28 angle A, each in steps of pi / 512 (held to pi / 2)
//     bit 29      negates z, bit 30 negates y, bit 31 negates x
//   The axis is (cos B sin A, sin B, cos B cos A), scaled by sqrt(1 - w^2) to give the vector part.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Quat::Decompress(u32 uPacked)
{
    const f32 fW = static_cast<f32>(uPacked & 0x7FFu) / 1024.0f;
    if (fW >= 1.0f)
    {
        SetIdentity();
        return;
    }
    const f32 fB = DecodeOldFormAngle((uPacked >> 11) & 0x1FFu);
    const f32 fA = DecodeOldFormAngle((uPacked >> 20) & 0x1FFu);
    const f32 fCosB = std::cos(fB);
    const f32 fScale = std::sqrt(1.0f - fW * fW);
    x = fCosB * std::sin(fA) * fScale;
    y = std::sin(fB) * fScale;
    z = fCosB * std::cos(fA) * fScale;
    w = fW;
    if (uPacked & 0x80000000u)
        x = -x;
    if (uPacked & 0x40000000u)
        y = -y;
    if (uPacked & 0x20000000u)
        z = -z;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Quat::ToEuler
// ---------------------------------------------------------------------------------------------------------------
Tevra_Vector_3 Tevra_Quat::ToEuler(const Tevra_Quat& xQuat)
{
    using Tevra_Maths::HALF_PI;
    const f32 fX = xQuat.x;
    const f32 fY = xQuat.y;
    const f32 fZ = xQuat.z;
    const f32 fW = xQuat.w;
    const f32 fSinX = 2.0f * (fW * fX - fZ * fY);
    Tevra_Vector_3 xEuler;
    if (fSinX <= -1.0f)
        xEuler.x = -HALF_PI;
    else if (fSinX >= 1.0f)
        xEuler.x = HALF_PI;
    else
        xEuler.x = std::asin(fSinX);
    xEuler.y = std::atan2(2.0f * (fY * fW + fZ * fX), 1.0f - 2.0f * (fY * fY + fX * fX));
    xEuler.z = std::atan2(2.0f * (fZ * fW + fY * fX), 1.0f - 2.0f * (fX * fX + fZ * fZ));
    return xEuler;
}

Tevra_Quat Tevra_Quat::FromEuler(f32 fX, f32 fY, f32 fZ)
{
    const f32 fCx = std::cos(fX * 0.5f);
    const f32 fSx = std::sin(fX * 0.5f);
    const f32 fCy = std::cos(fY * 0.5f);
    const f32 fSy = std::sin(fY * 0.5f);
    const f32 fCz = std::cos(fZ * 0.5f);
    const f32 fSz = std::sin(fZ * 0.5f);
    return Tevra_Quat(fSx * fCy * fCz + fCx * fSy * fSz, fCx * fSy * fCz - fSx * fCy * fSz,
                      fCx * fCy * fSz - fSx * fSy * fCz, fCx * fCy * fCz + fSx * fSy * fSz);
}
