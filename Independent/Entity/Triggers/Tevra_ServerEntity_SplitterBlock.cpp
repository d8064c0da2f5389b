/*
 * Routes one trigger to the entity's output blocks. OnTrigger picks the outputs by mode and hands
 * each to FireOutput, which either calls SendOutput at once or stores a delay that Update later
 * counts down before calling SendOutput itself. The enabled bit in each output's state links the
 * parts: messages and SendOutput change it, and OnTrigger reads it when choosing. The output array
 * and the pending-delay array run in parallel under one count, and the record constructor and
 * WriteChunkBuffer must agree on field order.
 */
#include "Independent/Entity/Triggers/Tevra_ServerEntity_SplitterBlock.h"

#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_Random.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Entity/Tevra_EntityRecord.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Entity/Tevra_StaticMessage_System.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"

namespace
{
constexpr s32 VERSION_ALL_FLAGS = 3; // earlier versions had no random choice and no disabling
constexpr s32 VERSION_DELAYS = 3;
constexpr s32 VERSION_NEXT = 4;
constexpr s32 VERSION_SKIPPED_BLOCK = 5;
// u16 block, u16 state and u32 weight; a pending delay adds 4 more.
constexpr u32 OUTPUT_BYTES = 8;
// Seven 4-byte fields outside the outputs: version, flags, count, minimum delay, maximum delay,
// next and the closing 0.
constexpr u32 SPLITTER_SAVED_BYTES = 28;
} // namespace

Tevra_ServerEntity_SplitterBlock::Tevra_ServerEntity_SplitterBlock()
    : Tevra_Entity_Server(TEVRA_GUID_UNREGISTERED, TevraEntityClass_SplitterBlock)
{
    // With no flags set there are no delays to count down, so the entity needs no per-frame
    // update.
    Tevra_Entity_System::RemoveServerUpdateable(this);
}

Tevra_ServerEntity_SplitterBlock::Tevra_ServerEntity_SplitterBlock(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord)
    : Tevra_Entity_Server(uGuid, TevraEntityClass_SplitterBlock), Tevra_ServerEntity_Activatable(rxRecord)
{
    s32 iVersion = 0;
    u32 uCount = 0;
    rxRecord >> iVersion >> m_uFlags >> uCount;
    if (iVersion < 1 || iVersion > TEVRA_SERVERENTITY_SPLITTERBLOCK_VERSION_NUMBER)
    {
        // Read as the nearest version this code knows.
        Tevra_InputRefusal::Report("Unknown chunk version (%d)", static_cast<int>(iVersion));
        // Clamps from both sides: version 0 is read as 1, version 9 as 5.
        iVersion = iVersion < 1 ? 1 : TEVRA_SERVERENTITY_SPLITTERBLOCK_VERSION_NUMBER;
    }
    // Flags of 7 in a version 2 record become 4, leaving only the delay bit.
    if (iVersion < VERSION_ALL_FLAGS)
        m_uFlags &= ~(FLAG_RANDOM | FLAG_DISABLE_AFTER_FIRING);
    const bool bDelayed = (m_uFlags & FLAG_DELAYED) != 0;
    // One output takes 8 bytes, or 12 with its delay. Returning here leaves m_uNumberOfOutputs at
    // 0, so the loops over outputs do nothing.
    if (!Tevra_EntityRecord::CheckCount(rxRecord, uCount, OUTPUT_BYTES + (bDelayed ? 4u : 0u), "splitter output"))
        return;
    if (uCount > 0)
    {
        m_pxOutputs = TEVRA_NEW_ARRAY(Output, uCount);
        m_pfPendingDelays = bDelayed ? TEVRA_NEW_ARRAY(f32, uCount) : nullptr;
        if (!TEVRA_VERIFY(m_pxOutputs && (!bDelayed || m_pfPendingDelays), "Out of memory"))
        {
            Tevra_EntityRecord::Refuse(rxRecord);
            return;
        }
        // Set only once the needed arrays exist, so a non-zero count means m_pxOutputs can be
        // indexed.
        m_uNumberOfOutputs = uCount;
    }
    for (u32 u = 0; u < m_uNumberOfOutputs; ++u)
    {
        Output& rxOutput = m_pxOutputs[u];
        rxRecord >> rxOutput.m_uBlock >> rxOutput.m_uState >> rxOutput.m_uWeight;
        if (iVersion == 1)
            rxOutput.m_uState &= OUTPUT_ENABLED;
        // Each delay directly follows its own output in the record, so it has to be read inside
        // this loop.
        if (bDelayed)
            rxRecord >> m_pfPendingDelays[u];
    }
    // Older records leave both limits at 0, so a delayed output from one draws a delay of 0 and
    // sends as soon as it is fired.
    if (iVersion >= VERSION_DELAYS)
        rxRecord >> m_fMinDelay >> m_fMaxDelay;
    // The value is not checked against the count here; OnTrigger wraps it before using it as an
    // index.
    if (iVersion >= VERSION_NEXT)
        rxRecord >> m_uNext;
    if (iVersion >= VERSION_SKIPPED_BLOCK)
        Tevra_EntityRecord::SkipSizedBlock(rxRecord);
    if (!bDelayed)
        Tevra_Entity_System::RemoveServerUpdateable(this);
}

