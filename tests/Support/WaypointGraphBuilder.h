#pragma once
// Test support: a waypoint graph described step by step (waypoints, directed connections, coverpoints, in id order)
// and loaded through the content writer's NAV1 and the engine's reader (NavigationTestSupport.h), for tests of the
// code that reads the graph. The navigation system is left empty before the load and when the builder goes.

#include "Support/NavigationTestSupport.h"

class WaypointGraphBuilder
{
public:
    // Answers the new waypoint's id.
    u16 AddWaypoint(const Tevra_Vector_3& xPosition, f32 fRadius, u16 usFlags = 0);
    // One directed connection; cost 0 means the distance between the centres.
    void Connect(u16 usFrom, u16 usTo, f32 fCost = 0.0f, u16 usFlags = 0);
    // Both directions.
    void ConnectBoth(u16 usA, u16 usB, f32 fCost = 0.0f);
    // A coverpoint of the type at the waypoint, with the waypoints it covers indirectly; answers its id.
    u16 AddCoverpoint(u16 usWaypoint, u32 uType, const Tevra_Vector_3& xPosition, std::vector<u16> xIndirect = {});

    // Loads the graph into the navigation system.
    void Install();
    const Tevra_NavigationChunks::Graph& GetGraph() const { return m_xGraph; }

private:
    NavigationGuard m_xGuard;
    Tevra_NavigationChunks::Graph m_xGraph;
};
