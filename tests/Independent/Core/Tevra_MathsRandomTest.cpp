/*
 * Checks the random direction, vector and Gaussian helpers by the range of their results and by
 * what they draw from the generator. There are two streams: the plain helpers use the main one and
 * the seeded helpers the secondary one. Tests read a stream's state around a call to prove that it
 * drew nothing or left the other stream alone.
 */
#include "Independent/Core/Tevra_MathsRandom.h"

#include "Independent/Core/Tevra_Random.h"

#include "Support/AssertCapture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Resets the generator before each test, so the streams start from a known state. Tests that
// expect no draw compare the main stream with that start, 0xFFFFFFFF and 0.
class Tevra_MathsRandomTest : public ::testing::Test
{
protected:
    void SetUp() override { Tevra_Random::Reset(); }

    static void ExpectMainStreamAt(u32 uX, u32 uY)
    {
        u32 uNowX = 0;
        u32 uNowY = 0;
        Tevra_Random::GetState(uNowX, uNowY);
        EXPECT_EQ(uNowX, uX);
        EXPECT_EQ(uNowY, uY);
    }
};

// Both vectors must have unit length, since the dot product is taken as the cosine. The clamp
// matters because rounding can push it just past 1, where acos gives NaN. The result has no sign,
// so it cannot tell left from right.
f32 AngleBetween(const Tevra_Vector_2& xA, const Tevra_Vector_2& xB)
{
    return std::acos(std::fmax(-1.0f, std::fmin(1.0f, xA.x * xB.x + xA.y * xB.y)));
}
} // namespace

TEST_F(Tevra_MathsRandomTest, GaussianKeepsItsSecondValueAndHasUnitSpread)
{
    // The pair comes from one accepted point: the second call must not draw.
    Tevra_Maths::RandomGaussian();
    u32 uX = 0;
    u32 uY = 0;
    Tevra_Random::GetState(uX, uY);
    Tevra_Maths::RandomGaussian();
    ExpectMainStreamAt(uX, uY);

    f64 dSum = 0.0;
    f64 dSumSquares = 0.0;
    // With 20000 samples the mean's standard error is about 0.007 and the variance's about 0.01,
    // so the tolerances of 0.03 and 0.05 leave over four standard errors of room.
    const int iCount = 20000;
    for (int i = 0; i < iCount; ++i)
    {
        const f64 d = Tevra_Maths::RandomGaussian();
        dSum += d;
        dSumSquares += d * d;
    }
    const f64 dMean = dSum / iCount;
    EXPECT_NEAR(dMean, 0.0, 0.03);
    // Variance as the mean of the squares less the square of the mean.
    EXPECT_NEAR(dSumSquares / iCount - dMean * dMean, 1.0, 0.05);
}

TEST_F(Tevra_MathsRandomTest, UnitDiscGivesUnitDirectionsFromItsOwnStream)
{
    for (int i = 0; i < 200; ++i)
    {
        EXPECT_NEAR(Tevra_Maths::RandomPointInUnitDisc().Magnitude(), 1.0f, 1e-6f);
        EXPECT_NEAR(Tevra_Maths::RandomPointInUnitDiscSeeded().Magnitude(), 1.0f, 1e-6f);
    }
    // Both streams started alike and took the same draws.
    u32 uMainX, uMainY, uSecondX, uSecondY;
    Tevra_Random::GetState(uMainX, uMainY);
    Tevra_Random::GetSecondaryState(uSecondX, uSecondY);
    EXPECT_EQ(uMainX, uSecondX);
    EXPECT_EQ(uMainY, uSecondY);
}

TEST_F(Tevra_MathsRandomTest, SegmentDirectionTurnsBetweenTheAnglesToBothSides)
{
    // Length 3 on purpose: the result must have unit length whatever the input's length.
    const Tevra_Vector_2 xDirection(0.0f, 3.0f);
    const Tevra_Vector_2 xUnit(0.0f, 1.0f);
    bool bSeenLeft = false;
    bool bSeenRight = false;
    for (int i = 0; i < 200; ++i)
    {
        // The outer angle comes before the inner one, and both are in radians from the direction.
        const Tevra_Vector_2 xResult = Tevra_Maths::ChooseRandomDirectionInSegment(xDirection, 0.8f, 0.3f);
        EXPECT_NEAR(xResult.Magnitude(), 1.0f, 1e-6f);
        const f32 fAngle = AngleBetween(xResult, xUnit);
        EXPECT_GE(fAngle, 0.3f - 1e-3f);
        EXPECT_LE(fAngle, 0.8f + 1e-3f);
        // The direction points along +y, so the sign of x tells the side.
        bSeenLeft |= xResult.x < 0.0f;
        bSeenRight |= xResult.x > 0.0f;
    }
    EXPECT_TRUE(bSeenLeft);
    EXPECT_TRUE(bSeenRight);

    // The larger length also comes first: the result is from 2 up to 5 long.
    const Tevra_Vector_2 xVector = Tevra_Maths::RandomVectorInSegment(xDirection, 0.8f, 0.3f, 5.0f, 2.0f);
    EXPECT_GE(xVector.Magnitude(), 2.0f - 1e-5f);
    EXPECT_LT(xVector.Magnitude(), 5.0f);
}

