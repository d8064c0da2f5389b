/*
 * Turns a changing occupier count into up, down and target message blocks. Update keeps the old
 * count beside the new one before the base update runs; ShouldFire compares the two and leaves its
 * findings in m_uReason, which OnTrigger uses to choose blocks and then clears. FLAG_FIRED links a
 * firing to its un-firing: OnTrigger sets it and ShouldUnFire clears it. The record constructor
 * and WriteChunkBuffer share one field order.
 */
#include "Independent/Entity/Triggers/Tevra_ServerEntity_CountedVolumeTrigger.h"

#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Entity/Tevra_EntityRecord.h"
#include "Independent/Entity/Tevra_StaticMessage_System.h"

namespace
{
// Ten 4-byte fields make 40, three u16 blocks 6 and the padding 2: 48 bytes, without the volumes.
constexpr u32 COUNTED_SAVED_BYTES = 48;
} // namespace

Tevra_ServerEntity_CountedVolumeTrigger::Tevra_ServerEntity_CountedVolumeTrigger(const Tevra_BoundingBox& xBox)
    : Tevra_Entity_Server(TEVRA_GUID_UNREGISTERED, TevraEntityClass_CountedVolumeTrigger)
{
    for (u16& ruBlock : m_auCountBlocks)
        ruBlock = TEVRA_STATICMESSAGE_EMPTYBLOCK;
    m_xVolumes.SetSingleBox(xBox);
}

Tevra_ServerEntity_CountedVolumeTrigger::Tevra_ServerEntity_CountedVolumeTrigger(Tevra_Guid uGuid,
                                                                                 Tevra_Chunk_Stream& rxRecord)
    : Tevra_Entity_Server(uGuid, TevraEntityClass_CountedVolumeTrigger), Tevra_ServerEntity_Trigger(rxRecord)
{
    // The block array has no initialiser, so it is filled before the first early return; a refused
    // record, or one with fewer than three blocks, leaves the rest empty.
    for (u16& ruBlock : m_auCountBlocks)
        ruBlock = TEVRA_STATICMESSAGE_EMPTYBLOCK;
    s32 iVersion = 0;
    rxRecord >> iVersion;
    if (!Tevra_InputRefusal::Verify(iVersion == CURRENT_VERSION,
                                    "Tevra_ServerEntity_CountedVolumeTrigger - unhandled chunk version, %d",
                                    static_cast<int>(iVersion)))
        return;
    s32 iVolumes = 0;
    s32 iBlocks = 0;
    rxRecord >> m_xVolumes.m_uListTypes >> iVolumes >> iBlocks >> m_uUpStep >> m_uDownStep >> m_uTarget >> m_uFlags >>
        m_uPreviousCount >> m_uCurrentCount;
    // Read through the set's own layout: the volumes alone, counted here.
    if (!Tevra_EntityRecord::CheckCount(rxRecord, iVolumes, Tevra_TriggerVolume::RECORD_BYTES, "trigger volume"))
        return;
    if (iVolumes > 0)
    {
        m_xVolumes.m_pxVolumes = TEVRA_NEW_ARRAY(Tevra_TriggerVolume, static_cast<u32>(iVolumes));
        if (!TEVRA_VERIFY(m_xVolumes.m_pxVolumes, "Out of memory"))
        {
            Tevra_EntityRecord::Refuse(rxRecord);
            return;
        }
        // Stored only once the array exists, so the loops over the volumes never index a null
        // pointer.
        m_xVolumes.m_uNumberOfVolumes = static_cast<u32>(iVolumes);
    }
    for (u32 u = 0; u < m_xVolumes.m_uNumberOfVolumes; ++u)
        m_xVolumes.m_pxVolumes[u].Read(rxRecord);
    if (!Tevra_EntityRecord::CheckCount(rxRecord, iBlocks, 2, "counted volume block"))
        return;
    for (s32 i = 0; i < iBlocks && i < static_cast<s32>(NUM_COUNT_BLOCKS); ++i)
        rxRecord >> m_auCountBlocks[i];
}

