#pragma once
// How often remote addresses may make the transport do something on their behalf (answer a host search, open
// a connection): each address has a bucket of a few tokens, refilled one per interval, and optionally all
// addresses together have a cap per second. The buckets are a small fixed table: an address that is not in it
// takes the bucket refilled longest ago, so the table never grows with the number of addresses that speak.

#include "Independent/Core/Tevra_Types.h"

class Tevra_NetRateLimiter
{
public:
    static constexpr u32 MAX_BUCKETS = 64;

    struct Settings
    {
        u32 m_uBuckets = 16;      // addresses followed at once, at most MAX_BUCKETS
        u32 m_uBurst = 4;         // tokens of a new or rested address
        u64 m_uRefillMs = 250;    // one token back per interval
        u32 m_uMaxPerSecond = 0;  // all addresses together; 0 for no cap
    };

    explicit Tevra_NetRateLimiter(const Settings& xSettings);

    // Whether the address may act now; if so, one of its tokens is spent.
    bool Allow(u32 uAddress, u64 uNowMs);
    // Forgets every address.
    void Reset();

private:
    struct Bucket
    {
        u32 m_uAddress = 0;
        u32 m_uTokens = 0;
        u64 m_uLastRefill = 0;
        bool m_bUsed = false;
    };

    Settings m_xSettings;
    Bucket m_axBuckets[MAX_BUCKETS];
    u64 m_uWindowStart = 0;
    u32 m_uInWindow = 0;
};
