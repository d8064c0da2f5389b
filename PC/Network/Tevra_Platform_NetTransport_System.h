#pragma once
// The local host's addresses. The enumeration itself (its datagrams, its replies and their rate limit) is the
// transport's (Tevra_NetTransport_System); the platform only sends and receives its datagrams.

#include "Independent/Core/Tevra_Types.h"

class Tevra_Platform_NetTransport_System
{
public:
    // The index-th IPv4 address of this machine's interfaces (loopback last); 0 when there is none.
    static u32 GetLocalAddresses(u32 uIndex);
};
