#pragma once
// HMAC (RFC 2104) over the MD5 digest (Tevra_MD5.h): the keyed digest that proves knowledge of a key without
// sending it. The transport's password proof is made with it.

#include "Independent/Core/Tevra_MD5.h"
#include "Independent/Core/Tevra_Types.h"

class Tevra_HmacMD5
{
public:
    static constexpr u32 DIGEST_BYTES = MD5::DIGEST_BYTES;

    // The keyed digest of a message. A key longer than the 64-byte block is digested first.
    static void Digest(const u8* pcKey, u32 uKeyLength, const u8* pcMessage, u32 uMessageLength,
                       u8 acDigest[DIGEST_BYTES]);
};
