#pragma once
// The transport's constants: sizes and limits, ports, the message IDs of the control messages, the disconnect
// and close reasons, and the order of sequence numbers. The datagrams themselves, each drawn beside the record
// that reads and writes it, are in Tevra_NetDatagrams.h.
//
// Control messages (the rest of each datagram after the six bytes every datagram starts with):
//   0xF000 enumeration request    u16 version, 4 zero bytes, u32 game identifier (16 bytes in all)
//   0xF001 enumeration reply      the host's description, 84 + n bytes
//   0xF002 connect request        u16 version, the connect-request record (guaranteed)
//   0xF003 connect accept         ID only (guaranteed)
//   0xF004 connect reject         u16 version, u32 disconnect reason
//   0xF005 close                  u16 version, u16 close reason
//   0xF006 keep-alive             ID only
//   0xF007 ping                   u16 version, u32 sender's millisecond clock
//   0xF008 ping reply             u16 version, the u32 of the ping echoed
//   0xF009 acknowledgement        u16 version, 0..32 u16 sequence numbers
//   0xF00A challenge request      u16 version, u32 zero (guaranteed)
//   0xF00B challenge              u16 version, u32 current challenge

#include "Independent/Core/Tevra_Types.h"

// Sizes and limits.
constexpr u32 TEVRA_NET_DATAGRAM_PREFIX_SIZE = 4;  // sequence number and checksum
constexpr u32 TEVRA_NET_MESSAGE_HEADER_SIZE = 20; // the message header from the ID on
constexpr u32 TEVRA_NET_UDP_IP_OVERHEAD = 28; // IPv4 and UDP headers, counted in the traffic statistics
constexpr u32 TEVRA_RECEIVE_BUFFER_SIZE = 8192;
constexpr u32 TEVRA_NETTRANSPORT_SYSTEM_BUFFERSIZE = 2048;
constexpr u32 TEVRA_NET_MAX_CHECKSUM_LENGTH = 2048;
constexpr u32 TEVRA_NETTRANSPORT_CONNECT_REQUEST_SIZE = 28; // without the game's connect data
constexpr u32 TEVRA_NETTRANSPORT_ENUM_REQUEST_SIZE = 16;
constexpr u32 TEVRA_NETTRANSPORT_ENUM_REPLY_SIZE = 84; // without the session data
constexpr u32 TEVRA_NETTRANSPORT_CHALLENGE_SIZE = 12;
constexpr u32 TEVRA_NETTRANSPORT_REJECT_SIZE = 12;
constexpr u32 TEVRA_NETTRANSPORT_CLOSE_SIZE = 10;
constexpr u32 TEVRA_NETTRANSPORT_HOST_NAME_CHARS = 32;
constexpr u32 TEVRA_NETTRANSPORT_MAX_SESSION_DATA = 64;
constexpr u32 TEVRA_NETTRANSPORT_MAX_CONNECT_DATA = 256;
constexpr u32 uTEVRA_MAX_PLAYERS_PER_MACHINE = 4;

// Default ports: 3658 first, then 27015..27079 when it is taken; enumeration asks 3658 and 27015..27022.
constexpr u16 TEVRA_NET_DEFAULT_PORT = 3658;
constexpr u16 TEVRA_NET_FIRST_FALLBACK_PORT = 27015;
constexpr u16 TEVRA_NET_LAST_FALLBACK_PORT = 27079;
constexpr u16 TEVRA_NET_NUM_ENUM_FALLBACK_PORTS = 8;

