#include "EntityTestSupport.h"

#include "Independent/Core/Tevra_Collision_Object.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Entity/Tevra_PosAndOriInterpolator.h"

#include "Support/AssertCapture.h"

#include <cmath>

namespace
{
class Tevra_PosAndOriInterpolatorTest : public EntityTest
{
protected:
    // Position and velocity at a global time.
    Tevra_Vector_3 PositionAt(f32 fTime, Tevra_Vector_3* pxVelocity = nullptr)
    {
        SetGlobalTime(fTime);
        Tevra_Vector_3 xPosition;
        Tevra_Vector_3 xVelocity;
        m_xInterpolator.GetPositionAndVelocity(xPosition, xVelocity);
        if (pxVelocity)
            *pxVelocity = xVelocity;
        return xPosition;
    }

    void AddX(f32 fX, f32 fServerTime, const Tevra_Quat& xOrientation = Tevra_Quat())
    {
        m_xInterpolator.AddSample(Tevra_Vector_3(fX, 0.0f, 0.0f), xOrientation, fServerTime);
    }

    Tevra_PosAndOriInterpolator m_xInterpolator;
};

Tevra_Quat Yaw(f32 fDegrees)
{
    const f32 fHalf = fDegrees * 3.14159265f / 360.0f;
    return Tevra_Quat(0.0f, std::sin(fHalf), 0.0f, std::cos(fHalf));
}

constexpr f32 EPSILON = 1e-3f;
} // namespace

// Samples at server times 10.0 and 10.1 with x 0 and 1 are stored 0.1 s later: between them the position is
// interpolated, beyond the newest it is extrapolated by at most 0.1 s, and before the older one it stays there.
TEST_F(Tevra_PosAndOriInterpolatorTest, InterpolatesBetweenSamplesAndExtrapolatesAtMostTheLookAhead)
{
    AddX(0.0f, 10.0f);
    AddX(1.0f, 10.1f);
    EXPECT_TRUE(m_xInterpolator.IsMoving());
    struct Case
    {
        f32 fTime;
        f32 fX;
    };
    for (const Case& xCase : {Case{10.15f, 0.5f}, Case{10.25f, 1.5f}, Case{10.4f, 2.0f}, Case{10.1f, 0.0f},
                              Case{0.0f, 0.0f}})
    {
        Tevra_Vector_3 xVelocity;
        EXPECT_NEAR(PositionAt(xCase.fTime, &xVelocity).x, xCase.fX, EPSILON) << xCase.fTime;
        EXPECT_NEAR(xVelocity.x, 10.0f, 0.01f) << xCase.fTime;
    }

    // Velocities are in game time.
    Tevra_Timers::SetGameTimeScale(0.5f);
    Tevra_Vector_3 xVelocity;
    PositionAt(10.15f, &xVelocity);
    EXPECT_NEAR(xVelocity.x, 20.0f, 0.02f);
}

// Reports more than 0.5 s apart, or the entity standing still, restart from a single fixed sample; late and
// repeated reports are dropped.
TEST_F(Tevra_PosAndOriInterpolatorTest, RestartsOnAGapOrStillnessAndDropsLateReports)
{
    AddX(0.0f, 10.0f);
    AddX(1.0f, 10.6f);
    EXPECT_EQ(m_xInterpolator.GetLatestEntry(), Tevra_PosAndOriInterpolator::iSINGLE_POSITION);
    Tevra_Vector_3 xVelocity;
    EXPECT_EQ(PositionAt(10.8f, &xVelocity).x, 1.0f);
    EXPECT_EQ(xVelocity.x, 0.0f);

    AddX(2.0f, 10.7f);
    ASSERT_GE(m_xInterpolator.GetLatestEntry(), 0);
    AddX(5.0f, 10.65f); // older than the newest: dropped
    AddX(5.0f, 10.7f);  // the same time: dropped
    EXPECT_EQ(m_xInterpolator.GetLastPosition().x, 2.0f);

    AddX(2.0f, 10.8f); // the same place and turn as the newest
    EXPECT_EQ(m_xInterpolator.GetLatestEntry(), Tevra_PosAndOriInterpolator::iSINGLE_POSITION);
    EXPECT_TRUE(m_xInterpolator.IsMoving());
}

