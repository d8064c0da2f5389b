#pragma once
// What the update packages keep per entity and per receiver (Tevra_NetMsg_System):
//   Tevra_NetMsg_ServerState   on the server, per entity GUID in its layout: the latest record and when it was
//                              made, the schedule of full updates, and for each package slot (receiver) the copy
//                              of each field as last sent to it, a resend countdown per field and what is still
//                              owed to it
//   Tevra_NetMsg_ClientState   on a client, per entity GUID in its layout: the whole record as rebuilt so far
//   Tevra_NetMsg_UpdatePackage on the server, one bit-packed package (TEVRA_MSG_CLIENTUPDATE_PACKAGE) being filled
//                              for one receiver, or for every client machine
//
// A package (the data of engine message 41), bit-packed most significant bit first:
//   byte 0        the number of entries (updates and time offsets), at most 255
//   then          the entries, with no alignment between them, then zero bits to the next byte boundary
// Time-offset entry (19 bits): 1, the 8-bit message ID 0, then 10 bits: milliseconds (0..1023) from the package's
// sent time to the time of the entries that follow.
// Update entry:
//   1 bit         the message ID is not 39; when set, the 8-bit message ID (Tevra_MessageHeader::WriteID)
//   1 bit         the classification is not the player classification; when set, the 7-bit classification
//   1 bit         full GUID; when set the GUID encoding (Tevra_MessageHeader::WriteGuid), else 5 bits of GUID - 1000
//   then          the field data and the resume flag (Tevra_NetMsg.h)

#include "Independent/Core/Tevra_BitPacker.h"
#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

class Tevra_NetMsg;

constexpr u32 uTEVRA_NETMSG_UPDATE_PACKAGE_MAX_SIZE = 1024;

// The package's field widths and limits, shared by its writer (Tevra_NetMsg_UpdatePackage) and its reader.
namespace Tevra_NetMsg_PackageFormat
{
constexpr u32 COUNT_BITS = 8;        // the number of entries
constexpr u32 MAX_ENTRIES = 255;     // what the count holds
constexpr u32 TIME_OFFSET_BITS = 10; // the milliseconds of a time-offset entry
constexpr u32 SHORT_GUID_BITS = 5;   // a player's GUID - 1000
} // namespace Tevra_NetMsg_PackageFormat

class Tevra_NetMsg_ServerState
{
public:
    // What one receiver is owed of the entity.
    struct Slot
    {
        u32 m_uReceiver = 0;        // the receiver the slot was last set up for (Tevra_NetMsg_UpdatePackage)
        u8 m_ucWaited = 0;          // fresh records passed over since the last entry to it
        bool m_bPending = false;    // a record it has not yet been considered for
        bool m_bFull = false;       // a full update is owed to it
        bool m_bSentLastTime = true; // its last considered record was written (else the next entry resumes)
    };

    // The record as current and as last sent to every slot, countdowns at 0; every slot is set up afresh for the
    // receiver it first meets.
    Tevra_NetMsg_ServerState(Tevra_Guid uGuid, Tevra_NetMsg* pxLayout, const u8* pData, u32 uFullUpdateInterval,
                             u32 uTimeOfNextFullUpdate, u32 uNumSlots);
    ~Tevra_NetMsg_ServerState();
    Tevra_NetMsg_ServerState(const Tevra_NetMsg_ServerState&) = delete;
    Tevra_NetMsg_ServerState& operator=(const Tevra_NetMsg_ServerState&) = delete;

    // False when the storage could not be had.
    bool IsValid() const { return m_pucCurrent && m_pucLastSent && m_pucResendCountdowns && m_pxSlots; }
    Tevra_Guid GetGuid() const { return m_uGuid; }

    u8* GetLastSent(u32 uSlot) const { return m_pucLastSent + uSlot * m_uDataSize; }
    u8* GetCountdowns(u32 uSlot) const { return m_pucResendCountdowns + uSlot * m_uNumFields; }
    // Sets the slot up for a new receiver: a full update owed, the last-sent copy the current record.
    void ResetSlot(u32 uSlot, u32 uReceiver);

    Tevra_Guid m_uGuid;
    Tevra_NetMsg* m_pxLayout;
    u8* m_pucCurrent = nullptr;
    f32 m_fTime = 0.0f;    // the global time of the current record
    bool m_bFresh = false; // the current record came after the last send
    u32 m_uTimeOfNextFullUpdate;
    u32 m_uFullUpdateInterval;
    u32 m_uNumSlots = 0;
    Slot* m_pxSlots = nullptr;

private:
    u32 m_uDataSize = 0;
    u32 m_uNumFields = 0;
    u8* m_pucLastSent = nullptr;          // per slot, the record's size
    u8* m_pucResendCountdowns = nullptr; // per slot, one per field, 0..3
};

class Tevra_NetMsg_ClientState
{
public:
    // The record zeroed.
    Tevra_NetMsg_ClientState(Tevra_Guid uGuid, Tevra_NetMsg* pxLayout);
    ~Tevra_NetMsg_ClientState();
    Tevra_NetMsg_ClientState(const Tevra_NetMsg_ClientState&) = delete;
    Tevra_NetMsg_ClientState& operator=(const Tevra_NetMsg_ClientState&) = delete;

    bool IsValid() const { return m_pucData != nullptr; }
    Tevra_Guid GetGuid() const { return m_uGuid; }

    Tevra_Guid m_uGuid;
    Tevra_NetMsg* m_pxLayout;
    u8* m_pucData = nullptr;
};

class Tevra_NetMsg_UpdatePackage
{
public:
    static constexpr u32 TIME_OFFSET_ENTRY_BITS = 1 + 8 + Tevra_NetMsg_PackageFormat::TIME_OFFSET_BITS;

    Tevra_NetMsg_UpdatePackage();

    // Empties the package: the packer zeroed with its count byte reserved, nothing counted, the base time set.
    void Empty(f32 fBaseTime);
    // Bytes used so far, the count byte included.
    u32 GetBytesUsed() const { return (m_xPacker.GetBitsPacked() + 7) / 8; }
    u32 GetNumEntries() const { return m_uNumMessages + m_uNumTimeOffsets; }
    bool HoldsMessages() const { return m_uNumMessages > 0; }

    // A time-offset entry: the entries after it carry the base time plus this many milliseconds (at most 1023).
    void AddTimeOffset(u32 uMilliseconds);
    // The header of an update entry.
    void AddEntryHeader(u16 uMessageId, u16 uClassification, Tevra_Guid uGuid, u16 uPlayerClassification);
    // Bits of that header.
    static u32 GetEntryHeaderBits(u16 uMessageId, u16 uClassification, Tevra_Guid uGuid, u16 uPlayerClassification);
    // Sends the package as engine message 41 To uTo From uFrom, stamped with the base time; nothing when it holds
    // no update.
    void Send(Tevra_Guid uTo, Tevra_Guid uFrom);

    Tevra_BitPacker m_xPacker;
    u32 m_uNumMessages = 0;
    u32 m_uNumTimeOffsets = 0;
    f32 m_fBaseTime = 0.0f;
    // The receiver: its player (with distance-based updates), where it stands, and the key of the receiver the
    // package was last given (a new key sets the entities' slots up afresh).
    Tevra_Guid m_uPlayerGuid = TEVRA_GUID_UNREGISTERED;
    bool m_bHasPosition = false;
    Tevra_Vector_3 m_xPosition;
    s32 m_iModule = -1;
    u32 m_uReceiver = 0;
    Tevra_Guid m_uReceiverGuid = TEVRA_GUID_UNREGISTERED;
    bool m_bReceiverLOD = false;
};
