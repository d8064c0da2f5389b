// The graph as an editable curve: its phantom end points, the insertion order of control points, the spline
// through them, clamping, and the discrete samples refreshed from it.

#include "Independent/Core/Tevra_Graph.h"
#include "Support/AssertCapture.h"

#include <gtest/gtest.h>

TEST(GraphCurveTest, AFreshCurveRunsFromStartToEndWithPhantomEnds)
{
    Tevra_Graph xGraph;
    xGraph.Initialise(2, 0.0f, 1.0f);
    const Tevra_GraphControlPoint* pxFirst = xGraph.GetControlPoints();
    ASSERT_TRUE(pxFirst);
    EXPECT_FLOAT_EQ(pxFirst->m_fX, -1.0f);
    EXPECT_FLOAT_EQ(pxFirst->m_fY, -1.0f);
    const Tevra_GraphControlPoint* pxLast = pxFirst->m_pxNext->m_pxNext->m_pxNext;
    EXPECT_FLOAT_EQ(pxLast->m_fX, 2.0f);
    EXPECT_FLOAT_EQ(pxLast->m_fY, 2.0f);
    EXPECT_EQ(pxLast->m_pxNext, nullptr);

    const struct
    {
        f32 fX;
        f32 fValue;
    } axCases[] = {{0.0f, 0.0f}, {0.5f, 0.5f}, {1.0f, 1.0f}, {-0.5f, -0.5f}, {5.0f, 2.0f}};
    for (const auto& rxCase : axCases)
        EXPECT_FLOAT_EQ(xGraph.Evaluate(rxCase.fX), rxCase.fValue) << "x = " << rxCase.fX;
    // The samples were refreshed from the curve; the lookup holds its ends outside 0..1.
    EXPECT_FLOAT_EQ(xGraph.GetDiscreteSample(-0.5f), 0.0f);
    EXPECT_FLOAT_EQ(xGraph.GetDiscreteSample(1.0f), 1.0f);
    EXPECT_FLOAT_EQ(xGraph.GetDiscreteSample(3.0f), 1.0f);
}

TEST(GraphCurveTest, APointJoinsBeforeOthersOfItsXAndShapesTheSpline)
{
    Tevra_Graph xGraph;
    xGraph.Initialise(2, 0.0f, 1.0f);
    Tevra_GraphControlPoint* pxMiddle = xGraph.AddControlPoint(0.9f, 0.5f);
    Tevra_GraphControlPoint* pxTwin = xGraph.AddControlPoint(0.2f, 0.5f);
    ASSERT_TRUE(pxMiddle && pxTwin);
    EXPECT_EQ(pxTwin->m_pxNext, pxMiddle);
    EXPECT_EQ(pxTwin->m_pxPrevious->m_fX, 0.0f);

    Tevra_Graph xCurve;
    xCurve.Initialise(3, 0.0f, 1.0f);
    xCurve.AddControlPoint(0.8f, 0.5f);
    xCurve.UpdateEndPoints();
    xCurve.UpdateDiscreteSamples();
    EXPECT_FLOAT_EQ(xCurve.Evaluate(0.5f), 0.8f);
    EXPECT_FLOAT_EQ(xCurve.GetDiscreteSample(0.5f), 0.8f);
    // Between the points the spline passes above the straight line to the raised middle point.
    EXPECT_GT(xCurve.Evaluate(0.25f), 0.4f);

    xCurve.SetClamping(false, true, 0.0f, 0.6f);
    EXPECT_FLOAT_EQ(xCurve.Evaluate(0.5f), 0.6f);

    Tevra_Graph xOneSample;
    xOneSample.Initialise(1, 0.25f, 1.0f);
    EXPECT_FLOAT_EQ(*xOneSample.GetSample(0), 0.25f);
}

TEST(GraphCurveTest, MisuseIsReported)
{
    AssertCapture xAsserts;
    Tevra_Graph xGraph;
    EXPECT_EQ(xGraph.UpdateEndPoints(), nullptr);
    xGraph.SetClamping(true, false, 0.0f, 1.0f);
    EXPECT_TRUE(xAsserts.HasMessage("No points in graph"));
    EXPECT_TRUE(xAsserts.HasMessage("needs source data"));
    xGraph.Initialise(2, 0.0f, 1.0f);
    xGraph.SetClamping(true, true, 1.0f, 1.0f);
    EXPECT_TRUE(xAsserts.HasMessage("Minimum clamp is more or equal"));
}
