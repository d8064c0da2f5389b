/*
 * Keeps guaranteed datagrams in a dense array of entries, with a hash index from sequence number
 * to entry beside it. Insert appends an entry and indexes it; Remove frees one and moves the last
 * entry into the gap, so both structures must change together. Entries are therefore not in order
 * of age once something was removed.
 */
#include "Independent/Network/Tevra_NetReliableStore.h"

#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Network/Tevra_NetDatagrams.h"

static_assert(TEVRA_NETWORK_BUFFER_MAX_MESSAGES <= 256, "entry numbers are kept in a byte");
static_assert(2 * TEVRA_NETWORK_BUFFER_MAX_MESSAGES <= 256, "the index keeps at least half its slots free");

bool Tevra_NetReliableStore::Entry::IsValid() const
{
    return m_pcData && m_uLength >= 2 && GetSequenceNumber() != 0;
}

u16 Tevra_NetReliableStore::Entry::GetSequenceNumber() const
{
    return m_pcData && m_uLength >= 2 ? Tevra_NetDatagramHead::ReadSequenceNumber(m_pcData, m_uLength) : 0;
}

Tevra_NetReliableStore::Tevra_NetReliableStore() : m_uNumberOfMessages(0), m_uTotalMessageSize(0)
{
    for (u32 u = 0; u < INDEX_SLOTS; ++u)
    {
        m_auIndexSequence[u] = 0;
        m_auIndexEntry[u] = 0;
    }
}

Tevra_NetReliableStore::~Tevra_NetReliableStore()
{
    Clear();
}

s32 Tevra_NetReliableStore::FindSlot(u16 uSequenceNumber) const
{
    // 0 marks an empty index slot, so it can never be searched for as a number.
    if (uSequenceNumber == 0)
        return -1;
    // The low eight bits give the home slot and collisions go to the next one: 1 and 257 both
    // start at slot 1, so the later of them lands in slot 2. At most 128 of the 256 slots are
    // filled, so the probe meets an empty one.
    u32 uSlot = uSequenceNumber & INDEX_MASK;
    while (m_auIndexSequence[uSlot] != 0)
    {
        if (m_auIndexSequence[uSlot] == uSequenceNumber)
            return static_cast<s32>(uSlot);
        uSlot = (uSlot + 1) & INDEX_MASK;
    }
    return -1;
}

void Tevra_NetReliableStore::RemoveSlot(u32 uSlot)
{
    // Backward-shift deletion: later members of the probe run move up so that no search stops early.
    u32 uHole = uSlot;
    u32 uNext = (uHole + 1) & INDEX_MASK;
    while (m_auIndexSequence[uNext] != 0)
    {
        // With 1 removed from slot 1 and 257 waiting in slot 2, the home of 257 is 1, so it moves
        // into the hole and slot 2 becomes the new hole.
        const u32 uHome = m_auIndexSequence[uNext] & INDEX_MASK;
        // The entry may fill the hole when its home slot does not lie cyclically in (hole, next].
        const bool bStays = ((uNext - uHome) & INDEX_MASK) < ((uNext - uHole) & INDEX_MASK);
        if (!bStays)
        {
            m_auIndexSequence[uHole] = m_auIndexSequence[uNext];
            m_auIndexEntry[uHole] = m_auIndexEntry[uNext];
            uHole = uNext;
        }
        uNext = (uNext + 1) & INDEX_MASK;
    }
    m_auIndexSequence[uHole] = 0;
    m_auIndexEntry[uHole] = 0;
}

Tevra_NetReliableStore::eInsertResult Tevra_NetReliableStore::Insert(u8* pcData, u32 uLength, u64 uTime)
{
    // Every refusal comes before the first change, so a result other than INSERT_OK leaves the
    // store as it was and the bytes with the caller.
    if (!pcData || uLength < 2)
        return INSERT_NO_MESSAGE;
    if (m_uTotalMessageSize + uLength > TEVRA_NETTRANSPORT_BUFFER_SIZE_LIMIT)
        return INSERT_BUFFER_FULL;
    if (m_uNumberOfMessages >= TEVRA_NETWORK_BUFFER_MAX_MESSAGES)
        return INSERT_TOO_MANY;
    const u16 uSequenceNumber = Tevra_NetDatagramHead::ReadSequenceNumber(pcData, uLength);
    if (uSequenceNumber == 0)
        return INSERT_NO_MESSAGE;
    if (FindSlot(uSequenceNumber) >= 0)
        return INSERT_DUPLICATE;

    const u32 uEntry = m_uNumberOfMessages++;
    m_axMessageBuffer[uEntry].m_uStoredTime = uTime;
    m_axMessageBuffer[uEntry].m_pcData = pcData;
    m_axMessageBuffer[uEntry].m_uLength = uLength;
    m_uTotalMessageSize += uLength;

    u32 uSlot = uSequenceNumber & INDEX_MASK;
    while (m_auIndexSequence[uSlot] != 0)
        uSlot = (uSlot + 1) & INDEX_MASK;
    m_auIndexSequence[uSlot] = uSequenceNumber;
    m_auIndexEntry[uSlot] = static_cast<u8>(uEntry);
    return INSERT_OK;
}

bool Tevra_NetReliableStore::Remove(u16 uSequenceNumber)
{
    const s32 iSlot = FindSlot(uSequenceNumber);
    if (iSlot < 0)
        return false;
    // Read before RemoveSlot, which may shift another number into this slot.
    const u32 uEntry = m_auIndexEntry[iSlot];
    RemoveSlot(static_cast<u32>(iSlot));

    Entry& rxEntry = m_axMessageBuffer[uEntry];
    m_uTotalMessageSize -= rxEntry.m_uLength;
    TEVRA_DELETE_ARRAY(rxEntry.m_pcData);

    // The last entry takes the hole, and its index slot follows it.
    const u32 uLast = --m_uNumberOfMessages;
    if (uEntry != uLast)
    {
        rxEntry = m_axMessageBuffer[uLast];
        // Looked up only now, because RemoveSlot may have moved the slot of this entry too.
        const s32 iMovedSlot = FindSlot(rxEntry.GetSequenceNumber());
        if (iMovedSlot >= 0)
            m_auIndexEntry[iMovedSlot] = static_cast<u8>(uEntry);
    }
    // The moved bytes must have one owner, so the old copy of the entry is blanked.
    m_axMessageBuffer[uLast] = Entry();
    return true;
}

u32 Tevra_NetReliableStore::Clear()
{
    u32 uInvalid = 0;
    for (u32 u = 0; u < m_uNumberOfMessages; ++u)
    {
        // Checked before the bytes are freed, since the sequence number is read from them.
        if (!m_axMessageBuffer[u].IsValid())
            ++uInvalid;
        TEVRA_DELETE_ARRAY(m_axMessageBuffer[u].m_pcData);
        m_axMessageBuffer[u] = Entry();
    }
    for (u32 u = 0; u < INDEX_SLOTS; ++u)
    {
        m_auIndexSequence[u] = 0;
        m_auIndexEntry[u] = 0;
    }
    m_uNumberOfMessages = 0;
    m_uTotalMessageSize = 0;
    return uInvalid;
}
