// The sixteen alerted sub-states of the free-AI state machine. Each has an enter operation, called only by the
// alerted choice, that answers whether the sub-state could start, and an update run every frame while it is
// current. A sub-state ends by choosing again itself (its timer ran out, its spot stopped protecting, the threat
// changed) or through the callback of the go-to it started.

#include "Game/Independent/AI/FreeAI/StateMachine/GLYNT_FreeAI_StateMachine.h"

#include "Game/Independent/AI/FreeAI/GLYNT_FreeAI_LOSManager.h"
#include "Game/Independent/AI/FreeAI/GLYNT_FreeAI_System.h"
#include "Game/Independent/AI/FreeAI/GLYNT_FreeAI_WeaponManager.h"
#include "Game/Independent/AI/FreeAI/Movement/GLYNT_FreeAI_GoToData.h"
#include "Game/Independent/AI/FreeAI/Movement/GLYNT_FreeAI_MovementHelpers.h"
#include "Game/Independent/AI/FreeAI/Movement/GLYNT_FreeAI_MovementSystem.h"
#include "Game/Independent/AI/FreeAI/Movement/GLYNT_FreeAI_PathSmoothing.h"
#include "Game/Independent/AI/System/GLYNT_AI_System.h"
#include "Game/Independent/Entity/Actor/Human/GLYNT_HumanAnimLookup.h"
#include "Game/Independent/Entity/Actor/Human/NPC/GLYNT_ServerEntity_NPC.h"
#include "Game/Independent/Player/Server/GLYNT_ServerEntity_Player.h"
#include "Independent/Core/Tevra_LOS.h"
#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Core/Tevra_Random.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Tevra_Branch/Independent/Ai/Tevra_AI_Navigation.h"

#include <cmath>

