/*
 * Runs a one-shot countdown on top of the base trigger. Update lowers the remaining time and then
 * calls the base update, which asks ShouldFire and sends the trigger block on a yes. Activation,
 * reset and firing each put the remaining time back to the full period.
 */
#include "Independent/Entity/Triggers/Tevra_ServerEntity_TimeTrigger.h"

#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Entity/Tevra_EntityRecord.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"

Tevra_ServerEntity_TimeTrigger::Tevra_ServerEntity_TimeTrigger(f32 fPeriod, bool bActive)
    : Tevra_Entity_Server(TEVRA_GUID_UNREGISTERED, TevraEntityClass_TimeTrigger), m_fPeriod(fPeriod),
      m_fRemaining(fPeriod)
{
    SetActive(bActive);
}

Tevra_ServerEntity_TimeTrigger::Tevra_ServerEntity_TimeTrigger(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord)
    : Tevra_Entity_Server(uGuid, TevraEntityClass_TimeTrigger), Tevra_ServerEntity_Trigger(rxRecord)
{
    s32 iVersion = 0;
    rxRecord >> iVersion >> m_fPeriod;
    Tevra_InputRefusal::Verify(iVersion <= TEVRA_SERVERENTITY_TIMETRIGGER_VERSION ||
                                   Tevra_EntityRecord::IsRefused(rxRecord),
                               "Unknown chunk version (%d)", static_cast<int>(iVersion));
    // Stands as the default for version 0 records, which carry no remaining time.
    m_fRemaining = m_fPeriod;
    if (iVersion >= 1)
        rxRecord >> m_fRemaining;
}

bool Tevra_ServerEntity_TimeTrigger::HandleMessage(Tevra_Message* pxMessage)
{
    // Checked before the null test, so every message counts as handled once destruction is
    // pending.
    if (IsDestroyPending())
        return true;
    if (pxMessage && pxMessage->GetMessageId() == TEVRA_MSG_RESET)
    {
        if (AcceptsSender(*pxMessage))
        {
            m_fRemaining = m_fPeriod;
            SetActive(true);
        }
        return true;
    }
    return Tevra_ServerEntity_Trigger::HandleMessage(pxMessage);
}

void Tevra_ServerEntity_TimeTrigger::Update()
{
    if (IsDestroyPending())
        return;
    // Must come before the base update, so the frame that uses up the time also fires.
    if (IsActive())
        m_fRemaining -= Tevra_Timers::GetGameFrameTime();
    Tevra_ServerEntity_Trigger::Update();
}

bool Tevra_ServerEntity_TimeTrigger::ShouldFire()
{
    if (m_fRemaining > 0.0f)
        return false;
    // ShouldFire changes state: it ends the run and rearms the period, so one activation fires
    // once. A period of 2 with frames of 0.5 fires on the fourth update.
    SetActive(false);
    m_fRemaining = m_fPeriod;
    return true;
}

void Tevra_ServerEntity_TimeTrigger::WriteOwnPart(Tevra_Chunk_Stream& rxStream) const
{
    // 12 bytes, the amount GetChunkBufferSize adds to the trigger's own size.
    rxStream << TEVRA_SERVERENTITY_TIMETRIGGER_VERSION << m_fPeriod << m_fRemaining;
}

void Tevra_ServerEntity_TimeTrigger::WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const
{
    Tevra_ServerEntity_Trigger::WriteChunkBuffer(rxCursor);
    WriteOwnPart(rxCursor);
}

void Tevra_ServerEntity_TimeTrigger::WriteToStream(Tevra_Chunk_Stream& rxStream) const
{
    Tevra_ServerEntity_Trigger::WriteToStream(rxStream);
    WriteOwnPart(rxStream);
}
