// The line tests' geometric primitives and the request record's defaults.

#include "Independent/Core/Tevra_BoundingBox.h"
#include "Independent/Core/Tevra_LOS.h"
#include "Support/AssertCapture.h"

#include <gtest/gtest.h>

TEST(LOSPrimitives, RayAgainstASphere)
{
    // The sphere spans z = 8 to 12 on the ray's own axis, so the entry distance from the origin is
    // 10 - 2 = 8.
    const Tevra_Vector_3 xCentre(0.0f, 0.0f, 10.0f);
    const Tevra_Vector_3 xForward(0.0f, 0.0f, 1.0f);
    f32 fDistance = -1.0f;
    EXPECT_TRUE(Tevra_LOS::RayIntersectsSphere(Tevra_Vector_3(), xForward, xCentre, 2.0f, &fDistance));
    EXPECT_FLOAT_EQ(fDistance, 8.0f);
    // This start lies 1 from the centre, within the radius of 2. The output still holds 8 from the
    // call before, so reading 0 shows that it was written.
    EXPECT_TRUE(Tevra_LOS::RayIntersectsSphere(Tevra_Vector_3(0.0f, 1.0f, 10.0f), xForward, xCentre, 2.0f, &fDistance));
    EXPECT_EQ(fDistance, 0.0f); // from inside
    // The whole sphere is behind this start, and the backward part of the line does not count.
    EXPECT_FALSE(Tevra_LOS::RayIntersectsSphere(Tevra_Vector_3(0.0f, 0.0f, 20.0f), xForward, xCentre, 2.0f));
    // The ray passes 3 to the side of the centre, more than the radius.
    EXPECT_FALSE(Tevra_LOS::RayIntersectsSphere(Tevra_Vector_3(3.0f, 0.0f, 0.0f), xForward, xCentre, 2.0f));
}

TEST(LOSPrimitives, RayAgainstATriangleKnowsWhichSideItMeets)
{
    // The triangle's normal (b - a) x (c - a) points to -z.
    const Tevra_Vector_3 xA(-1.0f, -1.0f, 5.0f), xB(-1.0f, 2.0f, 5.0f), xC(2.0f, -1.0f, 5.0f);
    bool bFront = false;
    // The ray runs along +z against the normal, which makes this the front side.
    EXPECT_FLOAT_EQ(Tevra_LOS::RayIntersectsTriangle(Tevra_Vector_3(), Tevra_Vector_3(0, 0, 1), xA, xB, xC, bFront),
                    5.0f);
    EXPECT_TRUE(bFront);
    // The same plane is met from z = 10 while moving along the normal, so the distance is again 5
    // but the side flag turns false.
    EXPECT_FLOAT_EQ(
        Tevra_LOS::RayIntersectsTriangle(Tevra_Vector_3(0, 0, 10), Tevra_Vector_3(0, 0, -1), xA, xB, xC, bFront), 5.0f);
    EXPECT_FALSE(bFront);
    // Behind the origin: returned as it is, negative.
    EXPECT_FLOAT_EQ(
        Tevra_LOS::RayIntersectsTriangle(Tevra_Vector_3(0, 0, 10), Tevra_Vector_3(0, 0, 1), xA, xB, xC, bFront), -5.0f);
    EXPECT_EQ(Tevra_LOS::RayIntersectsTriangle(Tevra_Vector_3(), Tevra_Vector_3(1, 0, 0), xA, xB, xC, bFront),
              Tevra_LOS::NO_HIT); // parallel
    // The plane is crossed at (3, 3, 5), but the slanted edge runs along x + y = 1, so the point
    // is outside.
    EXPECT_EQ(Tevra_LOS::RayIntersectsTriangle(Tevra_Vector_3(3, 3, 0), Tevra_Vector_3(0, 0, 1), xA, xB, xC, bFront),
              Tevra_LOS::NO_HIT); // beside it
}

