/*
 * Walks one NPC along its route, a frame at a time. Update runs the frame in a fixed order:
 * posture and target speed, a possible pause, route smoothing, re-planning, arrival, the next
 * point, then velocity, facing and the stuck test. The steps pass results through the shared go-to
 * data: PassingStep marks a point as passed late in one frame and NextPointStep moves on from it
 * in the next, while FLAG_REPLAN asks a later Update for a new route. Beside the route a cache
 * remembers the last waypoint, so lookups can begin nearby. The closing methods weigh positions
 * against the NPC's current threat.
 */
#include "Game/Independent/AI/FreeAI/Movement/GLYNT_FreeAI_MovementSystem.h"

#include "Game/Independent/AI/FreeAI/GLYNT_FreeAI_System.h"
#include "Game/Independent/AI/FreeAI/GLYNT_FreeAI_WeaponManager.h"
#include "Game/Independent/AI/FreeAI/Movement/GLYNT_FreeAI_MovementHelpers.h"
#include "Game/Independent/AI/GLYNT_AI_SoundLists.h"
#include "Game/Independent/Entity/Actor/GLYNT_ActorHooks.h"
#include "Game/Independent/Entity/Actor/Human/NPC/GLYNT_ServerEntity_NPC.h"
#include "Game/Independent/Inventory/GLYNT_Weapon_Availability.h"
#include "Game/Independent/Rules/GLYNT_Teams.h"
#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Core/Tevra_Random.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Dynamics/Tevra_Dynamic_Object.h"
#include "Tevra_Branch/Independent/Ai/Tevra_AI_Navigation.h"

#include <algorithm>
#include <cmath>

using namespace GLYNT_FreeAI_MovementHelpers;

namespace
{
constexpr f32 PI = 3.14159265358979f;
constexpr f32 TWO_PI = 2.0f * PI;
// A move of about 0.003 in one frame; at 60 frames a second that is a speed of about 0.19.
constexpr f32 STUCK_DISTANCE_SQUARED = 0.00001f;
constexpr f32 STUCK_RESTART = -0.25f; // a fresh stuck timer starts at a random value in [-0.25, 0)
// A horizontal speed of 3, squared.
constexpr f32 NOISE_SPEED_SQUARED = 9.0f;
// A distance of 2, squared. SpeedStep multiplies distances by 0.5 to map this range onto 0 to 1,
// so the two must change together.
constexpr f32 BRAKE_DISTANCE_SQUARED = 4.0f;
constexpr f32 PASSING_HEIGHT = 2.0f;
constexpr f32 HEIGHT_TRAP = 3.5f;
// Squared: about 0.45 in the horizontal plane, so the point is practically overhead or underfoot.
constexpr f32 HEIGHT_TRAP_DISTANCE_SQUARED = 0.2f;
constexpr f32 SPACING_DISTANCE_SQUARED = 25.0f;
constexpr f32 SPACING_HEIGHT = 2.1f;
// Route entries compared on each side, the current one included.
constexpr u32 SPACING_LOOKAHEAD = 5;
constexpr u32 FRIEND_DIVE_STATE = 27; // startled
constexpr f32 FRIEND_DISTANCE_SQUARED = 100.0f;

// The dynamics flags the walk reads.
constexpr u16 BLOCK_GROUNDED_FLAGS = Tevra_Dynamic_Object::FLAG_ON_GROUND | Tevra_Dynamic_Object::FLAG_WAS_ON_GROUND |
                                     Tevra_Dynamic_Object::FLAG_FLAT_GROUND | Tevra_Dynamic_Object::FLAG_PUSHING_WALL;

f32 RandomStuckRestart()
{
    // A random 0.6 gives -0.25 * 0.4 = -0.1, a tenth of a second more before the limit. Different
    // starts keep NPCs held up together from re-planning in the same frame.
    return STUCK_RESTART * (1.0f - Tevra_Random::GetFloat()); // in [-0.25, 0)
}

f32 Clamp(f32 fValue, f32 fLow, f32 fHigh)
{
    return fValue < fLow ? fLow : (fValue > fHigh ? fHigh : fValue);
}
} // namespace

GLYNT_FreeAI_MovementSystem::GLYNT_FreeAI_MovementSystem(GLYNT_ServerEntity_NPC* pxOwner, GLYNT_FreeAI_System* pxFreeAI)
    : m_pxGoToData(std::make_unique<GLYNT_FreeAI_GoToData>()), m_pxOwner(pxOwner), m_pxFreeAI(pxFreeAI)
{
    // The owner is kept as a plain pointer and is not owned here. Without one the last position
    // keeps its default, and Update does nothing.
    TEVRA_ASSERT(pxOwner, "AI Error: Expecting valid owner");
    if (pxOwner)
        m_xLastPosition = GetOwnerPosition();
}

// Defined in this source file, where the go-to data is a complete type, as unique_ptr needs in
// order to delete it.
GLYNT_FreeAI_MovementSystem::~GLYNT_FreeAI_MovementSystem() = default;

Tevra_Vector_3 GLYNT_FreeAI_MovementSystem::GetOwnerPosition() const
{
    // The qualified call gives the entity's own position at the feet, which distances to waypoints
    // and destinations are measured from.
    return m_pxOwner ? m_pxOwner->Tevra_ServerEntity_PhysicalObject::GetPosition() : Tevra_Vector_3();
}

void GLYNT_FreeAI_MovementSystem::SetOwnerVelocity(const Tevra_Vector_3& xVelocity) const
{
    // Dereferences the owner without a test; Update has checked it before its steps call this.
    SetWalkVelocity(*m_pxOwner, xVelocity);
}

void GLYNT_FreeAI_MovementSystem::RequestReplan()
{
    // Nothing is planned here. Update acts on the flag in its step 10, so a request made during a
    // pause waits until the pause is over.
    m_pxGoToData->SetFlags(GLYNT_FreeAI_GoToData::FLAG_REPLAN);
}

bool GLYNT_FreeAI_MovementSystem::IsInsideHome(const Tevra_Vector_3& xPosition) const
{
    // Without an AI there is no home, and every position counts as outside.
    return m_pxFreeAI && m_pxFreeAI->IsInsideHome(xPosition);
}

// ---------------------------------------------------------------------------------------------------------------
// The waypoint cache
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_FreeAI_MovementSystem::IsInsideWaypoint(const Tevra_Vector_3& xPoint, s32 iWaypoint) const
{
    return Graph().IsPointInWaypoint(xPoint, iWaypoint);
}

// Remembers the waypoint even when the NPC stands outside it; FLAG_INSIDE_WAYPOINT tells the two
// cases apart. NextPointStep relies on this for points passed at a distance.
void GLYNT_FreeAI_MovementSystem::CacheWaypoint(s32 iWaypoint)
{
    m_iLastValidWaypoint = iWaypoint;
    if (IsInsideWaypoint(GetOwnerPosition(), iWaypoint))
        m_uFlags |= FLAG_INSIDE_WAYPOINT;
    else
        m_uFlags &= ~FLAG_INSIDE_WAYPOINT;
}

// Follows the NPC while FLAG_INSIDE_WAYPOINT is set. Once the flag is lost this method does
// nothing more, until CacheWaypoint, Stop or CanStepTo sets it again.
void GLYNT_FreeAI_MovementSystem::UpdateWaypointCache()
{
    if (!m_pxOwner || !HasFlags(FLAG_INSIDE_WAYPOINT))
        return;
    Tevra_AI_Navigation_System& rxGraph = Graph();
    const Tevra_AI_Navigation_Waypoint* pxCached = WaypointOf(m_iLastValidWaypoint);
    if (!pxCached)
    {
        TEVRA_FAIL("No Corresponding Waypoint?!");
        // Dropping the flag keeps the next call from failing on the same id again.
        m_uFlags &= ~FLAG_INSIDE_WAYPOINT;
        return;
    }
    const Tevra_Vector_3 xPosition = GetOwnerPosition();
    // The common case: still in the same waypoint, with no search at all.
    if (IsInsideWaypoint(xPosition, m_iLastValidWaypoint))
        return;
    // The neighbours first, and theirs after each: an NPC walks from one waypoint into the next.
    for (u32 u = 0; u < pxCached->m_ucNumConnections; ++u)
    {
        const u16 usTarget = pxCached->m_pxConnections[u].m_usTargetWaypoint;
        if (IsInsideWaypoint(xPosition, usTarget))
        {
            m_iLastValidWaypoint = usTarget;
            return;
        }
        const Tevra_AI_Navigation_Waypoint* pxTarget = rxGraph.GetWaypoint(usTarget);
        if (!pxTarget)
            continue;
        for (u32 v = 0; v < pxTarget->m_ucNumConnections; ++v)
        {
            const u16 usFurther = pxTarget->m_pxConnections[v].m_usTargetWaypoint;
            // The neighbour itself has just been tested and is skipped.
            if (usFurther != usTarget && IsInsideWaypoint(xPosition, usFurther))
            {
                m_iLastValidWaypoint = usFurther;
                return;
            }
        }
    }
    // The search through the graph comes last, for an NPC that was moved farther than two
    // connections. Its answer still has to contain the position before it is cached.
    const u16 usAt = rxGraph.FindWaypointAtPosition(xPosition);
    if (usAt != TEVRA_AI_NAVIGATION_NO_WAYPOINT && IsInsideWaypoint(xPosition, usAt))
    {
        m_iLastValidWaypoint = usAt;
        return;
    }
    // The old id stays in m_iLastValidWaypoint, so GetCurrentWaypoint can still name where the NPC
    // was last.
    m_uFlags &= ~FLAG_INSIDE_WAYPOINT;
}

