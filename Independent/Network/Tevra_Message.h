#pragma once
// Tevra_Message: one message between systems, entities and machines. Messages come from the network front's
// pool (Tevra_Network::CreateMessage) and go back to it (Tevra_Network::FreeMessage, or the free-afterwards
// flag of Tevra_Network::SendToServer).
//
// Fields: To (an entity GUID or a destination kind below 12, Tevra_Guid.h), From (GUID), the sent time (f32
// seconds of the sender's game clock), the 16-bit message ID and classification, the data size and data. The
// data is either borrowed from the creator (who keeps it alive until the message is sent) or owned and freed
// with the message; owned data of up to INLINE_DATA_BYTES is kept inside the message.
//
// Flags: bit 0 guaranteed (sent with a sequence number, acknowledged and resent), bit 1 forwarded (a copy made
// by Tevra_Network::ForwardMessage), bit 2 owns its data.
//
// The source machine is not sent: it records where the message entered this machine. A message made here has
// TEVRA_MESSAGE_SOURCE_LOCAL; one that arrived over the network has the sending machine's slot. The host's
// sender check (Tevra_Network_SenderCheck) judges a message by it, never by the From the sender wrote.

#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Core/Tevra_Types.h"

constexpr s32 TEVRA_MESSAGE_SOURCE_LOCAL = -1;

class Tevra_Message
{
public:
    enum : u32
    {
        FLAG_GUARANTEED = 1u << 0,
        FLAG_FORWARDED = 1u << 1,
        FLAG_OWNS_DATA = 1u << 2,
    };

    // A message outside the pool: To = From = 999, no flags, no data. The network front also builds them on
    // the stack to describe a packed buffer it sends.
    Tevra_Message() = default;
    Tevra_Message(const Tevra_Message&) = delete;
    Tevra_Message& operator=(const Tevra_Message&) = delete;

    Tevra_Guid GetTo() const { return m_uTo; }
    void SetTo(Tevra_Guid uTo) { m_uTo = uTo; }
    Tevra_Guid GetFrom() const { return m_uFrom; }
    void SetFrom(Tevra_Guid uFrom) { m_uFrom = uFrom; }
    f32 GetSentTime() const { return m_fSentTime; }
    void SetSentTime(f32 fSentTime) { m_fSentTime = fSentTime; }
    u16 GetMessageId() const { return m_uMessageId; }
    u16 GetClassification() const { return m_uClassification; }
    u32 GetDataSize() const { return m_uDataSize; }

    // The data to read; null when the message has none.
    const void* GetConstData() const { return m_pData; }
    // The data to write: only a message that owns its data may be written ("returning non-const ptr to data we
    // don't own" otherwise; the pointer is still returned).
    void* GetData();

    u32 GetFlags() const { return m_uFlags; }
    bool IsGuaranteed() const { return (m_uFlags & FLAG_GUARANTEED) != 0; }
    void SetGuaranteed(bool bGuaranteed);
    bool IsForwarded() const { return (m_uFlags & FLAG_FORWARDED) != 0; }
    void SetForwarded(bool bForwarded);
    bool OwnsData() const { return (m_uFlags & FLAG_OWNS_DATA) != 0; }

    s32 GetSourceMachine() const { return m_iSourceMachine; }
    bool IsFromRemoteMachine() const { return m_iSourceMachine != TEVRA_MESSAGE_SOURCE_LOCAL; }

    // Fills a message outside the pool that describes data kept elsewhere (a packed buffer, a received
    // datagram): borrowed data, no ownership.
    void Describe(u16 uMessageId, u16 uClassification, Tevra_Guid uTo, Tevra_Guid uFrom, f32 fSentTime,
                  const void* pData, u32 uDataSize, bool bGuaranteed);

private:
    friend class Tevra_Network;
    friend class Tevra_MessagePool;
    friend struct Tevra_MessageAccess;

    // Owned data of up to this many bytes (the game's update records fit) lives in the message itself, so
    // that making and freeing such a message costs no trip to the heap. The room past the data is poisoned for
    // the address sanitizer while the message is out of the pool.
    static constexpr u32 INLINE_DATA_BYTES = 80;

    // Whether the data is the message's own inline room (owned, never freed on its own).
    bool HasInlineData() const { return m_pData == m_auInlineData; }

    Tevra_Guid m_uTo = TEVRA_GUID_UNREGISTERED;
    Tevra_Guid m_uFrom = TEVRA_GUID_UNREGISTERED;
    f32 m_fSentTime = 0.0f;
    u16 m_uMessageId = 0;
    u16 m_uClassification = 0;
    u32 m_uDataSize = 0;
    u32 m_uFlags = 0;
    s32 m_iSourceMachine = TEVRA_MESSAGE_SOURCE_LOCAL;
    // Pool bookkeeping: whether the message is free, and the link of the free list or of the received queue.
    bool m_bInPool = false;
    void* m_pData = nullptr;
    Tevra_Message* m_pxNext = nullptr;
    alignas(8) u8 m_auInlineData[INLINE_DATA_BYTES];
};
static_assert(sizeof(void*) != 8 || sizeof(Tevra_Message) == 128, "a message is meant to fill two cache lines");

// Reads a message's data into its record; false unless the data is one whole record of that kind.
template <class Record> bool Tevra_ReadMessageData(const Tevra_Message& xMessage, Record& rxRecord)
{
    Tevra_RecordReader xReader(static_cast<const u8*>(xMessage.GetConstData()), xMessage.GetDataSize());
    return rxRecord.Read(xReader);
}

// Writes a record as the whole data of a message that owns its data; false when the sizes differ.
template <class Record> bool Tevra_WriteMessageData(Tevra_Message& xMessage, const Record& xRecord)
{
    if (!xMessage.OwnsData())
        return false;
    Tevra_RecordWriter xWriter(static_cast<u8*>(xMessage.GetData()), xMessage.GetDataSize());
    xRecord.Write(xWriter);
    return !xWriter.Failed() && xWriter.GetRemaining() == 0;
}
