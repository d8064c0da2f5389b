/*
 * Builds datagrams of the transport byte by byte, exchanges them with a host over loopback sockets
 * and sorts the replies. The builders leave the checksum at 0, RawPeer::Send fills it in, and
 * ReceiveAll hands back raw bytes that Poll splits into messages, control IDs and pings. Nothing
 * here waits for the host: AskChallenge and Join call the caller's xFrame between sending and
 * reading, so the host gets its turn on the same thread. One of those two has to come first,
 * because it stores the host port that SendMessage, SendBundle, SendClose and Poll send to.
 */
#include "Support/LoopbackPeer.h"

#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageHeader.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_NetAddress.h"
#include "Independent/Network/Tevra_NetDatagrams.h"
#include "Independent/Network/Tevra_NetTransport_Hooks.h"
#include "Independent/Network/Tevra_NetTransport_System.h"
#include "Support/WireFields.h"

#include <gtest/gtest.h>

namespace
{
constexpr u16 VERSION = TEVRA_NET_DEFAULT_PROTOCOL_VERSION;

// The messages a datagram of the host carries: itself, or those packed in its bundle.
void OpenMessages(const std::vector<u8>& xDatagram, std::vector<PeerMessage>& rxOut)
{
    Tevra_NetMessageDatagram xMessage;
    if (!Tevra_NetReadDatagram(xMessage, xDatagram.data(), static_cast<u32>(xDatagram.size())))
        return;
    // Sequence number 0 marks a datagram that is not guaranteed. The flag belongs to the datagram,
    // so each message opened from a bundle takes it over.
    const bool bGuaranteed = xMessage.m_uSequenceNumber != 0;
    const Tevra_NetMessageHeader& rxHeader = xMessage.m_xHeader;
    if (rxHeader.m_uMessageId != TEVRA_MSG_BUNDLE)
    {
        rxOut.push_back({rxHeader.m_uMessageId, rxHeader.m_uTo, rxHeader.m_uFrom, rxHeader.m_fSentTime,
                         std::vector<u8>(xMessage.m_pcData, xMessage.m_pcData + rxHeader.m_uDataSize), bGuaranteed});
        return;
    }
    // A bundle's data is a run of header and data pairs without gaps. A header that cannot be read
    // ends the walk, and the messages opened before it stay in rxOut.
    u32 uPosition = 0;
    while (uPosition < rxHeader.m_uDataSize)
    {
        Tevra_MessageHeader xInner;
        const u32 uHeaderBytes =
            MessageHeader_Read(xMessage.m_pcData + uPosition, rxHeader.m_uDataSize - uPosition, xInner);
        if (uHeaderBytes == 0)
            return;
        uPosition += uHeaderBytes;
        const u8* pcData = xMessage.m_pcData + uPosition;
        rxOut.push_back({xInner.m_uMessageId, xInner.m_uTo, xInner.m_uFrom, xInner.m_fSentTime,
                         std::vector<u8>(pcData, pcData + xInner.m_uDataSize), bGuaranteed});
        uPosition += xInner.m_uDataSize;
    }
}
} // namespace

u32 LoopbackAddress()
{
    return Tevra_NetAddress::Loopback();
}

u32 LoopbackAddress(u8 uA, u8 uB, u8 uC)
{
    return Tevra_NetAddress::Make(127, uA, uB, uC);
}

// ------------------------------------------------------------------------------------------------------------
// RawPeer

RawPeer::RawPeer(u32 uAddress) : m_uAddress(uAddress)
{
    // EXPECT and not ASSERT, because ASSERT returns from the function and cannot be used in a
    // constructor. A failed step marks the test as failed but still leaves an object behind.
    EXPECT_TRUE(m_xSocket.Create());
    EXPECT_TRUE(m_xSocket.Bind(uAddress, 0));
    // ReceiveAll reads until nothing is waiting; on a blocking socket its last read would hang the
    // test.
    EXPECT_TRUE(m_xSocket.SetNonBlocking());
    // The port is known only after Bind, so it is read back last.
    m_xSocket.GetBoundName(nullptr, &m_uPort);
}

bool RawPeer::Send(u16 uPort, std::vector<u8> xBytes, bool bFixChecksum)
{
    // The checksum sits in bytes 2 and 3 and covers what follows byte 4, so the sequence number is
    // outside it. Testing for 4 bytes first keeps the subtraction from wrapping. Datagrams too
    // short or too long for a checksum go out exactly as given. xBytes is a copy, so the caller's
    // bytes keep their old checksum.
    if (bFixChecksum && xBytes.size() >= 4 && xBytes.size() - 4 <= TEVRA_NET_MAX_CHECKSUM_LENGTH)
        WriteField16(xBytes.data() + 2, Tevra_NetTransport_System::ComputePacketChecksum(
                                                 xBytes.data() + 4, static_cast<u32>(xBytes.size() - 4)));
    const bool bSent =
        m_xSocket.SendTo(LoopbackAddress(), uPort, xBytes.data(), static_cast<u32>(xBytes.size()));
    if (bSent)
        m_uBytesSent += xBytes.size();
    return bSent;
}

