// The free-AI NPC's steps round what the waypoint graph does not know: vehicles standing on its route and the
// people near it. Both run from the movement system's update while a go-to is under way (the people step also while
// the go-to pauses); they write only the go-to's next point and route index, the movement system's flags and push
// time, and the NPC's velocity.
//
// Heights: the movement measures people by their body positions (their feet); waypoint centres sit on the ground
// too. The rays of the vehicle detour leave from the NPC's eye point lowered by 1 (knee height for a standing NPC),
// so that they pass through a vehicle's body rather than under it; its corners are tested 1 below the vehicle's
// underside and walked to at the underside.
#include "Game/Independent/AI/FreeAI/Movement/GLYNT_FreeAI_MovementSystem.h"

#include "Game/Independent/AI/FreeAI/GLYNT_FreeAI_System.h"
#include "Game/Independent/AI/FreeAI/Movement/GLYNT_FreeAI_MovementHelpers.h"
#include "Game/Independent/Entity/Actor/Human/NPC/GLYNT_ServerEntity_NPC.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Rules/GLYNT_Teams.h"
#include "Independent/Core/Tevra_Collision_Object.h"
#include "Independent/Core/Tevra_LOS.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Dynamics/Tevra_Dynamic_Object.h"
#include "Independent/Dynamics/Tevra_Dynamics_System.h"
#include "Tevra_Branch/Independent/Ai/Tevra_AI_Navigation.h"

#include <cmath>

using namespace GLYNT_FreeAI_MovementHelpers;

