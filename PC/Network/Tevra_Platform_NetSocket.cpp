/*
 * Wraps one IPv4 UDP socket: it opens, binds, sends and receives datagrams, and sorts system
 * errors into the class's own categories. Create comes first, and the other operations fail while
 * the socket is not open. Addresses are passed in network byte order and ports in host order
 * throughout. Sending and receiving return at once even if SetNonBlocking was not called, because
 * each transfer asks for that itself. An environment switch can limit sending to loopback
 * addresses.
 */
#include "Independent/Network/Tevra_Platform_NetSocket.h"

#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_PlatformDebug.h"
#include "Independent/Network/Tevra_NetAddress.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

Tevra_Platform_NetSocket::~Tevra_Platform_NetSocket()
{
    Close();
}

// Keeps the raw errno beside the category, so codes that share a category, or fall into
// ERROR_OTHER, can still be told apart.
void Tevra_Platform_NetSocket::SetError(s32 iErrorCode)
{
    m_iLastErrorCode = iErrorCode;
    switch (iErrorCode)
    {
    case 0:
        m_eLastError = ERROR_NONE;
        break;
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    // Where both constants have the same value, a second case label would not compile, hence the
    // condition around it.
    case EWOULDBLOCK:
#endif
        m_eLastError = ERROR_WOULDBLOCK;
        break;
    case EADDRINUSE:
        m_eLastError = ERROR_ADDRINUSE;
        break;
    case EMSGSIZE:
        m_eLastError = ERROR_MSGSIZE;
        break;
    case ECONNREFUSED:
    case ECONNRESET:
        m_eLastError = ERROR_CONNRESET;
        break;
    case ENOBUFS:
    case ENOMEM:
        m_eLastError = ERROR_NOBUFS;
        break;
    case EHOSTUNREACH:
    case ENETUNREACH:
        m_eLastError = ERROR_HOSTUNREACH;
        break;
    case ENETDOWN:
        m_eLastError = ERROR_NETDOWN;
        break;
    case EAFNOSUPPORT:
        m_eLastError = ERROR_AFNOSUPPORT;
        break;
    case EPROTONOSUPPORT:
        m_eLastError = ERROR_PROTONOSUPPORT;
        break;
    default:
        m_eLastError = ERROR_OTHER;
        break;
    }
}

bool Tevra_Platform_NetSocket::Create()
{
    // Creating again replaces the old socket instead of leaking its descriptor.
    Close();
    // SOCK_CLOEXEC keeps the descriptor from passing to a program started with exec.
    m_iHandle = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
    if (m_iHandle < 0)
    {
        SetError(errno);
        return false;
    }
    SetError(0);
    return true;
}

bool Tevra_Platform_NetSocket::Bind(u32 uAddress, u16 uPort)
{
    if (!IsOpen())
    {
        m_eLastError = ERROR_NOT_OPEN;
        return false;
    }
    sockaddr_in xName{};
    xName.sin_family = AF_INET;
    // Only the port is converted; the address is already in network order. Port 0 lets the system
    // choose one, which GetBoundName can then report.
    xName.sin_port = htons(uPort);
    xName.sin_addr.s_addr = uAddress;
    if (::bind(m_iHandle, reinterpret_cast<const sockaddr*>(&xName), sizeof(xName)) != 0)
    {
        SetError(errno);
        return false;
    }
    SetError(0);
    return true;
}

// Either pointer may be null when that half is not wanted. On failure neither output is written
// and the last error stays as it was.
bool Tevra_Platform_NetSocket::GetBoundName(u32* puAddress, u16* puPort) const
{
    if (!IsOpen())
        return false;
    sockaddr_in xName{};
    socklen_t uNameLength = sizeof(xName);
    if (::getsockname(m_iHandle, reinterpret_cast<sockaddr*>(&xName), &uNameLength) != 0)
        return false;
    if (puAddress)
        *puAddress = xName.sin_addr.s_addr;
    if (puPort)
        *puPort = ntohs(xName.sin_port);
    return true;
}

