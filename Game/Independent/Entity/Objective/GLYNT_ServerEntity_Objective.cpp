/*
 * Loads the mission's objectives, enters them in the shared sorted list and keeps the client
 * halves told of their state. Completion runs through OnTrigger, which sets the flag, fires and
 * then sends. Clients get two kinds of record: a create record with the text and sort index for
 * one player, and a small state update for everyone. Two lists are kept in step over an
 * objective's life, one for finding it by GUID and one for its order.
 */
#include "Game/Independent/Entity/Objective/GLYNT_ServerEntity_Objective.h"

#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Entity/Objective/GLYNT_MissionEntityMessages.h"
#include "Game/Independent/Entity/Objective/GLYNT_ObjectiveRecords.h"
#include "Game/Independent/Entity/Objective/GLYNT_Objective_System.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Entity/Tevra_EntityKindList.h"
#include "Independent/Entity/Tevra_EntityRecord.h"
#include "Independent/Network/Tevra_MessageIds.h"

namespace
{
Tevra_EntityKindList<GLYNT_ServerEntity_Objective, GLYNT_ServerEntity_Objective::LIST_LOG2_BUCKETS> s_xServerObjectives;
} // namespace

GLYNT_ServerEntity_Objective::GLYNT_ServerEntity_Objective(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord)
    : Tevra_Entity_Server(uGuid, GLYNTEntityClass_Objective), Tevra_ServerEntity_Trigger(rxRecord)
{
    // The destructor removes the objective from this list without a check, so the entry has to be
    // made before any early return.
    s_xServerObjectives.Add(this);
    if (Tevra_EntityRecord::IsRefused(rxRecord))
        return;
    u32 uVersion = 0;
    u32 uFlags = FLAG_A;
    rxRecord >> uVersion >> uFlags;
    if (uVersion != 0 && uVersion != CURRENT_VERSION)
    {
        Tevra_InputRefusal::Report("Wrong chunk version (objective %u: %u, read as 1)", static_cast<unsigned>(uGuid),
                                   static_cast<unsigned>(uVersion));
        uVersion = CURRENT_VERSION;
    }
    u32 uSortIndex = 0;
    // A version 0 record holds no sort index; reading one would take bytes that are not part of
    // it.
    if (uVersion == CURRENT_VERSION)
        rxRecord >> uSortIndex;
    // Up to here only locals were filled. A refused record therefore leaves the members at their
    // defaults and the objective out of the sorted list.
    if (Tevra_EntityRecord::IsRefused(rxRecord))
        return;
    m_bFlagA = (uFlags & FLAG_A) != 0;
    m_bCompleted = (uFlags & FLAG_COMPLETED) != 0;
    // Flags 0x000C0003 give flag A, completed and text 12.
    m_iText = static_cast<s32>(uFlags >> 16);
    if (!Tevra_InputRefusal::Verify(m_iText <= GLYNT_Objective_System::MAX_TEXT_ID,
                                    "Invalid objective description text enum (objective %u: %d)",
                                    static_cast<unsigned>(uGuid), static_cast<int>(m_iText)))
        m_iText = 0;
    m_uSortIndex = uSortIndex;
    // A burst of updates tells the machines there is an objective; the heartbeat keeps late joiners told.
    RequestClientUpdate(false);
    // The index has to be final before this call, since the destructor passes the same value to
    // Remove. The result is kept so that only an entry that was really added is removed.
    m_bSorted = GLYNT_Objective_System::GetObjectives().Add(uGuid, m_uSortIndex);
}

GLYNT_ServerEntity_Objective::~GLYNT_ServerEntity_Objective()
{
    if (m_bSorted)
        GLYNT_Objective_System::GetObjectives().Remove(GetGuid(), m_uSortIndex);
    s_xServerObjectives.Remove(this);
}

