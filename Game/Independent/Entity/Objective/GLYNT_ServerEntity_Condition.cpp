/*
 * Turns level records into mission conditions, keeps them in one static list for the objective
 * system to walk, and writes them back in the layout the constructor reads. A decision goes
 * through OnTrigger, reached by a trigger or by CountDownEvent when a counter runs out, so both
 * routes meet the same guard on the fired flag and the mission's outcome. The fired flag and the
 * remaining counts are part of the saved record, so a restored condition goes on from where it
 * stood.
 */
#include "Game/Independent/Entity/Objective/GLYNT_ServerEntity_Condition.h"

#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Entity/Objective/GLYNT_Objective_System.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Entity/Tevra_EntityKindList.h"
#include "Independent/Entity/Tevra_EntityRecord.h"

namespace
{
Tevra_EntityKindList<GLYNT_ServerEntity_Condition, GLYNT_ServerEntity_Condition::LIST_LOG2_BUCKETS> s_xConditions;
} // namespace

GLYNT_ServerEntity_Condition::GLYNT_ServerEntity_Condition(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord)
    : Tevra_Entity_Server(uGuid, GLYNTEntityClass_Condition), Tevra_ServerEntity_Trigger(rxRecord)
{
    StopClientUpdates();
    // Listing comes before the first early return, so a condition whose record is refused is still
    // listed until its destructor takes it out.
    s_xConditions.Add(this);
    m_bListed = true;
    if (Tevra_EntityRecord::IsRefused(rxRecord))
        return;
    u32 uVersion = 0;
    u32 uFlags = FLAG_SUCCESS;
    rxRecord >> uVersion >> uFlags;
    if (uVersion != 0 && uVersion != CURRENT_VERSION)
    {
        Tevra_InputRefusal::Report("Wrong chunk version (condition %u: %u, read as 1)", static_cast<unsigned>(uGuid),
                                   static_cast<unsigned>(uVersion));
        uVersion = CURRENT_VERSION;
    }
    // A version 0 record ends after the flags. Its counters stay 0, which CountDownEvent ignores,
    // so kills cannot decide such a condition.
    u32 uCounters = 0;
    if (uVersion == CURRENT_VERSION)
        rxRecord >> uCounters;
    if (Tevra_EntityRecord::IsRefused(rxRecord))
        return;
    m_bSuccess = (uFlags & FLAG_SUCCESS) != 0;
    m_bFired = (uFlags & FLAG_FIRED) != 0;
    // Flags 0x00050001 give success, not fired, text 5. The unsigned shift cannot yield a negative
    // number, so only the upper bound is checked.
    m_iMessageText = static_cast<s32>(uFlags >> 16);
    if (!Tevra_InputRefusal::Verify(m_iMessageText <= GLYNT_Objective_System::MAX_TEXT_ID,
                                    "Invalid message text enum (condition %u: %d)", static_cast<unsigned>(uGuid),
                                    static_cast<int>(m_iMessageText)))
        m_iMessageText = 0;
    // Counters 0x00000203 load as 3 for kind 0, 2 for kind 1 and 0 for the rest.
    for (u32 u = 0; u < 4; ++u)
        m_auCounters[u] = static_cast<u8>(uCounters >> (8 * u));
}

GLYNT_ServerEntity_Condition::~GLYNT_ServerEntity_Condition()
{
    if (m_bListed)
        s_xConditions.Remove(this);
}

Tevra_Entity_Server* GLYNT_ServerEntity_Condition::CreateFromChunk(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord)
{
    // The constructor has no result to return, so the refusal is read from the stream afterwards
    // and the half-made condition is destroyed here.
    GLYNT_ServerEntity_Condition* pxCondition = TEVRA_NEW GLYNT_ServerEntity_Condition(uGuid, rxRecord);
    if (!pxCondition || !Tevra_EntityRecord::IsRefused(rxRecord))
        return pxCondition;
    Tevra_EntityRecord::ReportBadRecord(GLYNTEntityClass_Condition, uGuid);
    pxCondition->Destroy();
    return nullptr;
}

const Tevra_HashedList<GLYNT_ServerEntity_Condition>& GLYNT_ServerEntity_Condition::GetList()
{
    return s_xConditions.GetList();
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ServerEntity_Condition::OnTrigger
//   A condition that finds the mission decided stays unfired: it did not decide it.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ServerEntity_Condition::OnTrigger()
{
    TEVRA_ASSERT(IsActive(), "Called OnTrigger for inactive condition.");
    if (m_bFired || GLYNT_Objective_System::IsMissionOver())
        return;
    GLYNT_Objective_System::OnConditionTriggered(m_bSuccess, m_iMessageText);
    m_bFired = true;
    Fire();
}

void GLYNT_ServerEntity_Condition::OnUnTrigger()
{
    TEVRA_ASSERT(IsActive(), "Called OnUnTrigger for inactive condition.");
}

void GLYNT_ServerEntity_Condition::CountDownEvent(s32 iKind)
{
    // An event that arrives while the condition is inactive is lost, not saved up for its
    // activation.
    if (!IsActive())
        return;
    if (!TEVRA_VERIFY(iKind >= 0 && iKind < GLYNT_Objective_System::NUM_KILL_KINDS, "Invalid event"))
        return;
    u8& ruCounter = m_auCounters[iKind];
    // Zero means the kind is not counted or has already run out; without this test the u8 would
    // wrap to 255. A counter of 2 drops to 1 on the first event, and the second triggers.
    if (ruCounter < 1)
        return;
    if (--ruCounter == 0)
        OnTrigger();
}

void GLYNT_ServerEntity_Condition::WriteOwn(Tevra_Chunk_Stream& rxStream) const
{
    const u32 uFlags = (m_bSuccess ? FLAG_SUCCESS : 0u) | (m_bFired ? FLAG_FIRED : 0u) |
                       (static_cast<u32>(m_iMessageText) << 16);
    u32 uCounters = 0;
    for (u32 u = 0; u < 4; ++u)
        uCounters |= static_cast<u32>(m_auCounters[u]) << (8 * u);
    rxStream << CURRENT_VERSION << uFlags << uCounters;
}

void GLYNT_ServerEntity_Condition::WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const
{
    // The trigger's part goes first because the base constructor reads it before this class reads
    // its own 12 bytes.
    Tevra_ServerEntity_Trigger::WriteChunkBuffer(rxCursor);
    WriteOwn(rxCursor);
}
