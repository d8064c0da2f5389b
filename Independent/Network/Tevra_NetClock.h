#pragma once
// The millisecond clock of the network layer: every timer of the connections, the transport and the
// network-condition simulation reads it. Tests and tools may drive it from a source of their own, so that
// time-outs, resends and latencies run in simulated time.

#include "Independent/Core/Tevra_Types.h"

class Tevra_NetClock
{
public:
    using Source = u64 (*)(void* pUser);

    // Milliseconds of the engine clock (or of the installed source).
    static u64 GetMSecs();
    // Installs a source; null restores the engine clock.
    static void SetSource(Source pfnSource, void* pUser);
};
