/*
 * Owns one UDP socket and the table of connections that share it. Update first reads what has
 * arrived, passing each datagram through TakeDatagram and RouteDatagram to its connection or to
 * the connectionless handler, and then lets each connection do its periodic work and releases the
 * closed ones. The first m_uNumConnections slots of the pointer table are in use and the rest are
 * free. A fatal receive error ends in Fail, which closes the connections before the socket itself.
 */
#include "Independent/Network/Tevra_NetSocket.h"

#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Network/Tevra_InternetSimulation.h"
#include "Independent/Network/Tevra_NetAddress.h"
#include "Independent/Network/Tevra_NetConnection.h"
#include "Independent/Network/Tevra_NetDatagrams.h"
#include "Independent/Network/Tevra_NetProtocol.h"
#include "Independent/Network/Tevra_NetTransport_System.h"

namespace
{
// The socket's routing, as the network-condition simulation releases delayed datagrams into it.
void DeliverDelayed(void* pUser, u32 uAddress, u16 uPort, const u8* pcData, u32 uLength)
{
    // Enters at RouteDatagram and not at TakeDatagram, which would offer the datagram to the
    // simulation a second time.
    static_cast<Tevra_NetSocket*>(pUser)->RouteDatagram(uAddress, uPort, pcData, uLength);
}
} // namespace

Tevra_NetSocket::Tevra_NetSocket(u32 uMaxNumConnections)
    : m_uAddress(0), m_uPort(0), m_bFailed(false), m_bOpen(false), m_bAcceptingConnections(false),
      m_uMaxNumConnections(uMaxNumConnections), m_uNumConnections(0), m_pxConnectionObjects(nullptr),
      m_ppxConnections(nullptr), m_pcReceiveBuffers(nullptr), m_bReceiving(false)
{
    if (uMaxNumConnections == 0)
        return;
    // The connection objects stay where they are for the life of the socket; only the pointers in
    // the second array change places when a slot is released.
    m_pxConnectionObjects = TEVRA_NEW_ARRAY(Tevra_NetConnection, uMaxNumConnections);
    m_ppxConnections = TEVRA_NEW_ARRAY(Tevra_NetConnection*, uMaxNumConnections);
    if (!m_pxConnectionObjects || !m_ppxConnections)
    {
        TEVRA_FAIL("Failed to allocate the connection table");
        // One of the two allocations may have succeeded, so both are given back. The limit of 0
        // then keeps CreateConnection from indexing a table that does not exist.
        TEVRA_DELETE_ARRAY(m_pxConnectionObjects);
        TEVRA_DELETE_ARRAY(m_ppxConnections);
        m_uMaxNumConnections = 0;
        return;
    }
    for (u32 u = 0; u < uMaxNumConnections; ++u)
        m_ppxConnections[u] = &m_pxConnectionObjects[u];
}

Tevra_NetSocket::~Tevra_NetSocket()
{
    // Connections are let go while the socket is still open and before their objects are freed.
    // This path does not call OnConnectionClosed.
    for (u32 u = 0; u < m_uNumConnections; ++u)
        m_ppxConnections[u]->Deactivate();
    m_uNumConnections = 0;
    Close();
    TEVRA_DELETE_ARRAY(m_pxConnectionObjects);
    TEVRA_DELETE_ARRAY(m_ppxConnections);
    TEVRA_DELETE_ARRAY(m_pcReceiveBuffers);
}

