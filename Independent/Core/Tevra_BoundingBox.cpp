/*
 * Changes an axis-aligned box by scaling or rotation and measures how far a point lies from it.
 * Scale and Transform write the six bounds, while DistanceSquaredTo only reads them. The
 * arithmetic treats the three axes independently, except in Transform, where each new extent mixes
 * all three old sizes. An empty box, whose minima exceed its maxima, needs no special case in
 * Transform: its negative sizes give negative extents, so it stays inverted.
 */
#include "Independent/Core/Tevra_BoundingBox.h"

#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Debugging/Tevra_Assert.h"

// ---------------------------------------------------------------------------------------------------------------
// Tevra_BoundingBox::Scale
// ---------------------------------------------------------------------------------------------------------------
void Tevra_BoundingBox::Scale(const Tevra_Vector_3& xScale)
{
    // A zero or negative factor would swap or collapse the ends of an axis.
    if (!TEVRA_VERIFY(xScale.x > 0.0f && xScale.y > 0.0f && xScale.z > 0.0f, "Must scale by a +ve amount"))
        return;
    // Scaling is about the origin, not the box's centre, so an off-centre box also moves: 2..4
    // scaled by 3 becomes 6..12.
    MinX *= xScale.x;
    MaxX *= xScale.x;
    MinY *= xScale.y;
    MaxY *= xScale.y;
    MinZ *= xScale.z;
    MaxZ *= xScale.z;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_BoundingBox::Transform
//   The centre goes through the matrix; each half extent of the result is the sum of the box's extents
//   weighted by the absolute values of the matching matrix row.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_BoundingBox::Transform(const Tevra_BoundingBox& xBox, const Tevra_Matrix& xMatrix)
{
    const f32* const m = xMatrix.m;
    const f32 fSizeX = xBox.MaxX - xBox.MinX;
    const f32 fSizeY = xBox.MaxY - xBox.MinY;
    const f32 fSizeZ = xBox.MaxZ - xBox.MinZ;

    f32 afExtent[3];
    for (u32 i = 0; i < 3; ++i)
    {
        // Absolute values select the furthest corner along each axis without transforming all
        // eight. For a quarter turn with row 0 = (0, -1, 0), sizes 4 and 2 in x and y give a new x
        // half extent of 0.5 * 2 = 1.
        afExtent[i] = 0.5f * (__builtin_fabsf(m[i * 3 + 0]) * fSizeX + __builtin_fabsf(m[i * 3 + 1]) * fSizeY +
                              __builtin_fabsf(m[i * 3 + 2]) * fSizeZ);
    }

    Tevra_Vector_3 xCentre = xBox.GetCentre();
    xCentre.MultiplyByMatrix(xMatrix);

    // The bounds are written only after the sizes and centre have been taken, which is what lets
    // xBox be this box.
    MinX = xCentre.x - afExtent[0];
    MaxX = xCentre.x + afExtent[0];
    MinY = xCentre.y - afExtent[1];
    MaxY = xCentre.y + afExtent[1];
    MinZ = xCentre.z - afExtent[2];
    MaxZ = xCentre.z + afExtent[2];
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_BoundingBox::DistanceSquaredTo
// ---------------------------------------------------------------------------------------------------------------
f32 Tevra_BoundingBox::DistanceSquaredTo(const Tevra_Vector_3& xPoint) const
{
    // Squared gap on one axis, measured to the nearer end; a point between the ends adds nothing.
    auto AxisDistance = [](f32 fP, f32 fMin, f32 fMax) -> f32 {
        if (fP < fMin)
            return (fP - fMin) * (fP - fMin);
        if (fP > fMax)
            return (fP - fMax) * (fP - fMax);
        return 0.0f;
    };
    return AxisDistance(xPoint.x, MinX, MaxX) + AxisDistance(xPoint.y, MinY, MaxY) +
           AxisDistance(xPoint.z, MinZ, MaxZ);
}
