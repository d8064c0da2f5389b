/*
 * Keeps the state of each input of a gate and works the result out anew from those states whenever
 * it is needed; the result itself is never stored. An input message is handled by evaluating
 * before and after the change, and a block is sent only when the two differ. The constructor and
 * WriteChunkBuffer share one layout, so a change to either needs the same change in the other.
 * Construction and destruction keep the file's list of gates in step, which is what Find searches.
 */
#include "Independent/Entity/Triggers/Tevra_ServerEntity_LogicTrigger.h"

#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Entity/Tevra_EntityKindList.h"
#include "Independent/Entity/Tevra_EntityRecord.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"

namespace
{
// One input in the record: a u32 GUID and a u32 state. GetChunkBufferSize counts the same 8 bytes
// per input.
constexpr u32 INPUT_BYTES = 8;

Tevra_EntityKindList<Tevra_ServerEntity_LogicTrigger, 5> s_xLogicTriggers;
} // namespace

Tevra_ServerEntity_LogicTrigger::Tevra_ServerEntity_LogicTrigger()
    : Tevra_Entity_Server(TEVRA_GUID_UNREGISTERED, TevraEntityClass_LogicTrigger)
{
    s_xLogicTriggers.Add(this);
}

Tevra_ServerEntity_LogicTrigger::Tevra_ServerEntity_LogicTrigger(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord)
    : Tevra_Entity_Server(uGuid, TevraEntityClass_LogicTrigger), Tevra_ServerEntity_Activatable(rxRecord)
{
    // Joined before anything is read, so the early returns below still leave a gate that is in the
    // list and that the destructor can remove.
    s_xLogicTriggers.Add(this);
    s32 iVersion = 0;
    u32 uCount = 0;
    u32 uBlocks = 0;
    rxRecord >> iVersion >> m_uType >> uCount >> uBlocks;
    // A record refused earlier passes this check, so it is not reported a second time for its
    // version.
    Tevra_InputRefusal::Verify((iVersion >= 1 && iVersion <= TEVRA_SERVERENTITY_LOGICTRIGGER_VERSION_NUMBER) ||
                                   Tevra_EntityRecord::IsRefused(rxRecord),
                               "Unknown chunk version (%d)", static_cast<int>(iVersion));
    // Blocks 0x00050003 give true block 3 and false block 5.
    m_uTrueBlock = static_cast<u16>(uBlocks & 0xFFFF);
    m_uFalseBlock = static_cast<u16>(uBlocks >> 16);
    if (!Tevra_EntityRecord::CheckCount(rxRecord, uCount, INPUT_BYTES, "logic trigger input"))
        return;
    if (uCount > 0)
    {
        m_pxInputs = TEVRA_NEW_ARRAY(Input, uCount);
        if (!TEVRA_VERIFY(m_pxInputs, "Out of memory"))
        {
            Tevra_EntityRecord::Refuse(rxRecord);
            return;
        }
        // Set only once the array exists, so the loops over the inputs never run past it; a gate
        // given up above has a count of 0.
        m_uNumberOfInputs = uCount;
    }
    for (u32 u = 0; u < m_uNumberOfInputs; ++u)
        rxRecord >> m_pxInputs[u].m_uGuid >> m_pxInputs[u].m_uState;
    Tevra_EntityRecord::SkipSizedBlock(rxRecord);
}

Tevra_ServerEntity_LogicTrigger::~Tevra_ServerEntity_LogicTrigger()
{
    s_xLogicTriggers.Remove(this);
    TEVRA_DELETE_ARRAY(m_pxInputs);
}

Tevra_ServerEntity_LogicTrigger* Tevra_ServerEntity_LogicTrigger::Find(Tevra_Guid uGuid)
{
    return s_xLogicTriggers.Find(uGuid);
}

// The empty case is settled first because the AND loop would otherwise give true for a gate
// without inputs.
bool Tevra_ServerEntity_LogicTrigger::Evaluate() const
{
    if (m_uNumberOfInputs == 0)
        return false;
    switch (m_uType)
    {
    case TYPE_AND:
        for (u32 u = 0; u < m_uNumberOfInputs; ++u)
        {
            if (!(m_pxInputs[u].m_uState & INPUT_SET))
                return false;
        }
        return true;
    case TYPE_OR:
        for (u32 u = 0; u < m_uNumberOfInputs; ++u)
        {
            if (m_pxInputs[u].m_uState & INPUT_SET)
                return true;
        }
        return false;
    default:
        // The type comes from the record: one neither kind never fires.
        Tevra_InputRefusal::Report("Unexpected logic trigger type %u (Guid %u)", static_cast<unsigned>(m_uType),
                                   static_cast<unsigned>(GetGuid()));
        return false;
    }
}

bool Tevra_ServerEntity_LogicTrigger::HandleMessage(Tevra_Message* pxMessage)
{
    if (!pxMessage)
        return false;
    const u16 uMessageId = pxMessage->GetMessageId();
    if (uMessageId != TEVRA_MSG_LOGICINPUT_TRUE && uMessageId != TEVRA_MSG_LOGICINPUT_FALSE)
        return Tevra_ServerEntity_Activatable::HandleMessage(pxMessage);
    if (IsDestroyPending() || !AcceptsSender(*pxMessage))
        return true;
    u32 uInputGuid = 0;
    if (!Tevra_EntityRecord::ReadMessageWord(*pxMessage, uInputGuid))
        return true;
    Input* pxInput = nullptr;
    // The search ends at the first match, so a later input with the same GUID keeps the state it
    // was read with.
    for (u32 u = 0; u < m_uNumberOfInputs && !pxInput; ++u)
    {
        if (m_pxInputs[u].m_uGuid == uInputGuid)
            pxInput = &m_pxInputs[u];
    }
    if (!pxInput)
        return true;
    // With AND and one of two inputs set, setting the other goes from false to true and sends the
    // true block; the same message again gives true both times and sends nothing.
    const bool bBefore = Evaluate();
    if (uMessageId == TEVRA_MSG_LOGICINPUT_TRUE)
        pxInput->m_uState |= INPUT_SET;
    else
        pxInput->m_uState &= ~INPUT_SET;
    const bool bAfter = Evaluate();
    if (bAfter != bBefore && IsActive())
        SendBlock(bAfter ? m_uTrueBlock : m_uFalseBlock);
    return true;
}

void Tevra_ServerEntity_LogicTrigger::WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const
{
    Tevra_ServerEntity_Activatable::WriteChunkBuffer(rxCursor);
    rxCursor << TEVRA_SERVERENTITY_LOGICTRIGGER_VERSION_NUMBER << m_uType << m_uNumberOfInputs
             << (static_cast<u32>(m_uTrueBlock) | static_cast<u32>(m_uFalseBlock) << 16);
    for (u32 u = 0; u < m_uNumberOfInputs; ++u)
        rxCursor << m_pxInputs[u].m_uGuid << m_pxInputs[u].m_uState;
    // The size of an empty block, for the constructor's SkipSizedBlock. With 3 inputs the part
    // after the header is 16 + 24 + 4 = 44 bytes.
    rxCursor << static_cast<s32>(0);
}
