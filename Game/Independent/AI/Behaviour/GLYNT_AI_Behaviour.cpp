/*
 * Maps behaviour IDs to slot types and gives every behaviour its root state: one flags word, saved
 * after the subclass's words and read back by a length-checked helper.
 */
#include "Game/Independent/AI/Behaviour/GLYNT_AI_Behaviour.h"

#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Entity/Tevra_EntityRecord.h"

u32 GLYNT_AI_Behaviour::GetTypeOfID(u32 uBehaviourID)
{
    // ID 0 is movement and 1 to 9 are combat; 10, the "none" ID, falls through to the invalid
    // type.
    if (uBehaviourID == GLYNT_AI_BEHAVIOUR_MOVEMENT_GAMESCENE)
        return GLYNT_AI_BEHAVIOUR_TYPE_MOVEMENT;
    if (uBehaviourID < GLYNT_AI_NUM_BEHAVIOURS)
        return GLYNT_AI_BEHAVIOUR_TYPE_COMBAT;
    return GLYNT_AI_NUM_BEHAVIOUR_TYPES;
}

GLYNT_AI_Behaviour::GLYNT_AI_Behaviour(GLYNT_AI_Strategy* pxParentStrategy) : m_pxParentStrategy(pxParentStrategy)
{
}

void GLYNT_AI_Behaviour::SetFinished(bool bFinished)
{
    if (bFinished)
        m_uBehaviourFlags |= FLAG_FINISHED;
    else
        m_uBehaviourFlags &= ~FLAG_FINISHED;
}

void GLYNT_AI_Behaviour::Save(Tevra_Chunk_Stream& rxCursor) const
{
    rxCursor << m_uBehaviourFlags;
}

bool GLYNT_AI_Behaviour::Load(Tevra_Chunk_Stream& rxCursor)
{
    // The flags word's bits above bit 0 belong to the subclass, which checks them itself.
    u32 uFlags = 0;
    // On a short record the current flags stay as they were.
    if (!ReadSavedWords(rxCursor, &uFlags, 1))
        return false;
    m_uBehaviourFlags = uFlags;
    return true;
}

bool GLYNT_AI_Behaviour::ReadSavedWords(Tevra_Chunk_Stream& rxCursor, u32* puWords, u32 uCount)
{
    // Two words need 8 bytes; with 7 left, nothing is read.
    if (Tevra_EntityRecord::GetBytesLeft(rxCursor) < uCount * 4u)
        return false;
    return rxCursor.ReadWords(puWords, uCount);
}
