/*
 * Fills line-test requests, runs them against the level and then the entities, and answers the
 * small geometric tests. Each setter funnels into one that writes the request; a test then resets
 * a shared static result to the request's length and hands it to two installed functions, level
 * first. The result's distance shrinks as hits are accepted, so the order lets a near wall cut off
 * entities behind it. The geometric tests at the end keep no state and work from their arguments
 * alone.
 */
#include "Independent/Core/Tevra_LOS.h"

#include "Independent/Core/Tevra_BoundingBox.h"
#include "Independent/Core/Tevra_Maths.h"
#include "Independent/Debugging/Tevra_Assert.h"

namespace
{
// Null until a system installs its function; both calls below check for that, so a line tested
// earlier simply meets nothing.
Tevra_LOS::LevelTest s_pfnLevelTest = nullptr;
Tevra_LOS::EntityPass s_pfnEntityPass = nullptr;
// Both entry points return a reference to this one record, so a reference kept across a second
// test shows the second test's answer.
Tevra_LOS_Result s_xResult;
u32 s_uNumberOfTests = 0;
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Tevra_LOS_Query setters: each names the line; the masks go back to their defaults unless given.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_LOS_Query::Set(const Tevra_Vector_3& xStart, const Tevra_Vector_3& xDirection, Tevra_Guid uEntityToIgnore)
{
    SetFull(xStart, xDirection, uEntityToIgnore, UNLIMITED_DISTANCE, false, DEFAULT_IGNORE_MASK, TEST_ALL_POLYGONS);
}

void Tevra_LOS_Query::SetWithDistance(const Tevra_Vector_3& xStart, const Tevra_Vector_3& xDirection,
                                      Tevra_Guid uEntityToIgnore, f32 fMaxDistance)
{
    SetFull(xStart, xDirection, uEntityToIgnore, fMaxDistance, false, DEFAULT_IGNORE_MASK, TEST_ALL_POLYGONS);
}

void Tevra_LOS_Query::SetFromVectors(const Tevra_Vector_3& xStart, const Tevra_Vector_3& xDirection,
                                     Tevra_Guid uEntityToIgnore, bool bCoarse)
{
    SetFull(xStart, xDirection, uEntityToIgnore, UNLIMITED_DISTANCE, bCoarse, DEFAULT_IGNORE_MASK,
            TEST_ALL_POLYGONS);
}

void Tevra_LOS_Query::SetWithFlag(const Tevra_Vector_3& xStart, const Tevra_Vector_3& xDirection,
                                  Tevra_Guid uEntityToIgnore, f32 fMaxDistance, bool bCoarse)
{
    SetFull(xStart, xDirection, uEntityToIgnore, fMaxDistance, bCoarse, DEFAULT_IGNORE_MASK, TEST_ALL_POLYGONS);
}

void Tevra_LOS_Query::SetWithIgnoreMask(const Tevra_Vector_3& xStart, const Tevra_Vector_3& xDirection,
                                        Tevra_Guid uEntityToIgnore, f32 fMaxDistance, bool bCoarse,
                                        u32 uPolyFlagsToIgnore)
{
    SetFull(xStart, xDirection, uEntityToIgnore, fMaxDistance, bCoarse, uPolyFlagsToIgnore, TEST_ALL_POLYGONS);
}

void Tevra_LOS_Query::SetFull(const Tevra_Vector_3& xStart, const Tevra_Vector_3& xDirection,
                              Tevra_Guid uEntityToIgnore, f32 fMaxDistance, bool bCoarse, u32 uPolyFlagsToIgnore,
                              u32 uPolyFlagsToTestFor)
{
    // Only reports: the zero mask is still stored below.
    TEVRA_ASSERT(uPolyFlagsToTestFor, "");
    m_xStart = xStart;
    // Stored as given, without normalising, so the length of the direction sets the unit of every
    // distance measured along the line.
    m_xDirection = xDirection;
    m_uEntityToIgnore = uEntityToIgnore;
    m_fMaxDistance = fMaxDistance;
    m_bCoarse = bCoarse;
    // Clears only the flag and leaves m_xBoxScale as it was. A caller that wants scaled hit boxes
    // must set both after calling a setter, and a reused query does not carry the scaling over.
    m_bUseBoxScale = false;
    m_uPolyFlagsToIgnore = uPolyFlagsToIgnore;
    m_uPolyFlagsToTestFor = uPolyFlagsToTestFor;
}

void Tevra_LOS_Result::Reset(f32 fDistance)
{
    *this = Tevra_LOS_Result();
    // The length doubles as the first limit to beat: after Reset(20) a hit at 25 is refused, and
    // one at 12 becomes the new limit. It must follow the assignment above, which puts the
    // unlimited default back.
    m_fDistance = fDistance;
}

// ---------------------------------------------------------------------------------------------------------------
// The entry points
// ---------------------------------------------------------------------------------------------------------------
void Tevra_LOS::SetLevelTest(LevelTest pfnTest)
{
    s_pfnLevelTest = pfnTest;
}

void Tevra_LOS::SetEntityPass(EntityPass pfnPass)
{
    s_pfnEntityPass = pfnPass;
}

void Tevra_LOS::CountTest()
{
    ++s_uNumberOfTests;
}

u32 Tevra_LOS::GetNumberOfTests()
{
    return s_uNumberOfTests;
}

bool Tevra_LOS::TestEnvironmentInto(const Tevra_LOS_Query& xQuery, Tevra_LOS_Result& rxResult)
{
    // Without a reset here, rxResult must arrive with its distance already set, since that is the
    // limit a polygon has to beat.
    return s_pfnLevelTest && s_pfnLevelTest(&xQuery, &rxResult);
}

void Tevra_LOS::TestEntitiesInto(const Tevra_LOS_Query& xQuery, Tevra_LOS_Result& rxResult,
                                 EntityHitFunction pfnHit, void* pUser)
{
    // A line without a direction meets nothing (the level test has reported it).
    if (s_pfnEntityPass && xQuery.m_xDirection != Tevra_Vector_3())
        s_pfnEntityPass(&xQuery, &rxResult, pfnHit, pUser);
}

const Tevra_LOS_Result& Tevra_LOS::TestEnvironment(const Tevra_LOS_Query& xQuery)
{
    // Counted here and not in the Into form, so a combined level and entity test adds one, not
    // two.
    CountTest();
    s_xResult.Reset(xQuery.m_fMaxDistance);
    s_xResult.m_bLevelHit = TestEnvironmentInto(xQuery, s_xResult);
    return s_xResult;
}

const Tevra_LOS_Result& Tevra_LOS::TestEnvironmentAndEntities(const Tevra_LOS_Query& xQuery)
{
    TestEnvironment(xQuery);
    // Relies on the distance the level test just left in s_xResult. As entities write only nearer
    // hits, a non-zero entity afterwards means it lies in front of any polygon met.
    TestEntitiesInto(xQuery, s_xResult);
    if (s_xResult.m_uEntity != 0)
        s_xResult.m_bLevelHit = false;
    return s_xResult;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_LOS::RayIntersectsSphere
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_LOS::RayIntersectsSphere(const Tevra_Vector_3& xOrigin, const Tevra_Vector_3& xDirection,
                                    const Tevra_Vector_3& xCentre, f32 fRadius, f32* pfDistance)
{
    // Projects the centre onto the line. With the origin at 0, direction (0, 0, 1), centre (3, 0,
    // 10) and radius 5: fTca = 10, fDD = 109, fM = 109 - 100 = 9, and the distance is 10 - sqrt(25
    // - 9) = 6.
    const Tevra_Vector_3 xL = xCentre - xOrigin;
    const f32 fTca = xL.DotProduct(xDirection);
    const f32 fDD = xL.DotProduct(xL);
    const f32 fRR = fRadius * fRadius;
    // A centre behind the origin rules out a hit only when the origin is outside; from inside, the
    // line still counts as meeting the sphere.
    if (fTca < 0.0f && fDD > fRR)
        return false;
    const f32 fM = fDD - fTca * fTca;
    if (fM > fRR)
        return false;
    // Past the check above fRR - fM cannot be negative, so the root is valid. On a miss
    // *pfDistance is left unwritten.
    if (pfDistance)
        *pfDistance = fDD > fRR ? fTca - Tevra_Maths::Sqrt(fRR - fM) : 0.0f;
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_LOS::SegmentIntersectsBox
//   The slab method: on each axis where the start lies outside, the fraction at which the line reaches that
//   face; the face reached last is the one entered, if the point there lies within the other two slabs.
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_LOS::SegmentIntersectsBox(const Tevra_Vector_3& xStart, const Tevra_Vector_3& xDelta,
                                     const Tevra_BoundingBox& xBox, f32* pfFraction, Tevra_Vector_3* pxPoint,
                                     bool* pbStartedInside, Tevra_Vector_3* pxNormal)
{
    // -1 marks an axis whose slab already holds the start. Fractions computed below are not
    // negative, so the search for the largest never prefers a marked axis to a computed one.
    f32 afLambda[3] = {-1.0f, -1.0f, -1.0f};
    bool bAnyPlane = false;
    for (u32 u = 0; u < 3; ++u)
    {
        const f32 fS = Tevra_GetAxis(xStart, u);
        const f32 fD = Tevra_GetAxis(xDelta, u);
        if (xBox.GetMin(u) > fS)
        {
            // Below the box on this axis, only a positive step can reach it. The tiny threshold
            // also keeps the division from meeting zero.
            if (fD <= 1e-30f)
                return false;
            afLambda[u] = (xBox.GetMin(u) - fS) / fD;
            bAnyPlane = true;
        }
        else if (fS > xBox.GetMax(u))
        {
            if (fD >= -1e-30f)
                return false;
            afLambda[u] = (xBox.GetMax(u) - fS) / fD;
            bAnyPlane = true;
        }
    }

    // Touching a face counts as inside, because the comparisons above are strict.
    if (!bAnyPlane)
    {
        if (pxPoint)
            *pxPoint = xStart;
        if (pfFraction)
            *pfFraction = 0.0f;
        if (pbStartedInside)
            *pbStartedInside = true;
        // The reversed delta keeps its length, so this normal is a unit vector only if xDelta is.
        if (pxNormal)
            *pxNormal = xDelta * -1.0f;
        return true;
    }

    // For a unit box at 0..1, start (-2, 0.5, 0.5) and delta (4, 0, 0), x gives 2 / 4 = 0.5 and
    // wins; the point is (0, 0.5, 0.5) and the normal (-1, 0, 0). On a tie the earlier axis is
    // kept.
    u32 uPlane = 0;
    if (afLambda[1] > afLambda[uPlane])
        uPlane = 1;
    if (afLambda[2] > afLambda[uPlane])
        uPlane = 2;
    const f32 fLambda = afLambda[uPlane];
    TEVRA_ASSERT(afLambda[uPlane] > 0.0f, "Impossible value");

    const Tevra_Vector_3 xPoint = xStart + xDelta * fLambda;
    for (u32 u = 0; u < 3; ++u)
    {
        // The point lies on this face by construction; testing it could reject a true hit through
        // rounding.
        if (u == uPlane)
            continue;
        const f32 fP = Tevra_GetAxis(xPoint, u);
        if (fP < xBox.GetMin(u) || fP > xBox.GetMax(u))
            return false;
    }

    if (pxPoint)
        *pxPoint = xPoint;
    if (pfFraction)
        *pfFraction = fLambda;
    if (pbStartedInside)
        *pbStartedInside = false;
    if (pxNormal)
    {
        f32 afNormal[3] = {0.0f, 0.0f, 0.0f};
        afNormal[uPlane] = Tevra_GetAxis(xDelta, uPlane) > 0.0f ? -1.0f : 1.0f;
        *pxNormal = Tevra_Vector_3(afNormal[0], afNormal[1], afNormal[2]);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_LOS::SegmentSegmentDistanceSquared
// ---------------------------------------------------------------------------------------------------------------
f32 Tevra_LOS::SegmentSegmentDistanceSquared(const Tevra_Vector_3& xP0, const Tevra_Vector_3& xU,
                                             const Tevra_Vector_3& xP1, const Tevra_Vector_3& xV)
{
    // Minimises |xW + s v - t u| squared, with u's squared length taken as 1. For a fixed s the
    // best t is fD + s fB, which is where the values for the clamped ends come from.
    const Tevra_Vector_3 xW = xP1 - xP0;
    const f32 fB = xU.DotProduct(xV);
    const f32 fC = xV.DotProduct(xV);
    const f32 fD = xU.DotProduct(xW);
    const f32 fE = xV.DotProduct(xW);
    const f32 fDen = fC - fB * fB;

    f32 fS;
    f32 fT;
    // Parallel lines, or a segment of almost no length, have no unique solution, so the segment's
    // start is used.
    if (Tevra_Maths::Abs(fDen) < 0.000001f)
    {
        fS = 0.0f;
        fT = fD;
    }
    else
    {
        fS = (fD * fB - fE) / fDen;
        // With P0 = 0, u = (1, 0, 0), P1 = (2, 1, 0) and v = (0, 2, 0), s comes out as (0 - 2) / 4
        // = -0.5, is clamped to 0, and t = 2 gives a squared distance of 1.
        if (fS < 0.0f)
        {
            fS = 0.0f;
            fT = fD;
        }
        else if (fS > 1.0f)
        {
            fS = 1.0f;
            fT = fD + fB;
        }
        else
        {
            fT = (fD * fC - fE * fB) / fDen;
        }
    }
    // The nearest point fell behind the half-line's start, so t is pinned to 0 and s must be found
    // again as the point of the segment nearest P0. The fC check covers a segment of zero length.
    if (fT < 0.0f)
    {
        fT = 0.0f;
        fS = fC > 0.0f ? -fE / fC : 0.0f;
        fS = fS < 0.0f ? 0.0f : (fS > 1.0f ? 1.0f : fS);
    }
    const Tevra_Vector_3 xGap = xW + xV * fS - xU * fT;
    return xGap.MagnitudeSquared();
}
