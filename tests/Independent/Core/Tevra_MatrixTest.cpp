#include "Independent/Core/Tevra_Matrix.h"

#include "Independent/Core/Tevra_Euler_3.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
void ExpectVectorNear(const Tevra_Vector_3& xActual, const Tevra_Vector_3& xExpected, f32 fTolerance)
{
    EXPECT_NEAR(xActual.x, xExpected.x, fTolerance);
    EXPECT_NEAR(xActual.y, xExpected.y, fTolerance);
    EXPECT_NEAR(xActual.z, xExpected.z, fTolerance);
}

Tevra_Vector_3 Column(const Tevra_Matrix& xMatrix, u32 uColumn)
{
    return {xMatrix.Get(0, uColumn), xMatrix.Get(1, uColumn), xMatrix.Get(2, uColumn)};
}
} // namespace

TEST(Tevra_Matrix, RowsTransformAndMultiplyInOrder)
{
    // Row by row: row i gives component i.
    const Tevra_Matrix xA(1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f, 10.0f);
    Tevra_Vector_3 xVector(1.0f, 0.0f, -1.0f);
    xVector.MultiplyByMatrix(xA);
    EXPECT_EQ(xVector, Tevra_Vector_3(-2.0f, -2.0f, -3.0f));

    // this x other, and the result may alias an operand.
    const Tevra_Matrix xB(0.0f, 1.0f, 0.0f, -1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 2.0f);
    Tevra_Matrix xProduct;
    xA.Multiply(xB, xProduct);
    const Tevra_Matrix xExpected(-2.0f, 1.0f, 6.0f, -5.0f, 4.0f, 12.0f, -8.0f, 7.0f, 20.0f);
    EXPECT_TRUE(xProduct.IsApproximatelyEqual(xExpected, 1e-6f));
    Tevra_Matrix xAliased = xA;
    xAliased.Multiply(xB, xAliased);
    EXPECT_TRUE(xAliased.IsApproximatelyEqual(xExpected, 1e-6f));

    Tevra_Matrix xTransposed = xA;
    xTransposed.Transpose();
    EXPECT_TRUE(xTransposed.IsApproximatelyEqual(Tevra_Matrix(1, 4, 7, 2, 5, 8, 3, 6, 10), 1e-6f));

    // Approximate equality is strict.
    Tevra_Matrix xOff = Tevra_Matrix::Identity;
    xOff.m[8] = 1.5f;
    EXPECT_FALSE(xOff.IsApproximatelyEqual(Tevra_Matrix::Identity, 0.5f));
    EXPECT_TRUE(xOff.IsApproximatelyEqual(Tevra_Matrix::Identity, 0.5001f));
}

TEST(Tevra_Matrix, FromDirectionPointsTheForwardAxis)
{
    const Tevra_Vector_3 axDirections[] = {
        {0.0f, 0.0f, 1.0f}, {3.0f, 0.0f, 0.0f}, {1.0f, 2.0f, -2.0f}, {0.0f, 5.0f, 0.0f}, {0.0f, -1.0f, 0.0f},
    };
    for (const Tevra_Vector_3& xDirection : axDirections)
    {
        Tevra_Matrix xMatrix;
        xMatrix.FromDirection(xDirection);
        Tevra_Vector_3 xUnit = xDirection;
        xUnit.Normalise();

        Tevra_Vector_3 xForward(0.0f, 0.0f, 1.0f);
        xForward.MultiplyByMatrix(xMatrix);
        ExpectVectorNear(xForward, xUnit, 1e-6f);

        // Orthonormal and right-handed: right x up = forward.
        const Tevra_Vector_3 xRight = Column(xMatrix, 0);
        const Tevra_Vector_3 xUp = Column(xMatrix, 1);
        EXPECT_NEAR(xRight.Magnitude(), 1.0f, 1e-6f);
        EXPECT_NEAR(xUp.Magnitude(), 1.0f, 1e-6f);
        EXPECT_NEAR(xRight.DotProduct(xUp), 0.0f, 1e-6f);
        ExpectVectorNear(xRight.CrossProduct(xUp), xUnit, 1e-6f);
    }

    // Straight ahead is the identity; a horizontal direction keeps the right vector level.
    Tevra_Matrix xMatrix;
    xMatrix.FromDirection({0.0f, 0.0f, 4.0f});
    EXPECT_TRUE(xMatrix.IsApproximatelyEqual(Tevra_Matrix::Identity, 1e-6f));
    xMatrix.FromDirection({1.0f, 0.5f, 1.0f});
    EXPECT_EQ(Column(xMatrix, 0).y, 0.0f);
}

TEST(Tevra_Euler_3, MatrixRoundTripIncludingThePoles)
{
    struct Case
    {
        Tevra_Euler_3 xAngles;
        Tevra_Euler_3 xExpected; // the angles read back (at the poles the roll folds into the yaw)
    };
    const Case axCases[] = {
        {{0.3f, -1.2f, 0.7f}, {0.3f, -1.2f, 0.7f}},
        {{-0.9f, 2.5f, -2.0f}, {-0.9f, 2.5f, -2.0f}},
        {{0.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 0.0f}},
        {{1.5707964f, 0.8f, 0.3f}, {1.5707964f, 0.5f, 0.0f}},
        {{-1.5707964f, 0.8f, 0.3f}, {-1.5707964f, 1.1f, 0.0f}},
    };
    for (const Case& xCase : axCases)
    {
        Tevra_Matrix xMatrix;
        xCase.xAngles.ToMatrix(xMatrix);
        Tevra_Euler_3 xBack;
        xBack.SetFromMatrix(xMatrix);
        EXPECT_NEAR(xBack.x, xCase.xExpected.x, 1e-3f);
        EXPECT_NEAR(xBack.y, xCase.xExpected.y, 1e-3f);
        EXPECT_NEAR(xBack.z, xCase.xExpected.z, 1e-3f);

        // Whatever the angles read back as, they give the same matrix.
        Tevra_Matrix xAgain;
        xBack.ToMatrix(xAgain);
        EXPECT_TRUE(xAgain.IsApproximatelyEqual(xMatrix, 1e-3f));
    }

    // Yaw alone is a turn about the vertical axis: forward (0, 0, 1) goes to (sin y, 0, cos y).
    Tevra_Matrix xYaw;
    Tevra_Euler_3(0.0f, 0.6f, 0.0f).ToMatrix(xYaw);
    Tevra_Vector_3 xForward(0.0f, 0.0f, 1.0f);
    xForward.MultiplyByMatrix(xYaw);
    ExpectVectorNear(xForward, {std::sin(0.6f), 0.0f, std::cos(0.6f)}, 1e-6f);
}
