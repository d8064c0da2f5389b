#pragma once
// What the network asks of the platform: its UDP socket and the local host's addresses. Declared here and
// implemented by the platform layer (PC/Network).
//
// One IPv4 UDP socket of the platform, non-blocking once switched so. Nothing here waits: a receive with nothing
// pending and a send that would block both return at once.
//
// The loopback guard: when the environment says GLYNT_LOOPBACK_ONLY=1 (the test, CI and run scripts set it),
// every send to an address outside 127.0.0.0/8 is refused and reported, so a forgotten address setting fails a
// test instead of sending a packet off the machine.

#include "Independent/Core/Tevra_Types.h"

class Tevra_Platform_NetSocket
{
public:
    // What went wrong in the last failed call.
    enum eError : u32
    {
        ERROR_NONE = 0,
        ERROR_WOULDBLOCK,        // nothing to receive, or the send buffer is full
        ERROR_ADDRINUSE,         // the port is taken
        ERROR_MSGSIZE,           // the datagram is too large for the network
        ERROR_CONNRESET,         // the peer's port answered unreachable
        ERROR_NOBUFS,            // the system is out of buffer space
        ERROR_HOSTUNREACH,       // no route to the host
        ERROR_NETDOWN,           // the network is down
        ERROR_AFNOSUPPORT,       // no IPv4
        ERROR_PROTONOSUPPORT,    // no UDP
        ERROR_REFUSED_LOOPBACK,  // the loopback guard refused the address
        ERROR_NOT_OPEN,          // no socket
        ERROR_OTHER,
    };

    enum eReceive : u32
    {
        RECEIVE_NOTHING = 0, // nothing pending
        RECEIVE_DATAGRAM,    // one datagram read (possibly cut: see the length)
        RECEIVE_ERROR,       // see GetLastError()
    };

    Tevra_Platform_NetSocket() = default;
    ~Tevra_Platform_NetSocket();
    Tevra_Platform_NetSocket(const Tevra_Platform_NetSocket&) = delete;
    Tevra_Platform_NetSocket& operator=(const Tevra_Platform_NetSocket&) = delete;

    // Creates an IPv4 datagram socket.
    bool Create();
    // Binds to the address (network byte order) and port (0: the system picks one).
    bool Bind(u32 uAddress, u16 uPort);
    // The address and port the socket is bound to.
    bool GetBoundName(u32* puAddress, u16* puPort) const;
    bool SetNonBlocking();
    bool SetBroadcast(bool bAllow);
    void Close();
    bool IsOpen() const { return m_iHandle >= 0; }

    // Reads one datagram into the buffer. *puLength receives the datagram's full length, which is larger than
    // uSize when the datagram did not fit (the buffer then holds its first uSize bytes).
    eReceive ReceiveFrom(void* pBuffer, u32 uSize, u32* puLength, u32* puAddress, u16* puPort);
    // One datagram of a batch: the caller gives the buffer and its size, the call fills in the rest as
    // ReceiveFrom does.
    struct Datagram
    {
        void* m_pBuffer = nullptr;
        u32 m_uSize = 0;
        u32 m_uLength = 0;
        u32 m_uAddress = 0;
        u16 m_uPort = 0;
    };
    // Reads up to uCount pending datagrams with one system call; *puReceived says how many. RECEIVE_NOTHING when
    // none was pending, RECEIVE_ERROR when the first read failed. Fewer than uCount means the socket held no
    // more when it was read; an error met after the first datagram is answered by the next call.
    eReceive ReceiveMany(Datagram* pxDatagrams, u32 uCount, u32* puReceived);
    static constexpr u32 MAX_BATCH = 16;
    // Sends one datagram to the address and port; false on failure (see GetLastError()).
    bool SendTo(u32 uAddress, u16 uPort, const void* pData, u32 uLength);

    eError GetLastError() const { return m_eLastError; }
    // The system's own error number of the last failure (0 for the guard's refusals).
    s32 GetLastErrorCode() const { return m_iLastErrorCode; }

    // Whether the environment restricts sending to the loopback network; read once.
    static bool IsLoopbackOnly();
    // Whether the guard lets a datagram go to the address.
    static bool IsAddressAllowed(u32 uAddress);

private:
    void SetError(s32 iErrorCode);

    s32 m_iHandle = -1;
    eError m_eLastError = ERROR_NONE;
    s32 m_iLastErrorCode = 0;
};

// The local host's addresses. The enumeration itself (its datagrams, its replies and their rate limit) is the
// transport's (Tevra_NetTransport_System); the platform only sends and receives its datagrams.
class Tevra_Platform_NetTransport_System
{
public:
    // The index-th IPv4 address of this machine's interfaces (loopback last); 0 when there is none.
    static u32 GetLocalAddresses(u32 uIndex);
};
