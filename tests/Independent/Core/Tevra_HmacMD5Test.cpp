/*
 * Computes HMAC-MD5 digests for fixed pairs of key and message and compares them, as hexadecimal
 * text, with the published results.
 */
#include "Independent/Core/Tevra_HmacMD5.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

// The test cases of RFC 2202 for HMAC-MD5: a short key, a text key and a key longer than the block.
TEST(Tevra_HmacMD5, KnownDigests)
{
    struct Case
    {
        // Held as bytes with an explicit length. The 80-byte key exceeds MD5's 64-byte block, so
        // HMAC first replaces it by its own digest.
        std::vector<u8> xKey;
        std::string xMessage;
        const char* pcDigest;
    };
    const Case axCases[] = {
        {std::vector<u8>(16, 0x0B), "Hi There", "9294727a3638bb1c13f48ef8158bfc9d"},
        {{'J', 'e', 'f', 'e'}, "what do ya want for nothing?", "750c783e6ab0b503eaa86e310a5db738"},
        {std::vector<u8>(80, 0xAA), "Test Using Larger Than Block-Size Key - Hash Key First",
         "6b1ab7fe4bd7bf8f0b62e6ce61b9d0cd"},
    };
    for (const Case& rxCase : axCases)
    {
        u8 acDigest[Tevra_HmacMD5::DIGEST_BYTES];
        Tevra_HmacMD5::Digest(rxCase.xKey.data(), static_cast<u32>(rxCase.xKey.size()),
                              reinterpret_cast<const u8*>(rxCase.xMessage.data()),
                              static_cast<u32>(rxCase.xMessage.size()), acDigest);
        // Each byte gives two lowercase digits, high half first, to match the expected text: 0x9D
        // becomes "9d".
        std::string xHex;
        for (u8 uByte : acDigest)
        {
            const char acDigits[] = "0123456789abcdef";
            xHex += acDigits[uByte >> 4];
            xHex += acDigits[uByte & 15];
        }
        EXPECT_EQ(xHex, rxCase.pcDigest) << rxCase.xMessage;
    }
}
