/*
 * Turns sparse, time-stamped reports of an entity into a position, velocity and orientation for
 * the moment of asking. AddSample keeps two samples in slots that trade places, or falls back to a
 * lone sample in slot 0, and m_iLatestEntry says which state holds. GetPositionAndVelocity reads
 * that state and stores its answer with the time of asking. With a spline, AddSample starts the
 * next blend from that stored answer, so the position has to be asked for regularly. The
 * orientation getters work from the samples and never touch the blend. The sweep function is one
 * static pointer shared by all interpolators.
 */
#include "Independent/Entity/Tevra_PosAndOriInterpolator.h"

#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_Maths.h"
#include "Independent/Core/Tevra_Quat.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Entity/Tevra_CubicSpline.h"
#include "Independent/Network/Tevra_Network.h"

namespace
{
using Tevra_Maths::PI;
using Tevra_Maths::TWO_PI;

const Tevra_Vector_3 s_xZero;
Tevra_PosAndOriInterpolator::SweepFunction s_pfnSweep = nullptr;

// Velocities are in game time: divided by the game time scale, unless the game (nearly) stands still.
f32 VelocityScale()
{
    const f32 fScale = Tevra_Timers::GetGameTimeScale();
    // Turns a rate per second of the global clock into one per second of game time: at a scale of
    // 0.5, 2 units per second become 4. At or below MIN_TIME_SCALE the factor is 1, which avoids a
    // division by zero or a huge velocity.
    return fScale > Tevra_PosAndOriInterpolator::MIN_TIME_SCALE ? 1.0f / fScale : 1.0f;
}

bool IsStill(const Tevra_Vector_3& xPositionA, const Tevra_Quat& xOrientationA, const Tevra_Vector_3& xPositionB,
             const Tevra_Quat& xOrientationB)
{
    // The distance is compared squared, so the 1e-6 limit means less than 0.001 units. The dot
    // product is taken without its sign because a quaternion and its negative are the same
    // rotation; the limit allows a turn of about 0.0028 radians.
    return (xPositionA - xPositionB).MagnitudeSquared() < Tevra_PosAndOriInterpolator::STILL_DISTANCE_SQUARED &&
           Tevra_Maths::Abs(xOrientationA.Dot(xOrientationB)) >= Tevra_PosAndOriInterpolator::STILL_DOT;
}

f32 WrapAngle(f32 fAngle)
{
    // One turn is added or taken at most, which is enough for the difference of two angles that
    // each lie within -PI to PI. A step from 3.1 to -3.1 gives -6.2 and comes back as about 0.08,
    // the short way round.
    if (fAngle > PI)
        return fAngle - TWO_PI;
    if (fAngle < -PI)
        return fAngle + TWO_PI;
    return fAngle;
}
} // namespace

Tevra_PosAndOriInterpolator::~Tevra_PosAndOriInterpolator()
{
    // Only the spline is owned here; the collision object belongs to someone else and is left
    // alone.
    TEVRA_DELETE(m_pxSpline);
}

void Tevra_PosAndOriInterpolator::Forget()
{
    // The sample slots keep their old contents, but no getter uses them as samples while this
    // value stands.
    m_iLatestEntry = iNO_POSITIONS;
    // An empty window (end not above start) keeps GetPositionAndVelocity from following a curve
    // fitted before the reset.
    m_fSplineStart = 0.0f;
    m_fSplineEnd = 0.0f;
    m_fLastEvaluationTime = 0.0f;
}

