/*
 * Runs one link to a peer over a datagram socket: outgoing datagrams are copied, numbered and
 * checksummed, and guaranteed ones are kept until the peer acknowledges them. Incoming datagrams
 * enter at ReceivePacket, which drops duplicates, then passes control IDs to HandleControl and
 * messages to the transport. Update must be called regularly, since time-outs, keep-alives, queued
 * acknowledgements, resends and delayed closing all run from it. Activate comes before any use;
 * closing only changes the state, so a closed connection stays active until Deactivate.
 */
#include "Independent/Network/Tevra_NetConnection.h"

#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_String.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_PlatformDebug.h"
#include "Independent/Network/Tevra_NetAddress.h"
#include "Independent/Network/Tevra_NetClock.h"
#include "Independent/Network/Tevra_NetSocket.h"
#include "Independent/Network/Tevra_NetTransport_System.h"

#include <cstdarg>
#include <cstring>

namespace
{
// Connection events are development diagnostics, silent in a normal run.
constexpr bool s_bDebugConnections = false;

// The largest datagram a connection builds on the stack; longer ones are allocated.
constexpr u32 STACK_DATAGRAM_SIZE = TEVRA_NETTRANSPORT_SYSTEM_BUFFERSIZE + TEVRA_NET_DATAGRAM_PREFIX_SIZE;
} // namespace

// Starts closed and inactive; Activate sets the working values again, so one object can serve
// several connections in turn. Machine -1 means that no machine slot is assigned yet.
Tevra_NetConnection::Tevra_NetConnection()
    : m_uPeerAddress(0), m_uPeerPort(0), m_pxSocket(nullptr), m_eState(TEVRA_CONNECTION_CLOSED),
      m_uActivationResult(TEVRA_NETWORK_SUCCESS), m_uCloseReason(0), m_iMachine(-1), m_bInitiated(false),
      m_bActive(false), m_uNextSequenceNumber(1), m_uLastReceived(0), m_uLastKeepAlive(0), m_uLastPingReply(0),
      m_auPendingAck{}, m_uPendingCount(0), m_uLastAckFlush(0), m_uLastResend(0), m_uNumberOfExpectedSNs(0),
      m_auExpectedSNs{}, m_uHighestReceived(0), m_uCloseTime(0), m_auOutstandingPings{}, m_uNumOutstandingPings(0)
{
}

Tevra_NetConnection::~Tevra_NetConnection()
{
    m_xOutgoingBuffer.Clear();
}

// Returns at once unless connection debugging is compiled in, but the callers' arguments are still
// evaluated, so they must have no side effects that matter. Longer text has to fit the 512-byte
// buffer.
void Tevra_NetConnection::LogEvent(const char* pcFormat, ...)
{
    if (!s_bDebugConnections)
        return;
    char acText[512];
    va_list xArgs;
    va_start(xArgs, pcFormat);
    Tevra_String::VPrintf(acText, pcFormat, xArgs, sizeof(acText), true);
    va_end(xArgs);
    Tevra_PlatformLogfile::DebugPrintf("Tevra_NetConnection[%d] : %s\n", m_iMachine, acText);
}

u32 Tevra_NetConnection::Activate(Tevra_NetSocket* pxSocket, u32 uAddress, u16 uPort, bool bInitiated)
{
    TEVRA_ASSERT(!IsActive(), "Net connection already active");
    const u64 uNow = Tevra_NetClock::GetMSecs();
    m_uPeerAddress = uAddress;
    m_uPeerPort = uPort;
    m_pxSocket = pxSocket;
    m_eState = TEVRA_CONNECTION_CONNECTING;
    m_uActivationResult = TEVRA_NETWORK_SUCCESS;
    m_uCloseReason = 0;
    m_iMachine = -1;
    m_xOutgoingBuffer.Clear();
    m_bInitiated = bInitiated;
    m_bActive = true;
    m_uNextSequenceNumber = 1;
    // Counts as a reception, so a peer that never answers times out measured from the activation.
    m_uLastReceived = uNow;
    m_uLastKeepAlive = 0;
    // The first ping is answered whenever it comes.
    m_uLastPingReply = uNow - TEVRA_NETCONNECTION_PING_REPLY_MS;
    m_uPendingCount = 0;
    m_uLastAckFlush = 0;
    m_uLastResend = 0;
    m_uNumberOfExpectedSNs = 0;
    m_uHighestReceived = 0;
    m_uCloseTime = 0;
    m_uNumOutstandingPings = 0;

    // Comes last because Send relies on the peer, socket, sequence counter and store set above.
    // Only the calling side opens with a challenge request, and it is guaranteed, so Update
    // repeats it until it is acknowledged. The other side waits for the caller's connect request.
    if (bInitiated && !SendControlWord(TEVRA_NETTRANSPORT_MSG_CHALLENGE_REQUEST, 0, true))
        m_uActivationResult = TEVRA_CLOSE_SOCKET_ERROR;
    return m_uActivationResult;
}

