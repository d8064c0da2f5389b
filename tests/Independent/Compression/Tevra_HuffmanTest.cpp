#include "Independent/Compression/Tevra_HuffmanCompressor.h"
#include "Independent/Compression/Tevra_HuffmanReader.h"

#include "Independent/ChunkSystem/Tevra_ChunkFormat.h"
#include "Independent/Core/Memory/Tevra_MemoryManagement.h"
#include "Support/AssertCapture.h"

#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace
{
// The compressed image of some data, as a vector (magic included).
std::vector<u8> Compress(const std::vector<u8>& xData)
{
    u8* pucResult = nullptr;
    u32 uSize = 0;
    EXPECT_TRUE(Tevra_HuffmanCompressor::Compress(xData.data(), static_cast<u32>(xData.size()), false, &pucResult,
                                                  &uSize));
    std::vector<u8> xResult(pucResult, pucResult + uSize);
    Tevra_MemoryManagement::Free(pucResult, Tevra_MemoryManagement::KIND_DEALLOCATE);
    return xResult;
}

// Decodes an image (after its magic) in pieces of the given size.
std::vector<u8> Decode(const std::vector<u8>& xImage, u32 uPiece)
{
    Tevra_HuffmanReader xReader;
    EXPECT_TRUE(xReader.StartOnMemory(xImage.data() + 8, static_cast<u32>(xImage.size() - 8)));
    std::vector<u8> xResult;
    std::vector<u8> xPiece(uPiece);
    for (;;)
    {
        const u32 uRead = xReader.Read(xPiece.data(), uPiece);
        xResult.insert(xResult.end(), xPiece.begin(), xPiece.begin() + uRead);
        if (uRead < uPiece)
            break;
    }
    return xResult;
}

// The canonical definition, written independently of the table build: codes by rising length, each the previous
// plus one (its last bit the least significant) with zero bits appended when the length grows; code k belongs to
// symbol list entry 255 - k, the last code to the end.
struct ReferenceCode
{
    u32 uLength;
    u32 uStreamBits; // first bit lowest
    s32 iSymbol;     // -1 for the end code
};

std::vector<ReferenceCode> Canonical(const Tevra_HuffmanReader::Package& rxPackage)
{
    std::vector<ReferenceCode> xCodes;
    u32 uValue = 0;
    u32 uPrevious = 0;
    for (u32 uLength = 1; uLength <= 11; ++uLength)
        for (u32 u = 0; u < rxPackage.m_auCodeCounts[uLength - 1]; ++u)
        {
            if (!xCodes.empty())
                uValue = (uValue + 1) << (uLength - uPrevious);
            uPrevious = uLength;
            u32 uStream = 0;
            for (u32 uBit = 0; uBit < uLength; ++uBit)
                uStream |= ((uValue >> (uLength - 1 - uBit)) & 1u) << uBit;
            const s32 iIndex = 255 - static_cast<s32>(xCodes.size());
            xCodes.push_back({uLength, uStream, iIndex >= 0 ? rxPackage.m_aucSymbols[iIndex] : -1});
        }
    return xCodes;
}

Tevra_HuffmanReader::Package MakePackage(const std::vector<u32>& xCounts, u8 uSymbolStep)
{
    Tevra_HuffmanReader::Package xPackage;
    for (std::size_t u = 0; u < xCounts.size(); ++u)
        xPackage.m_auCodeCounts[u] = xCounts[u];
    for (u32 u = 0; u < 256; ++u)
        xPackage.m_aucSymbols[u] = static_cast<u8>(u * uSymbolStep + 0x5A);
    return xPackage;
}
} // namespace

