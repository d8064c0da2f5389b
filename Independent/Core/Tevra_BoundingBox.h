#pragma once
// Axis-aligned box, stored MinX, MaxX, MinY, MaxY, MinZ, MaxZ (the order in files). An empty box has minima of
// Tevra_Maths::LargeFloat (1e30) and maxima of -LargeFloat, so that the first AddPoint makes it the point.

#include "Independent/Core/Tevra_Maths.h"
#include "Independent/Core/Tevra_Vector_3.h"

class Tevra_Matrix;

class Tevra_BoundingBox
{
public:
    f32 MinX;
    f32 MaxX;
    f32 MinY;
    f32 MaxY;
    f32 MinZ;
    f32 MaxZ;

    constexpr Tevra_BoundingBox()
        : MinX(Tevra_Maths::LargeFloat), MaxX(-Tevra_Maths::LargeFloat), MinY(Tevra_Maths::LargeFloat),
          MaxY(-Tevra_Maths::LargeFloat), MinZ(Tevra_Maths::LargeFloat), MaxZ(-Tevra_Maths::LargeFloat)
    {
    }
    constexpr Tevra_BoundingBox(f32 fMinX, f32 fMaxX, f32 fMinY, f32 fMaxY, f32 fMinZ, f32 fMaxZ)
        : MinX(fMinX), MaxX(fMaxX), MinY(fMinY), MaxY(fMaxY), MinZ(fMinZ), MaxZ(fMaxZ)
    {
    }

    // Empties the box.
    void Reset() { *this = Tevra_BoundingBox(); }

    // Grows each axis to take in the point.
    void AddPoint(const Tevra_Vector_3& xPoint)
    {
        MinX = xPoint.x < MinX ? xPoint.x : MinX;
        MaxX = xPoint.x > MaxX ? xPoint.x : MaxX;
        MinY = xPoint.y < MinY ? xPoint.y : MinY;
        MaxY = xPoint.y > MaxY ? xPoint.y : MaxY;
        MinZ = xPoint.z < MinZ ? xPoint.z : MinZ;
        MaxZ = xPoint.z > MaxZ ? xPoint.z : MaxZ;
    }

    Tevra_Vector_3 GetCentre() const
    {
        return {(MinX + MaxX) * 0.5f, (MinY + MaxY) * 0.5f, (MinZ + MaxZ) * 0.5f};
    }

    // Moves both ends of each axis by the vector.
    void Translate(const Tevra_Vector_3& xOffset)
    {
        MinX += xOffset.x;
        MaxX += xOffset.x;
        MinY += xOffset.y;
        MaxY += xOffset.y;
        MinZ += xOffset.z;
        MaxZ += xOffset.z;
    }

    // Multiplies both ends of each axis by the vector's component. Every component must be above 0; otherwise
    // the box is left as it was.
    void Scale(const Tevra_Vector_3& xScale);

    // this = the axis-aligned box that holds xBox rotated by the matrix about the origin. xBox may be this box.
    void Transform(const Tevra_BoundingBox& xBox, const Tevra_Matrix& xMatrix);

    // The squared distance from the point to the box; 0 inside or on the surface.
    f32 DistanceSquaredTo(const Tevra_Vector_3& xPoint) const;
};
