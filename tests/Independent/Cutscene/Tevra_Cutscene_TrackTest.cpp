// The static spline operations of a cutscene track: the Catmull-Rom point of one segment and its chord length.

#include "Independent/Cutscene/Tevra_Cutscene_Track.h"
#include "Support/AssertCapture.h"

#include <gtest/gtest.h>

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
