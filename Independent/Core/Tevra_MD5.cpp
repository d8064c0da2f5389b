/*
 * Turns a message of any length, handed over in pieces, into a 16-byte digest. Update gathers the
 * bytes into 64-byte blocks and gives each full one to Transform, which mixes it into the four
 * state words; a remainder waits in m_auBuffer for the next call. The bit count also tells how
 * many bytes are waiting, so the two must stay in step. Final pads through Update itself, writes
 * out the state and zeroes the object, which then needs Init before another message.
 */
#include "Independent/Core/Tevra_MD5.h"

#include <cstring>

namespace
{
inline u32 RotateLeft(u32 uValue, u32 uBits)
{
    // uBits must lie in 1 to 31, since a shift by 32 is undefined; the steps below use 4 to 23.
    return (uValue << uBits) | (uValue >> (32 - uBits));
}

// A bitwise choice: where a bit of x is set the result takes y's bit, elsewhere z's. G chooses in
// the same way, with z as the selector between x and y.
inline u32 F(u32 x, u32 y, u32 z) { return (x & y) | (~x & z); }
inline u32 G(u32 x, u32 y, u32 z) { return (x & z) | (y & ~z); }
inline u32 H(u32 x, u32 y, u32 z) { return x ^ y ^ z; }
inline u32 I(u32 x, u32 y, u32 z) { return y ^ (x | ~z); }

template <u32 (*Round)(u32, u32, u32)>
inline void Step(u32& a, u32 b, u32 c, u32 d, u32 x, u32 s, u32 ac)
{
    // Only a changes. The callers rotate the four variables from step to step, so each is
    // rewritten once in every four steps and the next step builds on the fresh value.
    a = b + RotateLeft(a + Round(b, c, d) + x + ac, s);
}

inline u32 ReadLittleEndian(const u8* pu)
{
    return static_cast<u32>(pu[0]) | (static_cast<u32>(pu[1]) << 8) | (static_cast<u32>(pu[2]) << 16) |
           (static_cast<u32>(pu[3]) << 24);
}

inline void WriteLittleEndian(u8* pu, u32 uValue)
{
    pu[0] = static_cast<u8>(uValue);
    pu[1] = static_cast<u8>(uValue >> 8);
    pu[2] = static_cast<u8>(uValue >> 16);
    pu[3] = static_cast<u8>(uValue >> 24);
}
} // namespace

void MD5::Init()
{
    m_auState[0] = 0x67452301u;
    m_auState[1] = 0xEFCDAB89u;
    m_auState[2] = 0x98BADCFEu;
    m_auState[3] = 0x10325476u;
    // The buffer needs no clearing: a count of zero marks all of it as unused.
    m_auCount[0] = 0;
    m_auCount[1] = 0;
}

void MD5::Update(const void* pData, u32 uNumBytes)
{
    const u8* puInput = static_cast<const u8*>(pData);
    // Bits divided by 8, modulo 64: the number of bytes waiting in the buffer.
    u32 uIndex = (m_auCount[0] >> 3) & 0x3F;

    // The bit count is 64-bit, kept as two words.
    const u32 uBitsLow = uNumBytes << 3;
    m_auCount[0] += uBitsLow;
    // A sum smaller than what was added has wrapped, so one carries into the high word. The three
    // bits that the shift by 3 pushed out of the low word are added to the high word separately.
    if (m_auCount[0] < uBitsLow)
        ++m_auCount[1];
    m_auCount[1] += uNumBytes >> 29;

    // With 10 bytes waiting and 150 arriving, 54 complete the buffer, the next 64 are hashed
    // straight from the input, and the last 32 go to the start of the buffer.
    const u32 uPartLength = 64 - uIndex;
    u32 uDone = 0;
    if (uNumBytes >= uPartLength)
    {
        std::memcpy(&m_auBuffer[uIndex], puInput, uPartLength);
        Transform(m_auBuffer);
        for (uDone = uPartLength; uDone + 63 < uNumBytes; uDone += 64)
            Transform(&puInput[uDone]);
        uIndex = 0;
    }
    if (uNumBytes > uDone)
        std::memcpy(&m_auBuffer[uIndex], &puInput[uDone], uNumBytes - uDone);
}