// Answers the cached waypoint if there is one, even one the NPC has left, and asks the graph only
// while the cache holds -1. The result is -1 when the graph finds none either.
s32 GLYNT_FreeAI_MovementSystem::GetCurrentWaypoint()
{
    if (HasFlags(FLAG_INSIDE_WAYPOINT))
    {
        TEVRA_ASSERT(m_iLastValidWaypoint != -1, "Invalid waypoint in cache.");
        return m_iLastValidWaypoint;
    }
    if (m_iLastValidWaypoint != -1)
        return m_iLastValidWaypoint;
    const u16 usAt = Graph().FindWaypointAtPosition(GetOwnerPosition());
    if (usAt == TEVRA_AI_NAVIGATION_NO_WAYPOINT)
        return -1;
    CacheWaypoint(usAt);
    return m_iLastValidWaypoint;
}

// Tests whether a point lies in the current waypoint, a neighbour or a neighbour's neighbour. It
// is more than a question: a hit also moves the waypoint cache to the one holding the point, so
// call it for a step that is going to be taken.
bool GLYNT_FreeAI_MovementSystem::CanStepTo(const Tevra_Vector_3& xPoint)
{
    if (!CanMove())
        return false;
    const s32 iCurrent = GetCurrentWaypoint();
    const Tevra_AI_Navigation_Waypoint* pxCurrent = WaypointOf(iCurrent);
    if (!pxCurrent)
    {
        TEVRA_FAIL("Invalid Nav vertex");
        // With no waypoint to measure against, the step is allowed and the NPC is not pinned where
        // it stands.
        return true;
    }
    if (IsInsideWaypoint(xPoint, iCurrent))
    {
        // From here the flag describes the point being stepped to, not the place the feet are at
        // now.
        m_uFlags |= FLAG_INSIDE_WAYPOINT;
        return true;
    }
    for (u32 u = 0; u < pxCurrent->m_ucNumConnections; ++u)
    {
        const u16 usTarget = pxCurrent->m_pxConnections[u].m_usTargetWaypoint;
        const Tevra_AI_Navigation_Waypoint* pxTarget = WaypointOf(usTarget);
        if (!pxTarget)
            continue;
        if (IsInsideWaypoint(xPoint, usTarget))
        {
            m_iLastValidWaypoint = usTarget;
            m_uFlags |= FLAG_INSIDE_WAYPOINT;
            return true;
        }
        // Between two waypoints at different heights (steps, a ramp) the gap at the middle is walkable too.
        if (std::fabs(pxCurrent->m_xPosition.y - pxTarget->m_xPosition.y) > 0.1f)
        {
            const Tevra_Vector_3 xMiddle = (pxCurrent->m_xPosition + pxTarget->m_xPosition) * 0.5f;
            // The smaller radius limits the gap: with radii 1.5 and 2, points less than 1.5 from
            // the middle pass. The cache stays as it is, because the point is in neither waypoint.
            const f32 fRadius = std::min(pxCurrent->m_fRadius, pxTarget->m_fRadius);
            if ((xPoint - xMiddle).MagnitudeSquared() < fRadius * fRadius)
                return true;
        }
        for (u32 v = 0; v < pxTarget->m_ucNumConnections; ++v)
        {
            const u16 usFurther = pxTarget->m_pxConnections[v].m_usTargetWaypoint;
            // Both of these were tested before; skipping them saves two containment tests.
            if (usFurther == usTarget || static_cast<s32>(usFurther) == iCurrent)
                continue;
            if (IsInsideWaypoint(xPoint, usFurther))
            {
                m_iLastValidWaypoint = usFurther;
                m_uFlags |= FLAG_INSIDE_WAYPOINT;
                return true;
            }
        }
    }
    return false;
}

bool GLYNT_FreeAI_MovementSystem::IsPinnedByActionState() const
{
    if (!m_pxOwner)
        return false;
    const u32 uState = m_pxOwner->GetActionState();
    // Both ranges include their ends, and 23 between them leaves the NPC free to move.
    return (uState >= 13 && uState <= 22) || (uState >= 24 && uState <= 30);
}

bool GLYNT_FreeAI_MovementSystem::CanMove() const
{
    if (m_pxFreeAI && m_pxFreeAI->HasFlags(GLYNT_FreeAI_System::FLAG_IN_COVER | GLYNT_FreeAI_System::FLAGS_DIVING))
        return false;
    // Without an AI the action state alone decides.
    return !IsPinnedByActionState();
}

// ---------------------------------------------------------------------------------------------------------------
// Turning and speed
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_FreeAI_MovementSystem::TurnTowards(const Tevra_Vector_3& xDirection, f32 fRate)
{
    // True means there is no turning left to do, which covers a missing owner and a direction too
    // short or too vertical to face. False means the NPC has turned by one frame's step and must
    // be called again.
    if (!m_pxOwner)
        return true;
    if (xDirection.MagnitudeSquared() < 0.1f || (xDirection.x == 0.0f && xDirection.z == 0.0f))
        return true;
    // With x first and z second, angle 0 looks along +z and grows towards +x. The sine and cosine
    // that rebuild the direction at the end must keep the same order.
    const f32 fTarget = std::atan2(xDirection.x, xDirection.z);
    const Tevra_Vector_3 xForward = ForwardOf(m_pxOwner->GetOrientation());
    const f32 fCurrent = std::atan2(xForward.x, xForward.z);
    // Both angles lie between -pi and pi, so the raw difference can go the long way: from 3.0 to
    // -3.0 it is -6.0, and adding a full circle gives 0.28, the short turn.
    f32 fDiff = fTarget - fCurrent;
    if (std::fabs(fDiff) < 0.001f)
    {
        FaceDirection(*m_pxOwner, Tevra_Vector_3(xDirection.x, 0.0f, xDirection.z));
        return true;
    }
    // The shorter way round.
    for (const f32 fOther : {fDiff - TWO_PI, fDiff + TWO_PI})
        if (std::fabs(fOther) < std::fabs(fDiff))
            fDiff = fOther;
    // A stroll turns slowly, except for the player's own squad.
    const GLYNT_FreeAI_GoToData& rxGoTo = *m_pxGoToData;
    // The last condition makes this a ceiling: a caller asking for a slower turn keeps its own
    // rate.
    if (m_pxFreeAI && m_pxFreeAI->IsGoToUnderWay() && rxGoTo.m_eUrgency == GLYNT_FREEAI_GOTO_URGENCY_NONE &&
        !m_pxFreeAI->IsInPlayersSquad() && fRate > SLOW_TURN_RATE)
        fRate = SLOW_TURN_RATE;
    // The largest turn this frame, in radians.
    const f32 fStep = Tevra_Timers::GetGameFrameTime() * fRate;
    if (std::fabs(fDiff) < fStep)
    {
        // Less than one step is left, so the exact direction is set; a whole step would overshoot
        // and make the NPC swing back and forth.
        FaceDirection(*m_pxOwner, Tevra_Vector_3(xDirection.x, 0.0f, xDirection.z));
        return true;
    }
    const f32 fAngle = fCurrent + (fDiff > 0.0f ? fStep : -fStep);
    FaceDirection(*m_pxOwner, Tevra_Vector_3(std::sin(fAngle), 0.0f, std::cos(fAngle)));
    return false;
}

