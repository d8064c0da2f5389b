#pragma once
// The transport system: the one socket and its connections turned into a set of numbered machines. It holds a
// record per machine (connection, ping, traffic), plays the host or the client role of the join handshake
// (challenge, connect request, the host's checks, acceptance and refusal), keeps the password, answers and
// sends host enumeration and lists the hosts found, maps a lost connection to a disconnect reason, moves
// engine messages into datagrams and measures traffic.
//
// Machine 0 is the host's own slot on a host and the host itself on a client.
//
// The network front drives it: Start, Update once per frame, the send calls, Stop. What the transport needs
// from the front and the game it asks through Tevra_NetTransport_Hooks.
//
// Join handshake: the client's connection sends a challenge request (0xF00A); the host's socket answers with
// the challenge for that requester (0xF00B: a keyed digest of its address, its port and the 5-second window; the
// previous window's stays valid too); the client sends the connect request (0xF002) with the challenge
// response and the password proof; the host checks it and accepts (0xF003) or refuses (0xF004 with the reason).
//
// Until a source has answered its challenge, the host sends it nothing larger than what it sent: a challenge
// for a challenge request, a close for one of another version. A connect request whose response does not
// answer its own source's challenge is dropped without a word, so nobody can open a connection, and with it a
// stream of the host's traffic, in the name of an address that does not receive there. New connections are
// rate-limited per address.

#include "Independent/Core/Tevra_Types.h"
#include "Independent/Network/Tevra_NetDatagrams.h"
#include "Independent/Network/Tevra_NetProtocol.h"

class Tevra_NetSocket;
class Tevra_NetConnection;
class Tevra_NetTransport_Hooks;

constexpr u32 TEVRA_NETTRANSPORT_MAX_HOSTS = 16;
constexpr u32 TEVRA_NETTRANSPORT_DEFAULT_TIMEOUT_MS = 30000;
constexpr u64 TEVRA_NETTRANSPORT_CHALLENGE_CHANGE_MS = 5000; // the window a challenge belongs to
constexpr u64 TEVRA_NETTRANSPORT_PING_INTERVAL_MS = 2000;
constexpr u64 TEVRA_NETTRANSPORT_BROADCAST_INTERVAL_MS = 1500;
constexpr u64 TEVRA_NETTRANSPORT_HOST_EXPIRY_MS = 2000;
constexpr u64 TEVRA_NETTRANSPORT_STATISTICS_MS = 5000;
constexpr u32 TEVRA_NETTRANSPORT_NO_PING = 999;
constexpr u32 TEVRA_NETTRANSPORT_DEFAULT_MAX_CONNECTIONS = 16;
constexpr u32 TEVRA_NETTRANSPORT_MAX_MACHINES = 64;

// Connect states of a client.
enum eTevra_NetConnectState : u32
{
    TEVRA_NETTRANSPORT_CONNECT_IDLE = 0,
    TEVRA_NETTRANSPORT_CONNECT_REQUESTED = 2,
    TEVRA_NETTRANSPORT_CONNECTING = 3,
    TEVRA_NETTRANSPORT_CONNECTED = 4,
};

// One record per machine.
class Tevra_NetTransport_MachineInfo
{
public:
    Tevra_NetConnection* GetConnectionHandle() const { return m_pxConnection; }
    bool IsValid() const { return m_pxConnection != nullptr; }
    // Forgets the connection: no connection, ping 999, counters 0.
    void Clear();

    Tevra_NetConnection* m_pxConnection = nullptr;
    u32 m_uPing = TEVRA_NETTRANSPORT_NO_PING;
    u32 m_auSamples[4] = {};
    u32 m_uSampleIndex = 0;
    u64 m_uLastPingSent = 0;
    u32 m_uBytesSent = 0;
    u32 m_uBytesReceived = 0;
    u32 m_uResent = 0;
    u32 m_uAcknowledged = 0;
    u32 m_uPlayers = 0;
};

// A host that answered the enumeration.
struct Tevra_NetTransport_HostEntry
{
    u32 m_uAddress = 0;
    u16 m_uPort = 0;
    u64 m_uReceived = 0; // clock of the reply, ms
    u32 m_uPing = 0;     // ms since the last broadcast
    u32 m_uNonce = 0;
    u8 m_auSessionData[TEVRA_NETTRANSPORT_MAX_SESSION_DATA] = {};
    u32 m_uSessionDataSize = 0;
    char16_t m_acName[TEVRA_NETTRANSPORT_HOST_NAME_CHARS] = {};
    u8 m_uPlayers = 0;
    u8 m_uMaxPlayers = 0;
};

