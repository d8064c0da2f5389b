#pragma once
// IPv4 addresses and ports as the network layer holds them: an address is the u32 that the sockets interface
// gives (network byte order: its bytes in memory are the four numbers of the dotted text, first to last), a
// port is a host-order u16.

#include "Independent/Core/Tevra_Types.h"

// "255.255.255.255:65535" and its terminator.
constexpr u32 TEVRA_NET_ADDRESS_TEXT_SIZE = 22;

struct Tevra_NetAddressText
{
    char m_acText[TEVRA_NET_ADDRESS_TEXT_SIZE];
    const char* c_str() const { return m_acText; }
};

class Tevra_NetAddress
{
public:
    // The address a.b.c.d.
    static u32 Make(u8 uA, u8 uB, u8 uC, u8 uD);
    // Byte i (0..3) of the address in memory order: the i-th number of its dotted text.
    static u8 GetByte(u32 uAddress, u32 uIndex);

    static u32 Any() { return 0; }
    static u32 Loopback() { return Make(127, 0, 0, 1); }
    static u32 LimitedBroadcast() { return Make(255, 255, 255, 255); }
    static bool IsLoopback(u32 uAddress) { return GetByte(uAddress, 0) == 127; }

    // Parses dotted IPv4 text with an optional colon and port. The address is 0 when the text is not four
    // decimal numbers of 0..255; the port is 0 when none is given or it lies outside 0..65535. Returns whether
    // the address part parsed.
    static bool Parse(const char* pcText, u32* puAddress, u16* puPort);

    // "%u.%u.%u.%u:%u": the four address bytes in memory order and the port.
    static Tevra_NetAddressText Format(u32 uAddress, u16 uPort);
    // "%u.%u.%u.%u" without the port.
    static Tevra_NetAddressText FormatAddress(u32 uAddress);
};
