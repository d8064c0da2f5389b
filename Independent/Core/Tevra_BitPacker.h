#pragma once
// Bit streams for network messages and score packets: Tevra_BitPacker writes unsigned values of 1 to 32 bits one
// after another with no gaps, Tevra_BitUnpacker reads them back in the same order.
//
// Bit order: stream bit 0 is the most significant bit (128) of byte 0, bit 7 its least significant bit, bit 8 the
// most significant bit of byte 1, and so on. A value of n bits is written from its bit n - 1 down to its bit 0:
//   Pack(5, 3) then Pack(1, 13)          ->  A0 01
//   Pack(0x12345678, 32) at bit 4        ->  x1 23 45 67 80
// A packer may reserve whole bytes at the start of its buffer (SkipBytes) for a header it fills in later.

#include "Independent/Core/Tevra_Types.h"

class Tevra_BitPacker
{
public:
    // Takes a zeroed buffer of the given size from the tracked heap.
    explicit Tevra_BitPacker(u32 uBufferSize);
    ~Tevra_BitPacker();
    Tevra_BitPacker(const Tevra_BitPacker&) = delete;
    Tevra_BitPacker& operator=(const Tevra_BitPacker&) = delete;

    // Zeroes the whole buffer and forgets everything packed, the reserved bytes and an earlier overflow.
    void Reset();

    // Appends the low uNumBitsToPack bits (0 to 32) of uValue. Packing 0 bits writes nothing. A value that would
    // pass the end of the buffer is refused whole: it is reported, dropped, and the overflow is remembered.
    void Pack(u32 uValue, u32 uNumBitsToPack);

    // Reserves the first uNumBytes bytes; only before anything is packed, only once, fewer than the buffer holds.
    void SkipBytes(u32 uNumBytes);
    // Writes one reserved byte.
    void SetSkippedByte(u32 uByte, u8 uValue);

    // The buffer and the number of bytes used (reserved bytes included). Returns false, after reporting it, when a
    // packed value was refused because the buffer was full: the data then lacks that value and all after it.
    bool GetPackedData(const u8** ppuBuffer, u32* puLenReturn) const;

    // The stream position of the next bit (reserved bytes included).
    u32 GetBitsPacked() const { return m_uNextBitToWrite; }

private:
    u32 m_uNextBitToWrite = 0;
    u32 m_uBytesSkipped = 0;
    u32 m_uBufferSize = 0;
    u8* m_puBuffer = nullptr;
    bool m_bOverflowed = false;
};

class Tevra_BitUnpacker
{
public:
    // Reads from a buffer the caller keeps alive; nothing is copied.
    Tevra_BitUnpacker(const u8* puBuffer, u32 uBufferSize);

    // Reads the next uNumBitsToUnpack bits (0 to 32). Asking for more bits than remain is reported, uses up the
    // stream, returns 0 and marks the stream failed; every later read of one bit or more then reports and returns
    // 0 as well. A reader of outside bits asks GetNumBitsRemaining first, or checks Failed() once at the end.
    u32 Unpack(u32 uNumBitsToUnpack);
    // As Unpack, without moving on (the failed mark included).
    u32 Peek(u32 uNumBitsToUnpack);
    // For bits from another machine: reads like Unpack when that many bits remain; otherwise nothing is reported,
    // the stream is used up and marked failed, and the value is 0. False once the stream has failed, so a reader
    // may take a whole record and test once.
    bool TryUnpack(u32 uNumBitsToUnpack, u32& ruValue);

    u32 GetNumBitsRemaining() const { return m_uNumBitsRemaining; }
    // True once a read ran past the end of the stream; it stays set.
    bool Failed() const { return m_bFailed; }

private:
    const u8* m_puBuffer;
    u32 m_uNumBitsRemaining;
    u32 m_uNextBitToRead = 0;
    bool m_bFailed = false;
};
