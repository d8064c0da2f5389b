/*
 * Stores blocks of prepared messages in two sets, each a table of block pointers with a matching
 * table of counts, and sends a block on request. SendMessageBlock maps a block ID to a set and an
 * index, then either delivers each message on the spot or enters it in the delay table, which
 * UpdateDelayedMessages counts down and empties. Delivery can lead back into this code, so the
 * delay table is put in order before a delayed message leaves. A set owns its tables, its blocks
 * and their data, and adding a message copies it. Initialise has to run before GetCurrentHandler
 * gives out the one handler.
 */
#include "Independent/Entity/Tevra_StaticMessage_System.h"

#include "Independent/Core/Memory/Tevra_ResourceAllocator.h"
#include "Independent/Core/Tevra_Maths.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Debugging/Tevra_PlatformDebug.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_Network.h"

#include <cstring>

// Each set owns 30000 consecutive IDs, so an ID alone tells its set. IDs from 60000 up belong to
// no set, and MapBlockId refuses them.
const u16 g_ausFirstBlockID[TEVRA_STATICMESSAGE_NUMSETS] = {0, 30000};
const u16 g_ausLastBlockID[TEVRA_STATICMESSAGE_NUMSETS] = {29999, 59999};

namespace
{
constexpr s32 MAX_DELAYED = static_cast<s32>(TEVRA_STATICMESSAGE_MAXDELAYEDMESSAGES);

Tevra_StaticMessage_System s_xHandler;
bool s_bInitialised = false;

// Storage of the message sets, allocated under their resource type.
template <class T> T* AllocateArray(u32 uCount)
{
    T* pxArray = nullptr;
    Tevra_ResourceStack::Push(TEVRA_STATICMESSAGE_RESOURCE_TYPE);
    // Alignment is never below 4 bytes, even for byte arrays, since message data is stored through
    // here too.
    Tevra_ResourceAllocator::Allocate(&pxArray, uCount, sizeof(T), alignof(T) < 4 ? 4u : alignof(T), __FILE__,
                                      __LINE__, 0);
    Tevra_ResourceStack::Pop();
    // The zero fill is relied upon: new block tables must start with null pointers and zero
    // counts, which mean an empty block, and the padding after message data reads as zero.
    if (pxArray)
        std::memset(static_cast<void*>(pxArray), 0, static_cast<size_t>(uCount) * sizeof(T));
    return pxArray;
}

template <class T> void FreeArray(T*& rpxArray)
{
    // Null is accepted, so error paths can free whatever they hold without asking. The pointer
    // goes to Deallocate by address and has to come back null, because GrowSet and ClearBlock may
    // free the same member again later.
    if (!rpxArray)
        return;
    Tevra_ResourceStack::Push(TEVRA_STATICMESSAGE_RESOURCE_TYPE);
    Tevra_ResourceAllocator::Deallocate(&rpxArray, __FILE__, __LINE__);
    Tevra_ResourceStack::Pop();
}

using Tevra_Maths::RoundUp4;

// A copy of the message with a copy of its data.
bool CopyMessage(const Tevra_StaticMessage& xSource, Tevra_StaticMessage& rxTarget)
{
    // The assignment also copies the data pointer. It is cleared before anything can fail, so a
    // failed copy never holds, and never frees, the source's data.
    rxTarget = xSource;
    rxTarget.m_pucData = nullptr;
    if (xSource.m_uDataSize == 0)
        return true;
    // Storage is rounded up while m_uDataSize keeps the true size: 5 bytes of data take 8, the
    // last three zero. A source with a size but no data gives a zeroed buffer.
    rxTarget.m_pucData = AllocateArray<u8>(RoundUp4(xSource.m_uDataSize));
    if (!rxTarget.m_pucData)
        return false;
    if (xSource.m_pucData)
        std::memcpy(rxTarget.m_pucData, xSource.m_pucData, xSource.m_uDataSize);
    return true;
}

// Due messages go most overdue first; with equal time left, the lower message index first.
bool IsSentBefore(const Tevra_StaticMessage_System::DelayedMessage& xA,
                  const Tevra_StaticMessage_System::DelayedMessage& xB)
{
    // Times left are zero or negative for due entries, so the smaller value is the more overdue:
    // -0.3 goes before -0.1.
    if (xA.m_fSecondsLeft != xB.m_fSecondsLeft)
        return xA.m_fSecondsLeft < xB.m_fSecondsLeft;
    return xA.m_uMessageIndex < xB.m_uMessageIndex;
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Life
// ---------------------------------------------------------------------------------------------------------------
void Tevra_StaticMessage_System::Initialise()
{
    if (!TEVRA_VERIFY(!s_bInitialised, "Tevra_StaticMessage_System already initialised"))
        return;
    // Clearing works on the static handler directly, because GetCurrentHandler still returns null
    // at this point.
    s_xHandler.ClearSet(0);
    s_xHandler.ClearSet(1);
    s_xHandler.ClearDelayedMessages();
    s_bInitialised = true;
}

bool Tevra_StaticMessage_System::IsInitialised()
{
    return s_bInitialised;
}

void Tevra_StaticMessage_System::Reset()
{
    if (!TEVRA_VERIFY(s_bInitialised, "Tevra_StaticMessage_System not initialised"))
        return;
    s_xHandler.ClearSet(0);
    s_xHandler.ClearSet(1);
    s_xHandler.ClearDelayedMessages();
    // Lets the next level report an endless cascade once more.
    s_xHandler.m_bCascadeCutReported = false;
}

void Tevra_StaticMessage_System::Shutdown()
{
    if (!TEVRA_VERIFY(s_bInitialised, "Tevra_StaticMessage_System not initialised"))
        return;
    // Reset checks the flag itself, so it must run before the flag falls.
    Reset();
    s_bInitialised = false;
}

Tevra_StaticMessage_System* Tevra_StaticMessage_System::GetCurrentHandler()
{
    return s_bInitialised ? &s_xHandler : nullptr;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_StaticMessage_System::MapBlockId
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_StaticMessage_System::MapBlockId(u16 uBlockId, u32& ruSet, u32& ruBlockIndex)
{
    // ID 30005 gives set 1, index 5. Success means only that the ID lies in a set's range, not
    // that the block exists, so callers compare the index with the set's block count. On failure
    // both outputs are left as they were.
    for (u32 uSet = 0; uSet < TEVRA_STATICMESSAGE_NUMSETS; ++uSet)
    {
        if (uBlockId >= g_ausFirstBlockID[uSet] && uBlockId <= g_ausLastBlockID[uSet])
        {
            ruSet = uSet;
            ruBlockIndex = static_cast<u32>(uBlockId - g_ausFirstBlockID[uSet]);
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_StaticMessage_System::SendMessageBlock
//   The block is read afresh for each message: a receiver may edit or clear it while the block is sent.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_StaticMessage_System::SendMessageBlock(u16 uBlockId, Tevra_Guid uSenderGuid)
{
    if (!TEVRA_VERIFY(uBlockId != TEVRA_STATICMESSAGE_EMPTYBLOCK, "TEVRA_STATICMESSAGE_EMPTYBLOCK!=iBlockID"))
        return;
    u32 uSet = 0;
    u32 uBlockIndex = 0;
    if (!MapBlockId(uBlockId, uSet, uBlockIndex))
        return;
    const Set& xSet = m_axSets[uSet];
    if (!Tevra_InputRefusal::Verify(uBlockIndex < xSet.m_usNumberOfMessageBlocks,
                                    "Invalid message block number %u. (Entity file may be out of sync with other "
                                    "files)",
                                    static_cast<unsigned>(uBlockId)))
        return;
    // A call from outside any running block starts a new cascade with a fresh message count;
    // blocks sent by receivers during delivery add to the count already running.
    if (m_uNesting == 0)
        m_uCascadeMessages = 0;
    // This return comes before the nesting count is raised, so the two stay balanced.
    if (m_uNesting >= MAX_NESTED_BLOCKS || m_uCascadeMessages >= MAX_CASCADE_MESSAGES)
    {
        ReportCascadeCut(uBlockId, uSenderGuid);
        return;
    }
    ++m_uNesting;
    // Both counts are read again on each pass through the reference to the set, so a receiver that
    // clears the block or the whole set ends the loop instead of leaving it on freed memory.
    for (u32 uMessage = 0; uBlockIndex < xSet.m_usNumberOfMessageBlocks &&
                           uMessage < xSet.m_pucNumberOfMessagesInBlock[uBlockIndex];
         ++uMessage)
    {
        // Delayed messages count as well as sent ones. Exactly MAX_CASCADE_MESSAGES pass, and the
        // next one cuts the block; the break still reaches the decrement below.
        if (++m_uCascadeMessages > MAX_CASCADE_MESSAGES)
        {
            ReportCascadeCut(uBlockId, uSenderGuid);
            break;
        }
        const Tevra_StaticMessage& xMessage = xSet.m_ppxBlocks[uBlockIndex][uMessage];
        // Only the block ID and index go into the delay table, not the message, so an edit to the
        // block before the delay ends changes what is sent.
        if (xMessage.m_fDelay > 0.0f)
            AddDelayedMessage(uBlockId, static_cast<u16>(uMessage), xMessage, uSenderGuid);
        else
            SendOne(xMessage, uSenderGuid);
    }
    --m_uNesting;
}

// The level's data asked for it, so it is reported (once a level), never raised as an assertion.
void Tevra_StaticMessage_System::ReportCascadeCut(u16 uBlockId, Tevra_Guid uSenderGuid)
{
    // Stays quiet until Reset clears the flag, since a looping level could otherwise fill the log.
    if (m_bCascadeCutReported)
        return;
    m_bCascadeCutReported = true;
    Tevra_PlatformLogfile::DebugPrintf("Message block %u from %u cut: the level's wiring sends blocks without end (more "
                                       "than %u deep or %u messages at once)\n",
                                       static_cast<u32>(uBlockId), static_cast<u32>(uSenderGuid), MAX_NESTED_BLOCKS,
                                       MAX_CASCADE_MESSAGES);
}

void Tevra_StaticMessage_System::SendOne(const Tevra_StaticMessage& xMessage, Tevra_Guid uSenderGuid) const
{
    // When no message can be created, this one is dropped and the rest of the block still goes
    // out.
    Tevra_Message* pxMessage = Tevra_Network::CreateMessage(xMessage.m_uMessageId, xMessage.m_uDataSize, 0);
    if (!pxMessage)
        return;
    // Everything needed is copied out of xMessage before delivery. The receiver may free the block
    // that holds it, so nothing may read xMessage after the send.
    if (xMessage.m_uDataSize > 0 && xMessage.m_pucData)
        std::memcpy(pxMessage->GetData(), xMessage.m_pucData, xMessage.m_uDataSize);
    pxMessage->SetTo(xMessage.m_uTo);
    pxMessage->SetFrom(uSenderGuid);
    // Delivered at once on this machine: what its target does not take is the level's fault.
    const Tevra_InputRefusal::FileDrivenScope xLevelWiring;
    // The scope object above has to be alive during this call, which is why it is a named local
    // and not a temporary.
    Tevra_Network::SendToServer(pxMessage, true, true);
}

void Tevra_StaticMessage_System::SendDelayed(const DelayedMessage& xEntry) const
{
    // A waiting message restored from a save may name a message the level does not hold: it is dropped.
    const Tevra_StaticMessage* pxMessage = GetMessage(xEntry.m_uBlockId, xEntry.m_uMessageIndex);
    if (Tevra_InputRefusal::Verify(pxMessage != nullptr, "Delayed message %u of block %u is not in the level",
                                   static_cast<unsigned>(xEntry.m_uMessageIndex),
                                   static_cast<unsigned>(xEntry.m_uBlockId)))
        SendOne(*pxMessage, xEntry.m_uSender);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_StaticMessage_System::AddDelayedMessage
//   With the table full, the new message takes the place of the waiting one that is due soonest (if that one is
//   due before it), which is sent now; otherwise the new one is sent now.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_StaticMessage_System::AddDelayedMessage(u16 uBlockId, u16 uMessageIndex, const Tevra_StaticMessage& xMessage,
                                                   Tevra_Guid uSenderGuid)
{
    DelayedMessage xNew;
    xNew.m_uBlockId = uBlockId;
    xNew.m_uMessageIndex = uMessageIndex;
    xNew.m_fSecondsLeft = xMessage.m_fDelay;
    xNew.m_uSender = uSenderGuid;
    // The table is shared: waiting entries fill it from the front and due ones from the back. The
    // sum of both counts must stay within MAX_DELAYED, or the two ends would overwrite each other.
    if (m_iNumDelayedMessages + m_iNumDueMessages < MAX_DELAYED)
    {
        m_axDelayed[m_iNumDelayedMessages++] = xNew;
        return;
    }
    // The level's wiring decides how many wait: a full table is said at a limited rate and loses nothing.
    Tevra_InputRefusal::Report("Too many delayed messages already stored up. TEVRA_STATICMESSAGE_MAXDELAYEDMESSAGES "
                               "may need to be changed for this project.");
    s32 iSoonest = -1;
    for (s32 i = 0; i < m_iNumDelayedMessages; ++i)
    {
        const f32 fLeft = m_axDelayed[i].m_fSecondsLeft;
        // Finds the waiting entry with the least time left, but only among those due strictly
        // before the new one. With 0.2, 3 and 5 waiting and a new delay of 1, the 0.2 entry is
        // picked; with a new delay of 0.1 none is.
        if (fLeft < xNew.m_fSecondsLeft && (iSoonest < 0 || fLeft < m_axDelayed[iSoonest].m_fSecondsLeft))
            iSoonest = i;
    }
    // Nothing waiting is due sooner, which includes a table full of due entries only, so the new
    // message itself goes early.
    if (iSoonest < 0)
    {
        SendOne(xMessage, uSenderGuid);
        return;
    }
    // The early entry is copied and its slot refilled before sending, because its receiver may
    // delay more messages and come back into this function. It must find the table complete.
    const DelayedMessage xEarly = m_axDelayed[iSoonest];
    m_axDelayed[iSoonest] = xNew;
    SendDelayed(xEarly);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_StaticMessage_System::UpdateDelayedMessages
//   Due entries move to the back of the table (the first to the last slot), sorted there, and are sent from the
//   lowest due slot up; each leaves the due count before it is sent, so a message sent here may delay others.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_StaticMessage_System::UpdateDelayedMessages()
{
    // Delays run on the game's frame time, not on the global clock.
    const f32 fFrameTime = Tevra_Timers::GetGameFrameTime();
    m_iNumDueMessages = 0;
    s32 i = 0;
    while (i < m_iNumDelayedMessages)
    {
        DelayedMessage& rxEntry = m_axDelayed[i];
        // The whole frame time is taken off, so an entry can end below zero; how far below is the
        // sort key for the order of sending.
        rxEntry.m_fSecondsLeft -= fFrameTime;
        if (rxEntry.m_fSecondsLeft > 0.0f)
        {
            ++i;
            continue;
        }
        // A copy is needed, because the next line overwrites this slot.
        const DelayedMessage xDue = rxEntry;
        // The last waiting entry fills the hole, and i is not advanced, so that entry is counted
        // down in this same pass. Lowering the count first also frees the slot the due entry needs
        // when the table is full.
        m_axDelayed[i] = m_axDelayed[--m_iNumDelayedMessages];
        m_axDelayed[MAX_DELAYED - 1 - m_iNumDueMessages++] = xDue;
    }

    // Insertion sort of the due slots, the most overdue lowest.
    const s32 iFirstDue = MAX_DELAYED - m_iNumDueMessages;
    // The removals above disturb the table's order, so the due slots are sorted before sending:
    // times left of -0.01, -0.2 and -0.05 become -0.2, -0.05 and -0.01. The index breaks ties so
    // that messages due together keep the order of their block.
    for (s32 j = iFirstDue + 1; j < MAX_DELAYED; ++j)
    {
        const DelayedMessage xEntry = m_axDelayed[j];
        s32 k = j;
        while (k > iFirstDue && IsSentBefore(xEntry, m_axDelayed[k - 1]))
        {
            m_axDelayed[k] = m_axDelayed[k - 1];
            --k;
        }
        m_axDelayed[k] = xEntry;
    }

    // The count is read on each pass, so a receiver that clears the delayed messages also stops
    // the sending. Messages delayed by a receiver join the waiting part and are first counted down
    // at the next update.
    while (m_iNumDueMessages > 0)
    {
        // With three due, this reads the third slot from the end, then the second, then the last.
        // The entry is copied because its slot is free for a new waiting message as soon as the
        // count drops.
        const DelayedMessage xEntry = m_axDelayed[MAX_DELAYED - m_iNumDueMessages];
        --m_iNumDueMessages;
        u32 uSet = 0;
        u32 uBlockIndex = 0;
        // An ID outside both ranges is dropped without a report; a block or message missing within
        // a range is reported by GetMessage.
        if (MapBlockId(xEntry.m_uBlockId, uSet, uBlockIndex))
            SendDelayed(xEntry);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Blocks
// ---------------------------------------------------------------------------------------------------------------
u32 Tevra_StaticMessage_System::GetNumberOfMessagesInBlock(u16 uBlockId) const
{
    u32 uSet = 0;
    u32 uBlockIndex = 0;
    // The empty ID and one outside both ranges count as blocks with no messages and are not
    // reported.
    if (uBlockId == TEVRA_STATICMESSAGE_EMPTYBLOCK || !MapBlockId(uBlockId, uSet, uBlockIndex))
        return 0;
    const Set& xSet = m_axSets[uSet];
    // Block numbers come from the level's records and from saves: one beyond the level's blocks is refused.
    if (!Tevra_InputRefusal::Verify(uBlockIndex < xSet.m_usNumberOfMessageBlocks,
                                    "Invalid message block number %u. (Entity file may be out of sync with other "
                                    "files)",
                                    static_cast<unsigned>(uBlockId)))
        return 0;
    return xSet.m_pucNumberOfMessagesInBlock[uBlockIndex];
}

const Tevra_StaticMessage* Tevra_StaticMessage_System::GetMessage(u16 uBlockId, u32 uMessageIndex) const
{
    u32 uSet = 0;
    u32 uBlockIndex = 0;
    if (!MapBlockId(uBlockId, uSet, uBlockIndex))
        return nullptr;
    const Set& xSet = m_axSets[uSet];
    if (!Tevra_InputRefusal::Verify(uBlockIndex < xSet.m_usNumberOfMessageBlocks,
                                    "Message block %u is beyond the level's blocks", static_cast<unsigned>(uBlockId)) ||
        !Tevra_InputRefusal::Verify(uMessageIndex < xSet.m_pucNumberOfMessagesInBlock[uBlockIndex],
                                    "Message %u is beyond block %u's messages", static_cast<unsigned>(uMessageIndex),
                                    static_cast<unsigned>(uBlockId)))
        return nullptr;
    // The pointer leads into the set's own storage and holds only until the block is changed:
    // adding a message replaces the array, and removing one shifts the records.
    return &xSet.m_ppxBlocks[uBlockIndex][uMessageIndex];
}

u32 Tevra_StaticMessage_System::GetNumberOfMessageBlocks(u32 uSet) const
{
    return uSet < TEVRA_STATICMESSAGE_NUMSETS ? m_axSets[uSet].m_usNumberOfMessageBlocks : 0;
}

void Tevra_StaticMessage_System::ClearBlockByID(u16 uBlockId)
{
    u32 uSet = 0;
    u32 uBlockIndex = 0;
    if (uBlockId != TEVRA_STATICMESSAGE_EMPTYBLOCK && MapBlockId(uBlockId, uSet, uBlockIndex))
        ClearBlock(uSet, uBlockIndex);
}

void Tevra_StaticMessage_System::ClearBlock(u32 uSet, u32 uBlockIndex)
{
    if (!TEVRA_VERIFY(uSet < TEVRA_STATICMESSAGE_NUMSETS, "no such message set"))
        return;
    Set& rxSet = m_axSets[uSet];
    if (!Tevra_InputRefusal::Verify(uBlockIndex < rxSet.m_usNumberOfMessageBlocks,
                                    "Invalid message block number %u of set %u. (Entity file may be out of sync "
                                    "with other files)",
                                    static_cast<unsigned>(uBlockIndex), static_cast<unsigned>(uSet)))
        return;
    // A reference to the table's slot, so freeing through it clears the table entry and not just a
    // local copy.
    Tevra_StaticMessage*& rpxBlock = rxSet.m_ppxBlocks[uBlockIndex];
    if (rpxBlock)
    {
        // The data goes first, since the only pointers to it lie in the array freed next.
        for (u32 u = 0; u < rxSet.m_pucNumberOfMessagesInBlock[uBlockIndex]; ++u)
            FreeArray(rpxBlock[u].m_pucData);
    }
    FreeArray(rpxBlock);
    // The block keeps its place in the table with a count of zero. Its ID is then free, and
    // AddMessageToBlock may hand it out for a new block.
    rxSet.m_pucNumberOfMessagesInBlock[uBlockIndex] = 0;
}

void Tevra_StaticMessage_System::ClearSet(u32 uSet)
{
    if (!TEVRA_VERIFY(uSet < TEVRA_STATICMESSAGE_NUMSETS, "no such message set"))
        return;
    Set& rxSet = m_axSets[uSet];
    // ClearBlock checks the index against the block count and uses both tables, so the tables and
    // the count may only go after the last block is cleared.
    for (u32 u = 0; u < rxSet.m_usNumberOfMessageBlocks; ++u)
        ClearBlock(uSet, u);
    FreeArray(rxSet.m_ppxBlocks);
    FreeArray(rxSet.m_pucNumberOfMessagesInBlock);
    rxSet.m_usNumberOfMessageBlocks = 0;
}

void Tevra_StaticMessage_System::ClearDelayedMessages()
{
    // Dropping the counts is enough, since the entries own no memory.
    m_iNumDelayedMessages = 0;
    m_iNumDueMessages = 0;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_StaticMessage_System::GrowSet
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_StaticMessage_System::GrowSet(u32 uSet)
{
    Set& rxSet = m_axSets[uSet];
    const u32 uCount = rxSet.m_usNumberOfMessageBlocks;
    // The new block takes the next ID after the existing ones. Set 0 with 29999 blocks still gets
    // ID 29999; with 30000 the ID would fall into set 1 and is refused.
    const u32 uNewId = g_ausFirstBlockID[uSet] + uCount;
    if (!TEVRA_VERIFY(uNewId <= g_ausLastBlockID[uSet],
                      "usBlockID>=g_ausFirstBlockID[eSet] && usBlockID<=g_ausLastBlockID[eSet]"))
        return false;
    Tevra_StaticMessage** ppxBlocks = AllocateArray<Tevra_StaticMessage*>(uCount + 1);
    u8* pucCounts = AllocateArray<u8>(uCount + 1);
    // The set is not changed until both tables exist, so a failure leaves it as it was.
    if (!ppxBlocks || !pucCounts)
    {
        FreeArray(ppxBlocks);
        FreeArray(pucCounts);
        return false;
    }
    // Only the pointers move, and the blocks stay where they are. That is why the old tables are
    // freed below without clearing their blocks. The added last entry is already an empty block
    // from the zero fill.
    for (u32 u = 0; u < uCount; ++u)
    {
        ppxBlocks[u] = rxSet.m_ppxBlocks[u];
        pucCounts[u] = rxSet.m_pucNumberOfMessagesInBlock[u];
    }
    FreeArray(rxSet.m_ppxBlocks);
    FreeArray(rxSet.m_pucNumberOfMessagesInBlock);
    rxSet.m_ppxBlocks = ppxBlocks;
    rxSet.m_pucNumberOfMessagesInBlock = pucCounts;
    rxSet.m_usNumberOfMessageBlocks = static_cast<u16>(uCount + 1);
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_StaticMessage_System::AppendCopy
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_StaticMessage_System::AppendCopy(u32 uSet, u32 uBlockIndex, const Tevra_StaticMessage& xMessage)
{
    Set& rxSet = m_axSets[uSet];
    const u32 uCount = rxSet.m_pucNumberOfMessagesInBlock[uBlockIndex];
    // The count is stored in one byte, so the limit has to stay at 255 or below.
    if (!TEVRA_VERIFY(uCount < TEVRA_STATICMESSAGE_MAXMESSAGESPERBLOCK, "too many messages in one message block"))
        return false;
    Tevra_StaticMessage* pxMessages = AllocateArray<Tevra_StaticMessage>(uCount + 1);
    if (!pxMessages)
        return false;
    // The new message is copied before the old array is freed, so xMessage may itself lie in this
    // block. A failed copy leaves the block untouched.
    if (!CopyMessage(xMessage, pxMessages[uCount]))
    {
        FreeArray(pxMessages);
        return false;
    }
    // The records are copied with their data pointers, so ownership of the data passes to the new
    // array. The old one is freed alone; its data must not be freed with it.
    for (u32 u = 0; u < uCount; ++u)
        pxMessages[u] = rxSet.m_ppxBlocks[uBlockIndex][u];
    FreeArray(rxSet.m_ppxBlocks[uBlockIndex]);
    rxSet.m_ppxBlocks[uBlockIndex] = pxMessages;
    rxSet.m_pucNumberOfMessagesInBlock[uBlockIndex] = static_cast<u8>(uCount + 1);
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_StaticMessage_System::AddMessageToBlock
//   A refused message leaves the caller's block as it was, and its ID is returned unchanged.
// ---------------------------------------------------------------------------------------------------------------
u16 Tevra_StaticMessage_System::AddMessageToBlock(u32 uSet, u16 uBlockId, const Tevra_StaticMessage& xMessage)
{
    u32 uBlockIndex = 0;
    if (uBlockId == TEVRA_STATICMESSAGE_EMPTYBLOCK)
    {
        if (!TEVRA_VERIFY(uSet < TEVRA_STATICMESSAGE_NUMSETS, "no such message set"))
            return TEVRA_STATICMESSAGE_EMPTYBLOCK;
        const Set& xSet = m_axSets[uSet];
        // The first block without messages is reused before the set grows. In set 1 with counts 2,
        // 0 and 1, index 1 is taken and the ID is 30001.
        while (uBlockIndex < xSet.m_usNumberOfMessageBlocks && xSet.m_pucNumberOfMessagesInBlock[uBlockIndex] != 0)
            ++uBlockIndex;
        // After growth the index, equal to the old block count, names the new last block, so both
        // cases continue alike.
        if (uBlockIndex == xSet.m_usNumberOfMessageBlocks && !GrowSet(uSet))
            return TEVRA_STATICMESSAGE_EMPTYBLOCK;
        if (!AppendCopy(uSet, uBlockIndex, xMessage))
            return TEVRA_STATICMESSAGE_EMPTYBLOCK;
        return static_cast<u16>(g_ausFirstBlockID[uSet] + uBlockIndex);
    }
    // For an existing block the ID decides the set: MapBlockId overwrites uSet, and the value
    // passed in is ignored.
    if (!Tevra_InputRefusal::Verify(MapBlockId(uBlockId, uSet, uBlockIndex), "block ID %u outside the message sets",
                                    static_cast<unsigned>(uBlockId)) ||
        !Tevra_InputRefusal::Verify(uBlockIndex < m_axSets[uSet].m_usNumberOfMessageBlocks,
                                    "Invalid message block number %u. (Entity file may be out of sync with other "
                                    "files)",
                                    static_cast<unsigned>(uBlockId)))
        return uBlockId;
    AppendCopy(uSet, uBlockIndex, xMessage);
    return uBlockId;
}

u16 Tevra_StaticMessage_System::AddMessageToBlockInSet0(u16 uBlockId, const Tevra_StaticMessage& xMessage)
{
    // The failure is raised on each call, yet the message is still added. Set 0 applies only to a
    // new block, as an existing ID brings its own set.
    TEVRA_FAIL("Please don't use this function");
    return AddMessageToBlock(0, uBlockId, xMessage);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_StaticMessage_System::RemoveMessageFromBlock
// ---------------------------------------------------------------------------------------------------------------
u16 Tevra_StaticMessage_System::RemoveMessageFromBlock(u16 uBlockId, u32 uMessageIndex)
{
    u32 uSet = 0;
    u32 uBlockIndex = 0;
    if (!MapBlockId(uBlockId, uSet, uBlockIndex))
        return TEVRA_STATICMESSAGE_EMPTYBLOCK;
    Set& rxSet = m_axSets[uSet];
    if (!Tevra_InputRefusal::Verify(uBlockIndex < rxSet.m_usNumberOfMessageBlocks,
                                    "Message block %u is beyond the level's blocks", static_cast<unsigned>(uBlockId)))
        return uBlockId;
    const u32 uCount = rxSet.m_pucNumberOfMessagesInBlock[uBlockIndex];
    // Also refuses a block that is already empty, since no index is below a count of zero; the
    // loop and uCount - 1 below depend on that.
    if (!TEVRA_VERIFY(uMessageIndex < uCount,
                      "iMessageIndex>=0 && iMessageIndex<m_pucNumberOfMessagesInBlock[usBlockIndex]"))
        return uBlockId;
    Tevra_StaticMessage* pxMessages = rxSet.m_ppxBlocks[uBlockIndex];
    FreeArray(pxMessages[uMessageIndex].m_pucData);
    // Later messages move down one place to keep their order, so the indexes of all messages after
    // the removed one drop by one.
    for (u32 u = uMessageIndex; u + 1 < uCount; ++u)
        pxMessages[u] = pxMessages[u + 1];
    // After the shift the last record still holds the same data pointer as the one before it.
    // Resetting it leaves one owner for that data.
    pxMessages[uCount - 1] = Tevra_StaticMessage();
    rxSet.m_pucNumberOfMessagesInBlock[uBlockIndex] = static_cast<u8>(uCount - 1);
    if (uCount > 1)
        return uBlockId;
    // With its last message gone the block's array is freed, and the empty ID is returned in place
    // of the old one. The caller must store the returned value, because the old ID may soon belong
    // to another block.
    FreeArray(rxSet.m_ppxBlocks[uBlockIndex]);
    return TEVRA_STATICMESSAGE_EMPTYBLOCK;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_StaticMessage_System::CopyBlock
// ---------------------------------------------------------------------------------------------------------------
u16 Tevra_StaticMessage_System::CopyBlock(u16 uSourceBlockId, u32 uTargetSet, Tevra_Guid uOldGuid,
                                          Tevra_Guid uNewGuid)
{
    u32 uSet = 0;
    u32 uBlockIndex = 0;
    if (uSourceBlockId == TEVRA_STATICMESSAGE_EMPTYBLOCK || !MapBlockId(uSourceBlockId, uSet, uBlockIndex) ||
        !TEVRA_VERIFY(uTargetSet < TEVRA_STATICMESSAGE_NUMSETS, "no such message set"))
        return TEVRA_STATICMESSAGE_EMPTYBLOCK;
    if (!Tevra_InputRefusal::Verify(uBlockIndex < m_axSets[uSet].m_usNumberOfMessageBlocks,
                                    "Invalid message block number %u. (Entity file may be out of sync with other "
                                    "files)",
                                    static_cast<unsigned>(uSourceBlockId)))
        return TEVRA_STATICMESSAGE_EMPTYBLOCK;
    // Receivers are redirected only when both GUIDs are given. Messages to the old GUID then go to
    // the new one, as for a copied entity that sends to itself; other receivers stay as they are.
    const bool bRemap = uOldGuid != TEVRA_GUID_UNREGISTERED && uNewGuid != TEVRA_GUID_UNREGISTERED;
    u16 uNewBlockId = TEVRA_STATICMESSAGE_EMPTYBLOCK;
    for (u32 u = 0; u < m_axSets[uSet].m_pucNumberOfMessagesInBlock[uBlockIndex]; ++u)
    {
        // A copy of the record: growing the target set may move the source set's block table.
        Tevra_StaticMessage xMessage = m_axSets[uSet].m_ppxBlocks[uBlockIndex][u];
        if (bRemap && xMessage.m_uTo == uOldGuid)
            xMessage.m_uTo = uNewGuid;
        // The first pass hands in the empty ID, which creates the target block; later passes
        // append to the ID returned. The local record shares the source's data pointer, and adding
        // it makes the separate copy, so it must not be freed here.
        const u16 uBlockId = AddMessageToBlock(uTargetSet, uNewBlockId, xMessage);
        if (uBlockId == TEVRA_STATICMESSAGE_EMPTYBLOCK)
            break;
        uNewBlockId = uBlockId;
    }
    // Still the empty ID when the source block has no messages.
    return uNewBlockId;
}

u16 Tevra_StaticMessage_System::MoveBlock(u16 uBlockId, u32 uTargetSet)
{
    u32 uSet = 0;
    u32 uBlockIndex = 0;
    // A block already in the target set keeps its ID, so repeating a move changes nothing.
    if (uBlockId == TEVRA_STATICMESSAGE_EMPTYBLOCK || !MapBlockId(uBlockId, uSet, uBlockIndex) || uSet == uTargetSet)
        return uBlockId;
    // The two unregistered GUIDs switch off the redirection, so receivers stay the same. The copy
    // has its own data, which allows the old block to be cleared afterwards. The ID changes with
    // the set, so the caller has to store the one returned.
    const u16 uNewBlockId = CopyBlock(uBlockId, uTargetSet, TEVRA_GUID_UNREGISTERED, TEVRA_GUID_UNREGISTERED);
    ClearBlock(uSet, uBlockIndex);
    return uNewBlockId;
}

// ---------------------------------------------------------------------------------------------------------------
// Loading
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_StaticMessage_System::AllocateSet(u32 uSet, u32 uNumberOfBlocks)
{
    if (!TEVRA_VERIFY(uSet < TEVRA_STATICMESSAGE_NUMSETS, "Unknown message set index"))
        return false;
    Set& rxSet = m_axSets[uSet];
    // The set and its block count come from a level file. A second set would leak the first: the newer one
    // replaces it.
    if (!Tevra_InputRefusal::Verify(rxSet.m_usNumberOfMessageBlocks == 0,
                                    "Static messages have already been allocated."))
        ClearSet(uSet);
    // Both ends of the range count, so each set can hold 30000 blocks.
    const u32 uRange = static_cast<u32>(g_ausLastBlockID[uSet] - g_ausFirstBlockID[uSet]) + 1;
    if (!Tevra_InputRefusal::Verify(uNumberOfBlocks <= uRange, "more message blocks than the set's block IDs (%u)",
                                    static_cast<unsigned>(uNumberOfBlocks)))
        return false;
    // No tables are made for an empty set, and it counts as success; GrowSet can still create the
    // first block later.
    if (uNumberOfBlocks == 0)
        return true;
    rxSet.m_ppxBlocks = AllocateArray<Tevra_StaticMessage*>(uNumberOfBlocks);
    rxSet.m_pucNumberOfMessagesInBlock = AllocateArray<u8>(uNumberOfBlocks);
    if (!rxSet.m_ppxBlocks || !rxSet.m_pucNumberOfMessagesInBlock)
    {
        FreeArray(rxSet.m_ppxBlocks);
        FreeArray(rxSet.m_pucNumberOfMessagesInBlock);
        return false;
    }
    // The count is set only once both tables exist, because other functions index them on the
    // strength of the count alone. Blocks start empty and are filled through AllocateBlock.
    rxSet.m_usNumberOfMessageBlocks = static_cast<u16>(uNumberOfBlocks);
    return true;
}

Tevra_StaticMessage* Tevra_StaticMessage_System::AllocateBlock(u32 uSet, u32 uBlockIndex, u32 uCount)
{
    if (!TEVRA_VERIFY(uSet < TEVRA_STATICMESSAGE_NUMSETS, "no such message set"))
        return nullptr;
    Set& rxSet = m_axSets[uSet];
    if (!TEVRA_VERIFY(uBlockIndex < rxSet.m_usNumberOfMessageBlocks,
                      "Invalid message block number. (Entity file may be out of sync with other files)") ||
        !TEVRA_VERIFY(uCount > 0 && uCount <= TEVRA_STATICMESSAGE_MAXMESSAGESPERBLOCK, "bad message count"))
        return nullptr;
    // Frees earlier messages of this block with their data, so a block allocated twice does not
    // leak.
    ClearBlock(uSet, uBlockIndex);
    Tevra_StaticMessage* pxMessages = AllocateArray<Tevra_StaticMessage>(uCount);
    if (!pxMessages)
        return nullptr;
    // Zeroed memory is not enough here: the default receiver is TEVRA_GUID_UNREGISTERED, so each
    // record is given its defaults before the caller fills it in.
    for (u32 u = 0; u < uCount; ++u)
        pxMessages[u] = Tevra_StaticMessage();
    rxSet.m_ppxBlocks[uBlockIndex] = pxMessages;
    rxSet.m_pucNumberOfMessagesInBlock[uBlockIndex] = static_cast<u8>(uCount);
    // The set keeps ownership; the caller only fills in the records and gives them data through
    // AllocateData.
    return pxMessages;
}

u8* Tevra_StaticMessage_System::AllocateData(Tevra_StaticMessage& rxMessage, u16 uSize)
{
    // The old pointer is freed without further checks, so the record must already be initialised,
    // as AllocateBlock leaves it.
    FreeArray(rxMessage.m_pucData);
    rxMessage.m_uDataSize = 0;
    if (uSize == 0)
        return nullptr;
    rxMessage.m_pucData = AllocateArray<u8>(RoundUp4(uSize));
    // The size is set only when the storage exists, so a failed allocation leaves a message
    // without data and not a size with nothing behind it. Null comes back for a size of zero as
    // well as for a failure.
    if (rxMessage.m_pucData)
        rxMessage.m_uDataSize = uSize;
    return rxMessage.m_pucData;
}

// ---------------------------------------------------------------------------------------------------------------
// The saved delayed messages
// ---------------------------------------------------------------------------------------------------------------
u32 Tevra_StaticMessage_System::GetNumberOfPendingDelayedMessages() const
{
    // Includes entries already due but not yet sent, so a count taken while messages are going out
    // misses none of them.
    return static_cast<u32>(m_iNumDelayedMessages + m_iNumDueMessages);
}

const Tevra_StaticMessage_System::DelayedMessage& Tevra_StaticMessage_System::GetPendingDelayedMessage(u32 uIndex) const
{
    const u32 uWaiting = static_cast<u32>(m_iNumDelayedMessages);
    if (uIndex < uWaiting)
        return m_axDelayed[uIndex];
    // Indexes past the waiting entries run through the due ones from the last slot backwards. With
    // 4 waiting and 2 due, index 4 is the last slot and index 5 the one before it. The remainder
    // below keeps the result inside the table whatever the index.
    const u32 uDue = uIndex - uWaiting;
    TEVRA_ASSERT(uDue < static_cast<u32>(m_iNumDueMessages), "no such delayed message");
    return m_axDelayed[TEVRA_STATICMESSAGE_MAXDELAYEDMESSAGES - 1 - (uDue % TEVRA_STATICMESSAGE_MAXDELAYEDMESSAGES)];
}

bool Tevra_StaticMessage_System::RestoreDelayedMessage(const DelayedMessage& xMessage)
{
    if (!TEVRA_VERIFY(m_iNumDelayedMessages + m_iNumDueMessages < MAX_DELAYED, "Too many messages in save block"))
        return false;
    // The block and message numbers are not checked here. SendDelayed looks them up when the entry
    // falls due, so an entry may be restored before its block has been loaded.
    m_axDelayed[m_iNumDelayedMessages++] = xMessage;
    return true;
}