// While the external network is active, time-lag type 2 extrapolates up to 0.5 s beyond the newest sample.
TEST_F(Tevra_PosAndOriInterpolatorTest, LongLookAheadWithTimeLagTypeTwoOnTheNetwork)
{
    AddX(0.0f, 10.0f);
    AddX(1.0f, 10.1f);
    m_xInterpolator.SetTimeLagType(2);
    EXPECT_NEAR(PositionAt(11.0f).x, 2.0f, EPSILON); // no external network: 0.1 s

    StartNetwork(eRole::Host);
    EXPECT_NEAR(PositionAt(10.5f).x, 4.0f, EPSILON);
    EXPECT_NEAR(PositionAt(11.0f).x, 6.0f, EPSILON);
    m_xInterpolator.SetTimeLagType(1);
    EXPECT_NEAR(PositionAt(11.0f).x, 2.0f, EPSILON);

    m_xInterpolator.SetTimeLagType(7);
    AssertCapture xCapture;
    EXPECT_NEAR(PositionAt(11.0f).x, 2.0f, EPSILON);
    EXPECT_TRUE(xCapture.HasMessage("unknown time lag type"));
}

namespace
{
// A world with a wall at x = 1.2 that the sweep stops at, recording the block it was told to pass through.
s32 s_iSweptOwner = -2;
u32 s_uSweeps = 0;
void SweepToWall(Tevra_Collision_Object*, Tevra_Vector_3& rxPosition, const Tevra_Vector_3& xDisplacement,
                 s32 iLinkedID)
{
    ++s_uSweeps;
    s_iSweptOwner = iLinkedID;
    rxPosition += xDisplacement;
    rxPosition.x = rxPosition.x > 1.2f ? 1.2f : rxPosition.x;
}
} // namespace

// With a shape, a position guessed beyond the newest report is swept through the world from it (passing through
// the owner's own block), and the guess may reach 0.5 s ahead on the network.
TEST_F(Tevra_PosAndOriInterpolatorTest, AGuessBeyondTheNewestSampleIsSweptWithTheShape)
{
    AddX(0.0f, 10.0f);
    AddX(1.0f, 10.1f);
    Tevra_Collision_Box xShape(-0.3f, 0.3f, -1.8f, 0.0f, -0.3f, 0.3f);
    Tevra_Collision_Object* pxShape = &xShape;
    m_xInterpolator.SetCollisionObject(pxShape, 77);
    Tevra_PosAndOriInterpolator::SetSweepFunction(&SweepToWall);
    s_uSweeps = 0;
    EXPECT_NEAR(PositionAt(10.15f).x, 0.5f, EPSILON); // between the samples: not swept
    EXPECT_EQ(s_uSweeps, 0u);
    EXPECT_NEAR(PositionAt(10.25f).x, 1.2f, EPSILON);
    EXPECT_EQ(s_uSweeps, 1u);
    EXPECT_EQ(s_iSweptOwner, 77);

    m_xInterpolator.SetCollisionObject(nullptr, 77);
    StartNetwork(eRole::Host);
    EXPECT_NEAR(PositionAt(11.0f).x, 2.0f, EPSILON); // without a shape: 0.1 s ahead, unswept
    m_xInterpolator.SetCollisionObject(pxShape, 77);
    Tevra_PosAndOriInterpolator::SetSweepFunction(nullptr);
    EXPECT_NEAR(PositionAt(11.0f).x, 6.0f, EPSILON); // with one: 0.5 s ahead
}

// The orientation blends between the samples and stays at the newest beyond it.
TEST_F(Tevra_PosAndOriInterpolatorTest, OrientationSlerpsBetweenSamplesAndIsNeverExtrapolated)
{
    AddX(0.0f, 10.0f, Yaw(0.0f));
    AddX(0.0f, 10.1f, Yaw(90.0f));
    Tevra_Quat xHalf;
    xHalf.Slerp(Yaw(0.0f), Yaw(90.0f), 0.5f);
    Tevra_Matrix xExpected;
    xHalf.ToMatrix(xExpected);

    SetGlobalTime(10.15f);
    Tevra_Matrix xMatrix = m_xInterpolator.GetOrientationMatrix();
    for (u32 u = 0; u < 9; ++u)
        EXPECT_NEAR(xMatrix.m[u], xExpected.m[u], EPSILON) << u;

    Yaw(90.0f).ToMatrix(xExpected);
    SetGlobalTime(10.5f);
    xMatrix = m_xInterpolator.GetOrientationMatrix();
    for (u32 u = 0; u < 9; ++u)
        EXPECT_NEAR(xMatrix.m[u], xExpected.m[u], EPSILON) << u;
}

