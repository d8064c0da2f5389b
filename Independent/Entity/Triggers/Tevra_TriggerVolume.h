#pragma once
// Tevra_TriggerVolume: the oriented box of volume triggers and damage volumes, 40 bytes in level records and
// saved states:
//   0   6 x f32 box: MinX, MaxX, MinY, MaxY, MinZ, MaxZ
//   24  4 x f32 rotation quaternion x, y, z, w about the box centre; (0, 0, 0, 1) for none
// A point is inside when, turned back by the rotation about the box centre, it lies within the box, bounds
// included; a rotation whose w is exactly 1 is taken as none.

#include "Independent/Core/Tevra_BoundingBox.h"
#include "Independent/Core/Tevra_Quat.h"

class Tevra_Chunk_Stream;

struct Tevra_TriggerVolume
{
    static constexpr u32 RECORD_BYTES = 40;

    Tevra_BoundingBox m_xBox;
    Tevra_Quat m_xRotation;

    void Read(Tevra_Chunk_Stream& rxStream);
    void Write(Tevra_Chunk_Stream& rxStream) const;

    bool TestPoint(const Tevra_Vector_3& xPoint) const;
    // The squared distance from the point to the box, 0 inside (bounds included).
    f32 DistanceSquared(const Tevra_Vector_3& xPoint) const;
    // Separating-axis test against an axis-aligned box: the three axes of each box and the nine cross products of
    // one axis of each. Boxes that only touch (a distance equal to the sum of the projected radii) overlap.
    bool Intersects(const Tevra_BoundingBox& xBox) const;
};
