#pragma once
// GLYNT_Dynamics_System: the game's word on when a ragdoll may start, and the direction in which a point leaves a
// vehicle's box (and an actor inside a vehicle's reach is moved out of it). Axes as in the dynamics world: y down.
//
// A static system: Update is empty. Main thread only.

#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

class Tevra_BoundingBox;
class Tevra_Dynamic_Object;

class GLYNT_Dynamics_System
{
public:
    static constexpr u32 MAX_AWAKE_RAGDOLLS = 1;
    static constexpr f32 LOWEST_RAGDOLL_FRAME_RATE = 29.0f;
    static constexpr s32 HIGHEST_RAGDOLL_DETAIL_LEVEL = 2;

    static void Update() {}

    // False above detail level 2, for an even random number when bRandomise (about half the requests), while
    // an awake ragdoll already moves, or at 29 frames a second or fewer.
    static bool IsRagdollAllowed(bool bRandomise);
    // The last two tests alone.
    static bool CanAddRagdoll();

    // The direction in which the point should leave the box: out through the faces it lies on or beyond, else
    // through the nearest face (a face below it counts three times its distance); straight back out of the far z
    // face also pushes 0.4 to the side the point lies nearer. A point for which no direction is found is reported.
    static Tevra_Vector_3 GetPushDirection(const Tevra_Vector_3& xPoint, const Tevra_BoundingBox& xBox);

    // An actor within half the vehicle's box diagonal of its position moves away from it horizontally at 4 units
    // a second: the new position, and true. False for a missing block (reported) or an actor out of reach.
    static bool PushActorAwayFromVehicle(Tevra_Vector_3& rxPosition, const Tevra_Dynamic_Object* pxActor,
                                         const Tevra_Dynamic_Object* pxVehicle, f32 fTimeStep);
};
