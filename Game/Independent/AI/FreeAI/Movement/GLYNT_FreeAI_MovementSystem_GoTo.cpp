// GLYNT_FreeAI_MovementSystem::GoTo: from a request to a route that the walk can follow. The start waypoint is the
// cached one; the destination is pulled onto its waypoint; the route is found by kind (standard, covert, flanking, away
// from a point); the first point and the first speed are primed.
#include "Game/Independent/AI/FreeAI/Movement/GLYNT_FreeAI_MovementSystem.h"

#include "Game/Independent/AI/FreeAI/GLYNT_FreeAI_System.h"
#include "Game/Independent/AI/FreeAI/Movement/GLYNT_FreeAI_MovementHelpers.h"
#include "Game/Independent/AI/FreeAI/Navigation/GLYNT_FreeAI_Navigation.h"
#include "Game/Independent/Entity/Actor/Human/NPC/GLYNT_ServerEntity_NPC.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Inventory/GLYNT_Weapon_Availability.h"
#include "Game/Independent/Rules/GLYNT_Teams.h"
#include "Independent/Core/Tevra_Random.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Dynamics/Tevra_Dynamic_Object.h"
#include "Tevra_Branch/Independent/Ai/Tevra_AI_Navigation.h"

#include <algorithm>
#include <cmath>

using namespace GLYNT_FreeAI_MovementHelpers;

namespace
{
constexpr f32 RANDOM_HALF = 0.5f;
constexpr f32 FLEE_MINIMUM = 1.0f;
constexpr f32 FLEE_DEFAULT = 10.0f;
constexpr f32 FACE_SIDE_DISTANCE_SQUARED = 100.0f;
// The destination-blocked test: actors on the destination and beside the NPC.
constexpr f32 BLOCK_DESTINATION_RADIUS = 0.5f;
constexpr f32 BLOCK_NPC_RADIUS = 1.5f;
constexpr f32 BLOCK_STANDING_SQUARED = 4.0f;
constexpr s32 ROUTE_CAPACITY = static_cast<s32>(GLYNT_FreeAI_GoToData::MAX_ROUTE);
// The covert route's threat: strength index 3, its area as far as the threat (50 to 100), its cover radius 100.
constexpr s32 COVERT_THREAT_STRENGTH = 3;
constexpr f32 COVERT_MIN_RADIUS = 50.0f;
constexpr f32 COVERT_MAX_RADIUS = 100.0f;
constexpr f32 COVERT_COVER_RADIUS = 100.0f;
// A flanking route may take three more searches after the direct one.
constexpr u32 FLANK_EXTRA_SEARCHES = 3;
} // namespace

