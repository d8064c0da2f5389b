/*
 * Keeps a countdown that decides when the trigger fires. OnTrigger lowers it and then asks
 * ShouldFire, which holds only at 0; a reset message copies the initial count back. The record
 * constructor and WriteChunkBuffer use the same field order behind the trigger's own part, so the
 * two change together.
 */
#include "Independent/Entity/Triggers/Tevra_ServerEntity_CountedTrigger.h"

#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Entity/Tevra_EntityRecord.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"

Tevra_ServerEntity_CountedTrigger::Tevra_ServerEntity_CountedTrigger()
    : Tevra_Entity_Server(TEVRA_GUID_UNREGISTERED, TevraEntityClass_CountedTrigger)
{
}

Tevra_ServerEntity_CountedTrigger::Tevra_ServerEntity_CountedTrigger(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord)
    : Tevra_Entity_Server(uGuid, TevraEntityClass_CountedTrigger), Tevra_ServerEntity_Trigger(rxRecord)
{
    s32 iVersion = 0;
    rxRecord >> iVersion >> m_iInitialCount;
    Tevra_InputRefusal::Verify(iVersion <= TEVRA_SERVERENTITY_COUNTEDTRIGGER_VERSION_NUMBER ||
                                   Tevra_EntityRecord::IsRefused(rxRecord),
                               "unknown counted trigger version number (%d)", static_cast<int>(iVersion));
    // A record below version 1 holds no current count, so the countdown starts from the initial
    // one.
    m_iCurrentCount = m_iInitialCount;
    if (iVersion >= 1)
        rxRecord >> m_iCurrentCount;
}

bool Tevra_ServerEntity_CountedTrigger::HandleMessage(Tevra_Message* pxMessage)
{
    if (IsDestroyPending())
        return true;
    if (pxMessage && pxMessage->GetMessageId() == TEVRA_MSG_RESET)
    {
        if (AcceptsSender(*pxMessage))
            m_iCurrentCount = m_iInitialCount;
        return true;
    }
    return Tevra_ServerEntity_Trigger::HandleMessage(pxMessage);
}

void Tevra_ServerEntity_CountedTrigger::OnTrigger()
{
    // An initial count of 3 goes 2, 1, 0 and fires on the third call. A further call takes it to
    // -1, where it stops, so later calls can neither fire nor underflow.
    if (m_iCurrentCount >= 0)
        --m_iCurrentCount;
    if (ShouldFire())
        Fire();
}

void Tevra_ServerEntity_CountedTrigger::WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const
{
    Tevra_ServerEntity_Trigger::WriteChunkBuffer(rxCursor);
    rxCursor << TEVRA_SERVERENTITY_COUNTEDTRIGGER_VERSION_NUMBER << m_iInitialCount << m_iCurrentCount;
}
