/*
 * Chooses what a scripted actor's combat behaviour does, by a state machine over idle, scanning,
 * reload, attack, look-at, gun turret and special attack. Think runs ThinkOnce again while it
 * returns true, up to MAX_THINK_PASSES, so a finished state can hand over within one think.
 * Special attacks arrive by message, wait in the pending fields and are passed to the behaviour by
 * a later think. EnterState swaps the behaviour, after which the caller sets the target on the new
 * one.
 */
#include "Game/Independent/AI/Strategy/GLYNT_AI_Strategy_Gamescene.h"

#include "Game/Independent/AI/Strategy/GLYNT_AI_StrategyWorld.h"
#include "Game/Independent/AI/System/GLYNT_AI_Message.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Tevra_Random.h"
#include "Independent/Debugging/Tevra_Assert.h"

#include <bit>
#include <cmath>

GLYNT_AI_Strategy_Gamescene::GLYNT_AI_Strategy_Gamescene(GLYNT_AI_System* pxParentSystem)
    : GLYNT_AI_Strategy(GLYNT_AI_STRATEGY_GAMESCENE, pxParentSystem)
{
}

void GLYNT_AI_Strategy_Gamescene::Initialise()
{
    GLYNT_AI_Strategy::Initialise();
    m_eState = STATE_IDLE;
    m_uTargetGuid = TEVRA_GUID_UNREGISTERED;
    ClearPendingSpecialAttack();
    SetBehaviour(GLYNT_AI_BEHAVIOUR_TYPE_MOVEMENT, GLYNT_AI_BEHAVIOUR_MOVEMENT_GAMESCENE);
    SetBehaviour(GLYNT_AI_BEHAVIOUR_TYPE_COMBAT, GLYNT_AI_BEHAVIOUR_COMBAT_IDLE);
}

// The type alone marks a request as pending; position and guid are reset with it so that saves
// hold no stale values.
void GLYNT_AI_Strategy_Gamescene::ClearPendingSpecialAttack()
{
    m_ePendingSpecialAttack = SPECIAL_ATTACK_NONE;
    m_xPendingPosition = Tevra_Vector_3(0.0f, 0.0f, 0.0f);
    m_uPendingGuid = TEVRA_GUID_UNREGISTERED;
}

// Attack, look-at and reload keep the old target guid, so callers that have a new one write it
// after this call. Like the table lookup, this relies on eState being below NUM_STATES.
void GLYNT_AI_Strategy_Gamescene::EnterState(u32 eState)
{
    m_eState = eState;
    SetCombatBehaviour(STATE_BEHAVIOURS[eState]);
    if (eState == STATE_IDLE || eState == STATE_SCANNING)
        m_uTargetGuid = TEVRA_GUID_UNREGISTERED;
    if (eState == STATE_ATTACK)
        GLYNT_AI_StrategyWorld::Get().OnAttackChosen(*this);
}

// Nothing is carried out here: the request is stored for the next think, and a second one arriving
// before then replaces the first. An unknown type returns early and does not reach the base class,
// while other messages, stored requests included, do.
void GLYNT_AI_Strategy_Gamescene::HandleMessage(const GLYNT_AI_Message& xMessage)
{
    if (xMessage.GetID() == GLYNT_AI_MESSAGE_SPECIAL_ATTACK)
    {
        const u32 uType = xMessage.GetWord(1);
        if (!TEVRA_VERIFY(uType < NUM_SPECIAL_ATTACK_TYPES, "Unknown special attack type: discarded"))
            return;
        TEVRA_ASSERT(m_ePendingSpecialAttack == SPECIAL_ATTACK_NONE,
                     "Multiple special attacks queued. System will discard first one");
        m_ePendingSpecialAttack = uType;
        m_xPendingPosition = Tevra_Vector_3(xMessage.GetFloat(2), xMessage.GetFloat(3), xMessage.GetFloat(4));
        m_uPendingGuid = xMessage.GetWord(5);
    }
    GLYNT_AI_Strategy::HandleMessage(xMessage);
}

void GLYNT_AI_Strategy_Gamescene::Think()
{
    for (u32 uPass = 0; uPass < MAX_THINK_PASSES; ++uPass)
    {
        if (!ThinkOnce())
            return;
    }
}

