// The alerted state of the free-AI state machine: the frame's dispatch to the current sub-state, the rule for when
// the NPC fires, and the weighted choice of the next sub-state.

#include "Game/Independent/AI/FreeAI/StateMachine/GLYNT_FreeAI_StateMachine.h"

#include "Game/Independent/AI/FreeAI/GLYNT_FreeAI_System.h"
#include "Game/Independent/AI/FreeAI/GLYNT_FreeAI_WeaponManager.h"
#include "Game/Independent/AI/FreeAI/Movement/GLYNT_FreeAI_GoToData.h"
#include "Game/Independent/AI/FreeAI/Movement/GLYNT_FreeAI_MovementSystem.h"
#include "Game/Independent/Entity/Actor/Human/NPC/GLYNT_ServerEntity_NPC.h"
#include "Independent/Core/Tevra_Random.h"
#include "Independent/Debugging/Tevra_Assert.h"

namespace
{
// The weights by reason, then whether the threat is seen (type 8), then the NPC's alerted profile; a row has a weight
// per sub-state, by value. A weight of 0 is never tried.
constexpr u32 NUM_SEEN = 2;
// The width of a row. A new sub-state needs a column in each row: C++ fills missing trailing
// values with 0, so a forgotten one compiles and the sub-state is just never favoured.
constexpr u32 NUM_STATES = GLYNT_FREEAI_ALERTED_STATE_NUM;
using WeightRow = f32[NUM_STATES];
constexpr u32 NUM_PROFILES = GLYNT_FreeAI_StateMachine::NUM_PROFILES;
// Only the proportions within a row matter, so rows need not share a sum. Some sub-states depend
// on the situation: reloading has weight only in cover or hiding with the threat unseen, chasing
// and flanking only while it is unseen, and increasing cover only in cover with the threat seen,
// where decreasing cover is its unseen counterpart. Each row needs at least one positive weight,
// or ChooseAlertedState has nothing to roll for.
constexpr WeightRow s_aafAlertedStateWeights[GLYNT_FREEAI_CHOICE_NUM][NUM_SEEN][NUM_PROFILES] = {
    // Entering alerted, or a sub-state ended without a spot to hold.
    {{{75, 0, 0, 25, 25, 75, 25, 10, 30, 0, 0, 0, 0, 0, 0, 0},
      {50, 0, 0, 50, 50, 50, 50, 20, 20, 0, 0, 0, 0, 0, 0, 0},
      {0, 0, 0, 100, 100, 0, 100, 40, 0, 0, 0, 0, 0, 0, 0, 0},
      {100, 0, 0, 0, 0, 100, 0, 0, 40, 0, 0, 0, 0, 0, 0, 0}},
     {{30, 75, 0, 0, 25, 0, 0, 10, 30, 0, 0, 0, 0, 0, 10, 10},
      {20, 50, 0, 0, 50, 0, 0, 20, 20, 0, 0, 0, 0, 0, 20, 20},
      {0, 0, 0, 0, 100, 0, 0, 40, 0, 0, 0, 0, 0, 0, 40, 40},
      {40, 100, 0, 0, 0, 0, 0, 0, 40, 0, 0, 0, 0, 0, 0, 0}}},
    // In cover.
    {{{75, 0, 25, 0, 10, 30, 10, 10, 0, 25, 0, 25, 0, 0, 0, 0},
      {50, 0, 50, 0, 20, 20, 20, 20, 0, 50, 0, 50, 0, 0, 0, 0},
      {0, 0, 100, 0, 40, 0, 40, 40, 0, 100, 0, 100, 0, 0, 0, 0},
      {100, 0, 0, 0, 0, 40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
     {{30, 75, 0, 0, 0, 30, 0, 10, 30, 25, 25, 0, 0, 0, 0, 0},
      {20, 50, 0, 0, 0, 20, 0, 20, 20, 50, 50, 0, 0, 0, 0, 0},
      {0, 0, 0, 0, 0, 0, 0, 40, 0, 100, 100, 0, 0, 0, 0, 0},
      {40, 100, 0, 0, 0, 40, 0, 0, 40, 0, 0, 0, 0, 0, 0, 0}}},
    // In hiding.
    {{{10, 0, 25, 30, 0, 0, 25, 10, 0, 0, 0, 0, 75, 0, 0, 0},
      {20, 0, 50, 20, 0, 0, 50, 20, 0, 0, 0, 0, 50, 0, 0, 0},
      {40, 0, 100, 0, 0, 0, 100, 40, 0, 0, 0, 0, 0, 0, 0, 0},
      {0, 0, 0, 40, 0, 0, 0, 0, 0, 0, 0, 0, 100, 0, 0, 0}},
     {{75, 0, 0, 0, 0, 0, 0, 10, 30, 0, 0, 0, 0, 25, 10, 25},
      {50, 0, 0, 0, 0, 0, 0, 20, 20, 0, 0, 0, 0, 50, 20, 50},
      {0, 0, 0, 0, 0, 0, 0, 40, 0, 0, 0, 0, 0, 100, 40, 100},
      {100, 0, 0, 0, 0, 0, 0, 0, 40, 0, 0, 0, 0, 0, 0, 0}}},
    // After a reaction: the same whether the threat is seen or not.
    {{{0, 30, 0, 0, 0, 30, 0, 25, 75, 0, 0, 0, 0, 25, 0, 25},
      {0, 20, 0, 0, 0, 20, 0, 50, 50, 0, 0, 0, 0, 50, 0, 50},
      {0, 0, 0, 0, 0, 0, 0, 100, 0, 0, 0, 0, 0, 100, 0, 100},
      {0, 40, 0, 0, 0, 40, 0, 0, 100, 0, 0, 0, 0, 0, 0, 0}},
     {{0, 30, 0, 0, 0, 30, 0, 25, 75, 0, 0, 0, 0, 25, 0, 25},
      {0, 20, 0, 0, 0, 20, 0, 50, 50, 0, 0, 0, 0, 50, 0, 50},
      {0, 0, 0, 0, 0, 0, 0, 100, 0, 0, 0, 0, 0, 100, 0, 100},
      {0, 40, 0, 0, 0, 40, 0, 0, 100, 0, 0, 0, 0, 0, 0, 0}}},
};
} // namespace

f32 GLYNT_FreeAI_StateMachine::GetAlertedStateWeight(GLYNT_FreeAI_AlertedChoiceReason eReason, bool bThreatSeen,
                                                     u32 uProfile, GLYNT_FreeAI_AlertedState eState)
{
    // Values outside the table, GLYNT_FREEAI_ALERTED_STATE_NONE among them, weigh 0 and never
    // reach the array.
    if (eReason < 0 || eReason >= GLYNT_FREEAI_CHOICE_NUM || uProfile >= NUM_PROFILES || eState < 0 ||
        eState >= GLYNT_FREEAI_ALERTED_STATE_NUM)
        return 0.0f;
    // For example, in cover with the threat seen, profile 2 and
    // GLYNT_FREEAI_ALERTED_STATE_HEAD_FOR_COVER give 40.
    return s_aafAlertedStateWeights[eReason][bThreatSeen ? 1 : 0][uProfile][eState];
}

// ---------------------------------------------------------------------------------------------------------------
// The frame
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_FreeAI_StateMachine::UpdateAlerted()
{
    TEVRA_ASSERT(m_eFreeAIState == GLYNT_FREEAI_STATE_ALERTED, "Unexpected State");
    GLYNT_FreeAI_System& rxFreeAI = FreeAI();
    const bool bDiving = rxFreeAI.IsDiving();
    // The threat may vanish in mid-dive, so its loss alone does not end the alerted state; the
    // test passes once the dive is over.
    if (!rxFreeAI.GetThreat().IsValid() && !bDiving)
    {
        EnterIdle();
        return;
    }
    // A dive runs to its end whatever else happens.
    if (bDiving)
        m_eFreeAIAlertedState = GLYNT_FREEAI_ALERTED_STATE_DIVE;
    // Running from a grenade comes first: the sub-state waits for the flight to end.
    else if (IsFleeing())
        return;
    // A walk the sub-state started that stopped short (another walk took its place and ended) leaves nothing to
    // wait for: the NPC thinks again.
    else if (IsMovingSubState(m_eFreeAIAlertedState) && !rxFreeAI.IsGoToUnderWay())
    {
        ChooseAlertedState(GLYNT_FREEAI_CHOICE_DEFAULT);
        // The sub-state just chosen takes its first step on the next Update, not in the frame it
        // was entered.
        return;
    }
    UpdateAlertedSubState(m_eFreeAIAlertedState);

    // The NPC fires from the sub-states that hold still facing a threat it sees.
    const GLYNT_FreeAI_Threat& rxThreat = rxFreeAI.GetThreat();
    // The step above may have left the alerted state or lost the threat, so both are tested again
    // here, after it.
    if (m_eFreeAIState != GLYNT_FREEAI_STATE_ALERTED || !rxThreat.IsValid() ||
        rxThreat.m_iType != GLYNT_FreeAI_Threat::TYPE_SEEN)
        return;
    // Reads the sub-state as the step left it: an NPC that has just moved from reloading to a
    // basic attack can fire in this same frame.
    switch (m_eFreeAIAlertedState)
    {
    case GLYNT_FREEAI_ALERTED_STATE_BASIC_ATTACK:
    case GLYNT_FREEAI_ALERTED_STATE_IN_COVER:
    case GLYNT_FREEAI_ALERTED_STATE_CROUCHED:
    case GLYNT_FREEAI_ALERTED_STATE_PRONE: FireAtThreat(); break;
    default: break;
    }
}

bool GLYNT_FreeAI_StateMachine::IsFleeing() const
{
    const GLYNT_FreeAI_MovementSystem* pxMovement = FreeAI().GetMovementSystem();
    // The grenade flag counts only while a go-to is under way, so one left in the data after a
    // walk has ended does not hold the NPC up.
    return FreeAI().IsGoToUnderWay() && pxMovement &&
           pxMovement->GetGoToData().HasFlags(GLYNT_FreeAI_GoToData::FLAG_GRENADE);
}

// UpdateAlerted chooses again when one of these has no go-to under way. A walking sub-state left
// out of the list could wait for ever on a walk that was replaced, and a stationary one put in it
// would be dropped on its first update.
bool GLYNT_FreeAI_StateMachine::IsMovingSubState(GLYNT_FreeAI_AlertedState eState)
{
    switch (eState)
    {
    case GLYNT_FREEAI_ALERTED_STATE_CHASE_ENEMY:
    case GLYNT_FREEAI_ALERTED_STATE_CLOSER_COVER:
    case GLYNT_FREEAI_ALERTED_STATE_CHARGE:
    case GLYNT_FREEAI_ALERTED_STATE_FLANK:
    case GLYNT_FREEAI_ALERTED_STATE_HEAD_FOR_COVER:
    case GLYNT_FREEAI_ALERTED_STATE_HEAD_FOR_HIDING: return true;
    default: return false;
    }
}

void GLYNT_FreeAI_StateMachine::FireAtThreat()
{
    GLYNT_FreeAI_WeaponManager* pxWeapons = FreeAI().GetWeaponManager();
    // The line of fire is tested each time, just before firing, so a friend who steps into it
    // stops the NPC on that frame.
    if (pxWeapons && !pxWeapons->IsFriendInLineOfFire(FreeAI().GetThreat().m_uGuid))
        pxWeapons->UpdateFiring();
}

void GLYNT_FreeAI_StateMachine::UpdateAlertedSubState(GLYNT_FreeAI_AlertedState eState)
{
    switch (eState)
    {
    case GLYNT_FREEAI_ALERTED_STATE_IDLE: UpdateAlertedIdle(); break;
    case GLYNT_FREEAI_ALERTED_STATE_BASIC_ATTACK: UpdateBasicAttack(); break;
    case GLYNT_FREEAI_ALERTED_STATE_RELOAD_WEAPON: UpdateReloadWeapon(); break;
    case GLYNT_FREEAI_ALERTED_STATE_CHASE_ENEMY: UpdateChaseEnemy(); break;
    case GLYNT_FREEAI_ALERTED_STATE_CLOSER_COVER:
    case GLYNT_FREEAI_ALERTED_STATE_HEAD_FOR_COVER: UpdateHeadForSpot(COVERPOINT_COVER); break;
    // A charge has no step of its own: its go-to does the work, and if that ends without a new
    // choice, UpdateAlerted makes one.
    case GLYNT_FREEAI_ALERTED_STATE_CHARGE: break;
    case GLYNT_FREEAI_ALERTED_STATE_FLANK: UpdateFlank(); break;
    case GLYNT_FREEAI_ALERTED_STATE_HEAD_FOR_HIDING: UpdateHeadForSpot(COVERPOINT_HIDING); break;
    case GLYNT_FREEAI_ALERTED_STATE_IN_COVER: UpdateInCover(); break;
    case GLYNT_FREEAI_ALERTED_STATE_INCREASE_COVER:
    case GLYNT_FREEAI_ALERTED_STATE_DECREASE_COVER: UpdateStepInCover(); break;
    case GLYNT_FREEAI_ALERTED_STATE_IN_HIDING: UpdateInHiding(); break;
    case GLYNT_FREEAI_ALERTED_STATE_DIVE: UpdateDive(); break;
    case GLYNT_FREEAI_ALERTED_STATE_CROUCHED:
    case GLYNT_FREEAI_ALERTED_STATE_PRONE: UpdateTimedPosture(); break;
    // GLYNT_FREEAI_ALERTED_STATE_NONE ends up here as well, so the alerted state is to be entered
    // through EnterAlerted, which chooses a sub-state straight away.
    default: TEVRA_FAIL("Invalid BadGuy AI State"); break;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// The choice
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_FreeAI_StateMachine::ChooseAlertedState(GLYNT_FreeAI_AlertedChoiceReason eReason)
{
    GLYNT_FreeAI_System& rxFreeAI = FreeAI();
    // Whatever walk is under way ends before the choice, so a new sub-state starts from a
    // standstill. A caller that wants a walk to go on must not come here, which is why
    // ResumeAfterReaction returns early for attractors.
    if (GLYNT_FreeAI_MovementSystem* pxMovement = rxFreeAI.GetMovementSystem())
        pxMovement->Stop();
    // Taken once, so all the tries and the fallback after them agree on whether the threat is
    // seen.
    const bool bSeen = rxFreeAI.GetThreat().m_iType == GLYNT_FreeAI_Threat::TYPE_SEEN;
    s32 iProfile = m_pxOwner->GetAlertedProfile();
    // Tested while still signed, as a negative value would turn huge in the cast to u32. Left out
    // of range, the profile would weigh 0 for every sub-state and the roll could give nothing but
    // idle.
    if (iProfile < 0 || iProfile >= static_cast<s32>(NUM_PROFILES))
        iProfile = 0; // the NPC keeps its profile in range; a stray one fights as the first
    if (eReason < 0 || eReason >= GLYNT_FREEAI_CHOICE_NUM)
    {
        TEVRA_FAIL("Unhandled choice reason");
        // Replaced for the same reason as a stray profile: an unknown reason has no weights.
        eReason = GLYNT_FREEAI_CHOICE_DEFAULT;
    }

    // An Enter method returns false when its sub-state cannot be taken up. Each try rolls all the
    // sub-states again, so the one that just refused may come up once more, and the limit on tries
    // keeps this from going on without end.
    for (u32 uTry = 0; uTry < CHOICE_TRIES; ++uTry)
    {
        // Every sub-state scores its weight times a fresh random number; ties keep the lower one.
        f32 fBestValue = -1.0f;
        GLYNT_FreeAI_AlertedState eBestState = GLYNT_FREEAI_ALERTED_STATE_NONE;
        for (s32 iState = 0; iState < GLYNT_FREEAI_ALERTED_STATE_NUM; ++iState)
        {
            const GLYNT_FreeAI_AlertedState eState = static_cast<GLYNT_FreeAI_AlertedState>(iState);
            // The highest weight is favoured but does not always win: weights of 100 and 40 with
            // random numbers 0.3 and 0.9 score 30 and 36, and the 40 is taken. The odds are not
            // the plain ratio of the weights either: with random numbers spread evenly from 0 to
            // 1, a weight of 100 beats one of 50 three times in four, not two in three.
            const f32 fValue = GetAlertedStateWeight(eReason, bSeen, static_cast<u32>(iProfile), eState) *
                               Tevra_Random::GetFloat();
            if (fValue > fBestValue)
            {
                fBestValue = fValue;
                eBestState = eState;
            }
        }
        // Each row has a positive weight, so the best value is 0 only if every positive weight
        // drew a random 0; idle, the first to beat the starting -1, is then what remains.
        TEVRA_ASSERT(fBestValue > 0.0f, "Not found a state to use");
        if (eBestState <= GLYNT_FREEAI_ALERTED_STATE_NONE || eBestState >= GLYNT_FREEAI_ALERTED_STATE_NUM)
        {
            TEVRA_FAIL("Not found a state to use");
            return EnterAlertedSubState(GLYNT_FREEAI_ALERTED_STATE_IDLE);
        }
        if (EnterAlertedSubState(eBestState))
            return true;
    }
    // Nothing took: a seen threat is faced crouching; an unseen one is chased, or waited for.
    if (bSeen)
        return EnterAlertedSubState(GLYNT_FREEAI_ALERTED_STATE_CROUCHED);
    // A chase can be refused too, so waiting in idle is the last resort.
    if (EnterAlertedSubState(GLYNT_FREEAI_ALERTED_STATE_CHASE_ENEMY))
        return true;
    return EnterAlertedSubState(GLYNT_FREEAI_ALERTED_STATE_IDLE);
}

// Returns whether the sub-state took, which ChooseAlertedState uses to decide on another roll.
// Neither of the two writes m_eFreeAIAlertedState, so that is left to the Enter method called, and
// a new sub-state's Enter method has to see to it.
bool GLYNT_FreeAI_StateMachine::EnterAlertedSubState(GLYNT_FreeAI_AlertedState eState)
{
    switch (eState)
    {
    case GLYNT_FREEAI_ALERTED_STATE_IDLE: return EnterAlertedIdle();
    case GLYNT_FREEAI_ALERTED_STATE_BASIC_ATTACK: return EnterBasicAttack();
    case GLYNT_FREEAI_ALERTED_STATE_RELOAD_WEAPON: return EnterReloadWeapon();
    case GLYNT_FREEAI_ALERTED_STATE_CHASE_ENEMY: return EnterChaseEnemy();
    case GLYNT_FREEAI_ALERTED_STATE_CLOSER_COVER: return EnterCloserCover();
    case GLYNT_FREEAI_ALERTED_STATE_CHARGE: return EnterCharge();
    case GLYNT_FREEAI_ALERTED_STATE_FLANK: return EnterFlank();
    case GLYNT_FREEAI_ALERTED_STATE_HEAD_FOR_COVER: return EnterHeadForCover();
    case GLYNT_FREEAI_ALERTED_STATE_HEAD_FOR_HIDING: return EnterHeadForHiding();
    case GLYNT_FREEAI_ALERTED_STATE_IN_COVER: return EnterInCover();
    // Both directions share one method, told apart by the flag: true for more cover, false for
    // less.
    case GLYNT_FREEAI_ALERTED_STATE_INCREASE_COVER: return EnterStepInCover(true);
    case GLYNT_FREEAI_ALERTED_STATE_DECREASE_COVER: return EnterStepInCover(false);
    case GLYNT_FREEAI_ALERTED_STATE_IN_HIDING: return EnterInHiding();
    case GLYNT_FREEAI_ALERTED_STATE_DIVE: return EnterDive();
    case GLYNT_FREEAI_ALERTED_STATE_CROUCHED: return EnterCrouched();
    case GLYNT_FREEAI_ALERTED_STATE_PRONE: return EnterProne();
    // An unknown value is reported and becomes idle, so the NPC is not left without a sub-state to
    // run.
    default: TEVRA_FAIL("Unhandled State"); return EnterAlertedIdle();
    }
}
