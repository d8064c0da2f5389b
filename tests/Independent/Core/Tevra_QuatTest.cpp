#include "Independent/Core/Tevra_Quat.h"

#include "Independent/Core/Tevra_Maths.h"
#include "Independent/Core/Tevra_Matrix.h"
#include "Support/AssertCapture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using Tevra_Maths::PI;

u32 Pack(u32 uK, u32 uFirst, u32 uSecond, u32 uThird)
{
    return uK | (uThird << 2) | (uSecond << 12) | (uFirst << 22);
}

void ExpectQuatNear(const Tevra_Quat& xActual, const Tevra_Quat& xExpected, f32 fTolerance)
{
    EXPECT_NEAR(xActual.x, xExpected.x, fTolerance);
    EXPECT_NEAR(xActual.y, xExpected.y, fTolerance);
    EXPECT_NEAR(xActual.z, xExpected.z, fTolerance);
    EXPECT_NEAR(xActual.w, xExpected.w, fTolerance);
}

// The same rotation: q or -q.
void ExpectSameRotation(const Tevra_Quat& xActual, const Tevra_Quat& xExpected, f32 fTolerance)
{
    ExpectQuatNear(xActual, xExpected.Dot(xActual) < 0.0f ? xExpected * -1.0f : xExpected, fTolerance);
}

Tevra_Quat AxisAngle(f32 fAngle, Tevra_Vector_3 xAxis)
{
    xAxis.Normalise();
    Tevra_Quat xQuat;
    xQuat.FromAxisAngle(fAngle, xAxis);
    return xQuat;
}
} // namespace

TEST(Tevra_Quat, Decompress32PlacesEachComponentByK)
{
    // Pack(k, component k, component k + 1, component k + 2); component k + 3 is rebuilt from the unit length.
    // 1022 decodes to +scale, 511 to 0, 0 to -scale.
    Tevra_Quat xQuat;
    xQuat.Decompress32(Pack(0, 1022, 511, 511));
    EXPECT_NEAR(xQuat.x, 0.7071f, 1e-4f);
    EXPECT_NEAR(xQuat.y, 0.0f, 1e-8f);
    EXPECT_NEAR(xQuat.z, 0.0f, 1e-8f);
    EXPECT_NEAR(xQuat.w, 0.7071f, 1e-4f);

    const f32 fS = 0.70710677f;
    struct Case
    {
        u32 uPacked;
        Tevra_Quat xExpected;
    };
    const Case axCases[] = {
        {Pack(1, 511, 511, 511), {1.0f, 0.0f, 0.0f, 0.0f}}, // y z w stored: x rebuilt
        {Pack(2, 511, 0, 511), {0.0f, fS, 0.0f, -fS}},      // z w x stored: y rebuilt
        {Pack(3, 511, 511, 1022), {0.0f, fS, fS, 0.0f}},    // w x y stored: z rebuilt
    };
    for (const Case& xCase : axCases)
    {
        xQuat.Decompress32(xCase.uPacked);
        ExpectQuatNear(xQuat, xCase.xExpected, 1e-6f);
    }

    // Rounding that leaves no length for the rebuilt component gives 0, not NaN.
    xQuat.Decompress32(Pack(0, 1022, 1022, 1022));
    EXPECT_EQ(xQuat.w, 0.0f);
}

TEST(Tevra_Quat, Compress32StoresTheSmallerThreeAndTheLargestsPlace)
{
    // The identity: w is the largest (k = 0), x y z are 0 and stored as 511.
    const u32 uIdentity = Tevra_Quat().Compress32();
    EXPECT_EQ(uIdentity, Pack(0, 511, 511, 511));
    Tevra_Quat xQuat;
    xQuat.Decompress32(uIdentity);
    ExpectQuatNear(xQuat, Tevra_Quat(), 1e-7f);

    // Four equal components: x wins the tie (k = 1) and y z w are stored as 872.
    const u32 uHalves = Tevra_Quat(0.5f, 0.5f, 0.5f, 0.5f).Compress32();
    EXPECT_EQ(uHalves, Pack(1, 872, 872, 872));
    xQuat.Decompress32(uHalves);
    ExpectQuatNear(xQuat, {0.50137f, 0.49954f, 0.49954f, 0.49954f}, 1e-5f);

    // A negative largest component packs the negation: the same rotation, rebuilt with a positive component.
    const Tevra_Quat xNegative = AxisAngle(2.0f * PI - 0.4f, {0.0f, 1.0f, 0.0f});
    ASSERT_LT(xNegative.w, -0.9f);
    xQuat.Decompress32(xNegative.Compress32());
    EXPECT_GT(xQuat.w, 0.0f);
    ExpectQuatNear(xQuat, xNegative * -1.0f, 2e-3f);

    // Any rotation comes back within the form's step.
    for (u32 u = 0; u < 64; ++u)
    {
        const f32 fT = static_cast<f32>(u);
        const Tevra_Quat xRotation = AxisAngle(fT * 0.37f, {std::sin(fT), std::cos(fT * 1.3f), 0.5f - fT / 64.0f});
        xQuat.Decompress32(xRotation.Compress32());
        ExpectSameRotation(xQuat, xRotation, 2e-3f);
    }
}