TEST(Tevra_Huffman, TableMatchesTheCanonicalDefinition)
{
    const Tevra_HuffmanReader::Package axPackages[] = {
        // one 1-bit code and 256 of 9 bits
        MakePackage({1, 0, 0, 0, 0, 0, 0, 0, 256}, 1),
        // 255 codes of 8 bits and 2 of 9
        MakePackage({0, 0, 0, 0, 0, 0, 0, 255, 2}, 3),
        // one code of each length from 2 to 7, then 12, 234, 3 and 2 codes of 8 to 11 bits
        MakePackage({0, 1, 1, 1, 1, 1, 1, 12, 234, 3, 2}, 5),
    };
    for (const Tevra_HuffmanReader::Package& rxPackage : axPackages)
    {
        ASSERT_TRUE(rxPackage.IsValid());
        std::vector<u32> xTable(Tevra_HuffmanReader::TABLE_ENTRIES, 0xDEADu);
        Tevra_HuffmanReader::BuildTable(rxPackage, xTable.data());
        const std::vector<ReferenceCode> xCodes = Canonical(rxPackage);
        ASSERT_EQ(xCodes.size(), 257u);
        u32 uEntriesChecked = 0;
        for (const ReferenceCode& rxCode : xCodes)
            for (u32 uIndex = rxCode.uStreamBits; uIndex < 2048; uIndex += 1u << rxCode.uLength, ++uEntriesChecked)
            {
                const u32 uExpected = rxCode.iSymbol < 0 ? Tevra_HuffmanReader::END_CODE_LENGTH
                                                         : rxCode.uLength | static_cast<u32>(rxCode.iSymbol) << 8;
                ASSERT_EQ(xTable[uIndex], uExpected) << "index " << uIndex;
            }
        EXPECT_EQ(uEntriesChecked, 2048u);
    }
}

TEST(Tevra_Huffman, RoundTripsRandomSingleSymbolAndAllSymbolData)
{
    std::mt19937 xRandom(1234);
    std::vector<u8> xRandomBytes(200000);
    for (u8& ruByte : xRandomBytes)
        ruByte = static_cast<u8>(xRandom());
    std::vector<u8> xAllSymbols(256 * 40);
    for (std::size_t u = 0; u < xAllSymbols.size(); ++u)
        xAllSymbols[u] = static_cast<u8>(u);
    std::vector<u8> xSkewed(50000);
    for (std::size_t u = 0; u < xSkewed.size(); ++u)
        xSkewed[u] = static_cast<u8>(u % 97 == 0 ? u : u % 3);
    const std::vector<std::vector<u8>> xCases = {xRandomBytes, std::vector<u8>(5000, 'A'), xAllSymbols, xSkewed,
                                                 std::vector<u8>(), std::vector<u8>(1, 0)};
    for (const std::vector<u8>& rxData : xCases)
    {
        const std::vector<u8> xImage = Compress(rxData);
        ASSERT_GE(xImage.size(), Tevra_HuffmanReader::FILE_HEADER_BYTES);
        EXPECT_EQ(0, std::memcmp(xImage.data(), TEVRA_CHUNK_COMPRESSED_MAGIC, 8));
        // Whatever the piece size, the decoded bytes are the data.
        for (u32 uPiece : {1u, 7u, 4096u, 1000000u})
            EXPECT_EQ(Decode(xImage, uPiece), rxData) << "size " << rxData.size() << " piece " << uPiece;
        u32 uSize = 0;
        void* pDecoded = Tevra_HuffmanReader::DecompressAlloc(xImage.data() + 8, static_cast<u32>(xImage.size() - 8),
                                                              &uSize);
        ASSERT_TRUE(pDecoded);
        ASSERT_EQ(uSize, rxData.size());
        EXPECT_TRUE(uSize == 0 || std::memcmp(pDecoded, rxData.data(), uSize) == 0);
        Tevra_MemoryManagement::Free(pDecoded, Tevra_MemoryManagement::KIND_DEALLOCATE);
    }
}

TEST(Tevra_Huffman, IncompressibleDataGetTheRoomTheyNeed)
{
    // Uniform bytes cost more than 8 bits each once the end code takes its share: the output is larger than the
    // input plus the header, and still complete.
    std::vector<u8> xData(256 * 64);
    for (std::size_t u = 0; u < xData.size(); ++u)
        xData[u] = static_cast<u8>(u * 167);
    const std::vector<u8> xImage = Compress(xData);
    EXPECT_GT(xImage.size(), xData.size() + Tevra_HuffmanReader::FILE_HEADER_BYTES);
    EXPECT_EQ(Decode(xImage, 4096), xData);
}