// Slows an NPC whose body does not point where it walks, as when it faces a threat beside or
// behind it. The cosine between the two directions picks the factor: sideways (0) gives 0.9,
// straight backwards (-1) gives 0.7.
f32 GLYNT_FreeAI_MovementSystem::GetFacingSpeedFactor() const
{
    if (!m_pxOwner)
        return 1.0f;
    Tevra_Vector_3 xForward = ForwardOf(m_pxOwner->GetOrientation());
    xForward.Normalise();
    Tevra_Vector_3 xToNext = m_pxGoToData->m_xNextPoint - GetOwnerPosition();
    xToNext.Normalise();
    const f32 fCos = xForward.DotProduct(xToNext);
    if (fCos < -0.8f)
        return 0.7f;
    if (fCos < 0.0f)
        return 0.8f;
    if (fCos < 0.5f)
        return 0.9f;
    return 1.0f;
}

f32 GLYNT_FreeAI_MovementSystem::GetHealthSpeedFactor() const
{
    if (!m_pxOwner)
        return 1.0f;
    const f32 fFull = m_pxOwner->GetMaxHealth();
    const f32 fHealth = m_pxOwner->GetHealth();
    // The lower limit is tested first, since it lies inside the other. With a maximum of 100, a
    // health of 24 gives 0.7, 25 gives 0.85 and 50 gives the full speed.
    if (fHealth < fFull * 0.25f)
        return 0.7f;
    if (fHealth < fFull * 0.5f)
        return 0.85f;
    return 1.0f;
}

// Steps 2 to 4 of the walk: the table's speed, the followed player's, the slow-down and the factors.
f32 GLYNT_FreeAI_MovementSystem::GetTargetSpeed()
{
    const GLYNT_FreeAI_GoToData& rxGoTo = *m_pxGoToData;
    const f32 fFrameTime = Tevra_Timers::GetGameFrameTime();
    // The lookup uses the posture the owner has now, which is why Update sets the posture before
    // asking for the speed.
    f32 fSpeed = GLYNT_FreeAI_GoToData::GetSpeed(rxGoTo.m_eUrgency, m_pxOwner->GetPosture());
    if (rxGoTo.HasFlags(GLYNT_FreeAI_GoToData::FLAG_MATCH_PLAYER_SPEED))
    {
        const GLYNT_ServerEntity_Actor* pxPlayer = GLYNT_ServerEntity_Actor::FindActor(m_pxFreeAI->GetFollowedPlayer());
        // Replaces the table's speed altogether, so a follower stands still while its player does.
        // The table's value remains if the player or its body cannot be found.
        if (pxPlayer && pxPlayer->GetDynamicsBlock())
            fSpeed = pxPlayer->GetVelocity().Magnitude();
    }
    // The timer is set anew on each frame of a step up or without ground contact, so the slow-down
    // lasts SLOW_DOWN_SECONDS beyond the last such frame.
    if (const Tevra_Dynamic_Object* pxBlock = m_pxOwner->GetDynamicsBlock())
        if (pxBlock->HasFlag(Tevra_Dynamic_Object::FLAG_STEPPED_UP) ||
            (pxBlock->GetFlags() & BLOCK_GROUNDED_FLAGS) == 0)
            m_fSlowTime = SLOW_DOWN_SECONDS;
    if (m_fSlowTime > 0.0f)
    {
        fSpeed *= SLOW_DOWN_FACTOR;
        m_fSlowTime -= fFrameTime;
    }
    if (m_pxOwner->GetTeam() == GLYNT_TEAM_USARMY)
    {
        // The factors multiply: a health factor of 0.85 with a facing factor of 0.9 leaves about
        // 0.77 of the speed. An NPC running from a grenade is spared the health factor.
        fSpeed *= GLYNT_Weapon_Availability::GetAISpeedModifier();
        if (!rxGoTo.HasFlags(GLYNT_FreeAI_GoToData::FLAG_GRENADE))
            fSpeed *= GetHealthSpeedFactor();
    }
    return fSpeed * GetFacingSpeedFactor();
}

// ---------------------------------------------------------------------------------------------------------------
// Stop and the walk
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_FreeAI_MovementSystem::Stop()
{
    // Ends the go-to but leaves its destination and callbacks in the data, because Update copies
    // them straight afterwards when it re-plans. No callback is called here; that is left to the
    // callers.
    GLYNT_FreeAI_GoToData& rxGoTo = *m_pxGoToData;
    rxGoTo.m_iRouteLength = 0;
    if (m_pxFreeAI)
        m_pxFreeAI->ClearFlags(GLYNT_FreeAI_System::FLAG_GOTO);
    // An NPC that walked out of its cached waypoint looks itself up again, so that the next go-to
    // starts from a waypoint it really stands in.
    if (m_pxOwner && !HasFlags(FLAG_INSIDE_WAYPOINT))
    {
        const u16 usAt = Graph().FindWaypointAtPosition(GetOwnerPosition());
        if (usAt != TEVRA_AI_NAVIGATION_NO_WAYPOINT && IsInsideWaypoint(GetOwnerPosition(), usAt))
        {
            m_iLastValidWaypoint = usAt;
            m_uFlags |= FLAG_INSIDE_WAYPOINT;
        }
    }
    rxGoTo.ClearFlags(GLYNT_FreeAI_GoToData::FLAG_CHECK_FACE_SIDE | GLYNT_FreeAI_GoToData::FLAG_SMOOTH_SPEED);
    rxGoTo.m_fSpeed = 0.0f;
    rxGoTo.m_fGoToTime = 0.0f;
    if (m_pxOwner)
        m_pxOwner->SetMovementFlags(m_pxOwner->GetMovementFlags() & ~GLYNT_ServerEntity_NPC::MOVEMENT_FLEEING_GRENADE);
}

