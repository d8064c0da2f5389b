/*
 * Plays a list of timed events against an elapsed clock. Update moves the clock by one frame and
 * sends the enabled events whose times fall in the span just covered, so no per-event "sent" mark
 * is kept. Messages restart the clock or switch single events on and off, and everything else goes
 * to the activatable base. The clock is part of the record, so a saved timeline resumes where it
 * stood.
 */
#include "Independent/Entity/Triggers/Tevra_ServerEntity_TimelineTrigger.h"

#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Entity/Tevra_EntityRecord.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"

Tevra_ServerEntity_TimelineTrigger::Tevra_ServerEntity_TimelineTrigger()
    : Tevra_Entity_Server(TEVRA_GUID_UNREGISTERED, TevraEntityClass_TimelineTrigger)
{
}

Tevra_ServerEntity_TimelineTrigger::Tevra_ServerEntity_TimelineTrigger(Tevra_Guid uGuid,
                                                                       Tevra_Chunk_Stream& rxRecord)
    : Tevra_Entity_Server(uGuid, TevraEntityClass_TimelineTrigger), Tevra_ServerEntity_Activatable(rxRecord)
{
    s32 iVersion = 0;
    u32 uCount = 0;
    rxRecord >> iVersion >> m_fElapsed >> uCount;
    Tevra_InputRefusal::Verify((iVersion >= 0 && iVersion <= TEVRA_SERVERENTITY_TIMELINETRIGGER_VERSION_NUMBER) ||
                                   Tevra_EntityRecord::IsRefused(rxRecord),
                               "Unknown chunk version (%d)", static_cast<int>(iVersion));
    // On refusal the event count stays 0, which keeps Update from touching the array.
    if (!Tevra_EntityRecord::CheckCount(rxRecord, uCount, EVENT_BYTES, "timeline event"))
        return;
    if (uCount > 0)
    {
        m_pxEvents = TEVRA_NEW_ARRAY(Event, uCount);
        if (!TEVRA_VERIFY(m_pxEvents, "Out of memory"))
        {
            Tevra_EntityRecord::Refuse(rxRecord);
            return;
        }
        m_uNumberOfEvents = uCount;
    }
    for (u32 u = 0; u < m_uNumberOfEvents; ++u)
    {
        Event& rxEvent = m_pxEvents[u];
        // 4 + 4 + 2 + 2 bytes, matching EVENT_BYTES as used in the count check and the buffer
        // size.
        rxRecord >> rxEvent.m_uEventId >> rxEvent.m_fTime >> rxEvent.m_uBlock >> rxEvent.m_uFlags;
    }
    Tevra_EntityRecord::SkipSizedBlock(rxRecord);
}

Tevra_ServerEntity_TimelineTrigger::~Tevra_ServerEntity_TimelineTrigger()
{
    TEVRA_DELETE_ARRAY(m_pxEvents);
}

Tevra_ServerEntity_TimelineTrigger::Event* Tevra_ServerEntity_TimelineTrigger::FindEvent(u32 uEventId) const
{
    for (u32 u = 0; u < m_uNumberOfEvents; ++u)
    {
        if (m_pxEvents[u].m_uEventId == uEventId)
            return &m_pxEvents[u];
    }
    return nullptr;
}

bool Tevra_ServerEntity_TimelineTrigger::HandleMessage(Tevra_Message* pxMessage)
{
    if (!pxMessage)
        return false;
    if (IsDestroyPending())
        return true;
    const u16 uMessageId = pxMessage->GetMessageId();
    if (uMessageId != TEVRA_MSG_RESET && uMessageId != TEVRA_MSG_ACTIVATEEVENT &&
        uMessageId != TEVRA_MSG_DEACTIVATEEVENT)
        return Tevra_ServerEntity_Activatable::HandleMessage(pxMessage);
    if (!AcceptsSender(*pxMessage))
        return true;
    if (uMessageId == TEVRA_MSG_RESET)
    {
        SetActive(true);
        // Events at time 0 are due again in the next update, since the span starts at the old
        // elapsed time inclusive.
        m_fElapsed = 0.0f;
        return true;
    }
    u32 uEventId = 0;
    if (!Tevra_EntityRecord::ReadMessageWord(*pxMessage, uEventId))
        return true;
    // An ID that matches no event changes nothing, and the message still counts as handled.
    if (Event* pxEvent = FindEvent(uEventId))
    {
        if (uMessageId == TEVRA_MSG_ACTIVATEEVENT)
            pxEvent->m_uFlags |= EVENT_ENABLED;
        else
            pxEvent->m_uFlags &= static_cast<u16>(~EVENT_ENABLED);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_ServerEntity_TimelineTrigger::Update
// ---------------------------------------------------------------------------------------------------------------
void Tevra_ServerEntity_TimelineTrigger::Update()
{
    // The count test also protects the index of the last event below, which would wrap round for
    // an empty list. An empty timeline stays active and its clock stands still.
    if (IsDestroyPending() || !IsActive() || m_uNumberOfEvents == 0)
        return;
    const f32 fOld = m_fElapsed;
    m_fElapsed += Tevra_Timers::GetGameFrameTime();
    // Strictly greater, because an event exactly at the new elapsed time waits for the next
    // update. If the last event is at 2.0 and the clock reaches 2.0, the timeline stays active for
    // one more update to send it.
    if (m_fElapsed > m_pxEvents[m_uNumberOfEvents - 1].m_fTime)
        SetActive(false);
    for (u32 u = 0; u < m_uNumberOfEvents; ++u)
    {
        const Event& rxEvent = m_pxEvents[u];
        // Going from 1.0 to 1.5 sends events at 1.0 and 1.4 but leaves one at 1.5 for the next
        // span, so neighbouring updates neither repeat nor miss an event.
        if (rxEvent.m_fTime < fOld)
            continue;
        // Stopping here relies on rising times; an earlier event stored after a later one could be
        // passed over.
        if (rxEvent.m_fTime >= m_fElapsed)
            break;
        // An event that is disabled when its time passes is not made up for by enabling it later;
        // only a reset brings its time round again.
        if (rxEvent.m_uFlags & EVENT_ENABLED)
            SendBlock(rxEvent.m_uBlock);
    }
}

void Tevra_ServerEntity_TimelineTrigger::WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const
{
    Tevra_ServerEntity_Activatable::WriteChunkBuffer(rxCursor);
    // These three words and the closing 0 are the 16 fixed bytes counted in GetChunkBufferSize.
    rxCursor << TEVRA_SERVERENTITY_TIMELINETRIGGER_VERSION_NUMBER << m_fElapsed << m_uNumberOfEvents;
    for (u32 u = 0; u < m_uNumberOfEvents; ++u)
    {
        const Event& rxEvent = m_pxEvents[u];
        rxCursor << rxEvent.m_uEventId << rxEvent.m_fTime << rxEvent.m_uBlock << rxEvent.m_uFlags;
    }
    rxCursor << static_cast<s32>(0);
}
