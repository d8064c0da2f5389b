/*
 * Rests a body of four or six wheels on the level's triangles and hands back its height and
 * orientation. World y grows downward here, so lower ground has a larger y and an upward normal a
 * negative one. Update levels the heading, places the wheels, drops them onto the ground through
 * FindGround, then picks and blends a support plane. GetPosition and GetOrientation read what the
 * last Update stored, so position and heading must be set before it and the results read after it.
 */
#include "Game/Independent/Vehicle/GLYNT_Vehicle_Dynamics.h"

#include "Independent/Core/Tevra_BoundingBox.h"
#include "Independent/Core/Tevra_LOS.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"

#include <algorithm>
#include <cmath>

namespace
{
// Wheel triples that can carry the body; the rest of the wheels must lie on or under their plane. With six wheels
// the two side rows {0, 2, 4} and {1, 3, 5} are left out: each is a line.
constexpr s32 s_aaiFourWheelTriples[4][3] = {{0, 1, 2}, {0, 1, 3}, {0, 2, 3}, {1, 2, 3}};
// Six wheels give 20 triples, 18 without the two side rows; Update repeats that count by hand, so
// the two must change together.
constexpr s32 s_aaiSixWheelTriples[18][3] = {{0, 1, 2}, {0, 1, 3}, {0, 2, 3}, {1, 2, 3}, {0, 1, 4}, {0, 3, 4},
                                              {1, 2, 4}, {1, 3, 4}, {2, 3, 4}, {0, 1, 5}, {0, 2, 5}, {0, 3, 5},
                                              {0, 4, 5}, {1, 2, 5}, {1, 4, 5}, {2, 3, 5}, {2, 4, 5}, {3, 4, 5}};
// The cache of ground triangles is rebuilt only when the wheels leave it; this much room is kept around them.
constexpr f32 GROUND_CACHE_MARGIN = 2.0f;

enum : u32
{
    REPORT_NO_PLANE = 1u << 0,
    REPORT_VERTICAL = 1u << 1,
    REPORT_WEIGHTED = 1u << 2,
};

} // namespace

// The count selects the triple table and bounds the wheel loops, so it must stay 4 or 6.
GLYNT_Vehicle_Dynamics::GLYNT_Vehicle_Dynamics(s32 iNumWheels)
{
    if (!TEVRA_VERIFY(iNumWheels == 4 || iNumWheels == 6, "You must have either four or six wheels"))
        iNumWheels = 4;
    m_iNumWheels = iNumWheels;
}

// fSideA reaches towards the even wheels and fSideB towards the odd ones. Until this is called all
// four are zero and the wheels fall on the centre.
void GLYNT_Vehicle_Dynamics::SetDimensions(f32 fFrontLength, f32 fRearLength, f32 fSideA, f32 fSideB)
{
    m_fFrontLength = fFrontLength;
    m_fRearLength = fRearLength;
    m_fSideA = fSideA;
    m_fSideB = fSideB;
}

// m_uReported is mutable so that the const getters can mark a case. GetPosition and GetOrientation
// share the vertical bit, so whichever meets that case first gives the only message.
void GLYNT_Vehicle_Dynamics::Report(u32 uCase, const char* pcMessage) const
{
    if (m_uReported & uCase)
        return;
    m_uReported |= uCase;
    // The ground comes from the level's file: an odd shape is the level's to mend, reported once per vehicle.
    Tevra_InputRefusal::Report("%s", pcMessage);
}