bool GLYNT_FreeAI_MovementSystem::GoTo(const GLYNT_FreeAI_GoToData& rxRequest)
{
    // 1. An owner and a graph.
    if (!m_pxOwner || !m_pxFreeAI)
    {
        TEVRA_FAIL("Invalid Owner of movement system.");
        return false;
    }
    Tevra_AI_Navigation_System& rxGraph = Graph();
    if (!rxGraph.AreWaypointsValid() || rxGraph.GetNumberOfWaypoints() == 0)
    {
        TEVRA_FAIL("No Waypoints - exiting goto.");
        return false;
    }
    GLYNT_FreeAI_GoToData& rxGoTo = *m_pxGoToData;
    // 2. On the way to an attractor only the attractor's go-to is expected.
    if (m_pxFreeAI->GetAttractorNode() != TEVRA_GUID_UNREGISTERED &&
        !rxRequest.HasFlags(GLYNT_FreeAI_GoToData::FLAG_ATTRACTOR))
        TEVRA_ASSERT(rxRequest.m_xDestination == rxGoTo.m_xDestination &&
                         rxRequest.m_pfnOnReached == rxGoTo.m_pfnOnReached,
                     "Should not be going anywhere else if we're on our way to an "
                     "attractor node");
    // 3. A new go-to replaces the one under way; a dive does not walk.
    if (m_pxFreeAI->IsGoToUnderWay())
        Stop();
    if (m_pxFreeAI->IsDiving())
        return false;

    // 4. A fresh walk of the request.
    m_fNoiseTime = 0.0f;
    m_fPushTime = 0.0f;
    m_fSlowTime = 0.0f;
    m_uFlags = (m_uFlags & ~(FLAG_AVOID_HALT_OUTSIDE | FLAG_AVOID_HALT_INSIDE | FLAG_STUCK)) | FLAG_WALKING;
    rxGoTo.ResetRoute();
    rxGoTo.m_xDestination = rxRequest.m_xDestination;
    rxGoTo.m_xPositionB = rxRequest.m_xPositionB;
    rxGoTo.m_xFaceTargetPosition = rxRequest.m_xFaceTargetPosition;
    rxGoTo.m_xPositionD = rxRequest.m_xPositionD;
    rxGoTo.m_pfnContinueCheck = rxRequest.m_pfnContinueCheck;
    rxGoTo.m_pfnOnReached = rxRequest.m_pfnOnReached;
    rxGoTo.m_eUrgency = rxRequest.m_eUrgency;
    rxGoTo.m_ePosture = rxRequest.m_ePosture;
    rxGoTo.m_eRouteKind = rxRequest.m_eRouteKind;
    rxGoTo.m_fPauseTime = rxRequest.m_fPauseTime;
    rxGoTo.m_fFleeDistance = rxRequest.m_fFleeDistance;
    rxGoTo.m_uFaceTargetGuid = rxRequest.m_uFaceTargetGuid;
    rxGoTo.m_uIgnoreGuid = rxRequest.m_uIgnoreGuid;
    rxGoTo.m_uFlags = (rxGoTo.m_uFlags & ~GLYNT_FreeAI_GoToData::FLAGS_REQUEST) |
                      (rxRequest.m_uFlags & GLYNT_FreeAI_GoToData::FLAGS_REQUEST);
    if (rxGoTo.m_eUrgency < GLYNT_FREEAI_GOTO_URGENCY_NONE || rxGoTo.m_eUrgency >= GLYNT_FREEAI_GOTO_NUM_URGENCIES)
    {
        TEVRA_FAIL("Unexpected Urgency");
        rxGoTo.m_eUrgency = GLYNT_FREEAI_GOTO_URGENCY_NONE;
    }
    if (m_pxFreeAI->HasFlags(GLYNT_FreeAI_System::FLAG_NEAR_TREMBLER))
    {
        rxGoTo.m_eUrgency = 1;
        rxGoTo.m_ePosture = 1;
    }

    // 5. Running from a grenade alerts the NPC; a team-1 NPC minds the player it walks past.
    if (rxGoTo.HasFlags(GLYNT_FreeAI_GoToData::FLAG_GRENADE))
    {
        if (rxGoTo.m_fFleeDistance < FLEE_MINIMUM)
        {
            TEVRA_FAIL("Not running very far from grenade");
            rxGoTo.m_fFleeDistance = FLEE_DEFAULT;
        }
        m_pxOwner->SetMovementFlags(m_pxOwner->GetMovementFlags() | GLYNT_ServerEntity_NPC::MOVEMENT_FLEEING_GRENADE);
        m_pxOwner->RaiseAlertLevel(3);
    }
    else if (m_pxOwner->GetTeam() == GLYNT_TEAM_USARMY)
        rxGoTo.SetFlags(GLYNT_FreeAI_GoToData::FLAG_PLAYER_AWARE);

    // 6-7. The start waypoint.
    if (!ChooseCurrentWaypoint())
        return false;
    const s32 iStart = GetCurrentWaypoint();
    const Tevra_AI_Navigation_Waypoint* pxStart = WaypointOf(iStart);
    if (!pxStart)
    {
        TEVRA_FAIL("Failed to find start or destination waypoint");
        return false;
    }

    // 8. The destination waypoint, and the destination pulled half a unit inside its rim at its centre height.
    const u16 usDestination = rxGraph.FindWaypointAtPosition(rxGoTo.m_xDestination);
    const Tevra_AI_Navigation_Waypoint* pxDestination = WaypointOf(usDestination);
    if (!pxDestination)
    {
        TEVRA_FAIL("Cannot find waypoint");
        return false;
    }
    const s32 iDestination = usDestination;
    {
        const f32 fInner = std::max(pxDestination->m_fRadius - RIM_INSET, 0.0f);
        const Tevra_Vector_3& rxCentre = pxDestination->m_xPosition;
        Tevra_Vector_3 xOffset = rxGoTo.m_xDestination - rxCentre;
        if (IsInsideWaypoint(rxGoTo.m_xDestination, iDestination) && xOffset.Magnitude() < fInner)
            rxGoTo.m_xDestination.y = rxCentre.y;
        else
        {
            xOffset.y = 0.0f;
            xOffset.Normalise();
            rxGoTo.m_xDestination = rxCentre + xOffset * fInner;
        }
    }

    // 9. Somebody stands there already.
    if (!rxGoTo.HasFlags(GLYNT_FreeAI_GoToData::FLAG_ATTRACTOR) && IsDestinationBlocked(rxGoTo.m_xDestination))
        return false;

    // 10-11. The route.
    if (!FindRoute(iStart, iDestination))
        return false;

    // 12. A face target behind the way to go.
    const Tevra_Vector_3 xPosition = GetOwnerPosition();
    if (rxGoTo.m_uFaceTargetGuid != TEVRA_GUID_UNREGISTERED &&
        rxGoTo.HasFlags(GLYNT_FreeAI_GoToData::FLAG_CHECK_FACE_SIDE) &&
        (rxGoTo.m_xDestination - xPosition).MagnitudeSquared() > FACE_SIDE_DISTANCE_SQUARED)
        if (const GLYNT_ServerEntity_Actor* pxTarget = GLYNT_ServerEntity_Actor::FindActor(rxGoTo.m_uFaceTargetGuid))
        {
            Tevra_Vector_3 xToDestination = rxGoTo.m_xDestination - xPosition;
            Tevra_Vector_3 xToTarget = pxTarget->Tevra_ServerEntity_PhysicalObject::GetPosition() - xPosition;
            xToDestination.Normalise();
            xToTarget.Normalise();
            if (xToDestination.DotProduct(xToTarget) < 0.0f)
                rxGoTo.SetExecFlags(GLYNT_FreeAI_GoToData::EXEC_FACE_BEHIND);
        }

    // 13-15. Under way.
    rxGoTo.m_fGoToTime = 0.0f;
    rxGoTo.m_fPointTime = 0.0f;
    rxGoTo.m_fTurnTime = 0.0f;
    SetFirstPoint(iStart);
    m_pxFreeAI->SetFlags(GLYNT_FreeAI_System::FLAG_GOTO);
    rxGoTo.m_eCurrentPosture = rxGoTo.m_ePosture;
    rxGoTo.ClearExecFlags(GLYNT_FreeAI_GoToData::EXEC_SMOOTHED | GLYNT_FreeAI_GoToData::EXEC_SMOOTHED_TO_END);
    rxGoTo.m_fWaypointTime = 0.0f;
    rxGoTo.m_xExpectedPosition.Zero();
    m_xLastPosition = xPosition;

    // 16. Off at once at the table's speed when the walk does not accelerate.
    if (!(rxGoTo.m_fPauseTime > 0.0f) && !rxGoTo.HasFlags(GLYNT_FreeAI_GoToData::FLAG_SMOOTH_SPEED))
    {
        f32 fSpeed = GLYNT_FreeAI_GoToData::GetSpeed(rxGoTo.m_eUrgency, m_pxOwner->GetPosture());
        if (m_pxOwner->GetTeam() == GLYNT_TEAM_USARMY)
            fSpeed *= GLYNT_Weapon_Availability::GetAISpeedModifier();
        rxGoTo.m_fTargetSpeed = fSpeed * GetFacingSpeedFactor();
        Tevra_Vector_3 xDirection = Horizontal(rxGoTo.m_xNextPoint - xPosition);
        xDirection.Normalise();
        SetOwnerVelocity(xDirection * rxGoTo.m_fTargetSpeed);
    }
    return true;
}

