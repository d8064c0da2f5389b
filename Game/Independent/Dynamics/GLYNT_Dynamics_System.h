#pragma once
// GLYNT_Dynamics_System: the game's word on when a ragdoll may start, and the direction in which a point leaves a
// vehicle's box (and an actor inside a vehicle's reach is moved out of it). Axes as in the dynamics world: y down.
//
// The vehicle contacts: the dynamics world's candidate polygons double as a cache of one vehicle's polygons (its
// own, those of the actors and vehicles seated on it, and of the players riding it), valid until anything else
// empties the candidates; an actor that a vehicle overlaps or puts down is moved to the nearest place clear of them.
//
// A static system: Update is empty. Main thread only.

#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

#include "Independent/Core/Tevra_Guid.h"

class GLYNT_VehicleContactWorld;
class Tevra_BoundingBox;
class Tevra_Dynamic_Object;
struct Tevra_CollisionPolygon;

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

    // ---- Vehicle contacts ----------------------------------------------------------------------------------------
    static constexpr u32 uGLYNT_VEHICLE_MAX_NUM_PLAYERS = 8;
    // Vehicles seated on one another, the first included, that one gathering visits at most.
    static constexpr u32 MAX_VEHICLES_GATHERED = 16;

    // The world the contacts ask about seats and players (null: none; nothing seated, no players).
    static void SetVehicleContactWorld(const GLYNT_VehicleContactWorld* pxWorld);
    static void ClearCollisionResult();
    // Clears the cache when the block is one of the listed players'.
    static void ForgetPlayer(s32 iBlockID);
    static bool IsVehicleCacheValid();
    static u32 GetNumPlayerHandles();
    // Unless the cache still holds them: the vehicle's polygons, those of the NPCs and vehicles seated on it (each
    // vehicle once, however the seats name one another) and of the players riding any of them, the actor's block
    // left out. The candidate count.
    static u32 GatherVehiclePolygons(const Tevra_Dynamic_Object* pxVehicle, Tevra_Guid uVehicle, s32 iActorBlockID);

    // Before a vehicle puts an actor down: the cache emptied and filled afresh (only what sits on the vehicle when
    // its own block is left out of collision), with the block of the vehicle uVehicle (the one it is mounted in;
    // TEVRA_GUID_UNREGISTERED none) added and kept. The candidate count.
    static u32 GatherVehicleContactPolygons(const Tevra_Dynamic_Object* pxBlock, Tevra_Guid uVehicle,
                                            s32 iActorBlockID);

    // Whether the actor touches the vehicle: the actor's world box, reaching fExtraHeight further down, against
    // the vehicle's world box, its turned box when the world box follows the orientation, and its gathered
    // polygons when its shape is a mesh that writes them. False for a missing block (reported) or a vehicle out
    // of collision.
    static bool ActorTouchesVehicle(const Tevra_Dynamic_Object* pxActor, const Tevra_Dynamic_Object* pxVehicle,
                                    Tevra_Guid uVehicle, f32 fExtraHeight);
    // While a vehicle overlaps an actor: the place the actor is pushed to this frame (out of the vehicle's nearest
    // face, at most 10 units a second and 1 a frame, as far as it must to clear the gathered polygons, then
    // freed of them), and true; false when they do not touch or no direction is found.
    static bool PushActorOutOfVehicle(Tevra_Vector_3& rxPosition, Tevra_Dynamic_Object* pxActor,
                                      const Tevra_Dynamic_Object* pxVehicle, f32 fTimeStep);
    // The same for a body whose box turns with it (a wreck): the turned boxes are pushed apart, no further than
    // they must.
    static bool PushBodyFromVehicle(Tevra_Vector_3& rxPosition, const Tevra_Dynamic_Object* pxBody,
                                    const Tevra_Dynamic_Object* pxVehicle, f32 fTimeStep);

    // The box moved by the offset against the polygon ("NULL polygon pointer" when it is missing).
    static bool BoxTouchesPolygon(const Tevra_BoundingBox& xBox, const Tevra_Vector_3& xOffset,
                                  const Tevra_CollisionPolygon* pxPolygon);
    // The box moved by the offset against the polygon (when given), then against every candidate.
    static bool BoxTouchesPolygons(const Tevra_BoundingBox& xBox, const Tevra_Vector_3& xOffset,
                                   const Tevra_CollisionPolygon* pxPolygon);
    // The first candidate the box touches; null none.
    static const Tevra_CollisionPolygon* FirstTouchingPolygon(const Tevra_BoundingBox& xBox);
    // Moves the actor's position (in and out) to where its box is clear of the vehicle's gathered polygons: small
    // steps up and aside first, then along the touching polygon's normal; a standing actor that cannot be freed
    // tries again as a crouched one. False without the blocks or the actor's shape, or when no place is found.
    static bool FreeActorFromVehicle(Tevra_Vector_3& rxPosition, Tevra_Dynamic_Object* pxActor,
                                     const Tevra_Dynamic_Object* pxVehicle, Tevra_Guid uVehicle);
};