std::vector<std::vector<u8>> RawPeer::ReceiveAll()
{
    std::vector<std::vector<u8>> xResult;
    u8 acBuffer[TEVRA_RECEIVE_BUFFER_SIZE];
    for (;;)
    {
        u32 uLength = 0;
        u32 uAddress = 0;
        u16 uPort = 0;
        // Any result but a datagram ends the loop, be it an empty queue or an error.
        if (m_xSocket.ReceiveFrom(acBuffer, sizeof(acBuffer), &uLength, &uAddress, &uPort) !=
            Tevra_Platform_NetSocket::RECEIVE_DATAGRAM)
            return xResult;
        m_uBytesReceived += uLength;
        // The copy is limited to the buffer, while the byte counter above takes the length as
        // reported.
        xResult.emplace_back(acBuffer, acBuffer + (uLength < sizeof(acBuffer) ? uLength : sizeof(acBuffer)));
    }
}

std::vector<std::vector<u8>> RawPeer::WithId(const std::vector<std::vector<u8>>& xDatagrams, u16 uMessageId)
{
    std::vector<std::vector<u8>> xResult;
    for (const std::vector<u8>& rxDatagram : xDatagrams)
    {
        // The message ID is in bytes 4 and 5, so anything under 6 bytes has none and is left out.
        if (rxDatagram.size() >= 6 && ReadField16(rxDatagram.data() + 4) == uMessageId)
            xResult.push_back(rxDatagram);
    }
    return xResult;
}

// ------------------------------------------------------------------------------------------------------------
// Builders

void AppendU16(std::vector<u8>& rxBytes, u16 uValue)
{
    // Low byte first: 0x1234 becomes 34 12.
    rxBytes.push_back(static_cast<u8>(uValue));
    rxBytes.push_back(static_cast<u8>(uValue >> 8));
}

void AppendU32(std::vector<u8>& rxBytes, u32 uValue)
{
    // Low half first, which keeps the whole value little-endian: 0x12345678 becomes 78 56 34 12.
    AppendU16(rxBytes, static_cast<u16>(uValue));
    AppendU16(rxBytes, static_cast<u16>(uValue >> 16));
}

// Layout: sequence number at 0, checksum at 2, message ID at 4, version at 6, body at 8. Without a
// body the version is left out too, and the datagram is 6 bytes long.
std::vector<u8> MakeControl(u16 uSequence, u16 uMessageId, const std::vector<u8>& xBody, u16 uVersion)
{
    std::vector<u8> xBytes;
    AppendU16(xBytes, uSequence);
    AppendU16(xBytes, 0);
    AppendU16(xBytes, uMessageId);
    if (!xBody.empty())
    {
        AppendU16(xBytes, uVersion);
        xBytes.insert(xBytes.end(), xBody.begin(), xBody.end());
    }
    return xBytes;
}

std::vector<u8> MakeMessage(u16 uSequence, u16 uMessageId, const std::vector<u8>& xData, Tevra_Guid uTo,
                            Tevra_Guid uFrom)
{
    std::vector<u8> xBytes;
    AppendU16(xBytes, uSequence);
    AppendU16(xBytes, 0);
    Tevra_NetMessageHeader xHeader;
    xHeader.m_uMessageId = uMessageId;
    xHeader.m_uTo = uTo;
    xHeader.m_uFrom = uFrom;
    xHeader.m_uDataSize = static_cast<u32>(xData.size());
    // The room for the header is made before the writer takes its pointer, and the data is
    // appended only after the header is written, since either change of size may move the buffer.
    xBytes.resize(4 + TEVRA_NET_MESSAGE_HEADER_SIZE);
    Tevra_RecordWriter xWriter(xBytes.data() + 4, TEVRA_NET_MESSAGE_HEADER_SIZE);
    xHeader.Write(xWriter);
    xBytes.insert(xBytes.end(), xData.begin(), xData.end());
    return xBytes;
}

