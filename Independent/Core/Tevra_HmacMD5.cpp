/*
 * Digests the message behind the key block XORed with 0x36, then digests that result behind the
 * key block XORed with 0x5C, reusing one MD5 context for both passes.
 */
#include "Independent/Core/Tevra_HmacMD5.h"

#include <cstring>

void Tevra_HmacMD5::Digest(const u8* pcKey, u32 uKeyLength, const u8* pcMessage, u32 uMessageLength,
                           u8 acDigest[DIGEST_BYTES])
{
    constexpr u32 BLOCK = 64;
    u8 acKeyBlock[BLOCK] = {};
    // The rest of the block stays zero: a 20-byte key is followed by 44 zero bytes. With length 0
    // the key pointer is never read.
    if (uKeyLength > BLOCK)
        MD5::Digest(pcKey, uKeyLength, acKeyBlock);
    else if (uKeyLength)
        std::memcpy(acKeyBlock, pcKey, uKeyLength);

    u8 acPad[BLOCK];
    for (u32 u = 0; u < BLOCK; ++u)
        acPad[u] = static_cast<u8>(acKeyBlock[u] ^ 0x36);
    u8 acInner[MD5::DIGEST_BYTES];
    MD5 xContext;
    xContext.Update(acPad, BLOCK);
    xContext.Update(pcMessage, uMessageLength);
    xContext.Final(acInner);

    for (u32 u = 0; u < BLOCK; ++u)
        acPad[u] = static_cast<u8>(acKeyBlock[u] ^ 0x5C);
    xContext.Init();
    xContext.Update(acPad, BLOCK);
    xContext.Update(acInner, sizeof(acInner));
    xContext.Final(acDigest);
    // The key does not stay behind on the stack.
    std::memset(acKeyBlock, 0, sizeof(acKeyBlock));
    std::memset(acPad, 0, sizeof(acPad));
}