void GLYNT_FreeAI_MovementSystem::Update()
{
    // The steps below use both pointers without testing them again.
    if (!m_pxOwner || !m_pxFreeAI)
        return;
    GLYNT_FreeAI_GoToData& rxGoTo = *m_pxGoToData;
    const f32 fFrameTime = Tevra_Timers::GetGameFrameTime();

    // 1. Near a trembler bomb an NPC creeps crouching; the buddy's own step; the posture of the walk.
    if (m_pxFreeAI->HasFlags(GLYNT_FreeAI_System::FLAG_NEAR_TREMBLER))
    {
        // Written before the posture and the speed are worked out from these two values, so the
        // creeping starts in this same frame.
        rxGoTo.m_eUrgency = 1;
        rxGoTo.m_eCurrentPosture = 1;
    }
    if (m_pxOwner->GetTeam() == GLYNT_TEAM_USARMY)
        m_pxFreeAI->RunBuddyStep();
    m_pxFreeAI->SetPosture(static_cast<u32>(rxGoTo.m_eCurrentPosture));

    // 2-4. The speed aimed at this frame.
    rxGoTo.m_fTargetSpeed = GetTargetSpeed();

    // 5. Standing before moving on.
    if (rxGoTo.m_fPauseTime > 0.0f)
    {
        // Nothing further down runs during a pause: no timer advances, no re-plan is carried out
        // and no arrival is noticed.
        PauseStep();
        return;
    }
    // 6. A buddy keeps its place behind the others following the player.
    if (m_pxFreeAI->GetFollowedPlayer() != TEVRA_GUID_UNREGISTERED)
        SquadSpacingStep();
    // 7. Once per route segment: the farthest point ahead that can be walked straight.
    if (rxGoTo.HasFlags(GLYNT_FreeAI_GoToData::FLAG_STRAIGHT_ON) &&
        !rxGoTo.HasExecFlags(GLYNT_FreeAI_GoToData::EXEC_SMOOTHED) &&
        !rxGoTo.HasFlags(GLYNT_FreeAI_GoToData::FLAG_REPLAN))
        SmoothStep();
    // 8. Timers.
    rxGoTo.m_fGoToTime += fFrameTime;
    // These count up from different events: m_fPointTime restarts in PassingStep, m_fWaypointTime
    // in NextPointStep when a point is passed, and m_fGoToTime in Stop.
    rxGoTo.m_fPointTime += fFrameTime;
    rxGoTo.m_fWaypointTime += fFrameTime;
    rxGoTo.m_fTurnTime += fFrameTime;
    // 9. A face target left behind for long is given up, and the NPC hurries on.
    if (rxGoTo.HasExecFlags(GLYNT_FreeAI_GoToData::EXEC_FACE_BEHIND) && rxGoTo.m_fGoToTime > FACE_BEHIND_SECONDS)
    {
        rxGoTo.m_uFaceTargetGuid = TEVRA_GUID_UNREGISTERED;
        rxGoTo.ClearFlags(GLYNT_FreeAI_GoToData::FLAG_FACE_TARGET);
        // FacingStep reads a position at the origin as no face target, so clearing the guid alone
        // would leave the NPC looking at the old spot.
        rxGoTo.m_xFaceTargetPosition.Zero();
        rxGoTo.m_eUrgency = 3;
        rxGoTo.ClearExecFlags(GLYNT_FreeAI_GoToData::EXEC_FACE_BEHIND);
    }
    // 10. Re-plan: the same request again from where the NPC stands.
    if (rxGoTo.HasFlags(GLYNT_FreeAI_GoToData::FLAG_REPLAN))
    {
        Stop();
        // Cleared before the copy is made, so that the new request does not carry the re-plan flag
        // along and ask for yet another one.
        rxGoTo.ClearFlags(GLYNT_FreeAI_GoToData::FLAG_STRAIGHT_ON | GLYNT_FreeAI_GoToData::FLAG_REPLAN);
        // A copy by value, so that GoTo does not get a reference into the very data this system
        // keeps its current go-to in.
        const GLYNT_FreeAI_GoToData xRequest = rxGoTo;
        GoTo(xRequest);
        return;
    }
    // 11. Arrival.
    if (ArrivalStep())
        return;
    // 12. The next point, unless a vehicle detour owns it.
    if (!rxGoTo.HasExecFlags(GLYNT_FreeAI_GoToData::EXEC_VEHICLE_DETOUR) && !NextPointStep())
        return;
    // 13. The caller may call the go-to off.
    if (rxGoTo.m_pfnContinueCheck && !rxGoTo.m_pfnContinueCheck(*m_pxOwner))
    {
        // A go-to that is called off ends without m_pfnOnReached; arriving is what calls that.
        Stop();
        return;
    }
    // Measured after the next point was settled, so speed, direction and the height test work with
    // the same vector.
    const Tevra_Vector_3 xPosition = GetOwnerPosition();
    const Tevra_Vector_3 xToNext = rxGoTo.m_xNextPoint - xPosition;
    // 14. Speed.
    SpeedStep(xToNext);
    // 15. A next point far above or below, with the NPC standing under or over it on the ground: find another way.
    if (std::fabs(xToNext.y) > HEIGHT_TRAP && HorizontalLengthSquared(xToNext) < HEIGHT_TRAP_DISTANCE_SQUARED)
        if (const Tevra_Dynamic_Object* pxBlock = m_pxOwner->GetDynamicsBlock())
            if (pxBlock->HasFlag(Tevra_Dynamic_Object::FLAG_ON_GROUND) ||
                pxBlock->HasFlag(Tevra_Dynamic_Object::FLAG_FLAT_GROUND))
                rxGoTo.SetFlags(GLYNT_FreeAI_GoToData::FLAG_REPLAN);
    // 16. Direction and velocity, unless the people step took the movement over.
    Tevra_Vector_3 xDirection = Horizontal(xToNext);
    // Flattened before it is normalised, so a next point higher or lower than the NPC does not
    // shorten its horizontal step.
    xDirection.Normalise();
    // Starts as the body's present velocity, which is what the footstep test then judges when
    // AvoidHumans has taken over and no new velocity is worked out.
    Tevra_Vector_3 xVelocity = m_pxOwner->GetVelocity();
    if (!AvoidHumans())
    {
        xVelocity = xDirection * rxGoTo.m_fSpeed;
        SetOwnerVelocity(xVelocity);
        // Where the NPC should be after this frame if nothing holds it up.
        rxGoTo.m_xExpectedPosition = xPosition + xVelocity * fFrameTime;
        // Keeps the waypoint flag and drops the rest, FLAG_STUCK included, which StuckStep looks
        // at later in this frame.
        m_uFlags = (m_uFlags & FLAG_INSIDE_WAYPOINT) | FLAG_WALKING;
    }
    // 17. Footsteps are heard.
    if (HorizontalLengthSquared(xVelocity) > NOISE_SPEED_SQUARED)
        NoiseStep();
    // 18. Passing the next point.
    PassingStep(xDirection);
    // 19. Vehicles.
    if (AvoidVehicles())
        rxGoTo.SetExecFlags(GLYNT_FreeAI_GoToData::EXEC_VEHICLE_DETOUR);
    else
        rxGoTo.ClearExecFlags(GLYNT_FreeAI_GoToData::EXEC_VEHICLE_DETOUR);
    // 20. Facing, then being stuck.
    FacingStep(xDirection);
    // Runs last, when this frame's flags are settled, and compares the position with the one it
    // stored the frame before.
    StuckStep();
}

// One frame of standing still: the pause runs down, the NPC may turn to its face target, and its
// horizontal velocity is held at zero. The continue check is still asked, so a waiting go-to can
// be called off.
void GLYNT_FreeAI_MovementSystem::PauseStep()
{
    GLYNT_FreeAI_GoToData& rxGoTo = *m_pxGoToData;
    // A pause of PAUSE_FOREVER or longer is not counted down.
    if (rxGoTo.m_fPauseTime < GLYNT_FreeAI_GoToData::PAUSE_FOREVER)
        rxGoTo.m_fPauseTime -= Tevra_Timers::GetGameFrameTime();
    rxGoTo.m_fTurnTime = 0.0f;
    // The NPC's own forward axis is passed as the walking direction, so without a face target it
    // goes on looking the way it does.
    FacingStep(Horizontal(ForwardOf(m_pxOwner->GetOrientation())));
    if (rxGoTo.m_pfnContinueCheck && !rxGoTo.m_pfnContinueCheck(*m_pxOwner))
    {
        Stop();
        return;
    }
    // Smoothed walking speeds up from this value once the pause is over, instead of from whatever
    // speed the NPC had before.
    rxGoTo.m_fSpeed = MIN_WALK_SPEED;
    SetOwnerVelocity(Tevra_Vector_3());
    AvoidHumans();
    // Keeps the stored position current, so the first stuck test after the pause measures one
    // frame of movement.
    m_xLastPosition = GetOwnerPosition();
}

// Compares the route ahead with those of nearby squad members and lowers m_fTargetSpeed when
// another should go first. It has to run after GetTargetSpeed, whose result it replaces, and
// before SpeedStep, which uses it.
void GLYNT_FreeAI_MovementSystem::SquadSpacingStep()
{
    GLYNT_FreeAI_GoToData& rxGoTo = *m_pxGoToData;
    const auto pfnGetSquadMember = GLYNT_Actor_Hooks::Get().pfnGetSquadMember;
    if (!pfnGetSquadMember)
        return;
    const Tevra_Guid uPlayer = m_pxFreeAI->GetFollowedPlayer();
    const Tevra_Vector_3 xPosition = GetOwnerPosition();
    // There is no count to go by: the list ends at the first unregistered guid the hook answers.
    for (u32 uIndex = 0;; ++uIndex)
    {
        const Tevra_Guid uMember = pfnGetSquadMember(uPlayer, uIndex);
        if (uMember == TEVRA_GUID_UNREGISTERED)
            return;
        if (uMember == m_pxOwner->GetGuid())
            continue;
        const GLYNT_ServerEntity_NPC* pxOther = GLYNT_ServerEntity_NPC::FindEntity(uMember);
        const GLYNT_FreeAI_System* pxOtherAI = pxOther ? GLYNT_FreeAI_System::Of(*pxOther) : nullptr;
        if (!pxOtherAI || !pxOtherAI->IsGoToUnderWay())
            continue;
        const GLYNT_FreeAI_GoToData& rxOther = pxOtherAI->GetMovementSystem()->GetGoToData();
        // A member going round a vehicle is off its route for now, so its route says nothing about
        // where it will walk next.
        if (rxOther.HasExecFlags(GLYNT_FreeAI_GoToData::EXEC_VEHICLE_DETOUR))
            continue;
        const Tevra_Vector_3 xOtherPosition = pxOther->Tevra_ServerEntity_PhysicalObject::GetPosition();
        // Closer than 5 in the plane and no more than 2.1 apart in height, which leaves out
        // members on another floor.
        if (HorizontalDistanceSquared(xPosition, xOtherPosition) >= SPACING_DISTANCE_SQUARED ||
            std::fabs(xPosition.y - xOtherPosition.y) > SPACING_HEIGHT)
            continue;
        // The first waypoint both will walk through soon: the one farther from it lets the other go first.
        const s32 iOwn = std::max(rxGoTo.m_iRouteIndex, 0);
        // The index may be negative before the first waypoint is reached; both searches then begin
        // at entry 0.
        const s32 iTheirs = std::max(rxOther.m_iRouteIndex, 0);
        bool bFound = false;
        for (s32 i = iOwn; i < rxGoTo.m_iRouteLength && i < iOwn + static_cast<s32>(SPACING_LOOKAHEAD) && !bFound; ++i)
            for (s32 j = iTheirs; j < rxOther.m_iRouteLength && j < iTheirs + static_cast<s32>(SPACING_LOOKAHEAD); ++j)
            {
                if (rxGoTo.m_ausRoute[i] != rxOther.m_ausRoute[j])
                    continue;
                // Ends the outer loop as well: the first waypoint in common decides, even if this
                // NPC is the nearer one and keeps its speed.
                bFound = true;
                const Tevra_AI_Navigation_Waypoint* pxCommon = WaypointOf(rxGoTo.m_ausRoute[i]);
                // Strictly farther, so at equal distances neither of the two gives way. With the
                // other at 4 and this one at 5, the aim becomes 3.5; a slower NPC is never sped up
                // beyond its own speed or MIN_WALK_SPEED.
                if (pxCommon && (xPosition - pxCommon->m_xPosition).MagnitudeSquared() >
                                    (xOtherPosition - pxCommon->m_xPosition).MagnitudeSquared())
                    rxGoTo.m_fTargetSpeed = std::min(std::max(rxOther.m_fSpeed - 0.5f, MIN_WALK_SPEED),
                                                     std::max(rxGoTo.m_fSpeed, MIN_WALK_SPEED));
                break;
            }
    }
}

