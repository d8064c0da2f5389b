/*
 * Fills buffers with random bytes from the installed source or, without one, from the kernel. On
 * failure the buffer is zeroed, so no partly filled result is left behind.
 */
#include "Independent/Core/Tevra_Platform.h"

#include <cerrno>
#include <cstring>
#include <sys/random.h>

namespace
{
Tevra_PlatformRandom::Source s_pfnSource = nullptr;
} // namespace

void Tevra_PlatformRandom::SetSource(Source pfnSource)
{
    s_pfnSource = pfnSource;
}

bool Tevra_PlatformRandom::GetSecureBytes(void* pBuffer, u32 uNumBytes)
{
    if (s_pfnSource)
    {
        if (s_pfnSource(pBuffer, uNumBytes))
            return true;
        std::memset(pBuffer, 0, uNumBytes);
        return false;
    }
    u8* puBytes = static_cast<u8*>(pBuffer);
    u32 uDone = 0;
    while (uDone < uNumBytes)
    {
        const ssize_t iRead = getrandom(puBytes + uDone, uNumBytes - uDone, 0);
        if (iRead < 0)
        {
            // A signal interrupted the call before it gave any bytes, so it is simply tried again.
            if (errno == EINTR)
                continue;
            std::memset(pBuffer, 0, uNumBytes);
            return false;
        }
        // getrandom may return fewer bytes than asked for; the loop continues behind them.
        uDone += static_cast<u32>(iRead);
    }
    return true;
}

bool Tevra_PlatformRandom::GetSecureU32(u32& ruValue)
{
    u8 auBytes[4];
    if (!GetSecureBytes(auBytes, sizeof(auBytes)))
        return false;
    // The lowest byte comes first on any machine: bytes 1, 2, 0, 0 give 513. On failure ruValue
    // keeps its old value.
    ruValue = static_cast<u32>(auBytes[0]) | (static_cast<u32>(auBytes[1]) << 8) |
              (static_cast<u32>(auBytes[2]) << 16) | (static_cast<u32>(auBytes[3]) << 24);
    return true;
}
