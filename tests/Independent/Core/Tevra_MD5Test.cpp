/*
 * Checks MD5 digests as lowercase hex text against known values, then checks that the ways of
 * feeding the hash agree. Most inputs go through the one-shot call, while the later tests drive a
 * context by hand: updates, then the final step, with a fresh initialisation before it hashes
 * another message.
 */
#include "Independent/Core/Tevra_MD5.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>

namespace
{
std::string Hex(const u8 auDigest[MD5::DIGEST_BYTES])
{
    std::string xText;
    // Two hex digits and the terminator that snprintf writes.
    char acByte[3];
    for (u32 u = 0; u < MD5::DIGEST_BYTES; ++u)
    {
        std::snprintf(acByte, sizeof(acByte), "%02x", auDigest[u]);
        xText += acByte;
    }
    return xText;
}

std::string DigestOf(const std::string& xText)
{
    u8 auDigest[MD5::DIGEST_BYTES];
    MD5::Digest(xText.data(), static_cast<u32>(xText.size()), auDigest);
    return Hex(auDigest);
}
} // namespace

TEST(MD5, Rfc1321TestSuite)
{
    const struct
    {
        const char* pcInput;
        const char* pcDigest;
    } axSuite[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& xCase : axSuite)
        EXPECT_EQ(DigestOf(xCase.pcInput), xCase.pcDigest) << '"' << xCase.pcInput << '"';
}

TEST(MD5, PaddingBoundaries)
{
    // Lengths around the 56-byte mark where the bit count no longer fits the last block.
    const struct
    {
        // Padding adds one byte and an 8-byte length to blocks of 64. 55 bytes fit exactly (55 + 1
        // + 8 = 64), while 56 need another block; 119 and 120 repeat this one block later.
        std::size_t uLength;
        const char* pcDigest;
    } axCases[] = {
        {55, "04364420e25c512fd958a70738aa8f72"},  {56, "668a72d5ba17f08e62dabcafad6db14b"},
        {63, "7dc2ca208106a2f703567bdff99d8981"},  {64, "c1bb4f81d892b2d57947682aeb252456"},
        {65, "1bc932052302d074bdec39795fe00cf6"},  {119, "ab347a5f68c8a443cfcddc633f12c24f"},
        {120, "fb98667f98096de92620b64f46e1c5b5"},
    };
    for (const auto& xCase : axCases)
        EXPECT_EQ(DigestOf(std::string(xCase.uLength, 'x')), xCase.pcDigest) << xCase.uLength << " bytes";
    // A million bytes are exactly 15625 blocks, so the padding fills a block of its own.
    EXPECT_EQ(DigestOf(std::string(1000000, 'a')), "7707d6ae4e027c70eea2a935c2296f21");
}

TEST(MD5, PiecewiseUpdatesMatchOneUpdate)
{
    std::string xText;
    // The pattern repeats every 90 characters, out of step with the 64-byte blocks, so misplaced
    // data changes the digest.
    for (int i = 0; i < 200; ++i)
        xText += static_cast<char>('!' + i % 90);
    const std::string xWhole = DigestOf(xText);
    // Both ends are included, so an empty first update and an empty second one are covered too.
    for (std::size_t uSplit = 0; uSplit <= xText.size(); ++uSplit)
    {
        MD5 xContext;
        xContext.Update(xText.data(), static_cast<u32>(uSplit));
        xContext.Update(xText.data() + uSplit, static_cast<u32>(xText.size() - uSplit));
        u8 auDigest[MD5::DIGEST_BYTES];
        xContext.Final(auDigest);
        ASSERT_EQ(Hex(auDigest), xWhole) << "split at " << uSplit;
    }
}

TEST(MD5, ReusedAfterInitAndCompared)
{
    // The remote console hashes UTF-16LE text: "Ab" is 41 00 62 00.
    const u8 auWide[] = {0x41, 0x00, 0x62, 0x00};
    MD5 xContext;
    u8 auFirst[MD5::DIGEST_BYTES];
    u8 auSecond[MD5::DIGEST_BYTES];
    xContext.Update("junk", 4);
    xContext.Final(auFirst);
    // Drops the state left by "junk"; the digest below must depend on auWide alone.
    xContext.Init();
    xContext.Update(auWide, sizeof(auWide));
    xContext.Final(auFirst);
    EXPECT_EQ(Hex(auFirst), "b6adfb6b8cd5da480aece75d20f1ff9d");

    MD5::Digest(auWide, sizeof(auWide), auSecond);
    EXPECT_TRUE(MD5::Equal(auFirst, auSecond));
    // One flipped bit in the last byte shows that the comparison reaches the end of the digest.
    auSecond[15] ^= 1;
    EXPECT_FALSE(MD5::Equal(auFirst, auSecond));
}
