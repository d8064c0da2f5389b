#include "Independent/Compression/Tevra_HuffmanCompressor.h"

#include "Independent/Compression/Tevra_HuffmanReader.h"
#include "Independent/Core/Memory/Tevra_MemoryManagement.h"
#include "Independent/Core/Tevra_LittleEndian.h"
#include "Independent/Debugging/Tevra_Assert.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr u32 NUM_LEAVES = Tevra_HuffmanReader::NUM_SYMBOLS;
constexpr u32 END_SYMBOL = 256;
constexpr u32 MAX_LENGTH = Tevra_HuffmanReader::MAX_CODE_LENGTH;
constexpr u32 GOAL = 1u << MAX_LENGTH; // the code space: 2048 slots of the longest length

u32 Space(const u32* puCounts) // puCounts[L] for L = 0..11
{
    u32 uSpace = 0;
    for (u32 uLength = 1; uLength <= MAX_LENGTH; ++uLength)
        uSpace += puCounts[uLength] << (MAX_LENGTH - uLength);
    return uSpace;
}

// Limits the code lengths to 11 bits: leaves deeper than that have been counted at 11, which overfills the code
// space; some leaves move down to 11 until it fits, then leaves move up while room is left.
void LimitLengths(u32* puCounts)
{
    u32 uSpace = Space(puCounts);
    for (u32 uLength = MAX_LENGTH - 1; uLength >= 1 && uSpace > GOAL; --uLength)
    {
        const u32 uGain = (1u << (MAX_LENGTH - uLength)) - 1;
        u32 uMove = (uSpace - GOAL + uGain - 1) / uGain;
        if (uMove > puCounts[uLength])
            uMove = puCounts[uLength];
        puCounts[uLength] -= uMove;
        puCounts[MAX_LENGTH] += uMove;
        uSpace -= uMove * uGain;
    }
    for (u32 uTarget = 1; uTarget < MAX_LENGTH && uSpace < GOAL; ++uTarget)
    {
        for (u32 uSource = uTarget + 1; uSource <= MAX_LENGTH && uSpace < GOAL; ++uSource)
        {
            const u32 uCost = (1u << (MAX_LENGTH - uTarget)) - (1u << (MAX_LENGTH - uSource));
            if (uCost > GOAL - uSpace)
                break;
            u32 uMove = (GOAL - uSpace) / uCost;
            if (uMove > puCounts[uSource])
                uMove = puCounts[uSource];
            puCounts[uSource] -= uMove;
            puCounts[uTarget] += uMove;
            uSpace += uMove * uCost;
        }
    }
    // Whatever room is still left is filled one step at a time from the longest codes, which always ends with a
    // complete code: a move from length L to L - 1 costs one slot of length L.
    while (uSpace < GOAL)
    {
        u32 uLength = MAX_LENGTH;
        while (uLength > 1 && (puCounts[uLength] == 0 || (1u << (MAX_LENGTH - uLength)) > GOAL - uSpace))
            --uLength;
        if (uLength <= 1)
            break;
        --puCounts[uLength];
        ++puCounts[uLength - 1];
        uSpace += 1u << (MAX_LENGTH - uLength);
    }
}

u16 ReverseBits(u32 uCode, u32 uLength)
{
    u32 uReversed = 0;
    for (u32 u = 0; u < uLength; ++u)
        uReversed |= ((uCode >> u) & 1u) << (uLength - 1 - u);
    return static_cast<u16>(uReversed);
}
} // namespace