void GLYNT_Vehicle_Dynamics::ComputeWheels(const Tevra_Vector_3& xSide)
{
    const Tevra_Vector_3& c = m_xPosition;
    const Tevra_Vector_3& f = m_xForward;
    m_axWheels[0] = c - xSide * m_fSideA - f * m_fRearLength;
    m_axWheels[1] = c + xSide * m_fSideB - f * m_fRearLength;
    m_axWheels[2] = c - xSide * m_fSideA + f * m_fFrontLength;
    m_axWheels[3] = c + xSide * m_fSideB + f * m_fFrontLength;
    if (m_iNumWheels == 6)
    {
        m_axWheels[4] = c - xSide * m_fSideA;
        m_axWheels[5] = c + xSide * m_fSideB;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_Vehicle_Dynamics::FindGround
//   One query gathers the triangles under the whole body; each wheel's ray, from 3 m above it straight down, is
//   tested only against the triangles whose horizontal bounds hold the wheel. False when some wheel found none.
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_Vehicle_Dynamics::FindGround(f32* pfDistances)
{
    Tevra_BoundingBox xBox;
    for (s32 i = 0; i < m_iNumWheels; ++i)
        xBox.AddPoint(m_axWheels[i]);
    // The wheels set only the horizontal extent; the height range is replaced, so ground wholly
    // more than 5 m below the centre counts as none.
    xBox.MinY = m_xPosition.y - QUERY_HEIGHT;
    xBox.MaxY = m_xPosition.y + QUERY_HEIGHT;
    m_xGround.UpdateForBox(xBox, GROUND_CACHE_MARGIN);

    for (s32 i = 0; i < m_iNumWheels; ++i)
    {
        // Starting 3 m up finds ground that rises above the wheel, while a deck 4 m overhead lies
        // behind the start and is not hit.
        m_axWheels[i].y -= RAY_RISE;
        pfDistances[i] = NO_GROUND;
    }
    const Tevra_Vector_3 xDown(0.0f, 1.0f, 0.0f);
    for (u32 uKey = 0; uKey < m_xGround.GetNumberOfKeys(); ++uKey)
    {
        Tevra_Vector_3 xA, xB, xC;
        if (!Tevra_Physics_EnvironmentCache::GetTriangle(m_xGround.GetKey(uKey), xA, xB, xC))
            continue;
        const f32 fMinY = std::min({xA.y, xB.y, xC.y});
        const f32 fMaxY = std::max({xA.y, xB.y, xC.y});
        if (fMaxY < xBox.MinY || fMinY > xBox.MaxY)
            continue;
        const f32 fMinX = std::min({xA.x, xB.x, xC.x});
        const f32 fMaxX = std::max({xA.x, xB.x, xC.x});
        const f32 fMinZ = std::min({xA.z, xB.z, xC.z});
        const f32 fMaxZ = std::max({xA.z, xB.z, xC.z});
        for (s32 i = 0; i < m_iNumWheels; ++i)
        {
            const Tevra_Vector_3& rxWheel = m_axWheels[i];
            if (rxWheel.x < fMinX || rxWheel.x > fMaxX || rxWheel.z < fMinZ || rxWheel.z > fMaxZ)
                continue;
            bool bFront = false;
            const f32 fT = Tevra_LOS::RayIntersectsTriangle(rxWheel, xDown, xA, xB, xC, bFront);
            // Of two stacked surfaces below the start, the upper one carries the wheel.
            if (fT != Tevra_LOS::NO_HIT && fT > 0.0f && fT < pfDistances[i])
                pfDistances[i] = fT;
        }
    }
    for (s32 i = 0; i < m_iNumWheels; ++i)
        if (pfDistances[i] == NO_GROUND)
            return false;
    return true;
}

void GLYNT_Vehicle_Dynamics::Update()
{
    Update(Tevra_Timers::GetGameFrameTime());
}

void GLYNT_Vehicle_Dynamics::Update(f32 fFrameTime)
{
    m_bWheelMissed = false;
    // The level heading is written back to the member, and GetOrientation relies on it. It must
    // have a horizontal part, or nothing is left to normalise.
    m_xForward.y = 0.0f;
    m_xForward.Normalise();
    Tevra_Vector_3 xSide(m_xForward.z, 0.0f, -m_xForward.x);
    xSide.Normalise();
    ComputeWheels(xSide);

    f32 afDistances[MAX_WHEELS];
    if (!FindGround(afDistances))
    {
        // The plane stays as the last fit left it; the wheels keep their raised points.
        m_bWheelMissed = true;
        return;
    }
    // xDown is unit length, so the distance is metres of drop: a wheel at y 10 is lifted to 7, and
    // a hit at 3.5 puts it at 10.5, half a metre lower.
    for (s32 i = 0; i < m_iNumWheels; ++i)
        m_axWheels[i].y += afDistances[i];

    const s32(*paiTriples)[3] = m_iNumWheels == 6 ? s_aaiSixWheelTriples : s_aaiFourWheelTriples;
    const s32 iNumTriples = m_iNumWheels == 6 ? 18 : 4;
    Tevra_Vector_3 xSum;
    s32 iCount = 0;
    for (s32 t = 0; t < iNumTriples; ++t)
    {
        const Tevra_Vector_3& xB = m_axWheels[paiTriples[t][0]];
        const Tevra_Vector_3& xA = m_axWheels[paiTriples[t][1]];
        const Tevra_Vector_3& xC = m_axWheels[paiTriples[t][2]];
        Tevra_Vector_3 xNormal = (xB - xA).CrossProduct(xC - xA);
        // The sign of the cross product depends on the order of the triple; a negative y makes the
        // normal point up, which the on-or-under test needs.
        if (xNormal.y > 0.0f)
            xNormal *= -1.0f;
        xNormal.Normalise();
        const f32 fPlane = xNormal.DotProduct(xB) + SUPPORT_TOLERANCE;
        bool bSupports = true;
        for (s32 w = 0; w < m_iNumWheels && bSupports; ++w)
        {
            if (w == paiTriples[t][0] || w == paiTriples[t][1] || w == paiTriples[t][2])
                continue;
            // Take contacts at y 10 with wheel 3 on a bump at 9. {0, 1, 2} fails because wheel 3
            // stands above its level plane, and {1, 2, 3} fails because its plane is at 11 under
            // wheel 0. {0, 1, 3} pitches the body and {0, 2, 3} rolls it, so their average leans
            // both ways.
            bSupports = xNormal.DotProduct(m_axWheels[w]) <= fPlane;
        }
        if (bSupports)
        {
            xSum += xNormal;
            ++iCount;
        }
    }
    if (iCount == 0)
    {
        Report(REPORT_NO_PLANE, "Didn't find a valid plane for the vehicle.");
        // The normal and m_bFirstFit are left alone, so the next good fit blends from the last
        // normal.
        m_bPlaneValid = false;
        return;
    }

    const Tevra_Vector_3 xAverage = xSum * (1.0f / static_cast<f32>(iCount));
    if (m_bFirstFit)
    {
        // Taken unit length: planes that lean different ways average to a shorter normal, and the orientation is
        // built from it.
        m_xPlaneNormal = xAverage;
        m_xPlaneNormal.Normalise();
        m_bFirstFit = false;
    }
    else
    {
        // At 1/30 s the blend is about 0.23; from 1/7 s up the cap takes the new average whole
        // instead of overshooting it.
        const f32 fBlend = std::min(fFrameTime * SMOOTHING_RATE, 1.0f);
        m_xPlaneNormal = m_xPlaneNormal * (1.0f - fBlend) + xAverage * fBlend;
        m_xPlaneNormal.Normalise();
    }
    // The largest offset along the upward normal belongs to the highest contact, so the smoothed
    // plane touches that one and no contact stands above it.
    f32 fOffset = m_xPlaneNormal.DotProduct(m_axWheels[0]);
    for (s32 i = 1; i < m_iNumWheels; ++i)
        fOffset = std::max(fOffset, m_xPlaneNormal.DotProduct(m_axWheels[i]));
    m_fPlaneOffset = fOffset;
    m_bPlaneValid = true;
}

void GLYNT_Vehicle_Dynamics::GetPosition(Tevra_Vector_3& rxPosition) const
{
    rxPosition = m_xPosition;
    if (m_bWheelMissed)
        return;
    if (m_bPlaneValid)
    {
        const Tevra_Vector_3& n = m_xPlaneNormal;
        if (std::fabs(n.y) < VERTICAL_LIMIT)
        {
            Report(REPORT_VERTICAL, "Plane is vertical");
            return;
        }
        // Solves n.p = offset for y with x and z kept. On level ground at y 10, n is (0, -1, 0)
        // and the offset -10; a centre at y 8 gives (-10 + 8) / -1 + 8 = 10.
        rxPosition.y = (m_fPlaneOffset - n.DotProduct(m_xPosition)) / n.y + m_xPosition.y;
        return;
    }
    Report(REPORT_WEIGHTED, "Plane not valid, using weighted sum for position");
    // Each axle is weighted by the other's distance, so the nearer one counts more. With front
    // length 1 and rear length 3, front wheels at 10 and rear wheels at 12 give (20 * 3 + 24 * 1)
    // / 4 * 0.5 = 10.5.
    const f32 fFront = m_axWheels[2].y + m_axWheels[3].y;
    const f32 fRear = m_axWheels[0].y + m_axWheels[1].y;
    const f32 fLength = m_fFrontLength + m_fRearLength;
    if (fLength > 0.0f)
        rxPosition.y = (fFront * m_fRearLength + fRear * m_fFrontLength) / fLength * 0.5f;
}

void GLYNT_Vehicle_Dynamics::GetOrientation(Tevra_Matrix& rxOrientation) const
{
    if (m_bPlaneValid && std::fabs(m_xPlaneNormal.y) >= VERTICAL_LIMIT)
    {
        if (m_bWheelMissed)
        {
            rxOrientation.FromDirection(m_xForward);
            return;
        }
        const Tevra_Vector_3& n = m_xPlaneNormal;
        const Tevra_Vector_3& f = m_xForward;
        // Keeps the heading's x and z and picks the y that makes it perpendicular to n, so the
        // body follows the slope without changing its heading.
        Tevra_Vector_3 xForward(f.x, -(n.z * f.z + n.x * f.x) / n.y, f.z);
        xForward.Normalise();
        const Tevra_Vector_3 xRight = xForward.CrossProduct(n);
        rxOrientation = Tevra_Matrix(xRight.x, -n.x, xForward.x, xRight.y, -n.y, xForward.y, xRight.z, -n.z,
                                     xForward.z);
        return;
    }
    if (m_bPlaneValid)
        Report(REPORT_VERTICAL, "Vertical support plane!");
    // The slope along the body from the wheels alone.
    Tevra_Vector_3 xForward = m_xForward;
    const f32 fLength = m_fFrontLength + m_fRearLength;
    if (fLength > 0.0f)
        xForward.y = ((m_axWheels[2].y + m_axWheels[3].y) - (m_axWheels[0].y + m_axWheels[1].y)) / fLength;
    rxOrientation.FromDirection(xForward);
}