namespace
{
// ---- Vehicles ------------------------------------------------------------------------------------------------
constexpr f32 HELICOPTER_RANGE_SQUARED = 100.0f;
constexpr f32 BOAT_RANGE_SQUARED = 400.0f;
constexpr f32 VEHICLE_RANGE_SQUARED = 49.0f;
constexpr f32 BOX_ROOF = 1.8f;              // the grown boxes reach this far above the vehicle's top
constexpr f32 BOX_STANDING_MARGIN = 1.0f;    // the NPC stands against the vehicle inside this margin
constexpr f32 BOX_TARGET_MARGIN = 2.0f;      // a route waypoint beyond this margin is clear of the vehicle
constexpr f32 BOX_DESTINATION_MARGIN = 1.5f; // a destination within this margin lies on the vehicle
constexpr f32 BOX_RAY_MARGIN = 0.5f;         // what the rays must miss
constexpr f32 BOX_CORNER_MARGIN = 0.9f;      // where the detour's corners stand
constexpr f32 BOX_TOLERANCE = 0.01f;
constexpr f32 TARGET_HEIGHT_TOLERANCE = 0.5f;
constexpr f32 RAY_DROP = 1.0f;

// ---- People --------------------------------------------------------------------------------------------------
constexpr f32 STEP_AROUND_RANGE_SQUARED = 4.0f; // a human this near the next point stands on the path
constexpr f32 STEP_AROUND_RADIUS = 2.1f;
constexpr f32 YIELD_RANGE_SQUARED = 4.2f;
constexpr f32 NEAR_SQUARED = 4.0f;
constexpr f32 ABOVE_MIN = 1.5f; // an NPC standing this much higher than a human, up to ABOVE_MAX, is near him
constexpr f32 ABOVE_MAX = 2.5f;
constexpr f32 PLAYER_AWARE_PUSH_SECONDS = 4.0f;
constexpr f32 MOVING_PLAYER_SPEED_SQUARED = 1.0f;
constexpr f32 MOVING_HUMAN_SPEED_SQUARED = 0.04f;
constexpr f32 FRIENDLY_WAIT_SECONDS = 1.0f;
constexpr f32 PUSHED_PERSONAL_SPACE = 1.5f;
constexpr f32 PLAYER_PUSH_SPEED = 3.0f;
constexpr f32 PUSH_PROBE_LIFT = 0.1f;
constexpr u32 PINNED_ALERT_LEVEL = 4;

Tevra_Vector_3 BodyPosition(const Tevra_ServerEntity_PhysicalObject& rxObject)
{
    return rxObject.Tevra_ServerEntity_PhysicalObject::GetPosition();
}

// What a body moves at: its own motion and what its owner drives it at.
Tevra_Vector_3 MotionOf(const Tevra_ServerEntity_PhysicalObject& rxObject)
{
    const Tevra_Dynamic_Object* pxBlock = rxObject.GetDynamicsBlock();
    return pxBlock ? pxBlock->GetVelocity() + pxBlock->GetDriveVelocity() : Tevra_Vector_3();
}

bool IsVehicleClass(u16 uClassification)
{
    switch (uClassification)
    {
    case GLYNTEntityClass_WheeledVehicle:
    case GLYNTEntityClass_Helicopter:
    case GLYNTEntityClass_GunTurret:
    case GLYNTEntityClass_Boat:
        return true;
    default:
        return false;
    }
}

// The server vehicle list. Vehicles have no list of their own yet: they are the listed server objects of a vehicle
// class that are not being destroyed, and a boat without health counts as sunk. This is the one place that changes
// when the vehicles bring their own list.
template <class Visitor> void ForEachVehicle(Visitor&& rxVisit)
{
    for (Tevra_HashedList<GLYNT_ServerEntity_PhysicalObject>::Iterator xIterator(
             &GLYNT_ServerEntity_PhysicalObject::GetList(), true);
         !xIterator.Done(); xIterator.Next())
    {
        GLYNT_ServerEntity_PhysicalObject* pxObject = xIterator.GetCurrent();
        const u16 uClassification = pxObject->GetClassification();
        if (!IsVehicleClass(uClassification))
            continue;
        if (uClassification == GLYNTEntityClass_Boat && !(pxObject->GetHealth() > 0.0f))
            continue;
        rxVisit(*pxObject);
    }
}

f32 VehicleRangeSquared(u16 uClassification)
{
    if (uClassification == GLYNTEntityClass_Helicopter)
        return HELICOPTER_RANGE_SQUARED;
    if (uClassification == GLYNTEntityClass_Boat)
        return BOAT_RANGE_SQUARED;
    return VEHICLE_RANGE_SQUARED;
}

// A vehicle's box in its own frame, with the points of the world brought into that frame and back.
class VehicleFrame
{
public:
    VehicleFrame(const Tevra_Dynamic_Object& rxBlock, const Tevra_BoundingBox& xModelBox)
        : m_xOrigin(rxBlock.GetPosition()), m_xModelBox(xModelBox)
    {
        if (rxBlock.IsUsingRotatedBB())
            m_xOrientation = rxBlock.GetOrientation();
    }

    Tevra_Vector_3 ToLocal(const Tevra_Vector_3& xWorld) const
    {
        return m_xOrientation.TransformTransposed(xWorld - m_xOrigin);
    }
    Tevra_Vector_3 ToWorld(const Tevra_Vector_3& xLocal) const
    {
        return m_xOrientation.Transform(xLocal) + m_xOrigin;
    }

    // The model box grown by the margin across (x and z) and by the roof height above; its underside stays.
    Tevra_BoundingBox Grown(f32 fMargin) const
    {
        return Tevra_BoundingBox(m_xModelBox.MinX - fMargin, m_xModelBox.MaxX + fMargin, m_xModelBox.MinY - BOX_ROOF,
                                 m_xModelBox.MaxY, m_xModelBox.MinZ - fMargin, m_xModelBox.MaxZ + fMargin);
    }

    bool Contains(f32 fMargin, const Tevra_Vector_3& xWorld) const
    {
        const Tevra_BoundingBox xBox = Grown(fMargin);
        const Tevra_Vector_3 xLocal = ToLocal(xWorld);
        return xLocal.x >= xBox.MinX - BOX_TOLERANCE && xLocal.x <= xBox.MaxX + BOX_TOLERANCE &&
               xLocal.y >= xBox.MinY - BOX_TOLERANCE && xLocal.y <= xBox.MaxY + BOX_TOLERANCE &&
               xLocal.z >= xBox.MinZ - BOX_TOLERANCE && xLocal.z <= xBox.MaxZ + BOX_TOLERANCE;
    }