// The fixed part of the body is 20 bytes, so the connect data starts at byte 28 of the datagram.
// uVersion is written twice, in the control header and at the start of the body. uDataSize is
// written as given and not compared with xConnectData, so a test can announce another length than
// it sends.
std::vector<u8> MakeConnectRequest(u32 uChallenge, u16 uPlayers, u16 uVersion, u32 uDataSize,
                                   const std::vector<u8>& xConnectData, u16 uSequence)
{
    std::vector<u8> xBody;
    AppendU16(xBody, uVersion);
    AppendU16(xBody, uPlayers);
    AppendU32(xBody, 0); // no password
    AppendU32(xBody, 1234);
    AppendU32(xBody, Tevra_NetTransport_System::ComputeChallengeResponse(uChallenge));
    AppendU32(xBody, uDataSize);
    xBody.insert(xBody.end(), xConnectData.begin(), xConnectData.end());
    return MakeControl(uSequence, TEVRA_NETTRANSPORT_MSG_CONNECT_REQUEST, xBody, uVersion);
}

// ------------------------------------------------------------------------------------------------------------
// TransportPeer

u16 TransportPeer::NextSequenceNumber()
{
    // The counter moves before it is tested, so with its start at 1 the first candidate is 2. It
    // is 16 bits wide and wraps, and reserved numbers are stepped over each time.
    do
        ++m_uNextSequence;
    while (Tevra_NetIsUnusedSequenceNumber(m_uNextSequence));
    return m_uNextSequence;
}

u32 TransportPeer::AskChallenge(u16 uHostPort, const std::function<void()>& xFrame)
{
    // Stored before the send, so later calls use this port even when no challenge comes back.
    m_uHostPort = uHostPort;
    // Guaranteed, as a client's connection sends it: the host answers it outside any connection.
    if (!Send(uHostPort,
              MakeControl(NextSequenceNumber(), TEVRA_NETTRANSPORT_MSG_CHALLENGE_REQUEST, {0, 0, 0, 0}, VERSION)))
        return 0;
    for (u32 uFrame = 0; uFrame < 10; ++uFrame)
    {
        xFrame();
        // ReceiveAll empties the socket, so other datagrams that arrive during these frames are
        // dropped here: Poll neither sees nor acknowledges them.
        const std::vector<std::vector<u8>> xChallenges = WithId(ReceiveAll(), TEVRA_NETTRANSPORT_MSG_CHALLENGE);
        // The newest challenge counts if several came. Its value follows the 6 header bytes and
        // the 2 version bytes, hence offset 8.
        if (!xChallenges.empty() && xChallenges.back().size() == TEVRA_NETTRANSPORT_CHALLENGE_SIZE)
            return ReadField32(xChallenges.back().data() + 8);
    }
    return 0;
}

bool TransportPeer::Join(u16 uHostPort, const std::vector<u8>& xConnectData, const std::function<void()>& xFrame)
{
    const u32 uChallenge = AskChallenge(uHostPort, xFrame);
    // The request goes out even when AskChallenge returned 0; the outcome then rests on the host's
    // answer alone.
    if (!Send(uHostPort, MakeConnectRequest(uChallenge, 1, VERSION, static_cast<u32>(xConnectData.size()),
                                            xConnectData, NextSequenceNumber())))
        return false;
    for (u32 uFrame = 0; uFrame < 10; ++uFrame)
    {
        xFrame();
        // Poll and not ReceiveAll, so that a guaranteed answer is acknowledged and messages
        // arriving along with it are kept.
        Poll();
        // The counts run over the peer's whole life. Use a new peer for each join, or an earlier
        // accept would settle this one.
        if (CountControl(TEVRA_NETTRANSPORT_MSG_CONNECT_ACCEPT) > 0)
            return true;
        if (CountControl(TEVRA_NETTRANSPORT_MSG_CONNECT_REJECT) > 0)
            return false;
    }
    return false;
}

bool TransportPeer::SendMessage(u16 uMessageId, Tevra_Guid uTo, Tevra_Guid uFrom, const std::vector<u8>& xData,
                                bool bGuaranteed)
{
    // A message that is not guaranteed gets sequence number 0 and uses up none of the counter.
    return Send(m_uHostPort, MakeMessage(bGuaranteed ? NextSequenceNumber() : 0, uMessageId, xData, uTo, uFrom));
}

bool TransportPeer::SendBundle(const std::vector<PeerMessage>& xMessages, bool bGuaranteed)
{
    // Starts at the full buffer size as room to pack into and is cut down to the bytes written
    // before sending.
    std::vector<u8> xPacked(TEVRA_NETTRANSPORT_SYSTEM_BUFFERSIZE);
    u32 uPosition = 0;
    for (const PeerMessage& rxMessage : xMessages)
    {
        Tevra_Message xMessage;
        // The bundle's bGuaranteed applies to all of its messages; the flag inside each
        // PeerMessage is not read.
        xMessage.Describe(rxMessage.uMessageId, 0, rxMessage.uTo, rxMessage.uFrom, rxMessage.fSentTime,
                          rxMessage.xData.empty() ? nullptr : rxMessage.xData.data(),
                          static_cast<u32>(rxMessage.xData.size()), bGuaranteed);
        const u32 uWritten = MessageHeader_Write(xPacked.data() + uPosition,
                                                 static_cast<u32>(xPacked.size()) - uPosition, xMessage);
        // One message that does not fit stops the whole bundle, so nothing is sent in part.
        if (uWritten == 0)
            return false;
        uPosition += uWritten;
    }
    xPacked.resize(uPosition);
    return SendMessage(TEVRA_MSG_BUNDLE, TEVRA_GUID_UNREGISTERED, TEVRA_GUID_CLIENT, xPacked, bGuaranteed);
}