void Tevra_ServerEntity_CountedVolumeTrigger::Update()
{
    if (IsDestroyPending())
        return;
    // Saved first: once CountOccupiers has replaced the current count, the change that ShouldFire
    // looks for would be lost.
    m_uPreviousCount = m_uCurrentCount;
    m_uCurrentCount = CountOccupiers();
    Tevra_ServerEntity_Trigger::Update();
}

bool Tevra_ServerEntity_CountedVolumeTrigger::ShouldFire()
{
    m_uReason = 0;
    // Only the new count is tested, not those passed over: with an up step of 5, going from 4 to 5
    // fires and from 4 to 6 does not. A fall to 0 fits every non-zero down step. The non-zero
    // tests also keep the remainder from dividing by 0.
    if (m_uPreviousCount < m_uCurrentCount && m_uUpStep != 0 && m_uCurrentCount % m_uUpStep == 0)
        m_uReason = REASON_UP;
    else if (m_uCurrentCount < m_uPreviousCount && m_uDownStep != 0 && m_uCurrentCount % m_uDownStep == 0)
        m_uReason = REASON_DOWN;
    if (m_uPreviousCount != m_uCurrentCount && m_uCurrentCount == m_uTarget)
        m_uReason |= REASON_TARGET;
    return m_uReason != 0;
}

void Tevra_ServerEntity_CountedVolumeTrigger::OnTrigger()
{
    if (m_uReason & REASON_UP)
        SendBlock(m_auCountBlocks[COUNT_BLOCK_UP]);
    else if (m_uReason & REASON_DOWN)
        SendBlock(m_auCountBlocks[COUNT_BLOCK_DOWN]);
    if (m_uReason & REASON_TARGET)
        SendBlock(m_auCountBlocks[COUNT_BLOCK_TARGET]);
    m_uFlags |= FLAG_FIRED;
    m_uReason = 0;
}

bool Tevra_ServerEntity_CountedVolumeTrigger::ShouldUnFire()
{
    if (!(m_uFlags & FLAG_FIRED))
        return false;
    // With only a target of 3, going from 2 to 3 fires, staying at 3 keeps the fired bit, and
    // going from 3 to 4 releases it. With either step set, the bit goes at the first call.
    if (m_uUpStep == 0 && m_uDownStep == 0 && (m_uCurrentCount == m_uPreviousCount || m_uCurrentCount == m_uTarget))
        return false;
    m_uFlags &= ~FLAG_FIRED;
    return true;
}

void Tevra_ServerEntity_CountedVolumeTrigger::OnUnTrigger()
{
    Tevra_ServerEntity_Trigger::OnUnTrigger();
    if ((m_uFlags & FLAG_UNTRIGGER_DEACTIVATES) && IsActive())
    {
        OnDeactivate();
        SetActive(false);
    }
}

u32 Tevra_ServerEntity_CountedVolumeTrigger::GetChunkBufferSize() const
{
    return CHUNK_BUFFER_BYTES + COUNTED_SAVED_BYTES + Tevra_TriggerVolume::RECORD_BYTES * m_xVolumes.m_uNumberOfVolumes;
}

void Tevra_ServerEntity_CountedVolumeTrigger::WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const
{
    Tevra_ServerEntity_Trigger::WriteChunkBuffer(rxCursor);
    rxCursor << CURRENT_VERSION << m_xVolumes.m_uListTypes << m_xVolumes.m_uNumberOfVolumes
             << static_cast<s32>(NUM_COUNT_BLOCKS) << m_uUpStep << m_uDownStep << m_uTarget << m_uFlags
             << m_uPreviousCount << m_uCurrentCount;
    for (u32 u = 0; u < m_xVolumes.m_uNumberOfVolumes; ++u)
        m_xVolumes.m_pxVolumes[u].Write(rxCursor);
    for (const u16 uBlock : m_auCountBlocks)
        rxCursor << uBlock;
    // The three blocks take 6 bytes; this fills them up to 8, as COUNTED_SAVED_BYTES counts.
    rxCursor << static_cast<u16>(0);
}
