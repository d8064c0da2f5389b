#include "Game/Independent/AI/FreeAI/Movement/GLYNT_FreeAI_PathSmoothing.h"

#include "Independent/Debugging/Tevra_Assert.h"
#include "Tevra_Branch/Independent/Ai/Tevra_AI_Navigation.h"

#include <cmath>

namespace
{
// The waypoint with that id, or null for an id outside the graph.
const Tevra_AI_Navigation_Waypoint* SmoothingWaypointOf(s32 iWaypoint)
{
    const Tevra_AI_Navigation_System& rxGraph = Tevra_AI_Navigation_System::GetCurrentHandler();
    if (iWaypoint < 0 || iWaypoint >= static_cast<s32>(rxGraph.GetNumberOfWaypoints()) || !rxGraph.GetWaypoints())
        return nullptr;
    return &rxGraph.GetWaypoints()[iWaypoint];
}
} // namespace

bool GLYNT_FreeAI_PathSmoothing::IsInsideInnerDisc(const Tevra_Vector_3& xPoint, s32 iWaypoint)
{
    const Tevra_AI_Navigation_Waypoint* pxWaypoint = SmoothingWaypointOf(iWaypoint);
    if (!pxWaypoint)
        return false;
    const f32 fInnerRadius =
        pxWaypoint->m_fRadius < INNER_DISC_MARGIN ? 0.0f : pxWaypoint->m_fRadius - INNER_DISC_MARGIN;
    return (xPoint - pxWaypoint->m_xPosition).MagnitudeSquared() < fInnerRadius * fInnerRadius;
}

bool GLYNT_FreeAI_PathSmoothing::IsSmoothable(s32 iWaypoint)
{
    const Tevra_AI_Navigation_Waypoint* pxWaypoint = SmoothingWaypointOf(iWaypoint);
    return pxWaypoint && (pxWaypoint->m_usFlags & Tevra_AI_Navigation_Waypoint::FLAG_SMOOTHING) == 0;
}

bool GLYNT_FreeAI_PathSmoothing::AreConnectedOnSameLevel(s32 iWaypointA, s32 iWaypointB)
{
    const Tevra_AI_Navigation_Waypoint* pxA = SmoothingWaypointOf(iWaypointA);
    const Tevra_AI_Navigation_Waypoint* pxB = SmoothingWaypointOf(iWaypointB);
    if (!pxA || !pxB || std::fabs(pxA->m_xPosition.y - pxB->m_xPosition.y) > SAME_LEVEL_HEIGHT)
        return false;
    for (u32 u = 0; u < pxA->m_ucNumConnections; ++u)
    {
        if (pxA->m_pxConnections[u].m_usTargetWaypoint == iWaypointB)
            return true;
    }
    return false;
}

void GLYNT_FreeAI_PathSmoothing::FindNextContainingWaypoint(const Tevra_Vector_3& xPoint, s32 iWaypoint,
                                                            s32* piNextWaypoint, bool* pbFound)
{
    *pbFound = false;
    const Tevra_AI_Navigation_Waypoint* pxWaypoint = SmoothingWaypointOf(iWaypoint);
    if (!pxWaypoint)
        return;
    for (u32 u = 0; u < pxWaypoint->m_ucNumConnections; ++u)
    {
        const s32 iNeighbour = pxWaypoint->m_pxConnections[u].m_usTargetWaypoint;
        const Tevra_AI_Navigation_Waypoint* pxNeighbour = SmoothingWaypointOf(iNeighbour);
        if (!pxNeighbour)
            continue;
        if (IsInsideInnerDisc(xPoint, iNeighbour))
        {
            *piNextWaypoint = iNeighbour;
            *pbFound = true;
            return;
        }
        for (u32 v = 0; v < pxNeighbour->m_ucNumConnections; ++v)
        {
            const s32 iSecond = pxNeighbour->m_pxConnections[v].m_usTargetWaypoint;
            if (iSecond != iWaypoint && iSecond != iNeighbour && IsInsideInnerDisc(xPoint, iSecond))
            {
                *piNextWaypoint = iSecond;
                *pbFound = true;
                return;
            }
        }
    }
}

