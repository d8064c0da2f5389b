/*
 * Builds a timed path from pivots and answers where an actor is, which way it faces and how fast
 * it moves. SetPoints and SetFromRecord fill the pivot arrays; Prepare derives the end points,
 * distances, distance table and pivot speeds, which the const queries then read, so a change to
 * times, flags or holds needs a new Prepare. A query on two or more pivots maps its time into the
 * track's range, finds the segment and the parameter u within it, and works out its answer there.
 */
#include "Independent/Cutscene/Tevra_Cutscene_Track.h"

#include "Independent/Cutscene/Tevra_CutsceneRecords.h"
#include "Independent/Debugging/Tevra_Assert.h"

#include <algorithm>
#include <cmath>

void Tevra_Cutscene_Track::EvaluateCubicSpline(const Tevra_Vector_3* pxPoints, f32 fU, Tevra_Vector_3& rxPoint)
{
    TEVRA_ASSERT(fU >= 0.0f && fU <= 1.0f, "cubic spline parameter out of range");
    const Tevra_Vector_3& xP0 = pxPoints[0];
    const Tevra_Vector_3& xP1 = pxPoints[1];
    const Tevra_Vector_3& xP2 = pxPoints[2];
    const Tevra_Vector_3& xP3 = pxPoints[3];
    const f32 fU2 = fU * fU;
    const f32 fU3 = fU2 * fU;
    const Tevra_Vector_3 xLinear = xP2 - xP0;
    const Tevra_Vector_3 xSquare = xP0 * 2.0f - xP1 * 5.0f + xP2 * 4.0f - xP3;
    const Tevra_Vector_3 xCube = xP1 * 3.0f - xP0 - xP2 * 3.0f + xP3;
    // At u = 0 the three terms vanish and P1 remains; at u = 1 they add up to 2 (P2 - P1), which
    // the half turns into a step to P2, so neighbouring segments meet at their pivot.
    rxPoint = xP1 + (xLinear * fU + xSquare * fU2 + xCube * fU3) * 0.5f;
}

f32 Tevra_Cutscene_Track::GetSegmentLength(const Tevra_Vector_3* pxPoints, bool bStraight)
{
    if (bStraight)
        return (pxPoints[2] - pxPoints[1]).Magnitude();
    f32 fLength = 0.0f;
    Tevra_Vector_3 xPrevious = pxPoints[1];
    for (u32 u = 1; u <= SEGMENT_LENGTH_STEPS; ++u)
    {
        Tevra_Vector_3 xPoint;
        EvaluateCubicSpline(pxPoints, static_cast<f32>(u) / SEGMENT_LENGTH_STEPS, xPoint);
        fLength += (xPoint - xPrevious).Magnitude();
        xPrevious = xPoint;
    }
    return fLength;
}

namespace
{
// A parameter kept within its segment, whatever the file's times made of it (a value that is not a number
// becomes 0).
f32 KeepInSegment(f32 fU)
{
    return fU >= 0.0f ? std::min(fU, 1.0f) : 0.0f;
}
} // namespace

bool Tevra_Cutscene_Track::SetPoints(u32 uPoints, const Tevra_Vector_3* pxPoints)
{
    if (!TEVRA_VERIFY(uPoints >= 1 && pxPoints, "numberOfPoints>=1"))
        return false;
    m_axControlPoints.clear();
    if (uPoints == 1)
        m_axControlPoints.push_back(pxPoints[0]);
    else
    {
        // Pivot u goes to slot u + 1; slots 0 and uPoints + 1 are left for Prepare to fill.
        m_axControlPoints.resize(uPoints + 2);
        for (u32 u = 0; u < uPoints; ++u)
            m_axControlPoints[u + 1] = pxPoints[u];
    }
    m_afTimes.resize(uPoints);
    for (u32 u = 0; u < uPoints; ++u)
        m_afTimes[u] = static_cast<f32>(u);
    m_auPivotFlags.assign(uPoints, 0);
    m_axRotations.assign(uPoints, Tevra_Quat());
    m_afHoldTimes.clear();
    m_afPointSpeeds.clear();
    m_afDistances.clear();
    m_afArcTable.clear();
    if (uPoints >= 2)
        Prepare();
    return true;
}