// Step 6: where the NPC stands. Inside a waypoint it is that one; between waypoints one is picked at random from the
// nearest and the last known, or one of the picked one's neighbours, so that a re-plan does not run the same way into
// the same wall.
bool GLYNT_FreeAI_MovementSystem::ChooseCurrentWaypoint()
{
    if (HasFlags(FLAG_INSIDE_WAYPOINT))
        return true;
    const Tevra_Vector_3 xPosition = GetOwnerPosition();
    const u16 usAt = Graph().FindWaypointAtPosition(xPosition);
    if (usAt != TEVRA_AI_NAVIGATION_NO_WAYPOINT && IsInsideWaypoint(xPosition, usAt))
    {
        m_iLastValidWaypoint = usAt;
        m_uFlags |= FLAG_INSIDE_WAYPOINT;
        return true;
    }
    const s32 iCandidate = Tevra_Random::GetFloat() < RANDOM_HALF ? static_cast<s32>(usAt) : m_iLastValidWaypoint;
    const Tevra_AI_Navigation_Waypoint* pxCandidate = WaypointOf(iCandidate);
    if (!pxCandidate)
    {
        TEVRA_FAIL("Invalid Nav vertex");
        return false;
    }
    m_iLastValidWaypoint = iCandidate;
    // A waypoint without connections has no neighbour to try: the candidate stays.
    if (Tevra_Random::GetFloat() < RANDOM_HALF && pxCandidate->m_ucNumConnections > 0)
        m_iLastValidWaypoint =
            pxCandidate->m_pxConnections[Tevra_Random::Next() % pxCandidate->m_ucNumConnections].m_usTargetWaypoint;
    return true;
}