// Message IDs of the transport's control messages.
enum : u16
{
    TEVRA_NETTRANSPORT_MSG_FIRST_CONTROL = 0xF000,
    TEVRA_NETTRANSPORT_MSG_ENUMHOSTS = 0xF000,
    TEVRA_NETTRANSPORT_MSG_ENUMHOSTS_REPLY = 0xF001,
    TEVRA_NETTRANSPORT_MSG_CONNECT_REQUEST = 0xF002,
    TEVRA_NETTRANSPORT_MSG_CONNECT_ACCEPT = 0xF003,
    TEVRA_NETTRANSPORT_MSG_CONNECT_REJECT = 0xF004,
    TEVRA_NETTRANSPORT_MSG_CLOSE = 0xF005,
    TEVRA_NETTRANSPORT_MSG_KEEPALIVE = 0xF006,
    TEVRA_NETTRANSPORT_MSG_PING = 0xF007,
    TEVRA_NETTRANSPORT_MSG_PING_REPLY = 0xF008,
    TEVRA_NETTRANSPORT_MSG_ACK = 0xF009,
    TEVRA_NETTRANSPORT_MSG_CHALLENGE_REQUEST = 0xF00A,
    TEVRA_NETTRANSPORT_MSG_CHALLENGE = 0xF00B,
};

// The client GUID assignment, the one engine message a connection delivers unguaranteed before the network
// front accepts unguaranteed messages.
constexpr u16 TEVRA_NET_MSG_CLIENTGUID = 43;

// Why a machine left or was refused, as the network front and the game see it.
enum eTevra_NetDisconnectReason : u32
{
    TEVRA_NDR_NOTDISCONNECTED = 0,
    TEVRA_NDR_UNKNOWN = 1,
    TEVRA_NDR_SERVERQUIT = 2,
    TEVRA_NDR_SERVERKICK = 3,
    TEVRA_NDR_VOTED = 4,
    TEVRA_NDR_CHECKSUM = 5,
    TEVRA_NDR_CHEATING = 6,
    TEVRA_NDR_SERVERFULL = 8,
    TEVRA_NDR_PASSWORD = 9,
    TEVRA_NDR_VERSION = 10,
    TEVRA_NDR_TIMEOUT = 11,
    TEVRA_NDR_NETWORKING_ERROR = 12,
    TEVRA_NDR_SERVER_RESET = 13,
    TEVRA_NDR_WRONG_CHALLENGE_RESPONSE = 14,
};

// Why a connection closed; u16 on the wire.
enum eTevra_NetCloseReason : u32
{
    TEVRA_CLOSE_IN_ORDER = 0,         // this side closes in order (the peer receives 1)
    TEVRA_CLOSE_PEER_QUIT = 1,        // the peer closed in order
    TEVRA_CLOSE_TIMEOUT = 2,          // time-out, a datagram on a closed connection, a reject received
    TEVRA_CLOSE_SOCKET_ERROR = 3,     // fatal socket error, send failure, failed activation
    TEVRA_CLOSE_RESERVED = 4,         // not produced by this layer
    TEVRA_CLOSE_BUFFER_FULL = 5,      // outgoing buffer full, or no memory for a guaranteed datagram
    TEVRA_CLOSE_HOST_UNREACHABLE = 6, // host unreachable
    TEVRA_CLOSE_TOO_LARGE = 7,        // datagram too large for the network
    TEVRA_CLOSE_WRONG_VERSION = 8,    // challenge request of another protocol version
    TEVRA_CLOSE_CHECKSUM = 9,         // checksum failure
};

constexpr u32 TEVRA_NETWORK_SUCCESS = 0;

// Sequence numbers are compared as serial numbers: a is after b when the forward distance from b to a is
// below half the number space, so the order survives the wrap from 65535 to 1.
inline bool Tevra_NetSequenceAfter(u16 uA, u16 uB)
{
    const u16 uDistance = static_cast<u16>(uA - uB);
    return uDistance != 0 && uDistance < 0x8000;
}

// The values a guaranteed datagram never carries: 0 marks an unreliable one; the other two are reserved.
inline bool Tevra_NetIsUnusedSequenceNumber(u16 uSequence)
{
    return uSequence == 0 || uSequence == 0xFDFC || uSequence == 0xFEFD;
}