namespace
{
using GLYNT_FreeAI_MovementHelpers::FeetOf;
using GLYNT_FreeAI_MovementHelpers::Raised;

// Ranges are kept squared so they can be compared with DistanceSquared without a square root. The
// entry tests refuse at the limit itself: an NPC exactly 100 m away gives 10000 and may not
// attack, charge or hold cover.
constexpr f32 FIGHT_RANGE_SQUARED = 10000.0f; // 100 m: attack, charge and hold cover only nearer than this
constexpr f32 FLANK_MIN_RANGE_SQUARED = 100.0f; // 10 m: nearer than this there is no going round
constexpr f32 FLANK_GIVE_UP_SECONDS = 5.0f;
// How far from the tested point a coverpoint may lie and still count, both for an NPC standing in
// its spot and for the destination of one on its way there.
constexpr f32 SPOT_RADIUS = 1.0f;
constexpr f32 AIM_TURN_RATE = 3.0f;
constexpr f32 DIVE_TURN_RATE = 5.0f;
constexpr f32 STILL_IN_HIDING_SECONDS = 3.0f; // alerted this recently, a hidden NPC stays hidden
// Raised on the owner once the run at the threat has been accepted, so a refused charge leaves the
// alert level alone.
constexpr u32 CHARGE_ALERT_LEVEL = 4;
constexpr s32 URGENCY_MOVE = 2;
constexpr s32 URGENCY_RUN = 3;
constexpr u32 POSTURE_STANDING = 0;
constexpr u32 POSTURE_CROUCHED = 1;
constexpr u32 POSTURE_PRONE = 2;
constexpr f32 COVER_STEP = 0.5f;
constexpr f32 COVER_STEP_SECONDS = 1.0f;
constexpr f32 CHEST_HEIGHT = 1.25f;
// Cut from the NPC's end of the test line when stepping back, so a surface within the last half
// metre before the eyes does not count as cover.
constexpr f32 INCREASE_RAY_SHORTENING = 0.5f;
// The dive.
constexpr f32 DIVE_RANGE_SQUARED = 900.0f; // 30 m
constexpr f32 STANDING_DIVE_CHANCE = 0.75f;
// Length in metres of the curved path round the threat, not an angle. EnterDive divides it by the
// distance to the threat, so 2 m at 10 m away turns the NPC by 0.2 radians.
constexpr f32 STANDING_DIVE_ARC = 2.0f;
constexpr f32 ROLL_ARC = 3.0f;
constexpr f32 COVER_SIDE_CHANCE = 0.95f;
// Cosine of about 8 degrees. At 20 m a player's aim may pass about 2.8 m beside the NPC and still
// count as aimed at it.
constexpr f32 AIMED_AT_DOT = 0.99f;
constexpr f32 AWAY_FROM_AIM_CHANCE = 0.9f;
constexpr f32 DIVE_MAX_HEIGHT_CHANGE = 0.3f;
constexpr f32 DIVE_MIN_DURATION = 0.01f;
constexpr f32 DIVE_MAX_SPEED = 10.0f;
// UpdateDive adds 0 to 3 to this: 0 for FLAG_DIVE_B, 1 for FLAG_DIVE_A, and 2 more for a dive from
// standing. A standing dive with FLAG_DIVE_A therefore plays 128 and sends request 47, so the two
// ranges must stay in step.
constexpr u32 DIVE_ANIMATION_FIRST = 125; // roll one way, roll the other, dive one way, dive the other
constexpr u32 DIVE_REQUEST_FIRST = 44;    // the action requests in the same order

// Height counts too, so a threat on a floor above is farther away than its place on the map
// suggests.
f32 DistanceSquared(const Tevra_Vector_3& xA, const Tevra_Vector_3& xB)
{
    return (xA - xB).MagnitudeSquared();
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Shared steps
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_FreeAI_StateMachine::GoToFacingThreat(const Tevra_Vector_3& xDestination, s32 eUrgency,
                                                 void (*pfnOnReached)(GLYNT_ServerEntity_NPC&), u32 uExtraFlags,
                                                 s32 eRouteKind)
{
    GLYNT_FreeAI_System& rxFreeAI = FreeAI();
    GLYNT_FreeAI_MovementSystem* pxMovement = rxFreeAI.GetMovementSystem();
    // Every sub-state that walks through here treats false as a refusal and returns before it sets
    // its state, so the alerted choice can try something else.
    if (!pxMovement)
        return false;
    const GLYNT_FreeAI_Threat& rxThreat = rxFreeAI.GetThreat();
    GLYNT_FreeAI_GoToData xRequest;
    xRequest.Initialise(xDestination, eUrgency, nullptr, pfnOnReached);
    // The walker gets both the threat's identity and its last known position.
    xRequest.m_uFaceTargetGuid = rxThreat.m_uGuid;
    xRequest.m_xFaceTargetPosition = rxThreat.m_xPosition;
    xRequest.SetFlags(GLYNT_FreeAI_GoToData::FLAG_FACE_TARGET | uExtraFlags);
    xRequest.m_eRouteKind = eRouteKind;
    // The callback handed over above is how most walks end their sub-state. It runs later, outside
    // the sub-state's update, which is why the callbacks check the state again through AlertedOf.
    return pxMovement->GoTo(xRequest);
}

// Turns towards where the threat really is while its actor can be found, and otherwise towards the
// position last known. The live branch takes both entity positions, the other measures from the
// NPC's feet to the remembered point. This turns the NPC and does nothing else, so callers keep
// their own timers.
void GLYNT_FreeAI_StateMachine::AimAtThreat()
{
    GLYNT_FreeAI_System& rxFreeAI = FreeAI();
    const GLYNT_FreeAI_Threat& rxThreat = rxFreeAI.GetThreat();
    Tevra_Vector_3 xDirection;
    if (const GLYNT_ServerEntity_Actor* pxThreat = GLYNT_ServerEntity_Actor::FindActor(rxThreat.m_uGuid))
        xDirection = pxThreat->GetPosition() - m_pxOwner->GetPosition();
    else
        xDirection = rxThreat.m_xPosition - FeetOf(*m_pxOwner);
    xDirection.Normalise();
    if (GLYNT_FreeAI_MovementSystem* pxMovement = rxFreeAI.GetMovementSystem())
        pxMovement->TurnTowards(xDirection, AIM_TURN_RATE);
}

// One timer serves all the timed sub-states, so each enter operation that relies on it must set it
// first or it inherits what the last one left. It has run out only below zero: 0.02 s left and a
// frame of 0.03 s gives -0.01 and true, while exactly zero lasts one more frame.
bool GLYNT_FreeAI_StateMachine::CountDown()
{
    GLYNT_FreeAI_System& rxFreeAI = FreeAI();
    const f32 fTimer = rxFreeAI.GetSubStateTimer() - Tevra_Timers::GetGameFrameTime();
    rxFreeAI.SetSubStateTimer(fTimer);
    return fTimer < 0.0f;
}

// ---------------------------------------------------------------------------------------------------------------
// Callbacks of the sub-states' go-tos
// ---------------------------------------------------------------------------------------------------------------
// A walk begun while alerted that ends after the NPC has left the state (its threat lost on the way, say) changes
// nothing: the state the NPC is in now goes on.
GLYNT_FreeAI_StateMachine* GLYNT_FreeAI_StateMachine::AlertedOf(GLYNT_ServerEntity_NPC& rxNPC)
{
    GLYNT_FreeAI_StateMachine* pxMachine = Of(rxNPC);
    // Only the main state is compared, not the sub-state, so a walk that ends while any alerted
    // sub-state is current still leads to a new choice.
    return pxMachine && pxMachine->m_eFreeAIState == GLYNT_FREEAI_STATE_ALERTED ? pxMachine : nullptr;
}

// Ends a charge: once the NPC has arrived, the choice starts afresh with no assumption that it
// stands in cover.
void GLYNT_FreeAI_StateMachine::ChooseAfterMoveCallback(GLYNT_ServerEntity_NPC& rxNPC)
{
    if (GLYNT_FreeAI_StateMachine* pxMachine = AlertedOf(rxNPC))
        pxMachine->ChooseAlertedState(GLYNT_FREEAI_CHOICE_DEFAULT);
}

void GLYNT_FreeAI_StateMachine::CrouchAndChooseCallback(GLYNT_ServerEntity_NPC& rxNPC)
{
    if (GLYNT_FreeAI_StateMachine* pxMachine = AlertedOf(rxNPC))
    {
        // The crouch must come before the choice. A sub-state chosen next may set its own posture,
        // as the basic attack does by standing up, and crouching afterwards would undo it.
        pxMachine->FreeAI().SetPosture(POSTURE_CROUCHED);
        pxMachine->ChooseAlertedState(GLYNT_FREEAI_CHOICE_IN_COVER);
    }
}

// No posture is set here, because EnterInHiding crouches the NPC itself if the hiding spot still
// holds.
void GLYNT_FreeAI_StateMachine::ChooseAfterHidingCallback(GLYNT_ServerEntity_NPC& rxNPC)
{
    if (GLYNT_FreeAI_StateMachine* pxMachine = AlertedOf(rxNPC))
        pxMachine->ChooseAlertedState(GLYNT_FREEAI_CHOICE_IN_HIDING);
}

// A chase or a flank that reaches the threat's last known place leads out of the alerted choice,
// instead of picking another alerted sub-state.
void GLYNT_FreeAI_StateMachine::EnterSuspiciousCallback(GLYNT_ServerEntity_NPC& rxNPC)
{
    if (GLYNT_FreeAI_StateMachine* pxMachine = AlertedOf(rxNPC))
        pxMachine->EnterSuspicious();
}

// ---------------------------------------------------------------------------------------------------------------
// Timed sub-states: idle, basic attack, crouched, prone
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_FreeAI_StateMachine::EnterAlertedIdle()
{
    TEVRA_ASSERT(m_eFreeAIState == GLYNT_FREEAI_STATE_ALERTED, "Unexpected State");
    // Two to three seconds. The random part keeps NPCs that went idle together from all choosing
    // again in the same frame. Nothing here can refuse, so idle is open to the choice whatever the
    // threat or the ground is like.
    FreeAI().SetSubStateTimer(2.0f + Tevra_Random::GetFloat());
    m_eFreeAIAlertedState = GLYNT_FREEAI_ALERTED_STATE_IDLE;
    return true;
}

// Unlike the attack and the postures, idling does not turn the NPC towards its threat.
void GLYNT_FreeAI_StateMachine::UpdateAlertedIdle()
{
    TEVRA_ASSERT(m_eFreeAIAlertedState == GLYNT_FREEAI_ALERTED_STATE_IDLE, "Unexpected State");
    if (CountDown())
        ChooseAlertedState(GLYNT_FREEAI_CHOICE_DEFAULT);
}

bool GLYNT_FreeAI_StateMachine::EnterBasicAttack()
{
    TEVRA_ASSERT(m_eFreeAIState == GLYNT_FREEAI_STATE_ALERTED, "Unexpected State");
    GLYNT_FreeAI_System& rxFreeAI = FreeAI();
    const GLYNT_FreeAI_Threat& rxThreat = rxFreeAI.GetThreat();
    // Both tests come before anything is changed, so a refusal leaves posture and timer as they
    // were. A threat that is merely remembered does not qualify, however near it is.
    if (rxThreat.m_iType != GLYNT_FreeAI_Threat::TYPE_SEEN ||
        DistanceSquared(FeetOf(*m_pxOwner), rxThreat.m_xPosition) >= FIGHT_RANGE_SQUARED)
        return false;
    rxFreeAI.SetPosture(POSTURE_STANDING);
    rxFreeAI.SetSubStateTimer(1.0f + Tevra_Random::GetFloat());
    m_eFreeAIAlertedState = GLYNT_FREEAI_ALERTED_STATE_BASIC_ATTACK;
    return true;
}

void GLYNT_FreeAI_StateMachine::UpdateBasicAttack()
{
    TEVRA_ASSERT(m_eFreeAIAlertedState == GLYNT_FREEAI_ALERTED_STATE_BASIC_ATTACK, "Unexpected State");
    // Turning comes before the timer is checked, since the choice may make another sub-state
    // current. Sight of the threat is not tested again here, so an attack runs its one to two
    // seconds even if the threat slips away.
    AimAtThreat();
    if (CountDown())
        ChooseAlertedState(GLYNT_FREEAI_CHOICE_DEFAULT);
}

bool GLYNT_FreeAI_StateMachine::EnterCrouched()
{
    TEVRA_ASSERT(m_eFreeAIState == GLYNT_FREEAI_STATE_ALERTED, "Unexpected State");
    FreeAI().SetPosture(POSTURE_CROUCHED);
    // One to five seconds, the same spread as lying prone. Neither posture looks at the threat
    // before starting, so neither can refuse.
    FreeAI().SetSubStateTimer(1.0f + 4.0f * Tevra_Random::GetFloat());
    m_eFreeAIAlertedState = GLYNT_FREEAI_ALERTED_STATE_CROUCHED;
    return true;
}

bool GLYNT_FreeAI_StateMachine::EnterProne()
{
    TEVRA_ASSERT(m_eFreeAIState == GLYNT_FREEAI_STATE_ALERTED, "Unexpected State");
    FreeAI().SetPosture(POSTURE_PRONE);
    FreeAI().SetSubStateTimer(1.0f + 4.0f * Tevra_Random::GetFloat());
    m_eFreeAIAlertedState = GLYNT_FREEAI_ALERTED_STATE_PRONE;
    return true;
}

// Crouching and lying prone share this update because they differ in nothing but the posture set
// on entry.
void GLYNT_FreeAI_StateMachine::UpdateTimedPosture()
{
    TEVRA_ASSERT(m_eFreeAIAlertedState == GLYNT_FREEAI_ALERTED_STATE_CROUCHED ||
                     m_eFreeAIAlertedState == GLYNT_FREEAI_ALERTED_STATE_PRONE,
                 "Unexpected State");
    AimAtThreat();
    if (CountDown())
        ChooseAlertedState(GLYNT_FREEAI_CHOICE_DEFAULT);
}

// ---------------------------------------------------------------------------------------------------------------
// Reload
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_FreeAI_StateMachine::EnterReloadWeapon()
{
    TEVRA_ASSERT(m_eFreeAIState == GLYNT_FREEAI_STATE_ALERTED, "Unexpected State");
    const GLYNT_FreeAI_WeaponManager* pxWeapons = FreeAI().GetWeaponManager();
    // The weapon manager decides whether a reload is due. No timer is set, because the length of
    // this sub-state is whatever UpdateReload takes.
    if (!pxWeapons || !pxWeapons->WantsReload())
        return false;
    m_eFreeAIAlertedState = GLYNT_FREEAI_ALERTED_STATE_RELOAD_WEAPON;
    return true;
}

void GLYNT_FreeAI_StateMachine::UpdateReloadWeapon()
{
    TEVRA_ASSERT(m_eFreeAIAlertedState == GLYNT_FREEAI_ALERTED_STATE_RELOAD_WEAPON, "Unexpected State");
    GLYNT_FreeAI_System& rxFreeAI = FreeAI();
    GLYNT_FreeAI_WeaponManager* pxWeapons = rxFreeAI.GetWeaponManager();
    // UpdateReload does the work of the reload and answers true when it is over, so it must be
    // called once a frame. An NPC that has lost its weapon manager chooses again at once instead
    // of waiting for a reload that cannot end.
    if (!pxWeapons || pxWeapons->UpdateReload())
    {
        ChooseAlertedState(GLYNT_FREEAI_CHOICE_DEFAULT);
        // The choice may already have started another sub-state, so nothing more may be done for
        // this one in the same frame.
        return;
    }
    // This faces the last known position even if the threat's actor could still be found, unlike
    // AimAtThreat.
    Tevra_Vector_3 xDirection = rxFreeAI.GetThreat().m_xPosition - FeetOf(*m_pxOwner);
    xDirection.Normalise();
    rxFreeAI.GetMovementSystem()->TurnTowards(xDirection, AIM_TURN_RATE);
}

// ---------------------------------------------------------------------------------------------------------------
// Moving on the threat: chase, charge, flank
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_FreeAI_StateMachine::EnterChaseEnemy()
{
    TEVRA_ASSERT(m_eFreeAIState == GLYNT_FREEAI_STATE_ALERTED, "Unexpected State");
    const Tevra_Vector_3 xThreat = FreeAI().GetThreat().m_xPosition;
    // The NPC may not be drawn out of its home area: a threat standing outside it is not followed,
    // even if part of the way would lie inside.
    if (!FreeAI().IsInsideHome(xThreat))
        return false;
    if (!GoToFacingThreat(xThreat, URGENCY_MOVE, &EnterSuspiciousCallback, 0, GLYNT_FREEAI_ROUTE_STANDARD))
        return false;
    // Set once the go-to has been accepted. On a refusal the previous sub-state is still recorded,
    // and the choice can go on to another candidate.
    m_eFreeAIAlertedState = GLYNT_FREEAI_ALERTED_STATE_CHASE_ENEMY;
    return true;
}

void GLYNT_FreeAI_StateMachine::UpdateChaseEnemy()
{
    TEVRA_ASSERT(m_eFreeAIAlertedState == GLYNT_FREEAI_ALERTED_STATE_CHASE_ENEMY, "Unexpected State");
    // A chase is for a threat that is out of sight. Seeing it again opens the other sub-states
    // before the NPC arrives; if it never does, EnterSuspiciousCallback ends the chase at the last
    // known place.
    if (FreeAI().GetThreat().m_iType == GLYNT_FreeAI_Threat::TYPE_SEEN)
        ChooseAlertedState(GLYNT_FREEAI_CHOICE_DEFAULT);
}

bool GLYNT_FreeAI_StateMachine::EnterCharge()
{
    TEVRA_ASSERT(m_eFreeAIState == GLYNT_FREEAI_STATE_ALERTED, "Unexpected State");
    const Tevra_Vector_3 xThreat = FreeAI().GetThreat().m_xPosition;
    // A charge does not ask whether the threat is seen. It needs a threat nearer than 100 m and
    // inside the home area, and it heads for the position known at this moment, which later
    // movement of the threat does not change here.
    if (DistanceSquared(FeetOf(*m_pxOwner), xThreat) >= FIGHT_RANGE_SQUARED || !FreeAI().IsInsideHome(xThreat))
        return false;
    if (!GoToFacingThreat(xThreat, URGENCY_RUN, &ChooseAfterMoveCallback, 0, GLYNT_FREEAI_ROUTE_STANDARD))
        return false;
    m_pxOwner->RaiseAlertLevel(CHARGE_ALERT_LEVEL);
    m_eFreeAIAlertedState = GLYNT_FREEAI_ALERTED_STATE_CHARGE;
    return true;
}

bool GLYNT_FreeAI_StateMachine::EnterFlank()
{
    TEVRA_ASSERT(m_eFreeAIState == GLYNT_FREEAI_STATE_ALERTED, "Unexpected State");
    const Tevra_Vector_3 xThreat = FreeAI().GetThreat().m_xPosition;
    // The range test is the reverse of the charge's: here the threat must be far enough away. At
    // exactly 10 m the squared distance is 100 and the flank is refused.
    if (DistanceSquared(FeetOf(*m_pxOwner), xThreat) <= FLANK_MIN_RANGE_SQUARED || !FreeAI().IsInsideHome(xThreat))
        return false;
    if (!GoToFacingThreat(xThreat, URGENCY_MOVE, &EnterSuspiciousCallback, GLYNT_FreeAI_GoToData::FLAG_CHECK_FACE_SIDE,
                          GLYNT_FREEAI_ROUTE_FLANKING))
        return false;
    m_eFreeAIAlertedState = GLYNT_FREEAI_ALERTED_STATE_FLANK;
    return true;
}

void GLYNT_FreeAI_StateMachine::UpdateFlank()
{
    TEVRA_ASSERT(m_eFreeAIAlertedState == GLYNT_FREEAI_ALERTED_STATE_FLANK, "Unexpected State");
    GLYNT_FreeAI_System& rxFreeAI = FreeAI();
    // All three must hold. While the threat is unseen the flank goes on however long it takes.
    // Seen after 3 s it still goes on; seen after 5.1 s the NPC chooses again. IsGoToUnderWay
    // comes before the time is read, so the time of a finished walk is not used.
    if (rxFreeAI.GetThreat().m_iType == GLYNT_FreeAI_Threat::TYPE_SEEN && rxFreeAI.IsGoToUnderWay() &&
        rxFreeAI.GetMovementSystem()->GetGoToData().m_fGoToTime > FLANK_GIVE_UP_SECONDS)
        ChooseAlertedState(GLYNT_FREEAI_CHOICE_DEFAULT);
}

// ---------------------------------------------------------------------------------------------------------------
// Cover and hiding spots
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_FreeAI_StateMachine::HeadForSpot(u32 uCoverpointType, s32 eUrgency,
                                            void (*pfnOnReached)(GLYNT_ServerEntity_NPC&),
                                            GLYNT_FreeAI_AlertedState eState)
{
    TEVRA_ASSERT(m_eFreeAIState == GLYNT_FREEAI_STATE_ALERTED, "Unexpected State");
    GLYNT_FreeAI_System& rxFreeAI = FreeAI();
    Tevra_Vector_3 xSpot;
    // A single spot is asked for. If it lies outside the home area the attempt fails, without a
    // search for the next best.
    if (!FindCoverpointFrom(FeetOf(*m_pxOwner), rxFreeAI.GetThreat().m_xPosition, uCoverpointType, xSpot) ||
        !rxFreeAI.IsInsideHome(xSpot))
        return false;
    if (!GoToFacingThreat(xSpot, eUrgency, pfnOnReached, 0, GLYNT_FREEAI_ROUTE_STANDARD))
        return false;
    m_eFreeAIAlertedState = eState;
    return true;
}

bool GLYNT_FreeAI_StateMachine::EnterHeadForCover()
{
    // Walks, crouches on arrival and chooses as an NPC in cover.
    return HeadForSpot(COVERPOINT_COVER, URGENCY_MOVE, &CrouchAndChooseCallback,
                       GLYNT_FREEAI_ALERTED_STATE_HEAD_FOR_COVER);
}

bool GLYNT_FreeAI_StateMachine::EnterHeadForHiding()
{
    // Runs instead of walking, and arrives with the hiding choice, which can lead on to
    // EnterInHiding.
    return HeadForSpot(COVERPOINT_HIDING, URGENCY_RUN, &ChooseAfterHidingCallback,
                       GLYNT_FREEAI_ALERTED_STATE_HEAD_FOR_HIDING);
}

bool GLYNT_FreeAI_StateMachine::EnterCloserCover()
{
    TEVRA_ASSERT(m_eFreeAIState == GLYNT_FREEAI_STATE_ALERTED, "Unexpected State");
    GLYNT_FreeAI_System& rxFreeAI = FreeAI();
    const Tevra_Vector_3 xThreat = rxFreeAI.GetThreat().m_xPosition;
    // Getting closer to a threat outside the home area is refused here, before the single
    // coverpoints are looked at, even though some of them might lie inside.
    if (!rxFreeAI.IsInsideHome(xThreat))
        return false;
    const u16* pusCoverpoints = nullptr;
    u16 usCount = 0;
    Tevra_AI_Navigation_System& rxNavigation = Tevra_AI_Navigation_System::GetCurrentHandler();
    // The list is fetched for the threat's position, not the NPC's. An empty list passes this test
    // and is refused below, because no best spot was found.
    if (!rxNavigation.AreWaypointsValid() ||
        !rxNavigation.GetCoverpointsForPosition(xThreat, COVERPOINT_COVER, &pusCoverpoints, &usCount) ||
        !pusCoverpoints)
        return false;
    // The nearest coverpoint that lies nearer the threat than the NPC does, and nearer the NPC than the threat.
    const Tevra_Vector_3 xPosition = FeetOf(*m_pxOwner);
    const f32 fThreatSquared = DistanceSquared(xPosition, xThreat);
    // Starting from the distance to the threat makes the first limit and the running best one and
    // the same test.
    f32 fBestSquared = fThreatSquared;
    bool bFound = false;
    Tevra_Vector_3 xBest;
    for (u16 usIndex = 0; usIndex < usCount; ++usIndex)
    {
        const Tevra_AI_Navigation_Coverpoint* pxCoverpoint = rxNavigation.GetCoverpoint(pusCoverpoints[usIndex]);
        if (!pxCoverpoint || !rxFreeAI.IsInsideHome(pxCoverpoint->m_xPosition))
            continue;
        const f32 fSquared = DistanceSquared(pxCoverpoint->m_xPosition, xPosition);
        // With the threat 20 m off the limit starts at 400. A spot 12 m from the NPC and 15 m from
        // the threat gives 144 and 225, so it is taken and the limit drops to 144. One 8 m away
        // but 25 m from the threat gives 625 and is passed over. The lower bound leaves out the
        // spot the NPC already stands on. Of two equally near spots the first listed wins.
        if (fSquared > STANDING_ON_SPOT_SQUARED && fSquared < fBestSquared &&
            DistanceSquared(pxCoverpoint->m_xPosition, xThreat) < fThreatSquared)
        {
            fBestSquared = fSquared;
            xBest = pxCoverpoint->m_xPosition;
            bFound = true;
        }
    }
    if (!bFound || !GoToFacingThreat(xBest, URGENCY_RUN, &CrouchAndChooseCallback, 0, GLYNT_FREEAI_ROUTE_STANDARD))
        return false;
    m_eFreeAIAlertedState = GLYNT_FREEAI_ALERTED_STATE_CLOSER_COVER;
    return true;
}

void GLYNT_FreeAI_StateMachine::UpdateHeadForSpot(u32 uCoverpointType)
{
    TEVRA_ASSERT(m_eFreeAIAlertedState == GLYNT_FREEAI_ALERTED_STATE_HEAD_FOR_COVER ||
                     m_eFreeAIAlertedState == GLYNT_FREEAI_ALERTED_STATE_CLOSER_COVER ||
                     m_eFreeAIAlertedState == GLYNT_FREEAI_ALERTED_STATE_HEAD_FOR_HIDING,
                 "Unexpected State");
    GLYNT_FreeAI_System& rxFreeAI = FreeAI();
    // The threat moved so that the spot being walked to no longer shelters from it.
    const Tevra_Vector_3& xDestination = rxFreeAI.GetMovementSystem()->GetGoToData().m_xDestination;
    // The type must be the one the walk was started for, since a spot that gives cover need not be
    // a hiding spot. There is no timer here: while the spot holds, the callback on arrival ends
    // the walk.
    if (!IsCoverpointNear(xDestination, rxFreeAI.GetThreat().m_xPosition, uCoverpointType, SPOT_RADIUS))
        ChooseAlertedState(GLYNT_FREEAI_CHOICE_DEFAULT);
}

bool GLYNT_FreeAI_StateMachine::EnterInCover()
{
    TEVRA_ASSERT(m_eFreeAIState == GLYNT_FREEAI_STATE_ALERTED, "Unexpected State");
    GLYNT_FreeAI_System& rxFreeAI = FreeAI();
    const Tevra_Vector_3 xPosition = FeetOf(*m_pxOwner);
    const Tevra_Vector_3 xThreat = rxFreeAI.GetThreat().m_xPosition;
    // Being at a coverpoint is not enough; it must shelter from where the threat is now. Posture
    // is left alone, because the NPC may have crouched on arrival or changed posture by a step in
    // cover.
    if (DistanceSquared(xPosition, xThreat) >= FIGHT_RANGE_SQUARED ||
        !IsCoverpointNear(xPosition, xThreat, COVERPOINT_COVER, SPOT_RADIUS))
        return false;
    rxFreeAI.SetSubStateTimer(1.0f + Tevra_Random::GetFloat());
    m_eFreeAIAlertedState = GLYNT_FREEAI_ALERTED_STATE_IN_COVER;
    return true;
}

void GLYNT_FreeAI_StateMachine::UpdateInCover()
{
    TEVRA_ASSERT(m_eFreeAIAlertedState == GLYNT_FREEAI_ALERTED_STATE_IN_COVER, "Unexpected State");
    AimAtThreat();
    if (CountDown())
        ChooseAlertedState(GLYNT_FREEAI_CHOICE_IN_COVER);
}

bool GLYNT_FreeAI_StateMachine::EnterInHiding()
{
    TEVRA_ASSERT(m_eFreeAIState == GLYNT_FREEAI_STATE_ALERTED, "Unexpected State");
    GLYNT_FreeAI_System& rxFreeAI = FreeAI();
    // Hiding has no range limit, unlike holding cover.
    if (!IsCoverpointNear(FeetOf(*m_pxOwner), rxFreeAI.GetThreat().m_xPosition, COVERPOINT_HIDING, SPOT_RADIUS))
        return false;
    rxFreeAI.SetPosture(POSTURE_CROUCHED);
    rxFreeAI.SetSubStateTimer(1.0f + 4.0f * Tevra_Random::GetFloat());
    m_eFreeAIAlertedState = GLYNT_FREEAI_ALERTED_STATE_IN_HIDING;
    return true;
}

void GLYNT_FreeAI_StateMachine::UpdateInHiding()
{
    TEVRA_ASSERT(m_eFreeAIAlertedState == GLYNT_FREEAI_ALERTED_STATE_IN_HIDING, "Unexpected State");
    const GLYNT_AI_System* pxAI = GLYNT_AI_System::Of(*m_pxOwner);
    if (pxAI && pxAI->GetTimeSinceAlerted() < STILL_IN_HIDING_SECONDS)
    {
        // The timer is set anew every frame until 3 s have passed since the last alert, and only
        // then starts to run down. With its one to five seconds the NPC comes out roughly 4 to 8 s
        // after it was last alerted.
        FreeAI().SetSubStateTimer(1.0f + 4.0f * Tevra_Random::GetFloat());
        return;
    }
    if (CountDown())
        ChooseAlertedState(GLYNT_FREEAI_CHOICE_IN_HIDING);
}

// ---------------------------------------------------------------------------------------------------------------
// Stepping in cover: a step aside to peek out (decrease cover) or back behind it (increase cover)
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_FreeAI_StateMachine::EnterStepInCover(bool bIncrease)
{
    TEVRA_ASSERT(m_eFreeAIState == GLYNT_FREEAI_STATE_ALERTED, "Unexpected State");
    GLYNT_FreeAI_System& rxFreeAI = FreeAI();
    const Tevra_Vector_3 xPosition = FeetOf(*m_pxOwner);
    const Tevra_Vector_3 xThreat = rxFreeAI.GetThreat().m_xPosition;
    if (!IsCoverpointNear(xPosition, xThreat, COVERPOINT_COVER, SPOT_RADIUS))
        return false;
    // Sideways, level, across the line to the threat.
    Tevra_Vector_3 xSide(xThreat.z - xPosition.z, 0.0f, -(xThreat.x - xPosition.x));
    // The vector is the line to the threat turned by a right angle. A threat 10 m away along z
    // gives (10, 0, 0), which becomes (1, 0, 0), so the steps below are in metres.
    xSide.Normalise();

    // The options: a step either way, or (decreasing from a low posture, increasing from standing) staying put
    // and changing posture.
    const bool bStanding = m_pxOwner->GetPosture() == POSTURE_STANDING;
    // Staying put makes sense only if the posture can still change the right way: a standing NPC
    // can crouch for more cover, a low one can stand up for less.
    const bool bCanStay = bIncrease ? bStanding : !bStanding;
    // Options 0 and 1 are the steps to either side. Option 2, staying, can be drawn only when it
    // is allowed.
    const u32 uOption = RandomIndex(bCanStay ? 3u : 2u);
    const bool bStay = uOption == 2;
    const f32 fStep = bStay ? 0.0f : (uOption == 0 ? -COVER_STEP : COVER_STEP);
    const Tevra_Vector_3 xStep = xPosition + xSide * fStep;
    Tevra_Vector_3 xPeek;
    f32 fEyeHeight;
    if (bIncrease)
    {
        static constexpr f32 s_afPeekOffsets[3] = {-0.125f, 0.375f, 0.125f};
        // The offsets belong to the options in order, so the eyes are tested at -0.625 m, 0.875 m
        // or 0.125 m along the side vector, not exactly where the feet will be.
        xPeek = xPosition + xSide * (fStep + s_afPeekOffsets[uOption]);
        fEyeHeight = bStanding ? 1.5f : 0.75f;
    }
    else
    {
        xPeek = xStep + xSide * 0.25f;
        fEyeHeight = bStanding ? 1.625f : 0.875f;
    }
    // Heights grow downwards, so subtracting raises the point above the feet.
    xPeek.y = xPosition.y - fEyeHeight;

    // A line between the eyes there and halfway to the threat's chest.
    const Tevra_Vector_3 xHalfway = (xPeek + Raised(xThreat, CHEST_HEIGHT)) * 0.5f;
    // The ray starts at the halfway point when stepping back and at the NPC's eyes when peeking
    // out. Only the NPC's half of the line is tested, so an obstacle close to the threat has no
    // say.
    Tevra_Vector_3 xDirection = bIncrease ? xPeek - xHalfway : xHalfway - xPeek;
    const f32 fHalf = xDirection.Normalise();
    // With the threat 20 m away the half is about 10 m: the ray is 10 m long for peeking out and
    // 9.5 m for stepping back.
    const f32 fLength = bIncrease ? fHalf - INCREASE_RAY_SHORTENING : fHalf;
    bool bBlocked = false;
    // Stepping back with half a metre or less to the halfway point leaves no ray to cast. The view
    // then counts as clear and the step is refused.
    if (fLength > 0.0f)
    {
        Tevra_LOS_Query xQuery;
        xQuery.SetWithDistance(bIncrease ? xHalfway : xPeek, xDirection, m_pxOwner->GetGuid(), fLength);
        const Tevra_LOS_Result& rxHit = Tevra_LOS::TestEnvironmentAndEntities(xQuery);
        // Another entity in the line blocks it just as the level does. A hit at or beyond the end
        // of the ray is not counted.
        bBlocked = rxHit.m_fDistance < fLength && (rxHit.m_bLevelHit || rxHit.m_uEntity != 0);
    }
    // Peeking out wants a clear view; stepping back wants one that is blocked.
    if (bBlocked != bIncrease)
        return false;

    const GLYNT_FreeAI_AlertedState eState =
        bIncrease ? GLYNT_FREEAI_ALERTED_STATE_INCREASE_COVER : GLYNT_FREEAI_ALERTED_STATE_DECREASE_COVER;
    if (bStay)
        rxFreeAI.SetPosture(bIncrease ? POSTURE_CROUCHED : POSTURE_STANDING);
    else
    {
        GLYNT_FreeAI_MovementSystem* pxMovement = rxFreeAI.GetMovementSystem();
        const GLYNT_FreeAI_Threat& rxThreat = rxFreeAI.GetThreat();
        GLYNT_FreeAI_GoToData xRequest;
        // No callback is given: the step ends by the timer set below, whether or not the NPC has
        // arrived by then.
        xRequest.Initialise(xStep, URGENCY_MOVE, nullptr, nullptr);
        xRequest.m_uFaceTargetGuid = rxThreat.m_uGuid;
        xRequest.m_xFaceTargetPosition = rxThreat.m_xPosition;
        xRequest.SetFlags(GLYNT_FreeAI_GoToData::FLAG_FACE_TARGET);
        // Cleared explicitly, so that the request goes out without this flag whatever Initialise
        // set.
        xRequest.ClearFlags(GLYNT_FreeAI_GoToData::FLAG_CHECK_FACE_SIDE);
        if (!pxMovement || !pxMovement->GoTo(xRequest))
            return false;
    }
    // Staying put takes the same second as a step, so UpdateStepInCover need not know which of the
    // two was chosen.
    rxFreeAI.SetSubStateTimer(COVER_STEP_SECONDS);
    m_eFreeAIAlertedState = eState;
    return true;
}

void GLYNT_FreeAI_StateMachine::UpdateStepInCover()
{
    TEVRA_ASSERT(m_eFreeAIAlertedState == GLYNT_FREEAI_ALERTED_STATE_INCREASE_COVER ||
                     m_eFreeAIAlertedState == GLYNT_FREEAI_ALERTED_STATE_DECREASE_COVER,
                 "Unexpected State");
    if (CountDown())
        ChooseAlertedState(GLYNT_FREEAI_CHOICE_IN_COVER);
}

// ---------------------------------------------------------------------------------------------------------------
// The dive
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_FreeAI_StateMachine::EnterDive()
{
    TEVRA_ASSERT(m_eFreeAIState == GLYNT_FREEAI_STATE_ALERTED, "Unexpected State");
    GLYNT_FreeAI_System& rxFreeAI = FreeAI();
    const GLYNT_FreeAI_Threat& rxThreat = rxFreeAI.GetThreat();
    const Tevra_Vector_3 xPosition = FeetOf(*m_pxOwner);
    const GLYNT_FreeAI_WeaponManager* pxWeapons = rxFreeAI.GetWeaponManager();
    const f32 fDistanceSquared = DistanceSquared(xPosition, rxThreat.m_xPosition);
    // A distance of zero must be refused, because the arc is divided by the distance further down.
    // An NPC that is busy with its weapon or wants to reload does not dive either.
    if (!rxThreat.IsValid() || fDistanceSquared > DIVE_RANGE_SQUARED || fDistanceSquared <= 0.0f || !pxWeapons ||
        pxWeapons->IsBusy() || pxWeapons->WantsReload())
        return false;

    // A dive from standing, or a roll.
    f32 fArc = ROLL_ARC;
    // Written before the remaining tests, so a refused dive still changes it. It has meaning only
    // while the dive is the current sub-state.
    m_uDiveKind = DIVE_KIND_ROLL;
    // Three in four dives from standing are real dives and the rest are rolls; from any other
    // posture it is always a roll.
    if (Tevra_Random::GetFloat() < STANDING_DIVE_CHANCE && m_pxOwner->GetPosture() == POSTURE_STANDING)
    {
        m_uDiveKind = DIVE_KIND_STANDING;
        fArc = STANDING_DIVE_ARC;
    }

    // The side: towards close cover from a threat that sees the NPC, away from a player's aim; else a side from
    // which the NPC still sees its threat.
    bool bSide = Tevra_Random::GetFloat() < 0.5f;
    const Tevra_Guid uSelf = m_pxOwner->GetGuid();
    // Through the whole dive, side true is left, a positive angle and FLAG_DIVE_B; false is right,
    // a negative angle and FLAG_DIVE_A. The coin toss above stands where none of the tests below
    // settles the side, such as a seen threat that is no player with cover on both sides.
    if (rxThreat.IsSeen())
    {
        const bool bCoverSide0 = GLYNT_FreeAI_LOSManager::HasCloseCoverRight(uSelf, fArc);
        const bool bCoverSide1 = GLYNT_FreeAI_LOSManager::HasCloseCoverLeft(uSelf, fArc);
        if (bCoverSide1 && !bCoverSide0)
            bSide = Tevra_Random::GetFloat() < COVER_SIDE_CHANCE;
        else if (bCoverSide0 && !bCoverSide1)
            bSide = Tevra_Random::GetFloat() < 1.0f - COVER_SIDE_CHANCE;
        else if (const GLYNT_ServerEntity_Player* pxPlayer = GLYNT_ServerEntity_Player::FindPlayer(rxThreat.m_uGuid))
        {
            Tevra_Vector_3 xToNPC = xPosition - rxThreat.m_xPosition;
            xToNPC.Normalise();
            const Tevra_Vector_3 xFacing = pxPlayer->GetFacing();
            // Reached only when cover does not favour one side. The whole dive is given up here,
            // not just the choice of side.
            if (xFacing.DotProduct(xToNPC) < AIMED_AT_DOT)
                return false; // not aimed at: no need to dive
            const f32 fCross = xFacing.z * xToNPC.x - xFacing.x * xToNPC.z;
            bSide = Tevra_Random::GetFloat() < (fCross < 0.0f ? AWAY_FROM_AIM_CHANCE : 1.0f - AWAY_FROM_AIM_CHANCE);
        }
    }
    else
    {
        const bool bSees0 = GLYNT_FreeAI_LOSManager::CanSeeThreatFromRight(uSelf, fArc);
        const bool bSees1 = GLYNT_FreeAI_LOSManager::CanSeeThreatFromLeft(uSelf, fArc);
        if (!bSees0 && !bSees1)
            return false;
        // If both sides keep the threat in view, the coin toss decides.
        if (bSees0 != bSees1)
            bSide = bSees1;
    }

    // Round the threat along an arc of that length.
    const Tevra_Vector_3 xOffset = xPosition - rxThreat.m_xPosition;
    // Arc length over radius gives the angle. With the threat 10 m away on level ground and an arc
    // of 2 m, side true turns the offset (0, 0, 10) by 0.2 radians to about (1.99, 0, 9.80), still
    // 10 m from the threat.
    const f32 fAngle = (bSide ? 1.0f : -1.0f) * fArc / std::sqrt(fDistanceSquared);
    const f32 fCos = std::cos(fAngle);
    const f32 fSin = std::sin(fAngle);
    const Tevra_Vector_3 xTurned(xOffset.x * fCos + xOffset.z * fSin, xOffset.y, -xOffset.x * fSin + xOffset.z * fCos);
    const Tevra_Vector_3 xLanding = rxThreat.m_xPosition + xTurned;
    // The landing is worked out only to test whether the dive has room. It is not stored, and the
    // animation carries the NPC in UpdateDive.
    if (!rxFreeAI.IsInsideHome(xLanding))
        return false;
    Tevra_AI_Navigation_System& rxNavigation = Tevra_AI_Navigation_System::GetCurrentHandler();
    GLYNT_FreeAI_MovementSystem* pxMovement = rxFreeAI.GetMovementSystem();
    if (!rxNavigation.AreWaypointsValid() || !pxMovement)
        return false;
    const s32 iWaypoint = pxMovement->GetCurrentWaypoint();
    // The way to the landing must be walkable in a straight line from the NPC's current waypoint,
    // so an NPC without one cannot dive.
    if (iWaypoint < 0 || !GLYNT_FreeAI_PathSmoothing::StraightWalk(xPosition, xLanding, iWaypoint))
        return false;
    // The landing may not lie on another floor, nor on a stair or a slope much above or below.
    const Tevra_AI_Navigation_Waypoint* pxFrom =
        rxNavigation.GetWaypoint(rxNavigation.FindWaypointAtPosition(xPosition));
    const Tevra_AI_Navigation_Waypoint* pxTo = rxNavigation.GetWaypoint(rxNavigation.FindWaypointAtPosition(xLanding));
    // The heights compared are those of the two waypoints, not of the feet and the computed
    // landing, which keeps the NPC's height relative to the threat.
    if (!pxFrom || !pxTo || std::fabs(pxFrom->m_xPosition.y - pxTo->m_xPosition.y) > DIVE_MAX_HEIGHT_CHANGE)
        return false;

    // Both flags are cleared before one is set, because UpdateDive tests FLAG_DIVE_A alone and
    // takes its absence as the other side.
    rxFreeAI.ClearFlags(GLYNT_FreeAI_System::FLAGS_DIVING);
    rxFreeAI.SetFlags(bSide ? GLYNT_FreeAI_System::FLAG_DIVE_B : GLYNT_FreeAI_System::FLAG_DIVE_A);
    m_fDiveTime = 0.0f;
    m_eFreeAIAlertedState = GLYNT_FREEAI_ALERTED_STATE_DIVE;
    return true;
}

void GLYNT_FreeAI_StateMachine::UpdateDive()
{
    TEVRA_ASSERT(m_eFreeAIAlertedState == GLYNT_FREEAI_ALERTED_STATE_DIVE, "Unexpected State");
    GLYNT_FreeAI_System& rxFreeAI = FreeAI();
    const GLYNT_FreeAI_Threat& rxThreat = rxFreeAI.GetThreat();
    if (rxThreat.IsValid())
    {
        Tevra_Vector_3 xDirection = rxThreat.m_xPosition - FeetOf(*m_pxOwner);
        xDirection.Normalise();
        // Turning towards the threat throughout bends the dive round it, since the animation's
        // velocity is applied in the NPC's own orientation below.
        rxFreeAI.GetMovementSystem()->TurnTowards(xDirection, DIVE_TURN_RATE);
    }

    // The animation, and the action request that plays it on every machine.
    u32 uMove = rxFreeAI.HasFlags(GLYNT_FreeAI_System::FLAG_DIVE_A) ? 1 : 0;
    // A roll ends low, so the NPC is put into a crouch from its first frame. A dive from standing
    // leaves the posture alone.
    if (m_uDiveKind == DIVE_KIND_ROLL)
        m_pxOwner->SetPosture(POSTURE_CROUCHED);
    else if (m_uDiveKind == DIVE_KIND_STANDING)
        uMove += 2;
    else
    {
        TEVRA_FAIL("unknown dive type");
        uMove = 0;
    }
    const u32 uAnimation = DIVE_ANIMATION_FIRST + uMove;
    m_pxOwner->SetActionRequest(DIVE_REQUEST_FIRST + uMove);

    // The NPC moves as the animation's root does. The animations are the level's: one that is missing or without a
    // length ends the dive at once, one without movement leaves the NPC where it is.
    f32 fProgress = 1.0f;
    f32 fDuration = 0.0f;
    const GLYNT_HumanAnimLookup::Result eFound = GLYNT_HumanAnimLookup::GetDuration(uAnimation, fDuration);
    const u32 uSelf = static_cast<u32>(m_pxOwner->GetGuid());
    if (eFound == GLYNT_HumanAnimLookup::RESULT_NO_TABLE)
        Tevra_InputRefusal::Report("NPC(%u): no human animation table to dive by", uSelf);
    else if (eFound != GLYNT_HumanAnimLookup::RESULT_FOUND)
        Tevra_InputRefusal::Report("NPC(%u): no dive animation %u", uSelf, uAnimation);
    else if (!(fDuration > DIVE_MIN_DURATION))
        Tevra_InputRefusal::Report("NPC(%u): dive animation %u has no duration", uSelf, uAnimation);
    else
    {
        // Time is added after this, so the first frame shows the start of the animation. With a
        // duration of 0.8 s, 0.4 s gives 0.5, and from 0.8 s on it is 1 and the dive is over.
        fProgress = std::min(m_fDiveTime / fDuration, 1.0f);
        Tevra_Vector_3 xVelocity;
        // Lacking movement does not end the dive: the progress is already known, so it runs its
        // full time without a velocity being set here.
        if (GLYNT_HumanAnimLookup::GetRootVelocity(uAnimation, fProgress, xVelocity) !=
            GLYNT_HumanAnimLookup::RESULT_FOUND)
            Tevra_InputRefusal::Report("NPC(%u): dive animation %u has no movement", uSelf, uAnimation);
        else if (!(xVelocity.Magnitude() < DIVE_MAX_SPEED))
            Tevra_InputRefusal::Report("NPC(%u): dive animation %u moves at over %.0f m/s", uSelf, uAnimation,
                                       static_cast<double>(DIVE_MAX_SPEED));
        else
            m_pxOwner->SetVelocity(m_pxOwner->GetOrientation().Transform(xVelocity));
    }
    m_fDiveTime += Tevra_Timers::GetGameFrameTime();

    if (fProgress >= 1.0f)
    {
        rxFreeAI.ClearFlags(GLYNT_FreeAI_System::FLAGS_DIVING);
        m_pxOwner->SetActionRequest(0);
        // The velocity was set by hand each frame, so it must be cleared by hand or the NPC would
        // leave the dive with the last one.
        m_pxOwner->SetVelocity(Tevra_Vector_3());
        if (GLYNT_FreeAI_WeaponManager* pxWeapons = rxFreeAI.GetWeaponManager())
            pxWeapons->RestartFireTimers();
        // This comes last because the choice may start another dive, whose flags the clearing
        // above would otherwise wipe out.
        ChooseAlertedState(GLYNT_FREEAI_CHOICE_DEFAULT);
    }
}
