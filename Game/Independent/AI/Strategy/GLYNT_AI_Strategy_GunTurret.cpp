/*
 * Moves a gun turret between idling, scanning, attacking and looking. Think repeats ThinkOnce
 * until it returns false, at most MAX_THINK_PASSES times. ThinkOnce asks the strategy world about
 * the gunner and the targets and changes state through EnterState, which also picks the combat
 * behaviour. The state and the target guid are all that is remembered from one think to the next,
 * and both are saved.
 */
#include "Game/Independent/AI/Strategy/GLYNT_AI_Strategy_GunTurret.h"

#include "Game/Independent/AI/Strategy/GLYNT_AI_StrategyWorld.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Tevra_Random.h"
#include "Independent/Debugging/Tevra_Assert.h"

GLYNT_AI_Strategy_GunTurret::GLYNT_AI_Strategy_GunTurret(GLYNT_AI_System* pxParentSystem)
    : GLYNT_AI_Strategy(GLYNT_AI_STRATEGY_GUNTURRET, pxParentSystem)
{
}

void GLYNT_AI_Strategy_GunTurret::Initialise()
{
    GLYNT_AI_Strategy::Initialise();
    m_eState = STATE_IDLE;
    m_uTargetGuid = TEVRA_GUID_UNREGISTERED;
    SetBehaviour(GLYNT_AI_BEHAVIOUR_TYPE_MOVEMENT, GLYNT_AI_BEHAVIOUR_MOVEMENT_GAMESCENE);
    SetBehaviour(GLYNT_AI_BEHAVIOUR_TYPE_COMBAT, GLYNT_AI_BEHAVIOUR_COMBAT_IDLE);
}

void GLYNT_AI_Strategy_GunTurret::EnterState(u32 eState)
{
    // The state indexes STATE_BEHAVIOURS, so it must stay below NUM_STATES.
    m_eState = eState;
    SetCombatBehaviour(STATE_BEHAVIOURS[eState]);
}

void GLYNT_AI_Strategy_GunTurret::Think()
{
    for (u32 uPass = 0; uPass < MAX_THINK_PASSES; ++uPass)
    {
        if (!ThinkOnce())
            return;
    }
}

bool GLYNT_AI_Strategy_GunTurret::ThinkOnce()
{
    GLYNT_AI_StrategyWorld& rxWorld = GLYNT_AI_StrategyWorld::Get();
    switch (m_eState)
    {
    case STATE_IDLE:
        if (rxWorld.HasCountingGunner(*this))
            EnterState(STATE_SCANNING);
        return false;
    case STATE_SCANNING:
    {
        if (!rxWorld.HasCountingGunner(*this))
        {
            EnterState(STATE_IDLE);
            return false;
        }
        GLYNT_AI_StrategyLink xLink;
        bool bConfirmed = false;
        if (!rxWorld.FindBestTarget(*this, xLink, bConfirmed))
            return false;
        EnterState(xLink.IsSeen() ? STATE_ATTACK : STATE_LOOK_AT);
        m_uTargetGuid = xLink.m_uGuid;
        SetCombatTarget(m_uTargetGuid);
        return false;
    }
    case STATE_ATTACK:
    {
        if (!rxWorld.HasCountingGunner(*this))
        {
            EnterState(STATE_IDLE);
            return false;
        }
        GLYNT_AI_StrategyLink xCurrent;
        // Without a sense link the target is lost and the turret scans afresh. With a link that is
        // no longer seen it keeps the same target and only looks at it.
        if (!rxWorld.GetSenseLink(*this, m_uTargetGuid, xCurrent))
        {
            EnterState(STATE_SCANNING);
            return false;
        }
        if (!xCurrent.IsSeen())
        {
            EnterState(STATE_LOOK_AT);
            SetCombatTarget(m_uTargetGuid);
            return false;
        }
        // A better target is sought only when the draw divides evenly by RETARGET_DRAW_RANGE, so
        // the turret does not weigh its choice at every think.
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
        return false;
    }
    case STATE_LOOK_AT:
    {
        GLYNT_AI_StrategyLink xLink;
        bool bConfirmed = false;
        if (!rxWorld.FindBestTarget(*this, xLink, bConfirmed))
        {
            EnterState(STATE_IDLE);
            // Thinking again lets a turret whose gunner still counts go from looking through idle
            // to scanning within one Think.
            return true;
        }
        if (xLink.IsSeen())
            EnterState(STATE_ATTACK);
        m_uTargetGuid = xLink.m_uGuid;
        SetCombatTarget(m_uTargetGuid);
        return false;
    }
    default:
        TEVRA_FAIL("Unhandled state");
        return false;
    }
}

void GLYNT_AI_Strategy_GunTurret::SaveOwn(Tevra_Chunk_Stream& rxCursor) const
{
    rxCursor << m_eState << m_uTargetGuid;
}

bool GLYNT_AI_Strategy_GunTurret::LoadOwn(Tevra_Chunk_Stream& rxCursor)
{
    u32 auWords[OWN_SAVE_SIZE / 4] = {};
    // Both words are checked before a member changes: state 3 is taken, 4 is refused.
    if (!GLYNT_AI_Behaviour::ReadSavedWords(rxCursor, auWords, OWN_SAVE_SIZE / 4) || auWords[0] >= NUM_STATES)
        return false;
    m_eState = auWords[0];
    m_uTargetGuid = auWords[1];
    return true;
}