TEST(Tevra_Quat, Compress32ReportsAQuaternionNotOfUnitLengthAndStillPacksIt)
{
    AssertCapture xAsserts;
    // Twice the identity: w is still the largest, and the out-of-range w cannot spill into the stored fields.
    EXPECT_EQ(Tevra_Quat(0.0f, 0.0f, 0.0f, 2.0f).Compress32(), Pack(0, 511, 511, 511));
    EXPECT_TRUE(xAsserts.HasMessage("Quat must be normalised"));
    xAsserts.Clear();
    // Components beyond the field are held to it.
    EXPECT_EQ(Tevra_Quat(3.0f, -3.0f, 0.0f, 4.0f).Compress32(), Pack(0, 1023, 0, 511));
    EXPECT_EQ(xAsserts.Count(), 1u);
    Tevra_Quat(0.0f, 0.6f, 0.0f, 0.8f).Compress32();
    EXPECT_EQ(xAsserts.Count(), 1u);
}

TEST(Tevra_Quat, DecompressReadsTheOlderForm)
{
    Tevra_Quat xQuat(1.0f, 2.0f, 3.0f, 4.0f);
    // w of 1024 and above is the identity, whatever the other bits say.
    xQuat.Decompress(1024u | 0xE0000000u | 37u << 11);
    EXPECT_EQ(xQuat, Tevra_Quat());
    xQuat.Decompress(2047u);
    EXPECT_EQ(xQuat, Tevra_Quat());

    // No angles, no signs, w = 0: the half turn about z.
    xQuat.Decompress(0u);
    ExpectQuatNear(xQuat, {0.0f, 0.0f, 1.0f, 0.0f}, 1e-7f);

    // w = 0.5, B = 0 and A = pi / 4 (128 steps): the axis (sin A, 0, cos A) scaled by sqrt(0.75); bit 31 negates x.
    xQuat.Decompress(512u | 128u << 20 | 0x80000000u);
    const f32 fScale = std::sqrt(0.75f) * std::sqrt(0.5f);
    ExpectQuatNear(xQuat, {-fScale, 0.0f, fScale, 0.5f}, 1e-5f);

    // B of the largest 9-bit value is held to a quarter turn: the axis is y, negated by bit 30.
    xQuat.Decompress(0x1FFu << 11 | 0x40000000u);
    EXPECT_NEAR(xQuat.y, -1.0f, 1e-6f);
    EXPECT_NEAR(xQuat.x * xQuat.x + xQuat.z * xQuat.z, 0.0f, 1e-9f);
}

TEST(Tevra_Quat, SlerpTakesTheShorterArc)
{
    const Tevra_Quat xFrom = AxisAngle(0.0f, {0.0f, 1.0f, 0.0f});
    const Tevra_Quat xTo = AxisAngle(PI * 0.5f, {0.0f, 1.0f, 0.0f});

    Tevra_Quat xResult;
    xResult.Slerp(xFrom, xTo, 0.5f);
    ExpectQuatNear(xResult, AxisAngle(PI * 0.25f, {0.0f, 1.0f, 0.0f}), 1e-6f);

    // The negated target is the same rotation: the blend still goes the short way, to +45 degrees.
    xResult.Slerp(xFrom, xTo * -1.0f, 0.5f);
    ExpectSameRotation(xResult, AxisAngle(PI * 0.25f, {0.0f, 1.0f, 0.0f}), 1e-6f);

    // A quaternion and its negation: the shortest arc is no turn at all.
    const Tevra_Quat xTilted = AxisAngle(1.0f, {1.0f, 2.0f, 3.0f});
    xResult.Slerp(xTilted, xTilted * -1.0f, 0.5f);
    ExpectSameRotation(xResult, xTilted, 1e-6f);

    // The ends, and the linear blend for nearly equal rotations.
    xResult.Slerp(xFrom, xTo, 0.0f);
    ExpectQuatNear(xResult, xFrom, 1e-6f);
    xResult.Slerp(xFrom, xTo, 1.0f);
    ExpectQuatNear(xResult, xTo, 1e-6f);
    const Tevra_Quat xNear = AxisAngle(0.01f, {0.0f, 1.0f, 0.0f});
    xResult.Slerp(xFrom, xNear, 0.5f);
    ExpectQuatNear(xResult, AxisAngle(0.005f, {0.0f, 1.0f, 0.0f}), 1e-6f);
}