void Tevra_NetConnection::Deactivate()
{
    TEVRA_ASSERT(IsActive(), "Net connection deactivated when not active");
    // Guaranteed datagrams still waiting for an acknowledgement are dropped here, so anything that
    // must arrive needs the delayed close of SetClosed first.
    const u32 uInvalid = m_xOutgoingBuffer.Clear();
    TEVRA_ASSERT(uInvalid == 0, "Missing message data");
    m_bActive = false;
    m_iMachine = -1;
}

// Advances the counter first and returns the new value, skipping the numbers the protocol leaves
// unused. Zero is never returned, because it marks an unguaranteed datagram: after 0xFFFF the
// counter is set to 0 and then raised to 1.
u16 Tevra_NetConnection::NextSequenceNumber()
{
    do
    {
        if (m_uNextSequenceNumber == 0xFFFF)
            m_uNextSequenceNumber = 0;
        ++m_uNextSequenceNumber;
    } while (Tevra_NetIsUnusedSequenceNumber(m_uNextSequenceNumber));
    return m_uNextSequenceNumber;
}

// Moves both directions to agreed numbers. With 500 as the next to send, the counter holds 499 and
// the next guaranteed datagram takes 500, if that number is in use. The list of missing numbers is
// emptied, since it was relative to the old highest number.
void Tevra_NetConnection::SetSequenceNumbers(u16 uNextToSend, u16 uHighestReceived)
{
    // The counter is advanced before use, so it holds the number before the next one.
    m_uNextSequenceNumber = static_cast<u16>(uNextToSend - 1);
    m_uHighestReceived = uHighestReceived;
    m_uNumberOfExpectedSNs = 0;
}

