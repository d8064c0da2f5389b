#include "Independent/Core/Tevra_BitPacker.h"

#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Debugging/Tevra_Assert.h"

#include <cstring>

Tevra_BitPacker::Tevra_BitPacker(u32 uBufferSize) : m_uBufferSize(uBufferSize)
{
    m_puBuffer = TEVRA_NEW_ARRAY(u8, uBufferSize); // value-initialised: the buffer starts zeroed
    if (!m_puBuffer)
        m_uBufferSize = 0;
}

Tevra_BitPacker::~Tevra_BitPacker()
{
    TEVRA_DELETE_ARRAY(m_puBuffer);
}

void Tevra_BitPacker::Reset()
{
    if (m_puBuffer)
        std::memset(m_puBuffer, 0, m_uBufferSize);
    m_uNextBitToWrite = 0;
    m_uBytesSkipped = 0;
    m_bOverflowed = false;
}

void Tevra_BitPacker::Pack(u32 uValue, u32 uNumBitsToPack)
{
    if (!TEVRA_VERIFY(uNumBitsToPack <= 32, "too many bits"))
        return;
    if (uNumBitsToPack == 0)
        return;
    TEVRA_ASSERT((uNumBitsToPack == 32) || ((uValue & ((1u << uNumBitsToPack) - 1)) == uValue), "value out of range");

    // The whole value must fit: a partly written value would leave the stream unreadable past it.
    if (!TEVRA_VERIFY(static_cast<u64>(m_uNextBitToWrite) + uNumBitsToPack <= static_cast<u64>(m_uBufferSize) * 8,
                      "bit packer overflowed"))
    {
        m_bOverflowed = true;
        return;
    }

    // Left-align the value so that its bit n - 1 is bit 31; bits above n fall off here.
    u32 uAligned = uNumBitsToPack == 32 ? uValue : uValue << (32 - uNumBitsToPack);
    const u32 uFreeBits = (8 - (m_uNextBitToWrite & 7)) & 7;
    u8* puByte = m_puBuffer + (m_uNextBitToWrite >> 3);
    m_uNextBitToWrite += uNumBitsToPack;

    if (uFreeBits != 0)
    {
        // The current byte already holds 8 - uFreeBits bits; its low bits are still zero.
        *puByte++ |= static_cast<u8>(uAligned >> (32 - uFreeBits));
        uAligned <<= (uFreeBits < uNumBitsToPack ? uFreeBits : uNumBitsToPack);
    }
    // Whole bytes after the current one; trailing zero bytes need no store, the buffer is zero there.
    while (uAligned != 0)
    {
        *puByte++ = static_cast<u8>(uAligned >> 24);
        uAligned <<= 8;
    }
}

void Tevra_BitPacker::SkipBytes(u32 uNumBytes)
{
    if (!TEVRA_VERIFY(uNumBytes < m_uBufferSize, "can't skip more than buffersize bytes"))
        return;
    if (!TEVRA_VERIFY(m_uNextBitToWrite == 0, "can only skip bytes at the beginning"))
        return;
    if (!TEVRA_VERIFY(m_uBytesSkipped == 0, "can only skip bytes once"))
        return;
    m_uBytesSkipped = uNumBytes;
    m_uNextBitToWrite = uNumBytes * 8;
}

void Tevra_BitPacker::SetSkippedByte(u32 uByte, u8 uValue)
{
    if (!TEVRA_VERIFY(uByte < m_uBytesSkipped, "out of range - did you call SkipBytes?"))
        return;
    m_puBuffer[uByte] = uValue;
}

bool Tevra_BitPacker::GetPackedData(const u8** ppuBuffer, u32* puLenReturn) const
{
    if (ppuBuffer)
        *ppuBuffer = m_puBuffer;
    const u32 uLength = static_cast<u32>((static_cast<u64>(m_uNextBitToWrite) + 7) / 8);
    if (puLenReturn)
        *puLenReturn = uLength;
    // Pack() never writes past the buffer, so a refused value is what tells of an overflow here.
    return TEVRA_VERIFY(!m_bOverflowed && uLength <= m_uBufferSize, "bit packer overflowed");
}

Tevra_BitUnpacker::Tevra_BitUnpacker(const u8* puBuffer, u32 uBufferSize) : m_puBuffer(puBuffer)
{
    // The bit count is 32-bit: a buffer is read up to its first 512 MiB, far beyond any message.
    constexpr u32 MAX_BYTES = 0xFFFFFFFFu / 8;
    m_uNumBitsRemaining = puBuffer ? (uBufferSize < MAX_BYTES ? uBufferSize : MAX_BYTES) * 8 : 0;
}

u32 Tevra_BitUnpacker::Unpack(u32 uNumBitsToUnpack)
{
    if (!TEVRA_VERIFY(uNumBitsToUnpack <= 32, "invalid unpack amount requested"))
        return 0;
    if (!TEVRA_VERIFY(uNumBitsToUnpack <= m_uNumBitsRemaining, "invalid unpack amount requested"))
    {
        m_uNumBitsRemaining = 0;
        m_bFailed = true;
        return 0;
    }
    m_uNumBitsRemaining -= uNumBitsToUnpack;

    // Whole runs of bits from one byte at a time, most significant first.
    u32 uResult = 0;
    u32 uBitsLeft = uNumBitsToUnpack;
    while (uBitsLeft != 0)
    {
        const u32 uAvailable = 8 - (m_uNextBitToRead & 7);
        const u32 uTake = uAvailable < uBitsLeft ? uAvailable : uBitsLeft;
        const u32 uBits = (static_cast<u32>(m_puBuffer[m_uNextBitToRead >> 3]) >> (uAvailable - uTake)) &
                          ((1u << uTake) - 1);
        uResult = (uResult << uTake) | uBits;
        m_uNextBitToRead += uTake;
        uBitsLeft -= uTake;
    }
    return uResult;
}

bool Tevra_BitUnpacker::TryUnpack(u32 uNumBitsToUnpack, u32& ruValue)
{
    if (m_bFailed || uNumBitsToUnpack > 32 || uNumBitsToUnpack > m_uNumBitsRemaining)
    {
        m_uNumBitsRemaining = 0;
        m_bFailed = true;
        ruValue = 0;
        return false;
    }
    ruValue = Unpack(uNumBitsToUnpack);
    return true;
}

u32 Tevra_BitUnpacker::Peek(u32 uNumBitsToUnpack)
{
    const u32 uRemaining = m_uNumBitsRemaining;
    const u32 uPosition = m_uNextBitToRead;
    const bool bFailed = m_bFailed;
    const u32 uValue = Unpack(uNumBitsToUnpack);
    m_uNumBitsRemaining = uRemaining;
    m_uNextBitToRead = uPosition;
    m_bFailed = bFailed;
    return uValue;
}
