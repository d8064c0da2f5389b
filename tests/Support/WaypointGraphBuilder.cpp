/*
 * Gathers waypoints, connections and coverpoints in m_xGraph; the navigation system gets them only
 * at Install. Ids are list indices, so the first waypoint and the first coverpoint are both 0.
 */
#include "Support/WaypointGraphBuilder.h"

#include <gtest/gtest.h>

u16 WaypointGraphBuilder::AddWaypoint(const Tevra_Vector_3& xPosition, f32 fRadius, u16 usFlags)
{
    Tevra_NavigationChunks::Waypoint xWaypoint;
    xWaypoint.xPosition = xPosition;
    xWaypoint.fRadius = fRadius;
    xWaypoint.usFlags = usFlags;
    m_xGraph.xWaypoints.push_back(xWaypoint);
    return static_cast<u16>(m_xGraph.xWaypoints.size() - 1);
}

void WaypointGraphBuilder::Connect(u16 usFrom, u16 usTo, f32 fCost, u16 usFlags)
{
    // A cost of 0 is stored as -1, the graph's mark for using the distance, so a connection that
    // is really free can't be described here.
    m_xGraph.xConnections.push_back({usFrom, usTo, usFlags, fCost == 0.0f ? -1.0f : fCost});
}

void WaypointGraphBuilder::ConnectBoth(u16 usA, u16 usB, f32 fCost)
{
    Connect(usA, usB, fCost);
    Connect(usB, usA, fCost);
}

u16 WaypointGraphBuilder::AddCoverpoint(u16 usWaypoint, u32 uType, const Tevra_Vector_3& xPosition,
                                        std::vector<u16> xIndirect)
{
    Tevra_NavigationChunks::Coverpoint xCover;
    xCover.xPosition = xPosition;
    xCover.usWaypoint = usWaypoint;
    xCover.ucType = static_cast<u8>(uType);
    xCover.xIndirect = std::move(xIndirect);
    m_xGraph.xCoverpoints.push_back(xCover);
    return static_cast<u16>(m_xGraph.xCoverpoints.size() - 1);
}

void WaypointGraphBuilder::Install()
{
    // A failed ASSERT leaves only Install, so a test that must stop there wraps the call in
    // ASSERT_NO_FATAL_FAILURE.
    ASSERT_EQ(Tevra_NavigationChunks::Check(m_xGraph), "");
    ASSERT_TRUE(LoadNavigation(m_xGraph));
}
