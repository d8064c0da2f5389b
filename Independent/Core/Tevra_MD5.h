#pragma once
// The MD5 message digest (RFC 1321), bit for bit. The remote console authenticates its commands with it: sender
// and server each hash a text that includes the shared password and compare the two digests.

#include "Independent/Core/Tevra_Types.h"

class MD5
{
public:
    static constexpr u32 DIGEST_BYTES = 16;

    MD5() { Init(); }

    // Starts a new digest.
    void Init();
    // Hashes more bytes; may be called any number of times.
    void Update(const void* pData, u32 uNumBytes);
    // Pads the message, writes the 16-byte digest and clears the whole context (Init before reusing it).
    void Final(u8 auDigest[DIGEST_BYTES]);

    // Init, Update and Final over one buffer.
    static void Digest(const void* pData, u32 uNumBytes, u8 auDigest[DIGEST_BYTES]);
    // True when the two digests are equal. Every byte is compared, whatever the first difference.
    static bool Equal(const u8 auFirst[DIGEST_BYTES], const u8 auSecond[DIGEST_BYTES]);

private:
    void Transform(const u8* puBlock);

    u32 m_auState[4];  // the chaining words A, B, C, D
    u32 m_auCount[2];  // the message length in bits, low word first
    u8 m_auBuffer[64]; // the block being filled
};