// Binds to the given port, or searches for a free one when puPort is null or holds 0. With a
// default of 3658 and fallbacks 27015 to 27079, the search tries 3658 and then up to 65 fallback
// ports. On success the port actually bound is written back through puPort.
bool Tevra_NetSocket::Open(u32 uAddress, u16* puPort)
{
    const Tevra_NetTransport_PortSettings& rxPorts = Tevra_NetTransport_System::GetPortSettings();
    u16 uPort = puPort ? *puPort : 0;
    const bool bAutomatic = uPort == 0;
    if (bAutomatic)
        uPort = rxPorts.m_uDefaultPort;
    // Allocated at the first opening and kept through Close, so that opening again reuses it; the
    // destructor frees it.
    if (!m_pcReceiveBuffers)
        m_pcReceiveBuffers = TEVRA_NEW_ARRAY(u8, RECEIVE_BATCH * TEVRA_RECEIVE_BUFFER_SIZE);
    if (!m_pcReceiveBuffers)
    {
        TEVRA_FAIL("Failed to allocate the receive buffers");
        return false;
    }

    for (;;)
    {
        // Each turn needs a new socket, because a failed bind closes the one before it.
        if (!m_xSocket.Create())
        {
            switch (m_xSocket.GetLastError())
            {
            case Tevra_Platform_NetSocket::ERROR_NETDOWN:
                TEVRA_FAIL("Failed to create socket: WSAENETDOWN");
                break;
            case Tevra_Platform_NetSocket::ERROR_AFNOSUPPORT:
                TEVRA_FAIL("Failed to create socket: WSAEAFNOSUPPORT");
                break;
            case Tevra_Platform_NetSocket::ERROR_NOBUFS:
                TEVRA_FAIL("Failed to create socket: WSAENOBUFS");
                break;
            case Tevra_Platform_NetSocket::ERROR_PROTONOSUPPORT:
                TEVRA_FAIL("Failed to create socket: WSAEPROTONOSUPPORT");
                break;
            default:
                TEVRA_FAIL("Failed to create socket: Unknown error");
                break;
            }
            return false;
        }

        if (m_xSocket.Bind(uAddress, uPort))
        {
            u32 uBoundAddress = 0;
            u16 uBoundPort = uPort;
            // The address and port are read back from the socket, so the members hold what was
            // bound and not merely what was asked for.
            m_xSocket.GetBoundName(&uBoundAddress, &uBoundPort);
            m_uAddress = uBoundAddress;
            m_uPort = uBoundPort;
            m_bOpen = true;
            m_bFailed = false;
            // A newly opened socket drops connect requests until accepting is switched on.
            m_bAcceptingConnections = false;
            m_xSocket.SetNonBlocking();
            if (puPort)
                *puPort = uBoundPort;
            return true;
        }

        // Taken before the socket is closed, so that the decisions below rest on the error of the
        // bind.
        const Tevra_Platform_NetSocket::eError eError = m_xSocket.GetLastError();
        // A port in use is an ordinary outcome of the search and raises no assertion.
        if (eError != Tevra_Platform_NetSocket::ERROR_ADDRINUSE)
        {
            switch (eError)
            {
            case Tevra_Platform_NetSocket::ERROR_NETDOWN:
                TEVRA_ASSERT(false, "Failed to create socket: WSAENETDOWN");
                break;
            case Tevra_Platform_NetSocket::ERROR_AFNOSUPPORT:
                TEVRA_ASSERT(false, "Failed to create socket: WSAEAFNOSUPPORT");
                break;
            case Tevra_Platform_NetSocket::ERROR_NOBUFS:
                TEVRA_ASSERT(false, "Failed to create socket: WSAENOBUFS");
                break;
            default:
                TEVRA_ASSERT(eError == Tevra_Platform_NetSocket::ERROR_ADDRINUSE, "Failed to bind socket.");
                break;
            }
        }
        m_xSocket.Close();

        // A port the caller chose is never replaced by another one, and errors other than a port
        // in use end the search as well.
        if (!bAutomatic || eError != Tevra_Platform_NetSocket::ERROR_ADDRINUSE)
            return false;
        if (uPort == rxPorts.m_uDefaultPort)
            uPort = rxPorts.m_uFirstFallbackPort;
        else if (uPort < rxPorts.m_uLastFallbackPort)
            ++uPort;
        else
            return false;
    }
}