// An array is taken over only when its size matches the number of positions; otherwise the default
// from SetPoints stays. Four positions with three times keep the times 0, 1, 2, 3.
bool Tevra_Cutscene_Track::SetFromRecord(const Tevra_CutsceneTrackRecord& rxRecord)
{
    const u32 uPoints = static_cast<u32>(rxRecord.m_axPositions.size());
    if (!SetPoints(uPoints, rxRecord.m_axPositions.data()))
        return false;
    m_xName = rxRecord.m_xName;
    if (rxRecord.m_afTimes.size() == uPoints)
        m_afTimes = rxRecord.m_afTimes;
    if (rxRecord.m_auPivotFlags.size() == uPoints)
        m_auPivotFlags = rxRecord.m_auPivotFlags;
    if (rxRecord.m_afHoldTimes.size() == uPoints)
        m_afHoldTimes = rxRecord.m_afHoldTimes;
    if (rxRecord.m_axRotations.size() == uPoints)
        m_axRotations = rxRecord.m_axRotations;
    m_uTrackFlags = rxRecord.m_uTrackFlags;
    // SetPoints prepared the track with default times and the earlier flags, so the derived values
    // are worked out again.
    Prepare();
    return true;
}

void Tevra_Cutscene_Track::Prepare()
{
    const u32 uPoints = GetNumberOfPoints();
    if (uPoints < 2 || m_axControlPoints.size() != uPoints + 2)
        return;
    // End points.
    std::vector<Tevra_Vector_3>& rxP = m_axControlPoints;
    // No segment is added from the last pivot to the first, so a closed path needs its last pivot
    // at the place of its first. The end points skip that shared place: with four pivots, slot 0
    // takes pivot 2 and slot 5 takes pivot 1.
    if ((m_uTrackFlags & FLAG_CLOSED) && uPoints > 2)
    {
        rxP[0] = rxP[uPoints - 1];
        rxP[uPoints + 1] = rxP[2];
    }
    else
    {
        // Two pivots at x = 0 and 10 get end points at -10 and 20, which makes the curve a
        // straight line run at an even rate.
        rxP[0] = rxP[1] * 2.0f - rxP[2];
        rxP[uPoints + 1] = rxP[uPoints] * 2.0f - rxP[uPoints - 1];
    }

    // Distances, and the distance table of even speed.
    const u32 uSegments = GetNumberOfSegments();
    const bool bTable = (m_uTrackFlags & FLAG_EVEN_SPEED) != 0;
    m_afDistances.assign(uPoints, 0.0f);
    // A segment stores its start and 19 inner distances; its end is the next segment's first
    // entry, or the extra one at the back. Three pivots give 2 * 20 + 1 = 41 entries.
    m_afArcTable.assign(bTable ? SEGMENT_LENGTH_STEPS * uSegments + 1 : 0, 0.0f);
    for (u32 k = 0; k < uSegments; ++k)
    {
        const Tevra_Vector_3* pxSegment = &rxP[k];
        const bool bStraight = IsStraight(k);
        const f32 fLength = GetSegmentLength(pxSegment, bStraight);
        if (bTable)
        {
            f32 fReached = m_afDistances[k];
            Tevra_Vector_3 xPrevious = pxSegment[1];
            for (u32 j = 0; j < SEGMENT_LENGTH_STEPS; ++j)
            {
                // ApplyTable does not search a straight segment, but the first entry here also
                // closes a curved segment before it, so it must be filled.
                if (bStraight)
                    m_afArcTable[SEGMENT_LENGTH_STEPS * k + j] =
                        m_afDistances[k] + static_cast<f32>(j) * fLength / SEGMENT_LENGTH_STEPS;
                else
                {
                    Tevra_Vector_3 xPoint;
                    EvaluateCubicSpline(pxSegment, static_cast<f32>(j) / SEGMENT_LENGTH_STEPS, xPoint);
                    fReached += (xPoint - xPrevious).Magnitude();
                    xPrevious = xPoint;
                    m_afArcTable[SEGMENT_LENGTH_STEPS * k + j] = fReached;
                }
            }
        }
        m_afDistances[k + 1] = m_afDistances[k] + fLength;
    }
    if (bTable)
        m_afArcTable.back() = m_afDistances.back();

    // Pivot speeds.
    m_afPointSpeeds.clear();
    if (!(m_uTrackFlags & FLAG_EASED))
        return;
    // First estimate: the mean speed from the previous pivot to the next, one-sided at the ends.
    // Distances 0, 10, 30 at times 0, 1, 2 without holds give 10, 15, 20.
    std::vector<f32> xEstimates(uPoints, 0.0f);
    for (u32 i = 0; i < uPoints; ++i)
    {
        if (m_auPivotFlags[i] & PIVOT_STOP)
            continue;
        const u32 a = i > 0 ? i - 1 : 0;
        const u32 b = std::min(i + 1, uPoints - 1);
        const f32 fSpan = m_afTimes[b] - m_afTimes[a] - GetHold(a);
        xEstimates[i] = fSpan != 0.0f ? (m_afDistances[b] - m_afDistances[a]) / fSpan : 0.0f;
    }
    m_afPointSpeeds.assign(uPoints, 0.0f);
    // If speed changes evenly over a segment, its end speeds average length / time, so one end is
    // 2 * length / time minus the other. The left side uses the speed already settled, the right
    // side the estimate, so pivots must be taken in order. In the same example pivot 0 gets 7.5,
    // and pivot 1 the mean of 20 - 7.5 and 40 - 20, which is 16.25.
    for (u32 i = 0; i < uPoints; ++i)
    {
        if (m_auPivotFlags[i] & PIVOT_STOP)
            continue;
        f32 fIn = xEstimates[i];
        f32 fOut = xEstimates[i];
        if (i > 0)
        {
            const f32 fSpan = m_afTimes[i] - m_afTimes[i - 1] - GetHold(i - 1);
            if (fSpan != 0.0f)
                fIn = std::max(2.0f * (m_afDistances[i] - m_afDistances[i - 1]) / fSpan - m_afPointSpeeds[i - 1], 0.0f);
        }
        if (i + 1 < uPoints)
        {
            const f32 fSpan = m_afTimes[i + 1] - m_afTimes[i] - GetHold(i);
            if (fSpan != 0.0f)
                fOut = std::max(2.0f * (m_afDistances[i + 1] - m_afDistances[i]) / fSpan - xEstimates[i + 1], 0.0f);
        }
        m_afPointSpeeds[i] = (fIn + fOut) * 0.5f;
    }
    if ((m_uTrackFlags & FLAG_LOOP_TIME) && (m_uTrackFlags & FLAG_CLOSED))
    {
        // Both ends are the same place on a looping closed path, so they share one speed and the
        // wrap shows no jump; a stop at either end stops both.
        f32& rfFirst = m_afPointSpeeds.front();
        f32& rfLast = m_afPointSpeeds.back();
        const f32 fBoth = (rfFirst == 0.0f || rfLast == 0.0f) ? 0.0f : (rfFirst + rfLast) * 0.5f;
        rfFirst = rfLast = fBoth;
    }
}

