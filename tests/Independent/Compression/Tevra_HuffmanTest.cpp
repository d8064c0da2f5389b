#include "Independent/Compression/Tevra_HuffmanCompressor.h"
#include "Independent/Compression/Tevra_HuffmanReader.h"

#include "Independent/ChunkSystem/Tevra_ChunkFormat.h"
#include "Independent/Core/Memory/Tevra_MemoryManagement.h"
#include "Support/AssertCapture.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <string>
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

// A file source over an image held in memory, so that a reader started on a "file" fetches its coded bytes in
// buffers of its own as it does from a real file.
struct MemoryFile
{
    const u8* pucBytes = nullptr;
    u64 uSize = 0;
    u64 uPosition = 0;
};
MemoryFile s_xMemoryFile;

Tevra_HuffmanReader::FileSource MemoryFileSource()
{
    Tevra_HuffmanReader::FileSource xSource;
    xSource.pfnRead = [](s32, void* pDestination, u32 uNumBytes) {
        if (uNumBytes > s_xMemoryFile.uSize - s_xMemoryFile.uPosition)
            return false;
        std::memcpy(pDestination, s_xMemoryFile.pucBytes + s_xMemoryFile.uPosition, uNumBytes);
        s_xMemoryFile.uPosition += uNumBytes;
        return true;
    };
    xSource.pfnGetBytesLeft = [](s32) { return s_xMemoryFile.uSize - s_xMemoryFile.uPosition; };
    return xSource;
}