// Sends one complete datagram, prefix included, and closes the connection on errors that it cannot
// outlast. False does not always mean lost: a guaranteed datagram may already be stored and go out
// with a later resend. The caller keeps ownership of its source bytes.
bool Tevra_NetConnection::Send(const u8* pcSource, u32 uTotal, bool bGuaranteed)
{
    if (!TEVRA_VERIFY(pcSource, "No message."))
        return false;
    if (!TEVRA_VERIFY(uTotal > TEVRA_NET_DATAGRAM_PREFIX_SIZE, "Zero or negative size message."))
        return false;

    u8 acStackDatagram[STACK_DATAGRAM_SIZE];
    u8* pcDatagram = acStackDatagram;
    bool bOwned = false;
    if (bGuaranteed || uTotal > STACK_DATAGRAM_SIZE)
    {
        // A guaranteed datagram stays in the outgoing buffer until it is acknowledged.
        pcDatagram = TEVRA_NEW_ARRAY(u8, uTotal);
        if (!pcDatagram)
        {
            TEVRA_FAIL("Failed to allocate message buffer");
            if (bGuaranteed)
            {
                LogEvent("Out of memory for reliable message storage.");
                Close(TEVRA_CLOSE_BUFFER_FULL);
            }
            return false;
        }
        bOwned = true;
    }

    // Works on a copy because the sequence number and the checksum are written into the datagram's
    // head. The checksum is sealed last, once the number is in place.
    std::memcpy(pcDatagram, pcSource, uTotal);
    Tevra_RecordWriter xSequence(pcDatagram, 2);
    xSequence.WriteU16(bGuaranteed ? NextSequenceNumber() : 0);
    Tevra_NetDatagramHead::SealChecksum(pcDatagram, uTotal);
    bool bStored = false;
    if (bGuaranteed)
    {
        // Stored before the first send attempt, so a send that fails for the moment is still
        // covered by the resend pass. From here the store owns the array; only when the insertion
        // fails is it deleted here.
        if (m_xOutgoingBuffer.Insert(pcDatagram, uTotal, Tevra_NetClock::GetMSecs()) !=
            Tevra_NetReliableStore::INSERT_OK)
        {
            // Closing keeps the promise: a guaranteed datagram is never dropped while the connection lives.
            LogEvent("Connection closed due to outgoing buffer overflow");
            TEVRA_DELETE_ARRAY(pcDatagram);
            Close(TEVRA_CLOSE_BUFFER_FULL);
            return false;
        }
        bStored = true;
    }

    const bool bSent = m_pxSocket && m_pxSocket->SendTo(m_uPeerAddress, m_uPeerPort, pcDatagram, uTotal);
    if (bOwned && !bStored)
        TEVRA_DELETE_ARRAY(pcDatagram);
    if (bSent)
    {
        Tevra_NetTransport_System::AddBytesSent(m_iMachine, uTotal + TEVRA_NET_UDP_IP_OVERHEAD);
        return true;
    }

    // A missing socket is treated as an error of its own and falls to the default case, where the
    // code 0 leaves the connection open.
    const Tevra_Platform_NetSocket::eError eError =
        m_pxSocket ? m_pxSocket->GetLastError() : Tevra_Platform_NetSocket::ERROR_NOT_OPEN;
    switch (eError)
    {
    case Tevra_Platform_NetSocket::ERROR_MSGSIZE:
        LogEvent("Message too large.");
        TEVRA_FAIL("Tevra_NetConection : Message too large.");
        Close(TEVRA_CLOSE_TOO_LARGE);
        return false;
    // Counts as sent, although no bytes are added to the statistics. The connection stays open,
    // and if the peer is really gone, the time-out in Update ends it.
    case Tevra_Platform_NetSocket::ERROR_CONNRESET:
        return true;
    case Tevra_Platform_NetSocket::ERROR_NOBUFS:
    case Tevra_Platform_NetSocket::ERROR_WOULDBLOCK:
        // Nothing left the machine this time: a guaranteed datagram goes out again with the next resend.
        return false;
    case Tevra_Platform_NetSocket::ERROR_HOSTUNREACH:
        LogEvent("Host unreachable");
        Close(TEVRA_CLOSE_HOST_UNREACHABLE);
        return false;
    case Tevra_Platform_NetSocket::ERROR_REFUSED_LOOPBACK:
        // The loopback guard has reported it already.
        Close(TEVRA_CLOSE_SOCKET_ERROR);
        return false;
    default:
    {
        const s32 iError = m_pxSocket ? m_pxSocket->GetLastErrorCode() : 0;
        TEVRA_ASSERT_FORMATTED(false, ("unhandled error from send (%d)", iError));
        if (iError == 0)
            return false;
        Close(TEVRA_CLOSE_SOCKET_ERROR);
        return false;
    }
    }
}

bool Tevra_NetConnection::SendControl(u16 uMessageId, bool bGuaranteed)
{
    Tevra_NetDatagramHead xHead;
    xHead.m_uMessageId = uMessageId;
    return SendRecord(xHead, bGuaranteed);
}

// Builds a control datagram of head, protocol version and one 32-bit word. The word's meaning
// depends on the ID: a clock value for pings, a disconnect reason for a reject.
bool Tevra_NetConnection::SendControlWord(u16 uMessageId, u32 uWord, bool bGuaranteed)
{
    Tevra_NetControlWord xControl;
    xControl.m_xHead.m_uMessageId = uMessageId;
    xControl.m_uVersion = Tevra_NetTransport_System::GetProtocolVersion();
    xControl.m_uWord = uWord;
    return SendRecord(xControl, bGuaranteed);
}

// Sends all the queued numbers in one datagram. It goes unguaranteed, because a guaranteed one
// would itself need an acknowledgement; if it is lost, the peer resends and AcceptSequenceNumber
// queues the numbers again.
void Tevra_NetConnection::FlushAcknowledgements()
{
    if (m_uPendingCount == 0)
        return;
    static_assert(TEVRA_NETCONNECTION_MAX_PENDING_ACKS <= Tevra_NetAckDatagram::MAX_NUMBERS);
    Tevra_NetAckDatagram xAck;
    xAck.m_xHead.m_uMessageId = TEVRA_NETTRANSPORT_MSG_ACK;
    xAck.m_uVersion = Tevra_NetTransport_System::GetProtocolVersion();
    xAck.m_uCount = m_uPendingCount;
    for (u32 u = 0; u < m_uPendingCount; ++u)
        xAck.m_auSequenceNumbers[u] = m_auPendingAck[u];
    // The numbers have been copied by now, so the queue can be emptied before sending; a failed
    // send does not put them back.
    m_uPendingCount = 0;
    SendRecord(xAck, false);
}