// Closing twice does no harm: the second call finds m_bOpen false. The connection table is not
// touched here, so callers deal with the connections first.
void Tevra_NetSocket::Close()
{
    if (m_bOpen)
        m_xSocket.Close();
    m_bOpen = false;
}

bool Tevra_NetSocket::Update()
{
    // Receiving comes first, so a connection closed by a datagram is released in the same update.
    // After a fatal error the socket is no longer open, and Fail has already run the connection
    // pass.
    const bool bResult = ReceivePass();
    if (m_bOpen)
        ConnectionPass();
    return bResult;
}

void Tevra_NetSocket::Fail()
{
    if (m_bFailed)
        return;
    // Set before anything is closed, so that a call of Fail from within the steps below returns at
    // once. A successful Open clears it.
    m_bFailed = true;
    // Must come before Close: once m_bOpen is false, SendTo refuses everything, including a last
    // message to a peer.
    CloseAllConnections(TEVRA_CLOSE_SOCKET_ERROR);
    Tevra_NetTransport_System::OnFatalSocketError(this);
    Close();
}

// Reads batches until the socket has nothing more. The result is false when the socket is closed
// or failed; dropped datagrams do not make it false.
bool Tevra_NetSocket::ReceivePass()
{
    Tevra_InternetSimulation::Update(&DeliverDelayed, this);
    // Handling a datagram may lead back here. A nested pass would read into the buffers the outer
    // one is still walking through, so it only reports whether the socket is open.
    if (!m_bOpen || m_bReceiving || !m_pcReceiveBuffers)
        return m_bOpen;

    m_bReceiving = true;
    Tevra_Platform_NetSocket::Datagram axDatagrams[RECEIVE_BATCH];
    for (u32 u = 0; u < RECEIVE_BATCH; ++u)
    {
        // Each datagram of the batch gets its own 8192-byte slice of the one allocation.
        axDatagrams[u].m_pBuffer = m_pcReceiveBuffers + u * TEVRA_RECEIVE_BUFFER_SIZE;
        axDatagrams[u].m_uSize = TEVRA_RECEIVE_BUFFER_SIZE;
    }
    bool bResult = true;
    for (;;)
    {
        u32 uReceived = 0;
        const Tevra_Platform_NetSocket::eReceive eResult =
            m_xSocket.ReceiveMany(axDatagrams, RECEIVE_BATCH, &uReceived);
        if (eResult == Tevra_Platform_NetSocket::RECEIVE_NOTHING)
            break;
        if (eResult == Tevra_Platform_NetSocket::RECEIVE_ERROR)
        {
            const Tevra_Platform_NetSocket::eError eError = m_xSocket.GetLastError();
            // A port-unreachable answer to an earlier send, or a datagram too large to read: skip it.
            if (eError == Tevra_Platform_NetSocket::ERROR_CONNRESET || eError == Tevra_Platform_NetSocket::ERROR_MSGSIZE)
                continue;
            // This path skips the reset at the end of the method, and a flag left set would block
            // every later pass.
            m_bReceiving = false;
            Fail();
            return false;
        }
        // Once the socket has closed, the rest of the batch is discarded.
        for (u32 u = 0; u < uReceived && bResult; ++u)
        {
            const Tevra_Platform_NetSocket::Datagram& rxDatagram = axDatagrams[u];
            bResult = TakeDatagram(rxDatagram.m_uAddress, rxDatagram.m_uPort,
                                   static_cast<const u8*>(rxDatagram.m_pBuffer), rxDatagram.m_uLength);
        }
        // A short batch emptied the socket: what arrives from now on is read by the next pass.
        if (!bResult || uReceived < RECEIVE_BATCH)
            break;
    }
    m_bReceiving = false;
    return bResult;
}