Tevra_Entity_Server* GLYNT_ServerEntity_Objective::CreateFromChunk(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord)
{
    GLYNT_ServerEntity_Objective* pxObjective = TEVRA_NEW GLYNT_ServerEntity_Objective(uGuid, rxRecord);
    if (!pxObjective || !Tevra_EntityRecord::IsRefused(rxRecord))
        return pxObjective;
    // A refused record costs only this one objective: it is reported by class and GUID, destroyed,
    // and the caller gets null.
    Tevra_EntityRecord::ReportBadRecord(GLYNTEntityClass_Objective, uGuid);
    pxObjective->Destroy();
    return nullptr;
}

GLYNT_ServerEntity_Objective* GLYNT_ServerEntity_Objective::FindEntity(Tevra_Guid uGuid)
{
    return s_xServerObjectives.Find(uGuid);
}

bool GLYNT_ServerEntity_Objective::HandleMessage(Tevra_Message* pxMessage)
{
    return GLYNT_HandleMissionEntityMessage(*this, pxMessage);
}

void GLYNT_ServerEntity_Objective::OnTrigger()
{
    TEVRA_ASSERT(IsActive(), "Called OnTrigger for inactive objective.");
    if (m_bCompleted)
        return;
    // The flag is set before the send because SendClientUpdate reads it; in the other order
    // clients would be told the objective is still open. It also makes a second trigger return
    // early, so Fire is not repeated.
    m_bCompleted = true;
    Fire();
    SendClientUpdate();
    RequestBurstUpdate();
}

void GLYNT_ServerEntity_Objective::OnUnTrigger()
{
    TEVRA_ASSERT(IsActive(), "Called OnUnTrigger for inactive objective.");
}

void GLYNT_ServerEntity_Objective::SendClientUpdate()
{
    GLYNT_Objective_UpdateData xData;
    // The update holds the whole state, not a change, so receiving it twice does no harm and a
    // later one makes up for one that was missed. Completed and active sets both bits.
    xData.m_uState = (m_bCompleted ? GLYNT_Objective_UpdateData::BIT_DONE : 0u) |
                     (IsActive() ? GLYNT_Objective_UpdateData::BIT_ACTIVE : 0u);
    GLYNT_ObjectiveRecords::SendToClientHalves(GetGuid(), GLYNTEntityClass_Objective, TEVRA_MSG_CLIENTUPDATE, xData,
                                               false, TEVRA_GUID_UNREGISTERED);
}

void GLYNT_ServerEntity_Objective::SendCreateMessage(Tevra_Guid uPlayer) const
{
    // The unregistered GUID addresses all clients, as the update above uses it, so it is refused
    // here: the record is meant for the one player who needs it.
    if (!TEVRA_VERIFY(uPlayer != TEVRA_GUID_UNREGISTERED,
                      "sending guaranteed creation message to multiple clients - possible bandwidth wastage"))
        return;
    GLYNT_Objective_CreateData xData;
    xData.m_uSortIndex = m_uSortIndex;
    xData.m_uText = static_cast<u32>(m_iText);
    xData.m_bFlagA = m_bFlagA;
    xData.m_bCompleted = m_bCompleted;
    xData.m_bActive = IsActive();
    GLYNT_ObjectiveRecords::SendToClientHalves(GetGuid(), GLYNTEntityClass_Objective, GLYNT_MSG_CLIENTCREATE, xData,
                                               true, uPlayer);
}

void GLYNT_ServerEntity_Objective::WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const
{
    Tevra_ServerEntity_Trigger::WriteChunkBuffer(rxCursor);
    const u32 uFlags = (m_bFlagA ? FLAG_A : 0u) | (m_bCompleted ? FLAG_COMPLETED : 0u) | (static_cast<u32>(m_iText) << 16);
    // The record is written as the current version even when it was loaded as version 0, which
    // then saves its sort index of 0 explicitly. These three u32 values are the 12 bytes that
    // OWN_BYTES adds to the buffer size, so the two must change together.
    rxCursor << CURRENT_VERSION << uFlags << m_uSortIndex;
}
