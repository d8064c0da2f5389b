#pragma once
// Small pieces the free-AI movement shares between its go-tos, its walk and its avoidance: the level's graph, flat
// (horizontal) vector arithmetic, the NPC's facing and walking velocity, and what the movement asks of parts of the AI
// that are not built yet.

#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

class GLYNT_ServerEntity_NPC;
class Tevra_AI_Navigation_System;
class Tevra_Matrix;
class Tevra_ServerEntity_PhysicalObject;
struct Tevra_AI_Navigation_Waypoint;

namespace GLYNT_FreeAI_MovementHelpers
{
Tevra_AI_Navigation_System& Graph();
// The waypoint with the id; none for an id outside the graph (-1 included).
const Tevra_AI_Navigation_Waypoint* WaypointOf(s32 iWaypoint);
// Whether one of the waypoint's connections leads to the other.
bool IsConnectionTarget(s32 iFrom, s32 iTo);

inline Tevra_Vector_3 Horizontal(const Tevra_Vector_3& xVector)
{
    return {xVector.x, 0.0f, xVector.z};
}
inline f32 HorizontalLengthSquared(const Tevra_Vector_3& xVector)
{
    return xVector.x * xVector.x + xVector.z * xVector.z;
}
inline f32 HorizontalDistanceSquared(const Tevra_Vector_3& xA, const Tevra_Vector_3& xB)
{
    return HorizontalLengthSquared(xA - xB);
}

// The world's y axis points down: the point h above another has y smaller by h.
inline Tevra_Vector_3 Raised(const Tevra_Vector_3& xPoint, f32 fHeight)
{
    return {xPoint.x, xPoint.y - fHeight, xPoint.z};
}
// An entity's own position (a human's feet, not the eyes its actor answers).
Tevra_Vector_3 FeetOf(const Tevra_ServerEntity_PhysicalObject& rxObject);

// The forward axis of an orientation (its third column).
Tevra_Vector_3 ForwardOf(const Tevra_Matrix& rxOrientation);
// Turns the NPC to face the horizontal direction (nothing for a zero one).
void FaceDirection(GLYNT_ServerEntity_NPC& rxNPC, const Tevra_Vector_3& xDirection);
// The NPC's walking velocity: the horizontal part is the walk's, the vertical stays the body's own (falls and steps
// belong to the dynamics). Nothing while the NPC's body is not a moving one.
void SetWalkVelocity(GLYNT_ServerEntity_NPC& rxNPC, const Tevra_Vector_3& xVelocity);

// Whether another living actor, not riding, claims a spot: it stands within 2 of the spot and nearer to it than the
// point the NPC wants, or it is an NPC walking a go-to that ends within 2 of the spot.
bool IsSpotTaken(const GLYNT_ServerEntity_NPC& rxNPC, const Tevra_Vector_3& xSpot, const Tevra_Vector_3& xWanted);
// The behaviour value of an NPC whose AI runs a scripted scene; 0 until the per-actor AI answers it.
s32 GetBehaviourValue(const GLYNT_ServerEntity_NPC& rxNPC);

// The route smoother: the farthest point ahead on the route that can be walked straight.
void SmoothRoute(const u16* pusRoute, s32 iRouteLength, const Tevra_Vector_3& xFrom, const Tevra_Vector_3& xDestination,
                 Tevra_Vector_3& rxPoint, s32& riIndex, bool& rbReachedEnd);
} // namespace GLYNT_FreeAI_MovementHelpers
