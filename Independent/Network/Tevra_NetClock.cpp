#include "Independent/Network/Tevra_NetClock.h"

#include "Independent/Core/Tevra_Timers.h"

namespace
{
Tevra_NetClock::Source s_pfnSource = nullptr;
void* s_pSourceUser = nullptr;

// The engine's millisecond clock is 32 bits; the network counts in 64, carrying each wrap of it.
u32 s_uLastEngineMSecs = 0;
u64 s_uEngineWraps = 0;

u64 EngineMSecs()
{
    const u32 uNow = Tevra_Timers::GetMSecsSinceStart();
    if (uNow < s_uLastEngineMSecs)
        s_uEngineWraps += u64(1) << 32;
    s_uLastEngineMSecs = uNow;
    return s_uEngineWraps + uNow;
}
} // namespace

u64 Tevra_NetClock::GetMSecs()
{
    return s_pfnSource ? s_pfnSource(s_pSourceUser) : EngineMSecs();
}

void Tevra_NetClock::SetSource(Source pfnSource, void* pUser)
{
    s_pfnSource = pfnSource;
    s_pSourceUser = pUser;
}