// Returns whether the pass should go on. A datagram that is dropped here, or held back by the
// simulation, still gives true, since it says nothing about the state of the socket.
bool Tevra_NetSocket::TakeDatagram(u32 uAddress, u16 uPort, const u8* pcData, u32 uLength)
{
    if (!Tevra_Platform_NetSocket::IsAddressAllowed(uAddress))
    {
        // Loopback only: this machine does not talk to others, nor answer them.
        Tevra_NetTransport_System::LogRemote("datagram from %s outside the loopback network",
                                              Tevra_NetAddress::Format(uAddress, uPort).c_str());
        return true;
    }
    if (uLength > TEVRA_RECEIVE_BUFFER_SIZE)
    {
        Tevra_NetTransport_System::LogRemote("datagram of %u bytes from %s is larger than the receive buffer",
                                              uLength, Tevra_NetAddress::Format(uAddress, uPort).c_str());
        return true;
    }
    if (Tevra_InternetSimulation::AddToBuffer(pcData, uLength, uAddress, uPort))
        return true;
    // The result of the routing concerns a single datagram and is not used; only a socket that was
    // closed meanwhile ends the pass.
    RouteDatagram(uAddress, uPort, pcData, uLength);
    return m_bOpen;
}

// Finds the connection of the sender and hands it the datagram. Without one, a connect request may
// create a connection after passing the checks below, and other messages go to
// HandleConnectionless.
bool Tevra_NetSocket::RouteDatagram(u32 uAddress, u16 uPort, const u8* pcData, u32 uLength)
{
    Tevra_NetConnection* pxConnection = FindConnection(uAddress, uPort);
    // Traffic without a connection is booked under machine -1. The size includes the IP and UDP
    // headers, so a 12-byte datagram counts as 40.
    Tevra_NetTransport_System::AddBytesReceived(pxConnection ? pxConnection->GetMachine() : -1,
                                                uLength + TEVRA_NET_UDP_IP_OVERHEAD);
    Tevra_RecordReader xReader(pcData, uLength);
    Tevra_NetDatagramHead xHead;
    xHead.ReadHead(xReader);
    // Past this point there are at least six bytes, so subtracting the 4-byte prefix further down
    // cannot wrap below zero.
    if (xReader.Failed())
    {
        Tevra_NetTransport_System::LogRemote("datagram of %u bytes from %s is too short", uLength,
                                              Tevra_NetAddress::Format(uAddress, uPort).c_str());
        return true;
    }

    if (!pxConnection)
    {
        if (xHead.m_uMessageId != TEVRA_NETTRANSPORT_MSG_CONNECT_REQUEST)
        {
            HandleConnectionless(uAddress, uPort, xHead.m_uMessageId, pcData, uLength);
            return true;
        }
        if (!m_bAcceptingConnections)
            return true;
        Tevra_NetConnectRequest xRequest;
        // The length must be exactly what this transport expects, connect data included, and the
        // record must also parse.
        if (uLength != Tevra_NetTransport_System::GetConnectRequestSize() ||
            !Tevra_NetReadDatagram(xRequest, pcData, uLength))
        {
            Tevra_NetTransport_System::LogRemote("connect request of %u bytes from %s has the wrong size", uLength,
                                                  Tevra_NetAddress::Format(uAddress, uPort).c_str());
            return true;
        }
        // Comes before the challenge response is looked at, so a damaged request is logged as a
        // checksum failure and not as a wrong answer.
        if (!Tevra_NetTransport_System::IsChecksumValid(pcData, uLength))
        {
            Tevra_NetTransport_System::LogRemote("checksum failed: connect request from %s",
                                                  Tevra_NetAddress::Format(uAddress, uPort).c_str());
            return true;
        }
        // Only a source that received its own challenge can answer it. Anything else is dropped without a word:
        // an answer would go to an address that may never have spoken.
        if (!Tevra_NetTransport_System::FindAnsweredChallenge(uAddress, uPort, xRequest.m_uChallengeResponse,
                                                              nullptr))
        {
            Tevra_NetTransport_System::LogRemote("connect request from %s does not answer its challenge",
                                                  Tevra_NetAddress::Format(uAddress, uPort).c_str());
            return true;
        }
        if (m_uNumConnections >= m_uMaxNumConnections)
        {
            // No slot to hold the connection: the refusal still reaches the requester, which has shown it
            // receives there.
            SendReject(uAddress, uPort, TEVRA_NDR_SERVERFULL);
            return true;
        }
        if (!Tevra_NetTransport_System::AllowNewConnection(uAddress))
        {
            // The requester's resends of the request come back once the address has its turn again.
            Tevra_NetTransport_System::LogRemote("connect request from %s: too many connections from that address",
                                                  Tevra_NetAddress::Format(uAddress, uPort).c_str());
            return true;
        }
        // The request is not used up here: it runs on through the common checks below and becomes
        // the first datagram the new connection receives.
        pxConnection = CreateConnection(uAddress, uPort, false);
        if (!pxConnection)
            return true;
    }

    // Datagrams of a connection are never longer than the transport's buffer; the checksum covers no more.
    if (uLength - TEVRA_NET_DATAGRAM_PREFIX_SIZE > TEVRA_NET_MAX_CHECKSUM_LENGTH)
    {
        Tevra_NetTransport_System::LogRemote("datagram of %u bytes from %s is too long", uLength,
                                              Tevra_NetAddress::Format(uAddress, uPort).c_str());
        return true;
    }
    if (!Tevra_NetTransport_System::IsChecksumValid(pcData, uLength))
    {
        Tevra_NetTransport_System::LogRemote("checksum failed: datagram from %s",
                                              Tevra_NetAddress::Format(uAddress, uPort).c_str());
        // The connection keeps its slot until the next ConnectionPass, and the receive pass goes
        // on.
        pxConnection->Close(TEVRA_CLOSE_CHECKSUM);
        return true;
    }
    // A closed connection stays findable until ConnectionPass releases it, so late datagrams can
    // still arrive for it.
    if (pxConnection->GetState() == Tevra_NetConnection::TEVRA_CONNECTION_CLOSED)
    {
        // A close is not answered with a close, or two closed ends could keep replying to each
        // other.
        if (xHead.m_uMessageId != TEVRA_NETTRANSPORT_MSG_CLOSE)
            pxConnection->SendCloseMessage(TEVRA_CLOSE_TIMEOUT);
        return true;
    }
    return pxConnection->ReceivePacket(pcData, uLength);
}

