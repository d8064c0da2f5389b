// The idle and suspicious states of the free-AI state machine: an idle NPC watches its threat record; a suspicious
// one walks to where the threat was suspected and then searches round it, from coverpoint to coverpoint or from
// waypoint to waypoint, until the threat goes (idle) or shows itself (alerted).

#include "Game/Independent/AI/FreeAI/StateMachine/GLYNT_FreeAI_StateMachine.h"

#include "Game/Independent/AI/FreeAI/GLYNT_FreeAI_System.h"
#include "Game/Independent/AI/FreeAI/Movement/GLYNT_FreeAI_GoToData.h"
#include "Game/Independent/AI/FreeAI/Movement/GLYNT_FreeAI_MovementHelpers.h"
#include "Game/Independent/AI/FreeAI/Movement/GLYNT_FreeAI_MovementSystem.h"
#include "Game/Independent/Entity/Actor/Human/NPC/GLYNT_ServerEntity_NPC.h"
#include "Independent/Core/Tevra_Random.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Tevra_Branch/Independent/Ai/Tevra_AI_Navigation.h"

namespace
{
using GLYNT_FreeAI_MovementHelpers::FeetOf;

constexpr u32 SUSPICIOUS_ALERT_LEVEL = 2;
constexpr f32 SUSPECT_TURN_RATE = 3.0f;
constexpr f32 NEAR_SUSPECT_SQUARED = 25.0f; // 5 m: walked to without hurry
constexpr s32 NEAR_SUSPECT_URGENCY = 0;
constexpr s32 FAR_SUSPECT_URGENCY = 2;
constexpr s32 SEARCH_URGENCY = 0;
constexpr f32 SEARCH_PAUSE = 2.0f;        // plus up to 5 more at random, before the walk to a coverpoint
constexpr f32 WAIT_IN_PLACE_PAUSE = 5.0f; // plus up to 5 more, when the NPC cannot walk where it wanted
constexpr f32 PAUSE_RANDOM = 5.0f;
constexpr s32 SEARCH_POSTURE = 1; // crouched
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Idle
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_FreeAI_StateMachine::UpdateIdle()
{
    TEVRA_ASSERT(m_eFreeAIState == GLYNT_FREEAI_STATE_IDLE, "Unexpected State");
    GLYNT_FreeAI_System& rxFreeAI = FreeAI();
    // An NPC on its way somewhere (an attractor, say) reacts once it gets there.
    if (rxFreeAI.IsGoToUnderWay())
        return;
    switch (rxFreeAI.GetThreat().m_iType)
    {
    // These threat types leave the NPC idle. Nothing is stored here, so the same record is judged
    // afresh on the next update.
    case -1:
    case 0:
    case 1:
    case 2:
    case 3: break;
    case 4:
    case 5:
    case GLYNT_FreeAI_Threat::TYPE_HEARD:
    case GLYNT_FreeAI_Threat::TYPE_SEEN: EnterAlerted(); break;
    case GLYNT_FreeAI_Threat::TYPE_CONFIRMED: EnterSuspicious(); break;
    default: TEVRA_FAIL("Unknown thing"); break;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Suspicious
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_FreeAI_StateMachine::UpdateSuspicious()
{
    TEVRA_ASSERT(m_eFreeAIState == GLYNT_FREEAI_STATE_SUSPICIOUS, "Unexpected State");
    GLYNT_FreeAI_System& rxFreeAI = FreeAI();
    // While a go-to runs, the threat is not tested here. The walks begun by GoToSuspiciousPoint
    // carry SuspicionCheck as their continue check, and that does the watching.
    if (rxFreeAI.IsGoToUnderWay())
        return;
    // This has to come before the switch: both sub-state updates read the threat's position
    // without asking whether the record is valid.
    if (!rxFreeAI.GetThreat().IsValid())
    {
        EnterIdle();
        return;
    }
    switch (m_eFreeAISuspiciousState)
    {
    case GLYNT_FREEAI_SUSPICIOUS_STATE_SEARCHING: UpdateSearching(); break;
    case GLYNT_FREEAI_SUSPICIOUS_STATE_MOVING_TO_SUSPECT: UpdateMovingToSuspect(); break;
    default: TEVRA_FAIL("Unknown Suspicious State"); break;
    }
}

// Only picks the sub-state and raises the alert level. The turn and the walk begin with the next
// UpdateSuspicious that finds no go-to under way. The machine must already be suspicious.
void GLYNT_FreeAI_StateMachine::EnterMovingToSuspect()
{
    TEVRA_ASSERT(m_eFreeAIState == GLYNT_FREEAI_STATE_SUSPICIOUS, "Unexpected State");
    m_eFreeAISuspiciousState = GLYNT_FREEAI_SUSPICIOUS_STATE_MOVING_TO_SUSPECT;
    m_pxOwner->RaiseAlertLevel(SUSPICIOUS_ALERT_LEVEL);
}

// Both reached callbacks end here. Entering again while already searching is how the search goes
// on: once the go-to is over, the next update picks another point.
void GLYNT_FreeAI_StateMachine::EnterSearching()
{
    TEVRA_ASSERT(m_eFreeAIState == GLYNT_FREEAI_STATE_SUSPICIOUS, "Unexpected State");
    m_eFreeAISuspiciousState = GLYNT_FREEAI_SUSPICIOUS_STATE_SEARCHING;
    m_pxOwner->RaiseAlertLevel(SUSPICIOUS_ALERT_LEVEL);
}

// Static, so the machine is looked up from the NPC and may be absent. The state is tested because
// a machine that has turned idle or alerted meanwhile must not be put back to searching, and
// EnterSearching asserts the suspicious state.
void GLYNT_FreeAI_StateMachine::ReachedSuspectCallback(GLYNT_ServerEntity_NPC& rxNPC)
{
    GLYNT_FreeAI_StateMachine* pxMachine = Of(rxNPC);
    if (pxMachine && pxMachine->m_eFreeAIState == GLYNT_FREEAI_STATE_SUSPICIOUS)
        pxMachine->EnterSearching();
}

void GLYNT_FreeAI_StateMachine::ReachedSearchPointCallback(GLYNT_ServerEntity_NPC& rxNPC)
{
    GLYNT_FreeAI_StateMachine* pxMachine = Of(rxNPC);
    if (pxMachine && pxMachine->m_eFreeAIState == GLYNT_FREEAI_STATE_SUSPICIOUS)
        pxMachine->EnterSearching();
}

// Serves as the continue check of suspicious walks, where true lets the walk go on, and is also
// called directly by the updates when they start no walk. It may change the state itself, so a
// caller should not count on still being suspicious afterwards.
bool GLYNT_FreeAI_StateMachine::SuspicionCheck(GLYNT_ServerEntity_NPC& rxNPC)
{
    GLYNT_FreeAI_StateMachine* pxMachine = Of(rxNPC);
    if (!pxMachine)
        return false;
    GLYNT_FreeAI_System& rxFreeAI = pxMachine->FreeAI();
    const GLYNT_FreeAI_Threat& rxThreat = rxFreeAI.GetThreat();
    if (!rxThreat.IsValid())
    {
        pxMachine->EnterIdle();
        return false;
    }
    const Tevra_Vector_3& xNow = rxThreat.m_xPosition;
    const Tevra_Vector_3& xBefore = rxFreeAI.GetPreviousThreat().m_xPosition;
    // The comparison is exact, so the smallest shift counts as movement. A threat at (10, 0, 5)
    // whose previous record is also (10, 0, 5) returns true unless its type is TYPE_SEEN; with a
    // previous z of 4.5 the NPC turns alerted.
    if (xNow.x == xBefore.x && xNow.y == xBefore.y && xNow.z == xBefore.z &&
        rxThreat.m_iType != GLYNT_FreeAI_Threat::TYPE_SEEN)
        return true;
    // The threat moved or showed itself. The alerted choice stops the suspicious walk; a go-to it starts in its
    // place is the new sub-state's own and goes on.
    const bool bWalking = rxFreeAI.IsGoToUnderWay();
    pxMachine->EnterAlerted();
    // True only if a walk was running before, one is running now, and it is no longer a suspicious
    // one. bWalking is read before EnterAlerted because that call can stop or replace the go-to.
    return bWalking && rxFreeAI.IsGoToUnderWay() && !pxMachine->IsSuspiciousGoTo();
}

// The continue check doubles as the mark of a suspicious go-to, since GoToSuspiciousPoint puts
// SuspicionCheck in each request it builds. Giving the same check to a go-to of another state
// would make SuspicionCheck stop it.
bool GLYNT_FreeAI_StateMachine::IsSuspiciousGoTo() const
{
    const GLYNT_FreeAI_MovementSystem* pxMovement = FreeAI().GetMovementSystem();
    return pxMovement && pxMovement->GetGoToData().m_pfnContinueCheck == &SuspicionCheck;
}

// Sends the NPC to a point while it faces another, which may be the same. False means there is no
// movement system, or that both the walk and the wait in place were refused.
bool GLYNT_FreeAI_StateMachine::GoToSuspiciousPoint(const Tevra_Vector_3& xDestination, s32 eUrgency, bool bCrouched,
                                                    f32 fPauseTime, const Tevra_Vector_3& xFace,
                                                    void (*pfnOnReached)(GLYNT_ServerEntity_NPC&))
{
    GLYNT_FreeAI_MovementSystem* pxMovement = FreeAI().GetMovementSystem();
    if (!pxMovement)
        return false;
    GLYNT_FreeAI_GoToData xRequest;
    xRequest.Initialise(xDestination, eUrgency, &SuspicionCheck, pfnOnReached);
    xRequest.m_fPauseTime = fPauseTime;
    if (bCrouched)
        xRequest.m_ePosture = SEARCH_POSTURE;
    xRequest.SetFlags(GLYNT_FreeAI_GoToData::FLAG_FACE_TARGET);
    xRequest.m_xFaceTargetPosition = xFace;
    if (pxMovement->GoTo(xRequest))
        return true;
    // No way there: the NPC waits where it stands a while, then looks again.
    xRequest.m_xDestination = FeetOf(*m_pxOwner);
    // The request is reused, so posture, facing, check and callback stay as they were and only the
    // destination and the pause change. A random value of 0.5 gives 5 + 5 * 0.5 = 7.5.
    xRequest.m_fPauseTime = WAIT_IN_PLACE_PAUSE + PAUSE_RANDOM * Tevra_Random::GetFloat();
    return pxMovement->GoTo(xRequest);
}

bool GLYNT_FreeAI_StateMachine::UpdateMovingToSuspect()
{
    TEVRA_ASSERT(m_eFreeAISuspiciousState == GLYNT_FREEAI_SUSPICIOUS_STATE_MOVING_TO_SUSPECT, "Unexpected State");
    GLYNT_FreeAI_System& rxFreeAI = FreeAI();
    const Tevra_Vector_3 xSuspect = rxFreeAI.GetThreat().m_xPosition;
    const Tevra_Vector_3 xToSuspect = xSuspect - FeetOf(*m_pxOwner);
    // Normalise works in place, so the direction gets its own copy; xToSuspect keeps its length
    // for the urgency test below.
    Tevra_Vector_3 xDirection = xToSuspect;
    xDirection.Normalise();
    // The NPC turns on the spot over several updates if need be, and sets off only once
    // TurnTowards reports that it faces the suspect. Until then no go-to exists to run
    // SuspicionCheck, so it is called directly. The home test is on the suspected place, not on
    // where the NPC stands.
    const bool bFacing = rxFreeAI.GetMovementSystem()->TurnTowards(xDirection, SUSPECT_TURN_RATE);
    // Outside home the NPC only looks.
    if (!bFacing || !rxFreeAI.IsInsideHome(xSuspect))
        return SuspicionCheck(*m_pxOwner);
    // Squared lengths are compared: 4 m away gives 16 and urgency 0, 6 m gives 36 and urgency 2.
    // Exactly 5 m still counts as near.
    const s32 eUrgency =
        xToSuspect.MagnitudeSquared() <= NEAR_SUSPECT_SQUARED ? NEAR_SUSPECT_URGENCY : FAR_SUSPECT_URGENCY;
    return GoToSuspiciousPoint(xSuspect, eUrgency, false, 0.0f, xSuspect, &ReachedSuspectCallback);
}

bool GLYNT_FreeAI_StateMachine::UpdateSearching()
{
    TEVRA_ASSERT(m_eFreeAISuspiciousState == GLYNT_FREEAI_SUSPICIOUS_STATE_SEARCHING, "Unexpected State");
    GLYNT_FreeAI_System& rxFreeAI = FreeAI();
    const Tevra_Vector_3 xSuspect = rxFreeAI.GetThreat().m_xPosition;
    const Tevra_Vector_3 xPosition = FeetOf(*m_pxOwner);
    Tevra_AI_Navigation_System& rxNavigation = Tevra_AI_Navigation_System::GetCurrentHandler();
    if (!rxNavigation.AreWaypointsValid())
        return SuspicionCheck(*m_pxOwner);

    // Coverpoints round the suspected place, else round the NPC.
    const u16* pusCoverpoints = nullptr;
    u16 usCount = 0;
    if (!rxNavigation.GetCoverpointsForPosition(xSuspect, COVERPOINT_COVER, &pusCoverpoints, &usCount) ||
        !pusCoverpoints || usCount == 0)
    {
        // Cleared so that nothing the first query wrote can pass for a result of the second, whose
        // return value is not looked at. The pointer and count test below decides alone.
        pusCoverpoints = nullptr;
        usCount = 0;
        rxNavigation.GetCoverpointsForPosition(xPosition, COVERPOINT_COVER, &pusCoverpoints, &usCount);
    }
    if (pusCoverpoints && usCount > 0)
    {
        // A coverpoint id the level's graph does not hold is reported by the graph.
        const Tevra_AI_Navigation_Coverpoint* pxCoverpoint =
            rxNavigation.GetCoverpoint(pusCoverpoints[RandomIndex(usCount)]);
        // An unusable pick is not replaced in this update. The sub-state stays searching unless
        // SuspicionCheck changes it, so the next update draws again.
        if (!pxCoverpoint || !rxFreeAI.IsInsideHome(pxCoverpoint->m_xPosition))
            return SuspicionCheck(*m_pxOwner);
        // Between 2 and 7: a random value of 0.4 gives 2 + 5 * 0.4 = 4.
        const f32 fPause = SEARCH_PAUSE + PAUSE_RANDOM * Tevra_Random::GetFloat();
        return GoToSuspiciousPoint(pxCoverpoint->m_xPosition, SEARCH_URGENCY, true, fPause,
                                   pxCoverpoint->m_xPosition, &ReachedSearchPointCallback);
    }

    // No coverpoints: on to a neighbouring waypoint.
    const u16 usWaypoint = rxNavigation.FindWaypointAtPosition(xPosition);
    const Tevra_AI_Navigation_Waypoint* pxWaypoint = rxNavigation.GetWaypoint(usWaypoint);
    // Also covers a position with no waypoint, and keeps RandomIndex from being asked to choose
    // among no connections.
    if (!pxWaypoint || !pxWaypoint->m_pxConnections || pxWaypoint->m_ucNumConnections == 0)
    {
        const bool bResult = SuspicionCheck(*m_pxOwner);
        Tevra_InputRefusal::Report("NPC(%u): waypoint %u has no exit connections to search by",
                                   static_cast<u32>(m_pxOwner->GetGuid()), static_cast<u32>(usWaypoint));
        return bResult;
    }
    const Tevra_AI_Navigation_Connection& rxConnection =
        pxWaypoint->m_pxConnections[RandomIndex(pxWaypoint->m_ucNumConnections)];
    // A connection holds its target as a waypoint index, which has to be looked up and may name
    // none.
    const Tevra_AI_Navigation_Waypoint* pxTarget = rxNavigation.GetWaypoint(rxConnection.m_usTargetWaypoint);
    if (!pxTarget || !rxFreeAI.IsInsideHome(pxTarget->m_xPosition))
        return SuspicionCheck(*m_pxOwner);
    // Unlike the walk to a coverpoint, this one has no pause and keeps the NPC facing the
    // suspected place instead of its destination.
    return GoToSuspiciousPoint(pxTarget->m_xPosition, SEARCH_URGENCY, true, 0.0f, xSuspect,
                               &ReachedSearchPointCallback);
}
