#include "Independent/Network/Tevra_NetClock.h"

#include <chrono>

namespace
{
Tevra_NetClock::Source s_pfnSource = nullptr;
void* s_pSourceUser = nullptr;

u64 EngineMSecs()
{
    static const auto s_xStart = std::chrono::steady_clock::now();
    return static_cast<u64>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - s_xStart).count());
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