void GLYNT_FreeAI_MovementSystem::SmoothStep()
{
    GLYNT_FreeAI_GoToData& rxGoTo = *m_pxGoToData;
    // The smoother gets the bare array and this length, so a length outside the array's bounds
    // must not reach it.
    if (rxGoTo.m_iRouteLength < 1 || rxGoTo.m_iRouteLength > static_cast<s32>(GLYNT_FreeAI_GoToData::MAX_ROUTE))
        return;
    Tevra_Vector_3 xPoint = rxGoTo.m_xNextPoint;
    // Point and index go in as the current ones and come out changed, so they hold good values
    // even if the smoother finds nothing farther.
    s32 iIndex = std::max(rxGoTo.m_iRouteIndex, 0);
    bool bReachedEnd = false;
    SmoothRoute(rxGoTo.m_ausRoute, rxGoTo.m_iRouteLength, GetOwnerPosition(), rxGoTo.m_xDestination, xPoint, iIndex,
                bReachedEnd);
    // Reaching the destination answers the index past the route's end: the walk then heads for its last waypoint.
    if (bReachedEnd && iIndex == rxGoTo.m_iRouteLength)
        iIndex = rxGoTo.m_iRouteLength - 1;
    if (iIndex < 0)
    {
        TEVRA_FAIL("AI Error: invalid waypoint index passed back from path smoothing");
        iIndex = 0;
    }
    else if (iIndex >= rxGoTo.m_iRouteLength)
    {
        TEVRA_FAIL("AI Error: invalid waypoint index passed back from path smoothing");
        iIndex = rxGoTo.m_iRouteLength - 1;
    }
    // The last argument tells NextPointStep how to go on after passing the point: a waypoint leads
    // to the next index, while the destination does not.
    rxGoTo.SetNextPoint(xPoint, iIndex, !bReachedEnd);
    if (bReachedEnd)
        rxGoTo.SetExecFlags(GLYNT_FreeAI_GoToData::EXEC_SMOOTHED_TO_END);
    else
        rxGoTo.ClearExecFlags(GLYNT_FreeAI_GoToData::EXEC_SMOOTHED_TO_END);
    // Stops Update from smoothing again in each frame; NextPointStep clears it when a point has
    // been passed.
    rxGoTo.SetExecFlags(GLYNT_FreeAI_GoToData::EXEC_SMOOTHED);
}

// Ends the go-to and answers true when the NPC is there, or when its destination is blocked. A
// blocked destination counts as reached from any distance, so the callback runs and the NPC does
// not push on towards it.
bool GLYNT_FreeAI_MovementSystem::ArrivalStep()
{
    GLYNT_FreeAI_GoToData& rxGoTo = *m_pxGoToData;
    if (rxGoTo.m_fPauseTime > 0.0f)
        return false;
    const Tevra_Vector_3 xPosition = GetOwnerPosition();
    const bool bBlocked = IsDestinationBlocked(rxGoTo.m_xDestination);
    if (bBlocked && rxGoTo.HasFlags(GLYNT_FreeAI_GoToData::FLAG_ATTRACTOR))
    {
        // Shared by all NPCs, so the message appears once in a run and not for each NPC in each
        // frame.
        static bool s_bShown = false;
        if (!s_bShown)
        {
            s_bShown = true;
            TEVRA_ASSERT_FORMATTED(false, ("NPC(%d) can't reach Attractor. Something in the way. "
                                           "Binking %.2fm! Try "
                                           "moving Attractor to somewhere we can get to and scripting "
                                           "the final bit.",
                                           static_cast<s32>(m_pxOwner->GetGuid()),
                                           static_cast<double>((rxGoTo.m_xDestination - xPosition).Magnitude())));
        }
    }
    // Height is judged more loosely than the plane, where the NPC must be within 0.1. A last
    // waypoint of radius 2.5 that contains the destination widens the tolerance from 1 to 2.5.
    f32 fHeightTolerance = 1.0f;
    if (rxGoTo.m_iRouteLength >= 1 && rxGoTo.m_iRouteLength <= static_cast<s32>(GLYNT_FreeAI_GoToData::MAX_ROUTE))
    {
        const u16 usLast = rxGoTo.m_ausRoute[rxGoTo.m_iRouteLength - 1];
        const Tevra_AI_Navigation_Waypoint* pxLast = WaypointOf(usLast);
        if (pxLast && pxLast->m_fRadius > 1.0f && IsInsideWaypoint(rxGoTo.m_xDestination, usLast))
            fHeightTolerance = pxLast->m_fRadius;
    }
    const bool bArrived = bBlocked || (HorizontalDistanceSquared(xPosition, rxGoTo.m_xDestination) < 0.01f &&
                                       std::fabs(xPosition.y - rxGoTo.m_xDestination.y) < fHeightTolerance);
    if (!bArrived)
        return false;
    // Read before Stop and called after it: the callback may start a new go-to, which a later Stop
    // would end at once.
    const GLYNT_FreeAI_GoToData::OnReached pfnOnReached = rxGoTo.m_pfnOnReached;
    Stop();
    if (pfnOnReached)
        pfnOnReached(*m_pxOwner);
    return true;
}