TEST(Tevra_Huffman, CompressedSizeIsAMultipleOfFour)
{
    const std::vector<u8> xImage = Compress(std::vector<u8>{1, 2, 3, 4, 5});
    Tevra_HuffmanReader::Package xPackage;
    xPackage.Parse(xImage.data() + 8);
    EXPECT_TRUE(xPackage.IsValid());
    EXPECT_EQ(xPackage.m_uUncompressedSize, 5u);
    EXPECT_EQ(xPackage.m_uCompressedDataSize % 4, 0u);
    EXPECT_EQ(xImage.size(), Tevra_HuffmanReader::FILE_HEADER_BYTES + xPackage.m_uCompressedDataSize);
}

TEST(Tevra_Huffman, MalformedImagesAreRefused)
{
    std::vector<u8> xData(3000);
    for (std::size_t u = 0; u < xData.size(); ++u)
        xData[u] = static_cast<u8>(u % 13);
    const std::vector<u8> xGood = Compress(xData);
    // The longest code length in use (its count's offset in the image).
    std::size_t uLongest = 0;
    for (std::size_t uLength = 1; uLength <= 11; ++uLength)
        if (Tevra_ReadLE32(xGood.data() + 12 + 4 * uLength))
            uLongest = 12 + 4 * uLength;

    struct Case
    {
        const char* pcName;
        std::size_t uOffset; // the word of the image to replace (0: none)
        u32 uValue;
        std::size_t uKeep; // bytes of the image kept (0: all)
    };
    const Case axCases[] = {
        {"incomplete code", uLongest, Tevra_ReadLE32(xGood.data() + uLongest) - 1, 0},
        {"too many codes", 16 + 40, 5000, 0},
        {"coded size not a multiple of 4", 8, 6, 0},
        {"coded data past the end", 8, 0x7FFFFFFC, 0},
        {"truncated package", 0, 0, 100},
    };
    std::vector<u8> xOut(xData.size());
    for (const Case& rxCase : axCases)
    {
        std::vector<u8> xBad = xGood;
        if (rxCase.uOffset)
            Tevra_WriteLE32(xBad.data() + rxCase.uOffset, rxCase.uValue);
        if (rxCase.uKeep)
            xBad.resize(rxCase.uKeep);
        AssertCapture xCapture;
        EXPECT_FALSE(Tevra_HuffmanReader::Decompress(xBad.data() + 8, static_cast<u32>(xBad.size() - 8), xOut.data(),
                                                     static_cast<u32>(xOut.size())))
            << rxCase.pcName;
        EXPECT_EQ(xCapture.Count(), 1u) << rxCase.pcName;
    }
}

TEST(Tevra_Huffman, CodedDataThatEndEarlyStopTheDecoder)
{
    std::vector<u8> xData(4000);
    for (std::size_t u = 0; u < xData.size(); ++u)
        xData[u] = static_cast<u8>(u * 31 % 251);
    std::vector<u8> xImage = Compress(xData);
    // Keep only the first quarter of the coded words and say so in the package.
    const u32 uCoded = Tevra_ReadLE32(xImage.data() + 8) / 16 * 4;
    Tevra_WriteLE32(xImage.data() + 8, uCoded);
    xImage.resize(Tevra_HuffmanReader::FILE_HEADER_BYTES + uCoded);

    AssertCapture xCapture;
    std::vector<u8> xOut(xData.size());
    EXPECT_FALSE(Tevra_HuffmanReader::Decompress(xImage.data() + 8, static_cast<u32>(xImage.size() - 8), xOut.data(),
                                                 static_cast<u32>(xOut.size())));
    EXPECT_TRUE(xCapture.HasMessage("Compressed data ended before the end of the file."));

    // An uncompressed size that the coded data could never hold is not even allocated.
    Tevra_WriteLE32(xImage.data() + 12, 0xFFFFFFF0u);
    u32 uSize = 1;
    EXPECT_EQ(Tevra_HuffmanReader::DecompressAlloc(xImage.data() + 8, static_cast<u32>(xImage.size() - 8), &uSize),
              nullptr);
    EXPECT_EQ(uSize, 0u);
}
