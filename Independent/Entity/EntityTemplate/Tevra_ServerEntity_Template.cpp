/*
 * Answers two message ids by looking a key up in one of two tables and sending the block found
 * there. The tables are filled from the record in the loading constructor and stay unchanged until
 * the destructor frees them. Both constructors go through Join, which enters the template in the
 * list that Find searches. GetChunkBufferSize and WriteChunkBuffer have to agree with each other
 * and with the order in which the constructor reads.
 */
#include "Independent/Entity/EntityTemplate/Tevra_ServerEntity_Template.h"

#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Entity/Tevra_EntityKindList.h"
#include "Independent/Entity/Tevra_EntityRecord.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Entity/Tevra_StaticMessage_System.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"

namespace
{
constexpr u32 ENTRY_BYTES = 8;
constexpr u32 FIXED_BYTES = 20; // version, flag, two counts, trailing length

Tevra_EntityKindList<Tevra_ServerEntity_Template, 5> s_xTemplates;
} // namespace

Tevra_ServerEntity_Template::Tevra_ServerEntity_Template()
    : Tevra_Entity_Server(Tevra_Entity_System::NextToolsGuid(), TevraEntityClass_Template)
{
    Join();
}

Tevra_ServerEntity_Template::Tevra_ServerEntity_Template(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord)
    : Tevra_Entity_Server(uGuid, TevraEntityClass_Template)
{
    Join();
    s32 iVersion = 0;
    u32 uFlag = 0;
    rxRecord >> iVersion >> uFlag;
    // A newer version is only reported and the reading goes on. A refused stream skips this
    // report, since its version word cannot be relied on.
    Tevra_InputRefusal::Verify(iVersion <= TEVRA_SERVERENTITY_TEMPLATE_VERSION_NUMBER ||
                                   Tevra_EntityRecord::IsRefused(rxRecord),
                               "Unknown chunk version for template (%d)", static_cast<int>(iVersion));
    m_bFlag = uFlag != 0;
    ReadTable(rxRecord, TABLE_A);
    ReadTable(rxRecord, TABLE_B);
    Tevra_EntityRecord::SkipSizedBlock(rxRecord);
}

// Without the list entry Find would not see the template. The other two calls take it off the
// update paths, as it acts only on messages.
void Tevra_ServerEntity_Template::Join()
{
    s_xTemplates.Add(this);
    StopClientUpdates();
    Tevra_Entity_System::RemoveServerUpdateable(this);
}

Tevra_ServerEntity_Template::~Tevra_ServerEntity_Template()
{
    // Leaves the list before the tables go, so that Find cannot return a template that is half
    // destroyed.
    s_xTemplates.Remove(this);
    for (Entry*& rpxEntries : m_apxEntries)
        TEVRA_DELETE_ARRAY(rpxEntries);
}

void Tevra_ServerEntity_Template::ReadTable(Tevra_Chunk_Stream& rxRecord, u32 uTable)
{
    s32 iCount = 0;
    rxRecord >> iCount;
    // Checked before the allocation, so that a damaged count cannot ask for more entries than the
    // record could hold. An empty table keeps its null pointer and count 0.
    if (!Tevra_EntityRecord::CheckCount(rxRecord, iCount, ENTRY_BYTES, "template table") || iCount == 0)
        return;
    m_apxEntries[uTable] = TEVRA_NEW_ARRAY(Entry, static_cast<u32>(iCount));
    if (!TEVRA_VERIFY(m_apxEntries[uTable], "Out of memory"))
    {
        Tevra_EntityRecord::Refuse(rxRecord);
        return;
    }
    // Set only once the array exists: a non-zero count thus means a valid pointer, which
    // SendForKey and WriteChunkBuffer rely on.
    m_auCounts[uTable] = static_cast<u32>(iCount);
    for (u32 u = 0; u < m_auCounts[uTable]; ++u)
        rxRecord >> m_apxEntries[uTable][u].m_uKey >> m_apxEntries[uTable][u].m_uBlock;
}

Tevra_ServerEntity_Template* Tevra_ServerEntity_Template::Find(Tevra_Guid uGuid)
{
    return s_xTemplates.Find(uGuid);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_ServerEntity_Template::HandleMessage
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_ServerEntity_Template::HandleMessage(Tevra_Message* pxMessage)
{
    if (!pxMessage)
        return false;
    if (IsDestroyPending())
        return true;
    const u16 uMessageId = pxMessage->GetMessageId();
    if (uMessageId != TEVRA_MSG_TEMPLATE_KEY_A && uMessageId != TEVRA_MSG_TEMPLATE_KEY_B)
        return false;
    if (!Tevra_Network_SenderCheck::Check(*pxMessage, GetGuid()))
        return true;
    u32 uKey = 0;
    if (!Tevra_EntityRecord::ReadMessageWord(*pxMessage, uKey))
        return true;
    SendForKey(uMessageId == TEVRA_MSG_TEMPLATE_KEY_A ? TABLE_A : TABLE_B, uKey);
    return true;
}

void Tevra_ServerEntity_Template::SendForKey(u32 uTable, u32 uKey) const
{
    for (u32 u = 0; u < m_auCounts[uTable]; ++u)
    {
        if (m_apxEntries[uTable][u].m_uKey != uKey)
            continue;
        // An entry of 0x00010005 sends block 5; the upper half is ignored here but saved again
        // with the whole word.
        const u16 uBlock = static_cast<u16>(m_apxEntries[uTable][u].m_uBlock & 0xFFFF);
        Tevra_StaticMessage_System* pxMessages = Tevra_StaticMessage_System::GetCurrentHandler();
        if (uBlock != TEVRA_STATICMESSAGE_EMPTYBLOCK && pxMessages)
            pxMessages->SendMessageBlock(uBlock, GetGuid());
        // The first match ends the search even when its block is empty or there is no handler, so
        // a later duplicate key is never reached.
        return;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Saved state
// ---------------------------------------------------------------------------------------------------------------
u32 Tevra_ServerEntity_Template::GetChunkBufferSize() const
{
    // With 3 entries in A and 2 in B this gives 5 x 8 + 20 = 60 bytes.
    return (m_auCounts[TABLE_A] + m_auCounts[TABLE_B]) * ENTRY_BYTES + FIXED_BYTES;
}

void Tevra_ServerEntity_Template::WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const
{
    rxCursor << TEVRA_SERVERENTITY_TEMPLATE_VERSION_NUMBER << static_cast<u32>(m_bFlag ? 1 : 0);
    for (u32 uTable = 0; uTable < NUM_TABLES; ++uTable)
    {
        rxCursor << m_auCounts[uTable];
        for (u32 u = 0; u < m_auCounts[uTable]; ++u)
            rxCursor << m_apxEntries[uTable][u].m_uKey << m_apxEntries[uTable][u].m_uBlock;
    }
    // The trailing length, which the constructor expects even when no bytes follow.
    rxCursor << static_cast<u32>(0);
}