// Step 12: the final waypoint, corner cutting and passing a point. False when the go-to ended.
bool GLYNT_FreeAI_MovementSystem::NextPointStep()
{
    GLYNT_FreeAI_GoToData& rxGoTo = *m_pxGoToData;
    const s32 iLength = rxGoTo.m_iRouteLength;
    // The code below reads the entry at iLength - 1, which needs a length between 1 and the
    // array's size.
    if (iLength < 1 || iLength > static_cast<s32>(GLYNT_FreeAI_GoToData::MAX_ROUTE))
    {
        TEVRA_FAIL("Invalid route length");
        Stop();
        return false;
    }
    const Tevra_Vector_3 xPosition = GetOwnerPosition();
    const u16 usLast = rxGoTo.m_ausRoute[iLength - 1];
    const Tevra_AI_Navigation_Waypoint* pxLast = WaypointOf(usLast);
    // The point the last frame's step passed, before the rules below aim elsewhere: passing it is what counts.
    const Tevra_Vector_3 xPassedPoint = rxGoTo.m_xNextPoint;
    // Index and kind are saved along with the point, because the two rules below may call
    // SetNextPoint before the passed point is dealt with.
    const s32 iPassedIndex = rxGoTo.m_iRouteIndex;
    const bool bPassedCentre = rxGoTo.m_bNextPointIsCentre;

    // Inside the last waypoint the destination is straight ahead.
    if (pxLast)
    {
        // Measured a little inside the rim, so the NPC is clearly in the waypoint before it leaves
        // the route for the destination.
        const f32 fInner = pxLast->m_fRadius - RIM_INSET;
        if (fInner > 0.0f && (xPosition - pxLast->m_xPosition).MagnitudeSquared() < fInner * fInner)
            rxGoTo.SetNextPoint(rxGoTo.m_xDestination, iLength - 1, false);
    }
    // Corner cutting: inside a waypoint on the way, aim between its centre and the way out.
    const s32 iIndex = rxGoTo.m_iRouteIndex;
    // The first and last entries are left out: there is no corner to cut there, and the waypoint
    // after iIndex must exist.
    if (!rxGoTo.HasExecFlags(GLYNT_FreeAI_GoToData::EXEC_SMOOTHED_TO_END) &&
        rxGoTo.HasFlags(GLYNT_FreeAI_GoToData::FLAG_STRAIGHT_ON) && iIndex > 0 && iIndex < iLength - 1)
    {
        const Tevra_AI_Navigation_Waypoint* pxCorner = WaypointOf(rxGoTo.m_ausRoute[iIndex]);
        const Tevra_AI_Navigation_Waypoint* pxAfter = WaypointOf(rxGoTo.m_ausRoute[iIndex + 1]);
        // A radius no larger than the inset would make fInner zero or negative, and it is divided
        // by below.
        if (pxCorner && pxAfter && pxCorner->m_fRadius > CORNER_INSET)
        {
            const f32 fInner = pxCorner->m_fRadius - CORNER_INSET;
            const Tevra_Vector_3& rxCentre = pxCorner->m_xPosition;
            if ((xPosition - rxCentre).MagnitudeSquared() < fInner * fInner)
            {
                Tevra_Vector_3 xOut = Horizontal(pxAfter->m_xPosition - rxCentre);
                xOut.Normalise();
                const Tevra_Vector_3 xExit = rxCentre + xOut * fInner;
                // With fInner 2, an NPC 3.6 or more from the exit gets a share of 1 and aims at
                // the centre; at 1.8 it aims halfway, and at the exit itself the aim is the exit.
                // The aim thus slides outwards as the NPC comes through.
                const f32 fShare = std::min((xExit - xPosition).Magnitude() / (1.8f * fInner), 1.0f);
                rxGoTo.SetNextPoint(rxCentre + (xExit - rxCentre) * (1.0f - fShare), iIndex, true);
            }
        }
    }
    if (!rxGoTo.HasExecFlags(GLYNT_FreeAI_GoToData::EXEC_PASSED_POINT))
        return true;

    // Passed the next point: on to the following one.
    rxGoTo.m_fWaypointTime = 0.0f;
    // In a route of five this holds for indices 3 and 4: after the last waypoint but one, the walk
    // heads for the destination.
    if (iPassedIndex >= iLength - 2)
    {
        CacheWaypoint(usLast);
        // An exact comparison works because the next point was copied from the destination. The
        // passed point is used, since the rules above may have changed the current one.
        if (rxGoTo.m_xDestination == xPassedPoint)
        {
            const GLYNT_FreeAI_GoToData::OnReached pfnOnReached = rxGoTo.m_pfnOnReached;
            Stop();
            if (pfnOnReached)
                pfnOnReached(*m_pxOwner);
            return false;
        }
        if (pxLast && !IsInsideWaypoint(rxGoTo.m_xDestination, usLast))
        {
            Tevra_Vector_3 xTowards = rxGoTo.m_xDestination - xPosition;
            xTowards.Normalise();
            // A destination outside the last waypoint is replaced by a point in its direction, at
            // most the inset radius away from the NPC. Rewriting m_xDestination itself lets the
            // comparison above match once that point is passed.
            rxGoTo.m_xDestination = xPosition + xTowards * std::max(pxLast->m_fRadius - RIM_INSET, 0.0f);
        }
        rxGoTo.SetNextPoint(rxGoTo.m_xDestination, iLength - 1, false);
        return true;
    }
    // A new segment begins, so SmoothStep may look ahead again in the next frame.
    rxGoTo.ClearExecFlags(GLYNT_FreeAI_GoToData::EXEC_SMOOTHED);
    const s32 iPassed = std::max(iPassedIndex, 0);
    const u16 usPassed = rxGoTo.m_ausRoute[iPassed];
    CacheWaypoint(usPassed);
    // After the centre of waypoint 2 the NPC goes on to 3; after a point that was no centre it
    // heads for the centre of 2 first.
    s32 iNext = bPassedCentre ? iPassed + 1 : iPassed;
    if (iNext >= iLength)
    {
        TEVRA_FAIL("AI Error: Trying to Move to waypoint past end of route.");
        iNext = std::max(iLength - 1, 0);
    }
    const Tevra_AI_Navigation_Waypoint* pxNext = WaypointOf(rxGoTo.m_ausRoute[iNext]);
    if (!pxNext)
    {
        TEVRA_FAIL("Cannot Find Waypoint");
        Stop();
        return false;
    }
    rxGoTo.SetNextPoint(pxNext->m_xPosition, iNext, true);
    // The walk takes up the posture the request asked for once it follows a real connection
    // between two waypoints.
    if (IsConnectionTarget(usPassed, rxGoTo.m_ausRoute[iNext]))
        rxGoTo.m_eCurrentPosture = rxGoTo.m_ePosture;
    return true;
}

// Moves m_fSpeed towards m_fTargetSpeed: braking near the destination, easing off before a corner,
// and otherwise speeding up by 2 per second. The horizontal velocity set afterwards and the step
// PassingStep predicts both come from this value.
void GLYNT_FreeAI_MovementSystem::SpeedStep(const Tevra_Vector_3& xToNext)
{
    GLYNT_FreeAI_GoToData& rxGoTo = *m_pxGoToData;
    const f32 fFrameTime = Tevra_Timers::GetGameFrameTime();
    if (rxGoTo.HasFlags(GLYNT_FreeAI_GoToData::FLAG_GRENADE) ||
        !rxGoTo.HasFlags(GLYNT_FreeAI_GoToData::FLAG_SMOOTH_SPEED))
    {
        // Running from a grenade, or without smoothing, the NPC has its full speed at once.
        rxGoTo.m_fSpeed = rxGoTo.m_fTargetSpeed;
        return;
    }
    const f32 fDistanceSquared = xToNext.MagnitudeSquared();
    const f32 fDistance = std::sqrt(fDistanceSquared);
    // Both parts are needed: the NPC is within 2 of the next point, and that point is within 2 of
    // the destination. Otherwise it is a corner to be taken and not the end.
    if (fDistanceSquared < BRAKE_DISTANCE_SQUARED &&
        (rxGoTo.m_xNextPoint - rxGoTo.m_xDestination).MagnitudeSquared() < BRAKE_DISTANCE_SQUARED)
    {
        // Braking into the destination; never slower than 3 on the way.
        if (rxGoTo.m_fSpeed > rxGoTo.m_fTargetSpeed)
            rxGoTo.m_fTargetSpeed = rxGoTo.m_fSpeed;
        TEVRA_ASSERT(1.0f - fDistance * 0.5f >= 0.0f && 1.0f - fDistance * 0.5f <= 1.0f,
                     "Problem with NPC acceleration");
        // With an aim of 6, a distance of 1.5 gives 4.5; at 0.8 the result would be 2.4 and the
        // lower limit takes over. The limit keeps the NPC from creeping ever more slowly without
        // arriving.
        rxGoTo.m_fSpeed = std::max(rxGoTo.m_fTargetSpeed * std::min(fDistance * 0.5f, 1.0f), MIN_BRAKE_SPEED);
    }
    else if (fDistanceSquared < BRAKE_DISTANCE_SQUARED)
    {
        // Cornering: the sharper the turn at the next point, the slower the NPC takes it.
        Tevra_Vector_3 xIn = Horizontal(xToNext);
        xIn.Normalise();
        // Used as the way out when the route has no following waypoint.
        Tevra_Vector_3 xAfter = rxGoTo.m_xDestination;
        const s32 iFollowing = rxGoTo.m_iRouteIndex + 1;
        if (iFollowing >= 0 && iFollowing < rxGoTo.m_iRouteLength)
            if (const Tevra_AI_Navigation_Waypoint* pxFollowing = WaypointOf(rxGoTo.m_ausRoute[iFollowing]))
                xAfter = pxFollowing->m_xPosition;
        Tevra_Vector_3 xOut = Horizontal(xAfter - rxGoTo.m_xNextPoint);
        xOut.Normalise();
        const f32 fCosTheta = Clamp(xIn.DotProduct(xOut), -0.9999f, 0.9999f);
        // Straight on (cosine 1) keeps the whole speed, a right angle (0) 0.875 of it, and turning
        // back (-1) 0.75.
        const f32 fForAngle = (fCosTheta + 1.0f) * 0.125f + 0.75f;
        const f32 fTarget = rxGoTo.m_fTargetSpeed;
        // The reduction grows as the corner comes closer. With an aim of 4 and a right angle, it
        // is 3.75 at a distance of 1 and 3.5 at the corner itself.
        const f32 fLowest = fTarget - (1.0f - fDistance * 0.5f) * (fTarget - fForAngle * fTarget);
        // Too fast drops at once to the corner's speed; too slow gains 5 per second.
        if (rxGoTo.m_fSpeed > fLowest)
            rxGoTo.m_fSpeed = fLowest;
        else
            rxGoTo.m_fSpeed += 5.0f * fFrameTime;
    }
    else
        rxGoTo.m_fSpeed += 2.0f * fFrameTime;
    // At most the aim; at least a walk, unless the aim itself is slower (a prone crawl).
    rxGoTo.m_fSpeed = std::min(rxGoTo.m_fSpeed, rxGoTo.m_fTargetSpeed);
    // Comes after the upper limit and is itself capped by the aim, so the two limits cannot
    // contradict each other.
    rxGoTo.m_fSpeed = std::max(rxGoTo.m_fSpeed, std::min(MIN_WALK_SPEED, rxGoTo.m_fTargetSpeed));
}

