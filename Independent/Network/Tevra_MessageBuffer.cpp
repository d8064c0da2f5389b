/*
 * Gathers outgoing messages per machine and sends them together, and splits received bundles back
 * into messages. The manager's Add decides whether a message is wanted, then either packs it into
 * the buffer for its machine and guarantee kind or sends it alone. Flush wraps the buffer's bytes
 * in a stack message and gives it to SendAlone, which picks the transport call for host or client.
 * Packed messages leave only when a later one does not fit or FlushAll runs, so FlushAll has to be
 * called regularly.
 */
#include "Independent/Network/Tevra_MessageBuffer.h"

#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_BitPacker.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageHeader.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_NetTransport_System.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Network/Tevra_Network_State.h"
#include "Independent/Network/Tevra_Network_Transport.h"

// ---------------------------------------------------------------------------------------------------------------
// Tevra_MessageBuffer
// ---------------------------------------------------------------------------------------------------------------
void Tevra_MessageBuffer::Init(u32 uMachine, bool bGuaranteed)
{
    m_uMachine = uMachine;
    m_bGuaranteed = bGuaranteed;
    m_uPosition = 0;
    m_uMsgCount = 0;
}

// MessageHeader_Write returns 0 both for lack of space and for a message it cannot pack, so a
// non-empty buffer is flushed and the write tried once more at the start. With 1200 bytes used, a
// message of 100 packed bytes does not fit the 66 left; the 1200 go out and it ends at position
// 100.
bool Tevra_MessageBuffer::Add(const Tevra_Message& xMessage, Tevra_BitPacker& xPacker)
{
    u32 uWritten = MessageHeader_Write(xPacker, m_auBytes + m_uPosition, TEVRA_NETWORK_MESSAGE_BUFFER_SIZE - m_uPosition,
                                       xMessage);
    if (uWritten == 0 && m_uPosition != 0)
    {
        Flush();
        uWritten = MessageHeader_Write(xPacker, m_auBytes, TEVRA_NETWORK_MESSAGE_BUFFER_SIZE, xMessage);
    }
    if (!TEVRA_VERIFY(uWritten != 0, "message packing failed"))
        return false;
    m_uPosition += uWritten;
    ++m_uMsgCount;
    TEVRA_ASSERT(m_uPosition <= TEVRA_NETWORK_MESSAGE_BUFFER_SIZE, "sanity check");
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_MessageBuffer::Flush
//   The buffer goes out described by a message on the stack, so a flush needs nothing from the message pool: an
//   empty pool can never cost a buffer its messages.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_MessageBuffer::Flush()
{
    // Bytes and count are zero together or not at all; Add raises both and Flush clears both.
    TEVRA_ASSERT(m_uPosition <= TEVRA_NETWORK_MESSAGE_BUFFER_SIZE && ((m_uPosition == 0) == (m_uMsgCount == 0)),
                 "sanity check");
    if (m_uMsgCount == 0)
        return;
    Tevra_Message xOut;
    if (m_uMsgCount == 1)
    {
        // One message goes as it is: the receiver gets no bundle of one.
        Tevra_MessageHeader xHeader;
        // The packed header is read back because the message must travel with its own ID and
        // addresses. The guarantee is not part of the packed header and comes from the buffer
        // instead.
        const u32 uHeaderBytes = MessageHeader_Read(m_auBytes, m_uPosition, xHeader);
        TEVRA_ASSERT(uHeaderBytes != 0, "sanity check");
        xOut.Describe(xHeader.m_uMessageId, xHeader.m_uClassification, xHeader.m_uTo, xHeader.m_uFrom,
                      xHeader.m_fSentTime, xHeader.m_uDataSize ? m_auBytes + uHeaderBytes : nullptr, xHeader.m_uDataSize,
                      m_bGuaranteed);
    }
    else
    {
        const Tevra_Guid uFrom = Tevra_Network::IsServer() ? TEVRA_GUID_SERVER : TEVRA_GUID_CLIENT;
        // The bundle's own To and time carry nothing, as each packed header inside has its
        // message's real fields.
        xOut.Describe(TEVRA_MSG_BUNDLE, 0, TEVRA_GUID_UNREGISTERED, uFrom, 0.0f, m_auBytes, m_uPosition, m_bGuaranteed);
    }
    Tevra_MessageBufferManager::SendAlone(xOut, m_uMachine);
    // Emptied only after the send, because xOut borrows these bytes. This also happens when
    // SendAlone found no active network, and the messages are then gone.
    m_uPosition = 0;
    m_uMsgCount = 0;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_MessageBuffer::Unpack
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_MessageBuffer::Unpack(const u8* pData, u32 uDataSize, bool bGuaranteed, u32 uMachine)
{
    // A bundle comes from another machine: what is wrong with it is reported, never asserted.
    if (!pData || uDataSize == 0)
    {
        Tevra_NetTransport_System::LogRemote("no data in packed message from machine %u", uMachine);
        return false;
    }
    u32 uPosition = 0;
    // MessageHeader_Read returns 0 unless header and data both fit in what is left, so the
    // position never passes uDataSize. Each round uses at least the header's bytes, so the loop
    // ends.
    while (uPosition < uDataSize)
    {
        Tevra_MessageHeader xHeader;
        const u32 uHeaderBytes = MessageHeader_Read(pData + uPosition, uDataSize - uPosition, xHeader);
        if (uHeaderBytes == 0)
        {
            Tevra_NetTransport_System::LogRemote("bad message header in bundle from machine %u", uMachine);
            return false;
        }
        // Bundles are made only of messages the sender packed one by one; a bundle inside one is not of them.
        if (xHeader.m_uMessageId == TEVRA_MSG_BUNDLE)
        {
            Tevra_NetTransport_System::LogRemote("bundle inside a bundle from machine %u", uMachine);
            return false;
        }
        uPosition += uHeaderBytes;
        Tevra_Message xDescription;
        // The description borrows from the bundle's bytes and lasts for one round only.
        xDescription.Describe(xHeader.m_uMessageId, xHeader.m_uClassification, xHeader.m_uTo, xHeader.m_uFrom,
                              xHeader.m_fSentTime, xHeader.m_uDataSize ? pData + uPosition : nullptr,
                              xHeader.m_uDataSize, bGuaranteed);
        if (!Tevra_Network::ReceiveMessage(uMachine, xDescription))
            return false;
        // With a 9-byte header at 0 and 5 bytes of data, the next header is read at 14.
        uPosition += xHeader.m_uDataSize;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_MessageBufferManager
// ---------------------------------------------------------------------------------------------------------------
Tevra_MessageBufferManager::Tevra_MessageBufferManager(u32 uNumMachines)
{
    // Machine u has its unguaranteed buffer at u * 2 and its guaranteed one right behind, so
    // machine 3 uses 6 and 7. GetBuffer and FlushAll rely on this layout.
    m_pxBuffers = TEVRA_NEW_ARRAY(Tevra_MessageBuffer, uNumMachines * 2);
    // If the allocation failed the count is 0, so GetBuffer returns null and Add refuses every
    // destination.
    m_iNumMachines = m_pxBuffers ? uNumMachines : 0;
    for (u32 u = 0; u < m_iNumMachines; ++u)
    {
        m_pxBuffers[u * 2].Init(u, false);
        m_pxBuffers[u * 2 + 1].Init(u, true);
    }
    m_pxPacker = TEVRA_NEW Tevra_BitPacker(TEVRA_MESSAGEHEADER_MAX_BYTES);
}

Tevra_MessageBufferManager::~Tevra_MessageBufferManager()
{
    TEVRA_DELETE(m_pxPacker);
    TEVRA_DELETE_ARRAY(m_pxBuffers);
}

Tevra_MessageBuffer* Tevra_MessageBufferManager::GetBuffer(u32 uMachine, bool bGuaranteed)
{
    if (uMachine >= m_iNumMachines)
        return nullptr;
    return &m_pxBuffers[uMachine * 2 + (bGuaranteed ? 1 : 0)];
}

void Tevra_MessageBufferManager::Add(const Tevra_Message& xMessage, u32 uDestinationMachine)
{
    if (!TEVRA_VERIFY(uDestinationMachine < m_iNumMachines, "invalid destination"))
        return;
    // Only a host filters, and not for slot 0.
    if (Tevra_Network::IsServer() && uDestinationMachine > 0)
    {
        const s32 iMachine = static_cast<s32>(uDestinationMachine);
        const u32 uNumPlayers = Tevra_Network::GetMachinePlayerCount(iMachine);
        if (!TEVRA_VERIFY(uNumPlayers, "no players on machine"))
            return;
        const Tevra_Network_ProjectHooks& xHooks = Tevra_Network::GetProjectHooks();
        if (xHooks.pfnMayReceiveMessage)
        {
            bool bWanted = false;
            // One interested player is enough, and the search stops there. Without the hook
            // everything is sent.
            for (u32 u = 0; u < uNumPlayers && !bWanted; ++u)
                bWanted = xHooks.pfnMayReceiveMessage(&xMessage, Tevra_Network::GetMachinePlayer(iMachine, u));
            if (!bWanted)
                return;
        }
    }
    // Buffers and packer are shared without a lock, so other threads must not touch them. The size
    // test counts the 20-byte full header: 1246 bytes of data may be packed, 1247 go alone. A
    // message sent alone does not flush the buffer and so may reach the transport before messages
    // added earlier.
    if (!Tevra_NetworkInternal::IsMainThread() ||
        TEVRA_NETWORK_FULL_HEADER_SIZE + xMessage.GetDataSize() > TEVRA_NETWORK_MESSAGE_BUFFER_SIZE ||
        !Tevra_MessageHeader::IsPackable(xMessage))
    {
        SendAlone(xMessage, uDestinationMachine);
        return;
    }
    // Not null, as the destination was checked against the same count at the top.
    Tevra_MessageBuffer* pxBuffer = GetBuffer(uDestinationMachine, xMessage.IsGuaranteed());
    if (!pxBuffer->Add(xMessage, *m_pxPacker))
        SendAlone(xMessage, uDestinationMachine);
}

void Tevra_MessageBufferManager::FlushAll()
{
    for (u32 u = 0; u < m_iNumMachines; ++u)
    {
        m_pxBuffers[u * 2].Flush();
        m_pxBuffers[u * 2 + 1].Flush();
    }
}

void Tevra_MessageBufferManager::SendAlone(const Tevra_Message& xMessage, u32 uMachine)
{
    Tevra_Network_Transport* pxTransport = Tevra_Network::GetTransport();
    // Without a transport or an active external network the message is dropped silently.
    if (!pxTransport || !Tevra_Network::IsExternalNetworkActive())
        return;
    if (Tevra_Network::IsServer())
        pxTransport->SendToMachine(uMachine, xMessage);
    else
        pxTransport->SendToHost(xMessage);
}