void MD5::Final(u8 auDigest[DIGEST_BYTES])
{
    u8 auBits[8];
    // The length is saved before padding, because the Update calls below count the padding bytes
    // too.
    WriteLittleEndian(&auBits[0], m_auCount[0]);
    WriteLittleEndian(&auBits[4], m_auCount[1]);

    // One 1 bit, then zeros up to 56 bytes modulo 64, then the bit count.
    static const u8 s_auPadding[64] = {0x80};
    const u32 uIndex = (m_auCount[0] >> 3) & 0x3F;
    // The result is 1 to 64 bytes, so the 1 bit always fits: 55 waiting bytes get 1, while 56 get
    // 64 and spill into another block. The 8 length bytes then complete a block, and Transform has
    // run on everything before the state is read.
    const u32 uPadLength = uIndex < 56 ? 56 - uIndex : 120 - uIndex;
    Update(s_auPadding, uPadLength);
    Update(auBits, 8);

    for (u32 u = 0; u < 4; ++u)
        WriteLittleEndian(&auDigest[u * 4], m_auState[u]);

    // Nothing of the message (the password included) stays behind in the context.
    volatile u8* puContext = reinterpret_cast<volatile u8*>(this);
    // The volatile writes cannot be optimised away, even when the object is about to go out of
    // scope as in Digest.
    for (std::size_t u = 0; u < sizeof(*this); ++u)
        puContext[u] = 0;
}

void MD5::Digest(const void* pData, u32 uNumBytes, u8 auDigest[DIGEST_BYTES])
{
    MD5 xContext;
    xContext.Update(pData, uNumBytes);
    xContext.Final(auDigest);
}

bool MD5::Equal(const u8 auFirst[DIGEST_BYTES], const u8 auSecond[DIGEST_BYTES])
{
    u8 uDifference = 0;
    // A differing bit stays set in uDifference, whatever the later bytes hold.
    for (u32 u = 0; u < DIGEST_BYTES; ++u)
        uDifference |= static_cast<u8>(auFirst[u] ^ auSecond[u]);
    return uDifference == 0;
}

