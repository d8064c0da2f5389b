// GLYNT_Dynamics_System: whether an actor touches a vehicle, and how far a vehicle that drives into an actor or a
// wreck pushes it this frame.

#include "Game/Independent/Dynamics/GLYNT_Dynamics_System.h"

#include "Independent/Core/Tevra_BoundingBox.h"
#include "Independent/Core/Tevra_Collision_Object.h"
#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Core/Tevra_OrientedBox.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Dynamics/Tevra_Dynamic_Object.h"
#include "Independent/Dynamics/Tevra_Dynamics_System.h"

namespace
{
constexpr f32 VEHICLEPUSH_SPEED = 10.0f;      // units a second at most
constexpr f32 VEHICLEPUSH_LONGEST = 1.0f;     // and at most this in one frame
constexpr u32 VEHICLEPUSH_HALVINGS = 6;

Tevra_Vector_3 VehiclePush_HalfExtents(const Tevra_BoundingBox& xBox)
{
    return {(xBox.MaxX - xBox.MinX) * 0.5f, (xBox.MaxY - xBox.MinY) * 0.5f, (xBox.MaxZ - xBox.MinZ) * 0.5f};
}

f32 VehiclePush_Reach(f32 fTimeStep)
{
    const f32 fReach = VEHICLEPUSH_SPEED * fTimeStep;
    return fReach < VEHICLEPUSH_LONGEST ? fReach : VEHICLEPUSH_LONGEST;
}

// The push direction of a point (in the vehicle's frame) out of the vehicle's own box, made unit; false for none.
bool VehiclePush_Direction(const Tevra_Vector_3& xPoint, const Tevra_BoundingBox& xVehicleBox, Tevra_Vector_3& rxDirection)
{
    rxDirection = GLYNT_Dynamics_System::GetPushDirection(xPoint, xVehicleBox);
    if (!TEVRA_VERIFY(rxDirection.MagnitudeSquared() > 0.0f, "Failed to find push direction!"))
        return false;
    rxDirection.Normalise();
    return true;
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_Dynamics_System::ActorTouchesVehicle
//   From the cheapest test to the dearest: the world boxes, the vehicle's turned box (the actor's box taken into the
//   vehicle's frame, its centre measured from the centre of the vehicle's own box), then the polygons of a mesh.
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_Dynamics_System::ActorTouchesVehicle(const Tevra_Dynamic_Object* pxActor,
                                                const Tevra_Dynamic_Object* pxVehicle, Tevra_Guid uVehicle,
                                                f32 fExtraHeight)
{
    if (!TEVRA_VERIFY(pxActor && pxVehicle, "Null dynamics block"))
        return false;
    if (pxVehicle->IsExcluded())
        return false;
    Tevra_BoundingBox xActorBox = pxActor->GetWorldBox();
    xActorBox.MaxY += fExtraHeight; // y points down: the box reaches further below the actor
    if (!xActorBox.Overlaps(pxVehicle->GetWorldBox()))
        return false;
    const Tevra_Collision_Object* pxShape = pxVehicle->GetCollisionObject();
    if (!TEVRA_VERIFY(pxShape, "NULL vehicle collision object"))
        return false;
    if (pxVehicle->IsUsingRotatedBB())
    {
        const Tevra_BoundingBox& rxLocal = pxShape->GetBox();
        const Tevra_Matrix& rxTurn = pxVehicle->GetOrientation();
        const Tevra_Vector_3 xCentre =
            rxTurn.TransformTransposed(xActorBox.GetCentre() - pxVehicle->GetPosition()) - rxLocal.GetCentre();
        // The world's axes seen from the vehicle: the rows of its orientation.
        const Tevra_Vector_3 axAxes[3] = {{rxTurn.Get(0, 0), rxTurn.Get(0, 1), rxTurn.Get(0, 2)},
                                          {rxTurn.Get(1, 0), rxTurn.Get(1, 1), rxTurn.Get(1, 2)},
                                          {rxTurn.Get(2, 0), rxTurn.Get(2, 1), rxTurn.Get(2, 2)}};
        if (!Tevra_OrientedBox::Intersects(VehiclePush_HalfExtents(rxLocal), xCentre, axAxes,
                                           VehiclePush_HalfExtents(xActorBox)))
            return false;
    }
    if (pxVehicle->HasFlag(Tevra_Dynamic_Object::FLAG_OWN_POLYGONS) && pxShape->AsCollisionMesh())
    {
        GatherVehiclePolygons(pxVehicle, uVehicle, pxActor->GetID());
        return Tevra_Dynamics_System::BoxIntersectsCandidates(xActorBox);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_Dynamics_System::PushActorOutOfVehicle
//   The push runs along the direction out of the vehicle's box, turned into the world; the distance is halved six
//   times between nothing and this frame's reach, towards the shortest one at which the actor's box is clear of the
//   gathered polygons (the reach itself when none is).
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_Dynamics_System::PushActorOutOfVehicle(Tevra_Vector_3& rxPosition, Tevra_Dynamic_Object* pxActor,
                                                  const Tevra_Dynamic_Object* pxVehicle, f32 fTimeStep)
{
    if (!ActorTouchesVehicle(pxActor, pxVehicle, TEVRA_GUID_UNREGISTERED, 0.0f))
        return false;
    if (!TEVRA_VERIFY(pxVehicle->IsUsingRotatedBB(), "Vehicle not using rotated BB!"))
        return false;
    const Tevra_Collision_Object* pxShape = pxVehicle->GetCollisionObject();
    if (!TEVRA_VERIFY(pxShape, "NULL vehicle collision object"))
        return false;
    const Tevra_Matrix& rxTurn = pxVehicle->GetOrientation();
    const Tevra_BoundingBox& rxActorBox = pxActor->GetWorldBox();
    Tevra_Vector_3 xDirection;
    if (!VehiclePush_Direction(rxTurn.TransformTransposed(rxActorBox.GetCentre() - pxVehicle->GetPosition()),
                               pxShape->GetBox(), xDirection))
        return false;
    xDirection = rxTurn.Transform(xDirection);
    GatherVehiclePolygons(pxVehicle, TEVRA_GUID_UNREGISTERED, pxActor->GetID());
    f32 fLow = 0.0f, fPush = VehiclePush_Reach(fTimeStep);
    for (u32 uHalving = 0; uHalving < VEHICLEPUSH_HALVINGS; ++uHalving)
    {
        const f32 fMiddle = 0.5f * (fLow + fPush);
        if (!BoxTouchesPolygons(rxActorBox, xDirection * fMiddle, nullptr))
            fPush = fMiddle;
        else
            fLow = fMiddle;
    }
    rxPosition = pxActor->GetPosition() + xDirection * fPush;
    FreeActorFromVehicle(rxPosition, pxActor, pxVehicle, TEVRA_GUID_UNREGISTERED);
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_Dynamics_System::PushBodyFromVehicle
//   Both boxes turn with their bodies: the body's is taken into the vehicle's frame (centre from the centre of the
//   vehicle's own box, axes the body's turned by the vehicle's inverse) and the pair tested as turned boxes.
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_Dynamics_System::PushBodyFromVehicle(Tevra_Vector_3& rxPosition, const Tevra_Dynamic_Object* pxBody,
                                                const Tevra_Dynamic_Object* pxVehicle, f32 fTimeStep)
{
    if (!TEVRA_VERIFY(pxBody && pxVehicle, "Null dynamics block"))
        return false;
    if (!pxBody->GetWorldBox().Overlaps(pxVehicle->GetWorldBox()))
        return false;
    const Tevra_Collision_Object* pxVehicleShape = pxVehicle->GetCollisionObject();
    const Tevra_Collision_Object* pxBodyShape = pxBody->GetCollisionObject();
    if (!TEVRA_VERIFY(pxVehicleShape && pxBodyShape, "NULL vehicle collision object"))
        return false;
    if (!TEVRA_VERIFY(pxVehicle->IsUsingRotatedBB(), "Vehicle not using rotated BB") ||
        !TEVRA_VERIFY(pxBody->IsUsingRotatedBB(), "Vehicle not using rotated BB"))
        return false;
    const Tevra_Matrix& rxTurn = pxVehicle->GetOrientation();
    const Tevra_BoundingBox& rxVehicleBox = pxVehicleShape->GetBox();
    const Tevra_BoundingBox& rxBodyBox = pxBodyShape->GetBox();
    const Tevra_Matrix& rxBodyTurn = pxBody->GetOrientation();
    const Tevra_Vector_3 xBodyCentre = rxTurn.TransformTransposed(
        pxBody->GetPosition() + rxBodyTurn.Transform(rxBodyBox.GetCentre()) - pxVehicle->GetPosition());
    Tevra_Vector_3 axAxes[3];
    for (u32 u = 0; u < 3; ++u)
        axAxes[u] = rxTurn.TransformTransposed(
            Tevra_Vector_3(rxBodyTurn.Get(0, u), rxBodyTurn.Get(1, u), rxBodyTurn.Get(2, u)));
    const Tevra_Vector_3 xHalfVehicle = VehiclePush_HalfExtents(rxVehicleBox);
    const Tevra_Vector_3 xHalfBody = VehiclePush_HalfExtents(rxBodyBox);
    const Tevra_Vector_3 xFromCentre = xBodyCentre - rxVehicleBox.GetCentre();
    if (!Tevra_OrientedBox::Intersects(xHalfVehicle, xFromCentre, axAxes, xHalfBody))
        return false;
    Tevra_Vector_3 xDirection;
    if (!VehiclePush_Direction(xBodyCentre, rxVehicleBox, xDirection))
        return false;
    f32 fLow = 0.0f, fPush = VehiclePush_Reach(fTimeStep);
    for (u32 uHalving = 0; uHalving < VEHICLEPUSH_HALVINGS; ++uHalving)
    {
        const f32 fMiddle = 0.5f * (fLow + fPush);
        if (!Tevra_OrientedBox::Intersects(xHalfVehicle, xFromCentre + xDirection * fMiddle, axAxes, xHalfBody))
            fPush = fMiddle;
        else
            fLow = fMiddle;
    }
    rxPosition = pxBody->GetPosition() + rxTurn.Transform(xDirection) * fPush;
    return true;
}
