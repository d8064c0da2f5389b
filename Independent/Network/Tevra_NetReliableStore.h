#pragma once
// The outgoing buffer of a connection: guaranteed datagrams kept, whole (sequence number and checksum included),
// until the peer acknowledges them, with the clock of when each was stored. An index maps a sequence number to
// its entry so that an acknowledgement finds its datagram at once.

#include "Independent/Core/Tevra_Types.h"

constexpr u32 TEVRA_NETWORK_BUFFER_MAX_MESSAGES = 128;
constexpr u32 TEVRA_NETTRANSPORT_BUFFER_SIZE_LIMIT = 16384;

class Tevra_NetReliableStore
{
public:
    struct Entry
    {
        u64 m_uStoredTime = 0;
        u8* m_pcData = nullptr; // owned (tracked array allocation)
        u32 m_uLength = 0;

        // A stored datagram has bytes, a length, and a sequence number other than 0.
        bool IsValid() const;
        u16 GetSequenceNumber() const;
    };

    enum eInsertResult : u32
    {
        INSERT_OK = 0,
        INSERT_NO_MESSAGE,    // no bytes or no length
        INSERT_BUFFER_FULL,   // the bytes would pass the size limit
        INSERT_TOO_MANY,      // the entry limit is reached
        INSERT_DUPLICATE,     // the sequence number is already stored
    };

    Tevra_NetReliableStore();
    ~Tevra_NetReliableStore();
    Tevra_NetReliableStore(const Tevra_NetReliableStore&) = delete;
    Tevra_NetReliableStore& operator=(const Tevra_NetReliableStore&) = delete;

    // Stores a datagram (its sequence number is its first u16); on success the store owns the bytes.
    eInsertResult Insert(u8* pcData, u32 uLength, u64 uTime);
    // Frees the datagram with this sequence number; an unknown number is ignored. Returns whether one was removed.
    bool Remove(u16 uSequenceNumber);
    // Frees every stored datagram; returns how many entries were invalid (none, unless the store was corrupted).
    u32 Clear();

    bool Contains(u16 uSequenceNumber) const { return FindSlot(uSequenceNumber) >= 0; }
    u32 GetNumberOfMessages() const { return m_uNumberOfMessages; }
    u32 GetTotalMessageSize() const { return m_uTotalMessageSize; }
    const Entry& GetEntry(u32 uIndex) const { return m_axMessageBuffer[uIndex]; }

private:
    // Open addressing over twice the entry limit; a slot holds a sequence number (0: empty) and its entry.
    static constexpr u32 INDEX_SLOTS = 256;
    static constexpr u32 INDEX_MASK = INDEX_SLOTS - 1;

    s32 FindSlot(u16 uSequenceNumber) const;
    void RemoveSlot(u32 uSlot);

    Entry m_axMessageBuffer[TEVRA_NETWORK_BUFFER_MAX_MESSAGES];
    u32 m_uNumberOfMessages;
    u32 m_uTotalMessageSize;
    u16 m_auIndexSequence[INDEX_SLOTS];
    u8 m_auIndexEntry[INDEX_SLOTS];
};
