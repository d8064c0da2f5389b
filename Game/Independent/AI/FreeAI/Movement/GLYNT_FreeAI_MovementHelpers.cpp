/*
 * Gives the movement code its checked access to the navigation graph and the small operations it
 * applies to an NPC's body. Waypoint ids arrive as signed numbers so that -1 can stand for none,
 * and WaypointOf filters them before the graph sees them. The facing and velocity setters work in
 * the horizontal plane and leave the NPC untouched when there is nothing sensible to apply.
 */
#include "Game/Independent/AI/FreeAI/Movement/GLYNT_FreeAI_MovementHelpers.h"

#include "Game/Independent/AI/FreeAI/GLYNT_FreeAI_System.h"
#include "Game/Independent/AI/FreeAI/Movement/GLYNT_FreeAI_MovementSystem.h"
#include "Game/Independent/AI/FreeAI/Movement/GLYNT_FreeAI_PathSmoothing.h"
#include "Game/Independent/Entity/Actor/Human/NPC/GLYNT_ServerEntity_NPC.h"
#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Dynamics/Tevra_Dynamic_Object.h"
#include "Tevra_Branch/Independent/Ai/Tevra_AI_Navigation.h"

namespace GLYNT_FreeAI_MovementHelpers
{
namespace
{
// Compared with squared lengths, so 4.0 is a radius of 2.
constexpr f32 SPOT_DISTANCE_SQUARED = 4.0f;
}

Tevra_AI_Navigation_System& Graph()
{
    return Tevra_AI_Navigation_System::GetCurrentHandler();
}

const Tevra_AI_Navigation_Waypoint* WaypointOf(s32 iWaypoint)
{
    // The range test has to come before the cast to u16, which would turn -1 into 65535.
    if (iWaypoint < 0 || iWaypoint >= static_cast<s32>(Graph().GetNumberOfWaypoints()))
        return nullptr;
    return Graph().GetWaypoint(static_cast<u16>(iWaypoint));
}

bool IsConnectionTarget(s32 iFrom, s32 iTo)
{
    const Tevra_AI_Navigation_Waypoint* pxFrom = WaypointOf(iFrom);
    if (!pxFrom)
        return false;
    // Looks at the connections of iFrom alone, so a link that exists just from iTo back to iFrom
    // answers false.
    for (u32 u = 0; u < pxFrom->m_ucNumConnections; ++u)
        if (static_cast<s32>(pxFrom->m_pxConnections[u].m_usTargetWaypoint) == iTo)
            return true;
    return false;
}

Tevra_Vector_3 FeetOf(const Tevra_ServerEntity_PhysicalObject& rxObject)
{
    // The qualified name bypasses virtual dispatch; a plain call would give an actor's overridden
    // position.
    return rxObject.Tevra_ServerEntity_PhysicalObject::GetPosition();
}

Tevra_Vector_3 ForwardOf(const Tevra_Matrix& rxOrientation)
{
    return {rxOrientation.m[2], rxOrientation.m[5], rxOrientation.m[8]};
}

void FaceDirection(GLYNT_ServerEntity_NPC& rxNPC, const Tevra_Vector_3& xDirection)
{
    Tevra_Vector_3 xFlat = Horizontal(xDirection);
    // Normalise answers the former length; at zero there is no direction to build a matrix from,
    // and the old orientation stays.
    if (xFlat.Normalise() == 0.0f)
        return;
    Tevra_Matrix xOrientation;
    xOrientation.FromDirection(xFlat);
    rxNPC.SetOrientation(xOrientation);
}

void SetWalkVelocity(GLYNT_ServerEntity_NPC& rxNPC, const Tevra_Vector_3& xVelocity)
{
    const Tevra_Dynamic_Object* pxBlock = rxNPC.GetDynamicsBlock();
    if (!pxBlock || pxBlock->GetType() != TEVRA_DYNAMIC_BLOCK_DYNAMIC)
        return;
    // A zero xVelocity therefore stops the walk but lets a fall go on.
    rxNPC.SetVelocity(Tevra_Vector_3(xVelocity.x, pxBlock->GetVelocity().y, xVelocity.z));
}

bool IsSpotTaken(const GLYNT_ServerEntity_NPC& rxNPC, const Tevra_Vector_3& xSpot, const Tevra_Vector_3& xWanted)
{
    const f32 fWantedDistance = (xWanted - xSpot).MagnitudeSquared();
    for (Tevra_HashedList<GLYNT_ServerEntity_PhysicalObject>::Iterator xIterator(
             &GLYNT_ServerEntity_PhysicalObject::GetList(), true);
         !xIterator.Done(); xIterator.Next())
    {
        const GLYNT_ServerEntity_Actor* pxActor = xIterator.GetCurrent()->AsActor();
        if (!pxActor || pxActor == &rxNPC || !(pxActor->GetHealth() > 0.0f) ||
            pxActor->GetVehicleAttachedTo() != TEVRA_GUID_UNREGISTERED)
            continue;
        const f32 fDistance = (pxActor->Tevra_ServerEntity_PhysicalObject::GetPosition() - xSpot).MagnitudeSquared();
        // With the wanted point 1 from the spot (squared 1), an actor 1.5 away (2.25) does not
        // claim it and one 0.5 away (0.25) does.
        if (fDistance < fWantedDistance && fDistance < SPOT_DISTANCE_SQUARED)
            return true;
        const GLYNT_ServerEntity_NPC* pxNPC = dynamic_cast<const GLYNT_ServerEntity_NPC*>(pxActor);
        const GLYNT_FreeAI_System* pxAI = pxNPC ? GLYNT_FreeAI_System::Of(*pxNPC) : nullptr;
        // The end of another NPC's go-to counts whatever the wanted distance is, since that NPC
        // may still be far from the spot.
        if (pxAI && pxAI->IsGoToUnderWay() &&
            (pxAI->GetMovementSystem()->GetGoToData().m_xDestination - xSpot).MagnitudeSquared() <
                SPOT_DISTANCE_SQUARED)
            return true;
    }
    return false;
}

s32 GetBehaviourValue(const GLYNT_ServerEntity_NPC& /*rxNPC*/)
{
    return 0;
}
} // namespace GLYNT_FreeAI_MovementHelpers

namespace GLYNT_FreeAI_MovementHelpers
{
void SmoothRoute(const u16* pusRoute, s32 iRouteLength, const Tevra_Vector_3& xFrom, const Tevra_Vector_3& xDestination,
                 Tevra_Vector_3& rxPoint, s32& riIndex, bool& rbReachedEnd)
{
    // Cleared first, so the caller reads false if the smoother leaves it alone.
    rbReachedEnd = false;
    GLYNT_FreeAI_PathSmoothing::SmoothRoute(pusRoute, iRouteLength, xFrom, xDestination, &rxPoint, &riIndex,
                                            &rbReachedEnd);
}
} // namespace GLYNT_FreeAI_MovementHelpers