// Steps 10 and 11: the route of the request's kind into the go-to record; false when there is none.
bool GLYNT_FreeAI_MovementSystem::FindRoute(s32 iStart, s32 iDestination)
{
    GLYNT_FreeAI_GoToData& rxGoTo = *m_pxGoToData;
    Tevra_AI_Navigation_System& rxGraph = Graph();
    const u16 usStart = static_cast<u16>(iStart);
    const u16 usDestination = static_cast<u16>(iDestination);
    rxGoTo.m_iRouteLength = 0;
    switch (rxGoTo.m_eRouteKind)
    {
    case GLYNT_FREEAI_ROUTE_STANDARD:
        rxGraph.SearchToWaypoint(rxGoTo.m_ausRoute, &rxGoTo.m_iRouteLength, ROUTE_CAPACITY, usStart, usDestination, 0);
        break;
    case GLYNT_FREEAI_ROUTE_AWAY:
    {
        rxGraph.SearchAwayFromPosition(rxGoTo.m_ausRoute, &rxGoTo.m_iRouteLength, ROUTE_CAPACITY, usStart,
                                       rxGoTo.m_xDestination, rxGoTo.m_fFleeDistance, 0);
        if (rxGoTo.m_iRouteLength <= 0)
            return false;
        const Tevra_AI_Navigation_Waypoint* pxEnd = WaypointOf(rxGoTo.m_ausRoute[rxGoTo.m_iRouteLength - 1]);
        if (!pxEnd)
            return false;
        rxGoTo.m_xDestination = pxEnd->m_xPosition;
        break;
    }
    case GLYNT_FREEAI_ROUTE_COVERT:
        if (!FindCovertRoute(iStart, iDestination))
            return false;
        break;
    case GLYNT_FREEAI_ROUTE_FLANKING:
        if (!FindFlankingRoute(iStart, iDestination))
            return false;
        break;
    default:
        TEVRA_FAIL("Unknown Route Type. Doing standard A*");
        rxGraph.SearchToWaypoint(rxGoTo.m_ausRoute, &rxGoTo.m_iRouteLength, ROUTE_CAPACITY, usStart, usDestination, 0);
        break;
    }
    if (iDestination != iStart && rxGoTo.m_iRouteLength <= 0)
    {
        const Tevra_AI_Navigation_Waypoint* pxStart = WaypointOf(iStart);
        const Tevra_AI_Navigation_Waypoint* pxDestination = WaypointOf(iDestination);
        if (!pxStart || !pxDestination)
            TEVRA_FAIL("Failed to find waypoint?!");
        else if (pxStart->m_ucGroup == pxDestination->m_ucGroup)
            TEVRA_FAIL("Failed to find route?!");
        // Different groups have no route between them: that is no fault.
        return false;
    }
    if (rxGoTo.m_iRouteLength <= 0)
    {
        // Already standing in the destination's waypoint: the route is that waypoint.
        rxGoTo.m_ausRoute[0] = usStart;
        rxGoTo.m_iRouteLength = 1;
    }
    return true;
}