bool Tevra_Platform_NetSocket::SetNonBlocking()
{
    // The present flags are read first so that adding O_NONBLOCK keeps the others. A closed socket
    // gives -1 and ends in the same assert as a failed call.
    const int iFlags = IsOpen() ? ::fcntl(m_iHandle, F_GETFL, 0) : -1;
    const bool bResult = iFlags >= 0 && ::fcntl(m_iHandle, F_SETFL, iFlags | O_NONBLOCK) == 0;
    TEVRA_ASSERT(bResult, "Error setting socket to non blocking");
    return bResult;
}

bool Tevra_Platform_NetSocket::SetBroadcast(bool bAllow)
{
    if (!IsOpen())
    {
        m_eLastError = ERROR_NOT_OPEN;
        return false;
    }
    // The system refuses to send to a broadcast address until this option is on.
    const int iValue = bAllow ? 1 : 0;
    if (::setsockopt(m_iHandle, SOL_SOCKET, SO_BROADCAST, &iValue, sizeof(iValue)) != 0)
    {
        SetError(errno);
        return false;
    }
    return true;
}

void Tevra_Platform_NetSocket::Close()
{
    if (m_iHandle >= 0)
    {
        ::close(m_iHandle);
        // Marks the socket as closed, so a second Close, or the destructor after it, does not
        // close a descriptor number that has since been given to something else.
        m_iHandle = -1;
    }
}

Tevra_Platform_NetSocket::eReceive Tevra_Platform_NetSocket::ReceiveFrom(void* pBuffer, u32 uSize, u32* puLength,
                                                                         u32* puAddress, u16* puPort)
{
    if (!IsOpen())
    {
        m_eLastError = ERROR_NOT_OPEN;
        return RECEIVE_ERROR;
    }
    sockaddr_in xFrom{};
    socklen_t uFromLength = sizeof(xFrom);
    // MSG_TRUNC makes the call answer the datagram's real length, so an oversized one is recognised.
    const ssize_t iResult = ::recvfrom(m_iHandle, pBuffer, uSize, MSG_TRUNC | MSG_DONTWAIT,
                                       reinterpret_cast<sockaddr*>(&xFrom), &uFromLength);
    if (iResult < 0)
    {
        SetError(errno);
        // An empty queue is the normal end of reading and not a failure, although the last error
        // then says ERROR_WOULDBLOCK.
        return m_eLastError == ERROR_WOULDBLOCK ? RECEIVE_NOTHING : RECEIVE_ERROR;
    }
    *puLength = static_cast<u32>(iResult);
    *puAddress = xFrom.sin_addr.s_addr;
    *puPort = ntohs(xFrom.sin_port);
    // The length can exceed uSize: a 1500-byte datagram read into 1200 bytes reports 1500 with
    // only 1200 stored, so the caller must compare the two. An empty datagram also ends here, with
    // length 0.
    return RECEIVE_DATAGRAM;
}