f32 Tevra_Cutscene_Track::GetEndTime() const
{
    if (m_afTimes.empty())
        return 0.0f;
    return m_afTimes.back() + GetHold(GetNumberOfPoints() - 1);
}

f32 Tevra_Cutscene_Track::MapTime(f32 fTime) const
{
    const f32 fFirst = GetFirstTime();
    const f32 fEnd = GetEndTime();
    fTime = std::max(fTime, fFirst);
    if (fTime <= fEnd)
        return fTime;
    const f32 fRange = fEnd - fFirst;
    if (!(m_uTrackFlags & FLAG_LOOP_TIME) || !(fRange > 0.0f))
        return fEnd;
    // With a range from 2 to 6, time 9 is 1.75 turns in and maps to 2 + 0.75 * 4 = 5. The end time
    // itself was returned above, so the last pivot is reached before the wrap.
    const f32 fTurns = (fTime - fFirst) / fRange;
    return std::clamp(fFirst + (fTurns - std::floor(fTurns)) * fRange, fFirst, fEnd);
}

// Takes fU as a share of the segment's length and returns the spline parameter at which that
// length is reached. If 5 of 10 units are wanted and the table holds 4.8 at step 8 and 5.3 at step
// 9, the result is (8 + 0.2 / 0.5) / 20 = 0.42.
f32 Tevra_Cutscene_Track::ApplyTable(u32 uSegment, f32 fU) const
{
    if (!(m_uTrackFlags & FLAG_EVEN_SPEED) || m_afArcTable.empty() || IsStraight(uSegment))
        return fU;
    const f32 fLength = m_afDistances[uSegment + 1] - m_afDistances[uSegment];
    const f32 fWanted = m_afDistances[uSegment] + fLength * fU;
    const f32* pfTable = &m_afArcTable[SEGMENT_LENGTH_STEPS * uSegment];
    for (u32 j = 0; j < SEGMENT_LENGTH_STEPS; ++j)
        if (pfTable[j + 1] >= fWanted)
        {
            f32 fResult = static_cast<f32>(j) / SEGMENT_LENGTH_STEPS;
            const f32 fInto = fWanted - pfTable[j];
            const f32 fStep = pfTable[j + 1] - pfTable[j];
            if (fInto > 0.0f && fStep > 0.0f)
                fResult += fInto / fStep / SEGMENT_LENGTH_STEPS;
            return std::min(fResult, 1.0f);
        }
    // Reached when rounding leaves the wanted distance just beyond the last entry.
    return 1.0f;
}

