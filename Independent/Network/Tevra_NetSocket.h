#pragma once
// The one UDP endpoint of the network layer. It owns the platform socket and a fixed table of connections keyed
// by peer address and port, and is the first stage of everything that arrives: it polls without blocking,
// drops or answers what needs no connection (host enumeration, challenge requests, the first connect request),
// checks the checksum of what belongs to a connection and hands it on. Malformed or oversized datagrams are
// logged and dropped; none ends the receive pass early.

#include "Independent/Core/Tevra_Types.h"
#include "Independent/Network/Tevra_Platform_NetSocket.h"

class Tevra_NetConnection;

class Tevra_NetSocket
{
public:
    explicit Tevra_NetSocket(u32 uMaxNumConnections);
    ~Tevra_NetSocket();
    Tevra_NetSocket(const Tevra_NetSocket&) = delete;
    Tevra_NetSocket& operator=(const Tevra_NetSocket&) = delete;

    // Creates and binds the socket. A port of 0 takes the default port, then the fallback ports while those
    // are taken; *puPort receives the bound port.
    bool Open(u32 uAddress, u16* puPort);
    void Close();
    // The receive pass, then the connection pass.
    bool Update();
    // Reads what is pending, a batch of datagrams a system call, until a batch comes back short (delayed
    // datagrams of the network-condition simulation first).
    bool ReceivePass();
    // Runs every connection's timers and removes the closed ones.
    void ConnectionPass();
    // The first stage for one datagram from a peer; also the entry of delayed datagrams and of the fuzz target.
    bool RouteDatagram(u32 uAddress, u16 uPort, const u8* pcData, u32 uLength);

    bool SendTo(u32 uAddress, u16 uPort, const u8* pcData, u32 uLength);
    void SetBroadcast(bool bAllow);
    // Sends a 10-byte close datagram outside any connection.
    bool SendClose(u32 uAddress, u16 uPort, u32 uCloseReason);
    // Sends a 12-byte refusal outside any connection.
    bool SendReject(u32 uAddress, u16 uPort, u32 uDisconnectReason);

    Tevra_NetConnection* FindConnection(u32 uAddress, u16 uPort) const;
    Tevra_NetConnection* CreateConnection(u32 uAddress, u16 uPort, bool bInitiated);
    void CloseAllConnections(u32 uCloseReason);

    u32 GetNumConnections() const { return m_uNumConnections; }
    u32 GetMaxNumConnections() const { return m_uMaxNumConnections; }
    Tevra_NetConnection* GetConnection(u32 uIndex) const;
    u32 GetAddress() const { return m_uAddress; }
    u16 GetPort() const { return m_uPort; }
    bool IsConnected() const { return m_bOpen; }
    bool HasFailed() const { return m_bFailed; }
    void SetAcceptingConnections(bool bAccepting) { m_bAcceptingConnections = bAccepting; }
    bool IsAcceptingConnections() const { return m_bAcceptingConnections; }
    Tevra_Platform_NetSocket::eError GetLastError() const { return m_xSocket.GetLastError(); }
    s32 GetLastErrorCode() const { return m_xSocket.GetLastErrorCode(); }

private:
    void HandleConnectionless(u32 uAddress, u16 uPort, u16 uMessageId, const u8* pcData, u32 uLength);
    // The first checks of a datagram just read; false when the pass must end (the socket closed under it).
    bool TakeDatagram(u32 uAddress, u16 uPort, const u8* pcData, u32 uLength);
    void Fail();

    // Datagrams read in one call, each into its own receive buffer.
    static constexpr u32 RECEIVE_BATCH = 8;

    Tevra_Platform_NetSocket m_xSocket;
    u32 m_uAddress;
    u16 m_uPort;
    bool m_bFailed;
    bool m_bOpen;
    bool m_bAcceptingConnections;
    u32 m_uMaxNumConnections;
    u32 m_uNumConnections;
    Tevra_NetConnection* m_pxConnectionObjects; // one object per slot, made once
    Tevra_NetConnection** m_ppxConnections;     // the slots in use come first
    u8* m_pcReceiveBuffers;                     // RECEIVE_BATCH buffers of TEVRA_RECEIVE_BUFFER_SIZE bytes
    bool m_bReceiving;                          // within a receive pass, whose buffers a nested pass would reuse
};
