#pragma once
// Tevra_Cutscene_Track: one timed path of a cutscene actor, a Catmull-Rom spline through its pivots. The spline
// operations on a single segment are static: the scripted-scene movement of the AI walks its own tracks with them.
//
// A segment is given by four control points P0..P3: the curve runs from P1 (u = 0) to P2 (u = 1); P0 and P3 only
// shape its ends.

#include "Independent/Core/Tevra_Vector_3.h"

class Tevra_Cutscene_Track
{
public:
    // Chords summed by GetSegmentLength for a curved segment.
    static constexpr u32 SEGMENT_LENGTH_STEPS = 20;

    // The point at u (0..1) of the segment through pxPoints[1] and pxPoints[2]:
    //   p = P1 + 0.5 ((P2 - P0) u + (2 P0 - 5 P1 + 4 P2 - P3) u^2 + (3 P1 - P0 - 3 P2 + P3) u^3).
    // A u outside 0..1 is the caller's mistake: reported, and used as it is.
    static void EvaluateCubicSpline(const Tevra_Vector_3* pxPoints, f32 fU, Tevra_Vector_3& rxPoint);
    // The length of the segment: straight, the distance from the second point to the third; curved, the sum of
    // the 20 chords between the spline's points at u = 0, 0.05, ..., 1.
    static f32 GetSegmentLength(const Tevra_Vector_3* pxPoints, bool bStraight);
    // The curved segment's length.
    static f32 GetLength(const Tevra_Vector_3* pxPoints) { return GetSegmentLength(pxPoints, false); }
};