void Tevra_Cutscene_Track::LocateTime(f32 fTime, bool bEase, bool bTable, u32& ruSegment, f32& rfU) const
{
    const u32 uSegments = GetNumberOfSegments();
    fTime = std::clamp(fTime, m_afTimes.front(), m_afTimes.back());
    u32 k = 0;
    while (k + 1 < uSegments && m_afTimes[k + 1] < fTime)
        ++k;
    // Movement starts after the hold: with pivots at times 0 and 4 and a hold of 1, time 3 gives
    // (3 - 1) / (4 - 1) = 0.67, and times up to 1 give 0.
    const f32 fStart = m_afTimes[k] + GetHold(k);
    const f32 fSpan = m_afTimes[k + 1] - fStart;
    f32 fU = (fSpan > 0.0f && fTime > fStart) ? (fTime - fStart) / fSpan : 0.0f;
    fU = KeepInSegment(fU);
    const f32 fLength = m_afDistances[k + 1] - m_afDistances[k];
    if (bEase && (m_uTrackFlags & FLAG_EASED) && fSpan > 0.0f && fLength > 0.0f &&
        TEVRA_VERIFY(!m_afPointSpeeds.empty(), "Speeds should have been calculated"))
    {
        // The end speeds times the span are lengths. The cubic gives the share of the segment's
        // length covered, from 0 to 1, with those speeds as its end slopes. With a stop at both
        // ends it is 3u^2 - 2u^3, so u = 0.25 gives 0.156. High speeds can push it outside 0..1,
        // hence the clamp.
        const f32 a = m_afPointSpeeds[k] * fSpan;
        const f32 b = m_afPointSpeeds[k + 1] * fSpan;
        const f32 fU2 = fU * fU;
        fU = KeepInSegment((fU2 * fU * (2.0f * (a + b) - 4.0f * fLength) + fU2 * (6.0f * fLength - 4.0f * a - 2.0f * b) +
                            2.0f * a * fU) /
                           (2.0f * fLength));
    }
    // Comes after the easing, because the table takes a share of length; a caller that wants that
    // share itself passes false.
    if (bTable)
        fU = KeepInSegment(ApplyTable(k, fU));
    ruSegment = k;
    rfU = fU;
}