// Tells whether a guaranteed datagram is new. It keeps the highest number received and a list of
// the numbers below it that are still missing: a number above the highest is new, one on the list
// is a late arrival, and anything else is a duplicate.
bool Tevra_NetConnection::AcceptSequenceNumber(u16 uSequenceNumber)
{
    // Every guaranteed datagram is acknowledged, duplicates included: the first acknowledgement may be lost.
    m_auPendingAck[m_uPendingCount++] = uSequenceNumber;
    // Flushing as soon as the queue is full keeps the next write above within the array.
    if (m_uPendingCount == TEVRA_NETCONNECTION_MAX_PENDING_ACKS)
        FlushAcknowledgements();

    if (uSequenceNumber == m_uHighestReceived)
        return false;

    if (Tevra_NetSequenceAfter(uSequenceNumber, m_uHighestReceived))
    {
        // The 16-bit cast makes the distance right across the wrap: from 0xFFFE to 3 it is 5. The
        // sum allows for one entry more than is needed: with 10 as the highest, 14 has distance 4
        // but adds only 11, 12 and 13.
        const u32 uDistance = static_cast<u16>(uSequenceNumber - m_uHighestReceived);
        const u32 uNeeded = uDistance + m_uNumberOfExpectedSNs;
        if (uNeeded > TEVRA_NETCONNECTION_MAX_EXPECTED_SNS)
        {
            // Too many datagrams are missing to tell new ones from duplicates any more: give up the link, and
            // tell the peer why rather than leave it to time out.
            LogEvent("Closing connection. Reason TEVRA_NETCONNECTION_MAX_EXPECTED_SNS [%u - %u - %u]",
                     m_uNumberOfExpectedSNs, uNeeded, TEVRA_NETCONNECTION_MAX_EXPECTED_SNS);
            Close(TEVRA_CLOSE_SOCKET_ERROR);
            return false;
        }
        // The 16-bit counter wraps by itself, so the loop also ends when the gap spans 0xFFFF.
        // Unused numbers are left out, because the peer never sends them and they would stay on
        // the list as missing.
        for (u16 uMissing = static_cast<u16>(m_uHighestReceived + 1); uMissing != uSequenceNumber; ++uMissing)
        {
            if (!Tevra_NetIsUnusedSequenceNumber(uMissing))
                m_auExpectedSNs[m_uNumberOfExpectedSNs++] = uMissing;
        }
        m_uHighestReceived = uSequenceNumber;
        // Numbers that are no longer behind the highest in serial order would be taken for new ones next round.
        for (u32 u = 0; u < m_uNumberOfExpectedSNs;)
        {
            // An entry that is dropped is replaced by the last one, and the index stays where it
            // is so that the moved entry is tested too.
            if (Tevra_NetSequenceAfter(m_uHighestReceived, m_auExpectedSNs[u]))
                ++u;
            else
                m_auExpectedSNs[u] = m_auExpectedSNs[--m_uNumberOfExpectedSNs];
        }
        return true;
    }

    for (u32 u = 0; u < m_uNumberOfExpectedSNs; ++u)
    {
        if (m_auExpectedSNs[u] == uSequenceNumber)
        {
            // Order does not matter in this list, so the last entry fills the hole. With the
            // number gone, a second copy is found to be a duplicate.
            m_auExpectedSNs[u] = m_auExpectedSNs[--m_uNumberOfExpectedSNs];
            return true;
        }
    }
    return false;
}

// Returns true in every case, malformed datagrams included; those are logged and dropped. Whether
// the connection has closed must be read from its state.
bool Tevra_NetConnection::ReceivePacket(const u8* pcDatagram, u32 uLength)
{
    Tevra_RecordReader xReader(pcDatagram, uLength);
    Tevra_NetDatagramHead xHead;
    xHead.ReadHead(xReader);
    if (xReader.Failed())
    {
        Tevra_NetTransport_System::LogRemote("No data in message (%u bytes)", uLength);
        return true;
    }
    // A refused number ends here, so a duplicate is acknowledged but neither handled again nor
    // counted as a sign of life in the receive time.
    if (xHead.m_uSequenceNumber != 0 && !AcceptSequenceNumber(xHead.m_uSequenceNumber))
        return true;
    m_uLastReceived = Tevra_NetClock::GetMSecs();

    if (xHead.m_uMessageId >= TEVRA_NETTRANSPORT_MSG_FIRST_CONTROL)
    {
        HandleControl(xHead.m_uMessageId, pcDatagram, uLength);
        return true;
    }
    Tevra_NetMessageDatagram xMessage;
    if (!Tevra_NetReadDatagram(xMessage, pcDatagram, uLength))
    {
        Tevra_NetTransport_System::LogRemote("data sizes do not match (%u bytes, %u of data claimed)", uLength,
                                              xMessage.m_xHeader.m_uDataSize);
        return true;
    }
    const bool bGuaranteed = xHead.m_uSequenceNumber != 0;
    // Unguaranteed messages pass only while the transport accepts them, with the client GUID
    // message as the exception. Guaranteed ones always pass, since they are already acknowledged
    // and the peer will not send them again.
    if (bGuaranteed || xHead.m_uMessageId == TEVRA_NET_MSG_CLIENTGUID ||
        Tevra_NetTransport_System::GetAcceptUnguaranteed())
        Tevra_NetTransport_System::OnMessageReceived(this, xMessage.m_xHeader, xMessage.m_pcData, bGuaranteed);
    return true;
}