// Handles messages from senders that have no connection. None of them creates one: a requester
// first obtains its challenge here and then returns with a connect request, which RouteDatagram
// treats itself.
void Tevra_NetSocket::HandleConnectionless(u32 uAddress, u16 uPort, u16 uMessageId, const u8* pcData, u32 uLength)
{
    switch (uMessageId)
    {
    case TEVRA_NETTRANSPORT_MSG_ENUMHOSTS:
        // Answered only while this host reports itself on the LAN; otherwise ignored, and the pass goes on.
        if (Tevra_NetTransport_System::IsReportingOnLAN())
            Tevra_NetTransport_System::HandleEnumHostsRequest(uAddress, uPort, pcData, uLength);
        break;

    case TEVRA_NETTRANSPORT_MSG_ENUMHOSTS_REPLY:
        Tevra_NetTransport_System::HandleEnumHostsResponse(uAddress, uPort, pcData, uLength);
        break;

    case TEVRA_NETTRANSPORT_MSG_CHALLENGE_REQUEST:
    {
        Tevra_NetControlWord xRequest;
        // Fails unless the datagram is one whole control word of 12 bytes.
        if (!Tevra_NetReadDatagram(xRequest, pcData, uLength))
        {
            Tevra_NetTransport_System::LogRemote("challenge request of %u bytes from %s", uLength,
                                                  Tevra_NetAddress::Format(uAddress, uPort).c_str());
            break;
        }
        const u16 uVersion = Tevra_NetTransport_System::GetProtocolVersion();
        // A requester with another protocol version learns it at this first step, before it gets a
        // challenge.
        if (xRequest.m_uVersion != uVersion)
        {
            SendClose(uAddress, uPort, TEVRA_CLOSE_WRONG_VERSION);
            break;
        }
        Tevra_NetControlWord xChallenge;
        xChallenge.m_xHead.m_uMessageId = TEVRA_NETTRANSPORT_MSG_CHALLENGE;
        xChallenge.m_uVersion = uVersion;
        // The requester's own challenge: the same size as its request.
        xChallenge.m_uWord = Tevra_NetTransport_System::GetChallengeFor(uAddress, uPort);
        // Exactly the record: 6 bytes of head, 2 of version and 4 of challenge.
        u8 acReply[TEVRA_NETTRANSPORT_CHALLENGE_SIZE];
        const u32 uReplyLength = Tevra_NetWriteDatagram(xChallenge, acReply, sizeof(acReply));
        if (SendTo(uAddress, uPort, acReply, uReplyLength))
            Tevra_NetTransport_System::AddBytesSent(-1, uReplyLength + TEVRA_NET_UDP_IP_OVERHEAD);
        break;
    }

    // There is no connection to close or keep alive, and no answer is due.
    case TEVRA_NETTRANSPORT_MSG_CLOSE:
    case TEVRA_NETTRANSPORT_MSG_KEEPALIVE:
        break;

    default:
        // The platform's hook for unknown datagrams declines them.
        break;
    }
}