Tevra_ServerEntity_SplitterBlock::~Tevra_ServerEntity_SplitterBlock()
{
    TEVRA_DELETE_ARRAY(m_pxOutputs);
    TEVRA_DELETE_ARRAY(m_pfPendingDelays);
}

f32 Tevra_ServerEntity_SplitterBlock::GetPendingDelay(u32 uIndex) const
{
    // 0 stands for nothing pending, for no delay array and for an index out of range alike.
    return m_pfPendingDelays && uIndex < m_uNumberOfOutputs ? m_pfPendingDelays[uIndex] : 0.0f;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_ServerEntity_SplitterBlock::HandleMessage
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_ServerEntity_SplitterBlock::HandleMessage(Tevra_Message* pxMessage)
{
    if (!pxMessage)
        return false;
    const u16 uMessageId = pxMessage->GetMessageId();
    if (uMessageId != TEVRA_MSG_ACTIVATEOUTPUT && uMessageId != TEVRA_MSG_DEACTIVATEOUTPUT)
        return Tevra_ServerEntity_Activatable::HandleMessage(pxMessage);
    // Both messages belong to this class, so they count as handled even when they are ignored.
    if (IsDestroyPending() || !AcceptsSender(*pxMessage))
        return true;
    u32 uIndex = 0;
    if (!Tevra_EntityRecord::ReadMessageWord(*pxMessage, uIndex) ||
        !TEVRA_VERIFY(uIndex < m_uNumberOfOutputs, "Output index to activate/deactivate is too large"))
        return true;
    // Only the enabled bit changes. A delay already pending keeps running and still sends, because
    // Update does not look at this bit.
    if (uMessageId == TEVRA_MSG_ACTIVATEOUTPUT)
        m_pxOutputs[uIndex].m_uState |= OUTPUT_ENABLED;
    else
        m_pxOutputs[uIndex].m_uState &= static_cast<u16>(~OUTPUT_ENABLED);
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_ServerEntity_SplitterBlock::OnTrigger
// ---------------------------------------------------------------------------------------------------------------
void Tevra_ServerEntity_SplitterBlock::OnTrigger()
{
    // Tested first, so sequence wins when the random bit is set as well.
    if (m_uFlags & FLAG_SEQUENCE)
    {
        // At most one full round, so the search ends even if every output is disabled. With 3
        // outputs, next at 2 and only output 0 enabled, it passes 2, wraps to 0, fires it and
        // leaves next at 1.
        for (u32 uTries = 0; uTries < m_uNumberOfOutputs; ++uTries)
        {
            // Wrapping before use covers both the step past the last output and a loaded value
            // beyond the count.
            if (m_uNext >= m_uNumberOfOutputs)
                m_uNext = 0;
            const u32 uIndex = m_uNext++;
            if (IsEnabled(uIndex))
            {
                FireOutput(uIndex);
                return;
            }
        }
        return;
    }
    if (!(m_uFlags & FLAG_RANDOM))
    {
        for (u32 u = 0; u < m_uNumberOfOutputs; ++u)
        {
            if (IsEnabled(u))
                FireOutput(u);
        }
        return;
    }
    // 64 bits wide because the sum of several u32 weights can exceed 32 bits.
    u64 uSum = 0;
    for (u32 u = 0; u < m_uNumberOfOutputs; ++u)
        uSum += IsEnabled(u) ? m_pxOutputs[u].m_uWeight : 0u;
    // Reached when no output is enabled or the enabled weights are all 0; the remainder below
    // would otherwise divide by zero.
    if (uSum == 0)
        return;
    u64 uPick = (Tevra_Random::Next() / 2u) % uSum;
    for (u32 u = 0; u < m_uNumberOfOutputs; ++u)
    {
        // Has to skip the same outputs as the sum above, or the weights walked here would not add
        // up to uSum.
        if (!IsEnabled(u))
            continue;
        // Walks the weights until the pick falls inside one. With weights 1, 3 and 2 the sum is 6:
        // a pick of 4 drops to 3, then to 0, and fires output 2. An output of weight 0 can never
        // be chosen.
        if (m_pxOutputs[u].m_uWeight > uPick)
        {
            FireOutput(u);
            return;
        }
        uPick -= m_pxOutputs[u].m_uWeight;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_ServerEntity_SplitterBlock::FireOutput
//   A pending delay of 0 means "nothing pending", so a delay drawn as 0 sends at once instead of never.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_ServerEntity_SplitterBlock::FireOutput(u32 uIndex)
{
    if (!(m_uFlags & FLAG_DELAYED) || !m_pfPendingDelays)
    {
        SendOutput(uIndex);
        return;
    }
    // Scales a unit random number into the range: limits 2 and 5 with a draw of 0.5 give 3.5.
    const f32 fDelay =
        m_fMinDelay + Tevra_Random::ToUnitFloat(Tevra_Random::NextSecondary()) * (m_fMaxDelay - m_fMinDelay);
    f32& rfPending = m_pfPendingDelays[uIndex];
    // The sooner time wins: with 1.5 pending a draw of 3.5 is dropped, while with 4 pending it
    // replaces the 4. One output therefore never has two sends waiting.
    if (rfPending > 0.0f && rfPending <= fDelay)
        return;
    if (fDelay <= 0.0f)
    {
        // Drops a longer delay that was still pending, so Update does not send this output a
        // second time.
        rfPending = 0.0f;
        SendOutput(uIndex);
        return;
    }
    rfPending = fDelay;
}

void Tevra_ServerEntity_SplitterBlock::SendOutput(u32 uIndex)
{
    // An output the level wired to no block sends nothing.
    Tevra_StaticMessage_System* pxMessages = Tevra_StaticMessage_System::GetCurrentHandler();
    if (pxMessages && m_pxOutputs[uIndex].m_uBlock != TEVRA_STATICMESSAGE_EMPTYBLOCK)
        pxMessages->SendMessageBlock(m_pxOutputs[uIndex].m_uBlock, GetGuid());
    // Done on sending rather than on firing, so a delayed output stays enabled, and can be chosen
    // again, until its delay runs out. It also applies when the output has no block.
    if (m_uFlags & FLAG_DISABLE_AFTER_FIRING)
        m_pxOutputs[uIndex].m_uState &= static_cast<u16>(~OUTPUT_ENABLED);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_ServerEntity_SplitterBlock::Update
// ---------------------------------------------------------------------------------------------------------------
void Tevra_ServerEntity_SplitterBlock::Update()
{
    if (IsDestroyPending() || !(m_uFlags & FLAG_DELAYED) || !m_pfPendingDelays)
        return;
    const f32 fFrameTime = Tevra_Timers::GetGameFrameTime();
    for (u32 u = 0; u < m_uNumberOfOutputs; ++u)
    {
        f32& rfPending = m_pfPendingDelays[u];
        if (rfPending <= 0.0f)
            continue;
        rfPending -= fFrameTime;
        // Outputs that run out in the same frame are sent in index order, not in order of their
        // delays, and the overshoot is discarded.
        if (rfPending > 0.0f)
            continue;
        // Cleared before the send, so that a new delay set in the course of sending would not be
        // overwritten.
        rfPending = 0.0f;
        SendOutput(u);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Saved state
// ---------------------------------------------------------------------------------------------------------------
u32 Tevra_ServerEntity_SplitterBlock::GetChunkBufferSize() const
{
    // Tests the same pointer as WriteChunkBuffer, so size and content agree. Three delayed outputs
    // take 28 + 3 * 12 = 64 bytes after the header.
    const u32 uPerOutput = OUTPUT_BYTES + (m_pfPendingDelays ? 4u : 0u);
    return CHUNK_BUFFER_BYTES + SPLITTER_SAVED_BYTES + uPerOutput * m_uNumberOfOutputs;
}

void Tevra_ServerEntity_SplitterBlock::WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const
{
    Tevra_ServerEntity_Activatable::WriteChunkBuffer(rxCursor);
    rxCursor << TEVRA_SERVERENTITY_SPLITTERBLOCK_VERSION_NUMBER << m_uFlags << m_uNumberOfOutputs;
    for (u32 u = 0; u < m_uNumberOfOutputs; ++u)
    {
        rxCursor << m_pxOutputs[u].m_uBlock << m_pxOutputs[u].m_uState << m_pxOutputs[u].m_uWeight;
        if (m_pfPendingDelays)
            rxCursor << m_pfPendingDelays[u];
    }
    // The closing 0 is the size of an empty block, which the constructor skips when it reads
    // version 5.
    rxCursor << m_fMinDelay << m_fMaxDelay << m_uNext << static_cast<s32>(0);
}