// Acts on one control datagram according to the connection's state and on which side called. Each
// case reads its own record and drops the datagram with a log line, or silently, when it does not
// fit, except that a reject still counts without a readable reason.
void Tevra_NetConnection::HandleControl(u16 uMessageId, const u8* pcDatagram, u32 uLength)
{
    switch (uMessageId)
    {
    case TEVRA_NETTRANSPORT_MSG_ENUMHOSTS:
    case TEVRA_NETTRANSPORT_MSG_ENUMHOSTS_REPLY:
        LogEvent("ignoring enum hosts or reply message for active connection");
        break;

    case TEVRA_NETTRANSPORT_MSG_CONNECT_REQUEST:
        // Only the called side takes a connect request, and only until it is accepted, so a
        // repeated request cannot start the handshake again.
        if (m_eState == TEVRA_CONNECTION_CONNECTING && !m_bInitiated)
            Tevra_NetTransport_System::OnConnectRequest(this, pcDatagram, uLength);
        break;

    case TEVRA_NETTRANSPORT_MSG_CONNECT_ACCEPT:
        if (m_bInitiated)
            Tevra_NetTransport_System::OnConnectAccepted(this);
        else
            Tevra_NetTransport_System::LogRemote("connect accept from %s, which this side did not call",
                                                  Tevra_NetAddress::Format(m_uPeerAddress, m_uPeerPort).c_str());
        break;

    case TEVRA_NETTRANSPORT_MSG_CONNECT_REJECT:
    {
        if (m_eState != TEVRA_CONNECTION_CONNECTING || !m_bInitiated)
            break;
        // Closed directly instead of through Close, which would send a close of its own. The peer
        // gets the time-out code, while the transport is told the actual reason from the reject.
        m_eState = TEVRA_CONNECTION_CLOSED;
        m_uCloseReason = TEVRA_CLOSE_TIMEOUT;
        LogEvent("Closing connection : Received a Reject connection message");
        SendCloseMessage(TEVRA_CLOSE_TIMEOUT);
        // A refusal without a readable reason is taken as one of another version.
        Tevra_NetControlWord xReject;
        const u32 uReason = Tevra_NetReadDatagram(xReject, pcDatagram, uLength) ? xReject.m_uWord
                                                                                 : static_cast<u32>(TEVRA_NDR_VERSION);
        Tevra_NetTransport_System::OnConnectRejected(this, uReason);
        break;
    }

    case TEVRA_NETTRANSPORT_MSG_CLOSE:
    {
        Tevra_NetCloseDatagram xClose;
        if (!Tevra_NetReadDatagram(xClose, pcDatagram, uLength))
        {
            Tevra_NetTransport_System::LogRemote("No reason for close given (%u bytes)", uLength);
            break;
        }
        // The peer has already ended the link, so nothing is sent back. The stored reason is what
        // GetDisconnectReason can later translate.
        m_uCloseReason = xClose.m_uReason;
        m_eState = TEVRA_CONNECTION_CLOSED;
        LogEvent("Received close connection message. reason [%u].", m_uCloseReason);
        break;
    }

    // Nothing is left to do: ReceivePacket has already renewed the receive time and queued an
    // acknowledgement if the datagram was guaranteed.
    case TEVRA_NETTRANSPORT_MSG_KEEPALIVE:
    case TEVRA_NETTRANSPORT_MSG_CHALLENGE_REQUEST:
        break;

    case TEVRA_NETTRANSPORT_MSG_PING:
    {
        Tevra_NetControlWord xPing;
        if (!Tevra_NetReadDatagram(xPing, pcDatagram, uLength))
        {
            Tevra_NetTransport_System::LogRemote("Incorrect message data length (ping, %u bytes)", uLength);
            break;
        }
        const u64 uNow = Tevra_NetClock::GetMSecs();
        // Limits the replies to one per interval; pings that come sooner get none. The unsigned
        // difference stays right even if the backdated start time from Activate wrapped below
        // zero.
        if (uNow - m_uLastPingReply >= TEVRA_NETCONNECTION_PING_REPLY_MS)
        {
            m_uLastPingReply = uNow;
            SendControlWord(TEVRA_NETTRANSPORT_MSG_PING_REPLY, xPing.m_uWord, false);
        }
        break;
    }

    case TEVRA_NETTRANSPORT_MSG_PING_REPLY:
    {
        Tevra_NetTransport_MachineInfo* pxInfo =
            m_iMachine >= 0 ? Tevra_NetTransport_System::GetMachineInfo(static_cast<u32>(m_iMachine)) : nullptr;
        if (!pxInfo)
            break;
        Tevra_NetControlWord xReply;
        if (!Tevra_NetReadDatagram(xReply, pcDatagram, uLength))
        {
            Tevra_NetTransport_System::LogRemote("Incorrect message data length (ping reply, %u bytes)", uLength);
            break;
        }
        // Each reply must match a ping that is still open and uses it up, so a duplicated or
        // invented reply cannot distort the average.
        if (!TakeOutstandingPing(xReply.m_uWord))
        {
            Tevra_NetTransport_System::LogRemote("ping reply from %s answers no ping",
                                                  Tevra_NetAddress::Format(m_uPeerAddress, m_uPeerPort).c_str());
            break;
        }
        // The ping carried the low 32 bits of our clock; the round trip is their difference, modulo 2^32.
        const u32 uRoundTrip = static_cast<u32>(Tevra_NetClock::GetMSecs()) - xReply.m_uWord;
        pxInfo->m_auSamples[pxInfo->m_uSampleIndex] = uRoundTrip;
        pxInfo->m_uSampleIndex = (pxInfo->m_uSampleIndex + 1) % 4;
        u64 uSum = 0;
        // Averages the last four round trips: 40, 60, 50 and 50 give 200 / 4 = 50. The 64-bit sum
        // cannot overflow, and slots not yet filled count with the values they hold.
        for (u32 u = 0; u < 4; ++u)
            uSum += pxInfo->m_auSamples[u];
        pxInfo->m_uPing = static_cast<u32>(uSum / 4);
        break;
    }

    case TEVRA_NETTRANSPORT_MSG_ACK:
    {
        Tevra_NetAckDatagram xAck;
        if (!Tevra_NetReadDatagram(xAck, pcDatagram, uLength))
        {
            Tevra_NetTransport_System::LogRemote("Malformed ACK (%u bytes)", uLength);
            break;
        }
        // Acknowledged datagrams leave the store, which ends their resending.
        for (u32 u = 0; u < xAck.m_uCount; ++u)
            m_xOutgoingBuffer.Remove(xAck.m_auSequenceNumbers[u]);
        // Every number counts, a repeated one too: the peer acknowledges each copy it receives, so resent
        // datagrams weigh on both sides of the packet-loss figure.
        Tevra_NetTransport_MachineInfo* pxInfo =
            m_iMachine >= 0 ? Tevra_NetTransport_System::GetMachineInfo(static_cast<u32>(m_iMachine)) : nullptr;
        if (pxInfo)
            pxInfo->m_uAcknowledged += xAck.m_uCount;
        break;
    }

    case TEVRA_NETTRANSPORT_MSG_CHALLENGE:
    {
        Tevra_NetControlWord xChallenge;
        // Only the calling side, while still connecting, goes on with the handshake; a late or
        // repeated challenge is ignored.
        if (Tevra_NetReadDatagram(xChallenge, pcDatagram, uLength) && m_bInitiated &&
            m_eState == TEVRA_CONNECTION_CONNECTING)
            Tevra_NetTransport_System::OnChallengeReceived(this, xChallenge.m_uWord);
        break;
    }

    default:
        Tevra_NetTransport_System::LogRemote("Unrecognised message ID: %u", static_cast<u32>(uMessageId));
        break;
    }
}

