// Feeds arbitrary bytes to the bit unpacker as another machine's bits. The first byte gives the number of read
// widths (1 to 16) and the bytes after it the widths (each 0 to 32); the rest is the stream, read with those widths
// in turn until it runs out. Every value read is packed again, and the packer must reproduce the stream bit for bit.
// The read that passes the end is the remote reader's (TryUnpack), which must refuse it without a report.

#include "FuzzSupport.h"

#include "Independent/Core/Tevra_BitPacker.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{
bool BitAt(const u8* puData, u32 uBit)
{
    return (puData[uBit >> 3] >> (7 - (uBit & 7))) & 1;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::AbortOnAssert();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* puData, size_t uSize)
{
    if (uSize == 0)
        return 0;
    const u32 uNumWidths = (puData[0] & 15) + 1;
    if (uSize < 1 + uNumWidths)
        return 0;
    u32 auWidths[16];
    for (u32 u = 0; u < uNumWidths; ++u)
        auWidths[u] = puData[1 + u] % 33;
    const u8* puStream = puData + 1 + uNumWidths;
    const u32 uStreamSize = static_cast<u32>(uSize - 1 - uNumWidths);

    Tevra_BitUnpacker xUnpacker(puStream, uStreamSize);
    Tevra_BitPacker xPacker(uStreamSize);
    u32 uBitsRead = 0;
    for (u32 uRead = 0;; ++uRead)
    {
        const u32 uWidth = auWidths[uRead % uNumWidths];
        if (uWidth > xUnpacker.GetNumBitsRemaining())
        {
            // The read that passes the end fails, uses up the stream and gives 0, and so does every read after it.
            u32 uPast = 1;
            u32 uAfter = 1;
            if (xUnpacker.TryUnpack(uWidth, uPast) || uPast != 0 || xUnpacker.GetNumBitsRemaining() != 0 ||
                xUnpacker.TryUnpack(0, uAfter) || uAfter != 0 || !xUnpacker.Failed())
                std::abort();
            break;
        }
        const u32 uPeeked = xUnpacker.Peek(uWidth);
        // Both readers take a value that is there alike.
        u32 uValue = 0;
        if ((uRead & 1) != 0)
        {
            if (!xUnpacker.TryUnpack(uWidth, uValue))
                std::abort();
        }
        else
            uValue = xUnpacker.Unpack(uWidth);
        if (uPeeked != uValue || (uWidth < 32 && (uValue >> uWidth) != 0))
            std::abort();
        xPacker.Pack(uValue, uWidth);
        uBitsRead += uWidth;
        if (uRead > 8 * uStreamSize + 64)
            break; // only zero widths: nothing moves
    }

    const u8* puPacked = nullptr;
    u32 uPackedLength = 0;
    if (!xPacker.GetPackedData(&puPacked, &uPackedLength) || uPackedLength != (uBitsRead + 7) / 8)
        std::abort();
    for (u32 uBit = 0; uBit < uPackedLength * 8; ++uBit)
    {
        // Bits past the last value stay zero in the packer.
        const bool bExpected = uBit < uBitsRead && BitAt(puStream, uBit);
        if (BitAt(puPacked, uBit) != bExpected)
            std::abort();
    }
    return 0;
}
