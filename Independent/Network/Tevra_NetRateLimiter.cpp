/*
 * Grants or refuses one action per call to Allow, first against the shared cap of the current
 * second, then against the tokens of the address. Refills are worked out from the time passed when
 * an address asks again, so no timer runs. A refusal by the cap returns before the table is
 * touched.
 */
#include "Independent/Network/Tevra_NetRateLimiter.h"

Tevra_NetRateLimiter::Tevra_NetRateLimiter(const Settings& xSettings) : m_xSettings(xSettings)
{
    if (m_xSettings.m_uBuckets == 0 || m_xSettings.m_uBuckets > MAX_BUCKETS)
        m_xSettings.m_uBuckets = MAX_BUCKETS;
    // The interval is a divisor in Allow and must not be 0.
    if (m_xSettings.m_uRefillMs == 0)
        m_xSettings.m_uRefillMs = 1;
}

void Tevra_NetRateLimiter::Reset()
{
    for (Bucket& rxBucket : m_axBuckets)
        rxBucket = Bucket{};
    m_uWindowStart = 0;
    m_uInWindow = 0;
}

bool Tevra_NetRateLimiter::Allow(u32 uAddress, u64 uNowMs)
{
    if (m_xSettings.m_uMaxPerSecond != 0)
    {
        if (uNowMs - m_uWindowStart >= 1000)
        {
            m_uWindowStart = uNowMs;
            m_uInWindow = 0;
        }
        if (m_uInWindow >= m_xSettings.m_uMaxPerSecond)
            return false;
    }

    Bucket* pxBucket = nullptr;
    Bucket* pxOldest = &m_axBuckets[0];
    for (u32 u = 0; u < m_xSettings.m_uBuckets; ++u)
    {
        Bucket& rxBucket = m_axBuckets[u];
        if (rxBucket.m_bUsed && rxBucket.m_uAddress == uAddress)
        {
            pxBucket = &rxBucket;
            break;
        }
        // A free bucket goes before a used one: once pxOldest is free, no used bucket replaces it.
        if (!rxBucket.m_bUsed || (pxOldest->m_bUsed && rxBucket.m_uLastRefill < pxOldest->m_uLastRefill))
            pxOldest = &rxBucket;
    }
    if (!pxBucket)
    {
        pxBucket = pxOldest;
        pxBucket->m_bUsed = true;
        pxBucket->m_uAddress = uAddress;
        pxBucket->m_uTokens = m_xSettings.m_uBurst;
        pxBucket->m_uLastRefill = uNowMs;
    }
    else if (uNowMs > pxBucket->m_uLastRefill)
    {
        // Only whole intervals count, and the remainder is kept: at 250 ms per token, 600 ms give
        // 2 tokens and move the refill time by 500, leaving 100 ms towards the next.
        const u64 uRefills = (uNowMs - pxBucket->m_uLastRefill) / m_xSettings.m_uRefillMs;
        if (uRefills > 0)
        {
            const u64 uTokens = pxBucket->m_uTokens + uRefills;
            pxBucket->m_uTokens = static_cast<u32>(uTokens > m_xSettings.m_uBurst ? m_xSettings.m_uBurst : uTokens);
            pxBucket->m_uLastRefill += uRefills * m_xSettings.m_uRefillMs;
        }
    }
    else
    {
        // A clock that went back: the bucket starts its interval again.
        pxBucket->m_uLastRefill = uNowMs;
    }
    if (pxBucket->m_uTokens == 0)
        return false;
    --pxBucket->m_uTokens;
    ++m_uInWindow;
    return true;
}