// True means the state was changed and the caller must stop, returning rbThinkAgain. The turret is
// tested first, so a pending special attack stays stored until the actor leaves the gun. A special
// attack asks for another pass so that its behaviour gets the request in the same think.
bool GLYNT_AI_Strategy_Gamescene::CheckTurretAndSpecialAttack(bool& rbThinkAgain)
{
    GLYNT_AI_StrategyWorld& rxWorld = GLYNT_AI_StrategyWorld::Get();
    rbThinkAgain = false;
    if (rxWorld.IsOnGunTurret(*this))
    {
        EnterState(STATE_USING_GUNTURRET);
        return true;
    }
    if (m_ePendingSpecialAttack != SPECIAL_ATTACK_NONE)
    {
        EnterState(STATE_SPECIAL_ATTACK);
        rbThinkAgain = true;
        return true;
    }
    return false;
}

bool GLYNT_AI_Strategy_Gamescene::ThinkOnce()
{
    GLYNT_AI_StrategyWorld& rxWorld = GLYNT_AI_StrategyWorld::Get();
    bool bThinkAgain = false;
    switch (m_eState)
    {
    case STATE_IDLE:
    case STATE_SCANNING:
    {
        if (CheckTurretAndSpecialAttack(bThinkAgain))
            return bThinkAgain;
        // An empty magazine comes before any target, so this is asked ahead of the search.
        if (rxWorld.WantsReload(*this, false))
        {
            EnterState(STATE_RELOAD);
            return false;
        }
        GLYNT_AI_StrategyLink xLink;
        bool bConfirmed = false;
        const bool bFound = rxWorld.FindBestTarget(*this, xLink, bConfirmed);
        // A magazine that is merely low is reloaded only while there is no confirmed target; with
        // one, the actor fights on with what is left.
        if (!bConfirmed && rxWorld.WantsReload(*this, true))
        {
            EnterState(STATE_RELOAD);
            return false;
        }
        if (bFound && xLink.IsSeen())
        {
            EnterState(STATE_ATTACK);
            m_uTargetGuid = xLink.m_uGuid;
            SetCombatTarget(m_uTargetGuid);
        }
        else if (bFound && rxWorld.GetTeam(*this) != 0)
        {
            // Team 0 does not get here: with a link that is not seen it keeps its present state,
            // and since something was found it does not switch between idle and scanning either.
            EnterState(STATE_LOOK_AT);
            m_uTargetGuid = xLink.m_uGuid;
            SetCombatTarget(m_uTargetGuid);
        }
        else if (!bFound)
        {
            // Idle and scanning differ by this test: standing still for longer than
            // SCAN_AFTER_STILL starts the scan, and moving again ends it.
            const bool bStill = rxWorld.GetTimeSinceMoved(*this) > SCAN_AFTER_STILL;
            if (bStill && m_eState == STATE_IDLE)
                EnterState(STATE_SCANNING);
            else if (!bStill && m_eState == STATE_SCANNING)
                EnterState(STATE_IDLE);
        }
        return false;
    }
    case STATE_RELOAD:
    {
        // A reload that could not be built has nothing to wait for.
        const GLYNT_AI_Behaviour* pxReload = GetBehaviour(GLYNT_AI_BEHAVIOUR_TYPE_COMBAT);
        if (!pxReload || pxReload->IsFinished())
        {
            // Thinking again lets idle choose the next action at once. Idle clears the target, so
            // it is searched for anew.
            EnterState(STATE_IDLE);
            return true;
        }
        return false;
    }
    case STATE_ATTACK:
    {
        if (CheckTurretAndSpecialAttack(bThinkAgain))
            return bThinkAgain;
        if (rxWorld.WantsReload(*this, false))
        {
            // The target is handed to the reload behaviour too, so the actor keeps it through the
            // reload.
            const Tevra_Guid uTarget = m_uTargetGuid;
            EnterState(STATE_RELOAD);
            SetCombatTarget(uTarget);
            return false;
        }
        GLYNT_AI_StrategyLink xCurrent;
        // The attack lasts while the actor's own link says the target is seen; a missing link
        // counts as lost.
        if (rxWorld.GetSenseLink(*this, m_uTargetGuid, xCurrent) && xCurrent.IsSeen())
        {
            // About one think in RETARGET_DRAW_RANGE looks for a better target; on the others the
            // current one is kept without a search.
            if (Tevra_Random::NextSecondary() % RETARGET_DRAW_RANGE == 0)
            {
                GLYNT_AI_StrategyLink xBest;
                bool bConfirmed = false;
                if (rxWorld.FindBestTarget(*this, xBest, bConfirmed) && xBest.m_uGuid != m_uTargetGuid)
                {
                    m_uTargetGuid = xBest.m_uGuid;
                    SetCombatTarget(m_uTargetGuid);
                }
            }
        }
        else
        {
            // There is no second pass here, so a new target is chosen on the next think.
            EnterState(STATE_IDLE);
        }
        return false;
    }
    case STATE_LOOK_AT:
    {
        if (CheckTurretAndSpecialAttack(bThinkAgain))
            return bThinkAgain;
        GLYNT_AI_StrategyLink xLink;
        bool bConfirmed = false;
        // With nothing left to look at, idle runs in the same think and can start a reload or a
        // special attack.
        if (!rxWorld.FindBestTarget(*this, xLink, bConfirmed))
        {
            EnterState(STATE_IDLE);
            return true;
        }
        if (xLink.IsSeen())
        {
            EnterState(STATE_ATTACK);
            m_uTargetGuid = xLink.m_uGuid;
            SetCombatTarget(m_uTargetGuid);
        }
        else
        {
            // The best link may now name another entity, so the target is refreshed although the
            // state stays the same.
            m_uTargetGuid = xLink.m_uGuid;
            SetCombatTarget(m_uTargetGuid);
        }
        return false;
    }
    case STATE_USING_GUNTURRET:
        // Neither targets nor reloads are considered on the gun; leaving it goes through idle.
        if (!rxWorld.IsOnGunTurret(*this))
            EnterState(STATE_IDLE);
        return false;
    case STATE_SPECIAL_ATTACK:
    {
        GLYNT_AI_Behaviour* pxSpecial = GetBehaviour(GLYNT_AI_BEHAVIOUR_TYPE_COMBAT);
        if (!pxSpecial)
        {
            // No special attack can be carried out: the request is dropped rather than asked for again forever.
            ClearPendingSpecialAttack();
            EnterState(STATE_IDLE);
            return false;
        }
        // Tested before the hand-over below. A request that arrived as the last attack finished
        // stays pending, and the extra pass through idle finds it and enters this state again with
        // a new behaviour.
        if (pxSpecial->IsFinished())
        {
            EnterState(STATE_IDLE);
            return true;
        }
        // Each request is handed over once and then cleared; later thinks just wait for the
        // behaviour to finish.
        if (m_ePendingSpecialAttack != SPECIAL_ATTACK_NONE)
        {
            pxSpecial->SetSpecialAttack(m_ePendingSpecialAttack, m_xPendingPosition, m_uPendingGuid);
            ClearPendingSpecialAttack();
        }
        return false;
    }
    default:
        TEVRA_FAIL("Unhandled state");
        return false;
    }
}