// A covert route: the way round a threat standing at the face target's position, within the home area.
bool GLYNT_FreeAI_MovementSystem::FindCovertRoute(s32 iStart, s32 iDestination)
{
    GLYNT_FreeAI_GoToData& rxGoTo = *m_pxGoToData;
    const f32 fAreaRadius = GetCovertAreaRadius((rxGoTo.m_xFaceTargetPosition - GetOwnerPosition()).Magnitude());
    const s32 iThreat =
        GLYNT_AI_Navigation::CreateThreat(rxGoTo.m_xFaceTargetPosition, 0, GLYNT_AI_Navigation_Threat::TYPE_DYNAMIC,
                                          COVERT_THREAT_STRENGTH, false, true, fAreaRadius, COVERT_COVER_RADIUS, false);
    GLYNT_AI_Navigation* pxLayer = GLYNT_AI_Navigation::FindInstance();
    if (pxLayer && pxLayer->IsValid() && pxLayer->GetNumWaypoints() > 0)
    {
        pxLayer->FindRoute(rxGoTo.m_ausRoute, &rxGoTo.m_iRouteLength, iDestination, iStart, 0, GLYNT_NAV_SEARCH_COVERT,
                           m_pxOwner->GetTeam());
        pxLayer->ResetCostMultipliers();
    }
    else
    {
        TEVRA_FAIL("Unable to create Covert A*. Doing Standard A*");
        Graph().SearchToWaypoint(rxGoTo.m_ausRoute, &rxGoTo.m_iRouteLength, ROUTE_CAPACITY, static_cast<u16>(iStart),
                                 static_cast<u16>(iDestination), 0);
    }
    GLYNT_AI_Navigation::DestroyThreat(iThreat);
    // A covert route never leaves the home area.
    for (s32 i = 0; i < rxGoTo.m_iRouteLength; ++i)
    {
        const Tevra_AI_Navigation_Waypoint* pxWaypoint = WaypointOf(rxGoTo.m_ausRoute[i]);
        if (!pxWaypoint || !IsInsideHome(pxWaypoint->m_xPosition))
            return false;
    }
    rxGoTo.ClearFlags(GLYNT_FreeAI_GoToData::FLAG_STRAIGHT_ON);
    return true;
}

f32 GLYNT_FreeAI_MovementSystem::GetCovertAreaRadius(f32 fThreatDistance)
{
    return std::min(std::max(fThreatDistance, COVERT_MIN_RADIUS), COVERT_MAX_RADIUS);
}

// A flanking route: the multi-route search again and again, each time avoiding the routes before, until one is at
// least twice as long as the direct one.
bool GLYNT_FreeAI_MovementSystem::FindFlankingRoute(s32 iStart, s32 iDestination)
{
    GLYNT_FreeAI_GoToData& rxGoTo = *m_pxGoToData;
    GLYNT_AI_Navigation* pxLayer = GLYNT_AI_Navigation::FindInstance();
    if (!pxLayer || !pxLayer->IsValid() || pxLayer->GetNumWaypoints() <= 0)
    {
        TEVRA_FAIL("Unable to create Multiroute A*.");
        return false;
    }
    const s32 iTeam = m_pxOwner->GetTeam();
    pxLayer->FindRoute(rxGoTo.m_ausRoute, &rxGoTo.m_iRouteLength, iDestination, iStart, 0, GLYNT_NAV_SEARCH_MULTIROUTE,
                       iTeam);
    const s32 iDirect = rxGoTo.m_iRouteLength;
    if (iDirect < 2)
    {
        pxLayer->ResetCostMultipliers();
        return false;
    }
    bool bFound = false;
    for (u32 uTry = 0; uTry < FLANK_EXTRA_SEARCHES && !bFound; ++uTry)
    {
        pxLayer->FindRoute(rxGoTo.m_ausRoute, &rxGoTo.m_iRouteLength, iDestination, iStart, 0,
                           GLYNT_NAV_SEARCH_MULTIROUTE, iTeam);
        bFound = rxGoTo.m_iRouteLength >= 2 * iDirect;
    }
    pxLayer->ResetCostMultipliers();
    if (!bFound)
    {
        rxGoTo.m_iRouteLength = 0;
        return false;
    }
    rxGoTo.ClearFlags(GLYNT_FreeAI_GoToData::FLAG_STRAIGHT_ON);
    return true;
}