// The ports a socket tries when no port is named, and the ports enumeration asks.
struct Tevra_NetTransport_PortSettings
{
    u16 m_uDefaultPort = TEVRA_NET_DEFAULT_PORT;
    u16 m_uFirstFallbackPort = TEVRA_NET_FIRST_FALLBACK_PORT;
    u16 m_uLastFallbackPort = TEVRA_NET_LAST_FALLBACK_PORT;
    u16 m_uNumEnumFallbackPorts = TEVRA_NET_NUM_ENUM_FALLBACK_PORTS;
};

class Tevra_NetTransport_System
{
public:
    // The whole state of one transport. A process runs one; tests and tools that need two in one process (a
    // host and a client on loopback) make another and swap it in around each call.
    struct State;
    static State* CreateState();
    static void DestroyState(State* pxState);
    // Makes the given state current (null: the process's own) and returns the one that was.
    static State* SwapState(State* pxState);

    // Settings, kept across Start and Stop.
    static void SetHooks(Tevra_NetTransport_Hooks* pxHooks);
    static Tevra_NetTransport_Hooks& GetHooks();
    static void SetBindAddress(u32 uAddress);
    static u32 GetBindAddress();
    static void SetBroadcastAddress(u32 uAddress);
    static u32 GetBroadcastAddress();
    static void SetPortSettings(const Tevra_NetTransport_PortSettings& xSettings);
    static const Tevra_NetTransport_PortSettings& GetPortSettings();
    // The port this machine binds (0: the default port, then the fallbacks).
    static void SetLocalPort(u16 uPort);
    // The port of the host to connect to (0: the default port).
    static void SetHostPort(u16 uPort);
    static u16 GetHostPort();
    // The password text; an empty text means none. Only a key derived from it is kept.
    static void SetPassword(const char* pcPassword);
    static bool HasPassword();
    static void SetMaxPlayersPerMachine(u32 uPlayers);
    static void SetTimeout(u32 uMilliseconds);
    static u32 GetTimeout();
    static void SetTimeoutsEnabled(bool bEnabled);
    static bool GetTimeoutsEnabled();

    // Life cycle. uMaxNumberOfMachines is the network front's on a host; a client has one record, the host.
    static bool Start(bool bServer, u32 uMaxNumberOfMachines, u32 uNumberOfLocalPlayers);
    static void Stop();
    static bool IsStarted();
    static bool IsServer();
    // Creates and opens the socket on first use; the bound port.
    static u16 GetPort();
    static Tevra_NetSocket* GetSocket();
    // Destroys a socket that outlived the transport.
    static void RemoveSocket();

    // Host.
    static bool StartHosting(bool bNoBroadcast);
    static void StopHosting();
    static bool IsHosting();
    static void SetLANReporting(bool bReporting);
    static bool IsLANReporting();
    // Whether enumeration requests are answered: hosting with LAN reporting on.
    static bool IsReportingOnLAN();

    // Client.
    static bool Connect(u32 uAddress);
    static u32 GetConnectState();

    // The per-frame step: challenge change, pings, the connection to start, the socket's passes, statistics.
    static void Update();
    // The socket's passes alone.
    static void UpdateSocket();
    // The connection pass alone, at the end of a frame: acknowledgements, keep-alives, resends and closes go out.
    // Nothing is read: what arrives after the frame's Update waits in the socket for the next one, which reads it
    // in the order it came, in the same frame it would have been handed on had it been read now.
    static void UpdateConnections();

    // Host enumeration (searching side).
    static bool StartSearch(bool bNoBroadcast);
    static void StopSearch();
    // Broadcasts again after 1.5 s and drops hosts not heard from for 2 s.
    static void UpdateHostList();
    static u32 GetNumberOfHosts();
    static const Tevra_NetTransport_HostEntry* GetHost(u32 uIndex);

    // Messages: the 20-byte header and its data (xHeader.m_uDataSize bytes) as one datagram to a machine.
    static bool SendToMachine(u32 uMachine, const Tevra_NetMessageHeader& xHeader, const void* pData,
                              bool bGuaranteed);
    static bool SendToAllMachines(const Tevra_NetMessageHeader& xHeader, const void* pData, bool bGuaranteed);
    static bool SendToHost(const Tevra_NetMessageHeader& xHeader, const void* pData, bool bGuaranteed);
    // Connections deliver unguaranteed messages (other than the client GUID) only once this is set.
    static void SetAcceptUnguaranteed(bool bAccept);
    static bool GetAcceptUnguaranteed();
    // Host: closes a machine's connection in order after the given seconds.
    static void CloseMachine(u32 uMachine, f32 fSeconds);

