/*
 * Owns the record buffers that delta updates are built on and writes the framing bits of an update
 * package. A server state lays its per-slot data out in flat arrays indexed by slot number, while
 * a client state needs one buffer. A package goes through a fixed cycle: Empty reserves the count
 * byte, AddTimeOffset and AddEntryHeader append bits with the caller packing field data after each
 * entry header, and Send fills in the count and hands the message on. The state constructors
 * return normally when an allocation fails, so callers check IsValid before using one.
 */
#include "Independent/Entity/Tevra_NetMsg_States.h"

#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Entity/Tevra_NetMsg.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageHeader.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"

#include <cstring>

namespace
{
using Tevra_NetMsg_PackageFormat::MAX_ENTRIES;
using Tevra_NetMsg_PackageFormat::SHORT_GUID_BITS;
using Tevra_NetMsg_PackageFormat::TIME_OFFSET_BITS;
// The header spells the ID width as a literal 8. ChooseEntries budgets with this total (1 + 8 + 10
// = 19 bits), so a changed ID width must stop the build rather than let packages overrun.
static_assert(Tevra_NetMsg_UpdatePackage::TIME_OFFSET_ENTRY_BITS ==
              1 + Tevra_MessageHeader::ID_BITS + TIME_OFFSET_BITS);
constexpr u32 MAX_TIME_OFFSET_MS = (1u << TIME_OFFSET_BITS) - 1;

u8* CopyOf(const u8* pData, u32 uSize)
{
    // At least one byte is requested, so a null result means a failed allocation and not an empty
    // layout.
    u8* pucCopy = TEVRA_NEW_ARRAY(u8, uSize ? uSize : 1u);
    if (pucCopy && pData && uSize)
        std::memcpy(pucCopy, pData, uSize);
    return pucCopy;
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Tevra_NetMsg_ServerState
// ---------------------------------------------------------------------------------------------------------------
Tevra_NetMsg_ServerState::Tevra_NetMsg_ServerState(Tevra_Guid uGuid, Tevra_NetMsg* pxLayout, const u8* pData,
                                                   u32 uFullUpdateInterval, u32 uTimeOfNextFullUpdate,
                                                   u32 uNumSlots)
    : m_uGuid(uGuid), m_pxLayout(pxLayout), m_uTimeOfNextFullUpdate(uTimeOfNextFullUpdate),
      m_uFullUpdateInterval(uFullUpdateInterval), m_uDataSize(pxLayout->GetDataSize()),
      m_uNumFields(pxLayout->GetNumFields())
{
    const u32 uSlots = uNumSlots ? uNumSlots : 1u;
    m_pucCurrent = CopyOf(pData, m_uDataSize);
    // Slot n starts at n times the record size: with 2 slots of 12 bytes, slot 1 is at byte 12 of
    // 25. The extra byte keeps the request above zero for an empty record.
    m_pucLastSent = TEVRA_NEW_ARRAY(u8, uSlots * m_uDataSize + 1);
    m_pucResendCountdowns = TEVRA_NEW_ARRAY(u8, uSlots * m_uNumFields + 1);
    m_pxSlots = TEVRA_NEW_ARRAY(Slot, uSlots);
    // The count stays 0 when the slot array is missing, so loops bounded by it touch nothing.
    if (m_pxSlots)
        m_uNumSlots = uSlots;
}

// Also runs for a partly built state, which AddUpdateMessage deletes when IsValid fails.
Tevra_NetMsg_ServerState::~Tevra_NetMsg_ServerState()
{
    TEVRA_DELETE_ARRAY(m_pucCurrent);
    TEVRA_DELETE_ARRAY(m_pucLastSent);
    TEVRA_DELETE_ARRAY(m_pucResendCountdowns);
    TEVRA_DELETE_ARRAY(m_pxSlots);
}

// ConsiderState calls this when the slot's receiver key differs from the package's. The slot
// number must be below m_uNumSlots.
void Tevra_NetMsg_ServerState::ResetSlot(u32 uSlot, u32 uReceiver)
{
    Slot& rxSlot = m_pxSlots[uSlot];
    // The defaults also clear the waiting count and mark the last record as sent, so the first
    // entry carries no resume flag.
    rxSlot = Slot();
    rxSlot.m_uReceiver = uReceiver;
    rxSlot.m_bPending = true;
    rxSlot.m_bFull = true;
    // The full update carries every field, so nothing counts as changed yet. If the record changes
    // before that entry goes out, the differing fields are found and resent afterwards.
    if (m_uDataSize)
        std::memcpy(GetLastSent(uSlot), m_pucCurrent, m_uDataSize);
    if (m_uNumFields)
        std::memset(GetCountdowns(uSlot), 0, m_uNumFields);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_NetMsg_ClientState
// ---------------------------------------------------------------------------------------------------------------
Tevra_NetMsg_ClientState::Tevra_NetMsg_ClientState(Tevra_Guid uGuid, Tevra_NetMsg* pxLayout)
    : m_uGuid(uGuid), m_pxLayout(pxLayout)
{
    // ReadEntry copies a whole record over this buffer as soon as IsValid has passed.
    m_pucData = CopyOf(nullptr, pxLayout->GetDataSize());
}

Tevra_NetMsg_ClientState::~Tevra_NetMsg_ClientState()
{
    TEVRA_DELETE_ARRAY(m_pucData);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_NetMsg_UpdatePackage
// ---------------------------------------------------------------------------------------------------------------
Tevra_NetMsg_UpdatePackage::Tevra_NetMsg_UpdatePackage() : m_xPacker(uTEVRA_NETMSG_UPDATE_PACKAGE_MAX_SIZE)
{
    Empty(0.0f);
}

// The receiver's fields are left alone, because PreparePackages compares them afterwards to decide
// whether a new key is needed.
void Tevra_NetMsg_UpdatePackage::Empty(f32 fBaseTime)
{
    m_xPacker.Reset();
    m_xPacker.SkipBytes(1);
    m_uNumMessages = 0;
    m_uNumTimeOffsets = 0;
    m_fBaseTime = fBaseTime;
}

// Offsets count from the base time, not from the previous offset: 20 followed by 50 puts later
// entries at base plus 50 ms.
void Tevra_NetMsg_UpdatePackage::AddTimeOffset(u32 uMilliseconds)
{
    // If the offset is dropped, later entries keep the previous time on the client. ChooseEntries
    // reserves the room beforehand.
    if (!TEVRA_VERIFY(GetNumEntries() < MAX_ENTRIES && m_xPacker.GetBitsPacked() + TIME_OFFSET_ENTRY_BITS <=
                                                            uTEVRA_NETMSG_UPDATE_PACKAGE_MAX_SIZE * 8,
                      "no room to add time offset"))
        return;
    m_xPacker.Pack(1, 1);
    // ID 0 is what tells ReadEntry that a time follows instead of an update.
    Tevra_MessageHeader::WriteID(m_xPacker, 0);
    m_xPacker.Pack(uMilliseconds > MAX_TIME_OFFSET_MS ? MAX_TIME_OFFSET_MS : uMilliseconds, TIME_OFFSET_BITS);
    ++m_uNumTimeOffsets;
}

namespace
{
// Covers GUIDs 1000 to 1031; 1005 is packed as 5. Sizing and writing share this test so that they
// agree.
bool IsShortGuid(Tevra_Guid uGuid)
{
    return uGuid >= TEVRA_GUID_FIRST_PLAYER && uGuid < TEVRA_GUID_FIRST_PLAYER + (1u << SHORT_GUID_BITS);
}
} // namespace

// Must match AddEntryHeader bit for bit, since the package budget relies on it. A player's
// ordinary update takes 3 + 5 = 8 bits.
u32 Tevra_NetMsg_UpdatePackage::GetEntryHeaderBits(u16 uMessageId, u16 uClassification, Tevra_Guid uGuid,
                                                   u16 uPlayerClassification)
{
    u32 uBits = 3;
    if (uMessageId != TEVRA_MSG_CLIENTUPDATE)
        uBits += Tevra_MessageHeader::ID_BITS;
    if (uClassification != uPlayerClassification)
        uBits += Tevra_MessageHeader::CLASSIFICATION_BITS;
    uBits += IsShortGuid(uGuid) ? SHORT_GUID_BITS : Tevra_MessageHeader::GetGuidBits(uGuid);
    return uBits;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_NetMsg_UpdatePackage::AddEntryHeader
// ---------------------------------------------------------------------------------------------------------------
void Tevra_NetMsg_UpdatePackage::AddEntryHeader(u16 uMessageId, u16 uClassification, Tevra_Guid uGuid,
                                                u16 uPlayerClassification)
{
    // An omitted classification is filled in from the client's own setting, so both ends must use
    // the same one.
    TEVRA_ASSERT(uPlayerClassification != 0, "player entity classification not set. You need to call "
                                             "Tevra_NetMsg_System::SetPlayerEntityClassForProject()");
    const bool bOtherId = uMessageId != TEVRA_MSG_CLIENTUPDATE;
    m_xPacker.Pack(bOtherId ? 1u : 0u, 1);
    if (bOtherId)
        Tevra_MessageHeader::WriteID(m_xPacker, uMessageId);
    const bool bOtherClassification = uClassification != uPlayerClassification;
    m_xPacker.Pack(bOtherClassification ? 1u : 0u, 1);
    if (bOtherClassification)
        Tevra_MessageHeader::WriteClassification(m_xPacker, uClassification);
    const bool bShortGuid = IsShortGuid(uGuid);
    // This flag is inverted compared with the test: 1 announces the full GUID.
    m_xPacker.Pack(bShortGuid ? 0u : 1u, 1);
    if (bShortGuid)
        m_xPacker.Pack(uGuid - TEVRA_GUID_FIRST_PLAYER, SHORT_GUID_BITS);
    else
        Tevra_MessageHeader::WriteGuid(m_xPacker, uGuid);
    ++m_uNumMessages;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_NetMsg_UpdatePackage::Send
//   The front copies the bytes into its outgoing buffers, so the message only borrows the packer's buffer.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_NetMsg_UpdatePackage::Send(Tevra_Guid uTo, Tevra_Guid uFrom)
{
    // Time offsets alone are not worth a message.
    if (m_uNumMessages == 0)
        return;
    const u32 uEntries = GetNumEntries();
    if (!TEVRA_VERIFY(uEntries <= MAX_ENTRIES, "num messages overflowed"))
        return;
    m_xPacker.SetSkippedByte(0, static_cast<u8>(uEntries));
    const u8* pucBytes = nullptr;
    u32 uLength = 0;
    if (!m_xPacker.GetPackedData(&pucBytes, &uLength))
        return;
    Tevra_Message* pxMessage = Tevra_Network::CreateMessage(TEVRA_MSG_CLIENTUPDATE_PACKAGE, uLength, 0, pucBytes);
    if (!TEVRA_VERIFY(pxMessage, "failed to create message"))
        return;
    pxMessage->SetTo(uTo);
    pxMessage->SetFrom(uFrom);
    // The client adds each offset to this sent time, so it must be the base the offsets were
    // computed from.
    pxMessage->SetSentTime(m_fBaseTime);
    Tevra_Network::SendToServer(pxMessage, true, false);
}
