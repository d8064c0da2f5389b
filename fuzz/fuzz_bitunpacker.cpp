// Feeds arbitrary bytes to the bit unpacker. The first byte gives the number of read widths (1 to 16) and the
// bytes after it the widths (each 0 to 32); the rest is the stream, read with those widths in turn until it runs
// out. Every value read is packed again, and the packer must reproduce the stream bit for bit.

#include "Independent/Core/Tevra_BitPacker.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_PlatformDebug.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{
void DiscardOutput(const char*, void*) {}

bool BitAt(const u8* puData, u32 uBit)
{
    return (puData[uBit >> 3] >> (7 - (uBit & 7))) & 1;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Reads past the end are expected here: report each site once, quietly.
    Tevra_Assert::SetIgnoreAll(true);
    Tevra_PlatformLogfile::SetOutputHook(&DiscardOutput, nullptr);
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
            // The read that passes the end uses up the stream and gives 0, and so does every read after it.
            if (xUnpacker.Unpack(uWidth) != 0 || xUnpacker.GetNumBitsRemaining() != 0 || xUnpacker.Unpack(1) != 0)
                std::abort();
            break;
        }
        const u32 uPeeked = xUnpacker.Peek(uWidth);
        const u32 uValue = xUnpacker.Unpack(uWidth);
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
