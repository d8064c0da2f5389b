#pragma once
// LAN host enumeration and the local host's addresses.
//
// Enumeration request (0xF000), 16 bytes, broadcast by a searching machine to every enumeration port:
//   offset 0  u16 sequence number 0          offset 2  u16 checksum of bytes 4..15
//   offset 4  u16 0xF000                      offset 6  u16 protocol version
//   offset 8  u32 0                           offset 12 u32 game identifier
//
// Enumeration reply (0xF001), 84 + n bytes, sent by a host that reports itself on the LAN to the requester:
//   offset 0  u16 sequence number 0          offset 2  u16 checksum of bytes 4..end
//   offset 4  u16 0xF001                      offset 6  u16 protocol version
//   offset 8  u32 game identifier             offset 12 u32 the host's session number (nonce)
//   offset 16 u16 n, session data size        offset 18 64 bytes: host name, 32 UTF-16 characters, terminated
//   offset 82 u8 players                      offset 83 u8 maximum players
//   offset 84 n bytes of session data
//
// Requests of another game or protocol version are ignored silently; malformed ones are logged and dropped.
// The reply is larger than the request, so replies are rate-limited per requesting address and in all: a
// forged request cannot make a host a source of traffic against a third machine.

#include "Independent/Core/Tevra_Types.h"

class Tevra_Platform_NetTransport_System
{
public:
    // Sends the request to the broadcast address at every enumeration port; remembers the time.
    static bool BroadcastEnumHosts();
    // A received 0xF000 (the socket calls it only while the host reports itself on the LAN).
    static void HandleEnumHostsRequest(u32 uAddress, u16 uPort, const u8* pcPacket, u32 uLength);
    // A received 0xF001: recorded in the transport's host list while one exists.
    static void HandleEnumHostsResponse(u32 uAddress, u16 uPort, const u8* pcPacket, u32 uLength);
    // The index-th IPv4 address of this machine's interfaces (loopback last); 0 when there is none.
    static u32 GetLocalAddresses(u32 uIndex);

    // The request's bytes.
    static void BuildEnumHostsRequest(u8* pcPacket, u16 uVersion, u32 uGameIdentifier);
    // The reply's bytes into a buffer of at least 84 + session size; returns the length.
    static u32 BuildEnumHostsReply(u8* pcPacket, u16 uVersion, u32 uGameIdentifier, u32 uNonce,
                                   const char16_t* pcHostName, u8 uPlayers, u8 uMaxPlayers, const u8* pcSessionData,
                                   u32 uSessionDataSize);
};
