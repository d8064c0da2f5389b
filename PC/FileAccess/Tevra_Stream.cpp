/*
 * Builds the typed writes of a stream on its Write call, and each succeeds only if Write took
 * every byte. Integers are split into bytes by shifting, so their order in the stream depends on
 * m_bByteSwap and not on the processor.
 */
#include "Independent/FileAccess/Tevra_Stream.h"

#include "Independent/Debugging/Tevra_Assert.h"

#include <cstring>

bool Tevra_Stream::SetCurrentPosition(u32 uPosition)
{
    TEVRA_FAIL("SetCurrentPosition not implemented for this stream type.");
    return false;
}

bool Tevra_Stream::WriteString(const char* pcText)
{
    if (!pcText)
        return false;
    const u32 uLength = static_cast<u32>(std::strlen(pcText));
    // Neither a terminator nor a length is written, so a reader must know where the text ends.
    return Write(uLength, pcText) == uLength;
}

bool Tevra_Stream::WriteU32(u32 uValue)
{
    u8 aucBytes[4];
    // The lowest byte comes first unless swapping is on: 0x11223344 is written as 44 33 22 11, or
    // as 11 22 33 44 with m_bByteSwap.
    for (u32 u = 0; u < 4; ++u)
        aucBytes[m_bByteSwap ? 3 - u : u] = static_cast<u8>(uValue >> (8 * u));
    return Write(4, aucBytes) == 4;
}

bool Tevra_Stream::WriteU16(u16 uValue)
{
    u8 aucBytes[2];
    for (u32 u = 0; u < 2; ++u)
        aucBytes[m_bByteSwap ? 1 - u : u] = static_cast<u8>(uValue >> (8 * u));
    return Write(2, aucBytes) == 2;
}

bool Tevra_Stream::WriteU8(u8 uValue)
{
    return Write(1, &uValue) == 1;
}
