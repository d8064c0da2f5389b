// The bit packer's packing and unpacking rate over a message-like mix of field widths.

#include "Independent/Core/Tevra_BitPacker.h"

#include <benchmark/benchmark.h>
#include <vector>

namespace
{
constexpr u32 BUFFER_BYTES = 1400; // one datagram
// Widths as entity updates and bundles use them: flags, small counts, 16-bit IDs, 32-bit values.
constexpr u32 WIDTHS[] = {1, 3, 16, 7, 32, 1, 12, 5, 24, 2, 10, 16};
constexpr u32 NUM_WIDTHS = sizeof(WIDTHS) / sizeof(WIDTHS[0]);

// Takes the widths in turn, starting again after the last, until the next would pass 11200 bits.
// One round of twelve is 129 bits, so 86 rounds (11094 bits) and ten more fields (103 bits) fit:
// 1042 fields, 11197 bits.
u32 FieldsThatFit()
{
    u32 uBits = 0;
    u32 uFields = 0;
    while (uBits + WIDTHS[uFields % NUM_WIDTHS] <= BUFFER_BYTES * 8)
        uBits += WIDTHS[uFields++ % NUM_WIDTHS];
    return uFields;
}

u32 ValueFor(u32 uField)
{
    const u32 uWidth = WIDTHS[uField % NUM_WIDTHS];
    // The product wraps at 32 bits, which varies the values from field to field yet repeats them
    // on every run.
    const u32 uValue = uField * 2654435761u;
    // A 32-bit field skips the mask, since shifting a 32-bit one by 32 is undefined.
    return uWidth == 32 ? uValue : uValue & ((1u << uWidth) - 1);
}

void BM_BitPackerPack(benchmark::State& xState)
{
    const u32 uFields = FieldsThatFit();
    Tevra_BitPacker xPacker(BUFFER_BYTES);
    for (auto _ : xState)
    {
        // Each pass fills the whole buffer, so the next must start from empty.
        xPacker.Reset();
        for (u32 u = 0; u < uFields; ++u)
            xPacker.Pack(ValueFor(u), WIDTHS[u % NUM_WIDTHS]);
        benchmark::ClobberMemory();
    }
    xState.SetBytesProcessed(xState.iterations() * BUFFER_BYTES);
    xState.SetItemsProcessed(xState.iterations() * uFields);
}

void BM_BitUnpackerUnpack(benchmark::State& xState)
{
    const u32 uFields = FieldsThatFit();
    Tevra_BitPacker xPacker(BUFFER_BYTES);
    for (u32 u = 0; u < uFields; ++u)
        xPacker.Pack(ValueFor(u), WIDTHS[u % NUM_WIDTHS]);
    const u8* puData = nullptr;
    u32 uLength = 0;
    xPacker.GetPackedData(&puData, &uLength);
    const std::vector<u8> xData(puData, puData + uLength);

    for (auto _ : xState)
    {
        Tevra_BitUnpacker xUnpacker(xData.data(), uLength);
        u32 uSum = 0;
        // Widths must follow the packing order, as each call supplies its own.
        for (u32 u = 0; u < uFields; ++u)
            uSum += xUnpacker.Unpack(WIDTHS[u % NUM_WIDTHS]);
        // Using the sum keeps the unpacking from being optimised away.
        benchmark::DoNotOptimize(uSum);
    }
    xState.SetBytesProcessed(xState.iterations() * uLength);
    xState.SetItemsProcessed(xState.iterations() * uFields);
}
} // namespace

BENCHMARK(BM_BitPackerPack);
BENCHMARK(BM_BitUnpackerUnpack);