bool GLYNT_FreeAI_PathSmoothing::StraightWalk(const Tevra_Vector_3& xFrom, const Tevra_Vector_3& xTo,
                                              s32 iStartWaypoint)
{
    Tevra_Vector_3 xDirection = xTo - xFrom;
    const f32 fLength = xDirection.Magnitude();
    if (fLength != 0.0f)
        xDirection *= 1.0f / fLength;

    // The line crosses each sphere along one stretch and never comes back to it, so no walk takes more steps than
    // the graph has waypoints; the bound only matters where rounding could stall the advance at huge coordinates.
    const u32 uMaxSteps = static_cast<u32>(Tevra_AI_Navigation_System::GetCurrentHandler().GetNumberOfWaypoints()) + 1;
    f32 fTravelled = 0.0f;
    Tevra_Vector_3 xPoint = xFrom;
    s32 iWaypoint = iStartWaypoint;
    for (u32 uStep = 0; uStep < uMaxSteps; ++uStep)
    {
        const Tevra_AI_Navigation_Waypoint* pxWaypoint = SmoothingWaypointOf(iWaypoint);
        if (!pxWaypoint)
            return false;
        const f32 fRadiusSquared = pxWaypoint->m_fRadius * pxWaypoint->m_fRadius;
        const Tevra_Vector_3 xToCentre = pxWaypoint->m_xPosition - xPoint;
        const f32 fAlong = xToCentre.DotProduct(xDirection);
        const f32 fCentreSquared = xToCentre.MagnitudeSquared();
        // Behind, with the point outside it: the line never enters this sphere.
        if (fAlong < 0.0f && fCentreSquared > fRadiusSquared)
            return false;
        // The line passes the sphere by.
        const f32 fMissSquared = fCentreSquared - fAlong * fAlong;
        if (fMissSquared > fRadiusSquared)
            return false;
        // Where the line leaves the sphere: its far side from inside, its near side when the point is outside.
        const f32 fHalfChord = std::sqrt(fRadiusSquared - fMissSquared);
        const f32 fStep = fCentreSquared <= fRadiusSquared ? fAlong + fHalfChord : fAlong - fHalfChord;
        const Tevra_Vector_3 xExit = xPoint + xDirection * fStep;
        // The end lies inside this sphere, before the line leaves it: the walk is done, whatever lies beyond. (A dead
        // end's waypoint has nothing beyond its rim, yet a destination inside it is reached along the line.)
        if (fCentreSquared <= fRadiusSquared && fTravelled + fStep >= fLength)
            return true;

        s32 iNext = iWaypoint;
        bool bFound = false;
        FindNextContainingWaypoint(xExit, iWaypoint, &iNext, &bFound);
        if (!bFound)
            return false;
        fTravelled += fStep;
        if (fTravelled >= fLength)
            return true;
        xPoint = xExit;
        iWaypoint = iNext;
    }
    return false;
}

void GLYNT_FreeAI_PathSmoothing::SmoothRoute(const u16* psWaypointsInRoute, s32 iNumberOfWaypoints,
                                             const Tevra_Vector_3& xFrom, const Tevra_Vector_3& xDestination,
                                             Tevra_Vector_3* pxOutPoint, s32* piRouteIndex, bool* pbReachedEnd)
{
    if (!TEVRA_VERIFY(psWaypointsInRoute, "No waypoints passed to Path Smoothing") ||
        !TEVRA_VERIFY(iNumberOfWaypoints > 0, "Invalid number of waypoints passed to Path Smoothing") ||
        !TEVRA_VERIFY(*piRouteIndex >= 0 && *piRouteIndex < iNumberOfWaypoints,
                      "Passing in invalid waypoint into path smoother"))
        return;

    *pbReachedEnd = false;
    if (iNumberOfWaypoints == 1)
    {
        *pxOutPoint = xDestination;
        *pbReachedEnd = true;
        return;
    }

    // The farthest walkable waypoint of the next few wins: a later success overwrites an earlier one.
    const s32 iFirst = *piRouteIndex;
    const s32 iStartWaypoint = psWaypointsInRoute[iFirst];
    const s32 iLast = iFirst + LOOK_AHEAD < iNumberOfWaypoints ? iFirst + LOOK_AHEAD : iNumberOfWaypoints;
    for (s32 i = iFirst; i < iLast; ++i)
    {
        const s32 iWaypoint = psWaypointsInRoute[i];
        if (!IsSmoothable(iWaypoint))
            continue;
        const Tevra_Vector_3& xCentre = SmoothingWaypointOf(iWaypoint)->m_xPosition;
        if (StraightWalk(xFrom, xCentre, iStartWaypoint))
        {
            *piRouteIndex = i;
            *pxOutPoint = xCentre;
        }
    }

    // The destination straight from the route's first waypoint ends the route at once.
    if (StraightWalk(xFrom, xDestination, psWaypointsInRoute[0]))
    {
        *piRouteIndex = iNumberOfWaypoints;
        *pxOutPoint = xDestination;
        *pbReachedEnd = true;
    }
}
