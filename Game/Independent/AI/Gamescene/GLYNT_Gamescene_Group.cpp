/*
 * Holds a widget's ordered list of member GUIDs and carries it to and from the entity record.
 * ReadGroupPart expects the cursor just behind the widget part and fills the array;
 * GetChunkBufferSize and WriteChunkBuffer put the same layout back. FindMemberIndex and GetMember
 * then look into the array, bounded by the stored count, so count and array have to change
 * together.
 */
#include "Game/Independent/AI/Gamescene/GLYNT_Gamescene_Group.h"

#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Entity/Tevra_EntityRecord.h"

GLYNT_Gamescene_Group::GLYNT_Gamescene_Group(Tevra_Guid uGuid) : GLYNT_Gamescene_Widget(uGuid)
{
}

GLYNT_Gamescene_Group::~GLYNT_Gamescene_Group()
{
    TEVRA_DELETE_ARRAY(m_puGamesceneWidgetGuids);
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_Gamescene_Group::ReadGroupPart
//   The member count is checked against the bytes the record still holds before the array is made.
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_Gamescene_Group::ReadGroupPart(Tevra_Chunk_Stream& rxRecord)
{
    s32 iVersion = 0;
    u32 uCount = 0;
    rxRecord >> iVersion >> uCount;
    if (Tevra_EntityRecord::IsRefused(rxRecord))
        return false;
    // The product is taken in 64 bits: a count of 0x40000001 times 4 would wrap to 4 in 32 bits
    // and pass the check.
    if (!Tevra_InputRefusal::Verify(iVersion >= 0 && iVersion <= GROUP_VERSION,
                                    "Gamescene group %u: group part version %d is not known",
                                    static_cast<unsigned>(GetGuid()), static_cast<int>(iVersion)) ||
        !Tevra_InputRefusal::Verify(static_cast<u64>(uCount) * 4u <= Tevra_EntityRecord::GetBytesLeft(rxRecord),
                                    "Gamescene group %u: member count %u does not fit the record",
                                    static_cast<unsigned>(GetGuid()), static_cast<unsigned>(uCount)))
    {
        Tevra_EntityRecord::Refuse(rxRecord);
        return false;
    }
    // The old list goes only after the header has passed, so a refusal above leaves the members as
    // they were. A failure below leaves the group with a count of 0.
    TEVRA_DELETE_ARRAY(m_puGamesceneWidgetGuids);
    m_uNumberGamesceneWidgets = 0;
    if (uCount == 0)
        return true;
    // Filled through a local pointer, so the group never counts members that were not read.
    Tevra_Guid* puGuids = TEVRA_NEW_ARRAY(Tevra_Guid, uCount);
    if (!rxRecord.ReadWords(puGuids, uCount) || Tevra_EntityRecord::IsRefused(rxRecord))
    {
        TEVRA_DELETE_ARRAY(puGuids);
        Tevra_EntityRecord::Refuse(rxRecord);
        return false;
    }
    m_puGamesceneWidgetGuids = puGuids;
    m_uNumberGamesceneWidgets = uCount;
    return true;
}

u32 GLYNT_Gamescene_Group::GetChunkBufferSize() const
{
    // Has to match WriteChunkBuffer byte for byte: three members add 8 + 12 = 20 bytes to the
    // widget part.
    return GLYNT_Gamescene_Widget::GetChunkBufferSize() + GROUP_PART_BYTES + 4u * m_uNumberGamesceneWidgets;
}

void GLYNT_Gamescene_Group::WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const
{
    GLYNT_Gamescene_Widget::WriteChunkBuffer(rxCursor);
    rxCursor << GROUP_VERSION << m_uNumberGamesceneWidgets;
    if (m_uNumberGamesceneWidgets > 0)
        rxCursor.WriteWords(m_puGamesceneWidgetGuids, m_uNumberGamesceneWidgets);
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_Gamescene_Group::FindMemberIndex
//   A member is a widget or the actor a start point spawns (its GUID plus 1). A GUID that is neither is the
//   caller's mistake; the scan runs all the same.
// ---------------------------------------------------------------------------------------------------------------
s32 GLYNT_Gamescene_Group::FindMemberIndex(Tevra_Guid uGuid) const
{
    // With a start point of GUID 40, asking for its actor 41 passes through the second lookup.
    TEVRA_ASSERT(FindEntity(uGuid) || FindEntity(uGuid - 1),
                 "Failed to find entity in widget list - Is this a valid guid?");
    for (u32 u = 0; u < m_uNumberGamesceneWidgets; ++u)
    {
        if (m_puGamesceneWidgetGuids[u] == uGuid)
            return static_cast<s32>(u);
    }
    return -1;
}

Tevra_Guid GLYNT_Gamescene_Group::GetMember(u32 uIndex) const
{
    TEVRA_ASSERT(uIndex < m_uNumberGamesceneWidgets, "Invalid index");
    TEVRA_ASSERT(m_puGamesceneWidgetGuids, "Unhandled null pointer");
    // Repeats the asserted conditions, so a bad index still gives the unregistered GUID where
    // execution goes on past an assert.
    if (uIndex >= m_uNumberGamesceneWidgets || !m_puGamesceneWidgetGuids)
        return TEVRA_GUID_UNREGISTERED;
    return m_puGamesceneWidgetGuids[uIndex];
}