// False means that the socket is closed or the platform did not send. A missing datagram or one
// under three bytes is a caller's mistake: it asserts and gives true without sending, so it does
// not look like a socket failure.
bool Tevra_NetSocket::SendTo(u32 uAddress, u16 uPort, const u8* pcData, u32 uLength)
{
    if (!TEVRA_VERIFY(pcData, "No message."))
        return true;
    if (!TEVRA_VERIFY(uLength >= 3, "Message appears to only consist of sequence number or less."))
        return true;
    if (!m_bOpen)
        return false;
    return m_xSocket.SendTo(uAddress, uPort, pcData, uLength);
}

void Tevra_NetSocket::SetBroadcast(bool bAllow)
{
    // A UDP socket may not send to a broadcast address until this option is set, and host searches
    // are broadcast.
    const bool bResult = m_xSocket.SetBroadcast(bAllow);
    TEVRA_ASSERT(bResult, "setsockopt error");
}

// Tells an address without a connection object why it is turned away. The reason comes from
// eTevra_NetCloseReason, whose values fit the u16 on the wire.
bool Tevra_NetSocket::SendClose(u32 uAddress, u16 uPort, u32 uCloseReason)
{
    Tevra_NetCloseDatagram xClose;
    xClose.m_xHead.m_uMessageId = TEVRA_NETTRANSPORT_MSG_CLOSE;
    xClose.m_uVersion = Tevra_NetTransport_System::GetProtocolVersion();
    xClose.m_uReason = static_cast<u16>(uCloseReason);
    u8 acClose[TEVRA_NETTRANSPORT_CLOSE_SIZE];
    // The buffer is filled while the arguments are evaluated, so it is complete when SendTo
    // starts.
    return SendTo(uAddress, uPort, acClose, Tevra_NetWriteDatagram(xClose, acClose, sizeof(acClose)));
}

// The reason here is a TEVRA_NDR_ value, not a close reason, and the two sets must not be mixed: 8
// means a full server here, but a wrong version in SendClose.
bool Tevra_NetSocket::SendReject(u32 uAddress, u16 uPort, u32 uDisconnectReason)
{
    Tevra_NetControlWord xReject;
    xReject.m_xHead.m_uMessageId = TEVRA_NETTRANSPORT_MSG_CONNECT_REJECT;
    xReject.m_uVersion = Tevra_NetTransport_System::GetProtocolVersion();
    xReject.m_uWord = uDisconnectReason;
    u8 acReject[TEVRA_NETTRANSPORT_REJECT_SIZE];
    return SendTo(uAddress, uPort, acReject, Tevra_NetWriteDatagram(xReject, acReject, sizeof(acReject)));
}

