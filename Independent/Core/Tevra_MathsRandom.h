#pragma once
// Random numbers and directions built on the two streams of Tevra_Random. The plain forms draw from the main
// stream; the "Seeded" forms draw every value from the secondary stream, so that they repeat from the game's
// seed. A uniform number r in [0, 1) is Tevra_Random::ToUnitFloat of one draw. The order of the draws is part
// of each helper's contract: it decides the sequence a seed gives.

#include "Independent/Core/Tevra_Vector_2.h"
#include "Independent/Core/Tevra_Vector_3.h"

namespace Tevra_Maths
{
// A normally distributed number (mean 0, deviation 1), main stream. The polar method makes two at a time: the
// second is kept and returned by the next call.
f32 RandomGaussian();

// A random unit-length direction in the plane.
Tevra_Vector_2 RandomPointInUnitDisc();
Tevra_Vector_2 RandomPointInUnitDiscSeeded();

// A random unit-length direction in space, main stream: points uniform in the cube [-1, 1)^3 are drawn (x, y, z
// in that order) until one has a squared length in [0.01, 1], which is then normalised.
Tevra_Vector_3 RandomUnitVector();

// The direction turned by a random angle between fAngleB and fAngleA (radians), to a random side. A direction
// of (almost) zero length is reported and returned unchanged.
Tevra_Vector_2 ChooseRandomDirectionInSegment(const Tevra_Vector_2& xDirection, f32 fAngleA, f32 fAngleB);
Tevra_Vector_2 ChooseRandomDirectionInSegmentSeeded(const Tevra_Vector_2& xDirection, f32 fAngleA, f32 fAngleB);

// Such a direction times a random length in [fMinLength, fMaxLength).
Tevra_Vector_2 RandomVectorInSegment(const Tevra_Vector_2& xDirection, f32 fAngleA, f32 fAngleB, f32 fMaxLength,
                                     f32 fMinLength);
Tevra_Vector_2 RandomVectorInSegmentSeeded(const Tevra_Vector_2& xDirection, f32 fAngleA, f32 fAngleB,
                                           f32 fMaxLength, f32 fMinLength);

// A random unit direction whose angle to the (normalised) direction lies between fAngleB and fAngleA radians.
// With fAngleA < fAngleB the normalised direction itself.
Tevra_Vector_3 RandomDirectionInCone(const Tevra_Vector_3& xDirection, f32 fAngleA, f32 fAngleB);
Tevra_Vector_3 RandomDirectionInConeSeeded(const Tevra_Vector_3& xDirection, f32 fAngleA, f32 fAngleB);

// Such a direction times a random length in [fMinLength, fMaxLength).
Tevra_Vector_3 RandomVectorInCone(const Tevra_Vector_3& xDirection, f32 fAngleA, f32 fAngleB, f32 fMaxLength,
                                  f32 fMinLength);
Tevra_Vector_3 RandomVectorInConeSeeded(const Tevra_Vector_3& xDirection, f32 fAngleA, f32 fAngleB, f32 fMaxLength,
                                        f32 fMinLength);

// A whole number in [0, uCount) from one draw of the main stream: its upper 31 bits modulo the count. A count of 0
// gives 0 and draws nothing.
u32 RandomBelow(u32 uCount);

// A number in [0, 1] from one draw of the main stream: its upper 31 bits times 2^-31. Unlike
// Tevra_Random::ToUnitFloat it does not hold the top 64 draws below 1: they give exactly 1.
f32 RandomUnitClosed();
} // namespace Tevra_Maths