TEST_F(Tevra_MathsRandomTest, ZeroSegmentDirectionIsReportedAndReturned)
{
    AssertCapture xCapture;
    // Not exactly zero, but short enough to be treated as such; it comes back without being
    // normalised.
    const Tevra_Vector_2 xTiny(0.0f, 0.0005f);
    const Tevra_Vector_2 xResult = Tevra_Maths::ChooseRandomDirectionInSegment(xTiny, 1.0f, 0.0f);
    EXPECT_EQ(xResult.x, xTiny.x);
    EXPECT_EQ(xResult.y, xTiny.y);
    EXPECT_TRUE(xCapture.HasMessage("ChooseRandomDirectionInSegment() used with zero starting vector"));

    Tevra_Maths::ChooseRandomDirectionInSegmentSeeded(Tevra_Vector_2(), 1.0f, 0.0f);
    EXPECT_TRUE(xCapture.HasMessage("ChooseRandomDirectionInSegmentSeeded() used with zero starting vector"));
    EXPECT_EQ(xCapture.Count(), 2u);
    // Nothing was drawn.
    ExpectMainStreamAt(0xFFFFFFFFu, 0u);
}

// The seeded helpers repeat from the seed whatever the main stream holds, and leave the main stream alone.
TEST_F(Tevra_MathsRandomTest, SeededHelpersDependOnlyOnTheSeed)
{
    const Tevra_Vector_2 xFlat(1.0f, 0.5f);
    const Tevra_Vector_3 xAim(0.2f, 0.1f, 1.0f);

    struct Results
    {
        Tevra_Vector_2 axSegment[16];
        Tevra_Vector_2 xSegmentVector;
        Tevra_Vector_3 xCone;
        Tevra_Vector_3 xConeVector;
    };
    // Sets the main stream as asked but always seeds the secondary one with 777, then calls the
    // seeded helpers in a fixed order. That order matters, as each call continues the stream where
    // the last one left it.
    auto Run = [&](u32 uMainX, u32 uMainY) {
        Tevra_Random::SetState(uMainX, uMainY);
        Tevra_Random::SeedSecondary(777);
        Results xResults;
        for (Tevra_Vector_2& xSegment : xResults.axSegment)
            xSegment = Tevra_Maths::ChooseRandomDirectionInSegmentSeeded(xFlat, 1.0f, 0.2f);
        xResults.xSegmentVector = Tevra_Maths::RandomVectorInSegmentSeeded(xFlat, 1.0f, 0.2f, 4.0f, 1.0f);
        xResults.xCone = Tevra_Maths::RandomDirectionInConeSeeded(xAim, 0.5f, 0.1f);
        xResults.xConeVector = Tevra_Maths::RandomVectorInConeSeeded(xAim, 0.5f, 0.1f, 4.0f, 1.0f);
        ExpectMainStreamAt(uMainX, uMainY);
        return xResults;
    };
    const Results xFirst = Run(1u, 2u);
    const Results xSecond = Run(0x80000000u, 0x7FFFFFFFu);
    for (int i = 0; i < 16; ++i)
    {
        // Compared exactly, without a tolerance, because equal draws must repeat the same
        // arithmetic.
        EXPECT_EQ(xFirst.axSegment[i].x, xSecond.axSegment[i].x) << i;
        EXPECT_EQ(xFirst.axSegment[i].y, xSecond.axSegment[i].y) << i;
    }
    EXPECT_EQ(xFirst.xSegmentVector.x, xSecond.xSegmentVector.x);
    EXPECT_EQ(xFirst.xSegmentVector.y, xSecond.xSegmentVector.y);
    EXPECT_EQ(xFirst.xCone, xSecond.xCone);
    EXPECT_EQ(xFirst.xConeVector, xSecond.xConeVector);
}

TEST_F(Tevra_MathsRandomTest, ConeDirectionLiesBetweenItsAngles)
{
    const Tevra_Vector_3 axAims[] = {{0.0f, 0.0f, 2.0f}, {3.0f, 1.0f, 0.5f}, {0.1f, -4.0f, 0.2f}, {1.0f, 1.0f, 1.0f}};
    for (const Tevra_Vector_3& xAim : axAims)
    {
        Tevra_Vector_3 xUnitAim = xAim;
        xUnitAim.Normalise();
        for (int i = 0; i < 100; ++i)
        {
            const Tevra_Vector_3 xResult = Tevra_Maths::RandomDirectionInCone(xAim, 0.6f, 0.2f);
            EXPECT_NEAR(xResult.Magnitude(), 1.0f, 1e-5f);
            // The cosine falls as the angle grows, so the inner angle gives the upper limit: about
            // 0.980 for 0.2 and 0.825 for 0.6.
            const f32 fCos = xResult.DotProduct(xUnitAim);
            EXPECT_LE(fCos, std::cos(0.2f) + 1e-5f);
            EXPECT_GE(fCos, std::cos(0.6f) - 1e-5f);
        }
    }

    const Tevra_Vector_3 xVector = Tevra_Maths::RandomVectorInCone(axAims[1], 0.6f, 0.2f, 3.0f, 1.5f);
    EXPECT_GE(xVector.Magnitude(), 1.5f - 1e-5f);
    EXPECT_LT(xVector.Magnitude(), 3.0f + 1e-5f);
}

TEST_F(Tevra_MathsRandomTest, ConeWithSmallerOuterAngleGivesTheNormalisedDirection)
{
    // The outer angle 0.1 is below the inner 0.5, so the aim is only divided by its length 5,
    // giving (0, 0.6, 0.8), with no draw.
    const Tevra_Vector_3 xResult = Tevra_Maths::RandomDirectionInCone(Tevra_Vector_3(0.0f, 3.0f, 4.0f), 0.1f, 0.5f);
    EXPECT_FLOAT_EQ(xResult.x, 0.0f);
    EXPECT_FLOAT_EQ(xResult.y, 0.6f);
    EXPECT_FLOAT_EQ(xResult.z, 0.8f);
    ExpectMainStreamAt(0xFFFFFFFFu, 0u);
}