// Compares address and port, since several peers may share one address. Closed connections that
// are not yet released are found too.
Tevra_NetConnection* Tevra_NetSocket::FindConnection(u32 uAddress, u16 uPort) const
{
    for (u32 u = 0; u < m_uNumConnections; ++u)
    {
        Tevra_NetConnection* pxConnection = m_ppxConnections[u];
        if (pxConnection->GetPeerAddress() == uAddress && pxConnection->GetPeerPort() == uPort)
            return pxConnection;
    }
    return nullptr;
}

Tevra_NetConnection* Tevra_NetSocket::CreateConnection(u32 uAddress, u16 uPort, bool bInitiated)
{
    Tevra_NetConnection* pxExisting = FindConnection(uAddress, uPort);
    // A second connection to the same peer would never be reached by FindConnection, so the
    // existing one is returned.
    if (!TEVRA_VERIFY(!pxExisting, "Already a connection on this address and port"))
        return pxExisting;
    if (!TEVRA_VERIFY(m_uNumConnections < m_uMaxNumConnections, "Cannot create any more connections!"))
        return nullptr;
    // The first free slot lies directly behind those in use. Counting it before Activate means
    // that the next ConnectionPass covers the connection whatever comes of the activation.
    Tevra_NetConnection* pxConnection = m_ppxConnections[m_uNumConnections++];
    pxConnection->Activate(this, uAddress, uPort, bInitiated);
    return pxConnection;
}

// An index is good only until the next ConnectionPass, which may move another connection into the
// slot.
Tevra_NetConnection* Tevra_NetSocket::GetConnection(u32 uIndex) const
{
    return uIndex < m_uNumConnections ? m_ppxConnections[uIndex] : nullptr;
}

void Tevra_NetSocket::CloseAllConnections(u32 uCloseReason)
{
    for (u32 u = 0; u < m_uNumConnections; ++u)
    {
        if (m_ppxConnections[u]->GetState() != Tevra_NetConnection::TEVRA_CONNECTION_CLOSED)
            m_ppxConnections[u]->Close(uCloseReason);
    }
    // Releases the closed connections now and not at the next Update, which matters in Fail, where
    // the socket closes right afterwards.
    ConnectionPass();
}

// Updates the open connections and releases the closed ones, keeping the slots in use together at
// the front. With A, B and C in use and B closed, the count drops to 2, C moves to slot 1 and B to
// the free slot 2; u stays at 1, so C still gets its update in this pass.
void Tevra_NetSocket::ConnectionPass()
{
    u32 u = 0;
    while (u < m_uNumConnections)
    {
        Tevra_NetConnection* pxConnection = m_ppxConnections[u];
        if (pxConnection->GetState() != Tevra_NetConnection::TEVRA_CONNECTION_CLOSED)
            pxConnection->Update();
        // Asked again because Update may itself have closed the connection.
        if (pxConnection->GetState() != Tevra_NetConnection::TEVRA_CONNECTION_CLOSED)
        {
            ++u;
            continue;
        }
        // The transport is told before Deactivate, while the connection is still active.
        Tevra_NetTransport_System::OnConnectionClosed(pxConnection);
        pxConnection->Deactivate();
        // The last slot in use moves into this one, which is then looked at again.
        const u32 uLast = --m_uNumConnections;
        m_ppxConnections[u] = m_ppxConnections[uLast];
        // The released object goes back into the table as a free slot; without this its pointer
        // would be lost and C would stand in two slots.
        m_ppxConnections[uLast] = pxConnection;
    }
}