void Tevra_HuffmanCompressor::BuildCode(const u64* puFrequencies, Code& rxCode)
{
    // Leaves by rising frequency. The end symbol has frequency 0 and comes first among equals, so that it is the
    // one leaf the symbol list leaves out and it receives the last, longest code.
    u16 auOrder[NUM_LEAVES];
    u64 auWeight[2 * NUM_LEAVES];
    for (u32 u = 0; u < NUM_LEAVES; ++u)
    {
        auOrder[u] = static_cast<u16>(u);
        auWeight[u] = u < END_SYMBOL ? puFrequencies[u] : 0;
    }
    std::sort(auOrder, auOrder + NUM_LEAVES, [&](u16 uA, u16 uB) {
        if (auWeight[uA] != auWeight[uB])
            return auWeight[uA] < auWeight[uB];
        const u32 uKeyA = uA == END_SYMBOL ? 0 : uA + 1u;
        const u32 uKeyB = uB == END_SYMBOL ? 0 : uB + 1u;
        return uKeyA < uKeyB;
    });

    // The Huffman tree: repeatedly merge the two lightest nodes; the merged node goes behind every node of equal
    // weight.
    u16 auQueue[NUM_LEAVES];
    std::memcpy(auQueue, auOrder, sizeof(auQueue));
    u32 uQueueLength = NUM_LEAVES;
    u16 auParent[2 * NUM_LEAVES];
    u32 uNodes = NUM_LEAVES;
    while (uQueueLength > 1)
    {
        const u16 uFirst = auQueue[0];
        const u16 uSecond = auQueue[1];
        const u16 uMerged = static_cast<u16>(uNodes++);
        auWeight[uMerged] = auWeight[uFirst] + auWeight[uSecond];
        auParent[uFirst] = uMerged;
        auParent[uSecond] = uMerged;
        std::memmove(auQueue, auQueue + 2, (uQueueLength - 2) * sizeof(u16));
        uQueueLength -= 2;
        u32 uPlace = 0;
        while (uPlace < uQueueLength && auWeight[auQueue[uPlace]] <= auWeight[uMerged])
            ++uPlace;
        std::memmove(auQueue + uPlace + 1, auQueue + uPlace, (uQueueLength - uPlace) * sizeof(u16));
        auQueue[uPlace] = uMerged;
        ++uQueueLength;
    }

    // Depths: a node is always made after its children, so walking back from the root sees parents first.
    u32 auDepth[2 * NUM_LEAVES];
    auDepth[uNodes - 1] = 0;
    for (u32 uNode = uNodes - 1; uNode-- > 0;)
        auDepth[uNode] = auDepth[auParent[uNode]] + 1;

    u32 auCounts[MAX_LENGTH + 1] = {};
    for (u32 u = 0; u < NUM_LEAVES; ++u)
        ++auCounts[auDepth[u] > MAX_LENGTH ? MAX_LENGTH : auDepth[u]];
    TEVRA_ASSERT(NUM_LEAVES <= GOAL, "items <= goal");
    LimitLengths(auCounts);

    for (u32 uLength = 1; uLength <= MAX_LENGTH; ++uLength)
        rxCode.auCounts[uLength - 1] = auCounts[uLength];
    for (u32 u = 0; u < 256; ++u)
        rxCode.aucSymbols[u] = static_cast<u8>(auOrder[u + 1]);

    // Canonical codes by rising length: code k belongs to the leaf of rank 256 - k, so the most frequent leaf
    // gets the first, shortest code and the end symbol the last.
    u32 uCode = 0;
    u32 uPreviousLength = 0;
    u32 uIndex = 0;
    for (u32 uLength = 1; uLength <= MAX_LENGTH; ++uLength)
    {
        for (u32 u = 0; u < auCounts[uLength]; ++u, ++uIndex)
        {
            if (uIndex > 0)
                uCode = (uCode + 1) << (uLength - uPreviousLength);
            uPreviousLength = uLength;
            const u16 uSymbol = auOrder[END_SYMBOL - uIndex];
            rxCode.aucLengths[uSymbol] = static_cast<u8>(uLength);
            rxCode.auBits[uSymbol] = ReverseBits(uCode, uLength);
        }
    }
}

bool Tevra_HuffmanCompressor::Compress(const void* pData, u32 uSize, bool bSwapEndianness, u8** ppucResult,
                                       u32* puResultSize)
{
    TEVRA_ASSERT(!bSwapEndianness, "Not supported outside tools builds.");
    if (!ppucResult || !puResultSize || (!pData && uSize))
        return false;
    *ppucResult = nullptr;
    *puResultSize = 0;
    const u8* pucData = static_cast<const u8*>(pData);

    u64 auFrequencies[256] = {};
    for (u32 u = 0; u < uSize; ++u)
        ++auFrequencies[pucData[u]];
    Code xCode;
    BuildCode(auFrequencies, xCode);

    // The coded size follows from the code: data that do not compress may need more room than they had.
    u64 uBits = xCode.aucLengths[END_SYMBOL];
    for (u32 u = 0; u < 256; ++u)
        uBits += auFrequencies[u] * xCode.aucLengths[u];
    const u64 uCodedBytes = (uBits + 31) / 32 * 4;
    const u64 uTotal = Tevra_HuffmanReader::FILE_HEADER_BYTES + uCodedBytes;
    if (!TEVRA_VERIFY(uTotal <= 0xFFFFFFFFu, "Compressed data too large."))
        return false;

    u8* pucResult = static_cast<u8*>(Tevra_MemoryManagement::Alloc(
        static_cast<u32>(uTotal), Tevra_MemoryManagement::KIND_ALLOCATE, 0, __FILE__, __LINE__, 0));
    if (!pucResult)
        return false;

    std::memcpy(pucResult, Tevra_HuffmanReader::MAGIC, Tevra_HuffmanReader::MAGIC_BYTES);
    Tevra_HuffmanReader::Package xPackage;
    xPackage.m_uCompressedDataSize = static_cast<u32>(uCodedBytes);
    xPackage.m_uUncompressedSize = uSize;
    std::memcpy(xPackage.m_auCodeCounts, xCode.auCounts, sizeof(xCode.auCounts));
    std::memcpy(xPackage.m_aucSymbols, xCode.aucSymbols, sizeof(xCode.aucSymbols));
    xPackage.Store(pucResult + Tevra_HuffmanReader::MAGIC_BYTES);

    u8* pucOut = pucResult + Tevra_HuffmanReader::FILE_HEADER_BYTES;
    u64 uAccumulator = 0;
    u32 uPending = 0;
    auto Emit = [&](u32 uSymbol) {
        uAccumulator |= static_cast<u64>(xCode.auBits[uSymbol]) << uPending;
        uPending += xCode.aucLengths[uSymbol];
        if (uPending >= 32)
        {
            Tevra_WriteLE32(pucOut, static_cast<u32>(uAccumulator));
            pucOut += 4;
            uAccumulator >>= 32;
            uPending -= 32;
        }
    };
    for (u32 u = 0; u < uSize; ++u)
        Emit(pucData[u]);
    Emit(END_SYMBOL);
    if (uPending > 0)
    {
        Tevra_WriteLE32(pucOut, static_cast<u32>(uAccumulator));
        pucOut += 4;
    }
    TEVRA_ASSERT(pucOut == pucResult + uTotal, "Compressed size miscounted.");

    *ppucResult = pucResult;
    *puResultSize = static_cast<u32>(uTotal);
    return true;
}
