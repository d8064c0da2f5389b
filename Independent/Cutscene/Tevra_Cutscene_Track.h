#pragma once
// Tevra_Cutscene_Track: one timed path of a cutscene actor, a Catmull-Rom spline through its pivots. The spline
// operations on a single segment are static: the scripted-scene movement of the AI walks its own tracks with them.
//
// A segment is given by four control points P0..P3: the curve runs from P1 (u = 0) to P2 (u = 1); P0 and P3 only
// shape its ends. A track of n >= 2 pivots has n + 2 control points: pivot k is point k + 1, and the two added end
// points are reflections of the neighbouring pivots (or, on a closed path, wrap round), so that the curve passes
// through every pivot. A track of one pivot is that point.
//
// Each pivot has a time; the actor arrives at a pivot at its time, may wait there for its hold time, and leaves
// for the next. Between pivots the parameter u runs from 0 to 1 with time, shaped by the track's flags: eased by
// the pivot speeds (the actor comes to rest at a pivot whose stop flag is set), or at an even speed along a curved
// segment through a table of distances.

#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Core/Tevra_Quat.h"
#include "Independent/Core/Tevra_Vector_3.h"

#include <string>
#include <vector>

struct Tevra_CutsceneTrackRecord;

class Tevra_Cutscene_Track
{
public:
    // Chords summed by GetSegmentLength for a curved segment, and entries of the distance table per segment.
    static constexpr u32 SEGMENT_LENGTH_STEPS = 20;

    // Track flags.
    static constexpr u32 FLAG_BLEND_TO_NEXT = 0x01;      // after the end, blend towards the next track's start
    static constexpr u32 FLAG_ROTATIONS = 0x02;          // orientation from the pivot rotations only
    static constexpr u32 FLAG_TRAVEL_WITH_ROLL = 0x04;   // along the travel, rolled as the pivot rotations
    static constexpr u32 FLAG_KEEP_VERTICAL = 0x08;      // the travel direction keeps its vertical part
    static constexpr u32 FLAG_LOOP_TIME = 0x10;          // time wraps over the track's range
    static constexpr u32 FLAG_CLOSED = 0x20;             // the end points wrap round
    static constexpr u32 FLAG_EVEN_SPEED = 0x40;         // curved segments at an even speed
    static constexpr u32 FLAG_EASED = 0x80;              // pivot speeds shape each segment
    // Pivot flags.
    static constexpr u32 PIVOT_STRAIGHT = 0x1; // the segment leaving this pivot is a straight line
    static constexpr u32 PIVOT_STOP = 0x2;     // speed 0 at this pivot

    // The distance before and after a point between which the travel direction is measured.
    static constexpr f32 DIRECTION_STEP = 0.1f;

    // The point at u (0..1) of the segment through pxPoints[1] and pxPoints[2]:
    //   p = P1 + 0.5 ((P2 - P0) u + (2 P0 - 5 P1 + 4 P2 - P3) u^2 + (3 P1 - P0 - 3 P2 + P3) u^3).
    // A u outside 0..1 is the caller's mistake: reported, and used as it is.
    static void EvaluateCubicSpline(const Tevra_Vector_3* pxPoints, f32 fU, Tevra_Vector_3& rxPoint);
    // The length of the segment: straight, the distance from the second point to the third; curved, the sum of
    // the 20 chords between the spline's points at u = 0, 0.05, ..., 1.
    static f32 GetSegmentLength(const Tevra_Vector_3* pxPoints, bool bStraight);
    // The curved segment's length.
    static f32 GetLength(const Tevra_Vector_3* pxPoints) { return GetSegmentLength(pxPoints, false); }

    Tevra_Cutscene_Track() = default;
    virtual ~Tevra_Cutscene_Track() = default;

    // Sets the pivots: times 0, 1, 2, ..., pivot flags 0, identity rotations, no holds. A track needs a pivot:
    // 0 is refused (false) and leaves the track as it was.
    virtual bool SetPoints(u32 uPoints, const Tevra_Vector_3* pxPoints);
    // The whole track from its chunk's record (pivots, times, flags, holds, rotations), prepared.
    bool SetFromRecord(const Tevra_CutsceneTrackRecord& rxRecord);
    // After the pivots, times, flags and holds are set: the end points, the distances, the distance table
    // (FLAG_EVEN_SPEED) and the pivot speeds (FLAG_EASED).
    void Prepare();

    const std::string& GetName() const { return m_xName; }
    u32 GetNumberOfPoints() const { return static_cast<u32>(m_afTimes.size()); }
    u32 GetTrackFlags() const { return m_uTrackFlags; }
    f32 GetFirstTime() const { return m_afTimes.empty() ? 0.0f : m_afTimes[0]; }
    // The last pivot's time plus its hold.
    f32 GetEndTime() const;
    // The distance along the path from the first pivot to the last.
    f32 GetTotalDistance() const { return m_afDistances.empty() ? 0.0f : m_afDistances.back(); }
    f32 GetPivotSpeed(u32 uPivot) const { return uPivot < m_afPointSpeeds.size() ? m_afPointSpeeds[uPivot] : 0.0f; }

    // The position at a time; with FLAG_BLEND_TO_NEXT and a next track, blended towards its start after the end.
    void GetPosition(f32 fTime, Tevra_Vector_3& rxPosition, const Tevra_Cutscene_Track* pxNext = nullptr) const;
    // The orientation at a time (its forward axis is the third column).
    void GetOrientation(f32 fTime, Tevra_Matrix& rxOrientation, const Tevra_Cutscene_Track* pxNext = nullptr) const;
    // Units per second along the path at a time: 0 on a one-pivot track, past the last pivot and while holding.
    f32 GetSpeed(f32 fTime) const;

private:
    f32 GetHold(u32 uPivot) const { return m_afHoldTimes.empty() ? 0.0f : m_afHoldTimes[uPivot]; }
    bool IsStraight(u32 uSegment) const { return (m_auPivotFlags[uSegment] & PIVOT_STRAIGHT) != 0; }
    u32 GetNumberOfSegments() const { return GetNumberOfPoints() - 1; }
    // The time after looping or clamping to the end.
    f32 MapTime(f32 fTime) const;
    // The segment and its parameter at a time (at least two pivots).
    void LocateTime(f32 fTime, bool bEase, bool bTable, u32& ruSegment, f32& rfU) const;
    // The segment and its parameter at a distance along the path.
    void LocateDistance(f32 fDistance, u32& ruSegment, f32& rfU) const;
    // The even-speed correction of u through the distance table.
    f32 ApplyTable(u32 uSegment, f32 fU) const;
    void EvaluateSegment(u32 uSegment, f32 fU, Tevra_Vector_3& rxPoint) const;
    Tevra_Vector_3 GetDirection(f32 fDistance) const;
    Tevra_Quat GetPlainOrientation(f32 fTime) const;

    std::vector<Tevra_Vector_3> m_axControlPoints; // n + 2 for n >= 2 pivots, else 1
    std::vector<f32> m_afTimes;
    std::vector<f32> m_afHoldTimes; // empty: none
    std::vector<u32> m_auPivotFlags;
    std::vector<f32> m_afPointSpeeds; // FLAG_EASED
    std::vector<f32> m_afDistances;
    std::vector<Tevra_Quat> m_axRotations;
    std::vector<f32> m_afArcTable; // FLAG_EVEN_SPEED: 20 per segment and the total
    u32 m_uTrackFlags = 0;
    std::string m_xName;
};