void Tevra_Cutscene_Track::LocateDistance(f32 fDistance, u32& ruSegment, f32& rfU) const
{
    const u32 uSegments = GetNumberOfSegments();
    fDistance = std::clamp(fDistance, 0.0f, GetTotalDistance());
    u32 k = 0;
    while (k + 1 < uSegments && m_afDistances[k + 1] < fDistance)
        ++k;
    // A segment without length gives u = 0 instead of a division by zero.
    const f32 fLength = m_afDistances[k + 1] - m_afDistances[k];
    const f32 fU = fLength > 0.0f ? (fDistance - m_afDistances[k]) / fLength : 0.0f;
    ruSegment = k;
    rfU = KeepInSegment(ApplyTable(k, KeepInSegment(fU)));
}

void Tevra_Cutscene_Track::EvaluateSegment(u32 uSegment, f32 fU, Tevra_Vector_3& rxPoint) const
{
    const Tevra_Vector_3* pxSegment = &m_axControlPoints[uSegment];
    if (IsStraight(uSegment))
        rxPoint = pxSegment[1] + (pxSegment[2] - pxSegment[1]) * fU;
    else
        EvaluateCubicSpline(pxSegment, fU, rxPoint);
}

void Tevra_Cutscene_Track::GetPosition(f32 fTime, Tevra_Vector_3& rxPosition, const Tevra_Cutscene_Track* pxNext) const
{
    if (m_afTimes.empty())
        return;
    if (GetNumberOfPoints() == 1)
        rxPosition = m_axControlPoints[0];
    else
    {
        u32 uSegment = 0;
        f32 fU = 0.0f;
        LocateTime(MapTime(fTime), true, true, uSegment, fU);
        EvaluateSegment(uSegment, fU, rxPosition);
    }
    const f32 fEnd = GetEndTime();
    if ((m_uTrackFlags & FLAG_BLEND_TO_NEXT) && pxNext && pxNext != this && fTime > fEnd &&
        fEnd < pxNext->GetFirstTime())
    {
        // With an end at 5 and a next start at 9, time 6 gives weight 0.25. The next track gets
        // null as its own next, so the blend does not chain.
        const f32 fNextStart = pxNext->GetFirstTime();
        const f32 fWeight = std::min((fTime - fEnd) / (fNextStart - fEnd), 1.0f);
        Tevra_Vector_3 xNext = rxPosition;
        pxNext->GetPosition(fNextStart, xNext, nullptr);
        rxPosition = rxPosition + (xNext - rxPosition) * fWeight;
    }
}

Tevra_Vector_3 Tevra_Cutscene_Track::GetDirection(f32 fDistance) const
{
    if (GetNumberOfPoints() == 1)
        return m_axRotations[0].Rotate({0.0f, 0.0f, 1.0f});
    Tevra_Vector_3 axPoints[2];
    const f32 afDistances[2] = {fDistance - DIRECTION_STEP, fDistance + DIRECTION_STEP};
    // LocateDistance clamps, so at either end of the path the direction is measured over one side
    // alone.
    for (u32 u = 0; u < 2; ++u)
    {
        u32 uSegment = 0;
        f32 fU = 0.0f;
        LocateDistance(afDistances[u], uSegment, fU);
        EvaluateSegment(uSegment, fU, axPoints[u]);
    }
    Tevra_Vector_3 xDirection = axPoints[1] - axPoints[0];
    xDirection.Normalise();
    return xDirection;
}

