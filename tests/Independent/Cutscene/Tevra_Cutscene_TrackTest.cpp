// Cutscene tracks: the Catmull-Rom point of one segment and its chord length, and a track's position,
// orientation and speed over time.

#include "Independent/Cutscene/Tevra_Cutscene_Track.h"
#include "Independent/Cutscene/Tevra_CutsceneRecords.h"
#include "Support/AssertCapture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
void ExpectNear(const Tevra_Vector_3& xActual, const Tevra_Vector_3& xExpected)
{
    EXPECT_NEAR(xActual.x, xExpected.x, 1.0e-5f);
    EXPECT_NEAR(xActual.y, xExpected.y, 1.0e-5f);
    EXPECT_NEAR(xActual.z, xExpected.z, 1.0e-5f);
}
} // namespace

TEST(CutsceneTrackTest, TheSplineRunsFromTheSecondPointToTheThirdShapedByTheOuterOnes)
{
    // A bump in y only: P0 = 0, P1 = 0, P2 = 1, P3 = 0 over x = 0, 1, 2, 3.
    const Tevra_Vector_3 axPoints[4] = {{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {2.0f, 1.0f, 0.0f}, {3.0f, 0.0f, 0.0f}};
    const struct
    {
        f32 fU;
        Tevra_Vector_3 xExpected;
    } axCases[] = {
        {0.0f, {1.0f, 0.0f, 0.0f}},
        {1.0f, {2.0f, 1.0f, 0.0f}},
        // y = 0.5 (u + 4 u^2 - 3 u^3); x stays linear (evenly spaced points).
        {0.5f, {1.5f, 0.5625f, 0.0f}},
        {0.25f, {1.25f, 0.5f * (0.25f + 0.25f - 0.046875f), 0.0f}},
    };
    for (const auto& rxCase : axCases)
    {
        Tevra_Vector_3 xPoint;
        Tevra_Cutscene_Track::EvaluateCubicSpline(axPoints, rxCase.fU, xPoint);
        SCOPED_TRACE(rxCase.fU);
        ExpectNear(xPoint, rxCase.xExpected);
    }
}

TEST(CutsceneTrackTest, TheLengthIsTheChordOrTheSumOfTwentyChords)
{
    // Evenly spaced points on a line: the curve is the straight piece from P1 to P2 either way.
    const Tevra_Vector_3 axLine[4] = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 3.0f}, {0.0f, 0.0f, 6.0f}, {0.0f, 0.0f, 9.0f}};
    EXPECT_NEAR(Tevra_Cutscene_Track::GetSegmentLength(axLine, false), 3.0f, 1.0e-5f);
    EXPECT_NEAR(Tevra_Cutscene_Track::GetLength(axLine), 3.0f, 1.0e-5f);

    // A bent segment: the straight form ignores the outer points, the curved one follows the bow.
    const Tevra_Vector_3 axBent[4] = {{0.0f, 0.0f, -4.0f}, {0.0f, 0.0f, 0.0f}, {4.0f, 0.0f, 0.0f}, {4.0f, 0.0f, -4.0f}};
    EXPECT_FLOAT_EQ(Tevra_Cutscene_Track::GetSegmentLength(axBent, true), 4.0f);
    f32 fExpected = 0.0f;
    Tevra_Vector_3 xPrevious = axBent[1];
    for (u32 u = 1; u <= 20; ++u)
    {
        Tevra_Vector_3 xPoint;
        Tevra_Cutscene_Track::EvaluateCubicSpline(axBent, u * 0.05f, xPoint);
        fExpected += (xPoint - xPrevious).Magnitude();
        xPrevious = xPoint;
    }
    const f32 fCurved = Tevra_Cutscene_Track::GetSegmentLength(axBent, false);
    EXPECT_NEAR(fCurved, fExpected, 1.0e-4f);
    EXPECT_GT(fCurved, 4.1f);
}

