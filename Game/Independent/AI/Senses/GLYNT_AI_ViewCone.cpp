/*
 * Tests whether a point lies in an AI actor's field of view, using four cones picked from one
 * constant table. WidenHeadings gathers the headings turned through, Prepare makes a centre
 * heading and an eye position of them, and IsInside measures a point against those, so Prepare
 * must come before IsInside. Distances are compared squared and angles are in radians, with
 * heading 0 along +z.
 */
#include "Game/Independent/AI/Senses/GLYNT_AI_ViewCone.h"

#include "Independent/Debugging/Tevra_Assert.h"

#include <cmath>

namespace
{
constexpr f32 PI = 3.14159265358979f;
constexpr f32 TWO_PI = 2.0f * PI;

// Largest first; the first cone depends on the type, the other three are shared.
constexpr GLYNT_AI_ViewConeRecord s_axConeRecords[GLYNT_AI_ViewCone::NUM_RECORDS] = {
    {10000.0f, 0.3926991f, 0}, // 100 m, 22.5 degrees: long range
    {3600.0f, 0.3926991f, 0},  // 60 m, 22.5 degrees: standard human
    {900.0f, 0.9599311f, 0},   // 30 m, 55 degrees
    {169.0f, 1.5707964f, 0},   // 13 m, 90 degrees
    {9.0f, 1.5707964f, 1},     // 3 m behind
};

// The angle brought into -pi..pi.
f32 Wrap(f32 fAngle)
{
    // fmod keeps the sign and leaves less than one full turn, so one correction is enough: 4.0
    // becomes 4.0 - 6.283 = -2.283.
    fAngle = std::fmod(fAngle, TWO_PI);
    if (fAngle > PI)
        fAngle -= TWO_PI;
    else if (fAngle < -PI)
        fAngle += TWO_PI;
    return fAngle;
}
} // namespace

GLYNT_AI_ViewCone::GLYNT_AI_ViewCone(s32 iType)
{
    if (!TEVRA_VERIFY(iType == TYPE_STANDARD_HUMAN || iType == TYPE_LONG_RANGE,
                      "View cone type not set up properly - Will use standard human type"))
        iType = TYPE_STANDARD_HUMAN;
    m_iType = iType;
    m_apxViewCones[0] = &s_axConeRecords[iType == TYPE_LONG_RANGE ? 0 : 1];
    // Slots 1 to 3 take records 2 to 4, which puts the rear cone last.
    for (u32 u = 1; u < NUM_CONES; ++u)
        m_apxViewCones[u] = &s_axConeRecords[u + 1];
    f32 fCurrentMax = m_apxViewCones[0]->m_fDistanceSquared;
    for (u32 i = 1; i < NUM_CONES; ++i)
    {
        // IsInside gives up at the first cone that is too short, which is right only in this
        // order.
        TEVRA_ASSERT(fCurrentMax >= m_apxViewCones[i]->m_fDistanceSquared, "View cones must be stored largest-first");
        fCurrentMax = m_apxViewCones[i]->m_fDistanceSquared;
    }
}

f32 GLYNT_AI_ViewCone::GetConeRangeSquared(s32 iIndex)
{
    if (!TEVRA_VERIFY(iIndex >= 0 && iIndex < static_cast<s32>(NUM_RECORDS), "Invalid view cone"))
        return 0.0f;
    return s_axConeRecords[iIndex].m_fDistanceSquared;
}

void GLYNT_AI_ViewCone::WidenHeadings(f32& rfFirst, f32& rfSecond, f32 fHeading)
{
    if (rfFirst == 0.0f && rfSecond == 0.0f)
    {
        rfFirst = fHeading;
        rfSecond = fHeading;
        return;
    }
    // The heading replaces the end of the range nearer to it, measured around the circle.
    if (std::fabs(Wrap(fHeading - rfFirst)) <= std::fabs(Wrap(fHeading - rfSecond)))
        rfFirst = fHeading;
    else
        rfSecond = fHeading;
}

void GLYNT_AI_ViewCone::Prepare(f32 fFirstHeading, f32 fSecondHeading, const Tevra_Vector_3& xEye)
{
    // The signed half goes the short way round: from 3.0 to -3.0 the difference of -6.0 wraps to
    // 0.283, so the centre is near 3.14 and not 0.
    const f32 fHalfSpan = 0.5f * Wrap(fSecondHeading - fFirstHeading);
    SetCentre(Wrap(fFirstHeading + fHalfSpan), std::fabs(fHalfSpan));
    m_xPosition = xEye;
}

void GLYNT_AI_ViewCone::SetCentre(f32 fHeading, f32 fHalfSpan)
{
    m_fHeading = fHeading;
    m_fHalfSpan = fHalfSpan;
}

bool GLYNT_AI_ViewCone::IsInside(const Tevra_Vector_3& xPosition, s32 iViewerTeam, bool& rbRearCone,
                                 f32 fRangeScaleSquared, bool bConspicuous) const
{
    rbRearCone = false;
    // A player's position comes from its machine: heights 100 m or more apart are refused, not asserted on.
    if (!(std::fabs(xPosition.y - m_xPosition.y) < 100.0f))
        return false;
    const f32 fDX = xPosition.x - m_xPosition.x;
    const f32 fDZ = xPosition.z - m_xPosition.z;
    const f32 fDistanceSquared = fDX * fDX + fDZ * fDZ;
    // The factor applies to squared ranges: 0.25 turns 3600 into 900, so 60 m becomes 30 m.
    const f32 fScale = iViewerTeam == 1 ? 1.0f : fRangeScaleSquared;
    if (bConspicuous)
        return fDistanceSquared <= m_apxViewCones[0]->m_fDistanceSquared * fScale;

    // At zero distance there is no direction, so the point counts as straight ahead. With heading
    // 0, an offset of 5 m in x and z gives 0.785: outside 22.5 degrees, inside 55.
    const f32 fAngle = fDistanceSquared > 0.0f ? std::fabs(Wrap(std::atan2(fDX, fDZ) - m_fHeading)) : 0.0f;
    for (const GLYNT_AI_ViewConeRecord* pxCone : m_apxViewCones)
    {
        // The cones that follow are no longer than this one, so they cannot reach the point
        // either.
        if (fDistanceSquared > pxCone->m_fDistanceSquared * fScale)
            return false;
        const f32 fConeAngle = pxCone->m_uRear ? PI - fAngle : fAngle;
        if (fConeAngle < pxCone->m_fHalfAngle)
        {
            rbRearCone = pxCone->m_uRear != 0;
            return true;
        }
    }
    return false;
}