// Step 14: the first point. Inside the start waypoint the destination itself; otherwise the start waypoint's centre,
// or, once the NPC is well inside it (or the request says so), the way out of it towards the next.
void GLYNT_FreeAI_MovementSystem::SetFirstPoint(s32 iStart)
{
    GLYNT_FreeAI_GoToData& rxGoTo = *m_pxGoToData;
    const Tevra_AI_Navigation_Waypoint* pxStart = WaypointOf(iStart);
    if (!pxStart)
        return;
    if (IsInsideWaypoint(rxGoTo.m_xDestination, iStart))
    {
        rxGoTo.SetNextPoint(rxGoTo.m_xDestination, 0, false);
        rxGoTo.ClearFlags(GLYNT_FreeAI_GoToData::FLAG_STRAIGHT_ON);
        return;
    }
    // A waypoint narrower than the rim inset has no way out to cut to: its centre is walked.
    const f32 fInner = std::max(pxStart->m_fRadius - RIM_INSET, 0.0f);
    const Tevra_Vector_3& rxCentre = pxStart->m_xPosition;
    const bool bWellInside = fInner > 0.0f && (GetOwnerPosition() - rxCentre).MagnitudeSquared() < fInner * fInner;
    const Tevra_AI_Navigation_Waypoint* pxSecond =
        rxGoTo.m_iRouteLength >= 2 ? WaypointOf(rxGoTo.m_ausRoute[1]) : nullptr;
    if ((rxGoTo.HasFlags(GLYNT_FreeAI_GoToData::FLAG_STRAIGHT_ON) || bWellInside) && pxSecond)
    {
        Tevra_Vector_3 xOut = pxSecond->m_xPosition - rxCentre;
        xOut.Normalise();
        rxGoTo.SetNextPoint(rxCentre + xOut * fInner, 0, false);
        rxGoTo.m_ausRoute[0] = rxGoTo.m_ausRoute[1];
    }
    else
        rxGoTo.SetNextPoint(rxCentre, 0, true);
}

bool GLYNT_FreeAI_MovementSystem::IsDestinationBlocked(const Tevra_Vector_3& xDestination) const
{
    if (!m_pxOwner)
        return false;
    const Tevra_Vector_3 xPosition = GetOwnerPosition();
    const Tevra_Guid uIgnore = m_pxGoToData->m_uIgnoreGuid;
    for (Tevra_HashedList<GLYNT_ServerEntity_PhysicalObject>::Iterator xIterator(
             &GLYNT_ServerEntity_PhysicalObject::GetList(), true);
         !xIterator.Done(); xIterator.Next())
    {
        const GLYNT_ServerEntity_Actor* pxActor = xIterator.GetCurrent()->AsActor();
        if (!pxActor || pxActor == m_pxOwner || pxActor->GetGuid() == uIgnore)
            continue;
        const u16 uClass = pxActor->GetClassification();
        const bool bHuman = uClass == GLYNTEntityClass_NPC || uClass == GLYNTEntityClass_Player;
        if (bHuman && !(pxActor->GetHealth() > 0.0f))
            continue;
        // A vehicle or another body standing over the destination and against the NPC.
        if (!bHuman)
            if (const Tevra_Dynamic_Object* pxBlock = pxActor->GetDynamicsBlock())
            {
                const Tevra_BoundingBox& rxBox = pxBlock->GetWorldBox();
                if (rxBox.OverlapsSphere(xDestination, BLOCK_DESTINATION_RADIUS) &&
                    rxBox.OverlapsSphere(xPosition, BLOCK_NPC_RADIUS))
                    return true;
            }
        // Somebody standing on the destination and next to the NPC (an NPC seated in a vehicle stands nowhere).
        if (uClass != GLYNTEntityClass_NPC || pxActor->GetVehicleAttachedTo() == TEVRA_GUID_UNREGISTERED)
        {
            const Tevra_Vector_3 xActor = pxActor->Tevra_ServerEntity_PhysicalObject::GetPosition();
            if ((xActor - xDestination).MagnitudeSquared() <= BLOCK_STANDING_SQUARED &&
                (xActor - xPosition).MagnitudeSquared() <= BLOCK_STANDING_SQUARED)
                return true;
        }
    }
    return false;
}