bool TransportPeer::SendClose()
{
    std::vector<u8> xBody;
    AppendU16(xBody, TEVRA_CLOSE_PEER_QUIT);
    return Send(m_uHostPort, MakeControl(0, TEVRA_NETTRANSPORT_MSG_CLOSE, xBody, VERSION));
}

void TransportPeer::Poll()
{
    std::vector<u16> xAcknowledge;
    for (const std::vector<u8>& rxDatagram : ReceiveAll())
    {
        if (rxDatagram.size() < 6)
            continue;
        const u16 uSequence = ReadField16(rxDatagram.data());
        const u16 uMessageId = ReadField16(rxDatagram.data() + 4);
        if (uSequence != 0)
        {
            // Noted before the duplicate test: a repeated datagram may mean that the first
            // acknowledgement was lost, so it is acknowledged again. If 7 arrives twice, 7 is
            // acknowledged twice but its content is kept once.
            xAcknowledge.push_back(uSequence);
            if (!m_xReceivedSequences.insert(uSequence).second)
                continue;
        }
        // IDs below the first control ID are game or engine messages; the rest are control
        // datagrams, recorded by ID only.
        if (uMessageId < TEVRA_NETTRANSPORT_MSG_FIRST_CONTROL)
        {
            OpenMessages(rxDatagram, m_xMessages);
            continue;
        }
        m_xControlIds.push_back(uMessageId);
        // 12 bytes are the 8 up to the end of the version plus one 32-bit clock word.
        if (uMessageId == TEVRA_NETTRANSPORT_MSG_PING && rxDatagram.size() == 12)
        {
            const u32 uClock = ReadField32(rxDatagram.data() + 8);
            m_xPings.push_back(uClock);
            if (m_bAnswerPings)
            {
                std::vector<u8> xBody;
                // The reply carries the host's own clock word back unchanged.
                AppendU32(xBody, uClock);
                Send(m_uHostPort, MakeControl(0, TEVRA_NETTRANSPORT_MSG_PING_REPLY, xBody, VERSION));
            }
        }
    }
    // One acknowledgement holds at most MAX_NUMBERS sequence numbers, so a longer list is split:
    // one number over the limit makes a second datagram. With nothing to acknowledge, none is
    // sent.
    for (std::size_t uFirst = 0; uFirst < xAcknowledge.size(); uFirst += Tevra_NetAckDatagram::MAX_NUMBERS)
    {
        std::vector<u8> xBody;
        for (std::size_t u = uFirst; u < xAcknowledge.size() && u < uFirst + Tevra_NetAckDatagram::MAX_NUMBERS; ++u)
            AppendU16(xBody, xAcknowledge[u]);
        std::vector<u8> xAck = MakeControl(0, TEVRA_NETTRANSPORT_MSG_ACK, {}, VERSION);
        // MakeControl leaves out the version when the body is empty, so it is added here, ahead of
        // the numbers.
        AppendU16(xAck, VERSION);
        xAck.insert(xAck.end(), xBody.begin(), xBody.end());
        Send(m_uHostPort, xAck);
    }
}

std::vector<PeerMessage> TransportPeer::MessagesWithId(u16 uMessageId) const
{
    std::vector<PeerMessage> xResult;
    for (const PeerMessage& rxMessage : m_xMessages)
    {
        if (rxMessage.uMessageId == uMessageId)
            xResult.push_back(rxMessage);
    }
    return xResult;
}

Tevra_Guid TransportPeer::GetPlayerGuid() const
{
    for (const PeerMessage& rxMessage : m_xMessages)
    {
        // The first message with exactly 4 bytes of data decides; later ones do not change the
        // answer.
        if (rxMessage.uMessageId == TEVRA_MSG_CLIENTGUID && rxMessage.xData.size() == 4)
            return ReadField32(rxMessage.xData.data());
    }
    return TEVRA_GUID_UNREGISTERED;
}

// A guaranteed control datagram that arrives twice counts once, because Poll drops the repeat; one
// without a sequence number counts each time.
u32 TransportPeer::CountControl(u16 uMessageId) const
{
    u32 uCount = 0;
    for (u16 uId : m_xControlIds)
        uCount += uId == uMessageId ? 1 : 0;
    return uCount;
}