Tevra_Platform_NetSocket::eReceive Tevra_Platform_NetSocket::ReceiveMany(Datagram* pxDatagrams, u32 uCount,
                                                                         u32* puReceived)
{
    *puReceived = 0;
    if (!IsOpen())
    {
        m_eLastError = ERROR_NOT_OPEN;
        return RECEIVE_ERROR;
    }
    // The arrays below have a fixed size on the stack, so a larger request is cut down and the
    // caller has to call again for the rest.
    if (uCount > MAX_BATCH)
        uCount = MAX_BATCH;
    if (uCount == 0)
        return RECEIVE_NOTHING;
    mmsghdr axHeaders[MAX_BATCH];
    iovec axVectors[MAX_BATCH];
    sockaddr_in axFrom[MAX_BATCH];
    // Only the headers in use are cleared; this also leaves their control-data fields empty, so no
    // extra data is requested.
    std::memset(axHeaders, 0, sizeof(mmsghdr) * uCount);
    for (u32 u = 0; u < uCount; ++u)
    {
        axVectors[u].iov_base = pxDatagrams[u].m_pBuffer;
        axVectors[u].iov_len = pxDatagrams[u].m_uSize;
        // Each header gets its own sender address and a single buffer, so entry u of every array
        // describes the same datagram.
        axHeaders[u].msg_hdr.msg_name = &axFrom[u];
        axHeaders[u].msg_hdr.msg_namelen = sizeof(axFrom[u]);
        axHeaders[u].msg_hdr.msg_iov = &axVectors[u];
        axHeaders[u].msg_hdr.msg_iovlen = 1;
    }
    // MSG_TRUNC makes each length the datagram's real one, as in ReceiveFrom.
    const int iResult = ::recvmmsg(m_iHandle, axHeaders, uCount, MSG_TRUNC | MSG_DONTWAIT, nullptr);
    if (iResult < 0)
    {
        SetError(errno);
        return m_eLastError == ERROR_WOULDBLOCK ? RECEIVE_NOTHING : RECEIVE_ERROR;
    }
    // Entries beyond the number received keep their old contents, so the caller must go by
    // puReceived.
    for (u32 u = 0; u < static_cast<u32>(iResult); ++u)
    {
        pxDatagrams[u].m_uLength = axHeaders[u].msg_len;
        pxDatagrams[u].m_uAddress = axFrom[u].sin_addr.s_addr;
        pxDatagrams[u].m_uPort = ntohs(axFrom[u].sin_port);
    }
    *puReceived = static_cast<u32>(iResult);
    return iResult > 0 ? RECEIVE_DATAGRAM : RECEIVE_NOTHING;
}

bool Tevra_Platform_NetSocket::SendTo(u32 uAddress, u16 uPort, const void* pData, u32 uLength)
{
    if (!IsOpen())
    {
        m_eLastError = ERROR_NOT_OPEN;
        return false;
    }
    // Checked before the system call, so with the loopback switch on nothing is sent to an outside
    // address.
    if (!IsAddressAllowed(uAddress))
    {
        Tevra_PlatformLogfile::DebugPrintf("Loopback only: refused to send %u bytes to %s\n", uLength,
                                           Tevra_NetAddress::Format(uAddress, uPort).c_str());
        TEVRA_ASSERT_FORMATTED(false, ("Loopback only: refused to send to %s",
                                       Tevra_NetAddress::Format(uAddress, uPort).c_str()));
        m_eLastError = ERROR_REFUSED_LOOPBACK;
        // No system call failed here, so an errno left from earlier must not appear beside this
        // category.
        m_iLastErrorCode = 0;
        return false;
    }
    sockaddr_in xTo{};
    xTo.sin_family = AF_INET;
    xTo.sin_port = htons(uPort);
    xTo.sin_addr.s_addr = uAddress;
    // With MSG_DONTWAIT a full send buffer comes back as ERROR_WOULDBLOCK and the datagram is not
    // queued. MSG_NOSIGNAL keeps a failed send from raising SIGPIPE.
    const ssize_t iResult = ::sendto(m_iHandle, pData, uLength, MSG_DONTWAIT | MSG_NOSIGNAL,
                                     reinterpret_cast<const sockaddr*>(&xTo), sizeof(xTo));
    if (iResult < 0)
    {
        SetError(errno);
        return false;
    }
    // Success means that the system accepted the datagram, not that it arrived.
    return true;
}

bool Tevra_Platform_NetSocket::IsLoopbackOnly()
{
    // The environment is read once, on the first call, so a later change to the variable has no
    // effect in this process.
    static const bool s_bLoopbackOnly = [] {
        const char* pcValue = std::getenv("GLYNT_LOOPBACK_ONLY");
        // Unset, empty and "0" leave the restriction off. Other values turn it on, even "false" or
        // "00".
        return pcValue && std::strcmp(pcValue, "0") != 0 && pcValue[0] != '\0';
    }();
    return s_bLoopbackOnly;
}

bool Tevra_Platform_NetSocket::IsAddressAllowed(u32 uAddress)
{
    // With the switch off every address passes; with it on, only those that IsLoopback accepts.
    return !IsLoopbackOnly() || Tevra_NetAddress::IsLoopback(uAddress);
}
