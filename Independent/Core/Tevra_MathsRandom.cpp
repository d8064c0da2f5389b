/*
 * Draws random directions, vectors, normal values and small integers from the generator in
 * Tevra_Random. The shared helpers take the draw function as a parameter: the plain forms pass
 * Next and the Seeded ones NextSecondary, so one body serves both streams. Repeating a seeded
 * sequence depends on the number and order of draws, which makes the order of statements in the
 * helpers part of their behaviour. Rejection loops take a varying number of draws. The only state
 * held here is the spare normal value of RandomGaussian.
 */
#include "Independent/Core/Tevra_MathsRandom.h"

#include "Independent/Core/Tevra_Random.h"
#include "Independent/Debugging/Tevra_Assert.h"

#include <cmath>

namespace
{
using NextFunction = u32 (*)();

// Set while s_fGaussianKept holds a value not yet handed out.
bool s_bGaussianKept = false;
f32 s_fGaussianKept = 0.0f;

f32 Uniform(NextFunction pfnNext)
{
    return Tevra_Random::ToUnitFloat(pfnNext());
}

// Divides by the length (a zero vector stays as it is).
Tevra_Vector_2 DividedByLength(f32 fX, f32 fY)
{
    const f32 fLength = std::sqrt(fX * fX + fY * fY);
    if (fLength == 0.0f)
        return {fX, fY};
    return {fX / fLength, fY / fLength};
}

// The accepted point is divided by its length, so the result lies on the unit circle: a random
// direction, not a point inside the disc.
Tevra_Vector_2 PointInUnitDisc(NextFunction pfnNext)
{
    // Rejection keeps the direction uniform; the inner limit keeps the normalisation away from tiny lengths.
    for (;;)
    {
        // Each draw is stretched from 0..1 to -1..1. Draws of 0.5 and 0.75 give (0, 0.5), squared
        // length 0.25, which is accepted and returned as (0, 1); 0.95 and 0.9 give 1.45, which is
        // rejected.
        const f32 fX = 2.0f * Uniform(pfnNext) - 1.0f;
        const f32 fY = 2.0f * Uniform(pfnNext) - 1.0f;
        const f32 fLengthSquared = fX * fX + fY * fY;
        if (fLengthSquared >= 0.01f && fLengthSquared <= 1.0f)
            return DividedByLength(fX, fY);
    }
}

// Both draws come from the one stream, so the seeded form repeats from the seed and leaves the main stream alone.
Tevra_Vector_2 DirectionInSegment(const Tevra_Vector_2& xDirection, f32 fAngleA, f32 fAngleB, NextFunction pfnNext)
{
    const u32 uAngleDraw = pfnNext();
    const u32 uSideDraw = pfnNext();
    // A draw of 0 gives angle B and a draw of 1 gives angle A, in radians.
    const f32 fCos = std::cos(fAngleB + Tevra_Random::ToUnitFloat(uAngleDraw) * (fAngleA - fAngleB));
    f32 fSin = std::sqrt(1.0f - fCos * fCos);
    // The top bit of the second draw picks the side: clear turns clockwise, set anticlockwise. The
    // segment therefore lies on both sides of the direction.
    if (static_cast<s32>(uSideDraw) >= 0)
        fSin = -fSin;

    // A plain 2D rotation. For direction (1, 0), a cosine of 0 and a sine of -1 the result is (0,
    // -1). Normalising makes the length of the incoming direction irrelevant.
    return DividedByLength(fCos * xDirection.x - fSin * xDirection.y, fSin * xDirection.x + fCos * xDirection.y);
}

// pfnDirection must draw from the same stream as pfnNext, or a seeded call would also disturb the
// main stream.
Tevra_Vector_2 VectorInSegment(const Tevra_Vector_2& xDirection, f32 fAngleA, f32 fAngleB, f32 fMaxLength,
                               f32 fMinLength, Tevra_Vector_2 (*pfnDirection)(const Tevra_Vector_2&, f32, f32),
                               NextFunction pfnNext)
{
    // The length is drawn before the direction; swapping the two would change the results for a
    // given seed.
    const f32 fLengthDraw = Uniform(pfnNext);
    Tevra_Vector_2 xResult = pfnDirection(xDirection, fAngleA, fAngleB);
    // A draw of 0 gives the minimum length and 1 the maximum. This holds for a unit direction; one
    // rejected as too short by pfnDirection comes back unchanged and is merely scaled.
    const f32 fLength = fMinLength + fLengthDraw * (fMaxLength - fMinLength);
    xResult.x *= fLength;
    xResult.y *= fLength;
    return xResult;
}

Tevra_Vector_3 DirectionInCone(const Tevra_Vector_3& xDirection, f32 fAngleA, f32 fAngleB, NextFunction pfnNext)
{
    Tevra_Vector_3 xV = xDirection;
    xV.Normalise();
    // Angle A is the outer limit and B the inner. When they are the wrong way round the axis
    // itself is returned, without taking a draw.
    if (fAngleA < fAngleB)
        return xV;

    // Any vector perpendicular to v, built from its two largest components so that it is never tiny.
    const f32 fAbsX = std::fabs(xV.x);
    const f32 fAbsY = std::fabs(xV.y);
    const f32 fAbsZ = std::fabs(xV.z);
    Tevra_Vector_3 xP;
    if (fAbsX > fAbsY)
        xP = fAbsY > fAbsZ ? Tevra_Vector_3(xV.y, -xV.x, 0.0f) : Tevra_Vector_3(-xV.z, 0.0f, xV.x);
    else
        xP = fAbsX > fAbsZ ? Tevra_Vector_3(xV.y, -xV.x, 0.0f) : Tevra_Vector_3(0.0f, xV.z, -xV.y);
    xP.Normalise();
    // v and p are perpendicular unit vectors, so q is one too, and p and q span the plane across
    // the axis.
    const Tevra_Vector_3 xQ = xV.CrossProduct(xP);

    // Being of unit length, this serves as the cosine and sine of the angle around the axis.
    const Tevra_Vector_2 xDisc = PointInUnitDisc(pfnNext);

    const f32 fCosA = std::cos(fAngleA);
    const f32 fCosB = std::cos(fAngleB);
    // Interpolating the cosine, not the angle, spreads the directions evenly over the sphere's
    // surface instead of crowding them near the axis. With A at 90 degrees and B at 0, a draw of
    // 0.25 gives fT = 0.25 and fS of about 0.968.
    f32 fT = fCosA + Uniform(pfnNext) * (fCosB - fCosA);
    // Rounding must not carry fT past 1 in magnitude, or the square root below would yield NaN.
    fT = fT < -1.0f ? -1.0f : (fT > 1.0f ? 1.0f : fT);
    const f32 fS = std::sqrt(1.0f - fT * fT);

    // The squares of fS and fT add up to 1, so the result has unit length.
    return (xP * xDisc.x + xQ * xDisc.y) * fS + xV * fT;
}

Tevra_Vector_3 VectorInCone(const Tevra_Vector_3& xDirection, f32 fAngleA, f32 fAngleB, f32 fMaxLength,
                            f32 fMinLength, NextFunction pfnNext)
{
    // Drawn first, so one draw is used even when DirectionInCone returns the axis without any.
    const f32 fLengthDraw = Uniform(pfnNext);
    const Tevra_Vector_3 xResult = DirectionInCone(xDirection, fAngleA, fAngleB, pfnNext);
    return xResult * (fMinLength + fLengthDraw * (fMaxLength - fMinLength));
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Maths::RandomGaussian
//   Polar method: a point uniform in the unit disc (rejecting the centre and the outside) gives two independent
//   normal values; the second is kept for the next call.
// ---------------------------------------------------------------------------------------------------------------
f32 Tevra_Maths::RandomGaussian()
{
    // Every second call returns the spare and draws nothing from the stream.
    if (s_bGaussianKept)
    {
        s_bGaussianKept = false;
        return s_fGaussianKept;
    }
    f32 fB;
    f32 fC;
    f32 fS;
    do
    {
        fB = 2.0f * Tevra_Random::GetFloat() - 1.0f;
        fC = 2.0f * Tevra_Random::GetFloat() - 1.0f;
        fS = fC * fC + fB * fB;
    } while (!(fS > 0.0f && fS < 1.0f));
    // The loop's limits keep the logarithm finite and negative, so the root is real. With fB = fC
    // = 0.5, fS is 0.5, fF about 1.665 and both values about 0.833.
    const f32 fF = std::sqrt(-2.0f * std::log(fS) / fS);
    s_fGaussianKept = fF * fC;
    s_bGaussianKept = true;
    return fF * fB;
}

Tevra_Vector_2 Tevra_Maths::RandomPointInUnitDisc()
{
    return PointInUnitDisc(Tevra_Random::Next);
}

Tevra_Vector_3 Tevra_Maths::RandomUnitVector()
{
    for (;;)
    {
        const f32 fX = 2.0f * Tevra_Random::GetFloat() - 1.0f;
        const f32 fY = 2.0f * Tevra_Random::GetFloat() - 1.0f;
        const f32 fZ = 2.0f * Tevra_Random::GetFloat() - 1.0f;
        Tevra_Vector_3 xPoint(fX, fY, fZ);
        const f32 fLengthSquared = xPoint.MagnitudeSquared();
        // Points in the corners of the cube are rejected, as they would favour the diagonals;
        // those within 0.1 of the centre are too short to normalise well.
        if (fLengthSquared >= 0.01f && fLengthSquared <= 1.0f)
        {
            xPoint.Normalise();
            return xPoint;
        }
    }
}

Tevra_Vector_2 Tevra_Maths::RandomPointInUnitDiscSeeded()
{
    return PointInUnitDisc(Tevra_Random::NextSecondary);
}

Tevra_Vector_2 Tevra_Maths::ChooseRandomDirectionInSegment(const Tevra_Vector_2& xDirection, f32 fAngleA,
                                                           f32 fAngleB)
{
    // A direction shorter than 0.001 is reported and returned as it came, with no draw taken.
    if (!TEVRA_VERIFY(xDirection.MagnitudeSquared() >= 1e-6f,
                      "ChooseRandomDirectionInSegment() used with zero starting vector"))
        return xDirection;
    return DirectionInSegment(xDirection, fAngleA, fAngleB, Tevra_Random::Next);
}

Tevra_Vector_2 Tevra_Maths::ChooseRandomDirectionInSegmentSeeded(const Tevra_Vector_2& xDirection, f32 fAngleA,
                                                                 f32 fAngleB)
{
    if (!TEVRA_VERIFY(xDirection.MagnitudeSquared() >= 1e-6f,
                      "ChooseRandomDirectionInSegmentSeeded() used with zero starting vector"))
        return xDirection;
    return DirectionInSegment(xDirection, fAngleA, fAngleB, Tevra_Random::NextSecondary);
}

Tevra_Vector_2 Tevra_Maths::RandomVectorInSegment(const Tevra_Vector_2& xDirection, f32 fAngleA, f32 fAngleB,
                                                  f32 fMaxLength, f32 fMinLength)
{
    return VectorInSegment(xDirection, fAngleA, fAngleB, fMaxLength, fMinLength, ChooseRandomDirectionInSegment,
                           Tevra_Random::Next);
}

Tevra_Vector_2 Tevra_Maths::RandomVectorInSegmentSeeded(const Tevra_Vector_2& xDirection, f32 fAngleA, f32 fAngleB,
                                                        f32 fMaxLength, f32 fMinLength)
{
    return VectorInSegment(xDirection, fAngleA, fAngleB, fMaxLength, fMinLength,
                           ChooseRandomDirectionInSegmentSeeded, Tevra_Random::NextSecondary);
}

Tevra_Vector_3 Tevra_Maths::RandomDirectionInCone(const Tevra_Vector_3& xDirection, f32 fAngleA, f32 fAngleB)
{
    return DirectionInCone(xDirection, fAngleA, fAngleB, Tevra_Random::Next);
}

Tevra_Vector_3 Tevra_Maths::RandomDirectionInConeSeeded(const Tevra_Vector_3& xDirection, f32 fAngleA, f32 fAngleB)
{
    return DirectionInCone(xDirection, fAngleA, fAngleB, Tevra_Random::NextSecondary);
}

Tevra_Vector_3 Tevra_Maths::RandomVectorInCone(const Tevra_Vector_3& xDirection, f32 fAngleA, f32 fAngleB,
                                               f32 fMaxLength, f32 fMinLength)
{
    return VectorInCone(xDirection, fAngleA, fAngleB, fMaxLength, fMinLength, Tevra_Random::Next);
}

Tevra_Vector_3 Tevra_Maths::RandomVectorInConeSeeded(const Tevra_Vector_3& xDirection, f32 fAngleA, f32 fAngleB,
                                                     f32 fMaxLength, f32 fMinLength)
{
    return VectorInCone(xDirection, fAngleA, fAngleB, fMaxLength, fMinLength, Tevra_Random::NextSecondary);
}

u32 Tevra_Maths::RandomBelow(u32 uCount)
{
    // The lowest bit of the draw is dropped before the remainder: a draw of 15 with a count of 5
    // gives 7 % 5 = 2. A count of 0 returns 0 without drawing, avoiding a division by zero.
    return uCount == 0 ? 0u : (Tevra_Random::Next() >> 1) % uCount;
}

f32 Tevra_Maths::RandomUnitClosed()
{
    // The factor is 2 to the power -31. The largest 31-bit values round up to 2 to the power 31
    // when converted to f32, so exactly 1 can be returned.
    return static_cast<f32>(Tevra_Random::Next() >> 1) * 4.656613e-10f;
}