    // Whether the segment from one world point to another meets the box the rays must miss.
    bool SegmentMeetsBox(const Tevra_Vector_3& xFrom, const Tevra_Vector_3& xTo) const
    {
        const Tevra_Vector_3 xStart = ToLocal(xFrom);
        const Tevra_Vector_3 xDelta = ToLocal(xTo) - xStart;
        f32 fFraction = 0.0f;
        // The line test reports a box beyond the segment's end as well: only the part up to the end counts.
        return Tevra_LOS::SegmentIntersectsBox(xStart, xDelta, Grown(BOX_RAY_MARGIN), &fFraction) &&
               fFraction <= 1.0f;
    }

    // The four corners of the box grown to the corner margin, at its underside, in the world.
    void GetCorners(Tevra_Vector_3 axCorners[4]) const
    {
        const Tevra_BoundingBox xBox = Grown(BOX_CORNER_MARGIN);
        axCorners[0] = ToWorld({xBox.MinX, xBox.MaxY, xBox.MinZ});
        axCorners[1] = ToWorld({xBox.MaxX, xBox.MaxY, xBox.MinZ});
        axCorners[2] = ToWorld({xBox.MaxX, xBox.MaxY, xBox.MaxZ});
        axCorners[3] = ToWorld({xBox.MinX, xBox.MaxY, xBox.MaxZ});
    }

private:
    Tevra_Vector_3 m_xOrigin;
    Tevra_Matrix m_xOrientation; // the identity unless the vehicle's box turns with it
    Tevra_BoundingBox m_xModelBox;
};

GLYNT_FreeAI_System* FreeAIOf(const GLYNT_ServerEntity_Human& rxHuman)
{
    const GLYNT_ServerEntity_NPC* pxNPC = dynamic_cast<const GLYNT_ServerEntity_NPC*>(&rxHuman);
    return pxNPC ? GLYNT_FreeAI_System::Of(*pxNPC) : nullptr;
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_FreeAI_MovementSystem::RaySphereIntersect
//   With v = c - o, b = v.d and a = |v|^2, the ray misses when the sphere lies behind an outside origin or when
//   its closest approach r^2 < a - b^2. From outside the ray enters at b - s and leaves at b + s
//   (s = sqrt(r^2 - (a - b^2))); from inside both distances are the way out.
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_FreeAI_MovementSystem::RaySphereIntersect(const Tevra_Vector_3& xOrigin, const Tevra_Vector_3& xDirection,
                                                     const Tevra_Vector_3& xCentre, f32 fRadius, f32* pfNear,
                                                     f32* pfFar, bool* pbInside)
{
    const Tevra_Vector_3 xToCentre = xCentre - xOrigin;
    const f32 fAlong = xToCentre.DotProduct(xDirection);
    const f32 fDistanceSquared = xToCentre.MagnitudeSquared();
    const f32 fRadiusSquared = fRadius * fRadius;
    const bool bInside = !(fDistanceSquared > fRadiusSquared);
    if (fAlong < 0.0f && !bInside)
        return false;
    const f32 fMissSquared = fDistanceSquared - fAlong * fAlong;
    if (fRadiusSquared < fMissSquared)
        return false;
    const f32 fHalfChord = std::sqrt(fRadiusSquared - fMissSquared);
    if (pfNear)
        *pfNear = bInside ? fAlong + fHalfChord : fAlong - fHalfChord;
    if (pfFar)
        *pfFar = fAlong + fHalfChord;
    if (pbInside)
        *pbInside = bInside;
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_FreeAI_MovementSystem::AvoidVehicles
//   For every vehicle in range that the NPC stands against (inside its box grown by 1): aim at the first route
//   waypoint clear of the vehicle (or the destination), walk straight there when the way misses the vehicle, else
//   to the corner of the vehicle that is clear and nearest that target. A destination on the vehicle ends the go-to
//   where the NPC stands. True while a detour owns the next point.
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_FreeAI_MovementSystem::AvoidVehicles()
{
    if (!m_pxOwner)
        return false;
    GLYNT_FreeAI_GoToData& rxGoTo = *m_pxGoToData;
    const Tevra_Vector_3 xPosition = GetOwnerPosition();
    Tevra_Vector_3 xEyes;
    m_pxOwner->GetPosition(xEyes);
    const Tevra_Vector_3 xRayStart = xEyes + Tevra_Vector_3(0.0f, RAY_DROP, 0.0f);
    bool bDetour = false;
    bool bEnded = false;

    ForEachVehicle(
        [&](const GLYNT_ServerEntity_PhysicalObject& rxVehicle)
        {
            if (bEnded)
                return;
            const Tevra_Dynamic_Object* pxBlock = rxVehicle.GetDynamicsBlock();
            if (!pxBlock || !pxBlock->GetCollisionObject())
                return;
            if ((xPosition - pxBlock->GetPosition()).MagnitudeSquared() >
                VehicleRangeSquared(rxVehicle.GetClassification()))
                return;
            const VehicleFrame xFrame(*pxBlock, pxBlock->GetCollisionObject()->GetBox());
            if (!xFrame.Contains(BOX_STANDING_MARGIN, xPosition))
                return;

            // The target: the first route waypoint ahead that is clear of the vehicle at the NPC's height.
            Tevra_Vector_3 xTarget = rxGoTo.m_xDestination;
            const s32 iLength = rxGoTo.m_iRouteLength < static_cast<s32>(GLYNT_FreeAI_GoToData::MAX_ROUTE)
                                    ? rxGoTo.m_iRouteLength
                                    : static_cast<s32>(GLYNT_FreeAI_GoToData::MAX_ROUTE);
            s32 iTargetIndex = iLength > 0 ? iLength - 1 : 0;
            bool bFound = false;
            for (s32 i = rxGoTo.m_iRouteIndex < 0 ? 0 : rxGoTo.m_iRouteIndex; i < iLength && !bFound; ++i)
            {
                const Tevra_AI_Navigation_Waypoint* pxWaypoint = WaypointOf(rxGoTo.m_ausRoute[i]);
                if (!pxWaypoint || xFrame.Contains(BOX_TARGET_MARGIN, pxWaypoint->m_xPosition) ||
                    std::fabs(pxWaypoint->m_xPosition.y - xPosition.y) > TARGET_HEIGHT_TOLERANCE)
                    continue;
                xTarget = pxWaypoint->m_xPosition;
                iTargetIndex = i;
                bFound = true;
            }
            if (!bFound && xFrame.Contains(BOX_DESTINATION_MARGIN, rxGoTo.m_xDestination))
            {
                // The destination lies on the vehicle: the go-to ends where the NPC stands.
                rxGoTo.m_xDestination = xPosition;
                bDetour = true;
                bEnded = true;
                return;
            }

            if (!xFrame.SegmentMeetsBox(xRayStart, xTarget))
            {
                rxGoTo.SetNextPoint(xTarget, iTargetIndex, false);
                return;
            }

            // The detour: the clear corner nearest the target, or without one the corner nearest the NPC.
            Tevra_Vector_3 axCorners[4];
            xFrame.GetCorners(axCorners);
            s32 iClearest = -1;
            s32 iNearest = -1;
            f32 fClearest = 0.0f;
            f32 fNearest = 0.0f;
            bool bAnyClear = false;
            for (s32 i = 0; i < 4; ++i)
            {
                const Tevra_Vector_3 xCorner = axCorners[i] + Tevra_Vector_3(0.0f, RAY_DROP, 0.0f);
                axCorners[i] = xCorner;
                const f32 fToNPC = (xCorner - xPosition).MagnitudeSquared();
                if (iNearest < 0 || fToNPC < fNearest)
                {
                    iNearest = i;
                    fNearest = fToNPC;
                }
                if (xFrame.SegmentMeetsBox(xRayStart, xCorner))
                    continue;
                bAnyClear = true;
                const f32 fToTarget = (xCorner - xTarget).MagnitudeSquared();
                if (iClearest < 0 || fToTarget < fClearest)
                {
                    iClearest = i;
                    fClearest = fToTarget;
                }
            }
            TEVRA_ASSERT(!bAnyClear || iClearest >= 0, "AI Error: Failed to find a path around object");
            const s32 iCorner = iClearest >= 0 ? iClearest : iNearest;
            rxGoTo.SetNextPoint(axCorners[iCorner] - Tevra_Vector_3(0.0f, RAY_DROP, 0.0f), iTargetIndex, false);
            bDetour = true;
        });
    return bDetour;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_FreeAI_MovementSystem::StepAroundHuman
//   A human standing on the next point: walk to where the way on leaves a 2.1 circle round him. The way on runs
//   from the next point (or the last route waypoint near him) to the first route waypoint, or the destination, 2 or
//   more from him. The route index never leaves the route.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_FreeAI_MovementSystem::StepAroundHuman(Tevra_Guid uHuman)
{
    const GLYNT_ServerEntity_Human* pxHuman = GLYNT_ServerEntity_Human::FindHuman(uHuman);
    if (!pxHuman)
        return;
    GLYNT_FreeAI_GoToData& rxGoTo = *m_pxGoToData;
    const Tevra_Vector_3 xHuman = BodyPosition(*pxHuman);
    if (!((rxGoTo.m_xNextPoint - xHuman).MagnitudeSquared() < STEP_AROUND_RANGE_SQUARED))
        return;
    // Without a route there is no way on to step round him.
    const s32 iLength = rxGoTo.m_iRouteLength;
    const s32 iIndex = rxGoTo.m_iRouteIndex;
    if (iLength < 1 || iLength > static_cast<s32>(GLYNT_FreeAI_GoToData::MAX_ROUTE) || iIndex < 0 || iIndex > iLength)
        return;

    s32 iClear = -1;
    Tevra_Vector_3 xClear;
    for (s32 i = iIndex; i <= iLength; ++i)
    {
        Tevra_Vector_3 xPoint = rxGoTo.m_xDestination;
        if (i < iLength)
        {
            const Tevra_AI_Navigation_Waypoint* pxWaypoint = WaypointOf(rxGoTo.m_ausRoute[i]);
            if (!pxWaypoint)
                return;
            xPoint = pxWaypoint->m_xPosition;
        }
        if (!((xPoint - xHuman).MagnitudeSquared() < STEP_AROUND_RANGE_SQUARED))
        {
            iClear = i;
            xClear = xPoint;
            break;
        }
    }
    if (iClear < 0)
        return;

    Tevra_Vector_3 xFrom = rxGoTo.m_xNextPoint;
    if (iIndex < iClear)
    {
        const Tevra_AI_Navigation_Waypoint* pxWaypoint = WaypointOf(rxGoTo.m_ausRoute[iClear - 1]);
        if (!pxWaypoint)
            return;
        xFrom = pxWaypoint->m_xPosition;
    }
    Tevra_Vector_3 xDirection = xClear - xFrom;
    xDirection.Normalise();
    f32 fExit = 0.0f;
    bool bInside = false;
    const bool bHit = RaySphereIntersect(xFrom, xDirection, xHuman, STEP_AROUND_RADIUS, &fExit, nullptr, &bInside);
    if (!TEVRA_VERIFY(bHit && bInside, "We must have started inside otherwise we wouldn't be here. surely?!"))
        return;
    const s32 iNext = iClear < iLength ? iClear + 1 : iClear;
    rxGoTo.SetNextPoint(xFrom + xDirection * fExit, iNext < iLength ? iNext : iLength - 1, false);
    rxGoTo.ClearFlags(GLYNT_FreeAI_GoToData::FLAG_STRAIGHT_ON);
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_FreeAI_MovementSystem::AvoidHumans
//   The people near the NPC: a walking NPC yields to a walking NPC ahead of it, steps sideways round people on
//   its way and round people standing on its next point; a standing NPC is pushed away from them. A player pushing
//   the NPC moves it at 3; pushed against an obstacle twice it stops and is alerted. A friendly player walking at
//   the NPC makes it wait a second. True when it took over the NPC's movement this frame.
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_FreeAI_MovementSystem::AvoidHumans()
{
    if (!m_pxOwner || !m_pxFreeAI)
        return false;
    GLYNT_ServerEntity_NPC& rxNPC = *m_pxOwner;
    GLYNT_FreeAI_GoToData& rxGoTo = *m_pxGoToData;
    if (rxNPC.GetVehicleAttachedTo() != TEVRA_GUID_UNREGISTERED || IsPinnedByActionState())
    {
        m_fPushTime = 0.0f;
        return false;
    }

    m_uFlags = (m_uFlags & ~(FLAG_AVOID_HALT_OUTSIDE | FLAG_AVOID_HALT_INSIDE)) | FLAG_WALKING;
    const bool bGoToUnderWay = m_pxFreeAI->IsGoToUnderWay();
    const bool bGoing = bGoToUnderWay && !(rxGoTo.m_fPauseTime > 0.0f);
    const Tevra_Vector_3 xPosition = GetOwnerPosition();
    const Tevra_Vector_3 xNext = rxGoTo.m_xNextPoint;
    const f32 fOwnToNext = (xNext - xPosition).MagnitudeSquared();
    const s32 iTeam = rxNPC.GetTeam();
    const f32 fFrameTime = Tevra_Timers::GetGameFrameTime();
    Tevra_Vector_3 xPush;
    bool bPushedByPlayer = false;
    bool bWait = false;

    for (Tevra_HashedList<GLYNT_ServerEntity_Human>::Iterator xIterator(&GLYNT_ServerEntity_Human::GetList(), true);
         !xIterator.Done(); xIterator.Next())
    {
        const GLYNT_ServerEntity_Human* pxHuman = xIterator.GetCurrent();
        if (pxHuman == &rxNPC || !(pxHuman->GetHealth() > 0.0f) ||
            pxHuman->GetVehicleAttachedTo() != TEVRA_GUID_UNREGISTERED ||
            (bGoToUnderWay && pxHuman->GetGuid() == rxGoTo.m_uIgnoreGuid))
            continue;
        const Tevra_Vector_3 xHuman = BodyPosition(*pxHuman);
        const Tevra_Vector_3 xAway = xPosition - xHuman;
        const f32 fDistanceSquared = xAway.MagnitudeSquared();
        const f32 fHumanToNext = (xNext - xHuman).MagnitudeSquared();
        const bool bPlayer = pxHuman->IsPlayer();
        GLYNT_FreeAI_System* pxOther = bPlayer ? nullptr : FreeAIOf(*pxHuman);
        if (pxOther && !pxOther->IsInFreeAI())
            pxOther = nullptr;
        const GLYNT_FreeAI_MovementSystem* pxOtherMovement = pxOther ? pxOther->GetMovementSystem() : nullptr;
        const bool bOtherGoing = pxOther && pxOther->IsGoToUnderWay();

        // Two walkers close together: the one behind yields to one that still walks, so that never both stand.
        if (fDistanceSquared < YIELD_RANGE_SQUARED && pxOtherMovement && bOtherGoing &&
            pxOtherMovement->HasFlags(FLAG_WALKING))
        {
            const Tevra_Vector_3& xOtherNext = pxOtherMovement->GetGoToData().m_xNextPoint;
            if (fHumanToNext < fOwnToNext &&
                (xOtherNext - xPosition).MagnitudeSquared() > (xOtherNext - xHuman).MagnitudeSquared())
            {
                m_uFlags &= ~FLAG_WALKING;
                continue;
            }
        }

        f32 fRangeSquared = NEAR_SQUARED;
        if (pxOtherMovement)
        {
            const bool bOtherStanding = !bOtherGoing || pxOtherMovement->GetGoToData().m_fPauseTime > 0.0f;
            if ((bGoToUnderWay && bOtherGoing && fHumanToNext > fOwnToNext) ||
                (bGoing && bOtherStanding && !pxOtherMovement->IsPinnedByActionState()))
                continue;
        }
        if (bPlayer)
        {
            if (GLYNT_Teams::AreHostile(iTeam, pxHuman->GetTeam()) && !m_pxFreeAI->GetThreat().IsValid())
                continue;
            if (bGoToUnderWay)
                fRangeSquared = rxGoTo.m_fPersonalSpace;
        }

        Tevra_Vector_3 xAcross = Horizontal(xAway);
        const f32 fAcrossSquared = xAcross.MagnitudeSquared();
        const bool bAbove = -xAway.y >= ABOVE_MIN && -xAway.y <= ABOVE_MAX;
        if (!(fDistanceSquared < fRangeSquared) && !(fAcrossSquared < fRangeSquared && bAbove))
            continue;
        xAcross.Normalise();

        if (bGoing && fHumanToNext < fOwnToNext)
        {
            // Sidestep across the line to him, to the side the next point lies on.
            const Tevra_Vector_3 xToNext = xNext - xPosition;
            Tevra_Vector_3 xSide(xAcross.z, 0.0f, -xAcross.x);
            if (xSide.DotProduct(xToNext) < 0.0f)
                xSide = xSide * -1.0f;
            if (bPlayer && rxGoTo.HasFlags(GLYNT_FreeAI_GoToData::FLAG_PLAYER_AWARE) &&
                !rxGoTo.HasFlags(GLYNT_FreeAI_GoToData::FLAG_GRENADE) && m_fPushTime < PLAYER_AWARE_PUSH_SECONDS)
            {
                // A way that crosses the line the player looks along goes round behind him.
                const Tevra_Vector_3 xForward = Horizontal(ForwardOf(pxHuman->GetOrientation()));
                const Tevra_Vector_3 xRight(xForward.z, 0.0f, -xForward.x);
                const f32 fNextSide = xRight.DotProduct(xNext - xHuman);
                const f32 fOwnSide = xRight.DotProduct(xAway);
                if ((fNextSide < 0.0f && fOwnSide > 0.0f) || (fNextSide > 0.0f && fOwnSide < 0.0f))
                {
                    xSide = Tevra_Vector_3(xAcross.z, 0.0f, -xAcross.x);
                    if (xSide.DotProduct(xForward) > 0.0f)
                        xSide = xSide * -1.0f;
                }
            }
            xPush += xSide;
        }
        else if (!bGoing)
            xPush += xAcross;

        if (bPlayer)
        {
            StepAroundHuman(pxHuman->GetGuid());
            bPushedByPlayer = true;
            if (pxHuman->GetTeam() == iTeam)
            {
                const Tevra_Vector_3 xMotion = MotionOf(*pxHuman);
                if (!bGoing)
                    bWait = true;
                else if (xMotion.MagnitudeSquared() > MOVING_PLAYER_SPEED_SQUARED &&
                         xMotion.DotProduct(xNext - xPosition) < 0.0f)
                {
                    bWait = true;
                    rxGoTo.m_fPauseTime = FRIENDLY_WAIT_SECONDS;
                }
            }
            continue;
        }
        if (!pxOther)
            StepAroundHuman(pxHuman->GetGuid());
        // Out of the way of someone walking past: across his line of motion.
        const Tevra_Vector_3 xMotion = Horizontal(MotionOf(*pxHuman));
        if (xMotion.MagnitudeSquared() > MOVING_HUMAN_SPEED_SQUARED)
        {
            Tevra_Vector_3 xLine = xMotion;
            xLine.Normalise();
            const Tevra_Vector_3 xFlat = Horizontal(xAway);
            Tevra_Vector_3 xClear = xFlat - xLine * xFlat.DotProduct(xLine);
            xClear.Normalise();
            xPush += xClear;
        }
    }

    m_uFlags &= ~FLAG_STUCK;
    xPush.y = 0.0f;
    if (m_pxFreeAI->HasFlags(GLYNT_FreeAI_System::FLAG_IN_COVER))
        return true;
    if (bGoing && !HasFlags(FLAG_WALKING) && !bWait)
    {
        SetOwnerVelocity(Tevra_Vector_3());
        if (m_pxFreeAI->GetFollowedPlayer() != TEVRA_GUID_UNREGISTERED)
            m_pxFreeAI->RunBuddyFollowStep();
        return true;
    }
    if (xPush.MagnitudeSquared() == 0.0f)
        return false;

    if (bPushedByPlayer && !bWait)
    {
        // Where the push would take the NPC this frame, lifted off the floor so that only walls and bodies count.
        const Tevra_Dynamic_Object* pxBlock = rxNPC.GetDynamicsBlock();
        const Tevra_Vector_3 xProbe =
            xPosition + xPush * (PLAYER_PUSH_SPEED * fFrameTime) - Tevra_Vector_3(0.0f, PUSH_PROBE_LIFT, 0.0f);
        if (pxBlock && pxBlock->GetCollisionObject() &&
            !Tevra_Dynamics_System::CanPlaceCollisionObjectAt(xProbe, pxBlock->GetCollisionObject(), pxBlock->GetID()))
        {
            if (rxGoTo.HasExecFlags(GLYNT_FreeAI_GoToData::EXEC_PUSHED_ONCE))
            {
                m_uFlags = (m_uFlags | FLAG_STUCK) & ~FLAG_WALKING;
                SetOwnerVelocity(Tevra_Vector_3());
                rxNPC.RaiseAlertLevel(PINNED_ALERT_LEVEL);
                return true;
            }
            if (!rxGoTo.HasFlags(GLYNT_FreeAI_GoToData::FLAG_PLAYER_AWARE))
            {
                rxGoTo.SetExecFlags(GLYNT_FreeAI_GoToData::EXEC_PUSHED_ONCE);
                rxGoTo.m_xPushedFromPosition = xPosition;
            }
            if (rxGoTo.m_fPersonalSpace == PUSHED_PERSONAL_SPACE)
                rxGoTo.ClearFlags(GLYNT_FreeAI_GoToData::FLAG_PLAYER_AWARE);
            rxGoTo.m_fPersonalSpace = PUSHED_PERSONAL_SPACE;
        }
    }

    xPush.Normalise();
    if (bPushedByPlayer)
    {
        m_fPushTime += fFrameTime;
        SetOwnerVelocity(xPush * PLAYER_PUSH_SPEED);
    }
    else
    {
        m_fPushTime = 0.0f;
        // The dynamics world takes no push of its own: the push is the NPC's step this frame, at its walking speed
        // while it goes and at a stroll while it stands.
        const f32 fSpeed = bGoing ? rxGoTo.m_fSpeed
                                  : GLYNT_FreeAI_GoToData::GetSpeed(GLYNT_FREEAI_GOTO_URGENCY_NONE, rxNPC.GetPosture());
        SetOwnerVelocity(xPush * fSpeed);
    }

    if (CanStepTo(xPosition + xPush * fFrameTime))
        return true;
    SetOwnerVelocity(Tevra_Vector_3());
    m_uFlags |= HasFlags(FLAG_INSIDE_WAYPOINT) ? FLAG_AVOID_HALT_INSIDE : FLAG_AVOID_HALT_OUTSIDE;
    return true;
}
