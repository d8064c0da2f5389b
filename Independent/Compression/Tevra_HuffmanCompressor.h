#pragma once
// Writes the compressed chunk-file form (see Tevra_HuffmanReader.h) of a buffer held in memory: used for
// compressed save blocks and by the content writer.

#include "Independent/Core/Tevra_Types.h"

class Tevra_HuffmanCompressor
{
public:
    // Code lengths chosen for each of the 257 symbols (index 256 is the end code), with the package they give.
    struct Code
    {
        u8 aucLengths[257];
        u32 auCounts[11];     // codes of length 1..11
        u8 aucSymbols[256];   // byte values by rising frequency
        u16 auBits[257];      // each symbol's code in stream order (first bit lowest)
    };

    // Builds the code of a byte-frequency table (256 counts). Always gives a complete code of at most 11 bits.
    static void BuildCode(const u64* puFrequencies, Code& rxCode);

    // Compresses uSize bytes: the result is a new block (tracked allocation, kind Allocate; freed with kind
    // Deallocate) holding "TevraCmp", the package and the coded words, and its size. The block is sized from the
    // code itself, so data that do not compress still fit. Byte swapping is not available here. False when the
    // data or the result are too large or memory runs out.
    static bool Compress(const void* pData, u32 uSize, bool bSwapEndianness, u8** ppucResult, u32* puResultSize);
};
