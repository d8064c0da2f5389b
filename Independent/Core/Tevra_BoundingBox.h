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

    // Every coordinate within [Min, Max], bounds included.
    bool ContainsPoint(const Tevra_Vector_3& xPoint) const
    {
        return xPoint.x >= MinX && xPoint.x <= MaxX && xPoint.y >= MinY && xPoint.y <= MaxY && xPoint.z >= MinZ &&
               xPoint.z <= MaxZ;
    }
    // The boxes share a point; touching faces count.
    bool Overlaps(const Tevra_BoundingBox& xOther) const
    {
        return MinX <= xOther.MaxX && MaxX >= xOther.MinX && MinY <= xOther.MaxY && MaxY >= xOther.MinY &&
               MinZ <= xOther.MaxZ && MaxZ >= xOther.MinZ;
    }
    // The other box lies within this one on all six sides (bounds included).
    // The box against the cube centre +- radius on every axis (x, then y, then z; faces touching count).
    bool OverlapsSphere(const Tevra_Vector_3& xCentre, f32 fRadius) const
    {
        return MinX <= xCentre.x + fRadius && MaxX >= xCentre.x - fRadius && MinY <= xCentre.y + fRadius &&
               MaxY >= xCentre.y - fRadius && MinZ <= xCentre.z + fRadius && MaxZ >= xCentre.z - fRadius;
    }
    bool Contains(const Tevra_BoundingBox& xOther) const
    {
        return xOther.MinX >= MinX && xOther.MaxX <= MaxX && xOther.MinY >= MinY && xOther.MaxY <= MaxY &&
               xOther.MinZ >= MinZ && xOther.MaxZ <= MaxZ;
    }
    // Grows each axis to take in the other box.
    void AddBox(const Tevra_BoundingBox& xOther)
    {
        MinX = xOther.MinX < MinX ? xOther.MinX : MinX;
        MaxX = xOther.MaxX > MaxX ? xOther.MaxX : MaxX;
        MinY = xOther.MinY < MinY ? xOther.MinY : MinY;
        MaxY = xOther.MaxY > MaxY ? xOther.MaxY : MaxY;
        MinZ = xOther.MinZ < MinZ ? xOther.MinZ : MinZ;
        MaxZ = xOther.MaxZ > MaxZ ? xOther.MaxZ : MaxZ;
    }
    // The ends of an axis by number: 0 x, 1 y, 2 z.
    f32 GetMin(u32 uAxis) const { return uAxis == 0 ? MinX : (uAxis == 1 ? MinY : MinZ); }
    f32 GetMax(u32 uAxis) const { return uAxis == 0 ? MaxX : (uAxis == 1 ? MaxY : MaxZ); }
    f32& Min(u32 uAxis) { return uAxis == 0 ? MinX : (uAxis == 1 ? MinY : MinZ); }
    f32& Max(u32 uAxis) { return uAxis == 0 ? MaxX : (uAxis == 1 ? MaxY : MaxZ); }
};

// A vector's component by number: 0 x, 1 y, 2 z.
inline f32 Tevra_GetAxis(const Tevra_Vector_3& xVector, u32 uAxis)
{
    return uAxis == 0 ? xVector.x : (uAxis == 1 ? xVector.y : xVector.z);
}