void MD5::Transform(const u8* puBlock)
{
    u32 a = m_auState[0];
    u32 b = m_auState[1];
    u32 c = m_auState[2];
    u32 d = m_auState[3];
    u32 x[16];
    for (u32 u = 0; u < 16; ++u)
        x[u] = ReadLittleEndian(&puBlock[u * 4]);

    // Round 1
    Step<F>(a, b, c, d, x[0], 7, 0xD76AA478u);
    // Round 1 takes the words in order.
    Step<F>(d, a, b, c, x[1], 12, 0xE8C7B756u);
    Step<F>(c, d, a, b, x[2], 17, 0x242070DBu);
    Step<F>(b, c, d, a, x[3], 22, 0xC1BDCEEEu);
    Step<F>(a, b, c, d, x[4], 7, 0xF57C0FAFu);
    Step<F>(d, a, b, c, x[5], 12, 0x4787C62Au);
    Step<F>(c, d, a, b, x[6], 17, 0xA8304613u);
    Step<F>(b, c, d, a, x[7], 22, 0xFD469501u);
    Step<F>(a, b, c, d, x[8], 7, 0x698098D8u);
    Step<F>(d, a, b, c, x[9], 12, 0x8B44F7AFu);
    Step<F>(c, d, a, b, x[10], 17, 0xFFFF5BB1u);
    Step<F>(b, c, d, a, x[11], 22, 0x895CD7BEu);
    Step<F>(a, b, c, d, x[12], 7, 0x6B901122u);
    Step<F>(d, a, b, c, x[13], 12, 0xFD987193u);
    Step<F>(c, d, a, b, x[14], 17, 0xA679438Eu);
    Step<F>(b, c, d, a, x[15], 22, 0x49B40821u);

    // Round 2
    Step<G>(a, b, c, d, x[1], 5, 0xF61E2562u);
    // The word index advances by 5 modulo 16 from 1: 1, 6, 11, 0 and so on, using each word once.
    Step<G>(d, a, b, c, x[6], 9, 0xC040B340u);
    Step<G>(c, d, a, b, x[11], 14, 0x265E5A51u);
    Step<G>(b, c, d, a, x[0], 20, 0xE9B6C7AAu);
    Step<G>(a, b, c, d, x[5], 5, 0xD62F105Du);
    Step<G>(d, a, b, c, x[10], 9, 0x02441453u);
    Step<G>(c, d, a, b, x[15], 14, 0xD8A1E681u);
    Step<G>(b, c, d, a, x[4], 20, 0xE7D3FBC8u);
    Step<G>(a, b, c, d, x[9], 5, 0x21E1CDE6u);
    Step<G>(d, a, b, c, x[14], 9, 0xC33707D6u);
    Step<G>(c, d, a, b, x[3], 14, 0xF4D50D87u);
    Step<G>(b, c, d, a, x[8], 20, 0x455A14EDu);
    Step<G>(a, b, c, d, x[13], 5, 0xA9E3E905u);
    Step<G>(d, a, b, c, x[2], 9, 0xFCEFA3F8u);
    Step<G>(c, d, a, b, x[7], 14, 0x676F02D9u);
    Step<G>(b, c, d, a, x[12], 20, 0x8D2A4C8Au);

    // Round 3
    Step<H>(a, b, c, d, x[5], 4, 0xFFFA3942u);
    // Here the index advances by 3 from 5, modulo 16.
    Step<H>(d, a, b, c, x[8], 11, 0x8771F681u);
    Step<H>(c, d, a, b, x[11], 16, 0x6D9D6122u);
    Step<H>(b, c, d, a, x[14], 23, 0xFDE5380Cu);
    Step<H>(a, b, c, d, x[1], 4, 0xA4BEEA44u);
    Step<H>(d, a, b, c, x[4], 11, 0x4BDECFA9u);
    Step<H>(c, d, a, b, x[7], 16, 0xF6BB4B60u);
    Step<H>(b, c, d, a, x[10], 23, 0xBEBFBC70u);
    Step<H>(a, b, c, d, x[13], 4, 0x289B7EC6u);
    Step<H>(d, a, b, c, x[0], 11, 0xEAA127FAu);
    Step<H>(c, d, a, b, x[3], 16, 0xD4EF3085u);
    Step<H>(b, c, d, a, x[6], 23, 0x04881D05u);
    Step<H>(a, b, c, d, x[9], 4, 0xD9D4D039u);
    Step<H>(d, a, b, c, x[12], 11, 0xE6DB99E5u);
    Step<H>(c, d, a, b, x[15], 16, 0x1FA27CF8u);
    Step<H>(b, c, d, a, x[2], 23, 0xC4AC5665u);

    // Round 4
    Step<I>(a, b, c, d, x[0], 6, 0xF4292244u);
    // Here it advances by 7 from 0, modulo 16.
    Step<I>(d, a, b, c, x[7], 10, 0x432AFF97u);
    Step<I>(c, d, a, b, x[14], 15, 0xAB9423A7u);
    Step<I>(b, c, d, a, x[5], 21, 0xFC93A039u);
    Step<I>(a, b, c, d, x[12], 6, 0x655B59C3u);
    Step<I>(d, a, b, c, x[3], 10, 0x8F0CCC92u);
    Step<I>(c, d, a, b, x[10], 15, 0xFFEFF47Du);
    Step<I>(b, c, d, a, x[1], 21, 0x85845DD1u);
    Step<I>(a, b, c, d, x[8], 6, 0x6FA87E4Fu);
    Step<I>(d, a, b, c, x[15], 10, 0xFE2CE6E0u);
    Step<I>(c, d, a, b, x[6], 15, 0xA3014314u);
    Step<I>(b, c, d, a, x[13], 21, 0x4E0811A1u);
    Step<I>(a, b, c, d, x[4], 6, 0xF7537E82u);
    Step<I>(d, a, b, c, x[11], 10, 0xBD3AF235u);
    Step<I>(c, d, a, b, x[2], 15, 0x2AD7D2BBu);
    Step<I>(b, c, d, a, x[9], 21, 0xEB86D391u);

    // Adding to the old state, not replacing it, chains this block to all those before it.
    m_auState[0] += a;
    m_auState[1] += b;
    m_auState[2] += c;
    m_auState[3] += d;
}
