/*
 * Runs the top level of an NPC's free-AI behaviour: a switch on m_eFreeAIState picks the frame's
 * step, and the Enter methods change that field, so a state entered during a step gets its own
 * first step on the next Update. When a reaction ends, ResumeAfterReaction decides between keeping
 * a walk, going idle and a fresh choice of alerted sub-state. The coverpoint searches keep no
 * state of their own. The attractor callbacks are given only the NPC and reach its systems through
 * the Of lookups, which can return null.
 */
#include "Game/Independent/AI/FreeAI/StateMachine/GLYNT_FreeAI_StateMachine.h"

#include "Game/Independent/AI/BuddyAI/GLYNT_BuddyAI_StateMachine.h"
#include "Game/Independent/AI/BuddyAI/GLYNT_BuddyAI_System.h"
#include "Game/Independent/AI/FreeAI/GLYNT_FreeAI_System.h"
#include "Game/Independent/AI/FreeAI/GLYNT_FreeAI_WeaponManager.h"
#include "Game/Independent/AI/FreeAI/Movement/GLYNT_FreeAI_GoToData.h"
#include "Game/Independent/AI/FreeAI/Movement/GLYNT_FreeAI_MovementSystem.h"
#include "Game/Independent/AI/System/GLYNT_AI_System.h"
#include "Game/Independent/Entity/Actor/Human/NPC/GLYNT_ServerEntity_NPC.h"
#include "Independent/Core/Tevra_Random.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Tevra_Branch/Independent/Ai/Tevra_AI_Navigation.h"

namespace
{
// The coverpoints of a type listed at the waypoint that holds the point; false when there are none.
bool GetCoverpoints(const Tevra_Vector_3& xPoint, u32 uType, const u16*& rpusCoverpoints, u16& rusCount)
{
    // Cleared first, so the early return below leaves the caller with no list and a count of 0.
    rpusCoverpoints = nullptr;
    rusCount = 0;
    Tevra_AI_Navigation_System& rxNavigation = Tevra_AI_Navigation_System::GetCurrentHandler();
    if (!rxNavigation.AreWaypointsValid())
        return false;
    return rxNavigation.GetCoverpointsForPosition(xPoint, uType, &rpusCoverpoints, &rusCount) && rpusCoverpoints;
}
} // namespace

GLYNT_FreeAI_StateMachine::GLYNT_FreeAI_StateMachine(GLYNT_ServerEntity_NPC* pxOwner) : m_pxOwner(pxOwner)
{
    TEVRA_ASSERT(pxOwner, "Expecting valid NPC pointer to create AI system");
}

GLYNT_FreeAI_System& GLYNT_FreeAI_StateMachine::FreeAI() const
{
    // The state machine is made by the NPC's free-AI system and lives no longer than it.
    return *GLYNT_FreeAI_System::Of(*m_pxOwner);
}

GLYNT_FreeAI_StateMachine* GLYNT_FreeAI_StateMachine::Of(GLYNT_ServerEntity_NPC& rxNPC)
{
    // The go-to callbacks start from an NPC that may have no free AI, so this lookup tolerates a
    // missing system where FreeAI() does not.
    GLYNT_FreeAI_System* pxFreeAI = GLYNT_FreeAI_System::Of(rxNPC);
    return pxFreeAI ? pxFreeAI->GetStateMachine() : nullptr;
}

// ---------------------------------------------------------------------------------------------------------------
// The top-level states
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_FreeAI_StateMachine::Update()
{
    switch (m_eFreeAIState)
    {
    case GLYNT_FREEAI_STATE_IDLE: UpdateIdle(); break;
    case GLYNT_FREEAI_STATE_SUSPICIOUS: UpdateSuspicious(); break;
    case GLYNT_FREEAI_STATE_ALERTED: UpdateAlerted(); break;
    case GLYNT_FREEAI_STATE_BUDDY:
        // Without a buddy state machine the NPC simply does nothing this frame and stays in the
        // buddy state.
        if (GLYNT_BuddyAI_StateMachine* pxBuddy = FreeAI().GetBuddyStateMachine())
            pxBuddy->Update();
        break;
    default:
        TEVRA_FAIL("Unkown AI state");
        // GLYNT_FREEAI_STATE_NONE lands here too, so a state has to be entered before the first
        // Update.
        EnterIdle();
        break;
    }
}

void GLYNT_FreeAI_StateMachine::EnterIdle()
{
    // Only the top-level state changes; the suspicious and alerted sub-states keep their last
    // values, so they mean something only together with GetState().
    m_eFreeAIState = GLYNT_FREEAI_STATE_IDLE;
    GLYNT_FreeAI_WeaponManager* pxWeapons = FreeAI().GetWeaponManager();
    if (pxWeapons && !pxWeapons->IsFullyLoaded())
        pxWeapons->UpdateReload();
}