TEST(LOSPrimitives, SegmentAgainstABox)
{
    const Tevra_BoundingBox xBox(-1.0f, 1.0f, -1.0f, 1.0f, -1.0f, 1.0f);
    f32 fFraction = -1.0f;
    bool bInside = false;
    Tevra_Vector_3 xNormal;
    Tevra_Vector_3 xPoint;
    const Tevra_Vector_3 xDelta(0.0f, 0.0f, 2.0f);
    ASSERT_TRUE(Tevra_LOS::SegmentIntersectsBox(Tevra_Vector_3(0.5f, 0.0f, 0.0f), xDelta, xBox, &fFraction, &xPoint,
                                                &bInside, &xNormal));
    // A start inside the box gives fraction 0, and the normal is the delta negated at its full
    // length, not a unit vector.
    EXPECT_EQ(fFraction, 0.0f);
    EXPECT_TRUE(bInside);
    EXPECT_EQ(xNormal, Tevra_Vector_3(0.0f, 0.0f, -2.0f));

    // A box beyond the end of the delta is still reported, with its fraction above 1.
    ASSERT_TRUE(Tevra_LOS::SegmentIntersectsBox(Tevra_Vector_3(0.0f, 0.0f, -9.0f), xDelta, xBox, &fFraction, &xPoint,
                                                &bInside, &xNormal));
    // The near face at z = -1 is 8 away and the delta is 2 long, so the fraction is 8 / 2 = 4.
    // Callers who want only hits within the segment must compare it with 1.
    EXPECT_FLOAT_EQ(fFraction, 4.0f);
    EXPECT_FALSE(bInside);
    EXPECT_EQ(xNormal, Tevra_Vector_3(0.0f, 0.0f, -1.0f));
    EXPECT_EQ(xPoint, Tevra_Vector_3(0.0f, 0.0f, -1.0f));
    // At x = 2 with no movement in x, the line never enters the box's x range.
    EXPECT_FALSE(Tevra_LOS::SegmentIntersectsBox(Tevra_Vector_3(2.0f, 0.0f, -9.0f), xDelta, xBox));
    EXPECT_FALSE(Tevra_LOS::SegmentIntersectsBox(Tevra_Vector_3(0.0f, 0.0f, -9.0f), xDelta * -1.0f, xBox));
    // Points on the boundary count as contained, even a corner.
    EXPECT_TRUE(xBox.ContainsPoint(Tevra_Vector_3(1.0f, -1.0f, 1.0f)));
    EXPECT_FALSE(xBox.ContainsPoint(Tevra_Vector_3(1.001f, 0.0f, 0.0f)));
}

TEST(LOSPrimitives, HalfLineToSegmentDistance)
{
    const Tevra_Vector_3 xUp(0.0f, 1.0f, 0.0f);
    struct Case
    {
        Tevra_Vector_3 xP1;
        // An extent added to xP1, not a second end point: the first case runs from z = -1 to z =
        // 1.
        Tevra_Vector_3 xV;
        f32 fDistanceSquared;
    };
    const Case axCases[] = {
        {{3.0f, 5.0f, -1.0f}, {0.0f, 0.0f, 2.0f}, 9.0f},   // a segment across, beside the line
        {{2.0f, -4.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, 4.0f + 9.0f}, // behind the start: its nearest end to the start
        {{0.0f, 2.0f, 4.0f}, {0.0f, 3.0f, 0.0f}, 16.0f},  // parallel
        {{-1.0f, 3.0f, 0.0f}, {2.0f, 0.0f, 0.0f}, 0.0f},  // crossing it
    };
    // The first line acts as a half-line although xUp has length 1. Stopping at y = 1 would give 9
    // + 16 = 25 for the first case.
    for (const Case& rxCase : axCases)
        EXPECT_NEAR(Tevra_LOS::SegmentSegmentDistanceSquared(Tevra_Vector_3(), xUp, rxCase.xP1, rxCase.xV),
                    rxCase.fDistanceSquared, 1e-5f);
}

TEST(LOSQuery, SettersNameTheLineAndResetTheMasks)
{
    Tevra_LOS_Query xQuery;
    EXPECT_EQ(xQuery.m_uPolyFlagsToIgnore, 8u);
    EXPECT_EQ(xQuery.m_uPolyFlagsToTestFor, 0xFFFFFFFFu);
    // Coarse mode and both masks are moved off their defaults here, so the next setter has
    // something to restore.
    xQuery.SetFull(Tevra_Vector_3(), Tevra_Vector_3(1, 0, 0), 1234, 10.0f, true, 0, 2);
    xQuery.SetWithDistance(Tevra_Vector_3(1, 2, 3), Tevra_Vector_3(0, 1, 0), 999, 50.0f);
    EXPECT_EQ(xQuery.m_fMaxDistance, 50.0f);
    EXPECT_FALSE(xQuery.m_bCoarse);
    EXPECT_EQ(xQuery.m_uPolyFlagsToIgnore, 8u);
    EXPECT_EQ(xQuery.m_uPolyFlagsToTestFor, 0xFFFFFFFFu);
    // Created after the earlier setter calls, so the single report counted comes from the call
    // below.
    AssertCapture xCapture;
    xQuery.SetFull(Tevra_Vector_3(), Tevra_Vector_3(1, 0, 0), 999, 1.0f, false, 8, 0);
    EXPECT_EQ(xCapture.Count(), 1u);
}