void Tevra_PosAndOriInterpolator::MakeSingle(const Sample& xSample)
{
    // The lone sample lives in slot 0, where Newest() looks for any negative m_iLatestEntry. Its
    // time is kept too, because AddSample compares the next report with it.
    m_axSamples[0] = xSample;
    m_iLatestEntry = iSINGLE_POSITION;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_PosAndOriInterpolator::AddSample
// ---------------------------------------------------------------------------------------------------------------
void Tevra_PosAndOriInterpolator::AddSample(const Tevra_Vector_3& xPosition, const Tevra_Quat& xOrientation,
                                            f32 fServerTime, const Tevra_Vector_3* pxVelocity)
{
    Sample xSample;
    xSample.m_xPosition = xPosition;
    xSample.m_xOrientation = xOrientation;
    xSample.m_fTime = fServerTime + SAMPLE_TIME_OFFSET;

    if (m_iLatestEntry == iNO_POSITIONS)
    {
        MakeSingle(xSample);
        return;
    }
    // A single fixed sample becomes the older of two once a later report arrives.
    if (m_iLatestEntry == iSINGLE_POSITION && m_axSamples[0].m_fTime < xSample.m_fTime)
        m_iLatestEntry = 0;
    // Only a strictly later time passes. A lone sample that was not promoted above is no older
    // than this report, so the report is dropped here as well. The negated comparison also refuses
    // a time that is not a number.
    if (m_iLatestEntry == iSINGLE_POSITION || !(xSample.m_fTime > Newest().m_fTime))
        return;

    // The new sample overwrites the older slot, so the former newest stays in place and becomes
    // the older one. No sample has to be moved, and xOlder stays valid below.
    const s32 iOlder = m_iLatestEntry;
    m_iLatestEntry = 1 - iOlder;
    m_axSamples[m_iLatestEntry] = xSample;
    const Sample& xOlder = m_axSamples[iOlder];
    const f32 fGap = xSample.m_fTime - xOlder.m_fTime;

    const f32 fNow = Tevra_Timers::GetGlobalTime();
    // Three cases drop back to a lone sample: a gap too long to interpolate across, an entity that
    // has not moved, and, with a spline, a position nobody asked for in the last 0.2 s, which is
    // too stale to start a blend from.
    if (fGap > RESTART_GAP || IsStill(xPosition, xOrientation, xOlder.m_xPosition, xOlder.m_xOrientation) ||
        (m_pxSpline && m_fLastEvaluationTime < fNow - IDLE_LIMIT))
    {
        MakeSingle(xSample);
        return;
    }
    if (!m_pxSpline)
        return;

    // The blend runs from what was shown last to where the entity will be when the blend ends.
    Tevra_Vector_3 xTargetVelocity;
    if (pxVelocity)
        xTargetVelocity = *pxVelocity;
    else if (TEVRA_VERIFY(fGap > 0.0f, "2 updates from same server time"))
        xTargetVelocity = (xPosition - xOlder.m_xPosition) * (1.0f / fGap);
    // The blend starts at the time of the last answer, not now, because m_xPosition and
    // m_xVelocity belong to that moment.
    const f32 fStart = m_fLastEvaluationTime;
    const f32 fEnd = fStart + SPLINE_WINDOW;
    // With a last answer at 10.0 the blend ends at 10.2; a sample stamped 10.1 is then 0.1 s
    // short, and at a speed of 5 the end point lies 0.5 units beyond it. Outside the range of 0 to
    // 0.5 s the reported position itself is the goal.
    const f32 fAhead = fEnd - xSample.m_fTime;
    const Tevra_Vector_3 xEndPoint =
        fAhead > 0.0f && fAhead < RESTART_GAP ? xPosition + xTargetVelocity * fAhead : xPosition;
    // The tangents are per unit of the curve parameter, and one unit spans the whole window, so
    // velocities are multiplied by 0.2 s. GetPositionAndVelocity divides by it again.
    SetSpline(m_xPosition, xEndPoint, m_xVelocity * SPLINE_WINDOW, xTargetVelocity * SPLINE_WINDOW, fStart, fEnd);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_PosAndOriInterpolator::Reset
// ---------------------------------------------------------------------------------------------------------------
void Tevra_PosAndOriInterpolator::Reset(const Tevra_Vector_3& xPosition, const Tevra_Matrix& xOrientation)
{
    // Forgetting first matters: otherwise AddSample would compare the new place with the old
    // samples and might drop it. Afterwards, reports stamped at or before this moment are refused
    // as late.
    Forget();
    Tevra_Quat xQuat;
    xQuat.FromMatrix(xOrientation);
    AddSample(xPosition, xQuat, Tevra_Timers::GetGlobalTime());
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_PosAndOriInterpolator::SetPositionAndVelocity
// ---------------------------------------------------------------------------------------------------------------
void Tevra_PosAndOriInterpolator::SetPositionAndVelocity(const Tevra_Vector_3& xPosition,
                                                         const Tevra_Quat& xOrientation,
                                                         const Tevra_Vector_3& xVelocity, f32 fTime)
{
    Forget();
    // The older place is set back by game time, to match the division in VelocityScale. At scale
    // 0.5 and speed 10 the step is 0.05 s and the distance 0.5; over the 0.1 s gap that reads as
    // 5, and doubled it is 10 again.
    const f32 fStep = Tevra_Timers::GetGameTimeScale() * SAMPLE_TIME_OFFSET;
    AddSample(xPosition - xVelocity * fStep, xOrientation, fTime - SAMPLE_TIME_OFFSET);
    AddSample(xPosition, xOrientation, fTime);
}

void Tevra_PosAndOriInterpolator::SetCollisionObject(Tevra_Collision_Object* pxObject, s32 iOwnerID)
{
    // The pointer is borrowed: whoever sets it must set null before the object goes away, since
    // later position queries hand it to the sweep.
    m_pxCollisionObject = pxObject;
    m_iOwnerID = pxObject ? iOwnerID : -1;
}

void Tevra_PosAndOriInterpolator::SetSweepFunction(SweepFunction pfnSweep)
{
    s_pfnSweep = pfnSweep;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_PosAndOriInterpolator::GetLookAheadLimit
// ---------------------------------------------------------------------------------------------------------------
f32 Tevra_PosAndOriInterpolator::GetLookAheadLimit() const
{
    // Without an external network the time lag type has no influence on the limit.
    if (!Tevra_Network::IsExternalNetworkActive())
        return SHORT_LOOK_AHEAD;
    switch (m_iTimeLagType)
    {
    case 0:
    case 1:
        return m_pxCollisionObject ? LONG_LOOK_AHEAD : SHORT_LOOK_AHEAD;
    case 2:
        return LONG_LOOK_AHEAD;
    default:
        TEVRA_FAIL("unknown time lag type");
        return m_pxCollisionObject ? LONG_LOOK_AHEAD : SHORT_LOOK_AHEAD;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_PosAndOriInterpolator::GetPositionAndVelocity
// ---------------------------------------------------------------------------------------------------------------
void Tevra_PosAndOriInterpolator::GetPositionAndVelocity(Tevra_Vector_3& rxPosition, Tevra_Vector_3& rxVelocity)
{
    const f32 fNow = Tevra_Timers::GetGlobalTime();
    rxVelocity.Zero();
    // With nothing stored the answer is zero, and the return skips the stored position and time at
    // the end, so an empty query does not count as an evaluation.
    if (!TEVRA_VERIFY(m_iLatestEntry != iNO_POSITIONS, "no positions stored yet"))
    {
        rxPosition.Zero();
        return;
    }

    if (m_iLatestEntry == iSINGLE_POSITION)
    {
        rxPosition = m_axSamples[0].m_xPosition;
    }
    else
    {
        const f32 fLookAhead = GetLookAheadLimit();
        // The curve counts only inside its window; before, after, or without an external network
        // the samples below decide.
        if (Tevra_Network::IsExternalNetworkActive() && m_pxSpline && m_fSplineEnd > m_fSplineStart &&
            fNow >= m_fSplineStart && fNow <= m_fSplineEnd)
        {
            const f32 fS = (fNow - m_fSplineStart) / (m_fSplineEnd - m_fSplineStart);
            rxPosition = m_pxSpline->GetPoint(fS);
            // The derivative is per unit of the parameter, so it is divided by the 0.2 s window
            // and then converted to game time.
            rxVelocity = m_pxSpline->GetDerivative(fS) * ((1.0f / SPLINE_WINDOW) * VelocityScale());
        }
        else
        {
            const Sample& xNewest = Newest();
            const Sample& xOlder = Older();
            const f32 fGap = xNewest.m_fTime - xOlder.m_fTime;
            rxPosition = xNewest.m_xPosition;
            if (fGap <= RESTART_GAP && TEVRA_VERIFY(fGap > 0.0f, "out-of-order or duplicate entry"))
            {
                const Tevra_Vector_3 xStep = xNewest.m_xPosition - xOlder.m_xPosition;
                rxVelocity = xStep * (VelocityScale() / fGap);
                // Negative between the samples, positive beyond the newest. With samples at 10.0
                // and 10.1 and a clock at 10.05 this is -0.05, so the offset is minus half the
                // step and the result is the midpoint.
                f32 fAhead = fNow - xNewest.m_fTime;
                if (fAhead > fLookAhead)
                    fAhead = fLookAhead;
                // A clock behind both samples (a resynchronised game clock, a stalled frame) stands at the older
                // one: guessing backwards from it threw the entity, and a camera that follows it, tens of metres.
                if (fAhead < -fGap)
                    fAhead = -fGap;
                const Tevra_Vector_3 xOffset = xStep * (fAhead / fGap);
                // Only a guess beyond the newest sample is swept; points between two reports are
                // used as they are. The sweep starts from the newest position, already in
                // rxPosition, and moves it in place. With no displacement there is nothing to
                // sweep, and the last answer is kept.
                if (fNow > xNewest.m_fTime && m_pxCollisionObject && s_pfnSweep)
                {
                    // A guess beyond the newest report must not pass into the world.
                    if (xOffset == s_xZero)
                        rxPosition = m_xPosition;
                    else
                        s_pfnSweep(m_pxCollisionObject, rxPosition, xOffset, m_iOwnerID);
                }
                else
                {
                    rxPosition = xNewest.m_xPosition + xOffset;
                }
            }
        }
    }
    // These three values are the start of the next blend in AddSample, and the time is also what
    // its idle test reads.
    m_xPosition = rxPosition;
    m_xVelocity = rxVelocity;
    m_fLastEvaluationTime = fNow;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_PosAndOriInterpolator::GetOrientationMatrix
// ---------------------------------------------------------------------------------------------------------------
Tevra_Matrix Tevra_PosAndOriInterpolator::GetOrientationMatrix() const
{
    Tevra_Matrix xMatrix;
    if (!TEVRA_VERIFY(m_iLatestEntry != iNO_POSITIONS, "no orientations stored"))
        return xMatrix;
    if (m_iLatestEntry == iSINGLE_POSITION)
    {
        m_axSamples[0].m_xOrientation.ToMatrix(xMatrix);
        return xMatrix;
    }
    const Sample& xNewest = Newest();
    const Sample& xOlder = Older();
    const f32 fGap = xNewest.m_fTime - xOlder.m_fTime;
    if (fGap > RESTART_GAP || !TEVRA_VERIFY(fGap > 0.0f, "out-of-order or duplicate entry"))
    {
        xNewest.m_xOrientation.ToMatrix(xMatrix);
        return xMatrix;
    }
    // Held at zero from above, so once the clock passes the newest sample its orientation stays.
    // With a gap of 0.1 s and a clock 0.04 s behind, the blend factor is 0.6.
    f32 fBehind = Tevra_Timers::GetGlobalTime() - xNewest.m_fTime;
    if (fBehind > 0.0f)
        fBehind = 0.0f;
    Tevra_Quat xBlend;
    xBlend.Slerp(xOlder.m_xOrientation, xNewest.m_xOrientation, 1.0f + fBehind / fGap);
    xBlend.ToMatrix(xMatrix);
    return xMatrix;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_PosAndOriInterpolator::GetAngularVelocity
// ---------------------------------------------------------------------------------------------------------------
Tevra_Vector_3 Tevra_PosAndOriInterpolator::GetAngularVelocity() const
{
    Tevra_Vector_3 xRate;
    if (m_iLatestEntry < 0)
        return xRate;
    const Sample& xNewest = Newest();
    const Sample& xOlder = Older();
    const f32 fGap = xNewest.m_fTime - xOlder.m_fTime;
    // The first two tests guard the division below and tell equal stamps from reversed ones in
    // their messages; a gap above the restart limit gives no rate and no message.
    if (!TEVRA_VERIFY(fGap != 0.0f, "2 orientation entries with same timestamp") ||
        !TEVRA_VERIFY(fGap > 0.0f, "2 orientation entries with out-of-order timestamps") || fGap > RESTART_GAP)
        return xRate;
    const Tevra_Vector_3 xNewAngles = Tevra_Quat::ToEuler(xNewest.m_xOrientation);
    const Tevra_Vector_3 xOldAngles = Tevra_Quat::ToEuler(xOlder.m_xOrientation);
    const f32 fScale = VelocityScale() / fGap;
    // Each angle difference is wrapped before scaling, or a turn across the PI boundary would read
    // as nearly a full turn the other way.
    xRate.x = WrapAngle(xNewAngles.x - xOldAngles.x) * fScale;
    xRate.y = WrapAngle(xNewAngles.y - xOldAngles.y) * fScale;
    xRate.z = WrapAngle(xNewAngles.z - xOldAngles.z) * fScale;
    return xRate;
}

bool Tevra_PosAndOriInterpolator::IsMoving() const
{
    if (m_iLatestEntry < 0)
        return true;
    const Sample& xNewest = Newest();
    const Sample& xOlder = Older();
    // An exact comparison, without the tolerance of IsStill: the smallest change of place counts
    // as movement.
    return !(xNewest.m_xPosition == xOlder.m_xPosition &&
             Tevra_Maths::Abs(xNewest.m_xOrientation.Dot(xOlder.m_xOrientation)) >= 1.0f);
}

const Tevra_Vector_3& Tevra_PosAndOriInterpolator::GetLastPosition() const
{
    if (!TEVRA_VERIFY(m_iLatestEntry != iNO_POSITIONS, "no positions stored"))
        return s_xZero;
    // The reference points into a sample slot, so a later report can change what it shows; copy it
    // to keep it.
    return Newest().m_xPosition;
}

const Tevra_Quat& Tevra_PosAndOriInterpolator::GetLastOrientation() const
{
    if (!TEVRA_VERIFY(m_iLatestEntry != iNO_POSITIONS, "no orientations stored"))
        return Tevra_Maths::QUAT_IDENTITY;
    return Newest().m_xOrientation;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_PosAndOriInterpolator::EnableSpline
// ---------------------------------------------------------------------------------------------------------------
void Tevra_PosAndOriInterpolator::EnableSpline(bool bEnable)
{
    // Switching on twice keeps the existing spline and its fit. The test reads the pointer, so
    // deletion has to leave it null for a later switch-on to work.
    if (bEnable && !m_pxSpline)
        m_pxSpline = TEVRA_NEW Tevra_CubicSpline();
    else if (!bEnable)
        TEVRA_DELETE(m_pxSpline);
}

void Tevra_PosAndOriInterpolator::SetSpline(const Tevra_Vector_3& xP0, const Tevra_Vector_3& xP1,
                                            const Tevra_Vector_3& xT0, const Tevra_Vector_3& xT1, f32 fStart,
                                            f32 fEnd)
{
    if (!TEVRA_VERIFY(m_pxSpline, "spline not created yet"))
        return;
    // The window is stored unchecked; one whose end is not above its start is simply never
    // followed.
    m_pxSpline->Fit(xP0, xP1, xT0, xT1);
    m_fSplineStart = fStart;
    m_fSplineEnd = fEnd;
}