TEST(CutsceneTrackTest, AParameterOutsideTheSegmentIsReported)
{
    const Tevra_Vector_3 axPoints[4] = {{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {2.0f, 0.0f, 0.0f}, {3.0f, 0.0f, 0.0f}};
    for (const f32 fU : {-0.01f, 1.01f})
    {
        AssertCapture xAsserts;
        Tevra_Vector_3 xPoint;
        Tevra_Cutscene_Track::EvaluateCubicSpline(axPoints, fU, xPoint);
        EXPECT_TRUE(xAsserts.HasMessage("cubic spline parameter out of range")) << fU;
    }
}

namespace
{
using Track = Tevra_Cutscene_Track;

struct Pivot
{
    Tevra_Vector_3 xPosition;
    f32 fTime;
    u32 uFlags = 0;
    f32 fHold = -1.0f; // below 0: the track has no holds
    Tevra_Quat xRotation = {};
};

Track MakeTrack(std::initializer_list<Pivot> xPivots, u32 uTrackFlags = 0)
{
    Tevra_CutsceneTrackRecord xRecord;
    for (const Pivot& rxPivot : xPivots)
    {
        xRecord.m_axPositions.push_back(rxPivot.xPosition);
        xRecord.m_afTimes.push_back(rxPivot.fTime);
        xRecord.m_auPivotFlags.push_back(rxPivot.uFlags);
        xRecord.m_axRotations.push_back(rxPivot.xRotation);
        if (rxPivot.fHold >= 0.0f)
            xRecord.m_afHoldTimes.push_back(rxPivot.fHold);
    }
    xRecord.m_uTrackFlags = uTrackFlags;
    Track xTrack;
    EXPECT_TRUE(xTrack.SetFromRecord(xRecord));
    return xTrack;
}

Tevra_Vector_3 PositionAt(const Track& rxTrack, f32 fTime, const Track* pxNext = nullptr)
{
    Tevra_Vector_3 xPosition;
    rxTrack.GetPosition(fTime, xPosition, pxNext);
    return xPosition;
}

Tevra_Vector_3 ForwardAt(const Track& rxTrack, f32 fTime)
{
    Tevra_Matrix xOrientation;
    rxTrack.GetOrientation(fTime, xOrientation);
    return xOrientation.Transform({0.0f, 0.0f, 1.0f});
}
} // namespace

TEST(CutsceneTrackTest, OnePivotIsItsPointAtRest)
{
    Tevra_Quat xTurn;
    xTurn.FromAxisAngle(1.5707963f, {0.0f, 1.0f, 0.0f});
    const Track xTrack = MakeTrack({{{3.0f, 1.0f, 2.0f}, 4.0f, 0, -1.0f, xTurn}});
    for (f32 fTime : {-10.0f, 4.0f, 100.0f})
    {
        ExpectNear(PositionAt(xTrack, fTime), {3.0f, 1.0f, 2.0f});
        EXPECT_EQ(xTrack.GetSpeed(fTime), 0.0f);
        ExpectNear(ForwardAt(xTrack, fTime), xTurn.Rotate({0.0f, 0.0f, 1.0f}));
    }
    EXPECT_EQ(xTrack.GetEndTime(), 4.0f);
}

// Two pivots: the reflected end points make the spline the straight line, travelled evenly; before the first time
// the actor waits at the first pivot, after the end at the last, unless time loops.
TEST(CutsceneTrackTest, TwoPivotsMakeAStraightLineTravelledEvenly)
{
    const Track xTrack = MakeTrack({{{0.0f, 0.0f, 0.0f}, 1.0f}, {{8.0f, 0.0f, 6.0f}, 3.0f}});
    const Track xLooped = MakeTrack({{{0.0f, 0.0f, 0.0f}, 1.0f}, {{8.0f, 0.0f, 6.0f}, 3.0f}}, Track::FLAG_LOOP_TIME);
    const struct
    {
        const Track* pxTrack;
        f32 fTime;
        Tevra_Vector_3 xExpected;
    } axCases[] = {
        {&xTrack, 0.0f, {0.0f, 0.0f, 0.0f}}, {&xTrack, 1.5f, {2.0f, 0.0f, 1.5f}}, {&xTrack, 2.0f, {4.0f, 0.0f, 3.0f}},
        {&xTrack, 3.0f, {8.0f, 0.0f, 6.0f}}, {&xTrack, 9.0f, {8.0f, 0.0f, 6.0f}}, {&xLooped, 4.0f, {4.0f, 0.0f, 3.0f}},
        {&xLooped, 6.5f, {6.0f, 0.0f, 4.5f}},
    };
    for (const auto& rxCase : axCases)
    {
        SCOPED_TRACE(rxCase.fTime);
        ExpectNear(PositionAt(*rxCase.pxTrack, rxCase.fTime), rxCase.xExpected);
    }
    EXPECT_FLOAT_EQ(xTrack.GetTotalDistance(), 10.0f);
    EXPECT_FLOAT_EQ(xTrack.GetSpeed(2.0f), 5.0f);
    EXPECT_EQ(xTrack.GetSpeed(3.5f), 0.0f);
    ExpectNear(ForwardAt(xTrack, 2.0f), {0.8f, 0.0f, 0.6f});
}

// A hold keeps the actor at its pivot with speed 0, then the segment runs in what is left of its time.
TEST(CutsceneTrackTest, AHoldWaitsAtThePivot)
{
    const Track xTrack = MakeTrack({{{0.0f, 0.0f, 0.0f}, 0.0f, 0, 0.5f}, {{4.0f, 0.0f, 0.0f}, 1.0f, 0, 0.25f}});
    ExpectNear(PositionAt(xTrack, 0.25f), {0.0f, 0.0f, 0.0f});
    EXPECT_EQ(xTrack.GetSpeed(0.25f), 0.0f);
    ExpectNear(PositionAt(xTrack, 0.75f), {2.0f, 0.0f, 0.0f});
    EXPECT_FLOAT_EQ(xTrack.GetSpeed(0.75f), 8.0f);
    EXPECT_FLOAT_EQ(xTrack.GetEndTime(), 1.25f);
}

// On a curve whose pivots are unevenly spaced, the plain parameter runs faster where the control points are far
// apart; with the distance table each equal step of time covers an equal stretch of the path.
TEST(CutsceneTrackTest, TheDistanceTableGivesAnEvenSpeed)
{
    auto Spread = [](u32 uFlags) {
        const Track xTrack = MakeTrack(
            {{{0.0f, 0.0f, 0.0f}, 0.0f}, {{1.0f, 0.0f, 1.0f}, 1.0f}, {{9.0f, 0.0f, 0.0f}, 2.0f}, {{10.0f, 0.0f, 4.0f}, 3.0f}},
            uFlags);
        f32 fShortest = 1e30f, fLongest = 0.0f;
        Tevra_Vector_3 xPrevious = PositionAt(xTrack, 1.0f);
        for (u32 u = 1; u <= 10; ++u)
        {
            const Tevra_Vector_3 xPoint = PositionAt(xTrack, 1.0f + 0.1f * static_cast<f32>(u));
            const f32 fStep = (xPoint - xPrevious).Magnitude();
            fShortest = std::min(fShortest, fStep);
            fLongest = std::max(fLongest, fStep);
            xPrevious = xPoint;
        }
        return fLongest / fShortest;
    };
    EXPECT_GT(Spread(0), 1.2f);
    EXPECT_LT(Spread(Track::FLAG_EVEN_SPEED), 1.02f);
}

// Eased: a pivot flagged to stop has speed 0, so the actor slows into it and leaves it from rest; the speeds
// between come from the neighbouring distances and times.
TEST(CutsceneTrackTest, EasingComesToRestAtAStopPivot)
{
    const Track xTrack = MakeTrack({{{0.0f, 0.0f, 0.0f}, 0.0f},
                                    {{10.0f, 0.0f, 0.0f}, 1.0f, Track::PIVOT_STRAIGHT | Track::PIVOT_STOP},
                                    {{20.0f, 0.0f, 0.0f}, 2.0f}},
                                   Track::FLAG_EASED);
    EXPECT_EQ(xTrack.GetPivotSpeed(1), 0.0f);
    EXPECT_GT(xTrack.GetPivotSpeed(0), 0.0f);
    EXPECT_NEAR(xTrack.GetSpeed(0.999f), 0.0f, 0.2f);
    EXPECT_NEAR(xTrack.GetSpeed(1.001f), 0.0f, 0.2f);
    EXPECT_GT(xTrack.GetSpeed(1.5f), 10.0f);
    // Slow near the stop: the last tenth of a second before it covers far less than a tenth of the way.
    EXPECT_LT(10.0f - PositionAt(xTrack, 0.9f).x, 0.5f);
    ExpectNear(PositionAt(xTrack, 1.0f), {10.0f, 0.0f, 0.0f});
}

// The orientation follows the travel, flattened unless the track keeps the vertical; with the rotations flag it is
// the pivots' rotations between them.
TEST(CutsceneTrackTest, TheOrientationFollowsTheTravelOrTheRotations)
{
    const Tevra_Vector_3 xUp = {0.0f, 6.0f, 8.0f};
    ExpectNear(ForwardAt(MakeTrack({{{0.0f, 0.0f, 0.0f}, 0.0f}, {xUp, 1.0f}}), 0.5f), {0.0f, 0.0f, 1.0f});
    ExpectNear(ForwardAt(MakeTrack({{{0.0f, 0.0f, 0.0f}, 0.0f}, {xUp, 1.0f}}, Track::FLAG_KEEP_VERTICAL), 0.5f),
               {0.0f, 0.6f, 0.8f});
    ExpectNear(ForwardAt(MakeTrack({{{0.0f, 0.0f, 0.0f}, 0.0f}, {{0.0f, 5.0f, 0.0f}, 1.0f}}), 0.5f), {1.0f, 0.0f, 0.0f});

    Tevra_Quat xQuarter;
    xQuarter.FromAxisAngle(1.5707963f, {0.0f, 1.0f, 0.0f});
    const Track xTurning =
        MakeTrack({{{0.0f, 0.0f, 0.0f}, 0.0f, 0, -1.0f, {}}, {{0.0f, 0.0f, 1.0f}, 1.0f, 0, -1.0f, xQuarter}},
                  Track::FLAG_ROTATIONS);
    ExpectNear(ForwardAt(xTurning, 1.0f), {1.0f, 0.0f, 0.0f});
    ExpectNear(ForwardAt(xTurning, 0.5f), {0.70710678f, 0.0f, 0.70710678f});
}

// After its end a blending track moves towards the next track's start, reaching it at the next track's first time.
TEST(CutsceneTrackTest, ABlendingTrackMovesOnToTheNext)
{
    const Track xFirst = MakeTrack({{{0.0f, 0.0f, 0.0f}, 0.0f}, {{2.0f, 0.0f, 0.0f}, 2.0f}}, Track::FLAG_BLEND_TO_NEXT);
    const Track xNext = MakeTrack({{{2.0f, 0.0f, 4.0f}, 4.0f}, {{2.0f, 0.0f, 8.0f}, 5.0f}});
    ExpectNear(PositionAt(xFirst, 3.0f, &xNext), {2.0f, 0.0f, 2.0f});
    ExpectNear(PositionAt(xFirst, 9.0f, &xNext), {2.0f, 0.0f, 4.0f});
    ExpectNear(PositionAt(xFirst, 3.0f), {2.0f, 0.0f, 0.0f});
}

// A track needs a pivot; one that has none is refused and the track stays as it was.
TEST(CutsceneTrackTest, ATrackOfNoPivotsIsRefused)
{
    Track xTrack = MakeTrack({{{1.0f, 2.0f, 3.0f}, 0.0f}});
    AssertCapture xAsserts;
    EXPECT_FALSE(xTrack.SetFromRecord(Tevra_CutsceneTrackRecord()));
    EXPECT_TRUE(xAsserts.HasMessage("numberOfPoints>=1"));
    ExpectNear(PositionAt(xTrack, 0.0f), {1.0f, 2.0f, 3.0f});
}