// Decodes an image (after its magic) in pieces of the given size, from memory or through a file source.
std::vector<u8> Decode(const std::vector<u8>& xImage, u32 uPiece, bool bFromFile = false)
{
    Tevra_HuffmanReader xReader;
    if (bFromFile)
    {
        s_xMemoryFile = MemoryFile{xImage.data() + 8, xImage.size() - 8, 0};
        EXPECT_TRUE(xReader.StartOnFile(0, MemoryFileSource()));
    }
    else
    {
        EXPECT_TRUE(xReader.StartOnMemory(xImage.data() + 8, static_cast<u32>(xImage.size() - 8)));
    }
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

TEST(Tevra_Huffman, MultiCodeTableHoldsEveryCodeThatFitsWhole)
{
    const Tevra_HuffmanReader::Package axPackages[] = {
        // one 1-bit code and 256 of 9 bits: runs of the 1-bit code fill entries three at a time
        MakePackage({1, 0, 0, 0, 0, 0, 0, 0, 256}, 1),
        // codes of 2 to 4 bits beside long ones, the end code among the 11-bit codes
        MakePackage({0, 1, 1, 1, 1, 1, 1, 12, 234, 3, 2}, 5),
        // codes of 2, 3 and 4 bits beside many of the longest, the end code last among them
        MakePackage({0, 1, 1, 1, 0, 0, 40, 0, 99, 1, 114}, 7),
    };
    for (const Tevra_HuffmanReader::Package& rxPackage : axPackages)
    {
        ASSERT_TRUE(rxPackage.IsValid());
        std::vector<u32> xTable(Tevra_HuffmanReader::TABLE_ENTRIES);
        std::vector<u32> xMulti(Tevra_HuffmanReader::MULTI_TABLE_ENTRIES, 0xDEADu);
        Tevra_HuffmanReader::BuildTable(rxPackage, xTable.data());
        Tevra_HuffmanReader::BuildMultiTable(xTable.data(), xMulti.data());
        const std::vector<ReferenceCode> xCodes = Canonical(rxPackage);
        u32 uThreeCodeEntries = 0;
        for (u32 uIndex = 0; uIndex < Tevra_HuffmanReader::MULTI_TABLE_ENTRIES; ++uIndex)
        {
            // Walk the index's bits with the reference codes: a code counts when all its bits are in the index.
            u32 uUsed = 0;
            u32 uCount = 0;
            u32 uBytes = 0;
            while (uCount < 3)
            {
                const u32 uRest = uIndex >> uUsed;
                const ReferenceCode* pxFound = nullptr;
                for (const ReferenceCode& rxCode : xCodes)
                    if ((uRest & ((1u << rxCode.uLength) - 1)) == rxCode.uStreamBits)
                        pxFound = &rxCode;
                ASSERT_NE(pxFound, nullptr);
                if (pxFound->iSymbol < 0 || uUsed + pxFound->uLength > Tevra_HuffmanReader::MULTI_TABLE_BITS)
                    break;
                uBytes |= static_cast<u32>(pxFound->iSymbol) << (8 * uCount++);
                uUsed += pxFound->uLength;
            }
            uThreeCodeEntries += uCount == 3;
            ASSERT_EQ(xMulti[uIndex], uUsed | uCount << 6 | uBytes << 8) << "index " << uIndex;
        }
        EXPECT_GT(uThreeCodeEntries, 0u);
    }
}

TEST(Tevra_Huffman, RoundTripsEveryKindOfData)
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
    // Runs of every length up to 300 of a few bytes, with stray bytes between them.
    std::vector<u8> xRuns;
    for (u32 uRun = 1; uRun <= 300; ++uRun)
    {
        xRuns.insert(xRuns.end(), uRun, static_cast<u8>(uRun % 3 == 0 ? 0 : uRun % 3 == 1 ? 0xFF : 'x'));
        xRuns.push_back(static_cast<u8>(uRun * 7));
    }
    // Frequencies falling by halves give codes of every length, the longest (11 bits) among them.
    std::vector<u8> xDeepCodes;
    for (u32 uSymbol = 0; uSymbol < 256; ++uSymbol)
        xDeepCodes.insert(xDeepCodes.end(), uSymbol < 14 ? (1u << (14 - uSymbol)) : 1u, static_cast<u8>(uSymbol));
    std::shuffle(xDeepCodes.begin(), xDeepCodes.end(), xRandom);
    // Halves that compress very differently: a lane that decodes one half fills its share of the output long
    // before (or after) the average says.
    std::vector<u8> xZerosThenRandom(200000, 0);
    std::copy(xRandomBytes.begin(), xRandomBytes.begin() + 100000, xZerosThenRandom.begin() + 100000);
    std::vector<u8> xRandomThenZeros(xRandomBytes.begin(), xRandomBytes.begin() + 100000);
    xRandomThenZeros.resize(300000, 0);

    struct Case
    {
        const char* pcName;
        std::vector<u8> xData;
    };
    const Case axCases[] = {
        {"empty", {}},
        {"one byte", {0}},
        {"one symbol", std::vector<u8>(5000, 'A')},
        {"all 256 symbols", xAllSymbols},
        {"skewed", xSkewed},
        {"runs", xRuns},
        {"longest codes", xDeepCodes},
        {"random", xRandomBytes},
        {"zeros then random", xZerosThenRandom},
        {"random then zeros", xRandomThenZeros},
    };
    for (const Case& rxCase : axCases)
    {
        const std::vector<u8>& rxData = rxCase.xData;
        const std::vector<u8> xImage = Compress(rxData);
        ASSERT_GE(xImage.size(), Tevra_HuffmanReader::FILE_HEADER_BYTES);
        EXPECT_EQ(0, std::memcmp(xImage.data(), TEVRA_CHUNK_COMPRESSED_MAGIC, 8));
        if (std::string(rxCase.pcName) == "longest codes")
        {
            Tevra_HuffmanReader::Package xPackage;
            xPackage.Parse(xImage.data() + 8);
            EXPECT_GT(xPackage.m_auCodeCounts[Tevra_HuffmanReader::MAX_CODE_LENGTH - 1], 0u);
        }
        // Whatever the piece size and the source, the decoded bytes are the data: pieces that leave the fast
        // path too little room, pieces just large enough for two lanes, and whole reads that cross the file
        // source's input buffers.
        for (bool bFromFile : {false, true})
            for (u32 uPiece : {1u, 7u, 13u, 14u, 4096u, 8192u, 65536u, 1000000u})
                EXPECT_EQ(Decode(xImage, uPiece, bFromFile), rxData)
                    << rxCase.pcName << " piece " << uPiece << (bFromFile ? " from a file" : " from memory");
        u32 uSize = 0;
        void* pDecoded = Tevra_HuffmanReader::DecompressAlloc(xImage.data() + 8, static_cast<u32>(xImage.size() - 8),
                                                              &uSize);
        ASSERT_TRUE(pDecoded) << rxCase.pcName;
        ASSERT_EQ(uSize, rxData.size()) << rxCase.pcName;
        EXPECT_TRUE(uSize == 0 || std::memcmp(pDecoded, rxData.data(), uSize) == 0) << rxCase.pcName;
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
        {"uncompressed size past the destination", 12, 3001, 0},
    };
    std::vector<u8> xOut(xData.size());
    for (const Case& rxCase : axCases)
    {
        std::vector<u8> xBad = xGood;
        if (rxCase.uOffset)
            Tevra_WriteLE32(xBad.data() + rxCase.uOffset, rxCase.uValue);
        if (rxCase.uKeep)
            xBad.resize(rxCase.uKeep);
        // A bad file is reported once and refused; with no capture alive an assertion would fail the test.
        DebugOutputCapture xOutput;
        EXPECT_FALSE(Tevra_HuffmanReader::Decompress(xBad.data() + 8, static_cast<u32>(xBad.size() - 8), xOut.data(),
                                                     static_cast<u32>(xOut.size())))
            << rxCase.pcName;
        EXPECT_EQ(std::count(xOutput.Text().begin(), xOutput.Text().end(), '\n'), 1) << rxCase.pcName;
        EXPECT_NE(xOutput.Text().find("Compressed data refused"), std::string::npos) << rxCase.pcName;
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

    // The bytes before the cut still decode as they were, from memory and from a file, then the reader reports
    // the cut once and gives nothing more.
    for (bool bFromFile : {false, true})
    {
        DebugOutputCapture xOutput;
        const std::vector<u8> xDecoded = Decode(xImage, 1000, bFromFile);
        ASSERT_LT(xDecoded.size(), xData.size());
        EXPECT_GT(xDecoded.size(), uCoded);
        EXPECT_TRUE(std::equal(xDecoded.begin(), xDecoded.end(), xData.begin()));
        EXPECT_EQ(xOutput.Text(), "Compressed data refused: the coded data ended before the end code.\n");
    }
    DebugOutputCapture xOutput;
    std::vector<u8> xOut(xData.size());
    EXPECT_FALSE(Tevra_HuffmanReader::Decompress(xImage.data() + 8, static_cast<u32>(xImage.size() - 8), xOut.data(),
                                                 static_cast<u32>(xOut.size())));

    // An uncompressed size that the coded data could never hold is not even allocated.
    xOutput.Clear();
    Tevra_WriteLE32(xImage.data() + 12, 0xFFFFFFF0u);
    u32 uSize = 1;
    EXPECT_EQ(Tevra_HuffmanReader::DecompressAlloc(xImage.data() + 8, static_cast<u32>(xImage.size() - 8), &uSize),
              nullptr);
    EXPECT_EQ(uSize, 0u);
    EXPECT_EQ(xOutput.Text(),
              "Compressed data refused: the uncompressed size is larger than the coded data can hold.\n");
}

TEST(Tevra_Huffman, CorruptCodedBitsNeverOverrunTheDestination)
{
    std::vector<u8> xData(20000);
    for (std::size_t u = 0; u < xData.size(); ++u)
        xData[u] = static_cast<u8>(u % 7 == 0 ? u : 0);
    const std::vector<u8> xGood = Compress(xData);
    const std::size_t uCodedBytes = xGood.size() - Tevra_HuffmanReader::FILE_HEADER_BYTES;
    std::mt19937 xRandom(99);
    for (u32 uTrial = 0; uTrial < 20; ++uTrial)
    {
        std::vector<u8> xBad = xGood;
        for (u32 u = 0; u < 8; ++u)
            xBad[Tevra_HuffmanReader::FILE_HEADER_BYTES + xRandom() % uCodedBytes] ^=
                static_cast<u8>(1u << (xRandom() % 8));
        // Flipped bits may decode to other bytes, end early or meet the end code; the decoder stays inside the
        // size the package gives and inside its destination (the guard past it is untouched).
        DebugOutputCapture xOutput;
        std::vector<u8> xOut(xData.size() + 64, 0xA5);
        Tevra_HuffmanReader xReader;
        ASSERT_TRUE(xReader.StartOnMemory(xBad.data() + 8, static_cast<u32>(xBad.size() - 8)));
        EXPECT_LE(xReader.Read(xOut.data(), static_cast<u32>(xData.size() + 64)), xData.size());
        EXPECT_EQ(xReader.Read(xOut.data(), 1), 0u);
        EXPECT_TRUE(std::all_of(xOut.begin() + static_cast<long>(xData.size()), xOut.end(),
                                [](u8 uByte) { return uByte == 0xA5; }));
    }
}