// Runs the timed work of the connection. The time-out comes first, so a dead link sends nothing
// more than its close, and the delayed close comes last, so acknowledgements and resends due in
// the same pass still go out. The result is always true.
bool Tevra_NetConnection::Update()
{
    if (!TEVRA_VERIFY(IsActive(), "Net connection being used when not active"))
        return true;
    if (m_eState == TEVRA_CONNECTION_CLOSED)
        return true;
    const u64 uNow = Tevra_NetClock::GetMSecs();

    const u32 uTimeout = Tevra_NetTransport_System::GetTimeout();
    // A time-out of 0 disables the check, as does the transport's switch. Silence of exactly the
    // time-out is still allowed.
    if (Tevra_NetTransport_System::GetTimeoutsEnabled() && uTimeout != 0 && uNow - m_uLastReceived > uTimeout)
    {
        // The loss is reported once, by the socket's connection pass that removes the closed connection.
        LogEvent("Connection Timed Out [%u secs / %u secs]", static_cast<u32>((uNow - m_uLastReceived) / 1000),
                 uTimeout / 1000);
        if (!m_bInitiated)
            LogEvent("Closing connection : not initiated");
        Close(TEVRA_CLOSE_TIMEOUT);
        return true;
    }

    if (uNow - m_uLastKeepAlive > TEVRA_NETCONNECTION_KEEPALIVE_MS)
    {
        SendControl(TEVRA_NETTRANSPORT_MSG_KEEPALIVE, false);
        m_uLastKeepAlive = uNow;
    }

    if (uNow - m_uLastAckFlush > TEVRA_NETCONNECTION_ACK_FLUSH_MS)
    {
        FlushAcknowledgements();
        m_uLastAckFlush = uNow;
    }

    if (uNow - m_uLastResend > TEVRA_NETCONNECTION_RESEND_MS)
    {
        // The stored clock is not renewed: a datagram still unacknowledged goes out again on every later pass.
        Tevra_NetTransport_MachineInfo* pxInfo =
            m_iMachine >= 0 ? Tevra_NetTransport_System::GetMachineInfo(static_cast<u32>(m_iMachine)) : nullptr;
        for (u32 u = 0; u < m_xOutgoingBuffer.GetNumberOfMessages() && m_pxSocket; ++u)
        {
            const Tevra_NetReliableStore::Entry& rxEntry = m_xOutgoingBuffer.GetEntry(u);
            // The age counts from when the datagram was stored, so one sent just before this pass
            // waits for a later one and is not sent twice in quick succession.
            if (uNow - rxEntry.m_uStoredTime <= TEVRA_NETCONNECTION_RESEND_MS)
                continue;
            // If the socket refuses one datagram, the rest of the pass is given up; the entries
            // stay stored and are tried again at the next interval.
            if (!m_pxSocket->SendTo(m_uPeerAddress, m_uPeerPort, rxEntry.m_pcData, rxEntry.m_uLength))
                break;
            if (pxInfo)
            {
                pxInfo->m_uBytesSent += rxEntry.m_uLength + TEVRA_NET_UDP_IP_OVERHEAD;
                ++pxInfo->m_uResent;
            }
        }
        m_uLastResend = uNow;
    }

    // While closing, the connection has kept receiving, acknowledging and resending, which gives
    // guaranteed datagrams time to arrive before the link ends.
    if (m_eState == TEVRA_CONNECTION_CLOSING && uNow >= m_uCloseTime)
        Close(TEVRA_CLOSE_IN_ORDER);
    return true;
}