    // Machines and statistics.
    static u32 GetMaxNumberOfMachines();
    static Tevra_NetTransport_MachineInfo* GetMachineInfo(u32 uMachine);
    static bool IsMachineValid(u32 uMachine);
    static u32 GetPing(u32 uMachine);
    static u32 GetPacketLossPercent(u32 uMachine);
    static u64 GetTimeSinceLastReceived(u32 uMachine);
    // "%u.%u.%u.%u:%d": the local host's n-th address and the local port; false when there is none.
    static bool GetLocalAddressText(u32 uIndex, char* pcBuffer, u32 uSize);
    static bool GetLocalAddressTextWide(u32 uIndex, char16_t* pcBuffer, u32 uSize);
    static u32 GetBytesPerSecondSent();
    static u32 GetBytesPerSecondReceived();
    static u32 GetMaxBytesPerSecondSent();
    static u32 GetMaxBytesPerSecondReceived();
    static void ResetMaxStatistics();

    // The 16-bit checksum of a datagram's bytes from offset 4: the engine's buffer hash folded to 16 bits.
    // Buffers above 2048 bytes are refused ("packet too long") with 0.
    static u16 ComputePacketChecksum(const u8* pcData, u32 uLength);
    // Whether the datagram's checksum field matches its bytes (false for one too short or too long).
    static bool IsChecksumValid(const u8* pcDatagram, u32 uLength);
    // The challenge response: the buffer hash of the challenge's four bytes.
    static u32 ComputeChallengeResponse(u32 uChallenge);
    // The password proof of a connect request; 0 without a password.
    static u32 ComputePasswordProof(const u8* pcKey, u32 uChallenge, u32 uNonce);

    // Called by the socket and the connections.
    static u16 GetProtocolVersion();
    static u32 GetConnectRequestSize();
    // Host: the challenge of a requester in the current window.
    static u32 GetChallengeFor(u32 uAddress, u16 uPort);
    // Host: whether the response answers the requester's challenge of the current or the previous window; the
    // challenge it answers goes to *puChallenge.
    static bool FindAnsweredChallenge(u32 uAddress, u16 uPort, u32 uResponse, u32* puChallenge);
    // Host: whether a connection for the address may open now; a yes spends one of the address's turns.
    static bool AllowNewConnection(u32 uAddress);
    static void AddBytesReceived(s32 iMachine, u32 uBytes);
    static void AddBytesSent(s32 iMachine, u32 uBytes);
    static void OnFatalSocketError(Tevra_NetSocket* pxSocket);
    static void OnConnectionClosed(Tevra_NetConnection* pxConnection);
    // Client: 0xF00B arrived with the host's challenge; builds and sends the connect request.
    static void OnChallengeReceived(Tevra_NetConnection* pxConnection, u32 uChallenge);
    static void OnConnectAccepted(Tevra_NetConnection* pxConnection);
    static void OnConnectRejected(Tevra_NetConnection* pxConnection, u32 uDisconnectReason);
    // Host: a connect request on a connection still connecting (the whole datagram).
    static void OnConnectRequest(Tevra_NetConnection* pxConnection, const u8* pcDatagram, u32 uLength);
    static void OnMessageReceived(Tevra_NetConnection* pxConnection, const Tevra_NetMessageHeader& xHeader,
                                  const u8* pcData, bool bGuaranteed);

    // Host enumeration on the wire (Tevra_NetEnumRequest, Tevra_NetEnumReply). Requests of another game or
    // protocol version are ignored silently; malformed ones are logged and dropped. The reply is larger than
    // the request, so replies are rate-limited per requesting address and in all: a forged request cannot make
    // a host a source of traffic against a third machine.
    // Sends the request to the broadcast address at every enumeration port; remembers the time.
    static bool BroadcastEnumHosts();
    // A received 0xF000 (the socket passes it on only while the host reports itself on the LAN).
    static void HandleEnumHostsRequest(u32 uAddress, u16 uPort, const u8* pcDatagram, u32 uLength);
    // A received 0xF001: recorded in the host list while one exists.
    static void HandleEnumHostsResponse(u32 uAddress, u16 uPort, const u8* pcDatagram, u32 uLength);
    // The clock of the last broadcast, ms.
    static u64 GetLastBroadcastTime();

    // Lines about remote input (datagrams dropped, requests refused) go to the debugger output, at most a few a
    // second, so that a flood of bad datagrams cannot flood the output too.
    static void LogRemote(const char* pcFormat, ...) __attribute__((format(printf, 1, 2)));
    // The network's stop: the lines left out of the current second are counted out now, and the next session's
    // reports start a second of their own.
    static void EndRemoteReportWindow();
    // Every report of remote input so far, the suppressed ones included, and the text of the last one.
    static u32 GetRemoteReportCount();
    static const char* GetLastRemoteReport();
};
