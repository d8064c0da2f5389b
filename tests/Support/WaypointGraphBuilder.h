#pragma once
// Test support: a waypoint graph made in memory and handed to the engine's navigation system, for tests of the
// code that reads the graph (route finding, smoothing, the game's navigation layer). Waypoints, directed
// connections and coverpoints are added in id order; Install gives the graph to the navigation system (no tree:
// position lookups take the scan over every waypoint). The builder clears the navigation system when it goes, so a
// test leaves no graph behind.

#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

#include <vector>

class WaypointGraphBuilder
{
public:
    WaypointGraphBuilder() = default;
    ~WaypointGraphBuilder();
    WaypointGraphBuilder(const WaypointGraphBuilder&) = delete;
    WaypointGraphBuilder& operator=(const WaypointGraphBuilder&) = delete;

    // Answers the new waypoint's id.
    u16 AddWaypoint(const Tevra_Vector_3& xPosition, f32 fRadius, u16 usFlags = 0, u8 ucGroup = 0);
    // One directed connection; cost 0 means the distance between the centres.
    void Connect(u16 usFrom, u16 usTo, f32 fCost = 0.0f, u16 usFlags = 0);
    // Both directions.
    void ConnectBoth(u16 usA, u16 usB, f32 fCost = 0.0f);
    // A coverpoint of the type at the waypoint; answers its id.
    u16 AddCoverpoint(u16 usWaypoint, u32 uType, const Tevra_Vector_3& xPosition, u16 usFlags = 0);

    // Hands the graph to the navigation system (which must hold none).
    void Install();

private:
    struct Waypoint
    {
        Tevra_Vector_3 xPosition;
        f32 fRadius;
        u16 usFlags;
        u8 ucGroup;
    };
    struct Connection
    {
        u16 usFrom;
        u16 usTo;
        f32 fCost;
        u16 usFlags;
    };
    struct Coverpoint
    {
        u16 usWaypoint;
        u32 uType;
        Tevra_Vector_3 xPosition;
        u16 usFlags;
    };
    std::vector<Waypoint> m_xWaypoints;
    std::vector<Connection> m_xConnections;
    std::vector<Coverpoint> m_xCoverpoints;
    bool m_bInstalled = false;
};