bool Tevra_NetConnection::Accept()
{
    if (!TEVRA_VERIFY(m_eState == TEVRA_CONNECTION_CONNECTING, "Already connected or closed this connection"))
        return false;
    // Set before sending, because a failing send may call Close, and its closed state must not be
    // overwritten. The accept is guaranteed, so a lost one is resent.
    m_eState = TEVRA_CONNECTION_CONNECTED;
    return SendControl(TEVRA_NETTRANSPORT_MSG_CONNECT_ACCEPT, true);
}

// The reason goes out unguaranteed, since the connection closes right after and Update resends
// nothing for a closed one.
void Tevra_NetConnection::Reject(u32 uDisconnectReason)
{
    SendControlWord(TEVRA_NETTRANSPORT_MSG_CONNECT_REJECT, uDisconnectReason, false);
    Close(TEVRA_CLOSE_IN_ORDER);
}

// Ends the connection and tells the peer once. An in-order close goes through Send, while other
// reasons go straight to the socket. This matters because Send itself calls Close on errors: the
// nested call has an error reason and so cannot lead back into Send.
bool Tevra_NetConnection::Close(u32 uCloseReason)
{
    m_uCloseReason = uCloseReason;
    m_eState = TEVRA_CONNECTION_CLOSED;
    LogEvent("Closing connection. reason[%u].", uCloseReason);
    if (uCloseReason != TEVRA_CLOSE_IN_ORDER)
        return m_pxSocket && m_pxSocket->SendClose(m_uPeerAddress, m_uPeerPort, uCloseReason);
    // The two sides record different reasons: here the close is in order and GetDisconnectReason
    // reports nothing, while the peer reads that this side quit.
    return SendCloseMessage(TEVRA_CLOSE_PEER_QUIT);
}

