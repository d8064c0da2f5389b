/*
 * Checks vector arithmetic on small hand-worked values, mostly for three components, with
 * normalising and clamping tried on the two- and four-component types too.
 */
#include "Independent/Core/Tevra_Vector_3.h"

#include "Independent/Core/Tevra_Vector_2.h"
#include "Independent/Core/Tevra_Vector_4.h"

#include <gtest/gtest.h>

TEST(Tevra_Vector_3, NormaliseReturnsTheOldLengthAndLeavesZeroAlone)
{
    Tevra_Vector_3 xVector(0.0f, 3.0f, -4.0f);
    // A 3-4-5 triangle: the length 5 is returned and each component is divided by it, 3 / 5 = 0.6.
    EXPECT_FLOAT_EQ(xVector.Normalise(), 5.0f);
    EXPECT_FLOAT_EQ(xVector.y, 0.6f);
    EXPECT_FLOAT_EQ(xVector.z, -0.8f);

    Tevra_Vector_3 xZero;
    // A zero vector has no direction; it must stay zero rather than turn into NaN through 0 / 0.
    EXPECT_EQ(xZero.Normalise(), 0.0f);
    EXPECT_EQ(xZero, Tevra_Vector_3());

    Tevra_Vector_2 xFlat(-6.0f, 8.0f);
    EXPECT_FLOAT_EQ(xFlat.Normalise(), 10.0f);
    EXPECT_FLOAT_EQ(xFlat.x, -0.6f);
    Tevra_Vector_2 xFlatZero;
    EXPECT_EQ(xFlatZero.Normalise(), 0.0f);
    EXPECT_EQ(xFlatZero.x, 0.0f);
}

TEST(Tevra_Vector_3, CrossProductIsThisTimesOther)
{
    const Tevra_Vector_3 xX(1.0f, 0.0f, 0.0f);
    const Tevra_Vector_3 xY(0.0f, 1.0f, 0.0f);
    EXPECT_EQ(xX.CrossProduct(xY), Tevra_Vector_3(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(xY.CrossProduct(xX), Tevra_Vector_3(0.0f, 0.0f, -1.0f));
    // By components: 2*6 - 3*5 = -3, 3*4 - 1*6 = 6, 1*5 - 2*4 = -3.
    EXPECT_EQ(Tevra_Vector_3(1, 2, 3).CrossProduct({4, 5, 6}), Tevra_Vector_3(-3.0f, 6.0f, -3.0f));
}

TEST(Tevra_Vector_3, WithinDistanceIsStrict)
{
    const Tevra_Vector_3 xOrigin;
    // The limit is compared with the squared distance, 1 + 1 + 0 = 2, not with 1.41. A limit of
    // exactly 2 fails.
    EXPECT_TRUE(xOrigin.IsWithinDistance({1.0f, 1.0f, 0.0f}, 2.01f));
    EXPECT_FALSE(xOrigin.IsWithinDistance({1.0f, 1.0f, 0.0f}, 2.0f));
}

TEST(Tevra_Vector_3, ClampsRaiseOrLowerEachComponent)
{
    Tevra_Vector_2 xTwo(-1.0f, 2.0f);
    xTwo.ClampToMinimum(0.0f);
    EXPECT_EQ(xTwo.x, 0.0f);
    EXPECT_EQ(xTwo.y, 2.0f);

    Tevra_Vector_3 xThree(-1.0f, 0.5f, 2.0f);
    // One-sided: 2 comes down to 1, while -1 stays until the minimum is applied.
    xThree.ClampToMaximum(1.0f);
    EXPECT_EQ(xThree, Tevra_Vector_3(-1.0f, 0.5f, 1.0f));
    xThree.ClampToMinimum(0.0f);
    EXPECT_EQ(xThree, Tevra_Vector_3(0.0f, 0.5f, 1.0f));

    Tevra_Vector_4 xFour(3.0f, -3.0f, 0.25f, 1.0f);
    xFour.ClampToMaximum(0.5f);
    xFour.ClampToMinimum(-0.5f);
    EXPECT_EQ(xFour.x, 0.5f);
    EXPECT_EQ(xFour.y, -0.5f);
    EXPECT_EQ(xFour.z, 0.25f);
    EXPECT_EQ(xFour.w, 0.5f);
}