void GLYNT_AI_Strategy_Gamescene::SaveOwn(Tevra_Chunk_Stream& rxCursor) const
{
    // The target comes before the state here, unlike in the civilian strategy. LoadOwn takes the
    // seven words by position: target, state, attack type, x, y, z, guid.
    rxCursor << m_uTargetGuid << m_eState << m_ePendingSpecialAttack << m_xPendingPosition.x << m_xPendingPosition.y
             << m_xPendingPosition.z << m_uPendingGuid;
}

bool GLYNT_AI_Strategy_Gamescene::LoadOwn(Tevra_Chunk_Stream& rxCursor)
{
    u32 auWords[OWN_SAVE_SIZE / 4] = {};
    if (!GLYNT_AI_Behaviour::ReadSavedWords(rxCursor, auWords, OWN_SAVE_SIZE / 4))
        return false;
    // The position was saved as raw float bits, so the words are reinterpreted, not converted.
    const Tevra_Vector_3 xPosition(std::bit_cast<f32>(auWords[3]), std::bit_cast<f32>(auWords[4]),
                                   std::bit_cast<f32>(auWords[5]));
    // A state out of range would later miss every case in ThinkOnce.
    if (auWords[1] >= NUM_STATES || auWords[2] >= NUM_SPECIAL_ATTACK_TYPES)
        return false;
    // NaN or infinity would otherwise be handed to the special attack as its position.
    if (!std::isfinite(xPosition.x) || !std::isfinite(xPosition.y) || !std::isfinite(xPosition.z))
        return false;
    // Reached once all checks have passed, so a refused save leaves no member half loaded.
    m_uTargetGuid = auWords[0];
    m_eState = auWords[1];
    m_ePendingSpecialAttack = auWords[2];
    m_xPendingPosition = xPosition;
    m_uPendingGuid = auWords[6];
    return true;
}
