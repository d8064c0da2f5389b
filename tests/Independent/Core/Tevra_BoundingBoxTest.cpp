/*
 * Checks growing, moving, scaling and rotating an axis-aligned box, and measuring its distance to
 * a point. Boxes are written as minimum and maximum per axis, in the order X, Y, Z. Where the
 * arithmetic is exact in floating point the tests use a tolerance of 0, and rotations through a
 * quaternion and matrix are allowed 1e-5.
 */
#include "Independent/Core/Tevra_BoundingBox.h"

#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Core/Tevra_Quat.h"

#include "Support/AssertCapture.h"

#include <gtest/gtest.h>

namespace
{
void ExpectBoxNear(const Tevra_BoundingBox& xBox, const Tevra_BoundingBox& xExpected, f32 fTolerance)
{
    EXPECT_NEAR(xBox.MinX, xExpected.MinX, fTolerance);
    EXPECT_NEAR(xBox.MaxX, xExpected.MaxX, fTolerance);
    EXPECT_NEAR(xBox.MinY, xExpected.MinY, fTolerance);
    EXPECT_NEAR(xBox.MaxY, xExpected.MaxY, fTolerance);
    EXPECT_NEAR(xBox.MinZ, xExpected.MinZ, fTolerance);
    EXPECT_NEAR(xBox.MaxZ, xExpected.MaxZ, fTolerance);
}
} // namespace

TEST(Tevra_BoundingBox, EmptyBoxTakesTheFirstPointExactly)
{
    Tevra_BoundingBox xBox;
    // The empty box is inverted, with its minimum far above its maximum, so the first ordinary
    // point replaces both ends on every axis.
    EXPECT_EQ(xBox.MinX, 1e30f);
    EXPECT_EQ(xBox.MaxZ, -1e30f);

    xBox.AddPoint({1.0f, -2.0f, 3.0f});
    ExpectBoxNear(xBox, {1.0f, 1.0f, -2.0f, -2.0f, 3.0f, 3.0f}, 0.0f);
    xBox.AddPoint({-1.0f, 4.0f, 3.5f});
    ExpectBoxNear(xBox, {-1.0f, 1.0f, -2.0f, 4.0f, 3.0f, 3.5f}, 0.0f);
    EXPECT_EQ(xBox.GetCentre(), Tevra_Vector_3(0.0f, 1.0f, 3.25f));

    xBox.Translate({1.0f, 1.0f, -3.0f});
    ExpectBoxNear(xBox, {0.0f, 2.0f, -1.0f, 5.0f, 0.0f, 0.5f}, 0.0f);

    xBox.Reset();
    EXPECT_EQ(xBox.MinY, 1e30f);
    EXPECT_EQ(xBox.MaxY, -1e30f);
}

TEST(Tevra_BoundingBox, ScaleRefusesFactorsThatAreNotPositive)
{
    Tevra_BoundingBox xBox(-1.0f, 2.0f, -3.0f, 4.0f, 1.0f, 5.0f);
    // Scaling multiplies the coordinates about the origin, not the box's centre: X from -1..2
    // becomes -2..4.
    xBox.Scale({2.0f, 0.5f, 1.0f});
    ExpectBoxNear(xBox, {-2.0f, 4.0f, -1.5f, 2.0f, 1.0f, 5.0f}, 0.0f);

    AssertCapture xCapture;
    // One bad factor refuses the whole call, so X is not doubled here either. Zero is refused too,
    // as it would flatten the box.
    xBox.Scale({2.0f, -1.0f, 1.0f});
    xBox.Scale({0.0f, 1.0f, 1.0f});
    EXPECT_EQ(xCapture.Count(), 2u);
    EXPECT_TRUE(xCapture.HasMessage("Must scale by a +ve amount"));
    ExpectBoxNear(xBox, {-2.0f, 4.0f, -1.5f, 2.0f, 1.0f, 5.0f}, 0.0f);
}

TEST(Tevra_BoundingBox, TransformHoldsTheRotatedBox)
{
    const Tevra_BoundingBox xBox(1.0f, 3.0f, -1.0f, 1.0f, 0.0f, 4.0f);

    // A quarter turn about z: x goes to y, y to -x.
    Tevra_Quat xQuarter;
    xQuarter.FromAxisAngle(1.5707964f, {0.0f, 0.0f, 1.0f});
    Tevra_Matrix xMatrix;
    xQuarter.ToMatrix(xMatrix);
    Tevra_BoundingBox xTurned;
    xTurned.Transform(xBox, xMatrix);
    ExpectBoxNear(xTurned, {-1.0f, 1.0f, 1.0f, 3.0f, 0.0f, 4.0f}, 1e-5f);

    // An eighth turn: the square 2 x 2 cross-section centred on (2, 0) grows to a diagonal of 2 sqrt 2.
    Tevra_Quat xEighth;
    xEighth.FromAxisAngle(0.78539819f, {0.0f, 0.0f, 1.0f});
    xEighth.ToMatrix(xMatrix);
    Tevra_BoundingBox xInPlace = xBox;
    // Source and destination are the same box, so Transform must not overwrite an input value that
    // it still needs.
    xInPlace.Transform(xInPlace, xMatrix);
    const f32 fC = 1.41421356f; // the centre (2, 0) turned: (sqrt 2, sqrt 2)
    // Centre minus and plus half the diagonal, which is also sqrt 2, so X and Y both run from 0 to
    // about 2.83.
    ExpectBoxNear(xInPlace, {fC - fC, fC + fC, fC - fC, fC + fC, 0.0f, 4.0f}, 1e-5f);

    // The identity leaves it as it was.
    xTurned.Transform(xBox, Tevra_Matrix::Identity);
    ExpectBoxNear(xTurned, xBox, 0.0f);
}

TEST(Tevra_BoundingBox, DistanceSquaredCountsOnlyTheAxesOutside)
{
    const Tevra_BoundingBox xBox(0.0f, 2.0f, 0.0f, 2.0f, 0.0f, 2.0f);
    struct Case
    {
        Tevra_Vector_3 xPoint;
        f32 fExpected;
    };
    // Points inside or on a face give 0. Outside, the squared gaps add up: (-1, 4, 1) is 1 below
    // in X and 2 above in Y, so 1 + 4 = 5, and (3, -1, 4) gives 1 + 1 + 4 = 6.
    const Case axCases[] = {
        {{1.0f, 1.0f, 1.0f}, 0.0f},  {{2.0f, 0.0f, 2.0f}, 0.0f},   {{-3.0f, 1.0f, 1.0f}, 9.0f},
        {{5.0f, 1.0f, 1.0f}, 9.0f},  {{-1.0f, 4.0f, 1.0f}, 5.0f},  {{3.0f, -1.0f, 4.0f}, 6.0f},
    };
    for (const Case& xCase : axCases)
        EXPECT_EQ(xBox.DistanceSquaredTo(xCase.xPoint), xCase.fExpected);
}