bool Tevra_NetConnection::SendCloseMessage(u32 uCloseReason)
{
    LogEvent("Sending close message. reason [%u]", uCloseReason);
    Tevra_NetCloseDatagram xClose;
    xClose.m_xHead.m_uMessageId = TEVRA_NETTRANSPORT_MSG_CLOSE;
    xClose.m_uVersion = Tevra_NetTransport_System::GetProtocolVersion();
    xClose.m_uReason = static_cast<u16>(uCloseReason);
    return SendRecord(xClose, false);
}

void Tevra_NetConnection::SetClosed(f32 fSeconds)
{
    if (!TEVRA_VERIFY(m_eState == TEVRA_CONNECTION_CONNECTED, "connection not connected, but SetClosed() called"))
        return;
    m_eState = TEVRA_CONNECTION_CLOSING;
    const f32 fMilliseconds = fSeconds > 0.0f ? fSeconds * 1000.0f : 0.0f;
    m_uCloseTime = Tevra_NetClock::GetMSecs() + static_cast<u64>(fMilliseconds);
}

bool Tevra_NetConnection::SendPing()
{
    // The low 32 bits of the clock serve both as the ping's identity and as its start time, so no
    // separate send time is stored.
    const u32 uClock = static_cast<u32>(Tevra_NetClock::GetMSecs());
    if (m_uNumOutstandingPings == TEVRA_NETCONNECTION_MAX_OUTSTANDING_PINGS)
    {
        // The oldest is given up.
        for (u32 u = 1; u < m_uNumOutstandingPings; ++u)
            m_auOutstandingPings[u - 1] = m_auOutstandingPings[u];
        --m_uNumOutstandingPings;
    }
    m_auOutstandingPings[m_uNumOutstandingPings++] = uClock;
    return SendControlWord(TEVRA_NETTRANSPORT_MSG_PING, uClock, false);
}

// Removes the ping with this clock value and returns whether there was one. The later entries move
// down instead of the last one filling the gap, because SendPing relies on the oldest being first.
bool Tevra_NetConnection::TakeOutstandingPing(u32 uClock)
{
    for (u32 u = 0; u < m_uNumOutstandingPings; ++u)
    {
        if (m_auOutstandingPings[u] != uClock)
            continue;
        for (u32 v = u + 1; v < m_uNumOutstandingPings; ++v)
            m_auOutstandingPings[v - 1] = m_auOutstandingPings[v];
        --m_uNumOutstandingPings;
        return true;
    }
    return false;
}

u64 Tevra_NetConnection::GetTimeSinceLastReceived() const
{
    return Tevra_NetClock::GetMSecs() - m_uLastReceived;
}

// Translates a close reason into the disconnect reason reported for the machine. False means an
// in-order close with nothing to report, and the output is then left untouched. The output pointer
// may be null when only the result is wanted.
bool Tevra_NetConnection::GetDisconnectReason(u32 uCloseReason, u32* puDisconnectReason)
{
    u32 uReason;
    switch (uCloseReason)
    {
    case TEVRA_CLOSE_IN_ORDER:
        return false;
    case TEVRA_CLOSE_PEER_QUIT:
    case TEVRA_CLOSE_HOST_UNREACHABLE:
        uReason = TEVRA_NDR_SERVERQUIT;
        break;
    case TEVRA_CLOSE_TIMEOUT:
        uReason = TEVRA_NDR_TIMEOUT;
        break;
    case TEVRA_CLOSE_SOCKET_ERROR:
    case TEVRA_CLOSE_RESERVED:
    case TEVRA_CLOSE_BUFFER_FULL:
    case TEVRA_CLOSE_TOO_LARGE:
        uReason = TEVRA_NDR_NETWORKING_ERROR;
        break;
    case TEVRA_CLOSE_WRONG_VERSION:
        uReason = TEVRA_NDR_VERSION;
        break;
    case TEVRA_CLOSE_CHECKSUM:
        uReason = TEVRA_NDR_CHECKSUM;
        break;
    default:
        uReason = TEVRA_NDR_UNKNOWN;
        break;
    }
    if (puDisconnectReason)
        *puDisconnectReason = uReason;
    return true;
}