// Euler rates wrap: from 170 to -170 degrees is +20 degrees, over the 0.1 s between the samples.
TEST_F(Tevra_PosAndOriInterpolatorTest, AngularVelocityTakesTheShortWayRound)
{
    EXPECT_EQ(m_xInterpolator.GetAngularVelocity().y, 0.0f);
    AddX(0.0f, 10.0f, Yaw(170.0f));
    AddX(0.0f, 10.1f, Yaw(-170.0f));
    const f32 fExpected = 20.0f * 3.14159265f / 180.0f / 0.1f;
    EXPECT_NEAR(m_xInterpolator.GetAngularVelocity().y, fExpected, 0.01f);
    AddX(0.0f, 10.2f, Yaw(-180.0f));
    EXPECT_NEAR(m_xInterpolator.GetAngularVelocity().y, -10.0f * 3.14159265f / 180.0f / 0.1f, 0.01f);
}

// A restart from a known motion: the position follows the velocity.
TEST_F(Tevra_PosAndOriInterpolatorTest, SetPositionAndVelocityRestartsFromAKnownMotion)
{
    m_xInterpolator.SetPositionAndVelocity(Tevra_Vector_3(5.0f, 0.0f, 0.0f), Tevra_Quat(),
                                           Tevra_Vector_3(2.0f, 0.0f, 0.0f), 20.0f);
    Tevra_Vector_3 xVelocity;
    EXPECT_NEAR(PositionAt(20.1f, &xVelocity).x, 5.0f, EPSILON);
    EXPECT_NEAR(xVelocity.x, 2.0f, 0.01f);
    EXPECT_NEAR(PositionAt(20.15f).x, 5.1f, EPSILON);
}

// With a spline and the network, a report fits a blend over the next 0.2 s from what was shown to where the
// entity will be, ending on the reported velocity; a spline left unread for more than 0.2 s restarts instead.
TEST_F(Tevra_PosAndOriInterpolatorTest, SplineBlendsFromTheShownPositionToTheReportedMotion)
{
    StartNetwork(eRole::Host);
    m_xInterpolator.EnableSpline(true);
    AddX(0.0f, 10.0f);
    PositionAt(10.1f); // shown: x 0, at rest
    AddX(1.0f, 10.1f);

    Tevra_Vector_3 xVelocity;
    EXPECT_NEAR(PositionAt(10.2f, &xVelocity).x, 0.75f, EPSILON);
    EXPECT_NEAR(xVelocity.x, 12.5f, 0.01f);

    // The blend was fitted over [10.1, 10.3]: at its end, x 2 moving at 10.
    m_xInterpolator.SetSpline(Tevra_Vector_3(), Tevra_Vector_3(2.0f, 0.0f, 0.0f), Tevra_Vector_3(),
                              Tevra_Vector_3(2.0f, 0.0f, 0.0f), 10.1f, 10.3f);
    EXPECT_NEAR(PositionAt(10.3f, &xVelocity).x, 2.0f, EPSILON);
    EXPECT_NEAR(xVelocity.x, 10.0f, 0.01f);

    // Not read since 10.3: the next report restarts.
    SetGlobalTime(10.6f);
    AddX(3.0f, 10.4f);
    EXPECT_EQ(m_xInterpolator.GetLatestEntry(), Tevra_PosAndOriInterpolator::iSINGLE_POSITION);

    m_xInterpolator.EnableSpline(false);
    AssertCapture xCapture;
    m_xInterpolator.SetSpline(Tevra_Vector_3(), Tevra_Vector_3(), Tevra_Vector_3(), Tevra_Vector_3(), 0.0f, 1.0f);
    EXPECT_TRUE(xCapture.HasMessage("spline not created yet"));
}

// Nothing stored: every question is reported and answered with zero or the identity.
TEST_F(Tevra_PosAndOriInterpolatorTest, EmptyInterpolatorReportsAndGivesDefaults)
{
    AssertCapture xCapture;
    EXPECT_EQ(PositionAt(1.0f), Tevra_Vector_3());
    EXPECT_EQ(m_xInterpolator.GetLastPosition(), Tevra_Vector_3());
    EXPECT_EQ(m_xInterpolator.GetLastOrientation(), Tevra_Quat());
    EXPECT_TRUE(xCapture.HasMessage("no positions stored yet"));
    EXPECT_TRUE(xCapture.HasMessage("no orientations stored"));
    EXPECT_TRUE(m_xInterpolator.IsMoving());
}
