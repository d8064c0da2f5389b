/*
 * Switches a little bird between idling and firing by one flag. HandleMessage only records the
 * leave to fire; the next Think compares it with the state and changes over through EnterState.
 * The flag outlives a save while the state is worked out again from it.
 */
#include "Game/Independent/AI/Strategy/GLYNT_AI_Strategy_LittleBird.h"

#include "Game/Independent/AI/System/GLYNT_AI_Message.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Debugging/Tevra_Assert.h"

GLYNT_AI_Strategy_LittleBird::GLYNT_AI_Strategy_LittleBird(GLYNT_AI_System* pxParentSystem)
    : GLYNT_AI_Strategy(GLYNT_AI_STRATEGY_LITTLEBIRD, pxParentSystem)
{
}

void GLYNT_AI_Strategy_LittleBird::Initialise()
{
    GLYNT_AI_Strategy::Initialise();
    m_eState = STATE_IDLE;
    m_uLittleBirdFlags = 0;
    SetBehaviour(GLYNT_AI_BEHAVIOUR_TYPE_MOVEMENT, GLYNT_AI_BEHAVIOUR_MOVEMENT_GAMESCENE);
    SetBehaviour(GLYNT_AI_BEHAVIOUR_TYPE_COMBAT, GLYNT_AI_BEHAVIOUR_COMBAT_IDLE);
}

void GLYNT_AI_Strategy_LittleBird::EnterState(u32 eState)
{
    m_eState = eState;
    // A little bird loaded while firing keeps the behaviour its load restored (with its saved data) when its first
    // think chooses it again.
    if (GetBehaviourID(GLYNT_AI_BEHAVIOUR_TYPE_COMBAT) != STATE_BEHAVIOURS[eState])
        SetCombatBehaviour(STATE_BEHAVIOURS[eState]);
}

void GLYNT_AI_Strategy_LittleBird::HandleMessage(const GLYNT_AI_Message& xMessage)
{
    if (xMessage.GetID() == GLYNT_AI_MESSAGE_HELICOPTER_SWITCH)
    {
        // Bit 0 of word 1 decides: 1 gives the leave, 0 takes it back.
        if ((xMessage.GetWord(1) & 1u) != 0)
            m_uLittleBirdFlags |= FLAG_FIRE_AT_WILL;
        else
            m_uLittleBirdFlags &= ~FLAG_FIRE_AT_WILL;
    }
    // The base is given the message too, the helicopter switch included.
    GLYNT_AI_Strategy::HandleMessage(xMessage);
}

void GLYNT_AI_Strategy_LittleBird::Think()
{
    const bool bFireAtWill = (m_uLittleBirdFlags & FLAG_FIRE_AT_WILL) != 0;
    switch (m_eState)
    {
    case STATE_IDLE:
        if (bFireAtWill)
            EnterState(STATE_FIRING);
        break;
    case STATE_FIRING:
        if (!bFireAtWill)
            EnterState(STATE_IDLE);
        break;
    default:
        TEVRA_FAIL("Unhandled state");
        break;
    }
}

void GLYNT_AI_Strategy_LittleBird::SaveOwn(Tevra_Chunk_Stream& rxCursor) const
{
    rxCursor << m_uLittleBirdFlags;
}

bool GLYNT_AI_Strategy_LittleBird::LoadOwn(Tevra_Chunk_Stream& rxCursor)
{
    u32 uFlags = 0;
    // A word with a bit besides the known flag is refused and changes nothing: 3 leaves 2 after
    // the mask, so it fails, while 0 and 1 pass.
    if (!GLYNT_AI_Behaviour::ReadSavedWords(rxCursor, &uFlags, 1) || (uFlags & ~FLAG_FIRE_AT_WILL) != 0)
        return false;
    m_uLittleBirdFlags = uFlags;
    m_eState = STATE_IDLE;
    return true;
}