// Foresees whether this frame's step will reach the next point and leaves the flag for
// NextPointStep in the next frame. It needs the speed SpeedStep has just set.
void GLYNT_FreeAI_MovementSystem::PassingStep(const Tevra_Vector_3& xDirection)
{
    GLYNT_FreeAI_GoToData& rxGoTo = *m_pxGoToData;
    rxGoTo.ClearExecFlags(GLYNT_FreeAI_GoToData::EXEC_PASSED_POINT);
    const Tevra_Vector_3 xToNext = rxGoTo.m_xNextPoint - GetOwnerPosition();
    // Walking beneath a point on a higher floor, or above one on a lower floor, does not count as
    // passing it.
    if (std::fabs(xToNext.y) >= PASSING_HEIGHT)
        return;
    // At speed 4 and a frame of 0.05 seconds the step is 0.2, so a point 0.15 away is passed.
    // Waiting for an exact hit would let the NPC step over it.
    const Tevra_Vector_3 xStep = xDirection * (rxGoTo.m_fSpeed * Tevra_Timers::GetGameFrameTime());
    // The step reaches the point or goes past it.
    if (HorizontalLengthSquared(xStep) >= HorizontalLengthSquared(xToNext))
    {
        rxGoTo.SetExecFlags(GLYNT_FreeAI_GoToData::EXEC_PASSED_POINT);
        rxGoTo.m_fPointTime = 0.0f;
    }
}

// Picks what to look at, turns one step towards it and fires if that is allowed. xDirection
// matters only without a face target; PauseStep calls this too, so an NPC can turn and fire while
// it stands.
void GLYNT_FreeAI_MovementSystem::FacingStep(const Tevra_Vector_3& xDirection)
{
    GLYNT_FreeAI_GoToData& rxGoTo = *m_pxGoToData;
    GLYNT_FreeAI_Threat& rxThreat = m_pxFreeAI->GetThreat();
    const Tevra_Vector_3 xPosition = GetOwnerPosition();

    // 1. A seen threat that is the face target: follow it while it lives.
    const bool bFacingSeenThreat = rxGoTo.m_uFaceTargetGuid != TEVRA_GUID_UNREGISTERED &&
                                   rxGoTo.m_uFaceTargetGuid == rxThreat.m_uGuid &&
                                   rxThreat.m_iType == GLYNT_FreeAI_Threat::TYPE_SEEN;
    if (bFacingSeenThreat)
    {
        const GLYNT_ServerEntity_Actor* pxActor = GLYNT_ServerEntity_Actor::FindActor(rxGoTo.m_uFaceTargetGuid);
        // Clearing the flag for a missing or dead target is what keeps the firing at the end of
        // this method from going on.
        if (!pxActor || pxActor->GetHealth() <= 0.0f)
            rxGoTo.ClearFlags(GLYNT_FreeAI_GoToData::FLAG_FACE_TARGET);
        else
            rxGoTo.m_xFaceTargetPosition = pxActor->Tevra_ServerEntity_PhysicalObject::GetPosition();
    }
    // 2. The direction to face.
    Tevra_Vector_3 xFace;
    if (rxGoTo.m_xFaceTargetPosition.MagnitudeSquared() < 0.001f)
    {
        xFace = Horizontal(xDirection);
        xFace.Normalise();
    }
    else
    {
        if (rxThreat.IsValid() && rxThreat.m_uGuid != TEVRA_GUID_UNREGISTERED &&
            rxThreat.m_uGuid == rxGoTo.m_uFaceTargetGuid)
        {
            const GLYNT_ServerEntity_Actor* pxActor = GLYNT_ServerEntity_Actor::FindActor(rxThreat.m_uGuid);
            // A seen threat is followed where it really is; one out of sight is faced at the
            // position the NPC last had for it.
            if (rxThreat.IsSeen() && pxActor)
                rxGoTo.m_xFaceTargetPosition = pxActor->Tevra_ServerEntity_PhysicalObject::GetPosition();
            else
                rxGoTo.m_xFaceTargetPosition = rxThreat.m_xPosition;
        }
        xFace = rxGoTo.m_xFaceTargetPosition - xPosition;
        xFace.Normalise();
    }
    // 3. Turn.
    const bool bFacing = TurnTowards(xFace, TURN_RATE);
    // 4. The weapon.
    if (m_pxFreeAI->IsWeaponBusy())
    {
        // The urgency stays at 3 afterwards and counts in the next frame's target speed.
        rxGoTo.m_eUrgency = 3;
        return;
    }
    if (m_pxFreeAI->IsInPlayersSquad())
    {
        // A squad member whose player is gone or dead still turns, but does not fire.
        const GLYNT_ServerEntity_Actor* pxPlayer = GLYNT_ServerEntity_Actor::FindActor(m_pxFreeAI->GetFollowedPlayer());
        if (!pxPlayer || !(pxPlayer->GetHealth() > 0.0f))
            return;
    }
    // Facing a threat it sees, the NPC fires as it walks, unless a friend stands in the way.
    GLYNT_FreeAI_WeaponManager* pxWeapons = m_pxFreeAI->GetWeaponManager();
    // bFacing is true only when the turn is finished, so no shot is fired while the NPC is still
    // swinging round.
    if (bFacingSeenThreat && bFacing && rxGoTo.HasFlags(GLYNT_FreeAI_GoToData::FLAG_FACE_TARGET) && pxWeapons &&
        !pxWeapons->IsFriendInLineOfFire(rxGoTo.m_uFaceTargetGuid))
        pxWeapons->UpdateFiring();
}

// Asks for a re-plan when the NPC has taken too long to reach a waypoint, or has hardly moved for
// STUCK_SECONDS. It only sets the flag; the next Update that gets past a pause carries it out.
void GLYNT_FreeAI_MovementSystem::StuckStep()
{
    GLYNT_FreeAI_GoToData& rxGoTo = *m_pxGoToData;
    const f32 fFrameTime = Tevra_Timers::GetGameFrameTime();
    const Tevra_Vector_3 xPosition = GetOwnerPosition();
    const Tevra_Vector_3 xLast = m_xLastPosition;
    // Stored before any of the returns below, so the next call compares with this frame's
    // position.
    m_xLastPosition = xPosition;
    if (rxGoTo.m_fWaypointTime > SLOW_WAYPOINT_SECONDS)
    {
        // Restarted here too, or the new route would start over the limit and be thrown away at
        // once.
        rxGoTo.m_fWaypointTime = 0.0f;
        static bool s_bShown = false;
        if (!s_bShown)
        {
            s_bShown = true;
            TEVRA_ASSERT_FORMATTED(false, ("NPC taken more than 30 seconds to get "
                                           "from one waypoint to another! Guid: %i",
                                           static_cast<s32>(m_pxOwner->GetGuid())));
        }
        rxGoTo.SetFlags(GLYNT_FreeAI_GoToData::FLAG_REPLAN);
        return;
    }
    // Time counts only while the NPC walks by itself; being held up by something else is not being
    // stuck.
    if (HasFlags(FLAG_STUCK) || !HasFlags(FLAG_WALKING))
        rxGoTo.m_fStuckTime = 0.0f;
    if (rxGoTo.m_fPauseTime > 0.0f)
        return;
    const Tevra_Dynamic_Object* pxBlock = m_pxOwner->GetDynamicsBlock();
    // Pushing against a wall counts even while the NPC slides along it and so still moves.
    if (HorizontalDistanceSquared(xPosition, xLast) < STUCK_DISTANCE_SQUARED ||
        (pxBlock && pxBlock->HasFlag(Tevra_Dynamic_Object::FLAG_PUSHING_WALL)))
    {
        rxGoTo.m_fStuckTime += fFrameTime;
        if (rxGoTo.m_fStuckTime > STUCK_SECONDS)
        {
            rxGoTo.SetFlags(GLYNT_FreeAI_GoToData::FLAG_REPLAN);
            // The restart is below zero, so the next re-plan comes a little later than
            // STUCK_SECONDS after this one.
            rxGoTo.m_fStuckTime = RandomStuckRestart();
        }
    }
    else
        rxGoTo.m_fStuckTime = RandomStuckRestart();
}

