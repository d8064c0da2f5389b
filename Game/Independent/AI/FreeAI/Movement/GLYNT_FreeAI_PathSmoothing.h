#pragma once
// GLYNT_FreeAI_PathSmoothing: corner cutting over a waypoint route. Rather than walk to every waypoint of its
// route, a walking NPC heads straight for the farthest of the next few route waypoints, or straight for its
// destination, whenever the straight line stays inside the chain of waypoint spheres.
//
// The straight walk follows a line from sphere to sphere: where the line leaves the current sphere, the next
// sphere must hold that point inside its inner disc (the sphere shrunk by INNER_DISC_MARGIN), so that every step
// after the first gains more than the margin and the walk always ends. The next sphere is a connection target of
// the current one, or a target of such a target.
//
// Free functions over the engine's waypoint graph; nothing here keeps state.

#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

namespace GLYNT_FreeAI_PathSmoothing
{
// How far inside a waypoint's rim its inner disc ends.
inline constexpr f32 INNER_DISC_MARGIN = 0.5f;
// How many route waypoints from the current one a smoothing step tries.
inline constexpr s32 LOOK_AHEAD = 7;
// Two waypoints whose centres differ by no more than this in height lie on the same level.
inline constexpr f32 SAME_LEVEL_HEIGHT = 0.5f;

// One smoothing step of a route (iNumberOfWaypoints ids, at least 1). From the route index in *piRouteIndex, the
// farthest of the next LOOK_AHEAD waypoints that is smoothable and walkable in a straight line from xFrom
// (starting in the waypoint at that index) becomes the new index and *pxOutPoint its centre. Then, when the
// destination is walkable from xFrom starting in the route's first waypoint, the index becomes the route's
// length, the point the destination, and *pbReachedEnd true. A one-waypoint route always answers the
// destination. Without a test that holds, the point and the index keep what the caller passed in. A missing
// route, an empty one or an index outside it is reported and nothing changes.
void SmoothRoute(const u16* psWaypointsInRoute, s32 iNumberOfWaypoints, const Tevra_Vector_3& xFrom,
                 const Tevra_Vector_3& xDestination, Tevra_Vector_3* pxOutPoint, s32* piRouteIndex,
                 bool* pbReachedEnd);

// Whether the straight line from xFrom to xTo stays inside the chain of waypoint spheres, starting in
// iStartWaypoint (which must hold or lie ahead of xFrom).
bool StraightWalk(const Tevra_Vector_3& xFrom, const Tevra_Vector_3& xTo, s32 iStartWaypoint);

// The waypoint that takes over a walk at xPoint from iWaypoint: the first connection target whose inner disc holds
// the point, else the first target of a target (neither iWaypoint nor that target itself) whose inner disc holds
// it; *pbFound false (and *piNextWaypoint untouched) when none does.
void FindNextContainingWaypoint(const Tevra_Vector_3& xPoint, s32 iWaypoint, s32* piNextWaypoint, bool* pbFound);

// Strictly inside the waypoint's sphere shrunk by INNER_DISC_MARGIN (radius 0 when the sphere is smaller); false
// for an id outside the graph.
bool IsInsideInnerDisc(const Tevra_Vector_3& xPoint, s32 iWaypoint);

// The waypoint exists and its smoothing flag (bit 0) is clear: it may be a smoothing target.
bool IsSmoothable(s32 iWaypoint);

// Both waypoints exist, their centres differ by at most SAME_LEVEL_HEIGHT in height, and iWaypointB is a
// connection target of iWaypointA.
bool AreConnectedOnSameLevel(s32 iWaypointA, s32 iWaypointB);
} // namespace GLYNT_FreeAI_PathSmoothing