TEST(Tevra_Quat, MatrixRoundTripCoversEveryBranch)
{
    // Positive trace, and half turns whose largest diagonal element is on each axis in turn.
    const Tevra_Quat axRotations[] = {
        AxisAngle(0.7f, {1.0f, 2.0f, 3.0f}), AxisAngle(PI, {1.0f, 0.1f, 0.2f}), AxisAngle(PI, {0.1f, 1.0f, 0.2f}),
        AxisAngle(PI, {0.2f, 0.1f, 1.0f}),   AxisAngle(2.5f, {-1.0f, 1.0f, 0.5f}), Tevra_Quat(),
    };
    for (const Tevra_Quat& xRotation : axRotations)
    {
        Tevra_Matrix xMatrix;
        xRotation.ToMatrix(xMatrix);
        Tevra_Quat xBack;
        xBack.FromMatrix(xMatrix);
        ExpectSameRotation(xBack, xRotation, 1e-5f);

        // The matrix and the quaternion turn a vector alike (M x v).
        const Tevra_Vector_3 xVector(0.3f, -1.2f, 2.0f);
        Tevra_Vector_3 xByMatrix = xVector;
        xByMatrix.MultiplyByMatrix(xMatrix);
        const Tevra_Vector_3 xByQuat = xRotation.Rotate(xVector);
        EXPECT_NEAR(xByMatrix.x, xByQuat.x, 1e-5f);
        EXPECT_NEAR(xByMatrix.y, xByQuat.y, 1e-5f);
        EXPECT_NEAR(xByMatrix.z, xByQuat.z, 1e-5f);
    }
}

TEST(Tevra_Quat, ProductAppliesTheOtherRotationFirst)
{
    const Tevra_Quat xA = AxisAngle(0.5f, {0.0f, 0.0f, 1.0f});
    const Tevra_Quat xB = AxisAngle(1.1f, {1.0f, 0.0f, 0.0f});
    const Tevra_Vector_3 xVector(1.0f, 2.0f, 3.0f);
    const Tevra_Vector_3 xProduct = xA.Multiply(xB).Rotate(xVector);
    const Tevra_Vector_3 xInTurn = xA.Rotate(xB.Rotate(xVector));
    EXPECT_NEAR(xProduct.x, xInTurn.x, 1e-5f);
    EXPECT_NEAR(xProduct.y, xInTurn.y, 1e-5f);
    EXPECT_NEAR(xProduct.z, xInTurn.z, 1e-5f);

    // A quarter turn about z takes x to y.
    const Tevra_Vector_3 xTurned = AxisAngle(PI * 0.5f, {0.0f, 0.0f, 1.0f}).Rotate({1.0f, 0.0f, 0.0f});
    EXPECT_NEAR(xTurned.x, 0.0f, 1e-6f);
    EXPECT_NEAR(xTurned.y, 1.0f, 1e-6f);
}

TEST(Tevra_Quat, NormaliseReturnsTheOldLengthAndLeavesZeroAlone)
{
    Tevra_Quat xQuat(0.0f, 3.0f, 0.0f, 4.0f);
    EXPECT_FLOAT_EQ(xQuat.Normalise(), 5.0f);
    ExpectQuatNear(xQuat, {0.0f, 0.6f, 0.0f, 0.8f}, 1e-7f);
    Tevra_Quat xZero(0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(xZero.Normalise(), 0.0f);
    EXPECT_EQ(xZero, Tevra_Quat(0.0f, 0.0f, 0.0f, 0.0f));
}