// Update calls this only in frames where the NPC is faster than 3, so m_fNoiseTime adds up time
// spent moving fast and keeps its value through slower stretches.
void GLYNT_FreeAI_MovementSystem::NoiseStep()
{
    m_fNoiseTime += Tevra_Timers::GetGameFrameTime();
    if (m_fNoiseTime <= NOISE_SECONDS)
        return;
    // Restarted before the team is looked at, so the timer runs alike for NPCs whose steps are not
    // recorded.
    m_fNoiseTime = 0.0f;
    const s32 iTeam = m_pxOwner->GetTeam();
    if (iTeam != GLYNT_TEAM_USARMY && iTeam != GLYNT_TEAM_MILITIA)
        return;
    GLYNT_AI_SoundRecord xRecord;
    xRecord.m_uSource = m_pxOwner->GetGuid();
    xRecord.m_xPosition = GetOwnerPosition();
    xRecord.m_fRangeSquared = NOISE_RANGE_SQUARED;
    xRecord.m_iKind = 1;
    // The NPC's team chooses the list: 3 for the US Army and 0 for the militia.
    GLYNT_AI_SoundLists::AddSound(iTeam == GLYNT_TEAM_USARMY ? 3u : 0u, xRecord);
}

// ---------------------------------------------------------------------------------------------------------------
// The threat
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_FreeAI_MovementSystem::IsFarFromThreat() const
{
    // Without a valid threat both this and IsNearThreat are false, as they are at distances
    // between the two limits.
    const GLYNT_FreeAI_Threat& rxThreat = m_pxFreeAI->GetThreat();
    return rxThreat.IsValid() &&
           (GetOwnerPosition() - rxThreat.m_xPosition).MagnitudeSquared() > FAR_FROM_THREAT_SQUARED;
}

bool GLYNT_FreeAI_MovementSystem::IsNearThreat() const
{
    const GLYNT_FreeAI_Threat& rxThreat = m_pxFreeAI->GetThreat();
    return rxThreat.IsValid() && (GetOwnerPosition() - rxThreat.m_xPosition).MagnitudeSquared() < NEAR_THREAT_SQUARED;
}

// Chooses a neighbouring waypoint nearer to the threat when the NPC is too far from it, or farther
// away when it is too close. When it answers false, rxPoint is still the wanted point, so the
// caller can use it either way.
bool GLYNT_FreeAI_MovementSystem::FindAdvanceOrRetreatPoint(const Tevra_Vector_3& xWanted, Tevra_Vector_3& rxPoint)
{
    rxPoint = xWanted;
    const GLYNT_FreeAI_Threat& rxThreat = m_pxFreeAI->GetThreat();
    if (!rxThreat.IsValid())
        return false;
    // Copied, so all distances below are taken from the same position.
    const Tevra_Vector_3 xThreat = rxThreat.m_xPosition;
    const f32 fThreatDistance = (GetOwnerPosition() - xThreat).MagnitudeSquared();
    const bool bWantToAdvance = fThreatDistance > FAR_FROM_THREAT_SQUARED;
    const bool bWantToRetreat = fThreatDistance < NEAR_THREAT_SQUARED;
    TEVRA_ASSERT(!(bWantToRetreat && bWantToAdvance), "Don't want to retreat and advance?");
    if (!bWantToAdvance && !bWantToRetreat)
        return false;
    const Tevra_AI_Navigation_Waypoint* pxCurrent = WaypointOf(GetCurrentWaypoint());
    if (!pxCurrent)
        return false;
    const f32 fWantedToThreat = (xWanted - xThreat).MagnitudeSquared();
    u32 uExamined = 0;
    bool bFound = false;
    f32 fBest = 0.0f;
    // At most three waypoints lying the right way are weighed, in the order of the connections.
    // Advancing with squared distances 300, 350, 200 and 100, the fourth is not looked at and 200
    // wins.
    for (u32 u = 0; u < pxCurrent->m_ucNumConnections && uExamined < 3; ++u)
    {
        const Tevra_AI_Navigation_Waypoint* pxCandidate = WaypointOf(pxCurrent->m_pxConnections[u].m_usTargetWaypoint);
        if (!pxCandidate)
            continue;
        const f32 fToThreat = (pxCandidate->m_xPosition - xThreat).MagnitudeSquared();
        // Advancing needs a waypoint strictly nearer to the threat than the wanted point; for
        // retreating an equal distance is enough.
        if (bWantToAdvance ? !(fToThreat < fWantedToThreat) : !(fToThreat >= fWantedToThreat))
            continue;
        // Counted before the spot is tested, so a taken one uses up one of the three tries.
        ++uExamined;
        if (IsSpotTaken(*m_pxOwner, pxCandidate->m_xPosition, xWanted))
            continue;
        if (!bFound || (bWantToAdvance ? fToThreat < fBest : fToThreat > fBest))
        {
            bFound = true;
            fBest = fToThreat;
            rxPoint = pxCandidate->m_xPosition;
        }
    }
    return bFound;
}

// Tells whether a living friend who knows of a threat is nearer to this NPC's threat, on the same
// side of it. Despite being const it can act: it may put one diving friend into another action
// state.
bool GLYNT_FreeAI_MovementSystem::IsFriendCloserToThreat() const
{
    const GLYNT_FreeAI_Threat& rxThreat = m_pxFreeAI->GetThreat();
    if (rxThreat.m_iType < GLYNT_FreeAI_Threat::TYPE_CONFIRMED || rxThreat.m_iType > GLYNT_FreeAI_Threat::TYPE_SEEN)
        return false;
    const Tevra_Vector_3 xPosition = GetOwnerPosition();
    const Tevra_Vector_3 xThreat = rxThreat.m_xPosition;
    const f32 fOwnDistance = (xPosition - xThreat).MagnitudeSquared();
    // A squared 100 is a distance of 10: closer than that, or with the threat outside its home,
    // the NPC does not consider its friends.
    if (fOwnDistance < FRIEND_DISTANCE_SQUARED || !IsInsideHome(xThreat))
        return false;
    Tevra_Vector_3 xOwnSide = xPosition - xThreat;
    xOwnSide.Normalise();
    bool bAny = false;
    bool bStartled = false;
    for (Tevra_HashedList<GLYNT_ServerEntity_Human>::Iterator xIterator(&GLYNT_ServerEntity_Human::GetList(), true);
         !xIterator.Done(); xIterator.Next())
    {
        // The list holds humans of other kinds too; the cast leaves the NPCs.
        GLYNT_ServerEntity_NPC* pxFriend = dynamic_cast<GLYNT_ServerEntity_NPC*>(xIterator.GetCurrent());
        if (!pxFriend || pxFriend == m_pxOwner || !(pxFriend->GetHealth() > 0.0f) ||
            pxFriend->GetVehicleAttachedTo() != TEVRA_GUID_UNREGISTERED ||
            GLYNT_Teams::AreHostile(pxFriend->GetTeam(), m_pxOwner->GetTeam()))
            continue;
        const GLYNT_FreeAI_System* pxFriendAI = GLYNT_FreeAI_System::Of(*pxFriend);
        const bool bFriendInFreeAI = pxFriendAI && pxFriendAI->IsInFreeAI();
        if (bFriendInFreeAI)
        {
            const s32 iType = pxFriendAI->GetThreat().m_iType;
            // A friend in free AI counts only if its own threat is seen or confirmed.
            if (iType != GLYNT_FreeAI_Threat::TYPE_SEEN && iType != GLYNT_FreeAI_Threat::TYPE_CONFIRMED)
                continue;
        }
        else if (GetBehaviourValue(*pxFriend) > 5)
            continue;
        const Tevra_Vector_3 xFriend = pxFriend->Tevra_ServerEntity_PhysicalObject::GetPosition();
        if (!((xFriend - xThreat).MagnitudeSquared() < fOwnDistance))
            continue;
        Tevra_Vector_3 xFriendSide = xFriend - xThreat;
        xFriendSide.Normalise();
        // Both directions start at the threat, so a negative product puts the friend on its far
        // side, more than 90 degrees round.
        if (xFriendSide.DotProduct(xOwnSide) < 0.0f)
            continue;
        // The first friend counted that is diving is startled out of it.
        if (!bStartled && bFriendInFreeAI && pxFriendAI->IsDiving())
        {
            bStartled = true;
            const u32 uState = pxFriend->GetActionState();
            // Friends in states 1 to 4 or 41 are left as they are, but bStartled is already set,
            // so no other friend is tried in this call.
            if (!((uState >= 1 && uState <= 4) || uState == 41))
                pxFriend->SetOneShotState(FRIEND_DIVE_STATE);
        }
        // The loop goes on after the answer is known, because a diving friend may come later in
        // the list.
        bAny = true;
    }
    return bAny;
}