Tevra_Quat Tevra_Cutscene_Track::GetPlainOrientation(f32 fTime) const
{
    const f32 fMapped = MapTime(fTime);
    Tevra_Quat xRotation = m_axRotations[0];
    u32 uSegment = 0;
    f32 fU = 0.0f;
    if ((m_uTrackFlags & (FLAG_ROTATIONS | FLAG_TRAVEL_WITH_ROLL)) && GetNumberOfPoints() >= 2)
    {
        LocateTime(fMapped, true, true, uSegment, fU);
        xRotation.Slerp(m_axRotations[uSegment], m_axRotations[uSegment + 1], fU);
    }
    if (m_uTrackFlags & FLAG_ROTATIONS)
        return xRotation;

    f32 fDistance = 0.0f;
    if (GetNumberOfPoints() >= 2)
    {
        // Asks for the share of length, without the table, since it becomes a distance here;
        // GetDirection applies the table itself.
        LocateTime(fMapped, true, false, uSegment, fU);
        fDistance = m_afDistances[uSegment] + (m_afDistances[uSegment + 1] - m_afDistances[uSegment]) * fU;
    }
    Tevra_Vector_3 xDirection = GetDirection(fDistance);
    if (!(m_uTrackFlags & FLAG_KEEP_VERTICAL))
    {
        // A path that runs straight up has no direction left once y is cleared; the x axis stands
        // in.
        xDirection.y = 0.0f;
        if (xDirection.Normalise() == 0.0f)
            xDirection = {1.0f, 0.0f, 0.0f};
    }
    Tevra_Matrix xMatrix;
    xMatrix.FromDirection(xDirection);
    Tevra_Quat xResult;
    xResult.FromMatrix(xMatrix);
    if (m_uTrackFlags & FLAG_TRAVEL_WITH_ROLL)
    {
        const Tevra_Vector_3 xAngles = Tevra_Quat::ToEuler(xResult);
        xResult = Tevra_Quat::FromEuler(xAngles.x, xAngles.y, Tevra_Quat::ToEuler(xRotation).z);
    }
    return xResult;
}

void Tevra_Cutscene_Track::GetOrientation(f32 fTime, Tevra_Matrix& rxOrientation, const Tevra_Cutscene_Track* pxNext) const
{
    if (m_afTimes.empty())
        return;
    Tevra_Quat xOrientation = GetPlainOrientation(fTime);
    const f32 fEnd = GetEndTime();
    // GetPlainOrientation reads the first rotation unchecked, so a next track without pivots is
    // kept out here.
    if ((m_uTrackFlags & FLAG_BLEND_TO_NEXT) && pxNext && pxNext != this && !pxNext->m_afTimes.empty() &&
        fTime > fEnd && fEnd < pxNext->GetFirstTime())
    {
        const f32 fNextStart = pxNext->GetFirstTime();
        const f32 fWeight = std::min((fTime - fEnd) / (fNextStart - fEnd), 1.0f);
        const Tevra_Quat xFrom = xOrientation;
        xOrientation.Slerp(xFrom, pxNext->GetPlainOrientation(fNextStart), fWeight);
    }
    xOrientation.ToMatrix(rxOrientation);
}

f32 Tevra_Cutscene_Track::GetSpeed(f32 fTime) const
{
    if (GetNumberOfPoints() < 2)
        return 0.0f;
    const f32 fMapped = MapTime(fTime);
    if (fMapped >= m_afTimes.back())
        return 0.0f;
    u32 k = 0;
    f32 fU = 0.0f;
    // Neither eased nor through the table: the formula below needs u as the plain share of time.
    LocateTime(fMapped, false, false, k, fU);
    const f32 fStart = m_afTimes[k] + GetHold(k);
    if (fMapped < fStart)
        return 0.0f;
    const f32 fSpan = m_afTimes[k + 1] - fStart;
    const f32 fLength = m_afDistances[k + 1] - m_afDistances[k];
    if (!(m_uTrackFlags & FLAG_EASED))
        return fSpan != 0.0f ? fLength / fSpan : 0.0f;
    if (!TEVRA_VERIFY(!m_afPointSpeeds.empty(), "Speeds should have been calculated") || fLength <= 0.0f ||
        fSpan <= 0.0f)
        return 0.0f;
    const f32 a = fSpan * m_afPointSpeeds[k];
    const f32 b = fSpan * m_afPointSpeeds[k + 1];
    // The slope of LocateTime's easing cubic, scaled by length / span. With stops at both ends,
    // length 10 and span 2, the middle gives 7.5 against a mean speed of 5.
    return (fU * (3.0f * fU * (2.0f * (a + b) - 4.0f * fLength) + 2.0f * (6.0f * fLength - 4.0f * a - 2.0f * b)) +
            2.0f * a) /
           (2.0f * fSpan);
}