void GLYNT_FreeAI_StateMachine::EnterSuspicious()
{
    m_eFreeAIState = GLYNT_FREEAI_STATE_SUSPICIOUS;
    m_eFreeAISuspiciousState = GLYNT_FREEAI_SUSPICIOUS_STATE_MOVING_TO_SUSPECT;
    GLYNT_FreeAI_WeaponManager* pxWeapons = FreeAI().GetWeaponManager();
    if (pxWeapons && !pxWeapons->IsFullyLoaded())
        pxWeapons->UpdateReload();
    EnterMovingToSuspect();
}

bool GLYNT_FreeAI_StateMachine::EnterAlerted()
{
    m_eFreeAIState = GLYNT_FREEAI_STATE_ALERTED;
    // Chooses at once, so that UpdateAlerted finds a sub-state to run.
    return ChooseAlertedState(GLYNT_FREEAI_CHOICE_DEFAULT);
}

void GLYNT_FreeAI_StateMachine::EnterBuddyState()
{
    m_eFreeAIState = GLYNT_FREEAI_STATE_BUDDY;
}

void GLYNT_FreeAI_StateMachine::ResumeAfterReaction()
{
    // A reaction does not turn an NPC from its way back to its scene: the walk to the attractor goes on, and the
    // attractor still counts it as coming.
    GLYNT_FreeAI_System& rxFreeAI = FreeAI();
    const GLYNT_FreeAI_MovementSystem* pxMovement = rxFreeAI.GetMovementSystem();
    // This return has to come before any choice, because ChooseAlertedState begins by stopping the
    // movement system and would end the walk.
    if (rxFreeAI.IsGoToUnderWay() && pxMovement &&
        pxMovement->GetGoToData().HasFlags(GLYNT_FreeAI_GoToData::FLAG_ATTRACTOR))
        return;
    // With nothing to fight there is nothing to choose: a choice would read a stale threat position (the world's
    // origin for an NPC never threatened) and could send the NPC walking there. It goes idle instead, as the
    // alerted and suspicious states do themselves once the threat is gone; a dive still runs to its end.
    if (m_eFreeAIState != GLYNT_FREEAI_STATE_BUDDY && !rxFreeAI.GetThreat().IsValid())
    {
        // A diving NPC keeps its state here. If it is alerted, UpdateAlerted plays the dive out
        // and goes idle on the first frame after it that still has no valid threat.
        if (!rxFreeAI.IsDiving())
            EnterIdle();
        return;
    }
    switch (m_eFreeAIState)
    {
    case GLYNT_FREEAI_STATE_IDLE:
    case GLYNT_FREEAI_STATE_SUSPICIOUS:
        EnterAlerted();
        // EnterAlerted has already chosen with the default weights; this second choice stops any
        // walk that one began and puts a sub-state from the after-reaction weights in its place.
        ChooseAlertedState(GLYNT_FREEAI_CHOICE_AFTER_REACTION);
        break;
    case GLYNT_FREEAI_STATE_ALERTED: ChooseAlertedState(GLYNT_FREEAI_CHOICE_AFTER_REACTION); break;
    // Buddies are also exempt from the threat test above, so a reaction leaves their state as it
    // was.
    case GLYNT_FREEAI_STATE_BUDDY: break;
    default:
        TEVRA_FAIL("Unkown AI state");
        EnterAlerted();
        ChooseAlertedState(GLYNT_FREEAI_CHOICE_AFTER_REACTION);
        break;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Coverpoints
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_FreeAI_StateMachine::IsCoverpointNear(const Tevra_Vector_3& xPoint, const Tevra_Vector_3& xThreatPosition,
                                                 u32 uCoverpointType, f32 fRadius)
{
    const u16* pusCoverpoints = nullptr;
    u16 usCount = 0;
    // The list comes from the waypoint at the threat's position, while the distances below are
    // measured from xPoint.
    if (!GetCoverpoints(xThreatPosition, uCoverpointType, pusCoverpoints, usCount))
        return false;
    const Tevra_AI_Navigation_System& rxNavigation = Tevra_AI_Navigation_System::GetCurrentHandler();
    // Squared once so the loop needs no square roots: with a radius of 3, a coverpoint 2 away
    // gives 4 < 9 and counts, one exactly 3 away gives 9 and does not.
    const f32 fRadiusSquared = fRadius * fRadius;
    for (u16 usIndex = 0; usIndex < usCount; ++usIndex)
    {
        const Tevra_AI_Navigation_Coverpoint* pxCoverpoint = rxNavigation.GetCoverpoint(pusCoverpoints[usIndex]);
        if (pxCoverpoint && (pxCoverpoint->m_xPosition - xPoint).MagnitudeSquared() < fRadiusSquared)
            return true;
    }
    return false;
}

bool GLYNT_FreeAI_StateMachine::FindCoverpointFrom(const Tevra_Vector_3& xNPCPosition,
                                                   const Tevra_Vector_3& xThreatPosition, u32 uCoverpointType,
                                                   Tevra_Vector_3& rxCoverpoint)
{
    const u16* pusCoverpoints = nullptr;
    u16 usCount = 0;
    if (!GetCoverpoints(xThreatPosition, uCoverpointType, pusCoverpoints, usCount))
        return false;
    const Tevra_AI_Navigation_System& rxNavigation = Tevra_AI_Navigation_System::GetCurrentHandler();
    bool bFound = false;
    f32 fBestSquared = 0.0f;
    for (u16 usIndex = 0; usIndex < usCount; ++usIndex)
    {
        const Tevra_AI_Navigation_Coverpoint* pxCoverpoint = rxNavigation.GetCoverpoint(pusCoverpoints[usIndex]);
        if (!pxCoverpoint)
            continue;
        const f32 fDistanceSquared = (pxCoverpoint->m_xPosition - xNPCPosition).MagnitudeSquared();
        // Skips the spot the NPC already occupies, which would otherwise win as the nearest and
        // send it nowhere.
        if (fDistanceSquared <= STANDING_ON_SPOT_SQUARED)
            continue;
        // bFound lets the first candidate in, as fBestSquared starts at 0 and nothing could beat
        // it. With squared distances 0.5, 16 and 9, the first is skipped, 16 is taken and 9
        // replaces it. When nothing qualifies, rxCoverpoint is left untouched.
        if (!bFound || fDistanceSquared < fBestSquared)
        {
            bFound = true;
            fBestSquared = fDistanceSquared;
            rxCoverpoint = pxCoverpoint->m_xPosition;
        }
    }
    return bFound;
}

u32 GLYNT_FreeAI_StateMachine::RandomIndex(u32 uCount)
{
    // uCount must not be 0, as it is the divisor. A random 11 with a count of 3 gives 11 >> 1 = 5,
    // then 5 % 3 = 2.
    return (Tevra_Random::Next() >> 1) % uCount;
}

// ---------------------------------------------------------------------------------------------------------------
// A pulsing attractor's go-to
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_FreeAI_StateMachine::PulsingAttractorCheck(GLYNT_ServerEntity_NPC& rxNPC)
{
    GLYNT_FreeAI_System* pxFreeAI = GLYNT_FreeAI_System::Of(rxNPC);
    if (!pxFreeAI || !pxFreeAI->GetMovementSystem())
        return true;
    if (pxFreeAI->GetBuddyAI()->HasSquadLeader())
        return true; // a buddy looks where his squad leader tells him
    GLYNT_FreeAI_GoToData& rxGoTo = pxFreeAI->GetMovementSystem()->GetGoToData();
    const GLYNT_FreeAI_Threat& rxThreat = pxFreeAI->GetThreat();
    if (rxThreat.IsValid() && rxThreat.IsSeen())
    {
        // Written again on every check, so the position faced keeps up with what the threat data
        // says.
        rxGoTo.m_uFaceTargetGuid = rxThreat.m_uGuid;
        rxGoTo.m_xFaceTargetPosition = rxThreat.m_xPosition;
        rxGoTo.SetFlags(GLYNT_FreeAI_GoToData::FLAG_FACE_TARGET);
    }
    else
    {
        // Once the threat is lost or unseen, the flag and guid are dropped so the NPC does not go
        // on facing it; the old position stays, with no flag to put it to use.
        rxGoTo.ClearFlags(GLYNT_FreeAI_GoToData::FLAG_FACE_TARGET);
        rxGoTo.m_uFaceTargetGuid = TEVRA_GUID_UNREGISTERED;
    }
    return true;
}

void GLYNT_FreeAI_StateMachine::ReachedPulsingAttractor(GLYNT_ServerEntity_NPC& rxNPC)
{
    if (GLYNT_AI_System* pxAI = GLYNT_AI_System::Of(rxNPC))
        pxAI->ChangeState(GLYNT_AI_TOPLEVEL_STATE_RETURN_TO_GAMESCENE);
    if (GLYNT_FreeAI_StateMachine* pxMachine = Of(rxNPC))
    {
        // Set directly and not through EnterIdle, so no reload starts as the NPC goes back to its
        // scene.
        pxMachine->m_eFreeAIState = GLYNT_FREEAI_STATE_NONE;
        pxMachine->m_eFreeAISuspiciousState = GLYNT_FREEAI_SUSPICIOUS_STATE_NONE;
        pxMachine->m_eFreeAIAlertedState = GLYNT_FREEAI_ALERTED_STATE_NONE;
    }
}
